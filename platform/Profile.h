#pragma once
// Private-profile (.ini) files with the semantics of the classic Windows profile routines, and a
// small settings-file class over them in the style of the class library's TIniFile.
//
// Reading, as those routines read:
// - Lines end at LF; a CR before it, and blanks (space, tab, vertical tab, form feed, CR) around
//   names and values are ignored.
// - "[name]" starts a section; the name ends at the first ']' (or the end of the line) and the
//   rest of the line is ignored. Lines before the first section belong to no section.
// - A line whose first non-blank character is ';' is a comment. Any other line with a '=' is a
//   key: the name before the first '=', the value after it. A line without '=' is no key.
// - Section and key names match without regard to ASCII case; blanks around the names asked for
//   are ignored. The first matching section and, in it, the first matching key win.
// - A value enclosed in matching single or double quotes loses them. A value is read into a
//   buffer, so at most size - 1 characters are kept, and it ends at a NUL byte, as a C string.
// - A UTF-8 byte-order mark at the start of the file is skipped.
// - A missing or unreadable file, one that is not a regular file, and one larger than 16 MiB
//   read as an empty one. Reading never changes the file.
//
// Writing replaces only the line of the key written (keeping its line ending) or adds a line
// for it after the last non-blank line of its section; a missing section is added at the end of
// the file, a missing file is created. Every other byte of the file is kept. New lines end as
// the file's first line does (LF in a new file). The file is replaced atomically: a complete new
// file is written and synced beside it and renamed over it, so a failed write leaves the old one
// intact. A symbolic link at the file's path is replaced, not followed.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace pfm {

// The buffer size the settings are read with: values keep at most 1023 characters.
inline constexpr std::size_t kProfileBufferSize = 1024;

// The settings file's name for a program file: the name without its directory, with the
// extension (from the last '.' after the last '/') replaced by ".ini", or ".ini" appended.
// "/usr/games/pentix" gives "pentix.ini", "a.out" gives "a.ini".
std::string SettingsFileName(std::string_view programPath);

// The user's configuration folder, without a trailing '/': $XDG_CONFIG_HOME when it is set and
// absolute, else $HOME/.config (the home folder from the user database when HOME is unset).
// Empty when neither can be determined.
std::string SettingsFolder();

// Where the profile routines keep a file: a name without '/' lives in SettingsFolder(), any
// other name is used as it stands.
std::string ProfilePath(std::string_view fileName);

// The value of key in section of the file, or def when the file, section or key is missing.
// Truncated to size - 1 characters (nothing when size is 0), as the Windows routine does.
std::string GetPrivateProfileString(std::string_view section, std::string_view key,
                                    std::string_view def, std::string_view fileName,
                                    std::size_t size = kProfileBufferSize);

// Writes key=value into section of the file (section and key with blanks around them removed).
// A bare file name's folder, SettingsFolder(), is created (mode 0700) when missing; other
// folders must exist. On success returns true. On failure returns false with errno telling why,
// and the file is as it was: EINVAL when the name, section, key or value cannot be written as a
// line of its own (a line break or NUL anywhere, an empty key, a key with '=' or beginning with
// '[' or ';', a section with ']', a name with blanks around it that would not read back) or when
// the file is not a regular file; EFBIG when it is over 16 MiB; or the error of the failed file
// operation (EACCES for a folder we may not write to: the file is replaced, never rewritten in
// place).
bool WritePrivateProfileString(std::string_view section, std::string_view key,
                               std::string_view value, std::string_view fileName);

// The integer a settings value stands for, as the class library's ReadInteger converts it:
// leading blanks, an optional sign, then decimal digits or hexadecimal digits after "$", "0x"
// or "0X"; nothing may follow. Decimal must fit 32 signed bits; hexadecimal may use all 32 bits
// (so "$FFFFFFFF" is -1). Anything else, "3abc" and "" included, is no integer.
std::optional<std::int32_t> ParseProfileInteger(std::string_view text);

// The steps of an atomic write, for injecting faults in tests.
enum class ProfileWriteStep { Create, Write, Sync, Close, Rename };

// Called before each step of a write; a non-zero result makes that step fail with that errno
// value instead of being performed. An empty hook (the default) injects nothing.
using ProfileFaultHook = std::function<int(ProfileWriteStep)>;
void SetProfileFaultHook(ProfileFaultHook hook);

// A settings file, named as the profile routines name it (a bare name lives in the settings
// folder). Reads give the default on anything missing or malformed; writes throw
// EPlatformError "Unable to write to <name without directory>" when they fail.
class TIniFile {
  public:
    explicit TIniFile(std::string fileName) : fileName_(std::move(fileName)) {}

    const std::string& FileName() const { return fileName_; }

    std::string ReadString(std::string_view section, std::string_view key,
                           std::string_view def) const;
    // The value read by ParseProfileInteger; def when it is missing or no integer.
    std::int32_t ReadInteger(std::string_view section, std::string_view key,
                             std::int32_t def) const;
    // True when the integer read (def as 1 or 0 when missing or malformed) is not 0.
    bool ReadBool(std::string_view section, std::string_view key, bool def) const;

    void WriteString(std::string_view section, std::string_view key, std::string_view value);
    // Writes the value in decimal.
    void WriteInteger(std::string_view section, std::string_view key, std::int32_t value);
    // Writes "1" or "0".
    void WriteBool(std::string_view section, std::string_view key, bool value);

  private:
    std::string fileName_;
};

}  // namespace pfm
