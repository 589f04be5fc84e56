/*
 * Checks the SQL text that TnuvDataObjectDefinition builds for a two-table article definition, and
 * the errors it raises when input is invalid. Each test adds views, view fields, group-by and
 * order-by items, filters or post parameters to the fixture's definition. It then compares
 * GetSQLSelect, GetSQLInsert, GetSQLUpdate, GetSQLDelete or GetSQLFilter with exact text, or uses
 * nuvtest::ExpectRaises to check the exception class name and German message. View fields go to
 * the active view, so a view must be added as active first. Filters and post parameters pile up on
 * the definition until FilterClear or ClearPostParams.
 */
#include "dod/nuvDataObjectDefinition.h"
#include "testsupport/ExpectRaises.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>
#include <vector>

using namespace nuv;

namespace
{
using enum TnuvDODefAggFunc;
using enum TnuvOrderByDirection;

/// Joins ALines with CR LF, the line break of every generated text.
std::string Lines(const std::vector<std::string>& ALines)
{
    // Adds the separator before every element except the first, so {"a", "b"} gives "a\r\nb", one
    // element comes back unchanged and an empty vector gives an empty string.
    std::string Result;
    for (std::size_t I = 0; I < ALines.size(); ++I)
        Result += (I == 0 ? "" : "\r\n") + ALines[I];
    return Result;
}

/// The article definition: Artikel A (FROM, main table) left-joined with Lieferant L.
class SQLTest : public ::testing::Test
{
  protected:
    // Tables come before fields because each field names its table by alias. The primary key is
    // given as the field alias ART_Nr, not the column Nr; PKFilterAdd maps it back to the column.
    void SetUp() override
    {
        FDef.SetDOClassName("Artikel");
        AddTable("Artikel", "A", "", "");
        AddTable("Lieferant", "L", "left join", "L.Nr = A.LieferantNr");
        AddTableField("A", "Nr", "ART_Nr");
        AddTableField("A", "Bezeichnung", "ART_Bezeichnung");
        AddTableField("A", "Preis", "ART_Preis");
        AddTableField("A", "LieferantNr", "ART_LieferantNr");
        AddTableField("L", "Name", "LIF_Name");
        FDef.SetMainTableAlias("A");
        FDef.SetMainTablePKName("ART_Nr");
    }
    TnuvDODefTable& AddTable(const std::string& AName, const std::string& AAlias, const std::string& AJoinType,
                             const std::string& AJoinCondition)
    {
        // AddTable returns the new index, and GetTable turns it into a reference, so the caller
        // can keep setting properties on the returned table.
        TnuvDODefTable& Table = FDef.GetTable(FDef.AddTable());
        Table.SetName(AName);
        Table.SetAlias(AAlias);
        Table.SetJoinType(AJoinType);
        Table.SetJoinCondition(AJoinCondition);
        return Table;
    }
    TnuvDODefTableField& AddTableField(const std::string& ATblAlias, const std::string& AName,
                                       const std::string& AAlias, const std::string& AExpression = {})
    {
        // An empty AExpression leaves the field backed by its column. A non-empty one replaces the
        // column in the select text, as ColumnTexts shows.
        TnuvDODefTableField& Field = FDef.GetField(FDef.AddField());
        Field.SetTblAlias(ATblAlias);
        Field.SetName(AName);
        Field.SetAlias(AAlias);
        Field.SetExpression(AExpression);
        return Field;
    }
    /// Keeps only the FROM table and activates a view "Eine" of the single field ART_Nr.
    void UseSingleTable()
    {
        // Deletes from the end by index until only index 0 remains, the Artikel table added first
        // in SetUp.
        while (FDef.GetTableCount() > 1)
            FDef.GetTableList().Delete(FDef.GetTableCount() - 1);
        // The true argument makes "Eine" the active view, and AddViewField always adds to the
        // active view. CountOnlyViewAndColumnDelimiter returns to this view by name later.
        FDef.AddView("Eine", true);
        FDef.AddViewField("ART_Nr", "", doafNone);
    }

