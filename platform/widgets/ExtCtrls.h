#pragma once
// Timers, panels, bevels, pictures and paint boxes.
#include <QImage>
#include <QString>
#include <memory>

#include "base/Classes.h"
#include "gdi/Graphics.h"
#include "widgets/Controls.h"

// A window-message timer over QTimer. It counts while Enabled, Interval > 0 and OnTimer is
// assigned (as the class library's timer: no handler, no system timer); each expiry runs
// OnTimer inside the error boundary. Interval 0 gives no ticks while Enabled stays as set.
// Changing Interval or OnTimer while counting restarts the countdown. Starting to count throws
// pfm::EPlatformError("Not enough timers available") when the system has no timer left (see
// pfm::testing::FailTimerAllocation); the timer is then left disabled.
class TTimer : public TComponent {
  public:
    explicit TTimer(TComponent* AOwner);  // Interval 1000, Enabled true, no OnTimer
    ~TTimer() override;
    unsigned Interval() const { return interval_; }
    void SetInterval(unsigned milliseconds);  // 0..65535 used as given
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    const TNotifyEvent& OnTimer() const { return onTimer_; }
    void SetOnTimer(TNotifyEvent handler);  // an empty function stops the counting
    bool Running() const;                   // a real QTimer is counting
    // Delivers one expiry as the window system would: when Running(), OnTimer runs inside the
    // error boundary; otherwise nothing happens. For tests; each QTimer timeout calls it.
    void Tick();

  protected:
    virtual void Timer();  // fires OnTimer with the timer as sender

  private:
    void UpdateTimer();
    struct Impl;
    std::unique_ptr<Impl> impl_;
    unsigned interval_ = 1000;
    bool enabled_ = true;
    TNotifyEvent onTimer_;
};

enum TPanelBevel { bvNone, bvLowered, bvRaised, bvSpace };

// A panel: container with an outer bevel, a border of BorderWidth in Color, an inner bevel,
// the rest filled with Color, the caption centred (the plain look). Bevel colours: raised =
// highlight top and left, shadow bottom and right; lowered the other way round.
class TCustomPanel : public TCustomControl {
  public:
    explicit TCustomPanel(TComponent* AOwner);  // 185 × 41, bvRaised/bvNone, width 1, clBtnFace
    TPanelBevel BevelOuter() const { return bevelOuter_; }
    void SetBevelOuter(TPanelBevel bevel);
    TPanelBevel BevelInner() const { return bevelInner_; }
    void SetBevelInner(TPanelBevel bevel);
    int BevelWidth() const { return bevelWidth_; }
    void SetBevelWidth(int width);
    int BorderWidth() const { return borderWidth_; }
    void SetBorderWidth(int width);
    TAlignment Alignment() const { return alignment_; }
    void SetAlignment(TAlignment alignment);

  protected:
    void Paint() override;  // the plain look, then the caption
    // Draws bevels, border and fill on Canvas(); returns the interior that was filled.
    TRect PaintFrame();
    void TextChanged() override;  // invalidates

  private:
    TPanelBevel bevelOuter_ = bvRaised, bevelInner_ = bvNone;
    int bevelWidth_ = 1, borderWidth_ = 0;
    TAlignment alignment_ = taCenter;
};

class TPanel : public TCustomPanel {
  public:
    using TCustomPanel::TCustomPanel;
};

// Draws one 3D frame of `width` pixels inside `rect` (top and left in `topColor` except the
// last pixel of each, right and bottom in `bottomColor`) and shrinks `rect` by `width`.
void Frame3D(TCanvas* canvas, TRect& rect, TColor topColor, TColor bottomColor, int width);

enum TBevelShape { bsBox, bsFrame, bsTopLine, bsBottomLine, bsLeftLine, bsRightLine, bsSpacer };
enum TBevelStyle { bsLowered, bsRaised };

// A windowless 3D line or box. Colours as for panels. bsLeftLine: column 0 in the first
// colour, column 1 in the second, full height; the other lines likewise at their edge.
class TBevel : public TGraphicControl {
  public:
    explicit TBevel(TComponent* AOwner);  // bsBox, bsLowered, 50 × 50
    TBevelShape Shape() const { return shape_; }
    void SetShape(TBevelShape shape);
    TBevelStyle Style() const { return style_; }
    void SetStyle(TBevelStyle style);

  protected:
    void Paint() override;

  private:
    TBevelShape shape_ = bsBox;
    TBevelStyle style_ = bsLowered;
};

// A windowless picture: draws Picture unscaled at (0, 0). With AutoSize the control takes the
// picture's size whenever the picture is set.
class TImage : public TGraphicControl {
  public:
    explicit TImage(TComponent* AOwner);  // 105 × 105, AutoSize false
    ~TImage() override;
    TBitmap* Picture();  // the control's own bitmap; after changing it in place call PictureChanged
    void SetPicture(const TBitmap* bitmap);  // copies
    bool LoadPicture(const QString& path);   // also ":/resource" paths; false on failure
    void LoadPicture(const QImage& image);
    void PictureChanged();  // AutoSize, then invalidate
    bool AutoSize() const { return autoSize_; }
    void SetAutoSize(bool autoSize);

  protected:
    void Paint() override;

  private:
    std::unique_ptr<TBitmap> picture_;
    bool autoSize_ = false;
};

// A windowless area that draws nothing by itself (a dashed outline in design mode) and calls
// OnPaint from its paint; its Canvas draws on the parent's surface.
class TPaintBox : public TGraphicControl {
  public:
    explicit TPaintBox(TComponent* AOwner);  // 105 × 105
    TNotifyEvent OnPaint;

  protected:
    void Paint() override;
};
