/*
 * Keeps settings in memory as named sections of typed entries (int, string, bytes) and exchanges
 * them with one text file. Load() reads the file and Parse() puts its lines into the sections
 * through Slot(), which the setters use too; Save() turns the sections back into text with
 * Serialize() and hands it to WriteFileAtomically(). A section is an array of entries in the order
 * they were added, with a small hash table of positions beside it. The public calls take mutex_
 * themselves, while Find(), Slot(), ClearLocked(), Parse() and Serialize() rely on the caller
 * holding it or on the object being private to one thread. Lines that could not be read set
 * keepAsBad_, which makes the next save put the old file aside.
 */
#include "platform/profile.h"

#include "platform/files.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace plat {

namespace fs = std::filesystem;

namespace {

// The characters a section or key name cannot hold, as a table: one look-up
// a character.
constexpr std::array<bool, 256> kNotInNames = [] {
    // Indexed by unsigned char: a plain char may be negative for bytes from 128 up, which would
    // index before the table.
    std::array<bool, 256> t{};
    for (const char c : {'\n', '\r', '=', '[', ']'}) t[static_cast<unsigned char>(c)] = true;
    return t;
}();

// Names go into the file unescaped, unlike string values, so characters that shape its lines are
// refused here. An empty name is refused too: Parse() takes an empty section name for "no
// section".
bool ValidName(std::string_view s) {
    if (s.empty()) return false;
    for (const char c : s)
        if (kNotInNames[static_cast<unsigned char>(c)]) return false;
    return true;
}

// Keeps a string on one line of the file: a, newline, b becomes the four characters a, backslash,
// n, b. The backslash is doubled so that UnescapeString() can tell a real one from an escape.
void AppendEscaped(std::string& out, std::string_view s) {
    for (char c : s) {
        switch (c) {
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        default: out += c;
        }
    }
}

// Undoes AppendEscaped(). An unknown escape, or a backslash with nothing after it, gives false and
// leaves the part decoded so far in `out`; Parse() then drops the whole line.
bool UnescapeString(std::string_view s, std::string& out) {
    out.clear();
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '\\') { out += s[i]; continue; }
        if (++i >= s.size()) return false;
        switch (s[i]) {
        case '\\': out += '\\'; break;
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        default: return false;
        }
    }
    return true;
}

// The value of a hex digit, or -1 for another character. AppendText() writes lower case only;
// upper case is accepted when reading.
int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The file's bytes into `text`, read straight into its storage; false when
// the file cannot be opened or read, or is no regular file (opened without
// waiting, so a named pipe never blocks and a device is never read).
bool ReadWholeFile(const fs::path& path, std::string& text) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return false;
    struct stat st {};
    // Checked on the open descriptor, not on the path, so the answer is about the very file read
    // below even if the path is replaced meanwhile.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return false;
    }
    // One byte more than the file holds, so the read that meets its end needs no more room.
    text.resize(st.st_size > 0 ? static_cast<std::size_t>(st.st_size) + 1 : 4096);
    std::size_t n = 0;
    bool ok = true;
    for (;;) {
        // Reached when the file grew since fstat(), or reported size 0 and holds 4096 bytes or
        // more. The size is never 0 here, so doubling makes room.
        if (n == text.size()) text.resize(2 * text.size());
        const ssize_t got = ::read(fd, text.data() + n, text.size() - n);
        // A signal interrupted the call before it read anything; that is no error of the file.
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) {
            ok = got == 0;
            break;
        }
        n += static_cast<std::size_t>(got);
    }
    ::close(fd);
    // Drops the unused room. After a read error the bytes read so far remain, so a caller must go
    // by the result and not by the text.
    text.resize(n);
    return ok;
}

std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

}  // namespace

// Only works out the path and reads nothing; Load() does that. Root /r, company C and app A give
// /r/C/A.conf. The body uses the members because the parameters have been moved from.
Profile::Profile(std::string company, std::string app, fs::path configRoot)
    : company_(std::move(company)), app_(std::move(app)) {
    if (configRoot.empty()) configRoot = DefaultConfigRoot();
    path_ = configRoot / company_ / (app_ + ".conf");
}

