/*
 * Equips a push button with a caption, modal result and stock picture chosen by its kind. SetKind
 * takes these from the Info table and applies them through the TButton setters, while the glyph
 * margin and spacing reach the style as dynamic properties of the Qt button.
 */
#include "widgets/Buttons.h"

#include <QPushButton>
#include <optional>

#include "gdi/StockGlyphs.h"

namespace {

// Only the kinds the layouts use have a picture of our own; the others show their caption.
struct KindInfo {
    const char* caption;
    TModalResult result;
    std::optional<TStockGlyph> glyph;
};

KindInfo Info(TBitBtnKind kind) {
    switch (kind) {
        case bkOK:
            return {"OK", mrOk, sgOK};
        case bkCancel:
            return {"Cancel", mrCancel, sgCancel};
        case bkClose:
            return {"&Close", mrNone, sgClose};
        case bkRetry:
            return {"&Retry", mrRetry, sgRetry};
        case bkCustom:
            break;
    }
    return {"", mrNone, std::nullopt};
}

}  // namespace

TBitBtn::TBitBtn(TComponent* AOwner) : TButton(AOwner, new QPushButton) {
    // The style lays out glyph and caption from these.
    Button()->setProperty("glyphMargin", margin_);
    Button()->setProperty("glyphSpacing", spacing_);
}

void TBitBtn::SetKind(TBitBtnKind kind) {
    if (kind == kind_) return;
    kind_ = kind;
    const KindInfo info = Info(kind);
    // Switching to bkCustom leaves caption, result and default state as they were; only the icon
    // is cleared below.
    if (kind != bkCustom) {
        SetDefault(kind == bkOK);
        SetCancel(kind == bkCancel);
        // While the form is loading, a caption already set wins over the kind's standard one.
        if (!(ComponentState() & csLoading) || Caption().empty()) SetCaption(info.caption);
        SetModalResult(info.result);
    }
    Button()->setIcon(info.glyph ? StockGlyphIcon(*info.glyph) : QIcon());
}

void TBitBtn::SetMargin(int margin) {
    margin_ = margin;
    Button()->setProperty("glyphMargin", margin);
    Button()->update();
}

void TBitBtn::Click() {
    // A close button has no modal result, so without a handler it closes its form directly. With a
    // handler, or without a form, the ordinary click runs.
    if (kind_ == bkClose && !OnClick) {
        if (TCustomForm* form = GetParentForm(this)) {
            form->Close();
            return;
        }
    }
    TButton::Click();
}
