#include "codebench/FDTBDODNavgator.h"

#include "codebench/DTBConsts.h"
#include "codebench/DTBDefinitionIndex.h"
#include "codebench/DTBLayout.h"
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
#include "xml/nuvXMLWriter.h"

#include <QDateTime>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QFileDialog>
#include <QFontDatabase>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QPainter>
#include <QSplitter>
#include <QToolBar>
#include <QTimer>
#include <QToolTip>
#include <QVBoxLayout>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <system_error>

namespace nuv
{

namespace
{
bool FileExists(const std::string& AFileName)
{
    std::error_code LError;
    return !AFileName.empty() && std::filesystem::is_regular_file(AFileName, LError);
}

/// A file name as the file system tells files apart: its canonical path, letter case included.
std::filesystem::path FileIdentity(const std::string& AFileName)
{
    std::error_code LError;
    std::filesystem::path LPath = std::filesystem::weakly_canonical(AFileName, LError);
    return LError ? std::filesystem::path(AFileName).lexically_normal() : LPath;
}

std::string NodeKey(const TDODMitDateiname& AEntry, const std::string& AViewName)
{
    return std::to_string(AEntry.FID) + "|" + AViewName;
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
/// True when an attribute of an XML file can hold the text as it is.
bool XMLCanHold(const std::string& AText)
{
    try
    {
        TnuvXMLWriter LWriter;
        LWriter.StartElement(SDTBRecentListEntry);
        LWriter.Attribute(SDTBRecentListFileAttr, AText);
        return true;
    }
    catch (const EnuvXMLDocument&)
    {
        return false;
    }
}

/// The operating system's reason for a failed file operation, in German words.
std::string OSErrorText(int AErrorCode)
{
    switch (AErrorCode)
    {
    case EACCES:
    case EPERM:
        return SDTBOSErrorNoPermission;
    case ENOENT:
    case ENOTDIR:
        return SDTBOSErrorNotFound;
    case EROFS:
        return SDTBOSErrorReadOnly;
    case ENOSPC:
    case EDQUOT:
        return SDTBOSErrorDiskFull;
    case EBUSY:
    case ETXTBSY:
        return SDTBOSErrorBusy;
    case EIO:
        return SDTBOSErrorIO;
    default:
        return nuvFormat(SDTBOSErrorOther, {std::to_string(AErrorCode)});
    }
}

/// Raises the reason when the list file cannot be opened for reading (the XML reader would only say that
/// it found nothing).
void CheckListFileReadable(const std::string& AListFileName)
{
    const int LHandle = ::open(AListFileName.c_str(), O_RDONLY | O_CLOEXEC);
    if (LHandle < 0)
        throw EnuvException(nuvFormat(SDTBListNotReadable, {AListFileName, OSErrorText(errno)}));
    ::close(LHandle);
}

/// How many names of gone files the question before removing them lists.
constexpr std::size_t MissingNamesShown = 10;

/// The open dialog for several existing files at once.
bool ExecuteOpenFilesDialog(const TnuvOpenFileRequest& ARequest, QStringList& AFileNames)
{
    // The filter names caption and pattern in turn; the captions name the patterns for the dialog.
    const QStringList LParts = ARequest.Filter.split(QLatin1Char('|'));
    QStringList LCaptions;
    for (int I = 0; I < LParts.size(); I += 2)
        LCaptions << LParts.at(I);
    QFileDialog LDialog(ARequest.Parent, ARequest.Title, ARequest.InitialDir);
    LDialog.setNameFilters(LCaptions);
    LDialog.setFileMode(QFileDialog::ExistingFiles);
    LDialog.setDefaultSuffix(ARequest.DefaultExt);
    if (LDialog.exec() != QDialog::Accepted)
        return false;
    AFileNames = LDialog.selectedFiles();
    return !AFileNames.isEmpty();
}

/// Calls AProc with the file name and access time of each entry of the list file, in file order, for the
/// entries whose file exists.
void ForEachListedFile(const std::string& AListFileName,
                       const std::function<void(const std::string& AFileName, TDateTime ADateAccessed)>& AProc)
{
    CheckListFileReadable(AListFileName);
    TnuvXMLDocument LDocument;
    LDocument.LoadFromFile(AListFileName);
    const TnuvXMLNode LRoot = LDocument.GetDocumentElement();
    TnuvXMLElement LElement;
    LElement.SetCurrentNode(LRoot);
    for (TnuvXMLNode LNode = LElement.GetNextChildNode(SDTBRecentListEntry, LRoot, true); LNode;
         LNode = LElement.GetNextChildNode(SDTBRecentListEntry, LRoot))
    {
        const TVariant LFileName = LElement.GetAttributeValue(SDTBRecentListFileAttr, TVariant(""), LNode);
        const std::string LFile = VarHasValue(LFileName) ? LFileName.AsString() : std::string();
        if (FileExists(LFile))
            AProc(LFile, ReadDateAccessed(LElement, LNode));
    }
}
} // namespace

std::string DTBShortFolder(const std::string& AFileName, const std::string& ADODPath, const std::string& AHome)
{
    namespace fs = std::filesystem;
    const fs::path LFolder = fs::path(AFileName).lexically_normal().parent_path();
    // The relative path when AFolder lies in or below ABase (on a component boundary), else nothing.
    auto Below = [&LFolder](const std::string& ABase) -> std::optional<fs::path> {
        if (ABase.empty())
            return std::nullopt;
        const fs::path LRelative = LFolder.lexically_relative(fs::path(ABase).lexically_normal());
        if (LRelative.empty() || *LRelative.begin() == "..")
            return std::nullopt;
        return LRelative;
    };
    if (const auto LRelative = Below(ADODPath))
        return LRelative->string();
    if (const auto LRelative = Below(AHome))
        return *LRelative == "." ? std::string("~") : "~/" + LRelative->string();
    return LFolder.string();
}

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
    try
    {
        TnuvDataObjectDefinition::InitDefinition(ADOClassName, AFileName);
    }
    catch (const EnuvDataObjectDefinition& E)
    {
        // Some of the definition layer's messages (an invalid view field) name no file; among hundreds of
        // listed definitions the user must learn which one to mend.
        if (std::string_view(E.what()).find(AFileName) != std::string_view::npos)
            throw;
        throw EnuvDataObjectDefinition(nuvFormat(SDTBDefinitionFileOfError, {E.what(), AFileName}));
    }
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
    const std::filesystem::path LWanted = FileIdentity(AFileName);
    for (const auto& LItem : FItems)
        if (FileIdentity(LItem->FFileName) == LWanted)
            return LItem.get();
    return nullptr;
}

bool TDODList::Remove(const TDODMitDateiname& AEntry)
{
    const auto LAt =
        std::find_if(FItems.begin(), FItems.end(), [&](const auto& AItem) { return AItem.get() == &AEntry; });
    if (LAt == FItems.end())
        return false;
    FItems.erase(LAt);
    return true;
}

std::string TDODNodeData::GetNodeID() const
{
    return DOD ? NodeKey(*DOD, ViewName) : "|" + ViewName;
}

// ---------------------------------------------------------------------------------------------------------
// TfrmDTBDODNavgator

TfrmDTBDODNavgator::TfrmDTBDODNavgator(QWidget* AOwner) : TlibFrmCommonList(AOwner)
{
    setWindowTitle(ToQt(SDTBNavigatorCaption));
    CreateNavigatorLayout();
    CreateFilterBox();
    FIndex = new TDTBDefinitionIndex(this);
    FIndex->OnIndexed = [this] { RebuildTree(); };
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
    // The Delete key removes the focused entry, as the button does.
    actDelete->setShortcut(QKeySequence(Qt::Key_Delete));
    actDelete->setToolTip(ToQt(SDTBDeleteHint));
    actDelete->setStatusTip(ToQt(SDTBDeleteHint));
    actNew->setIcon(nuvImage(iiOpen));
    actDelete->setIcon(nuvImage(iiDelete));
    actRefresh->setIcon(nuvImage(iiRefresh));
    actAddFolder = alMain->Add(ToQt(SDTBAddFolderCaption), ToQt(SDTBAddFolderHint),
                               QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_O), [this] { actAddFolderExecute(); });
    actAddFolder->setIcon(nuvImage(iiOpen));
    actRemoveMissing = alMain->Add(ToQt(SDTBRemoveMissingCaption), ToQt(SDTBRemoveMissingHint), QKeySequence(),
                                   [this] { RemoveMissingEntries(); });
    actOpenInObjwright = alMain->Add(ToQt(SDTBOpenInObjwrightCaption), ToQt(SDTBOpenInObjwrightHint), QKeySequence(),
                                     [this] { OpenInObjwright(); });
    mnuPopGridMain->addSeparator();
    mnuPopGridMain->addAction(actOpenInObjwright);
    mnuPopGridMain->addAction(actRemoveMissing);
    tbMain->addAction(actNew);
    tbMain->addAction(actAddFolder);
    tbMain->addAction(actDelete);
    tbMain->addSeparator();
    tbMain->addAction(actRefresh);
    for (QAction* LAction :
         {static_cast<QAction*>(actNew), static_cast<QAction*>(actAddFolder), static_cast<QAction*>(actRefresh)})
        FWindowWideShortcuts.emplace_back(LAction, LAction->shortcuts());
}

