#pragma once

#include "foundation/nuvException.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace nuv
{

/// Kinds of protocol messages, in ordinal order.
enum class TnuvProtocolEntryType : std::uint8_t
{
    petInformation,
    petWarning,
    petError
};

/// One typed message of a protocol.
class TnuvProtocolEntry
{
  public:
    TnuvProtocolEntry(TnuvProtocolEntryType AEntryType, std::string AEntryMessage)
        : FEntryType(AEntryType), FEntryMessage(std::move(AEntryMessage))
    {
    }

    TnuvProtocolEntryType EntryType() const noexcept { return FEntryType; }
    const std::string& EntryMessage() const noexcept { return FEntryMessage; }

  private:
    TnuvProtocolEntryType FEntryType;
    std::string FEntryMessage;
};

/// An ordered list of protocol messages that owns its entries (removing or clearing frees them).
class TnuvProtocolList
{
  public:
    TnuvProtocolList() = default;
    TnuvProtocolList(const TnuvProtocolList&) = delete;
    TnuvProtocolList& operator=(const TnuvProtocolList&) = delete;

    /// Appends a new entry and returns it; the list owns it.
    TnuvProtocolEntry& Add(TnuvProtocolEntryType AEntryType, const std::string& AEntryMessage);
    /// Appends, in order, a copy of every entry of AProtocol. The list is not cleared first, so assigning
    /// twice doubles the entries; assigning a list to itself doubles it once.
    void Assign(const TnuvProtocolList& AProtocol);
    /// Removes and frees the entry at AIndex; raises EListError for an index out of range.
    void Delete(int AIndex);
    void Clear() noexcept { FItems.clear(); }

    int Count() const noexcept { return static_cast<int>(FItems.size()); }
    /// The entry at AIndex; raises EListError for an index out of range.
    const TnuvProtocolEntry& Items(int AIndex) const;

  private:
    std::vector<std::unique_ptr<TnuvProtocolEntry>> FItems;
};

/// Raised when a check refuses an operation; carries its own snapshot of the check's protocol.
class EnuvProtocolList : public EnuvException
{
  public:
    /// The caller keeps AProtocol and may free it at once: the exception copies its entries.
    EnuvProtocolList(const void* ARaisingObject, const std::string& AMessage, const TnuvProtocolList& AProtocol);
    EnuvProtocolList(const void* ARaisingObject, const std::string& AMessage);
    EnuvProtocolList(const void* ARaisingObject, const std::string& AMessage, std::exception_ptr AInnerException);
    explicit EnuvProtocolList(const std::string& AMessage);
    // Thrown exceptions must be copyable; each copy gets its own list.
    EnuvProtocolList(const EnuvProtocolList& AOther);
    EnuvProtocolList& operator=(const EnuvProtocolList&) = delete;

    const char* ClassName() const noexcept override { return "EnuvProtocolList"; }
    /// The protocol entries as they were when the exception was built.
    const TnuvProtocolList& Protocol() const noexcept { return *FProtocol; }

  private:
    std::unique_ptr<TnuvProtocolList> FProtocol = std::make_unique<TnuvProtocolList>();
};

} // namespace nuv
