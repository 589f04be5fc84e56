#include "codebench/FDTBDODNavgator.h"

#include "codebench/DTBConsts.h"
#include "codebench/FDTBDODViewFieldList.h"
#include "codebench/nuvFileHash.h"

#include "app/nuvAppServiceProviderDB.h"
#include "dal/nuvDALConnection.h"
#include "dod/nuvDataObjectTypes.h"
#include "forms/libFCommonEditHost.h"
#include "forms/modMainGui.h"
#include "forms/nuvFApplication.h"
#include "foundation/nuvDateTime.h"
#include "foundation/nuvFileUtil.h"
#include "foundation/nuvString.h"
#include "xml/nuvXMLDocument.h"

#include <QDateTime>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPainter>
#include <QSplitter>
#include <QToolBar>
#include <QVBoxLayout>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <system_error>

namespace
{
bool FileExists(const std::string& AFileName)
{
    std::error_code LError;
    return !AFileName.empty() && std::filesystem::is_regular_file(AFileName, LError);
}

QDateTime ToQDateTime(TDateTime AValue)
{
    const TDateParts LDate = DecodeDate(AValue);
    const TTimeParts LTime = DecodeTime(AValue);
    return QDateTime(QDate(LDate.Year, LDate.Month, LDate.Day),
                     QTime(LTime.Hour, LTime.Minute, LTime.Second, LTime.Millisecond));
}

/// The access time of a list entry: the attribute's date-time, or now when it is missing, empty or not a
/// date-time (so that one bad entry neither stops the reading nor loses the entries after it).
TDateTime ReadDateAccessed(const TnuvXMLElement& AElement, TnuvXMLNode ANode)
{
    const TVariant LText = AElement.GetAttributeValue(SDTBRecentListDateAttr, TVariant(), ANode);
    if (!VarHasValue(LText) || Trim(LText.AsString()).empty())
        return DTBNow();
    try
    {
        return nStrToDateTime(LText.AsString());
    }
    catch (const std::exception&)
    {
        return DTBNow();
    }
}
} // namespace

TDateTime DTBNow()
{
    const QDateTime LNow = QDateTime::currentDateTime();
    const QDate LDate = LNow.date();
    const QTime LTime = LNow.time();
    return EncodeDate(LDate.year(), LDate.month(), LDate.day()) +
           EncodeTime(LTime.hour(), LTime.minute(), LTime.second(), LTime.msec());
}

// ---------------------------------------------------------------------------------------------------------
// TDODMitDateiname, TDODList, TDODNodeData

TDODMitDateiname::TDODMitDateiname()
{
    Touch();
}

void TDODMitDateiname::Touch()
{
    static std::uint64_t LastTouchOrder = 0;
    FDateAccessed = DTBNow();
    FTouchOrder = ++LastTouchOrder;
}

std::string TDODMitDateiname::GetDOClassName() const
{
    const std::string& LClassName = TnuvDataObjectDefinition::GetDOClassName();
    return LClassName.empty() ? ExtractFileJustName(FFileName) : LClassName;
}

void TDODMitDateiname::InitDefinition(const std::string& ADOClassName, const std::string& AFileName)
{
    TnuvDataObjectDefinition::InitDefinition(ADOClassName, AFileName);
    FFileName = AFileName;
    FSHA256Hash = CalcFileDCPHash(AFileName, TDCPHashes::dcpSHA256).second;
}

TDODMitDateiname& TDODList::Add(std::unique_ptr<TDODMitDateiname> AItem)
{
    FItems.push_back(std::move(AItem));
    return *FItems.back();
}

void TDODList::Sort()
{
    std::stable_sort(FItems.begin(), FItems.end(), [](const auto& ALeft, const auto& ARight) {
        if (ALeft->FDateAccessed != ARight->FDateAccessed)
            return ALeft->FDateAccessed > ARight->FDateAccessed;
        return ALeft->FTouchOrder > ARight->FTouchOrder;
    });
}

TDODMitDateiname* TDODList::FindByFileName(const std::string& AFileName) const
{
    for (const auto& LItem : FItems)
        if (SameText(LItem->FFileName, AFileName))
            return LItem.get();
    return nullptr;
}

bool TDODList::RemoveByFileName(const std::string& AFileName)
{
    const auto LAt = std::find_if(FItems.begin(), FItems.end(),
                                  [&](const auto& AItem) { return SameText(AItem->FFileName, AFileName); });
    if (LAt == FItems.end())
        return false;
    FItems.erase(LAt);
    return true;
}

