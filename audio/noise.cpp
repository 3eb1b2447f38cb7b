/*
 * Draws raw, uniform, bell-shaped and pink random numbers from one process-wide state behind a
 * mutex. The public functions take the lock and then use helpers that expect it to be held.
 * Seeding is lazy: a pending flag makes the next draw seed first. Pink samples use words of the
 * same sequence, so interleaved calls change what each receives.
 */
#include "audio/noise.h"

#include <bit>
#include <mutex>

namespace {

struct RngState {
    std::mutex lock;
    std::uint32_t w[11] = {};
    int i = 0;
    int j = 0;
    bool seedPending = true;
    double uniformScale = 0.0;   // 2^-32
    double gaussianScale = 0.0;  // 2^-31

    std::int32_t rows[16] = {};
    std::int32_t rowSum = 0;
    std::uint16_t counter = 0;
    bool pinkResetPending = true;
};

RngState& State()
{
    static RngState state;
    return state;
}

// Sixteen rows and one white value, each at most 2^23 in magnitude, sum to at most 17 * 2^23.
constexpr float kPinkScale = static_cast<float>(1.0 / (17.0 * 8388608.0));

std::uint32_t Draw(RngState& s)
{
    s.w[s.i] = std::rotl(static_cast<std::uint32_t>(s.w[s.i] + s.w[s.j]), 13);
    const std::uint32_t out = s.w[s.i];
    s.i = s.i == 0 ? 10 : s.i - 1;
    s.j = s.j == 0 ? 10 : s.j - 1;
    return out;
}

void Seed(RngState& s, std::uint32_t seed)
{
    // Xorshift maps zero to zero, so a zero seed would fill the whole table with zeros.
    std::uint32_t x = seed == 0 ? 0xFFFFFFFFu : seed;
    for (auto& word : s.w) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        word = x;
    }
    s.i = 0;
    s.j = 7;
    for (int k = 0; k < 9; ++k) Draw(s);
    s.uniformScale = 1.0 / 4294967296.0;
    s.gaussianScale = 1.0 / 2147483648.0;
    s.seedPending = false;
}

std::uint32_t NextWord(RngState& s)
{
    if (s.seedPending) Seed(s, 12345);
    return Draw(s);
}

// Arithmetic shift right by 8 of the word taken as a signed value.
std::int32_t Signed24(std::uint32_t word)
{
    return static_cast<std::int32_t>(word) >> 8;
}

}  // namespace

void RngRestart()
{
    RngState& s = State();
    std::lock_guard guard(s.lock);
    s.seedPending = true;
    s.pinkResetPending = true;
}

void RngSeed(std::uint32_t seed)
{
    RngState& s = State();
    std::lock_guard guard(s.lock);
    // The pink rows and counter stay as they are; only RngRestart has them cleared.
    Seed(s, seed);
}

std::uint32_t RngNextWord()
{
    RngState& s = State();
    std::lock_guard guard(s.lock);
    return NextWord(s);
}

double RngUniform()
{
    RngState& s = State();
    std::lock_guard guard(s.lock);
    const std::uint32_t word = NextWord(s);
    return word * s.uniformScale;
}

double RngGaussian()
{
    RngState& s = State();
    std::lock_guard guard(s.lock);
    if (s.seedPending) Seed(s, 12345);
    std::uint32_t sum = 0;
    // Each term is below 2^29, so eight of them stay below 2^32 and the sum cannot wrap.
    for (int k = 0; k < 8; ++k) sum += Draw(s) >> 3;
    return sum * s.gaussianScale - 1.0;
}

float RngPink()
{
    RngState& s = State();
    std::lock_guard guard(s.lock);
    if (s.pinkResetPending) {
        for (auto& row : s.rows) row = 0;
        s.rowSum = 0;
        s.counter = 0;
        s.pinkResetPending = false;
    }
    s.counter = static_cast<std::uint16_t>(s.counter + 1);
    // At the wrap to 0 no bit is set and the count would be 16, past the last row. Otherwise the
    // lowest set bit picks the row: counter 12 (binary 1100) renews row 2.
    if (s.counter != 0) {
        const int row = std::countr_zero(s.counter);
        s.rowSum -= s.rows[row];
        s.rows[row] = Signed24(NextWord(s));
        s.rowSum += s.rows[row];
    }
    const std::int32_t white = Signed24(NextWord(s));
    return static_cast<float>(static_cast<double>(s.rowSum + white) * kPinkScale);
}
