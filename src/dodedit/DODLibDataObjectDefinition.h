#pragma once

// The editable definition of the definition editor: the definition-wide settings, the edit lists of tables,
// table fields and views, the observer registry, and loading and saving through a temporary definition of
// the model, so that the .dod format and its checks are exactly the model's.

#include "dod/nuvDODCheck.h"
#include "dod/nuvDataObjectTypes.h"
#include "dodedit/DODLibEditClasses.h"
#include "dodedit/DODLibEditHistory.h"
#include "dodedit/DODLibObserver.h"

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <map>
#include <optional>
#include <string>

namespace nuv
{

class TDODLibDataObjectDefinition
{
  public:
    /// Empty lists whose callback is NotifyObservers; empty texts, MainViewID 0, value mode pkmCustom.
    /// Call New or a load before showing it.
    TDODLibDataObjectDefinition();
    TDODLibDataObjectDefinition(const TDODLibDataObjectDefinition&) = delete;
    TDODLibDataObjectDefinition& operator=(const TDODLibDataObjectDefinition&) = delete;

    /// Empties the file name and the settings (value mode pkmNone), then frees the views, table fields and
    /// tables, without notifications. MainViewID and the observers stay.
    void Clear();
    /// Clear, then one view "Main" described "Standardansicht" without fields, which becomes the main view.
    /// Not modified afterwards.
    void New();

    /// Loads the .dod file ADODFileName as LoadFromDODStream does; on success DODFileName := ADODFileName. A file
    /// that cannot be opened raises EOSError before anything changes; every error message names the file.
    void LoadFromDODFile(const std::string& ADODFileName);
    /// Clear, then reads the document in AStream with the model's reader and copies it into new edit
    /// objects (new IDs), sending the lists' add notifications; not modified afterwards. A reader error leaves
    /// the model empty with MainViewID unchanged. The main view is the (last) view named like the reader's
    /// active view.
    void LoadFromDODStream(std::istream& AStream);
    /// SaveToDODFile(DODFileName).
    void SaveToDODFile();
    /// Serialises the whole definition first (SaveToDODStream), then replaces ADODFileName atomically (a
    /// temporary file beside it, renamed over it); a failure leaves the previous file as it was. On success
    /// DODFileName := ADODFileName and the definition is no longer modified.
    void SaveToDODFile(const std::string& ADODFileName);
    /// Builds a temporary model definition from the edit objects and writes it with the model's writer.
    /// Raises the model's errors (a view field naming no table field, a group-by entry naming no view field
    /// whose alias names no table field). Changes nothing and sends nothing.
    void SaveToDODStream(std::ostream& AStream) const;
    /// Fills the empty model definition ATarget from the edit objects, as SaveToDODStream writes it: settings,
    /// tables, table fields and views, the main view active. Raises the model's errors as SaveToDODStream does.
    void AssignToDefinition(TnuvDataObjectDefinition& ATarget) const;
    /// The problems of the definition as it is now, as the checks without a database find them
    /// (CheckDefinition), naming the file last loaded or saved; while the definition cannot be written, the one
    /// problem that stops it. Changes nothing and sends nothing.
    std::vector<TDODFinding> CheckProblems() const;

    /// Ends the edit step in progress: every change announced since the last step, New, load or save becomes
    /// one undo step, named after its first change, unless it leaves the saved form as it was. The modified
    /// flag then tells whether the saved form differs from the last loaded or saved one. While the definition
    /// cannot be written (a view field naming no table field) the step stays in progress. Callers end a step
    /// after each dialog confirmation or delete.
    void EndEditStep();
    /// Names the edit step in progress, or the next one when none is in progress, for a step whose first
    /// change does not say what it is.
    void SetEditStepName(std::string AName);
    bool CanUndo() const noexcept;
    bool CanRedo() const noexcept;
    /// The name of the step Undo takes back ("Tabellenfeld ändern"); empty when there is none.
    std::string GetUndoStepName() const;
    /// The name of the step Redo makes again; empty when there is none.
    std::string GetRedoStepName() const;
    /// Ends the step in progress, then puts back the definition as it was before the last step: every edit
    /// object is new (new IDs), no observer is notified; DODFileName stays. Nothing when there is no step.
    void Undo();
    /// Makes the last undone step again, like Undo; nothing when there is none.
    void Redo();
    /// Called after a change was announced (not while Undo or Redo put a state back); may be empty.
    std::function<void()> OnChange;
    /// Called after the undo history changed: a step ended, was undone or redone, or the history restarted.
    std::function<void()> OnHistoryChanged;

    /// Carries a table field's new alias to what refers to the old one (ignoring ASCII case): the view fields
    /// that show it (a field name made of alias and aggregate suffix follows), the order-by and group-by
    /// entries and view keys naming such a view field, and the main table's key. Call it after the table field
    /// got ANewAlias; each changed view is announced.
    void RenameTableFieldAlias(const std::string& AOldAlias, const std::string& ANewAlias);
    /// Carries a table's new alias to its table fields and to the main table alias; announced as one update of
    /// the table fields and of each view. Call it after the table got ANewAlias.
    void RenameTableAlias(const std::string& AOldAlias, const std::string& ANewAlias);
    /// Deletes the table field at AIndex together with the view fields that show it and the order-by and
    /// group-by entries naming those, so that the definition stays writable.
    void DeleteTableField(int AIndex);
    /// Deletes the table at AIndex together with its table fields, as DeleteTableField does each: table
    /// fields of an alias no table has would make the file unreadable.
    void DeleteTable(int AIndex);

