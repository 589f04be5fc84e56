/*
 * Exercises TnuvDataObjectDefinition together with its tables, table fields, views, view fields,
 * group-by and order-by items and post parameters, using only their public calls. Most tests start
 * from the DefinitionTest fixture, which builds a two-table definition with an active view. They
 * then add view fields through the definition, which places them in that active view. The
 * config-folder provider is process-wide state, so tests that set it reset it to nullptr
 * afterwards; later definitions then fall back to the relative "DOD/" folder. TEmptyDataSet lets
 * CreateDatasetStructure be checked for field classes, sizes, labels and formats without any rows.
 */
#include "dod/nuvDataObjectDefinition.h"

#include "dataset/nuvDataSet.h"
#include "dataset/nuvField.h"
#include "foundation/nuvDateTime.h"
#include "testsupport/ExpectRaises.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

using namespace nuv;

namespace
{
using enum TnuvDODefDataType;
using enum TnuvDODefAggFunc;

// Appends a table field at the index AddField returns and sets its table alias, name, alias, type
// and width. The returned reference lets callers chain further setters such as SetDisplayOption. A
// width of 0 is stored as given, which for string fields later yields a default column width of 0.
TnuvDODefTableField& AddTableField(TnuvDataObjectDefinition& ADefinition, const std::string& ATblAlias,
                                   const std::string& AName, const std::string& AAlias,
                                   TnuvDODefDataType ADataType = dodtString, int AWidth = 0)
{
    TnuvDODefTableField& Field = ADefinition.GetField(ADefinition.AddField());
    Field.SetTblAlias(ATblAlias);
    Field.SetName(AName);
    Field.SetAlias(AAlias);
    Field.SetDataType(ADataType);
    Field.SetWidth(AWidth);
    return Field;
}

/// Artikel A (main table) left-joined with Lieferant L, five table fields and an active view "Main".
class DefinitionTest : public ::testing::Test
{
  protected:
    // The order fixes the indices the tests rely on: field 0 is ART_Nr, 1 ART_Bezeichnung, 2
    // ART_Preis and 3 LIF_Name. The view is added as active, so AddViewField and similar calls on
    // FDef land in Main.
    void SetUp() override
    {
        FDef.SetDOClassName("TArtikel");
        AddTable("Artikel", "A", "ART", "");
        AddTable("Lieferant", "L", "LIF", "left join");
        AddTableField(FDef, "A", "Nr", "ART_Nr", dodtInteger);
        AddTableField(FDef, "A", "Bezeichnung", "ART_Bezeichnung", dodtString, 40);
        // This money format is what the dataset's currency field later reports as its
        // DisplayFormat.
        AddTableField(FDef, "A", "Preis", "ART_Preis", dodtMoney).SetDisplayOption("#,##0.00");
        AddTableField(FDef, "L", "Name", "LIF_Name", dodtString, 100);
        FDef.SetMainTableAlias("A");
        FDef.SetMainTablePKName("ART_Nr");
        FDef.AddView("Main", true);
    }
    void AddTable(const std::string& AName, const std::string& AAlias, const std::string& APrefix,
                  const std::string& AJoinType)
    {
        TnuvDODefTable& Table = FDef.GetTable(FDef.AddTable());
        Table.SetName(AName);
        Table.SetAlias(AAlias);
        Table.SetFieldPrefix(APrefix);
        Table.SetJoinType(AJoinType);
    }
    // Dereferences without a check, so it is valid only while a view is active; SetUp makes Main
    // active until a test clears the view list.
    TnuvDODefView& Main() { return *FDef.GetActiveView(); }

    TnuvDataObjectDefinition FDef;
};

/// The smallest dataset: no rows; the tests only look at the fields it is given.
class TEmptyDataSet : public TDataSet
{
  protected:
    void InternalOpen() override {}
    void InternalClose() noexcept override {}
    std::int64_t InternalRowCount() const override { return 0; }
    // Every cell reads as Null; no test reads a value.
    TVariant InternalGetValue(std::int64_t, int) const override { return TVariant::Null(); }
};
} // namespace

