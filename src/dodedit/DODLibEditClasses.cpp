/*
 * Implements the edit objects: process-wide ID drawing, change notification through each object's
 * callback, copying with ID carried, and the copying of views between edit views and model views.
 * Live view fields and order-by and group-by entries are kept in per-type registries. A destroyed
 * table field or view field uses them to unlink every element that still points at it. It also
 * drops its element from every non-owning reference list first. Views are written into a model
 * definition only through that definition's own add operations, so its links resolve against its
 * own elements.
 */
#include "dodedit/DODLibEditClasses.h"
#include "foundation/nuvString.h"

#include "dod/nuvDODMessages.h"
#include "dodedit/DODLibEditMessages.h"
#include "dod/nuvDataObjectTypes.h"
#include "foundation/nuvException.h"

#include <limits>
#include <unordered_set>

namespace nuv
{

namespace
{
// Advanced only by GenerateNextID and never reset, so IDs stay unique for the whole run.
std::int32_t M_NextID = 0;

// The live edit objects whose elements hold links to other elements. The editor runs on one thread, so
// plain sets do. When a linked element goes, its holders are found here and unlinked.
template <class T> std::unordered_set<T*>& LiveObjects()
{
    // One set per class, built on first use, so it exists before the first constructor registers
    // into it.
    static std::unordered_set<T*> Objects;
    return Objects;
}

// An empty list to re-initialise an order-by element against, which stores name and direction and
// drops the link.
TnuvDODefViewFieldList& EmptyViewFieldList()
{
    // Nothing is ever added to it, so every look-up against it finds no view field.
    static TnuvDODefViewFieldList List;
    return List;
}
} // namespace

// Worked example: with the counter at INT32_MAX-1 this returns INT32_MAX-1 and the counter becomes
// INT32_MAX; the next call raises and leaves the counter as it is.
std::int32_t GenerateNextID()
{
    // Negative IDs mean "every object" to the observers, so the counter must never wrap.
    if (M_NextID == std::numeric_limits<std::int32_t>::max())
        throw EIntOverflow(SDODEditNextIDOverflow);
    return M_NextID++;
}

// ---------------------------------------------------------------------------------------------------------
// TDODLibEditCommon

TDODLibEditCommon::TDODLibEditCommon() : FID(GenerateNextID()) {}

void TDODLibEditCommon::NotifyObserver(TDODObserverSenderOfEvent ASenderOfEvent,
                                       TDODObserverTypeOfEvent ATypeOfEvent) const
{
    // An object not yet added to a list has no callback, so its notifications are dropped.
    if (FOnNotifyObserver)
        FOnNotifyObserver(ASenderOfEvent, ATypeOfEvent, FID);
}

// ---------------------------------------------------------------------------------------------------------
// Tables and table fields

void TDODLibEditTable::Assign(const TDODLibEditTable& ADODEditObject)
{
    // Content first, ID last: when the element copy raises, the object keeps its own ID.
    FData.Assign(ADODEditObject.FData);
    TDODLibEditCommon::Assign(ADODEditObject);
}

TDODLibEditTableField::~TDODLibEditTableField()
{
    // Non-owning lists drop the element first; then each registered view field linking it is
    // re-initialised against no table field.
    TDODLibTableFieldRefList::ForgetEverywhere(&FData);
    for (TDODLibEditViewField* ViewField : LiveObjects<TDODLibEditViewField>())
        if (ViewField->FData.GetTblField() == &FData)
            ViewField->FData.InitFieldAttributesFromTblField(nullptr);
}

void TDODLibEditTableField::Assign(const TDODLibEditTableField& ADODEditObject)
{
    FData.Assign(ADODEditObject.FData);
    TDODLibEditCommon::Assign(ADODEditObject);
}

TDODLibEditTableField* TDODLibEditTableFieldList::FindFieldByTableAlias(std::string_view ATableAlias,
                                                                        std::string_view AFieldName)
{
    // Linear scan, first match wins; matches the column name, not the alias, so alias "K" and name
    // "ID" are found by ("k", "id").
    for (const auto& Item : *this)
        if (SameText(Item->GetData().GetTblAlias(), ATableAlias) && SameText(Item->GetData().GetName(), AFieldName))
            return Item.get();
    return nullptr;
}

const TDODLibEditTableField* TDODLibEditTableFieldList::FindFieldByTableAlias(std::string_view ATableAlias,
                                                                              std::string_view AFieldName) const
{
    // The search changes nothing, so the const overload forwards to the non-const one.
    return const_cast<TDODLibEditTableFieldList*>(this)->FindFieldByTableAlias(ATableAlias, AFieldName);
}

void TDODLibEditTableFieldList::AssignToDODTableFieldList(TDODLibTableFieldRefList& ADODTableFieldList)
{
    // The target is not emptied, so a second call appends every element again.
    for (const auto& Item : *this)
        ADODTableFieldList.Append(*Item);
}

// ---------------------------------------------------------------------------------------------------------
// View fields, order-by and group-by entries

TDODLibEditViewField::TDODLibEditViewField()
{
    // Registered so that a dying table field can find the view fields that link it.
    LiveObjects<TDODLibEditViewField>().insert(this);
}

TDODLibEditViewField::~TDODLibEditViewField()
{
    LiveObjects<TDODLibEditViewField>().erase(this);
    TDODLibViewFieldRefList::ForgetEverywhere(&FData);
    for (auto* Entry : LiveObjects<TDODLibEditViewClauseField<TnuvDODefViewOrderByField>>())
        if (Entry->FData.GetViewField() == &FData)
        {
            // Copied out, since InitFieldAttributes rewrites the very element this name would
            // otherwise be read from.
            const std::string Name = Entry->FData.GetTblFieldAlias();
            Entry->FData.InitFieldAttributes(Name, EmptyViewFieldList(), Entry->FData.GetDirection());
        }
    for (auto* Entry : LiveObjects<TDODLibEditViewClauseField<TnuvDODefViewGroupByField>>())
        if (Entry->FData.GetViewField() == &FData)
        {
            // A fresh element takes the entry's content and then replaces it whole.
            TnuvDODefViewGroupByField Unlinked;
            Unlinked.Assign(Entry->FData);
            Entry->FData = Unlinked;
        }
}

void TDODLibEditViewField::Assign(const TDODLibEditViewField& ADODViewField, TDODLibTableFieldRefList& ATblFieldList)
{
    // Copied into a fresh element first, so that a failing re-binding leaves this one untouched.
    TnuvDODefViewField Copy;
    Copy.Assign(ADODViewField.FData, ATblFieldList.GetList());
    FData = Copy;
    TDODLibEditCommon::Assign(ADODViewField);
}

void TDODLibEditViewFieldList::AssignToDODViewFieldList(TDODLibViewFieldRefList& ADODViewFieldList)
{
    for (const auto& Item : *this)
        ADODViewFieldList.Append(*Item);
}

template <class TData> TDODLibEditViewClauseField<TData>::TDODLibEditViewClauseField()
{
    // The injected class name makes this the set of TDODLibEditViewClauseField<TData>, the same
    // set the view field destructor searches.
    LiveObjects<TDODLibEditViewClauseField>().insert(this);
}

template <class TData> TDODLibEditViewClauseField<TData>::~TDODLibEditViewClauseField()
{
    LiveObjects<TDODLibEditViewClauseField>().erase(this);
}

template <class TData>
void TDODLibEditViewClauseField<TData>::Assign(const TDODLibEditViewClauseField& ADODViewClauseField)
{
    FData.Assign(ADODViewClauseField.FData);
    TDODLibEditCommon::Assign(ADODViewClauseField);
}

// The member definitions live in this file, so both entry kinds are instantiated here for other
// files to link against.
template class TDODLibEditViewClauseField<TnuvDODefViewOrderByField>;
template class TDODLibEditViewClauseField<TnuvDODefViewGroupByField>;

// ---------------------------------------------------------------------------------------------------------
// Views

namespace
{
// Empties ATarget and appends a copy (ID kept) of every entry of ASource, in order.
template <class TList, class... TArgs> void CopyEntries(TList& ATarget, const TList& ASource, TArgs&... AArgs)
{
    // Clear sends nothing; each Add copies the source ID and sends doeObjectAdd through the
    // target's callback. AArgs carries the table field list for view fields only.
    ATarget.Clear();
    for (const auto& Entry : ASource)
    {
        // TItem is the list's entry class, so order-by and group-by lists build their own derived
        // entries.
        auto Copy = std::make_unique<typename TList::TItem>();
        Copy->Assign(*Entry, AArgs...);
        ATarget.Add(std::move(Copy));
    }
}
} // namespace

void TDODLibEditView::Assign(const TDODLibEditView& ADODView, TDODLibTableFieldRefList& ATblFieldList)
{
    // The ID is copied before the notification, so the update carries the source view's ID.
    TDODLibEditCommon::Assign(ADODView);
    FName = ADODView.FName;
    FDescription = ADODView.FDescription;
    FViewPKName = ADODView.FViewPKName;
    // Sent before the entries are copied, so a listener still sees the old fields and entries.
    NotifyObserver(TDODObserverSenderOfEvent::dosView, TDODObserverTypeOfEvent::doeObjectUpdate);
    // Copying a view onto itself would empty the lists it is copying from.
    if (&ADODView == this)
        return;
    // Fields go first; when a field copy raises, the order-by and group-by lists are left as they
    // were.
    CopyEntries(FFields, ADODView.FFields, ATblFieldList);
    CopyEntries(FOrderByFields, ADODView.FOrderByFields);
    CopyEntries(FGroupByFields, ADODView.FGroupByFields);
}

void TDODLibEditView::Assign(const TnuvDODefView& ADOView, TDODLibTableFieldRefList& ATblFieldList)
{
    // The view's own ID is left untouched; only content comes from the model view.
    FName = ADOView.GetName();
    FDescription = ADOView.GetDescription();
    FViewPKName = ADOView.GetViewPKName();
    NotifyObserver(TDODObserverSenderOfEvent::dosView, TDODObserverTypeOfEvent::doeObjectUpdate);
    FFields.Clear();
    for (const auto& Field : ADOView.GetFieldList())
    {
        auto Entry = std::make_unique<TDODLibEditViewField>();
        // Bound straight into the new entry, which is not yet in the list when this raises.
        Entry->GetData().Assign(*Field, ATblFieldList.GetList());
        FFields.Add(std::move(Entry));
    }
    FOrderByFields.Clear();
    for (const auto& OrderBy : ADOView.GetOrderByFieldList())
    {
        auto Entry = std::make_unique<TDODLibEditViewOrderByField>();
        Entry->GetData().Assign(*OrderBy);
        FOrderByFields.Add(std::move(Entry));
    }
    FGroupByFields.Clear();
    for (const auto& GroupBy : ADOView.GetGroupByFieldList())
    {
        auto Entry = std::make_unique<TDODLibEditViewGroupByField>();
        Entry->GetData().Assign(*GroupBy);
        FGroupByFields.Add(std::move(Entry));
    }
}

void TDODLibEditView::AssignToActiveView(TnuvDataObjectDefinition& ADOD) const
{
    // Fails before anything of ADOD is changed when there is no active view.
    TnuvDODefView* Target = ADOD.GetActiveView();
    if (!Target)
        throw EnuvDataObjectDefinition(nuvFormat(SDODNoActiveView, {ADOD.GetDOClassName()}));
    Target->SetName(FName);
    Target->SetDescription(FDescription);
    Target->SetViewPKName(FViewPKName);
    for (const auto& Field : FFields)
        ADOD.AddViewField(Field->GetData());
    for (const auto& OrderBy : FOrderByFields)
        ADOD.AddViewOrderByField(OrderBy->GetData().GetTblFieldAlias(), OrderBy->GetData().GetDirection());
    for (const auto& GroupBy : FGroupByFields)
        ADOD.AddViewGroupByField(GroupBy->GetData().GetTblFieldAlias());
}

} // namespace nuv
