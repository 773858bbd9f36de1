#pragma once
// What assistive technologies (screen readers, through the desktop's accessibility bus) learn of
// the controls. Standard controls speak for themselves through their Qt widgets; these helpers
// name them, give the controls we draw ourselves a role, and stand in for windowless controls,
// which have no widget to speak for them.
#include <QAccessible>
#include <functional>
#include <memory>
#include <string>

#include "widgets/Controls.h"
#include "widgets/Keys.h"

namespace pfm {

// The name and description screen readers give a windowed control; a change is announced to
// them as a name or description change.
void SetAccessibleName(TWinControl* control, const std::string& name);
void SetAccessibleDescription(TWinControl* control, const std::string& description);
// The role of a windowed control we draw ourselves (an animation: QAccessible::Graphic). Set it
// before the control's window is first shown: screen readers keep what they were told first.
void SetAccessibleRole(TWinControl* control, QAccessible::Role role);

}  // namespace pfm

// A windowed control that draws nothing and lets every mouse event through to what lies beneath
// it. It stands over a windowless control (a paint box, a light) to give it a place in the
// keyboard's cycle and a voice on the accessibility bus; the pixels beneath stay as they are.
// With TabStop it is reached by Tab only: a click goes through to the control beneath, so the
// mouse never moves the focus here.
//
// As a grid (SetGrid), it holds Rows × Columns cells laid evenly over its area, each with a
// name; the current cell is the one screen readers hear as focused while the area has the focus.
// Screen readers navigate it as a table, but its role is a canvas: a table's role makes them
// read out the whole row at every change of row.
class TAccessibleArea : public TWinControl {
  public:
    explicit TAccessibleArea(TComponent* AOwner);  // 105 × 105, QAccessible::Client, no tab stop
    ~TAccessibleArea() override;

    QAccessible::Role Role() const;
    void SetRole(QAccessible::Role role);  // before the window is first shown (see above)
    const std::string& AccessibleName() const;
    void SetAccessibleName(const std::string& name);  // a change is announced as a name change
    const std::string& AccessibleDescription() const;
    void SetAccessibleDescription(const std::string& description);

    // Makes the area a grid (QAccessible::Canvas with the table interface) of rows × columns
    // unnamed cells, cell 0 current.
    void SetGrid(int rows, int columns);
    int Rows() const;
    int Columns() const;
    // Cells count row by row from 0 (index = row × Columns + column); out of range is ignored.
    std::string CellName(int index) const;
    void SetCellName(int index, const std::string& name);  // a change: a name-change event
    int CurrentCell() const;
    // While the area has the focus, the new current cell gets the focus event screen readers
    // speak; also when it stays the same and its name changed.
    void SetCurrentCell(int index);
    // Moves the current cell without the focus event: for a move screen readers are told of in
    // an announcement, which the cell's reading would cut off.
    void MoveCurrentCellQuietly(int index);

    TKeyEvent OnKeyDown;   // keys while the area has the focus
    TNotifyEvent OnEnter;  // the area got the focus
    TNotifyEvent OnExit;   // the area lost the focus

    // Notifications, fired by the platform from the error boundary; callable directly.
    virtual void KeyDown(int& Key, TShiftState Shift);  // fires OnKeyDown
    virtual void DoEnter();                             // fires OnEnter
    virtual void DoExit();                              // fires OnExit

  private:
    struct Impl;
    friend struct Impl;
    std::unique_ptr<Impl> a_;
};