std::string TDODNodeData::GetNodeID() const
{
    return (DOD ? std::to_string(DOD->FID) : std::string()) + "|" + ViewName;
}

// ---------------------------------------------------------------------------------------------------------
// TfrmDTBDODNavgator

TfrmDTBDODNavgator::TfrmDTBDODNavgator(QWidget* AOwner) : TlibFrmCommonList(AOwner)
{
    setWindowTitle(ToQt(SDTBNavigatorCaption));
    CreateNavigatorLayout();
    pnlTitle->show();
    lblTitel->setText(ToQt(SDTBNavigatorTitle));
    SetRecordCountMask(ToQt(SDTBNavigatorCountMask));

    actEdit->setEnabled(false);
    actEdit->setVisible(false);
    actNew->setText(ToQt(SDTBOpenCaption));
    actNew->setToolTip(ToQt(SDTBOpenHint));
    actNew->setStatusTip(ToQt(SDTBOpenHint));
    actNew->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
    actNew->OnExecute = [this] { actNewExecute(); };
    actNew->setIcon(nuvImage(iiOpen));
    actDelete->setIcon(nuvImage(iiDelete));
    actRefresh->setIcon(nuvImage(iiRefresh));
    tbMain->addAction(actNew);
    tbMain->addAction(actDelete);
    tbMain->addSeparator();
    tbMain->addAction(actRefresh);
}

TfrmDTBDODNavgator::~TfrmDTBDODNavgator()
{
    FormDestroy();
}

void TfrmDTBDODNavgator::CreateNavigatorLayout()
{
    // The list part (pnlFormMain) moves into a splitter beside the field list's host, under pnlTop.
    QLayout* LFormLayout = layout();
    LFormLayout->removeWidget(pnlFormMain);

    pnlTop = new QWidget(this);
    pnlTop->setFixedHeight(41);
    auto* LTopLayout = new QHBoxLayout(pnlTop);
    LTopLayout->setContentsMargins(8, 4, 8, 4);
    Label1 = new QLabel(ToQt(SDTBDODPathLabel), pnlTop);
    txtDODPath = new QLineEdit(pnlTop);
    txtDODPath->setReadOnly(true);
    txtDODPath->setFocusPolicy(Qt::NoFocus);
    QPalette LPalette = txtDODPath->palette();
    LPalette.setColor(QPalette::Base, pnlTop->palette().color(QPalette::Window));
    txtDODPath->setPalette(LPalette);
    LTopLayout->addWidget(Label1);
    LTopLayout->addWidget(txtDODPath, 1);

    spNavigatorWidth = new QSplitter(Qt::Horizontal, this);
    spNavigatorWidth->setChildrenCollapsible(false);
    pnlViewFieldHost = new QWidget(spNavigatorWidth);
    spNavigatorWidth->addWidget(pnlFormMain);
    spNavigatorWidth->addWidget(pnlViewFieldHost);
    spNavigatorWidth->setStretchFactor(0, 0);
    spNavigatorWidth->setStretchFactor(1, 1);
    spNavigatorWidth->setSizes({233, 315});

    LFormLayout->addWidget(pnlTop);
    LFormLayout->addWidget(spNavigatorWidth);
    if (auto* LBox = qobject_cast<QBoxLayout*>(LFormLayout))
        LBox->setStretchFactor(spNavigatorWidth, 1);
}

void TfrmDTBDODNavgator::FormCreate()
{
    TlibFrmCommonList::FormCreate();
    BindNavigatorGridEvents();
    grdMain()->SetDisplayAsTree(true);

    FFrmFiewFields = nuvCreateForm<TfrmDTBDODViewFieldList>(this);
    FFrmFiewFields->DisplayInContainer(pnlViewFieldHost);
    FFrmFiewFields->ActionRefresh();

    FLastNodeID = -1;
    txtDODPath->setText(ToQt(RetrieveDODPath()));

    const std::string LListFileName = RetrieveDODListFileName();
    if (FileExists(LListFileName))
    {
        try
        {
            LoadDODList(LListFileName);
        }
        catch (...)
        {
            // The unreadable file is kept as it is for the user to inspect; this run does not replace it.
            FListFileUnreadable = true;
            nuvHandleException(std::current_exception());
        }
    }
    ActionRefresh();
    // A definition that cannot be loaded is reported; the window opens all the same.
    nuvRunGuarded([this] {
        if (TnuvVirtualNode* LFirst = grdMain()->GetFirst())
            SelectNode(LFirst);
    });
}

