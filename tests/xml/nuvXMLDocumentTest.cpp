/*
 * Tests for the XML document wrapper and its helpers: parsing text, streams and files, moving
 * through nodes with handles and with the element cursor, converting attribute texts to typed
 * values, building and saving documents, and a pull reader that works straight on the text. A
 * fixture parses SampleXML into a fresh document for each test and points a TnuvXMLElement at its
 * document element, so element calls given no parent node work relative to that element. Failures
 * are checked by exception type and full message text, so any change to message wording or to
 * reported character offsets must be mirrored here. The Tokens helper flattens the reader's tokens
 * into one string, so a whole document is compared in one expectation.
 */
#include "xml/nuvXMLDocument.h"

#include "foundation/nuvDateTime.h"
#include "foundation/nuvException.h"
#include "testsupport/ExpectRaises.h"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <functional>
#include <fstream>
#include <sstream>
#include <string>
#include <tuple>
#include <utility>
#include <unistd.h>

using namespace nuv;

namespace fs = std::filesystem;

namespace
{
// The document element has six child nodes in this order: Tables, DODFile with Nr 1, x, a comment,
// DODFile with Nr 3 and Values; indices and counts below depend on this order. Values carries ten
// attributes, one per conversion case: Text holds a reference for a line feed, CrLf references for
// CR and LF, and RawLf a literal line break that attribute normalisation turns into a blank.
constexpr const char* SampleXML = R"(<?xml version="1.0" encoding="UTF-8"?>
<DataObject Name="Kunde">
  <Tables Count="2">
    <Table Name="KUNDE"/>
  </Tables>
  <DODFile Nr="1"/>
  <x/>
  <!-- a comment is a child node too -->
  <DODFile Nr="3"/>
  <Values Int="12" Bool="TRUE" Text="a&#10;b" CrLf="a&#13;&#10;b" RawLf="a
b" Empty="" Blank="  " Float="1.5000000000000000000E+000" Date="2024-03-07T08:05:09" BadInt="4.2"/>
</DataObject>
)";

class XMLDocumentTest : public ::testing::Test
{
  protected:
    // Runs before each test, so cursor state left by GetNextChildNode or SetPathDelimeter never
    // carries over into the next test.
    void SetUp() override
    {
        // A parse failure here raises EnuvXMLDocument and fails every test of the fixture.
        FDocument.SetxmlText(SampleXML);
        FRoot = FDocument.GetDocumentElement();
        FElement.SetCurrentNode(FRoot);
    }

    // The two handles are declared after the document, so as C++ members they are destroyed before
    // it.
    TnuvXMLDocument FDocument;
    TnuvXMLNode FRoot;
    TnuvXMLElement FElement;
};

// GetNodeByName splits the path at the element's delimiter, skips empty segments and walks child
// elements by exact name; the last segment may also name an attribute. Unless missing nodes are
// disallowed, an unresolved path gives an empty handle instead of raising.
TEST_F(XMLDocumentTest, PathLookUp)
{
    const TnuvXMLNode Tables = FElement.GetNodeByName("Tables");
    ASSERT_TRUE(Tables);
    EXPECT_EQ(Tables.NodeName(), "Tables");
    EXPECT_TRUE(Tables.IsElement());

    // Trace: the leading, doubled and trailing slashes leave the segments Tables, Table and Name;
    // Table has no child element Name, so its attribute is returned.
    const TnuvXMLNode Name = FElement.GetNodeByName("/Tables//Table/Name/");
    ASSERT_TRUE(Name);
    EXPECT_TRUE(Name.IsAttribute());
    EXPECT_EQ(Name.NodeValue(), "KUNDE");
    // The second argument replaces the current node as the start, so Count is read from Tables,
    // not from DataObject.
    EXPECT_EQ(FElement.GetNodeByName("Count", Tables).NodeValue(), "2");
    EXPECT_EQ(FElement.GetNodeByName("Name").NodeValue(), "Kunde"); // attribute of the start node

    // A path with no segment left after dropping empty ones resolves to nothing, not to the start
    // node.
    for (const char* NoSegment : {"", "/", "///"})
        EXPECT_FALSE(FElement.GetNodeByName(NoSegment)) << NoSegment;
    EXPECT_FALSE(FElement.GetNodeByName("tables")); // letter case counts
    EXPECT_FALSE(FElement.GetNodeByName("Tables/Missing"));

    // With the dot as delimiter the path splits into the same three segments as the slashed one
    // above.
    FElement.SetPathDelimeter('.');
    EXPECT_EQ(FElement.GetNodeByName("Tables.Table.Name").NodeValue(), "KUNDE");
}

