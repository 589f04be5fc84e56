#include "objwright/FDODViewTestList.h"

#include "app/nuvAppServiceProviderDB.h"
#include "dataobject/nuvMemTable.h"
#include "foundation/nuvException.h"
#include "objwright/DODEditGenericDataObject.h"

#include <QCheckBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>

namespace
{
inline constexpr const char* SViewTestListCaption = "View Daten";
inline constexpr const char* SViewTestNoConnection =
    "TfrmDODViewTestList: es ist keine Hauptverbindung zur Datenbank vorhanden";

// Blanks and control characters, as trimming drops them at both ends.
std::string TrimText(const std::string& AText)
{
    std::size_t LFirst = 0;
    std::size_t LLast = AText.size();
    while (LFirst < LLast && static_cast<unsigned char>(AText[LFirst]) <= ' ')
        ++LFirst;
    while (LLast > LFirst && static_cast<unsigned char>(AText[LLast - 1]) <= ' ')
        --LLast;
    return AText.substr(LFirst, LLast - LFirst);
}
} // namespace

TfrmDODViewTestList::TfrmDODViewTestList(QWidget* AOwner) : TnuvFrmCommonDataList(AOwner)
{
    setWindowTitle(ToQt(SViewTestListCaption));
    chkVisibleFieldsOnly = new QCheckBox(QStringLiteral("Nur sichtbare Spalten anzeigen"), pnlFilter);
    chkVisibleFieldsOnly->setChecked(true);
    chkVisibleFieldsOnly->setFocusPolicy(Qt::ClickFocus);
    Label1 = new QLabel(QStringLiteral("&Filter:"), pnlFilter);
    txtFilter = new QLineEdit(pnlFilter);
    Label1->setBuddy(txtFilter);
    txtFilter->setText(QStringLiteral("1 = 0"));
    pnlFilter->layout()->addWidget(chkVisibleFieldsOnly);
    pnlFilter->layout()->addWidget(Label1);
    pnlFilter->layout()->addWidget(txtFilter);
    pnlFilter->show();
    if (TnuvAppServiceProviderDB* LASP = GetASP(); LASP && LASP->Connection())
        FDOMain = TnuvCustomDataObject::Create<TDODEditGenericDataObject>(*LASP->Connection());
}

TfrmDODViewTestList::~TfrmDODViewTestList() = default;

TnuvAppServiceProviderDB* TfrmDODViewTestList::GetASP() noexcept
{
    return RetrieveASPDB();
}

void TfrmDODViewTestList::DODLoadFromStream(std::istream& AStream, std::string_view AActiveViewName)
{
    if (!FDOMain)
        throw EnuvException(this, SViewTestNoConnection);
    FDOMain->LoadFromStream(AStream);
    FDOMain->SelectActiveView(AActiveViewName);
    // The view's own key field: a view without one cannot be listed by key (the data object would fall
    // back to the main table's key, which a grouped view does not even contain).
    const TnuvDODefView* LView = FDOMain->GetDODef().GetActiveView();
    FPKName = LView ? LView->GetViewPKName() : std::string();
}

std::string TfrmDODViewTestList::GetSQLText() const
{
    return FDOMain ? FDOMain->GetSQLText() : std::string();
}

void TfrmDODViewTestList::DoBeforeRefresh()
{
    TnuvFrmCommonDataList::DoBeforeRefresh();
    FgrdMain->Clear();
    FgrdMain->ClearColumns();
}

void TfrmDODViewTestList::InternalActionInitGridMain()
{
    TnuvFrmCommonDataList::InternalActionInitGridMain();
    if (!FDOMain)
        return;
    const bool LVisibleOnly = chkVisibleFieldsOnly->isChecked();
    for (int I = 0; I < FDOMain->GetFieldCount(); ++I)
    {
        const TnuvDataObjectField LField = FDOMain->GetFieldByIndex(I);
        if (LVisibleOnly && !LField.GetVisibleInList())
            continue;
        AddDataColumn(LField.GetFieldName(), ToQt(LField.GetCaption()), LField.GetColumnWidth());
    }
}

void TfrmDODViewTestList::FilterApply()
{
    TnuvFrmCommonDataList::FilterApply();
    if (!FDOMain)
        return;
    FDOMain->FilterClear();
    // The filter is SQL typed by the developer testing the view: running it is the purpose of this form.
    const std::string LFilter = TrimText(FromQt(txtFilter->text()));
    if (!LFilter.empty())
        FDOMain->FilterAdd(LFilter);
}

void TfrmDODViewTestList::InternalActionRefresh()
{
    TnuvFrmCommonDataList::InternalActionRefresh();
    if (!FDOMain)
        throw EnuvException(this, SViewTestNoConnection);
    if (OnSQLChanged)
        OnSQLChanged(GetSQLText());
    FDOMain->Refresh();
    // Why: appending to an indexed table keeps the index up to date row by row; the display rebuilds it.
    FDatMain->SetIndexFieldNames("");
    FDOMain->DataCopyToDataset(*FDatMain);
}

const TnuvFormClass* TfrmDODViewTestList::RetrieveEditHostClass()
{
    return nullptr;
}

const TnuvFormClass* TfrmDODViewTestList::RetrieveEditClass()
{
    return nullptr;
}

namespace
{
[[maybe_unused]] const TnuvFormClass& GRegistered = nuvFormClass<TfrmDODViewTestList>();
} // namespace
