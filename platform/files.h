// Writing a whole file so that a failure never truncates or destroys the file
// that was there: a temporary file beside the target, synced, then renamed over it.
#pragma once

#include <filesystem>
#include <string_view>

namespace plat {

// False when the temporary file cannot be created or written or the rename
// fails; the target is then untouched and no temporary file is left.
bool WriteFileAtomically(const std::filesystem::path& path, std::string_view bytes);

}  // namespace plat
