/*
 * Owns the one editable definition (FDODMain) and shows it as pages: the persistence page made in
 * FormCreate, plus the view pages that LoadFromDODMain builds and UnloadDODMain removes.
 * AttachDODMain ties the definition's callbacks to the workspace's signals and to a single-shot
 * timer, which ends the edit step once no modal widget is open. New, load, undo and redo all
 * follow one order: unload the pages and observers, replace or restore the definition, attach,
 * then load the pages again. Load and save keep the file's bytes as they were then, so that later
 * reads can tell an outside change.
 */
#include "objwright/FDODEditor.h"

#include "dodedit/DODLibDataObjectDefinition.h"
#include "dodedit/DODLibEditMessages.h"
#include "foundation/nuvString.h"
#include "forms/libFCommonEditHost.h"
#include "forms/nuvFApplication.h"
#include "foundation/nuvException.h"
#include "objwright/DODEditTexts.h"
#include "objwright/FDODDataEdit.h"
#include "objwright/FDODEditView.h"
#include "objwright/FDODPersistanceEdit.h"
#include "objwright/FDODTableFieldList.h"
#include "objwright/FDODTableList.h"
#include "objwright/FDODViewEdit.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QTimer>

#include <fstream>
#include <iterator>
#include <sstream>

namespace nuv
{

namespace
{
/// The bytes of a file; none when it cannot be read.
std::optional<std::string> ReadFileContent(const std::string& AFileName)
{
    // Binary mode, so the bytes kept and compared later are the file's own, with no newline
    // translation.
    std::ifstream LStream(AFileName, std::ios::binary);
    if (!LStream)
        return std::nullopt;
    // The whole stream is read through istreambuf_iterator; an empty file gives an empty string,
    // which is not the same as nullopt.
    return std::string(std::istreambuf_iterator<char>(LStream), std::istreambuf_iterator<char>());
}
} // namespace

namespace
{
/// The form class of the view dialog.
const TnuvFormClass* ViewEditClass()
{
    return &nuvFormClass<TfrmDODViewEdit>();
}
} // namespace

// The definition exists from construction on. AttachDODMain is not called here because it needs
// FFrmPersistance, which FormCreate creates.
TfrmDODEditor::TfrmDODEditor(QWidget* AOwner)
    : TfrmCommonContainer(AOwner), FDODMain(std::make_unique<TDODLibDataObjectDefinition>())
{
    auto* LTopLayout = new QHBoxLayout(pnlTop);
    LTopLayout->setContentsMargins(8, 8, 8, 8);
    lblMainView = new QLabel(ToQt(SDODMainViewLabel), pnlTop);
    txtMainViewName = new QLineEdit(pnlTop);
    txtMainViewName->setMinimumWidth(424);
    txtMainViewName->setReadOnly(true);
    Button1 = new QPushButton(pnlTop);
    Button1->setFixedSize(132, 25);
    LTopLayout->addWidget(lblMainView);
    LTopLayout->addWidget(txtMainViewName, 1);
    LTopLayout->addWidget(Button1);
    pnlTop->show();

    const QString LView = ToQt(SDODCategoryView);
    actNewView = alMain->Add(
        ToQt(SDODActNewView), {}, {}, [this] { actNewViewExecute(); }, LView);
    actEditView = alMain->Add(
        ToQt(SDODActEditView), {}, {}, [this] { actEditViewExecute(); }, LView);
    actDeleteView = alMain->Add(
        ToQt(SDODActDeleteView), {}, {}, [this] { actDeleteViewExecute(); }, LView);
    actEditDOD = alMain->Add(
        ToQt(SDODActEditDOD), {}, {}, [this] { actEditDODExecute(); }, ToQt(SDODCategoryDOD));
    actViewTest = alMain->Add(
        ToQt(SDODActViewTest), {}, {}, [this] { actViewTestExecute(); }, LView);
    // Undo uses the platform's standard undo shortcut; Redo gets both Ctrl+Y and Ctrl+Shift+Z
    // below.
    actUndo = alMain->Add(ToQt(SDODActUndo), {}, QKeySequence::Undo, [this] { Undo(); });
    actRedo = alMain->Add(ToQt(SDODActRedo), {}, {}, [this] { Redo(); });
    actRedo->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_Y), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)});
    // Single-shot, and each change restarts it with 0 ms, so all changes made before control
    // returns to the event loop lead to one EndEditStepWhenIdle call.
    FStepTimer = new QTimer(this);
    FStepTimer->setSingleShot(true);
    connect(FStepTimer, &QTimer::timeout, this, [this] { EndEditStepWhenIdle(); });
    nuvBindButtonToAction(Button1, actEditDOD);
    mnuOpenView = new QMenu(ToQt(SDODMenuOpenView), this);
    // The menu is rebuilt each time it is about to show, so it lists the views as they are at that
    // moment.
    connect(mnuOpenView, &QMenu::aboutToShow, this, [this] { mnuOpenViewPopup(); });
    mnuPopPages->addSeparator();
    mnuPopPages->addAction(actNewView);
    mnuPopPages->addAction(actEditView);
    mnuPopPages->addAction(actDeleteView);
    mnuPopPages->addAction(actViewTest);
    mnuPopPages->addMenu(mnuOpenView);
    mnuPopPages->addSeparator();
    // The view commands get their enabled state just before the page menu shows, from the page it
    // targets.
    connect(mnuPopPages, &QMenu::aboutToShow, this, [this] { mnuPopPagesPopup(); });
}

