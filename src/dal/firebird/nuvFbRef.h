#pragma once

// Private to the Firebird client: single owners of the client's reference-counted interfaces, for
// headers that must not include the client's own (firebird/Interface.h).

#include <memory>

namespace Firebird
{
class IAttachment;
class ITransaction;
class IStatement;
class IResultSet;
class IMessageMetadata;
} // namespace Firebird

namespace nuv
{

namespace nuvfb
{

/// Releases a reference-counted client interface; defined for the interfaces declared above.
template <class T> struct TFbRelease
{
    void operator()(T* AInterface) const noexcept;
};
template <class T> using TFbRef = std::unique_ptr<T, TFbRelease<T>>;

} // namespace nuvfb

} // namespace nuv
