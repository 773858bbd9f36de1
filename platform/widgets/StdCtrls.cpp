/*
 * Wraps real Qt widgets as classic-style controls, each keeping its own copy of the properties Qt
 * has no equivalent for, or whose Qt value can pass through interim states. User input arrives as
 * a Qt signal or key event, is run through RunGuarded where it can reach the program's handlers,
 * and ends in the same methods that code calls. Setters store the field first and then push it to
 * the widget. The memo works the other way round: its text lives only in the Qt document, and its
 * line list and screen-reader interface both read it from there. Constructors create the widget,
 * apply the defaults and set the initial size.
 */
#include "widgets/StdCtrls.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QFontMetrics>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTextBlock>
#include <QTextCursor>
#include <algorithm>
#include <vector>

#include "base/Errors.h"
#include "widgets/ControlPrivate.h"
#include "widgets/ScreenReader.h"

using pfm::detail::ControlAccess;

namespace {
// Both directions of conversion use UTF-8, so a std::string length counts bytes while a QString
// length counts UTF-16 units; offsets must not be carried from one to the other.
QString Q(const std::string& s) {
    return QString::fromStdString(s);
}
}  // namespace

// ---------------------------------------------------------------------------------------------
// TButton

TButton::TButton(TComponent* AOwner) : TButton(AOwner, new QPushButton) {}

TButton::TButton(TComponent* AOwner, QPushButton* button) : TWinControl(AOwner, button) {
    // Inside a dialog Qt lets an auto-default button become the default when it gets the focus.
    // With that off, SetDefault alone decides.
    button->setAutoDefault(false);
    ControlAccess::W(this).clickFocus = true;
    SetTabStop(true);
    Connect();
    SetBounds(0, 0, 75, 25);
}

void TButton::Connect() {
    QPushButton* button = Button();
    // The button is also the context object, so the connection ends with the widget and the lambda
    // cannot run after it. Click() is virtual, so an override in a derived button is reached too.
    QObject::connect(button, &QPushButton::clicked, button, [this] {
        if (pfm::Reachable(Button())) RunGuarded([this] { Click(); });
    });
}

QPushButton* TButton::Button() const {
    return static_cast<QPushButton*>(Widget());
}

void TButton::SetDefault(bool isDefault) {
    default_ = isDefault;
    Button()->setDefault(isDefault);
}

void TButton::SetCancel(bool isCancel) {
    // Qt's button has no cancel property, so the flag is only recorded here; setting it does not
    // change the widget.
    cancel_ = isCancel;
}

void TButton::Click() {
    // The form gets its result before the inherited Click() runs, so a click handler can still
    // replace it. A button whose result is 0 writes that 0 as well.
    if (TCustomForm* form = GetParentForm(this)) form->SetModalResult(modalResult_);
    TWinControl::Click();
}

// Qt reads "&" in a button text as marking the shortcut letter, so a literal ampersand has to be
// written "&&" in the caption.
void TButton::TextChanged() {
    Button()->setText(Q(Caption()));
}

// ---------------------------------------------------------------------------------------------
// TMemo

