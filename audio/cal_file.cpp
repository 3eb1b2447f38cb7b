/*
 * Packs a CalRecord into a 44-byte image and unpacks it again, field by field rather than by
 * copying the struct. The signature is at 0, the version at 4, the floats at 8 to 35 and the two
 * integers at 36 and 40. Writer and reader each list the floats in an array of their own, and the
 * two orders must stay the same.
 */
#include "audio/cal_file.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string_view>

#include "audio/sample_convert.h"
#include "platform/files.h"

namespace {

constexpr char kSignature[4] = {'P', 'C', 'A', 'L'};

// Passes the bits, not the value, through an integer, so GetFloat gets back exactly the float that
// was written.
void PutFloat(std::uint8_t* p, float v) {
    std::uint32_t u;
    std::memcpy(&u, &v, 4);
    sample::Put32(p, u);
}

float GetFloat(const std::uint8_t* p) {
    const std::uint32_t u = sample::Get32(p);
    float v;
    std::memcpy(&v, &u, 4);
    return v;
}

}  // namespace

int CalFileWrite(const std::filesystem::path& path, const CalRecord& r) {
    std::uint8_t b[kCalFileBytes];
    std::memcpy(b, kSignature, 4);
    sample::Put32(b + 4, static_cast<std::uint32_t>(kCalVersion));
    const float floats[7] = {r.lineInFullScaleMv, r.lineOutFullScaleMv, r.lrDiffDb,   r.extLeftGain,
                             r.extRightGain,      r.powerAmpGain,       r.micSensMvPa};
    for (int i = 0; i < 7; ++i) PutFloat(b + 8 + 4 * i, floats[i]);
    sample::Put32(b + 36, static_cast<std::uint32_t>(r.useMic));
    sample::Put32(b + 40, static_cast<std::uint32_t>(r.micChannel));

    const std::string_view bytes(reinterpret_cast<const char*>(b), sizeof b);
    return plat::WriteFileAtomically(path, bytes) ? kCalOk : kCalCannotOpen;
}

int CalFileRead(const std::filesystem::path& path, CalRecord& record) {
    if (!plat::IsRegularFile(path)) return kCalCannotOpen;
    std::ifstream f(path, std::ios::binary);
    if (!f) return kCalCannotOpen;
    std::uint8_t b[kCalFileBytes] = {};
    f.read(reinterpret_cast<char*>(b), sizeof b);
    const auto got = static_cast<std::size_t>(f.gcount());
    if (got < 4 || std::memcmp(b, kSignature, 4) != 0) return kCalNotCalFile;
    if (got < 8) return kCalNotCalFile;
    // Tested before the full length, so a newer file is reported as newer even when it is shorter
    // than 44 bytes.
    if (static_cast<std::int32_t>(sample::Get32(b + 4)) > kCalVersion) return kCalNewer;
    if (got < kCalFileBytes) return kCalNotCalFile;
    // Filled aside and copied to the caller's record only after the last check, so no refusal
    // leaves it half changed.
    CalRecord r;
    float* floats[7] = {&r.lineInFullScaleMv, &r.lineOutFullScaleMv, &r.lrDiffDb,   &r.extLeftGain,
                        &r.extRightGain,      &r.powerAmpGain,       &r.micSensMvPa};
    for (int i = 0; i < 7; ++i) {
        *floats[i] = GetFloat(b + 8 + 4 * i);
        if (!std::isfinite(*floats[i])) return kCalNotCalFile;
    }
    r.useMic = static_cast<std::int32_t>(sample::Get32(b + 36));
    r.micChannel = static_cast<std::int32_t>(sample::Get32(b + 40));
    if ((r.useMic != 0 && r.useMic != 1) || (r.micChannel != 0 && r.micChannel != 1)) return kCalNotCalFile;
    record = r;
    return kCalOk;
}