void TfrmDTBDODNavgator::InternalDeactivateForm()
{
    TlibFrmCommonList::InternalDeactivateForm();
    // The focus left the list part, but the navigator fills the window (the field list and the filter are
    // beside and above that part): opening and refreshing stay one key away.
    for (const auto& [LAction, LShortcuts] : FWindowWideShortcuts)
        LAction->setShortcuts(LShortcuts);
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

    // Both parts grow with the window; the navigator's width is set when it is first shown.
    spNavigatorWidth = new QSplitter(Qt::Horizontal, this);
    spNavigatorWidth->setChildrenCollapsible(false);
    pnlViewFieldHost = new QWidget(spNavigatorWidth);
    spNavigatorWidth->addWidget(pnlFormMain);
    spNavigatorWidth->addWidget(pnlViewFieldHost);
    spNavigatorWidth->setStretchFactor(0, 1);
    spNavigatorWidth->setStretchFactor(1, 1);

    LFormLayout->addWidget(pnlTop);
    LFormLayout->addWidget(spNavigatorWidth);
    if (auto* LBox = qobject_cast<QBoxLayout*>(LFormLayout))
        LBox->setStretchFactor(spNavigatorWidth, 1);
}

void TfrmDTBDODNavgator::CreateFilterBox()
{
    txtFilter = new QLineEdit(pnlFilter);
    txtFilter->setPlaceholderText(ToQt(SDTBFilterPlaceholder));
    txtFilter->setClearButtonEnabled(true);
    pnlFilter->layout()->addWidget(new QLabel(ToQt(SDTBFilterLabel), pnlFilter));
    pnlFilter->layout()->addWidget(txtFilter);
    pnlFilter->show();
    // Enter, Down and Esc reach eventFilter: the list watches the filter box's keys while it has the focus.
    connect(txtFilter, &QLineEdit::textChanged, this, [this] { nuvRunGuarded([this] { txtFilterChange(); }); });
}