namespace {

// The memo's widget, known by its class to the accessibility factory below.
class MemoWidget : public QPlainTextEdit {};

// What screen readers get of a memo: its text to read, and an editable-text interface only while
// the memo is not read-only. Qt's own interface edits a read-only text box on request (an
// assistive client could empty the move list), so a memo never uses it.
class MemoAccessible : public QAccessibleWidget,
                       public QAccessibleTextInterface,
                       public QAccessibleEditableTextInterface {
  public:
    explicit MemoAccessible(MemoWidget* w) : QAccessibleWidget(w, QAccessible::EditableText) {}

    QPlainTextEdit* Edit() const { return static_cast<QPlainTextEdit*>(widget()); }
    bool ReadOnly() const { return Edit()->isReadOnly(); }

    // The casts to the exact interface type matter: with several base classes their addresses
    // differ, and the caller turns the void pointer straight back into that type. Read-only is
    // looked up at each request, so a later SetReadOnly counts from the next one.
    void* interface_cast(QAccessible::InterfaceType t) override {
        if (t == QAccessible::TextInterface) return static_cast<QAccessibleTextInterface*>(this);
        if (t == QAccessible::EditableTextInterface)
            return ReadOnly() ? nullptr : static_cast<QAccessibleEditableTextInterface*>(this);
        return QAccessibleWidget::interface_cast(t);
    }
    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Value) return Edit()->toPlainText();
        return QAccessibleWidget::text(t);
    }
    void setText(QAccessible::Text t, const QString& text) override {
        // A write to a read-only memo is dropped silently, as is a write to a text kind other than
        // Value.
        if (t == QAccessible::Value && !ReadOnly()) Edit()->setPlainText(text);
    }
    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        s.multiLine = true;
        s.readOnly = ReadOnly();
        s.editable = !ReadOnly();
        s.selectableText = true;
        return s;
    }

    // QAccessibleTextInterface: offsets count the characters of the plain text, one for each
    // line break.
    void selection(int index, int* start, int* end) const override {
        // There is at most one selection, index 0. A wrong index or an empty selection reports 0,
        // 0.
        const QTextCursor c = Edit()->textCursor();
        *start = *end = 0;
        if (index != 0 || !c.hasSelection()) return;
        *start = c.selectionStart();
        *end = c.selectionEnd();
    }
    int selectionCount() const override { return Edit()->textCursor().hasSelection() ? 1 : 0; }
    void addSelection(int start, int end) override { setSelection(0, start, end); }
    void removeSelection(int index) override {
        if (index != 0) return;
        QTextCursor c = Edit()->textCursor();
        c.clearSelection();
        Edit()->setTextCursor(c);
    }
    void setSelection(int index, int start, int end) override {
        if (index != 0) return;
        // The anchor goes to start and the caret to end, so an end before start gives a backward
        // selection instead of an error.
        QTextCursor c = Cursor(start);
        c.setPosition(Clamp(end), QTextCursor::KeepAnchor);
        Edit()->setTextCursor(c);
    }
    int cursorPosition() const override { return Edit()->textCursor().position(); }
    void setCursorPosition(int position) override { Edit()->setTextCursor(Cursor(position)); }
    // A negative end means the end of the text, and both offsets are clamped, so out-of-range
    // requests give a shorter or empty string. With "ab\ncd", text(3, -1) becomes the range 3 to 5
    // and returns "cd".
    QString text(int start, int end) const override {
        if (end < 0) end = characterCount();
        start = Clamp(start);
        end = Clamp(end);
        return end > start ? Edit()->toPlainText().mid(start, end - start) : QString();
    }
    int characterCount() const override {
        // Qt counts the closing paragraph separator, which the plain text does not contain:
        // "ab\ncd" counts 6 and gives 5, and an empty document counts 1 and gives 0.
        return std::max(0, Edit()->document()->characterCount() - 1);
    }
    // cursorRect gives the caret's rectangle, so only its position and height are used; the width
    // comes from the character. A line break or the end of the text has no visible character and
    // gets width 1. The result is in screen coordinates.
    QRect characterRect(int offset) const override {
        const QTextCursor c = Cursor(offset);
        QRect r = Edit()->cursorRect(c);
        const QString ch = text(offset, offset + 1);
        r.setWidth(ch.isEmpty() || ch == "\n" ? 1 : Edit()->fontMetrics().horizontalAdvance(ch));
        return QRect(Edit()->viewport()->mapToGlobal(r.topLeft()), r.size());
    }
    int offsetAtPoint(const QPoint& point) const override {
        const QPoint p = Edit()->viewport()->mapFromGlobal(point);
        // Without this test a point outside would still yield the nearest text position.
        if (!Edit()->viewport()->rect().contains(p)) return -1;
        return Edit()->cursorForPosition(p).position();
    }
    void scrollToSubstring(int start, int) override {
        // The caret is borrowed to scroll and then put back, selection included, so that reading
        // ahead does not move the user's place.
        const QTextCursor keep = Edit()->textCursor();
        Edit()->setTextCursor(Cursor(start));
        Edit()->ensureCursorVisible();
        Edit()->setTextCursor(keep);
    }
    // The text has no formatting to report, so the whole of it is described as one run without
    // attributes.
    QString attributes(int offset, int* start, int* end) const override {
        *start = 0;
        *end = characterCount();
        (void)offset;
        return QString();
    }

    // QAccessibleEditableTextInterface, offered only while the memo is editable.
    void deleteText(int start, int end) override { replaceText(start, end, QString()); }
    void insertText(int offset, const QString& text) override { replaceText(offset, offset, text); }
    // Insertion is a replacement of an empty range and deletion a replacement by nothing, so all
    // three edits share this one read-only check. It is needed besides the one in interface_cast,
    // because a client may have fetched the interface while the memo was still editable.
    void replaceText(int start, int end, const QString& text) override {
        if (ReadOnly()) return;
        QTextCursor c = Cursor(start);
        c.setPosition(Clamp(end), QTextCursor::KeepAnchor);
        c.insertText(text);
    }

  private:
    int Clamp(int offset) const { return std::clamp(offset, 0, characterCount()); }
    // Builds a separate cursor on the document; the visible caret stays put until the caller hands
    // it to setTextCursor.
    QTextCursor Cursor(int offset) const {
        QTextCursor c(Edit()->document());
        c.setPosition(Clamp(offset));
        return c;
    }
};

