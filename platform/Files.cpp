#include "Files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace pfm {
namespace {

bool IsFolder(const char* path) {
    struct stat st {};
    return ::stat(path, &st) == 0 && S_ISDIR(st.st_mode);
}

std::string WithTrailingSlash(std::string folder) {
    if (folder.empty() || folder.back() != '/') folder += '/';
    return folder;
}

}  // namespace

std::string TempFolder() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime && runtime[0] == '/' && IsFolder(runtime)) return WithTrailingSlash(runtime);
    // A relative or missing folder would put the page under the working directory and hand the
    // desktop a relative address.
    const char* tmp = std::getenv("TMPDIR");
    if (tmp && tmp[0] == '/' && IsFolder(tmp)) return WithTrailingSlash(tmp);
    return "/tmp/";
}

bool WritePrivateFile(std::string_view folder, std::string_view name, std::string_view bytes) {
    if (name.empty() || name == "." || name == ".." ||
        name.find_first_of(std::string_view("/\0", 2)) != std::string_view::npos ||
        folder.find('\0') != std::string_view::npos) {
        errno = EINVAL;
        return false;
    }
    std::string path = WithTrailingSlash(std::string(folder)) + std::string(name);
    // No O_TRUNC: nothing is changed until the opened file has passed the checks.
    int fd = ::open(path.c_str(),
                    O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    auto fail = [fd](int err) {
        ::close(fd);
        errno = err;
        return false;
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
    return ::close(fd) == 0;
}

bool IsOwnRegularFile(std::string_view path) {
    std::string p(path);
    if (p.find('\0') != std::string::npos) return false;
    struct stat st {};
    return ::lstat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid();
}

}  // namespace pfm