void TfrmDTBDODNavgator::FormDestroy()
{
    try
    {
        const std::string LListFileName = RetrieveDODListFileName();
        if (!LListFileName.empty() && !FListFileUnreadable)
        {
            CreatePath(std::filesystem::path(LListFileName).parent_path().string());
            SaveDODList(LListFileName);
        }
    }
    catch (...)
    {
        // A destructor must not throw: the failure is shown as any other.
        nuvHandleException(std::current_exception());
    }
    // Nothing may refer to the entries once they are gone, and no grid event may reach this object.
    if (FFrmFiewFields)
    {
        FFrmFiewFields->SetDODView(nullptr);
        FFrmFiewFields->grdMain()->Clear();
    }
    grdMain()->Clear();
    grdMain()->OnGetText = nullptr;
    grdMain()->OnFreeNode = nullptr;
    grdMain()->OnBeforeCellPaint = nullptr;
    grdMain()->OnKeyDown = nullptr;
    grdMain()->OnMouseUp = nullptr;
    FDODList.Clear();
}

void TfrmDTBDODNavgator::BindNavigatorGridEvents()
{
    TnuvVirtualTreeview* LGrid = grdMain();
    LGrid->OnGetText = [this](TnuvVirtualNode* ANode, int AColumn, std::string& ACellText) {
        const TDODNodeData* LData = RetieveNodeData(ANode);
        if (!LData)
            return;
        if (AColumn == 0)
            ACellText = LData->Name;
        else if (AColumn == 1)
            ACellText = LData->ViewName;
        else if (AColumn == 2 && LData->DOD)
            ACellText = FromQt(QLocale().toString(ToQDateTime(LData->DOD->FDateAccessed), QLocale::ShortFormat));
    };
    LGrid->OnBeforeCellPaint = [this](QPainter& APainter, TnuvVirtualNode* ANode, int, const QRect& ACellRect) {
        if (ANode && ANode == LSelectedNode)
            APainter.fillRect(ACellRect, grdMain()->UnfocusedSelectionColor);
    };
    LGrid->OnMouseUp = [this](Qt::MouseButton AButton, Qt::KeyboardModifiers, const QPoint&) {
        if (AButton == Qt::LeftButton)
            SelectNode(grdMain()->FocusedNode());
    };
    LGrid->OnKeyDown = [this](int& AKey, Qt::KeyboardModifiers) {
        if (AKey != Qt::Key_Return && AKey != Qt::Key_Enter)
            return;
        AKey = 0;
        SelectNode(grdMain()->FocusedNode());
    };
    LGrid->OnFreeNode = [this](TnuvVirtualNode* ANode) {
        if (ANode == LSelectedNode)
            LSelectedNode = nullptr;
    };
}

void TfrmDTBDODNavgator::InternalActionInitGridMain()
{
    TlibFrmCommonList::InternalActionInitGridMain();
    AddGridMainColumn(ToQt(SDTBColName), 200);
    AddGridMainColumn(ToQt(SDTBColView), 100);
    AddGridMainColumn(ToQt(SDTBColAccess), 100);
}

void TfrmDTBDODNavgator::InternalActionDisplay()
{
    TlibFrmCommonList::InternalActionDisplay();
    LSelectedNode = nullptr;
    FDODList.Sort();
    for (int I = 0; I < FDODList.Count(); ++I)
    {
        TDODMitDateiname& LEntry = FDODList.Items(I);
        AddDODToNavigator(LEntry.GetDOClassName(), std::string(), nullptr, &LEntry);
    }
}

void TfrmDTBDODNavgator::AddDODToNavigator(const std::string& AName, const std::string& AViewName,
                                           TnuvVirtualNode* AParent, TDODMitDateiname* ADOD)
{
    TnuvVirtualNode* LNode = grdMain()->AddChild(AParent);
    grdMain()->SetNodeData<TDODNodeData>(LNode, TDODNodeData{AName, AViewName, ADOD});
    if (!AViewName.empty() || ADOD->GetViewCount() <= 1)
        return;
    for (int I = 0; I < ADOD->GetViewCount(); ++I)
    {
        const std::string& LViewName = ADOD->GetView(I).GetName();
        if (!SameText(LViewName, ADOD->GetMainViewName()))
            AddDODToNavigator(AName, LViewName, LNode, ADOD);
    }
}

