#include "Profile.h"

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <random>
#include <utility>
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

// Calls fn with each line of text in turn, until it returns false. Lines are classified as they
// are met and not kept, so a file of millions of lines costs no more memory than its bytes.
template <class Fn>
void ForEachLine(std::string_view text, Fn fn) {
    std::size_t pos = HasUtf8Bom(text) ? 3 : 0;
    while (pos < text.size()) {
        if (text[pos] == '\n') {  // an empty line: common enough in big files to skip the scan
            if (!fn(Line{pos, pos, pos + 1, Line::Blank, {}, {}})) return;
            ++pos;
            continue;
        }
        std::size_t lf = text.find('\n', pos);
        std::size_t end = lf == std::string_view::npos ? text.size() : lf + 1;
        std::size_t contentEnd = lf == std::string_view::npos ? text.size() : lf;
        if (lf != std::string_view::npos && lf > pos && text[lf - 1] == '\r') --contentEnd;
        if (!fn(ClassifyLine(text, pos, contentEnd, end))) return;
        pos = end;
    }
}

// Where a key lives: the first section of that name, the first key of that name in it, and the
// section's last non-blank line (after which a new key goes); the file's last line when the
// section is missing. Empty for what is missing. The lines point into the text scanned.
struct KeyPlace {
    std::optional<Line> section, key, lastContent;
    bool anyLine = false, lastBlank = false;  // of the whole file, when the section is missing
};

KeyPlace FindKey(std::string_view text, std::string_view section, std::string_view key) {
    KeyPlace place;
    ForEachLine(text, [&](const Line& line) {
        if (line.kind == Line::Section) {
            if (place.section) return false;  // the first matching section has ended
            if (EqualNoCase(line.name, section)) place.section = place.lastContent = line;
        } else if (place.section && line.kind != Line::Blank) {
            place.lastContent = line;
            if (line.kind == Line::Key && EqualNoCase(line.name, key)) {
                place.key = line;
                return false;
            }
        }
        place.anyLine = true;
        place.lastBlank = line.kind == Line::Blank;
        return true;
    });
    return place;
}

// The line ending the file already uses (its first), LF when it has none.
std::string_view NewlineOf(std::string_view text) {
    std::size_t lf = text.find('\n');
    return lf != std::string_view::npos && lf > 0 && text[lf - 1] == '\r' ? "\r\n" : "\n";
}

// Edits text as the profile routines write one key (names already trimmed and checked).
void ApplyEdit(std::string& text, std::string_view section, std::string_view key,
               std::string_view value) {
    const KeyPlace place = FindKey(text, section, key);
    const std::string nl(NewlineOf(text));
    if (place.key) {
        const std::string line = std::string(place.key->name) + "=" + std::string(value);
        text.replace(place.key->begin, place.key->contentEnd - place.key->begin, line);
    } else if (place.section) {
        const Line& last = *place.lastContent;
        std::string added;
        if (last.contentEnd == last.end) added += nl;  // the file's last line had no ending
        added.append(key).append("=").append(value).append(nl);
        text.insert(last.end, added);
    } else {
        if (place.anyLine) {
            if (text.back() != '\n') text += nl;
            if (!place.lastBlank) text += nl;  // a blank line before it
        }
        text.append("[").append(section).append("]").append(nl);
        text.append(key).append("=").append(value).append(nl);
    }
}

// Settings files are tiny; a huge one (a sparse file, say) is refused rather than read into
// memory. Writes keep to the same limit, so the program never makes a file it would not read.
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

constexpr std::size_t kSuffixLength = 8;
constexpr std::string_view kSuffixDigits = "0123456789abcdefghijklmnopqrstuvwxyz";

std::string RandomSuffix() {
    static std::mt19937_64 generator{std::random_device{}()};
    std::string suffix(kSuffixLength, '0');
    for (char& c : suffix) c = kSuffixDigits[generator() % kSuffixDigits.size()];
    return suffix;
}

void SyncFolder(const std::string& folder) {
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);  // best effort: the rename has happened, a failure here loses nothing
    ::close(fd);
}

// A path split into its folder (with its trailing '/', or empty) and the name in it.
struct SplitPath {
    std::string folder, name;
    explicit SplitPath(const std::string& path) {
        std::size_t slash = path.rfind('/');
        folder = slash == std::string::npos ? "" : path.substr(0, slash + 1);
        name = slash == std::string::npos ? path : path.substr(slash + 1);
    }
};

