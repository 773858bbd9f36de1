/*
 * Shows off-screen images in widgets and keeps a list of device contexts waiting to be released.
 * Resize and Invalidate collect dirty and erase regions and schedule an update; paintEvent then
 * runs the paint handler and copies the exposed part of the image to the screen. Flush takes the
 * shorter way and repaints at once, if asked without the handler. Pending contexts are released
 * directly or from the event loop.
 */
#include "gdi/Surfaces.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QMetaObject>
#include <QPaintEvent>
#include <QPainter>
#include <algorithm>
#include <vector>

namespace pfm::detail {

namespace {

int g_paintDepth = 0;

struct PendingContext {
    const void* key;
    const Surface* surface;
    std::function<void()> release;
};
std::vector<PendingContext> g_pending;
bool g_releasePosted = false;

}  // namespace

// ---------------------------------------------------------------------------------------------
// Surface

void Surface::Resize(int width, int height, const QColor& fill) {
    width = std::max(width, 0);
    height = std::max(height, 0);
    // The same size keeps the picture and marks nothing. Any other size starts from a filled
    // image, with the whole area due for erasing and painting.
    if (!image.isNull() && image.width() == width && image.height() == height) return;
    image = width && height ? QImage(width, height, QImage::Format_RGB32) : QImage();
    if (!image.isNull()) image.fill(fill);
    const QRect all = Rect();
    dirty = all;
    erase = all;
    if (widget) widget->update();
}

void Surface::Invalidate(const QRect& area, bool eraseFirst) {
    const QRect r = area & Rect();
    if (r.isEmpty()) return;
    dirty += r;
    if (eraseFirst) erase += r;
    if (widget) widget->update(r);
}

void Surface::Flush(const QRegion& region, bool onlyCopy) {
    SurfaceWidget* sw = widget;
    if (!sw || !sw->isVisible() || region.isEmpty()) return;
    if (painting || sw->InPaint()) return;  // the paint copies everything at its end
    // repaint() runs paintEvent before it returns, so the flag covers exactly this one paint.
    copyOnly = onlyCopy;
    sw->repaint(region);
    copyOnly = false;
    // A repaint may have swallowed pending invalid areas; ask for them again.
    if (!dirty.isEmpty()) sw->update(dirty);
}

// ---------------------------------------------------------------------------------------------
// SurfaceWidget

SurfaceWidget::SurfaceWidget(Surface* surface, PaintHandler paint, MouseHandler mouse,
                             QWidget* parent)
    : QWidget(parent), surface_(surface), paint_(std::move(paint)), mouse_(std::move(mouse)) {
    // The image supplies the pixels, so Qt need not clear the background first, which would
    // flicker.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
}

void SurfaceWidget::Detach() {
    surface_ = nullptr;
    paint_ = nullptr;
    mouse_ = nullptr;
}

void SurfaceWidget::paintEvent(QPaintEvent* e) {
    if (!surface_) return;
    ++g_paintDepth;
    ++inPaint_;
    if (!surface_->copyOnly && paint_) {
        const PaintHandler paint = paint_;  // the handler may detach this widget
        paint();
    }
    // Tested again because the handler may have called Detach() in the meantime.
    if (surface_) {
        QPainter p(this);
        for (const QRect& r : e->region()) {
            const QRect inside = r & surface_->Rect();
            if (!inside.isEmpty()) p.drawImage(inside.topLeft(), surface_->image, inside);
        }
    }
    --inPaint_;
    --g_paintDepth;
}

void SurfaceWidget::Mouse(QMouseEvent* e, MouseAction action) {
    if (!surface_ || !mouse_) return;
    // Running a local copy keeps the function alive if the handler destroys the member; nothing of
    // the widget is touched after the call.
    const MouseHandler mouse = mouse_;  // the handler may delete this widget
    mouse(e, action);
}

// ---------------------------------------------------------------------------------------------
// Contexts

SurfaceDC::SurfaceDC(QImage* image, TPoint at, TRect clipTo, std::function<void()> release)
    : release_(std::move(release)) {
    AttachSurface(image, at, clipTo);
}

SurfaceDC::~SurfaceDC() {
    if (!release_) return;
    // An exception leaving a destructor would end the program, so errors from the release function
    // are dropped here.
    try {
        release_();
    } catch (...) {
    }
}

void AddPendingContext(const void* key, const Surface* surface, std::function<void()> release) {
    g_pending.push_back(PendingContext{key, surface, std::move(release)});
}

void ForgetPendingContext(const void* key) {
    g_pending.erase(std::remove_if(g_pending.begin(), g_pending.end(),
                                   [&](const PendingContext& p) { return p.key == key; }),
                    g_pending.end());
}

void ReleasePendingContexts(const Surface* surface) {
    // Keys are collected first because a release may change g_pending and invalidate its
    // iterators. A null surface selects all entries.
    std::vector<const void*> todo;
    for (const PendingContext& p : g_pending)
        if (!surface || p.surface == surface) todo.push_back(p.key);
    for (const void* key : todo) {
        // An earlier release may have released (or destroyed) this holder already.
        auto it = std::find_if(g_pending.begin(), g_pending.end(),
                               [&](const PendingContext& p) { return p.key == key; });
        if (it == g_pending.end()) continue;
        // Copied, since the release may remove its own entry through ForgetPendingContext while it
        // runs.
        const std::function<void()> release = it->release;
        release();
    }
}

void ReleasePendingContextsSoon() {
    // One queued call serves any number of requests made before it runs.
    if (g_releasePosted || !QCoreApplication::instance()) return;
    g_releasePosted = true;
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [] {
            // Cleared before releasing, so a request made during the releases can queue another
            // pass.
            g_releasePosted = false;
            ReleasePendingContexts(nullptr);
        },
        Qt::QueuedConnection);
}

int PaintDepth() {
    return g_paintDepth;
}

bool IsOffscreenPlatform() {
    const QString name = QGuiApplication::platformName();
    return name == "offscreen" || name == "minimal";
}

}  // namespace pfm::detail
