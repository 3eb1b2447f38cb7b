// Finding the program's files: its folder and its user manual.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace plat {

// Folder of the running executable.
std::filesystem::path ExecutableDir();

// The user manual "<program>.html": beside the executable, in ../share/<program>/
// or in ../share/doc/<program>/; lower-case program name.
std::optional<std::filesystem::path> FindHelpFile(const std::string& program);

// The manual's file name, "<program>.html" in lower case.
std::string HelpFileName(const std::string& program);

}  // namespace plat