TfrmDODEditor::~TfrmDODEditor()
{
    // Observers go first, so that no notification reaches the workspace while its pages are being
    // freed.
    UnregisterObservers();
    // The pages are child widgets, which Qt would free after the definition they refer to is gone.
    // Removing pages must not activate (and refresh) the pages that are still there.
    const QSignalBlocker LBlocker(pgcMain);
    for (const auto& LEntry : FFormList)
    {
        delete LEntry->FForm.data();
        delete LEntry->FContainer.data();
    }
    FFormList.clear();
    // The persistence page was one of the forms freed above.
    FFrmPersistance = nullptr;
}

void TfrmDODEditor::FormCreate()
{
    TfrmCommonContainer::FormCreate();
    FFrmPersistance = AddForm<TfrmDODPersistanceEdit>(false);
    // Only attaches; nothing is loaded yet, so FDODIsLoaded stays false and no view page exists
    // until NewDOD or LoadFromFile.
    AttachDODMain();
}

void TfrmDODEditor::AttachDODMain()
{
    // Called again after every swap or restore, so that the definition now in FDODMain has these
    // callbacks too.
    FFrmPersistance->SetDODMain(FDODMain.get());
    FDODMain->OnModifiedChanged = [this] { emit ModifiedChanged(); };
    FDODMain->OnChange = [this] {
        // Ending the step is deferred to a later turn of the event loop, so the changes of one
        // user action become one step.
        FStepTimer->start(0);
        emit DefinitionChanged();
    };
    FDODMain->OnHistoryChanged = [this] {
        UpdateUndoActions();
        emit DefinitionChanged();
    };
    UpdateUndoActions();
}

void TfrmDODEditor::EndEditStepWhenIdle()
{
    // While a dialog or question box is modal, the step stays open and the check is repeated every
    // 50 ms; for example, a delete confirmed in a question box ends its step once the box is gone.
    if (QApplication::activeModalWidget())
    {
        FStepTimer->start(50);
        return;
    }
    EndEditStep();
}

void TfrmDODEditor::EndEditStep()
{
    // Stopping the timer keeps a pending timeout from running EndEditStep again for the step this
    // call ends.
    FStepTimer->stop();
    FDODMain->EndEditStep();
    UpdateUndoActions();
}

