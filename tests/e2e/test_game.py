"""Playing through the real window: a click draws the person's stone and the computer's reply,
the light turns green again; take-back and new game from the keyboard and the button; the
computer's opening from the settings; a whole game to its announcement."""
import time

import harness
from layout import BOARD, LAMPS, MEMO, NEW_GAME, PITCH, SIDE, cell_press

SILVER, BLACK, TEAL = (192, 192, 192), (0, 0, 0), (0, 128, 128)
DIM = [(64, 0, 0), (128, 128, 64), (0, 64, 0)]
LIT = [(255, 0, 0), (255, 255, 0), (0, 255, 0)]
# The move list's first line, left of the scroll bar.
MEMO_FIRST_LINE = (MEMO[0] + 4, MEMO[1] + 4, MEMO[0] + 145, MEMO[1] + 20)


class Game(harness.ProgramTest):
    def stones(self, shot, strict=True):
        """Cell -> "computer" or "person", read from the body of each stone's disc; strict: every
        other cell shows the board's silver (nothing covers the board)."""
        found = {}
        for cell in range(256):
            colour = self.at(shot, BOARD[0] + PITCH * (cell % SIDE) + 11,
                             BOARD[1] + PITCH * (cell // SIDE) + 14)
            if colour == BLACK:
                found[cell] = "computer"
            elif colour == TEAL:
                found[cell] = "person"
            elif strict:
                self.assertEqual(colour, SILVER, f"cell {cell}")
        return found

    def light(self, shot):
        lamps = [self.at(shot, *p) for p in LAMPS]
        lit = [lamp == LIT[i] for i, lamp in enumerate(lamps)]
        for i, lamp in enumerate(lamps):
            self.assertIn(lamp, (LIT[i], DIM[i]), f"lamp {i}")
        return {(True, False, False): "red", (False, True, False): "yellow",
                (False, False, True): "green"}.get(tuple(lit), str(lit))

    def press(self, cell):
        x, y = cell_press(cell)
        self.s.click(self.origin[0] + x, self.origin[1] + y)

    def wait_stones(self, count):
        def settled():
            shot = self.s.screenshot()
            return shot if len(self.stones(shot)) == count else None
        return harness.wait_until(settled, 10, 0.1, f"{count} stones on the board")

    def wait_memo_empty(self):
        harness.wait_until(lambda: not self.memo_inked(self.s.screenshot()), 5, 0.1,
                           "an empty move list")

    def memo_inked(self, shot):
        l, t, r, b = MEMO_FIRST_LINE
        return any(self.at(shot, x, y) != (255, 255, 255) for x in range(l, r)
                   for y in range(t, b))

    def test_a_click_draws_both_stones_and_the_light_turns_green_again(self):
        self.start()
        self.assertEqual(self.stones(self.s.screenshot()), {})
        self.press(119)  # H8
        shot = self.wait_stones(2)
        self.s.screenshot("first-pair.png")
        stones = self.stones(shot)
        self.assertEqual(stones.pop(119), "person")
        self.assertEqual(list(stones.values()), ["computer"])
        self.assertEqual(self.light(shot), "green")
        self.assertTrue(self.memo_inked(shot), "no move-list line")
        # A press on an occupied cell changes nothing. Nothing to wait for: time for a wrong
        # reply to show.
        self.press(119)
        time.sleep(0.5)
        self.assertEqual(len(self.stones(self.s.screenshot())), 2)

    def test_take_back_and_new_game(self):
        self.start()
        self.press(0)
        self.wait_stones(2)
        self.s.key(self.win, "alt+BackSpace")
        self.wait_stones(0)
        self.wait_memo_empty()
        self.press(17)
        self.press(200)
        self.wait_stones(4)
        self.s.key(self.win, "F10")
        shot = self.wait_stones(0)
        self.assertEqual(self.light(shot), "green")
        self.wait_memo_empty()
        # The "New game" button does the same, and the game goes on after it.
        self.press(34)
        self.wait_stones(2)
        self.s.click(self.origin[0] + NEW_GAME[0], self.origin[1] + NEW_GAME[1])
        self.wait_stones(0)
        self.press(34)
        self.wait_stones(2)

    def test_the_computer_opens_when_the_settings_say_so(self):
        self.start("[General]\r\nOpponentSkill=1\r\nYourFirstMove=0\r\n")
        shot = self.s.screenshot()
        stones = self.stones(shot)
        self.assertEqual(list(stones.values()), ["computer"])
        self.assertNotIn(255, stones)
        self.assertTrue(self.memo_inked(shot))
        # Nothing to take back: the opening stays, and the next pair joins it.
        self.s.key(self.win, "alt+BackSpace")
        free = next(c for c in range(256) if c not in stones)
        self.press(free)
        after = self.stones(self.wait_stones(3))
        self.assertEqual(after.pop(free), "person")
        self.assertEqual({c: after[c] for c in stones}, stones)

    def test_a_whole_game_ends_with_its_announcement(self):
        self.start()
        placed = 0
        dialog = None
        for cell in range(0, 256, 3):  # an easy opponent: every third free cell
            if cell in self.stones(self.s.screenshot()):
                continue
            self.press(cell)
            placed += 1

            def answered():
                wins = self.s.windows("^Game status$")
                if wins:
                    return ("dialog", wins[-1])
                shot = self.s.screenshot()
                return ("reply", shot) if len(self.stones(shot, False)) == 2 * placed else None
            kind, value = harness.wait_until(answered, 15, 0.1, "the reply or an announcement")
            if kind == "dialog":
                dialog = value
                break
            self.assertEqual(self.light(value), "green")
        self.assertIsNotNone(dialog, "no announcement after the board filled")
        # Time for a wrong change of the light to show while the announcement is up.
        time.sleep(0.5)
        # The light keeps its colour while the announcement is up: red after the computer's
        # reply, green after the person's move.
        during = self.light(self.s.screenshot("announcement.png"))
        self.assertIn(during, ("red", "green"))
        self.s.key(dialog, "Return")
        self.s.wait_gone(dialog)
        shot = harness.wait_until(
            lambda: (lambda s: s if self.light(s) == "yellow" else None)(self.s.screenshot()),
            10, 0.1, "the yellow light")
        self.s.screenshot("game-over.png")
        stones = self.stones(shot)
        self.assertEqual(len(stones), 2 * placed if during == "red" else 2 * placed - 1)
        # The game is over: the board takes no more stones.
        free = next(c for c in range(256) if c not in stones)
        self.press(free)
        time.sleep(0.5)  # time for a wrong stone to show
        self.assertEqual(self.stones(self.s.screenshot()), stones)


if __name__ == "__main__":
    harness.main()
