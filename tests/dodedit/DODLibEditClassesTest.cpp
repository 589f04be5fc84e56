/*
 * Tests the edit classes: edit lists of tables, table fields, views, view fields and order-by or
 * group-by entries, together with their notification callbacks, Assign copies that carry object
 * IDs, and the non-owning reference lists built by AssignToDODTableFieldList and
 * AssignToDODViewFieldList. The fixture loads SmallDOD into a fresh FDOD for every test, and
 * Record lets a test capture that model's notifications in FCalls. Several tests mimic a dialog: a
 * working copy made by Assign, edited, then written back into the model by looking up its ID.
 * Deleting an object never cascades; instead, pointers in entries that refer to it are set to
 * null.
 */
#include "dodedit/DODLibEditClasses.h"

#include "DODLibEditTestSupport.h"
#include "dodedit/DODLibDataObjectDefinition.h"
#include "foundation/nuvException.h"
#include "testsupport/ExpectRaises.h"

#include <gtest/gtest.h>

#include <vector>

using namespace nuv;

namespace
{
using enum TDODObserverSenderOfEvent;
using enum TDODObserverTypeOfEvent;

// One recorded notification; the defaulted equality lets whole call sequences be compared in order
// with EXPECT_EQ.
struct TCall
{
    TDODObserverSenderOfEvent Sender;
    TDODObserverTypeOfEvent Event;
    std::int32_t ObjectID;
    bool operator==(const TCall&) const = default;
};

// The message expected whenever a view field's table field alias finds no table field, both on
// copying a view and on saving.
const std::string SViewFieldEMPName = "Init ViewField Attributes: Feld kann nicht erstellt werden, für den "
                                      "Tabellenfeld-Alias \"EMP_Name\" ist kein Tabellenfeld vorhanden";

class DODLibEditModelTest : public ::testing::Test
{
  protected:
    void SetUp() override { LoadText(FDOD, SmallDOD); }
    TDODLibEditView& View(int AIndex) { return FDOD.GetViews().GetItem(AIndex); }
    // The observer that records every notification of one sender kind and event, for every object.
    std::vector<TCall>& Record(TDODObserverSenderOfEvent ASender, TDODObserverTypeOfEvent AEvent)
    {
        // Every Record call appends to the same FCalls, so recording several sender/event pairs
        // interleaves them in arrival order. ID -1 covers any object.
        FDOD.RegisterObserver(ASender, AEvent, -1, TDODObserverEvent(this, &FCalls, [this](auto S, auto E, auto ID) {
                                  FCalls.push_back({S, E, ID});
                              }));
        return FCalls;
    }

    TDODLibDataObjectDefinition FDOD;
    std::vector<TCall> FCalls;
};
} // namespace

TEST(DODLibEditCommonListTest, AddAndDeleteNotifyWhileTheItemExistsAndCheckTheIndexFirst)
{
    TDODLibEditTableList List;
    std::vector<TCall> Calls;
    bool ExistedAtDelete = false;
    static const char Key = 0;
    // The callback checks, at delete time, whether the item is still in the list.
    List.SetOnNotifyObserver(TDODObserverEvent(&List, &Key, [&](auto S, auto E, auto ID) {
        Calls.push_back({S, E, ID});
        if (E == doeObjectDelete)
            ExistedAtDelete = List.GetItemByID(ID) != nullptr;
    }));
    auto First = std::make_unique<TDODLibEditTable>();
    TDODLibEditTable& FirstRef = *First;
    const std::int32_t FirstID = First->GetID();
    EXPECT_EQ(List.Add(std::move(First)), 0);
    // Creating a throwaway item draws one ID, so the next item created gets that ID plus one; this
    // relies on IDs being handed out consecutively.
    const std::int32_t SecondID = std::make_unique<TDODLibEditTable>()->GetID() + 1;
    EXPECT_EQ(List.Add(std::make_unique<TDODLibEditTable>()), 1);
    EXPECT_EQ(List.GetItem(1).GetID(), SecondID);
    // A table list reports its adds with sender dosViewField, carrying each item's own ID.
    EXPECT_EQ(Calls,
              (std::vector<TCall>{{dosViewField, doeObjectAdd, FirstID}, {dosViewField, doeObjectAdd, SecondID}}));

    // The item inherited the list's callback.
    Calls.clear();
    // Add handed the list's callback to the item, so the item's own notification reaches it with
    // the item's ID.
    FirstRef.NotifyObserver(dosTable, doeObjectUpdate);
    EXPECT_EQ(Calls, (std::vector<TCall>{{dosTable, doeObjectUpdate, FirstID}}));

    // With two items, -1 and 2 are both out of range: EListError is raised before any
    // notification, and nothing is removed.
    for (const int Bad : {-1, 2})
    {
        Calls.clear();
        EXPECT_THROW(List.Delete(Bad), EListError);
        EXPECT_TRUE(Calls.empty());
        EXPECT_EQ(List.GetCount(), 2);
    }
    List.Delete(0);
    // The delete notification is sent before the item leaves the list.
    EXPECT_TRUE(ExistedAtDelete);
    EXPECT_EQ(Calls, (std::vector<TCall>{{dosViewField, doeObjectDelete, FirstID}}));
    EXPECT_EQ(List.GetIndexByID(FirstID), -1);
    EXPECT_EQ(List.GetItemByID(FirstID), nullptr);
    EXPECT_EQ(List.GetIndexByID(SecondID), 0);

    Calls.clear();
    // Clear removes everything without sending deletes.
    List.Clear();
    EXPECT_EQ(List.GetCount(), 0);
    EXPECT_TRUE(Calls.empty());
}

