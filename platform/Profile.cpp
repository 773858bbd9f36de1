#include "Profile.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <random>
#include <vector>

#include "Errors.h"

namespace pfm {
namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\v' || c == '\f' || c == '\r';
}

std::string_view TrimBlanks(std::string_view s) {
    while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
    return s;
}

// Names asked for lose only spaces around them; a tab stays part of the name.
std::string_view TrimSpaces(std::string_view s) {
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    return s;
}

std::string_view CutAtNul(std::string_view s) {
    return s.substr(0, s.find('\0'));
}

char LowerAscii(char c) {
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

bool EqualNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (LowerAscii(a[i]) != LowerAscii(b[i])) return false;
    return true;
}

bool Fail(int err) {
    errno = err;
    return false;
}

// One line of a profile file: its text is [begin, contentEnd), its line ending
// [contentEnd, end) ("\r\n", "\n", or nothing on a last line without one).
struct Line {
    enum Kind { Blank, Section, Key, Other };
    std::size_t begin, contentEnd, end;
    Kind kind;
    std::string_view name;   // section or key name, trimmed, up to a NUL
    std::string_view value;  // key value, trimmed, quotes still on
};

Line ClassifyLine(std::string_view text, std::size_t begin, std::size_t contentEnd,
                  std::size_t end) {
    Line line{begin, contentEnd, end, Line::Other, {}, {}};
    std::string_view t = TrimBlanks(text.substr(begin, contentEnd - begin));
    if (t.empty()) {
        line.kind = Line::Blank;
    } else if (t.front() == '[') {
        // The name ends at the first ']'; whatever follows it on the line is ignored.
        std::string_view inner = t.substr(1);
        line.kind = Line::Section;
        line.name = TrimBlanks(CutAtNul(inner.substr(0, inner.find(']'))));
    } else if (t.front() != ';') {
        std::size_t eq = t.find('=');
        if (eq != std::string_view::npos) {
            line.kind = Line::Key;
            line.name = TrimBlanks(CutAtNul(t.substr(0, eq)));
            line.value = TrimBlanks(t.substr(eq + 1));
        }
    }
    return line;
}

bool HasUtf8Bom(std::string_view text) {
    return text.substr(0, 3) == "\xEF\xBB\xBF";
}

std::vector<Line> ScanLines(std::string_view text) {
    std::vector<Line> lines;
    std::size_t pos = HasUtf8Bom(text) ? 3 : 0;
    while (pos < text.size()) {
        std::size_t lf = text.find('\n', pos);
        std::size_t end = lf == std::string_view::npos ? text.size() : lf + 1;
        std::size_t contentEnd = lf == std::string_view::npos ? text.size() : lf;
        if (lf != std::string_view::npos && lf > pos && text[lf - 1] == '\r') --contentEnd;
        lines.push_back(ClassifyLine(text, pos, contentEnd, end));
        pos = end;
    }
    return lines;
}

// Where a key lives: the first section of that name, the first key of that name in it, and the
// section's last non-blank line (after which a new key goes). Null pointers for what is missing.
struct KeyPlace {
    const Line* section = nullptr;
    const Line* key = nullptr;
    const Line* lastContent = nullptr;
};

KeyPlace FindKey(const std::vector<Line>& lines, std::string_view section, std::string_view key) {
    KeyPlace place;
    for (const Line& line : lines) {
        if (line.kind == Line::Section) {
            if (place.section) break;  // the first matching section has ended
            if (EqualNoCase(line.name, section)) place.section = place.lastContent = &line;
        } else if (place.section && line.kind != Line::Blank) {
            place.lastContent = &line;
            if (line.kind == Line::Key && !place.key && EqualNoCase(line.name, key))
                place.key = &line;
        }
    }
    return place;
}

// The line ending the file already uses (its first), LF when it has none.
std::string_view NewlineOf(std::string_view text) {
    std::size_t lf = text.find('\n');
    return lf != std::string_view::npos && lf > 0 && text[lf - 1] == '\r' ? "\r\n" : "\n";
}

