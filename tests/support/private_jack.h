// A JACK server of a test's own: `jackd -n <name> -d dummy`, started at
// construction and killed with SIGKILL (as a crash would end it) by Kill or
// at destruction. A killed server stays in JACK's shared registry, which
// holds only a few, until a server of the same name starts again: the
// destructor starts one and ends it the ordinary way, which clears the entry.
// Header-only; the test links libjack.
#pragma once

#include <jack/jack.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace testjack {

inline bool InCi() {
    const char* ci = std::getenv("CI");
    return ci && std::string(ci) == "true";
}

// The jackd executable, "" when none is installed.
inline std::string FindJackd() {
    for (const char* dir : {"/usr/bin", "/usr/local/bin", "/bin"}) {
        const std::filesystem::path p = std::filesystem::path(dir) / "jackd";
        if (access(p.c_str(), X_OK) == 0) return p.string();
    }
    return {};
}

class PrivateJack {
public:
    PrivateJack(const std::string& jackd, const std::string& name) : jackd_(jackd), name_(name) { Spawn(); }
    ~PrivateJack() {
        const bool killed = killed_;
        Kill();
        if (!killed) return;
        // Reclaim the killed server's registry entry, then leave cleanly.
        Spawn();
        if (jack_client_t* c = Connect(20000, "reclaim_probe")) jack_client_close(c);
        if (!pid_) return;
        kill(pid_, SIGTERM);
        int status = 0;
        waitpid(pid_, &status, 0);
        pid_ = 0;
    }
    PrivateJack(const PrivateJack&) = delete;
    PrivateJack& operator=(const PrivateJack&) = delete;

    const std::string& Name() const { return name_; }
    // A client on this server (null when it does not answer within the bound).
    jack_client_t* Connect(int limitMs, const char* client = "exit_probe") {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
        while (pid_ && std::chrono::steady_clock::now() < end) {
            jack_status_t status{};
            jack_client_t* c =
                jack_client_open(client, jack_options_t(JackNoStartServer | JackServerName), &status, name_.c_str());
            if (c) return c;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return nullptr;
    }
    // Whether a client named `client` has joined (waits up to limitMs).
    static bool WaitForClient(jack_client_t* probe, const char* client, int limitMs) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
        while (std::chrono::steady_clock::now() < end) {
            if (char* uuid = jack_get_uuid_for_client_name(probe, client)) {
                jack_free(uuid);
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }
    void Kill() {
        if (!pid_) return;
        kill(pid_, SIGKILL);
        int status = 0;
        waitpid(pid_, &status, 0);
        pid_ = 0;
        killed_ = true;
    }

private:
    void Spawn() {
        std::vector<std::string> args = {jackd_, "-n", name_, "--no-realtime", "-d", "dummy", "-r", "48000", "-p", "1024"};
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        std::string reservation = "JACK_NO_AUDIO_RESERVATION=1";
        std::vector<char*> envp;
        for (char** e = environ; *e; ++e) envp.push_back(*e);
        envp.push_back(reservation.data());
        envp.push_back(nullptr);
        posix_spawn_file_actions_t quiet;
        posix_spawn_file_actions_init(&quiet);
        posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&quiet, 2, "/dev/null", O_WRONLY, 0);
        if (posix_spawn(&pid_, argv[0], &quiet, nullptr, argv.data(), envp.data()) != 0) pid_ = 0;
        posix_spawn_file_actions_destroy(&quiet);
    }

    std::string jackd_, name_;
    pid_t pid_ = 0;
    bool killed_ = false;
};

}  // namespace testjack
