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

#include "gdi/Surfaces.h"
#include "widgets/Controls.h"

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

struct WinControlData {
    QPointer<QWidget> widget;  // placed in the parent (a form: its window)
    QPointer<QWidget> client;  // holds the child widgets
    bool hasSurface = false;
    bool isForm = false;
    Surface surface;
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
// already paints): erase, Paint(), then the visible graphic children in z-order.
void PaintPending(TWinControl* c);
// Releases the on-demand contexts of control canvases drawing on the control's surface, which
// puts what they drew on screen.
void FlushCanvases(TWinControl* surfaceOwner);
// Resizes the surface to w × h, in the control's colour; all of it becomes invalid with erase.
void ResizeSurface(TWinControl* c, int w, int h);
// Applies Qt's focus chain along TabOrder under `root` (depth first).
void ApplyTabOrder(TWinControl* root);
// Removes the child from its parent's list (no repaint); used by destructors.
void Unlink(TControl* child);

}  // namespace pfm::detail
