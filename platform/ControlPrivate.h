#pragma once
// Internals shared by the platform's own sources; not for program code.
#include <QColor>
#include <QImage>
#include <QPointer>
#include <QRegion>
#include <QWidget>
#include <functional>
#include <string>
#include <vector>

#include "Controls.h"

namespace pfm::detail {

struct ControlData {
    TWinControl* parent = nullptr;
    int left = 0, top = 0, width = 0, height = 0;
    bool visible = true, enabled = true;
    TColor color = clBtnFace;
    bool parentColor = true;
    TFont font;
    bool parentFont = true;
    bool syncingFont = false;  // the font is being copied from the parent
    TControlStyle style = csCaptureMouse | csClickEvents | csSetCaption | csDoubleClicks;
    std::string caption;
    bool windowed = false;
};

class SurfaceWidget;

struct WinControlData {
    QPointer<QWidget> widget;  // placed in the parent (a form: its window)
    QPointer<QWidget> client;  // holds the child widgets
    QPointer<SurfaceWidget> surfaceWidget;
    bool hasSurface = false;
    bool isForm = false;
    QImage surface;
    QRegion dirty, erase;  // pending invalid area, and the part of it to erase first
    bool painting = false;
    TRect paintClip;
    bool copyOnly = false;  // the next paint event only copies (a device context's flush)
    std::vector<TControl*> children;
    int tabOrder = -1;
    bool tabStop = false;
    bool clickFocus = false;  // focusable by click even when no tab stop
    TControl* pressTarget = nullptr;
    TControlCanvas* canvas = nullptr;  // the control's own canvas (custom controls, forms)
};

struct ControlAccess {
    static ControlData& D(TControl* c) { return *c->d_; }
    static const ControlData& D(const TControl* c) { return *c->d_; }
    static WinControlData& W(TWinControl* c) { return *c->w_; }
    static const WinControlData& W(const TWinControl* c) { return *c->w_; }
    static void Paint(TControl* c) { c->Paint(); }
    static void Resized(TControl* c) { c->Resized(); }
    static void ApplyFont(TWinControl* c) { c->ApplyFont(); }
    static TControlCanvas* GraphicCanvas(TGraphicControl* c) { return c->canvas_.get(); }
};

inline TWinControl* AsWin(TControl* c) {
    return ControlAccess::D(c).windowed ? static_cast<TWinControl*>(c) : nullptr;
}
inline QColor ToQColor(TColor color) {
    const COLORREF c = ColorToRGB(color);
    return QColor(GetRValue(c), GetGValue(c), GetBValue(c));
}
inline QRect ToQRect(const TRect& r) {
    return QRect(r.Left, r.Top, r.Width(), r.Height());
}
inline TRect ToTRect(const QRect& r) {
    return TRect{r.x(), r.y(), r.x() + r.width(), r.y() + r.height()};
}

// Paints the control's pending invalid area on its surface now (nothing while it loads or
// already paints).
void PaintPending(TWinControl* c);
// Puts `region` of the surface on screen now if the control is shown (not from inside its own
// paint, which copies at its end). copyOnly: without painting pending invalid areas.
void FlushRegion(TWinControl* c, const QRegion& region, bool copyOnly);
// Releases the on-demand contexts of control canvases drawing on `surfaceOwner` (all of them
// for nullptr), which puts what they drew on screen.
void FlushCanvases(TWinControl* surfaceOwner);
// Resizes the surface to w × h; all of it becomes invalid with erase.
void ResizeSurface(TWinControl* c, int w, int h);
// Nesting depth of paint events being handled (error boxes wait until it is 0).
int PaintDepth();
// Applies Qt's focus chain along TabOrder under `root` (depth first).
void ApplyTabOrder(TWinControl* root);
// Removes the child from its parent's list (no repaint); used by destructors.
void Unlink(TControl* child);
bool IsOffscreenPlatform();

// Test hooks (TestHooks.cpp).
bool TimerAllocationFails();

}  // namespace pfm::detail