TEST(DefinitionCreateTest, NewDefinitionDefaults)
{
    // With the provider cleared, the definition path defaults to the relative "DOD/". A fresh
    // definition has no views, tables, fields or active view, and its main view name and PK mode
    // have defaults.
    SetDODConfigFolderProvider(nullptr);
    const TnuvDataObjectDefinition Def;
    EXPECT_EQ(Def.GetViewCount(), 0);
    EXPECT_EQ(Def.GetTableCount(), 0);
    EXPECT_EQ(Def.GetFieldCount(), 0);
    EXPECT_EQ(Def.GetActiveView(), nullptr);
    EXPECT_EQ(Def.GetMainViewName(), "Main");
    EXPECT_EQ(Def.GetMainTablePKValueMode(), TnuvDOPKValueMode::pkmCustom);
    EXPECT_EQ(Def.GetSQLColumnDelimiter(), ",\r\n  ");
    EXPECT_EQ(Def.GetDefinitionFilePath(), "DOD/");
    // A name absent from an empty field list returns nullptr rather than raising; only an empty
    // name raises.
    EXPECT_EQ(Def.GetFieldByName("ART_Nr"), nullptr);
}

TEST(DefinitionCreateTest, DefinitionFolderFollowsConfigurationFolder)
{
    struct TCase
    {
        const char* ConfigFolder;
        const char* Expected;
    };
    // A new definition takes its folder from the provider and appends "DOD/" with exactly one
    // separator, whether or not the folder already ends in a slash.
    for (const TCase& Case :
         {TCase{"/opt/nuv/Config", "/opt/nuv/Config/DOD/"}, TCase{"/opt/nuv/Config/", "/opt/nuv/Config/DOD/"}})
    {
        SCOPED_TRACE(Case.ConfigFolder);
        // The lambda captures the loop's Case by reference, and the provider is reset to nullptr
        // after the loop so no later test calls it.
        SetDODConfigFolderProvider([&Case] { return std::string(Case.ConfigFolder); });
        EXPECT_EQ(TnuvDataObjectDefinition().GetDefinitionFilePath(), Case.Expected);
    }
    SetDODConfigFolderProvider(nullptr);

    TnuvDataObjectDefinition Def;
    // SetDefinitionFilePath adds a missing trailing slash: "/x" becomes "/x/" and "/x/" stays as
    // it is. An empty path stays empty rather than becoming "/".
    for (const TCase& Case : {TCase{"", ""}, TCase{"/x", "/x/"}, TCase{"/x/", "/x/"}})
    {
        Def.SetDefinitionFilePath(Case.ConfigFolder);
        EXPECT_EQ(Def.GetDefinitionFilePath(), Case.Expected);
    }
}

TEST_F(DefinitionTest, LookupsTakeFirstMatchExceptViewsWhichTakeTheLast)
{
    // Artikel2's alias "a" equals "A" when case is ignored, yet GetByAlias returns table 0, the
    // first match.
    AddTable("Artikel2", "a", "X", "join");
    EXPECT_EQ(FDef.GetTableList().GetByAlias("a"), &FDef.GetTable(0));
    // The new alias "art_nr" also matches ART_NR ignoring case, but field 0 wins. A trailing space
    // prevents any match, so names are not trimmed.
    AddTableField(FDef, "L", "Nr", "art_nr");
    EXPECT_EQ(FDef.GetFieldByName("ART_NR"), &FDef.GetField(0));
    EXPECT_EQ(FDef.GetFieldByName("ART_Nr "), nullptr);

    // A second, inactive view named "main" is added. GetViewByName and SelectActiveView both pick
    // the last view whose name matches, which is index 1.
    FDef.AddView("main", false);
    EXPECT_EQ(FDef.GetViewByName("MAIN"), &FDef.GetView(1));
    FDef.SelectActiveView("MAIN");
    EXPECT_EQ(FDef.GetActiveView(), &FDef.GetView(1));
}

TEST_F(DefinitionTest, LookupFailuresCarryTheirMessages)
{
    // An empty field name raises, and the message carries the DO class name set in SetUp.
    nuvtest::ExpectRaises([this] { FDef.GetFieldByName(""); }, "EnuvDataObjectDefinition",
                          "DataObject \"TArtikel\": auf Feld kann nicht mit leerem Feldnamen zugegriffen werden");
    // The typed overload returns the raised exception, whose RaisingObject is the definition
    // itself.
    const auto Raised = nuvtest::ExpectRaises<EnuvDataObjectDefinition>(
        [&] { FDef.SelectActiveView("Summen"); }, "EnuvDataObjectDefinition",
        "ActiveView kann nicht gesetzt werden, die View mit Namen \"Summen\" existiert im "
        "Datenobjekt \"TArtikel\" nicht");
    EXPECT_EQ(Raised ? Raised->RaisingObject() : nullptr, &FDef);
    // A failed SelectActiveView leaves the previous active view, view 0, in place.
    EXPECT_EQ(FDef.GetActiveView(), &FDef.GetView(0));
    // Index 2 on the two-table list and -1 on the one-view list both raise EListError, and the
    // message quotes the offending index even when it is negative.
    nuvtest::ExpectRaises([this] { FDef.GetTable(2); }, "EListError", "Listenindex überschreitet das Maximum (2)");
    nuvtest::ExpectRaises([this] { FDef.GetView(-1); }, "EListError", "Listenindex überschreitet das Maximum (-1)");
    // The list refuses a nullptr item, so Add never stores a null entry.
    nuvtest::ExpectRaises([this] { FDef.GetTableList().Add(nullptr); }, "EListError",
                          "Ein leeres Listenelement kann nicht eingefügt werden");
}