void TfrmDTBDODNavgator::FormCreate()
{
    TlibFrmCommonList::FormCreate();
    BindNavigatorGridEvents();
    grdMain()->SetDisplayAsTree(true);
    grdMain()->viewport()->installEventFilter(this);

    FFrmFiewFields = nuvCreateForm<TfrmDTBDODViewFieldList>(this);
    auto* LHostLayout = new QVBoxLayout(pnlViewFieldHost);
    LHostLayout->setContentsMargins(0, 0, 0, 0);
    pgcView = new QTabWidget(pnlViewFieldHost);
    LHostLayout->addWidget(pgcView);
    auto* LFieldsPage = new QWidget(pgcView);
    pgcView->addTab(LFieldsPage, ToQt(SDTBFieldsPage));
    txtSQL = new QPlainTextEdit(pgcView);
    txtSQL->setReadOnly(true);
    txtSQL->setLineWrapMode(QPlainTextEdit::NoWrap);
    txtSQL->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    pgcView->addTab(txtSQL, ToQt(SDTBSQLPage));
    FFrmFiewFields->DisplayInContainer(LFieldsPage);
    FFrmFiewFields->ActionRefresh();

    FLastNodeID = -1;
    txtDODPath->setText(ToQt(RetrieveDODPath()));
    LoadListAtStart();
    for (int I = 0; I < FDODList.Count(); ++I)
        FIndex->Request(FDODList.Items(I).FFileName);
    ActionRefresh();
    RestoreLayout();
    // A definition that cannot be loaded is reported; the window opens all the same.
    nuvRunGuarded([this] {
        if (TnuvVirtualNode* LFirst = grdMain()->GetFirst())
            SelectNode(LFirst);
    });
}

void TfrmDTBDODNavgator::LoadListAtStart()
{
    const std::string LListFileName = RetrieveDODListFileName();
    if (!FileExists(LListFileName))
        return;
    try
    {
        LoadDODList(LListFileName);
    }
    catch (const std::exception& E)
    {
        FDODList.Clear();
        SetUnreadableListAside(LListFileName, E.what());
    }
}

void TfrmDTBDODNavgator::SetUnreadableListAside(const std::string& AListFileName, const std::string& AError)
{
    // Kept for the user to look into, under a name no earlier run has used (the folder is the user's own,
    // so nobody takes the name between the look and the rename); this run starts a fresh list.
    std::string LAside = AListFileName + SDTBUnreadableListSuffix;
    std::error_code LError;
    for (int I = 2; std::filesystem::exists(std::filesystem::symlink_status(LAside, LError)); ++I)
        LAside = AListFileName + SDTBUnreadableListSuffix + "." + std::to_string(I);
    std::filesystem::rename(AListFileName, LAside, LError);
    std::string LMessage;
    if (LError)
    {
        FListFileUnreadable = true;
        LMessage = nuvFormat(SDTBUnreadableListKept, {AError, OSErrorText(LError.value())});
    }
    else
        LMessage = nuvFormat(SDTBUnreadableListSetAside, {AError, LAside});
    nuvHandleException(std::make_exception_ptr(EnuvException(this, LMessage)));
}

void TfrmDTBDODNavgator::MergeListFileBeforeSaving(const std::string& AListFileName)
{
    try
    {
        MergeDODList(AListFileName);
    }
    catch (const std::exception& E)
    {
        // Another program left a list this one cannot read: it is kept aside, as at the start.
        SetUnreadableListAside(AListFileName, E.what());
    }
}

void TfrmDTBDODNavgator::SaveListFile()
{
    const std::string LListFileName = RetrieveDODListFileName();
    if (LListFileName.empty() || FListFileUnreadable)
        return;
    CreatePath(std::filesystem::path(LListFileName).parent_path().string());
    MergeListFileBeforeSaving(LListFileName);
    SaveDODList(LListFileName);
}

void TfrmDTBDODNavgator::FormDestroy()
{
    try
    {
        SaveListFile();
        SaveLayout();
    }
    catch (...)
    {
        // A destructor must not throw: the failure is shown as any other.
        nuvHandleException(std::current_exception());
    }
    // Nothing may refer to the entries once they are gone, and no grid event may reach this object.
    FIndex->OnIndexed = nullptr;
    grdMain()->viewport()->removeEventFilter(this);
    if (FFrmFiewFields)
        FFrmFiewFields->SetDODView(nullptr);
    FShownDOD = nullptr;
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
        else if (AColumn == 2 && LData->DOD && LData->ViewName.empty())
            ACellText = DTBShortFolder(LData->DOD->FFileName, RetrieveDODPath(), FromQt(QDir::homePath()));
        else if (AColumn == 3 && LData->DOD)
            ACellText = FromQt(QLocale().toString(ToQDateTime(LData->DOD->FDateAccessed), QLocale::ShortFormat));
        else if (AColumn == 4)
            ACellText = LData->Reason;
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
    AddGridMainColumn(ToQt(SDTBColFolder), 150);
    AddGridMainColumn(ToQt(SDTBColAccess), 100);
    AddGridMainColumn(ToQt(SDTBColMatch), 150);
    DTBFitColumnsToCaptions(*grdMain());
    // Any access time in the user's format fits: a sample with wide digits.
    DTBFitColumnToText(*grdMain(), 3,
                       QLocale().toString(QDateTime(QDate(2088, 12, 28), QTime(20, 58, 58)), QLocale::ShortFormat));
}