// Settings files are tiny; a huge one (a sparse file, say) is refused rather than read into
// memory.
constexpr off_t kMaxProfileBytes = 16 << 20;

// Reads a whole regular file of at most kMaxProfileBytes (EFBIG beyond). Opens without blocking, so
// a FIFO planted at the path cannot hang the reader; anything but a regular file is refused
// (EINVAL, EISDIR for a folder). On success `mode` holds the file's permission bits.
bool ReadRegularFile(const std::string& path, std::string& bytes, mode_t& mode) {
    bytes.clear();
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) return false;
    struct stat st {};
    bool ok = ::fstat(fd, &st) == 0;
    int err = errno;
    if (ok && !S_ISREG(st.st_mode)) {
        ok = false;
        err = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
    }
    if (ok && st.st_size > kMaxProfileBytes) {
        ok = false;
        err = EFBIG;
    }
    if (ok) {
        mode = st.st_mode & 07777;
        bytes.reserve(std::size_t(st.st_size));
        std::array<char, 65536> buffer;
        for (;;) {
            ssize_t n = ::read(fd, buffer.data(), buffer.size());
            if (n > 0) {
                bytes.append(buffer.data(), std::size_t(n));
                if (bytes.size() > std::size_t(kMaxProfileBytes)) {  // grew while we read
                    ok = false;
                    err = EFBIG;
                    break;
                }
            } else if (n == 0) {
                break;
            } else if (errno != EINTR) {
                ok = false;
                err = errno;
                break;
            }
        }
    }
    ::close(fd);
    errno = err;
    return ok;
}

ProfileFaultHook& FaultHook() {
    static ProfileFaultHook hook;
    return hook;
}

// The injected error for a step, 0 when the step is to be performed.
int InjectedFault(ProfileWriteStep step) {
    const ProfileFaultHook& hook = FaultHook();
    return hook ? hook(step) : 0;
}

std::string RandomSuffix() {
    static std::mt19937_64 generator{std::random_device{}()};
    static constexpr char kDigits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    std::string suffix(8, '0');
    for (char& c : suffix) c = kDigits[generator() % 36];
    return suffix;
}

void SyncFolder(const std::string& folder) {
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);  // best effort: the rename has happened, a failure here loses nothing
    ::close(fd);
}

// Replaces the file at path with bytes: writes them to a new file in the same folder, syncs it
// and renames it over path. On failure the new file is removed and path is untouched.
bool ReplaceFileAtomically(const std::string& path, std::string_view bytes,
                           std::optional<mode_t> mode) {
    std::size_t slash = path.rfind('/');
    std::string folder = slash == std::string::npos ? "" : path.substr(0, slash + 1);
    std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
    if (base.size() > 200) base.resize(200);  // room for the suffix within NAME_MAX

    std::string temp;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temp = folder + "." + base + "." + RandomSuffix();
        if (int err = InjectedFault(ProfileWriteStep::Create)) {
            errno = err;
        } else {
            fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        }
        if (fd < 0 && errno != EEXIST) return false;
    }
    if (fd < 0) return false;

    auto abandon = [&](int err, bool stillOpen) {
        if (stillOpen) ::close(fd);
        ::unlink(temp.c_str());
        return Fail(err);
    };

    std::size_t done = 0;
    while (done < bytes.size()) {
        if (int err = InjectedFault(ProfileWriteStep::Write)) return abandon(err, true);
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return abandon(errno, true);
        }
        done += std::size_t(n);
    }
    if (mode) ::fchmod(fd, *mode);  // keep the old file's permissions; ours if this fails
    if (int err = InjectedFault(ProfileWriteStep::Sync)) return abandon(err, true);
    if (::fsync(fd) != 0) return abandon(errno, true);
    if (int err = InjectedFault(ProfileWriteStep::Close)) return abandon(err, true);
    if (::close(fd) != 0) return abandon(errno, false);
    if (int err = InjectedFault(ProfileWriteStep::Rename)) return abandon(err, false);
    if (::rename(temp.c_str(), path.c_str()) != 0) return abandon(errno, false);
    SyncFolder(folder.empty() ? "." : folder);
    return true;
}