    // gtest builds a new fixture for each test, so every test starts from the SetUp state with no
    // view, filter or post parameter.
    TnuvDataObjectDefinition FDef;
};

// ---------------------------------------------------------------------------------------------------------
// The worked examples

TEST_F(SQLTest, WorkedExampleMainViewSelect)
{
    // The select uses table-qualified columns such as A.Bezeichnung in order by, not the output
    // aliases, and FilterAdd wraps each condition in parentheses.
    FDef.AddView("Main", true);
    FDef.AddViewField("ART_Nr", "", doafNone);
    FDef.AddViewField("ART_Bezeichnung", "", doafNone);
    FDef.AddViewField("LIF_Name", "", doafNone);
    FDef.AddViewOrderByField("ART_Bezeichnung", obdAscending);
    FDef.FilterAdd(FDef.FilterBuild("ART_Nr", TVariant("5")));

    EXPECT_EQ(FDef.GetSQLSelect(), "select A.Nr as ART_Nr,\r\n"
                                   "  A.Bezeichnung as ART_Bezeichnung,\r\n"
                                   "  L.Name as LIF_Name\r\n"
                                   "from Artikel A\r\n"
                                   "  left join Lieferant L on L.Nr = A.LieferantNr\r\n"
                                   "where (A.Nr = 5)\r\n"
                                   "order by A.Bezeichnung asc");
}

TEST_F(SQLTest, WorkedExampleSummenViewSelect)
{
    FDef.AddView("Summen", true);
    FDef.AddViewField("LIF_Name", "", doafNone);
    // An aggregate appends its function name to the alias. That suffixed name, not ART_Preis, is
    // what order-by and group-by must refer to.
    EXPECT_EQ(FDef.AddViewField("ART_Preis", "", doafSum).GetFieldName(), "ART_Preis_Sum");
    EXPECT_EQ(FDef.AddViewField("ART_Nr", "", doafCount).GetFieldName(), "ART_Nr_Count");
    FDef.AddViewGroupByField("LIF_Name");
    // Ordering by an aggregate field repeats the aggregate expression, here sum(A.Preis), instead
    // of the alias ART_Preis_Sum.
    FDef.AddViewOrderByField("ART_Preis_Sum", obdDescending);

    EXPECT_EQ(FDef.GetSQLSelect(), "select L.Name as LIF_Name,\r\n"
                                   "  sum(A.Preis) as ART_Preis_Sum,\r\n"
                                   "  count(*) as ART_Nr_Count\r\n"
                                   "from Artikel A\r\n"
                                   "  left join Lieferant L on L.Nr = A.LieferantNr\r\n"
                                   "group by L.Name\r\n"
                                   "order by sum(A.Preis) desc");
}

TEST_F(SQLTest, WorkedExampleInsertUpdateDelete)
{
    // Post-parameter values are SQL literal text, so string values carry their own quotes.
    FDef.AddPostParam("ART_Bezeichnung", TVariant("'Schraube'"));
    FDef.AddPostParam("ART_Preis", TVariant("0.5"));
    // PKFilterAdd with true writes the bare column "Nr = 5". Insert, update and delete name the
    // table without an alias, so a qualified "A.Nr" would not fit there.
    FDef.FilterClear();
    FDef.PKFilterAdd("5", true);

    // Insert lists columns in the order the parameters were added and ignores filters; update and
    // delete apply them.
    EXPECT_EQ(FDef.GetSQLInsert(), "insert into Artikel (Bezeichnung, Preis)\r\n"
                                   "values ('Schraube', 0.5)");
    EXPECT_EQ(FDef.GetSQLUpdate(), "update Artikel set\r\n"
                                   "  Bezeichnung = 'Schraube',\r\n"
                                   "  Preis = 0.5\r\n"
                                   "where (Nr = 5)");
    EXPECT_EQ(FDef.GetSQLDelete(), "delete from Artikel where (Nr = 5)");
}

// ---------------------------------------------------------------------------------------------------------
// Column, group-by and order-by texts

TEST_F(SQLTest, ColumnTexts)
{
    // Adds three fields: one backed by an expression, one with no table alias, and one with
    // neither a column name nor an expression.
    AddTableField("A", "", "ART_Brutto", "A.Preis * 1.19");
    AddTableField("", "Kennung", "X_Kennung");
    AddTableField("A", "", "ART_Leer");
    struct TCase
    {
        const char* Alias;
        TnuvDODefAggFunc AggFunc;
        const char* Expected;
    };
    const TCase Cases[] = {
        {"ART_Nr", doafNone, "A.Nr as ART_Nr"},
        {"ART_Nr", doafCount, "count(*) as ART_Nr_Count"},
        {"ART_Preis", doafSum, "sum(A.Preis) as ART_Preis_Sum"},
        {"ART_Preis", doafAvg, "avg(A.Preis) as ART_Preis_Avg"},
        {"ART_Preis", doafMin, "min(A.Preis) as ART_Preis_Min"},
        {"ART_Preis", doafMax, "max(A.Preis) as ART_Preis_Max"},
        {"ART_Brutto", doafNone, "A.Preis * 1.19 as ART_Brutto"}, // expression wins over the column
        {"ART_Brutto", doafSum, "sum(A.Preis * 1.19) as ART_Brutto_Sum"},
        {"X_Kennung", doafNone, "Kennung as X_Kennung"},         // no table alias: the name alone
        {"Unbekannt", doafCount, "count(*) as Unbekannt_Count"}, // count without table field
        {"ART_Leer", doafMax, "max() as ART_Leer_Max"},          // aggregate over nothing still passes
        {"ART_Leer", doafCount, "count(*) as ART_Leer_Count"},
    };
    // Every case adds a further field to the same view and checks only the reference that
    // AddViewField returns.
    FDef.AddView("Spalten", true);
    for (const TCase& Case : Cases)
    {
        // Names the failing row, since all rows run inside one test.
        SCOPED_TRACE(std::string(Case.Alias) + " " + Case.Expected);
        EXPECT_EQ(FDef.AddViewField(Case.Alias, "", Case.AggFunc).GetSQLColumnText(), Case.Expected);
    }
}

TEST_F(SQLTest, EmptyColumnExpressionRaises)
{
    // An expression of blanks counts as empty, so this field has no column, no expression and no
    // count aggregate.
    AddTableField("A", "", "ART_Leer", "   ");
    FDef.AddView("Leer", true);
    const TnuvDODefViewField& Field = FDef.AddViewField("ART_Leer", "", doafNone);
    const std::string Message = "Fehler beim Erstellen von SQL-Ausdruck für ViewField. Von den Angaben "
                                "Tabellenfeldname, Feldausdruck oder Count-Aggregat uss mindestens eine bekannt "
                                "sein, es ist aber keine Angabe gefüllt";
    // The same error comes from the field itself and passes unchanged through GetSQLSelect.
    nuvtest::ExpectRaises([&] { (void)Field.GetSQLExpressionText(); }, "EnuvDataObjectDefinition", Message);
    nuvtest::ExpectRaises([&] { (void)FDef.GetSQLSelect(); }, "EnuvDataObjectDefinition", Message);
}

TEST_F(SQLTest, GroupByAndOrderByClauses)
{
    FDef.AddView("Gruppen", true);
    FDef.AddViewField("ART_Preis", "", doafMax);
    FDef.AddViewGroupByField("LIF_Name"); // adds the plain view field first
    // ART_LieferantNr is not yet a view field either, so it is appended after LIF_Name. The
    // expected column list shows both after the aggregate.
    FDef.AddViewGroupByField("ART_LieferantNr");
    FDef.AddViewOrderByField("LIF_Name", obdDescending);
    FDef.AddViewOrderByField("ART_Preis_Max", obdAscending);
    FDef.AddViewOrderByField("Bezeichnung", obdAscending); // no such view field: the name verbatim

    EXPECT_EQ(
        FDef.GetSQLSelect(),
        Lines({"select max(A.Preis) as ART_Preis_Max,", "  L.Name as LIF_Name,", "  A.LieferantNr as ART_LieferantNr",
               "from Artikel A", "  left join Lieferant L on L.Nr = A.LieferantNr", "group by L.Name, A.LieferantNr",
               "order by L.Name desc, max(A.Preis) asc, Bezeichnung asc"}));
}

TEST_F(SQLTest, GroupByItemWithoutViewFieldRaisesOnUse)
{
    FDef.AddView("Gruppen", true);
    // Calls the view directly. Unlike FDef.AddViewGroupByField, View.AddGroupByField does not add
    // the missing view field first, so it throws.
    TnuvDODefView& View = *FDef.GetActiveView();
    EXPECT_THROW(View.AddGroupByField("ART_Nr"), EnuvDataObjectDefinition); // the item stays in the list
    // The item left in the list makes every later select fail, not just the call that added it.
    nuvtest::ExpectRaises([&] { (void)FDef.GetSQLSelect(); }, "EnuvDataObjectDefinition",
                          "DO-Definition: Group By Feld \"ART_Nr\" ist in der View nicht definiert");
}

// ---------------------------------------------------------------------------------------------------------
// Select: joins, filters, minimal forms

TEST_F(SQLTest, JoinLinesCopyJoinTextAndConditionVerbatim)
{
    // The join condition is copied with its embedded CR LF and its leading blanks, so its second
    // line appears exactly as written.
    AddTable("Lager", "G", "join", "G.ArtikelNr = A.Nr\r\n  and G.Aktiv = 1");
    // Each join line is two blanks, the join text, a blank, table, alias and condition. With an
    // empty join text that leaves three blanks before the table name.
    AddTable("Notiz", "N", "", "N.ArtikelNr = A.Nr");
    AddTable("Preis", "P", "LEFT OUTER JOIN", "P.Nr = A.Nr");
    FDef.AddView("Joins", true);
    FDef.AddViewField("ART_Nr", "", doafNone);

    // Join lines follow the FROM table in the order the tables were added.
    EXPECT_EQ(FDef.GetSQLSelect(),
              Lines({"select A.Nr as ART_Nr", "from Artikel A", "  left join Lieferant L on L.Nr = A.LieferantNr",
                     "  join Lager G on G.ArtikelNr = A.Nr", "  and G.Aktiv = 1",
                     "   Notiz N on N.ArtikelNr = A.Nr", // empty join text: three blanks
                     "  LEFT OUTER JOIN Preis P on P.Nr = A.Nr"}));
}

TEST_F(SQLTest, SelectMinimalFormsAndFilters)
{
    UseSingleTable();
    struct TCase
    {
        std::vector<std::string> Filters;
        std::string Expected;
    };
    // The first condition goes on the where line, and each later one on a line starting with "
    // and ". The parentheses keep an "or" inside one condition from binding to its neighbours.
    const TCase Cases[] = {
        {{}, Lines({"select A.Nr as ART_Nr", "from Artikel A"})},
        {{"A.Nr > 1"}, Lines({"select A.Nr as ART_Nr", "from Artikel A", "where (A.Nr > 1)"})},
        {{"A.Nr > 1", "A.Nr < 9 or A.Nr = 20", "A.Preis is null"},
         Lines({"select A.Nr as ART_Nr", "from Artikel A", "where (A.Nr > 1)", "  and (A.Nr < 9 or A.Nr = 20)",
                "  and (A.Preis is null)"})},
    };
    for (const TCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Expected);
        // Filters pile up on FDef, so each row clears those left by the previous row.
        FDef.FilterClear();
        for (const std::string& Filter : Case.Filters)
            FDef.FilterAdd(Filter);
        EXPECT_EQ(FDef.GetSQLSelect(), Case.Expected);
    }
}

