#pragma once
// The one exception type of the platform layer: an operation of the window system or the file
// system failed. The application's message loop shows its message in the standard error box.
#include <stdexcept>

namespace pfm {

struct EPlatformError : std::runtime_error {
    using runtime_error::runtime_error;
};

}  // namespace pfm
