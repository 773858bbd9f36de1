"""The main window of the real program: title, size and place (also framed by a window
manager), the board's pixels, the turn light, closing with "Close game" and "E&xit", menu mode,
and the keyboard coming back after a dialog."""

import harness
from layout import BOARD, CLIENT_H, CLIENT_W, CLOSE_GAME, LAMPS, PITCH, SIDE

SCREEN_W, SCREEN_H = 1024, 768
SILVER, FACE = (192, 192, 192), (192, 192, 192)
BLACK, WHITE, PURPLE = (0, 0, 0), (255, 255, 255), (128, 0, 128)
RING = (63, 63, 63)  # silver under the dotted cursor ring's inverting dots
H8 = 7 * SIDE + 7


def ring_cells(test):
    """The cells on which the board's dotted cursor ring is drawn."""
    shot = test.s.screenshot()
    cells = set()
    for y in range(BOARD[1], BOARD[1] + BOARD[2]):
        for x in range(BOARD[0], BOARD[0] + BOARD[2]):
            if test.at(shot, x, y) == RING:
                cells.add((y - BOARD[1]) // PITCH * SIDE + (x - BOARD[0]) // PITCH)
    return cells


def keyboard_comes_back_after_dialogs(test):
    """The cursor ring is on the board; after each dialog it is drawn again where it stood and
    the next arrow, sent to whatever has the keyboard, moves it."""
    s, wait_until = test.s, harness.wait_until
    s.run("xdotool", "key", "Tab", "Tab", "Right")  # "Close game", "New game", the board
    wait_until(lambda: ring_cells(test) == {H8 + 1}, what="the ring on I8")
    for cell, opening, title, closing in ((H8 + 1, ("alt+g", "o"), "^Options$", "Escape"),
                                          (H8 + 2, ("alt+a",), "^About$", "Return")):
        s.run("xdotool", "key", *opening)
        dialog = s.wait_window(title)
        wait_until(lambda: s.run("xdotool", "getwindowfocus", check=False).strip()
                   == str(dialog), what=f"the keyboard with {title}")
        s.run("xdotool", "key", closing)
        s.wait_gone(dialog)
        wait_until(lambda: ring_cells(test) == {cell}, what=f"the ring again after {title}")
        s.run("xdotool", "key", "Right")
        wait_until(lambda: ring_cells(test) == {cell + 1}, what=f"an arrow after {title}")


class MainWindow(harness.ProgramTest):
    def setUp(self):
        self.start()

    def test_title_size_and_place(self):
        self.assertEqual(self.s.run("xdotool", "getwindowname", str(self.win)).strip(), "Pentix")
        x, y, w, h = self.s.geometry(self.win)
        self.assertEqual(w, CLIENT_W)
        menu = h - CLIENT_H
        self.assertGreater(menu, 10, "no menu bar above the client area")
        self.assertLessEqual(abs(x - (SCREEN_W - w) // 2), 1)
        self.assertLessEqual(abs(y - (SCREEN_H - h) // 2), 1)
        # Fixed size: the window tells the window manager its minimum and maximum are its size.
        hints = self.s.run("xprop", "-id", str(self.win), "WM_NORMAL_HINTS")
        self.assertIn(f"minimum size: {w} by {h}", hints)
        self.assertIn(f"maximum size: {w} by {h}", hints)
        # The program's icon goes with the window.
        icon = self.s.run("xprop", "-id", str(self.win), "_NET_WM_ICON")
        self.assertIn("Icon (32 x 32)", icon)

    def test_board_and_light(self):
        shot = self.s.screenshot("window.png")
        # Along y = 18: white frame, grid lines every 21 pixels over silver, black frame.
        self.assertEqual(self.at(shot, 29, 18), WHITE)
        for i in range(17):
            self.assertEqual(self.at(shot, 32 + 21 * i, 18), BLACK, i)
        for x in (33, 42, 52, 201, 367):
            self.assertEqual(self.at(shot, x, 18), SILVER, x)
        self.assertEqual(self.at(shot, 371, 18), BLACK)
        self.assertEqual(self.at(shot, 42, 5), WHITE)
        self.assertEqual(self.at(shot, 42, 347), BLACK)
        for i in range(17):
            self.assertEqual(self.at(shot, 42, 8 + 21 * i), BLACK, i)
        # Purple letters below the board, purple numbers left of it.
        letters = {self.at(shot, x, y) for x in range(39, 368) for y in range(349, 366)}
        numbers = {self.at(shot, x, y) for x in range(7, 28) for y in range(8, 344)}
        self.assertEqual(letters, {SILVER, PURPLE})
        self.assertEqual(numbers, {FACE, PURPLE})
        # The person is to move: green lit, the others dim.
        self.assertEqual([self.at(shot, *p) for p in LAMPS],
                         [(64, 0, 0), (128, 128, 64), (0, 255, 0)])

    def test_close_game_ends_the_program(self):
        self.s.click(self.origin[0] + CLOSE_GAME[0], self.origin[1] + CLOSE_GAME[1])
        self.assertEqual(self.s.wait_exit(), 0)
        self.assertIn("[General]", self.s.settings())
        self.assertIn("OpponentSkill=1", self.s.settings())
        self.assertIn("YourFirstMove=1", self.s.settings())

    def test_exit_from_the_menu_ends_the_program(self):
        # Alt+G opens "&Game"; its "E&xit" is then chosen with X.
        x, y, w, h = self.s.geometry(self.win)
        menu = (x, y, 160, h - CLIENT_H + 110)
        before = self.s.screenshot()
        self.s.key(self.win, "alt+g")
        self.s.wait_changed(menu, before)
        self.s.run("xdotool", "key", "x")
        self.assertEqual(self.s.wait_exit(), 0)
        self.assertIn("YourFirstMove=1", self.s.settings())


    def test_the_keyboard_comes_back_after_a_dialog(self):
        keyboard_comes_back_after_dialogs(self)

    def menu_lit(self):
        """True while an item of the menu bar shows the highlight (navy)."""
        x, y, w, h = self.s.geometry(self.win)
        shot = self.s.screenshot()
        return any(shot.pixel(x + dx, y + dy) == (0, 0, 128)
                   for dx in range(0, 120, 2) for dy in range(2, h - CLIENT_H - 2, 2))

    def click_board_then_enter(self):
        wait_until = harness.wait_until
        wait_until(self.menu_lit, what="the menu bar in menu mode")
        h8 = (32 + 7 * 21 + 10, 8 + 7 * 21 + 10)
        self.s.click(self.origin[0] + h8[0], self.origin[1] + h8[1])
        wait_until(lambda: not self.menu_lit(), what="the end of menu mode")
        # The click only ended menu mode, as a click that closes an open menu does: no stone.
        shot = self.s.steady_screenshot(self.win)
        self.assertEqual(self.at(shot, 32 + 7 * 21 + 10, 8 + 7 * 21 + 12), SILVER)
        # The keyboard is back with "Close game", which has had it since the start.
        self.s.run("xdotool", "key", "Return")
        self.assertEqual(self.s.wait_exit(), 0)

    def test_a_click_on_the_board_only_ends_menu_mode_after_a_tap_of_alt(self):
        self.s.key(self.win, "Alt_L")
        self.click_board_then_enter()

    def test_a_click_on_the_board_only_ends_menu_mode_after_escape_from_a_menu(self):
        x, y, _, _ = self.s.geometry(self.win)
        self.s.click(x + 15, self.origin[1] - 8)  # "Game" on the bar
        harness.wait_until(lambda: len(self.s.windows(".")) > 1 or self.menu_lit(),
                           what="the Game menu")
        self.s.run("xdotool", "key", "Escape")
        self.click_board_then_enter()


class UnderAWindowManager(harness.ProgramTest):
    def setUp(self):
        self.start(window_manager=True)

    def test_the_frame_is_centred(self):
        left, right, top, bottom = harness.wait_until(lambda: self.s.frame_extents(self.win),
                                                      what="the window's frame")
        self.assertGreater(top, 10, "no title bar")

        def frame():
            x, y, w, h = self.s.geometry(self.win)
            return x - left, y - top, w + left + right, h + top + bottom

        def centred():
            x, y, w, h = frame()
            return abs(x - (SCREEN_W - w) // 2) <= 1 and abs(y - (SCREEN_H - h) // 2) <= 1
        harness.wait_until(centred, what="the frame centred on the screen")

    def test_the_keyboard_comes_back_after_a_dialog(self):
        keyboard_comes_back_after_dialogs(self)


if __name__ == "__main__":
    harness.main()
