#pragma once

#include "dod/nuvDODCheck.h"
#include "dodedit/DODLibObserver.h"
#include "forms/nuvFCommonContainer.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QTimer;

namespace nuv
{

class TDODLibDataObjectDefinition;
class TDODLibEditView;
class TfrmDODPersistanceEdit;
class TfrmDODViewFieldList;
class TnuvFrmCommonList;

/// The definition workspace: owns the one editable definition of the run and shows it as pages, the
/// persistence page "Datenpersistenz" first and one page per view ("View #n name", numbered on for the
/// workspace's whole life). Above the pages the main view's name and "Definition Bearbeiten". Offers the
/// document operations of the main window: NewDOD, LoadFromFile, Validate, SaveToFile.
class TfrmDODEditor : public TfrmCommonContainer
{
    Q_OBJECT

  public:
    explicit TfrmDODEditor(QWidget* AOwner = nullptr);
    /// Removes the pages while the definition still exists, then frees the definition.
    ~TfrmDODEditor() override;

    /// A new definition with one view "Main".
    void NewDOD();
    /// Loads the file into a fresh definition and shows that one in place of the current one. On an error the
    /// error propagates and the current definition, its pages and FDODIsLoaded stay as they were.
    void LoadFromFile(const std::string& ADODFileName);
    /// True when the definition serialises and reads back; false with AMessage naming the reader's error.
    /// Errors of serialising propagate.
    bool Validate(std::string& AMessage);
    /// Serialises the definition first, then replaces the file atomically; on any error the file stays as
    /// it was and the error propagates. On success the definition is no longer modified.
    void SaveToFile(const std::string& ADODFileName);
    /// True when AFileName is the file this editor last loaded or saved and another program has changed it
    /// since: its content differs from what was read or written then. False for any other file, and when
    /// the file is gone or cannot be read.
    bool FileChangedOnDisk(const std::string& AFileName) const;
    /// True when FileChangedOnDisk(AFileName) holds for a content that NoteOutsideChange has not noted.
    bool HasUnnotedOutsideChange(const std::string& AFileName) const;
    /// Notes the content AFileName has now as reported to the user: HasUnnotedOutsideChange is false for it,
    /// while FileChangedOnDisk stays true, so that a save still asks.
    void NoteOutsideChange(const std::string& AFileName);
    /// True when the definition has changes that no save or load has ended.
    bool IsModified() const noexcept;
    /// Ends the edit step in progress (see TDODLibDataObjectDefinition::EndEditStep).
    void EndEditStep();
    /// Takes back the last edit step, or makes the last undone one again, and shows the definition as it is
    /// then: the pages are built anew and the page of the view that was active is active again.
    void Undo();
    void Redo();

    TDODLibDataObjectDefinition& DODMain() const noexcept { return *FDODMain; }
    /// The view page of the active page, or nullptr (the persistence page, no page).
    TfrmDODViewFieldList* ActiveViewPage() const;
    /// The view page the view commands act on (TargetPage: the clicked tab while its popup is open,
    /// otherwise the active page), or nullptr.
    TfrmDODViewFieldList* TargetViewPage() const;
    /// Activates the page of the view with AViewID, creating it when it was closed; false for no such view.
    bool OpenViewPage(std::int32_t AViewID);
    /// Shows the place of a finding: the dialog of the table, table field or view field it names (the table
    /// and field lists' own edit), the page of a view, the persistence dialog for the definition. False when
    /// the definition has no such item any more.
    bool OpenPlace(const TDODFinding& AFinding);

    void OnMainViewChanged(TDODObserverSenderOfEvent ASenderOfEvent, TDODObserverTypeOfEvent ATypeOfEvent,
                           std::int32_t AObjectID);
    void OnNewView(TDODObserverSenderOfEvent ASenderOfEvent, TDODObserverTypeOfEvent ATypeOfEvent,
                   std::int32_t AObjectID);

    /// Enables the view and page commands for the target page (before a menu with them shows).
    void mnuPopPagesPopup();
    void actNewViewExecute();
    void actEditViewExecute();
    void actDeleteViewExecute();
    void actEditDODExecute();
    void actViewTestExecute();

    QLabel* lblMainView = nullptr;
    QLineEdit* txtMainViewName = nullptr;
    QPushButton* Button1 = nullptr;
    TnuvAction* actNewView = nullptr;
    TnuvAction* actEditView = nullptr;
    TnuvAction* actDeleteView = nullptr;
    TnuvAction* actEditDOD = nullptr;
    TnuvAction* actViewTest = nullptr;
    /// Undo and redo; their captions name the step ("&Rückgängig: Tabelle ändern").
    TnuvAction* actUndo = nullptr;
    TnuvAction* actRedo = nullptr;
    /// The views of the definition; choosing one shows its page, opening it again when it was closed.
    QMenu* mnuOpenView = nullptr;

    TfrmDODPersistanceEdit* FFrmPersistance = nullptr;
    bool FDODIsLoaded = false;
    /// The number of the last view page created; never reset.
    int FPageCounter = 0;
    /// The page counter before the current definition's pages were created.
    int FDocumentPageBase = 0;

  signals:
    /// The definition became modified or was saved, loaded or replaced by a new one.
    void ModifiedChanged();
    /// The definition changed (an edit, undo or redo) or was replaced (new, load).
    void DefinitionChanged();
    /// The definition was loaded from or saved to its file.
    void DefinitionStored();

  protected:
    void FormCreate() override;
    void InternalAfterContainerChanged(TfrmCommon* ANewForm) override;

    void UnloadDODMain();
    void LoadFromDODMain();

  private:
    /// Hands the current definition to the persistence page and follows its modified flag.
    void AttachDODMain();
    TfrmDODViewFieldList* AddViewPage(TDODLibEditView& AView);
    void mnuOpenViewPopup();
    void UnregisterObservers() noexcept;
    /// Ends the edit step once the user is back in the window: no dialog or question is open any more.
    void EndEditStepWhenIdle();
    void UpdateUndoActions();
    /// Runs ARestore, which puts back a state of the history, with the pages removed before and built after.
    void ShowRestoredState(const std::function<void()>& ARestore);
    /// Activates the persistence page, focuses the row of the object with AID in AList (one of its lists) and
    /// opens the row's edit dialog; false for AID -1.
    bool OpenListRow(TnuvFrmCommonList* AList, std::int32_t AID);
    /// The page of the view a finding names and, for a view field, the field's dialog.
    bool OpenViewPlace(const TDODFinding& AFinding);

    std::unique_ptr<TDODLibDataObjectDefinition> FDODMain;
    /// The file last loaded or saved and its content then; empty after NewDOD.
    std::string FDiskFileName;
    std::optional<std::string> FDiskContent;
    /// The outside change last reported (NoteOutsideChange); reset by every load and save.
    std::optional<std::string> FNotedContent;
    /// Ends the step after a change made outside a dialog's confirmation (a delete).
    QTimer* FStepTimer = nullptr;
};

} // namespace nuv