TEST(DODLibEditCommonListTest, AListWithoutCallbackClearsTheCallbackOfItsItems)
{
    TDODLibEditViewFieldList SubList;
    auto Item = std::make_unique<TDODLibEditViewField>();
    int Calls = 0;
    static const char Key = 0;
    Item->SetOnNotifyObserver(TDODObserverEvent(&Calls, &Key, [&](auto, auto, auto) { ++Calls; }));
    TDODLibEditViewField& Ref = *Item;
    // Adding to a list that has no callback replaces the item's callback with an empty one, so the
    // earlier callback no longer fires.
    SubList.Add(std::move(Item));
    Ref.NotifyObserver(dosViewField, doeObjectUpdate);
    EXPECT_FALSE(Ref.GetOnNotifyObserver());
    EXPECT_EQ(Calls, 0);
}

TEST_F(DODLibEditModelTest, ANewViewFromTheViewDialogReachesTheWorkspaceExactlyOnce)
{
    std::vector<TCall>& Pages = Record(dosView, doeObjectAdd);
    // The view dialog's new mode: the working view keeps its fresh ID; a new view takes it, is added and
    // announced.
    TDODLibEditView Working;
    Working.SetName("Neu");
    TDODLibTableFieldRefList TblFields;
    // Binds the new view's fields to the model's own table fields.
    FDOD.GetTableFields().AssignToDODTableFieldList(TblFields);
    auto Created = std::make_unique<TDODLibEditView>();
    Created->Assign(Working, TblFields);
    FDOD.GetViews().Add(std::move(Created));
    // The list's own add is sent with sender dosViewField, so Pages, which records dosView adds,
    // sees only this explicit notification.
    FDOD.NotifyObservers(dosView, doeObjectAdd, Working.GetID());
    EXPECT_EQ(Pages, (std::vector<TCall>{{dosView, doeObjectAdd, Working.GetID()}}));
    // The new view is appended after the two loaded views and carries Working's ID.
    EXPECT_EQ(FDOD.GetViews().GetItem(2).GetID(), Working.GetID());
}

