// A named pipe in a folder of its own, to show that a reader refuses what is
// not a regular file instead of waiting for a writer. A reader that opens the
// pipe would block: a watchdog then opens the writing end and closes it, so the
// reader sees an empty file and returns, and the test learns that it waited
// (rather than hanging until the test's timeout).
#pragma once

#include <atomic>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace testpipe {

class NamedPipe {
public:
    // The pipe at `name` below the folder (folders between are made).
    explicit NamedPipe(const std::filesystem::path& name = "pipe") {
        dir_ = std::filesystem::temp_directory_path() /
               ("named_pipe_" + std::to_string(::getpid()) + "_" + std::to_string(counter_++));
        path_ = dir_ / name;
        std::filesystem::create_directories(path_.parent_path());
        made_ = ::mkfifo(path_.c_str(), 0600) == 0;
    }
    const std::filesystem::path& Dir() const { return dir_; }
    ~NamedPipe() {
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    NamedPipe(const NamedPipe&) = delete;
    NamedPipe& operator=(const NamedPipe&) = delete;

    // Takes the pipe away: the path then names nothing (a reader's message
    // for a missing file is the one it must give for the pipe too).
    void Remove() {
        std::error_code ec;
        std::filesystem::remove(path_, ec);
    }

    bool Made() const { return made_; }
    const std::filesystem::path& Path() const { return path_; }

    // Runs read (a reader given Path()) and returns whether it came back
    // without waiting for a writer. Seconds of grace: a reader that only looks
    // at the file returns in microseconds even on a loaded machine.
    template <class Read>
    bool ReturnsAtOnce(Read&& read, double graceSeconds = 5.0) {
        std::atomic<bool> done{false}, waited{false};
        std::thread watchdog([&] {
            const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(graceSeconds);
            while (!done && std::chrono::steady_clock::now() < until)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            while (!done) {
                waited = true;
                // Succeeds once the reader holds the pipe open, and wakes it.
                const int fd = ::open(path_.c_str(), O_WRONLY | O_NONBLOCK);
                if (fd >= 0) ::close(fd);
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
        });
        std::forward<Read>(read)();
        done = true;
        watchdog.join();
        return !waited;
    }

private:
    static inline std::atomic<int> counter_{0};
    std::filesystem::path dir_, path_;
    bool made_ = false;
};

}  // namespace testpipe
