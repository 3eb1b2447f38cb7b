// Per-program settings store: sections of keyed integers, strings and binary
// values, kept as a text file under the user's configuration directory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace plat {

// The company folder every program of the suite stores its file under.
inline constexpr const char* kCompanyKey = "SorvSoftware";

class Profile {
public:
    // An empty profile bound to <configRoot>/<company>/<app>.conf. Load() reads it.
    Profile(std::string company, std::string app, std::filesystem::path configRoot = {});

    // $XDG_CONFIG_HOME, else $HOME/.config, else the current directory.
    static std::filesystem::path DefaultConfigRoot();

    const std::filesystem::path& FilePath() const { return path_; }
    const std::string& AppName() const { return app_; }

    // Reads the file; returns false when nothing was read. A missing file
    // leaves the profile empty. Lines that cannot be read (malformed, or
    // holding a NUL byte) are skipped and the others kept. A file with such
    // lines, or one that exists but cannot be read at all, is reported on
    // stderr and kept as "<file>.bad" by the next Save(), before the new file
    // takes its place, so no setting vanishes unseen.
    bool Load();
    // Writes the file atomically (temporary file, then rename). False on failure,
    // with the reason in *why when given; the previous file is then left as it was.
    bool Save(std::string* why = nullptr) const;
    // Save() that reports a failure on stderr (a program's save at exit).
    bool SaveOrWarn() const;
    // The file a damaged profile is kept as.
    std::filesystem::path BadFilePath() const;

    int GetInt(const std::string& section, const std::string& key, int def) const;
    std::string GetString(const std::string& section, const std::string& key,
                          const std::string& def = {}) const;
    // Copies the stored bytes into out only when a binary value is stored under
    // the key with exactly `size` bytes; otherwise out is untouched and false.
    bool GetBinary(const std::string& section, const std::string& key, void* out,
                   std::size_t size) const;
    // The stored binary value of any size, if there is one.
    std::optional<std::vector<std::uint8_t>> GetBinaryAny(const std::string& section,
                                                          const std::string& key) const;

    void SetInt(const std::string& section, const std::string& key, int value);
    void SetString(const std::string& section, const std::string& key, const std::string& value);
    void SetBinary(const std::string& section, const std::string& key, const void* data,
                   std::size_t size);

    // Floats and doubles are binary values of their exact size; a stored value
    // of any other size, or a value that is not finite, is refused.
    bool GetFloat(const std::string& section, const std::string& key, float& value) const;
    bool GetDouble(const std::string& section, const std::string& key, double& value) const;
    void SetFloat(const std::string& section, const std::string& key, float value);
    void SetDouble(const std::string& section, const std::string& key, double value);

    bool Has(const std::string& section, const std::string& key) const;
    void Remove(const std::string& section, const std::string& key);
    void Clear();
    // Key names of a section in the order they were first written.
    std::vector<std::string> Keys(const std::string& section) const;

    // A section the user may edit in the file while the program runs:
    // ReloadSection() takes it from the file as the file now holds it (none
    // when the file holds none), and Save() writes it as the file then holds
    // it, whatever the memory holds. A file that cannot be read changes
    // nothing; lines of it that cannot be read are left to Load() to report.
    void KeepFileSection(const std::string& section);
    void ReloadSection(const std::string& section);

private:
    enum class Kind { Int, String, Binary };
    struct Value {
        Kind kind = Kind::Int;
        int i = 0;
        std::string s;
        std::vector<std::uint8_t> b;
    };
    struct Section {
        std::vector<std::string> order;
        std::map<std::string, Value> values;
    };
    using FileSections = std::map<std::string, std::optional<Section>>;
    const Value* Find(const std::string& section, const std::string& key) const;
    void Put(const std::string& section, const std::string& key, Value v);
    // The named sections as the file holds them (nullopt: the file has none);
    // false when the file exists but cannot be read.
    bool ReadFileSections(const std::vector<std::string>& names, FileSections& out) const;
    // The memory's sections, those of `file` in place of their namesakes.
    std::string Serialize(const FileSections& file = {}) const;
    // Returns the number of lines that could not be read.
    int Parse(const std::string& text);

    std::string company_, app_;
    std::filesystem::path path_;
    mutable std::mutex mutex_;
    mutable bool keepAsBad_ = false;  // the file on disk goes to BadFilePath() at the next save
    std::vector<std::string> sectionOrder_;
    std::map<std::string, Section> sections_;
    std::vector<std::string> fileSections_;  // KeepFileSection
};

// The running program's profile. SetAppProfile installs it (the application
// object does so at start-up); AppProfile() returns it, or a process-wide
// unnamed profile that is never saved when none has been set.
void SetAppProfile(Profile* profile);
Profile& AppProfile();

}  // namespace plat
