#pragma once
// The main menu: a QMenuBar of QActions. Items with children open a submenu; items directly on
// the bar without children are commands. Each command runs inside the error boundary.
#include <memory>
#include <string>
#include <vector>

#include "base/Classes.h"
#include "widgets/Controls.h"
#include "widgets/Keys.h"

class QAction;
class QMenu;
class QWidget;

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
    QWidget* Bar() const;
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
