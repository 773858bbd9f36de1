/*
 * Keeps one current cursor for the whole process and shows it through Qt's override cursor, so it
 * covers every widget until the arrow is set again.
 */
#include "gdi/Cursors.h"

#include <QtGui/qguiapplication_platform.h>
#include <xcb/xcb.h>

#include <QCursor>
#include <QGuiApplication>

struct CursorObject {
    Qt::CursorShape shape;
};

namespace {
const CursorObject kArrow{Qt::ArrowCursor}, kWait{Qt::WaitCursor};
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
        case IDC_WAIT:
            return &kWait;
        default:
            return nullptr;
    }
}

HCURSOR SetCursor(HCURSOR cursor) {
    const HCURSOR previous = g_cursor;
    g_cursor = cursor;
    // The new value is stored before this test, so a cursor set before the application object
    // exists is still returned by GetCursor.
    if (!qGuiApp || cursor == previous) return previous;
    // The arrow means no override: emptying the whole stack lets widgets show their own cursors
    // again.
    if (cursor == &kArrow) {
        while (QGuiApplication::overrideCursor()) QGuiApplication::restoreOverrideCursor();
    } else {
        // A null cursor hides the pointer.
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
