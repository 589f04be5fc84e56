/*
 * Tests for the edit-object ID counter and for the observer registry. A registration matches a
 * notification on sender kind, event and object ID. Callbacks are unregistered either by an equal
 * callback or by kind, event and ID. The tests also cover registering and unregistering from
 * inside a delivery, and a callback that throws. TListener records each call it receives. Its
 * Callback binds the same member function to the same object each time, so separate calls to
 * Callback yield callbacks that the registry treats as equal.
 */
#include "dodedit/DODLibObserver.h"

#include "dodedit/DODLibEditClasses.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

using namespace nuv;

namespace
{
using enum TDODObserverSenderOfEvent;
using enum TDODObserverTypeOfEvent;

// One recorded delivery. The defaulted comparison lets whole call lists be compared in one
// expectation.
struct TCall
{
    TDODObserverSenderOfEvent Sender;
    TDODObserverTypeOfEvent Event;
    std::int32_t ObjectID;
    bool operator==(const TCall&) const = default;
};

// A form-like listener: its member function is the callback, so two listeners share the method.
class TListener
{
  public:
    // OnEvent and OnOther have identical bodies. They differ only as methods, which lets the
    // unregister test tell bindings of the same object apart.
    void OnEvent(TDODObserverSenderOfEvent ASender, TDODObserverTypeOfEvent AEvent, std::int32_t AObjectID)
    {
        Calls.push_back({ASender, AEvent, AObjectID});
    }
    void OnOther(TDODObserverSenderOfEvent ASender, TDODObserverTypeOfEvent AEvent, std::int32_t AObjectID)
    {
        Calls.push_back({ASender, AEvent, AObjectID});
    }
    TDODObserverEvent Callback() { return TDODObserverEvent::Bind<&TListener::OnEvent>(this); }
    std::vector<TCall> Calls;
};
} // namespace