// The prefix of the temporary files written beside name: ".name." (the name cut to leave room
// for the suffix within NAME_MAX), followed by kSuffixLength random digits.
std::string TempPrefix(std::string name) {
    if (name.size() > 200) name.resize(200);
    return "." + name + ".";
}

// Writers hold an exclusive lock on their temporary file until it is renamed, so one without a
// lock was left by a writer that died; those are removed. Only regular files of ours with the
// exact name pattern are touched.
void RemoveStaleTempFiles(const std::string& folder, const std::string& prefix) {
    const std::string dirPath = folder.empty() ? "." : folder;
    DIR* dir = ::opendir(dirPath.c_str());
    if (!dir) return;
    while (const dirent* entry = ::readdir(dir)) {
        std::string_view name = entry->d_name;
        if (name.size() != prefix.size() + kSuffixLength ||
            name.substr(0, prefix.size()) != prefix ||
            name.substr(prefix.size()).find_first_not_of(kSuffixDigits) != std::string_view::npos)
            continue;
        int fd = ::openat(::dirfd(dir), entry->d_name,
                          O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (fd < 0) continue;
        struct stat st {};
        if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid() &&
            ::flock(fd, LOCK_EX | LOCK_NB) == 0)
            ::unlinkat(::dirfd(dir), entry->d_name, 0);
        ::close(fd);
    }
    ::closedir(dir);
}

// Writers of one folder take turns: each holds an exclusive lock on the folder from its read of
// the file to its rename, so two programs saving different keys never undo each other, and no
// clean-up ever meets another writer's temporary file. The wait is bounded, so a stuck writer
// elsewhere cannot hang a close. A folder that cannot be opened for reading or whose file system
// has no locks is written unlocked rather than not at all.
class FolderLock {
  public:
    FolderLock() = default;
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;
    ~FolderLock() {
        if (fd_ >= 0) ::close(fd_);
    }

    bool Acquire(const std::string& folder) {
        fd_ = ::open(folder.empty() ? "." : folder.c_str(),
                     O_RDONLY | O_DIRECTORY | O_NOCTTY | O_CLOEXEC);
        if (fd_ < 0) return errno == EACCES;
        constexpr int kWaitMs = 10000;
        for (int waited = 0;; ++waited) {
            if (::flock(fd_, LOCK_EX | LOCK_NB) == 0) return true;
            if (errno == EINTR) continue;
            if (errno != EWOULDBLOCK) return true;  // no locks here
            if (waited == kWaitMs) return false;
            ::usleep(1000);
        }
    }

  private:
    int fd_ = -1;
};

// A temporary file being written: the descriptor written through, and a second one that holds
// the lock marking it as in use until the rename is done.
struct TempFile {
    std::string path;
    int fd = -1, lock = -1;
    ~TempFile() {
        if (fd >= 0) ::close(fd);
        if (lock >= 0) ::close(lock);
    }
};

// Creates a fresh temporary file beside path (folder + prefix + random digits), locked.
bool CreateTempFile(const SplitPath& where, TempFile& temp) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        temp.path = where.folder + TempPrefix(where.name) + RandomSuffix();
        if (int err = InjectedFault(ProfileWriteStep::Create)) {
            errno = err;
        } else {
            temp.fd = ::open(temp.path.c_str(),
                             O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        }
        if (temp.fd >= 0) break;
        if (errno != EEXIST) return false;
    }
    if (temp.fd < 0) return false;
    temp.lock = ::open(temp.path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (temp.lock < 0 || ::flock(temp.lock, LOCK_EX | LOCK_NB) != 0) {
        int err = errno;
        ::unlink(temp.path.c_str());
        return Fail(err);
    }
    return true;
}

bool WriteAll(int fd, std::string_view bytes, off_t offset) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        if (int err = InjectedFault(ProfileWriteStep::Write)) return Fail(err);
        ssize_t n = ::pwrite(fd, bytes.data() + done, bytes.size() - done, offset + off_t(done));
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        done += std::size_t(n);
    }
    return true;
}