void TfrmDODEditor::UpdateUndoActions()
{
    // With no step name the caption is the bare command; with a step name S it becomes the
    // command, a colon and S.
    const auto LCaption = [](const char* ACommand, const std::string& AStep) {
        return ToQt(AStep.empty() ? std::string(ACommand) : ACommand + (": " + AStep));
    };
    actUndo->setText(LCaption(SDODActUndo, FDODMain->GetUndoStepName()));
    actUndo->setEnabled(FDODMain->CanUndo());
    actRedo->setText(LCaption(SDODActRedo, FDODMain->GetRedoStepName()));
    actRedo->setEnabled(FDODMain->CanRedo());
}

void TfrmDODEditor::Undo()
{
    // The open step is ended first, so that changes just made count as a step and Undo takes back
    // those changes, not the step before them.
    EndEditStep();
    if (FDODMain->CanUndo())
        ShowRestoredState([this] { FDODMain->Undo(); });
}

void TfrmDODEditor::Redo()
{
    EndEditStep();
    if (FDODMain->CanRedo())
        ShowRestoredState([this] { FDODMain->Redo(); });
}

void TfrmDODEditor::ShowRestoredState(const std::function<void()>& ARestore)
{
    // Only the view's name is kept, because UnloadDODMain deletes its page; the view is found
    // again by name in the restored definition.
    const TfrmDODViewFieldList* LActivePage = ActiveViewPage();
    const std::string LActiveView =
        LActivePage && LActivePage->GetDODView() ? LActivePage->GetDODView()->GetName() : std::string();
    // The pages go before the restore, so that no page refers to a view while the history puts
    // back another state.
    UnloadDODMain();
    // The pages are numbered as when the definition was opened, not on with every undo.
    FPageCounter = FDocumentPageBase;
    try
    {
        ARestore();
    }
    catch (...)
    {
        // The definition is as it was; show it again.
        LoadFromDODMain();
        throw;
    }
    AttachDODMain();
    LoadFromDODMain();
    // LoadFromDODMain has already made a page for each view, so OpenViewPage only activates one.
    // If several views share the name, each is activated in turn and the last stays active; an
    // empty name activates none.
    for (const auto& LView : FDODMain->GetViews())
        if (!LActiveView.empty() && LView->GetName() == LActiveView)
            OpenViewPage(LView->GetID());
    // LoadFromDODMain activates the persistence page before any view page, so this refresh makes
    // its lists show the restored state even when a view page is active now.
    FFrmPersistance->ActionRefresh();
    emit DefinitionChanged();
}

bool TfrmDODEditor::IsModified() const noexcept
{
    return FDODMain->GetModified();
}

void TfrmDODEditor::UnregisterObservers() noexcept
{
    FDODMain->UnRegisterObserver(TDODObserverEvent::Bind<&TfrmDODEditor::OnMainViewChanged>(this));
    FDODMain->UnRegisterObserver(TDODObserverEvent::Bind<&TfrmDODEditor::OnNewView>(this));
}

void TfrmDODEditor::UnloadDODMain()
{
    // Cleared before the pages go, so actNewView and the open-view menu are disabled while no
    // definition is shown.
    FDODIsLoaded = false;
    UnregisterObservers();
    // The loop runs from the end, so removing an entry does not shift the index of any entry still
    // to be visited. Only view pages are removed; the persistence page stays.
    for (auto LIndex = static_cast<int>(FFormList.size()) - 1; LIndex >= 0; --LIndex)
    {
        TnuvContainerForm* LEntry = FFormList[static_cast<std::size_t>(LIndex)].get();
        if (dynamic_cast<TfrmDODViewFieldList*>(LEntry->FForm.data()))
            DeleteContainerForm(LEntry);
    }
}

TfrmDODViewFieldList* TfrmDODEditor::AddViewPage(TDODLibEditView& AView)
{
    // Incremented first: with the counter at 0, the first page is numbered 1. The caption is the
    // prefix, the number, a space and the view name.
    ++FPageCounter;
    auto* LPage = AddForm<TfrmDODViewFieldList>(false);
    LPage->setWindowTitle(ToQt(SDODViewPageCaptionPrefix + std::to_string(FPageCounter) + " " + AView.GetName()));
    LPage->SetDODMain(FDODMain.get());
    LPage->SetDODView(&AView);
    // AddForm has already made the tab, so the tab text is set here from the title given above.
    if (TnuvContainerForm* LEntry = RetrieveContainerForm(LPage))
        pgcMain->setTabText(pgcMain->indexOf(LEntry->FContainer), LPage->windowTitle());
    return LPage;
}

