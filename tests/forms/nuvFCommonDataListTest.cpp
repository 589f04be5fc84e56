/*
 * Tests the data list form over a memory table. TTestDataList rebuilds the table on every refresh
 * with the fields ID, NAME and PREIS, appends FRows in order, and adds the grid columns named in
 * FColumns. FRefuse can drop one column by field name. The fixture creates and shows a list keyed
 * on ID with three rows given out of key order. The tests cover the grid contents, captions and
 * alignment, data columns losing their dataset, refused columns, the errors for a missing field, a
 * missing key name or a missing key field, focusing by key, and the empty table.
 */
#include "FormsTestSupport.h"

#include "dataobject/nuvMemTable.h"
#include "dataset/nuvField.h"
#include "forms/nuvFCommonDataList.h"
#include "foundation/nuvException.h"
#include "testsupport/ExpectRaises.h"

#include <QLabel>

#include <gtest/gtest.h>

#include <tuple>
#include <vector>

using namespace nuv;

namespace
{

/// A data list over ID (integer, label "Nummer"), NAME (string) and PREIS (float): its refresh fills the
/// memory table from FRows; its columns come from FColumns.
class TTestDataList : public TnuvFrmCommonDataList
{
  public:
    using TnuvFrmCommonDataList::TnuvFrmCommonDataList;

    struct TColumn
    {
        std::string FieldName;
        QString Caption;
    };
    std::vector<std::tuple<int, std::string, double>> FRows;
    // "ID" has a caption equal to its field name, so it takes the label "Nummer". "preis" differs
    // from "PREIS" only in case, so its caption "PREIS" stays as written.
    std::vector<TColumn> FColumns{{"ID", "ID"}, {"NAME", "Artikel"}, {"preis", "PREIS"}};
    // The field name of a column that DoBeforeAddDataColumn refuses.
    std::string FRefuse;
    void SetPKName(std::string AName) { FPKName = std::move(AName); }

  protected:
    void InternalActionInitGridMain() override
    {
        for (const TColumn& LColumn : FColumns)
            AddDataColumn(LColumn.FieldName, LColumn.Caption, 80);
    }
    void InternalActionRefresh() override
    {
        // The base refresh runs first, so whatever it checks happens before the table is rebuilt.
        TnuvFrmCommonDataList::InternalActionRefresh();
        // The table is closed and its fields and field definitions are cleared, so each refresh
        // starts from the same three fields.
        FDatMain->Close();
        FDatMain->ClearFields();
        FDatMain->FieldDefs().Clear();
        FDatMain->FieldDefs().Add("ID", TFieldType::ftInteger);
        FDatMain->FieldDefs().Add("NAME", TFieldType::ftString, 20);
        FDatMain->FieldDefs().Add("PREIS", TFieldType::ftFloat);
        FDatMain->Open();
        // The label is set on the opened field, and the ID column takes it as its caption.
        FDatMain->FieldByName("ID").SetDisplayLabel("Nummer");
        // Rows are appended in FRows order. With the fixture's rows this is 30, 10, 20, and the
        // grid shows that order.
        for (const auto& [Id, Name, Price] : FRows)
        {
            FDatMain->Append();
            FDatMain->FieldByName("ID").SetAsInteger(Id);
            FDatMain->FieldByName("NAME").SetAsString(Name);
            FDatMain->FieldByName("PREIS").SetAsFloat(Price);
            FDatMain->Post();
        }
    }
    void DoBeforeAddDataColumn(TnuvVirtualDataColumn& AColumn, bool& AAdd) override
    {
        TnuvFrmCommonDataList::DoBeforeAddDataColumn(AColumn, AAdd);
        // This assignment replaces whatever the base call decided.
        AAdd = AColumn.FFieldName != FRefuse;
    }
    const TnuvFormClass* RetrieveEditHostClass() override { return nullptr; }
    const TnuvFormClass* RetrieveEditClass() override { return nullptr; }
};

class DataListTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        // The raw form pointer is handed to the unique_ptr, which owns it from here on.
        FList.reset(nuvCreateForm<TTestDataList>(nullptr));
        FList->SetPKName("ID");
        // Keys are given out of order so the tests can tell stored order from key order.
        FList->FRows = {{30, "Schraube", 1.5}, {10, "Mutter", 0.25}, {20, "Bolzen", 12}};
        FList->resize(600, 300);
        FList->show();
    }
    QString Cell(TnuvVirtualNode* ANode, int AColumn) const
    {
        // Reads the displayed text through the grid's model index, as a view would.
        return FList->grdMain()->IndexOf(ANode, AColumn).data(Qt::DisplayRole).toString();
    }
    std::vector<QString> Column(int AColumn) const
    {
        std::vector<QString> Result;
        // Nodes are walked in GetNext order. Every row here is a root node.
        for (TnuvVirtualNode* LNode = FList->grdMain()->GetFirst(); LNode; LNode = FList->grdMain()->GetNext(LNode))
            Result.push_back(Cell(LNode, AColumn));
        return Result;
    }
    std::unique_ptr<TTestDataList> FList;
};

TEST_F(DataListTest, ShowsOneNodePerRowInStoredOrderWithTextsFoundByKey)
{
    FList->ActionRefresh();
    EXPECT_EQ(FList->grdMain()->RootNodeCount(), 3);
    EXPECT_EQ(Column(0), (std::vector<QString>{"30", "10", "20"}));
    EXPECT_EQ(Column(1), (std::vector<QString>{"Schraube", "Mutter", "Bolzen"}));
    EXPECT_EQ(FList->GetDatMain().IndexFieldNames(), "ID");
    // The node keeps only the key: a changed row shows its new text at the next paint.
    ASSERT_TRUE(FList->GetDatMain().FindKey(TVariant(10)));
    FList->GetDatMain().Edit();
    FList->GetDatMain().FieldByName("NAME").SetAsString("Mutter M8");
    FList->GetDatMain().Post();
    // After the dataset row is edited, the cell is read again and already shows the new name.
    EXPECT_EQ(Column(1)[1], "Mutter M8");
    EXPECT_EQ(FList->lblRecordCountInfo->text(), QString::fromUtf8("Anzahl Datensätze: 3"));
}

