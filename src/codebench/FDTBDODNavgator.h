#pragma once

#include "dod/nuvDataObjectDefinition.h"
#include "forms/libFCommonList.h"
#include "forms/nuvFApplication.h"
#include "foundation/nuvTypes.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QHelpEvent;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QTabWidget;
class QSplitter;

namespace nuv
{

class TDTBDefinitionIndex;
struct TDTBIndexedDefinition;
class TfrmDTBDODViewFieldList;

/// The Objwright program: the one in ABinFolder (beside this program), else the first on the search path;
/// empty when there is none.
QString DTBFindObjwright(const QString& ABinFolder);

/// The current local date and time as a date-time value.
TDateTime DTBNow();
/// The folder of AFileName as the column "Ordner" shows it: relative to the definition folder ADODPath when
/// it lies below it ("." for that folder itself), else "~/..." below the home folder AHome, else whole.
std::string DTBShortFolder(const std::string& AFileName, const std::string& ADODPath, const std::string& AHome);

/// One entry of the recent-definition list, which is at the same time the definition loaded from its
/// file: the file name, the file's SHA-256 hash when it was last loaded, the entry number of this run and
/// when the entry was last shown.
class TDODMitDateiname : public TnuvDataObjectDefinition
{
  public:
    /// An empty definition, accessed now.
    TDODMitDateiname();

    /// Sets the access time to now.
    void Touch();
    /// The definition's data object class name when set, else the file's name without folder and extension.
    std::string GetDOClassName() const;
    /// Loads the definition from the file (the definition layer's errors pass through), then stores the
    /// file name and the file's SHA-256 hash.
    void InitDefinition(const std::string& ADOClassName, const std::string& AFileName);

    std::string FFileName;
    std::string FSHA256Hash;
    std::int32_t FID = -1;
    TDateTime FDateAccessed = 0;
    /// Rises with every Touch in this run: among equal access times (the clock counts milliseconds) the
    /// entry shown last sorts first.
    std::uint64_t FTouchOrder = 0;
};

/// The recent-definition list: owns its entries; Sort orders them newest first.
class TDODList
{
  public:
    int Count() const noexcept { return static_cast<int>(FItems.size()); }
    TDODMitDateiname& Items(int AIndex) const { return *FItems.at(AIndex); }
    /// Appends AItem and returns it; the list owns it.
    TDODMitDateiname& Add(std::unique_ptr<TDODMitDateiname> AItem);
    /// Orders the entries by access time, newest first; equal times by the order of their last Touch.
    void Sort();
    /// The first entry of that file, or nullptr. Two names name the same file when their canonical paths
    /// are equal, letter case included (as the file system compares them).
    TDODMitDateiname* FindByFileName(const std::string& AFileName) const;
    /// Removes and destroys that entry; false when it is not in the list.
    bool Remove(const TDODMitDateiname& AEntry);
    void Clear() noexcept { FItems.clear(); }

  private:
    std::vector<std::unique_ptr<TDODMitDateiname>> FItems;
};

/// The navigator grid's node data.
struct TDODNodeData
{
    std::string Name;
    std::string ViewName;    // empty for a definition's own node
    TDODMitDateiname* DOD{}; // not owned
    /// Why the node matches the filter (DTBMatchReason); empty without filter.
    std::string Reason;
    /// "<entry number>|<view name>": "3|" for a definition's node, "3|Liste" for its view Liste.
    std::string GetNodeID() const;
};

/// The toolbox navigator: the recently used definition files, newest first, each with its views (when it
/// has more than one) as child nodes; the fields of the shown view on the right, beyond a splitter. The
/// views come from an index of every listed file, read in the background from the start and kept current
/// (Index); a filter box above the tree narrows it as one types, by name, file name, view, field and table,
/// and the column "Treffer" says why each node matched. The list of files is read from
/// "DODRecentFileList.xml" at creation and written back when the navigator is destroyed; the splitter and
/// the column widths are kept in the toolbox's settings.
///
/// The field list shows a view of one entry (ShownDOD) or nothing. An entry is never freed or loaded again
/// while the field list shows one of its views: the field list lets go of it first (ReleaseEntry).
class TfrmDTBDODNavgator : public TlibFrmCommonList
{
    Q_OBJECT

  public:
    explicit TfrmDTBDODNavgator(QWidget* AOwner = nullptr);
    ~TfrmDTBDODNavgator() override;

    /// The focused node's key (TDODNodeData::GetNodeID); empty when no node is focused.
    TVariant GetPKValue() override;
    /// Shows the first node (in display order) whose key equals the value's text, letter case ignored.
    void SetPKValue(const TVariant& AValue) override;

