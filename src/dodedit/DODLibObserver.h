#pragma once

// The change notification of the editing model: what a notification is about, the callback type with its
// identity, one registration and the registry that delivers notifications.

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace nuv
{

/// Which kind of object a notification is about.
enum class TDODObserverSenderOfEvent : std::uint8_t
{
    dosDOD,
    dosTable,
    dosTableField,
    dosView,
    dosViewField
};

/// What happened.
enum class TDODObserverTypeOfEvent : std::uint8_t
{
    doeBeginBatchUpdate,
    doeEndBatchUpdate,
    doeObjectAdd,
    doeObjectUpdate,
    doeObjectDelete
};

/// A change callback with an identity.
///
/// A callback is a procedure plus the identity (object, method key) of what it calls. Two callbacks are the
/// same callback when both the object and the method key are equal, whatever their procedures are; that is
/// how UnRegisterObserver(ANotifyProc) finds a form's registrations while leaving those of another object
/// with the same method in place. Build callbacks on member functions with Bind, which takes the object's
/// address as object and a key unique to the member function as method:
///
///     Definition.RegisterObserver(dosView, doeObjectAdd, -1, TDODObserverEvent::Bind<&TMyForm::OnNewView>(this));
///     Definition.UnRegisterObserver(TDODObserverEvent::Bind<&TMyForm::OnNewView>(this));
///
/// A callback that is not a member function (a lambda, say) takes any object address and any method key the
/// caller chooses, for example the address of a static variable of its own.
class TDODObserverEvent
{
  public:
    using TProc = std::function<void(TDODObserverSenderOfEvent ASenderOfEvent, TDODObserverTypeOfEvent ATypeOfEvent,
                                     std::int32_t AObjectID)>;

    /// An empty callback: calling through it is not allowed, it equals only other empty callbacks.
    TDODObserverEvent() = default;
    /// A callback running AProc, identified by AObject and AMethod (both borrowed, only compared).
    TDODObserverEvent(const void* AObject, const void* AMethod, TProc AProc)
        : FObject(AObject), FMethod(AMethod), FProc(std::move(AProc))
    {
    }

    /// A callback calling the member function AMethod on AObject, which must outlive every registration.
    template <auto AMethod, class TObject> static TDODObserverEvent Bind(TObject* AObject)
    {
        return TDODObserverEvent(
            AObject, &MethodKey<AMethod>,
            [AObject](TDODObserverSenderOfEvent ASender, TDODObserverTypeOfEvent AEvent, std::int32_t AObjectID) {
                (AObject->*AMethod)(ASender, AEvent, AObjectID);
            });
    }

    /// True when the callback has a procedure.
    explicit operator bool() const noexcept { return static_cast<bool>(FProc); }
    /// Calls the procedure; an empty callback raises std::bad_function_call.
    void operator()(TDODObserverSenderOfEvent ASenderOfEvent, TDODObserverTypeOfEvent ATypeOfEvent,
                    std::int32_t AObjectID) const
    {
        FProc(ASenderOfEvent, ATypeOfEvent, AObjectID);
    }
    /// Same object and same method key.
    bool operator==(const TDODObserverEvent& AOther) const noexcept
    {
        return FObject == AOther.FObject && FMethod == AOther.FMethod;
    }

    const void* GetObject() const noexcept { return FObject; }
    const void* GetMethod() const noexcept { return FMethod; }

  private:
    // One variable per member function: its address is the member function's key. Not const, so that no
    // two keys can ever be folded into one address.
    template <auto AMethod> static inline char MethodKey = 0;

    const void* FObject = nullptr;
    const void* FMethod = nullptr;
    TProc FProc;
};

/// One registration: the sender kind and event listened to, the one object ID (negative: every object)
/// and the callback.
class TDODObserver
{
  public:
    TDODObserver(TDODObserverSenderOfEvent ASender, TDODObserverTypeOfEvent AEvent, std::int32_t AObjectID,
                 TDODObserverEvent ANotifyProc)
        : FSender(ASender), FEvent(AEvent), FObjectID(AObjectID), FNotifyProc(std::move(ANotifyProc))
    {
    }

    TDODObserverSenderOfEvent GetSender() const noexcept { return FSender; }
    TDODObserverTypeOfEvent GetEvent() const noexcept { return FEvent; }
    std::int32_t GetObjectID() const noexcept { return FObjectID; }
    const TDODObserverEvent& GetNotifyProc() const noexcept { return FNotifyProc; }

    /// True when a notification (ASender, AEvent, AObjectID) is delivered to this registration: same sender
    /// kind and event, and either ID negative or both IDs equal.
    bool Matches(TDODObserverSenderOfEvent ASender, TDODObserverTypeOfEvent AEvent,
                 std::int32_t AObjectID) const noexcept;

  private:
    friend class TDODObserverList;

    TDODObserverSenderOfEvent FSender;
    TDODObserverTypeOfEvent FEvent;
    std::int32_t FObjectID;
    TDODObserverEvent FNotifyProc;
    bool FRemoved = false; // unregistered during a delivery, freed when the delivery ends
};

/// The registry: registrations in registration order, and their delivery.
///
/// Delivery is synchronous. Registering during a delivery is safe; the new registration hears the next
/// notification, not the one being delivered. Unregistering during a delivery is safe as well: the
/// registration hears nothing more and is freed when the outermost delivery ends.
class TDODObserverList
{
  public:
    TDODObserverList() = default;
    TDODObserverList(const TDODObserverList&) = delete;
    TDODObserverList& operator=(const TDODObserverList&) = delete;

    /// Appends a registration; the same combination registered twice is called twice.
    void RegisterObserver(TDODObserverSenderOfEvent ASender, TDODObserverTypeOfEvent AEvent, std::int32_t AObjectID,
                          TDODObserverEvent ANotifyProc);
    /// Removes every registration whose callback equals ANotifyProc (same object, same method).
    void UnRegisterObserver(const TDODObserverEvent& ANotifyProc);
    /// Removes every registration whose sender kind, event and object ID all equal the arguments.
    void UnRegisterObserver(TDODObserverSenderOfEvent ASender, TDODObserverTypeOfEvent AEvent, std::int32_t AObjectID);
    /// Calls, in registration order, every matching registration with the values exactly as sent. An
    /// exception of a callback ends the delivery and reaches the caller.
    void NotifyObservers(TDODObserverSenderOfEvent ASender, TDODObserverTypeOfEvent AEvent, std::int32_t AObjectID);

    /// The number of registrations in force.
    int GetCount() const noexcept;
    /// Removes all registrations.
    void Clear();

  private:
    template <class TPredicate> void RemoveWhere(TPredicate APredicate);
    void PurgeRemoved() noexcept;

    std::vector<std::unique_ptr<TDODObserver>> FItems;
    int FDeliveryDepth = 0;
};

} // namespace nuv
