#include "files/Files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>

namespace pfm {
namespace {

bool IsFolder(const char* path) {
    struct stat st {};
    return ::stat(path, &st) == 0 && S_ISDIR(st.st_mode);
}

// A folder of ours that no one else may write to: nobody else can plant or swap files in it.
bool IsPrivateFolder(const std::string& path, bool followLinks) {
    struct stat st {};
    int result = followLinks ? ::stat(path.c_str(), &st) : ::lstat(path.c_str(), &st);
    return result == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() &&
           (st.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

// The folder's path with every link and "." or ".." resolved: the name handed on must not run
// through a link that someone could point elsewhere afterwards.
bool RealFolder(const std::string& path, std::string& real) {
    char* resolved = ::realpath(path.c_str(), nullptr);
    if (!resolved) return false;
    real = resolved;
    std::free(resolved);
    return IsFolder(real.c_str());
}

// Whether no other user can rename or replace anything on the way to the folder (an absolute
// path without links): every folder from the root down is ours or root's, and one that group or
// others may write to is sticky, so they can rename only their own entries in it.
bool NobodyElseCanRename(const std::string& real) {
    if (real.empty() || real.front() != '/') return false;
    for (std::size_t end = 0;; ++end) {
        end = std::min(real.find('/', end), real.size());
        const std::string folder = real.substr(0, std::max<std::size_t>(end, 1));
        struct stat st {};
        if (::lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
        if (st.st_uid != ::geteuid() && st.st_uid != 0) return false;
        if ((st.st_mode & (S_IWGRP | S_IWOTH)) && !(st.st_mode & S_ISVTX)) return false;
        if (end == real.size()) return true;
    }
}

std::string WithTrailingSlash(std::string folder) {
    if (folder.empty() || folder.back() != '/') folder += '/';
    return folder;
}

bool Fail(int err) {
    errno = err;
    return false;
}

}  // namespace

std::string TempFolder() {
    // A runtime folder that others may write to would let them swap what we write there.
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime && runtime[0] == '/' && IsPrivateFolder(runtime, true))
        return WithTrailingSlash(runtime);
    // A relative or missing folder would put the page under the working directory and hand the
    // desktop a relative address.
    const char* tmp = std::getenv("TMPDIR");
    if (tmp && tmp[0] == '/' && IsFolder(tmp)) return WithTrailingSlash(tmp);
    return "/tmp/";
}

std::string PrivateTempFolder() {
    const std::string temp = TempFolder();
    std::string real;
    if (RealFolder(temp, real) && NobodyElseCanRename(real)) {
        if (IsPrivateFolder(real, false)) return WithTrailingSlash(real);
        // A shared folder such as /tmp: one folder of ours in it, under a name that stays the
        // same from run to run, so runs do not leave a folder each.
        const std::string own = real + "/pentix-" + std::to_string(::geteuid());
        if ((::mkdir(own.c_str(), 0700) == 0 || errno == EEXIST) && IsPrivateFolder(own, false))
            return own + "/";
    }
    // Someone else could rename what we put there (or took the name): a folder of ours in the
    // user's cache folder instead.
    std::string cache;
    if (const char* c = std::getenv("XDG_CACHE_HOME"); c && c[0] == '/')
        cache = c;
    else if (const char* h = std::getenv("HOME"); h && h[0] == '/')
        cache = std::string(h) + "/.cache";
    if (cache.empty()) {
        errno = ENOENT;
        return {};
    }
    if (::mkdir(cache.c_str(), 0700) != 0 && errno != EEXIST) return {};
    const std::string own = WithTrailingSlash(cache) + "pentix";
    if (::mkdir(own.c_str(), 0700) != 0 && errno != EEXIST) return {};
    if (!RealFolder(own, real) || !NobodyElseCanRename(real) || !IsPrivateFolder(real, false)) {
        errno = EPERM;
        return {};
    }
    return real + "/";
}

bool WritePrivateFile(std::string_view folder, std::string_view name, std::string_view bytes,
                      FileId* written) {
    if (name.empty() || name == "." || name == ".." ||
        name.find_first_of(std::string_view("/\0", 2)) != std::string_view::npos ||
        folder.find('\0') != std::string_view::npos)
        return Fail(EINVAL);
    std::string path = WithTrailingSlash(std::string(folder)) + std::string(name);
    // No O_TRUNC: nothing is changed until the opened file has passed the checks.
    int fd = ::open(path.c_str(),
                    O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    auto fail = [fd](int err) {
        ::close(fd);
        return Fail(err);
    };
    struct stat st {};
    if (::fstat(fd, &st) != 0) return fail(errno);
    // A second link could be someone's planted hard link to another file of ours.
    if (!S_ISREG(st.st_mode) || st.st_uid != ::geteuid() || st.st_nlink != 1) return fail(EPERM);
    if (::ftruncate(fd, 0) != 0) return fail(errno);
    std::size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return fail(errno);
        }
        done += std::size_t(n);
    }
    if (::close(fd) != 0) return false;
    if (written) *written = {std::uint64_t(st.st_dev), std::uint64_t(st.st_ino)};
    return true;
}

bool IsFileWritten(std::string_view path, const FileId& written) {
    std::string p(path);
    if (p.find('\0') != std::string::npos) return false;
    struct stat st {};
    return ::lstat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid() &&
           st.st_nlink == 1 && std::uint64_t(st.st_dev) == written.device &&
           std::uint64_t(st.st_ino) == written.inode;
}

}  // namespace pfm