TDODNodeData* TfrmDTBDODNavgator::RetieveNodeData(TnuvVirtualNode* ANode) const
{
    return grdMain()->GetNodeData<TDODNodeData>(ANode);
}

TVariant TfrmDTBDODNavgator::GetPKValue()
{
    const TDODNodeData* LData = RetieveNodeData(grdMain()->FocusedNode());
    return LData ? TVariant(LData->GetNodeID()) : TVariant();
}

void TfrmDTBDODNavgator::SetPKValue(const TVariant& AValue)
{
    if (!VarHasValue(AValue))
        return;
    const std::string LKey = AValue.AsString();
    for (TnuvVirtualNode* LNode = grdMain()->GetFirst(); LNode; LNode = grdMain()->GetNext(LNode))
    {
        const TDODNodeData* LData = RetieveNodeData(LNode);
        if (LData && SameText(LData->GetNodeID(), LKey))
        {
            SelectNode(LNode);
            return;
        }
    }
}

void TfrmDTBDODNavgator::SelectNode(TnuvVirtualNode* ANode)
{
    TnuvHourglass LHourglass;
    TlibFrmCommonList::SelectNode(ANode);
    TDODNodeData* LData = RetieveNodeData(ANode);
    if (!LData || !LData->DOD)
        return;
    if (FileExists(LData->DOD->FFileName))
        ShowNode(ANode, *LData);
    else
        RemoveMissingEntry(*LData);
}

void TfrmDTBDODNavgator::ShowNode(TnuvVirtualNode* ANode, TDODNodeData& AData)
{
    TDODMitDateiname& LEntry = *AData.DOD;
    const std::string LHash = CalcFileDCPHash(LEntry.FFileName, TDCPHashes::dcpSHA256).second;
    if (!SameText(LHash, LEntry.FSHA256Hash))
    {
        // Loading replaces the views: the field list must not keep pointing into the old ones, also when
        // the load fails half-way.
        const TDODNodeData* LShown = RetieveNodeData(LSelectedNode);
        if (LShown && LShown->DOD == &LEntry)
            ClearFieldList();
        LEntry.InitDefinition(LEntry.GetDOClassName(), LEntry.FFileName);
    }
    LEntry.SelectActiveView(AData.ViewName.empty() ? LEntry.GetMainViewName() : AData.ViewName);
    FFrmFiewFields->SetDODView(LEntry.GetActiveView());
    FFrmFiewFields->ActionRefresh();
    LEntry.Touch();
    LSelectedNode = ANode;
    grdMain()->viewport()->update();
}

void TfrmDTBDODNavgator::RemoveMissingEntry(const TDODNodeData& AData)
{
    nuvShowInformation(ToQt(std::string(SDTBFileGone1) + "\"" + AData.DOD->FFileName + "\"" + SDTBFileGone2));
    std::optional<std::string> LShownKey;
    if (const TDODNodeData* LShown = RetieveNodeData(LSelectedNode))
        LShownKey = LShown->GetNodeID();
    // The node is still the focused one, so the delete removes its entry (and frees AData).
    ActionDelete();
    if (LShownKey)
        SetPKValue(TVariant(*LShownKey));
}

void TfrmDTBDODNavgator::InternalActionDelete()
{
    TlibFrmCommonList::InternalActionDelete();
    const TDODNodeData* LData = RetieveNodeData(grdMain()->FocusedNode());
    if (!LData || !LData->DOD)
        return;
    const std::string LFileName = LData->DOD->FFileName;
    const TDODMitDateiname* LRemoved = FDODList.FindByFileName(LFileName);
    const TDODNodeData* LShown = RetieveNodeData(LSelectedNode);
    if (LShown && LShown->DOD == LRemoved)
        ClearFieldList();
    // The nodes go before their entry does: none may outlive the entry it refers to.
    grdMain()->Clear();
    FDODList.RemoveByFileName(LFileName);
}

void TfrmDTBDODNavgator::ClearFieldList()
{
    FFrmFiewFields->SetDODView(nullptr);
    FFrmFiewFields->ActionRefresh();
    LSelectedNode = nullptr;
    grdMain()->viewport()->update();
}

void TfrmDTBDODNavgator::actNewExecute()
{
    ActionEdit(emNew); // the inherited new-handling: nothing happens without an edit form
    TnuvOpenFileRequest LRequest;
    LRequest.Parent = this;
    LRequest.Title = ToQt(SDTBOpenDialogTitle);
    LRequest.InitialDir = ToQt(RetrieveDODPath());
    LRequest.Filter = ToQt(SDTBOpenDialogFilter);
    LRequest.DefaultExt = ToQt(SDTBOpenDialogDefaultExt);
    QString LFileName;
    if (nuvExecuteOpenFile(LRequest, LFileName))
        OpenDOD(FromQt(LFileName));
}

