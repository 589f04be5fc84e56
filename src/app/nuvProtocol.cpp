/*
 * Keeps an owning, ordered list of typed protocol messages and lets EnuvProtocolList carry a copy
 * of one. Add appends entries, and Assign uses Add to copy another list entry by entry. Delete and
 * Items check the index first. Each exception starts with an empty list of its own, which the
 * protocol-taking and copy constructors fill through Assign.
 */
#include "app/nuvProtocol.h"

#include <string>

namespace nuv
{

TnuvProtocolEntry& TnuvProtocolList::Add(TnuvProtocolEntryType AEntryType, const std::string& AEntryMessage)
{
    return *FItems.emplace_back(std::make_unique<TnuvProtocolEntry>(AEntryType, AEntryMessage));
}

void TnuvProtocolList::Assign(const TnuvProtocolList& AProtocol)
{
    // The count is taken first, so that assigning a list to itself does not walk the entries it appends.
    const int LCount = AProtocol.Count();
    // Reserving once keeps the vector from growing step by step during the copy.
    FItems.reserve(FItems.size() + LCount);
    for (int I = 0; I < LCount; ++I)
        Add(AProtocol.FItems[I]->EntryType(), AProtocol.FItems[I]->EntryMessage());
}

void TnuvProtocolList::Delete(int AIndex)
{
    CheckListIndex(AIndex, Count());
    FItems.erase(FItems.begin() + AIndex);
}

const TnuvProtocolEntry& TnuvProtocolList::Items(int AIndex) const
{
    CheckListIndex(AIndex, Count());
    return *FItems[AIndex];
}

EnuvProtocolList::EnuvProtocolList(const void* ARaisingObject, const std::string& AMessage,
                                   const TnuvProtocolList& AProtocol)
    : EnuvException(ARaisingObject, AMessage)
{
    FProtocol->Assign(AProtocol);
}

EnuvProtocolList::EnuvProtocolList(const void* ARaisingObject, const std::string& AMessage)
    : EnuvException(ARaisingObject, AMessage)
{
}

EnuvProtocolList::EnuvProtocolList(const void* ARaisingObject, const std::string& AMessage,
                                   std::exception_ptr AInnerException)
    : EnuvException(ARaisingObject, AMessage, std::move(AInnerException))
{
}

EnuvProtocolList::EnuvProtocolList(const std::string& AMessage) : EnuvException(AMessage) {}

EnuvProtocolList::EnuvProtocolList(const EnuvProtocolList& AOther) : EnuvException(AOther)
{
    // The entries are copied rather than the pointer, so no exception copy shares or frees
    // another's list.
    FProtocol->Assign(*AOther.FProtocol);
}

} // namespace nuv