TEST_F(DODLibEditModelTest, DisplayAndWorkingCopiesCarryTheModelIDAndWriteBackAfterDeletionIsANoOp)
{
    TDODLibEditTableList& Tables = FDOD.GetTables();
    const TDODLibEditTable& Model = Tables.GetItem(1);
    TDODLibEditTable Display;
    Display.Assign(Model);
    TDODLibEditTable Working; // a dialog's working object, loaded by the row's key
    // The working copy is looked up through the display copy's ID, which Assign copied from the
    // model.
    Working.Assign(*Tables.GetItemByID(Display.GetID()));
    EXPECT_EQ(Display.GetID(), Model.GetID());
    EXPECT_EQ(Working.GetID(), Model.GetID());
    EXPECT_EQ(Working.GetData().GetJoinCondition(), "D.Nr = EMP.DeptNr");

    Working.GetData().SetAlias("DEP");
    // Write-back: finds the model object by ID and assigns the edited copy onto it.
    Tables.GetItemByID(Working.GetID())->Assign(Working);
    EXPECT_EQ(Tables.GetItem(1).GetData().GetAlias(), "DEP");

    const int FieldCount = FDOD.GetTableFields().GetCount();
    Tables.Delete(Tables.GetIndexByID(Working.GetID()));
    EXPECT_EQ(FDOD.GetTableFields().GetCount(), FieldCount); // no cascade to the table's fields
    Working.GetData().SetAlias("X");
    EXPECT_EQ(Tables.GetItemByID(Working.GetID()), nullptr); // the write-back finds nothing and writes nothing
    EXPECT_EQ(Tables.GetCount(), 1);
    EXPECT_EQ(Tables.GetItem(0).GetData().GetAlias(), "EMP");
}

TEST(DODLibEditTableFieldTest, ACopyCarriesTheEffectiveCaption)
{
    TDODLibEditTableField Model;
    Model.GetData().SetAlias("EMP_Name");
    TDODLibEditTableField Copy;
    Copy.Assign(Model);
    // With no caption set, the alias is stored as the effective caption; once a caption is set,
    // the caption is stored.
    EXPECT_EQ(Copy.GetData().GetStoredCaption(), "EMP_Name");
    Model.GetData().SetCaption("Name");
    Copy.Assign(Model);
    EXPECT_EQ(Copy.GetData().GetStoredCaption(), "Name");
}

TEST_F(DODLibEditModelTest, FindFieldByTableAliasMatchesColumnNamesNotAliases)
{
    struct TCase
    {
        const char* TableAlias;
        const char* FieldName;
        const char* ExpectedAlias; // nullptr: not found
    };
    const TCase Cases[] = {
        {"emp", "NAME", "EMP_Name"}, // column Name of table EMP, not the field whose alias is NAME
        {"EMP", "vorname", "NAME"},  // found by its column name
        {"EMP", "EMP_Nr", nullptr},  // an alias is no column name
        {"d", "Name", "DEP_Name"},   // the same column name in another table
        {"X", "Name", nullptr},      // unknown table alias
        {"EMP", "", nullptr},
    };
    // Table alias and column name are both matched ignoring case, as "emp", "d" and "vorname"
    // show; field aliases are not consulted.
    for (const TCase& Case : Cases)
    {
        SCOPED_TRACE(std::string(Case.TableAlias) + "." + Case.FieldName);
        const TDODLibEditTableField* Found =
            FDOD.GetTableFields().FindFieldByTableAlias(Case.TableAlias, Case.FieldName);
        if (!Case.ExpectedAlias)
            EXPECT_EQ(Found, nullptr);
        else
        {
            ASSERT_NE(Found, nullptr);
            EXPECT_EQ(Found->GetData().GetAlias(), Case.ExpectedAlias);
        }
    }
}

TEST_F(DODLibEditModelTest, AssignToDODTableFieldListAppendsTheModelsOwnElements)
{
    TDODLibEditTableField Other;
    Other.GetData().SetAlias("Vorher");
    {
        TDODLibTableFieldRefList List;
        // The list already holds one element, so the model's four table fields are appended behind
        // it, giving five.
        List.Append(Other);
        FDOD.GetTableFields().AssignToDODTableFieldList(List);
        ASSERT_EQ(List.GetCount(), 5);
        EXPECT_EQ(&List.GetList().GetItem(0), &Other.GetData());
        EXPECT_EQ(&List.GetList().GetItem(1), &FDOD.GetTableFields().GetItem(0).GetData());
        // The elements are the model's own data objects, not copies, and alias lookup ignores
        // case.
        EXPECT_EQ(List.GetList().GetByFieldAlias("dep_name"), &FDOD.GetTableFields().GetItem(3).GetData());
    }
    // The list handed its elements back unfreed.
    EXPECT_EQ(Other.GetData().GetAlias(), "Vorher");
    EXPECT_EQ(FDOD.GetTableFields().GetItem(3).GetData().GetAlias(), "DEP_Name");

    TDODLibViewFieldRefList ViewFields;
    View(0).GetFields().AssignToDODViewFieldList(ViewFields);
    // The view field reference list finds fields by name and hands out the model's own view field
    // data.
    EXPECT_EQ(ViewFields.GetList().GetFieldByName("EMP_Nr_Count"), &View(0).GetFields().GetItem(2).GetData());
}

