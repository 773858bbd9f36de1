/*
 * Draws Qt's standard controls in a raised and sunken 3-D manner on top of the built-in "Windows"
 * style. UseClassicLook installs the style first, then the palette and font, for the application
 * and by widget class. From then on Qt calls the overrides, which draw the elements they handle
 * with the small helpers at the top and leave the others to QProxyStyle. Shades come from the
 * option's palette, so ClassicPalette is the place where they are chosen. A push button's outline
 * also depends on which widget of its window has the focus, so focus changes must trigger
 * repaints.
 */
#include "look/ClassicStyle.h"

#include <QApplication>
#include <QMenuBar>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QStyleFactory>
#include <QStyleOption>
#include <QWidget>

#include "base/Types.h"
#include "gdi/Gdi.h"
#include "gdi/StockGlyphs.h"
#include "look/Bevel.h"

namespace {

using pfm::BevelEdge;

constexpr TColor clGrayText = clSystemColor | 17, clHighlightText = clSystemColor | 14,
                 clInfoText = clSystemColor | 23, clInfoBk = clSystemColor | 24;

// ColorToRGB has to come first: a constant such as those above is an index marked with
// clSystemColor, not a red, green and blue value that could be split directly.
QColor Q(TColor color) {
    const COLORREF c = ColorToRGB(color);
    return QColor(GetRValue(c), GetGValue(c), GetBValue(c));
}

// Two nested one-pixel edges, so the bevel takes two pixels on each side. In a rectangle only one
// or two pixels wide or high the inner edge is empty and BevelEdge skips it.
void Raised(QPainter* p, const QRect& r, const QPalette& pal) {
    BevelEdge(*p, r, pal.color(QPalette::Light), pal.color(QPalette::Shadow));
    BevelEdge(*p, r.adjusted(1, 1, -1, -1), pal.color(QPalette::Midlight),
              pal.color(QPalette::Dark));
}

// The reverse of Raised in its lighting: the two darker shades lie at the top and left, the two
// lighter ones at the bottom and right.
void Sunken(QPainter* p, const QRect& r, const QPalette& pal) {
    BevelEdge(*p, r, pal.color(QPalette::Dark), pal.color(QPalette::Light));
    BevelEdge(*p, r.adjusted(1, 1, -1, -1), pal.color(QPalette::Shadow),
              pal.color(QPalette::Midlight));
}

// The focus mark: every other pixel of the rectangle's outline, starting at its top-left corner.
void Dotted(QPainter* p, const QRect& r, const QColor& color) {
    if (r.width() <= 0 || r.height() <= 0) return;
    for (int x = r.left(); x <= r.right(); ++x) {
        if ((x - r.left()) % 2 == 0) p->fillRect(QRect(x, r.top(), 1, 1), color);
        // Counting the height into the parity keeps one checkerboard phase round the whole
        // outline. In a rectangle 5 wide and 4 high, the top row has dots at offsets 0, 2 and 4,
        // the bottom row at 1 and 3.
        if ((x - r.left() + r.height() - 1) % 2 == 0)
            p->fillRect(QRect(x, r.bottom(), 1, 1), color);
    }
    // The first and last rows are left out because the loop above has already decided the corners.
    for (int y = r.top() + 1; y < r.bottom(); ++y) {
        if ((y - r.top()) % 2 == 0) p->fillRect(QRect(r.left(), y, 1, 1), color);
        if ((y - r.top() + r.width() - 1) % 2 == 0) p->fillRect(QRect(r.right(), y, 1, 1), color);
    }
}

// Text in `role`, or embossed (highlight one pixel right and below, then shadow) when disabled.
void Text(QPainter* p, const QRect& r, int flags, const QPalette& pal, bool enabled,
          const QString& text, QPalette::ColorRole role) {
    // The pen is restored at the end, so callers can go on drawing with their own painter state.
    p->save();
    if (enabled) {
        p->setPen(pal.color(role));
    } else {
        // Naming the Active group keeps the embossing shades independent of the palette's current
        // group, which may be Disabled here. The dark copy is drawn second so that it lies over
        // the light one.
        p->setPen(pal.color(QPalette::Active, QPalette::Light));
        p->drawText(r.translated(1, 1), flags, text);
        p->setPen(pal.color(QPalette::Active, QPalette::Dark));
    }
    p->drawText(r, flags, text);
    p->restore();
}

// A focused push button is the one Enter presses, so it alone carries the default outline.
bool OtherButtonFocused(const QWidget* w) {
    // Without a widget the answer is false, so a default button painted that way keeps its
    // outline. The window's focusWidget() is the child that holds, or would regain, the focus, so
    // the answer also holds while the window is inactive.
    if (!w) return false;
    const QWidget* focus = w->window()->focusWidget();
    return focus && focus != w && qobject_cast<const QPushButton*>(focus);
}

// A property that was never set yields an invalid variant, whose conversion fails, so `fallback`
// covers both a missing property and one that is no number.
int IntProperty(const QWidget* w, const char* name, int fallback) {
    if (!w) return fallback;
    bool ok = false;
    const int value = w->property(name).toInt(&ok);
    return ok ? value : fallback;
}

}  // namespace

