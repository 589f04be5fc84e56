/*
 * Keeps a data object definition as editable lists of tables, table fields and views, and reads
 * and writes it through the model's TnuvDataObjectDefinition. Loading fills a fresh definition and
 * copies it into the lists. Saving builds a fresh definition from the lists and writes it. Each
 * change a list reports reaches NotifyObservers, which marks the definition modified and opens an
 * edit step. EndEditStep then records the whole written text as one history state, and Undo and
 * Redo rebuild the lists from such a state. Renames and deletes of aliases are carried into the
 * views, their clauses and the main table's key.
 */
#include "dodedit/DODLibDataObjectDefinition.h"
#include "foundation/nuvString.h"

#include "dod/nuvDODFileExtras.h"
#include "dod/nuvDODMessages.h"
#include "dod/nuvDataObjectDefinition.h"
#include "dodedit/DODLibEditMessages.h"
#include "foundation/nuvException.h"
#include "foundation/nuvFileUtil.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string_view>
#include <utility>
#include <vector>

namespace nuv
{

namespace
{
// The class name the model's reader quotes in its messages while the editor loads a document.
constexpr const char* DODEditLoadClassName = "Generic-DOD";
} // namespace

TDODLibDataObjectDefinition::TDODLibDataObjectDefinition()
{
    // All three lists report to NotifyObservers, so any edit made directly in a list opens an edit
    // step and reaches the registered observers.
    const auto Callback = TDODObserverEvent::Bind<&TDODLibDataObjectDefinition::NotifyObservers>(this);
    FTables.SetOnNotifyObserver(Callback);
    FTableFields.SetOnNotifyObserver(Callback);
    FViews.SetOnNotifyObserver(Callback);
}

// FMainViewID, FModified and the history are left alone; New, LoadFromReader and RestoreState set
// them after clearing.
void TDODLibDataObjectDefinition::Clear()
{
    FDODFileName.clear();
    FMainTableAlias.clear();
    FMainTablePKName.clear();
    FMainTableKKValueMode = TnuvDOPKValueMode::pkmNone;
    FMainTablePKSequenceName.clear();
    FFileExtras = {};
    FFileItemKeys.clear();
    FViews.Clear();
    FTableFields.Clear();
    FTables.Clear();
}

// Whatever the clearing and the added view report is dropped again: SetModified(false) and
// ResetHistory make this fresh definition the saved baseline, with no pending step.
void TDODLibDataObjectDefinition::New()
{
    Clear();
    auto View = std::make_unique<TDODLibEditView>();
    View->SetName("Main");
    View->SetDescription("Standardansicht");
    const std::int32_t ID = View->GetID();
    FViews.Add(std::move(View));
    FMainViewID = ID;
    SetModified(false);
    ResetHistory();
}

// ---------------------------------------------------------------------------------------------------------
// Loading

void TDODLibDataObjectDefinition::LoadFromDODFile(const std::string& ADODFileName)
{
    // A folder opens like a file here and would only fail while reading, after the model was cleared.
    std::error_code Error;
    // The error_code overload does not throw; when the check itself fails it returns false, and
    // the open below reports the problem.
    if (std::filesystem::is_directory(ADODFileName, Error))
        throw EOSError(nuvFormat(SDODEditFileOpenFailed, {ADODFileName, std::strerror(EISDIR)}));
    // The file is opened only to test it and is closed at once, so a file that cannot be opened
    // fails here, before Clear, and the current model stays intact.
    std::ifstream File(ADODFileName, std::ios::binary);
    if (!File)
        throw EOSError(nuvFormat(SDODEditFileOpenFailed, {ADODFileName, std::strerror(errno)}));
    File.close();
    try
    {
        // The reader opens the file itself, so that the XML layer's messages name the file.
        LoadFromReader([&ADODFileName](TnuvDataObjectDefinition& ADefinition) {
            ADefinition.InitDefinition(DODEditLoadClassName, ADODFileName);
        });
    }
    catch (const std::exception& E)
    {
        // The definition reader names the data object class; the user needs to know which file failed.
        if (std::string_view(E.what()).find(ADODFileName) != std::string_view::npos)
            throw;
        // The original exception is kept as the nested cause of the wrapped one.
        throw EnuvException(this, nuvFormat(SDODEditFileLoadFailed, {ADODFileName, E.what()}),
                            std::current_exception());
    }
    // Set only on success. A failed read has already cleared the model, and that includes the file
    // name.
    FDODFileName = ADODFileName;
}

void TDODLibDataObjectDefinition::LoadFromDODStream(std::istream& AStream)
{
    LoadFromReader([&AStream](TnuvDataObjectDefinition& ADefinition) {
        ADefinition.InitDefinition(DODEditLoadClassName, AStream);
    });
}

// Clear runs before reading, so a reader that throws leaves an empty model. FMainViewID is reset
// to -1 and stays there unless CopyFromDefinition finds the active view among the copied ones.
void TDODLibDataObjectDefinition::LoadFromReader(
    const std::function<void(TnuvDataObjectDefinition& ADefinition)>& AReadDefinition)
{
    Clear();
    TnuvDataObjectDefinition Loaded;
    AReadDefinition(Loaded);
    FMainViewID = -1;
    CopyFromDefinition(Loaded);
    SetModified(false);
    ResetHistory();
}

// Tables and table fields are copied before the views, because Assign resolves view fields against
// TblFieldList, which is built from the table fields already copied.
void TDODLibDataObjectDefinition::CopyFromDefinition(const TnuvDataObjectDefinition& ASource)
{
    FMainTableAlias = ASource.GetMainTableAlias();
    FMainTablePKName = ASource.GetMainTablePKName();
    FMainTableKKValueMode = ASource.GetMainTablePKValueMode();
    FMainTablePKSequenceName = ASource.GetMainTablePKSequenceName();
    FFileExtras = ASource.GetFileExtras();
    for (const auto& Table : ASource.GetTableList())
    {
        auto Edit = std::make_unique<TDODLibEditTable>();
        Edit->GetData().Assign(*Table);
        FTables.Add(std::move(Edit));
    }
    for (const auto& Field : ASource.GetFieldList())
    {
        auto Edit = std::make_unique<TDODLibEditTableField>();
        Edit->GetData().Assign(*Field);
        FTableFields.Add(std::move(Edit));
    }
    TDODLibTableFieldRefList TblFieldList;
    FTableFields.AssignToDODTableFieldList(TblFieldList);
    const TnuvDODefView* MainView = ASource.GetActiveView();
    for (const auto& View : ASource.GetViewList())
    {
        auto Edit = std::make_unique<TDODLibEditView>();
        Edit->Assign(*View, TblFieldList);
        const std::int32_t ID = Edit->GetID();
        // The main view is matched by name, ignoring letter case. If several views match, the last
        // one copied wins.
        const bool IsMain = MainView && SameText(Edit->GetName(), MainView->GetName());
        FViews.Add(std::move(Edit));
        if (IsMain)
            FMainViewID = ID;
    }
    // Recorded after every item has its ID, as the baseline FileExtrasToSave compares against.
    FFileItemKeys = FileItemKeys();
}

// Maps each item's ID to the key its element has in the file, built from the table or field alias
// or the view name. emplace keeps the first key when an ID comes up twice.
std::map<std::int32_t, std::string> TDODLibDataObjectDefinition::FileItemKeys() const
{
    // The element names of the file format.
    std::map<std::int32_t, std::string> Result;
    for (const auto& Table : FTables)
        Result.emplace(Table->GetID(), DODFileChildKey("Tables", "Table", Table->GetData().GetAlias()));
    for (const auto& Field : FTableFields)
        Result.emplace(Field->GetID(), DODFileChildKey("Fields", "Field", Field->GetData().GetAlias()));
    for (const auto& View : FViews)
        Result.emplace(View->GetID(), DODFileChildKey("Views", "View", View->GetName()));
    return Result;
}

// ---------------------------------------------------------------------------------------------------------
// Saving

TnuvDODefFileExtras TDODLibDataObjectDefinition::FileExtrasToSave() const
{
    // Each item whose key has changed since loading gives a rename from its loaded key to its
    // current one; for example, a table loaded as alias A and now called B. Items added since
    // loading have no loaded key, and deleted items have no current key, so neither gives a
    // rename.
    std::map<std::string, std::string> Renames;
    for (const auto& [ID, Key] : FileItemKeys())
        if (const auto Loaded = FFileItemKeys.find(ID); Loaded != FFileItemKeys.end() && Loaded->second != Key)
            Renames.emplace(Loaded->second, Key);
    TnuvDODefFileExtras Result = FFileExtras;
    RenameFileExtrasItems(Result, Renames);
    return Result;
}

void TDODLibDataObjectDefinition::SaveToDODFile()
{
    // Writes to the name last loaded from or saved to.
    SaveToDODFile(FDODFileName);
}

void TDODLibDataObjectDefinition::SaveToDODFile(const std::string& ADODFileName)
{
    // The pending step is recorded first, so the state MarkSaved marks as saved is the one being
    // written.
    EndEditStep();
    std::ostringstream Stream;
    SaveToDODStream(Stream);
    SaveTextFileAtomically(ADODFileName, Stream.view());
    FDODFileName = ADODFileName;
    // An empty history means the definition could not be written when it was loaded or reset. The
    // text just written then becomes its base.
    if (FHistory.IsEmpty())
        FHistory.Reset(std::move(Stream).str());
    else
        FHistory.MarkSaved();
    SetModified(false);
}

void TDODLibDataObjectDefinition::SaveToDODStream(std::ostream& AStream) const
{
    TnuvDataObjectDefinition Target;
    AssignToDefinition(Target);
    Target.SaveToStream(AStream);
}

// Tables go in before fields, because each field is linked to its table by alias. Each view is
// added and then filled through AssignToActiveView.
void TDODLibDataObjectDefinition::AssignToDefinition(TnuvDataObjectDefinition& ATarget) const
{
    ATarget.SetMainTableAlias(FMainTableAlias);
    ATarget.SetMainTablePKName(FMainTablePKName);
    ATarget.SetMainTablePKValueMode(FMainTableKKValueMode);
    ATarget.SetMainTablePKSequenceName(FMainTablePKSequenceName);
    ATarget.SetMainViewName(GetMainViewName());
    ATarget.SetFileExtras(FileExtrasToSave());
    for (const auto& Table : FTables)
        ATarget.GetTable(ATarget.AddTable()).Assign(Table->GetData());
    for (const auto& Field : FTableFields)
    {
        TnuvDODefTableField& Target = ATarget.GetField(ATarget.AddField());
        Target.Assign(Field->GetData());
        Target.SetTable(ATarget.GetTableList().GetByAlias(Target.GetTblAlias())); // as loading links it
    }
    for (const auto& View : FViews)
    {
        ATarget.AddView(View->GetName(), true);
        View->AssignToActiveView(ATarget);
    }
    const std::string MainView = GetMainViewName();
    // With no main view, the name is empty. When no view carries the name, the active view is left
    // as the adds left it.
    if (ATarget.GetViewByName(MainView))
        ATarget.SelectActiveView(MainView);
}

// A definition that cannot be built gives a single load-failure finding instead of raising. Only
// Exception is turned into a finding.
std::vector<TDODFinding> TDODLibDataObjectDefinition::CheckProblems() const
{
    TnuvDataObjectDefinition Definition;
    try
    {
        AssignToDefinition(Definition);
    }
    catch (const Exception& E)
    {
        return {LoadFailureFinding(FDODFileName, E.what())};
    }
    return CheckDefinition(Definition, FDODFileName);
}

// The complete file text. It serves as a history state and is compared by the history;
// std::nullopt means the lists could not be turned into a definition or written.
std::optional<std::string> TDODLibDataObjectDefinition::SavedForm() const
{
    try
    {
        std::ostringstream Stream;
        SaveToDODStream(Stream);
        return std::move(Stream).str();
    }
    catch (const Exception&)
    {
        return std::nullopt;
    }
}

// ---------------------------------------------------------------------------------------------------------
// Renames and deletes carried through the definition

namespace
{
/// Renames the order-by and group-by entries and the key of AView that name the view field AOldName.
void RenameViewFieldReferences(TDODLibEditView& AView, const std::string& AOldName, const std::string& ANewName)
{
    // The view field list is rebuilt first, so InitFieldAttributes resolves the new name among the
    // view's current fields. Order-by entries keep their direction.
    TDODLibViewFieldRefList ViewFields;
    AView.GetFields().AssignToDODViewFieldList(ViewFields);
    for (const auto& Entry : AView.GetOrderByFields())
        if (SameText(Entry->GetData().GetTblFieldAlias(), AOldName))
            Entry->GetData().InitFieldAttributes(ANewName, ViewFields.GetList(), Entry->GetData().GetDirection());
    for (const auto& Entry : AView.GetGroupByFields())
        if (SameText(Entry->GetData().GetTblFieldAlias(), AOldName))
            Entry->GetData().InitFieldAttributes(ANewName, ViewFields.GetList());
    if (SameText(AView.GetViewPKName(), AOldName))
        AView.SetViewPKName(ANewName);
}

/// Deletes the entries of AClauses naming one of ANames.
template <class TList> void DeleteClauseEntries(TList& AClauses, const std::vector<std::string>& ANames)
{
    // Walks backward, so deleting an entry does not shift the indexes still to be visited.
    for (int Index = AClauses.GetCount() - 1; Index >= 0; --Index)
    {
        const std::string& Name = AClauses.GetItem(Index).GetData().GetTblFieldAlias();
        if (std::any_of(ANames.begin(), ANames.end(), [&Name](const std::string& A) { return SameText(A, Name); }))
            AClauses.Delete(Index);
    }
}
} // namespace

void TDODLibDataObjectDefinition::RenameTableFieldAlias(const std::string& AOldAlias, const std::string& ANewAlias)
{
    // Only an identical text returns early, so a change in letter case alone is still carried
    // through. The comparisons below ignore case.
    if (AOldAlias == ANewAlias)
        return;
    if (SameText(FMainTablePKName, AOldAlias))
        FMainTablePKName = ANewAlias;
    TDODLibTableFieldRefList TblFields;
    FTableFields.AssignToDODTableFieldList(TblFields);
    for (const auto& View : FViews)
    {
        bool Changed = false;
        for (const auto& Field : View->GetFields())
        {
            TnuvDODefViewField& Data = Field->GetData();
            if (!SameText(Data.GetTblFieldAlias(), AOldAlias))
                continue;
            const std::string OldName = Data.GetFieldName();
            // A field name equal to the old alias plus its aggregate's suffix counts as generated.
            // It takes the newly generated name, and the clauses and key follow it. Any other name
            // is a custom one and is restored after InitFieldAttributes has rebuilt it.
            const bool NameFromAlias =
                SameText(OldName, AOldAlias + std::string(DODefAggFuncFieldSuffix(Data.GetAggFunc())));
            Data.InitFieldAttributes(ANewAlias, Data.GetAggFunc(), TblFields.GetList());
            if (NameFromAlias)
                RenameViewFieldReferences(*View, OldName, Data.GetFieldName());
            else
                Data.SetFieldName(OldName);
            Changed = true;
        }
        // One update per view, however many of its fields changed.
        if (Changed)
            NotifyObservers(TDODObserverSenderOfEvent::dosView, TDODObserverTypeOfEvent::doeObjectUpdate,
                            View->GetID());
    }
}

void TDODLibDataObjectDefinition::RenameTableAlias(const std::string& AOldAlias, const std::string& ANewAlias)
{
    if (AOldAlias == ANewAlias)
        return;
    using enum TDODObserverTypeOfEvent;
    if (SameText(FMainTableAlias, AOldAlias))
        FMainTableAlias = ANewAlias;
    // The field changes are wrapped in a batch. The begin event opens no step; the end event marks
    // the definition modified and opens a step, even when no field matched.
    NotifyObservers(TDODObserverSenderOfEvent::dosTableField, doeBeginBatchUpdate, -1);
    for (const auto& Field : FTableFields)
        if (SameText(Field->GetData().GetTblAlias(), AOldAlias))
            Field->GetData().SetTblAlias(ANewAlias);
    NotifyObservers(TDODObserverSenderOfEvent::dosTableField, doeEndBatchUpdate, -1);
    // The view fields show the table alias of their table fields.
    for (const auto& View : FViews)
        NotifyObservers(TDODObserverSenderOfEvent::dosView, doeObjectUpdate, View->GetID());
}

void TDODLibDataObjectDefinition::DeleteTableField(int AIndex)
{
    // Copied by value, because the item is deleted at the end.
    const std::string Alias = FTableFields.GetItem(AIndex).GetData().GetAlias();
    for (const auto& View : FViews)
    {
        auto& Fields = View->GetFields();
        std::vector<std::string> Names;
        // View fields are removed backward. Their names are collected first, because order-by and
        // group-by entries refer to view field names, not to the table field alias.
        for (int Index = Fields.GetCount() - 1; Index >= 0; --Index)
            if (SameText(Fields.GetItem(Index).GetData().GetTblFieldAlias(), Alias))
            {
                Names.push_back(Fields.GetItem(Index).GetData().GetFieldName());
                Fields.Delete(Index);
            }
        if (Names.empty())
            continue;
        DeleteClauseEntries(View->GetOrderByFields(), Names);
        DeleteClauseEntries(View->GetGroupByFields(), Names);
        NotifyObservers(TDODObserverSenderOfEvent::dosView, TDODObserverTypeOfEvent::doeObjectUpdate, View->GetID());
    }
    // The table field goes last, after no view refers to it any more.
    FTableFields.Delete(AIndex);
}

void TDODLibDataObjectDefinition::DeleteTable(int AIndex)
{
    const std::string Alias = FTables.GetItem(AIndex).GetData().GetAlias();
    // Goes through DeleteTableField, so the views are cleaned too. It walks backward because each
    // deletion shifts the later indexes.
    for (int Index = FTableFields.GetCount() - 1; Index >= 0; --Index)
        if (SameText(FTableFields.GetItem(Index).GetData().GetTblAlias(), Alias))
            DeleteTableField(Index);
    FTables.Delete(AIndex);
}

// ---------------------------------------------------------------------------------------------------------
// Undo and redo

namespace
{
const char* ObjectKindName(TDODObserverSenderOfEvent ASender) noexcept
{
    switch (ASender)
    {
    case TDODObserverSenderOfEvent::dosDOD:
        return SDODEditObjectDOD;
    case TDODObserverSenderOfEvent::dosTable:
        return SDODEditObjectTable;
    case TDODObserverSenderOfEvent::dosTableField:
        return SDODEditObjectTableField;
    case TDODObserverSenderOfEvent::dosView:
        return SDODEditObjectView;
    case TDODObserverSenderOfEvent::dosViewField:
        return SDODEditObjectViewField;
    }
    // Reached only for a value outside the enumeration.
    return SDODEditObjectDOD;
}

const char* StepPattern(TDODObserverTypeOfEvent AEvent) noexcept
{
    switch (AEvent)
    {
    case TDODObserverTypeOfEvent::doeObjectAdd:
        return SDODEditStepAdd;
    case TDODObserverTypeOfEvent::doeObjectDelete:
        return SDODEditStepDelete;
    case TDODObserverTypeOfEvent::doeBeginBatchUpdate:
    case TDODObserverTypeOfEvent::doeEndBatchUpdate:
    case TDODObserverTypeOfEvent::doeObjectUpdate:
        return SDODEditStepUpdate;
    }
    return SDODEditStepUpdate;
}
/// The name of a step nobody named, from its first change. The edit lists report every add and delete as
/// a view field's, so those say only that the definition changed.
std::string StepName(TDODObserverSenderOfEvent ASender, TDODObserverTypeOfEvent AEvent)
{
    if (ASender == DODEditListSenderOfEvent && AEvent != TDODObserverTypeOfEvent::doeObjectUpdate)
        return nuvFormat(SDODEditStepUpdate, {SDODEditObjectDOD});
    return nuvFormat(StepPattern(AEvent), {ObjectKindName(ASender)});
}
} // namespace

void TDODLibDataObjectDefinition::ResetHistory()
{
    // Any pending step is dropped. The history restarts from the current written text, or becomes
    // empty when the definition cannot be written, and then nothing can be undone.
    FStepPending = false;
    FPendingStepName.clear();
    if (std::optional<std::string> State = SavedForm())
        FHistory.Reset(std::move(*State));
    else
        FHistory = TDODLibEditHistory();
    SendHistoryChanged();
}

void TDODLibDataObjectDefinition::SendHistoryChanged() const
{
    if (OnHistoryChanged)
        OnHistoryChanged();
}

void TDODLibDataObjectDefinition::EndEditStep()
{
    // A name given for a step that has not begun yet stays for its first change.
    if (!FStepPending)
        return;
    // A step whose state cannot be written stays pending, with its name, so the next call tries
    // again.
    std::optional<std::string> State = SavedForm();
    if (!State)
        return;
    FStepPending = false;
    // The name is moved out, leaving it empty for the next step. SendHistoryChanged runs only when
    // Add reports that it added the state.
    const bool Added = FHistory.Add(std::exchange(FPendingStepName, std::string()), std::move(*State));
    // Without a history (a definition that could not be written when it was loaded) nothing tells saved.
    SetModified(FHistory.IsEmpty() || FHistory.IsModified());
    if (Added)
        SendHistoryChanged();
}

void TDODLibDataObjectDefinition::SetEditStepName(std::string AName)
{
    FPendingStepName = std::move(AName);
}

bool TDODLibDataObjectDefinition::CanUndo() const noexcept
{
    // A step in progress that cannot be written yet is taken back to the last state written.
    return FHistory.CanUndo() || (FStepPending && !FHistory.IsEmpty());
}

bool TDODLibDataObjectDefinition::CanRedo() const noexcept
{
    return !FStepPending && FHistory.CanRedo();
}

std::string TDODLibDataObjectDefinition::GetUndoStepName() const
{
    // While a step is pending, Undo takes that step back, so its name is shown.
    return FStepPending ? FPendingStepName : FHistory.UndoName();
}

std::string TDODLibDataObjectDefinition::GetRedoStepName() const
{
    return CanRedo() ? FHistory.RedoName() : std::string();
}

void TDODLibDataObjectDefinition::Undo()
{
    EndEditStep();
    // The step is still pending after EndEditStep only if it could not be written. Its changes are
    // dropped by going back to the current recorded state, without moving in the history.
    if (FStepPending && !FHistory.IsEmpty())
        RestoreState(FHistory.Current());
    else if (FHistory.CanUndo())
    {
        const std::string State = FHistory.Undo();
        try
        {
            RestoreState(State);
        }
        catch (...)
        {
            // Moves the history forward again, so its position matches the state that failed to
            // load.
            FHistory.Redo();
            throw;
        }
    }
    else
        return;
    SetModified(FHistory.IsModified());
    SendHistoryChanged();
}

void TDODLibDataObjectDefinition::Redo()
{
    EndEditStep();
    if (!CanRedo())
        return;
    const std::string State = FHistory.Redo();
    try
    {
        RestoreState(State);
    }
    catch (...)
    {
        // Moves the history back again, so its position matches the state that failed to load.
        FHistory.Undo();
        throw;
    }
    SetModified(FHistory.IsModified());
    SendHistoryChanged();
}

void TDODLibDataObjectDefinition::RestoreState(const std::string& AState)
{
    // The state is parsed before anything is cleared, so a text that cannot be read leaves the
    // lists as they are.
    TnuvDataObjectDefinition Loaded;
    std::istringstream Stream(AState);
    Loaded.InitDefinition(DODEditLoadClassName, Stream);
    const std::string FileName = FDODFileName;
    // Suppresses NotifyObservers while the lists are rebuilt, so the rebuild opens no step and
    // does not mark the definition modified. The flag is reset on failure too.
    FRestoring = true;
    try
    {
        Clear();
        FMainViewID = -1;
        CopyFromDefinition(Loaded);
    }
    catch (...)
    {
        FRestoring = false;
        throw;
    }
    FRestoring = false;
    // Clear emptied the file name, and restoring a state must not change where the definition is
    // saved.
    FDODFileName = FileName;
    FStepPending = false;
    FPendingStepName.clear();
}

std::string TDODLibDataObjectDefinition::GetMainViewName() const
{
    // Found by ID, so the main view follows a rename. The result is empty when no view has that
    // ID, for example -1.
    const TDODLibEditView* View = FViews.GetItemByID(FMainViewID);
    return View ? View->GetName() : std::string();
}

// ---------------------------------------------------------------------------------------------------------
// Observers

void TDODLibDataObjectDefinition::RegisterObserver(TDODObserverSenderOfEvent ASender, TDODObserverTypeOfEvent AEvent,
                                                   std::int32_t AObjectID, TDODObserverEvent ANotifyProc)
{
    FObservers.RegisterObserver(ASender, AEvent, AObjectID, std::move(ANotifyProc));
}

void TDODLibDataObjectDefinition::UnRegisterObserver(const TDODObserverEvent& ANotifyProc)
{
    FObservers.UnRegisterObserver(ANotifyProc);
}

void TDODLibDataObjectDefinition::UnRegisterObserver(TDODObserverSenderOfEvent ASender, TDODObserverTypeOfEvent AEvent,
                                                     std::int32_t AObjectID)
{
    FObservers.UnRegisterObserver(ASender, AEvent, AObjectID);
}

void TDODLibDataObjectDefinition::NotifyObservers(TDODObserverSenderOfEvent ASender, TDODObserverTypeOfEvent AEvent,
                                                  std::int32_t AObjectID)
{
    // Putting back a state of the history rebuilds the lists; whoever shows them rebuilds afterwards.
    if (FRestoring)
        return;
    // The begin of a batch changes nothing yet; its end is always sent after the batch's changes.
    if (AEvent != TDODObserverTypeOfEvent::doeBeginBatchUpdate)
    {
        SetModified(true);
        if (!FStepPending)
        {
            FStepPending = true;
            if (FPendingStepName.empty())
                FPendingStepName = StepName(ASender, AEvent);
        }
        if (OnChange)
            OnChange();
    }
    // Observers receive every event, batch begins included, except while a state is being
    // restored.
    FObservers.NotifyObservers(ASender, AEvent, AObjectID);
}

void TDODLibDataObjectDefinition::SetModified(bool AValue)
{
    // OnModifiedChanged fires only when the flag actually changes.
    if (FModified == AValue)
        return;
    FModified = AValue;
    if (OnModifiedChanged)
        OnModifiedChanged();
}

} // namespace nuv