TEST_F(DODLibEditModelTest, ViewCopiesKeepEntryIDsAndReloadingDrawsNewOnes)
{
    TDODLibTableFieldRefList TblFields;
    FDOD.GetTableFields().AssignToDODTableFieldList(TblFields);
    auto IDsOf = [](const TDODLibEditView& AView) {
        std::vector<std::int32_t> IDs{AView.GetID()};
        for (const auto& Entry : AView.GetFields())
            IDs.push_back(Entry->GetID());
        for (const auto& Entry : AView.GetOrderByFields())
            IDs.push_back(Entry->GetID());
        for (const auto& Entry : AView.GetGroupByFields())
            IDs.push_back(Entry->GetID());
        return IDs;
    };
    for (int I = 0; I < 2; ++I)
    {
        TDODLibEditView Copy;
        Copy.Assign(View(I), TblFields);
        // A copy carries the IDs of the view and of every field, order-by and group-by entry, but
        // its entries are new objects.
        EXPECT_EQ(IDsOf(Copy), IDsOf(View(I)));
        EXPECT_EQ(Copy.GetName(), View(I).GetName());
        EXPECT_NE(&Copy.GetFields().GetItem(0), &View(I).GetFields().GetItem(0));
    }
    TDODLibEditView Copy;
    Copy.Assign(View(0), TblFields);
    EXPECT_EQ(Copy.GetDescription(), "Alle");
    EXPECT_EQ(Copy.GetViewPKName(), "EMP_Nr");
    EXPECT_EQ(Copy.GetFields().GetItem(1).GetData().GetCaption(), "Name");
    EXPECT_EQ(Copy.GetOrderByFields().GetItem(0).GetData().GetDirection(), TnuvOrderByDirection::obdDescending);

    // Copying a view onto itself keeps its entries.
    View(0).Assign(View(0), TblFields);
    EXPECT_EQ(IDsOf(View(0)), IDsOf(Copy));

    const std::vector<std::int32_t> Before = IDsOf(View(0));
    // Emptied before the reload replaces the view and table field objects the list points to.
    TblFields.Clear();
    LoadText(FDOD, SmallDOD);
    const std::vector<std::int32_t> After = IDsOf(View(0));
    ASSERT_EQ(After.size(), Before.size());
    for (std::size_t I = 0; I < After.size(); ++I)
        EXPECT_GT(After[I], Before.back());
}

TEST_F(DODLibEditModelTest, CopyingIntoAViewOfTheDefinitionAnnouncesAnUpdateOfThatView)
{
    std::vector<TCall>& Calls = Record(dosView, doeObjectUpdate);
    TDODLibTableFieldRefList TblFields;
    FDOD.GetTableFields().AssignToDODTableFieldList(TblFields);
    TDODLibEditView Working;
    // The copy gets no callback, so Assign sends nothing.
    Working.Assign(View(1), TblFields); // a working copy has no callback
    EXPECT_TRUE(Calls.empty());
    Working.SetName("Abteilung");
    // Assigning into the list's own view sends one update with that view's ID, the same ID as
    // Working's.
    View(1).Assign(Working, TblFields);
    EXPECT_EQ(Calls, (std::vector<TCall>{{dosView, doeObjectUpdate, Working.GetID()}}));
    EXPECT_EQ(View(1).GetName(), "Abteilung");
}

