#include "objwright/FDODLibCommonEdit.h"
#include "foundation/nuvString.h"

#include "app/nuvAppServiceProviderDB.h"
#include "dod/nuvDataObjectTypes.h"
#include "dodedit/DODLibDataObjectDefinition.h"
#include "forms/nuvFApplication.h"
#include "objwright/DODEditTexts.h"

#include <QComboBox>

#include <QGridLayout>
#include <QLabel>

#include <algorithm>
#include <sstream>

namespace nuv
{

namespace
{
/// ADODMain as a .dod file would hold it; empty when the definition cannot be written as it is.
std::optional<std::string> SavedForm(const TDODLibDataObjectDefinition& ADODMain)
{
    try
    {
        std::ostringstream LStream;
        ADODMain.SaveToDODStream(LStream);
        return std::move(LStream).str();
    }
    catch (const Exception&)
    {
        return std::nullopt;
    }
}
} // namespace

TfrmDODLibCommonEdit::TfrmDODLibCommonEdit(QWidget* AOwner) : TnuvFrmCommonEdit(AOwner) {}

TnuvAppServiceProviderDB* TfrmDODLibCommonEdit::GetASP() noexcept
{
    return RetrieveASPDB();
}

void TfrmDODLibCommonEdit::DoBeforeDataSave()
{
    TnuvFrmCommonEdit::DoBeforeDataSave();
    FUnmodifiedForm.reset();
    if (FDODMain && !FDODMain->GetModified())
        FUnmodifiedForm = SavedForm(*FDODMain);
}

void TfrmDODLibCommonEdit::DoAfterDataSave()
{
    TnuvFrmCommonEdit::DoAfterDataSave();
    if (FDODMain && FUnmodifiedForm && SavedForm(*FDODMain) == FUnmodifiedForm)
        FDODMain->SetModified(false);
    FUnmodifiedForm.reset();
}

QLabel* TfrmDODLibCommonEdit::AddRow(QGridLayout* ALayout, int ARow, const char* ACaption, QWidget* AControl,
                                     const char* AHint)
{
    QWidget* LParent = ALayout->parentWidget();
    QLabel* LLabel = nullptr;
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

bool DODKeyToID(const TVariant& AKey, std::int32_t& AID)
{
    if (AKey.IsEmpty() || AKey.IsNull())
        return false;
    AID = AKey.AsInteger();
    return true;
}

int DODFindComboText(const QComboBox* ACombo, std::string_view AText)
{
    for (int LIndex = 0; LIndex < ACombo->count(); ++LIndex)
        if (SameText(FromQt(ACombo->itemText(LIndex)), AText))
            return LIndex;
    return -1;
}

void DODNotifyChange(TDODLibDataObjectDefinition* ADODMain, TDODObserverSenderOfEvent ASender,
                     TDODObserverTypeOfEvent AEvent, std::int32_t AObjectID)
{
    if (ADODMain)
        ADODMain->NotifyObservers(ASender, AEvent, AObjectID);
}

std::string DODKeepLetterCase(const std::string& ACurrent, const std::string& ANew)
{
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