// MemoWidget declares no Q_OBJECT, so the class name Qt passes cannot tell it from a plain
// QPlainTextEdit; the dynamic_cast can. Returning null leaves other objects to Qt's other
// factories.
QAccessibleInterface* MemoFactory(const QString&, QObject* object) {
    if (auto* memo = dynamic_cast<MemoWidget*>(object)) return new MemoAccessible(memo);
    return nullptr;
}

MemoWidget* NewMemoWidget() {
    // The static initialiser installs the factory once, before the first memo widget exists,
    // however many memos follow.
    static const bool installed = [] {
        QAccessible::installFactory(&MemoFactory);
        return true;
    }();
    (void)installed;
    return new MemoWidget;
}

}  // namespace

// The memo's text as lines: every line ends with a line break, the way lines added to an
// empty memo leave it; a missing final break still ends the last line.
class TMemo::MemoLines : public TStrings {
  public:
    explicit MemoLines(TMemo* memo) : memo_(memo) {}

    // Nothing is cached: each access splits the whole text again, so user edits show at once, but
    // a loop calling Get for each index does quadratic work.
    int Count() const override { return int(Read().size()); }
    std::string Get(int index) const override {
        const auto lines = Read();
        CheckIndex(index, int(lines.size()));
        return lines[std::size_t(index)];
    }
    // A string that itself contains a line break counts as several lines from the next read on.
    void Set(int index, const std::string& s) override {
        auto lines = Read();
        CheckIndex(index, int(lines.size()));
        lines[std::size_t(index)] = s;
        Write(lines, index, true);
    }
    void Insert(int index, const std::string& s) override {
        auto lines = Read();
        // One more than the count is allowed, because an index equal to the count appends.
        CheckIndex(index, int(lines.size()) + 1);
        lines.insert(lines.begin() + index, s);
        // After an append the caret stands on the empty line below, as in the classic memo.
        if (index == int(lines.size()) - 1)
            Write(lines, int(lines.size()), false);
        else
            Write(lines, index, true);
    }
    // The caret goes to the start of the line that moved up into this index, or to the empty line
    // at the end when the last one was deleted.
    void Delete(int index) override {
        auto lines = Read();
        CheckIndex(index, int(lines.size()));
        lines.erase(lines.begin() + index);
        Write(lines, index, false);
    }
    void Clear() override { Write({}, 0, false); }
    std::string Text() const override { return memo_->Edit()->toPlainText().toStdString(); }
    // Replaces the whole document, unlike the line edits, which go through Write; the text is kept
    // as given, with no final break added.
    void SetText(const std::string& text) override { memo_->Edit()->setPlainText(Q(text)); }

