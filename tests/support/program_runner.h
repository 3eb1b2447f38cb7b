// Starts a program executable of the suite as a process with its own
// configuration folder and asks it to end as a desktop session does
// (SIGTERM), as soon as it catches the signal. Header-only, no toolkit.
#pragma once

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <filesystem>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <locale>
#include <regex>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

extern char** environ;

namespace testprog {

// Generous bounds: a loaded machine under the sanitizers can take long to start.
inline constexpr int kReadyWaitMs = 120000;
inline constexpr int kExitWaitMs = 120000;

// True once the process catches SIGTERM (its handler is installed), read from
// /proc/<pid>/status; false when it ended or the bound passed.
inline bool WaitUntilTerminateIsCaught(pid_t pid, int limitMs) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
    const std::uint64_t bit = std::uint64_t{1} << (SIGTERM - 1);
    while (std::chrono::steady_clock::now() < end) {
        std::ifstream status("/proc/" + std::to_string(pid) + "/status");
        std::string line;
        while (std::getline(status, line)) {
            if (line.rfind("SigCgt:", 0) == 0 && (std::stoull(line.substr(7), nullptr, 16) & bit)) return true;
            if (line.rfind("State:", 0) == 0 && line.find('Z') != std::string::npos) return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

// The environment of a program started by a test: this process's, with
// XDG_CONFIG_HOME = configRoot (the program's settings), XDG_DATA_HOME =
// configRoot/data (the toolkit's list of recently used files, kept out of the
// user's), no leak report (the toolkit's own allocations at exit), and
// `extraEnv` ("NAME=value") added or replacing.
inline std::vector<std::string> ProgramEnvironment(const std::filesystem::path& configRoot,
                                                   const std::vector<std::string>& extraEnv = {}) {
    std::vector<std::string> env = {"XDG_CONFIG_HOME=" + configRoot.string(),
                                    "XDG_DATA_HOME=" + (configRoot / "data").string(), "ASAN_OPTIONS=detect_leaks=0"};
    env.insert(env.end(), extraEnv.begin(), extraEnv.end());
    for (char** e = environ; *e; ++e) {
        const std::string s(*e);
        bool replaced = false;
        for (const std::string& x : env) replaced = replaced || s.rfind(x.substr(0, x.find('=') + 1), 0) == 0;
        if (!replaced) env.push_back(s);
    }
    return env;
}

// Starts exe with ProgramEnvironment(configRoot, extraEnv); its pid, -1 when
// it could not be started. With `errorLog`, what the program writes on its
// standard error goes to that file instead.
inline pid_t StartProgram(const std::filesystem::path& exe, const std::filesystem::path& configRoot,
                          const std::vector<std::string>& extraEnv = {},
                          const std::filesystem::path& errorLog = {}) {
    std::vector<std::string> env = ProgramEnvironment(configRoot, extraEnv);
    std::vector<char*> envp;
    for (auto& s : env) envp.push_back(s.data());
    envp.push_back(nullptr);
    std::string path = exe.string();
    char* argv[] = {path.data(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (!errorLog.empty())
        posix_spawn_file_actions_addopen(&actions, 2, errorLog.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, path.c_str(), &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    return rc == 0 ? pid : -1;
}

// The wait status of the program once it ended, or -1 when it still runs
// after limitMs.
inline int WaitForEnd(pid_t pid, int limitMs) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
    int status = 0;
    while (std::chrono::steady_clock::now() < end) {
        if (waitpid(pid, &status, WNOHANG) == pid) return status;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return -1;
}

// Sends SIGTERM and waits for the end; a program that does not end is
// killed (status of a SIGKILL).
inline int TerminateAndWait(pid_t pid) {
    kill(pid, SIGTERM);
    const int status = WaitForEnd(pid, kExitWaitMs);
    if (status != -1) return status;
    int killed = 0;
    kill(pid, SIGKILL);
    waitpid(pid, &killed, 0);
    return killed;
}

// Runs exe with ProgramEnvironment(configRoot, extraEnv), waits until it handles SIGTERM
// (its application object installs the handler before the toolkit starts, so
// the settings are loaded and saved the ordinary way), sends it and waits for
// the end. Returns the wait status; -1 when the program
// could not be started; a program that never became ready or never ended is
// killed (status of a SIGKILL).
// `beforeClose`, when given, runs once the program is ready, before SIGTERM.
inline int StartAndClose(const std::filesystem::path& exe, const std::filesystem::path& configRoot,
                         const std::vector<std::string>& extraEnv = {},
                         const std::function<void(pid_t)>& beforeClose = {}) {
    const pid_t pid = StartProgram(exe, configRoot, extraEnv);
    if (pid < 0) return -1;
    if (WaitUntilTerminateIsCaught(pid, kReadyWaitMs)) {
        if (beforeClose) beforeClose(pid);
        return TerminateAndWait(pid);
    }
    int status = 0;
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    return status;
}

// Runs a command (argv[0] looked up on PATH) and returns what it wrote on
// its standard output; "" when it could not run or failed.
inline std::string CommandOutput(const std::vector<std::string>& args) {
    int fds[2];
    if (pipe(fds) != 0) return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    std::vector<std::string> copy = args;
    std::vector<char*> argv;
    for (auto& a : copy) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    const bool started = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0;
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    std::string out;
    char buf[256];
    for (ssize_t n; started && (n = read(fds[0], buf, sizeof buf)) > 0;) out.append(buf, std::size_t(n));
    close(fds[0]);
    int status = 0;
    if (!started || waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return {};
    return out;
}

// The pages of a PDF as poppler's pdfinfo reads them; -1 when it cannot.
inline int PdfPages(const std::filesystem::path& pdf) {
    const std::string info = CommandOutput({"pdfinfo", pdf.string()});
    std::smatch m;
    return std::regex_search(info, m, std::regex("(^|\n)Pages:\\s+([0-9]+)")) ? std::stoi(m[2]) : -1;
}

// The size of a PDF's first page in points, width then height as it shows
// (its rotation applied), as poppler's pdfinfo reads it; {0, 0} when it cannot.
inline std::pair<double, double> PdfPageSize(const std::filesystem::path& pdf) {
    const std::string info = CommandOutput({"pdfinfo", pdf.string()});
    std::smatch size, rot;
    if (!std::regex_search(info, size, std::regex("(^|\n)Page size:\\s+([0-9.]+) x ([0-9.]+) pts"))) return {0, 0};
    std::istringstream numbers(size[2].str() + " " + size[3].str());
    numbers.imbue(std::locale::classic());
    double w = 0, h = 0;
    numbers >> w >> h;
    const bool turned = std::regex_search(info, rot, std::regex("(^|\n)Page rot:\\s+([0-9]+)")) && std::stoi(rot[2]) % 180 == 90;
    return turned ? std::pair{h, w} : std::pair{w, h};
}

// The extent of the dark marks (grey below a quarter) on a PDF's first page
// as poppler's pdftoppm renders it at 36 dpi, width then height in pixels:
// whatever way the page is turned, a picture drawn across it stays wider
// than high. {0, 0} when it cannot be rendered or holds no such mark.
inline std::pair<int, int> PdfDarkExtent(const std::filesystem::path& pdf) {
    const std::string pgm = CommandOutput({"pdftoppm", "-gray", "-r", "36", "-f", "1", "-l", "1", pdf.string()});
    std::istringstream in(pgm);
    std::string magic;
    int w = 0, h = 0, maxval = 0;
    if (!(in >> magic >> w >> h >> maxval) || magic != "P5" || w <= 0 || h <= 0 || maxval != 255) return {0, 0};
    const std::size_t start = std::size_t(in.tellg()) + 1;  // one white-space byte ends the header
    if (pgm.size() < start + std::size_t(w) * std::size_t(h)) return {0, 0};
    int left = w, right = -1, top = h, bottom = -1;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (static_cast<unsigned char>(pgm[start + std::size_t(y) * std::size_t(w) + std::size_t(x)]) < 64) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    return right < 0 ? std::pair{0, 0} : std::pair{right - left + 1, bottom - top + 1};
}

// The program's visible window whose title contains `title` (xdotool), ""
// when none shows within limitMs.
inline std::string FindWindow(pid_t pid, const std::string& title, int limitMs) {
    // xdotool matches names ignoring case, and the toolkit's own hidden
    // windows are named after the program in lower case: each candidate's
    // name is checked against the pattern as written.
    const std::regex pattern(title);
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
    do {
        const std::string out =
            CommandOutput({"xdotool", "search", "--onlyvisible", "--pid", std::to_string(pid), "--name", title});
        std::size_t from = 0;
        for (std::size_t nl; (nl = out.find('\n', from)) != std::string::npos; from = nl + 1) {
            const std::string id = out.substr(from, nl - from);
            if (id.empty()) continue;
            std::string name = CommandOutput({"xdotool", "getwindowname", id});
            if (!name.empty() && name.back() == '\n') name.pop_back();
            if (std::regex_search(name, pattern)) return id;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    } while (std::chrono::steady_clock::now() < end);
    return {};
}

// Keys typed into a window as a user types them: the window gets the
// keyboard focus, then each key goes through the X server (xdotool; "alt+r",
// "Return"). False when xdotool failed.
inline bool TypeKeys(const std::string& window, const std::vector<std::string>& keys) {
    if (CommandOutput({"xdotool", "windowfocus", "--sync", window, "getwindowfocus"}).empty()) return false;
    std::vector<std::string> args = {"xdotool", "key", "--delay", "150"};
    args.insert(args.end(), keys.begin(), keys.end());
    CommandOutput(args);
    return true;
}

// Text typed into a window as a user types it (xdotool type). False when
// xdotool failed.
inline bool TypeText(const std::string& window, const std::string& text) {
    if (CommandOutput({"xdotool", "windowfocus", "--sync", window, "getwindowfocus"}).empty()) return false;
    CommandOutput({"xdotool", "type", "--delay", "60", "--", text});
    return true;
}

// A click of the first mouse button at (x, y) in a window, as a user clicks.
// xdotool's --sync waits until the pointer has moved, some 15 s when it is
// there already (the same click again): it leaves from the screen's corner.
inline bool ClickAt(const std::string& window, int x, int y) {
    if (CommandOutput({"xdotool", "getmouselocation"}).rfind("x:0 y:0 ", 0) != 0)
        CommandOutput({"xdotool", "mousemove", "--sync", "0", "0"});
    return !CommandOutput({"xdotool", "mousemove", "--sync", "--window", window, std::to_string(x), std::to_string(y),
                           "click", "1", "getmouselocation"})
                .empty();
}

// The first mouse button pressed at (x, y) in a window and the pointer moved a
// few pixels with it held, as a user starts a drag; the button stays down
// until ReleaseButton. False when xdotool failed.
inline bool PressAndDragAt(const std::string& window, int x, int y) {
    if (CommandOutput({"xdotool", "getmouselocation"}).rfind("x:0 y:0 ", 0) != 0)
        CommandOutput({"xdotool", "mousemove", "--sync", "0", "0"});
    if (CommandOutput({"xdotool", "mousemove", "--sync", "--window", window, std::to_string(x), std::to_string(y),
                       "mousedown", "1", "getmouselocation"})
            .empty())
        return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    return !CommandOutput({"xdotool", "mousemove_relative", "--sync", "12", "0", "getmouselocation"}).empty();
}

// Lets go of the first mouse button (the display keeps it down for the next
// program otherwise).
inline void ReleaseButton() { CommandOutput({"xdotool", "mouseup", "1", "getmouselocation"}); }

// Sends `sig` and waits for the end: the wait status, or -1 when the program
// still runs after limitMs (it is then killed).
inline int SignalAndWait(pid_t pid, int sig, int limitMs) {
    kill(pid, sig);
    const int status = WaitForEnd(pid, limitMs);
    if (status != -1) return status;
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    return -1;
}

// Types `keys` into `window` until `done` holds. A menu that opens slower
// than the keys come (a loaded machine) loses the keys after its title: when
// nothing came of them within retryMs, Escape closes what menu is open and
// the keys go again. False when `done` did not hold within limitMs.
inline bool TypeKeysUntil(const std::string& window, const std::vector<std::string>& keys,
                          const std::function<bool()>& done, int limitMs, int retryMs) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
    while (std::chrono::steady_clock::now() < end) {
        TypeKeys(window, keys);
        const auto retry = std::min(end, std::chrono::steady_clock::now() + std::chrono::milliseconds(retryMs));
        while (std::chrono::steady_clock::now() < retry) {
            if (done()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        if (done()) return true;
        TypeKeys(window, {"Escape", "Escape"});
    }
    return done();
}

// Answers the program's window titled `title` (a message box) with `keys`
// once it shows: a box can be mapped before it takes keys, so the keys are
// typed again until the window is gone. False when no such window showed or
// it never went away within limitMs.
inline bool AnswerWindow(pid_t pid, const std::string& title, const std::vector<std::string>& keys, int limitMs) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
    std::string window = FindWindow(pid, title, limitMs);
    if (window.empty()) return false;
    while (std::chrono::steady_clock::now() < end) {
        TypeKeys(window, keys);
        for (int i = 0; i < 10; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            window = FindWindow(pid, title, 0);
            if (window.empty()) return true;
        }
    }
    return false;
}

}  // namespace testprog
