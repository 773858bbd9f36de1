#include "Startup.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace pfm {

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

void PrepareDecorations() {
#ifdef PENTIX_DECORATION_DIR
    // The plugin derives from classes laid out as one Qt release builds them.
    if (qstrcmp(qVersion(), PENTIX_DECORATION_QT) != 0) return;
    std::error_code error;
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