// QProxyStyle takes ownership of the created style and forwards to it whatever the overrides below
// pass on.
TClassicStyle::TClassicStyle() : QProxyStyle(QStyleFactory::create("Windows")) {}

QPalette TClassicStyle::standardPalette() const {
    return pfm::ClassicPalette();
}

void TClassicStyle::polish(QPalette& palette) {
    palette = pfm::ClassicPalette();
}

int TClassicStyle::styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                             QStyleHintReturn* data) const {
    // Shortcut underlines are shown all the time rather than only while Alt is down, and Alt leads
    // into the menu bar.
    switch (hint) {
        case SH_UnderlineShortcut:
            return 1;
        case SH_GroupBox_TextLabelVerticalAlignment:
            return Qt::AlignVCenter;
        case SH_EtchDisabledText:
            return 1;
        case SH_DialogButtonBox_ButtonsHaveIcons:
            return 0;
        case SH_MenuBar_AltKeyNavigation:
            return 1;
        default:
            return QProxyStyle::styleHint(hint, option, widget, data);
    }
}

int TClassicStyle::pixelMetric(PixelMetric metric, const QStyleOption* option,
                               const QWidget* widget) const {
    switch (metric) {
        // With all four at zero nothing is added round or between the items, so the height and
        // padding given by sizeFromContents alone shape the menu bar.
        case PM_MenuBarPanelWidth:
        case PM_MenuBarVMargin:
        case PM_MenuBarHMargin:
        case PM_MenuBarItemSpacing:
            return 0;
        case PM_ButtonIconSize:
        case PM_SmallIconSize:
            return 16;
        case PM_MessageBoxIconSize:
            return 32;
        default:
            return QProxyStyle::pixelMetric(metric, option, widget);
    }
}

QSize TClassicStyle::sizeFromContents(ContentsType type, const QStyleOption* option,
                                      const QSize& size, const QWidget* widget) const {
    if (type == CT_MenuBarItem) {
        if (const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option)) {
            // The classic bar: 19 pixels high, six pixels of face either side of the caption.
            const int text = item->fontMetrics.size(Qt::TextShowMnemonic, item->text).width();
            // The proposed `size` is not used: a caption 40 pixels wide gives an item of 52 by 19.
            // The caption is measured with its mnemonic mark interpreted, so the '&' takes no
            // room.
            return QSize(text + 12, 19);
        }
    }
    return QProxyStyle::sizeFromContents(type, option, size, widget);
}

void TClassicStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option,
                                  QPainter* painter, const QWidget* widget) const {
    const QPalette& pal = option->palette;
    switch (element) {
        case PE_FrameFocusRect:
            Dotted(painter, option->rect, pal.color(QPalette::Active, QPalette::Shadow));
            return;
        case PE_Frame:
        case PE_FrameLineEdit:
            // Sunken is asked first and wins if both flags are set. A frame with neither flag
            // leaves the switch and is drawn by the base style.
            if (option->state & State_Sunken) {
                Sunken(painter, option->rect, pal);
                return;
            }
            if (option->state & State_Raised) {
                Raised(painter, option->rect, pal);
                return;
            }
            break;
        case PE_FrameGroupBox: {
            // Etched: a shadow line with a highlight line one pixel inside it.
            const QRect r = option->rect;
            // The second edge repeats the colours of the first in opposite order, so a dark and a
            // light line lie side by side on all four sides and read as a groove.
            BevelEdge(*painter, r, pal.color(QPalette::Dark), pal.color(QPalette::Light));
            BevelEdge(*painter, r.adjusted(1, 1, -1, -1), pal.color(QPalette::Light),
                      pal.color(QPalette::Dark));
            return;
        }
        // Nothing is drawn for the panel, which keeps the bar flat; its face colour comes from the
        // item and empty-area cases of drawControl.
        case PE_PanelMenuBar:
            return;
        default:
            break;
    }
    QProxyStyle::drawPrimitive(element, option, painter, widget);
}

void TClassicStyle::drawControl(ControlElement element, const QStyleOption* option,
                                QPainter* painter, const QWidget* widget) const {
    const QPalette& pal = option->palette;
    const bool enabled = option->state & State_Enabled;
    switch (element) {
        case CE_PushButton:
            if (const auto* b = qstyleoption_cast<const QStyleOptionButton*>(option)) {
                QRect r = b->rect;
                // A checked button (State_On) looks the same as one being held down.
                const bool pressed = b->state & (State_Sunken | State_On);
                const bool focus = b->state & State_HasFocus;
                // The outline marks the button that Enter would press: the focused one, or the
                // default button as long as no other push button of the window has the focus.
                const bool heavy = focus || ((b->features & QStyleOptionButton::DefaultButton) &&
                                             !OtherButtonFocused(widget));
                painter->fillRect(r, pal.color(QPalette::Button));
                if (heavy) {
                    BevelEdge(*painter, r, pal.color(QPalette::Shadow),
                              pal.color(QPalette::Shadow));
                    // The bevel moves inside the outline, so the button keeps its outer size when
                    // it gains or loses it.
                    r.adjust(1, 1, -1, -1);
                }
                // Under an outline the pressed look is a single dark line instead of the two-pixel
                // sunken bevel.
                if (pressed && heavy)
                    BevelEdge(*painter, r, pal.color(QPalette::Dark), pal.color(QPalette::Dark));
                else if (pressed)
                    Sunken(painter, r, pal);
                else
                    Raised(painter, r, pal);
                // The label works on a copy with the button's full rectangle, not the reduced `r`;
                // otherwise the outline would alter the space the caption is laid out in. Only
                // pressing shifts it, by one pixel right and down.
                QStyleOptionButton label = *b;
                if (pressed) label.rect.translate(1, 1);
                drawControl(CE_PushButtonLabel, &label, painter, widget);
                // Drawn last so that it lies over the label. It is measured from the full
                // rectangle and does not move when pressed: a 75 by 23 button gets a 67 by 15 mark
                // at 4,4.
                if (focus)
                    Dotted(painter, b->rect.adjusted(4, 4, -4, -4),
                           pal.color(QPalette::Active, QPalette::Shadow));
                return;
            }
            break;
        case CE_PushButtonLabel:
            if (const auto* b = qstyleoption_cast<const QStyleOptionButton*>(option)) {
                // Glyph and caption: centred together, or the glyph `glyphMargin` pixels from the
                // left edge and the caption centred in the space right of it.
                const QRect r = b->rect;
                // The default of -1 selects the centred arrangement below; a margin of 0 or more
                // puts the glyph at the left. The widget can set both values as dynamic
                // properties.
                const int margin = IntProperty(widget, "glyphMargin", -1);
                const int spacing = IntProperty(widget, "glyphSpacing", 4);
                const int flags = Qt::AlignCenter | Qt::TextShowMnemonic;
                // A null icon counts as zero pixels wide, and the tests on glyph.width() below
                // rely on that to leave out the gap and the drawing.
                const QSize glyph = b->icon.isNull() ? QSize(0, 0) : b->iconSize;
                const int textW = b->text.isEmpty()
                                      ? 0
                                      : b->fontMetrics.size(Qt::TextShowMnemonic, b->text).width();
                int glyphLeft, textLeft, textRight;
                if (margin < 0) {
                    // The gap counts only between a glyph and a caption, so either one alone is
                    // truly centred. In a 75-pixel button, a 16-pixel glyph, a gap of 4 and a
                    // 30-pixel caption take 50, so the glyph starts at 12 and the caption at 32.
                    const int gap = glyph.width() && textW ? spacing : 0;
                    glyphLeft = r.left() + (r.width() - glyph.width() - gap - textW) / 2;
                    textLeft = glyphLeft + glyph.width() + gap;
                    textRight = textLeft + textW;
                } else {
                    // `glyphSpacing` plays no part here: the caption is centred between the
                    // glyph's right edge, or the margin if there is no glyph, and the button's
                    // right edge.
                    glyphLeft = r.left() + margin;
                    textLeft = glyph.width() ? glyphLeft + glyph.width() : glyphLeft;
                    // QRect::right() is the last pixel inside, so one is added to make an
                    // exclusive bound like the one in the centred case.
                    textRight = r.right() + 1;
                }
                if (glyph.width()) {
                    // Exactly the picture's pixels, each drawn as whole screen pixels.
                    const QPixmap pixmap =
                        b->icon.pixmap(glyph, 1.0, enabled ? QIcon::Normal : QIcon::Disabled);
                    painter->drawPixmap(
                        QRect(QPoint(glyphLeft, r.top() + (r.height() - glyph.height()) / 2),
                              glyph),
                        pixmap);
                }
                if (textW)
                    Text(painter, QRect(textLeft, r.top(), textRight - textLeft, r.height()), flags,
                         pal, enabled, b->text, QPalette::ButtonText);
                return;
            }
            break;
        case CE_MenuBarEmptyArea:
            painter->fillRect(option->rect, pal.color(QPalette::Button));
            return;
        case CE_MenuBarItem:
            if (const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option)) {
                // Selection alone is not enough for the highlight: the item must also be sunken,
                // or the bar must have the keyboard focus. Otherwise it keeps the plain face
                // colour.
                const bool open = (item->state & State_Selected) &&
                                  ((item->state & State_Sunken) || (widget && widget->hasFocus()));
                painter->fillRect(item->rect,
                                  pal.color(open ? QPalette::Highlight : QPalette::Button));
                const int flags = Qt::AlignCenter | Qt::TextShowMnemonic | Qt::TextSingleLine;
                Text(painter, item->rect, flags, pal, enabled, item->text,
                     open ? QPalette::HighlightedText : QPalette::ButtonText);
                return;
            }
            break;
        default:
            break;
    }
    QProxyStyle::drawControl(element, option, painter, widget);
}

void TClassicStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                                       QPainter* painter, const QWidget* widget) const {
    // The base style must draw first, since the focus mark goes on top of its thumb.
    QProxyStyle::drawComplexControl(control, option, painter, widget);
    if (control == CC_ScrollBar && (option->state & State_HasFocus)) {
        // The thumb's place is asked from the style with the same option, so the mark follows the
        // slider. After the inset of three pixels on each side, a thumb six pixels high or less
        // leaves an empty rectangle, and Dotted draws nothing.
        const QRect thumb = subControlRect(CC_ScrollBar, option, SC_ScrollBarSlider, widget);
        Dotted(painter, thumb.adjusted(3, 3, -3, -3),
               option->palette.color(QPalette::Active, QPalette::Shadow));
    }
}

QIcon TClassicStyle::standardIcon(StandardPixmap icon, const QStyleOption* option,
                                  const QWidget* widget) const {
    switch (icon) {
        case SP_DialogOkButton:
            return StockGlyphIcon(sgOK);
        case SP_DialogCancelButton:
            return StockGlyphIcon(sgCancel);
        case SP_DialogCloseButton:
            return StockGlyphIcon(sgClose);
        case SP_BrowserReload:
            return StockGlyphIcon(sgRetry);
        case SP_MessageBoxCritical:
            return StockGlyphIcon(sgError);
        default:
            return QProxyStyle::standardIcon(icon, option, widget);
    }
}

