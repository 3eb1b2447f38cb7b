// Writing a whole file so that a failure never truncates or destroys the file
// that was there: a temporary file beside the target, synced, then renamed over it.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace plat {

// False when the temporary file cannot be created or written or the rename
// fails, with the reason in *why when given; the target is then untouched and
// no temporary file is left. With keepOldAs, a target that exists is renamed
// to keepOldAs (replacing an older file there) just before the new one takes
// its place; when that fails nothing is replaced.
bool WriteFileAtomically(const std::filesystem::path& path, std::string_view bytes, std::string* why = nullptr,
                         const std::filesystem::path& keepOldAs = {});

}  // namespace plat
