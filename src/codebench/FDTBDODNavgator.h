#pragma once

#include "dod/nuvDataObjectDefinition.h"
#include "forms/libFCommonList.h"
#include "foundation/nuvTypes.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class QLabel;
class QLineEdit;
class QSplitter;
class TfrmDTBDODViewFieldList;

/// The current local date and time as a date-time value.
TDateTime DTBNow();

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
    int Count() const noexcept
    {
        return static_cast<int>(FItems.size());
    }
    TDODMitDateiname& Items(int AIndex) const
    {
        return *FItems.at(AIndex);
    }
    /// Appends AItem and returns it; the list owns it.
    TDODMitDateiname& Add(std::unique_ptr<TDODMitDateiname> AItem);
    /// Orders the entries by access time, newest first; equal times by the order of their last Touch.
    void Sort();
    /// The first entry of that file (ASCII letter case ignored), or nullptr.
    TDODMitDateiname* FindByFileName(const std::string& AFileName) const;
    /// Removes and destroys the first entry of that file (letter case ignored); false when there is none.
    bool RemoveByFileName(const std::string& AFileName);
    void Clear() noexcept
    {
        FItems.clear();
    }

  private:
    std::vector<std::unique_ptr<TDODMitDateiname>> FItems;
};

/// The navigator grid's node data.
struct TDODNodeData
{
    std::string Name;
    std::string ViewName;    // empty for a definition's own node
    TDODMitDateiname* DOD{}; // not owned
    /// "<entry number>|<view name>": "3|" for a definition's node, "3|Liste" for its view Liste.
    std::string GetNodeID() const;
};

/// The toolbox navigator: the recently used definition files, newest first, each with its views (when it
/// has more than one) as child nodes; the fields of the shown view on the right. The list of files is
/// read from "DODRecentFileList.xml" at creation and written back when the navigator is destroyed.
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
    void AddDODToNavigator(const std::string& AName, const std::string& AViewName, TnuvVirtualNode* AParent,
                           TDODMitDateiname* ADOD);
    /// Appends the entries of the list file whose files exist; see the class comment.
    void LoadDODList(const std::string& AFileName);
    /// Writes the list file (replacing it in one step).
    void SaveDODList(const std::string& AFileName) const;
    std::int32_t RetrieveNextNodeID();
    /// The definition folder of the service provider; empty without one.
    std::string RetrieveDODPath() const;
    /// <roaming folder>/TARN/<main connection's description>/DODRecentFileList.xml, or empty when the
    /// description is empty or there is no main connection.
    std::string RetrieveDODListFileName() const;
    TDODNodeData* RetieveNodeData(TnuvVirtualNode* ANode) const;

    TDODList& DODList() noexcept
    {
        return FDODList;
    }
    TfrmDTBDODViewFieldList* FrmViewFields() const noexcept
    {
        return FFrmFiewFields;
    }
    /// The node whose view the field list shows, or nullptr.
    TnuvVirtualNode* SelectedNode() const noexcept
    {
        return LSelectedNode;
    }

    QWidget* pnlTop = nullptr;
    QLabel* Label1 = nullptr;
    QLineEdit* txtDODPath = nullptr;
    QSplitter* spNavigatorWidth = nullptr;
    QWidget* pnlViewFieldHost = nullptr;

    void actNewExecute();

  protected:
    void FormCreate() override;
    void InternalActionInitGridMain() override;
    void InternalActionDisplay() override;
    void InternalActionDelete() override;
    const TnuvFormClass* RetrieveEditHostClass() override;
    const TnuvFormClass* RetrieveEditClass() override;

  private:
    void CreateNavigatorLayout();
    void BindNavigatorGridEvents();
    void ShowNode(TnuvVirtualNode* ANode, TDODNodeData& AData);
    void RemoveMissingEntry(const TDODNodeData& AData);
    void ClearFieldList();
    void FormDestroy();

    std::int32_t FLastNodeID = -1;
    TfrmDTBDODViewFieldList* FFrmFiewFields = nullptr;
    TDODList FDODList;
    TnuvVirtualNode* LSelectedNode = nullptr;
    /// Set when the list file could not be read: it is then not overwritten at the end.
    bool FListFileUnreadable = false;
};
