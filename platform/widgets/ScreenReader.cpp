#include "widgets/ScreenReader.h"

#include <QAccessibleWidget>
#include <QApplication>
#include <QPointer>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <utility>
#include <vector>

namespace {

// Marks the window of the main form (a QDialog like every form's).
constexpr char kMainWindowProperty[] = "pfmMainWindow";

// The notification of a form: a child of its window of no size, so that showing and hiding it
// paints nothing. Screen readers speak a notification when it is shown.
class NoticeWidget : public QWidget {
  public:
    explicit NoticeWidget(QWidget* parent) : QWidget(parent) {
        setObjectName("pfmNotice");
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        setFocusPolicy(Qt::NoFocus);
        setGeometry(0, 0, 0, 0);
        hide();
    }

    QString text;  // what the notification says while shown
    // Announced in this turn of the event loop, not yet shown: place, text.
    std::vector<std::pair<int, QString>> pending;
    bool scheduled = false;

    void Flush() {
        scheduled = false;
        if (pending.empty()) return;
        std::stable_sort(pending.begin(), pending.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        QStringList parts;
        for (auto& [place, part] : pending) {
            part = part.trimmed();
            if (part.isEmpty()) continue;
            const QChar last = part.back();
            if (last != '.' && last != '!' && last != '?') part += '.';
            if (!parts.contains(part)) parts << part;
        }
        pending.clear();
        const QString joined = parts.join(' ');
        if (joined.isEmpty()) return;
        text = joined;
        // Shown afresh each time: the appearance is what screen readers announce.
        hide();
        show();
    }

  protected:
    void paintEvent(QPaintEvent*) override {}
};

class NoticeAccessible : public QAccessibleWidget {
  public:
    explicit NoticeAccessible(NoticeWidget* w) : QAccessibleWidget(w, QAccessible::Notification) {}
    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Name) return static_cast<NoticeWidget*>(widget())->text;
        return QAccessibleWidget::text(t);
    }
    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        s.focusable = false;
        return s;
    }
};

// A radio button as screen readers know one: a role of its own, checkable, and pressing it
// checks it (through the widget's own click, which the platform answers).
class RadioAccessible : public QAccessibleWidget {
  public:
    explicit RadioAccessible(QRadioButton* w) : QAccessibleWidget(w, QAccessible::RadioButton) {}
    QRadioButton* Radio() const { return static_cast<QRadioButton*>(widget()); }

    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Name && widget()->accessibleName().isEmpty()) {
            QString name = Radio()->text();
            name.remove(QRegularExpression(QStringLiteral("&(?!&)")));
            return name.replace(QStringLiteral("&&"), QStringLiteral("&"));
        }
        return QAccessibleWidget::text(t);
    }
    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        s.checkable = true;
        s.checked = Radio()->isChecked();
        return s;
    }
    QStringList actionNames() const override {
        QStringList names = QAccessibleWidget::actionNames();
        if (widget()->isEnabled()) names.prepend(pressAction());
        return names;
    }
    void doAction(const QString& action) override {
        if (action == pressAction() && widget()->isEnabled()) {
            Radio()->click();
            return;
        }
        QAccessibleWidget::doAction(action);
    }
};

QAccessibleInterface* Factory(const QString&, QObject* object) {
    if (auto* notice = dynamic_cast<NoticeWidget*>(object)) return new NoticeAccessible(notice);
    if (auto* radio = qobject_cast<QRadioButton*>(object); radio && !radio->autoExclusive())
        return new RadioAccessible(radio);
    auto* widget = qobject_cast<QWidget*>(object);
    if (widget && widget->isWindow() && widget->property(kMainWindowProperty).toBool())
        return new QAccessibleWidget(widget, QAccessible::Window);
    return nullptr;
}

// After the application's own factories, so that ours are asked first.
void InstallFactory() {
    static const bool installed = [] {
        QAccessible::installFactory(&Factory);
        return true;
    }();
    (void)installed;
}

NoticeWidget* NoticeOf(TWinControl* form, bool create) {
    if (!form || !form->Widget()) return nullptr;
    QWidget* window = form->Widget()->window();
    // In a dialog screen readers would name the dialog before every announcement; from the main
    // window they say just the text.
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->property(kMainWindowProperty).toBool()) window = top;
    // Not a Q_OBJECT class, which findChild could not tell from any other widget.
    for (QObject* child : window->children())
        if (auto* notice = dynamic_cast<NoticeWidget*>(child)) return notice;
    if (!create) return nullptr;
    InstallFactory();
    return new NoticeWidget(window);
}

}  // namespace

namespace pfm {

void Announce(TWinControl* form, const std::string& text, int place) {
    NoticeWidget* notice = NoticeOf(form, true);
    if (!notice || text.empty()) return;
    notice->pending.emplace_back(place, QString::fromStdString(text));
    if (notice->scheduled) return;
    notice->scheduled = true;
    QPointer<NoticeWidget> guard(notice);
    QTimer::singleShot(0, notice, [guard] {
        if (guard) guard->Flush();
    });
}

bool Withdraw(TWinControl* form, const std::string& text) {
    NoticeWidget* notice = NoticeOf(form, false);
    if (!notice) return false;
    const QString part = QString::fromStdString(text);
    const auto before = notice->pending.size();
    std::erase_if(notice->pending, [&](const auto& p) { return p.second == part; });
    return notice->pending.size() != before;
}

std::string LastAnnouncement(TWinControl* form) {
    NoticeWidget* notice = NoticeOf(form, false);
    return notice ? notice->text.toStdString() : std::string();
}

void ExposeAsMainWindow(TWinControl* form) {
    InstallFactory();
    if (!form || !form->Widget()) return;
    QWidget* window = form->Widget()->window();
    window->setProperty(kMainWindowProperty, true);
    // An interface made before (for a change of the caption) would keep the dialog's role.
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(window);
    if (iface && iface->role() != QAccessible::Window)
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(iface));
}

namespace detail {
void ExposeRadioButtons() {
    InstallFactory();
}
}  // namespace detail

}  // namespace pfm
