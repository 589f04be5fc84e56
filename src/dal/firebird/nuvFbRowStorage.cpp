#include "dal/firebird/nuvFbRowStorage.h"

#include <new>
#include <sys/mman.h>

namespace nuv
{

namespace nuvfb
{

TRowStorage AllocateRows(std::size_t ABytes, bool AInHugePages)
{
    constexpr std::size_t HugePage = 2u << 20;
    const bool Huge = AInHugePages && ABytes >= HugePage;
    const std::size_t Bytes = Huge ? (ABytes + HugePage - 1) / HugePage * HugePage : std::max<std::size_t>(ABytes, 1);
    void* Storage = Huge ? std::aligned_alloc(HugePage, Bytes) : std::malloc(Bytes);
    if (!Storage)
        throw std::bad_alloc();
    if (Huge)
        madvise(Storage, Bytes, MADV_HUGEPAGE); // a hint: the storage works the same without huge pages
    return TRowStorage(static_cast<unsigned char*>(Storage));
}

} // namespace nuvfb

} // namespace nuv