void TfrmDTBDODNavgator::InternalActionDisplay()
{
    TlibFrmCommonList::InternalActionDisplay();
    LSelectedNode = nullptr;
    FDODList.Sort();
    for (int I = 0; I < FDODList.Count(); ++I)
    {
        TDODMitDateiname& LEntry = FDODList.Items(I);
        if (MatchesFilter(LEntry))
            AddDODToNavigator(LEntry.GetDOClassName(), std::string(), nullptr, &LEntry);
    }
    // The node whose view the field list shows stays marked in the new tree.
    if (FShownDOD)
        LSelectedNode = FindNodeByKey(NodeKey(*FShownDOD, FShownViewName));
}

void TfrmDTBDODNavgator::AddDODToNavigator(const std::string& AName, const std::string& AViewName,
                                           TnuvVirtualNode* AParent, TDODMitDateiname* ADOD)
{
    TnuvVirtualNode* LNode = grdMain()->AddChild(AParent);
    grdMain()->SetNodeData<TDODNodeData>(LNode, TDODNodeData{AName, AViewName, ADOD, NodeReason(*ADOD, AViewName)});
    if (!AViewName.empty())
        return;
    AddViewNodes(LNode);
    // A view that matched by its name or a field is shown, not hidden under its definition.
    for (TnuvVirtualNode* LChild = grdMain()->GetNext(LNode); LChild && LChild->Parent() == LNode;
         LChild = grdMain()->GetNext(LChild))
        if (!RetieveNodeData(LChild)->Reason.empty())
        {
            grdMain()->SetExpanded(LNode, true);
            break;
        }
}

void TfrmDTBDODNavgator::AddViewNodes(TnuvVirtualNode* ADefinitionNode)
{
    const TDODNodeData LData = *RetieveNodeData(ADefinitionNode);
    const TDTBIndexedDefinition* LSummary = SummaryOf(*LData.DOD);
    if (!LSummary || LSummary->Views.size() <= 1)
        return;
    for (const TDTBIndexedView& LView : LSummary->Views)
        if (!SameText(LView.Name, LSummary->MainViewName))
            AddDODToNavigator(LData.Name, LView.Name, ADefinitionNode, LData.DOD);
}

const TDTBIndexedDefinition* TfrmDTBDODNavgator::SummaryOf(const TDODMitDateiname& AEntry) const
{
    return FIndex->Find(AEntry.FFileName);
}

std::string TfrmDTBDODNavgator::NodeReason(const TDODMitDateiname& AEntry, const std::string& AViewName) const
{
    const QString LFilter = FilterText();
    if (LFilter.isEmpty())
        return {};
    if (const TDTBIndexedDefinition* LSummary = SummaryOf(AEntry))
        return DTBMatchReason(*LSummary, AEntry.GetDOClassName(), AViewName, LFilter);
    // Not read yet: found by its names only.
    TDTBIndexedDefinition LNamesOnly;
    LNamesOnly.FileName = AEntry.FFileName;
    return DTBMatchReason(LNamesOnly, AEntry.GetDOClassName(), AViewName, LFilter);
}

void TfrmDTBDODNavgator::RebuildTree()
{
    const TVariant LKey = GetPKValue();
    std::vector<std::string> LExpanded;
    for (TnuvVirtualNode* LNode = grdMain()->GetFirst(); LNode; LNode = grdMain()->GetNext(LNode))
        if (LNode->ChildCount() > 0 && grdMain()->Expanded(LNode))
            LExpanded.push_back(RetieveNodeData(LNode)->GetNodeID());
    ActionDisplay();
    for (const std::string& LKeyOfExpanded : LExpanded)
        if (TnuvVirtualNode* LNode = FindNodeByKey(LKeyOfExpanded))
            grdMain()->SetExpanded(LNode, true);
    TnuvVirtualNode* LNode = VarHasValue(LKey) ? FindNodeByKey(LKey.AsString()) : nullptr;
    TlibFrmCommonList::SelectNode(LNode ? LNode : grdMain()->GetFirst());
}

TDODNodeData* TfrmDTBDODNavgator::RetieveNodeData(TnuvVirtualNode* ANode) const
{
    return grdMain()->GetNodeData<TDODNodeData>(ANode);
}

TnuvVirtualNode* TfrmDTBDODNavgator::FindNodeByKey(const std::string& AKey) const
{
    for (TnuvVirtualNode* LNode = grdMain()->GetFirst(); LNode; LNode = grdMain()->GetNext(LNode))
    {
        const TDODNodeData* LData = RetieveNodeData(LNode);
        if (LData && SameText(LData->GetNodeID(), AKey))
            return LNode;
    }
    return nullptr;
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
    if (TnuvVirtualNode* LNode = FindNodeByKey(AValue.AsString()))
        SelectNode(LNode);
}

void TfrmDTBDODNavgator::SelectNode(TnuvVirtualNode* ANode)
{
    TnuvHourglass LHourglass;
    TlibFrmCommonList::SelectNode(ANode);
    const TDODNodeData* LData = RetieveNodeData(ANode);
    if (!LData || !LData->DOD)
        return;
    if (!FileExists(LData->DOD->FFileName))
    {
        RemoveMissingEntry(*LData);
        return;
    }
    TDODMitDateiname& LEntry = *LData->DOD;
    std::string LViewName = LData->ViewName;
    if (LoadWhenChanged(LEntry))
    {
        // A view of that name may have gone from the file: then the definition's main view is shown.
        if (!LViewName.empty() && !LEntry.GetViewByName(LViewName))
            LViewName.clear();
        ANode = NodeAfterLoad(LEntry, LViewName);
    }
    ShowEntry(LEntry, LViewName, ANode);
}

