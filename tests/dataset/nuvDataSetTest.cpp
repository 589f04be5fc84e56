/*
 * Tests TDataSet behaviour through TVectorDataSet, which hands out its rows two at a time. The
 * behaviours covered are opening, cursor movement and its Eof/Bof flags, lazy fetching, field
 * lookup, Locate, bookmarks, the refusals of a closed or read-only dataset, and fields added
 * before opening. Each test builds its own dataset from Columns() and Rows(n), so no state is
 * shared between tests.
 */
#include "dataset/nuvDataSet.h"

#include "TestDataSets.h"
#include "foundation/nuvException.h"
#include "testsupport/ExpectRaises.h"

#include <gtest/gtest.h>

using namespace nuv;

namespace
{

// Three columns: ID as an integer, Name as a string of size 30, and Preis as a float with no size,
// which is why its field reports size 0.
std::vector<TFieldDef> Columns()
{
    return {{"ID", TFieldType::ftInteger}, {"Name", TFieldType::ftString, 30}, {"Preis", TFieldType::ftFloat}};
}

std::vector<std::vector<TVariant>> Rows(int ACount)
{
    std::vector<std::vector<TVariant>> Result;
    for (int I = 1; I <= ACount; ++I)
        Result.push_back(
            {TVariant(I), TVariant("Name " + std::to_string(I)), I == 2 ? TVariant::Null() : TVariant(I * 1.5)});
    return Result;
}

/// Where the cursor stands: 1-based row (0 none), EOF, BOF.
struct TPos
{
    std::int64_t RecNo;
    bool Eof, Bof;
};

// Checks all three parts of the position, so a step that moves correctly but sets a wrong flag
// still fails.
void ExpectAt(const TDataSet& AData, TPos AExpected)
{
    EXPECT_EQ(AData.RecNo(), AExpected.RecNo);
    EXPECT_EQ(AData.Eof(), AExpected.Eof);
    EXPECT_EQ(AData.Bof(), AExpected.Bof);
}

TEST(DataSetTest, OpenCreatesFieldsFromTheColumns)
{
    TVectorDataSet Data(Columns(), Rows(3));
    EXPECT_FALSE(Data.Active());
    Data.Open();
    EXPECT_EQ(Data.State(), TDataSetState::dsBrowse);
    ASSERT_EQ(Data.Fields().Count(), 3);
    EXPECT_NE(dynamic_cast<TIntegerField*>(&Data.Fields()[0]), nullptr);
    EXPECT_EQ(Data.Fields()[1].Size(), 30);
    EXPECT_EQ(Data.Fields()[2].Size(), 0);
    EXPECT_EQ(Data.Fields()[2].Index(), 2);
    // The batch size of 2 set in the TVectorDataSet constructor means Open reads only rows 1 and 2
    // of the 3.
    EXPECT_EQ(Data.FetchedRows(), 2u); // only the first batch
    Data.Close();
    EXPECT_EQ(Data.Fields().Count(), 0); // fields made from the columns go with the rows
}

TEST(DataSetTest, CursorMovesAndFlags)
{
    using TStep = void (TDataSet::*)();
    // Each case is a row count plus a sequence of TDataSet member functions, each paired with the
    // position expected right after that call.
    struct TCase
    {
        int Rows;
        std::vector<std::pair<TStep, TPos>> Steps;
    };
    // For 0 rows, First sets both flags, Next clears Bof and Prior clears Eof. For 1 row, Next
    // stays on row 1 but sets Eof. For 5 rows, Last gives {5, Eof}; Next there changes nothing;
    // Prior then moves to row 4 and clears Eof rather than staying on 5.
    const TCase Cases[] = {
        {0,
         {{&TDataSet::First, {0, true, true}},
          {&TDataSet::Next, {0, true, false}},
          {&TDataSet::Last, {0, true, true}},
          {&TDataSet::Prior, {0, false, true}}}},
        {1,
         {{&TDataSet::First, {1, false, true}},
          {&TDataSet::Next, {1, true, false}},
          {&TDataSet::Prior, {1, false, true}},
          {&TDataSet::Last, {1, true, false}}}},
        {5,
         {{&TDataSet::First, {1, false, true}},
          {&TDataSet::Next, {2, false, false}},
          {&TDataSet::Next, {3, false, false}},
          {&TDataSet::Last, {5, true, false}},
          {&TDataSet::Next, {5, true, false}},
          {&TDataSet::Prior, {4, false, false}},
          {&TDataSet::First, {1, false, true}},
          {&TDataSet::Prior, {1, false, true}}}},
    };
    for (const auto& Case : Cases)
    {
        TVectorDataSet Data(Columns(), Rows(Case.Rows));
        Data.Open();
        // Right after Open the cursor stands on row 1 with Bof set. An empty dataset instead
        // reports RecNo 0 with both Eof and Bof.
        ExpectAt(Data, {Case.Rows > 0 ? 1 : 0, Case.Rows == 0, true});
        int StepNo = 0;
        for (const auto& [Step, Expected] : Case.Steps)
        {
            // Labels any failure with the row count and the 1-based step number, because the cases
            // share one loop.
            SCOPED_TRACE("rows " + std::to_string(Case.Rows) + ", step " + std::to_string(++StepNo));
            (Data.*Step)();
            ExpectAt(Data, Expected);
        }
    }
}

TEST(DataSetTest, WalkingForwardReadsEveryRowOnce)
{
    TVectorDataSet Data(Columns(), Rows(5));
    Data.Open();
    std::vector<int> Seen;
    // Reads the field as "id" while the column is "ID", relying on case-insensitive lookup.
    for (Data.First(); !Data.Eof(); Data.Next())
        Seen.push_back(Data.FieldByName("id").AsInteger());
    EXPECT_EQ(Seen, (std::vector<int>{1, 2, 3, 4, 5}));
    std::vector<int> Back;
    // Last sets Eof but not Bof, so this loop starts. Prior from row 1 sets Bof and ends it after
    // five rows.
    for (Data.Last(); !Data.Bof(); Data.Prior())
        Back.push_back(Data.FieldByName("ID").AsInteger());
    EXPECT_EQ(Back, (std::vector<int>{5, 4, 3, 2, 1}));
    // The backward loop left the cursor on row 1, so moving by 3 reaches row 4 and reports 3 rows
    // moved.
    EXPECT_EQ(Data.MoveBy(3), 3);
    EXPECT_EQ(Data.RecNo(), 4);
    // From row 4 of 5 only one step is possible, so MoveBy returns the count actually moved (1)
    // and sets Eof.
    EXPECT_EQ(Data.MoveBy(10), 1);
    EXPECT_TRUE(Data.Eof());
}

TEST(DataSetTest, RecordCountFetchesTheRest)
{
    TVectorDataSet Data(Columns(), Rows(7));
    Data.Open();
    // Only 2 of the 7 rows are fetched at this point; RecordCount must fetch the remaining 5 to
    // answer 7.
    EXPECT_EQ(Data.RecordCount(), 7);
    EXPECT_EQ(Data.FetchedRows(), 7u);
    EXPECT_EQ(Data.RecNo(), 1); // counting does not move the cursor
    TVectorDataSet Empty(Columns(), {});
    Empty.Open();
    EXPECT_EQ(Empty.RecordCount(), 0);
    EXPECT_TRUE(Empty.IsEmpty());
}

// Only ASCII letters are folded: "gRöße" matches "Größe" because just G, r and e change case,
// while "GRÖßE" differs in Ö and is not found. A prefix or an empty name never matches.
TEST(DataSetTest, FieldLookupIgnoresAsciiCaseOnly)
{
    std::vector<TFieldDef> Defs{{"Größe", TFieldType::ftInteger}, {"ART_Name", TFieldType::ftString}};
    TVectorDataSet Data(Defs, {});
    Data.Open();
    struct TCase
    {
        const char* Name;
        int Index; // -1: not found
    };
    const TCase Cases[] = {{"art_name", 1}, {"ART_NAME", 1}, {"GRÖßE", -1}, {"gRöße", 0}, {"ART_Nam", -1}, {"", -1}};
    for (const auto& Case : Cases)
    {
        SCOPED_TRACE(Case.Name);
        // FindField returns null for an unknown name rather than raising.
        TField* Field = Data.FindField(Case.Name);
        EXPECT_EQ(Field ? Field->Index() : -1, Case.Index);
    }
    // FieldByName, unlike FindField, raises EDatabaseError with the German message for a name that
    // no column has.
    nuvtest::ExpectRaises<EDatabaseError>([&] { Data.FieldByName("Preis"); }, "EDatabaseError",
                                          "Feld 'Preis' nicht gefunden");
}

// The cases run in order on one open dataset, so a failed Locate leaves the cursor where the
// previous case put it.
TEST(DataSetTest, LocateFindsTheFirstMatchOrStays)
{
    auto Source = Rows(6);
    // Index 4 is the fifth row (ID 5); both row 2 and row 5 now hold "Name 2".
    Source[4][1] = TVariant("Name 2"); // a second row with the same name
    TVectorDataSet Data(Columns(), Source);
    Data.Open();
    struct TCase
    {
        const char* Field;
        TVariant Value;
        bool Found;
        std::int64_t RecNo;
    };
    // "Name 2" stops at the first match, row 2. "name 2" is not found because values compare with
    // case, so the cursor stays on 2. Text "6" matches integer ID 6. Null finds row 2's empty
    // Preis, and 4.5 finds row 3 (3*1.5). ID 99 fails and stays on 3.
    const TCase Cases[] = {
        {"name", TVariant("Name 2"), true, 2}, {"NAME", TVariant("name 2"), false, 2}, {"id", TVariant("6"), true, 6},
        {"Preis", TVariant::Null(), true, 2},  {"Preis", TVariant(4.5), true, 3},      {"ID", TVariant(99), false, 3},
    };
    for (const auto& Case : Cases)
    {
        SCOPED_TRACE(Case.Field);
        EXPECT_EQ(Data.Locate(Case.Field, Case.Value), Case.Found);
        EXPECT_EQ(Data.RecNo(), Case.RecNo);
    }
    // A field name that no column has raises, instead of returning false.
    EXPECT_THROW(Data.Locate("Menge", TVariant(1)), EDatabaseError);
}

TEST(DataSetTest, BookmarksReturnToTheirRow)
{
    TVectorDataSet Data(Columns(), Rows(5));
    Data.Open();
    Data.Next();
    Data.Next();
    // Two Next calls from row 1 put the bookmark on row 3.
    const TBookmark Mark = Data.GetBookmark();
    EXPECT_TRUE(Data.BookmarkValid(Mark));
    Data.Last();
    // Returning from Last must also clear Eof, as the check after it shows.
    Data.GotoBookmark(Mark);
    EXPECT_EQ(Data.FieldByName("ID").AsInteger(), 3);
    EXPECT_FALSE(Data.Eof());
    EXPECT_FALSE(Data.BookmarkValid(TBookmark{}));
    // A default bookmark is reported invalid, and going to an unknown bookmark raises instead of
    // moving.
    EXPECT_THROW(Data.GotoBookmark(TBookmark{17}), EDatabaseError);
}

TEST(DataSetTest, ReadOnlyAndClosedDataSetsRefuse)
{
    TVectorDataSet Data(Columns(), Rows(2));
    // Cursor movement on a dataset that was never opened raises.
    EXPECT_THROW(Data.First(), EDatabaseError);
    Data.Open();
    EXPECT_FALSE(Data.CanModify());
    // Append on a read-only dataset raises with this German message and must leave the state at
    // dsBrowse.
    nuvtest::ExpectRaises<EDatabaseError>([&] { Data.Append(); }, "EDatabaseError",
                                          "Eine schreibgeschützte Datenmenge kann nicht geändert werden");
    EXPECT_THROW(Data.Delete(), EDatabaseError);
    EXPECT_EQ(Data.State(), TDataSetState::dsBrowse);
    // Adding a field while the dataset is open raises.
    EXPECT_THROW(Data.AddField(CreateField(TFieldType::ftString)), EDatabaseError);
}

TEST(DataSetTest, AddedFieldsBindToColumnsByName)
{
    TVectorDataSet Data(Columns(), Rows(2));
    auto Price = CreateField(TFieldType::ftFloat);
    // The name is given in capitals while the column is "Preis", so binding at Open ignores ASCII
    // case.
    Price->SetFieldName("PREIS");
    TField& Field = Data.AddField(std::move(Price));
    EXPECT_EQ(Field.DataSet(), &Data);
    Data.Open();
    ASSERT_EQ(Data.Fields().Count(), 1); // only the field given; the other columns stay hidden
    // Row 1 holds Preis 1*1.5, read through the added field once Open has bound it.
    EXPECT_DOUBLE_EQ(Field.AsFloat(), 1.5);
    Data.Close();
    EXPECT_EQ(Data.Fields().Count(), 1); // added fields survive closing

    TVectorDataSet Wrong(Columns(), Rows(2));
    auto Missing = CreateField(TFieldType::ftString);
    Missing->SetFieldName("Menge");
    Wrong.AddField(std::move(Missing));
    // A field with no matching column makes Open raise, and the dataset stays closed.
    EXPECT_THROW(Wrong.Open(), EDatabaseError);
    EXPECT_FALSE(Wrong.Active());
}

} // namespace
