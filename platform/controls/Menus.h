#pragma once
// The main menu: a QMenuBar of QActions. Items with children open a submenu; items directly on
// the bar without children are commands. Each command runs inside the error boundary.
#include <QKeySequence>
#include <memory>
#include <string>
#include <vector>

#include "Classes.h"
#include "Controls.h"

class QAction;
class QMenu;

// A shortcut as the class library stores it: virtual-key code + scShift/scCtrl/scAlt
// (121 = F10, 32776 = Alt+Backspace).
using TShortCut = int;
constexpr TShortCut scNone = 0, scShift = 0x2000, scCtrl = 0x4000, scAlt = 0x8000;
constexpr int VK_BACK = 8, VK_TAB = 9, VK_RETURN = 13, VK_ESCAPE = 27, VK_SPACE = 32, VK_PRIOR = 33,
              VK_NEXT = 34, VK_END = 35, VK_HOME = 36, VK_LEFT = 37, VK_UP = 38, VK_RIGHT = 39,
              VK_DOWN = 40, VK_INSERT = 45, VK_DELETE = 46, VK_F1 = 112, VK_F10 = 121, VK_F12 = 123;
TShortCut ShortCut(int virtualKey, TShiftState shift);  // ssShift/ssCtrl/ssAlt
// The Qt key sequence of a shortcut; empty for 0 or an unknown key code.
QKeySequence ShortCutToKeySequence(TShortCut shortCut);

// A menu item. Caption "-" makes a separator. Items are heap components (usually owned by the
// form); an item destroys its child items and leaves its parent item when destroyed.
class TMenuItem : public TComponent {
  public:
    explicit TMenuItem(TComponent* AOwner);
    ~TMenuItem() override;
    const std::string& Caption() const { return caption_; }
    void SetCaption(const std::string& caption);  // '&' marks the mnemonic
    TShortCut ShortCut() const { return shortCut_; }
    void SetShortCut(TShortCut shortCut);
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool enabled);  // a disabled item ignores its shortcut too
    bool Visible() const { return visible_; }
    void SetVisible(bool visible);
    bool IsLine() const { return caption_ == "-"; }

    void Add(TMenuItem* item);  // appends a child (taking it from a previous parent)
    void Insert(int index, TMenuItem* item);
    void Remove(TMenuItem* item);  // detaches without destroying
    int Count() const { return int(items_.size()); }
    TMenuItem* Items(int index) const;  // nullptr out of range
    TMenuItem* Parent() const { return parent_; }

    TNotifyEvent OnClick;
    // Fires OnClick. The platform calls it (from the error boundary) when the item is chosen
    // or its shortcut pressed.
    virtual void Click();

    QAction* Action() const;  // the item's action (on a bar or in its parent's submenu)
    QMenu* SubMenu() const;   // nullptr while the item has no children

  private:
    friend class TMainMenu;
    friend class TForm;
    void AttachChild(int index, TMenuItem* item);
    std::string caption_;
    TShortCut shortCut_ = 0;
    bool enabled_ = true, visible_ = true;
    TMenuItem* parent_ = nullptr;
    std::vector<TMenuItem*> items_;
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// The menu of a form (TForm::SetMenu). Items() is the root whose children are the bar entries.
class TMainMenu : public TComponent {
  public:
    explicit TMainMenu(TComponent* AOwner);
    ~TMainMenu() override;
    TMenuItem* Items() const { return root_; }

  private:
    TMenuItem* root_;
};
