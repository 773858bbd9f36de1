/*
 * Translates between virtual-key codes and Qt keys, by ranges for runs of consecutive codes and by
 * one shared table for the rest. A shortcut packs the key code into its low byte with modifier
 * bits above, and unpacking one goes through KeyOf. Nothing here keeps state between calls.
 */
#include "widgets/Keys.h"

namespace {

// The named keys, both ways. Letters, digits, the keypad's digits and F1-F24 go by ranges.
constexpr struct {
    int vk;
    Qt::Key key;
} kNamedKeys[] = {
    {VK_BACK, Qt::Key_Backspace}, {VK_TAB, Qt::Key_Tab},       {VK_RETURN, Qt::Key_Return},
    {VK_ESCAPE, Qt::Key_Escape},  {VK_SPACE, Qt::Key_Space},   {VK_PRIOR, Qt::Key_PageUp},
    {VK_NEXT, Qt::Key_PageDown},  {VK_END, Qt::Key_End},       {VK_HOME, Qt::Key_Home},
    {VK_LEFT, Qt::Key_Left},      {VK_UP, Qt::Key_Up},         {VK_RIGHT, Qt::Key_Right},
    {VK_DOWN, Qt::Key_Down},      {VK_INSERT, Qt::Key_Insert}, {VK_DELETE, Qt::Key_Delete},
};

// The keypad's digits share their Qt keys with the ordinary digits, so `keypad` tells them apart:
// 99 gives Qt::Key_3 with keypad true. Letters match only as capitals, since 99 is also the code
// of 'c'.
Qt::Key KeyOf(int vk, bool& keypad) {
    keypad = false;
    if (vk >= 'A' && vk <= 'Z') return Qt::Key(Qt::Key_A + (vk - 'A'));
    if (vk >= '0' && vk <= '9') return Qt::Key(Qt::Key_0 + (vk - '0'));
    if (vk >= VK_F1 && vk < VK_F1 + 24) return Qt::Key(Qt::Key_F1 + (vk - VK_F1));
    if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD0 + 9) {
        keypad = true;
        return Qt::Key(Qt::Key_0 + (vk - VK_NUMPAD0));
    }
    for (const auto& named : kNamedKeys)
        if (named.vk == vk) return named.key;
    return Qt::Key_unknown;
}

}  // namespace

TShortCut ShortCut(int virtualKey, TShiftState shift) {
    // The mask keeps the code clear of the modifier bits: 121 with ssCtrl gives 0x4000 + 121 =
    // 16505.
    TShortCut sc = virtualKey & 0xFF;
    if (shift & ssShift) sc |= scShift;
    if (shift & ssCtrl) sc |= scCtrl;
    if (shift & ssAlt) sc |= scAlt;
    return sc;
}

QKeySequence ShortCutToKeySequence(TShortCut shortCut) {
    bool keypad = false;
    const Qt::Key key = KeyOf(shortCut & 0xFF, keypad);
    // Modifiers alone, such as scCtrl, leave key code 0, which KeyOf does not know, so they too
    // give an empty sequence.
    if (shortCut == 0 || key == Qt::Key_unknown) return QKeySequence();
    Qt::KeyboardModifiers mods;
    if (shortCut & scShift) mods |= Qt::ShiftModifier;
    if (shortCut & scCtrl) mods |= Qt::ControlModifier;
    if (shortCut & scAlt) mods |= Qt::AltModifier;
    if (keypad) mods |= Qt::KeypadModifier;
    return QKeySequence(QKeyCombination(mods, key));
}

int VirtualKeyOf(int qtKey) {
    if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) return qtKey;  // 'A'..'Z' as in Qt
    if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9) return qtKey;
    // The table holds only Qt::Key_Return, so without this line the keypad's Enter would give 0.
    if (qtKey == Qt::Key_Enter) return VK_RETURN;  // the keypad's
    for (const auto& named : kNamedKeys)
        if (named.key == qtKey) return named.vk;
    return 0;
}

TShiftState ShiftOf(Qt::KeyboardModifiers modifiers) {
    TShiftState s = 0;
    if (modifiers & Qt::ShiftModifier) s |= ssShift;
    if (modifiers & Qt::ControlModifier) s |= ssCtrl;
    if (modifiers & Qt::AltModifier) s |= ssAlt;
    return s;
}
