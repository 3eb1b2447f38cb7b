// Finding the program's files: its folder and its user manual.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace plat {

// Folder of the running executable.
std::filesystem::path ExecutableDir();

// The folders searched for the user manual, in order: the executable's own,
// ../share/<program>/ and ../share/doc/<program>/ beside it (lower-case
// program name), each made absolute and without "..".
std::vector<std::filesystem::path> HelpFolders(const std::string& program);

// The user manual "<program>.html" in the first of HelpFolders that holds it.
std::optional<std::filesystem::path> FindHelpFile(const std::string& program);

// The manual's file name, "<program>.html" in lower case.
std::string HelpFileName(const std::string& program);

// What the program says when FindHelpFile finds nothing: the file's name and
// every folder searched, one a line.
std::string HelpNotFoundText(const std::string& program);

}  // namespace plat
