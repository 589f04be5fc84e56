#pragma once

#include "dodedit/DODLibEditClasses.h"
#include "objwright/FDODLibCommonList.h"
#include "objwright/FDODViewClauseEdit.h"

#include <cstdint>
#include <string>

namespace nuv
{

/// The base of a view's order-by and group-by lists. The view is the definition's object, looked up by its
/// ID each time, so that a deleted view is never touched. Embed a list with nuvCreateForm +
/// DisplayInContainer, then SetDODMain and SetDODView; ActionRefresh shows the entries. New, edit and delete
/// open the list's dialog, which receives the view before it opens.
class TfrmDODViewClauseList : public TfrmDODLibCommonList
{
    Q_OBJECT

  public:
    /// The view whose entries are shown; nullptr: none. Only its ID is kept.
    void SetDODView(const TDODLibEditView* ADODView);
    /// The shown view in the definition, or nullptr when there is none (no definition, no view, deleted).
    TDODLibEditView* GetDODView() const;

  protected:
    /// ACaption is the window title and the title bar's text; ADeleteQuestion starts the question asked
    /// before an entry is deleted.
    TfrmDODViewClauseList(QWidget* AOwner, const char* ACaption, const char* ADeleteQuestion);

    /// The view field name column; derived lists add their own columns after it.
    void InternalActionInitGridMain() override;
    /// Gives a view-clause dialog the shown view.
    void DoBeforeEdit(TnuvFrmCommonEdit* AEditForm, TnuvEditMode AEditMode) override;

    /// Asks before deleting the entry named AName; true for "Ja".
    bool ConfirmDeleteEntry(const std::string& AName) const;

    std::int32_t FDODViewID = -1;

  private:
    const char* FDeleteQuestion;
};

/// The part of a view-clause list that depends on the entry class TEntry: the rows hold display copies of
/// the entries of the collection Entries picks from the view.
template <class TEntry> class TfrmDODViewClauseListOf : public TfrmDODViewClauseList
{
  public:
    TVariant GetPKValue() override { return DODFocusedRowKey<TEntry>(grdMain()); }
    void SetPKValue(const TVariant& AValue) override { DODSelectRowByKey<TEntry>(*this, AValue); }

  protected:
    using TEntries = TDODLibEditCommonList<TEntry>;
    using TfrmDODViewClauseList::TfrmDODViewClauseList;

    /// The collection of AView that the list shows.
    virtual TEntries& Entries(TDODLibEditView& AView) const = 0;
    /// The text of column AColumn for AEntry; column 0 is the view field name.
    virtual std::string ColumnText(const TEntry& AEntry, int AColumn) const
    {
        return AColumn == 0 ? AEntry.GetData().GetTblFieldAlias() : std::string();
    }

    void InternalInit() override
    {
        TfrmDODViewClauseList::InternalInit();
        grdMain()->OnGetText = [this](TnuvVirtualNode* ANode, int AColumn, std::string& AText) {
            if (const TEntry* LEntry = DODRowObject<TEntry>(grdMain(), ANode))
                AText = ColumnText(*LEntry, AColumn);
        };
    }

    void InternalActionDisplay() override
    {
        TDODLibEditView* LView = GetDODView();
        if (!LView)
            return;
        for (const auto& LEntry : Entries(*LView))
        {
            auto LCopy = std::make_shared<TEntry>();
            LCopy->Assign(*LEntry);
            DODAddRow(grdMain(), std::move(LCopy));
        }
    }

    void InternalActionDelete() override
    {
        TfrmDODViewClauseList::InternalActionDelete();
        std::int32_t LID = 0;
        TDODLibEditView* LView = GetDODView();
        if (!LView || !DODKeyToID(GetPKValue(), LID))
            return;
        TEntries& LEntries = Entries(*LView);
        const int LIndex = LEntries.GetIndexByID(LID);
        if (LIndex < 0 || !ConfirmDeleteEntry(LEntries.GetItem(LIndex).GetData().GetTblFieldAlias()))
            return;
        LEntries.Delete(LIndex);
        DODNotifyViewChange(FDODMain, *LView);
    }
};

} // namespace nuv