// Replaces the file at path with bytes: writes them to a new file in the same folder, syncs it
// and renames it over path. On failure the new file is removed and path is untouched; on
// success the temporary files that earlier, interrupted writes left are removed. `refused` tells
// whether it failed because the folder refused the temporary file.
bool ReplaceFileAtomically(const std::string& path, std::string_view bytes,
                           std::optional<mode_t> mode, bool& refused) {
    const SplitPath where(path);
    TempFile temp;
    if (!CreateTempFile(where, temp)) {
        refused = errno == EACCES || errno == EPERM;
        return false;
    }

    auto abandon = [&](int err) {
        ::unlink(temp.path.c_str());
        return Fail(err);
    };
    if (!WriteAll(temp.fd, bytes, 0)) return abandon(errno);
    if (mode) ::fchmod(temp.fd, *mode);  // keep the old file's permissions; ours if this fails
    if (int err = InjectedFault(ProfileWriteStep::Sync)) return abandon(err);
    if (::fsync(temp.fd) != 0) return abandon(errno);
    if (int err = InjectedFault(ProfileWriteStep::Close)) return abandon(err);
    int closed = ::close(temp.fd);
    temp.fd = -1;
    if (closed != 0) return abandon(errno);
    int renameError = InjectedFault(ProfileWriteStep::Rename);
    if (!renameError && ::rename(temp.path.c_str(), path.c_str()) != 0) renameError = errno;
    if (renameError) {
        // A file mounted over the path (a bind mount) cannot be replaced, only written.
        refused = renameError == EBUSY;
        return abandon(renameError);
    }
    SyncFolder(where.folder.empty() ? "." : where.folder);
    RemoveStaleTempFiles(where.folder, TempPrefix(where.name));
    return true;
}

// Rewrites the open file fd, which holds old, to hold bytes. This is the one write that is not
// atomic: it is used only when the folder refuses the temporary file of a replace but the file
// itself may be written (a folder made read-only by an administrator, a file shared with us),
// where the only other choice would be never to save. A write cut short is undone by writing
// the old bytes back; a crash in the middle can still leave a mixture.
bool RewriteInPlace(int fd, std::string_view old, std::string_view bytes) {
    auto restore = [&](int err) {
        // Best effort: the write has failed already, and this is all that can be done.
        if (WriteAll(fd, old, 0)) {
            [[maybe_unused]] const int truncated = ::ftruncate(fd, off_t(old.size()));
        }
        ::fsync(fd);
        ::close(fd);
        return Fail(err);
    };
    if (!WriteAll(fd, bytes, 0)) return restore(errno);
    if (bytes.size() < old.size() && ::ftruncate(fd, off_t(bytes.size())) != 0)
        return restore(errno);
    if (int err = InjectedFault(ProfileWriteStep::Sync)) return restore(err);
    if (::fsync(fd) != 0) return restore(errno);
    if (int err = InjectedFault(ProfileWriteStep::Close)) return restore(err);
    return ::close(fd) == 0;
}

// Whether the link at path (lstat gave st) can only have been made by us or the folder's owner,
// as the kernel's protected-symlinks rule has it for sticky folders: in a folder that group or
// others may write to, a link planted there would make us write wherever it points.
bool IsTrustedLink(const std::string& path, const struct stat& link) {
    const std::string folder = SplitPath(path).folder;
    struct stat st {};
    if (::stat(folder.empty() ? "." : folder.c_str(), &st) != 0) return false;
    if ((st.st_mode & (S_IWGRP | S_IWOTH)) == 0) return true;
    return (st.st_mode & S_ISVTX) && (link.st_uid == ::geteuid() || link.st_uid == st.st_uid);
}

