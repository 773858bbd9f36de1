#pragma once
// The message box in the classic layout: the icon at the top left, the text centred in the area
// right of it, the buttons centred in a row below, all in the classic menu font.
#include <QRect>
#include <QSize>
#include <string>
#include <vector>

class QWidget;

enum TMsgIcon { miNone, miError };

struct TMsgButton {
    std::string caption;  // '&' marks the mnemonic
    int id = 0;           // what ShowMessageBox returns when it is chosen
};

// Where everything goes for a text of `text` pixels, with or without the icon, with `buttons`
// buttons: the text is centred in its area, the button row in the client width.
struct TMsgBoxLayout {
    QSize client;
    QRect icon;  // empty without an icon
    QRect textArea;
    QRect text;
    std::vector<QRect> buttons;
};
TMsgBoxLayout MessageBoxLayout(QSize text, bool icon, int buttons);

// Shows the box modally over `parent` (centred on it, or on the screen without one) and returns
// the id of the button chosen. Enter picks the focused button (the first at the start); Escape
// and the close box pick `escapeId`, or do nothing when it is 0. Ctrl+C copies caption, text and
// buttons as plain text, between dashed lines.
int ShowMessageBox(QWidget* parent, const std::string& caption, const std::string& text,
                   TMsgIcon icon, const std::vector<TMsgButton>& buttons, int escapeId);
