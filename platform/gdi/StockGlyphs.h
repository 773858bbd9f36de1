#pragma once
// The stock pictures of buttons and message boxes: small 16-colour pictures of our own, so that
// nothing of a button's look depends on the desktop's icon theme.
#include <QIcon>
#include <QImage>

enum TStockGlyph { sgOK, sgCancel, sgClose, sgRetry, sgError };

// The picture as drawn (ARGB32; transparent where the button face shows): 16 × 16 for the
// button kinds, 32 × 32 for the error sign.
QImage StockGlyph(TStockGlyph glyph);
// The greyed picture of a disabled button: every opaque pixel of the picture becomes the
// button shadow colour, with a highlight-coloured copy one pixel right and below it showing
// where it is not covered (the classic embossed look).
QImage DisabledGlyph(const QImage& picture);
// StockGlyph with DisabledGlyph as its disabled mode.
QIcon StockGlyphIcon(TStockGlyph glyph);