TEST_F(DODLibEditModelTest, AViewFieldWhoseTableFieldWasDeletedIsUnlinkedAndCannotBeCopied)
{
    TDODLibEditTableFieldList& Fields = FDOD.GetTableFields();
    TDODLibEditViewField& NameField = View(0).GetFields().GetItem(1);
    ASSERT_EQ(NameField.GetData().GetTblField(), &Fields.GetItem(1).GetData());
    // Removes EMP_Name; the view field that used it stays in place with a null table field
    // pointer.
    Fields.Delete(1); // EMP_Name
    EXPECT_EQ(NameField.GetData().GetTblField(), nullptr);
    EXPECT_EQ(View(0).GetFields().GetCount(), 3); // no cascade

    TDODLibTableFieldRefList TblFields;
    Fields.AssignToDODTableFieldList(TblFields);
    TDODLibEditView Working;
    nuvtest::ExpectRaises([&] { Working.Assign(View(0), TblFields); }, "EnuvDataObjectDefinition", SViewFieldEMPName);
    // Assign stops at the failing entry, keeping the entries copied before it.
    EXPECT_EQ(Working.GetFields().GetCount(), 1); // the entries copied before the failing one stay
    nuvtest::ExpectRaises([&] { SaveText(FDOD); }, "EnuvDataObjectDefinition", SViewFieldEMPName);

    // A failing view field copy leaves the target as it was.
    TDODLibEditViewField Target;
    const std::int32_t TargetID = Target.GetID();
    // A view field copy that throws leaves the target's ID and alias untouched.
    EXPECT_THROW(Target.Assign(NameField, TblFields), EnuvDataObjectDefinition);
    EXPECT_EQ(Target.GetID(), TargetID);
    EXPECT_EQ(Target.GetData().GetTblFieldAlias(), "");

    // Deleting the table field under a count field does not stop its view from being copied.
    Fields.Delete(0);                   // EMP_Nr
    // TblFields, built after EMP_Name was deleted, held three elements and loses EMP_Nr right
    // away.
    EXPECT_EQ(TblFields.GetCount(), 2); // a deleted field's element leaves the non-owning lists at once
    TDODLibEditView Grouped;
    EXPECT_NO_THROW(Grouped.Assign(View(1), TblFields));

    // A table field with the alias again makes the view copyable and savable.
    auto Again = std::make_unique<TDODLibEditTableField>();
    Again->GetData().SetAlias("EMP_Name");
    Again->GetData().SetTblAlias("EMP");
    Again->GetData().SetName("Name");
    // Re-adding fields under the aliases EMP_Name and EMP_Nr lets view fields resolve them again.
    Fields.Add(std::move(Again));
    auto Nr = std::make_unique<TDODLibEditTableField>();
    Nr->GetData().SetAlias("EMP_Nr");
    Fields.Add(std::move(Nr));
    TDODLibTableFieldRefList Renewed;
    Fields.AssignToDODTableFieldList(Renewed);
    Working.Assign(View(0), Renewed);
    // After both deletions two table fields remain, so the re-added EMP_Name sits at index 2 and
    // the view field binds to it.
    EXPECT_EQ(Working.GetFields().GetItem(1).GetData().GetTblField(), &Fields.GetItem(2).GetData());
    EXPECT_NO_THROW(SaveText(FDOD));
}

TEST_F(DODLibEditModelTest, AnEntryLinkedToADeletedViewFieldIsUnlinked)
{
    TDODLibViewFieldRefList ViewFields;
    View(0).GetFields().AssignToDODViewFieldList(ViewFields);
    TDODLibEditViewOrderByField Sort;  // the order-by dialog's working entry
    TDODLibEditViewGroupByField Group; // the group-by dialog's working entry
    // Both working entries resolve alias EMP_Name to the view's second field through the reference
    // list.
    Sort.GetData().InitFieldAttributes("EMP_Name", ViewFields.GetList(), TnuvOrderByDirection::obdDescending);
    Group.GetData().InitFieldAttributes("EMP_Name", ViewFields.GetList());
    ASSERT_EQ(Sort.GetData().GetViewField(), &View(0).GetFields().GetItem(1).GetData());
    // The reference list is emptied before the view field it points to is deleted.
    ViewFields.Clear();
    View(0).GetFields().Delete(1);
    // Deleting the view field nulls the entries' pointer but keeps their alias and sort direction.
    EXPECT_EQ(Sort.GetData().GetViewField(), nullptr);
    EXPECT_EQ(Sort.GetData().GetTblFieldAlias(), "EMP_Name");
    EXPECT_EQ(Sort.GetData().GetDirection(), TnuvOrderByDirection::obdDescending);
    EXPECT_EQ(Group.GetData().GetViewField(), nullptr);
    EXPECT_EQ(Group.GetData().GetTblFieldAlias(), "EMP_Name");
}
