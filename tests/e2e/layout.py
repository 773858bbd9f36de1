"""The main window's layout, read from its form file (app/Nrg1.form), and the places the tests
press or read, in client-area pixels."""
import pathlib
import re

_FILE = pathlib.Path(__file__).resolve().parents[2] / "app" / "Nrg1.form"
# "Name: Kind in Parent (left, top, width, height)", and the form's client size.
_PLACED = re.compile(r"^(\w+): \w+ in \w+ \((-?\d+), (-?\d+), (-?\d+), (-?\d+)\)")
_CLIENT = re.compile(r"^\s+Client(Width|Height) = (\d+)")


def _read():
    bounds, client = {}, {}
    for line in _FILE.read_text().splitlines():
        if m := _PLACED.match(line):
            bounds[m[1]] = tuple(int(n) for n in m.groups()[1:])
        elif (m := _CLIENT.match(line)) and not bounds:
            client[m[1]] = int(m[2])
    bounds["ClientArea"] = (0, 0, client["Width"], client["Height"])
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
