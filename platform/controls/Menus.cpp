/*
 * Mirrors a tree of TMenuItem objects into Qt. An item keeps one QAction for life and gets a QMenu
 * when its first child arrives; the root of a TMainMenu puts its children on the bar instead.
 * Setters store the value and push it to the action, while a triggered action runs Click inside
 * RunGuarded. Insert and Remove keep items_, parent_ and the Qt containers in step.
 */
#include "Menus.h"

#include <algorithm>

#include "MenuPrivate.h"

namespace {

// Letter and digit codes equal their ASCII values, so an offset maps each range: 121 is VK_F1 + 9
// and gives F10. Codes 96 to 105 map to the plain digit keys with `keypad` set, because Qt tells
// keypad digits apart by a modifier.
Qt::Key KeyOf(int vk, bool& keypad) {
    keypad = false;
    if (vk >= 'A' && vk <= 'Z') return Qt::Key(Qt::Key_A + (vk - 'A'));
    if (vk >= '0' && vk <= '9') return Qt::Key(Qt::Key_0 + (vk - '0'));
    if (vk >= VK_F1 && vk < VK_F1 + 24) return Qt::Key(Qt::Key_F1 + (vk - VK_F1));
    if (vk >= 96 && vk <= 105) {
        keypad = true;
        return Qt::Key(Qt::Key_0 + (vk - 96));
    }
    switch (vk) {
        case VK_BACK:
            return Qt::Key_Backspace;
        case VK_TAB:
            return Qt::Key_Tab;
        case VK_RETURN:
            return Qt::Key_Return;
        case VK_ESCAPE:
            return Qt::Key_Escape;
        case VK_SPACE:
            return Qt::Key_Space;
        case VK_PRIOR:
            return Qt::Key_PageUp;
        case VK_NEXT:
            return Qt::Key_PageDown;
        case VK_END:
            return Qt::Key_End;
        case VK_HOME:
            return Qt::Key_Home;
        case VK_LEFT:
            return Qt::Key_Left;
        case VK_UP:
            return Qt::Key_Up;
        case VK_RIGHT:
            return Qt::Key_Right;
        case VK_DOWN:
            return Qt::Key_Down;
        case VK_INSERT:
            return Qt::Key_Insert;
        case VK_DELETE:
            return Qt::Key_Delete;
        default:
            return Qt::Key_unknown;
    }
}

}  // namespace

// Masking to the low byte keeps the key code out of the modifier bits.
TShortCut ShortCut(int virtualKey, TShiftState shift) {
    TShortCut sc = virtualKey & 0xFF;
    if (shift & ssShift) sc |= scShift;
    if (shift & ssCtrl) sc |= scCtrl;
    if (shift & ssAlt) sc |= scAlt;
    return sc;
}

// For 32776 (0x8008) the low byte 8 gives Backspace and the 0x8000 bit adds Alt.
QKeySequence ShortCutToKeySequence(TShortCut shortCut) {
    bool keypad = false;
    const Qt::Key key = KeyOf(shortCut & 0xFF, keypad);
    if (shortCut == 0 || key == Qt::Key_unknown) return QKeySequence();
    Qt::KeyboardModifiers mods;
    if (shortCut & scShift) mods |= Qt::ShiftModifier;
    if (shortCut & scCtrl) mods |= Qt::ControlModifier;
    if (shortCut & scAlt) mods |= Qt::AltModifier;
    if (keypad) mods |= Qt::KeypadModifier;
    return QKeySequence(QKeyCombination(mods, key));
}

// ---------------------------------------------------------------------------------------------
// TMenuItem

TMenuItem::TMenuItem(TComponent* AOwner) : TComponent(AOwner), impl_(std::make_unique<Impl>()) {
    // The action has no QObject parent, so the destructor deletes it. As the connection's context
    // it also ends the connection, so the captured `this` is not used afterwards.
    impl_->action = new QAction();
    QObject::connect(impl_->action, &QAction::triggered, impl_->action,
                     [this] { RunGuarded([this] { Click(); }); });
}

// Each child leaves items_ and loses parent_ before it is deleted; otherwise its own destructor
// would call Remove on this item in the middle of the loop.
TMenuItem::~TMenuItem() {
    while (!items_.empty()) {
        TMenuItem* child = items_.back();
        items_.pop_back();
        child->parent_ = nullptr;
        delete child;
    }
    if (parent_) parent_->Remove(this);
    delete impl_->action;
    delete impl_->menu;
}

void TMenuItem::SetCaption(const std::string& caption) {
    caption_ = caption;
    impl_->action->setSeparator(IsLine());
    // A separator's "-" is its kind, not a text: the style would draw it as a section label.
    impl_->action->setText(IsLine() ? QString() : QString::fromStdString(caption));
}

void TMenuItem::SetShortCut(TShortCut shortCut) {
    shortCut_ = shortCut;
    impl_->action->setShortcut(ShortCutToKeySequence(shortCut));
}

void TMenuItem::SetEnabled(bool enabled) {
    enabled_ = enabled;
    impl_->action->setEnabled(enabled);
}

void TMenuItem::SetVisible(bool visible) {
    visible_ = visible;
    impl_->action->setVisible(visible);
}

void TMenuItem::Add(TMenuItem* item) {
    Insert(Count(), item);
}

// A null item or the item itself is ignored. Detaching comes before the clamp because it can
// shrink this very list: moving the first of three children to index 3 leaves two, so the index
// becomes 2, the end.
void TMenuItem::Insert(int index, TMenuItem* item) {
    if (!item || item == this) return;
    if (item->parent_) item->parent_->Remove(item);
    index = std::clamp(index, 0, Count());
    items_.insert(items_.begin() + index, item);
    item->parent_ = this;
    AttachChild(index, item);
}

// Expects the item to be in items_ already, so its next sibling is at index + 1; a null `before`
// makes Qt append. A root without a bar attaches nothing to Qt.
void TMenuItem::AttachChild(int index, TMenuItem* item) {
    QAction* before = index + 1 < Count() ? items_[std::size_t(index) + 1]->impl_->action : nullptr;
    if (impl_->root) {
        if (impl_->bar) impl_->bar->insertAction(before, item->impl_->action);
        return;
    }
    if (!impl_->menu) {
        impl_->menu = new QMenu();
        impl_->action->setMenu(impl_->menu);
    }
    impl_->menu->insertAction(before, item->impl_->action);
}

void TMenuItem::Remove(TMenuItem* item) {
    auto it = std::find(items_.begin(), items_.end(), item);
    if (it == items_.end()) return;
    items_.erase(it);
    item->parent_ = nullptr;
    if (impl_->menu) impl_->menu->removeAction(item->impl_->action);
    if (impl_->bar) impl_->bar->removeAction(item->impl_->action);
}

TMenuItem* TMenuItem::Items(int index) const {
    if (index < 0 || index >= Count()) return nullptr;
    return items_[std::size_t(index)];
}

void TMenuItem::Click() {
    if (OnClick) OnClick(this);
}

QAction* TMenuItem::Action() const {
    return impl_->action;
}
QMenu* TMenuItem::SubMenu() const {
    return impl_->menu;
}

// ---------------------------------------------------------------------------------------------
// TMainMenu

TMainMenu::TMainMenu(TComponent* AOwner) : TComponent(AOwner), root_(new TMenuItem(nullptr)) {
    // Sends the root's children to the bar in AttachChild instead of a submenu.
    root_->impl_->root = true;
}

// The root has no owner, so it is deleted here, and its destructor takes the remaining items with
// it.
TMainMenu::~TMainMenu() {
    delete root_;
}