// With missing nodes disallowed each failed lookup raises an Exception naming the requested path
// and the path of the start node, built from node names from #document down.
// GetAttributeTypedValue raises too, although a default is passed.
TEST_F(XMLDocumentTest, MissingNodesRaiseWhenNotAllowed)
{
    FElement.SetAllowMissingNodes(false);
    const TnuvXMLNode Tables = FElement.GetNodeByName("Tables");
    ASSERT_TRUE(Tables);
    // The parent argument changes the reported path: passing Tables yields
    // '#document/DataObject/Tables' instead of the current node's path.
    const struct
    {
        std::function<void()> Call;
        const char* Message;
    } Cases[] = {
        {[&] { FElement.GetNodeByName("Tables/Missing"); },
         "Element oder Atribut 'Tables/Missing' in Pfad '#document/DataObject' wurde nicht gefunden."},
        {[&] { FElement.GetNodeByName("Nothing", Tables); },
         "Element oder Atribut 'Nothing' in Pfad '#document/DataObject/Tables' wurde nicht gefunden."},
        {[&] { FElement.GetAttribute("Missing"); },
         "Attribut 'Missing' in Pfad '#document/DataObject' wurde nicht gefunden."},
        {[&] { FElement.GetAttributeTypedValue("Missing", TVariant(1)); },
         "Attribut 'Missing' in Pfad '#document/DataObject' wurde nicht gefunden."},
    };
    for (const auto& Case : Cases)
    {
        SCOPED_TRACE(Case.Message);
        nuvtest::ExpectRaises([&] { Case.Call(); }, "Exception", Case.Message);
    }
}

// GetNextChildNode is a cursor over one parent's child nodes: each call scans on from the index it
// last returned, kept in LastNodeIndex, with the parent kept in LastParentNode. Trace: the first
// call finds DODFile at index 1, the second at index 4; the third runs off the end, returns an
// empty handle and leaves the index at 4, so a fourth call also finds nothing instead of wrapping
// round.
TEST_F(XMLDocumentTest, NextChildNode)
{
    const TnuvXMLNode First = FElement.GetNextChildNode("DODFile");
    const TnuvXMLNode Second = FElement.GetNextChildNode("DODFile");
    EXPECT_FALSE(First.FirstChild());
    EXPECT_EQ(FElement.GetAttributeValue("Nr", {}, First).AsString(), "1");
    EXPECT_EQ(FElement.GetAttributeValue("Nr", {}, Second).AsString(), "3");
    // The index counts every child node, the comment included, so the second DODFile sits at 4,
    // not 3.
    EXPECT_EQ(FElement.LastNodeIndex(), 4); // Tables, DODFile, x, comment, DODFile
    EXPECT_FALSE(FElement.GetNextChildNode("DODFile"));
    EXPECT_FALSE(FElement.GetNextChildNode("DODFile"));
    EXPECT_EQ(FElement.LastNodeIndex(), 4);

    EXPECT_EQ(FElement.GetNextChildNode("DODFile", {}, true), First);
    // Another parent starts over, and so does coming back to the first one.
    const TnuvXMLNode Tables = FElement.GetNodeByName("Tables");
    // Passing a different parent resets the cursor and records Tables as the last parent.
    EXPECT_TRUE(FElement.GetNextChildNode("Table", Tables));
    EXPECT_EQ(FElement.LastParentNode(), Tables);
    // Coming back to DataObject starts from its first child, so First is returned and not the
    // second DODFile that the old position at index 1 would lead to.
    EXPECT_EQ(FElement.GetNextChildNode("DODFile"), First);
    // Matching uses the node name, so "#comment" selects comment nodes; the scan goes on after
    // index 1 and stops at the comment at index 3.
    EXPECT_EQ(FElement.GetNextChildNode("#comment").NodeValue(), " a comment is a child node too ");
}

// The copy-free reads agree with the handle and cursor reads they stand in for.
TEST_F(XMLDocumentTest, InPlaceReads)
{
    std::vector<TnuvXMLNode> Walked;
    for (TnuvXMLNode Child = FRoot.FirstChild(); Child; Child = Child.NextSibling())
        Walked.push_back(Child);
    ASSERT_EQ(Walked.size(), 6u);
    EXPECT_EQ(Walked[0].ElementName(), "Tables");
    // ElementName is empty for anything that is not an element, although the cursor above matches
    // the same comment as "#comment".
    EXPECT_EQ(Walked[3].ElementName(), ""); // the comment
    EXPECT_FALSE(FRoot.FindAttributeValue("Name").value().empty());

    const TnuvXMLNode Values = FElement.GetNodeByName("Values");
    // The value comes with character references already resolved; a present empty value gives an
    // engaged optional holding an empty view, an absent one gives none.
    EXPECT_EQ(Values.FindAttributeValue("CrLf"), std::optional<std::string_view>("a\r\nb"));
    EXPECT_EQ(Values.FindAttributeValue("Empty"), std::optional<std::string_view>(""));
    // Names are compared whole and with case, so a prefix, a longer name and a differently cased
    // name all miss.
    EXPECT_FALSE(Values.FindAttributeValue("Emp"));
    EXPECT_FALSE(Values.FindAttributeValue("EmptyX"));
    EXPECT_FALSE(Values.FindAttributeValue("empty")); // letter case counts

    // ReadAttributes stores at most the given number of views in document order but returns the
    // total count, here 10 with 3 stored, so a caller can tell its buffer was too small.
    std::array<TnuvXMLAttributeView, 3> Views{};
    EXPECT_EQ(Values.ReadAttributes(Views.data(), Views.size()), 10u); // all of them counted, three stored
    EXPECT_EQ(Views[1].Name, "Bool");
    EXPECT_EQ(Views[1].Value, "TRUE");
    EXPECT_EQ(Views[2].Value, "a\nb");

    // Attributes and empty handles have no children, names or attributes of their own.
    const TnuvXMLNode Attribute = FElement.GetAttribute("Int", Values);
    // Neither an attribute handle nor an empty handle raises on these reads; each answers as a
    // node with nothing below it.
    for (const TnuvXMLNode Node : {Attribute, TnuvXMLNode()})
    {
        EXPECT_FALSE(Node.FirstChild());
        EXPECT_FALSE(Node.NextSibling());
        EXPECT_EQ(Node.ElementName(), "");
        EXPECT_FALSE(Node.FindAttributeValue("Int"));
        EXPECT_EQ(Node.ReadAttributes(Views.data(), Views.size()), 0u);
    }
}

