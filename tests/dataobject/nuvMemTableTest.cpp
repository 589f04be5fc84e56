/*
 * Runs TnuvMemTable through its public calls: copying rows from another dataset with or without
 * taking over its structure, moving rows over with TakeRowsFrom, emptying and reopening, editing,
 * required fields, an index with FindKey, Locate, bookmarks, the row appender, typed values and
 * texts of many lengths. Each test starts from the fixture's two empty tables, FSource and FTable,
 * and usually fills one of them through Fill. Results are checked mostly as the list of IDs in the
 * table's current order, as RecNo, and as the exact German messages of the exceptions raised.
 */
#include "dataobject/nuvMemTable.h"

#include "foundation/nuvDateTime.h"
#include "foundation/nuvException.h"
#include "testsupport/ExpectRaises.h"

#include <gtest/gtest.h>

using namespace nuv;

namespace
{

/// A table with ID (integer), Name (string 20) and Preis (currency), filled with the given rows.
class MemTableTest : public ::testing::Test
{
  protected:
    // Adds the defs ID, Name (size 20) and Preis (currency) and opens the table, then appends and
    // posts one row per tuple, so the rows keep the order of ARows unless an index is set later.
    // Preis is set through SetAsFloat, so a double such as 1.5 lands in the currency field.
    void Fill(TnuvMemTable& ATable, const std::vector<std::tuple<int, const char*, double>>& ARows)
    {
        ATable.FieldDefs().Add("ID", TFieldType::ftInteger);
        ATable.FieldDefs().Add("Name", TFieldType::ftString, 20);
        ATable.FieldDefs().Add("Preis", TFieldType::ftCurrency);
        ATable.Open();
        for (const auto& [Id, Name, Price] : ARows)
        {
            ATable.Append();
            ATable.FieldByName("ID").SetAsInteger(Id);
            ATable.FieldByName("Name").SetAsString(Name);
            ATable.FieldByName("Preis").SetAsFloat(Price);
            ATable.Post();
        }
    }

    // Walks from First to Eof and collects the IDs in the table's current order, index order if
    // one is set. It leaves the cursor at Eof, so a caller that needs a current row must position
    // it again.
    static std::vector<int> Ids(TnuvMemTable& ATable)
    {
        std::vector<int> Result;
        for (ATable.First(); !ATable.Eof(); ATable.Next())
            Result.push_back(ATable.FieldByName("ID").AsInteger());
        return Result;
    }