fs::path Profile::DefaultConfigRoot() {
    // A relative XDG_CONFIG_HOME is ignored, as it would make the file depend on the folder the
    // program was started in.
    if (const char* x = std::getenv("XDG_CONFIG_HOME"); x && *x && fs::path(x).is_absolute())
        return fs::path(x);
    if (const char* h = std::getenv("HOME"); h && *h) return fs::path(h) / ".config";
    std::error_code ec;
    // The last resort when neither variable helps. The error_code form does not throw; on failure
    // it gives an empty path.
    return fs::current_path(ec);
}

namespace {
// Find(), Add() and Index() must hash alike, or an entry is looked for where it was not put. The
// hash is never saved, so it may differ between runs.
std::size_t KeyHash(std::string_view key) { return std::hash<std::string_view>{}(key); }
}  // namespace

const Profile::Section::Entry* Profile::Section::Find(std::string_view key) const { return Find(key, KeyHash(key)); }

// Probes the slots one after another from the hash. A slot holds an entry's position plus one, 0
// meaning free. The slot count is a power of two, so the mask wraps the index: with 16 slots, hash
// 31 starts at slot 15 and goes on at 0. The pointer returned goes stale when an entry is added or
// erased.
const Profile::Section::Entry* Profile::Section::Find(std::string_view key, std::size_t hash) const {
    // No table exists before the first Add(), and the mask below would be meaningless.
    if (slots.empty()) return nullptr;
    const std::size_t mask = slots.size() - 1;
    for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
        if (slots[i] == 0) return nullptr;
        const Entry& e = entries[slots[i] - 1];
        if (e.key == key) return &e;
    }
}

// Adds a key that must not be in the section yet: no duplicate is looked for. Entries from `size`
// on are leftovers of Empty() or Erase(), and the first of them is reused with its storage.
// `keptKey` says that leftover already bears this key, which saves copying it.
Profile::Section::Entry& Profile::Section::Add(std::string_view key, std::size_t hash, bool keptKey) {
    if (size < entries.size()) {
        Entry& e = entries[size];
        if (!keptKey) e.key.assign(key);
        e.value.kind = Kind::Int;
        e.value.i = 0;
        e.value.bytes.clear();
    } else {
        entries.push_back({std::string(key), Value()});
    }
    // Counted before the table is touched, as Index() enters the first `size` entries and must
    // include this one. With 16 slots the ninth entry makes 18 > 16, and the table grows to 32.
    ++size;
    // At most half the slots in use, so a probe always meets a free one.
    if (2 * size > slots.size()) Index();
    else {
        const std::size_t mask = slots.size() - 1;
        std::size_t i = hash & mask;
        while (slots[i] != 0) i = (i + 1) & mask;
        // `size` already counts the new entry, so it is that entry's position plus one.
        slots[i] = static_cast<std::uint32_t>(size);
    }
    return entries[size - 1];
}

void Profile::Section::Erase(const Entry& e) {
    // The erased entry moves behind the live ones, its storage kept.
    const auto at = entries.begin() + (&e - entries.data());
    // Keeps the order of the others: erasing b from a b c gives a c b with size 2. `e` now refers
    // to a different entry and must not be used after this.
    std::rotate(at, at + 1, entries.begin() + static_cast<std::ptrdiff_t>(size));
    --size;
    // The entries behind the erased one have moved, and freeing a single slot would cut off keys
    // whose probing passed through it, so the whole table is rebuilt.
    Index();
}

// Builds the table anew from the live entries, with the smallest power of two from 16 up that is
// at least twice their number.
void Profile::Section::Index() {
    std::size_t n = 16;
    while (n < 2 * size) n *= 2;
    slots.assign(n, 0);
    const std::size_t mask = n - 1;
    for (std::size_t k = 0; k < size; ++k) {
        std::size_t i = KeyHash(entries[k].key) & mask;
        while (slots[i] != 0) i = (i + 1) & mask;
        slots[i] = static_cast<std::uint32_t>(k + 1);
    }
}

// entries[size] is the place Add() would fill next, so this tells whether its old key can stay.
bool Profile::Section::KeptKeyIs(std::string_view key) const {
    return size < entries.size() && entries[size].key == key;
}

void Profile::Section::Empty() {
    size = 0;
    // The table keeps its length but its slots must become free: a stale one would let Find()
    // return an emptied entry. The check avoids a memset() on a null pointer.
    if (!slots.empty()) std::memset(slots.data(), 0, slots.size() * sizeof slots[0]);
}