// Follows the symbolic links at path to the name the chain ends at (which need not exist), as
// the kernel would, giving up after 40 links with ELOOP.
bool ResolveLinks(std::string path, std::string& target) {
    for (int links = 0;; ++links) {
        struct stat st {};
        if (::lstat(path.c_str(), &st) != 0) {
            if (errno != ENOENT) return false;
            break;  // a missing file, or the name a dangling link gives: it will be created
        }
        if (!S_ISLNK(st.st_mode)) break;
        if (links == 40) return Fail(ELOOP);
        if (!IsTrustedLink(path, st)) return Fail(EACCES);
        std::string link(std::size_t(st.st_size) + 1, '\0');
        for (;;) {
            ssize_t n = ::readlink(path.c_str(), link.data(), link.size());
            if (n < 0) return false;
            if (std::size_t(n) < link.size()) {
                link.resize(std::size_t(n));
                break;
            }
            link.resize(link.size() * 2);  // the link changed under us and grew
        }
        if (link.empty()) return Fail(ENOENT);
        path = link.front() == '/' ? link : SplitPath(path).folder + link;
    }
    target = std::move(path);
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

    const std::optional<Line> found = FindKey(text, TrimSpaces(section), TrimSpaces(key)).key;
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
    const ProfileEdit edit{std::string(section), std::string(key), std::string(value)};
    return WritePrivateProfileStrings({&edit, 1}, fileName);
}

bool WritePrivateProfileStrings(std::span<const ProfileEdit> edits, std::string_view fileName) {
    if (HasAny(fileName, std::string_view("\0", 1))) return Fail(EINVAL);
    for (const ProfileEdit& edit : edits) {
        const std::string_view section = TrimSpaces(edit.section), key = TrimSpaces(edit.key);
        if (!ReadsBackAs(section) || HasAny(section, "]") || !ReadsBackAs(key) || key.empty() ||
            HasAny(key, "=") || key.front() == '[' || key.front() == ';' ||
            HasAny(edit.value, kLineBreaksAndNul))
            return Fail(EINVAL);
    }

    std::string path = ProfilePath(fileName);
    if (path.empty()) return Fail(ENOENT);
    if (fileName.find('/') == std::string_view::npos && !MakeFolders(SettingsFolder()))
        return false;
    // A user's link (into a dotfiles folder, say) is written through, so it stays a link.
    if (!ResolveLinks(path, path)) return false;

    FolderLock lock;
    if (!lock.Acquire(SplitPath(path).folder)) return false;
    std::string old;
    mode_t oldMode = 0;
    const bool exists = ReadRegularFile(path, old, oldMode);
    if (!exists && errno != ENOENT) return false;  // a file we cannot read would lose its lines

    std::string text = old;
    for (const ProfileEdit& edit : edits)
        ApplyEdit(text, TrimSpaces(edit.section), TrimSpaces(edit.key), edit.value);
    if (text.size() > std::size_t(kMaxProfileBytes)) return Fail(EFBIG);

    bool refused = false;
    if (!exists) return ReplaceFileAtomically(path, text, std::nullopt, refused);
    // A file we may not write (made read-only by its owner) stays as it is, although the folder
    // would let us replace it. The descriptor also serves a rewrite in place.
    int fd = ::open(path.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return false;
    if (ReplaceFileAtomically(path, text, oldMode, refused)) {
        ::close(fd);
        return true;
    }
    if (refused) return RewriteInPlace(fd, old, text);
    const int err = errno;
    ::close(fd);
    return Fail(err);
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

ProfileFaultHook SetProfileFaultHook(ProfileFaultHook hook) {
    return std::exchange(FaultHook(), std::move(hook));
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
    TIniBatch batch(*this);
    batch.WriteString(section, key, value);
    batch.Commit();
}

void TIniFile::WriteInteger(std::string_view section, std::string_view key, std::int32_t value) {
    TIniBatch batch(*this);
    batch.WriteInteger(section, key, value);
    batch.Commit();
}

void TIniFile::WriteBool(std::string_view section, std::string_view key, bool value) {
    TIniBatch batch(*this);
    batch.WriteBool(section, key, value);
    batch.Commit();
}

void TIniBatch::WriteString(std::string_view section, std::string_view key,
                            std::string_view value) {
    edits_.push_back({std::string(section), std::string(key), std::string(value)});
}

void TIniBatch::WriteInteger(std::string_view section, std::string_view key, std::int32_t value) {
    WriteString(section, key, std::to_string(value));
}

void TIniBatch::WriteBool(std::string_view section, std::string_view key, bool value) {
    WriteString(section, key, value ? "1" : "0");
}

void TIniBatch::Commit() {
    if (edits_.empty()) return;
    std::vector<ProfileEdit> edits = std::move(edits_);
    edits_.clear();
    if (!WritePrivateProfileStrings(edits, fileName_))
        throw EPlatformError("Unable to write to " + BaseName(fileName_));
}

}  // namespace pfm
