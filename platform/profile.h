// Per-program settings store: sections of keyed integers, strings and binary
// values, kept as a text file under the user's configuration directory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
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

    int GetInt(std::string_view section, std::string_view key, int def) const;
    std::string GetString(std::string_view section, std::string_view key,
                          const std::string& def = {}) const;
    // Copies the stored bytes into out only when a binary value is stored under
    // the key with exactly `size` bytes; otherwise out is untouched and false.
    bool GetBinary(std::string_view section, std::string_view key, void* out,
                   std::size_t size) const;
    // The stored binary value of any size, if there is one.
    std::optional<std::vector<std::uint8_t>> GetBinaryAny(std::string_view section,
                                                          std::string_view key) const;

    void SetInt(std::string_view section, std::string_view key, int value);
    void SetString(std::string_view section, std::string_view key, const std::string& value);
    void SetBinary(std::string_view section, std::string_view key, const void* data,
                   std::size_t size);

    // Floats and doubles are binary values of their exact size; a stored value
    // of any other size, or a value that is not finite, is refused.
    bool GetFloat(std::string_view section, std::string_view key, float& value) const;
    bool GetDouble(std::string_view section, std::string_view key, double& value) const;
    void SetFloat(std::string_view section, std::string_view key, float value);
    void SetDouble(std::string_view section, std::string_view key, double value);

    // Appends the stored value as the file writes it ("i:" and the number,
    // "s:" and the escaped text, or "b:" and two hex digits a byte); false,
    // with `out` untouched, when the key holds no value.
    bool AppendStoredText(std::string_view section, std::string_view key, std::string& out) const;

    bool Has(std::string_view section, std::string_view key) const;
    void Remove(std::string_view section, std::string_view key);
    void Clear();
    // Key names of a section in the order they were first written.
    std::vector<std::string> Keys(const std::string& section) const;
    // The keys of a section in that order, each with its value as the file
    // writes it (see AppendStoredText), into `out`, whose strings' storage is
    // reused.
    struct KeyText {
        std::string key, text;
    };
    void KeyTexts(std::string_view section, std::vector<KeyText>& out) const;
    // The same sections in the same order, each with the same keys in the
    // same order holding the same values (what two saves of them would write
    // alike, the kept file sections aside).
    bool SameContent(const Profile& other) const;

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
        // The text of a string, the bytes of a binary value (a float or a
        // double is held without an allocation of its own).
        std::string bytes;
    };
    // A section's entries in the order first written, found through a hash
    // table of their positions (open addressing; 0 marks a free slot, else
    // position + 1). Positions, not pointers: a copy of a section (a reload)
    // stands alone. Only the first `size` entries are live: the others are
    // kept, with their strings' storage, for the next entries added after a
    // Clear() or Remove(), so a profile written again allocates nothing new.
    struct Section {
        struct Entry {
            std::string key;
            Value value;
        };
        std::vector<Entry> entries;
        std::size_t size = 0;
        std::vector<std::uint32_t> slots;
        const Entry* Find(std::string_view key) const;
        const Entry* Find(std::string_view key, std::size_t hash) const;
        // The key is not there yet; keptKey: the kept entry it takes holds that key already.
        Entry& Add(std::string_view key, std::size_t hash, bool keptKey = false);
        // The kept entry the next Add takes holds this key.
        bool KeptKeyIs(std::string_view key) const;
        void Erase(const Entry& e);
        void Index();  // rebuilds the table from the live entries
        void Empty();  // no entry live; the storage is kept
        const Entry* begin() const { return entries.data(); }
        const Entry* end() const { return entries.data() + size; }
    };
    using FileSections = std::map<std::string, std::optional<Section>>;
    static void AppendText(std::string& out, const Value& v);
    void ClearLocked();
    // The section of that name, if there is one: the one found last is kept,
    // since the walks read and write many keys of one section in a row.
    const Section* FindSection(std::string_view name) const;
    const Value* Find(std::string_view section, std::string_view key) const;
    // The value stored under the key, added (an Int 0) when missing; null
    // when the section or key name is not one the file can hold (keyChecked:
    // the caller has checked the key's).
    Value* Slot(std::string_view section, std::string_view key, bool keyChecked = false);
    // The named sections as the file holds them (nullopt: the file has none);
    // false when the file exists but cannot be read.
    bool ReadFileSections(const std::vector<std::string>& names, FileSections& out) const;
    // The memory's sections, those of `file` in place of their namesakes.
    std::string Serialize(const FileSections& file = {}) const;
    // Returns the number of lines that could not be read.
    int Parse(std::string_view text);

    std::string company_, app_;
    std::filesystem::path path_;
    mutable std::mutex mutex_;
    mutable bool keepAsBad_ = false;  // the file on disk goes to BadFilePath() at the next save
    std::vector<std::string> sectionOrder_;
    // Looked up by any string view of the name.
    struct NameHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    std::unordered_map<std::string, Section, NameHash, std::equal_to<>> sections_;
    std::vector<std::string> fileSections_;  // KeepFileSection
    std::vector<Section> spare_;             // emptied sections, their storage kept (ClearLocked)
    // The section FindSection found last (nodes of sections_ stay where they
    // are until erased; every erase forgets it).
    mutable const std::pair<const std::string, Section>* lastSection_ = nullptr;
};

// The running program's profile. SetAppProfile installs it (the application
// object does so at start-up); AppProfile() returns it, or a process-wide
// unnamed profile that is never saved when none has been set.
void SetAppProfile(Profile* profile);
Profile& AppProfile();

}  // namespace plat