    /// The name of the first view whose ID is MainViewID; empty when none is.
    std::string GetMainViewName() const;

    /// Registers ANotifyProc for the sender kind, the event and the object AObjectID (negative: every
    /// object). Registering the same combination twice gives two calls per event.
    void RegisterObserver(TDODObserverSenderOfEvent ASender, TDODObserverTypeOfEvent AEvent, std::int32_t AObjectID,
                          TDODObserverEvent ANotifyProc);
    /// Removes every registration of this callback (same object, same method); other objects' stay.
    void UnRegisterObserver(const TDODObserverEvent& ANotifyProc);
    /// Removes every registration with exactly this sender kind, event and object ID.
    void UnRegisterObserver(TDODObserverSenderOfEvent ASender, TDODObserverTypeOfEvent AEvent, std::int32_t AObjectID);
    /// Delivers a notification, synchronously and in registration order, to every registration of the
    /// sender kind and event whose object ID equals AObjectID, or when either ID is negative. The callback
    /// of the three lists and their items. Every notification but the begin of a batch marks the definition
    /// modified first.
    void NotifyObservers(TDODObserverSenderOfEvent ASender, TDODObserverTypeOfEvent AEvent, std::int32_t AObjectID);

    /// True when a change was announced since the last New, successful load or successful save to a file.
    bool GetModified() const noexcept { return FModified; }
    /// Sets the flag; OnModifiedChanged runs when the value changes.
    void SetModified(bool AValue);
    /// Called after the modified flag changed; may be empty.
    std::function<void()> OnModifiedChanged;

    /// The file last loaded or saved by this class; informational.
    const std::string& GetDODFileName() const noexcept { return FDODFileName; }
    void SetDODFileName(std::string AValue) { FDODFileName = std::move(AValue); }
    const std::string& GetMainTableAlias() const noexcept { return FMainTableAlias; }
    void SetMainTableAlias(std::string AValue) { FMainTableAlias = std::move(AValue); }
    /// The table field alias of the main table's primary key.
    const std::string& GetMainTablePKName() const noexcept { return FMainTablePKName; }
    void SetMainTablePKName(std::string AValue) { FMainTablePKName = std::move(AValue); }
    TnuvDOPKValueMode GetMainTableKKValueMode() const noexcept { return FMainTableKKValueMode; }
    void SetMainTableKKValueMode(TnuvDOPKValueMode AValue) noexcept { FMainTableKKValueMode = AValue; }
    const std::string& GetMainTablePKSequenceName() const noexcept { return FMainTablePKSequenceName; }
    void SetMainTablePKSequenceName(std::string AValue) { FMainTablePKSequenceName = std::move(AValue); }
    /// The ID of the main view among Views; may name no view (after the main view was deleted).
    std::int32_t GetMainViewID() const noexcept { return FMainViewID; }
    void SetMainViewID(std::int32_t AValue) noexcept { FMainViewID = AValue; }

    TDODLibEditTableList& GetTables() noexcept { return FTables; }
    const TDODLibEditTableList& GetTables() const noexcept { return FTables; }
    /// All table fields of all tables; each names its table by the table alias.
    TDODLibEditTableFieldList& GetTableFields() noexcept { return FTableFields; }
    const TDODLibEditTableFieldList& GetTableFields() const noexcept { return FTableFields; }
    TDODLibEditViewList& GetViews() noexcept { return FViews; }
    const TDODLibEditViewList& GetViews() const noexcept { return FViews; }
    const TDODObserverList& GetObservers() const noexcept { return FObservers; }

  private:
    /// Clear, then AReadDefinition fills a temporary model definition, which is copied into edit objects.
    void LoadFromReader(const std::function<void(TnuvDataObjectDefinition& ADefinition)>& AReadDefinition);
    void CopyFromDefinition(const TnuvDataObjectDefinition& ASource);
    /// The key of each table's, table field's and view's element by ID, as it is written now.
    std::map<std::int32_t, std::string> FileItemKeys() const;
    /// FFileExtras with what belongs to renamed items moved to their new keys.
    TnuvDODefFileExtras FileExtrasToSave() const;
    /// The saved form; none when the definition cannot be written as it is.
    std::optional<std::string> SavedForm() const;
    /// The current saved form is the only state of the history and the saved one.
    void ResetHistory();
    /// Replaces the content by the saved form AState without notifications; DODFileName stays. A reader
    /// error propagates with nothing changed.
    void RestoreState(const std::string& AState);
    void SendHistoryChanged() const;

    std::string FDODFileName;
    std::string FMainTableAlias;
    std::string FMainTablePKName;
    TnuvDOPKValueMode FMainTableKKValueMode = TnuvDOPKValueMode::pkmCustom;
    std::string FMainTablePKSequenceName;
    TnuvDODefFileExtras FFileExtras; // written back in their places on save
    /// The key of each table's, table field's and view's element by ID, as loaded: what the file kept at or
    /// inside the element of an item renamed since moves with it on save.
    std::map<std::int32_t, std::string> FFileItemKeys;
    std::int32_t FMainViewID = 0;
    bool FModified = false;
    TDODLibEditHistory FHistory;
    bool FStepPending = false;
    std::string FPendingStepName;
    bool FRestoring = false;
    // Declared so that destruction frees the observers, views, table fields and tables, in this order.
    TDODLibEditTableList FTables;
    TDODLibEditTableFieldList FTableFields;
    TDODLibEditViewList FViews;
    TDODObserverList FObservers;
};

} // namespace nuv