    /// Shows a node: loads its definition when the file changed since it was last loaded, makes the node's
    /// view active and hands it to the field list. A file that has gone is reported and its entry removed.
    void SelectNode(TnuvVirtualNode* ANode);
    /// Shows the entry of that file, adding it to the list first when it is not listed.
    void OpenDOD(const std::string& AFileName);
    /// Adds every file (a folder: every .dod file below it) that is not listed yet and shows the first
    /// file given. Relative names are taken from the current folder. Names that name nothing are reported
    /// together, after the others were added.
    void OpenDODFiles(const std::vector<std::string>& AFileNames);
    /// Adds every .dod file in the folder and its subfolders (names in alphabetical order) and shows the
    /// first; a folder without any is reported. Returns how many entries were added.
    int AddFolder(const std::string& AFolder);
    /// Asks the user for a folder (the folder dialog; tests set their own, an empty function restores
    /// it): true with the chosen folder.
    static inline std::function<bool(QWidget* AParent, const QString& AInitialDir, QString& AFolder)> ChooseFolderProc;
    /// Asks the user for definition files, several at once (the open dialog; tests set their own, an empty
    /// function restores it): true with the chosen files.
    static inline std::function<bool(const TnuvOpenFileRequest& ARequest, QStringList& AFileNames)> OpenFilesProc;
    /// Asks the user a yes/no question (a message box; tests set their own, an empty function restores it).
    static inline std::function<bool(const QString& AQuestion)> ConfirmProc;
    /// Asks whether the entries whose files have gone are removed, and removes them; the list file is written
    /// at once. Returns how many were removed.
    int RemoveMissingEntries();
    /// Starts Objwright with the focused node's definition file.
    void OpenInObjwright();
    void AddDODToNavigator(const std::string& AName, const std::string& AViewName, TnuvVirtualNode* AParent,
                           TDODMitDateiname* ADOD);
    /// Appends the entries of the list file whose files exist; see the class comment. Names of one file
    /// (equal canonical paths) give one entry, with the name and access time of the newest of them.
    void LoadDODList(const std::string& AFileName);
    /// Takes over the entries another window wrote into the list file since this one read it: an entry of
    /// both lists keeps the newer access time, an entry only in the file is added unless this window
    /// removed its file from the list; then sorts. Nothing without a list file.
    void MergeDODList(const std::string& AFileName);
    /// Writes the list file (replacing it in one step).
    void SaveDODList(const std::string& AFileName) const;
    std::int32_t RetrieveNextNodeID();
    /// The definition folder of the service provider; empty without one.
    std::string RetrieveDODPath() const;
    /// <roaming folder>/TARN/<main connection's description>/DODRecentFileList.xml, or empty when the
    /// description is empty or there is no main connection.
    std::string RetrieveDODListFileName() const;
    TDODNodeData* RetieveNodeData(TnuvVirtualNode* ANode) const;

    TDODList& DODList() noexcept { return FDODList; }
    TDTBDefinitionIndex& Index() const noexcept { return *FIndex; }
    TfrmDTBDODViewFieldList* FrmViewFields() const noexcept { return FFrmFiewFields; }
    /// The node whose view the field list shows, or nullptr (also while the filter hides it).
    TnuvVirtualNode* SelectedNode() const noexcept { return LSelectedNode; }
    /// The entry whose view the field list shows, or nullptr.
    const TDODMitDateiname* ShownDOD() const noexcept { return FShownDOD; }
    /// Wide enough for all columns of both lists side by side.
    QSize sizeHint() const override;

    QWidget* pnlTop = nullptr;
    QLineEdit* txtFilter = nullptr;
    QLabel* Label1 = nullptr;
    QLineEdit* txtDODPath = nullptr;
    QSplitter* spNavigatorWidth = nullptr;
    QWidget* pnlViewFieldHost = nullptr;
    /// The pages beside the navigator: the field list, and the shown view's select text.
    QTabWidget* pgcView = nullptr;
    QPlainTextEdit* txtSQL = nullptr;

    void actNewExecute();
    void actAddFolderExecute();

    TnuvAction* actAddFolder = nullptr;
    TnuvAction* actRemoveMissing = nullptr;
    TnuvAction* actOpenInObjwright = nullptr;

  protected:
    void FormCreate() override;
    void InternalActionInitGridMain() override;
    void InternalActionDisplay() override;
    void InternalActionDelete() override;
    const TnuvFormClass* RetrieveEditHostClass() override;
    const TnuvFormClass* RetrieveEditClass() override;

