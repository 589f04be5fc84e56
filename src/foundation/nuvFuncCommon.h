#pragma once

#include <memory>

namespace nuv
{

/// Clears the reference first and frees the object afterwards, so that code run by the object's
/// destructor never sees a reference to a half-destroyed object. An empty reference is left alone.
template <class T, class D> void nuvFreeAndNil(std::unique_ptr<T, D>& AReference) noexcept
{
    std::unique_ptr<T, D> Object = std::move(AReference); // AReference is empty from here on
    Object.reset();
}

/// The same for a raw pointer that owns its object (allocated with new).
template <class T> void nuvFreeAndNil(T*& AReference) noexcept
{
    T* Object = AReference;
    AReference = nullptr;
    delete Object;
}

} // namespace nuv
