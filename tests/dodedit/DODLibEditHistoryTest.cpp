// Undo and redo of the editing model: each step is the definition's saved form, compared before and after.

#include "DODLibEditTestSupport.h"

#include <gtest/gtest.h>

namespace
{
using enum TDODObserverSenderOfEvent;
using enum TDODObserverTypeOfEvent;

/// Changes the caption of the table field AIndex and announces it, as a dialog does.
void SetCaption(TDODLibDataObjectDefinition& ADOD, int AIndex, const std::string& ACaption)
{
    // AIndex is a position in the table-field list, not an ID. The caption is changed on the data
    // first, and then the definition is notified with the field's ID, as a dialog would do. When
    // no step name is set, the tests expect the step that this update ends up in to be named
    // "Tabellenfeld ändern".
    TDODLibEditTableField& Field = ADOD.GetTableFields().GetItem(AIndex);
    Field.GetData().SetCaption(ACaption);
    ADOD.NotifyObservers(dosTableField, doeObjectUpdate, Field.GetID());
}
} // namespace

// Three steps are recorded: an unnamed caption change, a named view delete, and a named
// description change. All three are undone, one Undo too many is tried, two are redone, and then a
// new step is started while one redo is still pending.
TEST(DODLibEditHistoryTest, EachStepIsUndoneAndRedoneToTheSavedFormBeforeAndAfterIt)
{
    TDODLibDataObjectDefinition DOD;
    LoadText(DOD, SmallDOD);
    // Every check compares whole saved texts, so an equal string means the entire written
    // definition matches that state.
    const std::string Loaded = SaveText(DOD);
    EXPECT_FALSE(DOD.CanUndo());
    EXPECT_FALSE(DOD.CanRedo());

    SetCaption(DOD, 1, "Nachname");
    DOD.EndEditStep();
    const std::string AfterCaption = SaveText(DOD);
    // The name is set before the change and applies to the step that the next EndEditStep closes.
    DOD.SetEditStepName("View löschen");
    DOD.GetViews().Delete(1);
    DOD.EndEditStep();
    const std::string AfterDelete = SaveText(DOD);
    DOD.GetTables().GetItem(1).GetData().SetDescription("Abteilungen");
    DOD.NotifyObservers(dosTable, doeObjectUpdate, DOD.GetTables().GetItem(1).GetID());
    // The name is taken as given; the history does not check it against the change the step holds.
    DOD.SetEditStepName("Tabelle Dept löschen");
    DOD.EndEditStep();
    EXPECT_EQ(DOD.GetUndoStepName(), "Tabelle Dept löschen");

    DOD.Undo();
    EXPECT_EQ(SaveText(DOD), AfterDelete);
    EXPECT_EQ(DOD.GetUndoStepName(), "View löschen");
    EXPECT_EQ(DOD.GetRedoStepName(), "Tabelle Dept löschen");
    DOD.Undo();
    EXPECT_EQ(SaveText(DOD), AfterCaption);
    // Undoing the view delete brings both views back, and the main view name is unchanged.
    EXPECT_EQ(DOD.GetViews().GetCount(), 2);
    EXPECT_EQ(DOD.GetMainViewName(), "Main");
    EXPECT_EQ(DOD.GetUndoStepName(), "Tabellenfeld ändern");
    DOD.Undo();
    EXPECT_EQ(SaveText(DOD), Loaded);
    // The state equals the loaded one again, so the definition counts as unmodified.
    EXPECT_FALSE(DOD.GetModified()) << "back at the loaded state";
    EXPECT_FALSE(DOD.CanUndo());
    DOD.Undo(); // nothing left: no change
    EXPECT_EQ(SaveText(DOD), Loaded);

    DOD.Redo();
    EXPECT_EQ(SaveText(DOD), AfterCaption);
    // Redoing past the loaded state marks the definition modified again.
    EXPECT_TRUE(DOD.GetModified());
    DOD.Redo();
    EXPECT_EQ(SaveText(DOD), AfterDelete);

    // A new step drops what could be redone.
    SetCaption(DOD, 0, "Nr");
    // At this point the description step could still be redone; ending this new step drops it.
    DOD.EndEditStep();
    // The Undo below returns to AfterDelete, which shows that the new caption step was undone and
    // not the dropped one.
    EXPECT_FALSE(DOD.CanRedo());
    DOD.Undo();
    EXPECT_EQ(SaveText(DOD), AfterDelete);
}