// One row for GetAttributeTypedValue: the attribute to read, the default whose variant type
// selects the conversion and which is returned when the attribute is absent, and the expected
// result.
struct TTypedCase
{
    const char* Name;
    TVariant Default;
    TVariant Expected;
};

// A string default turns each LF into CR LF but leaves an existing CR LF alone; an empty or blank
// value read as a non-string type becomes Null instead of the default; the exponent text reads as
// 1.5; a Null default returns the raw text.
TEST_F(XMLDocumentTest, TypedAttributeValues)
{
    const TnuvXMLNode Values = FElement.GetNodeByName("Values");
    const TTypedCase Cases[] = {
        {"Int", TVariant(0), TVariant(12)},
        {"Bool", TVariant(false), TVariant(true)},
        {"Text", TVariant(""), TVariant("a\r\nb")},
        {"CrLf", TVariant(""), TVariant("a\r\nb")}, // no second CR
        {"RawLf", TVariant(""), TVariant("a b")},   // a raw line break in an attribute is a blank in XML
        {"Empty", TVariant("x"), TVariant("")},     // a present empty text is the empty text
        {"Empty", TVariant(5), TVariant::Null()},   // a present empty integer is Null
        {"Blank", TVariant(true), TVariant::Null()},
        {"Float", TVariant(0.0), TVariant(1.5)},
        {"Date", TVariant::FromDateTime(0), TVariant::FromDateTime(EncodeDate(2024, 3, 7) + EncodeTime(8, 5, 9, 0))},
        {"Missing", TVariant(7), TVariant(7)},
        {"Int", TVariant::Null(), TVariant("12")}, // no type wanted: the text
    };
    for (const TTypedCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Name);
        const TVariant Value = FElement.GetAttributeTypedValue(Case.Name, Case.Default, Values);
        // Checking the variant type first catches a right value of the wrong type, such as the
        // text "12" where the integer 12 is expected.
        EXPECT_EQ(Value.VarType(), Case.Expected.VarType());
        // Date values are floating-point numbers built by adding a date and a time part, so they
        // are compared with a tolerance.
        if (Case.Expected.VarType() == varDate)
            EXPECT_NEAR(Value.AsDateTime(), Case.Expected.AsDateTime(), 1e-9);
        else
            EXPECT_TRUE(VarsAreEqual(Value, Case.Expected)) << Value.AsString();
    }
    // GetAttributeValue converts nothing: the result is text even with an integer default, and the
    // default appears only for a missing attribute.
    EXPECT_EQ(FElement.GetAttributeValue("Int", TVariant(0), Values).VarType(), varUString);
    EXPECT_TRUE(FElement.GetAttributeValue("Missing", TVariant::Null(), Values).IsNull());
    // An unconvertible value raises EConvertError instead of falling back to the default: "4.2" is
    // no integer.
    EXPECT_THROW(FElement.GetAttributeTypedValue("BadInt", TVariant(0), Values), EConvertError);
}

// An element with no current node and no parent argument refuses every listed call with one
// message, even GetNodeByName(""), which with a node just gives an empty handle; so the parent
// check comes before any path handling.
TEST(XMLElementTest, NeedsAParentNode)
{
    TnuvXMLElement Element;
    const std::function<void()> Calls[] = {
        [&] { Element.GetParentNode(); },
        [&] { Element.GetNodeByName("a"); },
        [&] { Element.GetNodeByName(""); },
        [&] { Element.GetNextChildNode("a"); },
        [&] { Element.GetAttribute("a"); },
        [&] { Element.GetAttributeValue("a", TVariant(1)); },
        [&] { Element.GetAttributeTypedValue("a", TVariant(1)); },
        [&] { Element.CreateElement("a"); },
        [&] { Element.CreateAttribute("a", TVariant(1)); },
    };
    for (const auto& Call : Calls)
    {
        nuvtest::ExpectRaises([&] { Call(); }, "Exception",
                              "TnuvXMLBaseNode: Methodenaufruf nicht verfügbar, ParentNode ist nicht vorhanden.");
    }
}