TEST_F(DefinitionTest, ViewFieldNamesCarryTheAggregateSuffix)
{
    struct TCase
    {
        TnuvDODefAggFunc AggFunc;
        const char* Name;
    };
    const TCase Cases[] = {{doafNone, "ART_Nr"},    {doafCount, "ART_Nr_Count"}, {doafSum, "ART_Nr_Sum"},
                           {doafAvg, "ART_Nr_Avg"}, {doafMin, "ART_Nr_Min"},     {doafMax, "ART_Nr_Max"}};
    for (const TCase& Case : Cases)
    {
        // The view field name is the alias text exactly as passed, plus "_Count", "_Sum", "_Avg",
        // "_Min" or "_Max", and no suffix for doafNone. The table field itself is found ignoring
        // case. For example, "art_nr" with doafSum gives "art_nr_Sum", linked to field 0.
        TnuvDODefViewField& Field = FDef.AddViewField("art_nr", "", Case.AggFunc);
        // Case.Name spells the suffix after "ART_Nr"; replacing its first six characters with
        // "art_nr" gives the expected name.
        EXPECT_EQ(Field.GetFieldName(), std::string(Case.Name).replace(0, 6, "art_nr"));
        EXPECT_EQ(Field.GetTblField(), &FDef.GetField(0));
        EXPECT_EQ(Field.GetAggFunc(), Case.AggFunc);
        // Without a caption argument the stored caption stays empty, and the field is not visible
        // in the list by default.
        EXPECT_EQ(Field.GetCaption(), "");
        EXPECT_FALSE(Field.GetVisibleInList());
    }
    EXPECT_EQ(FDef.AddViewField("ART_Preis", "Preis", doafSum).GetFieldName(), "ART_Preis_Sum");
    // Lookup of a view field by name ignores case, just as table field lookup does.
    EXPECT_EQ(Main().GetFieldByName("art_preis_sum")->GetCaption(), "Preis");
}

TEST_F(DefinitionTest, CountFieldNeedsNoTableFieldOtherAggregatesDo)
{
    // A count needs no table field. X_Nr matches none, yet the name still gets "_Count", the type
    // is integer, the caption falls back to the field name and both widths are 0.
    const TnuvDODefViewField& Count = FDef.AddViewField("X_Nr", "", doafCount);
    EXPECT_EQ(Count.GetFieldName(), "X_Nr_Count");
    EXPECT_EQ(Count.GetTblField(), nullptr);
    EXPECT_EQ(Count.GetDataType(), dodtInteger);
    EXPECT_EQ(Count.GetTblDataType(), dodtInteger);
    EXPECT_EQ(Count.GetTblFieldCaption(), "X_Nr_Count");
    EXPECT_EQ(Count.GetWidth(), 0);
    EXPECT_EQ(Count.GetColumnWidth(), 0);

    // Any other aggregate raises when the alias has no table field, and an empty alias raises even
    // for a count.
    nuvtest::ExpectRaises(
        [this] { FDef.AddViewField("X_Nr", "", doafSum); }, "EnuvDataObjectDefinition",
        "Init ViewField Attributes: Feld kann nicht erstellt werden, für den Tabellenfeld-Alias \"X_Nr\" ist "
        "kein Tabellenfeld vorhanden");
    nuvtest::ExpectRaises(
        [this] { FDef.AddViewField("", "", doafCount); }, "EnuvDataObjectDefinition",
        "Init ViewField Attributes: Feld kann nicht erstellt werden, es ist kein Alias für das Tabellenfeld "
        "angegeben");
}

