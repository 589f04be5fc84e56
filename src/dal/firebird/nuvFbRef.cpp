/*
 * Defines the deleter for the five client interfaces that TFbRef owns. When an owner is destroyed,
 * its interface's release is called, which drops one reference.
 */
#include "dal/firebird/nuvFbRef.h"

#include <firebird/Interface.h>

namespace nuv
{

namespace nuvfb
{

template <class T> void TFbRelease<T>::operator()(T* AInterface) const noexcept
{
    AInterface->release();
}
template struct TFbRelease<Firebird::IAttachment>;
template struct TFbRelease<Firebird::ITransaction>;
template struct TFbRelease<Firebird::IStatement>;
template struct TFbRelease<Firebird::IResultSet>;
template struct TFbRelease<Firebird::IMessageMetadata>;

} // namespace nuvfb

} // namespace nuv
