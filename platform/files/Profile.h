#pragma once
// Private-profile (.ini) files read and written the way the classic Windows profile routines do,
// and a small settings-file class over them that turns values into integers and flags and
// failed writes into errors.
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
//   read as an empty one. Reading never changes the file. Each look-up reads the file once and
//   scans it in place, so memory stays near the file's size.
//
// Writing replaces only the line of the key written (keeping its line ending) or adds a line
// for it after the last non-blank line of its section; a missing section is added at the end of
// the file, a missing file is created. Every other byte of the file is kept. New lines end as
// the file's first line does (LF in a new file). A symbolic link at the path (or a chain of
// them) is written through: the file it ends at gets the new contents and the links stay. A link
// is followed only where nobody else could have planted or redirected it: every folder on the way
// to the link and to its target (the link's own folder and the target's included) is ours or
// root's and closed to others' writes, or sticky, where the link must be ours or the folder
// owner's; group write counts as closed when the group is our own private group (nobody else's
// primary group, no other member). Every decision is made on what was opened: the folder is
// opened once and the file in it without following links. The file is replaced atomically: a
// complete new file, with the mode the umask gives a new file (narrowed to the old file's when
// that was ours), is written and synced beside it and renamed over it, so a failed or
// interrupted write leaves the old one intact; temporary files that an interrupted write left
// behind are removed by the next one that succeeds. Writers of one file take turns, each holding
// the lock of a lock file beside it (ours, mode 0600, which no other user can open) from its
// read of the file to its rename, so concurrent writers of different keys keep each other's keys.
// Only when the folder refuses new files, or the file cannot be renamed over (EBUSY: a file
// mounted there), while the file itself may be written is the file rewritten in place.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace pfm {

// The buffer size the settings are read with: values keep at most 1023 characters.
inline constexpr std::size_t kProfileBufferSize = 1024;

// How long a write waits for another writer of the same file before it gives up.
inline constexpr int kProfileLockWaitMs = 3000;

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
// folders must exist, also the folder a dangling link names. On success returns true. On failure
// returns false with errno telling why, and the file is as it was: EINVAL when the name,
// section, key or value cannot be written as a line of its own (a line break or NUL anywhere, an
// empty key, a key with '=' or beginning with '[' or ';', a section with ']', a name with blanks
// around it that would not read back) or when the file is not a regular file; EFBIG when the
// file, before or after the edit, is over 16 MiB (what a read would refuse); ELOOP for a loop
// of links; EACCES or EPERM when the file exists and we may not write it (a read-only file is
// never replaced behind its owner's back), when the folder refuses a new file, or for a link
// that is not followed (above); EWOULDBLOCK when another writer held the file's lock for
// kProfileLockWaitMs; or the error of the failed file operation.
bool WritePrivateProfileString(std::string_view section, std::string_view key,
                               std::string_view value, std::string_view fileName);

// One key to write: its section, its name and its value.
struct ProfileEdit {
    std::string section, key, value;
};

// Writes every edit, in order, into the file in a single replace: the result is what writing
// them one by one with WritePrivateProfileString would give, but the file holds either all of
// them or, on failure (errno as there, checked for every edit before anything is written), none.
bool WritePrivateProfileStrings(std::span<const ProfileEdit> edits, std::string_view fileName);

// The integer a settings value stands for: leading blanks, an optional sign, then decimal digits or
// hexadecimal digits after "$", "0x" or "0X"; nothing may follow. Decimal must fit 32 signed bits;
// hexadecimal may use all 32 bits (so "$FFFFFFFF" is -1). Anything else, "3abc" and "" included, is
// no integer.
std::optional<std::int32_t> ParseProfileInteger(std::string_view text);

// The steps of a write, for injecting faults in tests: an atomic replace goes through all five
// (Create is the temporary file's); a rewrite in place through Create (refused by the folder),
// then Write, Sync and Close on the file itself.
enum class ProfileWriteStep { Create, Write, Sync, Close, Rename };

// Called before each step of a write; a non-zero result makes that step fail with that errno
// value instead of being performed. An empty hook (the default) injects nothing. Returns the
// previous hook.
using ProfileFaultHook = std::function<int(ProfileWriteStep)>;
ProfileFaultHook SetProfileFaultHook(ProfileFaultHook hook);

// Installs a fault hook for one scope, then puts the previous one back.
class ScopedProfileFaultHook {
  public:
    explicit ScopedProfileFaultHook(ProfileFaultHook hook)
        : old_(SetProfileFaultHook(std::move(hook))) {}
    ~ScopedProfileFaultHook() { SetProfileFaultHook(std::move(old_)); }
    ScopedProfileFaultHook(const ScopedProfileFaultHook&) = delete;
    ScopedProfileFaultHook& operator=(const ScopedProfileFaultHook&) = delete;

  private:
    ProfileFaultHook old_;
};

// Called every 10 ms or so while a write waits for another writer's lock, so that a program can
// keep its windows painted meanwhile. An empty hook (the default) does nothing.
using ProfileWaitHook = std::function<void()>;
void SetProfileWaitHook(ProfileWaitHook hook);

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

    // Each of these is one replace of the file.
    void WriteString(std::string_view section, std::string_view key, std::string_view value);
    // Writes the value in decimal.
    void WriteInteger(std::string_view section, std::string_view key, std::int32_t value);
    // Writes "1" or "0".
    void WriteBool(std::string_view section, std::string_view key, bool value);

  private:
    std::string fileName_;
};

// Writes collected for one settings file and written together by Commit, in one replace: a
// program that saves several values at once never leaves some of them new and some old.
class TIniBatch {
  public:
    explicit TIniBatch(const TIniFile& file) : fileName_(file.FileName()) {}

    void WriteString(std::string_view section, std::string_view key, std::string_view value);
    // Writes the value in decimal.
    void WriteInteger(std::string_view section, std::string_view key, std::int32_t value);
    // Writes "1" or "0".
    void WriteBool(std::string_view section, std::string_view key, bool value);

    // Writes everything collected so far and forgets it. Throws EPlatformError "Unable to write
    // to <name without directory>" when the write fails; the file is then as it was.
    void Commit();

  private:
    std::string fileName_;
    std::vector<ProfileEdit> edits_;
};

}  // namespace pfm