void TfrmDODEditor::LoadFromDODMain()
{
    for (const auto& LView : FDODMain->GetViews())
        AddViewPage(*LView);
    ActivateForm(FFrmPersistance);
    txtMainViewName->setText(ToQt(FDODMain->GetMainViewName()));
    using enum TDODObserverTypeOfEvent;
    // OnMainViewChanged is registered twice: for updates of the definition and for updates of the
    // main view, whose ID is read at this point. OnNewView handles each view that is added.
    FDODMain->RegisterObserver(TDODObserverSenderOfEvent::dosDOD, doeObjectUpdate, -1,
                               TDODObserverEvent::Bind<&TfrmDODEditor::OnMainViewChanged>(this));
    FDODMain->RegisterObserver(TDODObserverSenderOfEvent::dosView, doeObjectUpdate, FDODMain->GetMainViewID(),
                               TDODObserverEvent::Bind<&TfrmDODEditor::OnMainViewChanged>(this));
    FDODMain->RegisterObserver(TDODObserverSenderOfEvent::dosView, doeObjectAdd, -1,
                               TDODObserverEvent::Bind<&TfrmDODEditor::OnNewView>(this));
    // Set only once the pages and observers are in place.
    FDODIsLoaded = true;
}

void TfrmDODEditor::NewDOD()
{
    UnloadDODMain();
    FDODMain->New();
    // Undo and redo number their rebuilt pages on from this base.
    FDocumentPageBase = FPageCounter;
    LoadFromDODMain();
    FDiskFileName.clear();
    // A new definition has no file, so FileChangedOnDisk and HasUnnotedOutsideChange are false for
    // every name.
    FDiskContent.reset();
    FNotedContent.reset();
    emit DefinitionChanged();
}

void TfrmDODEditor::LoadFromFile(const std::string& ADODFileName)
{
    // Read into a fresh definition first: a file that cannot be loaded leaves the document and its pages.
    auto LLoaded = std::make_unique<TDODLibDataObjectDefinition>();
    // Read before the definition: a change made meanwhile is then taken for an outside change at save.
    std::optional<std::string> LContent = ReadFileContent(ADODFileName);
    // If this throws, nothing below runs, so FDODMain, its pages and the file state stay as they
    // were.
    LLoaded->LoadFromDODFile(ADODFileName);
    UnloadDODMain();
    // After the swap LLoaded holds the previous definition, which is freed when the method
    // returns.
    FDODMain.swap(LLoaded);
    AttachDODMain();
    FDocumentPageBase = FPageCounter;
    LoadFromDODMain();
    FDiskFileName = ADODFileName;
    FDiskContent = std::move(LContent);
    FNotedContent.reset();
    emit ModifiedChanged();
    emit DefinitionChanged();
    emit DefinitionStored();
    // LLoaded, now the previous definition, goes here: no page and no observer refers to it any more.
}

bool TfrmDODEditor::Validate(std::string& AMessage)
{
    AMessage.clear();
    std::stringstream LStream;
    // Serialising happens outside the try, so its errors propagate; only the reader's errors
    // become a message.
    FDODMain->SaveToDODStream(LStream);
    try
    {
        TnuvDataObjectDefinition LDefinition;
        // The reader starts at the beginning of the serialised text.
        LStream.seekg(0);
        // The runtime reader parses the text under a temporary class name; returning true means it
        // read the definition without an exception.
        LDefinition.InitDefinition(SDODValidateTempClass, LStream);
        return true;
    }
    catch (const Exception& E)
    {
        // The message names the exception's class and text between two fixed message parts.
        AMessage = std::string(SDODValidateMessage1) + E.ClassName() + SDODValidateMessage2 + E.what();
        return false;
    }
}

