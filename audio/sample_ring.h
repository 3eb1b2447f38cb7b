// Ring buffer of float samples between one writer (the streaming record
// callback on the input worker thread) and one reader (a window on the GUI
// thread). The writer moves only the write index and the reader only the read
// index; both are atomics with release stores and acquire loads, so a reader
// that sees a block's index also sees its samples. The writer keeps at least
// one block free, so unread data is never overwritten.
#pragma once

#include <atomic>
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
    // Writer: copies one block in and commits it; false (nothing written)
    // when the ring has no room.
    bool WriteBlock(const float* block);

    float Largest() const { return largest_.load(std::memory_order_relaxed); }
    float Smallest() const { return smallest_.load(std::memory_order_relaxed); }
    int Capacity() const { return capacity_; }
    int BlockSize() const { return blockSize_; }
    int BlockCount() const { return blockCount_; }

private:
    std::atomic<int> readIndex_{0};
    std::atomic<int> writeIndex_{0};
    std::atomic<float> largest_{0.0f};
    std::atomic<float> smallest_{0.0f};
    std::unique_ptr<float[]> owned_;
    int capacity_ = 0;
    int blockSize_ = 0;
    int blockCount_ = 0;
    float* storage_ = nullptr;
};
