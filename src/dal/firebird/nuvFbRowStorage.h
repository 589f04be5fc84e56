#pragma once

// Private to the Firebird client: the storage of the rows and texts a query's dataset keeps.

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace nuv
{

namespace nuvfb
{

/// Frees rows taken with AllocateRows.
struct TFreeRows
{
    void operator()(unsigned char* ARows) const noexcept { std::free(ARows); }
};
using TRowStorage = std::unique_ptr<unsigned char[], TFreeRows>;

// A batch's rows are written once, front to back, right after the storage is taken. In ordinary 4 KB
// pages the kernel's fault on the first touch of each page costs about as much as storing the rows, so
// a batch that follows a full one (the result is large) is taken in huge pages where the system offers
// them. The first batch is not: a small result would hold a whole huge page. Not zero-filled: every
// byte read is written first.
TRowStorage AllocateRows(std::size_t ABytes, bool AInHugePages);

// The texts of the batches a dataset keeps until it closes, one batch's after the other's in chunks of huge
// pages (see AllocateRows) that double in size: a text buffer per batch would come in fresh 4 KB pages or
// hold a partly used huge page per batch. A batch's texts lie together in one chunk: when they outgrow it,
// those written so far move to the next one.
class TTextArena
{
  public:
    /// Starts the texts of the next batch.
    void BeginBatch() noexcept { FBatchStart = FUsed; }
    /// Appends a text to the batch's texts; returns its place in them.
    std::uint32_t Append(const unsigned char* AText, std::size_t ALength)
    {
        if (ALength > FSize - FUsed)
            Grow(ALength);
        std::memcpy(FChunk + FUsed, AText, ALength);
        const auto Place = static_cast<std::uint32_t>(FUsed - FBatchStart);
        FUsed += ALength;
        return Place;
    }
    /// The texts of the batch begun last, in place until Clear.
    const char* BatchTexts() const noexcept { return reinterpret_cast<const char*>(FChunk + FBatchStart); }
    std::size_t BatchLength() const noexcept { return FUsed - FBatchStart; }
    void Clear() noexcept
    {
        FChunks.clear();
        FChunk = nullptr;
        FSize = FUsed = FBatchStart = 0;
    }

  private:
    static constexpr std::size_t FirstChunk = 2u << 20;
    static constexpr std::size_t LargestDoubling = 64u << 20;

    void Grow(std::size_t ALength)
    {
        const std::size_t Batch = BatchLength();
        const std::size_t Size = std::max({FirstChunk, std::min(FSize * 2, LargestDoubling), (Batch + ALength) * 2});
        TRowStorage Chunk = AllocateRows(Size, true);
        if (Batch > 0)
            std::memcpy(Chunk.get(), FChunk + FBatchStart, Batch);
        FChunk = Chunk.get();
        FChunks.push_back(std::move(Chunk));
        FSize = Size;
        FUsed = Batch;
        FBatchStart = 0;
    }

    std::vector<TRowStorage> FChunks;
    unsigned char* FChunk = nullptr;
    std::size_t FSize = 0;
    std::size_t FUsed = 0;
    std::size_t FBatchStart = 0;
};

} // namespace nuvfb

} // namespace nuv