    /// Gives Ctrl+O and F5 their keys back: they belong to the whole window, also to the field list.
    void InternalDeactivateForm() override;
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override;
    void showEvent(QShowEvent* AEvent) override;

  private:
    void CreateNavigatorLayout();
    void CreateFilterBox();
    void BindNavigatorGridEvents();
    void LoadListAtStart();
    void SetUnreadableListAside(const std::string& AListFileName, const std::string& AError);
    /// MergeDODList; a list file that cannot be read is set aside, and this window's list replaces it.
    void MergeListFileBeforeSaving(const std::string& AListFileName);
    /// Writes the list file now, with what other windows wrote into it meanwhile (see MergeDODList).
    void SaveListFile();
    TDODMitDateiname& AddListEntry(const std::string& AFileName, TDateTime ADateAccessed);
    /// The entry of that file; a new one (accessed now, read by the index) when it is not listed.
    TDODMitDateiname& EntryOfFile(const std::string& AFileName);
    /// Loads the entry's definition again when its file changed since the last load; true when it did.
    bool LoadWhenChanged(TDODMitDateiname& AEntry);
    /// Rebuilds the tree after the entry was loaded (its views may have come or gone) and returns the node
    /// of AViewName (nullptr when the filter hides it).
    TnuvVirtualNode* NodeAfterLoad(const TDODMitDateiname& AEntry, const std::string& AViewName);
    /// Adds a node for each indexed view but the main one under a definition's node, when it has several.
    void AddViewNodes(TnuvVirtualNode* ADefinitionNode);
    /// The indexed summary of the entry's file, or nullptr while it has not been read.
    const TDTBIndexedDefinition* SummaryOf(const TDODMitDateiname& AEntry) const;
    /// Rebuilds the tree, keeping the focused node and the expanded definitions.
    void RebuildTree();
    /// Why the entry's node (AViewName empty) or view node matches the filter; empty without filter.
    std::string NodeReason(const TDODMitDateiname& AEntry, const std::string& AViewName) const;
    /// The first node (in display order) that matched the filter itself; the first node without filter.
    TnuvVirtualNode* FirstMatchingNode() const;
    void ShowEntry(TDODMitDateiname& AEntry, const std::string& AViewName, TnuvVirtualNode* ANode);
    void RemoveMissingEntry(const TDODNodeData& AData);
    /// Empties the field list when it shows a view of AEntry, which is about to be freed or reloaded.
    void ReleaseEntry(const TDODMitDateiname& AEntry);
    void ClearFieldList();
    /// Shows the active view's select text (or why there is none) on the SQL page.
    void ShowSQL(const TDODMitDateiname* AEntry);
    TnuvVirtualNode* FindNodeByKey(const std::string& AKey) const;
    /// Shows the entry's definition node; a filter that hides it is cleared first.
    void SelectEntryNode(const TDODMitDateiname& AEntry);
    QString FilterText() const;
    /// True when the entry's node or one of its view nodes matches the filter (always without filter).
    bool MatchesFilter(const TDODMitDateiname& AEntry) const;
    void txtFilterChange();
    bool ShowFullPathHint(QHelpEvent* AEvent);
    void RestoreLayout();
    void SaveLayout() const;
    void FormDestroy();

    std::int32_t FLastNodeID = -1;
    TfrmDTBDODViewFieldList* FFrmFiewFields = nullptr;
    TDODList FDODList;
    TDTBDefinitionIndex* FIndex = nullptr;
    TnuvVirtualNode* LSelectedNode = nullptr;
    /// The entry whose view the field list shows and the view name of the node it was shown from (empty:
    /// the main view); they survive rebuilds of the tree, nodes do not.
    TDODMitDateiname* FShownDOD = nullptr;
    std::string FShownViewName;
    /// The navigator's width, set on the splitter when it is first shown (before, it has no real width).
    int FNavigatorWidth = 0;
    bool FNavigatorWidthApplied = false;
    /// True when the width comes from the settings (the user's own), false for the columns' width.
    bool FNavigatorWidthStored = false;
    /// Set when the list file could not be read nor set aside: it is then not overwritten at the end.
    bool FListFileUnreadable = false;
    /// The files whose entries were removed in this window (as FileIdentity compares them): the list file's
    /// entries of them are not taken over when the list is saved.
    std::vector<std::filesystem::path> FRemovedFiles;
    /// The actions of the whole window with their keys: these keys work wherever the focus is in the
    /// window, not only in the navigator's list part.
    std::vector<std::pair<QAction*, QList<QKeySequence>>> FWindowWideShortcuts;
};

} // namespace nuv
