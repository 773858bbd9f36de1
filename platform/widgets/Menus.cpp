/*
 * Keeps a tree of menu items in step with Qt: each item has one QAction, placed in its parent's
 * QMenu or, for children of a root, on the menu bar. A triggered action checks the bar found
 * through the root, then runs Click inside RunGuarded, which fires OnClick.
 */
#include "widgets/Menus.h"

#include <algorithm>

#include "widgets/MenuPrivate.h"

// ---------------------------------------------------------------------------------------------
// TMenuItem

TMenuItem::TMenuItem(TComponent* AOwner) : TComponent(AOwner), impl_(std::make_unique<Impl>()) {
    // The action has no Qt parent, so the destructor must delete it; that also ends the connection
    // whose lambda holds `this`.
    impl_->action = new QAction();
    QObject::connect(impl_->action, &QAction::triggered, impl_->action, [this] {
        if (pfm::Reachable(Bar())) RunGuarded([this] { Click(); });
    });
}

TMenuItem::~TMenuItem() {
    while (!items_.empty()) {
        TMenuItem* child = items_.back();
        items_.pop_back();
        // Clearing parent_ first keeps the child's destructor from calling Remove on this
        // half-destroyed item.
        child->parent_ = nullptr;
        delete child;
    }
    // Must come before the action is deleted, because Remove still hands it to the parent's menu
    // or bar.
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

void TMenuItem::Insert(int index, TMenuItem* item) {
    if (!item || item == this) return;
    if (item->parent_) item->parent_->Remove(item);
    // Clamped only after the removal, which may have shortened this same list: moving A in A, B, C
    // to index 3 leaves two items, so 3 becomes 2 and the order is B, C, A.
    index = std::clamp(index, 0, Count());
    items_.insert(items_.begin() + index, item);
    item->parent_ = this;
    AttachChild(index, item);
}

void TMenuItem::AttachChild(int index, TMenuItem* item) {
    // The item is already in items_, so its successor is at index + 1; a null `before` makes Qt
    // append.
    QAction* before = index + 1 < Count() ? items_[std::size_t(index) + 1]->impl_->action : nullptr;
    if (impl_->root) {
        if (impl_->bar) impl_->bar->insertAction(before, item->impl_->action);
        return;
    }
    if (!impl_->menu) {
        impl_->menu = new QMenu();
        // setMenu does not take ownership, so the destructor deletes the menu itself.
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

// The bar that shows the item's menu, nullptr while the menu belongs to no form.
QWidget* TMenuItem::Bar() const {
    // Only the root's impl_ is asked for the bar, so a nested item must climb to it; the QPointer
    // reads null once the bar is destroyed.
    const TMenuItem* root = this;
    while (root->parent_) root = root->parent_;
    return root->impl_->bar.data();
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
    // Set before any child can be added, so that AttachChild uses the bar and never makes a
    // submenu for the root.
    root_->impl_->root = true;
}

TMainMenu::~TMainMenu() {
    delete root_;
}
