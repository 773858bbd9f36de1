#pragma once
// Keys as the class library knows them: virtual-key codes, shortcuts (a code with scShift, scCtrl,
// scAlt) and key events, and their one translation to and from Qt's keys.
#include <QKeySequence>
#include <functional>

#include "widgets/Controls.h"

constexpr int VK_BACK = 8, VK_TAB = 9, VK_RETURN = 13, VK_ESCAPE = 27, VK_SPACE = 32, VK_PRIOR = 33,
              VK_NEXT = 34, VK_END = 35, VK_HOME = 36, VK_LEFT = 37, VK_UP = 38, VK_RIGHT = 39,
              VK_DOWN = 40, VK_INSERT = 45, VK_DELETE = 46, VK_NUMPAD0 = 96, VK_F1 = 112,
              VK_F10 = 121;

// A shortcut as the class library stores it: virtual-key code + scShift/scCtrl/scAlt
// (121 = F10, 32776 = Alt+Backspace).
using TShortCut = int;
constexpr TShortCut scNone = 0, scShift = 0x2000, scCtrl = 0x4000, scAlt = 0x8000;
TShortCut ShortCut(int virtualKey, TShiftState shift);  // ssShift/ssCtrl/ssAlt
// The Qt key sequence of a shortcut; empty for 0 or an unknown key code.
QKeySequence ShortCutToKeySequence(TShortCut shortCut);

// The virtual-key code of a key Qt reports (Qt::Key_Left -> VK_LEFT, Qt::Key_A -> 'A'); 0 for
// a key without one.
int VirtualKeyOf(int qtKey);
// ssShift, ssCtrl and ssAlt of a key event's modifiers.
TShiftState ShiftOf(Qt::KeyboardModifiers modifiers);

// A key as the window system reports it: a virtual-key code (VK_LEFT …); a handler that uses
// the key sets it to 0, otherwise it goes on to the form (Enter to the default button …).
using TKeyEvent = std::function<void(TObject* Sender, int& Key, TShiftState Shift)>;