TEST_F(DataListTest, ColumnsTakeLabelsOnlyForCaptionsEqualToTheFieldNameAndTheFieldsAlignment)
{
    FList->ActionRefresh();
    TnuvVirtualTreeview* LGrid = FList->grdMain();
    struct TCase
    {
        int Column;
        QString Caption;
        Qt::Alignment Alignment;
    };
    // "preis" differs from "PREIS" in case only: a caption equal to the field name means exactly equal.
    const TCase Cases[] = {{0, "Nummer", Qt::AlignRight}, {1, "Artikel", Qt::AlignLeft}, {2, "PREIS", Qt::AlignRight}};
    for (const TCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Column);
        EXPECT_EQ(LGrid->Column(Case.Column).Text, Case.Caption);
        EXPECT_EQ(LGrid->Column(Case.Column).Alignment, Case.Alignment);
        EXPECT_NE(FList->grdMainData()->DataColumn(Case.Column).FDBField, nullptr);
    }
    EXPECT_EQ(FList->grdMainData()->DataColumn(0).GetDBFieldValue().IsNull(), false);
    // After the dataset is unbound, the column has no field: its value reads as null and its text
    // as empty.
    FList->grdMainData()->BindDataset(nullptr);
    EXPECT_EQ(FList->grdMainData()->DataColumn(0).FDBField, nullptr);
    EXPECT_TRUE(FList->grdMainData()->DataColumn(0).GetDBFieldValue().IsNull());
    EXPECT_EQ(FList->grdMainData()->DataColumn(0).GetDBFieldText(), "");
}

TEST_F(DataListTest, RefusedColumnIsNotAdded)
{
    FList->FRefuse = "NAME";
    FList->ActionRefresh();
    ASSERT_EQ(FList->grdMain()->ColumnCount(), 2);
    // With NAME refused, the PREIS column moves to position 1.
    EXPECT_EQ(FList->grdMainData()->DataColumn(1).FFieldName, "preis");
    // Floats appear with a comma as decimal separator and without trailing zeros, so 12 shows as
    // "12".
    EXPECT_EQ(Column(1), (std::vector<QString>{"1,5", "0,25", "12"}));
}

TEST_F(DataListTest, MissingFieldAndMissingKeyNameRaiseTheMessagesBeforeRowsAreShown)
{
    FList->FColumns.push_back({"GIBTS_NICHT", "X"});
    // A column naming a field that does not exist fails the refresh, and no rows appear.
    nuvtest::ExpectRaises<EnuvException>(
        [&] { FList->ActionRefresh(); }, "EnuvException",
        "TDataColumn.BindDBField(): das Feld \"GIBTS_NICHT\" ist in der Datenmenge nicht "
        "enthalten");
    EXPECT_EQ(FList->grdMain()->RootNodeCount(), 0);

    FList->FColumns.pop_back();
    // Without a key name the refresh raises before anything else.
    FList->SetPKName("");
    nuvtest::ExpectRaises<EnuvException>([&] { FList->ActionRefresh(); }, "EnuvException",
                                         "TTestDataList.InternalActionRefresh(): die Eigenschaft PKName ist nicht "
                                         "gesetzt, fortfahren nicht möglich");
}

TEST_F(DataListTest, MissingKeyFieldFailsTheDisplayAndStillResetsTheIndex)
{
    FList->SetPKName("NR");
    // NR is not a field of the table. The refresh fails with a database error, yet the index field
    // names end up empty and no nodes are shown.
    EXPECT_THROW(FList->ActionRefresh(), EDatabaseError);
    EXPECT_EQ(FList->GetDatMain().IndexFieldNames(), "");
    EXPECT_EQ(FList->grdMain()->RootNodeCount(), 0);
}

TEST_F(DataListTest, SetPKValueFocusesByKeyKeepsFocusForUnknownKeysAndClearsForNull)
{
    FList->ActionRefresh();
    FList->SetPKValue(TVariant(20));
    EXPECT_EQ(FList->GetPKValue().AsInteger(), 20);
    // The unknown key 99 leaves the focus on 20.
    FList->SetPKValue(TVariant(99));
    EXPECT_EQ(FList->GetPKValue().AsInteger(), 20);
    // A null key clears the focus, and GetPKValue then reads as null.
    FList->SetPKValue(TVariant::Null());
    EXPECT_EQ(FList->grdMain()->FocusedNode(), nullptr);
    EXPECT_TRUE(FList->GetPKValue().IsNull());
    // A refresh keeps the focused key.
    FList->SetPKValue(TVariant(10));
    // The key focused before the refresh is focused again afterwards.
    FList->ActionRefresh();
    EXPECT_EQ(FList->GetPKValue().AsInteger(), 10);
}

TEST_F(DataListTest, EmptyTableShowsTheEmptyListAndNoFocus)
{
    FList->FRows.clear();
    FList->ActionRefresh();
    EXPECT_EQ(FList->grdMain()->RootNodeCount(), 0);
    EXPECT_EQ(FList->grdMain()->FocusedNode(), nullptr);
    // With no rows, no node is focused and the grid shows its empty-list message.
    EXPECT_EQ(FList->grdMain()->EmptyListMessage, "Keine Daten geladen");
}

} // namespace