bool TfrmDTBDODNavgator::LoadWhenChanged(TDODMitDateiname& AEntry)
{
    const std::string LHash = CalcFileDCPHash(AEntry.FFileName, TDCPHashes::dcpSHA256).second;
    if (SameText(LHash, AEntry.FSHA256Hash))
        return false;
    // Loading replaces the views, also when it fails half-way.
    ReleaseEntry(AEntry);
    try
    {
        AEntry.InitDefinition(AEntry.GetDOClassName(), AEntry.FFileName);
    }
    catch (...)
    {
        // The failed entry is the chosen one now: the fields of the one shown before would pass for its.
        ClearFieldList();
        throw;
    }
    return true;
}

TnuvVirtualNode* TfrmDTBDODNavgator::NodeAfterLoad(const TDODMitDateiname& AEntry, const std::string& AViewName)
{
    // The index learns the loaded views at once; the tree shows them, the node stays where it stands.
    FIndex->Store(DTBSummarizeDefinition(AEntry, AEntry.FFileName, AEntry.FSHA256Hash));
    RebuildTree();
    if (TnuvVirtualNode* LDefinitionNode = FindNodeByKey(NodeKey(AEntry, {})))
        grdMain()->SetExpanded(LDefinitionNode, true);
    TnuvVirtualNode* LNode = FindNodeByKey(NodeKey(AEntry, AViewName));
    TlibFrmCommonList::SelectNode(LNode);
    return LNode;
}

void TfrmDTBDODNavgator::ShowEntry(TDODMitDateiname& AEntry, const std::string& AViewName, TnuvVirtualNode* ANode)
{
    AEntry.SelectActiveView(AViewName.empty() ? AEntry.GetMainViewName() : AViewName);
    FFrmFiewFields->SetDODView(AEntry.GetActiveView());
    FFrmFiewFields->SetShownTitle(AEntry.GetDOClassName(), AEntry.GetActiveView()->GetName(), AEntry.FFileName);
    FFrmFiewFields->SetCodeContext({AEntry.FFileName, AEntry.GetActiveView()->GetName(), AEntry.GetMainViewName()});
    FShownDOD = &AEntry;
    FShownViewName = AViewName;
    ShowSQL(&AEntry);
    FFrmFiewFields->ActionRefresh();
    AEntry.Touch();
    LSelectedNode = ANode;
    grdMain()->viewport()->update();
}

void TfrmDTBDODNavgator::RemoveMissingEntry(const TDODNodeData& AData)
{
    nuvShowInformation(ToQt(std::string(SDTBFileGone1) + "\"" + AData.DOD->FFileName + "\"" + SDTBFileGone2));
    std::optional<std::string> LShownKey;
    if (FShownDOD && FShownDOD != AData.DOD)
        LShownKey = NodeKey(*FShownDOD, FShownViewName);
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
    const TDODMitDateiname& LEntry = *LData->DOD;
    FRemovedFiles.push_back(FileIdentity(LEntry.FFileName));
    ReleaseEntry(LEntry);
    FIndex->Forget(LEntry.FFileName);
    // The nodes go before their entry does: none may outlive the entry it refers to.
    grdMain()->Clear();
    FDODList.Remove(LEntry);
}

void TfrmDTBDODNavgator::ReleaseEntry(const TDODMitDateiname& AEntry)
{
    if (FShownDOD == &AEntry)
        ClearFieldList();
}

void TfrmDTBDODNavgator::ClearFieldList()
{
    FFrmFiewFields->SetDODView(nullptr);
    FFrmFiewFields->SetShownTitle({}, {}, {});
    FShownDOD = nullptr;
    FShownViewName.clear();
    ShowSQL(nullptr);
    FFrmFiewFields->ActionRefresh();
    LSelectedNode = nullptr;
    grdMain()->viewport()->update();
}

