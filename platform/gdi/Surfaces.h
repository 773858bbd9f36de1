#pragma once
// Surfaces, for the platform's own sources: the off-screen image of a custom-painted window's
// client area, the widget that shows it, its pending invalid area, the device contexts that draw
// on it and the flush that puts their drawing on screen at once. A surface knows nothing of
// controls: its owner paints, and takes mouse input, through the widget's two handlers.
#include <QImage>
#include <QPointer>
#include <QRegion>
#include <QWidget>
#include <functional>

#include "gdi/Gdi.h"

class QMouseEvent;

namespace pfm::detail {

class SurfaceWidget;

struct Surface {
    QPointer<SurfaceWidget> widget;
    QImage image;           // RGB32, the client area
    QRegion dirty, erase;   // pending invalid area, and the part of it to erase first
    bool painting = false;  // the owner's paint cycle is running
    TRect paintClip;
    bool copyOnly = false;  // the next paint event only copies (a device context's flush)

    QRect Rect() const { return QRect(QPoint(0, 0), image.size()); }
    // Makes the image width × height (negative: 0), filled with `fill`; all of it becomes
    // invalid with erase. Nothing happens when the size stays. The QImage object itself stays, so
    // contexts pointing at it remain valid.
    void Resize(int width, int height, const QColor& fill);
    // Marks `area` (clipped to the image) for painting, erasing it first if asked, and asks the
    // widget for a paint event.
    void Invalidate(const QRect& area, bool erase);
    // Puts `region` on screen now if the widget is shown (not from inside a paint, which copies
    // at its end). copyOnly: without asking the owner to paint pending invalid areas.
    void Flush(const QRegion& region, bool copyOnly);
};

enum class MouseAction { Press, DoubleClick, Release, Move };

// Shows a surface: a paint event asks the owner to paint what is pending (unless the surface
// only copies this time), then copies the image. Mouse input goes to the owner's handler.
class SurfaceWidget : public QWidget {
  public:
    using PaintHandler = std::function<void()>;
    using MouseHandler = std::function<void(QMouseEvent*, MouseAction)>;
    SurfaceWidget(Surface* surface, PaintHandler paint, MouseHandler mouse, QWidget* parent);
    // The owner is going: later events do nothing.
    void Detach();
    bool Attached() const { return surface_ != nullptr; }
    bool InPaint() const { return inPaint_ > 0; }

  protected:
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override { Mouse(e, MouseAction::Press); }
    void mouseDoubleClickEvent(QMouseEvent* e) override { Mouse(e, MouseAction::DoubleClick); }
    void mouseReleaseEvent(QMouseEvent* e) override { Mouse(e, MouseAction::Release); }
    void mouseMoveEvent(QMouseEvent* e) override { Mouse(e, MouseAction::Move); }

  private:
    void Mouse(QMouseEvent* e, MouseAction action);
    Surface* surface_;
    PaintHandler paint_;
    MouseHandler mouse_;
    int inPaint_ = 0;
};

// A context drawing on a surface image; `release` (if any) runs when its handle lets go of it.
class SurfaceDC : public DC {
  public:
    SurfaceDC(QImage* image, TPoint origin, TRect clip, std::function<void()> release);
    ~SurfaceDC() override;

  private:
    std::function<void()> release_;
};

// Contexts taken on a surface by a canvas, each with the call that releases it (and so puts
// what it drew on screen). `key` names the holder; a holder has at most one entry.
void AddPendingContext(const void* key, const Surface* surface, std::function<void()> release);
void ForgetPendingContext(const void* key);
// Releases the pending contexts drawing on `surface` (all of them for nullptr).
void ReleasePendingContexts(const Surface* surface);
// Releases every pending context from the event loop, once the running handler has returned.
void ReleasePendingContextsSoon();

// Nesting depth of surface paint events being handled (error boxes wait until it is 0).
int PaintDepth();
bool IsOffscreenPlatform();

}  // namespace pfm::detail