TEST(DefaultColumnWidthTest, FollowsTheTableFieldType)
{
    struct TCase
    {
        TnuvDODefDataType DataType;
        int Width;
        int ColumnWidth;
    };
    // String widths are tripled and capped at 250: 40 gives 120 and 83 gives 249, while 84 would
    // give 252 and is capped. The cap also holds for 2000000000, where tripling would exceed int.
    // A zero string width gives 0, and every other type uses a fixed width whatever its Width.
    const TCase Cases[] = {
        {dodtString, 100, 250}, {dodtString, 40, 120}, {dodtString, 83, 249},  {dodtString, 84, 250},
        {dodtString, 0, 0},     {dodtInteger, 10, 75}, {dodtIntDate, 0, 75},   {dodtIntTime, 0, 75},
        {dodtDate, 0, 75},      {dodtTime, 0, 50},     {dodtDateTime, 0, 125}, {dodtBoolean, 0, 35},
        {dodFloat, 0, 100},     {dodtMoney, 0, 100},   {dodtMemo, 0, 100},     {dodtString, 2000000000, 250},
    };
    for (const TCase& Case : Cases)
    {
        SCOPED_TRACE(std::string(DODefDataTypeID(Case.DataType)) + " " + std::to_string(Case.Width));
        // Each case uses a fresh definition, so its view field is the only one and links to table
        // field A_F.
        TnuvDataObjectDefinition Def;
        AddTableField(Def, "A", "F", "A_F", Case.DataType, Case.Width);
        Def.AddView("Main", true);
        EXPECT_EQ(Def.AddViewField("A_F", "", doafNone).GetColumnWidth(), Case.ColumnWidth);
    }
}

TEST_F(DefinitionTest, CopiedViewFieldKeepsNameWidthAndTakesTheTargetsTableField)
{
    // The source is a count on ART_Preis whose name, column width, visibility and data type are
    // then overridden.
    TnuvDODefViewField& Source = FDef.AddViewField("ART_Preis", "Preis", doafCount);
    Source.SetFieldName("Anzahl");
    Source.SetColumnWidth(33);
    Source.SetVisibleInList(true);
    Source.SetDataType(dodtMemo);

    TnuvDataObjectDefinition Target;
    AddTableField(Target, "A", "Preis", "ART_Preis", dodtMoney);
    Target.AddView("Main", true);
    // The copy goes into the target's active view, and its table field is resolved again by alias
    // within the target. The link therefore points to Target's field 0, not to the fixture's.
    const TnuvDODefViewField& Copy = Target.AddViewField(Source);
    EXPECT_EQ(Copy.GetFieldName(), "Anzahl");
    EXPECT_EQ(Copy.GetColumnWidth(), 33);
    EXPECT_EQ(Copy.GetCaption(), "Preis");
    EXPECT_TRUE(Copy.GetVisibleInList());
    EXPECT_EQ(Copy.GetStoredDataType(), dodtInteger); // the source's effective type: it counts
    EXPECT_EQ(Copy.GetTblField(), &Target.GetField(0));
}

TEST_F(DefinitionTest, GroupByAddsMissingPlainViewField)
{
    FDef.AddViewField("ART_Preis", "", doafSum);
    // Main holds only ART_Preis_Sum, whose name differs from ART_Preis. The group-by therefore
    // adds a plain ART_Preis view field at index 1 and links its item to it.
    FDef.AddViewGroupByField("ART_Preis");
    ASSERT_EQ(Main().GetFieldCount(), 2);
    EXPECT_EQ(Main().GetField(1).GetFieldName(), "ART_Preis");
    EXPECT_EQ(Main().GetGroupByField(0).GetViewField(), &Main().GetField(1));

    // The name matches ignoring case, and a second group-by item is still appended for the same
    // field.
    FDef.AddViewGroupByField("art_preis"); // present: nothing added
    EXPECT_EQ(Main().GetFieldCount(), 2);
    EXPECT_EQ(Main().GetGroupByFieldCount(), 2);

    // The view's own AddGroupByField does not create missing view fields; it raises when LIF_Name
    // is not in the view.
    nuvtest::ExpectRaises(
        [this] { Main().AddGroupByField("LIF_Name"); }, "EnuvDataObjectDefinition",
        "DO-Definition: Group By Feld \"LIF_Name\" kann nicht hinzu gefügt werden, das Feld ist in der View "
        "nicht definiert");
    ASSERT_EQ(Main().GetGroupByFieldCount(), 3); // the failed item stays
    // The failed item keeps its alias but has no view field link, so code walking group-by items
    // must allow a null view field.
    EXPECT_EQ(Main().GetGroupByField(2).GetViewField(), nullptr);
    EXPECT_EQ(Main().GetGroupByField(2).GetTblFieldAlias(), "LIF_Name");
}