// The state is saved to a file after one step. Then the test moves below, at and above that saved
// state and expects GetModified to track it. An announced update that puts back the current value
// must not form a step or clear the redo list.
TEST(DODLibEditHistoryTest, TheModifiedFlagFollowsTheSavedStateAndAChangeBackIsNoStep)
{
    const std::string FileName = ::testing::TempDir() + "history.dod";
    TDODLibDataObjectDefinition DOD;
    LoadText(DOD, SmallDOD);
    SetCaption(DOD, 0, "Nr");
    DOD.EndEditStep();
    // Saving to a file makes the current state the saved one, which clears the modified mark.
    DOD.SaveToDODFile(FileName);
    EXPECT_FALSE(DOD.GetModified());

    SetCaption(DOD, 0, "Nummer");
    // The mark is set as soon as the update is announced, before the step is ended.
    EXPECT_TRUE(DOD.GetModified());
    DOD.EndEditStep();
    EXPECT_TRUE(DOD.GetModified());
    DOD.Undo();
    EXPECT_FALSE(DOD.GetModified()) << "undone back to the saved state";
    // Undo leaves the file name as it is.
    EXPECT_EQ(DOD.GetDODFileName(), FileName);
    DOD.Undo();
    EXPECT_TRUE(DOD.GetModified()) << "before the saved state";
    DOD.Redo();
    EXPECT_FALSE(DOD.GetModified());

    // An announced update that changes nothing is no step and takes the mark back.
    SetCaption(DOD, 0, "Nr");
    EXPECT_TRUE(DOD.GetModified());
    DOD.EndEditStep();
    EXPECT_FALSE(DOD.GetModified());
    // The "Nummer" step is still there to redo, so the no-change update did not clear the redo
    // list.
    EXPECT_EQ(DOD.GetRedoStepName(), "Tabellenfeld ändern");
}

// GetTableFields().Delete removes only the field itself. The views still name EMP_Name in their
// fields and order-by, so the definition cannot be written at that point.
TEST(DODLibEditHistoryTest, AStepThatCannotBeWrittenYetIsUndoneToTheLastWrittenState)
{
    TDODLibDataObjectDefinition DOD;
    LoadText(DOD, SmallDOD);
    const std::string Loaded = SaveText(DOD);
    // Deleting a table field that views show leaves a definition that cannot be written.
    DOD.GetTableFields().Delete(1);
    DOD.EndEditStep();
    EXPECT_TRUE(DOD.GetModified());
    ASSERT_TRUE(DOD.CanUndo());
    // No step name was set here, and the test expects the general name.
    EXPECT_EQ(DOD.GetUndoStepName(), "Definition ändern");
    DOD.Undo();
    // Undo returns to the loaded state, which is the last state that could be written.
    EXPECT_EQ(SaveText(DOD), Loaded);
    EXPECT_FALSE(DOD.GetModified());
    // The unwritable step is expected not to become available for redo.
    EXPECT_FALSE(DOD.CanRedo());
}

TEST(DODLibEditHistoryTest, UndoPutsBackStatesWithoutNotifyingAndNewOrLoadStartAgain)
{
    TDODLibDataObjectDefinition DOD;
    int Notified = 0;
    int Key = 0;
    // The same address serves as both object and key. The registration counts table-add
    // notifications for every ID.
    DOD.RegisterObserver(dosTable, doeObjectAdd, -1,
                         TDODObserverEvent(&Key, &Key, [&Notified](auto, auto, auto) { ++Notified; }));
    LoadText(DOD, SmallDOD);
    DOD.DeleteTable(1);
    DOD.EndEditStep();
    // The count is reset after the delete and its step, so only notifications sent by Undo are
    // counted.
    Notified = 0;
    DOD.Undo();
    EXPECT_EQ(Notified, 0);
    // Undo brought the deleted table back, yet Notified stayed zero.
    EXPECT_EQ(DOD.GetTables().GetCount(), 2);
    DOD.Redo();
    EXPECT_TRUE(DOD.CanUndo());
    // New starts over, and both the undo list and the redo list are expected to be empty.
    DOD.New();
    EXPECT_FALSE(DOD.CanUndo());
    EXPECT_FALSE(DOD.CanRedo());
}