TEST_F(SQLTest, CountOnlyViewAndColumnDelimiter)
{
    UseSingleTable();
    FDef.AddView("Anzahl", true);
    // Changes the active view to the new "Anzahl", so "Eine" keeps its single column.
    FDef.AddViewField("ART_Nr", "", doafCount);
    EXPECT_EQ(FDef.GetSQLSelect(), "select count(*) as ART_Nr_Count\r\nfrom Artikel A");

    FDef.SelectActiveView("Eine");
    FDef.AddViewField("ART_Preis", "", doafNone);
    // The default delimiter is ",\r\n  ", as the multi-line selects show. Setting ", " puts the
    // columns on one line but leaves the break before from.
    FDef.SetSQLColumnDelimiter(", ");
    EXPECT_EQ(FDef.GetSQLSelect(), "select A.Nr as ART_Nr, A.Preis as ART_Preis\r\nfrom Artikel A");
}

TEST_F(SQLTest, GetSQLFilter)
{
    // GetSQLFilter returns only the joined conditions, without the where keyword, and an empty
    // string when there are no filters.
    EXPECT_EQ(FDef.GetSQLFilter(), "");
    FDef.FilterAdd("A.Nr = 1");
    EXPECT_EQ(FDef.GetSQLFilter(), "(A.Nr = 1)");
    FDef.FilterAdd("L.Name like 'M%'");
    EXPECT_EQ(FDef.GetSQLFilter(), "(A.Nr = 1)\r\n  and (L.Name like 'M%')");
}

