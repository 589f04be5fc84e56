/*
 * Tests how data object definition files are read, written and round-tripped. Each definition is
 * loaded from a sample file or from in-memory text through InitDefinition, checked through the
 * model's getters, and saved again with SaveToStream or SaveToFile, usually to compare the output
 * byte for byte. Helpers build small documents around one table A, read and write whole files, and
 * give each test its own temporary folder. Parameterized suites check two things: a refused file
 * leaves the previously loaded definition untouched, and the straight text reader and the
 * parsed-document path give the same saved result or the same error.
 */
#include "dod/nuvDataObjectDefinition.h"
#include "testsupport/ExpectRaises.h"
#include "xml/nuvXMLDocument.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <unistd.h>

using namespace nuv;

namespace
{
using enum TnuvDODefDataType;
using enum TnuvDODefAggFunc;

// Every sample path is built from this build-time macro, including the extras file and the demo
// folder that lie relative to it.
const std::string DataDir = NUV_TEST_DATA_DIR;
/// A definition file with comments, unknown elements and unknown attributes.
const std::string ExtrasFile = DataDir + "/../extras/KundeErweitert.dod";

// Reads in binary mode so that CR LF pairs reach the byte-for-byte comparisons unchanged. A file
// that cannot be opened leaves the stream failed, so the iterator range is empty and the result is
// an empty string.
std::string ReadFile(const std::string& AFileName)
{
    std::ifstream Stream(AFileName, std::ios::binary);
    // The pair of stream iterators copies every byte up to end of file into the returned string.
    return {std::istreambuf_iterator<char>(Stream), std::istreambuf_iterator<char>()};
}

void WriteFile(const std::string& AFileName, const std::string& AContent)
{
    // The temporary stream is flushed and closed at the end of this statement, so the content is
    // on disk before the caller's next step reads or overwrites it.
    std::ofstream(AFileName, std::ios::binary) << AContent;
}

// Feeds the text through the stream overload of InitDefinition. The default class name "TTest" is
// the one the expected error messages name, as in 'DataObject "TTest"'.
void LoadText(TnuvDataObjectDefinition& ADefinition, const std::string& AText, const std::string& AClass = "TTest")
{
    std::istringstream Stream(AText);
    ADefinition.InitDefinition(AClass, Stream);
}

// Captures exactly what SaveToStream writes. Most tests treat this string as the definition's
// canonical form and compare it whole.
std::string SaveText(const TnuvDataObjectDefinition& ADefinition)
{
    std::ostringstream Stream;
    ADefinition.SaveToStream(Stream);
    return Stream.str();
}

/// A document with one table A (prefix ART), the given table fields and one view "Main" with the given
/// content.
std::size_t CountOf(const std::string& AText, const std::string& APart)
{
    // Counts non-overlapping matches, because each search resumes just past the previous match;
    // for example, "aaaa" with "aa" finds positions 0 and 2, giving 2.
    std::size_t Count = 0;
    for (auto At = AText.find(APart); At != std::string::npos; At = AText.find(APart, At + APart.size()))
        ++Count;
    return Count;
}

// Gives every case the same frame: root with main table alias A, table Artikel with prefix ART,
// the caller's Fields content and a single view named Main. These documents set no MainViewName
// and still load with Main active.
std::string Document(const std::string& AFields, const std::string& AViewContent)
{
    return R"(<DataObject MainTableAlias="A"><Tables><Table Name="Artikel" Alias="A" FieldPrefix="ART"/></Tables>)"
           "<Fields>" +
           AFields + R"(</Fields><Views><View Name="Main">)" + AViewContent + "</View></Views></DataObject>";
}

// Two table fields, ART_Nr as Int and ART_Preis as Money. The second refers to its table as
// lower-case "a", which the loader links to table A.
const std::string StandardFields = R"(<Field FieldAlias="ART_Nr" TblAlias="A" Name="Nr" DataType="Int"/>)"
                                   R"(<Field FieldAlias="ART_Preis" TblAlias="a" Name="Preis" DataType="Money"/>)";

/// A temporary folder removed again at the end of the test.
class TempFolder
{
  public:
    // Process id and current test name make the folder unique across concurrent test processes and
    // across tests. A leftover from an earlier run is removed first. Needs a running test for
    // current_test_info, so it is built only inside test bodies.
    TempFolder()
        : FPath(std::filesystem::temp_directory_path() /
                ("nuv-dodfile-" + std::to_string(::getpid()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name()))
    {
        std::filesystem::remove_all(FPath);
        std::filesystem::create_directories(FPath);
    }
    ~TempFolder()
    {
        std::error_code Error;
        // Owner rights are restored before removal because a test may leave the folder read-only,
        // and entries cannot be deleted from a folder without write permission. The error_code
        // overloads keep the destructor from throwing.
        std::filesystem::permissions(FPath, std::filesystem::perms::owner_all, Error);
        std::filesystem::remove_all(FPath, Error);
    }
    // File("") gives the folder itself, which the permission test uses.
    std::string File(const std::string& AName) const { return (FPath / AName).string(); }
    std::size_t EntryCount() const
    {
        // Counts direct entries only. Tests use it to show that a save leaves no extra or
        // temporary file behind.
        return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator(FPath), {}));
    }

  private:
    std::filesystem::path FPath;
};

// ---------------------------------------------------------------------------------------------------------
// Reading the sample files

