// Shared pieces of the fuzz targets: the input handed over as a file (the
// readers take a path), a check that aborts so the fuzzer reports it, and a
// recorder in place of message boxes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace plat {
class Profile;
}

namespace fuzz {

// A folder of this process's own under $TMPDIR (removed at exit).
const std::filesystem::path& WorkDir();

// Writes the input to `path` (replacing it) and returns the path; aborts when
// the file cannot be written, since every later result would be meaningless.
const std::filesystem::path& WriteInput(const std::filesystem::path& path, const std::uint8_t* data,
                                        std::size_t size);

// The whole file; aborts when it cannot be read.
std::string ReadFile(const std::filesystem::path& path);

// Aborts with the message when the condition fails: the fuzzer keeps the input.
void Require(bool condition, const char* what);
void Require(bool condition, const std::string& what);

// Replaces message boxes by a recorder; Boxes() lists the texts shown since
// the last ClearBoxes().
void RecordMessageBoxes();
const std::vector<std::string>& Boxes();
void ClearBoxes();

// A value of a profile as the file writes it ("-" when absent, "i:", "s:" or
// "b:" with hex), so two profiles can be compared key by key.
std::string ValueText(const plat::Profile& profile, const std::string& section, const std::string& key);
// The same into `out`, whose storage is reused.
void ValueText(const plat::Profile& profile, const std::string& section, const std::string& key, std::string& out);

}  // namespace fuzz