void TfrmDODEditor::SaveToFile(const std::string& ADODFileName)
{
    // Serialises first and replaces the file atomically: a failure never leaves a damaged file.
    EndEditStep();
    FDODMain->SaveToDODFile(ADODFileName);
    FDiskFileName = ADODFileName;
    // The file is read back after writing, so FDiskContent holds the bytes that really are on
    // disk, and a later check compares against those.
    FDiskContent = ReadFileContent(ADODFileName);
    FNotedContent.reset();
    emit DefinitionStored();
}

bool TfrmDODEditor::FileChangedOnDisk(const std::string& AFileName) const
{
    // Any other name, or an empty one, gives false without reading the file.
    if (AFileName.empty() || AFileName != FDiskFileName)
        return false;
    const std::optional<std::string> LNow = ReadFileContent(AFileName);
    // An unreadable file gives false. If the file could not be read at load or save (FDiskContent
    // empty), any readable content now counts as a change.
    return LNow && LNow != FDiskContent;
}

bool TfrmDODEditor::HasUnnotedOutsideChange(const std::string& AFileName) const
{
    if (AFileName.empty() || AFileName != FDiskFileName)
        return false;
    const std::optional<std::string> LNow = ReadFileContent(AFileName);
    // Example: the file held A at load and another program writes B; both checks are true. After
    // NoteOutsideChange notes B, this one is false. Once C is written, it is true again.
    return LNow && LNow != FDiskContent && LNow != FNotedContent;
}

void TfrmDODEditor::NoteOutsideChange(const std::string& AFileName)
{
    // A name that is not the editor's file is ignored.
    if (AFileName == FDiskFileName)
        FNotedContent = ReadFileContent(AFileName);
}

TfrmDODViewFieldList* TfrmDODEditor::ActiveViewPage() const
{
    // The persistence page's form is no view page, so the cast gives nullptr for it.
    const TnuvContainerForm* LEntry = RetrieveContainerForm(pgcMain->currentWidget());
    return LEntry ? dynamic_cast<TfrmDODViewFieldList*>(LEntry->FForm.data()) : nullptr;
}

TfrmDODViewFieldList* TfrmDODEditor::TargetViewPage() const
{
    const TnuvContainerForm* LEntry = RetrieveContainerForm(TargetPage());
    return LEntry ? dynamic_cast<TfrmDODViewFieldList*>(LEntry->FForm.data()) : nullptr;
}

void TfrmDODEditor::mnuPopPagesPopup()
{
    const bool LViewPage = TargetViewPage() != nullptr;
    actEditView->setEnabled(LViewPage);
    actDeleteView->setEnabled(LViewPage);
    actViewTest->setEnabled(LViewPage);
    actNewView->setEnabled(FDODIsLoaded);
    actEditDOD->setEnabled(true);
    // The persistence page stays for the workspace's whole life.
    const TnuvContainerForm* LEntry = RetrieveContainerForm(TargetPage());
    // Close is disabled only for the persistence page; it stays enabled when the target has no
    // entry.
    actPageClose->setEnabled(!LEntry || LEntry->FForm != FFrmPersistance);
}

void TfrmDODEditor::mnuOpenViewPopup()
{
    // Doubling the ampersands makes a view name show as written instead of marking a shortcut.
    // Each entry keeps the view's ID, not a pointer, so a view deleted in the meantime makes
    // OpenViewPage find nothing and return false.
    mnuOpenView->clear();
    if (!FDODIsLoaded)
        return;
    for (const auto& LView : FDODMain->GetViews())
    {
        const std::int32_t LID = LView->GetID();
        mnuOpenView->addAction(ToQt(LView->GetName()).replace(QStringLiteral("&"), QStringLiteral("&&")), this,
                               [this, LID] { nuvRunGuarded([this, LID] { OpenViewPage(LID); }); });
    }
}