TEST(DefinitionFileTest, LoadsTheArticleSampleWithDefaultsAndDerivedValues)
{
    // The file overload of InitDefinition reads the sample; the class name given here is what
    // GetDOClassName returns.
    TnuvDataObjectDefinition Def;
    Def.InitDefinition("TArtikel", DataDir + "/Artikel.dod");

    EXPECT_EQ(Def.GetDOClassName(), "TArtikel");
    EXPECT_EQ(Def.GetMainTableAlias(), "A");
    EXPECT_EQ(Def.GetMainTablePKName(), "ART_Nr");
    EXPECT_EQ(Def.GetMainTablePKValueMode(), TnuvDOPKValueMode::pkmSerial); // stored in lower case
    EXPECT_EQ(Def.GetMainTablePKSequenceName(), "GEN_ARTIKEL");
    // The SQL text comes back with CR LF line breaks.
    EXPECT_EQ(Def.GetSQLText(), "select 1\r\nfrom RDB$DATABASE");
    ASSERT_EQ(Def.GetTableCount(), 3);
    // Index 1 is the supplier table L; its multi-line join condition and description come back
    // with CR LF breaks.
    EXPECT_EQ(Def.GetTable(1).GetJoinType(), "left join");
    EXPECT_EQ(Def.GetTable(1).GetJoinCondition(), "L.Nr = A.LieferantNr\r\nand L.Aktiv = 1");
    EXPECT_EQ(Def.GetTable(1).GetDescription(), "Lieferanten\r\nmit Adresse");

    // The lower-case "field" element under Fields is skipped.
    ASSERT_EQ(Def.GetFieldCount(), 9);
    // Expected alias, data type, width and owning table alias of one table field, listed in the
    // order the fields are loaded.
    struct TFieldCase
    {
        std::string Alias;
        TnuvDODefDataType DataType;
        int Width;
        std::string TableAlias;
    };
    const TFieldCase Fields[] = {
        {"ART_Nr", dodtInteger, 0, "A"},       {"ART_Bezeichnung", dodtString, 255, "A"},
        {"ART_Preis", dodtMoney, 0, "A"},      {"ART_Expression", dodFloat, 0, "A"},
        {"ART_Angelegt", dodtIntDate, 0, "A"}, {"ART_Aktiv", dodtBoolean, 0, "A"},
        {"ART_Notiz", dodtString, 255, "A"},   {"LIF_Name", dodtString, 100, "L"},
        {"LAG_Menge", dodtInteger, 0, "LG"},
    };
    // The bound 9 matches both the array size and the asserted field count, so GetField(I) stays
    // in range.
    for (int I = 0; I < 9; ++I)
    {
        // Labels every failure inside this iteration with the field's alias.
        SCOPED_TRACE(Fields[I].Alias);
        const TnuvDODefTableField& Field = Def.GetField(I);
        EXPECT_EQ(Field.GetAlias(), Fields[I].Alias);
        EXPECT_EQ(Field.GetDataType(), Fields[I].DataType);
        EXPECT_EQ(Field.GetWidth(), Fields[I].Width);
        // Stops the test at a field without a table before the dereference below.
        ASSERT_NE(Field.GetTable(), nullptr);
        EXPECT_EQ(Field.GetTable()->GetAlias(), Fields[I].TableAlias); // "a" links table A
    }
    // ART_Preis has no caption of its own, so its caption falls back to the alias.
    EXPECT_EQ(Def.GetField(2).GetCaption(), "ART_Preis");

    // Guards the dereference on the next line; loading must leave a view active.
    ASSERT_NE(Def.GetActiveView(), nullptr);
    const TnuvDODefView& Main = *Def.GetActiveView();
    EXPECT_EQ(Main.GetName(), "Main");
    EXPECT_EQ(Main.GetViewPKName(), "ART_Nr");
    ASSERT_EQ(Main.GetFieldCount(), 5);
    EXPECT_EQ(Main.GetField(0).GetFieldName(), "ART_Nr"); // alias trimmed
    EXPECT_EQ(Main.GetField(0).GetColumnWidth(), 75);
    EXPECT_EQ(Main.GetField(1).GetCaption(), "Bezeichnung");
    EXPECT_EQ(Main.GetField(1).GetColumnWidth(), 250); // 3 * 255, capped
    EXPECT_EQ(Main.GetField(2).GetColumnWidth(), 90);  // stored width kept
    EXPECT_FALSE(Main.GetField(2).GetVisibleInList());
    EXPECT_TRUE(Main.GetField(3).GetVisibleInList());
    EXPECT_EQ(Main.GetField(3).GetStoredDataType(), dodtMoney);
    EXPECT_EQ(Main.GetField(4).GetStoredDataType(), dodtString); // default: the table field's type
    EXPECT_TRUE(Main.GetField(4).GetVisibleInList());
    EXPECT_EQ(Main.GetField(4).GetColumnWidth(), 250);
    ASSERT_EQ(Main.GetOrderByFieldCount(), 2);
    EXPECT_EQ(Main.GetOrderByField(1).GetTblFieldAlias(), "ART_Nr"); // element spelled FIELD
    EXPECT_EQ(Main.GetOrderByField(1).GetDirection(), TnuvOrderByDirection::obdDescending);
    // A pointer comparison proves the order-by item is linked to this view's own field object, not
    // just one with the same name.
    EXPECT_EQ(Main.GetOrderByField(1).GetViewField(), &Main.GetField(0));

    const TnuvDODefView& Sums = *Def.GetViewByName("Summen");
    // An aggregated view field is named after its table field alias plus a suffix for the
    // function, so ART_Preis with sum becomes ART_Preis_Sum.
    EXPECT_EQ(Sums.GetField(1).GetFieldName(), "ART_Preis_Sum");
    EXPECT_EQ(Sums.GetField(1).GetAggFunc(), doafSum);
    EXPECT_EQ(Sums.GetField(2).GetFieldName(), "ART_Nr_Count");
    // The count field keeps the caption stored in the file instead of its generated name.
    EXPECT_EQ(Sums.GetField(2).GetCaption(), "Anzahl");
    ASSERT_EQ(Sums.GetGroupByFieldCount(), 1);
    // The group-by item is linked to the first, non-aggregated view field.
    EXPECT_EQ(Sums.GetGroupByField(0).GetViewField(), &Sums.GetField(0));
    // The order-by item must use the aggregate's name to be linked.
    EXPECT_EQ(Sums.GetOrderByField(0).GetViewField(), &Sums.GetField(1));
    // An order-by item naming no view field stays unlinked, and a missing direction reads as
    // ascending.
    EXPECT_EQ(Sums.GetOrderByField(1).GetViewField(), nullptr);
    EXPECT_EQ(Sums.GetOrderByField(1).GetDirection(), TnuvOrderByDirection::obdAscending);
}

TEST(DefinitionFileTest, AcceptsAnyRootNameListsInAnyOrderAndUnknownElements)
{
    TnuvDataObjectDefinition Def;
    // Kunde.dod has a different root element name, its lists in another order and unknown
    // elements; all must load.
    Def.InitDefinition("TKunde", DataDir + "/Kunde.dod");

    EXPECT_EQ(Def.GetMainTablePKValueMode(), TnuvDOPKValueMode::pkmUIDString);
    EXPECT_EQ(Def.GetTableCount(), 2); // the Tables inside Unknown is not the root's
    const TnuvDODefView& List = *Def.GetActiveView();
    EXPECT_EQ(List.GetName(), "Liste");
    // Both Fields elements append; the order-by item read before them stays unlinked.
    ASSERT_EQ(List.GetFieldCount(), 3);
    EXPECT_EQ(List.GetField(2).GetCaption(), "Wohnort");
    ASSERT_EQ(List.GetOrderByFieldCount(), 1);
    EXPECT_EQ(List.GetOrderByField(0).GetViewField(), nullptr);

    const TnuvDODefView& Places = *Def.GetViewByName("Orte");
    // Each aggregate appends its own suffix to the table field alias. The last entry counts a
    // table field alias the definition does not have.
    const char* const Names[] = {"ORT_Name",      "KD_ID_Count", "KD_Umsatz_Avg",
                                 "KD_Geburt_Min", "KD_Zeit_Max", "Irgendwas_Count"};
    ASSERT_EQ(Places.GetFieldCount(), 6);
    for (int I = 0; I < 6; ++I)
        EXPECT_EQ(Places.GetField(I).GetFieldName(), Names[I]);
    EXPECT_EQ(Places.GetField(5).GetTblField(), nullptr); // a count without table field is accepted
}

// The mode is set to UIDString before each load, so every expectation shows what the load itself
// set rather than a leftover. A misspelled serial text and a differently cased binary text still
// map to their modes. An unrecognised or empty text gives pkmNone, and an absent attribute gives
// pkmCustom.
TEST(DefinitionFileTest, PKValueModeTexts)
{
    struct TCase
    {
        std::string Attribute;
        TnuvDOPKValueMode Expected;
    };
    const TCase Cases[] = {
        {R"( MainTablePKValueMode="seril")", TnuvDOPKValueMode::pkmSerial},
        {R"( MainTablePKValueMode="UidBin")", TnuvDOPKValueMode::pkmUIDBin},
        {R"( MainTablePKValueMode="Zufall")", TnuvDOPKValueMode::pkmNone},
        {R"( MainTablePKValueMode="")", TnuvDOPKValueMode::pkmNone},
        {"", TnuvDOPKValueMode::pkmCustom},
    };
    for (const TCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Attribute);
        TnuvDataObjectDefinition Def;
        Def.SetMainTablePKValueMode(TnuvDOPKValueMode::pkmUIDString);
        // The smallest text that loads: empty Tables and Fields and the single view Main.
        LoadText(Def, "<DataObject" + Case.Attribute +
                          R"(><Tables/><Fields/><Views><View Name="Main"/></Views>)"
                          "</DataObject>");
        EXPECT_EQ(Def.GetMainTablePKValueMode(), Case.Expected);
    }
}

TEST(DefinitionFileTest, DefaultAliasesAndWidthsOfTableFields)
{
    TnuvDataObjectDefinition Def;
    // No field gives a FieldAlias, so aliases are derived: prefix, underscore and name
    // (ART_Nummer), or ART_Expression for an expression field. A whitespace-only expression counts
    // as none, and an empty DataType reads as String.
    LoadText(Def, Document(R"(<Field TblAlias="A" Name="Nummer" DataType="Int"/>)"
                           R"(<Field TblAlias="A" Expression="A.X + 1"/>)"
                           R"(<Field TblAlias="A" Expression=" " Name="Y" DataType=""/>)"
                           R"(<Field TblAlias="A" Expression="A.Y * 2" DataType="Float" Width="8"/>)",
                           ""));
    ASSERT_EQ(Def.GetFieldCount(), 4);
    EXPECT_EQ(Def.GetField(0).GetAlias(), "ART_Nummer");
    // An Int field without a stored width gets 0, while the expression field without one gets 255;
    // an explicit width, as on the last field, is kept.
    EXPECT_EQ(Def.GetField(0).GetWidth(), 0);
    EXPECT_EQ(Def.GetField(1).GetAlias(), "ART_Expression");
    EXPECT_EQ(Def.GetField(1).GetWidth(), 255);
    EXPECT_EQ(Def.GetField(2).GetAlias(), "ART_Y"); // a blank expression is no expression
    EXPECT_EQ(Def.GetField(2).GetDataType(), dodtString);
    EXPECT_EQ(Def.GetField(3).GetAlias(), "ART_Expression"); // two expression fields share the alias
    EXPECT_EQ(Def.GetField(3).GetWidth(), 8);
}