// A new document has empty text and no document element. CreateAttribute writes booleans as true
// and false, a double in the exponent form and Null as an empty value; reusing a name replaces the
// value in place, so Width stays between Hidden and Factor with the value -7.
TEST(XMLDocumentCreateTest, CreatesAndSavesADocument)
{
    TnuvXMLDocument Document;
    EXPECT_EQ(Document.xmlText(), "");
    EXPECT_FALSE(Document.GetDocumentElement());
    Document.CreateDocument("DataObject", "");
    TnuvXMLElement Element;
    Element.SetCurrentNode(Document.GetDocumentElement());
    const TnuvXMLNode Tables = Element.CreateElement("Tables");
    const TnuvXMLNode Table = Element.CreateElement("Table", Tables);
    Element.CreateAttribute("Name", TVariant("KUNDE"), Table);
    Element.CreateAttribute("Visible", TVariant(true), Table);
    Element.CreateAttribute("Hidden", TVariant(false), Table);
    Element.CreateAttribute("Width", TVariant(120), Table);
    Element.CreateAttribute("Factor", TVariant(1.5), Table);
    Element.CreateAttribute("Empty", TVariant::Null(), Table);
    const TnuvXMLNode Replaced = Element.CreateAttribute("Width", TVariant(-7), Table);
    EXPECT_EQ(Replaced.NodeValue(), "-7");
    // The returned attribute handle reports no parent node, even though it was created on Table.
    EXPECT_EQ(Replaced.ParentNode(), TnuvXMLNode());

    std::ostringstream Stream;
    // The saved text has the UTF-8 declaration, two blanks of indentation per level, a blank
    // before the slash of an empty element and LF after each line, and xmlText returns exactly
    // this text.
    Document.SaveToStream(Stream);
    EXPECT_EQ(Stream.str(), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                            "<DataObject>\n"
                            "  <Tables>\n"
                            "    <Table Name=\"KUNDE\" Visible=\"true\" Hidden=\"false\" Width=\"-7\" "
                            "Factor=\"1.5000000000000000000E+000\" Empty=\"\" />\n"
                            "  </Tables>\n"
                            "</DataObject>\n");
    EXPECT_EQ(Document.xmlText(), Stream.str());

    // CreateDocument replaces the whole document: a prefixed name with a namespace adds the
    // matching xmlns declaration, and the earlier Tables subtree is gone.
    Document.CreateDocument("p:Root", "urn:x");
    EXPECT_EQ(Document.GetDocumentElement().FindAttributeValue("xmlns:p").value(), "urn:x");
    EXPECT_FALSE(Document.GetDocumentElement().FirstChild());
}

// Refused names cover the empty name, a leading digit or hyphen, a blank and a '<'.
TEST(XMLDocumentCreateTest, RefusesBadNamesAndParents)
{
    TnuvXMLDocument Document;
    for (const char* Bad : {"", "1a", "a b", "a<b", "-x"})
    {
        SCOPED_TRACE(Bad);
        EXPECT_THROW(Document.CreateDocument(Bad), EnuvXMLDocument);
    }
    Document.CreateDocument("Root");
    TnuvXMLElement Element;
    Element.SetCurrentNode(Document.GetDocumentElement());
    nuvtest::ExpectRaises<EnuvXMLDocument>([&] { Element.CreateElement("a b"); }, "EnuvXMLDocument",
                                           "TnuvXMLBaseElement.CreateElement: 'a b' ist kein gültiger XML-Name");
    // Without a parent argument the attribute goes on the current node, the document element.
    const TnuvXMLNode Attribute = Element.CreateAttribute("a", TVariant(1));
    EXPECT_THROW(Element.CreateElement("x", Attribute), EnuvXMLDocument);
    EXPECT_THROW(Element.CreateAttribute("x", TVariant(1), Attribute), EnuvXMLDocument);
    // A null buffer with count zero only counts; the single attribute shows the refused calls
    // added nothing.
    EXPECT_EQ(Document.GetDocumentElement().ReadAttributes(nullptr, 0), 1u);
}