// Remembers the last section found, so a run of calls on one section skips the map. This writes
// lastSection_ even for readers, so they need the lock too, and whatever removes sections must
// reset it.
const Profile::Section* Profile::FindSection(std::string_view name) const {
    if (lastSection_ && lastSection_->first == name) return &lastSection_->second;
    const auto s = sections_.find(name);
    if (s == sections_.end()) return nullptr;
    lastSection_ = &*s;
    return &s->second;
}

// The pointer leads into the stored entry: use it before mutex_ is released.
const Profile::Value* Profile::Find(std::string_view section, std::string_view key) const {
    const Section* s = FindSection(section);
    const Section::Entry* e = s ? s->Find(key) : nullptr;
    return e ? &e->value : nullptr;
}

// Finds the value for a setter, creating section and entry as needed; null when a new name is not
// valid. `keyChecked` spares a second check of a key the caller has already validated.
Profile::Value* Profile::Slot(std::string_view section, std::string_view key, bool keyChecked) {
    // A name already stored was checked when it was stored.
    auto* found = const_cast<Section*>(FindSection(section));
    if (!found) {
        // Both names are checked before anything is created, so a refused key leaves no empty
        // section behind.
        if (!ValidName(section) || !(keyChecked || ValidName(key))) return nullptr;
        Section fresh;
        // Spares are taken from the back, whatever section they served before. That does no harm,
        // since KeptKeyIs() compares the key before it is kept.
        if (!spare_.empty()) {
            fresh = std::move(spare_.back());
            spare_.pop_back();
        }
        found = &sections_.emplace(std::string(section), std::move(fresh)).first->second;
        // sections_ and sectionOrder_ must hold the same names: SameContent() and Serialize() look
        // the ordered names up with at(), which throws for a missing one.
        sectionOrder_.emplace_back(section);
    }
    Section& sec = *found;
    const std::size_t hash = KeyHash(key);
    if (const Section::Entry* e = sec.Find(key, hash))
        return &sec.entries[static_cast<std::size_t>(e - sec.entries.data())].value;
    // A section written again after a Clear() mostly meets, where the new
    // entry goes, the kept entry of the same key: that was checked when stored.
    const bool kept = sec.KeptKeyIs(key);
    return kept || keyChecked || ValidName(key) ? &sec.Add(key, hash, kept).value : nullptr;
}

// A value of another kind counts as missing: nothing is converted, so a stored string "5" gives
// `def`.
int Profile::GetInt(std::string_view section, std::string_view key, int def) const {
    std::lock_guard lock(mutex_);
    const Value* v = Find(section, key);
    return v && v->kind == Kind::Int ? v->i : def;
}

std::string Profile::GetString(std::string_view section, std::string_view key,
                               const std::string& def) const {
    std::lock_guard lock(mutex_);
    const Value* v = Find(section, key);
    return v && v->kind == Kind::String ? v->bytes : def;
}

// The stored length must equal `size` exactly, so a value saved from a structure of another size
// is refused. `out` is untouched on false.
bool Profile::GetBinary(std::string_view section, std::string_view key, void* out,
                        std::size_t size) const {
    std::lock_guard lock(mutex_);
    const Value* v = Find(section, key);
    if (!v || v->kind != Kind::Binary || v->bytes.size() != size) return false;
    if (size) std::memcpy(out, v->bytes.data(), size);
    return true;
}

// For data whose length the caller does not know. A stored value of no bytes gives an empty
// vector, not nullopt.
std::optional<std::vector<std::uint8_t>> Profile::GetBinaryAny(std::string_view section,
                                                               std::string_view key) const {
    std::lock_guard lock(mutex_);
    const Value* v = Find(section, key);
    if (!v || v->kind != Kind::Binary) return std::nullopt;
    return std::vector<std::uint8_t>(v->bytes.begin(), v->bytes.end());
}

// The setters write into the stored value in place, so a key written again
// reuses its storage.
void Profile::SetInt(std::string_view section, std::string_view key, int value) {
    std::lock_guard lock(mutex_);
    // A name Slot() refuses leaves the profile unchanged, and the caller is not told.
    if (Value* v = Slot(section, key)) {
        v->kind = Kind::Int;
        v->i = value;
        v->bytes.clear();
    }
}

