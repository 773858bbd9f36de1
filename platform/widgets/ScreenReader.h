#pragma once
// What screen readers say unasked, and the roles they need to find their way in a window, on
// top of what Accessible.h gives each control. Nothing here draws a pixel.
#include <string>

#include "widgets/Controls.h"

class TCustomForm;

namespace pfm {

// Says `text` now, unasked: a notification of `form`'s window appears with it. Screen readers
// cut one announcement off with the next, so everything announced for a form within one turn
// of the event loop goes out as one notification, each part its own sentence, by `place` and
// then in the order announced; a part said twice is said once.
void Announce(TWinControl* form, const std::string& text, int place = 0);
// Takes back a part announced for `form` in this turn of the event loop, before it is said;
// false when no such part is waiting.
bool Withdraw(TWinControl* form, const std::string& text);
// What the last notification of `form` said (empty before the first).
std::string LastAnnouncement(TWinControl* form);

// The form is the program's main window: screen readers see a frame rather than a dialog, and
// in a frame they look for the status bar when asked for it.
void ExposeAsMainWindow(TWinControl* form);

namespace detail {
// Radio buttons whose checking the platform does itself (not Qt's auto-exclusive groups) still
// reach screen readers as radio buttons; called by the radio button's constructor.
void ExposeRadioButtons();
}  // namespace detail

}  // namespace pfm
