#pragma once
// What the program settles before its QApplication exists: how the screens scale and which title
// bar its windows get under Wayland.
#include <string>

namespace pfm {

// Before the QApplication exists: every screen's device pixel ratio becomes a whole number, so
// each pixel of the program's surfaces covers the same number of screen pixels. Scale factors
// forced through Qt's environment variables are rounded the same way (1.5 gives 2).
void PrepareScaling();
// Before the QApplication exists: under a Wayland compositor that leaves title bars to the
// program, its windows get our classic title bar (no maximise on a fixed-size window) instead
// of Qt's. A title bar the user chose through QT_WAYLAND_DECORATION stays; where our plugin is
// missing or was built for another Qt, Qt's own is used.
void PrepareDecorations();
// "1.5" -> "2", "DP-1=1.25;HDMI-1=2.5" -> "DP-1=1;HDMI-1=3"; no factor below 1. Text that is no
// number stays as it is.
std::string RoundScaleFactors(const std::string& factors);

}  // namespace pfm
