"""The main window's layout, read from the one file that states it (tests/app/
main_window_layout.txt), and the places the tests press or read, in client-area pixels."""
import pathlib

_FILE = pathlib.Path(__file__).resolve().parents[1] / "app" / "main_window_layout.txt"


def _read():
    bounds = {}
    for line in _FILE.read_text().splitlines():
        if line.strip() and not line.startswith("#"):
            name, *numbers = line.split()
            bounds[name] = tuple(int(n) for n in numbers)
    return bounds


BOUNDS = _read()  # name -> (left, top, width, height)


def centre(name):
    left, top, width, height = BOUNDS[name]
    return left + width // 2, top + height // 2


CLIENT_W, CLIENT_H = BOUNDS["ClientArea"][2:]
SIDE = 16  # cells along each edge of the board
BOARD = BOUNDS["PaintBox1"][:3]  # left, top, size
PITCH = BOARD[2] // SIDE
STONE = BOUNDS["Image1"][2]
CLOSE_GAME = centre("BitBtn1")
NEW_GAME = centre("BitBtn2")
MEMO = BOUNDS["Memo1"]
LIGHT = BOUNDS["TL1"]
# The turn light's lamps, red, yellow and green, at their centres.
LAMPS = [(LIGHT[0] + 24, LIGHT[1] + dy) for dy in (10, 29, 48)]


def cell_press(cell):
    """A point inside `cell`, away from its grid lines."""
    return (BOARD[0] + PITCH * (cell % SIDE) + PITCH // 2,
            BOARD[1] + PITCH * (cell // SIDE) + PITCH // 2)


def stone_centre(cell):
    """The middle of a stone in `cell`, as the board view places it."""
    off = (PITCH - STONE) // 2 + 1 + STONE // 2
    return BOARD[0] + PITCH * (cell % SIDE) + off, BOARD[1] + PITCH * (cell // SIDE) + off