/// Line and column (from 1) where ANeedle starts in AText, counted as an editor shows them (the texts here
/// are ASCII).
TnuvDODefTextPosition PlaceOf(const std::string& AText, const std::string& ANeedle)
{
    // Needle must occur in the text; only its first occurrence is located.
    const std::size_t Offset = AText.find(ANeedle);
    // When no newline precedes the needle, rfind returns npos and adding 1 wraps to 0, the start
    // of the text. For "ab\ncd" and needle "cd", Offset 3 gives LineStart 3.
    const std::size_t LineStart = AText.rfind('\n', Offset) + 1;
    // Line is the number of newlines before the needle plus one; for "ab\ncd" that is 2, and the
    // column is 3 - 3 + 1 = 1.
    const auto Line = std::count(AText.begin(), AText.begin() + static_cast<std::ptrdiff_t>(Offset), '\n') + 1;
    return {static_cast<std::int32_t>(Line), static_cast<std::int32_t>(Offset - LineStart + 1)};
}

TEST(DefinitionFileTest, UnknownDataTypeAndJoinTextsAreKeptLocatedAndWrittenBack)
{
    // A file in the writer's own form, with a misspelled join, an unknown table field type and an unknown type of
    // a view field.
    TnuvDataObjectDefinition Source;
    Source.InitDefinition("TArtikel", DataDir + "/Artikel.dod");
    // Starting from the writer's own output makes the fragments below match its exact attribute
    // order and spacing.
    std::string Text = SaveText(Source);
    // Replaces only the first occurrence. An ASSERT inside a lambda returns from the lambda alone,
    // so a missing fragment is reported and the test goes on.
    const auto Replace = [&Text](const std::string& AFrom, const std::string& ATo) {
        ASSERT_NE(Text.find(AFrom), std::string::npos) << AFrom;
        Text.replace(Text.find(AFrom), AFrom.size(), ATo);
    };
    Replace(R"(JoinType="left join")", R"(JoinType="lefft join")");
    // The view fields over ART_Preis write its data type, so they are written with the unknown text as well.
    Replace(R"(Name="Preis" Caption="ART_Preis" Expression="" DataType="Money")",
            R"(Name="Preis" Caption="ART_Preis" Expression="" DataType="Geld")");
    Replace(R"(TblFieldAlias="ART_Preis" Aggregat="" DataType="Money")",
            R"(TblFieldAlias="ART_Preis" Aggregat="" DataType="Geld")");
    Replace(R"(TblFieldAlias="ART_Preis" Aggregat="sum" DataType="Money")",
            R"(TblFieldAlias="ART_Preis" Aggregat="sum" DataType="Geld")");
    Replace(R"(TblFieldAlias="LIF_Name" Aggregat="" DataType="String")",
            R"(TblFieldAlias="LIF_Name" Aggregat="" DataType="Zahl")");
    // Twice: read straight from the text and, with a comment that only a parsed document keeps, parsed.
    for (const std::string& Suffix : {std::string(), std::string("<!-- danach -->\n")})
    {
        SCOPED_TRACE(Suffix);
        TnuvDataObjectDefinition Def;
        // The empty suffix keeps the text readable straight through; the trailing comment makes
        // the load go through a parsed document.
        LoadText(Def, Text + Suffix, "TArtikel");
        const TnuvDODefTable& Supplier = *Def.GetTableList().GetByAlias("L");
        EXPECT_EQ(Supplier.GetJoinType(), "lefft join");
        EXPECT_EQ(Supplier.GetUnknownJoinType().Text, "lefft join");
        // Positions are taken from Text without the suffix, which is valid because the suffix
        // follows the root and shifts nothing before it. The recorded position is where the
        // JoinType attribute starts.
        const TnuvDODefTextPosition JoinPlace = PlaceOf(Text, R"(JoinType="lefft)");
        EXPECT_EQ(Supplier.GetUnknownJoinType().Position.Line, JoinPlace.Line);
        EXPECT_EQ(Supplier.GetUnknownJoinType().Position.Column, JoinPlace.Column);

        const TnuvDODefTableField& Price = *Def.GetFieldByName("ART_Preis");
        // An unknown table field type reads as String but keeps its original text and where it
        // stood.
        EXPECT_EQ(Price.GetDataType(), dodtString);
        EXPECT_EQ(Price.GetUnknownDataType().Text, "Geld");
        const TnuvDODefTextPosition PricePlace = PlaceOf(Text, R"(DataType="Geld")");
        EXPECT_EQ(Price.GetUnknownDataType().Position.Line, PricePlace.Line);
        EXPECT_EQ(Price.GetUnknownDataType().Position.Column, PricePlace.Column);

        // A view field records its own unknown type text, independent of its table field's.
        const TnuvDODefViewField& Supplier2 = *Def.GetView(0).GetFieldByName("LIF_Name");
        EXPECT_EQ(Supplier2.GetUnknownDataType().Text, "Zahl");
        EXPECT_EQ(Supplier2.GetUnknownDataType().Position.Line, PlaceOf(Text, R"(DataType="Zahl")").Line);

        // Saved unchanged, byte for byte (the comment after the root goes back where it was).
        EXPECT_EQ(SaveText(Def), Text + Suffix);
    }
}

TEST(DefinitionFileTest, SQLOfADefinitionWithAnUnknownTextIsRefusedNamingItemAndText)
{
    // A supplier table whose join type is misspelled, inserted only by the first case.
    const std::string Supplier = R"(<Table Name="Lieferant" Alias="L" FieldPrefix="LIF" JoinType="lefft join")"
                                 R"( JoinCondition="L.Nr = A.Lief"/>)";
    // Each case gives the extra tables, the table fields, the view content and the message
    // expected from every statement builder. The second case has no view fields at all.
    const struct
    {
        std::string Tables, Fields, View, Expected;
    } Cases[] = {
        {Supplier, StandardFields, R"(<Fields><Field TblFieldAlias="ART_Nr"/></Fields>)",
         R"(DataObject "TTest": SQL kann nicht erstellt werden, die Tabelle "Lieferant" hat den unbekannten Wert )"
         R"("lefft join" als Join-Art)"},
        {"", R"(<Field FieldAlias="ART_Wert" TblAlias="A" Name="Wert" DataType="Geld"/>)", "",
         R"(DataObject "TTest": SQL kann nicht erstellt werden, das Tabellenfeld "ART_Wert" hat den unbekannten )"
         R"(Wert "Geld" als Datentyp)"},
        {"", StandardFields, R"(<Fields><Field TblFieldAlias="ART_Nr" DataType="Zahl"/></Fields>)",
         R"(DataObject "TTest": SQL kann nicht erstellt werden, das Feld "ART_Nr" der View "Main" hat den )"
         R"(unbekannten Wert "Zahl" als Datentyp)"},
    };
    for (const auto& Case : Cases)
    {
        std::string Text = Document(Case.Fields, Case.View);
        // Inserts the extra table just before the closing Tables tag; an empty string leaves the
        // text as it is.
        Text.insert(Text.find("</Tables>"), Case.Tables);
        TnuvDataObjectDefinition Def;
        LoadText(Def, Text);
        Def.FilterAdd("A.Nr = 1");
        // The second case has no ART_Nr, only ART_Wert, so the post parameter goes on whichever
        // exists.
        Def.AddPostParam(Def.GetFieldByName("ART_Nr") ? "ART_Nr" : "ART_Wert", TVariant(1));
        // All four builders, select, insert, update and delete, must refuse with the same class
        // and message naming the item and its unknown text.
        for (const auto& Statement : std::initializer_list<std::function<std::string()>>{
                 [&] { return Def.GetSQLSelect(); }, [&] { return Def.GetSQLInsert(); },
                 [&] { return Def.GetSQLUpdate(); }, [&] { return Def.GetSQLDelete(); }})
            nuvtest::ExpectRaises([&] { static_cast<void>(Statement()); }, "EnuvDataObjectDefinition",
                                  ::testing::Matcher<const std::string&>(Case.Expected));
        // Mended, the same definition builds its statements again.
        if (TnuvDODefTable* Joined = Def.GetTableList().GetByAlias("L"))
            Joined->SetJoinType("left join");
        // Assigning each data type again, even the value it already reads as, clears the recorded
        // unknown text, as the successful select below shows. View fields take their stored type
        // back.
        for (const auto& Field : Def.GetFieldList())
            Field->SetDataType(Field->GetDataType());
        for (const auto& Field : Def.GetView(0).GetFieldList())
            Field->SetDataType(Field->GetStoredDataType());
        // The select builds again and names the main table with its alias.
        EXPECT_NE(Def.GetSQLSelect().find("from Artikel A"), std::string::npos);
    }
}

// ---------------------------------------------------------------------------------------------------------
// Writing

