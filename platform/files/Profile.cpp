#include "files/Profile.h"

#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <random>
#include <utility>
#include <vector>

#include "base/Errors.h"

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

// A descriptor closed when it goes out of scope.
class Fd {
  public:
    Fd() = default;
    explicit Fd(int fd) : fd_(fd) {}
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    ~Fd() { Reset(); }
    int Get() const { return fd_; }
    void Reset(int fd = -1) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = fd;
    }
    int Release() {
        const int fd = fd_;
        fd_ = -1;
        return fd;
    }

  private:
    int fd_ = -1;
};

// Reads the whole open file fd, a regular file of at most kMaxProfileBytes (EFBIG beyond);
// anything but a regular file is refused (EINVAL, EISDIR for a folder). On success `st` holds
// what fstat said of it.
bool ReadOpenFile(int fd, std::string& bytes, struct stat& st) {
    bytes.clear();
    if (::fstat(fd, &st) != 0) return false;
    if (!S_ISREG(st.st_mode)) return Fail(S_ISDIR(st.st_mode) ? EISDIR : EINVAL);
    if (st.st_size > kMaxProfileBytes) return Fail(EFBIG);
    bytes.reserve(std::size_t(st.st_size));
    std::array<char, 65536> buffer;
    for (;;) {
        ssize_t n = ::pread(fd, buffer.data(), buffer.size(), off_t(bytes.size()));
        if (n > 0) {
            bytes.append(buffer.data(), std::size_t(n));
            if (bytes.size() > std::size_t(kMaxProfileBytes)) return Fail(EFBIG);  // it grew
        } else if (n == 0) {
            return true;
        } else if (errno != EINTR) {
            return false;
        }
    }
}

// Reads a whole regular file by its path. Opens without blocking, so a FIFO planted at the path
// cannot hang the reader.
bool ReadRegularFile(const std::string& path, std::string& bytes) {
    const Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    struct stat st {};
    return fd.Get() >= 0 ? ReadOpenFile(fd.Get(), bytes, st) : (bytes.clear(), false);
}

ProfileFaultHook& FaultHook() {
    static ProfileFaultHook hook;
    return hook;
}

