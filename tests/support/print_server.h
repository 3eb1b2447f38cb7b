// A print server of the test's own: a private CUPS scheduler (cupsd) with its
// own configuration folder, spool and Unix socket, never the machine's print
// service. Its queues are raw (or described, each with a printer description
// that filters nothing) and write to /dev/null; what reached a queue is
// read back with the print system's own tools (lpstat), and the documents a
// queue took stay in the spool with each job's control file (its copies). The scheduler ends with the object (or with
// the test process, should it die). Header-only, no toolkit.
#pragma once

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "tests/support/program_runner.h"

namespace testprint {

class PrintServer {
public:
    // Starts the scheduler in `folder` (made if missing) with the queues
    // named, the first one the server's default unless `firstIsDefault` is
    // false (then the server has none); Running() tells whether it answers.
    // With `described`, each queue has a printer description (a PPD, as a
    // driver installs one) that takes PDF and PostScript as they come: the
    // toolkit's print dialog sends the choices of its Job tab (a hold, a
    // start time, cover pages) only to such a printer.
    PrintServer(const std::filesystem::path& folder, const std::vector<std::string>& queues,
                bool firstIsDefault = true, bool described = false)
        : folder_(folder) {
        namespace fs = std::filesystem;
        for (const char* sub : {"conf", "conf/ppd", "spool", "spool/tmp", "cache", "state", "log"})
            fs::create_directories(folder / sub);
        // The scheduler run by root hands its spool to its own user (lp):
        // the folders on the way there must be open to it.
        for (const fs::path& p : {folder, folder / "conf", folder / "log"})
            fs::permissions(p, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                   fs::perms::others_read | fs::perms::others_exec);
        const std::string f = folder.string();
        {
            std::ofstream files(folder / "conf" / "cups-files.conf");
            files << "ServerRoot " << f << "/conf\nRequestRoot " << f << "/spool\nTempDir " << f
                  << "/spool/tmp\nCacheDir " << f << "/cache\nStateDir " << f << "/state\nErrorLog " << f
                  << "/log/error_log\nAccessLog " << f << "/log/access_log\nPageLog " << f
                  << "/log/page_log\nPrintcap " << f << "/state/printcap\nFileDevice Yes\n";
            // Not root: the scheduler runs everything as the one who started it.
            if (geteuid() != 0) files << "User " << getuid() << "\nGroup " << getgid() << "\n";
        }
        {
            // The socket alone, no network; anyone who reaches it may do anything.
            // A job's control file is written as soon as it is taken.
            std::ofstream conf(folder / "conf" / "cupsd.conf");
            conf << "Listen " << Socket().string() << "\nBrowsing No\nWebInterface No\nLogLevel debug\n"
                 << "DirtyCleanInterval 0\n"
                 << "DefaultAuthType None\nPreserveJobHistory Yes\nPreserveJobFiles Yes\n"
                 << "<Location />\nOrder allow,deny\nAllow all\n</Location>\n"
                 << "<Policy default>\n<Limit All>\nOrder deny,allow\n</Limit>\n</Policy>\n";
        }
        {
            std::ofstream printers(folder / "conf" / "printers.conf");
            for (std::size_t i = 0; i < queues.size(); ++i) {
                const char* tag = i == 0 && firstIsDefault ? "DefaultPrinter" : "Printer";
                printers << "<" << tag << " " << queues[i] << ">\nInfo " << queues[i]
                         << "\nDeviceURI file:///dev/null\nState Idle\nAccepting Yes\nShared No\n</" << tag << ">\n";
                if (described) std::ofstream(folder / "conf" / "ppd" / (queues[i] + ".ppd")) << kDescription;
            }
        }
        Start();
    }
    ~PrintServer() { Stop(); }
    PrintServer(const PrintServer&) = delete;
    PrintServer& operator=(const PrintServer&) = delete;

    std::filesystem::path Socket() const { return folder_ / "cups.sock"; }
    // The environment entry that sends a program's printing here.
    std::string Environment() const { return "CUPS_SERVER=" + Socket().string(); }
    bool Running() const { return running_; }
    // Whether the scheduler answers on its socket now.
    bool Answers() const { return Run({"lpstat", "-r"}).find("scheduler is running") != std::string::npos; }