void Profile::SetString(std::string_view section, std::string_view key,
                        const std::string& value) {
    std::lock_guard lock(mutex_);
    if (Value* v = Slot(section, key)) {
        v->kind = Kind::String;
        v->i = 0;
        v->bytes.assign(value);
    }
}

void Profile::SetBinary(std::string_view section, std::string_view key, const void* data,
                        std::size_t size) {
    std::lock_guard lock(mutex_);
    if (Value* v = Slot(section, key)) {
        v->kind = Kind::Binary;
        v->i = 0;
        v->bytes.assign(static_cast<const char*>(data), size);
    }
}

// Stored as the raw bytes of the number, so it comes back exactly, in the machine's byte order:
// 1.0f on a little-endian machine is b:0000803f in the file. Infinities and NaN are refused, and
// `value` keeps what it held. GetBinary() takes the lock, so none is taken here.
bool Profile::GetFloat(std::string_view section, std::string_view key, float& value) const {
    float f;
    if (!GetBinary(section, key, &f, sizeof f) || !std::isfinite(f)) return false;
    value = f;
    return true;
}

// Not interchangeable with GetFloat(): the length check in GetBinary() refuses a 4-byte float here
// and an 8-byte double there.
bool Profile::GetDouble(std::string_view section, std::string_view key, double& value) const {
    double d;
    if (!GetBinary(section, key, &d, sizeof d) || !std::isfinite(d)) return false;
    value = d;
    return true;
}

void Profile::SetFloat(std::string_view section, std::string_view key, float value) {
    SetBinary(section, key, &value, sizeof value);
}

void Profile::SetDouble(std::string_view section, std::string_view key, double value) {
    SetBinary(section, key, &value, sizeof value);
}

bool Profile::Has(std::string_view section, std::string_view key) const {
    std::lock_guard lock(mutex_);
    return Find(section, key) != nullptr;
}

// The section stays when its last key goes; it is then written as a bare header.
void Profile::Remove(std::string_view section, std::string_view key) {
    std::lock_guard lock(mutex_);
    auto* s = const_cast<Section*>(FindSection(section));
    if (!s) return;
    if (const Section::Entry* e = s->Find(key)) s->Erase(*e);
}

void Profile::Clear() {
    std::lock_guard lock(mutex_);
    ClearLocked();
}

// The caller holds mutex_. keepAsBad_ and the list of file sections are left alone.
void Profile::ClearLocked() {
    // The emptied sections keep their storage for the next ones written: a
    // profile cleared and written again (a save after a save) reuses it.
    for (auto& [name, sec] : sections_) {
        sec.Empty();
        spare_.push_back(std::move(sec));
    }
    sections_.clear();
    // It pointed into the map just emptied.
    lastSection_ = nullptr;
    sectionOrder_.clear();
}

std::vector<std::string> Profile::Keys(const std::string& section) const {
    std::lock_guard lock(mutex_);
    std::vector<std::string> keys;
    if (auto s = sections_.find(section); s != sections_.end())
        for (const Section::Entry& e : s->second) keys.push_back(e.key);
    return keys;
}

// Gives the texts as the file would hold them, tag included. The strings already in `out` are
// reused, so calling again with the same vector saves allocations; an unknown section empties it.
void Profile::KeyTexts(std::string_view section, std::vector<KeyText>& out) const {
    std::lock_guard lock(mutex_);
    const Section* s = FindSection(section);
    out.resize(s ? s->size : 0);
    for (std::size_t i = 0; i < out.size(); ++i) {
        const Section::Entry& e = s->entries[i];
        out[i].key.assign(e.key);
        out[i].text.clear();
        AppendText(out[i].text, e.value);
    }
}

