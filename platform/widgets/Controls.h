#pragma once
// Controls: windowless graphic controls that paint on their parent's surface, and windowed
// controls that own a Qt widget. Custom-painted windowed controls (and forms) own a SURFACE, an
// RGB32 image of their client area: painting draws on it, Qt's paint event only copies it to the
// screen, so every pixel can be read back headless through Surface().
//
// Painting model (the classic one): Invalidate marks an area and lets the event loop paint it
// later; Update paints the pending area now; Repaint does both. Painting a windowed control
// erases the invalid area with Color where the invalidation asked for it (not for csOpaque
// controls), calls Paint(), then paints the visible graphic children in z-order, each on a
// canvas with its own origin, clipped to its bounds. Nothing is painted while a control is
// loading; the pending area is painted afterwards.
#include <QImage>
#include <QWidget>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/Classes.h"
#include "gdi/Gdi.h"
#include "gdi/Graphics.h"

class TWinControl;

enum TMouseButton { mbLeft, mbRight, mbMiddle };
enum TShiftStateFlag : int {
    ssShift = 0x1,
    ssAlt = 0x2,
    ssCtrl = 0x4,
    ssLeft = 0x8,
    ssRight = 0x10,
    ssMiddle = 0x20,
};
using TShiftState = int;
using TMouseEvent =
    std::function<void(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y)>;
using TMouseMoveEvent = std::function<void(TObject* Sender, TShiftState Shift, int X, int Y)>;

enum TControlStyleFlag : int {
    csAcceptsControls = 0x1,
    csCaptureMouse = 0x2,
    csClickEvents = 0x4,
    csOpaque = 0x8,  // Invalidate does not erase: the control paints all of its area itself
    csDoubleClicks = 0x10,
    csSetCaption = 0x20,
};
using TControlStyle = int;

enum TAlignment { taLeftJustify, taRightJustify, taCenter };

// Results of a modal form (and the ids of its buttons).
using TModalResult = int;
constexpr TModalResult mrNone = 0, mrOk = 1, mrCancel = 2, mrRetry = 4;

namespace pfm::detail {
struct ControlAccess;
struct ControlData;
struct WinControlData;
}  // namespace pfm::detail

// The base of every control. Positions are in the parent's client coordinates. Setters that
// change nothing do nothing.
class TControl : public TComponent {
  public:
    explicit TControl(TComponent* AOwner);
    ~TControl() override;  // leaves its parent (invalidating its area there)

    TWinControl* Parent() const;
    // Moves the control into `parent`'s client area (nullptr detaches it); it goes on top of the
    // z-order. Inherits colour and font from the parent where ParentColor/ParentFont are set.
    virtual void SetParent(TWinControl* parent);

    int Left() const;
    int Top() const;
    int Width() const;
    int Height() const;
    void SetLeft(int left);
    void SetTop(int top);
    void SetWidth(int width);
    void SetHeight(int height);
    // Negative sizes are taken as 0. A change of size calls Resized() after the new size holds.
    virtual void SetBounds(int left, int top, int width, int height);
    TRect BoundsRect() const;         // in the parent's client coordinates
    virtual int ClientWidth() const;  // Width() unless the control has a frame of its own
    virtual int ClientHeight() const;
    virtual void SetClientWidth(int width);
    virtual void SetClientHeight(int height);
    TRect ClientRect() const;  // (0, 0, ClientWidth, ClientHeight)

    bool Visible() const;
    virtual void SetVisible(bool visible);
    void Show() { SetVisible(true); }
    void Hide() { SetVisible(false); }
    // Visible, and so is every parent up to a shown form (a graphic control: its parent shows).
    virtual bool Showing() const;
    bool Enabled() const;
    virtual void SetEnabled(bool enabled);

