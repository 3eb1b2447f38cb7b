// Ring buffer of float samples between one writer (the streaming record
// callback on the input worker thread) and one reader (a window on the GUI
// thread). The writer moves only the write index and the reader only the read
// index; both are atomics with release stores and acquire loads, so a reader
// that sees a block's index also sees its samples. The writer keeps at least
// one block free, so unread data is never overwritten.
//
// The writer also keeps the running extremes of what it wrote (a reader may
// ask for them to start again; the writer carries the reset out at its next
// block, and until then the extremes read 0) and where it last had to drop a
// block: a reader that counts what it read can tell exactly which samples lie
// before the gap.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

class SampleRing {
public:
    SampleRing() = default;
    SampleRing(const SampleRing&) = delete;
    SampleRing& operator=(const SampleRing&) = delete;

    // Capacity = blockSize * blockCount; indices and extremes to 0. Uses the
    // given storage (not owned, at least capacity floats) or allocates its own.
    void Init(int blockSize, int blockCount, float* storage = nullptr);

    // Reader: copies min(available, wanted) samples and returns that count.
    int Read(float* dst, int wanted);
    // Samples written and not yet read.
    int Available() const;

    // Writer: true when more than one block is free (a block may be written).
    bool HasRoomForBlock() const;
    // Writer: where the next block goes (blockSize floats).
    float* WritePointer() { return storage_ + writeIndex_.load(std::memory_order_relaxed); }
    // Writer: publishes the block at WritePointer() and widens the running
    // extremes by the block's smallest and largest sample.
    void CommitBlock(float smallest, float largest);
    // Writer: copies one block in and commits it; false (nothing written, the
    // drop noted) when the ring has no room.
    bool WriteBlock(const float* block);

    // Writer: a block could not be written (no room); marks the gap after
    // everything written so far.
    void NoteDropped();

    // Running extremes since Init or the last reset the writer carried out;
    // 0 while a reset is pending.
    float Largest() const;
    float Smallest() const;
    // Reader: asks the writer to start the extremes again from 0.
    void RequestExtremesReset();

    // Samples written and read since Init (64-bit running totals).
    std::int64_t WrittenTotal() const { return written_.load(std::memory_order_acquire); }
    std::int64_t ReadTotal() const { return read_.load(std::memory_order_relaxed); }
    // Blocks dropped since Init, and the written total at the last drop (-1: none).
    int Drops() const { return drops_.load(std::memory_order_acquire); }
    std::int64_t LastGapAt() const { return gapAt_.load(std::memory_order_acquire); }
    int Capacity() const { return capacity_; }
    int BlockSize() const { return blockSize_; }
    int BlockCount() const { return blockCount_; }

private:
    std::atomic<int> readIndex_{0};
    std::atomic<int> writeIndex_{0};
    std::atomic<float> largest_{0.0f};
    std::atomic<float> smallest_{0.0f};
    std::atomic<bool> extremesReset_{false};
    std::atomic<std::int64_t> written_{0};
    std::atomic<std::int64_t> read_{0};
    std::atomic<std::int64_t> gapAt_{-1};
    std::atomic<int> drops_{0};
    std::unique_ptr<float[]> owned_;
    int capacity_ = 0;
    int blockSize_ = 0;
    int blockCount_ = 0;
    float* storage_ = nullptr;
};
