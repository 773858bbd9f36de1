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

#include "Files.h"
#include "TempFiles.h"

namespace {

using testfiles::ReadBytes;
using testfiles::WriteBytes;

struct TempDir : testfiles::TempDir {
    TempDir() : testfiles::TempDir("pentix-files") {}
};

using testfiles::ScopedEnv;

TEST(TempFolder, RuntimeFolderThenTmpdirThenTmp) {
    TempDir dir;
    std::filesystem::create_directory(dir / "run");
    std::filesystem::create_directory(dir / "tmp");
    using Env = std::optional<std::string>;
    struct Case {
        Env runtime, tmpdir;
        std::string expected;
    };
    const std::vector<Case> cases = {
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
    };
    for (const Case& c : cases) {
        ScopedEnv runtime("XDG_RUNTIME_DIR", c.runtime);
        ScopedEnv tmpdir("TMPDIR", c.tmpdir);
        EXPECT_EQ(pfm::TempFolder(), c.expected)
            << c.runtime.value_or("(unset)") << " " << c.tmpdir.value_or("(unset)");
    }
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
    EXPECT_TRUE(pfm::IsOwnRegularFile(path));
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
    EXPECT_FALSE(pfm::IsOwnRegularFile(path));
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

TEST(IsOwnRegularFile, OnlyOurOwnPlainFiles) {
    TempDir dir;
    WriteBytes(dir / "plain", "x");
    std::filesystem::create_symlink(dir / "plain", dir / "link");
    std::filesystem::create_directory(dir / "folder");
    ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
    EXPECT_TRUE(pfm::IsOwnRegularFile(dir / "plain"));
    EXPECT_FALSE(pfm::IsOwnRegularFile(dir / "link"));
    EXPECT_FALSE(pfm::IsOwnRegularFile(dir / "folder"));
    EXPECT_FALSE(pfm::IsOwnRegularFile(dir / "fifo"));
    EXPECT_FALSE(pfm::IsOwnRegularFile(dir / "missing"));
    EXPECT_FALSE(pfm::IsOwnRegularFile(""));
}

}  // namespace
