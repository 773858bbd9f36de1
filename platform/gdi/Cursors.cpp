/*
 * Maps five system cursor ids to fixed static objects and shows the chosen one across the whole
 * application through Qt's override cursor. The handles are addresses of those statics, so
 * comparing pointers compares cursors and nothing is freed. The current handle is kept in one
 * global, which starts as the arrow.
 */
#include "Cursors.h"

#include <QtGui/qguiapplication_platform.h>
#include <xcb/xcb.h>

#include <QCursor>
#include <QGuiApplication>

struct CursorObject {
    Qt::CursorShape shape;
};

namespace {
const CursorObject kArrow{Qt::ArrowCursor}, kIBeam{Qt::IBeamCursor}, kWait{Qt::WaitCursor},
    kCross{Qt::CrossCursor}, kAppStarting{Qt::BusyCursor};
HCURSOR g_cursor = &kArrow;

// The cursor change must reach the X server before a long computation starts.
void FlushWindowSystem() {
    auto* app = qGuiApp;
    if (!app || QGuiApplication::platformName() != "xcb") return;
    auto* x11 = app->nativeInterface<QNativeInterface::QX11Application>();
    if (x11 && x11->connection()) xcb_flush(x11->connection());
}
}  // namespace

HCURSOR LoadCursor(std::nullptr_t, int id) {
    switch (id) {
        case IDC_ARROW:
            return &kArrow;
        case IDC_IBEAM:
            return &kIBeam;
        case IDC_WAIT:
            return &kWait;
        case IDC_CROSS:
            return &kCross;
        case IDC_APPSTARTING:
            return &kAppStarting;
        default:
            return nullptr;
    }
}

HCURSOR SetCursor(HCURSOR cursor) {
    const HCURSOR previous = g_cursor;
    g_cursor = cursor;
    if (!qGuiApp || cursor == previous) return previous;
    // The arrow is shown by having no override at all, so the loop empties Qt's stack. Other
    // cursors replace the top entry, which keeps the stack from growing. A null handle hides the
    // pointer.
    if (cursor == &kArrow) {
        while (QGuiApplication::overrideCursor()) QGuiApplication::restoreOverrideCursor();
    } else {
        const QCursor qc(cursor ? cursor->shape : Qt::BlankCursor);
        if (QGuiApplication::overrideCursor())
            QGuiApplication::changeOverrideCursor(qc);
        else
            QGuiApplication::setOverrideCursor(qc);
    }
    FlushWindowSystem();
    return previous;
}

HCURSOR GetCursor() {
    return g_cursor;
}
