// Renames and deletes of table fields and tables carried through the definition, checked by saving the
// definition and loading it again.

#include "DODLibEditTestSupport.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <vector>

namespace
{
// The table fields are searched linearly by alias. If none matches, runtime_error is thrown, so a
// wrong alias fails the test.
TDODLibEditTableField& FieldByAlias(TDODLibDataObjectDefinition& ADOD, const std::string& AAlias)
{
    for (const auto& Field : ADOD.GetTableFields())
        if (Field->GetData().GetAlias() == AAlias)
            return *Field;
    throw std::runtime_error("no table field " + AAlias);
}

// The field's own alias is set first. RenameTableFieldAlias then gets both the old and the new
// name to carry the rename through the rest of the definition.
void RenameField(TDODLibDataObjectDefinition& ADOD, const std::string& AOld, const std::string& ANew)
{
    FieldByAlias(ADOD, AOld).GetData().SetAlias(ANew);
    ADOD.RenameTableFieldAlias(AOld, ANew);
}

/// ADOD saved and loaded again.
std::unique_ptr<TDODLibDataObjectDefinition> Reloaded(const TDODLibDataObjectDefinition& ADOD)
{
    // A save-and-load round trip shows that renamed values are written to the text and read back,
    // not only held in memory.
    auto Result = std::make_unique<TDODLibDataObjectDefinition>();
    LoadText(*Result, SaveText(ADOD));
    return Result;
}

// Each view field becomes "table field alias/field name". For the count aggregate this looks like
// "EMP_ID/EMP_ID_Count".
std::vector<std::string> ViewFieldNames(const TDODLibEditView& AView)
{
    std::vector<std::string> Names;
    for (const auto& Field : AView.GetFields())
        Names.push_back(Field->GetData().GetTblFieldAlias() + "/" + Field->GetData().GetFieldName());
    return Names;
}
} // namespace

TEST(DODLibRenameTest, RenamedTableFieldAliasesReachViewFieldsClausesKeysAndTheMainKey)
{
    TDODLibDataObjectDefinition DOD;
    LoadText(DOD, SmallDOD);
    // Three renames reach the main key, the view key, view fields, order-by and group-by, and each
    // is checked after a reload.
    RenameField(DOD, "EMP_Nr", "EMP_ID");
    RenameField(DOD, "EMP_Name", "EMP_Nachname");
    RenameField(DOD, "DEP_Name", "DEP_Bez");

    const auto Loaded = Reloaded(DOD);
    EXPECT_EQ(Loaded->GetMainTablePKName(), "EMP_ID");
    const TDODLibEditView& Main = Loaded->GetViews().GetItem(0);
    EXPECT_EQ(Main.GetViewPKName(), "EMP_ID");
    EXPECT_EQ(ViewFieldNames(Main),
              (std::vector<std::string>{"EMP_ID/EMP_ID", "EMP_Nachname/EMP_Nachname", "EMP_ID/EMP_ID_Count"}));
    // A caption set on the view field itself survives the rename.
    EXPECT_EQ(Main.GetFields().GetItem(1).GetData().GetCaption(), "Name");
    ASSERT_EQ(Main.GetOrderByFields().GetCount(), 1);
    EXPECT_EQ(Main.GetOrderByFields().GetItem(0).GetData().GetTblFieldAlias(), "EMP_Nachname");
    EXPECT_EQ(Main.GetOrderByFields().GetItem(0).GetData().GetDirection(), TnuvOrderByDirection::obdDescending);
    const TDODLibEditView& Departments = Loaded->GetViews().GetItem(1);
    EXPECT_EQ(ViewFieldNames(Departments), (std::vector<std::string>{"DEP_Bez/DEP_Bez", "EMP_ID/EMP_ID_Count"}));
    ASSERT_EQ(Departments.GetGroupByFields().GetCount(), 1);
    EXPECT_EQ(Departments.GetGroupByFields().GetItem(0).GetData().GetTblFieldAlias(), "DEP_Bez");
}

