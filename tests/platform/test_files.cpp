// The temporary folder and the fixed-name file writer, against planted links, FIFOs and other
// users' files.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "files/Files.h"
#include "support/TempFiles.h"

namespace {

using testfiles::ReadBytes;
using testfiles::WriteBytes;

struct TempDir : testfiles::TempDir {
    TempDir() : testfiles::TempDir("pentix-files") {}
};

using testfiles::ScopedEnv;

TEST(TempFolder, PrivateRuntimeFolderThenTmpdirThenTmp) {
    TempDir dir;
    for (const char* name : {"run", "tmp", "open", "group", "sticky", "theirs"})
        std::filesystem::create_directory(dir / name);
    ::chmod((dir / "run").c_str(), 0700);
    ::chmod((dir / "open").c_str(), 0777);
    ::chmod((dir / "group").c_str(), 0770);
    ::chmod((dir / "sticky").c_str(), 01777);
    const bool root = ::geteuid() == 0;
    if (root) {
        EXPECT_EQ(::chown((dir / "theirs").c_str(), 65534, 65534), 0);
    }
    ::chmod((dir / "theirs").c_str(), 0700);
    using Env = std::optional<std::string>;
    struct Case {
        Env runtime, tmpdir;
        std::string expected;
    };
    std::vector<Case> cases = {
        {dir / "run", dir / "tmp", dir / "run/"},
        {dir / "run/", std::nullopt, dir / "run/"},
        {dir / "missing", dir / "tmp", dir / "tmp/"},
        {"relative", dir / "tmp/", dir / "tmp/"},
        {"", dir / "tmp", dir / "tmp/"},
        {std::nullopt, dir / "tmp", dir / "tmp/"},
        {std::nullopt, std::nullopt, "/tmp/"},
        {std::nullopt, "", "/tmp/"},
        {std::nullopt, "relative", "/tmp/"},
        {std::nullopt, dir / "missing", "/tmp/"},
        // A runtime folder others may write to is passed over; a shared TMPDIR is still the
        // temporary folder (what goes into it is the writer's care).
        {dir / "open", dir / "tmp", dir / "tmp/"},
        {dir / "group", dir / "tmp", dir / "tmp/"},
        {dir / "sticky", dir / "open", dir / "open/"},
    };
    if (root) cases.push_back({dir / "theirs", dir / "tmp", dir / "tmp/"});
    for (const Case& c : cases) {
        ScopedEnv runtime("XDG_RUNTIME_DIR", c.runtime);
        ScopedEnv tmpdir("TMPDIR", c.tmpdir);
        EXPECT_EQ(pfm::TempFolder(), c.expected)
            << c.runtime.value_or("(unset)") << " " << c.tmpdir.value_or("(unset)");
    }
}

// The folder the page goes into: the temporary folder when it is private; in a shared one
// that nobody else can rename entries of, the same folder of ours every run; else a folder of
// ours in the cache folder. Never one whose path someone else could change.
TEST(PrivateTempFolder, OnlyWhereNobodyElseCanRename) {
    TempDir dir;
    const bool root = ::geteuid() == 0;
    const std::string own = "pentix-" + std::to_string(::geteuid());
    auto folder = [&](const std::string& name, mode_t mode, bool theirs = false) {
        std::filesystem::create_directories(dir / name);
        if (theirs) {
            EXPECT_EQ(::chown((dir / name).c_str(), 65534, 65534), 0);
        }
        EXPECT_EQ(::chmod((dir / name).c_str(), mode), 0);
        return dir / name;
    };
    folder("private", 0700);
    folder("sticky", 01777);
    folder("open", 0777);
    folder("group", 0770);
    folder("open2/sub", 0700);
    folder("open2", 0777);
    std::filesystem::create_symlink(dir / "private", dir / "link");
    const std::string cache = dir / "cache/pentix/";
    struct Case {
        std::string tmpdir, expected;
    };
    std::vector<Case> cases = {
        {dir / "private", dir / "private/"},
        {dir / "link", dir / "private/"},  // the link resolved: it could be repointed
        {dir / "sticky", dir / "sticky/" + own + "/"},
        {dir / "open", cache},
        {dir / "group", cache},
        {dir / "open2/sub", cache},  // ours, but its parent lets anyone rename it
    };
    if (root) {
        // Another user's folder: its owner may rename what is in it, sticky or not.
        cases.push_back({folder("theirs-sticky", 01777, true), cache});
        cases.push_back({folder("theirs", 0700, true), cache});
    }
    ScopedEnv runtime("XDG_RUNTIME_DIR", std::nullopt);
    ScopedEnv cacheHome("XDG_CACHE_HOME", dir / "cache");
    for (const Case& c : cases) {
        ScopedEnv tmpdir("TMPDIR", c.tmpdir);
        EXPECT_EQ(pfm::PrivateTempFolder(), c.expected) << c.tmpdir;
    }
    for (const std::string& made : {dir / "sticky/" + own, dir / "cache/pentix"}) {
        struct stat st {};
        ASSERT_EQ(::lstat(made.c_str(), &st), 0) << made;
        EXPECT_TRUE(S_ISDIR(st.st_mode));
        EXPECT_EQ(st.st_mode & 0777, 0700u) << made;
        EXPECT_EQ(st.st_uid, ::geteuid());
    }
    // Every run uses the one folder: none is left behind per run.
    {
        ScopedEnv tmpdir("TMPDIR", dir / "sticky");
        for (int run = 0; run < 3; ++run) pfm::PrivateTempFolder();
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir / "sticky"), {}), 1);
    }
    // The shared folder's name of ours taken by something else, or opened up: the cache folder.
    ScopedEnv tmpdir("TMPDIR", dir / "sticky");
    const std::string ownPath = dir / "sticky/" + own;
    ::chmod(ownPath.c_str(), 0777);
    EXPECT_EQ(pfm::PrivateTempFolder(), cache);
    std::filesystem::remove(ownPath);
    std::filesystem::create_symlink(dir / "private", ownPath);
    EXPECT_EQ(pfm::PrivateTempFolder(), cache);
    std::filesystem::remove(ownPath);
    // A cache folder no better than the rest: nothing.
    ScopedEnv badCache("XDG_CACHE_HOME", dir / "open/cache");
    ScopedEnv openTmp("TMPDIR", dir / "open");
    errno = 0;
    EXPECT_EQ(pfm::PrivateTempFolder(), "");
    EXPECT_NE(errno, 0);
}