    // Colour of the background. Setting it clears ParentColor; with ParentColor the control
    // follows its parent's colour. Default clBtnFace, ParentColor true.
    TColor Color() const;
    void SetColor(TColor color);
    bool ParentColor() const;
    void SetParentColor(bool parentColor);
    // The control's font. Changing it (any setter of the object) clears ParentFont; with
    // ParentFont the control follows its parent's font. Default ParentFont true.
    TFont* Font();
    const TFont* Font() const;
    void SetFont(const TFont& font);  // Assign
    bool ParentFont() const;
    void SetParentFont(bool parentFont);

    TControlStyle ControlStyle() const;
    void SetControlStyle(TControlStyle style);

    // The caption (window text). A change calls TextChanged() afterwards.
    const std::string& Caption() const;
    void SetCaption(const std::string& caption);
    const std::string& Text() const { return Caption(); }
    void SetText(const std::string& text) { SetCaption(text); }

    // Marks the whole control for painting (erasing unless csOpaque); painted by the event
    // loop or the next Update(). A windowless control invalidates its rectangle on the parent.
    virtual void Invalidate();
    // Paints what is invalid now (a windowless control: its parent's invalid area) and puts it
    // on screen before returning.
    virtual void Update();
    // Invalidate + Update: when it returns, the surface holds the new pixels.
    virtual void Repaint();

    TNotifyEvent OnClick;
    TNotifyEvent OnDblClick;
    TMouseEvent OnMouseDown;
    TMouseEvent OnMouseUp;
    TMouseMoveEvent OnMouseMove;
    TNotifyEvent OnResize;

    // Notifications, fired by the platform (from the error boundary); each fires its event when
    // one is assigned, with the control as sender. Callable directly, e.g. from tests.
    virtual void Click();
    virtual void DblClick();
    virtual void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y);
    virtual void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y);
    virtual void MouseMove(TShiftState Shift, int X, int Y);

  protected:
    // Draws the control. Windowless and custom controls draw on Canvas(), which the platform
    // points at the surface being painted (origin = the control's top-left, clip = its area).
    virtual void Paint() {}
    virtual void Resized();        // after a size change (the size-change message); fires OnResize
    virtual void TextChanged() {}  // after the caption changed (the text-changed notification)
    virtual void ColorChanged();   // after the colour changed (own or parent's); invalidates
    virtual void FontChanged();    // after the font changed (own or parent's); invalidates
    virtual void VisibleChanged() {}
    virtual void EnabledChanged() {}

  private:
    friend struct pfm::detail::ControlAccess;
    friend class TWinControl;
    std::unique_ptr<pfm::detail::ControlData> d_;
};

// A canvas on a control's surface. In the paint cycle the platform attaches the paint context;
// used outside it, it takes a context of its own on demand (for a windowless control: on the
// parent's surface, with the control's origin and clip) and what it draws goes to the screen at
// once, after each drawing call.
class TControlCanvas : public TCanvas {
  public:
    explicit TControlCanvas(TControl* control);
    ~TControlCanvas() override;
    TControl* Control() const { return control_; }
    void FreeHandle();  // releases an on-demand context (flushing it); a paint context stays

  protected:
    void CreateHandle() override;
    void Changed() override;  // outside the paint cycle: releases the context, which flushes

  private:
    friend struct pfm::detail::ControlAccess;
    TControl* control_;
    DCHandle own_;
    bool flushOnChange_ = false;  // the context draws outside the paint cycle
};

// A control without a window: it paints on its parent's surface, in the parent's paint cycle
// or (Canvas outside the cycle) straight onto it. Mouse presses on the parent go to the
// topmost visible graphic child under the point, with X, Y relative to the child.
class TGraphicControl : public TControl {
  public:
    explicit TGraphicControl(TComponent* AOwner);
    ~TGraphicControl() override;  // NOLINT(bugprone-exception-escape): see its definition
    TCanvas* Canvas();

  private:
    friend struct pfm::detail::ControlAccess;
    std::unique_ptr<TControlCanvas> canvas_;
};

