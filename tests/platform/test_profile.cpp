// The private-profile reader and writer against real files: the reading rules, the integer
// syntax, byte-exact edits, atomic replacement under injected and real faults, and a seeded
// round of hostile files.
#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "base/Errors.h"
#include "files/Profile.h"
#include "support/TempFiles.h"

using namespace std::string_literals;
using pfm::GetPrivateProfileString;
using pfm::WritePrivateProfileString;

namespace {

using testfiles::ReadBytes;
using testfiles::WriteBytes;

struct TempDir : testfiles::TempDir {
    TempDir() : testfiles::TempDir("pentix-profile") {}
};

// Collects the bare names in a set, so that comparisons do not depend on the order the folder is
// read in. Names that start with a dot are included, which is how the tests notice a temporary or
// lock file left behind.
std::set<std::string> Listing(const std::string& folder) {
    std::set<std::string> names;
    for (auto& entry : std::filesystem::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

using testfiles::ScopedEnv;

using pfm::ScopedProfileFaultHook;

// Stands for "not found" in the tables. None of their files hold this text as a value, so a
// missing key can be told from a key whose value is empty.
const std::string kDefault = "<default>";

// Makes control and non-ASCII bytes visible, in failure messages and in comparisons of whole
// files. The number after \x is decimal: the byte 0xEF comes out as \x239.
std::string Escaped(const std::string& s) {
    std::string out;
    // Unsigned, so that bytes from 128 up print as positive numbers; as a signed char 0xFF would
    // be -1.
    for (unsigned char c : s) {
        if (c == '\n')
            out += "\\n";
        else if (c == '\r')
            out += "\\r";
        else if (c == '\t')
            out += "\\t";
        else if (c < 32 || c >= 127)
            out += "\\x" + std::to_string(c);
        else
            out += char(c);
    }
    return out;
}

// --- Reading ---------------------------------------------------------------------------------

struct ReadCase {
    const char* what;
    // A std::string and not a char pointer, because some cases hold NUL bytes. Those literals
    // carry the s suffix, without which the text would stop at its first NUL.
    std::string file;
    std::string section;
    std::string key;
    std::string expected;  // kDefault when the key is not found
};

// The table fixes the reading rules. Names are compared without case and without the blanks around
// them, one matching pair of outer quotes is taken off a value, and the search stays in the first
// section of the name. With [General] A=1, [Other] K=9, [General] K=2, asking General for K
// therefore gives the default, although a later General has the key.
TEST(ProfileRead, FindsValuesAsTheWindowsRoutinesDo) {
    const std::vector<ReadCase> cases = {
        {"plain", "[General]\nOpponentSkill=3\n", "General", "OpponentSkill", "3"},
        {"CR LF endings", "[General]\r\nOpponentSkill=3\r\n", "General", "OpponentSkill", "3"},
        {"no final line end", "[General]\nOpponentSkill=3", "General", "OpponentSkill", "3"},
        {"names in any case", "[gEnErAl]\nopponentSKILL=3\n", "General", "OPPONENTSKILL", "3"},
        {"blanks around names and value", "  [ \tGeneral\v ]  \n \t OpponentSkill \t= \t 3 \t\n",
         "General", "OpponentSkill", "3"},
        {"spaces around the names asked for", "[General]\nOpponentSkill=3\n", "  General ",
         " OpponentSkill  ", "3"},
        {"a tab asked for is part of the name", "[General]\nOpponentSkill=3\n", "General",
         "\tOpponentSkill", kDefault},
        {"blanks inside the value kept", "[General]\nK= a  b \n", "General", "K", "a  b"},
        {"double quotes removed", "[General]\nK=\" 3 \"\n", "General", "K", " 3 "},
        {"single quotes removed", "[General]\nK='x'\n", "General", "K", "x"},
        {"only the outer quotes", "[General]\nK=\"'x'\"\n", "General", "K", "'x'"},
        {"mismatched quotes kept", "[General]\nK=\"x'\n", "General", "K", "\"x'"},
        {"a lone quote kept", "[General]\nK=\"\n", "General", "K", "\""},
        {"empty value", "[General]\nK=\n", "General", "K", ""},
        {"'=' inside the value", "[General]\nK=a=b\n", "General", "K", "a=b"},
        {"';' inside the value", "[General]\nK=3;x\n", "General", "K", "3;x"},
        {"a line without '=' is no key", "[General]\nK\n", "General", "K", kDefault},
        {"comment", "[General]\n;K=3\n", "General", "K", kDefault},
        {"indented comment", "[General]\n \t;K=3\n", "General", "K", kDefault},
        {"a comment asked for is never found", "[General]\n;K=3\n", "General", ";K", kDefault},
        {"keys before any section belong to none", "K=3\n[General]\n", "General", "K", kDefault},
        {"... not even to the empty name", "K=3\n[General]\n", "", "K", kDefault},
        {"the empty section name", "[]\nK=1\n", "", "K", "1"},
        {"text after ']' ignored", "[General]K=3\n", "General", "K", kDefault},
        {"junk after ']'", "[General] junk\nK=3\n", "General", "K", "3"},
        {"missing ']'", "[General\nK=3\n", "General", "K", "3"},
        {"name ends at the first ']'", "[Gen]eral]\nK=3\n", "Gen", "K", "3"},
        {"... so the whole is not found", "[Gen]eral]\nK=3\n", "Gen]eral", "K", kDefault},
        {"another section", "[Other]\nK=3\n", "General", "K", kDefault},
        {"the section ends at the next", "[General]\n[Other]\nK=3\n", "General", "K", kDefault},
        {"duplicate keys: the first", "[General]\nK=1\nK=2\n", "General", "K", "1"},
        {"duplicate keys in any case", "[General]\nk=1\nK=2\n", "General", "K", "1"},
        {"duplicate sections: only the first", "[General]\nA=1\n[Other]\nK=9\n[General]\nK=2\n",
         "General", "K", kDefault},
        {"duplicate sections: the first's key", "[General]\nK=1\n[General]\nK=2\n", "General", "K",
         "1"},
        {"a NUL ends the value", "[General]\nK=3\0abc\n"s, "General", "K", "3"},
        {"a NUL ends the name", "[General]\nK\0junk=5\n"s, "General", "K", "5"},
        {"a NUL ends the section name", "[General\0x]\nK=5\n"s, "General", "K", "5"},
        {"UTF-8 byte-order mark", "\xEF\xBB\xBF[General]\nK=1\n", "General", "K", "1"},
        {"a CR alone is a blank", "[General]\nK=3\r\r\n", "General", "K", "3"},
        {"binary bytes in a value", "[General]\nK=\x01\xFF\x7F\n", "General", "K", "\x01\xFF\x7F"},
        {"empty file", "", "General", "K", kDefault},
    };
    TempDir dir;
    const std::string path = dir / "t.ini";
    for (const ReadCase& c : cases) {
        // One path serves every case and its contents are replaced each time, so a reader that
        // kept the text of an earlier call would fail here.
        WriteBytes(path, c.file);
        EXPECT_EQ(GetPrivateProfileString(c.section, c.key, kDefault, path), c.expected)
            << c.what << ": " << Escaped(c.file);
        // Reading must not normalize anything: line ends, quotes, NULs and the byte-order mark
        // stay in the file as they were.
        EXPECT_EQ(ReadBytes(path), c.file) << c.what;
    }
}

TEST(ProfileRead, MissingFileSectionOrKeyGivesTheDefaultAndCreatesNothing) {
    TempDir dir;
    // The bare name used below is looked up in this folder. It lies inside the scratch folder, so
    // the listing further down would show a folder or file that reading had made.
    ScopedEnv config("XDG_CONFIG_HOME", dir / "config");  // does not exist
    pfm::TIniFile ini("pentix.ini");
    EXPECT_EQ(ini.ReadInteger("General", "OpponentSkill", 1), 1);
    EXPECT_TRUE(ini.ReadBool("General", "YourFirstMove", true));
    EXPECT_FALSE(ini.ReadBool("General", "YourFirstMove", false));
    EXPECT_EQ(ini.ReadString("General", "Name", "x"), "x");
    EXPECT_TRUE(Listing(dir.Path()).empty()) << "reading created something";

    std::filesystem::create_directory(dir / "config");
    // The same ini object is used again after the file appears, so a TIniFile must look at the
    // disk on each read and not remember that there was nothing. OpponentSkill stands only in
    // Other, which makes it a missing key of General.
    WriteBytes(dir / "config/pentix.ini", "[Other]\nOpponentSkill=4\n[General]\nX=1\n");
    EXPECT_EQ(ini.ReadInteger("General", "OpponentSkill", 1), 1) << "missing key";
    EXPECT_EQ(ini.ReadInteger("Missing", "X", 7), 7) << "missing section";
    EXPECT_EQ(ini.ReadInteger("General", "X", 7), 1);
}

// The size counts the place of a closing NUL, as in the Windows routine. Without a size argument a
// value keeps up to 1023 bytes, and an explicit size of 5 keeps 4. Sizes 1 and 0 both leave room
// for nothing and must give an empty string without failing.
TEST(ProfileRead, ValueKeepsAtMostTheBufferLessOne) {
    TempDir dir;
    const std::string path = dir / "t.ini";
    // The lengths sit on both sides of the limit: 1023 comes back whole, while 1024 loses its last
    // byte. The largest ones are far longer than the buffer.
    for (std::size_t length : {0u, 1u, 1022u, 1023u, 1024u, 1025u, 5000u, 200000u}) {
        std::string value;
        // The running alphabet makes a shifted or repeated piece of the value show up, which a
        // string of one letter would hide.
        for (std::size_t i = 0; i < length; ++i) value += char('a' + i % 26);
        WriteBytes(path, "[General]\nK=" + value + "\nAfter=ok\n");
        std::string read = GetPrivateProfileString("General", "K", "", path);
        EXPECT_EQ(read, value.substr(0, 1023)) << "length " << length;
        // A value that was cut off must still be skipped up to its line end, or the key on the
        // next line would not be found.
        EXPECT_EQ(GetPrivateProfileString("General", "After", "", path), "ok") << length;
    }
    WriteBytes(path, "[General]\nK=abcdef\n");
    EXPECT_EQ(GetPrivateProfileString("General", "K", "", path, 5), "abcd");
    EXPECT_EQ(GetPrivateProfileString("General", "K", "", path, 1), "");
    EXPECT_EQ(GetPrivateProfileString("General", "K", "", path, 0), "");
    // The default goes through the same buffer, without its trailing spaces.
    EXPECT_EQ(GetPrivateProfileString("General", "No", "xyz  ", path, 3), "xy");
    EXPECT_EQ(GetPrivateProfileString("General", "No", " xyz  ", path), " xyz");
}

// The limit is 16 MiB, 16777216 bytes, and is itself allowed. One byte more makes the file read as
// empty, and a write has to fail, since treating the file as empty there would throw its contents
// away.
TEST(ProfileRead, HugeFileReadsAsEmptyAndIsNotReplaced) {
    TempDir dir;
    const std::string path = dir / "huge.ini";
    WriteBytes(path, "[General]\nK=1\n");
    // Growing a file with truncate fills it with zero bytes, so K=1 still stands at the front and
    // only the size can be the reason it is not found.
    ASSERT_EQ(::truncate(path.c_str(), (16 << 20) + 1), 0);  // sparse: costs no disk
    EXPECT_EQ(GetPrivateProfileString("General", "K", "d", path), "d");
    // Cleared first, so that the EFBIG checked below comes from this call and not from an earlier
    // one.
    errno = 0;
    EXPECT_FALSE(WritePrivateProfileString("General", "K", "2", path));
    EXPECT_EQ(errno, EFBIG);
    EXPECT_EQ(std::filesystem::file_size(path), (16u << 20) + 1);
    // Cut back to exactly the limit, the same file gives its key again.
    ASSERT_EQ(::truncate(path.c_str(), 16 << 20), 0);
    EXPECT_EQ(GetPrivateProfileString("General", "K", "d", path), "1");
}

// Opening a FIFO for reading normally waits until someone opens it for writing. Nobody does so
// here, so a reader that used a plain open would hang this test and not merely fail it.
TEST(ProfileRead, NonRegularFilesReadAsEmptyWithoutBlocking) {
    TempDir dir;
    const std::string fifo = dir / "fifo.ini";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_EQ(GetPrivateProfileString("General", "K", "d", fifo), "d");
    std::filesystem::create_directory(dir / "folder.ini");
    EXPECT_EQ(GetPrivateProfileString("General", "K", "d", dir / "folder.ini"), "d");
    // Writing must not replace them either.
    EXPECT_FALSE(WritePrivateProfileString("General", "K", "1", fifo));
    EXPECT_FALSE(WritePrivateProfileString("General", "K", "1", dir / "folder.ini"));
    struct stat st {};
    // lstat looks at the name itself. A write that renamed a new file over the FIFO would leave a
    // regular file here.
    ASSERT_EQ(::lstat(fifo.c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

// --- Integers --------------------------------------------------------------------------------

TEST(ProfileInteger, SyntaxOfTheClassLibrary) {
    // The result for text that is no integer. The accepted form is leading blanks, one optional
    // sign, then decimal digits, or hex digits after $ or 0x; a blank or other character after the
    // digits spoils it. Decimal must fit an int, so 2147483648 is refused. Hex may fill all 32
    // bits and wraps to the signed value: $FFFFFFFF is -1 and $80000000 is INT_MIN, while
    // $100000000 needs a 33rd bit and is refused.
    const std::optional<int> no;
    const std::vector<std::pair<std::string, std::optional<int>>> cases = {
        {"3", 3},
        {"0", 0},
        {"007", 7},
        {"-7", -7},
        {"+5", 5},
        {"  +5", 5},
        {"\t-5", -5},
        {"0x3", 3},
        {"0X1f", 31},
        {"$1F", 31},
        {"$ff", 255},
        {"-$10", -16},
        {"+0x10", 16},
        {"$FFFFFFFF", -1},
        {"$80000000", INT_MIN},
        {"$0000000001", 1},
        {"2147483647", INT_MAX},
        {"-2147483648", INT_MIN},
        {"2147483648", no},
        {"-2147483649", no},
        {"$100000000", no},
        {"99999999999999999999999", no},
        {"", no},
        {" ", no},
        {"abc", no},
        {"3abc", no},
        {"3 ", no},
        {"1 2", no},
        {"3.0", no},
        {"$", no},
        {"0x", no},
        {"-", no},
        {"+", no},
        {"--3", no},
        {"+-3", no},
        {"0x-3", no},
        {"$$1", no},
        {"x3", no},
        {"0xG", no},
        {"$1g", no},
        {"3\n", no},
        {"\xD9\xA3", no},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(pfm::ParseProfileInteger(text), expected) << '"' << Escaped(text) << '"';
}

// Here the reader's trimming comes before the integer syntax. The quotes in "  +5" protect the
// blanks from trimming, the parser then skips them, and the result is 5. In "3 " they protect a
// trailing blank, which the parser does not accept, so the default 77 comes back.
TEST(ProfileInteger, ReadIntegerAndReadBoolThroughTheFile) {
    TempDir dir;
    const std::string path = dir / "t.ini";
    pfm::TIniFile ini(path);
    // value as written in the file -> ReadInteger with default 77
    const std::vector<std::pair<std::string, int>> cases = {
        {"0x3", 3}, {"$1F", 31},  {"-7", -7},     {"  +5", 5},  {"\"  +5\"", 5}, {"abc", 77},
        {"", 77},   {"3abc", 77}, {"\"3 \"", 77}, {"'12'", 12}, {"1 2", 77},     {"0", 0},
    };
    for (const auto& [value, expected] : cases) {
        WriteBytes(path, "[General]\nOpponentSkill=" + value + "\n");
        EXPECT_EQ(ini.ReadInteger("General", "OpponentSkill", 77), expected) << value;
    }
    // A bool is read as an integer: any number other than 0 is true, so -1 and 2 count as true.
    // Text that is no integer gives the default, which is why "abc" appears with both defaults.
    const std::vector<std::tuple<std::string, bool, bool>> bools = {
        // value, default, expected
        {"1", false, true},   {"0", true, false},  {"2", false, true},    {"-1", false, true},
        {"0x0", true, false}, {"abc", true, true}, {"abc", false, false}, {"", true, true},
    };
    for (const auto& [value, def, expected] : bools) {
        WriteBytes(path, "[General]\nYourFirstMove=" + value + "\n");
        EXPECT_EQ(ini.ReadBool("General", "YourFirstMove", def), expected) << value << def;
    }
}

// --- Writing ---------------------------------------------------------------------------------

struct WriteCase {
    const char* what;
    // Kept apart from an empty string, because a write must cope both with a missing file and with
    // one of no bytes.
    std::optional<std::string> before;  // nullopt: no file
    std::string section, key, value;
    // The complete file expected, so that a change to a line the edit did not concern fails the
    // case too.
    std::string after;
};

// A replaced line keeps its own line end and the file's spelling of the key, but loses the blanks
// around the name and the '='. So "OpponentSkill = 3 \r\n" becomes "OpponentSkill=1\r\n" even
// among LF lines. A new key goes after the section's last line that is not blank, so that the
// blank line before the next section stays where it was. A new section is set off by one blank
// line, which is not added when the file already ends with one.
TEST(ProfileWrite, ChangesOnlyTheKeysLineByteForByte) {
    const std::vector<WriteCase> cases = {
        {"no file", std::nullopt, "General", "OpponentSkill", "1", "[General]\nOpponentSkill=1\n"},
        {"empty file", "", "General", "OpponentSkill", "1", "[General]\nOpponentSkill=1\n"},
        {"names written without spaces around", std::nullopt, " General ", "  OpponentSkill ", " 1",
         "[General]\nOpponentSkill= 1\n"},
        {"key replaced, all else kept",
         "; settings\n[General]\nOpponentSkill=3\nYourFirstMove=0\n\n[Other]\n X = y \n", "General",
         "OpponentSkill", "1",
         "; settings\n[General]\nOpponentSkill=1\nYourFirstMove=0\n\n[Other]\n X = y \n"},
        {"its CR LF kept among LF lines", "[General]\nOpponentSkill = 3 \r\nYourFirstMove=0\n",
         "General", "OpponentSkill", "1", "[General]\nOpponentSkill=1\r\nYourFirstMove=0\n"},
        {"the file's spelling of the key kept", "[general]\n  opponentskill=3\n", "General",
         "OpponentSkill", "1", "[general]\nopponentskill=1\n"},
        {"last line without an ending stays so", "[General]\nOpponentSkill=3", "General",
         "OpponentSkill", "1", "[General]\nOpponentSkill=1"},
        {"first of duplicate keys", "[General]\nOpponentSkill=3\nOpponentSkill=4\n", "General",
         "OpponentSkill", "1", "[General]\nOpponentSkill=1\nOpponentSkill=4\n"},
        {"new key after the section's last line",
         "[General]\nYourFirstMove=0\n; end\n\n[Other]\nA=1\n", "General", "OpponentSkill", "1",
         "[General]\nYourFirstMove=0\n; end\nOpponentSkill=1\n\n[Other]\nA=1\n"},
        {"new key in a section that ends the file unterminated", "[General]\nYourFirstMove=0",
         "General", "OpponentSkill", "1", "[General]\nYourFirstMove=0\nOpponentSkill=1\n"},
        {"new key under a bare header", "[General]\n", "General", "OpponentSkill", "1",
         "[General]\nOpponentSkill=1\n"},
        {"new key in CR LF file", "[General]\r\nA=1\r\n", "General", "OpponentSkill", "1",
         "[General]\r\nA=1\r\nOpponentSkill=1\r\n"},
        {"a comment of the key's name is no key", "[General]\n;OpponentSkill=3\n", "General",
         "OpponentSkill", "1", "[General]\n;OpponentSkill=3\nOpponentSkill=1\n"},
        {"new key into the first of duplicate sections",
         "[General]\nA=1\n[General]\nOpponentSkill=3\n", "General", "OpponentSkill", "1",
         "[General]\nA=1\nOpponentSkill=1\n[General]\nOpponentSkill=3\n"},
        {"new section at the end", "[Other]\nA=1\n", "General", "OpponentSkill", "1",
         "[Other]\nA=1\n\n[General]\nOpponentSkill=1\n"},
        {"new section in CR LF file", "[Other]\r\nA=1\r\n", "General", "OpponentSkill", "1",
         "[Other]\r\nA=1\r\n\r\n[General]\r\nOpponentSkill=1\r\n"},
        {"new section after an unterminated line", "[Other]\nA=1", "General", "OpponentSkill", "1",
         "[Other]\nA=1\n\n[General]\nOpponentSkill=1\n"},
        {"new section after a blank last line", "[Other]\nA=1\n\n", "General", "OpponentSkill", "1",
         "[Other]\nA=1\n\n[General]\nOpponentSkill=1\n"},
        {"byte-order mark kept", "\xEF\xBB\xBF[General]\nOpponentSkill=3\n", "General",
         "OpponentSkill", "1", "\xEF\xBB\xBF[General]\nOpponentSkill=1\n"},
        {"binary lines elsewhere kept", "[Other]\nA=\0\x01\xFF\r\n[General]\nOpponentSkill=3\n"s,
         "General", "OpponentSkill", "1", "[Other]\nA=\0\x01\xFF\r\n[General]\nOpponentSkill=1\n"s},
        {"empty value", "[General]\nOpponentSkill=3\n", "General", "OpponentSkill", "",
         "[General]\nOpponentSkill=\n"},
    };
    TempDir dir;
    const std::string path = dir / "t.ini";
    for (const WriteCase& c : cases) {
        // The file of the case before must be gone, or the cases without a file would start from
        // its result.
        std::filesystem::remove(path);
        if (c.before) WriteBytes(path, *c.before);
        ASSERT_TRUE(WritePrivateProfileString(c.section, c.key, c.value, path)) << c.what;
        // Both sides are escaped so that a wrong CR, NUL or byte-order mark can be seen in the
        // failure message.
        EXPECT_EQ(Escaped(ReadBytes(path)), Escaped(c.after)) << c.what;
        // The value " 1" is stored as "OpponentSkill= 1", but the reader drops the blank after '='
        // and gives "1". The expected text is trimmed in the same way.
        std::string readBack = c.value;  // values read back without blanks around them
        while (!readBack.empty() && readBack.front() == ' ') readBack.erase(0, 1);
        EXPECT_EQ(GetPrivateProfileString(c.section, c.key, kDefault, path), readBack)
            << c.what << ": does not read back";
        // Neither a temporary file nor a lock file may remain after a write that succeeded.
        EXPECT_EQ(Listing(dir.Path()), std::set<std::string>{"t.ini"}) << c.what;
    }
}

// A batch gives the bytes that writing its keys one by one gives, in one replace of the file;
// one edit that cannot be written stops the whole batch before anything is written.
TEST(ProfileWrite, ABatchIsTheSameEditsInOneReplace) {
    using Step = pfm::ProfileWriteStep;
    // The edits are applied in order, so the second OpponentSkill wins and 5 is the final value.
    // The second edit has stray spaces around its names, and the third may need a section of its
    // own.
    const std::vector<pfm::ProfileEdit> edits = {
        {"General", "OpponentSkill", "4"},
        {" General", "YourFirstMove ", "0"},
        {"Other", "New", "x"},
        {"General", "OpponentSkill", "5"},
    };
    TempDir dir;
    // The first file gets the edits one at a time, the second gets them in a single call, and the
    // two must end up equal.
    const std::string one = dir / "one.ini", batch = dir / "batch.ini";
    // The starting points are no file, an empty file, a CR LF file with names in lower case and no
    // final line end, and a file with a byte-order mark that has no General section.
    for (const std::optional<std::string>& before :
         {std::optional<std::string>(), std::optional(""s),
          std::optional("; mine\r\n[general]\r\nyourfirstmove = 1\r\n\r\n[Other]\r\nA=1"s),
          std::optional("\xEF\xBB\xBF[Other]\nOpponentSkill=2\n"s)}) {
        SCOPED_TRACE(Escaped(before.value_or("(no file)")));
        std::filesystem::remove(one);
        std::filesystem::remove(batch);
        if (before) WriteBytes(one, *before), WriteBytes(batch, *before);
        // These single writes run before the hook is set, so the steps recorded below belong to
        // the batch alone.
        for (const pfm::ProfileEdit& e : edits)
            ASSERT_TRUE(WritePrivateProfileString(e.section, e.key, e.value, one));
        std::vector<Step> seen;
        // The hook is asked before each step of a write. Returning 0 lets the step go ahead, and
        // an errno value makes it fail with that error.
        ScopedProfileFaultHook hook([&](Step s) {
            seen.push_back(s);
            return 0;
        });
        ASSERT_TRUE(pfm::WritePrivateProfileStrings(edits, batch));
        EXPECT_EQ(Escaped(ReadBytes(batch)), Escaped(ReadBytes(one)));
        // Four edits, yet each step appears once: the file is created, written, synced, closed and
        // renamed a single time.
        EXPECT_EQ(seen, (std::vector<Step>{Step::Create, Step::Write, Step::Sync, Step::Close,
                                           Step::Rename}));
    }

    const std::string before = ReadBytes(batch);
    std::vector<pfm::ProfileEdit> bad = edits;
    // The bad edit stands last, behind four good ones, so a writer that applied edits as it
    // checked them would already have changed the file. Its value holds a line end, which would
    // start a new line reading [Evil].
    bad.push_back({"General", "Bad", "1\n[Evil]"});
    errno = 0;
    EXPECT_FALSE(pfm::WritePrivateProfileStrings(bad, batch));
    EXPECT_EQ(errno, EINVAL);
    EXPECT_EQ(ReadBytes(batch), before);

    // The outer braces matter: with parentheses this line would declare a function taking a
    // TIniFile named batch, and no object.
    pfm::TIniBatch ini{pfm::TIniFile(batch)};
    ini.WriteInteger("General", "OpponentSkill", -3);
    ini.WriteBool("General", "YourFirstMove", true);
    ini.WriteString("Other", "New", "y");
    ini.Commit();
    ini.Commit();  // nothing left to write: the file stays
    EXPECT_EQ(GetPrivateProfileString("General", "OpponentSkill", "", batch), "-3");
    EXPECT_EQ(GetPrivateProfileString("General", "YourFirstMove", "", batch), "1");
    EXPECT_EQ(GetPrivateProfileString("Other", "New", "", batch), "y");
}

// Each case would store something that reads back differently or breaks the lines. A key "a=b"
// would be read as the key a, ";x" as a comment and "[x" as a section header. A ']' would end the
// section name early, and a NUL would end the value. A leading tab would be trimmed from the line,
// while the name asked for keeps its tab and so would not be found again. A key of spaces alone is
// empty once trimmed.
TEST(ProfileWrite, RefusesWhatCannotBeWrittenAsOneLine) {
    TempDir dir;
    const std::string path = dir / "t.ini";
    const std::string before = "[General]\nOpponentSkill=3\n";
    const std::vector<std::tuple<std::string, std::string, std::string>> cases = {
        {"General", "OpponentSkill", "1\n[Evil]"},
        {"General", "OpponentSkill", "1\r"},
        {"General", "OpponentSkill", "1\0x"s},
        {"General", "", "1"},
        {"General", "   ", "1"},
        {"General", "a=b", "1"},
        {"General", ";x", "1"},
        {"General", "[x", "1"},
        {"General", "\tK", "1"},
        {"General", "K\n", "1"},
        {"Gen]eral", "K", "1"},
        {"Gen\neral", "K", "1"},
        {"\tGeneral", "K", "1"},
    };
    for (const auto& [section, key, value] : cases) {
        WriteBytes(path, before);
        errno = 0;
        EXPECT_FALSE(WritePrivateProfileString(section, key, value, path))
            << Escaped(section) << " " << Escaped(key) << " " << Escaped(value);
        // The refusal comes from checking the arguments, not from the file system, so the error is
        // EINVAL and the file keeps its bytes.
        EXPECT_EQ(errno, EINVAL);
        EXPECT_EQ(ReadBytes(path), before);
    }
}

TEST(ProfileWrite, BareNameLivesInTheConfigFolderCreatedPrivate) {
    TempDir dir;
    {
        // Neither of the two folder levels exists yet, so the first write has to make both.
        ScopedEnv config("XDG_CONFIG_HOME", dir / "xdg/deeper");
        EXPECT_EQ(pfm::SettingsFolder(), dir / "xdg/deeper");
        pfm::TIniFile ini("pentix.ini");
        ini.WriteInteger("General", "OpponentSkill", 1);
        ini.WriteBool("General", "YourFirstMove", true);
        // The second write found the section that the first one made and added its key there,
        // without a second header.
        EXPECT_EQ(ReadBytes(dir / "xdg/deeper/pentix.ini"),
                  "[General]\nOpponentSkill=1\nYourFirstMove=1\n");
        for (const char* folder : {"xdg", "xdg/deeper"}) {
            struct stat st {};
            // Both levels are checked, because making the missing parents with ordinary modes
            // would leave the outer folder open to other users.
            ASSERT_EQ(::stat((dir / folder).c_str(), &st), 0);
            EXPECT_EQ(st.st_mode & 0777, 0700u) << folder;
        }
        ini.WriteInteger("General", "OpponentSkill", -12);
        ini.WriteBool("General", "YourFirstMove", false);
        EXPECT_EQ(ini.ReadInteger("General", "OpponentSkill", 1), -12);
        EXPECT_FALSE(ini.ReadBool("General", "YourFirstMove", true));
    }
    // Without an absolute XDG_CONFIG_HOME the folder is ~/.config.
    for (const std::optional<std::string>& xdg :
         {std::optional<std::string>(), std::optional("rel/x"s), std::optional(""s)}) {
        // nullopt stands for the variable being unset. A relative or an empty value must be
        // treated in the same way, as if it were not there.
        ScopedEnv config("XDG_CONFIG_HOME", xdg);
        ScopedEnv home("HOME", dir / "home");
        EXPECT_EQ(pfm::SettingsFolder(), dir / "home/.config");
        EXPECT_EQ(pfm::ProfilePath("pentix.ini"), dir / "home/.config/pentix.ini");
        // A name with a slash in it is a path and is used as it stands; a bare name is what goes
        // into the settings folder.
        EXPECT_EQ(pfm::ProfilePath("./pentix.ini"), "./pentix.ini");
    }
}

// A replace puts a new file in the old one's place, so the old mode has to be carried over on
// purpose. 0640 is neither a private 0600 nor the common 0644, so a fixed or default mode would be
// noticed.
TEST(ProfileWrite, KeepsTheOldFilesPermissions) {
    TempDir dir;
    const std::string path = dir / "t.ini";
    WriteBytes(path, "[General]\nK=1\n");
    ::chmod(path.c_str(), 0640);
    ASSERT_TRUE(WritePrivateProfileString("General", "K", "2", path));
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
}

// A link at the settings path (a dotfiles folder's, say) is written through: the file the chain
// ends at gets the new contents, beside it the temporary file, and every link stays a link.
TEST(ProfileWrite, SymbolicLinksAreWrittenThrough) {
    TempDir dir;
    std::filesystem::create_directory(dir / "dotfiles");
    std::filesystem::create_directory(dir / "config");
    const std::string real = dir / "dotfiles/real.ini";
    const std::string path = dir / "config/pentix.ini";
    struct Case {
        const char* what;
        // What a link names is written as given, so a relative one counts from the folder that the
        // link itself is in, not from the current folder.
        std::vector<std::pair<std::string, std::string>> links;  // link -> what it names
    };
    // The chain runs from config/pentix.ini to config/hop, then to dotfiles/hop2, then to
    // dotfiles/real.ini. It mixes relative and absolute targets, and the last "real.ini" must be
    // looked up in dotfiles, where hop2 is.
    const std::vector<Case> cases = {
        {"absolute link", {{path, real}}},
        {"relative link", {{path, "../dotfiles/real.ini"}}},
        {"chain of links",
         {{path, "hop"},
          {dir / "config/hop", dir / "dotfiles/hop2"},
          {dir / "dotfiles/hop2", "real.ini"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteBytes(real, "; mine\r\n[General]\r\nOpponentSkill=3\r\n");
        ::chmod(real.c_str(), 0640);
        // The real file exists before its links are made, and the links are removed at the end of
        // the round, because every case uses the same path for its first link.
        for (const auto& [link, to] : c.links) std::filesystem::create_symlink(to, link);
        EXPECT_EQ(GetPrivateProfileString("General", "OpponentSkill", "", path), "3");
        ASSERT_TRUE(WritePrivateProfileString("General", "OpponentSkill", "1", path));
        EXPECT_EQ(ReadBytes(real), "; mine\r\n[General]\r\nOpponentSkill=1\r\n");
        // Each link must still name the same target. A writer that renamed its new file over the
        // path would have turned the first link into a regular file.
        for (const auto& [link, to] : c.links) {
            EXPECT_TRUE(std::filesystem::is_symlink(link)) << link;
            EXPECT_EQ(std::filesystem::read_symlink(link), to);
        }
        struct stat st {};
        ASSERT_EQ(::stat(real.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, 0640u);
        EXPECT_EQ(Listing(dir / "dotfiles").count("real.ini"), 1u);
        for (const auto& [link, to] : c.links) std::filesystem::remove(link);
        // The temporary and lock files have names that start with a dot. Both folders are
        // searched, since the write works in the one that holds the target.
        for (const std::string folder : {"config", "dotfiles"})
            for (const std::string& name : Listing(dir / folder))
                EXPECT_NE(name.front(), '.') << "left behind: " << name;
    }

    // A dangling link gets its target, when the folder the link names exists.
    std::filesystem::remove(real);
    // The target was removed just above, so this link names a file that does not exist in a folder
    // that does; the write has to create the target and leave the link.
    std::filesystem::create_symlink(real, path);
    ASSERT_TRUE(WritePrivateProfileString("General", "YourFirstMove", "0", path));
    EXPECT_TRUE(std::filesystem::is_symlink(path));
    EXPECT_EQ(ReadBytes(real), "[General]\nYourFirstMove=0\n");
    std::filesystem::remove(path);
    std::filesystem::create_symlink(dir / "missing/real.ini", path);
    // This time the folder is missing as well. The write fails with ENOENT and does not create the
    // folder.
    errno = 0;
    EXPECT_FALSE(WritePrivateProfileString("General", "YourFirstMove", "0", path));
    EXPECT_EQ(errno, ENOENT);
    EXPECT_TRUE(std::filesystem::is_symlink(path));
    EXPECT_FALSE(std::filesystem::exists(dir / "missing"));

    // A loop of links, or a link to itself, is an error; the links stay as they are.
    for (const auto& loop :
         std::vector<std::vector<std::string>>{{"pentix.ini"}, {"a", "b", "pentix.ini"}}) {
        std::filesystem::remove(path);
        std::string from = path;
        // Builds the loop link by link. With the single entry, pentix.ini names itself; with three
        // entries pentix.ini names a, a names b, and b names pentix.ini again.
        for (const std::string& to : loop) {
            std::filesystem::create_symlink(to, from);
            from = dir / ("config/" + to);
        }
        errno = 0;
        EXPECT_FALSE(WritePrivateProfileString("General", "YourFirstMove", "0", path));
        EXPECT_EQ(errno, ELOOP);
        EXPECT_EQ(std::filesystem::read_symlink(path), loop.front());
        try {
            // The class methods report a failed write as an exception, where the plain function
            // returns false and sets errno. The message has the file's name without its folder.
            pfm::TIniFile(path).WriteBool("General", "YourFirstMove", false);
            ADD_FAILURE() << "no exception";
        } catch (const pfm::EPlatformError& e) {
            EXPECT_STREQ(e.what(), "Unable to write to pentix.ini");
        }
        // Takes away the helper links a and b. The link pentix.ini itself is removed at the start
        // of the next round.
        for (const std::string& to : loop)
            if (to != "pentix.ini") std::filesystem::remove(dir / ("config/" + to));
    }
}

// --- Failed writes ---------------------------------------------------------------------------

TEST(ProfileWrite, InjectedFaultAtEachStepLeavesTheOldFileAndNoLitter) {
    using Step = pfm::ProfileWriteStep;
    // Every step of a replace is made to fail in turn. Up to the rename the new contents exist
    // only in a temporary file, so a failure anywhere must leave the old file byte for byte and
    // take the temporary file away.
    TempDir dir;
    ScopedEnv config("XDG_CONFIG_HOME", dir.Path());
    const std::string path = dir / "pentix.ini";
    const std::string before =
        "; keep me\r\n[General]\r\nOpponentSkill=3\r\n\r\n[Other]\r\nA=1\r\n";
    const std::vector<std::pair<Step, int>> faults = {
        {Step::Create, ENOSPC}, {Step::Write, ENOSPC}, {Step::Sync, EIO},
        {Step::Close, EIO},     {Step::Rename, EXDEV},
    };
    for (const auto& [step, err] : faults) {
        WriteBytes(path, before);
        std::vector<Step> seen;
        // The two values are copied into names of the lambda's own, because before C++20 a
        // structured binding cannot be captured directly. The list seen is captured by reference
        // so that the test can read it afterwards.
        ScopedProfileFaultHook hook([&, step = step, err = err](Step s) {
            seen.push_back(s);
            return s == step ? err : 0;
        });
        errno = 0;
        EXPECT_FALSE(WritePrivateProfileString("General", "OpponentSkill", "1", path));
        // The caller must get the error of the step that failed; the clean-up after it makes
        // system calls of its own and must not overwrite errno.
        EXPECT_EQ(errno, err) << int(step);
        // The failing step has to be the last one asked for, so a failed sync, for instance, is
        // not followed by a close step or a rename.
        EXPECT_EQ(seen.back(), step) << "the write went on after the failed step";
        EXPECT_EQ(ReadBytes(path), before) << int(step);
        EXPECT_EQ(Listing(dir.Path()), std::set<std::string>{"pentix.ini"}) << int(step);

        pfm::TIniFile ini("pentix.ini");
        try {
            // The hook is still in place, so this second attempt fails at the same step and shows
            // how the error reaches a user of the class.
            ini.WriteInteger("General", "OpponentSkill", 1);
            ADD_FAILURE() << "no exception at step " << int(step);
        } catch (const pfm::EPlatformError& e) {
            EXPECT_STREQ(e.what(), "Unable to write to pentix.ini");
        }
        EXPECT_EQ(ReadBytes(path), before);
        // After the failed save the old value 3 is still what a reader gets, not the default 1.
        EXPECT_EQ(ini.ReadInteger("General", "OpponentSkill", 1), 3);
    }
    // With the hook gone the same write succeeds and visits every step once.
    std::vector<Step> seen;
    {
        // The hook object lives in a block of its own, so it is gone before the results are
        // checked.
        ScopedProfileFaultHook hook([&](Step s) {
            seen.push_back(s);
            return 0;
        });
        ASSERT_TRUE(WritePrivateProfileString("General", "OpponentSkill", "1", path));
    }
    EXPECT_EQ(seen, (std::vector<Step>{Step::Create, Step::Write, Step::Sync, Step::Close,
                                       Step::Rename}));
    EXPECT_EQ(ReadBytes(path),
              "; keep me\r\n[General]\r\nOpponentSkill=1\r\n\r\n[Other]\r\nA=1\r\n");
}

TEST(ProfileWrite, TempNameCollisionIsRetried) {
    TempDir dir;
    const std::string path = dir / "t.ini";
    int creates = 0;
    ScopedProfileFaultHook hook([&](pfm::ProfileWriteStep s) {
        // The counter rises only at the Create step, because && does not evaluate its right side
        // for the others. The first three names are reported as taken and the fourth goes through,
        // hence the 4 expected below.
        return s == pfm::ProfileWriteStep::Create && ++creates <= 3 ? EEXIST : 0;
    });
    ASSERT_TRUE(WritePrivateProfileString("General", "K", "1", path));
    EXPECT_EQ(creates, 4);
    EXPECT_EQ(ReadBytes(path), "[General]\nK=1\n");
}

// A user and group that the system does not know.
constexpr uid_t kStranger = 61234;

// Runs fn in a child process, as the unprivileged user "nobody" when we are root (root may write
// anywhere) and as ourselves otherwise; returns fn's result.
int RunUnprivileged(const std::function<int()>& fn) {
    // The child shares the test's open files and memory image but not its later changes. What fn
    // finds out has to come back as its exit status, which holds values from 0 to 255; a gtest
    // failure recorded in the child would not reach the parent.
    pid_t pid = ::fork();
    if (pid == 0) {
        if (::geteuid() == 0) {
            const passwd* nobody = ::getpwnam("nobody");
            // If the system has no such user, the number 65534 is used for both user and group.
            // GiveToUnprivileged makes the same choice, so files it hands over belong to the
            // child.
            uid_t uid = nobody ? nobody->pw_uid : 65534;
            gid_t gid = nobody ? nobody->pw_gid : 65534;
            // The order matters: once setuid has given up root, the process may no longer change
            // its groups. Status 99 means the switch itself failed.
            if (::setgroups(0, nullptr) != 0 || ::setgid(gid) != 0 || ::setuid(uid) != 0) _exit(99);
        }
        // _exit ends the child at once. A normal return or exit would go on into the test program,
        // run its remaining tests a second time or run exit handlers meant for the parent.
        _exit(fn());
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    // 98 stands for a child that did not exit normally, for instance one killed by a signal, so it
    // does not pass for the 0 that the tests expect.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 98;
}

// Gives path to the user RunUnprivileged runs as, with the mode given.
void GiveToUnprivileged(const std::string& path, mode_t mode) {
    // Without root the child runs as ourselves and already owns the path, so there is nothing to
    // hand over and only the mode is set.
    if (::geteuid() == 0) {
        const passwd* nobody = ::getpwnam("nobody");
        ASSERT_EQ(
            ::chown(path.c_str(), nobody ? nobody->pw_uid : 65534, nobody ? nobody->pw_gid : 65534),
            0);
    }
    ASSERT_EQ(::chmod(path.c_str(), mode), 0);
}

// 0: the write failed with the errno expected; 1: it succeeded; 2: another errno.
int WriteFailsWith(const std::string& path, int expected) {
    // Reports through a number because it runs inside the child, where an EXPECT would be lost.
    errno = 0;
    if (WritePrivateProfileString("General", "OpponentSkill", "1", path)) return 1;
    return errno == expected ? 0 : 2;
}

// A file made read-only stays as it is, although its folder would let it be replaced.
TEST(ProfileWrite, ReadOnlyFileIsNotReplaced) {
    TempDir dir;
    ::chmod(dir.Path().c_str(), 0755);
    // The scratch folder was opened to 0755 just above so that the unprivileged child can pass
    // through it to this one.
    const std::string folder = dir / "config";
    std::filesystem::create_directory(folder);
    // The child owns this folder and may create and rename in it, so nothing but the file's own
    // mode can stop the write.
    GiveToUnprivileged(folder, 0700);
    const std::string path = folder + "/pentix.ini";
    const std::string before = "[General]\nOpponentSkill=3\n";
    WriteBytes(path, before);
    // Set after the contents are written. A rename needs no write permission on the file it
    // replaces, so the writer has to check for that itself.
    GiveToUnprivileged(path, 0444);
    EXPECT_EQ(RunUnprivileged([&] { return WriteFailsWith(path, EACCES); }), 0);
    EXPECT_EQ(ReadBytes(path), before);
    EXPECT_EQ(Listing(folder), std::set<std::string>{"pentix.ini"});
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0444u);
}

// A folder that refuses new files (made read-only by an administrator) while the file itself
// may be written: the file is rewritten where it is, whether it grows or shrinks. A file that
// may not be written there either is left alone.
TEST(ProfileWrite, ReadOnlyFolderRewritesAWritableFileInPlace) {
    TempDir dir;
    ::chmod(dir.Path().c_str(), 0755);
    const std::string folder = dir / "ro";
    std::filesystem::create_directory(folder);
    // The file is made before the folder is closed to 0555. The test then runs as the unprivileged
    // user, since root would be able to create files in the folder regardless.
    const std::string path = folder + "/pentix.ini";
    WriteBytes(path, "; shared\n[General]\nOpponentSkill=3\nYourFirstMove=0\n");
    GiveToUnprivileged(path, 0666);
    ::chmod(folder.c_str(), 0555);
    // The inode number is kept to tell the two ways of saving apart: a rename would put a new
    // inode at the path, while a rewrite in place keeps this one.
    struct stat before {};
    ASSERT_EQ(::stat(path.c_str(), &before), 0);
    // The first value makes the file eight bytes longer and the second makes it eight bytes
    // shorter again. A rewrite that did not cut the file at its new end would leave old bytes
    // behind after the second.
    const std::vector<std::pair<std::string, std::string>> writes = {
        {"123456789", "; shared\n[General]\nOpponentSkill=123456789\nYourFirstMove=0\n"},
        {"2", "; shared\n[General]\nOpponentSkill=2\nYourFirstMove=0\n"},
    };
    for (const auto& [value, after] : writes) {
        // The child gives 0 or the errno as its status, so a failure shows the reason in the
        // parent's message.
        int result = RunUnprivileged([&, value = value] {
            return WritePrivateProfileString("General", "OpponentSkill", value, path) ? 0 : errno;
        });
        EXPECT_EQ(result, 0) << value;
        EXPECT_EQ(ReadBytes(path), after);
    }
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_ino, before.st_ino) << "replaced, not rewritten";
    EXPECT_EQ(Listing(folder), std::set<std::string>{"pentix.ini"});

    ::chmod(path.c_str(), 0444);
    // Now both ways are closed: the folder takes no new file and the file itself is 0444.
    const std::string kept = ReadBytes(path);
    EXPECT_EQ(RunUnprivileged([&] { return WriteFailsWith(path, EACCES); }), 0);
    EXPECT_EQ(ReadBytes(path), kept);
    // Nor is a new file made in such a folder.
    EXPECT_EQ(RunUnprivileged([&] { return WriteFailsWith(folder + "/new.ini", EACCES); }), 0);
    EXPECT_FALSE(std::filesystem::exists(folder + "/new.ini"));
}

// A rewrite in place that fails part way (a full disk, a size limit, a failed sync) writes the
// old bytes back.
TEST(ProfileWrite, FailedRewriteInPlaceRestoresTheOldBytes) {
    using Step = pfm::ProfileWriteStep;
    TempDir dir;
    const std::string path = dir / "pentix.ini";
    // The long comment line comes after the key, so a longer value moves more than 2000 bytes.
    // Putting back only the changed line would not restore the file.
    const std::string before = "; a file of some length\n[General]\nOpponentSkill=3\n" +
                               std::string(2000, ';') + "\n[Other]\nA=1\n";
    // The folder's refusal is injected; the failures after it are injected or real.
    for (auto [step, err] :
         {std::pair{Step::Write, ENOSPC}, {Step::Sync, EIO}, {Step::Close, EIO}}) {
        WriteBytes(path, before);
        // Refusing Create with EACCES stands in for a closed folder and sends the write into the
        // rewrite in place. The second fault then strikes during that rewrite, at a point where
        // the old contents may already be partly overwritten.
        ScopedProfileFaultHook hook([step = step, err = err](Step s) {
            return s == Step::Create ? EACCES : s == step ? err : 0;
        });
        errno = 0;
        EXPECT_FALSE(WritePrivateProfileString("General", "OpponentSkill", "12345", path));
        // The error reported is that of the rewrite, not the EACCES that led to it.
        EXPECT_EQ(errno, err) << int(step);
        EXPECT_EQ(ReadBytes(path), before) << int(step);
    }
    {
        WriteBytes(path, before);
        // The counterpart without a second fault: with Create alone refused, the write has to
        // succeed in place.
        ScopedProfileFaultHook hook([](Step s) { return s == Step::Create ? EACCES : 0; });
        ASSERT_TRUE(WritePrivateProfileString("General", "OpponentSkill", "12345", path));
        EXPECT_EQ(GetPrivateProfileString("General", "OpponentSkill", "", path), "12345");
        EXPECT_EQ(Listing(dir.Path()), std::set<std::string>{"pentix.ini"});
    }
    // A real short write: the file may not grow past its size limit, so the longer contents
    // stop part way; the old ones fit and are written back.
    WriteBytes(path, before);
    ::chmod(dir.Path().c_str(), 0755);
    GiveToUnprivileged(path, 0600);
    // Runs in a child because a file size limit applies to the whole process, and an unprivileged
    // one cannot raise its hard limit again.
    const int result = RunUnprivileged([&] {
        // Set in the child's own copy of the memory, so it is gone with the child and needs no
        // reset. On the way in place the parent's hook plays no part.
        pfm::SetProfileFaultHook([](Step s) { return s == Step::Create ? EACCES : 0; });
        ::signal(SIGXFSZ, SIG_IGN);
        // "1234567" in place of "3" makes the file 6 bytes longer, and the limit leaves room for
        // 3. The write therefore stops short, while the old contents still fit. With SIGXFSZ
        // ignored, just above, the write returns EFBIG and the process is not killed.
        const rlimit limit{before.size() + 3, before.size() + 3};
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) return 3;
        errno = 0;
        if (WritePrivateProfileString("General", "OpponentSkill", "1234567", path)) return 1;
        return errno == EFBIG ? 0 : 2;
    });
    // A 1 would mean that the write claimed success, 2 another errno and 3 that the limit could
    // not be set.
    EXPECT_EQ(result, 0);
    EXPECT_EQ(ReadBytes(path), before);
}

// A write whose result a read would refuse is refused first: the file never grows past what
// the next start can read.
TEST(ProfileWrite, NeverGrowsAFilePastTheReadLimit) {
    TempDir dir;
    const std::string path = dir / "pentix.ini";
    const std::size_t limit = 16u << 20;
    const std::string head = "[General]\nYourFirstMove=0\n";
    // This line is 16 bytes long, so a file needs at least 16 bytes left below the limit to take
    // it. The spare sizes tried below, 0, 1 and 15, are all too small.
    const std::string line = "OpponentSkill=3\n";  // added after the section's last line
    // The padding is line ends, that is, blank lines within the section. The new key goes in
    // before them, directly after YourFirstMove, and not at the end of the file.
    const std::string full = head + std::string(limit - head.size(), '\n');
    for (std::size_t spare : {0u, 1u, 15u}) {
        SCOPED_TRACE(spare);
        const std::string before = full.substr(0, limit - spare);
        WriteBytes(path, before);
        errno = 0;
        EXPECT_FALSE(WritePrivateProfileString("General", "OpponentSkill", "3", path));
        EXPECT_EQ(errno, EFBIG);
        // Compared with == inside EXPECT_TRUE so that a failure does not print two texts of 16
        // MiB.
        EXPECT_TRUE(ReadBytes(path) == before);
        EXPECT_EQ(Listing(dir.Path()), std::set<std::string>{"pentix.ini"});
    }
    // Up to the limit itself the write goes through and reads back.
    WriteBytes(path, full.substr(0, limit - line.size()));
    ASSERT_TRUE(WritePrivateProfileString("General", "OpponentSkill", "3", path));
    // With exactly 16 bytes to spare the result is as large as the limit, which is the largest
    // file a read accepts.
    EXPECT_EQ(std::filesystem::file_size(path), limit);
    EXPECT_EQ(GetPrivateProfileString("General", "OpponentSkill", "d", path), "3");
    EXPECT_EQ(GetPrivateProfileString("General", "YourFirstMove", "d", path), "0");
}

// Temporary files that a killed writer left are removed by the next write that succeeds; one
// still locked by a writer at work, files of other names and links are left alone.
TEST(ProfileWrite, StaleTemporaryFilesAreRemoved) {
    // A leftover counts as ours when its name is a dot, the settings file's name, another dot and
    // eight lower-case letters or digits. So 0a1b2c3d and zzzzzzzz go. ABCDEFGH is in upper case,
    // abc is too short and 123456789 too long. The last two names have another base name and no
    // leading dot, so they stay as well.
    TempDir dir;
    const std::string path = dir / "pentix.ini";
    WriteBytes(path, "[General]\nOpponentSkill=3\n");
    for (const char* name : {".pentix.ini.0a1b2c3d", ".pentix.ini.zzzzzzzz", ".pentix.ini.busy0000",
                             ".pentix.ini.ABCDEFGH", ".pentix.ini.abc", ".pentix.ini.123456789",
                             ".other.ini.0a1b2c3d", "pentix.ini.0a1b2c3d"})
        WriteBytes(dir / name, "partial");
    // The ending linklink fits the pattern, so this entry stays because it is a link and not
    // because of its name.
    std::filesystem::create_symlink(path, dir / ".pentix.ini.linklink");
    // flock belongs to the open file and not to the process, so this lock counts against the write
    // below although both are in one process. It has to be held until the write is over; closing
    // the file lets it go.
    const int busy = ::open((dir / ".pentix.ini.busy0000").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(busy, 0);
    ASSERT_EQ(::flock(busy, LOCK_EX), 0);
    ASSERT_TRUE(WritePrivateProfileString("General", "OpponentSkill", "1", path));
    ::close(busy);
    EXPECT_EQ(
        Listing(dir.Path()),
        (std::set<std::string>{"pentix.ini", ".pentix.ini.busy0000", ".pentix.ini.ABCDEFGH",
                               ".pentix.ini.abc", ".pentix.ini.123456789", ".other.ini.0a1b2c3d",
                               "pentix.ini.0a1b2c3d", ".pentix.ini.linklink"}));
    EXPECT_EQ(ReadBytes(path), "[General]\nOpponentSkill=1\n");
}

// A group that another user has as primary group: group write with it lets that user in.
std::optional<gid_t> SharedGroup() {
    // Looks for a user other than ourselves whose primary group is neither root's nor our own.
    // Without one the result is empty, and the tests that need such a group skip those cases.
    std::optional<gid_t> found;
    ::setpwent();
    while (const passwd* user = ::getpwent())
        if (user->pw_uid != ::geteuid() && user->pw_gid != 0 && user->pw_gid != ::getegid()) {
            found = user->pw_gid;
            // Leaves the loop and not the function, so that endpwent still closes the user
            // database.
            break;
        }
    ::endpwent();
    return found;
}

// Whether writing through the link at path reached victim; the link stays in either case, and a
// refused write is EACCES, the close's "Unable to write to" error, and leaves victim as it was.
void ExpectFollowed(const std::string& path, const std::string& victim, bool followed) {
    // The victim is not a settings file, so a write that goes through has to add a whole section
    // after a blank line. That makes it easy to tell from a victim that was left alone.
    const std::string before = "echo hello\n";
    WriteBytes(victim, before);
    errno = 0;
    // The result is kept before anything else is called, because errno is checked further down.
    const bool written = WritePrivateProfileString("General", "OpponentSkill", "1", path);
    EXPECT_EQ(written, followed);
    if (followed) {
        EXPECT_EQ(ReadBytes(victim), before + "\n[General]\nOpponentSkill=1\n");
    } else {
        EXPECT_EQ(errno, EACCES);
        EXPECT_EQ(ReadBytes(victim), before);
        try {
            // Tried a second time through the class, to see that the refusal also arrives as an
            // exception.
            pfm::TIniFile(path).WriteInteger("General", "OpponentSkill", 1);
            ADD_FAILURE() << "no exception";
        } catch (const pfm::EPlatformError& e) {
            EXPECT_STREQ(e.what(), "Unable to write to pentix.ini");
        }
    }
    EXPECT_TRUE(std::filesystem::is_symlink(path));
}

// Links where another user could have planted them are not followed: in a folder that group or
// others may write to, unless it is sticky and the link is ours (or the folder owner's). The
// file the link names is untouched; the same link in a private folder is written through.
TEST(ProfileWrite, LinksOthersCouldPlantAreNotFollowed) {
    TempDir dir;
    const std::string victim = dir / "bashrc";
    struct Case {
        mode_t folderMode;
        bool linkOfAnother;  // the link belongs to another user (needs root to set up)
        bool followed;
    };
    // Modes 0700 and 0755 let nobody else make a link there, so it is followed, even when the link
    // belongs to another user. 0770, 0777 and 0722 are open to group or others, so it is refused.
    // The sticky 01777 and 01770 let others add entries but not replace ours: our own link is
    // followed there, another user's is not.
    const std::vector<Case> cases = {
        {0700, false, true},  {0755, false, true},  {0770, false, false},
        {0777, false, false}, {0722, false, false}, {01777, false, true},
        {01770, false, true}, {01777, true, false}, {0700, true, true},
    };
    // Our own group may be private to us, which lets group write in: one shared with another
    // user is set where group write matters (root may give a folder any group).
    const std::optional<gid_t> shared = SharedGroup();
    int n = 0;
    for (const Case& c : cases) {
        // With the sticky bit set, or without group write, the folder's group makes no difference
        // to the result, so those cases also run without root.
        const bool groupMatters = (c.folderMode & S_IWGRP) && !(c.folderMode & S_ISVTX);
        // Changing owners needs root, and the group cases need a group shared with somebody. The
        // condition covers both kinds together, so without such a group the cases with another
        // user's link are passed over too.
        if ((c.linkOfAnother || groupMatters) && (::geteuid() != 0 || !shared)) continue;
        SCOPED_TRACE(::testing::Message()
                     << std::oct << c.folderMode << " another's link " << c.linkOfAnother);
        // A folder of its own for each case, since modes and owners are changed and the listing
        // below expects one name.
        const std::string folder = dir / ("shared" + std::to_string(n++));
        std::filesystem::create_directory(folder);
        const std::string path = folder + "/pentix.ini";
        std::filesystem::create_symlink(victim, path);
        if (c.linkOfAnother) {
            // lchown changes the link itself; chown would go through it and change the victim.
            ASSERT_EQ(::lchown(path.c_str(), 65534, 65534), 0);
        }
        if (groupMatters) {
            // A user id of -1 leaves the owner as it is and changes the group alone.
            ASSERT_EQ(::chown(folder.c_str(), uid_t(-1), *shared), 0);
        }
        // Set explicitly, because the mode a new folder gets is cut down by the umask.
        ASSERT_EQ(::chmod(folder.c_str(), c.folderMode), 0);
        ExpectFollowed(path, victim, c.followed);
        // A refused write must not leave a temporary or lock file in the shared folder either.
        EXPECT_EQ(Listing(folder), std::set<std::string>{"pentix.ini"});
    }
}

// Nor where someone else could redirect the lookup: every folder on the way to the link and to
// its target must be ours or root's and closed to others (or sticky), and so must the folders
// that links on the way lead through.
TEST(ProfileWrite, LinksAreFollowedOnlyThroughFoldersNobodyElseCanChange) {
    TempDir dir;
    ::chmod(dir.Path().c_str(), 0755);
    std::filesystem::create_directory(dir / "dotfiles");
    const std::string victim = dir / "dotfiles/bashrc";
    struct Case {
        const char* what;
        // A function and not a finished path, so that a case's folders are made only when it runs.
        // The case that changes an owner would otherwise fail its setup without root, before it
        // could be skipped.
        std::function<std::string()> setUp;  // makes a link to victim and gives its path
        bool followed;
        bool needsRoot = false;
    };
    // Makes missing parents as well, but gives the mode to the last folder only; a case that needs
    // an open parent changes that one itself.
    auto folder = [&](const std::string& name, mode_t mode) {
        std::filesystem::create_directories(dir / name);
        ::chmod((dir / name).c_str(), mode);
        return dir / name;
    };
    auto linkIn = [&](const std::string& where, const std::string& to) {
        std::filesystem::create_symlink(to, where + "/pentix.ini");
        return where + "/pentix.ini";
    };
    const std::vector<Case> cases = {
        {"a sticky parent", [&] { return linkIn(folder("sticky/config", 0700), victim); }, true},
        {"a parent others may write to",
         [&] {
             // The folder holding the link is private. It is the parent, opened to 0777 on the
             // next line, in which somebody could put another folder in its place.
             const std::string config = folder("open/config", 0700);
             ::chmod((dir / "open").c_str(), 0777);
             return linkIn(config, victim);
         },
         false},
        {"another user's folder",
         [&] {
             const std::string config = folder("theirs", 0755);
             EXPECT_EQ(::chown(config.c_str(), 65534, 65534), 0);
             return linkIn(config, victim);
         },
         false, true},
        {"a target whose path passes through a folder others may write to",
         [&] {
             folder("drop", 0777);
             // The path leads to the same victim once the ".." is resolved, but the lookup passes
             // through drop, which others may change. Shortening the path as text before checking
             // it would miss that.
             return linkIn(folder("config2", 0700), dir / "drop/../dotfiles/bashrc");
         },
         false},
        {"a target through a link that others could swap",
         [&] {
             const std::string drop = folder("drop2", 0700);
             // The hop is made while the folder is still private and the folder is opened
             // afterwards. The target then depends on a link that others could exchange, so the
             // write is refused although hop leads to the right place now.
             std::filesystem::create_symlink(dir / "dotfiles", drop + "/hop");
             ::chmod(drop.c_str(), 0777);
             return linkIn(folder("config3", 0700), drop + "/hop/bashrc");
         },
         false},
        {"a target through a link of our own",
         [&] {
             const std::string own = folder("own", 0755);
             // The same shape with a folder that nobody else can write to, so the links are
             // followed. It shows that a link on the way is no reason to refuse by itself.
             std::filesystem::create_symlink("../dotfiles", own + "/hop");
             return linkIn(folder("config4", 0700), own + "/hop/bashrc");
         },
         true},
    };
    ::chmod((dir / "dotfiles").c_str(), 0755);
    // Made ahead of the cases with mode 01777, so the first case finds it there and creates only
    // config inside it.
    std::filesystem::create_directory(dir / "sticky");
    ::chmod((dir / "sticky").c_str(), 01777);
    for (const Case& c : cases) {
        if (c.needsRoot && ::geteuid() != 0) continue;
        SCOPED_TRACE(c.what);
        ExpectFollowed(c.setUp(), victim, c.followed);
    }
}

// Runs fn in a child process as a user unknown to the system, whose group is its own (unknown
// too, so it has no other member) or the group given; returns fn's result. Needs root.
int RunAsStranger(const std::function<int()>& fn, std::optional<gid_t> group = std::nullopt) {
    pid_t pid = ::fork();
    if (pid == 0) {
        // Groups first and user last, since after setuid the groups can no longer be changed.
        // Without a group argument the group has the same number as the user.
        if (::setgroups(0, nullptr) != 0 || ::setgid(group.value_or(kStranger)) != 0 ||
            ::setuid(kStranger) != 0)
            _exit(99);
        _exit(fn());
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 98;
}

// A settings folder open to its group (as a umask of 002 makes it) is as safe as a private one
// when the group is the user's own private group; one that another user has as primary group is
// not.
TEST(ProfileWrite, AFolderOpenToOnlyOurPrivateGroupIsSafe) {
    // Both the change of owner and the switch to another user need root, so nothing here can be
    // checked without it.
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to run as another user";
    const std::optional<gid_t> shared = SharedGroup();
    TempDir dir;
    ::chmod(dir.Path().c_str(), 0755);
    const std::string dotfiles = dir / "dotfiles", config = dir / "config";
    for (const std::string& f : {dotfiles, config}) {
        std::filesystem::create_directory(f);
        // The folders belong to the stranger and to a group with the same number, of which the
        // system lists no other member. That is what makes the group private to this user.
        ASSERT_EQ(::chown(f.c_str(), kStranger, kStranger), 0);
    }
    ::chmod(config.c_str(), 0775);
    const std::string victim = dotfiles + "/pentix.ini", path = config + "/pentix.ini";
    std::filesystem::create_symlink(victim, path);
    ASSERT_EQ(::lchown(path.c_str(), kStranger, kStranger), 0);
    // Returns 0 when the victim has the expected contents, 1 for a refusal with EACCES, 2 for
    // another error and 3 when the write succeeded but the contents are wrong. The victim does not
    // exist at first, so this is also a write through a dangling link.
    auto write = [&] {
        if (!WritePrivateProfileString("General", "OpponentSkill", "1", path))
            return errno == EACCES ? 1 : 2;
        return ReadBytes(victim) == "[General]\nOpponentSkill=1\n" ? 0 : 3;
    };
    EXPECT_EQ(RunAsStranger(write), 0);
    if (!shared) return;
    std::filesystem::remove(victim);
    // The folder keeps its owner and its mode 0775; only the group changes to one that another
    // user has. The same write must now be refused.
    ASSERT_EQ(::chown(config.c_str(), kStranger, *shared), 0);
    ASSERT_EQ(::chmod(config.c_str(), 0775), 0);
    EXPECT_EQ(RunAsStranger(write, *shared), 1);
    // The victim was removed after the first run, so finding it here would mean that the refused
    // write had gone through the link after all.
    EXPECT_FALSE(std::filesystem::exists(victim));
}

// The writers' lock is a file of our own beside the settings file, which nobody else can open:
// someone holding the folder does not delay a write; a writer of ours holding the lock file
// does, with the wait hook called meanwhile, until it lets go; the lock file goes with the last
// writer. Another user's file at the lock file's name is not used (the write goes on unlocked).
TEST(ProfileWrite, WritersTakeTurnsOnALockFileOfTheirOwn) {
    TempDir dir;
    const std::string path = dir / "pentix.ini", lockPath = dir / ".pentix.ini.lock";
    WriteBytes(path, "[General]\nOpponentSkill=3\n");
    // Counts how often a writer reports that it is waiting for the lock; 0 means that it got on
    // without waiting.
    int waits = 0;
    pfm::SetProfileWaitHook([&] { ++waits; });
    {
        const int folder = ::open(dir.Path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        // An exclusive lock on the folder is something any user who can open it could hold. A
        // writer that locked the folder would wait here, and the count would not stay 0.
        ASSERT_EQ(::flock(folder, LOCK_EX), 0);
        EXPECT_TRUE(WritePrivateProfileString("General", "OpponentSkill", "4", path));
        ::close(folder);
        EXPECT_EQ(waits, 0);
        EXPECT_EQ(Listing(dir.Path()), std::set<std::string>{"pentix.ini"});
    }
    {
        // Plays another writer of ours at work: the lock file exists and is locked. Its mode 0644
        // would let others open it and take the lock too, so the waiting writer is expected to
        // close it to 0600.
        const int held = ::open(lockPath.c_str(), O_RDONLY | O_CREAT | O_CLOEXEC, 0644);
        ASSERT_EQ(::flock(held, LOCK_EX), 0);
        struct stat lock {};
        // The first two calls only count. The third notes the mode of the lock file while it still
        // exists and then closes the descriptor, which frees the lock and lets the write go on.
        // The count of 3 below therefore also shows that the writer kept waiting until then.
        pfm::SetProfileWaitHook([&] {
            if (++waits < 3) return;
            ::stat(lockPath.c_str(), &lock);
            ::close(held);
        });
        EXPECT_TRUE(WritePrivateProfileString("General", "OpponentSkill", "5", path));
        EXPECT_EQ(waits, 3);
        EXPECT_EQ(lock.st_mode & 0777, 0600u) << "a lock file others could open";
        EXPECT_EQ(GetPrivateProfileString("General", "OpponentSkill", "", path), "5");
        EXPECT_EQ(Listing(dir.Path()), std::set<std::string>{"pentix.ini"});
    }
    if (::geteuid() == 0) {
        waits = 0;
        WriteBytes(lockPath, "");
        // The file at the lock's name now belongs to somebody else and is locked below. Waiting
        // for it would let that user hold up our saves, so the write has to go ahead without a
        // wait.
        ASSERT_EQ(::chown(lockPath.c_str(), 65534, 65534), 0);
        const int theirs = ::open(lockPath.c_str(), O_RDONLY | O_CLOEXEC);
        ASSERT_EQ(::flock(theirs, LOCK_EX), 0);
        EXPECT_TRUE(WritePrivateProfileString("General", "OpponentSkill", "2", path));
        ::close(theirs);
        EXPECT_EQ(waits, 0);
        // The other user's file is not ours to remove, so here the lock file stays in the listing.
        EXPECT_EQ(Listing(dir.Path()), (std::set<std::string>{"pentix.ini", ".pentix.ini.lock"}));
    }
    // The hooks above refer to local variables of this test and must not be called once it has
    // returned.
    pfm::SetProfileWaitHook({});
}

// What is decided is decided on what was opened: a link swapped in after the name was looked at
// (here while the write waits for the lock) is judged as a link, and not followed in a folder
// others may write to. A file that replaces another user's takes the mode the umask gives, not
// theirs.
TEST(ProfileWrite, DecidesOnWhatItOpened) {
    // Arranges a change between the moment the writer looks at the name and the moment it writes.
    // The test holds the lock so that the write has to wait, and uses the wait hook as the point
    // at which the file is exchanged.
    TempDir dir;
    const std::string folder = dir / "open", secret = dir / "secret";
    std::filesystem::create_directory(folder);
    ::chmod(folder.c_str(), 0777);
    const std::string path = folder + "/pentix.ini", lockPath = folder + "/.pentix.ini.lock";
    WriteBytes(secret, "[General]\nPassword=1\n");
    ::chmod(secret.c_str(), 0600);
    WriteBytes(path, "[General]\nOpponentSkill=3\n");
    const int held = ::open(lockPath.c_str(), O_RDONLY | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);
    // Replaces the regular file by a link to the secret and then frees the lock. A writer that
    // relied on what it saw before the wait would now write into the secret, or copy its contents
    // into the open folder.
    pfm::SetProfileWaitHook([&] {
        std::filesystem::remove(path);
        std::filesystem::create_symlink(secret, path);
        ::close(held);
    });
    errno = 0;
    EXPECT_FALSE(WritePrivateProfileString("General", "OpponentSkill", "1", path));
    EXPECT_EQ(errno, EACCES);
    pfm::SetProfileWaitHook({});
    EXPECT_EQ(ReadBytes(secret), "[General]\nPassword=1\n");
    // The link is still there as well, so the refused write neither followed nor replaced it.
    EXPECT_TRUE(std::filesystem::is_symlink(path));

    // Fixed at 022 so that the mode expected below does not depend on the environment. The old
    // value is put back at the end, because the umask holds for the whole process.
    const mode_t umask = ::umask(022);
    std::filesystem::remove(path);
    for (const bool ours : {true, false}) {
        // Giving the file to another user needs root; without it only the first round runs.
        if (!ours && ::geteuid() != 0) continue;
        WriteBytes(path, "[General]\nOpponentSkill=3\n");
        ::chmod(path.c_str(), 0666);
        if (!ours) {
            ASSERT_EQ(::chown(path.c_str(), 65534, 65534), 0);
        }
        ASSERT_TRUE(WritePrivateProfileString("General", "OpponentSkill", "1", path));
        struct stat st {};
        ASSERT_EQ(::stat(path.c_str(), &st), 0);
        // A file of mode 0666 under a umask of 022 comes out as 0644, in this open folder for our
        // own file as well.
        EXPECT_EQ(st.st_mode & 07777, 0644u) << "ours " << ours;
        // The result belongs to us even where the old file did not, which shows that a new file
        // took its place.
        EXPECT_EQ(st.st_uid, ::geteuid());
    }
    ::umask(umask);
}

// Several programs saving different keys of one file at once: every write succeeds and no key
// that its writer wrote goes back to an older value.
TEST(ProfileWrite, RacingWritersOfDifferentKeysLoseNothing) {
    TempDir dir;
    const std::string path = dir / "pentix.ini";
    WriteBytes(path, "[General]\nOpponentSkill=3\n");
    // Each child writes its own key 150 times, so there are 900 writes in all, each of which reads
    // the whole file and writes it back. Without a lock around both halves, a writer could save an
    // old copy over a key that another had just changed.
    constexpr int kWriters = 6, kWrites = 150;
    std::vector<pid_t> children;
    for (int w = 0; w < kWriters; ++w) {
        pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            int failed = 0, lost = 0;
            const std::string key = "Key" + std::to_string(w);
            for (int i = 1; i <= kWrites; ++i) {
                // The values rise from 1 to 150, so an older value can be recognized simply by
                // being smaller.
                if (!WritePrivateProfileString("Race", key, std::to_string(i), path)) ++failed;
                // Whatever others wrote meanwhile, our last value must still be there.
                const std::string now = GetPrivateProfileString("Race", key, "", path);
                // An empty answer means that the key is gone altogether, which counts as lost too
                // and would make stoi throw.
                if (now.empty() || std::stoi(now) < i) ++lost;
            }
            // Packs two findings into one exit status: the failed writes, and 100 more if a value
            // was lost. A status of 103 means 3 failed writes and a lost value; the parent takes
            // it apart with % 100 and < 100.
            _exit(std::min(failed, 100) + (lost ? 100 : 0));
        }
        children.push_back(pid);
    }
    for (pid_t pid : children) {
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status) % 100, 0) << "failed writes";
        EXPECT_LT(WEXITSTATUS(status), 100) << "a key went back to an older value";
    }
    // After the race every key must hold its writer's last value, 150, and the key that was there
    // before must still be 3.
    for (int w = 0; w < kWriters; ++w)
        EXPECT_EQ(GetPrivateProfileString("Race", "Key" + std::to_string(w), "", path),
                  std::to_string(kWrites));
    EXPECT_EQ(GetPrivateProfileString("General", "OpponentSkill", "", path), "3");
    EXPECT_EQ(Listing(dir.Path()), std::set<std::string>{"pentix.ini"});
}

// A file mounted over its path cannot be renamed over (EBUSY) but can be written: it is
// rewritten in place, as in a folder that refuses new files, and temporary files that killed
// writers left are removed as after a replace.
TEST(ProfileWrite, AFileThatCannotBeRenamedOverIsWrittenInPlace) {
    TempDir dir;
    const std::string path = dir / "pentix.ini";
    WriteBytes(path, "; mine\n[General]\nOpponentSkill=3\nYourFirstMove=0\n");
    // Kept for its inode number, which must be the same after the write.
    struct stat before {};
    ASSERT_EQ(::stat(path.c_str(), &before), 0);
    // Has the name of a temporary file and no lock on it, so the write should clear it away.
    WriteBytes(dir / ".pentix.ini.0a1b2c3d", "left by a writer that was killed");
    // The refusal comes at the last step, when the temporary file is already complete. The writer
    // then has to write into the file itself and remove its own temporary file, which the listing
    // at the end would show.
    ScopedProfileFaultHook hook(
        [](pfm::ProfileWriteStep s) { return s == pfm::ProfileWriteStep::Rename ? EBUSY : 0; });
    ASSERT_TRUE(WritePrivateProfileString("General", "OpponentSkill", "1", path));
    EXPECT_EQ(ReadBytes(path), "; mine\n[General]\nOpponentSkill=1\nYourFirstMove=0\n");
    struct stat after {};
    ASSERT_EQ(::stat(path.c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(Listing(dir.Path()), std::set<std::string>{"pentix.ini"});
}

TEST(ProfileWrite, FolderThatCannotExistFails) {
    TempDir dir;
    // A regular file where a folder is needed: nothing can be created below it, whatever rights
    // the user has.
    WriteBytes(dir / "plain", "not a folder");
    {
        ScopedEnv config("XDG_CONFIG_HOME", dir / "plain/config");
        pfm::TIniFile ini("pentix.ini");
        try {
            ini.WriteBool("General", "YourFirstMove", true);
            ADD_FAILURE() << "no exception";
        } catch (const pfm::EPlatformError& e) {
            EXPECT_STREQ(e.what(), "Unable to write to pentix.ini");
        }
        // Reading from the same impossible place is no error and gives the default, unlike
        // writing.
        EXPECT_TRUE(ini.ReadBool("General", "YourFirstMove", true));
    }
    // A path with a folder is not given missing folders.
    errno = 0;
    // Only the settings folder of a bare name is created when missing. Here the caller gave the
    // folder, so its absence is an error.
    EXPECT_FALSE(WritePrivateProfileString("General", "K", "1", dir / "missing/t.ini"));
    EXPECT_EQ(errno, ENOENT);
    EXPECT_FALSE(std::filesystem::exists(dir / "missing"));
    try {
        pfm::TIniFile(dir / "missing/t.ini").WriteString("General", "K", "1");
        ADD_FAILURE() << "no exception";
    } catch (const pfm::EPlatformError& e) {
        EXPECT_STREQ(e.what(), "Unable to write to t.ini");
    }
    // The attempt to make a folder there must not have removed or changed the file that was in the
    // way.
    EXPECT_EQ(ReadBytes(dir / "plain"), "not a folder");
}

// --- Names -----------------------------------------------------------------------------------

TEST(ProfileNames, SettingsFileNameReplacesTheExtension) {
    // Only the last part of the path counts, and in it only the text from the last dot on is
    // replaced. So pentix.tar.gz gives pentix.tar.ini, and the dot in the folder p.x is ignored.
    // In .hidden the only dot is the first character, so the whole name is taken for an extension
    // and .ini is left.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"pentix", "pentix.ini"},
        {"/usr/games/pentix", "pentix.ini"},
        {"./a.out", "a.ini"},
        {"/opt/p.x/pentix", "pentix.ini"},
        {"pentix.tar.gz", "pentix.tar.ini"},
        {"/x/PENTIX.EXE", "PENTIX.ini"},
        {"pentix.", "pentix.ini"},
        {".hidden", ".ini"},
        {"", ".ini"},
    };
    for (const auto& [program, expected] : cases)
        EXPECT_EQ(pfm::SettingsFileName(program), expected) << program;
}

// --- Hostile files ---------------------------------------------------------------------------

// Random files built line by line from the shapes that matter to the parser (headers, keys,
// comments, blanks, junk), then sprinkled with NUL and random bytes, truncated, and now and then
// given a very long line: reading never fails or changes the file; a write changes at most one
// line, reads back, and leaves every other key as it was.
TEST(ProfileHostile, SeededRandomFiles) {
    // Names put into the files. They include spellings that differ only in case, an empty name,
    // one with a ']' that ends it early and one with a NUL, so that several headers can mean the
    // same section.
    const std::vector<std::string> sectionNames = {"General", "general",  "GENERAL", "Other",
                                                   "",        "Gen]eral", "Gen\0x"s};
    const std::vector<std::string> keyNames = {
        "OpponentSkill", "opponentskill", "YourFirstMove", "X", "", "Gen\0x"s};
    // The empty string stands twice to make lines without extra blanks more common. A lone CR and
    // a vertical tab are among the others because the reader trims them as well.
    const std::vector<std::string> blanks = {"", "", " ", "\t", " \t ", "\v", "\r"};
    const std::vector<std::string> values = {"3",  "0x3", "$1F", "-7", "3abc",     "\"4\"",
                                             "'5", "",    "a=b", ";c", "\xFF\xFE", "\0"s};
    // Repeats set the odds: half of the eight are LF and a quarter CR LF. A lone CR or no ending
    // at all lets the next piece run on in the same line, which gives shapes the generator does
    // not build on purpose.
    const std::vector<std::string> endings = {"\n", "\n", "\n", "\n", "\r\n", "\r\n", "\r", ""};
    // The names asked for, as opposed to those written above. " Other" and "Other" mean the same
    // section, since spaces around a name that is asked for are dropped.
    const std::vector<std::string> sections = {"General", "general", " Other", "Other", ""};
    const std::vector<std::string> keys = {"OpponentSkill", "opponentskill", "YourFirstMove", "X"};
    // Brings two spellings of a name together as the lookup does, so that the check after the
    // write can tell which probes mean the key just written. Leading spaces are enough, because
    // none of the names asked for ends in one.
    auto lower = [](std::string s) {
        for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
        while (!s.empty() && s.front() == ' ') s.erase(0, 1);
        return s;
    };

    std::mt19937 r(20240611);  // seeded: every run tries the same files
    TempDir dir;
    const std::string path = dir / "t.ini";
    const int rounds = 400;
    int probes = 0, found = 0;  // so the generator is seen to produce keys that are found
    for (int round = 0; round < rounds; ++round) {
        auto pick = [&r](const std::vector<std::string>& from) { return from[r() % from.size()]; };
        // About one file in ten starts with a byte-order mark.
        std::string file = r() % 10 == 0 ? "\xEF\xBB\xBF" : "";
        const int lineCount = int(r() % 24);
        for (int i = 0; i < lineCount; ++i) {
            // Of ten shapes, two are section headers, five are key lines, and one each is blanks,
            // random bytes and a comment. Key lines are the most common so that enough lookups
            // find something.
            const unsigned shape = r() % 10;
            if (shape < 2) {
                // One header in four lacks its ']', and one in four has a value following it as
                // junk.
                file += pick(blanks) + "[" + pick(blanks) + pick(sectionNames) + pick(blanks) +
                        (r() % 4 ? "]" : "") + (r() % 4 ? "" : pick(values));
            } else if (shape < 7) {
                // About one key line in eight starts with a ';' and so is a comment, and one in
                // eight has no '=' and so is no key.
                file += pick(blanks) + (r() % 8 ? "" : ";") + pick(keyNames) + pick(blanks) +
                        (r() % 8 ? "=" : "") + pick(blanks) + pick(values) + pick(blanks);
            } else if (shape == 7) {
                file += pick(blanks);
            } else if (shape == 8) {
                for (int j = int(r() % 12); j > 0; --j) file += char(r() % 256);
            } else {
                file += "; " + pick(keyNames) + "=" + pick(values);
            }
            file += pick(endings);
        }
        // Overwrites up to two bytes anywhere, which can break a header, join two lines or plant a
        // NUL. The test for an empty file keeps the remainder from dividing by zero.
        for (int j = int(r() % 3); j > 0 && !file.empty(); --j)
            file[r() % file.size()] = r() % 2 ? '\0' : char(r() % 256);
        // The long run goes in at a random place, so it may stretch a name, a value or a comment
        // far past the 1023 bytes a value keeps. Adding 1 to the size allows the very end and
        // avoids a division by zero.
        if (r() % 25 == 0) file.insert(r() % (file.size() + 1), std::string(300000, 'k'));
        // Comes last, so that the cut can also fall inside the long line or between a CR and its
        // LF.
        if (r() % 5 == 0) file.resize(r() % (file.size() + 1));
        WriteBytes(path, file);
        struct stat before {};
        ASSERT_EQ(::stat(path.c_str(), &before), 0);

        // What each probe gave before the write, to be compared with what it gives afterwards.
        // Keys that were not found are kept as kDefault, so a key that appears from nowhere is
        // noticed too.
        std::map<std::pair<std::string, std::string>, std::string> seen;
        pfm::TIniFile ini(path);
        for (const std::string& s : sections) {
            for (const std::string& k : keys) {
                std::string value = GetPrivateProfileString(s, k, kDefault, path);
                ASSERT_LE(value.size(), 1023u);
                seen[{s, k}] = value;
                ++probes;
                found += value != kDefault;
                // The number is of no interest, because the text may be anything; the call just
                // has to come back without an exception.
                ini.ReadInteger(s, k, 1);
                EXPECT_LE(GetPrivateProfileString(s, k, "", path, 8).size(), 7u);
            }
        }
        struct stat after {};
        ASSERT_EQ(::stat(path.c_str(), &after), 0);
        ASSERT_EQ(ReadBytes(path), file) << "round " << round << ": reading changed the file";
        // The time of change is compared as well as the bytes, since a rewrite with the same
        // contents would leave the bytes equal.
        EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
        EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);

        const std::string& section = sections[r() % sections.size()];
        const std::string& key = keys[r() % keys.size()];
        std::string value = std::to_string(r() % 100000);
        // Half of the values are made into text that is no integer, such as $123x-. They hold no
        // blanks or quotes at the ends, so they must read back exactly as written.
        if (r() % 2) value = "$" + value + "x-";
        ASSERT_TRUE(WritePrivateProfileString(section, key, value, path)) << "round " << round;
        const std::string written = ReadBytes(path);
        ASSERT_EQ(GetPrivateProfileString(section, key, kDefault, path), value)
            << "round " << round << ": " << Escaped(file);

        // The bytes removed from the old file lie within one line.
        std::size_t prefix = 0;
        // Finds the changed stretch by taking away what both versions share at the front and at
        // the back. From "K=3\n" to "K=15\n" the shared front is "K=", the shared back is the line
        // end, and the part removed is "3".
        while (prefix < file.size() && prefix < written.size() && file[prefix] == written[prefix])
            ++prefix;
        std::size_t suffix = 0;
        // The back may not reach into the front already counted. From "aa" to "aaa" the front
        // takes both bytes of the old text, so the back must stay at 0; otherwise the length in
        // the next step would fall below zero and wrap around.
        while (suffix < file.size() - prefix && suffix < written.size() - prefix &&
               file[file.size() - 1 - suffix] == written[written.size() - 1 - suffix])
            ++suffix;
        const std::string removed = file.substr(prefix, file.size() - prefix - suffix);
        // A removed line end would mean that two lines were joined or a line was dropped. When a
        // key or a section is only added, nothing is removed and the text is empty.
        EXPECT_EQ(removed.find('\n'), std::string::npos)
            << "round " << round << ": " << Escaped(file);

        for (const auto& [probe, old] : seen) {
            // Probes that mean the key just written are left out, in whatever spelling: after
            // writing General and OpponentSkill, general and opponentskill give the new value too.
            if (lower(probe.first) == lower(section) && lower(probe.second) == lower(key)) continue;
            EXPECT_EQ(GetPrivateProfileString(probe.first, probe.second, kDefault, path), old)
                << "round " << round << ": [" << probe.first << "] " << probe.second
                << " changed by writing [" << section << "] " << key << " in " << Escaped(file);
        }
        EXPECT_EQ(Listing(dir.Path()), std::set<std::string>{"t.ini"});
    }
    // Each round makes 5 times 4 probes, so 400 rounds give 8000, and more than 320 must find a
    // key. If a change to the generator made nearly all files useless, the checks above would pass
    // without testing much, and this one would fail.
    EXPECT_GT(found, probes / 25) << found << " of " << probes << " probes found a key";
}

}  // namespace