// Order counts: the same keys added in another order are a difference. The names and the path of
// the profiles are not compared.
bool Profile::SameContent(const Profile& other) const {
    // Has to come before the locks: taking one mutex twice would hang or worse.
    if (&other == this) return true;
    // Both are locked together in a way that cannot deadlock when another thread compares the same
    // two the other way round.
    std::scoped_lock lock(mutex_, other.mutex_);
    if (sectionOrder_ != other.sectionOrder_) return false;
    for (const std::string& name : sectionOrder_) {
        const Section& a = sections_.at(name);
        const Section& b = other.sections_.at(name);
        if (a.size != b.size) return false;
        for (std::size_t i = 0; i < a.size; ++i) {
            const Section::Entry& x = a.entries[i];
            const Section::Entry& y = b.entries[i];
            if (x.key != y.key || x.value.kind != y.value.kind) return false;
            if (x.value.kind == Kind::Int ? x.value.i != y.value.i : x.value.bytes != y.value.bytes) return false;
        }
    }
    return true;
}

// Marks a section for which Save() writes what the file holds at that moment instead of what is in
// memory. ReloadSection() brings the file's content into memory.
void Profile::KeepFileSection(const std::string& section) {
    std::lock_guard lock(mutex_);
    if (std::find(fileSections_.begin(), fileSections_.end(), section) == fileSections_.end())
        fileSections_.push_back(section);
}

// The file is read before the lock is taken, so other threads do not wait for the disk. An
// unreadable file changes nothing, but a missing file, or one without the section, removes it from
// memory.
void Profile::ReloadSection(const std::string& section) {
    FileSections file;
    if (!ReadFileSections({section}, file)) return;
    std::lock_guard lock(mutex_);
    const std::optional<Section>& now = file[section];
    if (!now) {
        sections_.erase(section);
        lastSection_ = nullptr;
        sectionOrder_.erase(std::remove(sectionOrder_.begin(), sectionOrder_.end(), section), sectionOrder_.end());
        return;
    }
    if (sections_.find(section) == sections_.end()) sectionOrder_.push_back(section);
    sections_[section] = *now;
}

// `out` gets an entry for each name asked for, nullopt when the file lacks that section;
// Serialize() and ReloadSection() depend on telling this from a name not asked for. A missing file
// reads as an empty one. A dangling link counts as there, so it gives false.
bool Profile::ReadFileSections(const std::vector<std::string>& names, FileSections& out) const {
    out.clear();
    std::error_code ec;
    std::string text;
    // A file that is there but cannot be read (no regular file: a named
    // pipe, a device, a folder) gives nothing; the caller keeps what it has.
    if (fs::exists(fs::symlink_status(path_, ec)) && !ReadWholeFile(path_, text)) return false;
    // A scratch profile, used for its parser alone and neither loaded nor saved. No other thread
    // sees it, so Parse() needs no lock; its count of bad lines is ignored.
    Profile file(company_, app_, fs::path("/nonexistent"));
    file.Parse(text);
    for (const std::string& name : names) {
        auto it = file.sections_.find(name);
        out[name] = it == file.sections_.end() ? std::nullopt : std::optional<Section>(it->second);
    }
    return true;
}

// Writes the form Parse() reads: a tag for the kind, a colon and the value. 42 gives i:42, the
// string ab gives s:ab, and the bytes 10 and 255 give b:0aff.
void Profile::AppendText(std::string& out, const Value& v) {
    static const char* hex = "0123456789abcdef";
    switch (v.kind) {
    case Kind::Int: {
        // The longest int, -2147483648, takes 11 characters, so to_chars() cannot run out of room
        // and its error is not looked at.
        char digits[16];
        out += "i:";
        out.append(digits, static_cast<std::size_t>(std::to_chars(digits, digits + sizeof digits, v.i).ptr - digits));
        break;
    }
    case Kind::String:
        out += "s:";
        AppendEscaped(out, v.bytes);
        break;
    case Kind::Binary: {
        out += "b:";
        std::size_t at = out.size();
        out.resize(at + 2 * v.bytes.size());
        for (const char c : v.bytes) {
            // Made unsigned first: a negative char shifted right would index before the digits.
            const auto byte = static_cast<std::uint8_t>(c);
            out[at++] = hex[byte >> 4];
            out[at++] = hex[byte & 15];
        }
        break;
    }
    }
}

// Appends to `out`, and leaves it as it was when there is no such key.
bool Profile::AppendStoredText(std::string_view section, std::string_view key, std::string& out) const {
    std::lock_guard lock(mutex_);
    const Value* v = Find(section, key);
    if (v) AppendText(out, *v);
    return v != nullptr;
}