// A control with a Qt widget. Children are placed in its client widget. Custom-painted ones
// (constructed without a widget) own a surface.
class TWinControl : public TControl {
  public:
    explicit TWinControl(TComponent* AOwner);  // a custom-painted control with a surface
    ~TWinControl() override;                   // destroys its child controls first

    int ControlCount() const;
    TControl* Controls(int index) const;  // z-order, bottom first; nullptr out of range

    // Focus order among the siblings; applied to Qt's focus chain when the form is shown.
    int TabOrder() const;
    void SetTabOrder(int order);
    bool TabStop() const;  // reached with Tab (otherwise focus by click only)
    void SetTabStop(bool tabStop);
    bool Focused() const;
    bool CanFocus() const;
    virtual void SetFocus();

    QWidget* Widget() const;        // the widget placed in the parent (a form: its window)
    QWidget* ClientWidget() const;  // where child controls live
    bool HasSurface() const;
    // The client-area image of a custom-painted control (RGB32, ClientWidth × ClientHeight).
    // Throws pfm::EPlatformError for a control without a surface.
    QImage& Surface();

    // Marks `rect` (client coordinates; nullptr: all of it) for painting, erasing it first if
    // asked. Deferred like Invalidate.
    void InvalidateRect(const TRect* rect, bool erase);
    void Invalidate() override;
    void Update() override;
    void Repaint() override;

    void SetBounds(int left, int top, int width, int height) override;
    void SetVisible(bool visible) override;
    bool Showing() const override;
    void SetEnabled(bool enabled) override;
    void SetParent(TWinControl* parent) override;

  protected:
    // A control over an existing Qt widget (standard controls; `client` defaults to `widget`).
    // A null `widget` makes a custom-painted control with a surface. `surface` is unused: a
    // control that hosts its surface in a widget of its own calls NewSurfaceWidget.
    TWinControl(TComponent* AOwner, QWidget* widget, QWidget* client = nullptr,
                bool surface = false);
    // Creates the widget that shows this control's surface and routes mouse input to it, and
    // makes it the client widget; for controls (forms) hosting the surface inside a widget.
    QWidget* NewSurfaceWidget(QWidget* parent);
    void FontChanged() override;   // also applies the font to the Qt widget
    void ColorChanged() override;  // also passes the colour to ParentColor children
    void EnabledChanged() override;
    // Applies a font to the Qt widget (default: setFont with the TFont's Qt match, text colour).
    virtual void ApplyFont();

  private:
    friend struct pfm::detail::ControlAccess;
    std::unique_ptr<pfm::detail::WinControlData> w_;
};

// A windowed control that paints itself on its surface: Canvas + Paint().
class TCustomControl : public TWinControl {
  public:
    explicit TCustomControl(TComponent* AOwner);
    ~TCustomControl() override;
    TCanvas* Canvas();

  private:
    std::unique_ptr<TControlCanvas> canvas_;
};

// A device context on the control's surface (origin 0,0, clip = client area). When the handle
// is released (ReleaseDC or scope end), what was drawn is put on screen at once by a repaint
// that only copies the surface: no Paint(), no erase. Throws pfm::EPlatformError for a control
// without a surface.
DCHandle GetDC(TWinControl* control);
int ReleaseDC(TWinControl* control, DCHandle& dc);  // returns 1

// A top-level window as the controls on it see it: a button sets its modal result (which ends a
// modal loop) or closes it. TForm is the one kind; the controls need no more of it.
class TCustomForm : public TWinControl {
  public:
    virtual void SetModalResult(TModalResult result) = 0;
    virtual void Close() = 0;

  protected:
    using TWinControl::TWinControl;
};

// The form that holds the control (itself for a form), or nullptr.
TCustomForm* GetParentForm(TControl* control);

namespace pfm {
// False while a modal window is up that `widget`'s window does not belong to (the modal window
// itself, or one of its own windows): the mouse and the keyboard cannot reach the widget then,
// and actions from elsewhere (an accessibility client pressing a button) must not either.
bool Reachable(const QWidget* widget);
}  // namespace pfm
