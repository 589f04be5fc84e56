/*
 * Checks the protocol list and the exception that carries one. Assign appends copies of the
 * source's entries and never clears the target, and bad indexes throw EListError. EnuvProtocolList
 * keeps its own copy of the list it is given, so later changes to the source, or its destruction,
 * never reach the thrown exception.
 */
#include "app/nuvProtocol.h"

#include <gtest/gtest.h>

#include <memory>

using namespace nuv;

namespace
{
using enum TnuvProtocolEntryType;

// Compares one entry's type and message. SCOPED_TRACE adds AIndex to any failure, so in a row of
// calls a mismatch names the entry that failed.
void ExpectEntry(const TnuvProtocolList& AList, int AIndex, TnuvProtocolEntryType AType, const std::string& AText)
{
    SCOPED_TRACE(AIndex);
    EXPECT_EQ(AList.Items(AIndex).EntryType(), AType);
    EXPECT_EQ(AList.Items(AIndex).EntryMessage(), AText);
}
} // namespace

TEST(ProtocolList, AssignAppendsCopiesWithoutClearing)
{
    TnuvProtocolList Source;
    Source.Add(petWarning, "Feld leer");
    Source.Add(petError, "Schlüssel fehlt");
    TnuvProtocolList Target;
    Target.Add(petInformation, "vorher");

    Target.Assign(Source);
    ASSERT_EQ(Target.Count(), 3);
    ExpectEntry(Target, 0, petInformation, "vorher");
    ExpectEntry(Target, 1, petWarning, "Feld leer");
    ExpectEntry(Target, 2, petError, "Schlüssel fehlt");

    // A second Assign appends the two source entries again, 3 + 2 = 5, so duplicates are kept
    // rather than merged.
    Target.Assign(Source);
    EXPECT_EQ(Target.Count(), 5);
}

TEST(ProtocolList, AssignToItselfDoublesOnce)
{
    TnuvProtocolList List;
    List.Add(petError, "a");
    List.Add(petWarning, "b");
    // Assigning a list to itself appends its two entries exactly once, giving 4, instead of
    // copying entries that are added during the copy.
    List.Assign(List);
    ASSERT_EQ(List.Count(), 4);
    ExpectEntry(List, 2, petError, "a");
    ExpectEntry(List, 3, petWarning, "b");
}

TEST(ProtocolList, DeleteAndIndexErrors)
{
    TnuvProtocolList List;
    List.Add(petError, "a");
    List.Add(petError, "b");
    List.Delete(0);
    ASSERT_EQ(List.Count(), 1);
    ExpectEntry(List, 0, petError, "b");
    EXPECT_THROW(List.Items(1), EListError);
    // A negative index is refused just like one past the end.
    EXPECT_THROW(List.Delete(-1), EListError);
    List.Clear();
    EXPECT_EQ(List.Count(), 0);
}

TEST(ProtocolListException, EmptyProtocolCarriesMessageAlone)
{
    TnuvProtocolList Empty;
    const EnuvProtocolList E(nullptr, "TfrmX.Validate(): ", Empty);
    // With an empty protocol, what() is the message alone, with nothing appended to it.
    EXPECT_STREQ(E.what(), "TfrmX.Validate(): ");
    EXPECT_STREQ(E.ClassName(), "EnuvProtocolList");
    EXPECT_EQ(E.Protocol().Count(), 0);
}

TEST(ProtocolListException, SnapshotSurvivesSourceAndThrow)
{
    int Raiser = 0;
    auto Source = std::make_unique<TnuvProtocolList>();
    Source->Add(petError, "Name fehlt");
    Source->Add(petInformation, "Hinweis");
    try
    {
        // The exception takes its copy here, so the Add and reset that follow must leave its two
        // entries untouched.
        EnuvProtocolList E(&Raiser, "Prüfung", *Source);
        Source->Add(petWarning, "später");
        Source.reset();
        throw E;
    }
    catch (const EnuvException& AException)
    {
        // `throw E` throws a copy of the exception. Catching it through the base class and casting
        // back checks that this copy keeps both the derived type and its protocol.
        const auto* E = dynamic_cast<const EnuvProtocolList*>(&AException);
        ASSERT_NE(E, nullptr);
        EXPECT_EQ(E->RaisingObject(), &Raiser);
        EXPECT_EQ(E->Message(), "Prüfung");
        ASSERT_EQ(E->Protocol().Count(), 2);
        ExpectEntry(E->Protocol(), 0, petError, "Name fehlt");
        ExpectEntry(E->Protocol(), 1, petInformation, "Hinweis");
    }
}
