#pragma once
// A panel that plays its text: while Active it hides its children and scrolls Lines upward
// through its interior, one pixel per 30 ms tick, each line centred, beside an optional glyph.
// Idle, it shows the plain panel look (bevels and fill, never a caption) and its children.
// Plus the two routines that draw a bitmap with one colour treated as transparent.
#include <cstdint>
#include <memory>

#include "base/Classes.h"
#include "gdi/Gdi.h"
#include "gdi/Graphics.h"
#include "widgets/ExtCtrls.h"

// Where the glyph sits in the interior; the text area starts at the glyph's inner edge.
enum TGlyphLayout : std::uint8_t {
    glGlyphLeft = 0,
    glGlyphRight = 1,
    glGlyphTop = 2,
    glGlyphBottom = 3,
};

class TSecretPanel : public TCustomPanel {
  public:
    // Declared defaults: the values a stored layout need not write.
    static constexpr bool kDefaultActive = false;
    static constexpr TGlyphLayout kDefaultGlyphLayout = glGlyphLeft;
    static constexpr TPanelBevel kDefaultBevelOuter = bvLowered;
    static constexpr TPanelBevel kDefaultBevelInner = bvNone;
    static constexpr int kDefaultBevelWidth = 1;
    static constexpr int kDefaultBorderWidth = 0;
    static constexpr unsigned kPlayInterval = 30;  // ms per one-pixel step
    static constexpr int kMaxLineChars = 255;      // longer lines are cut

    // Idle, no lines, no glyph, 185 × 41, lowered outer bevel, button-face colour; PlayTimer
    // (owned by the panel) at 30 ms and disabled.
    explicit TSecretPanel(TComponent* AOwner);
    // Ends a run in progress first, so OnStopPlay fires for it.
    ~TSecretPanel() override;

    bool Active() const { return active_; }
    // Starts or ends a run; nothing when the value is unchanged. A start that fails (no device
    // context, no text metrics, no timer left, OnStartPlay raising) leaves the panel idle, its
    // children untouched, and passes the error on. An error from OnStopPlay passes on with the
    // panel already idle. While the owner's layout is loading, a start waits for Loaded().
    void SetActive(bool value);

    TStrings* Lines() { return lines_.get(); }
    const TStrings* Lines() const { return lines_.get(); }
    // Copies the lines; during a run the text starts again from the first line.
    void SetLines(const TStrings& lines);

    TBitmap* Glyph() { return glyph_.get(); }
    void SetGlyph(const TBitmap* bitmap);  // copies the image; repaints during a run
    TGlyphLayout GlyphLayout() const { return glyphLayout_; }
    void SetGlyphLayout(TGlyphLayout value);

    TNotifyEvent OnStartPlay;
    TNotifyEvent OnStopPlay;

    // Read-only views of the run's state.
    int ScrollOffset() const { return scrollOffset_; }
    int LineHeight() const { return lineHeight_; }
    TTimer* PlayTimer() const { return playTimer_; }
    TRect TextRect() const { return textRect_; }
    TPoint GlyphPos() const { return glyphPos_; }
    const TBitmap* TextBitmap() const { return textBitmap_.get(); }

  protected:
    // One step of the run: ends it once the last line stands at the top of the text area,
    // else moves the text up one pixel and draws the frame.
    virtual void AdvanceScroll();
    virtual void NotifyStartPlay();  // OnStartPlay(this) if set
    virtual void NotifyStopPlay();   // OnStopPlay(this) if set

    void Paint() override;        // the plain look; during a run the glyph on top
    void TextChanged() override;  // the caption is always cleared
    void Loaded() override;

    // TextRect and GlyphPos from the client size, bevels, border, glyph size and layout; an
    // area with no room left becomes (0, 0, 0, 0).
    void CalcLayout();
    // Composes the visible lines at ScrollOffset in TextBitmap and copies it onto the window.
    void DrawTextFrame();
    // The glyph with its transparent colour onto the canvas being painted.
    void PaintGlyph();

  private:
    // Not offered by this control: it never shows a caption and cannot be disabled.
    using TControl::SetCaption;
    using TControl::SetText;
    using TCustomPanel::SetAlignment;
    using TWinControl::SetEnabled;

    void StartPlay();
    void StopPlay();
    void ShowChildren(bool visible);

    bool active_ = kDefaultActive;
    std::unique_ptr<TStringList> lines_;
    std::int32_t scrollOffset_ = 0;
    // The font's real line height: a font of 256 pixels or more does not fit the classic
    // 8 bits, and a height of 0 is taken as 1 so a frame never divides by zero.
    int lineHeight_ = 1;
    TTimer* playTimer_ = nullptr;
    TRect textRect_;
    TPoint glyphPos_;
    std::unique_ptr<TBitmap> textBitmap_;
    std::unique_ptr<TBitmap> glyph_;
    TGlyphLayout glyphLayout_ = kDefaultGlyphLayout;
    bool startWhenLoaded_ = false;
};

// Draws the whole bitmap with its top-left corner at (X, Y) on the canvas; pixels of the
// transparent colour (palette flag cleared, a system colour resolved) leave the canvas as it was.
void DrawBitmapTransparent(TCanvas* canvas, int X, int Y, TBitmap& bitmap, TColor transparent);

// The same on device-context level: a masked copy through one-bit masks and the raster
// operations SRCCOPY, SRCAND, SRCPAINT and NOTSRCCOPY. The bitmap is changed while the copy is
// made and has its own pixels back when the call returns; it is not deleted.
void BlitBitmapTransparent(HDC dc, const HBITMAP& bitmap, int X, int Y, COLORREF transparent);
