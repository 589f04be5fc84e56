#include "dodedit/DODLibObserver.h"

#include <algorithm>

namespace nuv
{

bool TDODObserver::Matches(TDODObserverSenderOfEvent ASender, TDODObserverTypeOfEvent AEvent,
                           std::int32_t AObjectID) const noexcept
{
    if (FRemoved || FSender != ASender || FEvent != AEvent)
        return false;
    return AObjectID < 0 || FObjectID < 0 || AObjectID == FObjectID;
}

void TDODObserverList::RegisterObserver(TDODObserverSenderOfEvent ASender, TDODObserverTypeOfEvent AEvent,
                                        std::int32_t AObjectID, TDODObserverEvent ANotifyProc)
{
    // Elements are heap objects, so a delivery running further up the stack keeps valid objects even when
    // this append reallocates the vector.
    FItems.push_back(std::make_unique<TDODObserver>(ASender, AEvent, AObjectID, std::move(ANotifyProc)));
}

template <class TPredicate> void TDODObserverList::RemoveWhere(TPredicate APredicate)
{
    for (std::size_t I = FItems.size(); I-- > 0;)
        if (!FItems[I]->FRemoved && APredicate(*FItems[I]))
            FItems[I]->FRemoved = true;
    // A callback being run further up the stack may belong to a removed registration; freeing it now
    // would destroy the procedure while it runs.
    if (FDeliveryDepth == 0)
        PurgeRemoved();
}

void TDODObserverList::UnRegisterObserver(const TDODObserverEvent& ANotifyProc)
{
    RemoveWhere([&](const TDODObserver& AObserver) { return AObserver.FNotifyProc == ANotifyProc; });
}

void TDODObserverList::UnRegisterObserver(TDODObserverSenderOfEvent ASender, TDODObserverTypeOfEvent AEvent,
                                          std::int32_t AObjectID)
{
    RemoveWhere([&](const TDODObserver& AObserver) {
        return AObserver.FSender == ASender && AObserver.FEvent == AEvent && AObserver.FObjectID == AObjectID;
    });
}

void TDODObserverList::Clear()
{
    RemoveWhere([](const TDODObserver&) { return true; });
}

void TDODObserverList::PurgeRemoved() noexcept
{
    std::erase_if(FItems, [](const std::unique_ptr<TDODObserver>& AItem) { return AItem->FRemoved; });
}

void TDODObserverList::NotifyObservers(TDODObserverSenderOfEvent ASender, TDODObserverTypeOfEvent AEvent,
                                       std::int32_t AObjectID)
{
    struct TDepthGuard
    {
        TDODObserverList& FList;
        explicit TDepthGuard(TDODObserverList& AList) : FList(AList) { ++FList.FDeliveryDepth; }
        ~TDepthGuard()
        {
            if (--FList.FDeliveryDepth == 0)
                FList.PurgeRemoved();
        }
        TDepthGuard(const TDepthGuard&) = delete;
        TDepthGuard& operator=(const TDepthGuard&) = delete;
    };
    TDepthGuard Guard(*this);
    // Registrations added by a callback are appended behind Count and do not hear this notification.
    const std::size_t Count = FItems.size();
    for (std::size_t I = 0; I < Count; ++I)
    {
        const TDODObserver& Observer = *FItems[I];
        if (Observer.Matches(ASender, AEvent, AObjectID) && Observer.FNotifyProc)
            Observer.FNotifyProc(ASender, AEvent, AObjectID);
    }
}

int TDODObserverList::GetCount() const noexcept
{
    return static_cast<int>(
        std::count_if(FItems.begin(), FItems.end(), [](const auto& AItem) { return !AItem->FRemoved; }));
}

} // namespace nuv
