# The reference screen for the console device's tests: feeds a byte stream
# (code page 437) to pyte, an independent terminal emulator, at 80 x 25 and
# prints the screen as 25 lines of 80 cells, each cell four hex digits (the
# code page 437 byte, then the DOS attribute byte without blink), then "row col" of the
# cursor. Run with Debian's /usr/bin/python3 (python3-pyte).
#
# pyte follows the VT terminals; two things a DOS ANSI driver does differently
# are taught to it here: ESC [ s and ESC [ u save and restore the cursor
# position only, and erasing the whole display sends the cursor home.
import sys

import pyte
from pyte import graphics

ANSI_NAMES = ['black', 'red', 'green', 'brown', 'blue', 'magenta', 'cyan', 'white']
DOS_COLOR = [0, 4, 2, 6, 1, 5, 3, 7]


class DosScreen(pyte.Screen):
    def erase_in_display(self, how=0, *args, **kwargs):
        super().erase_in_display(how, *args, **kwargs)
        if how in (2, 3):
            self.cursor_position()

    def sco_save(self, *args, **kwargs):
        self._sco = (self.cursor.y, min(self.cursor.x, self.columns - 1))

    def sco_restore(self, *args, **kwargs):
        y, x = getattr(self, '_sco', (0, 0))
        self.cursor_position(y + 1, x + 1)


class DosStream(pyte.Stream):
    csi = dict(pyte.Stream.csi, s='sco_save', u='sco_restore')


def colour(name, default):
    """A pyte colour as an ANSI colour number 0-15."""
    if name == 'default':
        return default
    if name in ANSI_NAMES:
        return ANSI_NAMES.index(name)
    if name.startswith('bright') and name[6:] in ANSI_NAMES:
        return ANSI_NAMES.index(name[6:]) + 8
    if name in graphics.FG_BG_256[:16]:
        return graphics.FG_BG_256.index(name)
    return default


def attribute(cell):
    fg, bg = colour(cell.fg, 7), colour(cell.bg, 0)
    fore = DOS_COLOR[fg & 7] | (fg & 8)
    back = DOS_COLOR[bg & 7]
    if cell.reverse:
        fore, back = back, fore & 7
    if cell.bold:
        fore |= 8
    return fore | back << 4   # pyte keeps no blink: bit 7 is always 0 here


def screen_of(data):
    screen = DosScreen(80, 25)
    stream = DosStream(screen)
    stream.feed(data.decode('cp437'))
    return screen


def dump(screen):
    out = []
    for y in range(screen.lines):
        line = screen.buffer[y]
        cells = []
        for x in range(screen.columns):
            c = line[x]
            ch = (c.data or ' ').encode('cp437', errors='replace')[0]
            cells.append('%02X%02X' % (ch, attribute(c)))
        out.append(''.join(cells))
    out.append('%d %d' % (screen.cursor.y, screen.cursor.x))
    return '\n'.join(out) + '\n'


if __name__ == '__main__':
    with open(sys.argv[1], 'rb') as f:
        sys.stdout.write(dump(screen_of(f.read())))