// Every test runs in its own process under ctest but not when the binary runs as a whole, so the first ID
// is checked in a freshly started copy of the program.
TEST(DODLibEditIDTest, FirstEditObjectOfTheRunHasIDZeroAndIDsCountUp)
{
    // With the threadsafe style the child runs the binary again with only this test, so no earlier
    // test has drawn IDs in it.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child exits with 0 only if the first two constructions drew 0 and 1 and GenerateNextID
    // then returns 2. This shows that constructions and GenerateNextID share one counter across
    // types.
    EXPECT_EXIT(
        {
            TDODLibEditTable First;
            TDODLibEditView Second;
            std::exit(First.GetID() == 0 && Second.GetID() == 1 && GenerateNextID() == 2 ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(DODLibEditIDTest, EveryConstructionDrawsANewIDAndAssignCopiesOnlyTheID)
{
    TDODLibEditTable Model;
    Model.GetData().SetAlias("A");
    TDODLibEditTable Copy;
    EXPECT_GT(Copy.GetID(), Model.GetID());
    // Assign through the base class copies the ID but not the data, so the alias "A" set on Model
    // does not reach Copy.
    static_cast<TDODLibEditCommon&>(Copy).Assign(Model);
    EXPECT_EQ(Copy.GetID(), Model.GetID());
    EXPECT_EQ(Copy.GetData().GetAlias(), "");
}

// One delivery rule: what was registered, what was sent, and whether the listener must be called.
struct TDeliveryCase
{
    const char* Name;
    TDODObserverSenderOfEvent RegSender;
    TDODObserverTypeOfEvent RegEvent;
    std::int32_t RegID;
    TDODObserverSenderOfEvent SentSender;
    TDODObserverTypeOfEvent SentEvent;
    std::int32_t SentID;
    bool Called;
};

TEST(DODObserverListTest, DeliveryMatchesKindEventAndIDWithNegativeMeaningEvery)
{
    const TDeliveryCase Cases[] = {
        {"ID 0 is an ID like any other", dosView, doeObjectUpdate, 0, dosView, doeObjectUpdate, 0, true},
        {"ID 0 hears only object 0", dosView, doeObjectUpdate, 0, dosView, doeObjectUpdate, 1, false},
        {"registered -1 hears every object", dosView, doeObjectUpdate, -1, dosView, doeObjectUpdate, 42, true},
        {"sent -1 reaches every registered ID", dosView, doeObjectUpdate, 7, dosView, doeObjectUpdate, -1, true},
        {"any negative counts as every", dosView, doeObjectUpdate, -5, dosView, doeObjectUpdate, 3, true},
        {"other sender kind", dosView, doeObjectUpdate, -1, dosTable, doeObjectUpdate, -1, false},
        {"other event", dosView, doeObjectUpdate, -1, dosView, doeEndBatchUpdate, -1, false},
    };
    for (const TDeliveryCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Name);
        TDODObserverList Observers;
        TListener Listener;
        Observers.RegisterObserver(Case.RegSender, Case.RegEvent, Case.RegID, Listener.Callback());
        Observers.NotifyObservers(Case.SentSender, Case.SentEvent, Case.SentID);
        // The call records the sent values, not the registered ones. For example, a registration
        // for -1 that receives ID 42 records 42.
        if (Case.Called)
            EXPECT_EQ(Listener.Calls, (std::vector<TCall>{{Case.SentSender, Case.SentEvent, Case.SentID}}));
        else
            EXPECT_TRUE(Listener.Calls.empty());
    }
}

TEST(DODObserverListTest, DeliveryRunsInRegistrationOrder)
{
    TDODObserverList Observers;
    std::vector<int> Order;
    // The two keys differ only by address. B is registered first and is called first, so the order
    // follows registration and not the keys.
    static const char KeyA = 0, KeyB = 0;
    Observers.RegisterObserver(dosDOD, doeObjectUpdate, -1,
                               TDODObserverEvent(&Order, &KeyB, [&](auto, auto, auto) { Order.push_back(2); }));
    Observers.RegisterObserver(dosDOD, doeObjectUpdate, -1,
                               TDODObserverEvent(&Order, &KeyA, [&](auto, auto, auto) { Order.push_back(1); }));
    Observers.NotifyObservers(dosDOD, doeObjectUpdate, -1);
    EXPECT_EQ(Order, (std::vector<int>{2, 1}));
}

TEST(DODObserverListTest, UnregisteringACallbackRemovesAllItsRegistrationsButNotThoseOfAnotherObject)
{
    TDODObserverList Observers;
    TListener Form1, Form2;
    Observers.RegisterObserver(dosView, doeObjectAdd, -1, Form1.Callback());
    Observers.RegisterObserver(dosView, doeObjectAdd, -1, Form1.Callback());
    Observers.RegisterObserver(dosView, doeObjectAdd, -1, Form2.Callback());
    Observers.RegisterObserver(dosView, doeObjectAdd, -1, TDODObserverEvent::Bind<&TListener::OnOther>(&Form1));

    Observers.NotifyObservers(dosView, doeObjectAdd, 3);
    // Form1 has two OnEvent registrations and one OnOther, so it is called three times.
    EXPECT_EQ(Form1.Calls.size(), 3u); // twice OnEvent, once OnOther
    EXPECT_EQ(Form2.Calls.size(), 1u);

    Observers.UnRegisterObserver(Form1.Callback());
    // Four registrations minus Form1's two OnEvent bindings leaves two.
    EXPECT_EQ(Observers.GetCount(), 2);
    Form1.Calls.clear();
    Form2.Calls.clear();
    Observers.NotifyObservers(dosView, doeObjectAdd, 3);
    EXPECT_EQ(Form1.Calls.size(), 1u); // OnOther of the same object is another method and stays
    EXPECT_EQ(Form2.Calls.size(), 1u); // the equal method of another object stays
}

TEST(DODObserverListTest, UnregisteringByKindEventAndIDRemovesExactMatchesOnly)
{
    TDODObserverList Observers;
    TListener Listener;
    Observers.RegisterObserver(dosView, doeObjectUpdate, 5, Listener.Callback());
    Observers.RegisterObserver(dosView, doeObjectUpdate, -1, Listener.Callback());
    Observers.RegisterObserver(dosView, doeEndBatchUpdate, 5, Listener.Callback());
    Observers.RegisterObserver(dosView, doeObjectUpdate, 5, Listener.Callback());
    // Both registrations for update and 5 are removed. The -1 registration differs in ID and the
    // end-batch one differs in event, so both stay.
    Observers.UnRegisterObserver(dosView, doeObjectUpdate, 5);
    EXPECT_EQ(Observers.GetCount(), 2);
    Observers.NotifyObservers(dosView, doeObjectUpdate, 5);
    EXPECT_EQ(Listener.Calls.size(), 1u); // only the -1 registration is left for this event
}

TEST(DODObserverListTest, RegisteringDuringADeliveryIsSafeAndHearsTheNextNotification)
{
    TDODObserverList Observers;
    TListener Page;
    int Opened = 0;
    static const char Key = 0;
    // Like the workspace opening a page for a new view, whose page registers itself meanwhile; many pages
    // so that the registry grows while it is being walked.
    Observers.RegisterObserver(dosView, doeObjectAdd, -1, TDODObserverEvent(&Opened, &Key, [&](auto, auto, auto) {
                                   ++Opened;
                                   for (int I = 0; I < 100; ++I)
                                       Observers.RegisterObserver(dosView, doeObjectAdd, -1, Page.Callback());
                               }));
    // During this delivery the opener adds 100 registrations, and none of them is called in the
    // same delivery.
    Observers.NotifyObservers(dosView, doeObjectAdd, 1);
    EXPECT_EQ(Opened, 1);
    EXPECT_TRUE(Page.Calls.empty());
    // An event with the same object and key pointers and no function is enough to unregister the
    // opener. The test relies on matching by those two pointers.
    Observers.UnRegisterObserver(TDODObserverEvent(&Opened, &Key, {}));
    Observers.NotifyObservers(dosView, doeObjectAdd, 2);
    EXPECT_EQ(Page.Calls.size(), 100u);
}

TEST(DODObserverListTest, UnregisteringDuringADeliveryStopsFurtherCallsAndKeepsTheRunningCallbackAlive)
{
    TDODObserverList Observers;
    TListener Later;
    int Runs = 0;
    static const char Key = 0;
    // While it runs, the callback removes itself and the next registration. Runs reaching 2 shows
    // that the lambda finishes after its own removal, and Later stays uncalled in this delivery.
    const TDODObserverEvent SelfRemoving(&Runs, &Key, [&](auto, auto, auto) {
        ++Runs;
        Observers.UnRegisterObserver(TDODObserverEvent(&Runs, &Key, {}));
        Observers.UnRegisterObserver(Later.Callback());
        ++Runs; // still running inside a procedure that was just unregistered
    });
    Observers.RegisterObserver(dosTable, doeObjectDelete, -1, SelfRemoving);
    Observers.RegisterObserver(dosTable, doeObjectDelete, -1, Later.Callback());
    Observers.NotifyObservers(dosTable, doeObjectDelete, 9);
    EXPECT_EQ(Runs, 2);
    EXPECT_TRUE(Later.Calls.empty());
    EXPECT_EQ(Observers.GetCount(), 0);
    // Nothing is registered any more, so Runs stays at 2.
    Observers.NotifyObservers(dosTable, doeObjectDelete, 9);
    EXPECT_EQ(Runs, 2);
}

TEST(DODObserverListTest, AnExceptionOfACallbackReachesTheSenderAndTheRegistryStaysUsable)
{
    TDODObserverList Observers;
    TListener Listener;
    static const char Key = 0;
    Observers.RegisterObserver(dosDOD, doeObjectUpdate, -1, TDODObserverEvent(&Listener, &Key, [](auto, auto, auto) {
                                   throw std::runtime_error("x");
                               }));
    Observers.RegisterObserver(dosDOD, doeObjectUpdate, -1, Listener.Callback());
    // The exception ends the delivery: the Listener registration after the thrower is not reached.
    // Later it counts only one call, from the second notification.
    EXPECT_THROW(Observers.NotifyObservers(dosDOD, doeObjectUpdate, -1), std::runtime_error);
    Observers.UnRegisterObserver(TDODObserverEvent(&Listener, &Key, {}));
    EXPECT_EQ(Observers.GetCount(), 1); // removed at once: no delivery is running any more
    Observers.NotifyObservers(dosDOD, doeObjectUpdate, -1);
    EXPECT_EQ(Listener.Calls.size(), 1u);
}