// ---------------------------------------------------------------------------------------------------------
// FilterBuild and PKFilterAdd

TEST_F(SQLTest, FilterBuild)
{
    AddTableField("A", "", "ART_Brutto", "A.Preis * 1.19");
    struct TCase
    {
        const char* Alias;
        TVariant Value;
        const char* Operator; // nullptr: the two-argument form
        const char* Expected;
    };
    // Aliases are matched regardless of case. An empty or Null variant gives "is null" whatever
    // the operator. Text goes in verbatim, and numbers appear as plain decimals.
    const TCase Cases[] = {
        {"ART_Nr", TVariant("7"), nullptr, "A.Nr = 7"},
        {"art_nr", TVariant("7"), "<>", "A.Nr <> 7"},
        {"ART_Nr", TVariant(), "<>", "A.Nr is null"},
        {"ART_Nr", TVariant::Null(), nullptr, "A.Nr is null"},
        {"LIF_Name", TVariant("'O''Brien'"), "like", "L.Name like 'O''Brien'"}, // literal text verbatim
        {"ART_Nr", TVariant(std::int32_t{12}), ">=", "A.Nr >= 12"},             // numbers in neutral form
        {"ART_Preis", TVariant(0.25), nullptr, "A.Preis = 0.25"},
        {"ART_Brutto", TVariant("3"), nullptr, " = 3"}, // expression field: no column, the caller's concern
    };
    for (const TCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Expected);
        // The two-argument overload uses "=", as the nullptr rows show.
        const std::string Condition = Case.Operator ? FDef.FilterBuild(Case.Alias, Case.Value, Case.Operator)
                                                    : FDef.FilterBuild(Case.Alias, Case.Value);
        EXPECT_EQ(Condition, Case.Expected);
    }
    // FilterBuild only returns text; the caller must pass it to FilterAdd.
    EXPECT_EQ(FDef.GetFilterList().GetCount(), 0); // building adds nothing
}