TEST_F(DefinitionTest, OrderByLinksTheViewFieldOfThatNameOrNone)
{
    FDef.AddViewField("ART_Preis", "", doafSum);
    // Order-by items link by exact view field name. ART_Preis_Sum finds field 0, while ART_Preis
    // finds no view field and, unlike group-by, adds none; that item keeps only its alias.
    const auto& Linked = FDef.AddViewOrderByField("ART_Preis_Sum", TnuvOrderByDirection::obdDescending);
    const auto& Unlinked = FDef.AddViewOrderByField("ART_Preis", TnuvOrderByDirection::obdAscending);
    EXPECT_EQ(Linked.GetViewField(), &Main().GetField(0));
    EXPECT_EQ(Linked.GetDirection(), TnuvOrderByDirection::obdDescending);
    EXPECT_EQ(Unlinked.GetViewField(), nullptr);
    EXPECT_EQ(Unlinked.GetTblFieldAlias(), "ART_Preis");
}

TEST(DefinitionNoActiveViewTest, ViewOperationsRaise)
{
    TnuvDataObjectDefinition Def;
    Def.SetDOClassName("TKunde");
    // The only view is added inactive, so view operations through the definition raise, and the
    // message names the DO class.
    Def.AddView("Main", false);
    nuvtest::ExpectRaises([&Def] { Def.AddViewField("A", "", doafCount); }, "EnuvDataObjectDefinition",
                          "DataObject \"TKunde\": es ist keine View aktiv");
}

TEST_F(DefinitionTest, PostParameters)
{
    // Three inputs are rejected: an empty name, an alias with no table field, and a field from a
    // table other than the main one (L instead of A). None of them leaves an item behind.
    nuvtest::ExpectRaises([this] { FDef.AddPostParam("", TVariant("1")); }, "EnuvDataObjectDefinition",
                          "DataObject \"TArtikel\": Parameter kann nicht mit leerem Feldnamen angelegt werden");
    nuvtest::ExpectRaises([this] { FDef.AddPostParam("ART_Farbe", TVariant("1")); }, "EnuvDataObjectDefinition",
                          "DataObject \"TArtikel\": Parameter für Feld \"ART_Farbe\" kann nicht angelegt werden, das "
                          "Tabellenfeld ist nicht bekannt");
    nuvtest::ExpectRaises(
        [this] { FDef.AddPostParam("LIF_Name", TVariant("'x'")); }, "EnuvDataObjectDefinition",
        "DataObject \"TArtikel\": Parameter für Feld \"LIF_Name\" aus Tabelle \"L\" kann nicht angelegt "
        "werden, das Tabellenfeld muss aus der Haupttabelle \"A\" kommen");
    EXPECT_EQ(FDef.GetPostParamCount(), 0);

    FDef.GetField(1).SetTblAlias("a"); // the table alias compares without regard to case
    // Both calls name the same table field, in different case, and both add an item. Each item
    // stores the table field's own alias and name rather than the text passed.
    FDef.AddPostParam("ART_Bezeichnung", TVariant("'Schraube'"));
    FDef.AddPostParam("art_bezeichnung", TVariant("'Mutter'"));
    ASSERT_EQ(FDef.GetPostParamCount(), 2);
    // Item 1 comes from the second call; its value is kept as given, quotes included.
    const TnuvDODefPostParameter& Param = FDef.GetPostParamList().GetItem(1);
    EXPECT_EQ(Param.GetFieldName(), "ART_Bezeichnung");
    EXPECT_EQ(Param.GetTblFieldName(), "Bezeichnung");
    EXPECT_EQ(Param.GetValue().AsString(), "'Mutter'");
    FDef.ClearPostParams();
    EXPECT_EQ(FDef.GetPostParamCount(), 0);
}

TEST_F(DefinitionTest, FieldModifyTagChangesWithTheViewFieldList)
{
    TnuvDODefView& View = Main();
    struct TCase
    {
        const char* Action;
        std::function<void()> Run;
    };
    // The cases run in order and build on each other: delete and extract need items added earlier.
    // Every change to the field list must change the view's modify tag, which the test also keeps
    // at or below 2147483646.
    const TCase Cases[] = {
        {"add", [&] { FDef.AddViewField("ART_Nr", "", doafNone); }},
        {"add copy", [&] { FDef.AddViewField(View.GetField(0)); }},
        {"delete", [&] { View.GetFieldList().Delete(0); }},
        {"extract", [&] { View.GetFieldList().Extract(0); }},
        {"add again", [&] { FDef.AddViewField("ART_Nr", "", doafNone); }},
        {"clear", [&] { View.GetFieldList().Clear(); }},
    };
    for (const TCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Action);
        const std::uint32_t Before = View.GetFieldModifyTag();
        Case.Run();
        EXPECT_NE(View.GetFieldModifyTag(), Before);
        EXPECT_LE(View.GetFieldModifyTag(), 2147483646u);
    }
    // A view that has not been changed reports tag 0.
    EXPECT_EQ(TnuvDODefView().GetFieldModifyTag(), 0u);
}

