"""The classic look of every window: bevel colours at known points of the main window, its menu,
the options dialog, the about box, both status dialogs, the equal-game box and the error box;
and the same pixels when the desktop asks for another style, theme, fonts and icons."""
import os
import subprocess
import unittest

import harness
import layout

WHITE, FACE, GREY, BLACK = (255, 255, 255), (192, 192, 192), (128, 128, 128), (0, 0, 0)
NAVY = (0, 0, 128)

# A desktop that would change everything the program did not fix itself: another Qt style,
# the GTK platform theme with a dark theme, other fonts and another icon theme.
FOREIGN = {
    "QT_STYLE_OVERRIDE": "fusion",
    "XDG_CURRENT_DESKTOP": "GNOME",
    "QT_QPA_PLATFORMTHEME": "gtk3",
    "GTK_THEME": "Adwaita:dark",
}
GTK_SETTINGS = ("[Settings]\ngtk-icon-theme-name=Adwaita\ngtk-font-name=DejaVu Serif 14\n"
                "gtk-application-prefer-dark-theme=1\n")

# Raised button at (x, y) w x h: white/face at the top left, black/grey at the bottom right.
def raised(x, y, w, h):
    return {(x, y): WHITE, (x + 1, y + 1): FACE, (x + w - 1, y + h - 1): BLACK,
            (x + w - 2, y + h - 2): GREY, (x + w - 1, y): BLACK, (x, y + h - 1): BLACK}