TEST_F(SQLTest, FilterBuildRefusesUnknownFieldsAndUnrenderedValues)
{
    nuvtest::ExpectRaises([&] { (void)FDef.FilterBuild("ART_Gewicht", TVariant("1")); }, "EnuvDataObjectDefinition",
                          "TnuvDataObjectDefinition.FilterBuild(): Feld \"ART_Gewicht\" wurde in \"Artikel\" nicht "
                          "gefunden");
    nuvtest::ExpectRaises([&] { (void)FDef.FilterBuild("", TVariant("1")); }, "EnuvDataObjectDefinition",
                          "DataObject \"Artikel\": auf Feld kann nicht mit leerem Feldnamen zugegriffen werden");
    const std::string NotALiteral = "DataObject \"Artikel\": der Wert für Feld \"ART_Nr\" kann nicht in SQL "
                                    "übernommen werden, erwartet wird ein SQL-Literal als Text oder eine Zahl";
    // Booleans, date-times, empty or blank text and non-finite doubles are all refused with the
    // same message.
    for (const TVariant& Value : {TVariant(true), TVariant::FromDateTime(45000.0), TVariant(""), TVariant("  "),
                                  TVariant(std::numeric_limits<double>::infinity())})
        nuvtest::ExpectRaises([&] { (void)FDef.FilterBuild("ART_Nr", Value); }, "EnuvDataObjectDefinition",
                              NotALiteral);
}

TEST_F(SQLTest, PKFilterAdd)
{
    // With true the column is bare, giving "Nr = 5". With false it is qualified by the main table
    // alias, giving "A.Nr = 'A-17'".
    FDef.PKFilterAdd("5", true);
    FDef.PKFilterAdd("'A-17'", false);
    ASSERT_EQ(FDef.GetFilterList().GetCount(), 2);
    EXPECT_EQ(FDef.GetFilterList().GetItem(0).GetFilter(), "Nr = 5");
    EXPECT_EQ(FDef.GetFilterList().GetItem(1).GetFilter(), "A.Nr = 'A-17'");
}

