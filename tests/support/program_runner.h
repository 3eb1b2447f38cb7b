// Starts a program executable of the suite as a process with its own
// configuration folder, lets it come up, and asks it to end as a desktop
// session does (SIGTERM). Header-only, no toolkit.
#pragma once

#include <chrono>
#include <csignal>
#include <filesystem>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <vector>

extern char** environ;

namespace testprog {

// Runs exe for upMs, then sends SIGTERM; the wait status, or -1 when it could
// not be started. A program that does not end within 10 s is killed.
inline int RunAndTerminate(const std::filesystem::path& exe, const std::filesystem::path& configRoot, int upMs) {
    std::vector<std::string> env = {"XDG_CONFIG_HOME=" + configRoot.string(), "ASAN_OPTIONS=detect_leaks=0"};
    for (char** e = environ; *e; ++e) {
        const std::string s(*e);
        if (s.rfind("XDG_CONFIG_HOME=", 0) && s.rfind("ASAN_OPTIONS=", 0)) env.push_back(s);
    }
    std::vector<char*> envp;
    for (auto& s : env) envp.push_back(s.data());
    envp.push_back(nullptr);
    std::string path = exe.string();
    char* argv[] = {path.data(), nullptr};
    pid_t pid = 0;
    if (posix_spawn(&pid, path.c_str(), nullptr, nullptr, argv, envp.data()) != 0) return -1;
    std::this_thread::sleep_for(std::chrono::milliseconds(upMs));
    kill(pid, SIGTERM);
    int status = 0;
    for (int i = 0; i < 200; ++i) {
        if (waitpid(pid, &status, WNOHANG) == pid) return status;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    return status;
}

// A SIGTERM that comes before the program is up kills it: start again and
// wait longer, from firstMs up to lastMs.
inline int StartAndClose(const std::filesystem::path& exe, const std::filesystem::path& configRoot,
                         int firstMs = 1000, int lastMs = 16000) {
    int status = -1;
    for (int upMs = firstMs; upMs <= lastMs; upMs *= 2) {
        status = RunAndTerminate(exe, configRoot, upMs);
        if (status == -1 || !WIFSIGNALED(status)) break;
    }
    return status;
}

}  // namespace testprog