TEST(DefinitionFileTest, CommentsAreWrittenBackInTheirPlacesAlsoAfterAnEdit)
{
    TnuvDataObjectDefinition Def;
    Def.InitDefinition("TArtikel", DataDir + "/Artikel.dod");
    std::string Text = SaveText(Def);
    // A comment sits on its own line, indented as an element in its place would be.
    const auto InsertBefore = [&Text](const std::string& AAnchor, const std::string& AComment, std::size_t AMore = 0) {
        // rfind from the anchor's position finds the newline ending the previous line, so +1 is
        // the start of the anchor's line.
        const std::size_t Line = Text.rfind('\n', Text.find(AAnchor)) + 1;
        const std::size_t Indent = Text.find_first_not_of(' ', Line) - Line + AMore;
        Text.insert(Line, std::string(Indent, ' ') + "<!--" + AComment + "-->\n");
    };
    // A comment before the root element, which must also survive the load.
    InsertBefore("<DataObject", " Artikel mit Lieferant ");
    InsertBefore("<Table Name", "Haupttabelle");
    // A comment spanning two lines is kept verbatim, line break and indentation included.
    InsertBefore(R"(<Field FieldAlias="ART_Notiz")", " Notiz\n  zwei Zeilen ");
    // The closing Views tag sits at section depth; two more spaces indent the comment like a child
    // of Views.
    InsertBefore("</Views>", " Ende der Views ", 2);
    Text += "<!-- nach dem Wurzelelement -->\n";
    // Reloads into the same object, so the commented text fully replaces what was loaded from the
    // file.
    LoadText(Def, Text);
    EXPECT_EQ(SaveText(Def), Text);

    Def.GetFieldList().GetByFieldAlias("ART_Notiz")->SetCaption("Bemerkung");
    std::string Edited = Text;
    // The +9 skips the nine characters of Caption=" so the offset lands on the value. The search
    // starts at ART_Notiz's element so that field's caption is the one found.
    const std::size_t Caption = Edited.find(R"(Caption=")", Edited.find(R"(FieldAlias="ART_Notiz")")) + 9;
    // Replaces the old value up to its closing quote.
    Edited.replace(Caption, Edited.find('"', Caption) - Caption, "Bemerkung");
    // After the edit only the caption differs; every comment is still written in its place.
    EXPECT_EQ(SaveText(Def), Edited);
}

TEST(DefinitionFileTest, UnknownElementsAndAttributesAreWrittenBackInTheirPlacesAlsoAfterAnEdit)
{
    // Comments, unknown elements (with text, mixed content, children and comments of their own) at every
    // level, and unknown attributes on the root, a list element, a table, a table field and a group-by item.
    const std::string Original = ReadFile(ExtrasFile);
    TnuvDataObjectDefinition Def;
    Def.InitDefinition("TKunde", ExtrasFile);
    // The saved text equals the file exactly, unknown parts included.
    EXPECT_EQ(SaveText(Def), Original);
    TempFolder Folder;
    // Saving to a file writes the same bytes as saving to a stream.
    Def.SaveToFile(Folder.File("Kunde.dod"));
    EXPECT_EQ(ReadFile(Folder.File("Kunde.dod")), Original);

    Def.GetFieldList().GetByFieldAlias("KD_Geburt")->SetCaption("Geburtstag");
    std::string Edited = Original;
    // 19 is the length of Caption="KD_Geburt", so exactly that attribute is replaced.
    Edited.replace(Edited.find(R"(Caption="KD_Geburt")"), 19, R"(Caption="Geburtstag")");
    EXPECT_EQ(SaveText(Def), Edited);
}

TEST(DefinitionFileTest, UnknownElementsGoWithTheElementTheySitInAndStayWhenTheirNeighbourGoes)
{
    TnuvDataObjectDefinition Def;
    Def.InitDefinition("TKunde", ExtrasFile);
    std::string Expected = SaveText(Def);
    // Removing the view also drops the unknown content it held.
    Def.GetViewList().Remove(Def.GetViewByName("Orte"));
    // The view's content goes with it, its unknown attribute among it; the note that stood before it stays
    // in the views, at their end.
    const std::size_t Note = Expected.find("    <Notiz>");
    const std::size_t NoteEnd = Expected.find('\n', Note) + 1;
    const std::string NoteLine = Expected.substr(Note, NoteEnd - Note);
    // Erases everything from the note up to the closing Views line. The expectation thereby treats
    // the note and the view after it as the last content of Views.
    Expected.erase(Note, Expected.find("  </Views>") - Note);
    // Puts the note back as the last line inside Views, where the writer places it once its
    // neighbour is gone.
    Expected.insert(Expected.find("  </Views>"), NoteLine);
    EXPECT_EQ(SaveText(Def), Expected);
}

/// KundeGespeichert.dod, canonical and without comments, with APart in place of AOld.
std::string SavedKundeWith(const std::string& AOld, const std::string& APart)
{
    // Replaces only the first occurrence of AOld, which must occur in the file.
    std::string Result = ReadFile(DataDir + "/KundeGespeichert.dod");
    Result.replace(Result.find(AOld), AOld.size(), APart);
    return Result;
}

TEST(DefinitionFileTest, EachKindOfUnknownPartIsKeptAlsoWithoutComments)
{
    // A text without comments is read straight from the text unless it holds something unknown.
    const std::string Cases[] = {
        SavedKundeWith(R"(<DataObject MainTableAlias)", R"(<DataObject Neu="1" MainTableAlias)"),
        SavedKundeWith("  <Tables>", "  <Kopf />\n  <Tables>"),
        SavedKundeWith("  </Views>\n", "  </Views>\n  <Fuss>x</Fuss>\n"),
        SavedKundeWith("  <Tables>", R"(  <Tables Art="2">)"),
        SavedKundeWith(R"(Alias="O" FieldPrefix="ORT")", R"(Alias="O" Schema="x" FieldPrefix="ORT")"),
        SavedKundeWith("  </Tables>", "    <Tabelle />\n  </Tables>"),
        SavedKundeWith(R"(Width="38" DisplayOption="" />)",
                       "Width=\"38\" DisplayOption=\"\">\n      <Maske Wert=\"9\" />\n    </Field>"),
        SavedKundeWith(R"(DisplayOption="" />)", R"(DisplayOption="" Hilfe="h" />)"),
        SavedKundeWith("    <View Name=\"Orte\"", "    <Sicht />\n    <View Name=\"Orte\""),
        SavedKundeWith(R"(<View Name="Orte" Description="")", R"(<View Name="Orte" Rolle="r" Description="")"),
        SavedKundeWith("      <OrderBy>", "      <Filter>x &gt; 1</Filter>\n      <OrderBy>"),
        SavedKundeWith(R"(Caption="Wohnort" />)", R"(Caption="Wohnort" Filterbar="true" />)"),
        SavedKundeWith(R"(<Field TblFieldAlias="KD_Name" Direction="ASC" />)",
                       R"(<Field TblFieldAlias="KD_Name" Direction="ASC" Nulls="last" />)"),
        SavedKundeWith("      </GroupBy>", "        <Stufe />\n      </GroupBy>"),
    };
    // Each case adds one unknown part at a different level: root attribute, elements before Tables
    // and after Views, a list attribute, a table attribute, elements in Tables and in a table
    // field, a table field attribute, an element between views, attributes on a view, a view field
    // and an order-by item, and elements in a view and in GroupBy.
    for (const std::string& Text : Cases)
    {
        SCOPED_TRACE(Text);
        TnuvDataObjectDefinition Def;
        LoadText(Def, Text);
        EXPECT_EQ(SaveText(Def), Text);
    }
}

TEST(DefinitionFileTest, UnknownAttributesOfItemsSharingAnAliasAreWrittenOnceAndSavingStaysStable)
{
    // Two table fields with one alias (found by the fuzz run): the unknown attributes must not be written to
    // both, which made every save add another copy.
    TnuvDataObjectDefinition Def;
    // Both table fields carry the alias ART_Nr, and each has unknown attributes: Alt on both, Neu
    // only on the second.
    LoadText(Def, Document(R"(<Field FieldAlias="ART_Nr" Alt="1" TblAlias="A" Name="Nr" DataType="Int"/>)"
                           R"(<Field FieldAlias="ART_Nr" Neu="2" Alt="3" TblAlias="A" Name="Nummer" DataType="Int"/>)",
                           R"(<Fields><Field TblFieldAlias="ART_Nr"/></Fields>)"));
    const std::string First = SaveText(Def);
    // Each unknown attribute is written exactly once, not repeated for every field sharing the
    // alias.
    EXPECT_EQ(CountOf(First, "Alt=\"1\""), 1u);
    EXPECT_EQ(CountOf(First, "Neu=\"2\""), 1u);
    TnuvDataObjectDefinition Reloaded;
    LoadText(Reloaded, First);
    // A reload followed by a save gives the same text again, so repeated saves do not grow the
    // file.
    EXPECT_EQ(SaveText(Reloaded), First);
}

