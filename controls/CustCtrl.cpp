/*
 * Runs a scrolling text show inside a panel and supplies a general transparent bitmap copy for its
 * glyph. SetActive is the gate: it leads to StartPlay, which measures the font, lays out the
 * interior and creates the text bitmap before it enables the timer. From then on each tick enters
 * AdvanceScroll, which either ends the run or has DrawTextFrame copy the text straight to the
 * window. Paint supplies only the panel look and the glyph, so text and glyph reach the screen by
 * separate paths that share textRect_ and glyphPos_ through CalcLayout. The last part makes the
 * panel's properties and events known to the form loader.
 */
#include "controls/CustCtrl.h"

#include <algorithm>
#include <string_view>
#include <utility>

#include "base/Errors.h"
#include "widgets/Controls.h"
#include "widgets/FormLoader.h"

namespace {

// What a zero-terminated buffer of kMaxLineChars + 1 bytes holds: up to the first NUL, at most
// kMaxLineChars bytes, never ending inside a UTF-8 sequence.
std::string_view CutLine(std::string_view line) {
    // Without a NUL, find gives npos and substr keeps the whole line.
    line = line.substr(0, line.find('\0'));
    if (line.size() <= std::size_t(TSecretPanel::kMaxLineChars)) return line;
    // line[n] is the first byte to be dropped; while it is a continuation byte the cut moves back
    // to the start of that character. With 254 ASCII bytes before a two-byte character, line[255]
    // is its second byte, so n becomes 254 and the whole character goes.
    std::size_t n = TSecretPanel::kMaxLineChars;
    while (n > 0 && (static_cast<unsigned char>(line[n]) & 0xC0) == 0x80) --n;
    return line.substr(0, n);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// TSecretPanel

TSecretPanel::TSecretPanel(TComponent* AOwner)
    : TCustomPanel(AOwner),
      lines_(std::make_unique<TStringList>()),
      glyph_(std::make_unique<TBitmap>()) {
    SetBevelOuter(kDefaultBevelOuter);
    SetBevelInner(kDefaultBevelInner);
    SetBevelWidth(kDefaultBevelWidth);
    SetBorderWidth(kDefaultBorderWidth);
    SetColor(clBtnFace);
    SetBounds(Left(), Top(), 185, 41);
    TControl::SetCaption("");
    playTimer_ = new TTimer(this);
    playTimer_->SetEnabled(false);
    playTimer_->SetInterval(kPlayInterval);
    playTimer_->SetOnTimer([this](TObject*) { AdvanceScroll(); });
}

// The derived part of the object is already gone here, so the virtual NotifyStopPlay reached
// through StopPlay is this class's own, not an override.
TSecretPanel::~TSecretPanel() {
    // A destructor cannot pass an error on: one from OnStopPlay goes to the error box.
    RunGuarded([this] { SetActive(false); });
}

// While loading, only the last value written counts: a later false cancels an earlier true.
void TSecretPanel::SetActive(bool value) {
    if (ComponentState() & csLoading) {
        startWhenLoaded_ = value;
        return;
    }
    if (value == active_) return;
    if (value)
        StartPlay();
    else
        StopPlay();
}

void TSecretPanel::Loaded() {
    TCustomPanel::Loaded();
    // The flag is cleared before the start, so a start that throws leaves no request pending.
    if (std::exchange(startWhenLoaded_, false)) SetActive(true);
}

// Whatever can fail while setting up stands inside the try block. The children are hidden after
// it, so the failure path has none to show again.
void TSecretPanel::StartPlay() {
    active_ = true;
    scrollOffset_ = 0;
    try {
        DCHandle dc = GetDC(this);
        // The metrics describe the font selected in the context, so the panel's font has to go in
        // before they are read.
        SelectObject(dc, Font()->Handle());
        TEXTMETRIC tm;
        if (!GetTextMetrics(dc, &tm)) throw pfm::EPlatformError("Cannot read the text metrics");
        lineHeight_ = std::max(1, tm.tmHeight + tm.tmExternalLeading);

        // The layout must come before the bitmap, which takes its size from textRect_.
        CalcLayout();
        if (!textBitmap_) textBitmap_ = std::make_unique<TBitmap>();
        textBitmap_->SetSize(textRect_.Width(), textRect_.Height());

        // The run keeps the font and colours it starts with.
        TCanvas* canvas = textBitmap_->Canvas();
        canvas->Font.Assign(*Font());
        canvas->Brush.Color = Color();
        HDC text = canvas->Handle();
        // Glyph backgrounds stay unpainted; the background comes from the FillRect at the start of
        // each frame in DrawTextFrame.
        SetBkMode(text, TRANSPARENT);
        SetBkColor(text, ColorToRGB(Color()));
        SetTextColor(text, ColorToRGB(Font()->Color()));

        // The handler finds the timer already running; if it throws, the catch block turns the
        // timer off again.
        playTimer_->SetEnabled(true);
        NotifyStartPlay();
        ReleaseDC(this, dc);
    } catch (...) {
        active_ = false;
        scrollOffset_ = 0;
        playTimer_->SetEnabled(false);
        textBitmap_.reset();
        throw;
    }
    ShowChildren(false);
    Invalidate();
}

void TSecretPanel::StopPlay() {
    // The state is cleared before the event, so a handler that reads Active(), as the one in
    // TAboutBox does, sees false.
    active_ = false;
    scrollOffset_ = 0;
    playTimer_->SetEnabled(false);
    textBitmap_.reset();
    // Idle means children shown and the plain look, also when the handler fails.
    struct Finish {
        TSecretPanel* panel;
        ~Finish() {
            panel->ShowChildren(true);
            panel->Invalidate();
        }
    } finish{this};
    NotifyStopPlay();
}

void TSecretPanel::ShowChildren(bool visible) {
    for (int i = 0; i < ControlCount(); ++i) Controls(i)->SetVisible(visible);
}

void TSecretPanel::SetLines(const TStrings& lines) {
    lines_->Assign(lines);
    if (active_) {
        scrollOffset_ = 0;
        Invalidate();
    }
}

void TSecretPanel::SetGlyph(const TBitmap* bitmap) {
    glyph_->Assign(bitmap);
    if (active_) Invalidate();
}

void TSecretPanel::SetGlyphLayout(TGlyphLayout value) {
    if (value == glyphLayout_) return;
    glyphLayout_ = value;
    if (active_) Invalidate();
}

// The limit is the offset that puts the last line at the top. Ten lines of 16 pixels give 9 * 16 =
// 144: 144 ticks move the text and the next one ends the run. One line gives 0 and no lines a
// negative limit, so both end on the first tick.
void TSecretPanel::AdvanceScroll() {
    const int limit = (lines_->Count() - 1) * lineHeight_;
    if (scrollOffset_ >= limit) {
        SetActive(false);
        return;
    }
    ++scrollOffset_;
    DrawTextFrame();
}

void TSecretPanel::NotifyStartPlay() {
    if (OnStartPlay) OnStartPlay(this);
}

void TSecretPanel::NotifyStopPlay() {
    if (OnStopPlay) OnStopPlay(this);
}

// No text is drawn here; during a run the next tick puts it back.
void TSecretPanel::Paint() {
    PaintFrame();
    if (active_) PaintGlyph();
}

void TSecretPanel::TextChanged() {
    if (!Caption().empty()) TControl::SetCaption("");
}

// With the default bevels and border the inset is 0 + 3 + 1 = 4, so a client area of 185 × 41
// leaves (4, 4, 181, 37). A 32 × 32 glyph on the left then stands at (7, 4) and the text area runs
// from x = 39 to 181.
void TSecretPanel::CalcLayout() {
    TRect r = ClientRect();
    int inset = BorderWidth() + 3;
    if (BevelOuter() != bvNone) inset += BevelWidth();
    if (BevelInner() != bvNone) inset += BevelWidth();
    InflateRect(r, -inset, -inset);

    textRect_ = r;
    const int w = glyph_->Width(), h = glyph_->Height();
    switch (glyphLayout_) {
        case glGlyphLeft:
            // The max keeps a glyph taller than the interior at the top edge, so that it loses its
            // lower part rather than both ends.
            glyphPos_ = {r.Left + 3, std::max((r.Top + r.Bottom - h) / 2, r.Top)};
            textRect_.Left = glyphPos_.X + w;
            break;
        case glGlyphRight:
            glyphPos_ = {std::max(r.Right - w - 3, r.Left),
                         std::max((r.Top + r.Bottom - h) / 2, r.Top)};
            textRect_.Right = glyphPos_.X;
            break;
        case glGlyphTop:
            glyphPos_ = {std::max((r.Left + r.Right - w) / 2, r.Left), r.Top + 2};
            textRect_.Top = glyphPos_.Y + h;
            break;
        case glGlyphBottom:
            glyphPos_ = {std::max((r.Left + r.Right - w) / 2, r.Left),
                         std::max(r.Bottom - h - 2, r.Top)};
            textRect_.Bottom = glyphPos_.Y;
            break;
    }
    if (textRect_.Left >= textRect_.Right || textRect_.Top >= textRect_.Bottom) textRect_ = {};
}

void TSecretPanel::DrawTextFrame() {
    // There is a text bitmap only during a run, so a call while idle draws nothing.
    if (lines_->Count() == 0 || !textBitmap_) return;
    // The bitmap keeps the size of the start, also if the panel was resized since.
    const int w = textBitmap_->Width(), h = textBitmap_->Height();
    const TRect clip = Rect(0, 0, w, h);
    DCHandle dc = GetDC(this);  // released on every way out

    TCanvas* canvas = textBitmap_->Canvas();
    canvas->FillRect(clip);
    HDC text = canvas->Handle();
    SetTextAlign(text, TA_CENTER | TA_TOP);
    const int x = w / 2;
    int top = -(scrollOffset_ % lineHeight_);
    for (int i = scrollOffset_ / lineHeight_; i < lines_->Count(); ++i) {
        if (top >= h) break;
        const std::string line = lines_->Get(i);
        ExtTextOut(text, x, top, ETO_CLIPPED, &clip, CutLine(line));
        top += lineHeight_;
    }
    // The finished frame arrives in one copy, so the cleared background never shows on the window.
    BitBlt(dc, textRect_.Left, textRect_.Top, w, h, text, 0, 0, SRCCOPY);
    ReleaseDC(this, dc);
}

void TSecretPanel::PaintGlyph() {
    if (glyph_->Empty()) return;
    // The layout is worked out again for each paint, so a new glyph, layout or panel size also
    // moves the place where the next tick copies the text.
    CalcLayout();
    // A one-bit glyph is transparent where it is white, a colour one where it has the colour
    // of its bottom-left pixel.
    const TColor transparent =
        glyph_->Monochrome() ? clWhite : glyph_->PixelColor(0, glyph_->Height() - 1);
    DrawBitmapTransparent(Canvas(), glyphPos_.X, glyphPos_.Y, *glyph_, transparent);
}

// ---------------------------------------------------------------------------------------------
// Transparent drawing

void DrawBitmapTransparent(TCanvas* canvas, int X, int Y, TBitmap& bitmap, TColor transparent) {
    BlitBitmapTransparent(canvas->Handle(), bitmap.Handle(), X, Y,
                          ColorToRGB(transparent & ~clPaletteRelative));
}

void BlitBitmapTransparent(HDC dc, const HBITMAP& bitmap, int X, int Y, COLORREF transparent) {
    DCHandle bitmapDC = CreateCompatibleDC(dc);
    SelectObject(bitmapDC, bitmap);
    BITMAP info;
    GetObject(bitmap, &info);
    const int w = info.bmWidth, h = info.bmHeight;

    // objectDC and backDC hold the mask and its inverse, memoryDC composes the result off screen
    // so that the target changes in a single copy, and saveDC keeps the bitmap's own pixels.
    DCHandle backDC = CreateCompatibleDC(dc), objectDC = CreateCompatibleDC(dc),
             memoryDC = CreateCompatibleDC(dc), saveDC = CreateCompatibleDC(dc);
    HBITMAP back = CreateBitmap(w, h, 1, 1), object = CreateBitmap(w, h, 1, 1),
            memory = CreateCompatibleBitmap(dc, w, h), save = CreateCompatibleBitmap(dc, w, h);
    SelectObject(backDC, back);
    SelectObject(objectDC, object);
    SelectObject(memoryDC, memory);
    SelectObject(saveDC, save);

    SetMapMode(bitmapDC, GetMapMode(dc));
    BitBlt(saveDC, 0, 0, w, h, bitmapDC, 0, 0, SRCCOPY);
    {
        // From here until the copy back below the caller's bitmap has black where it is
        // transparent; whatever happens, it gets its own pixels back.
        struct Restore {
            HDC bitmap, save;
            int w, h;
            ~Restore() { BitBlt(bitmap, 0, 0, w, h, save, 0, 0, SRCCOPY); }
        } restore{bitmapDC, saveDC, w, h};

        const COLORREF oldBk = SetBkColor(bitmapDC, transparent);
        BitBlt(objectDC, 0, 0, w, h, bitmapDC, 0, 0, SRCCOPY);  // 1 where transparent
        // The old background colour must be back before the mask in backDC is combined with this
        // context: the 1 bits of a one-bit source expand to the destination's background colour,
        // and only white leaves the opaque pixels unchanged under SRCAND.
        SetBkColor(bitmapDC, oldBk);
        BitBlt(backDC, 0, 0, w, h, objectDC, 0, 0, NOTSRCCOPY);
        BitBlt(memoryDC, 0, 0, w, h, dc, X, Y, SRCCOPY);
        // Where the mask is 1 the target's pixel survives this step and the bitmap's turns black
        // in the next; where it is 0 the reverse happens. One side is therefore black at every
        // pixel, and SRCPAINT merges the two without mixing colours.
        BitBlt(memoryDC, 0, 0, w, h, objectDC, 0, 0, SRCAND);
        BitBlt(bitmapDC, 0, 0, w, h, backDC, 0, 0, SRCAND);
        BitBlt(memoryDC, 0, 0, w, h, bitmapDC, 0, 0, SRCPAINT);
        BitBlt(dc, X, Y, w, h, memoryDC, 0, 0, SRCCOPY);
    }
    // The contexts and bitmaps release themselves on return. Only the copy back above has to
    // come first: it needs bitmapDC and saveDC, which outlive its scope.
}

// What stored form data may set, with the panel's defaults this control declares anew.
namespace {
using P = TSecretPanel;
// Stored values pass through the ordinary setters. Since Active is only noted during loading,
// Lines and Glyph may follow it in the form data and still be in place when the run starts.
pfm::TKindInfo SecretPanelKind() {
    pfm::TKindInfo kind = pfm::NewKind(
        "TSecretPanel", "TCustomPanel", [](TComponent* owner) { return new P(owner); },
        pfm::TPlacement::Control, true,
        {
            pfm::BooleanProperty<P>("Active", P::kDefaultActive,
                                    [](P& c, bool v) { c.SetActive(v); }),
            pfm::PictureProperty<P>("Glyph",
                                    [](P& c, const std::string& path) {
                                        TBitmap picture;
                                        // A file that cannot be loaded leaves the current glyph
                                        // untouched.
                                        if (!picture.LoadFromFile(QString::fromStdString(path)))
                                            return false;
                                        c.SetGlyph(&picture);
                                        return true;
                                    }),
            pfm::EnumProperty<P, TGlyphLayout>("GlyphLayout",
                                               {{"glGlyphLeft", glGlyphLeft},
                                                {"glGlyphRight", glGlyphRight},
                                                {"glGlyphTop", glGlyphTop},
                                                {"glGlyphBottom", glGlyphBottom}},
                                               P::kDefaultGlyphLayout,
                                               [](P& c, TGlyphLayout v) { c.SetGlyphLayout(v); }),
            pfm::StringsProperty<P>(
                "Lines",
                [](P& c, const std::vector<std::string>& lines) { c.Lines()->Assign(lines); }),
            pfm::EventProperty<P>("OnStartPlay", &P::OnStartPlay),
            pfm::EventProperty<P>("OnStopPlay", &P::OnStopPlay),
        });
    // These are the constants the constructor applies. They have to agree, because a property left
    // out of the form data keeps the constructor's value.
    kind.defaults = {{"BevelOuter", P::kDefaultBevelOuter},
                     {"BevelInner", P::kDefaultBevelInner},
                     {"BevelWidth", P::kDefaultBevelWidth},
                     {"BorderWidth", P::kDefaultBorderWidth}};
    return kind;
}
const pfm::TKindRegistration kSecretPanelKind(SecretPanelKind());
}  // namespace