  private:
    // A break ends a line rather than separating two: "" gives no lines, "a\n" gives one, and
    // "a\n\nb" gives "a", "" and "b".
    std::vector<std::string> Read() const {
        const std::string text = memo_->Edit()->toPlainText().toStdString();
        std::vector<std::string> lines;
        std::size_t start = 0;
        while (start < text.size()) {
            std::size_t end = text.find('\n', start);
            if (end == std::string::npos) end = text.size();
            lines.push_back(text.substr(start, end - start));
            start = end + 1;
        }
        return lines;
    }
    // Makes the document equal to the given lines, each ended by a break, and then places the
    // caret at the start or end of caretLine. All line edits end here.
    void Write(const std::vector<std::string>& lines, int caretLine, bool caretAtLineEnd) {
        std::string text;
        for (const auto& l : lines) text += l + '\n';
        QPlainTextEdit* edit = memo_->Edit();
        // Only the part after what stays is replaced, so that the change reported to screen
        // readers is the new line (or the text added to the last), not the whole list.
        const QString now = Q(text), before = edit->toPlainText();
        // Length of the common beginning. Appending "c" to "a\nb\n" gives 4, so only "c\n" is
        // inserted; if the old text was "a\nb" it gives 3, and "\nc\n" is inserted, supplying the
        // missing break.
        qsizetype same = 0;
        while (same < before.size() && same < now.size() && before[same] == now[same]) ++same;
        QTextCursor change(edit->document());
        change.setPosition(int(same));
        // Selects the old tail, which insertText then replaces; with an empty new tail this is a
        // plain deletion. Document positions match the string's indexes because both count one per
        // line break.
        change.setPosition(int(before.size()), QTextCursor::KeepAnchor);
        change.insertText(now.mid(same));
        // Since each line ends in a break, n lines make n + 1 blocks; caretLine n therefore finds
        // the empty block below the last line.
        QTextBlock block = edit->document()->findBlockByNumber(caretLine);
        if (!block.isValid()) block = edit->document()->lastBlock();
        QTextCursor cursor(block);
        if (caretAtLineEnd) cursor.movePosition(QTextCursor::EndOfBlock);
        edit->setTextCursor(cursor);
        edit->ensureCursorVisible();
    }
    TMemo* memo_;
};

// The line list only stores the pointer to this memo, so handing it over during construction is
// fine as long as its constructor reads nothing. The setters below are called even for default
// values, because Qt's own defaults differ.
TMemo::TMemo(TComponent* AOwner)
    : TWinControl(AOwner, NewMemoWidget()), lines_(std::make_unique<MemoLines>(this)) {
    ControlAccess::W(this).clickFocus = true;
    SetTabStop(true);
    SetScrollBars(ssNone);
    SetWordWrap(true);
    SetWantTabs(false);
    SetSunken(true);
    SetBounds(0, 0, 185, 89);
}

// Defined here because unique_ptr needs the complete MemoLines to delete it, and the header only
// declares that class.
TMemo::~TMemo() = default;

QPlainTextEdit* TMemo::Edit() const {
    return static_cast<QPlainTextEdit*>(Widget());
}
TStrings* TMemo::Lines() {
    return lines_.get();
}
std::string TMemo::Text() const {
    return Edit()->toPlainText().toStdString();
}
void TMemo::SetText(const std::string& text) {
    Edit()->setPlainText(Q(text));
}
bool TMemo::ReadOnly() const {
    return Edit()->isReadOnly();
}
void TMemo::SetReadOnly(bool readOnly) {
    Edit()->setReadOnly(readOnly);
}

