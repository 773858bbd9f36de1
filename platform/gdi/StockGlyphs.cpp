/*
 * Turns the compiled-in XPM pictures into images and icons. StockGlyphIcon gets one picture from
 * StockGlyph and derives the disabled one from it with DisabledGlyph, whose colours are looked up
 * at the time of the call, so an existing icon keeps the greys it was made with.
 */
#include "gdi/StockGlyphs.h"

#include <QPixmap>

#include "base/Types.h"

namespace {
#include "glyphs/glyph_cancel.xpm"
#include "glyphs/glyph_close.xpm"
#include "glyphs/glyph_error.xpm"
#include "glyphs/glyph_ok.xpm"
#include "glyphs/glyph_retry.xpm"

const char* const* Source(TStockGlyph glyph) {
    switch (glyph) {
        case sgOK:
            return glyph_ok;
        case sgCancel:
            return glyph_cancel;
        case sgClose:
            return glyph_close;
        case sgRetry:
            return glyph_retry;
        case sgError:
            return glyph_error;
    }
    // Reached for a value outside the enumeration.
    return glyph_ok;
}

QColor Plain(TColor color) {
    const COLORREF c = ColorToRGB(color);
    return QColor(GetRValue(c), GetGValue(c), GetBValue(c));
}
}  // namespace

QImage StockGlyph(TStockGlyph glyph) {
    return QImage(Source(glyph)).convertToFormat(QImage::Format_ARGB32);
}

QImage DisabledGlyph(const QImage& picture) {
    const QImage src = picture.convertToFormat(QImage::Format_ARGB32);
    QImage out(src.size(), QImage::Format_ARGB32);
    out.fill(Qt::transparent);
    const QRgb light = Plain(clBtnHighlight).rgb(), shadow = Plain(clBtnShadow).rgb();
    for (int y = 0; y < src.height(); ++y)
        for (int x = 0; x < src.width(); ++x) {
            if (qAlpha(src.pixel(x, y)) == 0) continue;
            out.setPixel(x, y, shadow);
            // Tests the source, not the output, so a highlight lands just on transparent pixels
            // and cannot overwrite a shadow. A lone opaque pixel at (3, 3) gives shadow there and
            // highlight at (4, 4).
            if (x + 1 < src.width() && y + 1 < src.height() && qAlpha(src.pixel(x + 1, y + 1)) == 0)
                out.setPixel(x + 1, y + 1, light);
        }
    return out;
}

QIcon StockGlyphIcon(TStockGlyph glyph) {
    const QImage picture = StockGlyph(glyph);
    QIcon icon;
    icon.addPixmap(QPixmap::fromImage(picture), QIcon::Normal);
    icon.addPixmap(QPixmap::fromImage(DisabledGlyph(picture)), QIcon::Disabled);
    return icon;
}
