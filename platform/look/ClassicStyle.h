#pragma once
// The one look of the standard controls: the classic raised and sunken 3-D manner, chosen by the
// program, never by the desktop's style, palette, fonts or icon theme.
#include <QFont>
#include <QPalette>
#include <QProxyStyle>
#include <string>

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

// Before the QApplication exists: every screen's device pixel ratio becomes a whole number, so
// each pixel of the program's surfaces covers the same number of screen pixels. Scale factors
// forced through Qt's environment variables are rounded the same way (1.5 gives 2).
void PrepareScaling();
// Before the QApplication exists: under a Wayland compositor that leaves title bars to the
// program, its windows get our classic title bar (no maximise on a fixed-size window) instead
// of Qt's. A title bar the user chose through QT_WAYLAND_DECORATION stays; where our plugin is
// missing or was built for another Qt, Qt's own is used.
void PrepareDecorations();
// "1.5" -> "2", "DP-1=1.25;HDMI-1=2.5" -> "DP-1=1;HDMI-1=3"; no factor below 1. Text that is no
// number stays as it is.
std::string RoundScaleFactors(const std::string& factors);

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