// Runs under the caller's lock. A section named in `file` is taken from there, or left out when it
// is nullopt; others come from memory. Memory's order leads, and sections only the file has follow
// it.
std::string Profile::Serialize(const FileSections& file) const {
    std::string out = "# " + company_ + " " + app_ + " settings\n";
    std::vector<std::string> order = sectionOrder_;
    for (const auto& [name, sec] : file)
        if (sec && std::find(order.begin(), order.end(), name) == order.end()) order.push_back(name);
    for (const auto& name : order) {
        const auto replaced = file.find(name);
        if (replaced != file.end() && !replaced->second) continue;
        // at() is reached only for a name that `file` lacks; such a name came from sectionOrder_,
        // so it is in the map.
        const Section& sec = replaced != file.end() ? *replaced->second : sections_.at(name);
        out += "\n[" + name + "]\n";
        for (const auto& [key, v] : sec) {
            out += key;
            out += '=';
            AppendText(out, v);
            out += '\n';
        }
    }
    return out;
}

// Adds to what the profile already holds, so Load() clears first. A key met twice keeps its last
// value. Returns how many lines were skipped as unreadable; blank lines and comments do not count.
int Profile::Parse(std::string_view text) {
    // Lines, section names and keys are views of the text; a value is read
    // into `v`, whose storage serves every line, and copied into its entry.
    std::string_view section;
    Value v;
    int bad = 0;
    for (std::size_t next = 0; next < text.size();) {
        // The last line may lack its newline: find() then gives npos, and the end of the text is
        // taken.
        const std::size_t end = std::min(text.find('\n', next), text.size());
        const std::string_view raw = text.substr(next, end - next);
        next = end + 1;
        std::string_view line = Trim(raw);
        if (line.empty() || line.front() == '#' || line.front() == ';') continue;
        // A NUL byte is never written by Save(): the line is damaged.
        if (line.find('\0') != std::string_view::npos) {
            ++bad;
            continue;
        }
        if (line.front() == '[') {
            // A broken header leaves no section, so the keys under it are counted as bad rather
            // than added to the section before it.
            section = line.back() == ']' ? line.substr(1, line.size() - 2) : std::string_view();
            if (section.empty()) ++bad;
            continue;
        }
        // A position in the trimmed line. The string branch looks for the sign again in `raw`,
        // where leading blanks shift it.
        auto eq = line.find('=');
        // The length is tested before the colon is read. "k=i" has eq 1 and size 3, and 4 > 3
        // refuses it; "k=s:" passes with an empty value.
        if (section.empty() || eq == std::string_view::npos || eq + 3 > line.size() || line[eq + 2] != ':') {
            ++bad;
            continue;
        }
        const std::string_view key = Trim(line.substr(0, eq));
        char tag = line[eq + 1];
        std::string_view body = line.substr(eq + 3);
        bool ok = true;
        v.i = 0;
        v.bytes.clear();
        if (tag == 'i') {
            long long n = 0;
            auto [p, ec] = std::from_chars(body.data(), body.data() + body.size(), n);
            // The whole body must be a number. It is read as long long so that 2147483648 is seen
            // as too large for an int and refused, not wrapped.
            ok = ec == std::errc() && p == body.data() + body.size() && n >= INT32_MIN && n <= INT32_MAX;
            v.kind = Kind::Int;
            v.i = static_cast<int>(n);
        } else if (tag == 's') {
            v.kind = Kind::String;
            // The raw line keeps trailing blanks that belong to the string; only the CR
            // of a CR LF line end goes, before unescaping, so an escaped CR stays.
            std::string_view str = raw.substr(raw.find('=') + 3);
            if (!str.empty() && str.back() == '\r') str.remove_suffix(1);
            ok = UnescapeString(str, v.bytes);
        } else if (tag == 'b') {
            // Two digits make a byte, so an odd count is damage. An empty body is a valid value of
            // no bytes.
            ok = body.size() % 2 == 0;
            v.kind = Kind::Binary;
            v.bytes.resize(body.size() / 2);
            for (std::size_t i = 0; ok && i < body.size(); i += 2) {
                int hi = HexDigit(body[i]), lo = HexDigit(body[i + 1]);
                ok = hi >= 0 && lo >= 0;
                // For a bad digit this stores a meaningless byte, but `ok` is already false and
                // the line is dropped.
                v.bytes[i / 2] = static_cast<char>(hi * 16 + lo);
            }
        } else {
            ok = false;
        }
        if (!ok || !ValidName(key)) {
            ++bad;
            continue;
        }
        // The key has just passed ValidName(), hence the true.
        if (Value* stored = Slot(section, key, true)) {
            stored->kind = v.kind;
            stored->i = v.i;
            stored->bytes.assign(v.bytes);
        }
    }
    return bad;
}