TEST(DefinitionFileTest, NewDefinitionIsWrittenWithAllSectionsAndCannotBeLoadedBack)
{
    TnuvDataObjectDefinition Def;
    // A fresh definition writes every section empty, the CUSTM mode and Main as the main view
    // name.
    const std::string Text = SaveText(Def);
    EXPECT_EQ(Text, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                    "<DataObject MainTableAlias=\"\" MainTablePKName=\"\" MainTablePKValueMode=\"CUSTM\" "
                    "MainTablePKSequenceName=\"\" MainViewName=\"Main\">\n"
                    "  <Tables />\n  <Fields />\n  <Views />\n</DataObject>\n");
    TnuvDataObjectDefinition Loaded;
    // Loading that text fails because no view named Main exists. ExpectRaises returns the
    // exception so the raising object can be checked.
    const auto Raised = nuvtest::ExpectRaises<EnuvDataObjectDefinition>(
        [&] { LoadText(Loaded, Text, "TNeu"); }, "EnuvDataObjectDefinition",
        "ActiveView kann nicht gesetzt werden, die View mit Namen \"Main\" existiert im Datenobjekt "
        "\"TNeu\" nicht");
    // A null result, when nothing was raised, makes this comparison fail instead of dereferencing.
    EXPECT_EQ(Raised ? Raised->RaisingObject() : nullptr, &Loaded);
}