// Creates folder and its missing parents with mode 0700.
bool MakeFolders(const std::string& folder) {
    for (std::size_t pos = 1; pos <= folder.size(); ++pos) {
        if (pos < folder.size() && folder[pos] != '/') continue;
        std::string prefix = folder.substr(0, pos);
        struct stat st {};
        if (::stat(prefix.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) continue;
        if (::mkdir(prefix.c_str(), 0700) != 0 && errno != EEXIST) return false;
    }
    struct stat st {};
    if (::stat(folder.c_str(), &st) != 0) return false;
    return S_ISDIR(st.st_mode) || Fail(ENOTDIR);
}

bool HasAny(std::string_view s, std::string_view chars) {
    return s.find_first_of(chars) != std::string_view::npos;
}

constexpr std::string_view kLineBreaksAndNul{"\r\n\0", 3};

// Whether a name would read back as itself from its own line.
bool ReadsBackAs(std::string_view name) {
    return !HasAny(name, kLineBreaksAndNul) && TrimBlanks(name) == name;
}

std::string BaseName(std::string_view path) {
    std::size_t slash = path.rfind('/');
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

}  // namespace

std::string SettingsFileName(std::string_view programPath) {
    std::string name = BaseName(programPath);
    std::size_t dot = name.rfind('.');
    if (dot != std::string::npos) name.erase(dot);
    return name + ".ini";
}

std::string SettingsFolder() {
    auto withoutTrailingSlashes = [](std::string s) {
        while (s.size() > 1 && s.back() == '/') s.pop_back();
        return s;
    };
    const char* config = std::getenv("XDG_CONFIG_HOME");
    if (config && config[0] == '/') return withoutTrailingSlashes(config);
    std::string home;
    if (const char* h = std::getenv("HOME"); h && h[0] == '/') {
        home = h;
    } else {
        std::array<char, 4096> buffer;
        passwd entry{};
        passwd* result = nullptr;
        if (::getpwuid_r(::geteuid(), &entry, buffer.data(), buffer.size(), &result) == 0 &&
            result && result->pw_dir && result->pw_dir[0] == '/')
            home = result->pw_dir;
    }
    if (home.empty()) return {};
    home = withoutTrailingSlashes(home);
    return (home == "/" ? "" : home) + "/.config";
}

std::string ProfilePath(std::string_view fileName) {
    if (fileName.find('/') != std::string_view::npos) return std::string(fileName);
    std::string folder = SettingsFolder();
    if (folder.empty()) return {};
    return (folder == "/" ? "" : folder) + "/" + std::string(fileName);
}

std::string GetPrivateProfileString(std::string_view section, std::string_view key,
                                    std::string_view def, std::string_view fileName,
                                    std::size_t size) {
    const std::size_t keep = size == 0 ? 0 : size - 1;
    std::string path = ProfilePath(fileName);
    std::string text;
    mode_t mode = 0;
    if (path.empty() || fileName.find('\0') != std::string_view::npos ||
        !ReadRegularFile(path, text, mode))
        text.clear();

    std::vector<Line> lines = ScanLines(text);
    const Line* found = FindKey(lines, TrimSpaces(section), TrimSpaces(key)).key;
    if (!found) {
        // As the Windows routine does, the default loses trailing spaces.
        while (!def.empty() && def.back() == ' ') def.remove_suffix(1);
        return std::string(CutAtNul(def.substr(0, keep)));
    }
    std::string_view value = found->value;
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
        value.back() == value.front())
        value = value.substr(1, value.size() - 2);
    return std::string(CutAtNul(value.substr(0, keep)));
}