// Values that XML would otherwise change on the way: line breaks and tabs in attributes are
// normalised to blanks by every parser unless written as character references.
TEST(XMLDocumentRoundTripTest, AttributeTextsSurviveSaveAndLoad)
{
    // Each text goes through file save, file load, stream save and stream load and must come back
    // byte for byte.
    const std::string Texts[] = {"Zeile 1\r\nZeile 2", "a\nb", "a\rb", "\t<&>\"'", "Größe: 5 €", "  blanks  ", ""};
    TnuvXMLDocument Document;
    Document.CreateDocument("Root");
    TnuvXMLElement Element;
    Element.SetCurrentNode(Document.GetDocumentElement());
    for (std::size_t I = 0; I < std::size(Texts); ++I)
        Element.CreateAttribute("A" + std::to_string(I), TVariant(Texts[I]));

    // The process id in the name keeps concurrent test runs from sharing one temporary file.
    const fs::path File = fs::temp_directory_path() / ("nuv-xml-" + std::to_string(getpid()) + ".xml");
    Document.SaveToFile(File.string());
    // Binary mode keeps newline translation from adding or hiding a CR in the checks below.
    std::ifstream In(File, std::ios::binary);
    const std::string Saved((std::istreambuf_iterator<char>(In)), std::istreambuf_iterator<char>());
    // CR and LF in attributes are saved as character references, so the file holds no raw CR at
    // all.
    EXPECT_NE(Saved.find("A0=\"Zeile 1&#13;&#10;Zeile 2\""), std::string::npos) << Saved;
    EXPECT_EQ(Saved.find('\r'), std::string::npos);

    TnuvXMLDocument FromFile;
    FromFile.LoadFromFile(File.string());
    fs::remove(File);
    std::stringstream Stream;
    FromFile.SaveToStream(Stream);
    TnuvXMLDocument FromStream;
    FromStream.LoadFromStream(Stream);

    TnuvXMLElement Reader;
    Reader.SetCurrentNode(FromStream.GetDocumentElement());
    for (std::size_t I = 0; I < std::size(Texts); ++I)
    {
        SCOPED_TRACE(I);
        EXPECT_EQ(Reader.GetAttributeValue("A" + std::to_string(I), TVariant::Null()).AsString(), Texts[I]);
    }
    // The untyped reads above return each text as stored, while a typed read with a string default
    // turns a lone LF into CR LF and keeps an existing CR LF.
    EXPECT_EQ(Reader.GetAttributeTypedValue("A0", TVariant("")).AsString(), "Zeile 1\r\nZeile 2");
    EXPECT_EQ(Reader.GetAttributeTypedValue("A1", TVariant("")).AsString(), "a\r\nb");
}

// Load errors read "XML-Dokument '<source>' kann nicht gelesen werden: <reason> (Zeichen
// <offset>)" with a zero-based offset; SetxmlText names its source 'xmlText', LoadFromStream uses
// the name passed in. Trace: in "<a><b></a>" offset 8 is the name inside "</a>".
TEST(XMLDocumentLoadTest, ParseFailuresNameTheSource)
{
    TnuvXMLDocument Document;
    nuvtest::ExpectRaises<EnuvXMLDocument>(
        [&] { Document.SetxmlText("<a><b></a>"); }, "EnuvXMLDocument",
        "XML-Dokument 'xmlText' kann nicht gelesen werden: Start- und End-Tag passen nicht zusammen (Zeichen 8)");
    // A failed load leaves no document element; the same Document is reused for every case below.
    EXPECT_FALSE(Document.GetDocumentElement());

    // Offsets: the empty text fails at 0, in "<a b=1/>" offset 5 is the unquoted value, and in
    // "<a><!-- x</a>" offset 7 is just after "<!--".
    const std::pair<const char*, const char*> LRefused[] = {
        {"<a><b></a>", "Start- und End-Tag passen nicht zusammen (Zeichen 8)"},
        {"", "kein Dokumentelement (Zeichen 0)"},
        {"<a b=1/>", "fehlerhaftes Attribut (Zeichen 5)"},
        {"<a><!-- x</a>", "fehlerhafter Kommentar (Zeichen 7)"},
    };
    for (const auto& [LText, LReason] : LRefused)
    {
        std::istringstream LStream(LText);
        nuvtest::ExpectRaises<EnuvXMLDocument>(
            [&] { Document.LoadFromStream(LStream, "Kunde.dod"); }, "EnuvXMLDocument",
            std::string("XML-Dokument 'Kunde.dod' kann nicht gelesen werden: ") + LReason);
        EXPECT_FALSE(Document.GetDocumentElement());
    }
    nuvtest::ExpectRaises<EnuvXMLDocument>(
        [&] { Document.LoadFromFile("/nonexistent/Kunde.dod"); }, "EnuvXMLDocument",
        "XML-Dokument '/nonexistent/Kunde.dod' kann nicht gelesen werden: Datei nicht gefunden (Zeichen 0)");
    // A declared but unsupported encoding gets its own message, without an offset.
    std::istringstream Unknown("<?xml version=\"1.0\" encoding=\"windows-1252\"?><a/>");
    nuvtest::ExpectRaises<EnuvXMLDocument>(
        [&] { Document.LoadFromStream(Unknown, "alt.dod"); }, "EnuvXMLDocument",
        "XML-Dokument 'alt.dod': die Zeichenkodierung 'windows-1252' wird nicht unterstützt");
    EXPECT_THROW(Document.SaveToFile("/nonexistent/x.xml"), EnuvXMLDocument);
}

// A declared Latin-1 document is converted to UTF-8 on load, and xmlText then writes a UTF-8
// declaration instead of the original one.
TEST(XMLDocumentLoadTest, DetectsEncodings)
{
    // ISO-8859-1 bytes for "Grüße"; saved again, the document is UTF-8 and says so.
    std::istringstream Latin1("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a t=\"Gr\xFC\xDF"
                              "e\"/>");
    TnuvXMLDocument Document;
    Document.LoadFromStream(Latin1);
    EXPECT_EQ(Document.GetDocumentElement().FindAttributeValue("t").value(), "Grüße");
    EXPECT_EQ(Document.xmlText(), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<a t=\"Grüße\" />\n");

    // UTF-16 little endian with byte order mark.
    std::string Utf16 = "\xFF\xFE";
    // Each ASCII character becomes two bytes, itself and a zero byte, after the little-endian byte
    // order mark.
    for (const char Char : std::string("<a t=\""))
        Utf16 += std::string{Char, '\0'};
    Utf16 += std::string("\xE4\0", 2);
    for (const char Char : std::string("\"/>"))
        Utf16 += std::string{Char, '\0'};
    std::istringstream Wide(Utf16);
    Document.LoadFromStream(Wide);
    EXPECT_EQ(Document.GetDocumentElement().FindAttributeValue("t").value(), "ä");
}

