/*
 * Passes float samples from one writer thread to one reader thread without a lock. The writer
 * checks for room, fills the block at the write index and commits it; the reader copies out what
 * is available, then advances the read index. Equal indices mean empty, so the ring is never
 * filled completely. Init must not overlap use by either thread.
 */
#include "audio/sample_ring.h"

#include <algorithm>
#include <cstring>

void SampleRing::Init(int blockSize, int blockCount, float* storage)
{
    blockSize_ = std::max(blockSize, 0);
    blockCount_ = std::max(blockCount, 0);
    capacity_ = blockSize_ * blockCount_;
    readIndex_.store(0, std::memory_order_relaxed);
    writeIndex_.store(0, std::memory_order_relaxed);
    largest_.store(0.0f, std::memory_order_relaxed);
    smallest_.store(0.0f, std::memory_order_relaxed);
    extremesReset_.store(false, std::memory_order_relaxed);
    written_.store(0, std::memory_order_relaxed);
    read_.store(0, std::memory_order_relaxed);
    gapAt_.store(-1, std::memory_order_relaxed);
    drops_.store(0, std::memory_order_relaxed);
    if (storage) {
        owned_.reset();
        storage_ = storage;
    } else {
        owned_ = std::make_unique<float[]>(static_cast<std::size_t>(capacity_));
        storage_ = owned_.get();
    }
    std::atomic_thread_fence(std::memory_order_release);
}

int SampleRing::Available() const
{
    if (capacity_ == 0) return 0;
    const int w = writeIndex_.load(std::memory_order_acquire);
    const int r = readIndex_.load(std::memory_order_relaxed);
    // Adding the capacity keeps the difference from going negative after a wrap: capacity 12, w 2,
    // r 9 gives 5.
    return (w - r + capacity_) % capacity_;
}

int SampleRing::Read(float* dst, int wanted)
{
    if (capacity_ == 0 || wanted <= 0) return 0;
    const int w = writeIndex_.load(std::memory_order_acquire);
    const int r = readIndex_.load(std::memory_order_relaxed);
    const int count = std::min((w - r + capacity_) % capacity_, wanted);
    // A run that crosses the end is copied in two parts: 5 samples from index 9 of 12 are 3 there
    // and 2 from the start.
    const int first = std::min(count, capacity_ - r);
    std::memcpy(dst, storage_ + r, sizeof(float) * static_cast<std::size_t>(first));
    std::memcpy(dst + first, storage_, sizeof(float) * static_cast<std::size_t>(count - first));
    read_.store(read_.load(std::memory_order_relaxed) + count, std::memory_order_relaxed);
    // Released only after the copies, since it lets the writer reuse those slots.
    readIndex_.store((r + count) % capacity_, std::memory_order_release);
    return count;
}

bool SampleRing::HasRoomForBlock() const
{
    if (capacity_ == 0) return false;
    const int r = readIndex_.load(std::memory_order_acquire);
    const int w = writeIndex_.load(std::memory_order_relaxed);
    const int unread = (w - r + capacity_) % capacity_;
    // Strictly greater: filling the last free block would make the indices equal and the full ring
    // look empty.
    return capacity_ - unread > blockSize_;
}

void SampleRing::CommitBlock(float smallest, float largest)
{
    if (extremesReset_.load(std::memory_order_acquire)) {
        largest_.store(0.0f, std::memory_order_relaxed);
        smallest_.store(0.0f, std::memory_order_relaxed);
        // Cleared last: until then readers report 0 rather than the old extremes.
        extremesReset_.store(false, std::memory_order_release);
    }
    if (largest > largest_.load(std::memory_order_relaxed)) largest_.store(largest, std::memory_order_relaxed);
    if (smallest < smallest_.load(std::memory_order_relaxed)) smallest_.store(smallest, std::memory_order_relaxed);
    const int w = writeIndex_.load(std::memory_order_relaxed);
    // Stored before the index, so a reader that sees the new index also sees a total that includes
    // this block.
    written_.store(written_.load(std::memory_order_relaxed) + blockSize_, std::memory_order_release);
    writeIndex_.store((w + blockSize_) % capacity_, std::memory_order_release);
}

void SampleRing::NoteDropped()
{
    // Set before the count, so a reader that sees the new count also finds the gap's position.
    gapAt_.store(written_.load(std::memory_order_relaxed), std::memory_order_release);
    drops_.fetch_add(1, std::memory_order_acq_rel);
}

float SampleRing::Largest() const
{
    return extremesReset_.load(std::memory_order_acquire) ? 0.0f : largest_.load(std::memory_order_relaxed);
}

float SampleRing::Smallest() const
{
    return extremesReset_.load(std::memory_order_acquire) ? 0.0f : smallest_.load(std::memory_order_relaxed);
}

void SampleRing::RequestExtremesReset() { extremesReset_.store(true, std::memory_order_release); }

bool SampleRing::WriteBlock(const float* block)
{
    if (!HasRoomForBlock()) {
        NoteDropped();
        return false;
    }
    // The index moves in whole blocks and the capacity is a multiple of them, so a block never
    // crosses the end.
    float* p = WritePointer();
    std::memcpy(p, block, sizeof(float) * static_cast<std::size_t>(blockSize_));
    const auto [lo, hi] = std::minmax_element(block, block + blockSize_);
    CommitBlock(*lo, *hi);
    return true;
}
