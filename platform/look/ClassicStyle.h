#pragma once
// The one look of the standard controls: the classic raised and sunken 3-D manner, chosen by the
// program, never by the desktop's style, palette, fonts or icon theme.
#include <QByteArray>
#include <QFont>
#include <QPalette>
#include <QProxyStyle>

// Qt's built-in "Windows" style with the classic bevels, focus marks, flat menu bar and our own
// stock glyphs. Every colour comes from the widget's palette, which UseClassicLook makes the
// classic scheme.
class TClassicStyle : public QProxyStyle {
  public:
    TClassicStyle();
    QPalette standardPalette() const override;
    void polish(QPalette& palette) override;  // the classic scheme, whatever came before
    using QProxyStyle::polish;
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* data) const override;
    int pixelMetric(PixelMetric metric, const QStyleOption* option,
                    const QWidget* widget) const override;
    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                           const QWidget* widget) const override;
    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget) const override;
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override;
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                            QPainter* painter, const QWidget* widget) const override;
    QIcon standardIcon(StandardPixmap icon, const QStyleOption* option,
                       const QWidget* widget) const override;
};

namespace pfm {

// Sets TClassicStyle, the classic palette and the classic fonts on the running QApplication (for
// every class of widget, over whatever the desktop's platform theme gave). Call once after the
// QApplication is created and before the first window.
void UseClassicLook();
// The classic scheme: face #C0C0C0, highlight navy with white text, window white, text black,
// grey text for disabled items, white / #C0C0C0 / #808080 / black for the 3-D edges.
QPalette ClassicPalette();
// The font of menus and message boxes: the "MS Sans Serif" stand-in, 11 pixels, aliased.
QFont ClassicUiFont();

}  // namespace pfm