bool TfrmDODEditor::OpenViewPage(std::int32_t AViewID)
{
    // The lookup is by ID, so a view deleted meanwhile gives nullptr and false.
    TDODLibEditView* LView = FDODMain->GetViews().GetItemByID(AViewID);
    if (!LView)
        return false;
    // An existing page is found by its view pointer, so a view gets a second page only when its
    // first was closed.
    for (const auto& LEntry : FFormList)
        if (auto* LPage = dynamic_cast<TfrmDODViewFieldList*>(LEntry->FForm.data());
            LPage && LPage->GetDODView() == LView)
        {
            ActivateForm(LPage);
            return true;
        }
    ActivateForm(AddViewPage(*LView));
    return true;
}

bool TfrmDODEditor::OpenListRow(TnuvFrmCommonList* AList, std::int32_t AID)
{
    // -1 is what OpenPlace's Find returns when no item has the name.
    if (AID < 0)
        return false;
    ActivateForm(FFrmPersistance);
    AList->SetPKValue(TVariant(AID));
    AList->ActionEdit(emEdit);
    return true;
}

bool TfrmDODEditor::OpenViewPlace(const TDODFinding& AFinding)
{
    const bool LIsView = AFinding.Place == TDODFindingPlace::fpView;
    const std::string& LViewName = LIsView ? AFinding.ItemName : AFinding.ViewName;
    // Look-ups by name find the last view of a name, as the model's do.
    TDODLibEditView* LView = nullptr;
    // There is no break, so the last view whose name SameText matches wins.
    for (const auto& LItem : FDODMain->GetViews())
        if (SameText(LItem->GetName(), LViewName))
            LView = LItem.get();
    if (!LView || !OpenViewPage(LView->GetID()))
        return false;
    if (LIsView)
        return true;
    for (const auto& LField : LView->GetFields())
        if (SameText(LField->GetData().GetFieldName(), AFinding.ItemName))
        {
            // ActiveViewPage is the page OpenViewPage has just activated; the field's row is
            // focused, then its dialog opens.
            ActiveViewPage()->SetPKValue(TVariant(LField->GetID()));
            ActiveViewPage()->ActionEdit(emEdit);
            return true;
        }
    return false;
}

bool TfrmDODEditor::OpenPlace(const TDODFinding& AFinding)
{
    // Gives the ID of the first item whose name matches the finding's item, or -1, which
    // OpenListRow turns into false. Tables are matched by name, table fields by alias.
    const auto Find = [&AFinding](const auto& AList, const auto& AName) -> std::int32_t {
        for (const auto& LItem : AList)
            if (SameText(AName(*LItem), AFinding.ItemName))
                return LItem->GetID();
        return -1;
    };
    switch (AFinding.Place)
    {
    case TDODFindingPlace::fpDefinition:
        // Opens the definition dialog; this case is always true.
        actEditDOD->Execute();
        return true;
    case TDODFindingPlace::fpTable:
        return OpenListRow(FFrmPersistance->FFrmTables,
                           Find(FDODMain->GetTables(), [](const auto& T) { return T.GetData().GetName(); }));
    case TDODFindingPlace::fpTableField:
        return OpenListRow(FFrmPersistance->FFrmTableFields,
                           Find(FDODMain->GetTableFields(), [](const auto& F) { return F.GetData().GetAlias(); }));
    case TDODFindingPlace::fpView:
    case TDODFindingPlace::fpViewField:
        return OpenViewPlace(AFinding);
    }
    // Reached only for a place the switch does not name.
    return false;
}

void TfrmDODEditor::actViewTestExecute()
{
    // Without a target view page the command does nothing.
    if (TfrmDODViewFieldList* LPage = TargetViewPage())
        LPage->actViewTestExecute();
}