# The focused or default button: a black outline around the raised bevel.
def heavy(x, y, w, h):
    points = raised(x + 1, y + 1, w - 2, h - 2)
    points.update({(x, y): BLACK, (x + w - 1, y + h - 1): BLACK, (x + w // 2, y): BLACK})
    return points


def focus_dots(x, y, w, h):
    """The dotted focus mark 4 pixels inside a button: its first two pixels."""
    return {(x + 4, y + 4): BLACK, (x + 5, y + 4): FACE}


def sunken(x, y, w, h):
    return {(x, y): GREY, (x + 1, y + 1): BLACK, (x + w - 1, y + h - 1): WHITE,
            (x + w - 2, y + h - 2): FACE}


MAIN_CLIENT_H = layout.CLIENT_H
MAIN_POINTS = {}
MAIN_POINTS.update(raised(400, 280, 169, 33))      # New game
MAIN_POINTS.update(heavy(400, 328, 169, 33))       # Close game: focused at the start
MAIN_POINTS.update(focus_dots(400, 328, 169, 33))
MAIN_POINTS.update(sunken(400, 8, 169, 201))       # the move list

OPTIONS_POINTS = {}
OPTIONS_POINTS.update(heavy(240, 160, 89, 33))     # OK: the default button
OPTIONS_POINTS.update(raised(240, 208, 89, 33))    # Cancel
# Panel1: outer bevel lowered, inner raised.
OPTIONS_POINTS.update({(8, 120): GREY, (9, 121): WHITE, (224, 240): WHITE})
ABOUT_POINTS = {}
ABOUT_POINTS.update(heavy(325, 168, 96, 27))       # OK: focused at the opening
ABOUT_POINTS.update(focus_dots(325, 168, 96, 27))
ABOUT_POINTS.update(raised(24, 168, 209, 27))      # Download latest version...
STATUS_POINTS = {}
STATUS_POINTS.update(heavy(48, 160, 89, 33))
STATUS_POINTS.update(focus_dots(48, 160, 89, 33))

# Areas that animate, left out of the comparison between two runs (client coordinates).
OPTIONS_ANIMATION = (240, 16, 89, 89)
ABOUT_CREDITS = (8, 8, 441, 147)
LOSS_ANIMATION = (40, 16, 101, 101)
VICTORY_ANIMATION = (40, 8, 102, 102)


def no_maximise(test, s, win, what):
    """The window manager hints offer no maximise: neither the function nor the button."""
    hints = s.run("xprop", "-id", str(win), "_MOTIF_WM_HINTS").split("=")[1]
    flags, functions, decorations = (int(v, 16) for v in hints.split(",")[:3])
    test.assertEqual(flags & 0x3, 0x3, what)
    test.assertEqual(functions & 0x10, 0, f"{what}: maximise function")
    test.assertEqual(decorations & 0x40, 0, f"{what}: maximise button")


class Capture:
    """The pixels of one window (client area, menu bar included) from a screenshot."""

    def __init__(self, shot, geometry, mask=None):
        self.x, self.y, self.w, self.h = geometry
        self.rows = []
        for y in range(self.h):
            row = []
            for x in range(self.w):
                if mask and mask[0] <= x < mask[0] + mask[2] and mask[1] <= y < mask[1] + mask[3]:
                    row.append(None)
                else:
                    row.append(shot.pixel(self.x + x, self.y + y))
            self.rows.append(row)

    def at(self, x, y):
        return self.rows[y][x]

    def first_difference(self, other):
        if (self.w, self.h) != (other.w, other.h):
            return f"size {self.w}x{self.h} against {other.w}x{other.h}"
        for y in range(self.h):
            for x in range(self.w):
                if self.rows[y][x] != other.rows[y][x]:
                    return f"({x}, {y}): {self.rows[y][x]} against {other.rows[y][x]}"
        return None


class Look(unittest.TestCase):
    def session(self, env, **kwargs):
        s = harness.Session(extra_env=env, **kwargs)
        if env:
            os.makedirs(os.path.join(s.config, "gtk-3.0"))
            with open(os.path.join(s.config, "gtk-3.0", "settings.ini"), "w") as f:
                f.write(GTK_SETTINGS)
        return s

    def program_windows(self, env, tag):
        """Main window, open menu, options, about box and error box of one program run."""
        shots = {}
        s = self.session(env)
        # A folder where the settings file should be: the close cannot write it.
        os.makedirs(s.settings_path)
        with s:
            main = s.geometry(s.main)
            menu_h = main[3] - MAIN_CLIENT_H
            shot = s.steady_screenshot(main, f"look-{tag}main.png")
            shots["main"] = Capture(shot, main)
            no_maximise(self, s, s.main, "main window")
            # The open menu below "&Game", with the bar.
            menu = (main[0], main[1], 160, menu_h + 110)
            closed = s.region(shot, menu)
            s.key(s.main, "alt+g")
            s.wait_changed(menu, shot)
            shots["menu"] = Capture(s.steady_screenshot(menu, f"look-{tag}menu.png"), menu)
            s.run("xdotool", "key", "Escape", "Escape")
            harness.wait_until(lambda: s.region(s.screenshot(), menu) == closed, 10, 0.1,
                               "the menu to close")
            s.key(s.main, "alt+g")
            s.wait_changed(menu, shot)
            s.run("xdotool", "key", "o")
            win = s.wait_window("^Options$")
            shots["options"] = Capture(
                s.steady_screenshot(win, f"look-{tag}options.png", OPTIONS_ANIMATION),
                s.geometry(win), OPTIONS_ANIMATION)
            no_maximise(self, s, win, "options dialog")
            s.key(win, "Escape")
            s.wait_gone(win)
            s.key(s.main, "alt+a")
            win = s.wait_window("^About$")
            shots["about"] = Capture(
                s.steady_screenshot(win, f"look-{tag}about.png", ABOUT_CREDITS),
                s.geometry(win), ABOUT_CREDITS)
            no_maximise(self, s, win, "about box")
            s.key(win, "Return")
            s.wait_gone(win)
            x, y = s.client_origin(s.main, MAIN_CLIENT_H)
            s.click(x + layout.CLOSE_GAME[0], y + layout.CLOSE_GAME[1])

            def error_box():
                wins = [w for w in s.windows("^Pentix$") if w != s.main]
                return wins[-1] if wins else None
            win = harness.wait_until(error_box, 10, what="the error box")
            shots["error"] = Capture(s.steady_screenshot(win, f"look-{tag}error.png"),
                                     s.geometry(win))
            no_maximise(self, s, win, "error box")
        return shots

    def probe_window(self, env, tag, which, title, mask):
        probe = os.environ.get("PENTIX_LOOK_PROBE")
        if not probe or not os.path.exists(probe):
            self.skipTest("PENTIX_LOOK_PROBE does not name the look probe")
        s = self.session(env)
        try:
            s.start_display()
            s.proc = subprocess.Popen([probe, which], env=s.env(), stdout=subprocess.PIPE,
                                      stderr=subprocess.PIPE)
            win = s.wait_window(title)
            return Capture(s.steady_screenshot(win, f"look-{tag}{which}.png", mask),
                           s.geometry(win), mask)
        finally:
            s.stop()

    def all_windows(self, env, tag):
        shots = self.program_windows(env, tag)
        shots["loss"] = self.probe_window(env, tag, "loss", "^Game status$", LOSS_ANIMATION)
        shots["victory"] = self.probe_window(env, tag, "victory", "^Game status$",
                                             VICTORY_ANIMATION)
        shots["equal"] = self.probe_window(env, tag, "equal", "^Game status$", None)
        return shots

    def assert_points(self, capture, points, origin_y=0, what=""):
        for (x, y), colour in sorted(points.items()):
            self.assertEqual(capture.at(x, y + origin_y), colour, f"{what} at ({x}, {y})")

    def check_bevels(self, shots):
        main = shots["main"]
        menu_h = main.h - MAIN_CLIENT_H
        self.assertEqual(main.w, 581)
        self.assert_points(main, MAIN_POINTS, menu_h, "main window")
        # The flat menu bar on the button face, the mnemonic underlined.
        self.assertEqual({main.at(x, y) for x in range(main.w) for y in range(menu_h)}
                         - {FACE}, {BLACK})
        # The open menu: "&Game" in navy with white text; the popup's raised frame.
        menu = shots["menu"]
        self.assertEqual(menu.at(2, 2), NAVY)
        self.assertIn(WHITE, {menu.at(x, y) for x in range(40) for y in range(menu_h)})
        self.assertEqual(menu.at(0, menu_h), FACE)
        self.assert_points(shots["options"], OPTIONS_POINTS, 0, "options")
        self.assert_points(shots["about"], ABOUT_POINTS, 0, "about box")
        for name in ("loss", "victory"):
            self.assert_points(shots[name], STATUS_POINTS, 0, name)
        for name in ("equal", "error"):
            box = shots[name]
            # One OK button, the focused one, centred below the text.
            row = box.h - 12 - 23
            left = next(x for x in range(box.w) if box.at(x, row) == BLACK)
            right = max(x for x in range(box.w) if box.at(x, row) == BLACK)
            self.assertEqual(right - left + 1, 75, name)
            self.assertLessEqual(abs(left - (box.w - 1 - right)), 1, f"{name}: OK off centre")
            ink = [x for x in range(box.w) for y in range(12, row - 12)
                   if box.at(x, y) == BLACK]
            self.assertTrue(ink, f"{name}: no text")
        # The text of the equal-game box is centred; the error box shows our red sign.
        equal = shots["equal"]
        ink = [x for x in range(equal.w) for y in range(12, equal.h - 47)
               if equal.at(x, y) == BLACK]
        # Centred by advance widths: the first and last glyphs' bearings leave up to 3 pixels.
        self.assertLessEqual(abs(min(ink) - (equal.w - 1 - max(ink))), 3, "equal text centred")
        self.assertEqual(shots["error"].at(12 + 16, 12 + 4), (255, 0, 0))
        self.assertEqual(shots["error"].at(12 + 16, 12 + 16), WHITE)

    def test_every_window_is_classic_and_ignores_the_desktop(self):
        plain = self.all_windows({}, "")
        self.check_bevels(plain)
        foreign = self.all_windows(FOREIGN, "foreign-")
        for name, capture in plain.items():
            self.assertIsNone(capture.first_difference(foreign[name]),
                              f"{name} differs under another desktop")


class Scale(unittest.TestCase):
    def test_every_pixel_is_a_whole_number_of_screen_pixels(self):
        for factor, scale in (("1", 1), ("1.5", 2), ("2", 2)):
            with self.subTest(factor=factor):
                with harness.Session(screen="1600x1200x24",
                                     extra_env={"QT_SCREEN_SCALE_FACTORS": factor}) as s:
                    s.steady_screenshot(s.main)
                    x, y, w, h = s.geometry(s.main)
                    self.assertEqual(w, 581 * scale)
                    shot = s.screenshot(f"look-scale-{factor}.png")
                    top = y + h - MAIN_CLIENT_H * scale
                    # Along the board's row at y = 18: 17 black grid lines, each `scale` wide.
                    row = [shot.pixel(x + i, top + 18 * scale) for i in range(30 * scale,
                                                                               372 * scale)]
                    runs, run = [], 0
                    for colour in row + [None]:
                        if colour == BLACK:
                            run += 1
                        elif run:
                            runs.append(run)
                            run = 0
                    self.assertGreaterEqual(len(runs), 17, f"grid lines at {factor}")
                    self.assertEqual(runs[:17], [scale] * 17, f"grid lines at {factor}")

    def test_the_scale_drops_to_the_largest_at_which_the_window_fits(self):
        # The main window is 581 x 388 (client area and menu bar) at scale 1.
        cases = [("1366x768", {"QT_SCALE_FACTOR": "1.5"}, 1),  # 2 would be 776 high
                 ("1366x768", {"QT_SCREEN_SCALE_FACTORS": "2"}, 1),
                 ("1600x1200", {"QT_SCALE_FACTOR": "1.5"}, 2),
                 ("1600x1200", {"QT_SCALE_FACTOR": "3"}, 2),
                 ("800x600", {"QT_SCALE_FACTOR": "2"}, 1),
                 ("500x300", {}, 1)]  # too small even at 1
        for screen, env, scale in cases:
            with self.subTest(screen=screen, env=env):
                with harness.Session(screen=screen + "x24", extra_env=env) as s:
                    _, _, w, h = s.geometry(s.main)
                    self.assertEqual((w, h), (581 * scale, 388 * scale))


if __name__ == "__main__":
    harness.main()