    // The dataset copied or taken from; FTable is the table that receives rows.
    TnuvMemTable FSource;
    TnuvMemTable FTable;
};

TEST_F(MemTableTest, CopiesFromTheSourcesCurrentRowToItsEnd)
{
    Fill(FSource, {{1, "a", 1}, {2, "b", 2}, {3, "c", 3}, {4, "d", 4}, {5, "e", 5}});
    struct TCase
    {
        int StartRecNo; // 6: the source is at its end
        int Copied;
        std::vector<int> Ids;
    };
    // Each case is the source row to start at, the count LoadFromDataset should return and the IDs
    // expected in the copy; starting at row 3 of 5 copies rows 3, 4 and 5.
    const TCase Cases[] = {{3, 3, {3, 4, 5}}, {1, 5, {1, 2, 3, 4, 5}}, {6, 0, {}}};
    for (const auto& Case : Cases)
    {
        SCOPED_TRACE(Case.StartRecNo);
        FSource.First();
        // From the first row, MoveBy(StartRecNo - 1) reaches the start row, e.g. MoveBy(2) for row
        // 3; case 6 also calls Next so the source sits past its last row and nothing is copied.
        FSource.MoveBy(Case.StartRecNo - 1);
        if (Case.StartRecNo == 6)
            FSource.Next();
        TnuvMemTable Table;
        // The true argument makes the new, closed table take the source's fields, so it needs no
        // defs of its own and is open afterwards.
        EXPECT_EQ(Table.LoadFromDataset(FSource, true), Case.Copied);
        EXPECT_TRUE(FSource.Eof());
        EXPECT_TRUE(Table.Active());
        // With no rows copied the expected RecNo is 0.
        EXPECT_EQ(Table.RecNo(), Case.Copied); // stays on the last row appended
        EXPECT_EQ(Ids(Table), Case.Ids);
    }
}

TEST_F(MemTableTest, CreatedStructureCopiesNamesLabelsSizesAndFormats)
{
    FSource.AddField(CreateField(TFieldType::ftString)).SetFieldName("ART_Name");
    FSource.Fields()[0].SetDisplayLabel("Artikel");
    FSource.Fields()[0].SetSize(40);
    auto& Price = dynamic_cast<TNumericField&>(FSource.AddField(CreateField(TFieldType::ftFloat)));
    Price.SetFieldName("ART_Preis");
    Price.SetDisplayFormat("#,##0.00");
    auto& Active = dynamic_cast<TBooleanField&>(FSource.AddField(CreateField(TFieldType::ftBoolean)));
    Active.SetFieldName("ART_Aktiv");
    Active.SetDisplayValues("x;-");
    FSource.AddField(CreateField(TFieldType::ftDate)).SetFieldName("ART_Datum");
    FSource.Open();
    FSource.Append();
    FSource.Fields()[0].SetAsString("Schraube");
    FSource.Fields()[1].SetAsFloat(1234.5);
    FSource.Fields()[2].SetAsBoolean(true);
    FSource.Fields()[3].SetAsDateTime(EncodeDate(2024, 1, 31));
    FSource.Post();
    FSource.First();

    ASSERT_EQ(FTable.LoadFromDataset(FSource, true), 1);
    ASSERT_EQ(FTable.Fields().Count(), 4);
    const TField& Name = FTable.Fields()[0];
    EXPECT_NE(dynamic_cast<const TStringField*>(&Name), nullptr);
    EXPECT_EQ(Name.FieldName(), "ART_Name");
    EXPECT_EQ(Name.DisplayLabel(), "Artikel");
    EXPECT_EQ(Name.Size(), 40);
    EXPECT_EQ(dynamic_cast<const TNumericField&>(FTable.Fields()[1]).DisplayFormat(), "#,##0.00");
    // The format "#,##0.00" applied to 1234.5 is expected with a dot for thousands and a comma for
    // decimals.
    EXPECT_EQ(FTable.Fields()[1].DisplayText(), "1.234,50");
    EXPECT_EQ(FTable.Fields()[1].Alignment(), TAlignment::taRightJustify);
    EXPECT_EQ(dynamic_cast<const TBooleanField&>(FTable.Fields()[2]).DisplayValues(), "x;-");
    // True is shown as the part of "x;-" before the semicolon.
    EXPECT_EQ(FTable.Fields()[2].DisplayText(), "x");
    EXPECT_NE(dynamic_cast<const TDateField*>(&FTable.Fields()[3]), nullptr);
    EXPECT_EQ(FTable.Fields()[3].DisplayText(), "31.01.2024");
}

TEST_F(MemTableTest, WithoutStructureFieldsAreMatchedByIndex)
{
    Fill(FSource, {{1, "a", 1.5}, {2, "b", 2.5}});
    // With false the fields are paired by position, so the source's integer ID goes into this
    // string field; the source's third field, Preis, has no partner, and the copy still returns 2.
    FTable.AddField(CreateField(TFieldType::ftString)).SetFieldName("Code"); // takes the IDs as text
    FTable.AddField(CreateField(TFieldType::ftString)).SetFieldName("Text");
    FSource.First();
    EXPECT_EQ(FTable.LoadFromDataset(FSource, false), 2);
    FTable.First();
    EXPECT_EQ(FTable.FieldByName("Code").AsVariant().VarType(), varUString);
    EXPECT_EQ(FTable.FieldByName("Code").AsString(), "1");
    EXPECT_EQ(FTable.FieldByName("Text").AsString(), "a");
    // The copy before left the source at Eof, so it is rewound for the second copy.
    FSource.First();
    EXPECT_EQ(FTable.LoadFromDataset(FSource, false), 2); // an open table keeps its rows and appends
    EXPECT_EQ(FTable.RecordCount(), 4);
}

TEST_F(MemTableTest, AValueTheTableCannotHoldStopsTheCopyAndKeepsEarlierRows)
{
    // By position, the source's Name goes into the integer field Zahl: "7" converts, "acht" does
    // not.
    Fill(FSource, {{1, "7", 1}, {2, "acht", 2}, {3, "9", 3}});
    FTable.AddField(CreateField(TFieldType::ftInteger)).SetFieldName("ID");
    FTable.AddField(CreateField(TFieldType::ftInteger)).SetFieldName("Zahl");
    FSource.First();
    nuvtest::ExpectRaises<EConvertError>([&] { FTable.LoadFromDataset(FSource, false); }, "EConvertError",
                                         "'acht' ist kein gültiger Wert für Feld 'Zahl'");
    // The row that failed is dropped and the table is back in browse, holding only the row copied
    // before it.
    EXPECT_EQ(FTable.State(), TDataSetState::dsBrowse);
    EXPECT_EQ(Ids(FTable), std::vector<int>{1});
}

TEST_F(MemTableTest, TakeRowsFromMovesTheRowsInTheTargetsIndexOrder)
{
    // The source rows are out of ID order and one holds an empty text, while the target already
    // holds one row of its own.
    Fill(FSource, {{3, "drei, ein längerer Text", 3}, {1, "eins", 1}, {2, "", 2}});
    Fill(FTable, {{9, "alt", 9}});
    FTable.SetIndexFieldNames("ID");
    FTable.TakeRowsFrom(FSource);
    // The target's own row 9 is gone, and the taken rows follow the target's index on ID rather
    // than the source's order.
    EXPECT_EQ(Ids(FTable), (std::vector<int>{1, 2, 3}));
    ASSERT_TRUE(FTable.FindKey(TVariant(3)));
    EXPECT_EQ(FTable.FieldByName("Name").AsString(), "drei, ein längerer Text");
    FTable.Edit(); // texts taken over can still be changed in place and grow
    FTable.FieldByName("Name").SetAsString("drei, noch länger als der Text zuvor");
    FTable.Post();
    EXPECT_EQ(FTable.FieldByName("Name").AsString(), "drei, noch länger als der Text zuvor");
    EXPECT_TRUE(FSource.Active());
    EXPECT_EQ(FSource.RecordCount(), 0);

    TnuvMemTable Other;
    Other.FieldDefs().Add("ID", TFieldType::ftString, 5);
    Other.Open();
    // A table whose structure differs raises EDatabaseError, and the target keeps the three rows
    // it holds.
    EXPECT_THROW(FTable.TakeRowsFrom(Other), EDatabaseError);
    EXPECT_EQ(FTable.RecordCount(), 3);
}

TEST_F(MemTableTest, EmptyTableAndOpenDiscardRows)
{
    TnuvMemTable Closed;
    Closed.FieldDefs().Add("ID", TFieldType::ftInteger);
    // EmptyTable on a closed table neither raises nor opens it.
    Closed.EmptyTable(); // a closed table is not touched
    EXPECT_FALSE(Closed.Active());

    Fill(FTable, {{1, "a", 1}, {2, "b", 2}, {3, "c", 3}});
    FTable.Next();
    FTable.EmptyTable();
    EXPECT_TRUE(FTable.Active());
    EXPECT_TRUE(FTable.IsEmpty());
    EXPECT_TRUE(FTable.Eof());
    // After emptying, Bof and Eof are both true because there is no row to stand on.
    EXPECT_TRUE(FTable.Bof());
    EXPECT_EQ(FTable.RecordCount(), 0);

    FTable.Append();
    FTable.FieldByName("ID").SetAsInteger(9);
    FTable.Post();
    // Open on a table that is already open drops the rows but keeps the three fields.
    FTable.Open(); // on an open table: starts again, empty, same structure
    EXPECT_TRUE(FTable.Active());
    EXPECT_EQ(FTable.RecordCount(), 0);
    EXPECT_EQ(FTable.Fields().Count(), 3);
}

TEST_F(MemTableTest, EditingInsertingDeleting)
{
    Fill(FTable, {{1, "a", 1}, {2, "b", 2}, {3, "c", 3}});
    FTable.First();
    FTable.Next();
    // Insert places the new row before the current row (ID 2), so it becomes row 2.
    FTable.Insert();
    FTable.FieldByName("ID").SetAsInteger(15);
    FTable.Post();
    EXPECT_EQ(FTable.RecNo(), 2);
    EXPECT_EQ(Ids(FTable), (std::vector<int>{1, 15, 2, 3}));

    FTable.Locate("ID", TVariant(2));
    FTable.Edit();
    FTable.FieldByName("Name").SetAsString("B");
    FTable.Cancel();
    EXPECT_EQ(FTable.FieldByName("Name").AsString(), "b");
    FTable.Edit();
    FTable.FieldByName("Name").SetAsString("B");
    FTable.Next(); // moving posts a modified row
    FTable.Prior();
    EXPECT_EQ(FTable.FieldByName("Name").AsString(), "B");

    FTable.Last();
    // Deleting the last row makes the new last row, ID 2 in the order 1, 15, 2, the current one;
    // deleting the first row moves on to 15.
    FTable.Delete(); // the last row: the new last row becomes current
    EXPECT_EQ(FTable.FieldByName("ID").AsInteger(), 2);
    FTable.First();
    FTable.Delete();
    EXPECT_EQ(FTable.FieldByName("ID").AsInteger(), 15);
    EXPECT_EQ(FTable.RecordCount(), 2);
}

TEST_F(MemTableTest, RequiredFieldsMustHaveAValue)
{
    // The fourth argument marks ID as required.
    FTable.FieldDefs().Add("ID", TFieldType::ftInteger, 0, true);
    FTable.Open();
    FTable.Append();
    nuvtest::ExpectRaises<EDatabaseError>([&] { FTable.Post(); }, "EDatabaseError", "Feld 'ID' muss einen Wert haben");
    // The failed Post keeps the insert open, so the value can still be set and posted.
    EXPECT_EQ(FTable.State(), TDataSetState::dsInsert);
    FTable.FieldByName("ID").SetAsInteger(1);
    FTable.Post();
    EXPECT_EQ(FTable.RecordCount(), 1);
}

TEST_F(MemTableTest, IndexOrdersRowsAndFindsKeysWithoutScanning)
{
    Fill(FTable, {{30, "c", 3}, {10, "a", 1}, {20, "b", 2}, {10, "a2", 1.5}});
    // The row without an ID has a Null key; Ids reads it as 0 and the index puts it first.
    FTable.Append(); // a row without key sorts first
    FTable.FieldByName("Name").SetAsString("ohne");
    FTable.Post();
    // The lower-case "id" is accepted for the field ID.
    FTable.SetIndexFieldNames("id");
    EXPECT_EQ(Ids(FTable), (std::vector<int>{0, 10, 10, 20, 30}));

    struct TCase
    {
        TVariant Key;
        bool Found;
        const char* Name; // of the current row afterwards
    };
    FTable.Last();
    // FindKey(10) lands on "a", the first of the equal keys. A failed search (15, 99) leaves the
    // cursor on the row found before. "30" as text finds the integer key 30, and Null finds the
    // keyless row.
    const TCase Cases[] = {{TVariant(20), true, "b"},        {TVariant(10), true, "a"}, // first of equal keys
                           {TVariant(15), false, "a"},       {TVariant("30"), true, "c"},
                           {TVariant::Null(), true, "ohne"}, {TVariant(99), false, "ohne"}};
    for (const auto& Case : Cases)
    {
        SCOPED_TRACE(Case.Key.AsString());
        EXPECT_EQ(FTable.FindKey(Case.Key), Case.Found);
        EXPECT_EQ(FTable.FieldByName("Name").AsString(), Case.Name);
    }

    FTable.FindKey(TVariant(30)); // a changed key moves the row to its new place
    FTable.Edit();
    FTable.FieldByName("ID").SetAsInteger(5);
    FTable.Post();
    // The key changed from 30 to 5 moves the row into second place, behind the Null row, and it
    // stays current.
    EXPECT_EQ(FTable.RecNo(), 2);
    EXPECT_EQ(FTable.FieldByName("Name").AsString(), "c");

    FTable.Append(); // a new row goes to its place in the index
    FTable.FieldByName("ID").SetAsInteger(12);
    FTable.Post();
    EXPECT_EQ(FTable.RecNo(), 5);
    EXPECT_EQ(Ids(FTable), (std::vector<int>{0, 5, 10, 10, 12, 20}));

    FTable.SetIndexFieldNames(""); // back to the order of appending
    // Without an index the rows return to the order they were appended in, and the edited row
    // keeps its place; FindKey then raises, since there is no index to search.
    EXPECT_EQ(Ids(FTable), (std::vector<int>{5, 10, 20, 10, 0, 12}));
    EXPECT_THROW(FTable.FindKey(TVariant(10)), EDatabaseError);
}

TEST_F(MemTableTest, IndexOnTextAndLocateOnAnyField)
{
    Fill(FTable, {{1, "Müller", 1}, {2, "Meier", 2}, {3, "mayer", 3}});
    FTable.SetIndexFieldNames("Name");
    // Byte order puts "Meier" before "Müller" (e before the bytes of ü) and both before "mayer",
    // since upper case M comes before lower case m.
    EXPECT_EQ(Ids(FTable), (std::vector<int>{2, 1, 3})); // byte order: upper case first
    EXPECT_TRUE(FTable.FindKey(TVariant("mayer")));
    // FindKey matches case exactly, while Locate takes field names in any case ("name", "PREIS").
    EXPECT_FALSE(FTable.FindKey(TVariant("Mayer")));
    EXPECT_TRUE(FTable.Locate("name", TVariant("Müller")));
    EXPECT_EQ(FTable.FieldByName("ID").AsInteger(), 1);
    EXPECT_TRUE(FTable.Locate("PREIS", TVariant(2)));
    EXPECT_EQ(FTable.FieldByName("ID").AsInteger(), 2);
    // No row has a Preis of 2.5, so Locate returns false.
    EXPECT_FALSE(FTable.Locate("Preis", TVariant(2.5)));
}

TEST_F(MemTableTest, IndexNamesAreChecked)
{
    Fill(FTable, {{1, "a", 1}});
    nuvtest::ExpectRaises<EDatabaseError>([&] { FTable.SetIndexFieldNames("Menge"); }, "EDatabaseError",
                                          "Feld 'Menge' nicht gefunden");
    // The rejected name leaves the index empty, as before.
    EXPECT_EQ(FTable.IndexFieldNames(), "");
    // An index on two fields, "ID;Name", is refused as well.
    EXPECT_THROW(FTable.SetIndexFieldNames("ID;Name"), EDatabaseError);

    TnuvMemTable Later; // on a closed table the name is checked when it opens
    Later.FieldDefs().Add("ID", TFieldType::ftInteger);
    Later.SetIndexFieldNames("Menge");
    EXPECT_THROW(Later.Open(), EDatabaseError);
    EXPECT_FALSE(Later.Active());
}

TEST_F(MemTableTest, BookmarksSurviveReorderingAndDeletes)
{
    Fill(FTable, {{3, "c", 3}, {1, "a", 1}, {2, "b", 2}});
    FTable.Locate("ID", TVariant(1));
    const TBookmark One = FTable.GetBookmark();
    FTable.Locate("ID", TVariant(3));
    const TBookmark Three = FTable.GetBookmark();
    FTable.SetIndexFieldNames("ID");
    EXPECT_EQ(FTable.FieldByName("ID").AsInteger(), 3); // the current row stays current
    FTable.First();
    FTable.GotoBookmark(Three);
    EXPECT_EQ(FTable.FieldByName("ID").AsInteger(), 3);
    FTable.GotoBookmark(One);
    FTable.Delete();
    EXPECT_FALSE(FTable.BookmarkValid(One));
    EXPECT_THROW(FTable.GotoBookmark(One), EDatabaseError);
    FTable.GotoBookmark(Three);
    // After row 1 is deleted, ID order is 2, 3, so the bookmark of row 3 leads to RecNo 2.
    EXPECT_EQ(FTable.RecNo(), 2);
}

TEST_F(MemTableTest, RowsAfterARowThatWasNotPostedAreFoundInTheirOrder)
{
    // The row that is not posted leaves its slot unused, so the rows are no longer slots 0, 1, 2, ...
    FTable.FieldDefs().Add("ID", TFieldType::ftInteger, 0, true);
    FTable.Open();
    // The appender fills rows by field position: BeginRow, SetValue, PostRow.
    TnuvMemTable::TAppender Appender(FTable);
    for (const int Id : {1, 2, 0, 3, 4}) // 0: no value, so PostRow raises
    {
        Appender.BeginRow();
        if (Id == 0)
        {
            EXPECT_THROW(Appender.PostRow(), EDatabaseError);
            continue;
        }
        Appender.SetValue(0, TVariant(Id));
        Appender.PostRow();
    }
    EXPECT_EQ(Ids(FTable), (std::vector<int>{1, 2, 3, 4}));
    FTable.Locate("ID", TVariant(3));
    const TBookmark Three = FTable.GetBookmark();
    FTable.First();
    FTable.GotoBookmark(Three);
    EXPECT_EQ(FTable.RecNo(), 3);
    FTable.First();
    FTable.Delete();
    FTable.GotoBookmark(Three);
    // After the first row is deleted, the bookmark still finds row 3, now at RecNo 2.
    EXPECT_EQ(FTable.RecNo(), 2);
    EXPECT_EQ(Ids(FTable), (std::vector<int>{2, 3, 4}));
}

TEST_F(MemTableTest, ValuesKeepTheirTypes)
{
    struct TCase
    {
        TFieldType Type;
        TVariant Value;
        std::uint16_t VarType;
    };
    // Each case gives a field type, a value to store and the variant type expected on reading it
    // back; the BCD value 12.3456 is expected back as currency.
    const TCase Cases[] = {
        {TFieldType::ftSmallint, TVariant(-5), varSmallint},
        {TFieldType::ftLargeint, TVariant(std::int64_t{1} << 40), varInt64},
        {TFieldType::ftBCD, TVariant(12.3456), varCurrency},
        {TFieldType::ftDateTime, TVariant::FromDateTime(45000.25), varDate},
        {TFieldType::ftBoolean, TVariant(true), varBoolean},
        {TFieldType::ftMemo, TVariant(std::string(5000, 'x')), varUString},
        {TFieldType::ftVariant, TVariant::FromArray(0, {TVariant(1), TVariant("a")}), varArray},
    };
    for (const auto& Case : Cases)
    {
        SCOPED_TRACE(FieldTypeName(Case.Type));
        TnuvMemTable Table;
        Table.FieldDefs().Add("F", Case.Type);
        Table.Open();
        Table.Append();
        Table.Fields()[0].SetAsVariant(Case.Value);
        Table.Post();
        Table.Append();
        Table.Post(); // a second row left Null
        Table.First();
        const TVariant Stored = Table.Fields()[0].AsVariant();
        // Array values are compared only on their array flag, since they are not compared by
        // value.
        EXPECT_EQ(Stored.VarType() & varArray, Case.VarType & varArray);
        if (!Case.Value.IsArray())
        {
            EXPECT_EQ(Stored.VarType(), Case.VarType);
            EXPECT_TRUE(Stored == Case.Value);
        }
        Table.Next();
        EXPECT_TRUE(Table.Fields()[0].IsNull());

        // A copy appends the rows without the edit buffer: the same values and Nulls arrive.
        Table.First();
        TnuvMemTable Copy;
        ASSERT_EQ(Copy.LoadFromDataset(Table, true), 2);
        Copy.First();
        const TVariant Copied = Copy.Fields()[0].AsVariant();
        EXPECT_EQ(Copied.VarType(), Stored.VarType());
        if (!Case.Value.IsArray())
        {
            EXPECT_TRUE(Copied == Case.Value);
        }
        Copy.Next();
        EXPECT_TRUE(Copy.Fields()[0].IsNull());
    }
}

TEST_F(MemTableTest, TextsOfAnyLengthAreKeptAndEdited)
{
    // Lengths around the one-byte and two-byte length marks, the empty text (a value, not Null) and
    // texts longer than a block of texts.
    const std::size_t Lengths[] = {0, 1, 127, 128, 16383, 16384, (1u << 20) - 2, 3u << 20};
    FTable.FieldDefs().Add("T", TFieldType::ftString);
    FTable.Open();
    auto TextOf = [](std::size_t ALength, char AFill) { return std::string(ALength, AFill); };
    for (const std::size_t Length : Lengths)
    {
        FTable.Append();
        FTable.Fields()[0].SetAsString(TextOf(Length, 'a'));
        FTable.Post();
    }
    // Each text edited to a shorter one (stored in its place) and then to a longer one (stored anew).
    FTable.First();
    for (const std::size_t Length : Lengths)
    {
        SCOPED_TRACE(Length);
        EXPECT_EQ(FTable.Fields()[0].AsString(), TextOf(Length, 'a'));
        EXPECT_FALSE(FTable.Fields()[0].IsNull());
        FTable.Edit();
        // Half of the length, e.g. 63 for 127 and 0 for 0 or 1; then Length + 1, so every text
        // ends one character longer than it started.
        FTable.Fields()[0].SetAsString(TextOf(Length / 2, 'b'));
        FTable.Post();
        EXPECT_EQ(FTable.Fields()[0].AsString(), TextOf(Length / 2, 'b'));
        FTable.Edit();
        FTable.Fields()[0].SetAsString(TextOf(Length + 1, 'c'));
        FTable.Post();
        FTable.Next();
    }
    FTable.First();
    for (const std::size_t Length : Lengths)
    {
        // Each row must hold only its last edit, the Length + 1 run of 'c', with nothing left from
        // the earlier values.
        EXPECT_EQ(FTable.Fields()[0].AsString().size(), Length + 1);
        EXPECT_EQ(FTable.Fields()[0].AsString(), TextOf(Length + 1, 'c'));
        FTable.Next();
    }
}

} // namespace