void TfrmDODEditor::actNewViewExecute()
{
    // The host lives only for this call. The definition is handed over only when the created form
    // is a TfrmDODLibCommonEdit. When a view is added, OnNewView, registered in LoadFromDODMain,
    // opens its page.
    std::unique_ptr<TlibFrmCommonEditHost> LHost(nuvCreateForm<TlibFrmCommonEditHost>(this));
    auto* LEdit = dynamic_cast<TfrmDODLibCommonEdit*>(LHost->CreateEditForm(ViewEditClass()));
    if (LEdit)
        LEdit->FDODMain = FDODMain.get();
    LHost->ActionNew();
}

void TfrmDODEditor::actEditViewExecute()
{
    TfrmDODViewFieldList* LPage = TargetViewPage();
    if (!LPage || !LPage->GetDODView())
        return;
    std::unique_ptr<TlibFrmCommonEditHost> LHost(nuvCreateForm<TlibFrmCommonEditHost>(this));
    auto* LEdit = dynamic_cast<TfrmDODLibCommonEdit*>(LHost->CreateEditForm(ViewEditClass()));
    if (LEdit)
        LEdit->FDODMain = FDODMain.get();
    // The view's ID is the key the dialog edits.
    LHost->FPKValue = TVariant(LPage->GetDODView()->GetID());
    LHost->ActionEdit();
}

void TfrmDODEditor::actDeleteViewExecute()
{
    TfrmDODViewFieldList* LPage = TargetViewPage();
    if (!LPage)
        return;
    auto& LViews = FDODMain->GetViews();
    int LIndex = -1;
    // Finds the page's view in the list by address; without a match (the view is no longer in the
    // list) nothing is asked or deleted.
    for (int I = 0; I < LViews.GetCount(); ++I)
        if (&LViews.GetItem(I) == LPage->GetDODView())
            LIndex = I;
    if (LIndex < 0)
        return;
    const std::string LQuestion = SDODDeleteViewQuestion1 + LViews.GetItem(LIndex).GetName() + SDODDeleteViewQuestion2;
    if (!nuvConfirm(ToQt(LQuestion), true))
        return;
    // The open step is ended and the next one named before the delete, so the delete is a named
    // step of its own; the change it causes starts FStepTimer, which ends that step once the
    // question box is gone.
    FDODMain->EndEditStep();
    FDODMain->SetEditStepName(nuvFormat(SDODEditStepDelete, {SDODEditObjectView}));
    LViews.Delete(LIndex);
    // The page goes after its view, and it is removed from the list of pages.
    DeleteContainerForm(RetrieveContainerForm(LPage));
}

void TfrmDODEditor::actEditDODExecute()
{
    std::unique_ptr<TlibFrmCommonEditHost> LHost(nuvCreateForm<TlibFrmCommonEditHost>(this));
    // The form class given is TfrmDODDataEdit's own, so the cast matches it.
    auto* LEdit = static_cast<TfrmDODDataEdit*>(LHost->CreateEditForm(&nuvFormClass<TfrmDODDataEdit>()));
    LEdit->FDODMain = FDODMain.get();
    LHost->ActionEdit();
}

void TfrmDODEditor::OnMainViewChanged(TDODObserverSenderOfEvent, TDODObserverTypeOfEvent, std::int32_t)
{
    // The name is read anew from the definition, so which event arrived does not matter.
    txtMainViewName->setText(ToQt(FDODMain->GetMainViewName()));
}

void TfrmDODEditor::OnNewView(TDODObserverSenderOfEvent, TDODObserverTypeOfEvent, std::int32_t AObjectID)
{
    // An unknown ID opens no page.
    TDODLibEditView* LView = FDODMain->GetViews().GetItemByID(AObjectID);
    if (!LView)
        return;
    ActivateForm(AddViewPage(*LView));
}

void TfrmDODEditor::InternalAfterContainerChanged(TfrmCommon* ANewForm)
{
    TfrmCommonContainer::InternalAfterContainerChanged(ANewForm);
    // The persistence page refreshes each time it is activated, so its lists show changes made
    // meanwhile on other pages.
    if (ANewForm && ANewForm == FFrmPersistance)
        FFrmPersistance->ActionRefresh();
}

} // namespace nuv