TEST_F(DefinitionTest, RemovedItemsLeaveNoDanglingLinks)
{
    FDef.AddPostParam("ART_Preis", TVariant("1"));
    TnuvDODefViewField& ViewField = FDef.AddViewField("ART_Preis", "", doafNone);
    // Index 2 is ART_Preis. Deleting it removes the post parameter on it and clears the view
    // field's table field pointer, and LIF_Name moves to index 2.
    FDef.GetFieldList().Delete(2);
    EXPECT_EQ(FDef.GetPostParamCount(), 0);
    EXPECT_EQ(ViewField.GetTblField(), nullptr);

    // Deleting the Lieferant table clears the table pointer of every field that referred to it.
    FDef.GetTableList().Delete(1);
    EXPECT_EQ(FDef.GetField(2).GetTable(), nullptr); // LIF_Name lost its table
    // Clearing the views resets the active view to nullptr.
    FDef.GetViewList().Clear();
    EXPECT_EQ(FDef.GetActiveView(), nullptr);
}

TEST(TableFieldTest, CaptionQualifiedNameExpressionAndAssign)
{
    TnuvDODefTableField Field;
    Field.SetAlias("ART_Nr");
    // With no caption set, GetCaption falls back to the alias.
    EXPECT_EQ(Field.GetCaption(), "ART_Nr");
    // The qualified name is empty without a name, the bare name without a table alias, and
    // "alias.name" when both are set.
    EXPECT_EQ(Field.GetQualifiedTblFieldName(), "");
    Field.SetName("Nr");
    EXPECT_EQ(Field.GetQualifiedTblFieldName(), "Nr");
    Field.SetTblAlias("A");
    EXPECT_EQ(Field.GetQualifiedTblFieldName(), "A.Nr");
    // Whitespace-only expressions, including CR LF, do not count as expressions. The padded
    // expression below does count and is kept untrimmed.
    for (const char* Blank : {"", "  ", "\r\n"})
    {
        Field.SetExpression(Blank);
        EXPECT_FALSE(Field.GetIsExpression());
    }
    Field.SetExpression(" A.Preis * 2 ");
    EXPECT_TRUE(Field.GetIsExpression());

    TnuvDODefTable Table;
    Field.SetTable(&Table);
    Field.SetWidth(12);
    Field.SetDisplayOption("0.00");
    Field.SetDataType(dodFloat);
    TnuvDODefTableField Copy;
    // Assign copies name, aliases, expression, width, display option and type, but leaves the
    // copy's table pointer null.
    Copy.Assign(Field);
    EXPECT_EQ(Copy.GetStoredCaption(), "ART_Nr"); // an empty caption arrives as the alias
    EXPECT_EQ(Copy.GetQualifiedTblFieldName(), "A.Nr");
    EXPECT_EQ(Copy.GetExpression(), " A.Preis * 2 ");
    EXPECT_EQ(Copy.GetWidth(), 12);
    EXPECT_EQ(Copy.GetDisplayOption(), "0.00");
    EXPECT_EQ(Copy.GetDataType(), dodFloat);
    EXPECT_EQ(Copy.GetTable(), nullptr);
}

