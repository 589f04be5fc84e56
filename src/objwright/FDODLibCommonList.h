#pragma once

#include "forms/nuvFCommonList.h"
#include "objwright/FDODLibCommonEdit.h"

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>

class QToolBar;

namespace nuv
{

class TDODLibDataObjectDefinition;
class TnuvAppServiceProviderDB;

/// The base of every list of the definition editor: a tool bar in the top panel (hidden until a derived
/// list places its buttons and shows the panel), the shown definition (not owned), the edit host of the
/// programs, and edit forms that receive the list's definition before they open.
class TfrmDODLibCommonList : public TnuvFrmCommonList
{
    Q_OBJECT

  public:
    explicit TfrmDODLibCommonList(QWidget* AOwner = nullptr);

    /// Stores the definition the list shows (borrowed; nullptr: none). Derived lists extend it.
    virtual void SetDODMain(TDODLibDataObjectDefinition* ADODMain);
    TDODLibDataObjectDefinition* GetDODMain() const noexcept { return FDODMain; }
    /// The process-wide service provider of the database programs; nullptr when none is stored.
    static TnuvAppServiceProviderDB* GetASP() noexcept;

    QToolBar* tbMain = nullptr;

  protected:
    /// Puts the given actions on the tool bar (nullptr: a separator) and shows the top panel.
    void ShowToolBar(std::initializer_list<QAction*> AActions);
    /// Sets the edit form's FDODMain to the list's definition.
    void DoBeforeEdit(TnuvFrmCommonEdit* AEditForm, TnuvEditMode AEditMode) override;
    const TnuvFormClass* RetrieveEditHostClass() override;
    /// Ends the edit step in progress and names the delete that may follow ("Tabelle löschen").
    void InternalActionDelete() override;

    /// The kind of object the list shows, for the name of a delete's undo step.
    const char* FEditStepObject;

    TDODLibDataObjectDefinition* FDODMain = nullptr;
};

/// Row data of the editor's lists: a display copy owned by the row. std::any needs a copyable value, so the
/// row holds the copy through a shared pointer that no one else shares.
template <class T> using TDODRowData = std::shared_ptr<T>;

/// The display copy of a row, or nullptr for no row or a row without data.
template <class T> T* DODRowObject(const TnuvVirtualTreeview* AGrid, TnuvVirtualNode* ANode)
{
    const auto* LData = AGrid->GetNodeData<TDODRowData<T>>(ANode);
    return LData ? LData->get() : nullptr;
}

/// Appends a row holding AObject and returns it.
template <class T> TnuvVirtualNode* DODAddRow(TnuvVirtualTreeview* AGrid, std::shared_ptr<T> AObject)
{
    TnuvVirtualNode* LNode = AGrid->AddChild(nullptr);
    AGrid->SetNodeData<TDODRowData<T>>(LNode, std::move(AObject));
    return LNode;
}

/// The key of the focused row: its object's ID as an integer variant, Null when no row is focused.
template <class T> TVariant DODFocusedRowKey(const TnuvVirtualTreeview* AGrid)
{
    const T* LObject = DODRowObject<T>(AGrid, AGrid->FocusedNode());
    return LObject ? TVariant(LObject->GetID()) : TVariant::Null();
}

/// Focuses the first row whose object has the ID in AKey.
template <class T> void DODSelectRowByKey(TnuvFrmCommonList& AList, const TVariant& AKey)
{
    std::int32_t LID = 0;
    if (!DODKeyToID(AKey, LID))
        return;
    TnuvVirtualTreeview* LGrid = AList.grdMain();
    for (TnuvVirtualNode* LNode = LGrid->GetFirst(); LNode; LNode = LGrid->GetNext(LNode))
    {
        const T* LObject = DODRowObject<T>(LGrid, LNode);
        if (LObject && LObject->GetID() == LID)
        {
            AList.SelectNode(LNode);
            return;
        }
    }
}

/// How a row of a check list is drawn: normal; mapped to a model object (bold); mapped but its check
/// removed (bold, italic, struck through, grey); not mapped but checked (bold, blue).
enum class TDODRowLook : std::uint8_t
{
    rlNormal,
    rlMapped,
    rlMappedUnchecked,
    rlUnmappedChecked
};

/// The look of a check-list row from whether it is mapped and whether it is checked.
TDODRowLook DODRowLook(bool AMapped, bool AChecked) noexcept;
/// Draws the rows of AGrid in the look ALook gives for each node; the colours (grey, blue) are left out
/// for the focused or selected row. Wraps the grid's item delegate, which keeps drawing the cells.
void DODInstallRowLook(TnuvVirtualTreeview* AGrid, std::function<TDODRowLook(TnuvVirtualNode* ANode)> ALook);

} // namespace nuv