TEST(DefinitionFileTest, WritesEveryAttributeInOrder)
{
    TnuvDataObjectDefinition Def;
    Def.InitDefinition("TArtikel", DataDir + "/Artikel.dod");
    const std::string Text = SaveText(Def);
    // The root's attributes appear in a fixed order, and the mode is written as the upper-case
    // SERIL although the sample stores it in lower case.
    EXPECT_NE(Text.find(R"(<DataObject MainTableAlias="A" MainTablePKName="ART_Nr" MainTablePKValueMode="SERIL" )"
                        R"(MainTablePKSequenceName="GEN_ARTIKEL" MainViewName="Main">)"),
              std::string::npos);
    // Line breaks inside attribute values are written as &#10; references, with CR dropped.
    EXPECT_NE(Text.find(R"(<Table Name="Lieferant" Alias="L" FieldPrefix="LIF" JoinType="left join" )"
                        R"(JoinCondition="L.Nr = A.LieferantNr&#10;and L.Aktiv = 1" Description="Lieferanten&#10;mit )"
                        R"(Adresse" />)"),
              std::string::npos);
    // The table alias "a" is written back as it was read, even though it links table A.
    EXPECT_NE(Text.find(R"(<Field FieldAlias="ART_Preis" TblAlias="a" Name="Preis" Caption="ART_Preis" )"
                        R"(Expression="" DataType="Money" Width="0" DisplayOption="#,##0.00" />)"),
              std::string::npos);
    // The view field's data type is the table field's, not its own (Money).
    EXPECT_NE(Text.find(R"(<Field TblFieldAlias="ART_Expression" Aggregat="" DataType="Float" ColumnWidth="100" )"
                        R"(VisibleInList="true" Caption="" />)"),
              std::string::npos);
    // The order-by item is written under the aggregated field's name.
    EXPECT_NE(Text.find(R"(<Field TblFieldAlias="ART_Preis_Sum" Direction="DESC" />)"), std::string::npos);
    // The SQL text is not written as an SQL attribute, and no CR reference appears anywhere.
    EXPECT_EQ(Text.find("SQL="), std::string::npos);
    EXPECT_EQ(Text.find("&#13;"), std::string::npos);
    // Fields, OrderBy, GroupBy in this order, whatever order the file had.
    const std::size_t Sums = Text.find(R"(<View Name="Summen")");
    ASSERT_NE(Sums, std::string::npos);
    EXPECT_LT(Text.find("<Fields>", Sums), Text.find("<OrderBy>", Sums));
    EXPECT_LT(Text.find("<OrderBy>", Sums), Text.find("<GroupBy>", Sums));
}

TEST(DefinitionFileTest, RoundTripKeepsTheModelExceptForTheDocumentedDifferences)
{
    TnuvDataObjectDefinition Def;
    Def.InitDefinition("TArtikel", DataDir + "/Artikel.dod");
    // Each edit below meets one documented difference of the round trip.
    Def.GetField(1).SetCaption("");
    Def.GetView(0).GetField(0).SetCaption("  Nummer ");
    Def.GetView(0).GetField(1).SetDataType(dodtMemo);
    // Lone LF breaks come back as CR LF, giving "X = 1\r\nand\r\nY = 2\r\n".
    Def.GetTable(0).SetJoinCondition("X = 1\r\nand\r\nY = 2\n");
    // Lone CRs in this description come back unchanged, unlike the LFs of the join condition.
    Def.GetTable(2).SetDescription("a\r\r\nb\rc\r\n\r\n");
    // The saved text does not record Summen as active, so the reloaded definition starts on its
    // main view.
    Def.SelectActiveView("Summen");
    const std::string First = SaveText(Def);

    TnuvDataObjectDefinition Loaded;
    LoadText(Loaded, First, "TArtikel");
    EXPECT_EQ(Loaded.GetField(1).GetStoredCaption(), "ART_Bezeichnung");      // empty caption comes back as alias
    EXPECT_EQ(Loaded.GetView(0).GetField(0).GetCaption(), "Nummer");          // trimmed
    EXPECT_EQ(Loaded.GetView(0).GetField(1).GetStoredDataType(), dodtString); // the table field's type
    EXPECT_EQ(Loaded.GetTable(0).GetJoinCondition(), "X = 1\r\nand\r\nY = 2\r\n");
    EXPECT_EQ(Loaded.GetTable(2).GetDescription(), "a\r\r\nb\rc\r\n\r\n");
    EXPECT_EQ(Loaded.GetActiveView(), &Loaded.GetView(0)); // the main view, not the one active before
    // Apart from the trimmed caption, a second save writes the same document.
    std::string Expected = First;
    // The only byte difference between the two saves is the caption trimmed on load.
    const std::string Untrimmed = R"(Caption="  Nummer ")";
    ASSERT_NE(Expected.find(Untrimmed), std::string::npos);
    Expected.replace(Expected.find(Untrimmed), Untrimmed.size(), R"(Caption="Nummer")");
    EXPECT_EQ(SaveText(Loaded), Expected);
}

// ---------------------------------------------------------------------------------------------------------
// Malformed files

struct TFailureCase
{
    // Case name, used as the test name suffix.
    const char* Name;
    std::string Text;
    std::string ClassName;
    std::string Message; // empty: only the class is checked
};

// Empty fixture; TestWithParam supplies GetParam for the cases below.
class DefinitionFileFailureTest : public ::testing::TestWithParam<TFailureCase>
{
};

TEST_P(DefinitionFileFailureTest, RefusesTheFileAndKeepsThePreviousDefinition)
{
    const TFailureCase& Case = GetParam();
    TnuvDataObjectDefinition Def;
    // A valid definition with a filter gives the failed load state it must not disturb.
    Def.InitDefinition("TArtikel", DataDir + "/Artikel.dod");
    Def.FilterAdd("A.Nr = 1");
    // Snapshot of the saved form before the failed load.
    const std::string Before = SaveText(Def);
    // The class name TFehler appears in the messages. An empty expected message uses a matcher
    // that accepts any text.
    nuvtest::ExpectRaises([&] { LoadText(Def, Case.Text, "TFehler"); }, Case.ClassName,
                          Case.Message.empty() ? ::testing::A<const std::string&>()
                                               : ::testing::Matcher<const std::string&>(Case.Message));
    // Saved form, class name, active view and filter count are all unchanged, so a refused load
    // changes nothing.
    EXPECT_EQ(SaveText(Def), Before);
    EXPECT_EQ(Def.GetDOClassName(), "TArtikel");
    EXPECT_EQ(Def.GetActiveView(), &Def.GetView(0));
    EXPECT_EQ(Def.GetFilterList().GetCount(), 1);
}

// Cases: missing table alias, blank or unknown view field alias, unknown aggregate, blank versus
// unknown direction with different classes, GroupBy read before Fields, missing main view,
// non-boolean or non-integer or empty values, malformed or empty XML, and missing sections. A
// lower-case fields element or an attribute named Views does not count as the section.
INSTANTIATE_TEST_SUITE_P(
    Cases, DefinitionFileFailureTest,
    ::testing::Values(
        TFailureCase{"TableFieldWithoutTable", Document(R"(<Field TblAlias="X" Name="Nr"/>)", ""),
                     "EnuvDataObjectDefinition",
                     "Load TableField von XML: X.Nr kann nicht erstellt werden, die Tabelle mit Alias X ist nicht "
                     "vorhanden"},
        TFailureCase{"ViewFieldWithoutAlias",
                     Document(StandardFields, R"(<Fields><Field TblFieldAlias=" "/></Fields>)"),
                     "EnuvDataObjectDefinition",
                     "Init ViewField Attributes: Feld kann nicht erstellt werden, es ist kein Alias für das "
                     "Tabellenfeld angegeben"},
        TFailureCase{"ViewFieldUnknownAlias",
                     Document(StandardFields, R"(<Fields><Field TblFieldAlias="X" Aggregat="sum"/></Fields>)"),
                     "EnuvDataObjectDefinition",
                     "Init ViewField Attributes: Feld kann nicht erstellt werden, für den Tabellenfeld-Alias \"X\" "
                     "ist kein Tabellenfeld vorhanden"},
        TFailureCase{"UnknownAggregate",
                     Document(StandardFields, R"(<Fields><Field TblFieldAlias="ART_Nr" Aggregat="median"/></Fields>)"),
                     "Exception", "DODefAggFuncTypeFromString(): nicht unterstützte Aggregatfunktion \"median\""},
        TFailureCase{"EmptyDirection",
                     Document(StandardFields, R"(<OrderBy><Field TblFieldAlias="ART_Nr" Direction=" "/></OrderBy>)"),
                     "EnuvDataObjectDefinition",
                     "DO-Definition: nicht unterstütze Sortierrichtung \"\" für Order By Feld \"ART_Nr\""},
        TFailureCase{"UnknownDirection",
                     Document(StandardFields, R"(<OrderBy><Field TblFieldAlias="ART_Nr" Direction="up"/></OrderBy>)"),
                     "EnuvDataObject", "Nicht unterstütze Sortierrichtung \"up\""},
        TFailureCase{"GroupByBeforeFields",
                     Document(StandardFields, R"(<GroupBy><Field TblFieldAlias="ART_Nr"/></GroupBy>)"
                                              R"(<Fields><Field TblFieldAlias="ART_Nr"/></Fields>)"),
                     "EnuvDataObjectDefinition",
                     "DO-Definition: Group By Feld \"ART_Nr\" kann nicht hinzu gefügt werden, das Feld ist in der "
                     "View nicht definiert"},
        TFailureCase{"MainViewMissing",
                     R"(<DataObject MainViewName="Liste"><Tables/><Fields/><Views><View Name="Main"/></Views>)"
                     "</DataObject>",
                     "EnuvDataObjectDefinition",
                     "ActiveView kann nicht gesetzt werden, die View mit Namen \"Liste\" existiert im Datenobjekt "
                     "\"TFehler\" nicht"},
        TFailureCase{"VisibleInListNoBoolean",
                     Document(StandardFields, R"(<Fields><Field TblFieldAlias="ART_Nr" VisibleInList="ja"/></Fields>)"),
                     "Exception", "Text 'ja' kann nicht als Boolean interpretiert werden."},
        TFailureCase{"WidthNoInteger", Document(R"(<Field TblAlias="A" Name="Nr" Width="1.5"/>)", ""), "EConvertError",
                     ""},
        TFailureCase{"ColumnWidthNoInteger",
                     Document(StandardFields, R"(<Fields><Field TblFieldAlias="ART_Nr" ColumnWidth="x"/></Fields>)"),
                     "EConvertError", ""},
        TFailureCase{"WidthEmpty", Document(R"(<Field TblAlias="A" Name="Nr" Width=""/>)", ""), "EVariantTypeCastError",
                     ""},
        TFailureCase{"ColumnWidthEmpty",
                     Document(StandardFields, R"(<Fields><Field TblFieldAlias="ART_Nr" ColumnWidth=" "/></Fields>)"),
                     "EVariantTypeCastError", ""},
        TFailureCase{"VisibleInListEmpty",
                     Document(StandardFields, R"(<Fields><Field TblFieldAlias="ART_Nr" VisibleInList=""/></Fields>)"),
                     "EVariantTypeCastError", ""},
        TFailureCase{"MalformedXML", "<DataObject><Tables></DataObject>", "EnuvXMLDocument", ""},
        TFailureCase{"EmptyDocument", "", "EnuvXMLDocument", ""},
        TFailureCase{"TablesMissing", R"(<DataObject><Fields/><Views/></DataObject>)", "EnuvDataObjectDefinition",
                     "Definition für Datenobjekt TFehler kann nicht geladen werden, das Element \"Tables\" fehlt "
                     "unter dem Wurzelelement \"DataObject\""},
        TFailureCase{"FieldsMissing", R"(<DataObject><Tables/><fields/><Views/></DataObject>)",
                     "EnuvDataObjectDefinition",
                     "Definition für Datenobjekt TFehler kann nicht geladen werden, das Element \"Fields\" fehlt "
                     "unter dem Wurzelelement \"DataObject\""},
        TFailureCase{"ViewsMissing", R"(<Def Views="x"><Tables/><Fields/></Def>)", "EnuvDataObjectDefinition",
                     "Definition für Datenobjekt TFehler kann nicht geladen werden, das Element \"Views\" fehlt "
                     "unter dem Wurzelelement \"Def\""}),
    [](const ::testing::TestParamInfo<TFailureCase>& AInfo) { return std::string(AInfo.param.Name); });

TEST(DefinitionFileTest, MissingFileIsRefusedWithItsName)
{
    TnuvDataObjectDefinition Def;
    const std::string Missing = DataDir + "/Fehlt.dod";
    // The message names the class and the full path of the missing file.
    const auto Raised = nuvtest::ExpectRaises<EnuvDataObjectDefinition>(
        [&] { Def.InitDefinition("TFehlt", Missing); }, "EnuvDataObjectDefinition",
        "Definition für Datenobjekt TFehlt kann nicht initialisiert werden. Definitionsdatei \"" + Missing +
            "\" existiert nicht.");
    // The exception names the definition that raised it.
    EXPECT_EQ(Raised ? Raised->RaisingObject() : nullptr, &Def);
    // A folder path is refused with the same exception class.
    EXPECT_THROW(Def.InitDefinition("TFehlt", DataDir), EnuvDataObjectDefinition); // a folder is no file
}

TEST(DefinitionFileTest, LoadingViewFieldsDrawsANewModifyTagOnce)
{
    TnuvDataObjectDefinition Def;
    LoadText(Def, Document(StandardFields, R"(<Fields><Field TblFieldAlias="ART_Nr"/></Fields>)"));
    TnuvDODefView& View = Def.GetView(0);
    // Loading view fields draws a modify tag, which is never 0 afterwards.
    EXPECT_NE(View.GetFieldModifyTag(), 0u);

    // Into a view that has fields already, also when the load fails part-way; adding fields afterwards still
    // draws a tag for each.
    TnuvXMLDocument More;
    // ART_Preis has a table field, X does not, so this load fails part-way.
    More.SetxmlText(R"(<View><Fields><Field TblFieldAlias="ART_Preis"/><Field TblFieldAlias="X"/></Fields></View>)");
    const std::uint32_t Before = View.GetFieldModifyTag();
    // LoadFromXMLNode reads the view element against the given table field list.
    EXPECT_THROW(View.LoadFromXMLNode(More.GetDocumentElement(), Def.GetFieldList()), EnuvDataObjectDefinition);
    // The failed load is not rolled back: the view holds more fields than its one before.
    EXPECT_EQ(View.GetFieldCount(), 3);
    const std::uint32_t AfterLoad = View.GetFieldModifyTag();
    // The tag still changes even though the load threw.
    EXPECT_NE(AfterLoad, Before);
    View.AddField("ART_Nr", Def.GetFieldList(), "", doafNone);
    // Adding one field afterwards draws yet another tag.
    EXPECT_NE(View.GetFieldModifyTag(), AfterLoad);
}

TEST(DefinitionFileTest, ReloadingReplacesListsAndDropsPostParametersOfOldFields)
{
    TnuvDataObjectDefinition Def;
    Def.InitDefinition("TArtikel", DataDir + "/Artikel.dod");
    // A post parameter on a field of the first definition and a filter, both set before the
    // reload.
    Def.AddPostParam("ART_Nr", TVariant("1"));
    Def.FilterAdd("A.Nr = 1");
    Def.InitDefinition("TKunde", DataDir + "/Kunde.dod");
    EXPECT_EQ(Def.GetDOClassName(), "TKunde");
    EXPECT_EQ(Def.GetTableCount(), 2);
    EXPECT_EQ(Def.GetViewCount(), 2);
    EXPECT_EQ(Def.GetActiveView()->GetName(), "Liste");
    // Post parameters go with the old fields, while the filter list survives the reload.
    EXPECT_EQ(Def.GetPostParamCount(), 0);
    EXPECT_EQ(Def.GetFilterList().GetCount(), 1);
    // The SQL text read from Artikel.dod does not survive the reload.
    EXPECT_EQ(Def.GetSQLText(), "");
}

// ---------------------------------------------------------------------------------------------------------
// Saving to a file

TEST(DefinitionFileTest, SaveToFileReplacesALongerFileCompletely)
{
    TempFolder Folder;
    const std::string Target = Folder.File("Artikel.dod");
    // A file much longer than any saved definition, so leftover bytes would show.
    WriteFile(Target, std::string(100000, 'x'));
    TnuvDataObjectDefinition Def;
    Def.InitDefinition("TArtikel", DataDir + "/Artikel.dod");
    Def.SaveToFile(Target);
    // The whole file equals the saved text, so nothing of the old content remains at its end.
    EXPECT_EQ(ReadFile(Target), SaveText(Def));
    // Only the target exists in the folder; the save left no other file.
    EXPECT_EQ(Folder.EntryCount(), 1u);
    TnuvDataObjectDefinition Loaded;
    Loaded.InitDefinition("TArtikel", Target);
    EXPECT_EQ(SaveText(Loaded), SaveText(Def));
}

// A value that a reader would refuse or cut would make the file unreadable or change it: the save is
// refused before anything is written, naming the element and the attribute.
TEST(DefinitionFileTest, SaveRefusesValuesNoReaderTakesBackAndKeepsThePreviousFile)
{
    TempFolder Folder;
    const std::string Target = Folder.File("Artikel.dod");
    TnuvDataObjectDefinition Def;
    Def.InitDefinition("TArtikel", DataDir + "/Artikel.dod");
    // The first, valid save whose content every refused save must leave alone.
    Def.SaveToFile(Target);
    const std::string Previous = ReadFile(Target);

    const std::string Forbidden = "in XML nicht erlaubtes Zeichen", InvalidUtf8 = "ungültige UTF-8-Bytefolge";
    // Each case is a caption holding bytes a reader would refuse or cut, paired with the reason
    // the message must give.
    const std::pair<std::string, std::string> Cases[] = {
        {"Preis\x01netto", Forbidden},
        {std::string("Preis\0netto", 11), Forbidden}, // a reader would cut the value at the NUL
        {"Gr\xf6\xdf"
         "e",
         InvalidUtf8},                       // Latin-1
        {"Preis \xED\xA0\x80", InvalidUtf8}, // an encoded lone surrogate
        {"Preis \xEF\xBF\xBE", Forbidden},   // U+FFFE
        {"Preis \xC3", InvalidUtf8},         // a sequence cut short
    };
    for (const auto& [Caption, Reason] : Cases)
    {
        SCOPED_TRACE(Caption);
        // The caption of the first table field carries the bad value into the save.
        Def.GetField(0).SetCaption(Caption);
        try
        {
            Def.SaveToFile(Target);
            // Reached only when the save did not throw.
            ADD_FAILURE() << "the save was not refused";
        }
        catch (const EnuvXMLDocument& AError)
        {
            // The message names the file, the reason, the attribute and the element.
            EXPECT_EQ(std::string(AError.what()), "XML-Dokument '" + Target + "' kann nicht geschrieben werden: " +
                                                      Reason + " im Attribut 'Caption' des Elements 'Field'");
        }
        // The previous file is unchanged and no temporary file remains.
        EXPECT_EQ(ReadFile(Target), Previous);
        EXPECT_EQ(Folder.EntryCount(), 1u);

        std::ostringstream Stream;
        // The stream save refuses too and writes nothing, not even the declaration, so the check
        // happens before any output.
        EXPECT_THROW(Def.SaveToStream(Stream), EnuvXMLDocument);
        EXPECT_EQ(Stream.str(), "");
    }
}

TEST(DefinitionFileTest, FailedSaveLeavesThePreviousFileAndNoTemporaryFile)
{
    TempFolder Folder;
    TnuvDataObjectDefinition Def;
    Def.InitDefinition("TArtikel", DataDir + "/Artikel.dod");

    // A folder in the way of the target.
    const std::string Blocked = Folder.File("Blockiert.dod");
    // A directory at the target path makes the save fail with EOSError and leaves the directory as
    // it was.
    std::filesystem::create_directory(Blocked);
    EXPECT_THROW(Def.SaveToFile(Blocked), EOSError);
    EXPECT_TRUE(std::filesystem::is_directory(Blocked));

    // A folder that cannot be written: the old file stays as it was.
    const std::string Target = Folder.File("Alt.dod");
    WriteFile(Target, "alter Inhalt");
    // Permission bits do not stop root, so this part runs only for other users.
    if (::geteuid() != 0) // root writes anywhere
    {
        // Read and search rights only: no file can be created or renamed inside the folder.
        std::filesystem::permissions(Folder.File(""),
                                     std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
        EXPECT_THROW(Def.SaveToFile(Target), EOSError);
        // Owner rights come back right away so the later steps and the folder's removal can work.
        std::filesystem::permissions(Folder.File(""), std::filesystem::perms::owner_all);
        EXPECT_EQ(ReadFile(Target), "alter Inhalt");
    }
    // Exactly the blocked directory and Alt.dod remain; no temporary file was left.
    EXPECT_EQ(Folder.EntryCount(), 2u);
}
} // namespace

// ---------------------------------------------------------------------------------------------------------
// Reading straight from the text and from a parsed document gives the same definition

namespace
{
/// What loading AText gives: the saved definition and its active view, or the error's class and message.
std::string LoadOutcome(const std::string& AText)
{
    // Turns success and failure into one string, so the two load paths can be compared with a
    // single EXPECT_EQ.
    try
    {
        TnuvDataObjectDefinition Def;
        LoadText(Def, AText);
        // The active view's name is appended to the saved text, so a difference in which view
        // became active also shows.
        return SaveText(Def) + "active: " + Def.GetActiveView()->GetName();
    }
    catch (const std::exception& Error)
    {
        // Failures become "class: message".
        return std::string(ExceptionClassName(Error)) + ": " + Error.what();
    }
}

/// True when the text reader reads AText to its end, so that loading it does not parse a document.
bool ReadsStraight(const std::string& AText)
{
    // Pulls tokens until EndOfDocument, which means true, or Unsupported, which means false; every
    // other token is skipped.
    TnuvXMLReader Reader(AText);
    for (;;)
        switch (Reader.Next())
        {
        case TnuvXMLReader::TToken::EndOfDocument:
            return true;
        case TnuvXMLReader::TToken::Unsupported:
            return false;
        default:
            break;
        }
}

/// A processing instruction after the root: the text reader stops there, so the text is loaded from a
/// parsed document, with the same content.
const std::string ParsedOnly = "<?parsed?>";

struct TDifferentialCase
{
    const char* Name;
    std::string Text;
    bool Straight; // the text reader reads it to its end (the loader still parses sections out of order)
};

class DefinitionReaderDifferentialTest : public ::testing::TestWithParam<TDifferentialCase>
{
};

TEST_P(DefinitionReaderDifferentialTest, LoadsAsFromTheParsedDocument)
{
    const TDifferentialCase& Case = GetParam();
    // The Straight flag must match what the reader actually does with this text.
    EXPECT_EQ(ReadsStraight(Case.Text), Case.Straight);
    // The appended processing instruction always stops the reader, so the second load goes through
    // a parsed document.
    EXPECT_FALSE(ReadsStraight(Case.Text + ParsedOnly));
    // Both loads give the same saved definition and active view, or the same error.
    EXPECT_EQ(LoadOutcome(Case.Text), LoadOutcome(Case.Text + ParsedOnly));
}

// Standard table fields and one view field on ART_Nr; most cases are small edits of it.
const std::string Plain = Document(StandardFields, R"(<Fields><Field TblFieldAlias="ART_Nr"/></Fields>)");

/// Plain with APart in place of the first occurrence of AOld.
std::string PlainWith(const std::string& AOld, const std::string& APart)
{
    // Replaces only the first occurrence of AOld, which must occur in Plain.
    std::string Result = Plain;
    Result.replace(Result.find(AOld), AOld.size(), APart);
    return Result;
}

/// A view field whose caption is AValue, as written in the text (quotes included).
std::string CaptionCase(const std::string& AValue)
{
    // AValue carries its own quotes, so cases can use single quotes or leave a value unfinished.
    return PlainWith(R"(TblFieldAlias="ART_Nr")", R"(TblFieldAlias="ART_Nr" Caption=)" + AValue);
}

/// A table with twenty attributes of the same length and first letter before its name, and optionally a
/// second, later name: the document takes the first.
std::string ManyAttributes(bool ARepeatedName)
{
    // Builds X0="0" through X19="19".
    std::string Attributes;
    for (int I = 0; I < 20; ++I)
        Attributes += " X" + std::to_string(I) + "=\"" + std::to_string(I) + "\"";
    // With ARepeatedName, a second Name attribute follows the first.
    return PlainWith(R"(<Table Name="Artikel")",
                     "<Table" + Attributes + R"( Name="Artikel")" + (ARepeatedName ? R"( Name="Zweiter")" : ""));
}

// Cases marked true read straight through. Those marked false stop the reader: byte order mark,
// another encoding, doctype, CDATA, processing instruction, text, other entities, upper-case hex
// reference, unfinished reference, less-than in a value, missing blank, dashes in a comment,
// second root or repeated attribute. Either way, the outcome must match the parsed one.
INSTANTIATE_TEST_SUITE_P(
    Cases, DefinitionReaderDifferentialTest,
    ::testing::Values(
        TDifferentialCase{"Plain", Plain, true},
        TDifferentialCase{"Entities", CaptionCase(R"("&lt;a&gt; &amp; &quot;b&quot; &apos;c&apos;")"), true},
        TDifferentialCase{"CharacterReferences", CaptionCase(R"("&#228;&#xE4;&#xe4;&#x1F600;&#65;&#9;x&#13;&#10;")"),
                          true},
        TDifferentialCase{"LineBreaksAndTabs", CaptionCase("\"a\r\nb\rc\nd\te\r\r\nf\""), true},
        TDifferentialCase{"ReferencedLineBreaks",
                          PlainWith(R"(Name="Artikel")", R"(Name="Artikel" JoinCondition="a&#13;&#10;b&#10;c&#13;")"),
                          true},
        TDifferentialCase{"SingleQuotesAndUtf8", CaptionCase("'Größe \"x\" – ü'"), true},
        TDifferentialCase{"DeclarationCommentsAndWhitespace",
                          "<?xml version='1.0' encoding='utf-8' standalone='yes'?>\r\n<!-- vorn -->\n" +
                              PlainWith("<Tables>", "\n\t<!-- x -->\r\n <Tables >\n") + "\n<!-- hinten -->\n",
                          true},
        TDifferentialCase{"BlanksInsideTags",
                          PlainWith(R"(<Field TblFieldAlias="ART_Nr"/>)",
                                    "<Field\n\tTblFieldAlias = \"ART_Nr\"\r\n  Caption\t=' x '   ></Field  >"),
                          true},
        TDifferentialCase{"OtherOrderUnknownsAndRepeats",
                          "<Root Neu=\"1\" MainViewName=\"Main\"><Vorne><Views/></Vorne><Tables>"
                          "<Table Alias=\"A\" Name=\"T\" FieldPrefix=\"P\"><Unbekannt/></Table><table Alias=\"B\"/>"
                          "</Tables><Tables><Table Alias=\"C\"/></Tables><Fields><Field Name=\"X\" TblAlias=\"a\"/>"
                          "</Fields><Fields/><Views><View Name=\"Main\"><OrderBy><FIELD TblFieldAlias=\"P_X\" "
                          "Direction=\"desc\"/></OrderBy><Fields><Field Caption=\"c\" TblFieldAlias=\" P_X \"/>"
                          "</Fields><GroupBy><field TblFieldAlias=\"P_X\"/></GroupBy><Fields/></View>"
                          "<View Name=\"main\"/></Views><Tables/></Root>",
                          true},
        TDifferentialCase{"ManyAttributes", ManyAttributes(false), true},
        TDifferentialCase{"AttributesInAnotherOrder",
                          PlainWith(R"(<Field FieldAlias="ART_Nr" TblAlias="A" Name="Nr" DataType="Int"/>)",
                                    R"(<Field DataType="Int" Width="7" Name="Nr" TblAlias="A" FieldAlias="ART_Nr"/>)"),
                          true},
        TDifferentialCase{"RepeatedAttributeName", ManyAttributes(true), false},
        TDifferentialCase{"ViewsBeforeFields", "<D><Tables/><Views><View Name=\"Main\"/></Views><Fields/></D>", true},
        TDifferentialCase{"FieldsBeforeTables", PlainWith("<Tables>", "<Fields/><Tables>"), true},
        TDifferentialCase{"ByteOrderMark", "\xEF\xBB\xBF" + Plain, false},
        TDifferentialCase{"Latin1",
                          "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>" + CaptionCase("\"Gr\xF6\xDF"
                                                                                          "e\""),
                          false},
        TDifferentialCase{"DocumentType", "<!DOCTYPE DataObject>" + Plain, false},
        TDifferentialCase{"CData", PlainWith("<Tables>", "<Tables><![CDATA[x]]>"), false},
        TDifferentialCase{"ProcessingInstruction", PlainWith("<Tables>", "<?pi x?><Tables>"), false},
        TDifferentialCase{"Text", PlainWith("<Tables>", "Text<Tables>"), false},
        TDifferentialCase{"OtherEntity", CaptionCase(R"("a&nbsp;b")"), false},
        TDifferentialCase{"UpperCaseHexReference", CaptionCase(R"("&#X41;")"), false},
        TDifferentialCase{"UnfinishedReference", CaptionCase(R"("&#65")"), false},
        TDifferentialCase{"LessThanInValue", CaptionCase(R"("a<b")"), false},
        TDifferentialCase{"NoBlankBetweenAttributes", CaptionCase(R"("x"Width="3")"), false},
        TDifferentialCase{"DashesInComment", PlainWith("<Tables>", "<!-- a -- b --><Tables>"), false},
        TDifferentialCase{"SecondRoot", Plain + "<DataObject/>", false},
        // Errors of the content: the same error, and only when the rest of the text is well-formed.
        TDifferentialCase{"ContentError", Document(R"(<Field TblAlias="X" Name="Nr"/>)", ""), true},
        TDifferentialCase{"ContentErrorBeforeMismatchedTag", PlainWith("</Views>", "</View>"), false},
        TDifferentialCase{"SectionMissing", "<D><Tables/><Views/></D>", true},
        TDifferentialCase{"ForbiddenReference", CaptionCase(R"("&#1;")"), false}),
    [](const ::testing::TestParamInfo<TDifferentialCase>& AInfo) { return std::string(AInfo.param.Name); });

TEST(DefinitionReaderDifferentialTest, SampleFilesLoadAsFromTheParsedDocument)
{
    // Covers the test data folder and the demo folder; every file there must read straight through
    // and load the same way on both paths.
    for (const std::string& Folder : {DataDir, DataDir + "/../../../demo/dod"})
        for (const auto& Entry : std::filesystem::directory_iterator(Folder))
        {
            const std::string Text = ReadFile(Entry.path().string());
            EXPECT_TRUE(ReadsStraight(Text)) << Entry.path();
            EXPECT_EQ(LoadOutcome(Text), LoadOutcome(Text + ParsedOnly)) << Entry.path();
        }
}

TEST(DefinitionReaderDifferentialTest, MalformedTextsGiveTheParsersError)
{
    // Also where the content has an error before the text turns out malformed.
    const std::string ContentError = Document(R"(<Field TblAlias="X" Name="Nr"/>)", "");
    for (const std::string& Text :
         {std::string("<DataObject><Tables></DataObject>"), Plain + "<", ContentError + "<",
          ContentError.substr(0, ContentError.size() - 8), PlainWith("</Views>", "</View>"), Plain.substr(0, 100),
          std::string(" \n"), PlainWith("Artikel", "Art\x01ikel"), PlainWith("Artikel", "Art\xC3ikel"),
          PlainWith("<Tables>", "<!-- \x7F\x1F --><Tables>"), PlainWith("<Tables>", "<!-- &#0; --><Tables>"),
          PlainWith("<Tables>", "<Tab\xFFles>"), PlainWith("<Tables>", "<Tables\xC3\xA4>"),
          Plain + std::string(1, '\0'), PlainWith("Artikel", "Art\xEF\xBF\xBEikel"), Plain + "<DataObject/>",
          "<!DOCTYPE DataObject>" + Plain, ManyAttributes(true)})
    {
        TnuvXMLDocument Document;
        std::string Expected;
        try
        {
            // The name "Stream" must match what the stream load reports, since the two messages
            // are compared whole.
            Document.LoadFromText(Text, "Stream");
        }
        catch (const EnuvXMLDocument& Error)
        {
            Expected = std::string("EnuvXMLDocument: ") + Error.what();
        }
        // Every text in the list must be refused by the parser itself.
        EXPECT_FALSE(Expected.empty()) << Text;
        // The definition load reports exactly the parser's error, even where a content error comes
        // earlier in the text than the malformed part.
        EXPECT_EQ(LoadOutcome(Text), Expected);
    }
}
} // namespace
