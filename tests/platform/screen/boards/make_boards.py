# Writes the board-shaped ANSI streams beside this script (code page 437).
# Run with /usr/bin/python3 when a stream is to change; the .ans files are
# kept in the repository.
import os

E = '\x1b['
HERE = os.path.dirname(os.path.abspath(__file__))


def w(name, s):
    with open(os.path.join(HERE, name), 'wb') as f:
        f.write(s.encode('cp437'))


# A coloured menu.
s = E + '0m' + E + '2J' + E + '1;1H'
s += E + '1;37;44m' + ' THE JOB LINE BBS '.center(80) + E + '0m\r\n\r\n'
opts = [('J', 'Job listings'), ('R', 'Federal Register download'), ('M', 'Message areas'),
        ('F', 'File areas'), ('B', 'Bulletins'), ('G', 'Goodbye')]
for i, (k, t) in enumerate(opts):
    s += E + '%d;%dH' % (4 + i * 2, 10) + E + '1;33m[' + E + '1;37m' + k + E + '1;33m] ' + E + '0;36m' + t
    s += E + '%d;%dH' % (4 + i * 2, 50) + E + '3%dm' % (i + 1) + E + '4%dm' % (7 - i) + ' colour %d ' % i + E + '0m'
s += E + '5;60H' + E + '5;31mNEW!' + E + '0m'
s += E + '7;60H' + E + '7;32m reversed ' + E + '27m plain green' + E + '0m'
s += E + '9;60H' + E + '1;7;34m bold rev ' + E + '22mnot bold' + E + 'm'
s += E + '11;60H' + E + '92;101mbright' + E + '39;49;22m default'
s += E + '20;1H' + E + '1;32mTime left: ' + E + '0;32m59 min' + E + '23;1H' + E + '1;37mCommand' + E + '0;37m: '
w('menu.ans', s)

# A full-screen box drawing.
s = E + '0;37;40m' + E + '2J'
s += E + '1;1H' + E + '1;34;40m' + '\u2554' + '\u2550' * 78 + '\u2557'
for r in range(2, 24):
    s += E + '%d;1H\u2551' % r + E + '%d;80H\u2551' % r
s += E + '24;1H\u255a' + '\u2550' * 78 + '\u255d'
s += E + '3;5H' + E + '0;30;46m' + ' \u2591\u2592\u2593\u2588 REGISTRY FILES \u2588\u2593\u2592\u2591 ' + E + '0;34m'
s += E + '5;5H\u250c' + '\u2500' * 30 + '\u2510'
for r in range(6, 12):
    s += E + '%d;5H\u2502' % r + E + '0;37m' + (' file%02d.zip  %6d \u00fc\u00e9' % (r, r * 1234)).ljust(30) + E + '1;34m\u2502'
s += E + '12;5H\u2514' + '\u2500' * 30 + '\u2518'
s += E + '14;40H' + E + '1;33;41m \u00b0 \u2219 \u00b7 \u221a \u207f \u00b2 \u25a0 \u256c\u256a\u256b ' + E + '0m'
s += E + '16;10H' + E + '0;36m\u00c7\u00fc\u00e9\u00e2\u00e4\u00e0\u00e5\u00e7\u00ea\u00eb\u00e8 '
s += '\u03b1\u00df\u0393\u03c0\u03a3\u03c3\u00b5\u03c4\u03a6\u0398\u03a9\u03b4\u221e\u03c6\u03b5\u2229\u2261\u00b1\u2265\u2264\u2320\u2321\u00f7\u2248'
s += E + '22;3H' + E + '1;37mPress any key' + E + '0m'
w('boxes.ans', s)

# A status line drawn with cursor saves.
s = E + '2J' + E + 'H' + 'Welcome back, caller #1234.\r\n'
for i in range(1, 12):
    s += E + 's' + E + '25;1H' + E + '0;30;47m' + (' Node 1 | Time %02d:%02d | Caller %d ' % (12, i, i)).ljust(79) + E + '0m' + E + 'u'
    s += E + '1;3%dm' % (i % 8) + 'Line %d of the news: ' % i + E + '0m' + 'text text text\r\n'
s += E + 's' + E + '1;70H' + E + '5;33m*MAIL*' + E + '0m' + E + 'u' + 'Read it now? '
s += '\x1b7' + E + '24;1H' + E + '41m' + E + 'K' + 'ESC7 status' + '\x1b8' + E + '0mY'
w('statusline.ans', s)

# Text that scrolls past row 24, and a line longer than the screen.
s = E + '2J' + E + '1;1H'
for i in range(1, 61):
    s += E + '3%dm' % (1 + i % 7) + 'Message %02d from SYSOP: ' % i + E + '0m' + 'the board is up again.' + '\r\n'
s += E + '44m' + 'A line longer than the screen is wide goes on at the start of the next row of the screen and the screen scrolls up as it does.' + E + '0m\r\n'
s += E + '1;37mEnd of messages.' + E + '0m'
w('scrolling.ans', s)

# An editor: a scrolling region, lines and characters inserted and deleted.
s = E + '2J' + E + 'H' + E + '1;44;37m' + ' FULL SCREEN EDITOR '.ljust(80) + E + '0m'
s += E + '25;1H' + E + '7m' + ' ^Z save  ^K help '.ljust(79) + E + '0m'
s += E + '2;24r' + E + '2;1H'
for i in range(1, 30):
    s += 'editor line %d: the quick brown fox\r\n' % i
s += E + '5;1H' + E + '2L' + 'inserted one' + E + '6;1H' + 'inserted two'
s += E + '10;1H' + E + '3M'
s += E + '12;5H' + E + '4P' + E + '13;5H' + E + '3@' + '+++' + E + '14;10H' + E + '5X'
s += E + '15;20H' + E + '1K' + E + '16;20H' + E + '0K' + E + '17;1H' + E + '2K'
s += E + '18;3H' + '\x1bM' + 'R' + E + '2;1H' + '\x1bM' + 'top of region'
s += E + 'r' + E + '20;30H' + E + '1J' + E + '22;40H' + E + 'J'
s += E + '3;10H' + E + '5G' + 'G' + E + '8d' + 'd' + E + '3E' + 'E' + E + '2F' + 'F' + E + '4C' + E + '2A' + E + 'B' + 'x'
w('editor.ans', s)

# Sequences a board sends that the screen does not show: title, modes,
# character sets, a device status request, unknown finals.
s = E + '2J' + E + 'H' + '\x1b]0;Board title\x07' + E + '?7h' + E + '?25l' + '\x1b(B' + E + '=3h'
s += 'visible ' + E + '6n' + E + '>c' + E + '1;2;3;4;5;6;7;8;9;10;11;12;13;14;15;16;17;18;19;20;21m' + 'many'
s += E + '0m' + E + '99999;99999H' + 'corner' + E + '3;1H' + E + '38;5;1mnot bold' + E + '0m'
s += E + '4;1H' + E + '1;2;3mitalic dim' + E + '0m' + E + '5;1H' + '\x1b]2;unterminated\x1b\\after'
s += E + '?25h' + E + '6;1H' + 'end'
w('unknown.ans', s)