TEST(XMLDocumentLoadTest, EveryNameOfLatin1IsConverted)
{
    // All four spellings are accepted although they differ in case and hyphens.
    for (const char* Name : {"ISO-8859-1", "iso8859-1", "latin1", "Latin-1"})
    {
        std::istringstream Latin1(std::string("<?xml version=\"1.0\" encoding=\"") + Name +
                                  "\"?><a t=\"Gr\xFC\xDF"
                                  "e\"/>");
        TnuvXMLDocument Document;
        Document.LoadFromStream(Latin1);
        EXPECT_EQ(Document.GetDocumentElement().FindAttributeValue("t").value(), "Grüße") << Name;
    }
}

// Each failure names a reason and the zero-based offset of the bad byte or of the '&' of a
// reference. Trace: Start is six bytes, so after "Gr" the first bad byte is at 8, "&#0;" after
// "Kunde" is at 6 + 5 = 11, and the long runs give 6 + 37 = 43, 6 + 40 = 46 and 6 + 33 = 39.
TEST(XMLDocumentLoadTest, RefusesCharactersThatXMLForbidsOrThatAreNoUTF8)
{
    struct TCase
    {
        std::string Text;
        const char* Reason;
        int Offset;
    };
    const std::string Start = "<a t=\"";
    // A reference with a number as long as 99999999999 is refused with the same reason as a
    // reference to a forbidden character.
    const TCase Cases[] = {
        {Start + "Gr\xFC\xDF" + "e\"/>", "ungültige UTF-8-Bytefolge", 8}, // Latin-1 bytes without a declaration
        {Start + "\xC0\xAF\"/>", "ungültige UTF-8-Bytefolge", 6},         // an overlong "/"
        {Start + "\xED\xA0\x80\"/>", "ungültige UTF-8-Bytefolge", 6},     // a surrogate
        {Start + "\xE4\xB8\"/>", "ungültige UTF-8-Bytefolge", 6},         // cut short
        {Start + "Kunde&#0;Name\"/>", "Verweis auf ein in XML nicht erlaubtes Zeichen", 11},
        {"<a>&#x1B;</a>", "Verweis auf ein in XML nicht erlaubtes Zeichen", 3},
        {"<a>&#xFFFE;</a>", "Verweis auf ein in XML nicht erlaubtes Zeichen", 3},
        {"<a>&#55296;</a>", "Verweis auf ein in XML nicht erlaubtes Zeichen", 3},
        {"<a>&#99999999999;</a>", "Verweis auf ein in XML nicht erlaubtes Zeichen", 3},
        {"<a>x\x01</a>", "in XML nicht erlaubtes Zeichen", 4},
        {Start + "x\xEF\xBF\xBE\"/>", "in XML nicht erlaubtes Zeichen", 7}, // U+FFFE, well-formed UTF-8
        {"<a>\xEF\xBF\xBF</a>", "in XML nicht erlaubtes Zeichen", 3},       // U+FFFF
        // After long plain stretches, which are checked many bytes at a time.
        {Start + std::string(37, 'x') + "\x1F\"/>", "in XML nicht erlaubtes Zeichen", 43},
        {Start + std::string(40, 'x') + "\xFF\"/>", "ungültige UTF-8-Bytefolge", 46},
        {Start + std::string(33, 'x') + "&#1;\"/>", "Verweis auf ein in XML nicht erlaubtes Zeichen", 39},
    };
    for (const TCase& Case : Cases)
    {
        const std::string Expected = "XML-Dokument 'Kunde.dod' kann nicht gelesen werden: " + std::string(Case.Reason) +
                                     " (Zeichen " + std::to_string(Case.Offset) + ")";
        std::istringstream Stream(Case.Text);
        TnuvXMLDocument Document;
        nuvtest::ExpectRaises<EnuvXMLDocument>([&] { Document.LoadFromStream(Stream, "Kunde.dod"); }, "EnuvXMLDocument",
                                               Expected);
        EXPECT_FALSE(Document.GetDocumentElement());
        // SetxmlText refuses the same texts as LoadFromStream.
        EXPECT_THROW(Document.SetxmlText(Case.Text), EnuvXMLDocument) << Case.Text;
    }

    // The characters XML allows, by reference or as they are, stay as they are.
    TnuvXMLDocument Document;
    // Decimal and hex references to allowed characters become their UTF-8 bytes, while a literal
    // four-byte sequence and &amp; pass through as the expected bytes show.
    Document.SetxmlText("<a t=\"&#x10FFFF;&#xE000;&#65533;\xF0\x9F\x98\x80&amp;\"/>");
    EXPECT_EQ(Document.GetDocumentElement().FindAttributeValue("t").value(),
              "\xF4\x8F\xBF\xBF\xEE\x80\x80\xEF\xBF\xBD\xF0\x9F\x98\x80&");
}