ProfileWaitHook& WaitHook() {
    static ProfileWaitHook hook;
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

// The writers' lock file beside name; its suffix is too short to pass for a temporary file's.
std::string LockName(const std::string& name) {
    return TempPrefix(name) + "lock";
}

// Writers hold an exclusive lock on their temporary file until it is renamed, so one without a
// lock was left by a writer that died; those are removed. Only regular files of ours with the
// exact name pattern are touched.
void RemoveStaleTempFiles(int folder, const std::string& prefix) {
    DIR* dir = ::fdopendir(::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!dir) return;
    while (const dirent* entry = ::readdir(dir)) {
        std::string_view name = entry->d_name;
        if (name.size() != prefix.size() + kSuffixLength ||
            name.substr(0, prefix.size()) != prefix ||
            name.substr(prefix.size()).find_first_not_of(kSuffixDigits) != std::string_view::npos)
            continue;
        const Fd fd(::openat(::dirfd(dir), entry->d_name,
                             O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
        if (fd.Get() < 0) continue;
        struct stat st {};
        if (::fstat(fd.Get(), &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid() &&
            ::flock(fd.Get(), LOCK_EX | LOCK_NB) == 0)
            ::unlinkat(::dirfd(dir), entry->d_name, 0);
    }
    ::closedir(dir);
}

// Writers of one file take turns: each holds an exclusive lock on a lock file beside it from its
// read of the file to its rename, so two programs saving different keys never undo each other,
// and no clean-up ever meets another writer's temporary file. The lock file is our own, mode
// 0600, so no other user can open it, let alone hold its lock; the last holder removes it. The
// wait is bounded and calls the wait hook, so a stuck writer of ours cannot hang a close or
// leave the windows unpainted. Where no lock file of ours can be had (a folder that refuses new
// files, another user's file at that name) or the file system has no locks, the file is written
// unlocked rather than not at all.
class WriterLock {
  public:
    WriterLock() = default;
    WriterLock(const WriterLock&) = delete;
    WriterLock& operator=(const WriterLock&) = delete;
    ~WriterLock() { Release(); }

    // False (EWOULDBLOCK) only when another writer held the lock all the time allowed.
    bool Acquire(int folder, const std::string& name) {
        using Clock = std::chrono::steady_clock;
        const auto deadline = Clock::now() + std::chrono::milliseconds(kProfileLockWaitMs);
        const std::string lockName = LockName(name);
        for (;;) {
            Fd fd(::openat(folder, lockName.c_str(),
                           O_RDONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC,
                           0600));
            if (fd.Get() < 0) return true;
            struct stat st {};
            if (::fstat(fd.Get(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid())
                return true;
            if (st.st_mode & 077) ::fchmod(fd.Get(), 0600);
            for (int slice = 1;; ++slice) {
                if (::flock(fd.Get(), LOCK_EX | LOCK_NB) == 0) break;
                if (errno == EINTR) continue;
                if (errno != EWOULDBLOCK) return true;  // no locks here
                if (Clock::now() >= deadline) return Fail(EWOULDBLOCK);
                if (const ProfileWaitHook& hook = WaitHook(); hook && slice % 10 == 0) hook();
                ::usleep(1000);
            }
            // The holder before us may have removed the file: then the lock is on a file that
            // others no longer find, and the one at the name now is the one to lock.
            struct stat now {};
            if (::fstatat(folder, lockName.c_str(), &now, AT_SYMLINK_NOFOLLOW) == 0 &&
                now.st_dev == st.st_dev && now.st_ino == st.st_ino) {
                folder_ = folder;
                name_ = lockName;
                fd_ = fd.Release();
                return true;
            }
        }
    }

    void Release() {
        if (fd_ < 0) return;
        ::unlinkat(folder_, name_.c_str(), 0);  // still locked: nobody else can be using it
        ::close(fd_);
        fd_ = -1;
    }

  private:
    int folder_ = -1, fd_ = -1;
    std::string name_;
};

// A temporary file being written: the descriptor written through, and a duplicate of it that
// holds the lock marking it as in use until the rename is done.
struct TempFile {
    std::string name;
    Fd fd, lock;
};

// Creates a fresh temporary file for name in folder (prefix + random digits), locked, with the
// mode the umask gives a new file.
bool CreateTempFile(int folder, const std::string& name, TempFile& temp) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        temp.name = TempPrefix(name) + RandomSuffix();
        if (int err = InjectedFault(ProfileWriteStep::Create)) {
            errno = err;
        } else {
            temp.fd.Reset(::openat(folder, temp.name.c_str(),
                                   O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
        }
        if (temp.fd.Get() >= 0) break;
        if (errno != EEXIST) return false;
    }
    if (temp.fd.Get() < 0) return false;
    temp.lock.Reset(::fcntl(temp.fd.Get(), F_DUPFD_CLOEXEC, 0));
    if (temp.lock.Get() < 0 || ::flock(temp.lock.Get(), LOCK_EX | LOCK_NB) != 0) {
        int err = errno;
        ::unlinkat(folder, temp.name.c_str(), 0);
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

// Replaces the file name in folder with bytes: writes them to a new file in the same folder,
// syncs it and renames it over name. The new file has the mode the umask gives, narrowed to
// `narrowTo` when that is given (the old file's, when it was ours): another user's file never
// lends its mode. On failure the new file is removed and name is untouched; on success the
// temporary files that earlier, interrupted writes left are removed. `refused` tells whether it
// failed because the folder refused the temporary file.
bool ReplaceFileAtomically(int folder, const std::string& name, std::string_view bytes,
                           std::optional<mode_t> narrowTo, bool& refused) {
    TempFile temp;
    if (!CreateTempFile(folder, name, temp)) {
        refused = errno == EACCES || errno == EPERM;
        return false;
    }

    auto abandon = [&](int err) {
        ::unlinkat(folder, temp.name.c_str(), 0);
        return Fail(err);
    };
    if (!WriteAll(temp.fd.Get(), bytes, 0)) return abandon(errno);
    struct stat st {};
    if (narrowTo && ::fstat(temp.fd.Get(), &st) == 0 && (st.st_mode & 0777 & ~*narrowTo))
        ::fchmod(temp.fd.Get(), st.st_mode & 0777 & *narrowTo);
    if (int err = InjectedFault(ProfileWriteStep::Sync)) return abandon(err);
    if (::fsync(temp.fd.Get()) != 0) return abandon(errno);
    if (int err = InjectedFault(ProfileWriteStep::Close)) return abandon(err);
    if (::close(temp.fd.Release()) != 0) return abandon(errno);
    int renameError = InjectedFault(ProfileWriteStep::Rename);
    if (!renameError && ::renameat(folder, temp.name.c_str(), folder, name.c_str()) != 0)
        renameError = errno;
    if (renameError) {
        // A file mounted over the path (a bind mount) cannot be replaced, only written.
        refused = renameError == EBUSY;
        return abandon(renameError);
    }
    ::fsync(folder);  // best effort: the rename has happened, a failure here loses nothing
    RemoveStaleTempFiles(folder, TempPrefix(name));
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

// Whether gid is our own group and nobody else's: no other user has it as primary group and it
// lists no member but us. Group write on such a folder lets in no one but us.
bool IsOurPrivateGroup(gid_t gid) {
    std::string ourName;
    bool ours = gid == ::getegid();
    if (const passwd* me = ::getpwuid(::geteuid())) {
        ourName = me->pw_name ? me->pw_name : "";
        ours = ours || me->pw_gid == gid;
    }
    if (!ours) return false;
    bool shared = false;
    ::setpwent();
    while (const passwd* user = ::getpwent())
        if (user->pw_uid != ::geteuid() && user->pw_gid == gid) {
            shared = true;
            break;
        }
    ::endpwent();
    if (shared) return false;
    if (const group* g = ::getgrgid(gid); g && g->gr_mem)
        for (char** member = g->gr_mem; *member; ++member)
            if (ourName.empty() || ourName != *member) return false;
    return true;
}

// Whether group members other than us could add or rename entries in the folder st describes.
bool GroupMayWrite(const struct stat& st) {
    return (st.st_mode & S_IWGRP) && !IsOurPrivateGroup(st.st_gid);
}

// Whether nobody but us and root can rename or replace the folder's entries that are ours: it is
// ours or root's, and no one else may write to it, or it is sticky (others then rename only
// their own entries).
bool IsSafeFolder(const struct stat& st) {
    if (!S_ISDIR(st.st_mode) || (st.st_uid != ::geteuid() && st.st_uid != 0)) return false;
    return (st.st_mode & S_ISVTX) || (!(st.st_mode & S_IWOTH) && !GroupMayWrite(st));
}

// Whether the link (lstat gave `link`) in the folder (`folder`) can only have been made by us or
// root or the folder's owner: the folder is safe, and where others may add entries to it (it is
// sticky) the link is ours or the folder owner's, as the kernel's protected-symlinks rule has it.
bool IsTrustedLinkIn(const struct stat& folder, const struct stat& link) {
    if (!IsSafeFolder(folder)) return false;
    const bool othersMayAdd = (folder.st_mode & S_IWOTH) || GroupMayWrite(folder);
    return !othersMayAdd || link.st_uid == ::geteuid() || link.st_uid == folder.st_uid;
}

// The text of the link `name` in folder.
bool ReadLinkAt(int folder, const char* name, std::string& text) {
    text.assign(256, '\0');
    for (;;) {
        ssize_t n = ::readlinkat(folder, name, text.data(), text.size());
        if (n < 0) return false;
        if (std::size_t(n) < text.size()) {
            text.resize(std::size_t(n));
            return true;
        }
        text.resize(text.size() * 2);
    }
}

constexpr int kMaxLinks = 40;  // as the kernel follows at most

// Whether nobody but us and root can change where a lookup of the folder leads: every folder it
// passes through, from the root down to the folder itself, is safe (IsSafeFolder), and every link
// on the way is trusted in its folder. Links are followed as the kernel follows them; `links`
// counts them, ELOOP past kMaxLinks. EACCES for a folder or link that others could change.
bool NobodyElseCanRedirect(const std::string& folder, int& links) {
    std::string start = folder.empty() ? "." : folder;
    if (start.front() != '/') {
        char* cwd = ::getcwd(nullptr, 0);
        if (!cwd) return false;
        start = std::string(cwd) + "/" + start;
        std::free(cwd);
    }
    std::vector<std::string> todo;  // the names still to look up, the next one last
    auto push = [&todo](std::string_view path) {
        std::vector<std::string> names;
        for (std::size_t pos = 0; pos <= path.size();) {
            std::size_t slash = std::min(path.find('/', pos), path.size());
            if (slash > pos) names.emplace_back(path.substr(pos, slash - pos));
            pos = slash + 1;
        }
        todo.insert(todo.end(), names.rbegin(), names.rend());
    };
    push(start);
    std::string here = "/";
    struct stat st {};
    if (::lstat("/", &st) != 0) return false;
    if (!IsSafeFolder(st)) return Fail(EACCES);
    while (!todo.empty()) {
        const std::string name = std::move(todo.back());
        todo.pop_back();
        if (name == ".") continue;
        if (name == "..") {
            here.erase(here.rfind('/') == 0 ? 1 : here.rfind('/'));
            if (::lstat(here.c_str(), &st) != 0) return false;
            continue;
        }
        const std::string next = (here == "/" ? "" : here) + "/" + name;
        struct stat entry {};
        if (::lstat(next.c_str(), &entry) != 0) return false;
        if (S_ISLNK(entry.st_mode)) {
            if (++links > kMaxLinks) return Fail(ELOOP);
            if (!IsTrustedLinkIn(st, entry)) return Fail(EACCES);
            std::string to;
            if (!ReadLinkAt(AT_FDCWD, next.c_str(), to)) return false;
            if (to.empty()) return Fail(ENOENT);
            push(to);
            if (to.front() == '/') {
                here = "/";
                if (::lstat("/", &st) != 0) return false;
            }
            continue;
        }
        if (!S_ISDIR(entry.st_mode)) return Fail(ENOTDIR);
        if (!IsSafeFolder(entry)) return Fail(EACCES);
        here = next;
        st = entry;
    }
    return true;
}

// Where a write goes: the folder, opened once and used for every step after, and the name in it.
struct WriteTarget {
    std::string folder, name;  // folder with its trailing '/', or empty
    Fd dir;
};

// Opens the folder of the file at path and finds the name the write goes to. A symbolic link at
// path (or a chain of them) is followed, so the user's link stays a link, but only where nobody
// else could have planted or redirected it: the link's folder and every folder on the way to it
// and to its target must be safe from others (NobodyElseCanRedirect), and the link trusted in its
// folder; else EACCES. `links` counts the links followed, ELOOP past kMaxLinks. The name found
// need not exist (a missing file, or the name a dangling link gives).
bool OpenWriteTarget(std::string path, WriteTarget& target, int& links) {
    for (;;) {
        SplitPath where(path);
        if (where.name.empty()) return Fail(EISDIR);
        target.folder = std::move(where.folder);
        target.name = std::move(where.name);
        const std::string folderPath = target.folder.empty() ? "." : target.folder;
        target.dir.Reset(::open(folderPath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (target.dir.Get() < 0) return false;
        struct stat link {};
        if (::fstatat(target.dir.Get(), target.name.c_str(), &link, AT_SYMLINK_NOFOLLOW) != 0)
            return errno == ENOENT;
        if (!S_ISLNK(link.st_mode)) return true;
        if (++links > kMaxLinks) return Fail(ELOOP);
        // The folder opened must be the one checked, and the link trusted in it.
        struct stat opened {
        }, checked{};
        if (!NobodyElseCanRedirect(target.folder, links)) return false;
        if (::fstat(target.dir.Get(), &opened) != 0 || ::stat(folderPath.c_str(), &checked) != 0)
            return false;
        if (opened.st_dev != checked.st_dev || opened.st_ino != checked.st_ino ||
            !IsTrustedLinkIn(opened, link))
            return Fail(EACCES);
        std::string to;
        if (!ReadLinkAt(target.dir.Get(), target.name.c_str(), to)) return false;
        if (to.empty()) return Fail(ENOENT);
        path = to.front() == '/' ? to : target.folder + to;
        if (!NobodyElseCanRedirect(SplitPath(path).folder, links)) return false;
    }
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
    if (path.empty() || fileName.find('\0') != std::string_view::npos ||
        !ReadRegularFile(path, text))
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
    // A user's link (into a dotfiles folder, say) is written through, so it stays a link. What
    // is decided is decided on what was opened: the folder once, the file in it without
    // following a link, so nothing swapped in between is followed.
    WriteTarget target;
    int links = 0;
    if (!OpenWriteTarget(path, target, links)) return false;
    for (;;) {
        WriterLock lock;
        if (!lock.Acquire(target.dir.Get(), target.name)) return false;
        // Opened for writing too: a file we may not write (made read-only by its owner) stays as
        // it is, although the folder would let us replace it; the descriptor also serves a
        // rewrite in place.
        Fd fd(::openat(target.dir.Get(), target.name.c_str(),
                       O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
        if (fd.Get() < 0 && errno == ELOOP) {
            // A link appeared since the name was found: decide on it afresh.
            lock.Release();
            if (++links > kMaxLinks) return Fail(ELOOP);
            if (!OpenWriteTarget(target.folder + target.name, target, links)) return false;
            continue;
        }
        if (fd.Get() < 0 && errno != ENOENT) return false;
        std::string old;
        struct stat oldStat {};
        // A file we cannot read would lose its lines.
        if (fd.Get() >= 0 && !ReadOpenFile(fd.Get(), old, oldStat)) return false;

        std::string text = old;
        for (const ProfileEdit& edit : edits)
            ApplyEdit(text, TrimSpaces(edit.section), TrimSpaces(edit.key), edit.value);
        if (text.size() > std::size_t(kMaxProfileBytes)) return Fail(EFBIG);

        bool refused = false;
        const int dir = target.dir.Get();
        if (fd.Get() < 0)
            return ReplaceFileAtomically(dir, target.name, text, std::nullopt, refused);
        std::optional<mode_t> narrowTo;
        if (oldStat.st_uid == ::geteuid()) narrowTo = oldStat.st_mode & 0777;
        if (ReplaceFileAtomically(dir, target.name, text, narrowTo, refused)) return true;
        if (!refused) return false;
        if (!RewriteInPlace(fd.Release(), old, text)) return false;
        RemoveStaleTempFiles(dir, TempPrefix(target.name));
        return true;
    }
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

void SetProfileWaitHook(ProfileWaitHook hook) {
    WaitHook() = std::move(hook);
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
