/*
 * Shows an application-modal message box with painted text and real push buttons, and returns the
 * id of the button that ended it. The window's constructor measures the text, has MessageBoxLayout
 * compute the rectangles and fixes its size; Place then positions it and exec() runs until done()
 * receives an id. A click passes its button's id, while Escape and closing the window both go
 * through reject(), which uses the escape id.
 */
#include "look/MsgBox.h"

#include <QAccessible>
#include <QClipboard>
#include <QCloseEvent>
#include <QDialog>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <algorithm>

#include "gdi/StockGlyphs.h"
#include "look/ClassicStyle.h"

namespace {

constexpr int kMargin = 12, kIconSize = 32, kIconGap = 12, kButtonW = 75, kButtonH = 23,
              kButtonGap = 6, kMaxTextW = 400;
// Shared by measuring and painting: with different flags the lines could break differently and no
// longer fit the measured rectangle.
constexpr int kTextFlags = Qt::AlignCenter | Qt::TextWordWrap;

QString Q(const std::string& s) {
    return QString::fromStdString(s);
}

class MessageBoxWindow : public QDialog {
  public:
    MessageBoxWindow(QWidget* parent, const std::string& caption, const std::string& text,
                     TMsgIcon icon, const std::vector<TMsgButton>& buttons, int escapeId)
        : QDialog(parent), text_(Q(text)), escapeId_(escapeId) {
        Qt::WindowFlags flags = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
        // Without an escape id, reject() does nothing, so no close button is offered either.
        if (escapeId) flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
        setWindowFlags(flags);
        setWindowTitle(Q(caption));
        setFont(pfm::ClassicUiFont());
        setAutoFillBackground(false);
        if (icon == miError) icon_ = StockGlyph(sgError);
        // The width limit makes long text wrap, while the huge height lets it grow downwards
        // without being cut.
        const QSize textSize = QFontMetrics(font())
                                   .boundingRect(QRect(0, 0, kMaxTextW, 1 << 20), kTextFlags, text_)
                                   .size();
        layout_ = MessageBoxLayout(textSize, !icon_.isNull(), int(buttons.size()));
        for (std::size_t i = 0; i < buttons.size(); ++i) {
            auto* b = new QPushButton(Q(buttons[i].caption), this);
            // Keeps QDialog from choosing a default button; keyPressEvent sends Enter to the
            // focused one.
            b->setAutoDefault(false);
            b->setFocusPolicy(Qt::StrongFocus);
            b->setGeometry(layout_.buttons[i]);
            const int id = buttons[i].id;
            connect(b, &QPushButton::clicked, this, [this, id] { done(id); });
            // Collected for the copied text, without mnemonic marks: "&Yes" and "&No" become "Yes"
            // and "No", each followed by three spaces.
            captions_ += buttons[i].caption;
            captions_.erase(std::remove(captions_.begin(), captions_.end(), '&'), captions_.end());
            captions_ += "   ";
            if (i == 0) first_ = b;
        }
        setFixedSize(layout_.client);
        caption_ = Q(caption);
        // The text is painted, not a label: a screen reader reads it from here.
        setAccessibleName(caption_);
        setAccessibleDescription(text_);
    }

    // Centres the box on the parent's window, or on the primary screen if the parent is missing or
    // hidden. The first button gets the focus, so Enter presses it unless the user moves on.
    void Place(QWidget* parent) {
        QRect area;
        if (parent && parent->isVisible()) {
            area = parent->window()->frameGeometry();
        } else if (QScreen* screen = QGuiApplication::primaryScreen()) {
            area = screen->availableGeometry();
        }
        if (!area.isEmpty()) move(area.center() - QPoint(width() / 2, height() / 2));
        if (first_) first_->setFocus(Qt::OtherFocusReason);
    }

  protected:
    void showEvent(QShowEvent* e) override {
        QDialog::showEvent(e);
        QAccessibleEvent alert(this, QAccessible::Alert);
        QAccessible::updateAccessibility(&alert);
    }
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), palette().color(QPalette::Window));
        if (!icon_.isNull()) p.drawImage(layout_.icon, icon_);
        p.setPen(palette().color(QPalette::WindowText));
        p.drawText(layout_.text, kTextFlags, text_);
    }
    void keyPressEvent(QKeyEvent* e) override {
        if (e == QKeySequence::Copy) {
            const QString rule = QStringLiteral("---------------------------\n");
            QGuiApplication::clipboard()->setText(rule + caption_ + "\n" + rule + text_ + "\n" +
                                                  rule + Q(captions_) + "\n" + rule);
            e->accept();
            return;
        }
        const int key = e->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // If no button has the focus, Enter is still consumed and the box stays open.
            if (auto* b = qobject_cast<QPushButton*>(focusWidget())) b->click();
            e->accept();
            return;
        }
        if (key == Qt::Key_Escape) {
            reject();
            e->accept();
            return;
        }
        QDialog::keyPressEvent(e);
    }
    void closeEvent(QCloseEvent* e) override {
        // The event is refused so that the window cannot close without a result; reject() decides
        // whether the box ends.
        e->ignore();
        reject();
    }
    void reject() override {
        // An escape id of 0 means that the box can only be left through a button.
        if (escapeId_) done(escapeId_);
    }

  private:
    QString text_, caption_;
    std::string captions_;
    QImage icon_;
    TMsgBoxLayout layout_;
    int escapeId_;
    QPushButton* first_ = nullptr;
};

}  // namespace

// For text of 100 by 14 with an icon and two buttons, the text area starts at x 56 and is 32 high.
// The button row is 156 wide, so the width is the larger of 168 and 180. The text is centred at
// 62,21, the buttons start at 12 and 93 on y 56, and the client area is 180 by 91.
TMsgBoxLayout MessageBoxLayout(QSize text, bool icon, int buttons) {
    TMsgBoxLayout l;
    const int left = kMargin + (icon ? kIconSize + kIconGap : 0);
    const int areaH = std::max(text.height(), icon ? kIconSize : 0);
    const int rowW = buttons > 0 ? buttons * kButtonW + (buttons - 1) * kButtonGap : 0;
    const int width = std::max(left + text.width() + kMargin, rowW + 2 * kMargin);
    if (icon) l.icon = QRect(kMargin, kMargin, kIconSize, kIconSize);
    l.textArea = QRect(left, kMargin, width - left - kMargin, areaH);
    l.text = QRect(l.textArea.x() + (l.textArea.width() - text.width()) / 2,
                   l.textArea.y() + (areaH - text.height()) / 2, text.width(), text.height());
    const int rowY = l.textArea.bottom() + 1 + kMargin;
    const int rowX = (width - rowW) / 2;
    for (int i = 0; i < buttons; ++i)
        l.buttons.push_back(QRect(rowX + i * (kButtonW + kButtonGap), rowY, kButtonW, kButtonH));
    l.client = QSize(width, rowY + (buttons > 0 ? kButtonH : 0) + kMargin);
    return l;
}

int ShowMessageBox(QWidget* parent, const std::string& caption, const std::string& text,
                   TMsgIcon icon, const std::vector<TMsgButton>& buttons, int escapeId) {
    MessageBoxWindow box(parent, caption, text, icon, buttons, escapeId);
    box.setWindowModality(Qt::ApplicationModal);
    // Centring needs the size fixed by the constructor, and must happen before exec() shows the
    // box.
    box.Place(parent);
    return box.exec();
}