void TMemo::SetScrollBars(TScrollStyle style) {
    scrollBars_ = style;
    const bool v = style == ssVertical || style == ssBoth;
    const bool h = style == ssHorizontal || style == ssBoth;
    // The bars are either permanently shown or permanently hidden, never shown on demand, so the
    // text area does not change width as the text grows.
    Edit()->setVerticalScrollBarPolicy(v ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    Edit()->setHorizontalScrollBarPolicy(h ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
}

void TMemo::SetWordWrap(bool wrap) {
    wordWrap_ = wrap;
    Edit()->setLineWrapMode(wrap ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
}

void TMemo::SetWantTabs(bool want) {
    wantTabs_ = want;
    // The two flags are opposites: a memo that does not want tabs lets Tab move the focus on.
    Edit()->setTabChangesFocus(!want);
}

void TMemo::SetSunken(bool sunken) {
    sunken_ = sunken;
    Edit()->setFrameStyle(sunken ? QFrame::StyledPanel | QFrame::Sunken : QFrame::NoFrame);
}

// ---------------------------------------------------------------------------------------------
// TScrollBar

namespace {
// Keys as a classic scroll bar takes them: Left and Up step back, Right and Down forward, Home
// and End go to the ends. (Qt's horizontal bars swap Left and Right.)
class ScrollBarWidget : public QScrollBar {
  public:
    ScrollBarWidget() : QScrollBar(Qt::Horizontal) {}

  protected:
    void keyPressEvent(QKeyEvent* e) override {
        SliderAction action = SliderNoAction;
        switch (e->key()) {
            case Qt::Key_Left:
            case Qt::Key_Up:
                action = SliderSingleStepSub;
                break;
            case Qt::Key_Right:
            case Qt::Key_Down:
                action = SliderSingleStepAdd;
                break;
            case Qt::Key_PageUp:
                action = SliderPageStepSub;
                break;
            case Qt::Key_PageDown:
                action = SliderPageStepAdd;
                break;
            case Qt::Key_Home:
                action = SliderToMinimum;
                break;
            case Qt::Key_End:
                action = SliderToMaximum;
                break;
            default:
                return QScrollBar::keyPressEvent(e);
        }
        // The action changes the value through Qt's usual path, so the control hears of it by
        // valueChanged just as for a mouse drag. Accepting the event keeps the key from going on
        // to the parent.
        triggerAction(action);
        e->accept();
    }
};
}  // namespace

TScrollBar::TScrollBar(TComponent* AOwner) : TWinControl(AOwner, new ScrollBarWidget) {
    ControlAccess::W(this).clickFocus = true;
    SetTabStop(true);
    // Runs before the connection is made, so setting up the range cannot raise a change event.
    Apply();
    QObject::connect(Bar(), &QScrollBar::valueChanged, Bar(), [this](int value) {
        // Only changes made by the user pass: those made by Apply are filtered out here and
        // reported by SetParams instead. The field is updated before OnChange, so a handler reads
        // the new position.
        if (applying_ || value == position_) return;
        position_ = value;
        RunGuarded([this] {
            if (OnChange) OnChange(this);
        });
    });
    SetBounds(0, 0, 121, 16);
}

QScrollBar* TScrollBar::Bar() const {
    return static_cast<QScrollBar*>(Widget());
}

void TScrollBar::Apply() {
    // setRange may clamp the bar's old value and signal it. Going from 80 in 0..100 to position 10
    // in 0..50, Qt first reports 50; without the flag that would overwrite position_, and the
    // setValue below would then set 50 instead of 10.
    applying_ = true;
    Bar()->setOrientation(kind_ == sbHorizontal ? Qt::Horizontal : Qt::Vertical);
    Bar()->setRange(min_, max_);
    Bar()->setValue(position_);
    Bar()->setSingleStep(smallChange_);
    Bar()->setPageStep(largeChange_);
    applying_ = false;
}

void TScrollBar::SetKind(TScrollBarKind kind) {
    kind_ = kind;
    Apply();
}

void TScrollBar::SetParams(int position, int min, int max) {
    // Must come before the clamp, which is undefined when the upper bound is below the lower.
    if (max < min) max = min;
    position = std::clamp(position, min, max);
    const bool changed = position != position_;
    min_ = min;
    max_ = max;
    position_ = position;
    Apply();
    // Comes last, so a handler sees the range, position and bar already in agreement. The
    // comparison uses the clamped position: narrowing the range fires OnChange if it pushes the
    // position, and stays silent otherwise.
    if (changed && OnChange) OnChange(this);
}

void TScrollBar::SetMin(int min) {
    // A minimum above the maximum takes the maximum along: from 0..100, SetMin(120) gives 120..120
    // and position 120. SetMax mirrors this downwards.
    SetParams(position_, min, std::max(max_, min));
}
void TScrollBar::SetMax(int max) {
    SetParams(position_, std::min(min_, max), max);
}
void TScrollBar::SetPosition(int position) {
    SetParams(position, min_, max_);
}

// ---------------------------------------------------------------------------------------------
// TRadioButton

namespace {
// A radio button whose check state only the control sets: a click asks the control.
class RadioWidget : public QRadioButton {
  public:
    TRadioButton* control = nullptr;

  protected:
    // Qt calls this on a click, before it emits clicked. Doing nothing here leaves the check mark
    // alone until the control's SetChecked sets it.
    void nextCheckState() override {}
    void keyPressEvent(QKeyEvent* e) override {
        int step = 0;
        if (e->key() == Qt::Key_Up || e->key() == Qt::Key_Left) step = -1;
        if (e->key() == Qt::Key_Down || e->key() == Qt::Key_Right) step = 1;
        // Arrow keys with a modifier, and keys other than arrows, keep Qt's handling.
        if (!step || !control || e->modifiers() != Qt::NoModifier)
            return QRadioButton::keyPressEvent(e);
        RunGuarded([this, step] { control->SelectSibling(step); });
    }
};
}  // namespace

// Works on the visible and enabled radio buttons in the parent's control order. It does nothing
// without a parent, when this button is itself hidden or disabled, or when there is no other to go
// to.
void TRadioButton::SelectSibling(int step) {
    TWinControl* parent = Parent();
    if (!parent) return;
    std::vector<TRadioButton*> group;
    for (int i = 0; i < parent->ControlCount(); ++i)
        if (auto* radio = dynamic_cast<TRadioButton*>(parent->Controls(i));
            radio && radio->Visible() && radio->Enabled())
            group.push_back(radio);
    const auto self = std::find(group.begin(), group.end(), this);
    if (self == group.end() || group.size() < 2) return;
    const int n = int(group.size());
    // Adding n keeps the index from going negative, as % keeps the sign in C++. With three
    // buttons, step -1 from index 0 gives (0 - 1 + 3) % 3 = 2, the last one.
    TRadioButton* next = group[((self - group.begin()) + step % n + n) % n];
    // Focus moves first, so the Click() that SetChecked ends with runs with the focus already on
    // the new button.
    next->SetFocus();
    next->SetChecked(true);
}

TRadioButton::TRadioButton(TComponent* AOwner) : TWinControl(AOwner, new RadioWidget) {
    pfm::detail::ExposeRadioButtons();  // not auto-exclusive, yet a radio button to them
    static_cast<RadioWidget*>(Radio())->control = this;
    // Qt's own grouping would uncheck siblings by itself and refuse to uncheck the checked button,
    // which SetChecked(false) has to do.
    Radio()->setAutoExclusive(false);
    ControlAccess::W(this).clickFocus = true;
    SetTabStop(false);
    QObject::connect(Radio(), &QRadioButton::clicked, Radio(), [this] {
        if (pfm::Reachable(Radio())) RunGuarded([this] { SetChecked(true); });
    });
    SetBounds(0, 0, 113, 17);
}

QRadioButton* TRadioButton::Radio() const {
    return static_cast<QRadioButton*>(Widget());
}

void TRadioButton::SetChecked(bool checked) {
    if (checked == checked_) return;
    // Stored before anything else happens, so a nested call with the same value returns at once.
    checked_ = checked;
    {
        QSignalBlocker block(Radio());
        Radio()->setChecked(checked);
    }
    // The tab stop follows the check mark, so Tab enters the group at its checked button.
    SetTabStop(checked);
    if (!checked) return;
    if (TWinControl* parent = Parent()) {
        // Hidden and disabled buttons are unchecked too, unlike in SelectSibling, which skips
        // them. The nested calls pass false, so they return before this loop and click nothing.
        // Click() waits until the loop is done, so its handler finds only this button checked.
        for (int i = 0; i < parent->ControlCount(); ++i)
            if (auto* other = dynamic_cast<TRadioButton*>(parent->Controls(i));
                other && other != this)
                other->SetChecked(false);
    }
    Click();
}

void TRadioButton::TextChanged() {
    Radio()->setText(Q(Caption()));
}

// ---------------------------------------------------------------------------------------------
// TGroupBox

TGroupBox::TGroupBox(TComponent* AOwner) : TWinControl(AOwner, new QGroupBox) {
    // Adds the flag to the styles already set, so that those are kept.
    SetControlStyle(ControlStyle() | csAcceptsControls);
    SetBounds(0, 0, 185, 105);
}

void TGroupBox::TextChanged() {
    static_cast<QGroupBox*>(Widget())->setTitle(Q(Caption()));
}

// ---------------------------------------------------------------------------------------------
// TLabel

TLabel::TLabel(TComponent* AOwner) : TWinControl(AOwner, new QLabel) {
    // Otherwise Qt guesses the format, and a caption that looks like markup would be shown as rich
    // text.
    Label()->setTextFormat(Qt::PlainText);
    Label()->setFocusPolicy(Qt::NoFocus);
    SetBounds(0, 0, 65, 17);
    SetAlignment(taLeftJustify);
    // The base constructor cannot reach this class's override, so the label's background is set up
    // here.
    ColorChanged();
}

QLabel* TLabel::Label() const {
    return static_cast<QLabel*>(Widget());
}

void TLabel::SetAlignment(TAlignment alignment) {
    alignment_ = alignment;
    Qt::Alignment a = Qt::AlignTop;
    a |= alignment == taCenter         ? Qt::AlignHCenter
         : alignment == taRightJustify ? Qt::AlignRight
                                       : Qt::AlignLeft;
    Label()->setAlignment(a);
}

void TLabel::SetAutoSize(bool autoSize) {
    autoSize_ = autoSize;
    AdjustBounds();
}

void TLabel::SetTransparent(bool transparent) {
    transparent_ = transparent;
    ColorChanged();
}

// Left and top stay fixed, so the label grows to the right and downwards whatever its alignment.
// An empty caption gives width 0 but still the height of a line. Turning AutoSize off keeps the
// last size.
void TLabel::AdjustBounds() {
    if (!autoSize_ || (ComponentState() & csDestroying)) return;
    const QFontMetrics metrics(Font()->ToQFont());
    SetBounds(Left(), Top(), metrics.horizontalAdvance(Q(Caption())), metrics.height());
}

void TLabel::TextChanged() {
    Label()->setText(Q(Caption()));
    AdjustBounds();
}

void TLabel::Loaded() {
    TWinControl::Loaded();
    AdjustBounds();
}

void TLabel::FontChanged() {
    TWinControl::FontChanged();
    AdjustBounds();
}

void TLabel::ColorChanged() {
    TWinControl::ColorChanged();
    // The fill uses the palette's Window colour. That is set even for a transparent label, where
    // it has no effect until Transparent is turned off.
    Label()->setAutoFillBackground(!transparent_);
    // Works on a copy and sets it back, so the palette's other colours stay as they are.
    QPalette pal = Label()->palette();
    pal.setColor(QPalette::Window, pfm::detail::ToQColor(Color()));
    Label()->setPalette(pal);
}
