/*
 * Implements a push button whose kind preselects its caption, modal result, icon and default or
 * cancel role. SetKind looks these up in a fixed table and passes them to the TButton base and the
 * Qt widget. The constructor gives the base a BitButton, which SetMargin later casts back to and
 * which reads the margin each time it paints.
 */
#include "Buttons.h"

#include <QApplication>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStylePainter>

namespace {

// A push button that can place its icon a fixed margin from the left edge, with the text
// centred in the space right of it; margin -1 keeps the style's own centred layout.
class BitButton : public QPushButton {
  public:
    int margin = -1;

  protected:
    void paintEvent(QPaintEvent* e) override {
        if (margin < 0) {
            QPushButton::paintEvent(e);
            return;
        }
        QStylePainter p(this);
        QStyleOptionButton option;
        initStyleOption(&option);
        const QIcon icon = option.icon;
        const QString text = option.text;
        // The style gets an option without icon and text, so it draws only the frame; both are
        // then drawn by hand at the chosen place.
        option.icon = QIcon();
        option.text.clear();
        p.drawControl(QStyle::CE_PushButton, option);
        const QSize size = iconSize();
        int textLeft = margin;
        if (!icon.isNull()) {
            const QPixmap pixmap = icon.pixmap(size, isEnabled() ? QIcon::Normal : QIcon::Disabled);
            // With margin 4, a 16×16 icon size and a 75×25 button, the icon lands at (4, 4) and
            // the text is centred in the 55 pixels from x = 20.
            p.drawPixmap(margin, (height() - size.height()) / 2, pixmap);
            textLeft = margin + size.width();
        }
        const QRect textRect(textLeft, 0, width() - textLeft, height());
        p.drawItemText(textRect, Qt::AlignCenter | Qt::TextShowMnemonic, palette(), isEnabled(),
                       text, QPalette::ButtonText);
    }
};

struct KindInfo {
    const char* caption;
    TModalResult result;
    QStyle::StandardPixmap icon;
    bool hasIcon;
};

KindInfo Info(TBitBtnKind kind) {
    switch (kind) {
        case bkOK:
            return {"OK", mrOk, QStyle::SP_DialogOkButton, true};
        case bkCancel:
            return {"Cancel", mrCancel, QStyle::SP_DialogCancelButton, true};
        case bkHelp:
            return {"&Help", mrNone, QStyle::SP_DialogHelpButton, true};
        case bkYes:
            return {"&Yes", mrYes, QStyle::SP_DialogYesButton, true};
        case bkNo:
            return {"&No", mrNo, QStyle::SP_DialogNoButton, true};
        // No modal result here: closing the form is left to Click.
        case bkClose:
            return {"&Close", mrNone, QStyle::SP_DialogCloseButton, true};
        case bkAbort:
            return {"Abort", mrAbort, QStyle::SP_DialogAbortButton, true};
        case bkRetry:
            return {"&Retry", mrRetry, QStyle::SP_BrowserReload, true};
        case bkIgnore:
            return {"&Ignore", mrIgnore, QStyle::SP_DialogIgnoreButton, true};
        case bkAll:
            return {"&All", mrAll, QStyle::SP_DialogYesToAllButton, true};
        case bkCustom:
            break;
    }
    // Reached for bkCustom and values outside the enumeration; hasIcon is false, so SetKind
    // ignores the icon value.
    return {"", mrNone, QStyle::SP_CustomBase, false};
}

}  // namespace

TBitBtn::TBitBtn(TComponent* AOwner) : TButton(AOwner, new BitButton) {}

void TBitBtn::SetKind(TBitBtnKind kind) {
    // Setting the same kind again must not overwrite a caption or modal result changed since.
    if (kind == kind_) return;
    kind_ = kind;
    const KindInfo info = Info(kind);
    // Switching to bkCustom keeps the caption, modal result and roles already set; only the icon
    // is cleared below.
    if (kind != bkCustom) {
        SetDefault(kind == bkOK || kind == bkYes);
        SetCancel(kind == bkCancel || kind == bkNo);
        // While loading, a caption that is already set wins over the kind's standard one.
        if (!(ComponentState() & csLoading) || Caption().empty()) SetCaption(info.caption);
        SetModalResult(info.result);
    }
    Button()->setIcon(info.hasIcon ? QApplication::style()->standardIcon(info.icon) : QIcon());
}

void TBitBtn::SetMargin(int margin) {
    margin_ = margin;
    // Valid only because the constructor supplies a BitButton.
    static_cast<BitButton*>(Button())->margin = margin;
    Button()->update();
}

void TBitBtn::SetSpacing(int spacing) {
    spacing_ = spacing;
    Button()->update();
}

void TBitBtn::Click() {
    // An OnClick handler replaces the automatic close; with no handler and no parent form, the
    // click takes the ordinary path.
    if (kind_ == bkClose && !OnClick) {
        if (TCustomForm* form = GetParentForm(this)) {
            form->Close();
            return;
        }
    }
    TButton::Click();
}
