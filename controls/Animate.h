#pragma once
// TAnimateImage: a windowed control that plays a looping frame animation. All frames sit side by
// side in one strip, Glyph; the control shows frame GlyphNum and, while Active, an owned timer
// advances it every Interval milliseconds, wrapping from the last frame to the first. Pixels of
// the strip in TransparentColor are drawn in the control's background colour, which follows the
// parent's, so the figure stands on the dialog's face.
//
// Invariants once any setter has run: NumGlyphs >= 1 unless an empty (or no) picture was written
// to Glyph, in which case NumGlyphs, GlyphNum, FrameWidth and FrameHeight are all 0;
// 0 <= GlyphNum < NumGlyphs; FrameHeight is the strip's height and FrameWidth its width div
// NumGlyphs.
#include <cstdint>
#include <memory>

#include "gdi/Graphics.h"
#include "widgets/Controls.h"
#include "widgets/ExtCtrls.h"

class TAnimateImage : public TCustomControl {
  public:
    // Stopped at frame 0, 32 × 32, Interval 100, NumGlyphs 1, TransparentColor olive (32896),
    // AutoSize on, an empty picture, no tab stop, opaque (no erase on Invalidate).
    explicit TAnimateImage(TComponent* AOwner);
    // Stops the animation through Active (so OnStop fires if it was running).
    ~TAnimateImage() override;

    // Declared defaults: a property equal to its default is not part of stored form data.
    static constexpr bool kDefaultAutoSize = true;
    static constexpr std::uint16_t kDefaultInterval = 100;
    static constexpr int kDefaultNumGlyphs = 1;
    static constexpr TColor kDefaultTransparentColor = 32896;  // RGB(128, 128, 0), clOlive

    // Starting sets the timer going and fires DoStart; stopping halts it and fires DoStop.
    // Writing the current value does nothing. Neither direction changes GlyphNum or paints.
    // When no timer can be had, the platform's EPlatformError propagates and the control stays
    // stopped without an event.
    bool Active() const { return active_; }
    void SetActive(bool value);

    // Keeps the control at frame size plus a one-pixel margin on each side. Turning it off
    // leaves the size as it is.
    bool AutoSize() const { return autoSize_; }
    void SetAutoSize(bool value);

    // The control's own picture. Changing it in place (stored form data does so while loading)
    // runs no setter: NumGlyphs and TransparentColor keep their values.
    TBitmap* Glyph() { return glyph_.get(); }
    // Copies `value` (the caller keeps its picture), takes TransparentColor from its bottom-left
    // pixel (white for a one-bit picture), derives square frames from its size and resizes.
    // nullptr clears the picture. An empty picture has no bottom-left pixel and leaves
    // TransparentColor as it was.
    void SetGlyph(const TBitmap* value);

    // Values equal to the current one or outside 0..NumGlyphs-1 are ignored.
    int GlyphNum() const { return glyphNum_; }
    void SetGlyphNum(int value);

    // The timer's interval; 0 stops the ticks without stopping the animation. A new value while
    // running restarts the countdown.
    std::uint16_t Interval() const;
    void SetInterval(std::uint16_t milliseconds);

    // Always (even for the current value) sets GlyphNum to 0 and recomputes the frame size;
    // 0 or a negative count is taken as 1.
    int NumGlyphs() const { return numGlyphs_; }
    void SetNumGlyphs(int value);

    TColor TransparentColor() const { return transparentColor_; }
    void SetTransparentColor(TColor value);

    int FrameWidth() const { return frameWidth_; }
    int FrameHeight() const { return frameHeight_; }
    // The timer that drives the frames (tests deliver ticks through it).
    TTimer* FrameTimer() const { return frameTimer_; }

    TNotifyEvent OnStart;  // after the animation started
    TNotifyEvent OnStop;   // after the animation stopped

  protected:
    void Loaded() override;   // the stored settings are in: recompute the frame size
    void Paint() override;    // a design-time outline (csDesigning only), then the frame
    void Resized() override;  // keeps the auto size after every size change
    virtual void DoStart();   // fires OnStart
    virtual void DoStop();    // fires OnStop

    // Draws the current frame on whatever context Canvas() holds: the transparent colour
    // replaced by the background colour, stretched into the client area less one pixel.
    void PaintFrame();
    // The tick: next frame (wrapping), drawn straight onto the window without a paint cycle.
    void NextFrame(TObject* Sender);

  private:
    void UpdateFrameSize();
    void DeriveFrames();
    void AdjustToFrame();

    bool active_ = false;
    bool autoSize_ = kDefaultAutoSize;
    std::unique_ptr<TBitmap> glyph_;
    TTimer* frameTimer_ = nullptr;  // owned as a child component
    int frameWidth_ = 0;
    int frameHeight_ = 0;
    int numGlyphs_ = kDefaultNumGlyphs;
    int glyphNum_ = 0;
    TColor transparentColor_ = kDefaultTransparentColor;
};