bool WritePrivateProfileString(std::string_view section, std::string_view key,
                               std::string_view value, std::string_view fileName) {
    section = TrimSpaces(section);
    key = TrimSpaces(key);
    if (HasAny(fileName, std::string_view("\0", 1)) || !ReadsBackAs(section) ||
        HasAny(section, "]") || !ReadsBackAs(key) || key.empty() || HasAny(key, "=") ||
        key.front() == '[' || key.front() == ';' || HasAny(value, kLineBreaksAndNul))
        return Fail(EINVAL);

    std::string path = ProfilePath(fileName);
    if (path.empty()) return Fail(ENOENT);
    if (fileName.find('/') == std::string_view::npos && !MakeFolders(SettingsFolder()))
        return false;

    std::string text;
    mode_t oldMode = 0;
    std::optional<mode_t> keepMode;
    if (ReadRegularFile(path, text, oldMode)) {
        keepMode = oldMode;
    } else if (errno != ENOENT) {
        return false;  // a file we cannot read would lose its other lines
    }

    const std::vector<Line> lines = ScanLines(text);
    const KeyPlace place = FindKey(lines, section, key);
    const std::string_view nl = NewlineOf(text);
    std::string out;
    out.reserve(text.size() + section.size() + key.size() + value.size() + 8);
    if (place.key) {
        out.append(text, 0, place.key->begin);
        out.append(place.key->name).append("=").append(value);
        out.append(text, place.key->contentEnd);
    } else if (place.section) {
        const Line& last = *place.lastContent;
        out.append(text, 0, last.end);
        if (last.contentEnd == last.end) out.append(nl);  // the file's last line had no ending
        out.append(key).append("=").append(value).append(nl);
        out.append(text, last.end);
    } else {
        out = text;
        if (!lines.empty()) {
            if (out.back() != '\n') out.append(nl);
            if (lines.back().kind != Line::Blank) out.append(nl);  // a blank line before it
        }
        out.append("[").append(section).append("]").append(nl);
        out.append(key).append("=").append(value).append(nl);
    }
    return ReplaceFileAtomically(path, out, keepMode);
}

std::optional<std::int32_t> ParseProfileInteger(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    unsigned base = 10;
    if (i < text.size() && text[i] == '$') {
        base = 16;
        i += 1;
    } else if (i + 1 < text.size() && text[i] == '0' &&
               (text[i + 1] == 'x' || text[i + 1] == 'X')) {
        base = 16;
        i += 2;
    }
    if (i == text.size()) return std::nullopt;
    // Hexadecimal spans all 32 bits; decimal stays within the signed range.
    const std::uint64_t limit = base == 16 ? 0xFFFFFFFFu : negative ? 0x80000000u : 0x7FFFFFFFu;
    std::uint64_t magnitude = 0;
    for (; i < text.size(); ++i) {
        char c = text[i];
        unsigned digit;
        if (c >= '0' && c <= '9') {
            digit = unsigned(c - '0');
        } else if (base == 16 && LowerAscii(c) >= 'a' && LowerAscii(c) <= 'f') {
            digit = unsigned(LowerAscii(c) - 'a' + 10);
        } else {
            return std::nullopt;
        }
        magnitude = magnitude * base + digit;
        if (magnitude > limit) return std::nullopt;
    }
    std::uint32_t bits = std::uint32_t(magnitude);
    if (negative) bits = 0u - bits;
    return std::int32_t(bits);
}

void SetProfileFaultHook(ProfileFaultHook hook) {
    FaultHook() = std::move(hook);
}

std::string TIniFile::ReadString(std::string_view section, std::string_view key,
                                 std::string_view def) const {
    return GetPrivateProfileString(section, key, def, fileName_);
}

std::int32_t TIniFile::ReadInteger(std::string_view section, std::string_view key,
                                   std::int32_t def) const {
    return ParseProfileInteger(ReadString(section, key, "")).value_or(def);
}

bool TIniFile::ReadBool(std::string_view section, std::string_view key, bool def) const {
    return ReadInteger(section, key, def ? 1 : 0) != 0;
}

void TIniFile::WriteString(std::string_view section, std::string_view key, std::string_view value) {
    if (!WritePrivateProfileString(section, key, value, fileName_))
        throw EPlatformError("Unable to write to " + BaseName(fileName_));
}

void TIniFile::WriteInteger(std::string_view section, std::string_view key, std::int32_t value) {
    WriteString(section, key, std::to_string(value));
}

void TIniFile::WriteBool(std::string_view section, std::string_view key, bool value) {
    WriteString(section, key, value ? "1" : "0");
}

}  // namespace pfm
