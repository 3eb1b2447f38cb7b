#include "platform/help.h"

#include <algorithm>
#include <cctype>
#include <system_error>

namespace plat {

namespace fs = std::filesystem;

fs::path ExecutableDir() {
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec) return fs::current_path(ec);
    return exe.parent_path();
}

std::string HelpFileName(const std::string& program) {
    std::string lower = program;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lower + ".html";
}

std::optional<fs::path> FindHelpFile(const std::string& program) {
    const std::string file = HelpFileName(program);
    const std::string lower = file.substr(0, file.size() - 5);
    const fs::path dir = ExecutableDir();
    for (const fs::path& p : {dir / file, dir / ".." / "share" / lower / file,
                              dir / ".." / "share" / "doc" / lower / file}) {
        std::error_code ec;
        if (fs::is_regular_file(p, ec)) return fs::weakly_canonical(p, ec);
    }
    return std::nullopt;
}

}  // namespace plat