TEST(WritePrivateFile, CreatesAndRewritesTheWholeFile) {
    TempDir dir;
    const std::string path = dir / "homepage.htm";
    const std::string first = "<html>\r\n" + std::string(5000, 'x') + "\r\n</html>\r\n";
    ASSERT_TRUE(pfm::WritePrivateFile(dir.Path(), "homepage.htm", first));
    EXPECT_EQ(ReadBytes(path), first);
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 077, 0u) << "readable by others";
    // A second, shorter write leaves only its own bytes; the folder may end in '/'.
    ASSERT_TRUE(pfm::WritePrivateFile(dir.Path() + "/", "homepage.htm", "second\r\n"));
    EXPECT_EQ(ReadBytes(path), "second\r\n");
    ASSERT_TRUE(pfm::WritePrivateFile(dir.Path(), "homepage.htm", std::string("\0a\0", 3)));
    EXPECT_EQ(ReadBytes(path), std::string("\0a\0", 3));
    pfm::FileId id;
    ASSERT_TRUE(pfm::WritePrivateFile(dir.Path(), "homepage.htm", "third", &id));
    EXPECT_TRUE(pfm::IsFileWritten(path, id));
}

TEST(WritePrivateFile, RefusesPlantedLinksAndLeavesTheirTargets) {
    TempDir dir;
    std::filesystem::create_directory(dir / "victim");
    const std::string target = dir / "victim/important";
    WriteBytes(target, "precious");
    std::filesystem::create_symlink(target, dir / "homepage.htm");
    errno = 0;
    EXPECT_FALSE(pfm::WritePrivateFile(dir.Path(), "homepage.htm", "page"));
    EXPECT_EQ(errno, ELOOP);
    EXPECT_EQ(ReadBytes(target), "precious");
    EXPECT_TRUE(std::filesystem::is_symlink(dir / "homepage.htm"));

    // A dangling link must not create its target either.
    std::filesystem::create_symlink(dir / "victim/new", dir / "dangling.htm");
    EXPECT_FALSE(pfm::WritePrivateFile(dir.Path(), "dangling.htm", "page"));
    EXPECT_FALSE(std::filesystem::exists(dir / "victim/new"));

    // A hard link to another of our files is refused too.
    ASSERT_EQ(::link(target.c_str(), (dir / "hard.htm").c_str()), 0);
    EXPECT_FALSE(pfm::WritePrivateFile(dir.Path(), "hard.htm", "page"));
    EXPECT_EQ(ReadBytes(target), "precious");
}

