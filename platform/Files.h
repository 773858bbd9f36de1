#pragma once
// Files the program writes outside its settings: the user's temporary folder and a fixed-name
// file in it. A fixed name in a folder other users can write to is a trap (a planted link or
// FIFO, someone else's file), so the writer checks what it opened before it changes anything.
#include <string>
#include <string_view>

namespace pfm {

// The user's temporary folder, always ending in '/': $XDG_RUNTIME_DIR when it is set to an
// absolute path of an existing folder (private to the user), else $TMPDIR when it is one too,
// else /tmp.
std::string TempFolder();

// Writes bytes as the whole content of the file `name` (no '/') in folder, creating it (mode
// 0600) when missing. Refuses, before changing anything, a symbolic link at that path (never
// followed), anything that is not a regular file owned by the current user with a single link,
// and a FIFO (opened without blocking). On success returns true; on failure returns false with
// errno set, and a refused file is untouched.
bool WritePrivateFile(std::string_view folder, std::string_view name, std::string_view bytes);

// Whether path names a regular file owned by the current user, not a symbolic link.
bool IsOwnRegularFile(std::string_view path);

}  // namespace pfm
