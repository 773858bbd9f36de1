#pragma once
// The one exception type of the platform layer: an operation of the window system or the file
// system failed. The application's message loop shows its message in the standard error box.
//
// `pfm` holds what is the layer's own: this type, Files.h, Profile.h, the tests' hooks
// (pfm::testing) and the internals of the private headers (pfm::detail). The names that stand in
// for the classic class library and API (TForm, GetDC, clBtnFace …) stay global.
#include <stdexcept>

namespace pfm {

struct EPlatformError : std::runtime_error {
    using runtime_error::runtime_error;
};

}  // namespace pfm