TEST(WritePrivateFile, RefusesFifoWithoutHanging) {
    TempDir dir;
    const std::string fifo = dir / "homepage.htm";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(pfm::WritePrivateFile(dir.Path(), "homepage.htm", "page"));  // no reader
    // With a reader waiting, the open succeeds; the check must still refuse to write.
    int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    EXPECT_FALSE(pfm::WritePrivateFile(dir.Path(), "homepage.htm", "page"));
    char buffer[8];
    EXPECT_LE(::read(reader, buffer, sizeof buffer), 0) << "bytes reached the FIFO";
    ::close(reader);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
    struct stat st {};
    ASSERT_EQ(::lstat(fifo.c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

TEST(WritePrivateFile, RefusesSomeoneElsesFile) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to give a file to another user";
    TempDir dir;
    const std::string path = dir / "homepage.htm";
    WriteBytes(path, "theirs");
    ASSERT_EQ(::chown(path.c_str(), 65534, 65534), 0);
    ::chmod(path.c_str(), 0666);
    EXPECT_FALSE(pfm::WritePrivateFile(dir.Path(), "homepage.htm", "page"));
    EXPECT_EQ(ReadBytes(path), "theirs");
    EXPECT_FALSE(pfm::IsFileWritten(path, {}));
}

TEST(WritePrivateFile, RefusesFoldersAndNamesWithAPath) {
    TempDir dir;
    std::filesystem::create_directory(dir / "homepage.htm");
    EXPECT_FALSE(pfm::WritePrivateFile(dir.Path(), "homepage.htm", "page"));
    WriteBytes(dir / "x", "kept");
    for (const char* name : {"", ".", "..", "sub/x", "../x"}) {
        errno = 0;
        EXPECT_FALSE(pfm::WritePrivateFile(dir.Path(), name, "page")) << name;
        EXPECT_EQ(errno, EINVAL) << name;
    }
    EXPECT_EQ(ReadBytes(dir / "x"), "kept");
    EXPECT_FALSE(pfm::WritePrivateFile(dir / "missing", "homepage.htm", "page"));
}

// Only the very file a write produced counts as written: not a file swapped in under its name,
// not one that gained a second link, not a link, a folder or a FIFO at its path.
TEST(IsFileWritten, OnlyTheFileThatWasWritten) {
    TempDir dir;
    const std::string path = dir / "homepage.htm";
    pfm::FileId id;
    ASSERT_TRUE(pfm::WritePrivateFile(dir.Path(), "homepage.htm", "page", &id));
    EXPECT_TRUE(pfm::IsFileWritten(path, id));

    ASSERT_EQ(::link(path.c_str(), (dir / "second").c_str()), 0);
    EXPECT_FALSE(pfm::IsFileWritten(path, id)) << "a second link";
    std::filesystem::remove(dir / "second");
    EXPECT_TRUE(pfm::IsFileWritten(path, id));

    WriteBytes(dir / "swap", "page");
    std::filesystem::rename(dir / "swap", path);
    EXPECT_FALSE(pfm::IsFileWritten(path, id)) << "a file swapped in";

    ASSERT_TRUE(pfm::WritePrivateFile(dir.Path(), "homepage.htm", "page", &id));
    std::filesystem::rename(path, dir / "moved");
    std::filesystem::create_symlink(dir / "moved", path);
    EXPECT_FALSE(pfm::IsFileWritten(path, id)) << "a link to the file written";
    std::filesystem::remove(path);
    std::filesystem::create_directory(path);
    EXPECT_FALSE(pfm::IsFileWritten(path, id));
    std::filesystem::remove(path);
    ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
    EXPECT_FALSE(pfm::IsFileWritten(path, id));
    EXPECT_FALSE(pfm::IsFileWritten(dir / "missing", id));
    EXPECT_FALSE(pfm::IsFileWritten("", id));
}

}  // namespace