TEST(TableFieldTest, ValueConversionsAtTheDatabaseBoundary)
{
    const TDateTime Date = EncodeDate(2024, 3, 7);
    const TDateTime Time = EncodeTime(14, 7, 9, 500);
    TnuvDODefTableField Field;

    Field.SetDataType(dodtIntDate);
    // IntDate stores year*10000 + month*100 + day as an integer and drops the time of day; reading
    // it back gives the date at midnight.
    EXPECT_EQ(Field.ConvertToTableFieldValue(TVariant::FromDateTime(Date + Time)).AsInteger(), 20240307);
    EXPECT_EQ(Field.ConvertFromTableFieldValue(TVariant(20240307)).AsDateTime(), Date);
    // A string of digits also converts, yielding a date variant.
    EXPECT_EQ(Field.ConvertFromTableFieldValue(TVariant("20240307")).VarType(), varDate);

    Field.SetDataType(dodtIntTime);
    // IntTime stores hours*10000 + minutes*100 + seconds, so 14:07:09.500 becomes 140709. The
    // milliseconds are lost, and the way back yields 14:07:09.000.
    EXPECT_EQ(Field.ConvertToTableFieldValue(TVariant::FromDateTime(Date + Time)).AsInteger(), 140709);
    EXPECT_DOUBLE_EQ(Field.ConvertFromTableFieldValue(TVariant(140709)).AsDateTime(), EncodeTime(14, 7, 9, 0));

    // For every type, from dodtString through dodtMemo, unassigned and Null inputs stay null in
    // both directions.
    for (std::uint8_t Type = 0; Type <= static_cast<std::uint8_t>(dodtMemo); ++Type)
    {
        Field.SetDataType(static_cast<TnuvDODefDataType>(Type));
        SCOPED_TRACE(DODefDataTypeID(Field.GetDataType()));
        EXPECT_TRUE(Field.ConvertToTableFieldValue(TVariant()).IsNull());
        EXPECT_TRUE(Field.ConvertToTableFieldValue(TVariant::Null()).IsNull());
        EXPECT_TRUE(Field.ConvertFromTableFieldValue(TVariant()).IsNull());
        EXPECT_TRUE(Field.ConvertFromTableFieldValue(TVariant::Null()).IsNull());
    }
    Field.SetDataType(dodtString);
    // An empty string stays a string value rather than becoming null, and a string field returns
    // the integer 5 as 5.
    EXPECT_EQ(Field.ConvertToTableFieldValue(TVariant("")).VarType(), TVariant("").VarType()); // a value
    EXPECT_EQ(Field.ConvertFromTableFieldValue(TVariant(5)).AsInteger(), 5);
}

TEST(TableFieldTest, DatabaseFieldClass)
{
    using enum TFieldType;
    // The array is indexed by the enum's numeric value; IntDate and IntTime map to integer
    // columns.
    const TFieldType Expected[] = {ftString,   ftInteger, ftInteger, ftInteger,  ftDate, ftTime,
                                   ftDateTime, ftBoolean, ftFloat,   ftCurrency, ftMemo};
    TnuvDODefTableField Field;
    Field.SetName("Nr");
    for (std::uint8_t Type = 0; Type <= static_cast<std::uint8_t>(dodtMemo); ++Type)
    {
        Field.SetDataType(static_cast<TnuvDODefDataType>(Type));
        EXPECT_EQ(Field.GetDBFieldClass(), Expected[Type]) << DODefDataTypeID(Field.GetDataType());
    }
    // Value 11 lies past dodtMemo and raises, with the field's name in the message.
    Field.SetDataType(static_cast<TnuvDODefDataType>(11));
    nuvtest::ExpectRaises(
        [&Field] { Field.GetDBFieldClass(); }, "EnuvDataObjectDefinition",
        "TnuvDODefField.DBFieldClass für Feld Nr kann nicht ermittelt werden, der Datentyp wird nicht "
        "unterstützt");
}

