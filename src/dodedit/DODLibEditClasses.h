#pragma once

// The edit objects of the definition editor and the lists that hold them.
//
// Every edit object carries a process-wide ID; forms find objects by ID, and a copy of an object (a display
// copy in a list, a working copy in a dialog) carries the ID of the object it copies. Each edit object wraps
// one element of the definition model and owns it; a view is rebuilt from and into the model's view.
//
// Links between elements: a view field element links the table field element of its alias. Such links only
// ever point at elements of live TDODLibEditTableField objects (the non-owning lists that bind them can only
// be filled from edit table fields), and destroying an edit table field unlinks every view field element
// that points at it, so no link to a deleted table field is ever followed. The same holds for the view field
// links of order-by and group-by elements.

#include "dod/nuvDataObjectDefinition.h"
#include "dodedit/DODLibObserver.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace nuv
{

/// Returns the next process-wide edit object ID and advances the counter. The first ID of a run is 0; IDs
/// are never reset or reused. Raises EIntOverflow when the 32-bit range is used up.
std::int32_t GenerateNextID();

/// Base of every edit object: the ID and the change callback.
class TDODLibEditCommon
{
  public:
    /// Draws a new ID; no callback.
    TDODLibEditCommon();
    virtual ~TDODLibEditCommon() = default;
    // Copies are made with Assign, which carries the ID; an edit object never moves.
    TDODLibEditCommon(const TDODLibEditCommon&) = delete;
    TDODLibEditCommon& operator=(const TDODLibEditCommon&) = delete;

    std::int32_t GetID() const noexcept { return FID; }
    /// Copies only the ID of ADODEditObject. Derived classes add their content.
    void Assign(const TDODLibEditCommon& ADODEditObject) noexcept { FID = ADODEditObject.FID; }
    /// Calls the callback, when set, with the two values and the object's own ID.
    void NotifyObserver(TDODObserverSenderOfEvent ASenderOfEvent, TDODObserverTypeOfEvent ATypeOfEvent) const;

    /// Set by the edit list the object is added to; empty until then.
    const TDODObserverEvent& GetOnNotifyObserver() const noexcept { return FOnNotifyObserver; }
    void SetOnNotifyObserver(TDODObserverEvent AValue) { FOnNotifyObserver = std::move(AValue); }

  private:
    std::int32_t FID;
    TDODObserverEvent FOnNotifyObserver;
};

/// The sender kind every edit list reports with its add and delete notifications. Forms announce added
/// objects themselves (the view dialog sends dosView/doeObjectAdd, on which the workspace opens one page);
/// a views list reporting dosView would open a second page. No listener subscribes to this kind's add and
/// delete events.
inline constexpr TDODObserverSenderOfEvent DODEditListSenderOfEvent = TDODObserverSenderOfEvent::dosViewField;

/// An owning list of edit objects of class T, in the order they were added, with look-up by ID.
template <class T> class TDODLibEditCommonList
{
  public:
    using TItem = T;

    TDODLibEditCommonList() = default;
    TDODLibEditCommonList(const TDODLibEditCommonList&) = delete;
    TDODLibEditCommonList& operator=(const TDODLibEditCommonList&) = delete;

    int GetCount() const noexcept { return static_cast<int>(FItems.size()); }
    /// The item at AIndex; raises EListError outside 0..count-1.
    T& GetItem(int AIndex)
    {
        CheckListIndex(AIndex, GetCount());
        return *FItems[static_cast<std::size_t>(AIndex)];
    }
    const T& GetItem(int AIndex) const
    {
        CheckListIndex(AIndex, GetCount());
        return *FItems[static_cast<std::size_t>(AIndex)];
    }

    /// Gives AItem the list's callback (clearing the item's when the list has none), appends it, sends
    /// doeObjectAdd with its ID and returns its index. The list owns the item; null raises EListError.
    int Add(std::unique_ptr<T> AItem)
    {
        DODCheckListItem(AItem.get());
        AItem->SetOnNotifyObserver(FOnNotifyObserver);
        const std::int32_t ID = AItem->GetID();
        FItems.push_back(std::move(AItem));
        const int Index = GetCount() - 1;
        NotifyObserver(DODEditListSenderOfEvent, TDODObserverTypeOfEvent::doeObjectAdd, ID);
        return Index;
    }
    /// Raises EListError for an index outside the list before anything happens; otherwise sends
    /// doeObjectDelete with the item's ID while the item still exists, then removes and frees it.
    void Delete(int AIndex)
    {
        CheckListIndex(AIndex, GetCount());
        const T* Item = FItems[static_cast<std::size_t>(AIndex)].get();
        NotifyObserver(DODEditListSenderOfEvent, TDODObserverTypeOfEvent::doeObjectDelete, Item->GetID());
        // A listener may have added items meanwhile; find the item again rather than trust the index.
        std::erase_if(FItems, [Item](const std::unique_ptr<T>& AEntry) { return AEntry.get() == Item; });
    }
    /// Frees all items, without notifications.
    void Clear() noexcept
    {
        while (!FItems.empty())
            FItems.pop_back();
    }

    /// Index of the first item with the ID AID, -1 when none has it.
    int GetIndexByID(std::int32_t AID) const noexcept
    {
        for (std::size_t I = 0; I < FItems.size(); ++I)
            if (FItems[I]->GetID() == AID)
                return static_cast<int>(I);
        return -1;
    }
    /// The first item with the ID AID, or nullptr. The list keeps ownership.
    T* GetItemByID(std::int32_t AID) noexcept
    {
        const int Index = GetIndexByID(AID);
        return Index < 0 ? nullptr : FItems[static_cast<std::size_t>(Index)].get();
    }
    const T* GetItemByID(std::int32_t AID) const noexcept
    {
        const int Index = GetIndexByID(AID);
        return Index < 0 ? nullptr : FItems[static_cast<std::size_t>(Index)].get();
    }

    /// Calls the list's callback with the three values when it is set.
    void NotifyObserver(TDODObserverSenderOfEvent ASenderOfEvent, TDODObserverTypeOfEvent ATypeOfEvent,
                        std::int32_t AObjectID) const
    {
        if (FOnNotifyObserver)
            FOnNotifyObserver(ASenderOfEvent, ATypeOfEvent, AObjectID);
    }
    /// The callback items receive when added; items already in the list keep theirs.
    const TDODObserverEvent& GetOnNotifyObserver() const noexcept { return FOnNotifyObserver; }
    void SetOnNotifyObserver(TDODObserverEvent AValue) { FOnNotifyObserver = std::move(AValue); }

    auto begin() const noexcept { return FItems.begin(); }
    auto end() const noexcept { return FItems.end(); }

  private:
    std::vector<std::unique_ptr<T>> FItems;
    TDODObserverEvent FOnNotifyObserver;
};

/// A list of the definition model that refers to the elements of edit objects without owning them, to hand
/// the model's operations a list that resolves against the edit model. Filled by the edit lists'
/// AssignTo...List operations; it hands all elements back unfreed when it is cleared or destroyed, and an
/// edit object that is destroyed drops its element from every such list at once, so the list never refers
/// to a freed element. The model's operations given GetList() only look elements up; nobody may add,
/// delete or clear through GetList().
template <class TEditItem, class TList> class TDODLibRefList
{
  public:
    using TElement = typename TList::TItem;

    TDODLibRefList() { FLive.insert(this); }
    ~TDODLibRefList()
    {
        FLive.erase(this);
        Clear();
    }
    TDODLibRefList(const TDODLibRefList&) = delete;
    TDODLibRefList& operator=(const TDODLibRefList&) = delete;

    /// Drops AElement from every live list of this kind; called by the destructor of its edit object.
    static void ForgetEverywhere(const TElement* AElement) noexcept
    {
        for (TDODLibRefList* List : FLive)
            for (int I = List->FList.IndexOf(AElement); I >= 0; I = List->FList.IndexOf(AElement))
                static_cast<void>(List->FList.Extract(I).release());
    }

    /// Appends the element of AItem (borrowed).
    void Append(TEditItem& AItem) { FList.Add(std::unique_ptr<TElement>(&AItem.GetData())); }
    /// Hands every element back without freeing it.
    void Clear() noexcept
    {
        while (FList.GetCount() > 0)
            static_cast<void>(FList.Extract(FList.GetCount() - 1).release());
    }
    int GetCount() const noexcept { return FList.GetCount(); }
    TList& GetList() noexcept { return FList; }
    const TList& GetList() const noexcept { return FList; }

  private:
    // The live lists, to drop the element of an edit object that goes; the editor runs on one thread.
    static inline std::unordered_set<TDODLibRefList*> FLive;
    TList FList;
};

// ---------------------------------------------------------------------------------------------------------
// Tables and table fields

class TDODLibEditTable : public TDODLibEditCommon
{
  public:
    /// Copies the table element (name, alias, field prefix, join type and condition, description), then
    /// the ID.
    void Assign(const TDODLibEditTable& ADODEditObject);

    TnuvDODefTable& GetData() noexcept { return FData; }
    const TnuvDODefTable& GetData() const noexcept { return FData; }

  private:
    TnuvDODefTable FData;
};

class TDODLibEditTableField : public TDODLibEditCommon
{
  public:
    TDODLibEditTableField() = default;
    /// Unlinks every view field element that links this field's element and drops the element from every
    /// non-owning table field list.
    ~TDODLibEditTableField() override;

    /// Copies the element, with the effective caption (the alias when the caption is empty), then the ID.
    void Assign(const TDODLibEditTableField& ADODEditObject);

    TnuvDODefTableField& GetData() noexcept { return FData; }
    const TnuvDODefTableField& GetData() const noexcept { return FData; }

  private:
    TnuvDODefTableField FData;
};

/// A non-owning table field list over edit table fields.
using TDODLibTableFieldRefList = TDODLibRefList<TDODLibEditTableField, TnuvDODefTableFieldList>;

class TDODLibEditTableList : public TDODLibEditCommonList<TDODLibEditTable>
{
};

class TDODLibEditTableFieldList : public TDODLibEditCommonList<TDODLibEditTableField>
{
  public:
    /// The first field whose table alias equals ATableAlias and whose column name (not its alias) equals
    /// AFieldName, both ignoring ASCII case; nullptr when none.
    TDODLibEditTableField* FindFieldByTableAlias(std::string_view ATableAlias, std::string_view AFieldName);
    const TDODLibEditTableField* FindFieldByTableAlias(std::string_view ATableAlias, std::string_view AFieldName) const;
    /// Appends the element of every item, in order, to ADODTableFieldList (not emptied first).
    void AssignToDODTableFieldList(TDODLibTableFieldRefList& ADODTableFieldList);
};

// ---------------------------------------------------------------------------------------------------------
// View fields, order-by and group-by entries

class TDODLibEditViewField : public TDODLibEditCommon
{
  public:
    TDODLibEditViewField();
    /// Unlinks the order-by and group-by elements that link this field's element and drops the element
    /// from every non-owning view field list.
    ~TDODLibEditViewField() override;

    /// Copies the element, re-bound to the table field of the same alias in ATblFieldList, then the ID.
    /// Without such a table field this raises the model's view-field error (unless the aggregate is count)
    /// and nothing, not even the ID, is copied.
    void Assign(const TDODLibEditViewField& ADODViewField, TDODLibTableFieldRefList& ATblFieldList);

    TnuvDODefViewField& GetData() noexcept { return FData; }
    const TnuvDODefViewField& GetData() const noexcept { return FData; }

  private:
    friend class TDODLibEditTableField;
    TnuvDODefViewField FData;
};

/// A non-owning view field list over edit view fields.
using TDODLibViewFieldRefList = TDODLibRefList<TDODLibEditViewField, TnuvDODefViewFieldList>;

class TDODLibEditViewFieldList : public TDODLibEditCommonList<TDODLibEditViewField>
{
  public:
    /// Appends the element of every item, in order, to ADODViewFieldList (not emptied first).
    void AssignToDODViewFieldList(TDODLibViewFieldRefList& ADODViewFieldList);
};

/// An order-by or group-by entry of a view: the model's element TData (field name, for order-by also the
/// direction), owned. Every live entry is known, so that destroying a view field unlinks the entries that
/// point at it.
template <class TData> class TDODLibEditViewClauseField : public TDODLibEditCommon
{
  public:
    TDODLibEditViewClauseField();
    ~TDODLibEditViewClauseField() override;

    /// Copies the element's content (field name, for order-by also the direction), then the ID.
    void Assign(const TDODLibEditViewClauseField& ADODViewClauseField);

    TData& GetData() noexcept { return FData; }
    const TData& GetData() const noexcept { return FData; }

  private:
    friend class TDODLibEditViewField;
    TData FData;
};

class TDODLibEditViewOrderByField : public TDODLibEditViewClauseField<TnuvDODefViewOrderByField>
{
};

class TDODLibEditViewGroupByField : public TDODLibEditViewClauseField<TnuvDODefViewGroupByField>
{
};

class TDODLibEditViewOrderByFieldList : public TDODLibEditCommonList<TDODLibEditViewOrderByField>
{
};

class TDODLibEditViewGroupByFieldList : public TDODLibEditCommonList<TDODLibEditViewGroupByField>
{
};

// ---------------------------------------------------------------------------------------------------------
// Views

class TDODLibEditView : public TDODLibEditCommon
{
  public:
    TDODLibEditView() = default;

    /// Copies another edit view: its ID first, name, description and key name, then (after sending
    /// dosView/doeObjectUpdate through its callback) its fields against ATblFieldList, its order-by and its
    /// group-by entries, each entry keeping its ID. When a field copy raises, the entries copied so far
    /// stay and the error propagates.
    void Assign(const TDODLibEditView& ADODView, TDODLibTableFieldRefList& ATblFieldList);
    /// Fills the view from a model view: name, description and key name, dosView/doeObjectUpdate, then
    /// new entries (with new IDs) for its fields (against ATblFieldList), order-by and group-by entries.
    /// The view's own ID stays.
    void Assign(const TnuvDODefView& ADOView, TDODLibTableFieldRefList& ATblFieldList);
    /// Writes the view into the active view of ADOD: name, description, key name, then its fields (re-bound
    /// to ADOD's table fields), order-by and group-by entries through ADOD's add operations. Raises
    /// EnuvDataObjectDefinition when ADOD has no active view, and the model's errors of those operations.
    void AssignToActiveView(TnuvDataObjectDefinition& ADOD) const;

    TDODLibEditViewFieldList& GetFields() noexcept { return FFields; }
    const TDODLibEditViewFieldList& GetFields() const noexcept { return FFields; }
    TDODLibEditViewOrderByFieldList& GetOrderByFields() noexcept { return FOrderByFields; }
    const TDODLibEditViewOrderByFieldList& GetOrderByFields() const noexcept { return FOrderByFields; }
    TDODLibEditViewGroupByFieldList& GetGroupByFields() noexcept { return FGroupByFields; }
    const TDODLibEditViewGroupByFieldList& GetGroupByFields() const noexcept { return FGroupByFields; }
    /// The view name; unique by convention only.
    const std::string& GetName() const noexcept { return FName; }
    void SetName(std::string AValue) { FName = std::move(AValue); }
    const std::string& GetDescription() const noexcept { return FDescription; }
    void SetDescription(std::string AValue) { FDescription = std::move(AValue); }
    /// Name of the view field that identifies a row of the view.
    const std::string& GetViewPKName() const noexcept { return FViewPKName; }
    void SetViewPKName(std::string AValue) { FViewPKName = std::move(AValue); }

  private:
    // Declared so that destruction frees the group-by, order-by and field lists, in this order.
    TDODLibEditViewFieldList FFields;
    TDODLibEditViewOrderByFieldList FOrderByFields;
    TDODLibEditViewGroupByFieldList FGroupByFields;
    std::string FName;
    std::string FDescription;
    std::string FViewPKName;
};

class TDODLibEditViewList : public TDODLibEditCommonList<TDODLibEditView>
{
};

} // namespace nuv