TEST_F(SQLTest, PKFilterAddErrors)
{
    // An empty key value is refused with the literal message, which names the primary-key field
    // alias.
    nuvtest::ExpectRaises([&] { FDef.PKFilterAdd("", true); }, "EnuvDataObjectDefinition",
                          "DataObject \"Artikel\": der Wert für Feld \"ART_Nr\" kann nicht in SQL übernommen werden, "
                          "erwartet wird ein SQL-Literal als Text oder eine Zahl");
    // ART_Id has no table field, so the key cannot be mapped to a column.
    FDef.SetMainTablePKName("ART_Id");
    nuvtest::ExpectRaises([&] { FDef.PKFilterAdd("5", true); }, "EnuvDataObjectDefinition",
                          "DataObject \"Artikel\": PK-Filter kann nicht erstellt werden, das PK-Feld \"ART_Id\" ist "
                          "kein Tabellenfeld");
    FDef.SetMainTablePKName("");
    nuvtest::ExpectRaises([&] { FDef.PKFilterAdd("5", true); }, "EnuvDataObjectDefinition",
                          "DataObject \"Artikel\": auf Feld kann nicht mit leerem Feldnamen zugegriffen werden");
    // None of the failed calls left a filter behind.
    EXPECT_EQ(FDef.GetFilterList().GetCount(), 0);
}

// ---------------------------------------------------------------------------------------------------------
// Insert, update, delete

TEST_F(SQLTest, WriteStatementsWithOneAndThreeParameters)
{
    struct TCase
    {
        std::vector<std::pair<const char*, TVariant>> Params;
        std::string Insert;
        std::string Update;
    };
    const TCase Cases[] = {
        {{{"ART_Preis", TVariant("null")}},
         Lines({"insert into Artikel (Preis)", "values (null)"}),
         Lines({"update Artikel set", "  Preis = null", "where (Nr = 5)"})},
        {{{"ART_Nr", TVariant(std::int32_t{9})},
          {"art_bezeichnung", TVariant("'Mutter'")},
          {"ART_LieferantNr", TVariant("3")}},
         Lines({"insert into Artikel (Nr, Bezeichnung, LieferantNr)", "values (9, 'Mutter', 3)"}),
         Lines(
             {"update Artikel set", "  Nr = 9,", "  Bezeichnung = 'Mutter',", "  LieferantNr = 3", "where (Nr = 5)"})},
    };
    // Added once before the loop. ClearPostParams in each row leaves the filter list alone.
    FDef.PKFilterAdd("5", true);
    for (const TCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Insert);
        FDef.ClearPostParams();
        for (const auto& [Alias, Value] : Case.Params)
            FDef.AddPostParam(Alias, Value);
        EXPECT_EQ(FDef.GetSQLInsert(), Case.Insert);
        EXPECT_EQ(FDef.GetSQLUpdate(), Case.Update);
    }
}

TEST_F(SQLTest, UpdateAndDeleteWithSeveralFilters)
{
    FDef.AddPostParam("ART_Preis", TVariant("1.5"));
    FDef.PKFilterAdd("5", true);
    // Written without a table alias so that it fits the alias-less update and delete statements.
    FDef.FilterAdd("Preis < 1");
    EXPECT_EQ(FDef.GetSQLUpdate(),
              Lines({"update Artikel set", "  Preis = 1.5", "where (Nr = 5)", "  and (Preis < 1)"}));
    // Delete keeps its where on the same line as the table. Later conditions still start a new
    // line with "  and ".
    EXPECT_EQ(FDef.GetSQLDelete(), "delete from Artikel where (Nr = 5)\r\n  and (Preis < 1)");
}

TEST_F(SQLTest, DeleteWithoutFiltersEndsInWhere)
{
    // GetSQLDelete does not raise when the filter list is empty, unlike GetSQLUpdate in
    // WriteStatementErrors.
    EXPECT_EQ(FDef.GetSQLDelete(), "delete from Artikel where ");
}

