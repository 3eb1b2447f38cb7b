// Starts a program executable of the suite as a process with its own
// configuration folder and asks it to end as a desktop session does
// (SIGTERM), as soon as it catches the signal. Header-only, no toolkit.
#pragma once

#include <chrono>
#include <csignal>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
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
    std::vector<std::string> env = ProgramEnvironment(configRoot, extraEnv);
    std::vector<char*> envp;
    for (auto& s : env) envp.push_back(s.data());
    envp.push_back(nullptr);
    std::string path = exe.string();
    char* argv[] = {path.data(), nullptr};
    pid_t pid = 0;
    if (posix_spawn(&pid, path.c_str(), nullptr, nullptr, argv, envp.data()) != 0) return -1;
    int status = 0;
    if (WaitUntilTerminateIsCaught(pid, kReadyWaitMs)) {
        if (beforeClose) beforeClose(pid);
        kill(pid, SIGTERM);
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(kExitWaitMs);
        while (std::chrono::steady_clock::now() < end) {
            if (waitpid(pid, &status, WNOHANG) == pid) return status;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    return status;
}

}  // namespace testprog