// What the parser itself lets pass but XML does not allow: each document is refused with the node's position.
TEST(XMLDocumentLoadTest, RefusesDocumentsThatAreNotWellFormed)
{
    // The offset points at the node that breaks the rule: the name of a further root element, the
    // name of the element with the duplicate attribute, the name after <!DOCTYPE, or the first
    // character inside the comment. Trace: "<a/>\n<!-- x -->\n" fills 0 to 15, so '<' of b is at
    // 16 and its name at 17.
    const std::tuple<std::string, const char*, int> Cases[] = {
        {"<DataObject/><DataObject/>", "mehr als ein Dokumentelement", 14},
        {"<a/>\n<!-- x -->\n<b><c/></b>", "mehr als ein Dokumentelement", 17},
        {"<a x=\"1\" y=\"2\" x=\"3\"/>", "ein Attribut ist mehrfach angegeben", 1},
        {"<a><b/><c t='1' t='1'/></a>", "ein Attribut ist mehrfach angegeben", 8},
        {"<!DOCTYPE a [<!ENTITY e \"x\">]><a t=\"&e;\"/>", "Dokumenttyp-Deklarationen werden nicht unterstützt", 10},
        {"<?xml version=\"1.0\"?>\n<!DOCTYPE a><a/>", "Dokumenttyp-Deklarationen werden nicht unterstützt", 32},
        {"<!-- a <!-- b -->\n<a/>", "ein Kommentar enthält \"--\" oder endet mit \"-\"", 4},
        {"<a><b/><!-- ends in a hyphen ---></a>", "ein Kommentar enthält \"--\" oder endet mit \"-\"", 11},
    };
    for (const auto& [Text, Reason, Offset] : Cases)
    {
        const std::string Expected = "XML-Dokument 'Kunde.dod' kann nicht gelesen werden: " + std::string(Reason) +
                                     " (Zeichen " + std::to_string(Offset) + ")";
        TnuvXMLDocument Document;
        nuvtest::ExpectRaises<EnuvXMLDocument>([&] { Document.LoadFromText(Text, "Kunde.dod"); }, "EnuvXMLDocument",
                                               Expected);
        EXPECT_FALSE(Document.GetDocumentElement());
    }
}

// A stream that cannot tell its length is read piece by piece, to its end.
TEST(XMLDocumentLoadTest, ReadsAStreamThatCannotSeek)
{
    // Both seek overrides report failure, so the loader cannot learn the length beforehand and
    // must read until the stream ends.
    class TUnseekable : public std::stringbuf
    {
      public:
        using std::stringbuf::stringbuf;

      protected:
        pos_type seekoff(off_type, std::ios::seekdir, std::ios::openmode) override { return pos_type(off_type(-1)); }
        pos_type seekpos(pos_type, std::ios::openmode) override { return pos_type(off_type(-1)); }
    };
    std::string Text = "<Root>";
    // Counting all 20000 children and checking the last value shows nothing was cut off.
    for (int I = 0; I < 20000; ++I)
        Text += "<E A=\"" + std::to_string(I) + "\"/>";
    Text += "</Root>";
    TUnseekable Buffer(Text);
    std::istream Stream(&Buffer);
    TnuvXMLDocument Document;
    Document.LoadFromStream(Stream);
    TnuvXMLNode Last;
    int Count = 0;
    for (TnuvXMLNode Child = Document.GetDocumentElement().FirstChild(); Child; Child = Child.NextSibling(), ++Count)
        Last = Child;
    EXPECT_EQ(Count, 20000);
    EXPECT_EQ(Last.FindAttributeValue("A"), "19999");
}

TEST(XMLDocumentLoadTest, XmlTextAndMoves)
{
    TnuvXMLDocument LDocument;
    LDocument.SetxmlText("<r><c/></r>");
    const TnuvXMLNode LChild = LDocument.GetDocumentElement().FirstChild();
    TnuvXMLDocument LMoved(std::move(LDocument));
    // Handles taken before the move still reach the same tree, now owned by LMoved.
    EXPECT_EQ(LChild.ParentNode(), LMoved.GetDocumentElement()); // handles outlive the move
    EXPECT_EQ(EvaluateNodePath(LChild, '|'), "#document|r|c");
    // Unlike loading an empty stream, which fails for lack of a document element, SetxmlText("")
    // clears the document without raising.
    LMoved.SetxmlText("");
    EXPECT_EQ(LMoved.xmlText(), "");
    EXPECT_FALSE(LMoved.GetDocumentElement());
}
// ---- Reading straight from the text

