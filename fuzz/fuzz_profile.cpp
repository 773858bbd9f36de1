// The settings reader and writer on files of any bytes and edits of any names and values.
// Reads agree with a small model of the reading rules written from the header alone; a write
// either is refused with EINVAL and leaves the file's bytes as they were, or succeeds, and then
// every key edited reads back as written and every other key of the old file reads as before.
//
// Input: the file's bytes, optionally followed by "\0EDITS\0" and edits, each
// section 0x1F key 0x1F value 0x1E. Without edits, two fixed ones are made.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "files/Profile.h"

namespace {

// A folder of the run's own, in memory where there is one: every write syncs its file.
const std::string& Folder() {
    static const std::string& folder = *[] {
        const std::filesystem::path base = std::filesystem::is_directory("/dev/shm")
                                               ? std::filesystem::path("/dev/shm")
                                               : std::filesystem::temp_directory_path();
        auto* pattern = new std::string(base / "pentix-fuzz-XXXXXX");  // outlives the atexit
        if (!::mkdtemp(pattern->data())) std::abort();
        std::atexit([] { std::filesystem::remove_all(Folder()); });
        return pattern;
    }();
    return folder;
}

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

void WriteAll(const std::string& path, std::string_view bytes) {
    std::filesystem::remove_all(path);
    std::ofstream(path, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
}

// --- The model: the reading rules as the header states them ------------------------------------

bool Blank(char c) {
    return c == ' ' || c == '\t' || c == '\v' || c == '\f' || c == '\r';
}

std::string Trim(std::string s, bool spacesOnly = false) {
    auto blank = [&](char c) { return spacesOnly ? c == ' ' : Blank(c); };
    while (!s.empty() && blank(s.front())) s.erase(0, 1);
    while (!s.empty() && blank(s.back())) s.pop_back();
    return s;
}

std::string Lower(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return s;
}

std::string UpToNul(const std::string& s) {
    return s.substr(0, s.find('\0'));
}

// The names of every key line of the file in order, with the section each belongs to (nullopt
// before the first section), lower-cased.
std::vector<std::pair<std::optional<std::string>, std::string>> ModelKeys(std::string text) {
    if (text.rfind("\xEF\xBB\xBF", 0) == 0) text.erase(0, 3);
    std::vector<std::pair<std::optional<std::string>, std::string>> keys;
    std::optional<std::string> section;
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t lf = text.find('\n', pos);
        std::string line = text.substr(pos, lf == std::string::npos ? std::string::npos : lf - pos);
        pos = lf == std::string::npos ? text.size() : lf + 1;
        line = Trim(line);
        if (line.empty() || line.front() == ';') continue;
        if (line.front() == '[') {
            std::string name = line.substr(1);
            section = Lower(Trim(UpToNul(name.substr(0, name.find(']')))));
            continue;
        }
        std::size_t eq = line.find('=');
        if (eq != std::string::npos)
            keys.push_back({section, Lower(Trim(UpToNul(line.substr(0, eq))))});
    }
    return keys;
}

// What a look-up gives: the first section of that name, the first key of that name in it.
std::optional<std::string> ModelLookUp(const std::string& text, std::string section,
                                       std::string key) {
    section = Lower(Trim(section, true));
    key = Lower(Trim(key, true));
    bool inFirst = false, passedFirst = false;
    std::string t = text;
    if (t.rfind("\xEF\xBB\xBF", 0) == 0) t.erase(0, 3);
    std::size_t pos = 0;
    while (pos < t.size()) {
        std::size_t lf = t.find('\n', pos);
        std::string line = t.substr(pos, lf == std::string::npos ? std::string::npos : lf - pos);
        pos = lf == std::string::npos ? t.size() : lf + 1;
        line = Trim(line);
        if (line.empty() || line.front() == ';') continue;
        if (line.front() == '[') {
            if (inFirst) passedFirst = true;
            inFirst = false;
            std::string name = line.substr(1);
            name = Lower(Trim(UpToNul(name.substr(0, name.find(']')))));
            if (!passedFirst && name == section) inFirst = true;
            if (passedFirst) break;
            continue;
        }
        if (!inFirst) continue;
        std::size_t eq = line.find('=');
        if (eq == std::string::npos) continue;
        if (Lower(Trim(UpToNul(line.substr(0, eq)))) != key) continue;
        std::string value = Trim(line.substr(eq + 1));
        if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
            value.back() == value.front())
            value = value.substr(1, value.size() - 2);
        value = UpToNul(value);
        if (value.size() > pfm::kProfileBufferSize - 1) value.resize(pfm::kProfileBufferSize - 1);
        return value;
    }
    return std::nullopt;
}

