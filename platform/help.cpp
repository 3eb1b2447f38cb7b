/*
 * Locates the HTML manual relative to the running executable. HelpFolders builds the candidates
 * from ExecutableDir, and both FindHelpFile and HelpNotFoundText walk that list, so the message
 * names the same folders the search uses.
 */
#include "platform/help.h"

#include <algorithm>
#include <cctype>
#include <system_error>

namespace plat {

namespace fs = std::filesystem;

fs::path ExecutableDir() {
    std::error_code ec;
    // The /proc link gives the executable's path whatever the working directory is; if it cannot
    // be read, the current directory stands in.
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

std::vector<fs::path> HelpFolders(const std::string& program) {
    const std::string file = HelpFileName(program);
    // Cuts the five characters of ".html" off again: "Sorv" gives "sorv.html", then "sorv".
    const std::string lower = file.substr(0, file.size() - 5);
    const fs::path dir = ExecutableDir();
    std::vector<fs::path> folders;
    // Normalizing works on the text alone, so /opt/bin/../share/sorv becomes /opt/share/sorv even
    // if no such folder exists.
    for (const fs::path& p : {dir, dir / ".." / "share" / lower, dir / ".." / "share" / "doc" / lower})
        folders.push_back(p.lexically_normal());
    return folders;
}

std::optional<fs::path> FindHelpFile(const std::string& program) {
    const std::string file = HelpFileName(program);
    for (const fs::path& folder : HelpFolders(program)) {
        const fs::path p = folder / file;
        std::error_code ec;
        if (fs::is_regular_file(p, ec)) return fs::weakly_canonical(p, ec);
    }
    return std::nullopt;
}

std::string HelpNotFoundText(const std::string& program) {
    std::string text = "The user manual (" + HelpFileName(program) + ") was not found. It is looked for in:";
    for (const fs::path& folder : HelpFolders(program)) text += "\n" + folder.string();
    return text;
}

}  // namespace plat
