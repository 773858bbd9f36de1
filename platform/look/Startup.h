#pragma once
// What the program settles before its first window: how the screens scale and which title bar
// its windows get under Wayland.
#include <QByteArray>
#include <string>
#include <utility>
#include <vector>

namespace pfm {

// Before the QApplication exists: every screen's device pixel ratio becomes a whole number, so
// each pixel of the program's surfaces covers the same number of screen pixels. Scale factors
// forced through Qt's environment variables are rounded the same way (1.5 gives 2).
void PrepareScaling();
// After the QApplication exists, before its first window: under a Wayland compositor that
// leaves title bars to the program, its windows get our classic title bar (no maximise on a
// fixed-size window) instead of Qt's. Qt is told of our plugin only when the Qt Wayland client
// library loaded is the release the plugin was built for; a title bar the user chose through
// QT_WAYLAND_DECORATION stays; otherwise (another release, no plugin, no Wayland) Qt's own is
// used.
void PrepareDecorations();
// The version in the file name of the loaded library whose soname starts `soname`, links
// followed ("libQt6WaylandClient.so" -> "6.4.2" for libQt6WaylandClient.so.6.4.2); "" when no
// such library is loaded.
std::string LoadedLibraryVersion(const std::string& soname);
// With the QApplication running: the whole factor of the primary screen's pixels (1 or more).
int CurrentScale();
// With the QApplication running and the classic look set: the largest whole factor, not above
// CurrentScale(), at which a fixed window of clientWidth x clientHeight pixels (with a menu bar
// of the classic look above them) fits the primary screen's available area; 1 where none fits.
// The window's frame is not counted: it is the window manager's and unknown before showing.
int FittingScale(int clientWidth, int clientHeight, bool withMenuBar);
// While it lives, the environment makes a new QApplication scale every screen by exactly
// `scale`; the variables it changes go back to what they were when it goes, so that programs
// started later (the web browser) see the user's own.
class ScopedScale {
  public:
    explicit ScopedScale(int scale);
    ~ScopedScale();
    ScopedScale(const ScopedScale&) = delete;
    ScopedScale& operator=(const ScopedScale&) = delete;

  private:
    static constexpr const char* kNames[] = {"QT_ENABLE_HIGHDPI_SCALING", "QT_SCREEN_SCALE_FACTORS",
                                             "QT_SCALE_FACTOR"};
    std::vector<std::pair<bool, QByteArray>> saved_;
};
// "1.5" -> "2", "DP-1=1.25;HDMI-1=2.5" -> "DP-1=1;HDMI-1=3"; no factor below 1. Text that is no
// number stays as it is.
std::string RoundScaleFactors(const std::string& factors);

}  // namespace pfm