void TfrmDTBDODNavgator::ShowSQL(const TDODMitDateiname* AEntry)
{
    if (!AEntry)
    {
        txtSQL->clear();
        return;
    }
    try
    {
        // The select text with the line breaks of the platform's text files, ready to paste.
        txtSQL->setPlainText(ToQt(AEntry->GetSQLSelect()).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    }
    catch (const std::exception& E)
    {
        // A view without tables has no select text: the page says why.
        txtSQL->setPlainText(ToQt(E.what()));
    }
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
    QStringList LFileNames;
    if (!(OpenFilesProc ? OpenFilesProc : ExecuteOpenFilesDialog)(LRequest, LFileNames))
        return;
    std::vector<std::string> LFiles;
    for (const QString& LFileName : LFileNames)
        LFiles.push_back(FromQt(LFileName));
    OpenDODFiles(LFiles);
}

int TfrmDTBDODNavgator::RemoveMissingEntries()
{
    std::vector<const TDODMitDateiname*> LMissing;
    std::string LNames;
    for (int I = 0; I < FDODList.Count(); ++I)
        if (!FileExists(FDODList.Items(I).FFileName))
        {
            LMissing.push_back(&FDODList.Items(I));
            if (LMissing.size() <= MissingNamesShown)
                LNames += "\n" + FDODList.Items(I).FFileName;
        }
    if (LMissing.empty())
    {
        nuvShowInformation(ToQt(SDTBNoMissingFiles));
        return 0;
    }
    if (LMissing.size() > MissingNamesShown)
        LNames += "\n" + nuvFormat(SDTBMoreFiles, {std::to_string(LMissing.size() - MissingNamesShown)});
    const std::string LQuestion = LMissing.size() == 1 ? nuvFormat(SDTBRemoveMissingQuestionOne, {LNames.substr(1)})
                                                       : nuvFormat(SDTBRemoveMissingQuestion,
                                                                   {std::to_string(LMissing.size()), LNames.substr(1)});
    if (!(ConfirmProc ? ConfirmProc(ToQt(LQuestion)) : nuvConfirm(ToQt(LQuestion), true)))
        return 0;
    // The nodes go before their entries do: none may outlive the entry it refers to.
    const TVariant LKey = GetPKValue();
    grdMain()->Clear();
    for (const TDODMitDateiname* LEntry : LMissing)
    {
        FRemovedFiles.push_back(FileIdentity(LEntry->FFileName));
        ReleaseEntry(*LEntry);
        FIndex->Forget(LEntry->FFileName);
        FDODList.Remove(*LEntry);
    }
    SaveListFile();
    ActionDisplay();
    TnuvVirtualNode* LNode = VarHasValue(LKey) ? FindNodeByKey(LKey.AsString()) : nullptr;
    TlibFrmCommonList::SelectNode(LNode ? LNode : grdMain()->GetFirst());
    return static_cast<int>(LMissing.size());
}

QString DTBFindObjwright(const QString& ABinFolder)
{
    const QFileInfo LBeside(QDir(ABinFolder).filePath(QString::fromLatin1(SDTBObjwrightProgram)));
    if (LBeside.isFile() && LBeside.isExecutable())
        return LBeside.absoluteFilePath();
    return QStandardPaths::findExecutable(QString::fromLatin1(SDTBObjwrightProgram));
}

void TfrmDTBDODNavgator::OpenInObjwright()
{
    const TDODNodeData* LData = RetieveNodeData(grdMain()->FocusedNode());
    if (!LData || !LData->DOD)
        return;
    if (!FileExists(LData->DOD->FFileName))
    {
        RemoveMissingEntry(*LData);
        return;
    }
    const QString LBinFolder = QCoreApplication::applicationDirPath();
    const QString LProgram = DTBFindObjwright(LBinFolder);
    if (LProgram.isEmpty())
        throw EnuvException(this, nuvFormat(SDTBObjwrightNotFound, {FromQt(LBinFolder)}));
    // The file is one argument of its own: no shell sees it, whatever characters its name holds.
    QProcess LProcess;
    LProcess.setProgram(LProgram);
    LProcess.setArguments({ToQt(LData->DOD->FFileName)});
    if (!LProcess.startDetached())
        throw EnuvException(this, nuvFormat(SDTBObjwrightNotStarted, {FromQt(LProgram)}));
}

void TfrmDTBDODNavgator::OpenDOD(const std::string& AFileName)
{
    TnuvHourglass LHourglass;
    if (const TDODMitDateiname* LEntry = FDODList.FindByFileName(AFileName))
    {
        SelectEntryNode(*LEntry);
        return;
    }
    const TDODMitDateiname& LEntry = EntryOfFile(AFileName);
    // Only the tree is rebuilt: a refresh would first show the focused node again, loading it (with its
    // errors) and moving it up the list, before the opened file had its turn.
    ActionDisplay();
    SelectEntryNode(LEntry);
}

TDODMitDateiname& TfrmDTBDODNavgator::EntryOfFile(const std::string& AFileName)
{
    if (TDODMitDateiname* LEntry = FDODList.FindByFileName(AFileName))
        return *LEntry;
    auto LNew = std::make_unique<TDODMitDateiname>();
    LNew->FID = RetrieveNextNodeID();
    LNew->FFileName = AFileName;
    TDODMitDateiname& LEntry = FDODList.Add(std::move(LNew));
    FIndex->Request(LEntry.FFileName);
    return LEntry;
}

void TfrmDTBDODNavgator::OpenDODFiles(const std::vector<std::string>& AFileNames)
{
    TnuvHourglass LHourglass;
    std::string LMissing;
    const TDODMitDateiname* LFirst = nullptr;
    // Added last to first: entries added at the same moment sort the one added last first, so the tree
    // shows them in the order they were given.
    for (auto LName = AFileNames.rbegin(); LName != AFileNames.rend(); ++LName)
    {
        std::error_code LError;
        const std::string LFileName = std::filesystem::absolute(*LName, LError).lexically_normal().string();
        if (std::filesystem::is_directory(LFileName, LError))
            AddFolder(LFileName);
        else if (FileExists(LFileName))
            LFirst = &EntryOfFile(LFileName);
        else
            LMissing = "\n" + LFileName + LMissing;
    }
    ActionDisplay();
    if (LFirst)
        SelectEntryNode(*LFirst);
    if (!LMissing.empty())
        nuvHandleException(
            std::make_exception_ptr(EnuvException(this, nuvFormat(SDTBFilesNotFound, {LMissing.substr(1)}))));
}

namespace
{
/// The .dod files below the folder (letter case of the extension ignored), in alphabetical order;
/// folders that cannot be read are passed over.
std::vector<std::string> DODFilesBelow(const std::string& AFolder)
{
    std::vector<std::string> LFiles;
    std::error_code LError;
    const auto LOptions = std::filesystem::directory_options::skip_permission_denied;
    for (auto LAt = std::filesystem::recursive_directory_iterator(AFolder, LOptions, LError);
         !LError && LAt != std::filesystem::recursive_directory_iterator(); LAt.increment(LError))
        if (SameText(LAt->path().extension().string(), SDTBDODExtension) && FileExists(LAt->path().string()))
            LFiles.push_back(LAt->path().lexically_normal().string());
    std::sort(LFiles.begin(), LFiles.end());
    return LFiles;
}
} // namespace

int TfrmDTBDODNavgator::AddFolder(const std::string& AFolder)
{
    TnuvHourglass LHourglass;
    const std::vector<std::string> LFiles = DODFilesBelow(AFolder);
    if (LFiles.empty())
    {
        nuvShowInformation(ToQt(nuvFormat(SDTBFolderWithoutDOD, {AFolder})));
        return 0;
    }
    const int LCountBefore = FDODList.Count();
    const TDODMitDateiname* LFirst = nullptr;
    for (auto LFile = LFiles.rbegin(); LFile != LFiles.rend(); ++LFile)
        LFirst = &EntryOfFile(*LFile);
    ActionDisplay();
    SelectEntryNode(*LFirst);
    return FDODList.Count() - LCountBefore;
}

void TfrmDTBDODNavgator::actAddFolderExecute()
{
    QString LFolder;
    const QString LInitialDir = ToQt(RetrieveDODPath());
    const bool LChosen = ChooseFolderProc ? ChooseFolderProc(this, LInitialDir, LFolder) : [&] {
        LFolder = QFileDialog::getExistingDirectory(this, ToQt(SDTBAddFolderDialogTitle), LInitialDir);
        return !LFolder.isEmpty();
    }();
    if (LChosen)
        AddFolder(FromQt(LFolder));
}

void TfrmDTBDODNavgator::SelectEntryNode(const TDODMitDateiname& AEntry)
{
    const std::string LKey = NodeKey(AEntry, {});
    if (!FindNodeByKey(LKey))
        txtFilter->clear(); // the filter hid it; clearing it shows the whole tree again
    SetPKValue(TVariant(LKey));
}

QString TfrmDTBDODNavgator::FilterText() const
{
    return txtFilter->text().trimmed();
}

bool TfrmDTBDODNavgator::MatchesFilter(const TDODMitDateiname& AEntry) const
{
    if (FilterText().isEmpty() || !NodeReason(AEntry, {}).empty())
        return true;
    const TDTBIndexedDefinition* LSummary = SummaryOf(AEntry);
    if (!LSummary)
        return false;
    return std::any_of(LSummary->Views.begin(), LSummary->Views.end(), [&](const TDTBIndexedView& AView) {
        return !SameText(AView.Name, LSummary->MainViewName) && !NodeReason(AEntry, AView.Name).empty();
    });
}

void TfrmDTBDODNavgator::txtFilterChange()
{
    // Narrowing loads nothing: the focused node keeps the focus while it is still there, else the first
    // node takes it.
    const TVariant LKey = GetPKValue();
    ActionDisplay();
    TnuvVirtualNode* LNode = VarHasValue(LKey) ? FindNodeByKey(LKey.AsString()) : nullptr;
    TlibFrmCommonList::SelectNode(LNode ? LNode : grdMain()->GetFirst());
}

bool TfrmDTBDODNavgator::eventFilter(QObject* AWatched, QEvent* AEvent)
{
    if (AWatched == grdMain()->viewport() && AEvent->type() == QEvent::ToolTip)
        return ShowFullPathHint(static_cast<QHelpEvent*>(AEvent));
    if (AWatched == txtFilter && AEvent->type() == QEvent::KeyPress)
    {
        const int LKey = static_cast<QKeyEvent*>(AEvent)->key();
        if (LKey == Qt::Key_Down)
        {
            grdMain()->setFocus(Qt::TabFocusReason);
            return true;
        }
        if (LKey == Qt::Key_Escape && !txtFilter->text().isEmpty())
        {
            txtFilter->clear();
            return true;
        }
        if (LKey == Qt::Key_Return || LKey == Qt::Key_Enter)
        {
            // One types to find and presses Enter for the best match: the first that matched, not the
            // focused one (a definition may stand in the tree only for one of its views).
            nuvRunGuarded([this] { SelectNode(FirstMatchingNode()); });
            return true;
        }
    }
    return TlibFrmCommonList::eventFilter(AWatched, AEvent);
}

TnuvVirtualNode* TfrmDTBDODNavgator::FirstMatchingNode() const
{
    for (TnuvVirtualNode* LNode = grdMain()->GetFirst(); LNode; LNode = grdMain()->GetNext(LNode))
        if (!RetieveNodeData(LNode)->Reason.empty())
            return LNode;
    return grdMain()->GetFirst();
}

bool TfrmDTBDODNavgator::ShowFullPathHint(QHelpEvent* AEvent)
{
    const QModelIndex LIndex = grdMain()->indexAt(AEvent->pos());
    const TDODNodeData* LData = RetieveNodeData(grdMain()->NodeOf(LIndex));
    if (!LData || !LData->DOD)
        return false; // the grid's own hint
    // Two files of the same name in different folders are told apart by their paths.
    QToolTip::showText(AEvent->globalPos(), ToQt(LData->DOD->FFileName), grdMain()->viewport(),
                       grdMain()->visualRect(LIndex));
    return true;
}

QSize TfrmDTBDODNavgator::sizeHint() const
{
    const int LWidth = DTBGridWidthForColumns(*grdMain()) + spNavigatorWidth->handleWidth() +
                       (FFrmFiewFields ? DTBGridWidthForColumns(*FFrmFiewFields->grdMain()) : 0);
    return {LWidth, TlibFrmCommonList::sizeHint().height()};
}

void TfrmDTBDODNavgator::RestoreLayout()
{
    DTBRestoreColumnWidths(*grdMain(), QStringLiteral("Navigator/Columns"));
    DTBRestoreColumnWidths(*FFrmFiewFields->grdMain(), QStringLiteral("FieldList/Columns"));
    bool LValid = false;
    const int LStored = DTBReadSetting(QStringLiteral("Navigator/Width")).toInt(&LValid);
    FNavigatorWidthStored = LValid && LStored > 0;
    FNavigatorWidth = FNavigatorWidthStored ? LStored : DTBGridWidthForColumns(*grdMain());
}

void TfrmDTBDODNavgator::SaveLayout() const
{
    // Before the first showing the splitter has no sizes of its own.
    if (FNavigatorWidthApplied)
        DTBWriteSetting(QStringLiteral("Navigator/Width"), spNavigatorWidth->sizes().value(0));
    DTBSaveColumnWidths(*grdMain(), QStringLiteral("Navigator/Columns"));
    DTBSaveColumnWidths(*FFrmFiewFields->grdMain(), QStringLiteral("FieldList/Columns"));
}

void TfrmDTBDODNavgator::showEvent(QShowEvent* AEvent)
{
    TlibFrmCommonList::showEvent(AEvent);
    if (FNavigatorWidthApplied)
        return;
    FNavigatorWidthApplied = true;
    // Set once the window is laid out: only then has the splitter its real width (the field list takes
    // the rest of it) and do its parts know how narrow they may become.
    QTimer::singleShot(0, this, [this] {
        const int LAvailable = spNavigatorWidth->width() - spNavigatorWidth->handleWidth();
        // At the first start, in a window narrower than both lists want, the field list keeps half.
        const int LNavigator = FNavigatorWidthStored ? FNavigatorWidth : std::min(FNavigatorWidth, LAvailable / 2);
        spNavigatorWidth->setSizes({LNavigator, std::max(LAvailable - LNavigator, 0)});
    });
}

void TfrmDTBDODNavgator::LoadDODList(const std::string& AFileName)
{
    // One file listed under several names (a "./" in the path, a link to it, a linked folder) gets one entry:
    // the one of its newest use. Each name is made canonical once, as a long list has many entries.
    std::map<std::filesystem::path, TDODMitDateiname*> LEntryOfFile;
    for (int I = 0; I < FDODList.Count(); ++I)
        LEntryOfFile.emplace(FileIdentity(FDODList.Items(I).FFileName), &FDODList.Items(I));
    ForEachListedFile(AFileName, [&](const std::string& AFile, TDateTime ADateAccessed) {
        const auto [LAt, LNew] = LEntryOfFile.emplace(FileIdentity(AFile), nullptr);
        if (LNew)
            LAt->second = &AddListEntry(AFile, ADateAccessed);
        else if (ADateAccessed > LAt->second->FDateAccessed)
        {
            LAt->second->FFileName = AFile;
            LAt->second->FDateAccessed = ADateAccessed;
        }
    });
}

TDODMitDateiname& TfrmDTBDODNavgator::AddListEntry(const std::string& AFileName, TDateTime ADateAccessed)
{
    auto LEntry = std::make_unique<TDODMitDateiname>();
    LEntry->FFileName = AFileName;
    LEntry->FDateAccessed = ADateAccessed;
    LEntry->FTouchOrder = 0; // not shown yet: equal times keep the order of the file
    LEntry->FID = RetrieveNextNodeID();
    return FDODList.Add(std::move(LEntry));
}

void TfrmDTBDODNavgator::MergeDODList(const std::string& AFileName)
{
    if (!FileExists(AFileName))
        return;
    ForEachListedFile(AFileName, [this](const std::string& AFile, TDateTime ADateAccessed) {
        if (TDODMitDateiname* LEntry = FDODList.FindByFileName(AFile))
            LEntry->FDateAccessed = std::max(LEntry->FDateAccessed, ADateAccessed);
        else if (std::none_of(FRemovedFiles.begin(), FRemovedFiles.end(),
                              [LIdentity = FileIdentity(AFile)](const auto& ARemoved) { return ARemoved == LIdentity; }))
            AddListEntry(AFile, ADateAccessed);
    });
    FDODList.Sort();
}

void TfrmDTBDODNavgator::SaveDODList(const std::string& AFileName) const
{
    // Written by the checked writer the definition files use: a name no reader would take back whole is
    // left out (and reported) instead of making the whole list unreadable.
    TnuvXMLWriter LWriter(AFileName);
    LWriter.StartElement(SDTBRecentListRoot);
    std::string LLeftOut;
    for (int I = 0; I < FDODList.Count(); ++I)
    {
        const TDODMitDateiname& LEntry = FDODList.Items(I);
        if (!XMLCanHold(LEntry.FFileName))
        {
            LLeftOut += "\n" + QString::fromUtf8(LEntry.FFileName).toStdString();
            continue;
        }
        LWriter.StartElement(SDTBRecentListEntry);
        LWriter.Attribute(SDTBRecentListFileAttr, LEntry.FFileName);
        LWriter.Attribute(SDTBRecentListDateAttr, nDateTimeToStr(LEntry.FDateAccessed));
        LWriter.EndElement();
    }
    LWriter.EndElement();
    // Written to a temporary file and renamed over the old list: a crash never leaves half a list.
    SaveTextFileAtomically(AFileName, LWriter.Text());
    if (!LLeftOut.empty())
        throw EnuvException(this, nuvFormat(SDTBListEntriesLeftOut, {LLeftOut.substr(1)}));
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

} // namespace nuv
