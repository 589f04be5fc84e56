#pragma once

#include "dodedit/DODLibEditClasses.h"
#include "objwright/FDODLibCommonEdit.h"

#include <cstdint>
#include <memory>
#include <string>

class QComboBox;
class QGridLayout;

namespace nuv
{

/// The base of the dialogs of one order-by or group-by entry of a view: the view field, chosen by name from
/// the view's fields.
class TfrmDODViewClauseEdit : public TfrmDODLibCommonEdit
{
    Q_OBJECT

  public:
    /// The view whose entry is edited (the definition's object; borrowed), set by the list before opening.
    TDODLibEditView* FDODView = nullptr;

    QComboBox* cboViewFields = nullptr;

  protected:
    /// ACaption is the window title; AHeight the client height. Row 0 of FLayout holds the view field.
    TfrmDODViewClauseEdit(QWidget* AOwner, const char* ACaption, int AHeight);

    /// Fills cboViewFields with the names of the view's fields, in order, each carrying the field's ID.
    void FillViewFields();
    /// Selects the view field named AName (ignoring case); none when the view has no such field.
    void SelectViewField(const std::string& AName);
    /// Hands StoreEntry the chosen name and the view's fields.
    void DataStore() override;
    /// Sets the working entry from the view field name AName, linked among AViewFields.
    virtual void StoreEntry(const std::string& AName, TnuvDODefViewFieldList& AViewFields) = 0;
    QGridLayout* FLayout = nullptr;
};

/// Announces a change of AView's order-by or group-by entries, so that the definition is marked modified.
void DODNotifyViewChange(TDODLibDataObjectDefinition* ADODMain, const TDODLibEditView& AView);

/// The part of a view-clause dialog that depends on the entry class TEntry: the working entry, created with
/// the dialog, loaded from and saved into the collection Entries picks from the view.
template <class TEntry> class TfrmDODViewClauseEditOf : public TfrmDODViewClauseEdit
{
  protected:
    using TEntries = TDODLibEditCommonList<TEntry>;

    TfrmDODViewClauseEditOf(QWidget* AOwner, const char* ACaption, int AHeight)
        : TfrmDODViewClauseEdit(AOwner, ACaption, AHeight), FDODViewEntry(std::make_unique<TEntry>())
    {
    }

    /// The collection of AView that holds the edited entry.
    virtual TEntries& Entries(TDODLibEditView& AView) const = 0;

    /// In browse or edit mode, the entry with the key's ID (unchanged when there is none); then the view's
    /// fields.
    void DataLoad() override
    {
        std::int32_t LID = 0;
        if (FEditMode != emNew && FDODView && DODKeyToID(FPKValue, LID))
            if (const TEntry* LEntry = Entries(*FDODView).GetItemByID(LID))
                FDODViewEntry->Assign(*LEntry);
        FillViewFields();
    }

    void DataDisplay() override { SelectViewField(FDODViewEntry->GetData().GetTblFieldAlias()); }

    /// Edit mode: written back into the entry with the same ID (nothing when it no longer exists); new mode:
    /// appended, so a new order-by entry becomes the lowest-priority sort key.
    void DataSave() override
    {
        FPKValue = TVariant(FDODViewEntry->GetID());
        if (!FDODView)
            return;
        TEntries& LEntries = Entries(*FDODView);
        if (FEditMode == emEdit)
        {
            if (TEntry* LEntry = LEntries.GetItemByID(FDODViewEntry->GetID()))
                LEntry->Assign(*FDODViewEntry);
        }
        else if (FEditMode == emNew)
        {
            auto LEntry = std::make_unique<TEntry>();
            LEntry->Assign(*FDODViewEntry);
            LEntries.Add(std::move(LEntry));
        }
        DODNotifyViewChange(FDODMain, *FDODView);
    }

    std::unique_ptr<TEntry> FDODViewEntry;
};

} // namespace nuv
