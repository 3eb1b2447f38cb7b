#include "analyzer/overlay_record.h"

#include <bit>
#include <cmath>
#include <cstring>
#include <fstream>
#include <new>
#include <string_view>
#include <system_error>
#include <vector>

#include "dsp/fourier_math.h"
#include "platform/files.h"
#include "audio/fr_comp.h"
#include "shell/sorv_records.h"

CSpectrumOverlay theVamViewOverlay;
CSpectrumOverlay theTranSpectrumOverlay;
CSpectrumOverlay theCorrViewOverlay;
CSpectrumOverlay theCtfViewOverlay;

namespace {

constexpr int kVersion = 256;
constexpr std::size_t kHeaderBytes = 36;
constexpr const char* kCantCreate = "Cant create file";
constexpr const char* kNotValid = "This is not valid spectrum overlay file!";
constexpr const char* kNewer = "Can't load newer version overlay file!";
constexpr const char* kNoMemory = "Fail memory allocation!";
constexpr const char* kUndefined = "Overlay curve is not defined!";

bool IsPointCount(std::int64_t n) { return n >= 2 && n <= kOverlayMaxPoints && (n & (n - 1)) == 0; }

// Little-endian 32-bit words, whatever the machine's order.
void PutWord(unsigned char* at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) at[i] = static_cast<unsigned char>(v >> (8 * i));
}
std::uint32_t GetWord(const unsigned char* at) {
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= std::uint32_t(at[i]) << (8 * i);
    return v;
}
void PutInt(unsigned char* at, std::int32_t v) { PutWord(at, static_cast<std::uint32_t>(v)); }
void PutFloat(unsigned char* at, float v) { PutWord(at, std::bit_cast<std::uint32_t>(v)); }
std::int32_t GetInt(const unsigned char* at) { return static_cast<std::int32_t>(GetWord(at)); }
float GetFloat(const unsigned char* at) { return std::bit_cast<float>(GetWord(at)); }

bool FinitePositive(float v) { return std::isfinite(v) && v > 0.0f; }

}  // namespace

void CSpectrumOverlay::Clear() {
    pointCount = 0;
    buffer.reset();
    power = nullptr;
}

bool CSpectrumOverlay::Allocate(int n) {
    Clear();
    if (!IsPointCount(n)) return false;
    buffer.reset(new (std::nothrow) float[std::size_t(n)]());
    if (!buffer) return false;
    power = buffer.get() + n / 2;
    pointCount = n;
    return true;
}

void CSpectrumOverlay::Compensate() {
    const float* c = SorvMicCompTableGet();
    if (!theFrComp.useComp || !c) return;
    for (int i = 1; i < pointCount / 2; ++i) power[i] = power[i] / std::pow(10.0f, c[i] / 10.0f);
}

void CSpectrumOverlay::SetFromPower(const float* source, int n, float rate, float gain) {
    if (!Allocate(n)) return;
    sampleRate = rate;
    binWidth = rate / float(n);
    const float g = gain * gain;
    for (int i = 0; i < n / 2; ++i) power[i] = g * source[i];
    Compensate();
}

void CSpectrumOverlay::SetFromFft(const float* spectrum, int n, float rate) {
    if (!Allocate(n)) return;
    SpecPower(n, spectrum, power, 1e-20f);
    sampleRate = rate;
    binWidth = rate / float(n);
    Compensate();
}

bool CSpectrumOverlay::SaveOvs(const std::filesystem::path& path, std::string& message) const {
    if (!Exists()) {
        message = kUndefined;
        return false;
    }
    const std::size_t half = std::size_t(pointCount) / 2;
    std::vector<unsigned char> bytes(kHeaderBytes + 4 * half);
    std::memcpy(bytes.data(), "OVS", 4);
    PutInt(&bytes[4], kVersion);
    PutInt(&bytes[8], pointCount);
    PutFloat(&bytes[12], binWidth);
    PutFloat(&bytes[16], sampleRate);
    PutInt(&bytes[20], micUsed);
    PutFloat(&bytes[24], micSensitivity);
    PutFloat(&bytes[28], levelFactor);
    PutInt(&bytes[32], kind);
    for (std::size_t i = 0; i < half; ++i) PutFloat(&bytes[kHeaderBytes + 4 * i], power[i]);

    // A failed write leaves neither a half-written file nor a damaged old one.
    if (!plat::WriteFileAtomically(path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()))) {
        message = kCantCreate;
        return false;
    }
    return true;
}

bool CSpectrumOverlay::LoadOvs(const std::filesystem::path& path, std::string& message) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        message = kCantCreate;
        return false;
    }
    unsigned char head[kHeaderBytes];
    auto read = [&](unsigned char* to, std::size_t n) {
        return bool(in.read(reinterpret_cast<char*>(to), std::streamsize(n)));
    };
    if (!read(head, 4) || head[0] != 'O' || head[1] != 'V' || head[2] != 'S') {
        message = kNotValid;
        return false;
    }
    if (!read(head + 4, 4)) {
        message = kNotValid;
        return false;
    }
    if (GetInt(head + 4) > kVersion) {
        message = kNewer;
        return false;
    }
    if (!read(head + 8, kHeaderBytes - 8)) {
        message = kNotValid;
        return false;
    }
    const std::int32_t n = GetInt(head + 8);
    const float width = GetFloat(head + 12), rate = GetFloat(head + 16), sens = GetFloat(head + 24),
                factor = GetFloat(head + 28);
    std::error_code ec;
    const std::uintmax_t size = std::filesystem::file_size(path, ec);
    if (ec || !IsPointCount(n) || size < kHeaderBytes + 2 * std::uintmax_t(n) || !FinitePositive(width) ||
        !FinitePositive(rate) || !FinitePositive(sens) || !FinitePositive(factor)) {
        message = kNotValid;
        return false;
    }
    std::unique_ptr<float[]> fresh(new (std::nothrow) float[std::size_t(n)]());
    if (!fresh) {
        message = kNoMemory;
        return false;
    }
    const std::size_t half = std::size_t(n) / 2;
    std::vector<unsigned char> body(4 * half);
    if (!read(body.data(), body.size())) {
        message = kNotValid;
        return false;
    }
    float* p = fresh.get() + half;
    for (std::size_t i = 0; i < half; ++i) {
        p[i] = GetFloat(&body[4 * i]);
        if (!std::isfinite(p[i]) || p[i] < 0.0f) {
            message = kNotValid;
            return false;
        }
    }
    buffer = std::move(fresh);
    power = p;
    pointCount = n;
    binWidth = width;
    sampleRate = rate;
    micUsed = GetInt(head + 20);
    micSensitivity = sens;
    levelFactor = factor;
    kind = GetInt(head + 32);
    return true;
}