TEST_F(DefinitionTest, DatasetStructureHasTheViewFieldClassesLabelsSizesAndFormats)
{
    struct TCase
    {
        TnuvDODefDataType DataType;
        TFieldType FieldType;
    };
    // Unlike GetDBFieldClass, the dataset turns IntDate and IntTime into date and time fields.
    const TCase Cases[] = {
        {dodtString, TFieldType::ftString},     {dodtInteger, TFieldType::ftInteger}, {dodtIntDate, TFieldType::ftDate},
        {dodtIntTime, TFieldType::ftTime},      {dodtDate, TFieldType::ftDate},       {dodtTime, TFieldType::ftTime},
        {dodtDateTime, TFieldType::ftDateTime}, {dodtBoolean, TFieldType::ftBoolean}, {dodFloat, TFieldType::ftFloat},
        {dodtMoney, TFieldType::ftCurrency},    {dodtMemo, TFieldType::ftMemo}};
    for (const TCase& Case : Cases)
    {
        // Eleven view fields on LIF_Name are each renamed F_ plus a type ID and given that type.
        // The dataset field class follows the view field's type, while the size comes from the
        // table field's width.
        TnuvDODefViewField& Field = FDef.AddViewField("LIF_Name", "", doafNone);
        Field.SetFieldName(std::string("F_") + std::string(DODefDataTypeID(Case.DataType)));
        Field.SetDataType(Case.DataType);
    }
    // The count has caption Anzahl and is visible. The sum is set to money, so it becomes a
    // currency field carrying ART_Preis's display option.
    TnuvDODefViewField& Count = FDef.AddViewField("ART_Preis", "Anzahl", doafCount);
    Count.SetVisibleInList(true);
    FDef.AddViewField("ART_Preis", "Summe", doafSum).SetDataType(dodtMoney);

    TEmptyDataSet DataSet;
    // A leftover field definition and field are planted here; afterwards there must be no field
    // defs and exactly 13 fields, with the old one gone.
    DataSet.FieldDefs().Add("Old", TFieldType::ftString, 5);
    DataSet.AddField(CreateField(TFieldType::ftInteger)).SetFieldName("Old");
    Main().CreateDatasetStructure(DataSet);

    ASSERT_EQ(DataSet.Fields().Count(), 13);
    EXPECT_EQ(DataSet.FieldDefs().Count(), 0);
    for (int I = 0; I < 11; ++I)
    {
        const TField& Field = DataSet.Fields()[I];
        SCOPED_TRACE(Field.FieldName());
        EXPECT_EQ(Field.DataType(), Cases[I].FieldType);
        // Only string fields get a size, and they take LIF_Name's width of 100.
        EXPECT_EQ(Field.Size(), Cases[I].FieldType == TFieldType::ftString ? 100 : 0);
        EXPECT_FALSE(Field.Visible());
        // Without a caption the label is the field name, and visibility follows GetVisibleInList,
        // which is false by default.
        EXPECT_EQ(Field.DisplayLabel(), Field.FieldName());
    }
    const TField& CountField = DataSet.Fields()[11];
    EXPECT_EQ(CountField.FieldName(), "ART_Preis_Count");
    EXPECT_EQ(CountField.DataType(), TFieldType::ftInteger);
    EXPECT_EQ(CountField.DisplayLabel(), "Anzahl");
    EXPECT_TRUE(CountField.Visible());
    const auto& SumField = dynamic_cast<const TCurrencyField&>(DataSet.Fields()[12]);
    EXPECT_EQ(SumField.FieldName(), "ART_Preis_Sum");
    EXPECT_EQ(SumField.DisplayFormat(), "#,##0.00");
}

TEST_F(DefinitionTest, DisplayOptionBecomesFormatOrDisplayValues)
{
    struct TCase
    {
        TnuvDODefDataType DataType;
        const char* Option;
    };
    // Numeric and date/time types receive the option as DisplayFormat, and Boolean receives it as
    // DisplayValues.
    const TCase Cases[] = {{dodtInteger, "0000"},
                           {dodtDate, "dd.mm.yyyy"},
                           {dodtIntTime, "hh:nn"},
                           {dodtBoolean, "Ja;Nein"},
                           {dodFloat, "0.0"}};
    // The dataset is reused across cases, relying on CreateDatasetStructure replacing its fields
    // so that index 0 is always the new field.
    TEmptyDataSet DataSet;
    for (const TCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Option);
        TnuvDataObjectDefinition Def;
        AddTableField(Def, "A", "F", "A_F", Case.DataType).SetDisplayOption(Case.Option);
        Def.AddView("Main", true);
        Def.AddViewField("A_F", "", doafNone).SetDataType(Case.DataType);
        Def.GetActiveView()->CreateDatasetStructure(DataSet);
        const TField& Field = DataSet.Fields()[0];
        if (const auto* Numeric = dynamic_cast<const TNumericField*>(&Field))
            EXPECT_EQ(Numeric->DisplayFormat(), Case.Option);
        else if (const auto* DateTime = dynamic_cast<const TDateTimeField*>(&Field))
            EXPECT_EQ(DateTime->DisplayFormat(), Case.Option);
        else
            EXPECT_EQ(dynamic_cast<const TBooleanField&>(Field).DisplayValues(), Case.Option);
    }
}

TEST_F(DefinitionTest, UnsupportedViewFieldTypeRaisesButCountIsAlwaysInteger)
{
    TnuvDODefViewField& Field = FDef.AddViewField("ART_Nr", "", doafNone);
    // Type 11 is outside the enum, so the view field's class lookup raises and names the view
    // field in the message.
    Field.SetDataType(static_cast<TnuvDODefDataType>(11));
    nuvtest::ExpectRaises(
        [&Field] { Field.GetTblFieldClass(); }, "EnuvDataObjectDefinition",
        "TnuvDODefViewField.DBFieldClass für Feld ART_Nr kann nicht ermittelt werden, der Datentyp wird nicht "
        "unterstützt");
    // A count ignores its set data type and reports ftInteger.
    TnuvDODefViewField& Count = FDef.AddViewField("ART_Nr", "", doafCount);
    Count.SetDataType(static_cast<TnuvDODefDataType>(11));
    EXPECT_EQ(Count.GetTblFieldClass(), TFieldType::ftInteger);
}