/// Each token the reader gives for AText: "<name a=v ...>" with the depth for a start, "</name>" for an
/// end, "$" at the end of the document and "?" where it stops.
std::string Tokens(const std::string& AText)
{
    TnuvXMLReader Reader(AText);
    std::string Result;
    for (;;)
    {
        switch (Reader.Next())
        {
        case TnuvXMLReader::TToken::StartElement:
            Result += "<" + std::string(Reader.ElementName());
            for (const TnuvXMLAttributeView& Attribute : Reader.Attributes())
                Result += " " + std::string(Attribute.Name) + "=" + std::string(Attribute.Value);
            // The root element reports depth 1, each nested level one more.
            Result += ">" + std::to_string(Reader.Depth());
            break;
        case TnuvXMLReader::TToken::EndElement:
            Result += "</" + std::string(Reader.ElementName()) + ">";
            break;
        case TnuvXMLReader::TToken::EndOfDocument:
            return Result + "$";
        case TnuvXMLReader::TToken::Unsupported:
            // Returning at once keeps the loop from spinning on a reader that keeps answering
            // Unsupported.
            EXPECT_EQ(Reader.Next(), TnuvXMLReader::TToken::Unsupported); // it stays where it stopped
            return Result + "?";
        }
    }
}

// The reader skips the declaration, comments and whitespace between elements, gives a self-closing
// element as start plus end, accepts blanks around '=' and before '>' in an end tag, single quotes
// and references, and turns CR LF, tab and LF in an attribute into one blank each: "a\r\nb\tc\nd"
// reads "a b c d", as in the document.
TEST(XMLReaderTest, ReadsElementsAndAttributesAsADocumentGivesThem)
{
    const std::string Text =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!-- c -->\n<r a=\"1\" b = 'x&amp;&#228;&#x41;&lt;'>\n"
        "  <e/><f  c=\"a\r\nb\tc\nd\"></f ><g><h/></g></r>\n<!-- d -->\n";
    EXPECT_EQ(Tokens(Text), "<r a=1 b=x&äA<>1<e>2</e><f c=a b c d>2</f><g>2<h>3</h></g></r>$");
    TnuvXMLDocument Document;
    Document.SetxmlText(Text);
    EXPECT_EQ(Document.GetDocumentElement().FirstChild().NextSibling().FindAttributeValue("c"), "a b c d");
}

TEST(XMLReaderTest, ReadsNamesOfEveryLengthAndCharacter)
{
    // Every kind of name byte, lengths around those of a vector register and characters beyond ASCII on
    // either side of its end, each followed by enough text to read on.
    const std::string Padding = " p=\"" + std::string(40, 'x') + "\"";
    // Each name is tried both as an attribute name and as an element name; the padding keeps 40
    // more bytes of text behind it.
    for (const std::string Name : {"a", "Z", "_", ":", "ab-c.d:e_f9", "abcdefghijklmno", "abcdefghijklmnop",
                                   "abcdefghijklmnopq", "A0123456789-.:_Zz",
                                   "Gr\xC3\xB6\xC3\x9F"
                                   "e",
                                   "abcdefghijklmn\xC3\xB6", "abcdefghijklmno\xC3\xB6x", "\xC3\xB6"})
    {
        EXPECT_EQ(Tokens("<r " + Name + "=\"1\"" + Padding + "/>"),
                  "<r " + Name + "=1 p=" + std::string(40, 'x') + ">1</r>$")
            << Name;
        EXPECT_EQ(Tokens("<" + Name + Padding + "/>"), "<" + Name + " p=" + std::string(40, 'x') + ">1</" + Name + ">$")
            << Name;
    }
    // A slash, a stray non-ASCII byte, a quote or a '<' in a name stops the reader.
    for (const std::string Name : {"a/b",
                                   "ab\x80"
                                   "c",
                                   "abcdefghijklmnop\xFFq", "a\"b", "a<b"})
        EXPECT_EQ(Tokens("<r " + Name + "=\"1\"" + Padding + "/>").back(), '?') << Name;
}

// The reader takes only a plain form: one root element without text content, no DOCTYPE, CDATA or
// processing instruction, UTF-8 without byte order mark or leading blank, whitespace between
// quoted attributes, predefined entities and lowercase-x references to allowed characters. Even
// the empty text ends in '?', not '$'.
TEST(XMLReaderTest, StopsWhereTheTextIsNotOfItsPlainForm)
{
    for (const char* Text : {"",
                             "  ",
                             "<r>",
                             "<r></s>",
                             "<r/><s/>",
                             "<r/>x",
                             "<r>x</r>",
                             "<!DOCTYPE r><r/>",
                             "<r><![CDATA[x]]></r>",
                             "<r><?p?></r>",
                             "<r a=\"1\"b=\"2\"/>",
                             "<r a=\"<\"/>",
                             "<r a=\"&nbsp;\"/>",
                             "<r a=\"&#X41;\"/>",
                             "<r a=\"&#1;\"/>",
                             "<r a=\"\x01\"/>",
                             "<r a=\"\xC3\"/>",
                             "<r a=\"\xEF\xBF\xBE\"/>",
                             "<r\xEF\xBF\xBF/>",
                             "<r\xFF/>",
                             "<!-- -- --><r/>",
                             "<!-- \x02 --><r/>",
                             "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><r/>",
                             "\xEF\xBB\xBF<r/>",
                             " <?xml version=\"1.0\"?><r/>",
                             "<r a=1/>",
                             "<1r/>"})
        EXPECT_EQ(Tokens(Text).back(), '?') << Text;
}
} // namespace