    // `command` (lpstat, cupsreject...) run against this server: its output,
    // "" when it failed.
    std::string Run(std::vector<std::string> command) const {
        // The C locale: the answers are read by their English words.
        command.insert(command.begin(), {"env", "LC_ALL=C", Environment()});
        return testprog::CommandOutput(command);
    }
    // The queue refuses jobs from now on, for `reason`, as cupsreject -r does.
    bool Reject(const std::string& queue, const std::string& reason) const {
        Run({"cupsreject", "-r", reason, queue});
        return Run({"lpstat", "-a", queue}).find("not accepting") != std::string::npos;
    }
    // The jobs the server took (pending, held, printing or done) on `queue`,
    // all queues when empty: one line each, as lpstat lists them. `which`
    // as lpstat -W takes it: "completed" the jobs printed (sent on to the
    // queue's device), "not-completed" those pending, held or printing.
    std::vector<std::string> Jobs(const std::string& queue = {}, const std::string& which = "all") const {
        std::vector<std::string> args = {"lpstat", "-W", which, "-o"};
        if (!queue.empty()) args.push_back(queue);
        const std::string out = Run(args);
        std::vector<std::string> lines;
        std::size_t from = 0;
        for (std::size_t nl; (nl = out.find('\n', from)) != std::string::npos; from = nl + 1)
            if (nl > from) lines.push_back(out.substr(from, nl - from));
        return lines;
    }
    // A job the server took: its queue, the copies the job asks of the
    // printer (its IPP "copies", 1 when it names none) and its first document.
    struct Job {
        std::string queue;
        int copies = 1;
        std::string document;
    };
    // The jobs taken on any queue, oldest first, read from the spool: the
    // control file (c00042: the job's attributes as IPP encodes them) and
    // the document (d00042-001) of each job lpstat lists, once the server
    // has written its control file (whole: it is written aside, then renamed).
    std::vector<Job> TakenJobs() const {
        std::vector<std::pair<int, Job>> jobs;
        for (const std::string& line : Jobs()) {
            const std::string first = line.substr(0, line.find(' '));
            const std::size_t dash = first.rfind('-');
            if (dash == std::string::npos) continue;
            const int id = std::atoi(first.c_str() + dash + 1);
            char number[16];
            std::snprintf(number, sizeof number, "%05d", id);
            const std::filesystem::path control = folder_ / "spool" / ("c" + std::string(number));
            std::error_code ec;
            if (!std::filesystem::is_regular_file(control, ec)) continue;
            Job job;
            job.queue = first.substr(0, dash);
            job.copies = IntegerAttribute(Read(control), "copies").value_or(1);
            job.document = Read(folder_ / "spool" / ("d" + std::string(number) + "-001"));
            jobs.emplace_back(id, std::move(job));
        }
        std::sort(jobs.begin(), jobs.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        std::vector<Job> taken;
        for (auto& j : jobs) taken.push_back(std::move(j.second));
        return taken;
    }

    // The documents the queues took, as they reached the server (spool d* files).
    std::vector<std::string> Documents() const {
        std::vector<std::string> docs;
        std::error_code ec;
        for (const auto& e : std::filesystem::directory_iterator(folder_ / "spool", ec)) {
            if (!e.is_regular_file() || e.path().filename().string().rfind('d', 0) != 0) continue;
            std::ifstream in(e.path(), std::ios::binary);
            docs.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
        return docs;
    }

    // Ends the scheduler (SIGTERM, then SIGKILL when it lingers), as a
    // print server is stopped; its socket no longer answers.
    void Stop() {
        if (pid_ <= 0) return;
        kill(pid_, SIGTERM);
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        int status = 0;
        while (waitpid(pid_, &status, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() >= end) {
                kill(pid_, SIGKILL);
                waitpid(pid_, &status, 0);
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        pid_ = -1;
        running_ = false;
    }

private:
    // A printer description with A4 and Letter, no filter needed for either
    // document type ("-": the document goes to the device as it came).
    static constexpr const char* kDescription =
        "*PPD-Adobe: \"4.3\"\n*FormatVersion: \"4.3\"\n*FileVersion: \"1.0\"\n*LanguageVersion: English\n"
        "*LanguageEncoding: ISOLatin1\n*PCFileName: \"TESTPDF.PPD\"\n*Manufacturer: \"Test\"\n"
        "*Product: \"(Test)\"\n*ModelName: \"Test printer\"\n*ShortNickName: \"Test printer\"\n"
        "*NickName: \"Test printer\"\n*PSVersion: \"(3010.000) 0\"\n*LanguageLevel: \"3\"\n"
        "*ColorDevice: False\n*DefaultColorSpace: Gray\n*FileSystem: False\n*Throughput: \"1\"\n"
        "*LandscapeOrientation: Plus90\n*TTRasterizer: Type42\n"
        "*cupsFilter2: \"application/pdf application/pdf 0 -\"\n"
        "*cupsFilter2: \"application/postscript application/postscript 0 -\"\n"
        "*OpenUI *PageSize: PickOne\n*OrderDependency: 10 AnySetup *PageSize\n*DefaultPageSize: A4\n"
        "*PageSize A4/A4: \"<</PageSize[595 842]>>setpagedevice\"\n"
        "*PageSize Letter/US Letter: \"<</PageSize[612 792]>>setpagedevice\"\n*CloseUI: *PageSize\n"
        "*OpenUI *PageRegion: PickOne\n*OrderDependency: 10 AnySetup *PageRegion\n*DefaultPageRegion: A4\n"
        "*PageRegion A4/A4: \"<</PageSize[595 842]>>setpagedevice\"\n"
        "*PageRegion Letter/US Letter: \"<</PageSize[612 792]>>setpagedevice\"\n*CloseUI: *PageRegion\n"
        "*DefaultImageableArea: A4\n*ImageableArea A4/A4: \"0 0 595 842\"\n"
        "*ImageableArea Letter/US Letter: \"0 0 612 792\"\n*DefaultPaperDimension: A4\n"
        "*PaperDimension A4/A4: \"595 842\"\n*PaperDimension Letter/US Letter: \"612 792\"\n";

    static std::string Read(const std::filesystem::path& file) {
        std::ifstream in(file, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // The integer attribute `name` of an IPP message (RFC 8010: an 8-byte
    // header, then attributes: a value tag, a 2-byte name length, the name, a
    // 2-byte value length, the value; tags below 0x10 open groups, 0x03 ends).
    static std::optional<int> IntegerAttribute(const std::string& ipp, const std::string& name) {
        const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(ipp[i]); };
        const auto u16 = [&](std::size_t i) { return (byte(i) << 8) | byte(i + 1); };
        std::size_t at = 8;
        while (at < ipp.size()) {
            const int tag = byte(at++);
            if (tag == 0x03) break;
            if (tag < 0x10) continue;
            if (at + 2 > ipp.size()) break;
            const std::size_t nameLength = u16(at);
            if (at + 2 + nameLength + 2 > ipp.size()) break;
            const std::string attribute = ipp.substr(at + 2, nameLength);
            at += 2 + nameLength;
            const std::size_t valueLength = u16(at);
            at += 2;
            if (at + valueLength > ipp.size()) break;
            constexpr int kInteger = 0x21;
            if (tag == kInteger && attribute == name && valueLength == 4)
                return int((std::uint32_t(byte(at)) << 24) | (std::uint32_t(byte(at + 1)) << 16) |
                           (std::uint32_t(byte(at + 2)) << 8) | byte(at + 3));
            at += valueLength;
        }
        return std::nullopt;
    }

    void Start() {
        const std::string conf = (folder_ / "conf" / "cupsd.conf").string();
        const std::string files = (folder_ / "conf" / "cups-files.conf").string();
        const std::string log = (folder_ / "log" / "stderr").string();
        std::vector<std::string> args = {"cupsd", "-f", "-c", conf, "-s", files};
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        std::string path;
        for (const char* dir : {"/usr/sbin", "/usr/local/sbin", "/sbin"})
            if (access((std::string(dir) + "/cupsd").c_str(), X_OK) == 0 && path.empty()) path = std::string(dir) + "/cupsd";
        if (path.empty()) return;  // not installed: Running() says so
        const pid_t parent = getpid();
        pid_ = fork();
        if (pid_ == 0) {
            // Only calls safe after a fork: the scheduler also ends with the test.
            prctl(PR_SET_PDEATHSIG, SIGTERM);
            if (getppid() != parent) _exit(1);
            const int out = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (out >= 0) {
                dup2(out, 1);
                dup2(out, 2);
            }
            execv(path.c_str(), argv.data());
            _exit(127);
        }
        if (pid_ < 0) return;
        // Ready once it answers on its socket (a loaded machine may take a while).
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (std::chrono::steady_clock::now() < end && waitpid(pid_, nullptr, WNOHANG) == 0) {
            if (Answers()) {
                running_ = true;
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    }

    std::filesystem::path folder_;
    pid_t pid_ = -1;
    bool running_ = false;
};

// While it lives, this process's printing goes to `server` (CUPS_SERVER); the
// print library keeps the server it found first in each thread, so that is
// dropped too, here and at the end.
class PrintThroughServer {
public:
    explicit PrintThroughServer(const PrintServer& server) : PrintThroughServer(server.Socket()) {}
    // To the server of that socket (which may be none).
    explicit PrintThroughServer(const std::filesystem::path& socket) {
        if (const char* s = std::getenv("CUPS_SERVER")) {
            had_ = true;
            kept_ = s;
        }
        setenv("CUPS_SERVER", socket.c_str(), 1);
        ForgetServer();
    }
    ~PrintThroughServer() {
        if (had_) setenv("CUPS_SERVER", kept_.c_str(), 1);
        else unsetenv("CUPS_SERVER");
        ForgetServer();
    }
    PrintThroughServer(const PrintThroughServer&) = delete;
    PrintThroughServer& operator=(const PrintThroughServer&) = delete;

private:
    // cupsSetServer(NULL): the next request reads CUPS_SERVER again. Only
    // when the toolkit's print system has loaded the library already.
    static void ForgetServer() {
        void* cups = dlopen("libcups.so.2", RTLD_NOW | RTLD_NOLOAD);
        if (!cups) return;
        using SetServer = void (*)(const char*);
        if (const auto set = reinterpret_cast<SetServer>(dlsym(cups, "cupsSetServer"))) set(nullptr);
        dlclose(cups);
    }

    bool had_ = false;
    std::string kept_;
};

}  // namespace testprint
