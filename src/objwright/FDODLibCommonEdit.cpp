/*
 * Holds the shared behaviour of the definition's dialogs and helpers for them. The dialog base
 * brackets a confirmed save with edit steps of the definition: changes made before the
 * confirmation end as one step, then the save becomes a step named by the edit mode and
 * FEditStepObject. The free helpers check names and gather their errors into a message and a
 * protocol. They also turn keys into IDs, find combo entries, notify observers and list the views
 * that use given table-field aliases.
 */
#include "objwright/FDODLibCommonEdit.h"
#include "foundation/nuvString.h"

#include "app/nuvAppServiceProviderDB.h"
#include "dod/nuvDataObjectTypes.h"
#include "dodedit/DODLibDataObjectDefinition.h"
#include "dodedit/DODLibEditMessages.h"
#include "forms/nuvFApplication.h"
#include "objwright/DODEditTexts.h"

#include <QComboBox>

#include <QGridLayout>
#include <QLabel>

#include <algorithm>

namespace nuv
{

TfrmDODLibCommonEdit::TfrmDODLibCommonEdit(QWidget* AOwner)
    : TnuvFrmCommonEdit(AOwner), FEditStepObject(SDODEditObjectDOD)
{
}

TnuvAppServiceProviderDB* TfrmDODLibCommonEdit::GetASP() noexcept
{
    return RetrieveASPDB();
}

void TfrmDODLibCommonEdit::DoBeforeDataSave()
{
    TnuvFrmCommonEdit::DoBeforeDataSave();
    // What was changed before the dialog was confirmed is a step of its own.
    if (!FDODMain)
        return;
    // Ends the step of earlier changes and names the next one; in emNew mode with the add text,
    // otherwise with the update text, filled in with FEditStepObject.
    FDODMain->EndEditStep();
    FDODMain->SetEditStepName(nuvFormat(FEditMode == emNew ? SDODEditStepAdd : SDODEditStepUpdate, {FEditStepObject}));
}

void TfrmDODLibCommonEdit::DoAfterDataSave()
{
    TnuvFrmCommonEdit::DoAfterDataSave();
    // Ending the step after the save makes the save one step of its own.
    if (FDODMain)
        FDODMain->EndEditStep();
}

QLabel* TfrmDODLibCommonEdit::AddRow(QGridLayout* ALayout, int ARow, const char* ACaption, QWidget* AControl,
                                     const char* AHint)
{
    QWidget* LParent = ALayout->parentWidget();
    QLabel* LLabel = nullptr;
    // A null caption adds no label and returns nullptr. The label is the control's buddy, so its
    // mnemonic focuses the control. Columns: 0 label, 1 control, 2 word-wrapped hint.
    if (ACaption)
    {
        LLabel = new QLabel(ToQt(ACaption), LParent);
        LLabel->setBuddy(AControl);
        ALayout->addWidget(LLabel, ARow, 0);
    }
    ALayout->addWidget(AControl, ARow, 1);
    if (AHint)
    {
        auto* LHint = new QLabel(ToQt(AHint), LParent);
        LHint->setWordWrap(true);
        ALayout->addWidget(LHint, ARow, 2);
    }
    return LLabel;
}

bool DODIsSQLIdentifier(std::string_view AName) noexcept
{
    // Only ASCII letters count. For example, "a1_$" is accepted, while "1a", an empty name and a
    // non-ASCII letter are not.
    const auto IsLetter = [](char C) { return (C >= 'A' && C <= 'Z') || (C >= 'a' && C <= 'z'); };
    if (AName.empty() || !IsLetter(AName.front()))
        return false;
    return std::all_of(AName.begin(), AName.end(),
                       [&IsLetter](char C) { return IsLetter(C) || (C >= '0' && C <= '9') || C == '_' || C == '$'; });
}

void DODCheckName(std::vector<std::string>& AErrors, const char* AWhat, const std::string& AName,
                  const std::vector<std::string>& AOthers, bool ASQLIdentifier)
{
    // Only the first failing rule is reported: empty after Trim, then taken by one of AOthers,
    // then (only when asked) not an identifier. AOthers must leave out the checked item itself, or
    // its own name counts as taken.
    if (Trim(AName).empty())
        AErrors.push_back(nuvFormat(SDODNameEmpty, {AWhat}));
    else if (std::any_of(AOthers.begin(), AOthers.end(),
                         [&AName](const std::string& AOther) { return SameText(AOther, AName); }))
        AErrors.push_back(nuvFormat(SDODNameTaken, {AWhat, AName}));
    else if (ASQLIdentifier && !DODIsSQLIdentifier(AName))
        AErrors.push_back(nuvFormat(SDODNameNoIdentifier, {AWhat, AName}));
}

bool DODReportErrors(const std::vector<std::string>& AErrors, std::string& AMessage, TnuvProtocolList& AProtocol)
{
    // With no errors, AMessage is left as it was.
    if (AErrors.empty())
        return true;
    AMessage.clear();
    for (const std::string& LError : AErrors)
    {
        AProtocol.Add(TnuvProtocolEntryType::petError, LError);
        // Each error goes into the protocol as an error, and into AMessage on a line of its own.
        AMessage += (AMessage.empty() ? "" : "\n") + LError;
    }
    return false;
}

bool DODKeyToID(const TVariant& AKey, std::int32_t& AID)
{
    // An empty or null key gives false and leaves AID unchanged.
    if (AKey.IsEmpty() || AKey.IsNull())
        return false;
    AID = AKey.AsInteger();
    return true;
}

int DODFindComboText(const QComboBox* ACombo, std::string_view AText)
{
    // Gives the index of the first item that SameText matches, or -1.
    for (int LIndex = 0; LIndex < ACombo->count(); ++LIndex)
        if (SameText(FromQt(ACombo->itemText(LIndex)), AText))
            return LIndex;
    return -1;
}

void DODNotifyChange(TDODLibDataObjectDefinition* ADODMain, TDODObserverSenderOfEvent ASender,
                     TDODObserverTypeOfEvent AEvent, std::int32_t AObjectID)
{
    // A null definition makes this do nothing.
    if (ADODMain)
        ADODMain->NotifyObservers(ASender, AEvent, AObjectID);
}

std::string DODKeepLetterCase(const std::string& ACurrent, const std::string& ANew)
{
    // When SameText takes both names as equal, the current spelling is kept.
    return SameText(ACurrent, ANew) ? ACurrent : ANew;
}

std::string DODViewNamesUsing(const TDODLibDataObjectDefinition& ADODMain, const std::vector<std::string>& AAliases)
{
    std::string LNames;
    for (const auto& LView : ADODMain.GetViews())
    {
        const auto& LFields = LView->GetFields();
        if (std::any_of(LFields.begin(), LFields.end(), [&AAliases](const auto& AField) {
                return std::any_of(AAliases.begin(), AAliases.end(), [&AField](const std::string& AAlias) {
                    return SameText(AField->GetData().GetTblFieldAlias(), AAlias);
                });
            }))
            LNames += (LNames.empty() ? "\"" : ", \"") + LView->GetName() + "\"";
    }
    return LNames;
}

bool DODConfirmDelete(const char* AQuestionStart, const std::string& AName, const std::string& AAddition)
{
    return nuvConfirm(ToQt(AQuestionStart + AName + SDODDeleteQuestionEnd + AAddition), true);
}

} // namespace nuv
