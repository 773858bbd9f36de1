/*
 * Adjusts Qt's scaling environment variables, works out what scale a window can take, and
 * registers a title bar plugin directory. Qt reads the variables when the application object is
 * built, so PrepareScaling and a ScopedScale must act before that, while CurrentScale and
 * FittingScale ask the running application for its primary screen. PrepareDecorations first asks
 * LoadedLibraryVersion which Wayland client library is in memory, and returns quietly at the first
 * check that fails.
 */
#include "look/Startup.h"

#include <link.h>

#include <QCoreApplication>
#include <QGuiApplication>
#include <QMenuBar>
#include <QScreen>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string_view>
#include <system_error>

namespace pfm {

// Copies the text one character at a time and replaces only whole values. In "DP-1=1.25" the 1
// after the hyphen is copied as part of the name, and the value after "=" becomes 1.
std::string RoundScaleFactors(const std::string& factors) {
    std::string out;
    std::size_t i = 0;
    while (i < factors.size()) {
        const char c = factors[i];
        const bool startsNumber = (c >= '0' && c <= '9') || c == '.';
        // A number is a factor only where it stands alone or after "name=".
        const bool atValue =
            i == 0 || factors[i - 1] == '=' || factors[i - 1] == ';' || factors[i - 1] == ',';
        if (!startsNumber || !atValue) {
            out += c;
            ++i;
            continue;
        }
        std::size_t end = i;
        while (end < factors.size() && factors[end] != ';' && factors[end] != ',') ++end;
        const std::string value = factors.substr(i, end - i);
        char* stop = nullptr;
        const double factor = std::strtod(value.c_str(), &stop);
        // strtod must consume the whole value, so "1.5x" is copied unchanged. lround takes halves
        // away from zero (2.5 gives 3), and the lower bound lifts 0.4 from 0 to 1.
        if (stop && *stop == '\0' && !value.empty() && std::isfinite(factor))
            out += std::to_string(std::max(1L, std::lround(factor)));
        else
            out += value;
        i = end;
    }
    return out;
}

void PrepareScaling() {
    QGuiApplication::setHighDpiScaleFactorRoundingPolicy(
        Qt::HighDpiScaleFactorRoundingPolicy::Round);
    // Factors given through the environment bypass the rounding policy.
    for (const char* name : {"QT_SCALE_FACTOR", "QT_SCREEN_SCALE_FACTORS"}) {
        if (!qEnvironmentVariableIsSet(name)) continue;
        const std::string value = qgetenv(name).toStdString();
        const std::string rounded = RoundScaleFactors(value);
        if (rounded != value) qputenv(name, QByteArray::fromStdString(rounded));
    }
}

int CurrentScale() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? std::max(1, int(std::lround(screen->devicePixelRatio()))) : 1;
}

// Compares in physical pixels: the available area is logical and is multiplied by the ratio, the
// client size and menu bar height by the scale being tried. With 3840 x 2100 physical pixels at
// ratio 3, a client of 640 x 800 needs 2400 rows at 3 but 1600 at 2, so the result is 2.
int FittingScale(int clientWidth, int clientHeight, bool withMenuBar) {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) return 1;
    int height = clientHeight;
    if (withMenuBar) {
        QMenuBar bar;
        bar.addAction(QStringLiteral("&Game"));
        height += bar.sizeHint().height();
    }
    const qreal ratio = screen->devicePixelRatio();
    const QRect area = screen->availableGeometry();
    const double areaWidth = area.width() * ratio, areaHeight = area.height() * ratio;
    for (int scale = CurrentScale(); scale > 1; --scale)
        if (clientWidth * scale <= areaWidth && height * scale <= areaHeight) return scale;
    return 1;
}

ScopedScale::ScopedScale(int scale) {
    // Saved before anything is written and in the order of kNames, since the destructor pairs the
    // entries by index. The flag tells an unset variable from one set to an empty value.
    for (const char* name : kNames) {
        saved_.emplace_back(qEnvironmentVariableIsSet(name), qgetenv(name));
    }
    // Qt's own factors (from the screen's resolution or per screen) off, the global one exact.
    qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
    qunsetenv("QT_SCREEN_SCALE_FACTORS");
    qputenv("QT_SCALE_FACTOR", QByteArray::number(std::max(1, scale)));
}

ScopedScale::~ScopedScale() {
    for (std::size_t i = 0; i < saved_.size(); ++i) {
        if (saved_[i].first)
            qputenv(kNames[i], saved_[i].second);
        else
            qunsetenv(kNames[i]);
    }
}

std::string LoadedLibraryVersion(const std::string& soname) {
    struct Search {
        const std::string& soname;
        std::string path;
    } search{soname, {}};
    dl_iterate_phdr(
        [](dl_phdr_info* info, std::size_t, void* data) {
            auto& s = *static_cast<Search*>(data);
            const std::string_view name = info->dlpi_name ? info->dlpi_name : "";
            // Without a slash rfind gives npos, and adding 1 wraps to 0, which keeps the whole
            // name.
            const std::string_view base = name.substr(name.rfind('/') + 1);
            // The prefix must be followed by a dot or the end, so a longer library name with the
            // same beginning does not match. Returning 0 continues the walk; the 1 below ends it
            // at the first match.
            if (!base.starts_with(s.soname) ||
                (base.size() > s.soname.size() && base[s.soname.size()] != '.'))
                return 0;
            s.path = std::string(name);
            return 1;
        },
        &search);
    if (search.path.empty()) return {};
    // The loader names the library by its soname ("….so.6"); the file it links to carries the
    // whole version.
    std::error_code error;
    const std::string file = std::filesystem::canonical(search.path, error).filename().string();
    if (error || file.size() <= soname.size() + 1 || !file.starts_with(soname + '.')) return {};
    return file.substr(soname.size() + 1);
}

void PrepareDecorations() {
#ifdef PENTIX_DECORATION_DIR
    // The plugin derives from classes laid out as one release of Qt's Wayland client library
    // builds them. Refused here, before Qt is told its name, Qt's own title bar stays.
    if (LoadedLibraryVersion("libQt6WaylandClient.so") != PENTIX_DECORATION_QT) return;
    std::error_code error;
    // The plugin directory is resolved from the executable's own location, so the working
    // directory plays no part.
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) return;
    const std::filesystem::path dir = program.parent_path() / PENTIX_DECORATION_DIR;
    if (!std::filesystem::is_directory(dir / "wayland-decoration-client", error)) return;
    QCoreApplication::addLibraryPath(QString::fromStdString(dir.lexically_normal().string()));
    if (!qEnvironmentVariableIsSet("QT_WAYLAND_DECORATION"))
        qputenv("QT_WAYLAND_DECORATION", PENTIX_DECORATION_KEY);
#endif
}

}  // namespace pfm