fs::path Profile::BadFilePath() const {
    fs::path bad = path_;
    // += appends to the file name, giving A.conf.bad beside A.conf; / would make a path below it.
    bad += ".bad";
    return bad;
}

// False means the defaults apply, whether the file is missing or unreadable; a file with some bad
// lines still gives true. Whatever the outcome, the earlier content is gone. Reading happens
// before the lock is taken.
bool Profile::Load() {
    std::string text;
    bool unreadable = false;
    {
        std::error_code ec;
        // Looks at the link itself, so a dangling link is not taken for a missing file but goes on
        // to be reported and kept.
        if (!fs::exists(fs::symlink_status(path_, ec))) {
            std::lock_guard lock(mutex_);
            ClearLocked();
            keepAsBad_ = false;
            return false;
        }
        unreadable = !IsRegularFile(path_) || !ReadWholeFile(path_, text);
        // A failed read may have left part of the file here.
        if (unreadable) text.clear();
    }
    std::lock_guard lock(mutex_);
    ClearLocked();
    const int bad = unreadable ? 0 : Parse(text);
    keepAsBad_ = unreadable || bad > 0;
    if (unreadable)
        std::fprintf(stderr, "%s: the settings file %s cannot be read; the defaults are used and the file is kept as %s\n",
                     app_.c_str(), path_.c_str(), BadFilePath().c_str());
    else if (bad > 0)
        std::fprintf(stderr, "%s: %d line%s of the settings file %s could not be read and %s skipped; the file is kept as %s\n",
                     app_.c_str(), bad, bad == 1 ? "" : "s", path_.c_str(), bad == 1 ? "was" : "were",
                     BadFilePath().c_str());
    return !unreadable;
}

// Holds the lock only to copy what it needs, so other threads can read and set values while the
// disk is busy. A change made after Serialize() waits for the next save.
bool Profile::Save(std::string* why) const {
    std::vector<std::string> kept;
    {
        std::lock_guard lock(mutex_);
        kept = fileSections_;
    }
    FileSections file;
    // When the file cannot be read, the marked sections are written from memory like the rest.
    if (!kept.empty() && !ReadFileSections(kept, file)) file.clear();
    std::string text;
    bool keepAsBad;
    {
        std::lock_guard lock(mutex_);
        text = Serialize(file);
        keepAsBad = keepAsBad_;
    }
    std::error_code ec;
    // A failure is not reported here; the write below decides the result.
    fs::create_directories(path_.parent_path(), ec);
    // A damaged file steps aside, never overwritten, before the new one comes.
    if (!WriteFileAtomically(path_, text, why, keepAsBad ? BadFilePath() : fs::path())) return false;
    std::lock_guard lock(mutex_);
    // Cleared only once the new file is in place. After a failed save the flag stays, so the next
    // attempt still puts the damaged file aside; left set after a good one, it would put a sound
    // file in its place.
    keepAsBad_ = false;
    return true;
}

bool Profile::SaveOrWarn() const {
    std::string why;
    if (Save(&why)) return true;
    std::fprintf(stderr, "%s: the settings could not be saved to %s: %s\n", app_.c_str(), path_.c_str(),
                 why.c_str());
    return false;
}

namespace {
// Not owned: the profile set here must outlive its use through AppProfile().
std::atomic<Profile*> gAppProfile{nullptr};
}

void SetAppProfile(Profile* profile) { gAppProfile.store(profile); }

// Before a profile is set, callers share one fallback, made at the first such call. Values set in
// it stay there and do not move to a profile set later, so SetAppProfile() should come first.
Profile& AppProfile() {
    if (Profile* p = gAppProfile.load()) return *p;
    static Profile fallback(kCompanyKey, "Unnamed", fs::path("/nonexistent"));
    return fallback;
}

}  // namespace plat
