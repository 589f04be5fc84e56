#include "xml/nuvXMLWriter.h"

#include "xml/nuvXMLDocument.h"
#include "xml/nuvXMLElementCopy.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

using namespace nuv;

namespace
{
/// Every character below 128 that XML 1.0 allows (tab, line feed, carriage return and from the blank on), the
/// escaped ones among them, and a non-ASCII one.
std::string AwkwardValue()
{
    std::string Result = "\t\n\r";
    for (int Char = 0x20; Char < 128; ++Char)
        Result += static_cast<char>(Char);
    return Result + "\xC3\xA4 \r\n end";
}
} // namespace

// The writer's text is the text of the same document built node by node and saved.
TEST(XMLWriterTest, WritesWhatTheDocumentSaves)
{
    TnuvXMLDocument Document;
    Document.CreateDocument("Root");
    TnuvXMLElement Element;
    const TnuvXMLNode Root = Document.GetDocumentElement();
    Element.CreateAttribute("Value", TVariant(AwkwardValue()), Root);
    Element.CreateAttribute("Empty", TVariant(std::string()), Root);
    const TnuvXMLNode Outer = Element.CreateElement("Outer", Root);
    Element.CreateAttribute("A", TVariant(std::string("1")), Element.CreateElement("Inner", Outer));
    Element.CreateElement("Leaf", Element.CreateElement("Inner", Outer));
    Element.CreateElement("Empty", Root);

    TnuvXMLWriter Writer;
    Writer.StartElement("Root");
    Writer.Attribute("Value", AwkwardValue());
    Writer.Attribute("Empty", "");
    Writer.StartElement("Outer");
    Writer.StartElement("Inner");
    Writer.Attribute("A", "1");
    Writer.EndElement();
    Writer.StartElement("Inner");
    Writer.StartElement("Leaf");
    Writer.EndElement();
    Writer.EndElement();
    Writer.EndElement();
    Writer.StartElement("Empty");
    Writer.EndElement();
    Writer.EndElement();

    EXPECT_EQ(Writer.Text(), Document.xmlText());
    std::ostringstream Stream;
    Writer.SaveToStream(Stream);
    EXPECT_EQ(Stream.str(), Writer.Text());

    TnuvXMLDocument ReadBack;
    ReadBack.SetxmlText(Writer.Text());
    EXPECT_EQ(ReadBack.GetDocumentElement().FindAttributeValue("Value"), AwkwardValue());
}

TEST(XMLWriterTest, AFailedStreamRaises)
{
    TnuvXMLWriter Writer;
    Writer.StartElement("Root");
    Writer.EndElement();
    std::ostringstream Stream;
    Stream.setstate(std::ios::badbit);
    EXPECT_THROW(Writer.SaveToStream(Stream), EnuvXMLDocument);
}

// A control character other than tab, LF and CR would be written as a reference that no reader takes back.
TEST(XMLWriterTest, ForbiddenControlCharactersAreRefusedNamingElementAndAttribute)
{
    for (const char Char : {'\x01', '\x08', '\x0B', '\x0C', '\x1B', '\x1F'})
    {
        TnuvXMLWriter Writer("Ziel.dod");
        Writer.StartElement("Root");
        Writer.Attribute("Name", "ok");
        Writer.StartElement("Field");
        try
        {
            Writer.Attribute("Caption", std::string("vor") + Char + "nach");
            ADD_FAILURE() << "no error for character " << static_cast<int>(Char);
        }
        catch (const EnuvXMLDocument& AError)
        {
            EXPECT_STREQ(AError.what(), "XML-Dokument 'Ziel.dod' kann nicht geschrieben werden: in XML nicht erlaubtes "
                                        "Zeichen im Attribut 'Caption' des Elements 'Field'");
        }
    }
}

namespace
{
/// The document element of AText written by a writer through its copy, inside a root element.
std::string WrittenCopy(const std::string& AText)
{
    TnuvXMLDocument Document;
    Document.SetxmlText(AText);
    const TnuvXMLElementCopy Copy(Document.GetDocumentElement());
    TnuvXMLWriter Writer;
    Writer.StartElement("Root");
    Copy.WriteTo(Writer);
    Writer.EndElement();
    return Writer.Text();
}
} // namespace

// Elements of elements are indented as the writer's own; inside an element that holds text nothing is added,
// so that the text reads back as it was (a CDATA section as text), and the written text is written again
// unchanged. Whitespace alone between nodes is no text to the parser.
TEST(XMLWriterTest, ACopiedElementIsWrittenAsItWasAndReadsBackTheSame)
{
    const std::string Text =
        "<Kopf a=\"1 &amp; &quot;2&quot;\" b=\"x&#10;y\"><!-- vorn --><Leer/>"
        "<Notiz Art=\"n\">eins &lt;zwei&gt; &amp; drei<b>fett <i/></b><!--c--><![CDATA[<roh>]]><u/>"
        "\t&#13;</Notiz><Tief><Tiefer z=\"\"/></Tief><Leer2></Leer2><Nur>  </Nur></Kopf>";
    const std::string Written = WrittenCopy(Text);
    EXPECT_EQ(Written,
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
              "<Root>\n"
              "  <Kopf a=\"1 &amp; &quot;2&quot;\" b=\"x&#10;y\">\n"
              "    <!-- vorn -->\n"
              "    <Leer />\n"
              "    <Notiz Art=\"n\">eins &lt;zwei&gt; &amp; drei<b>fett <i /></b><!--c-->&lt;roh&gt;<u />\t&#13;"
              "</Notiz>\n"
              "    <Tief>\n"
              "      <Tiefer z=\"\" />\n"
              "    </Tief>\n"
              "    <Leer2 />\n"
              "    <Nur />\n"
              "  </Kopf>\n"
              "</Root>\n");
    TnuvXMLDocument ReadBack;
    ReadBack.SetxmlText(Written);
    const TnuvXMLNode Kopf = ReadBack.GetDocumentElement().FirstChild();
    TnuvXMLDocument Original;
    Original.SetxmlText(Text);
    EXPECT_TRUE(TnuvXMLElementCopy(Kopf) == TnuvXMLElementCopy(Original.GetDocumentElement()));
    TnuvXMLWriter Again;
    Again.StartElement("Root");
    TnuvXMLElementCopy(Kopf).WriteTo(Again);
    Again.EndElement();
    EXPECT_EQ(Again.Text(), Written);
}

TEST(XMLWriterTest, ForbiddenCharactersInTextAreRefusedNamingTheElement)
{
    TnuvXMLWriter Writer("Ziel.dod");
    Writer.StartElement("Root");
    Writer.StartTextElement("Notiz");
    try
    {
        Writer.Text("vor\x01nach");
        ADD_FAILURE() << "no error";
    }
    catch (const EnuvXMLDocument& AError)
    {
        EXPECT_STREQ(AError.what(),
                     "XML-Dokument 'Ziel.dod' kann nicht geschrieben werden: in XML nicht erlaubtes Zeichen im Text "
                     "des Elements 'Notiz'");
    }
}