TEST_F(SQLTest, WriteStatementErrors)
{
    const std::string NoMainTable = "MainTable in Datenobjekt Artikel mit Alias X wurde nicht gefunden";
    // Insert checks only the parameter list, because it uses no filters.
    nuvtest::ExpectRaises([&] { (void)FDef.GetSQLInsert(); }, "EnuvDataObjectDefinition",
                          "DataObject \"Artikel\": Insert Statement kann nicht erstellt werden, die Paarameterliste "
                          "ist leer");
    // Both lists empty: the parameter list is reported first.
    nuvtest::ExpectRaises([&] { (void)FDef.GetSQLUpdate(); }, "EnuvDataObjectDefinition",
                          "DataObject \"Artikel\": Update Statement kann nicht erstellt werden, die Paarameterliste "
                          "ist leer");
    FDef.AddPostParam("ART_Preis", TVariant("1"));
    // With a parameter present, update now fails on the missing filter.
    nuvtest::ExpectRaises([&] { (void)FDef.GetSQLUpdate(); }, "EnuvDataObjectDefinition",
                          "DataObject \"Artikel\": Update Statement kann nicht erstellt werden, es ist kein Filter "
                          "definitier");
    FDef.PKFilterAdd("5", true);
    // No table has alias X. GetMainTableName raises, and so does each write statement that needs
    // the table name.
    FDef.SetMainTableAlias("X");
    nuvtest::ExpectRaises([&] { (void)FDef.GetMainTableName(); }, "EnuvDataObjectDefinition", NoMainTable);
    nuvtest::ExpectRaises([&] { (void)FDef.GetSQLInsert(); }, "EnuvDataObjectDefinition", NoMainTable);
    nuvtest::ExpectRaises([&] { (void)FDef.GetSQLUpdate(); }, "EnuvDataObjectDefinition", NoMainTable);
    nuvtest::ExpectRaises([&] { (void)FDef.GetSQLDelete(); }, "EnuvDataObjectDefinition", NoMainTable);
    // The alias lookup ignores case, so "a" finds the table with alias "A".
    FDef.SetMainTableAlias("a");
    EXPECT_EQ(FDef.GetMainTableName(), "Artikel");
}

TEST_F(SQLTest, PostParametersThatCannotBeWrittenAreRefused)
{
    // A field backed only by an expression has no column, so it cannot be written even though
    // FilterBuild accepts it.
    AddTableField("A", "", "ART_Brutto", "A.Preis * 1.19");
    FDef.PKFilterAdd("5", true);
    FDef.AddPostParam("ART_Brutto", TVariant("1"));
    const std::string NoColumn = "DataObject \"Artikel\": Parameter für Feld \"ART_Brutto\" kann nicht geschrieben "
                                 "werden, das Tabellenfeld hat keinen Spaltennamen";
    nuvtest::ExpectRaises([&] { (void)FDef.GetSQLInsert(); }, "EnuvDataObjectDefinition", NoColumn);
    nuvtest::ExpectRaises([&] { (void)FDef.GetSQLUpdate(); }, "EnuvDataObjectDefinition", NoColumn);

    const std::string NotALiteral = "DataObject \"Artikel\": der Wert für Feld \"ART_Preis\" kann nicht in SQL "
                                    "übernommen werden, erwartet wird ein SQL-Literal als Text oder eine Zahl";
    // Null, an empty variant, a boolean and empty text are each refused as post-parameter values.
    // FilterBuild, by contrast, turns Null into "is null".
    for (const TVariant& Value : {TVariant::Null(), TVariant(), TVariant(false), TVariant("")})
    {
        FDef.ClearPostParams();
        FDef.AddPostParam("ART_Preis", Value);
        nuvtest::ExpectRaises([&] { (void)FDef.GetSQLInsert(); }, "EnuvDataObjectDefinition", NotALiteral);
        nuvtest::ExpectRaises([&] { (void)FDef.GetSQLUpdate(); }, "EnuvDataObjectDefinition", NotALiteral);
    }
}

// ---------------------------------------------------------------------------------------------------------
// Select preconditions

TEST_F(SQLTest, SelectWithoutActiveViewOrTablesRaises)
{
    // SetUp adds no view, so the fixture's definition has no active view.
    nuvtest::ExpectRaises([&] { (void)FDef.GetSQLSelect(); }, "EnuvDataObjectDefinition",
                          "DataObject \"Artikel\": es ist keine View aktiv");

    // A separate definition with no tables. A count field needs no table field, so the only
    // missing piece is a table.
    TnuvDataObjectDefinition Empty;
    Empty.SetDOClassName("Leer");
    Empty.AddView("Main", true);
    Empty.AddViewField("Irgendwas", "", doafCount);
    nuvtest::ExpectRaises([&] { (void)Empty.GetSQLSelect(); }, "EnuvDataObjectDefinition",
                          "DataObject \"Leer\": Select Statement kann nicht erstellt werden, es ist keine Tabelle "
                          "definiert");
}
} // namespace