TEST(DODLibRenameTest, ARenamedTableAliasReachesItsFieldsAndTheMainTable)
{
    TDODLibDataObjectDefinition DOD;
    LoadText(DOD, SmallDOD);
    // The table's data is changed first, and then RenameTableAlias is called with the old and the
    // new alias.
    DOD.GetTables().GetItem(0).GetData().SetAlias("E");
    DOD.RenameTableAlias("EMP", "E");

    const auto Loaded = Reloaded(DOD);
    EXPECT_EQ(Loaded->GetMainTableAlias(), "E");
    std::vector<std::string> TableAliases;
    for (const auto& Field : Loaded->GetTableFields())
        TableAliases.push_back(Field->GetData().GetTblAlias());
    // The three EMP fields now point to E, and DEP_Name keeps D.
    EXPECT_EQ(TableAliases, (std::vector<std::string>{"E", "E", "E", "D"}));
    EXPECT_EQ(Loaded->GetViews().GetItem(0).GetFields().GetItem(0).GetData().GetTblAlias(), "E");
}

TEST(DODLibRenameTest, WhatTheFileKeptAtOrInsideARenamedItemStaysWithIt)
{
    // NUV_EXTRAS_DOD is a path given by the build. The whole file is read as bytes into the text
    // that is loaded.
    std::ifstream File(NUV_EXTRAS_DOD, std::ios::binary);
    TDODLibDataObjectDefinition DOD;
    LoadText(DOD, {std::istreambuf_iterator<char>(File), std::istreambuf_iterator<char>()});
    DOD.GetTables().GetItem(1).GetData().SetAlias("OR");
    DOD.RenameTableAlias("O", "OR");
    RenameField(DOD, "KD_Name", "KD_Nachname");
    DOD.GetViews().GetItem(1).SetName("Städte");

    const std::string Text = SaveText(DOD);
    // The unknown element inside the table, the comment before the field and its unknown attribute, the
    // note before the view and the unknown attribute of its group-by item.
    const std::size_t Table = Text.find("Alias=\"OR\"");
    ASSERT_NE(Table, std::string::npos);
    // The first "<Hinweis" in the whole text must lie 7 characters past the match found after the
    // renamed table. Those 7 characters are the newline and six spaces, so the element stays
    // inside that table, just before its closing tag.
    EXPECT_EQ(Text.find("<Hinweis"),
              Text.find("\n      <Hinweis Text=\"Ort &quot;optional&quot;\" />\n    </Table>", Table) + 7)
        << Text;
    // The comment stays directly above the renamed field, and the field's Id attribute is written
    // before FieldAlias.
    EXPECT_NE(
        Text.find("<!-- der Name, wie er auf Rechnungen steht -->\n    <Field Id=\"7\" FieldAlias=\"KD_Nachname\""),
        std::string::npos);
    EXPECT_NE(Text.find("<Notiz>Orte ist <b>neu</b> seit 2025</Notiz>\n    <View Name=\"Städte\""), std::string::npos);
    // The group-by item keeps its extra attribute. The table alias rename leaves the field alias
    // ORT_Name as it is.
    EXPECT_NE(Text.find("<Field TblFieldAlias=\"ORT_Name\" Stufe=\"1\" />"), std::string::npos);
}

TEST(DODLibRenameTest, DeletingAUsedTableFieldDeletesItsViewFieldsAndTheirClauseEntries)
{
    TDODLibDataObjectDefinition DOD;
    LoadText(DOD, SmallDOD);
    // The higher index is deleted first. Deleting 1 first would move DEP_Name to index 2, and
    // index 3 would then point past the end.
    DOD.DeleteTableField(3); // DEP_Name: a field and the group-by of "Abteilungen"
    DOD.DeleteTableField(1); // EMP_Name: a field and the order-by of "Main"

    const auto Loaded = Reloaded(DOD);
    // Four fields minus two leaves two.
    EXPECT_EQ(Loaded->GetTableFields().GetCount(), 2);
    const TDODLibEditView& Main = Loaded->GetViews().GetItem(0);
    // The count field stays because it is based on EMP_Nr, which was not deleted.
    EXPECT_EQ(ViewFieldNames(Main), (std::vector<std::string>{"EMP_Nr/EMP_Nr", "EMP_Nr/EMP_Nr_Count"}));
    EXPECT_EQ(Main.GetOrderByFields().GetCount(), 0);
    const TDODLibEditView& Departments = Loaded->GetViews().GetItem(1);
    EXPECT_EQ(ViewFieldNames(Departments), (std::vector<std::string>{"EMP_Nr/EMP_Nr_Count"}));
    EXPECT_EQ(Departments.GetGroupByFields().GetCount(), 0);
}