const std::string kMissing = "\x01missing";

std::string Read(const std::string& section, const std::string& key, const std::string& path) {
    return pfm::GetPrivateProfileString(section, key, kMissing, path);
}

void Check(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "check failed: %s\n", what);
        std::abort();
    }
}

std::vector<pfm::ProfileEdit> ParseEdits(std::string_view text) {
    std::vector<pfm::ProfileEdit> edits;
    while (!text.empty()) {
        std::size_t end = text.find('\x1e');
        std::string_view record = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
        std::size_t a = record.find('\x1f');
        std::size_t b = a == std::string_view::npos ? a : record.find('\x1f', a + 1);
        if (b == std::string_view::npos) continue;
        edits.push_back({std::string(record.substr(0, a)),
                         std::string(record.substr(a + 1, b - a - 1)),
                         std::string(record.substr(b + 1))});
        if (edits.size() == 8) break;
    }
    return edits;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    constexpr std::string_view kMarker{"\0EDITS\0", 7};
    const std::size_t marker = input.find(kMarker);
    const std::string file(input.substr(0, marker));
    std::vector<pfm::ProfileEdit> edits =
        marker == std::string_view::npos
            ? std::vector<pfm::ProfileEdit>{{"General", "OpponentSkill", "3"},
                                            {"General", "YourFirstMove", "0"}}
            : ParseEdits(input.substr(marker + kMarker.size()));
    const std::string path = Folder() + "/pentix.ini";
    WriteAll(path, file);

    // Reads agree with the model, for the names edited and for every key of the file.
    std::vector<std::pair<std::string, std::string>> probes;
    for (const pfm::ProfileEdit& e : edits) probes.push_back({e.section, e.key});
    for (const auto& [section, key] : ModelKeys(file))
        if (section) probes.push_back({*section, key});
    std::vector<std::string> before;
    for (const auto& [section, key] : probes) {
        const std::string got = Read(section, key, path);
        const std::optional<std::string> model = ModelLookUp(file, section, key);
        Check(got == model.value_or(kMissing), "a read differs from the model");
        before.push_back(got);
    }
    Check(ReadAll(path) == file, "a read changed the file");

    errno = 0;
    const bool written = pfm::WritePrivateProfileStrings(edits, path);
    const std::string after = ReadAll(path);
    if (!written) {
        Check(errno == EINVAL, "a write failed for another reason than its names or values");
        Check(after == file, "a refused write changed the file");
        return 0;
    }
    // The last edit of a key wins; names match without regard to case and spaces around them.
    std::map<std::pair<std::string, std::string>, std::string> expected;
    for (const pfm::ProfileEdit& e : edits)
        expected[{Lower(Trim(e.section, true)), Lower(Trim(e.key, true))}] = e.value;
    for (std::size_t i = 0; i < probes.size(); ++i) {
        const auto& [section, key] = probes[i];
        const std::string got = Read(section, key, path);
        Check(got == ModelLookUp(after, section, key).value_or(kMissing),
              "a read after the write differs from the model");
        auto it = expected.find({Lower(Trim(section, true)), Lower(Trim(key, true))});
        if (it == expected.end()) {
            Check(got == before[i], "a key not edited changed");
            continue;
        }
        std::string value = Trim(it->second);
        if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
            value.back() == value.front())
            value = value.substr(1, value.size() - 2);
        if (value.size() > pfm::kProfileBufferSize - 1) value.resize(pfm::kProfileBufferSize - 1);
        Check(got == value, "an edited key does not read back as written");
    }
    // The file holds only itself: no temporary file is left beside it.
    std::size_t entries = 0;
    for ([[maybe_unused]] auto& entry : std::filesystem::directory_iterator(Folder())) ++entries;
    Check(entries == 1, "a file was left beside the settings");
    return 0;
}
