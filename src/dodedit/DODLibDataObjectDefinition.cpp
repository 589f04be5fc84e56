#include "dodedit/DODLibDataObjectDefinition.h"
#include "foundation/nuvString.h"

#include "dod/nuvDODMessages.h"
#include "dod/nuvDataObjectDefinition.h"
#include "dodedit/DODLibEditMessages.h"
#include "foundation/nuvException.h"
#include "foundation/nuvFileUtil.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string_view>

namespace nuv
{

namespace
{
// The class name the model's reader quotes in its messages while the editor loads a document.
constexpr const char* DODEditLoadClassName = "Generic-DOD";
} // namespace

TDODLibDataObjectDefinition::TDODLibDataObjectDefinition()
{
    const auto Callback = TDODObserverEvent::Bind<&TDODLibDataObjectDefinition::NotifyObservers>(this);
    FTables.SetOnNotifyObserver(Callback);
    FTableFields.SetOnNotifyObserver(Callback);
    FViews.SetOnNotifyObserver(Callback);
}

void TDODLibDataObjectDefinition::Clear()
{
    FDODFileName.clear();
    FMainTableAlias.clear();
    FMainTablePKName.clear();
    FMainTableKKValueMode = TnuvDOPKValueMode::pkmNone;
    FMainTablePKSequenceName.clear();
    FFileComments.clear();
    FViews.Clear();
    FTableFields.Clear();
    FTables.Clear();
}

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
}

// ---------------------------------------------------------------------------------------------------------
// Loading

void TDODLibDataObjectDefinition::LoadFromDODFile(const std::string& ADODFileName)
{
    // A folder opens like a file here and would only fail while reading, after the model was cleared.
    std::error_code Error;
    if (std::filesystem::is_directory(ADODFileName, Error))
        throw EOSError(nuvFormat(SDODEditFileOpenFailed, {ADODFileName, std::strerror(EISDIR)}));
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
        throw EnuvException(this, nuvFormat(SDODEditFileLoadFailed, {ADODFileName, E.what()}),
                            std::current_exception());
    }
    FDODFileName = ADODFileName;
}

void TDODLibDataObjectDefinition::LoadFromDODStream(std::istream& AStream)
{
    LoadFromReader([&AStream](TnuvDataObjectDefinition& ADefinition) {
        ADefinition.InitDefinition(DODEditLoadClassName, AStream);
    });
}

void TDODLibDataObjectDefinition::LoadFromReader(
    const std::function<void(TnuvDataObjectDefinition& ADefinition)>& AReadDefinition)
{
    Clear();
    TnuvDataObjectDefinition Loaded;
    AReadDefinition(Loaded);
    FMainViewID = -1;
    CopyFromDefinition(Loaded);
    SetModified(false);
}

void TDODLibDataObjectDefinition::CopyFromDefinition(const TnuvDataObjectDefinition& ASource)
{
    FMainTableAlias = ASource.GetMainTableAlias();
    FMainTablePKName = ASource.GetMainTablePKName();
    FMainTableKKValueMode = ASource.GetMainTablePKValueMode();
    FMainTablePKSequenceName = ASource.GetMainTablePKSequenceName();
    FFileComments = ASource.GetFileComments();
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
        const bool IsMain = MainView && SameText(Edit->GetName(), MainView->GetName());
        FViews.Add(std::move(Edit));
        if (IsMain)
            FMainViewID = ID;
    }
}

// ---------------------------------------------------------------------------------------------------------
// Saving

void TDODLibDataObjectDefinition::SaveToDODFile()
{
    SaveToDODFile(FDODFileName);
}

void TDODLibDataObjectDefinition::SaveToDODFile(const std::string& ADODFileName)
{
    std::ostringstream Stream;
    SaveToDODStream(Stream);
    SaveTextFileAtomically(ADODFileName, Stream.view());
    FDODFileName = ADODFileName;
    SetModified(false);
}

void TDODLibDataObjectDefinition::SaveToDODStream(std::ostream& AStream) const
{
    TnuvDataObjectDefinition Target;
    Target.SetMainTableAlias(FMainTableAlias);
    Target.SetMainTablePKName(FMainTablePKName);
    Target.SetMainTablePKValueMode(FMainTableKKValueMode);
    Target.SetMainTablePKSequenceName(FMainTablePKSequenceName);
    Target.SetMainViewName(GetMainViewName());
    Target.SetFileComments(FFileComments);
    for (const auto& Table : FTables)
        Target.GetTable(Target.AddTable()).Assign(Table->GetData());
    for (const auto& Field : FTableFields)
        Target.GetField(Target.AddField()).Assign(Field->GetData());
    for (const auto& View : FViews)
    {
        Target.AddView(View->GetName(), true);
        View->AssignToActiveView(Target);
    }
    Target.SaveToStream(AStream);
}

std::string TDODLibDataObjectDefinition::GetMainViewName() const
{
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
    // The begin of a batch changes nothing yet; its end is always sent after the batch's changes.
    if (AEvent != TDODObserverTypeOfEvent::doeBeginBatchUpdate)
        SetModified(true);
    FObservers.NotifyObservers(ASender, AEvent, AObjectID);
}

void TDODLibDataObjectDefinition::SetModified(bool AValue)
{
    if (FModified == AValue)
        return;
    FModified = AValue;
    if (OnModifiedChanged)
        OnModifiedChanged();
}

} // namespace nuv