void TfrmDTBDODNavgator::OpenDOD(const std::string& AFileName)
{
    TnuvHourglass LHourglass;
    if (const TDODMitDateiname* LEntry = FDODList.FindByFileName(AFileName))
    {
        SetPKValue(TVariant(std::to_string(LEntry->FID) + "|"));
        return;
    }
    auto LNew = std::make_unique<TDODMitDateiname>();
    LNew->FID = RetrieveNextNodeID();
    LNew->FFileName = AFileName;
    const std::int32_t LID = FDODList.Add(std::move(LNew)).FID;
    ActionRefresh();
    SetPKValue(TVariant(std::to_string(LID) + "|"));
}

void TfrmDTBDODNavgator::LoadDODList(const std::string& AFileName)
{
    TnuvXMLDocument LDocument;
    LDocument.LoadFromFile(AFileName);
    const TnuvXMLNode LRoot = LDocument.GetDocumentElement();
    TnuvXMLElement LElement;
    LElement.SetCurrentNode(LRoot);
    for (TnuvXMLNode LNode = LElement.GetNextChildNode(SDTBRecentListEntry, LRoot, true); LNode;
         LNode = LElement.GetNextChildNode(SDTBRecentListEntry, LRoot))
    {
        const TVariant LFileName = LElement.GetAttributeValue(SDTBRecentListFileAttr, TVariant(""), LNode);
        const std::string LFile = VarHasValue(LFileName) ? LFileName.AsString() : std::string();
        if (!FileExists(LFile))
            continue;
        auto LEntry = std::make_unique<TDODMitDateiname>();
        LEntry->FFileName = LFile;
        LEntry->FDateAccessed = ReadDateAccessed(LElement, LNode);
        LEntry->FTouchOrder = 0; // not shown yet: equal times keep the order of the file
        LEntry->FID = RetrieveNextNodeID();
        FDODList.Add(std::move(LEntry));
    }
}

void TfrmDTBDODNavgator::SaveDODList(const std::string& AFileName) const
{
    TnuvXMLDocument LDocument;
    LDocument.CreateDocument(SDTBRecentListRoot);
    const TnuvXMLNode LRoot = LDocument.GetDocumentElement();
    TnuvXMLElement LElement;
    for (int I = 0; I < FDODList.Count(); ++I)
    {
        const TDODMitDateiname& LEntry = FDODList.Items(I);
        const TnuvXMLNode LNode = LElement.CreateElement(SDTBRecentListEntry, LRoot);
        LElement.CreateAttribute(SDTBRecentListFileAttr, TVariant(LEntry.FFileName), LNode);
        LElement.CreateAttribute(SDTBRecentListDateAttr, TVariant(nDateTimeToStr(LEntry.FDateAccessed)), LNode);
    }
    // Written to a temporary file and renamed over the old list: a crash never leaves half a list.
    SaveTextFileAtomically(AFileName, LDocument.xmlText());
}

std::int32_t TfrmDTBDODNavgator::RetrieveNextNodeID()
{
    return ++FLastNodeID;
}

std::string TfrmDTBDODNavgator::RetrieveDODPath() const
{
    const TnuvAppServiceProviderDB* LASP = GetASP();
    return LASP ? LASP->DOCfgPath() : std::string();
}

std::string TfrmDTBDODNavgator::RetrieveDODListFileName() const
{
    const TnuvAppServiceProviderDB* LASP = GetASP();
    if (!LASP || !LASP->Connection())
        return {};
    const std::string LDescription = GetValidFilename(Trim(LASP->Connection()->Parameters().Value("Description")));
    // "." and ".." would name the TARN folder or its parent, not a folder of their own.
    if (LDescription.empty() || LDescription == "." || LDescription == "..")
        return {};
    return IncludeTrailingPathDelimiter(GetUserAppDataRoaming()) + SDTBRecentListFolder + "/" + LDescription + "/" +
           SDTBRecentListFileName;
}

const TnuvFormClass* TfrmDTBDODNavgator::RetrieveEditHostClass()
{
    return &nuvFormClass<TlibFrmCommonEditHost>();
}

const TnuvFormClass* TfrmDTBDODNavgator::RetrieveEditClass()
{
    return nullptr;
}
