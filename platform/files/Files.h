#pragma once
// Files the program writes outside its settings: the user's temporary folder and a fixed-name
// file in it. A fixed name in a folder other users can write to is a trap (a planted link or
// FIFO, someone else's file, a file swapped after it was written), so such files are written
// only into a folder of our own, checked as they are opened, and checked again before anyone
// is given their name.
#include <cstdint>
#include <string>
#include <string_view>

namespace pfm {

// The user's temporary folder, always ending in '/': $XDG_RUNTIME_DIR when it names a folder
// that is ours and that neither group nor others may write to (as the base-directory rules
// require of it), else $TMPDIR when it is an absolute path of an existing folder, else /tmp.
std::string TempFolder();

// A folder, ending in '/' and free of links, where a file can be written and handed to another
// program by name without anyone else being able to swap it. TempFolder() counts only when no
// other user can rename anything on its path (each folder from the root down is ours or root's,
// and sticky where group or others may write): as it is when it is ours and closed to group and
// others, else (a shared folder such as /tmp) its folder "pentix-<uid>" of ours, mode 0700, made
// when missing and used by every run. Otherwise, or when that name is taken, a folder "pentix"
// of ours in the user's cache folder ($XDG_CACHE_HOME when absolute, else $HOME/.cache), under
// the same rules. Empty, with errno set, when none can be had.
std::string PrivateTempFolder();

// Which file a write produced: its device and inode.
struct FileId {
    std::uint64_t device = 0, inode = 0;
};

// Writes bytes as the whole content of the file `name` (no '/') in folder, creating it (mode
// 0600) when missing. Refuses, before changing anything, a symbolic link at that path (never
// followed), anything that is not a regular file owned by the current user with a single link,
// and a FIFO (opened without blocking). On success returns true and, when `written` is given,
// stores which file was written; on failure returns false with errno set, and a refused file is
// untouched.
bool WritePrivateFile(std::string_view folder, std::string_view name, std::string_view bytes,
                      FileId* written = nullptr);

// Whether path still names the file that WritePrivateFile wrote: the same device and inode, and
// still a regular file of ours with a single link, not a symbolic link.
bool IsFileWritten(std::string_view path, const FileId& written);

}  // namespace pfm