namespace pfm {

QPalette ClassicPalette() {
    QPalette pal;
    // Light, Midlight, Dark and Shadow are the four shades that Raised and Sunken combine, so
    // changing one of those rows alters the bevels of buttons and frames alike.
    const struct {
        QPalette::ColorRole role;
        TColor color;
    } roles[] = {
        {QPalette::Window, clBtnFace},
        {QPalette::WindowText, clWindowText},
        {QPalette::Base, clWindow},
        {QPalette::AlternateBase, clBtnFace},
        {QPalette::ToolTipBase, clInfoBk},
        {QPalette::ToolTipText, clInfoText},
        {QPalette::PlaceholderText, clGrayText},
        {QPalette::Text, clWindowText},
        {QPalette::Button, clBtnFace},
        {QPalette::ButtonText, clBtnText},
        {QPalette::BrightText, clWhite},
        {QPalette::Light, clBtnHighlight},
        {QPalette::Midlight, cl3DLight},
        {QPalette::Dark, clBtnShadow},
        {QPalette::Mid, clBtnShadow},
        {QPalette::Shadow, cl3DDkShadow},
        {QPalette::Highlight, clHighlight},
        {QPalette::HighlightedText, clHighlightText},
        {QPalette::Link, clBlue},
        {QPalette::LinkVisited, clPurple},
    };
    for (const auto& r : roles) pal.setColor(QPalette::All, r.role, Q(r.color));
    // This must follow the loop above, which sets the roles for all colour groups; in the opposite
    // order it would overwrite the grey. Selected text turns grey too when its widget is disabled.
    for (QPalette::ColorRole role :
         {QPalette::WindowText, QPalette::Text, QPalette::ButtonText, QPalette::HighlightedText})
        pal.setColor(QPalette::Disabled, role, Q(clGrayText));
    return pal;
}

// The message box measures and paints its text in this font as well, so a change here also changes
// the size of those boxes.
QFont ClassicUiFont() {
    return FontToQFont(FontInfo{"MS Sans Serif", 11, false, false});
}

void UseClassicLook() {
    // QApplication takes ownership of the style. It is set before the palette and font so that
    // those set below have the last word.
    QApplication::setStyle(new TClassicStyle);
    // The class-specific palettes and fonts that a platform theme may have put in place go too.
    static const char* const classes[] = {
        "QAbstractButton", "QPushButton", "QRadioButton",      "QCheckBox",      "QGroupBox",
        "QLabel",          "QMenu",       "QMenuBar",          "QPlainTextEdit", "QTextEdit",
        "QScrollBar",      "QMessageBox", "QMessageBoxLabel",  "QTextControl",   "QLineEdit",
        "QToolButton",     "QHeaderView", "QAbstractItemView",
    };
    const QPalette palette = ClassicPalette();
    const QFont font = ClassicUiFont();
    // The general calls come before the calls by class name, because setting a palette or font
    // without a class name overrides the entries set for classes earlier.
    QApplication::setPalette(palette);
    QApplication::setFont(font);
    for (const char* name : classes) {
        QApplication::setPalette(palette, name);
        QApplication::setFont(font, name);
    }
    // With the effects off, menus, combo lists and tool tips appear at once instead of sliding or
    // fading in.
    for (Qt::UIEffect effect : {Qt::UI_AnimateMenu, Qt::UI_FadeMenu, Qt::UI_AnimateCombo,
                                Qt::UI_AnimateTooltip, Qt::UI_FadeTooltip, Qt::UI_AnimateToolBox})
        QApplication::setEffectEnabled(effect, false);
    // The default outline follows the focus from button to button: repaint the buttons of the
    // windows that lost and gained it.
    QObject::connect(qApp, &QApplication::focusChanged, qApp, [](QWidget* from, QWidget* to) {
        // Either pointer is null when the focus enters or leaves the application. If both widgets
        // share a window its buttons are visited twice, which does little harm as update() merges
        // pending repaints.
        for (QWidget* w : {from, to})
            if (w)
                for (QPushButton* b : w->window()->findChildren<QPushButton*>()) b->update();
    });
}

}  // namespace pfm
