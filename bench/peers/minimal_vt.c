/* The terminal-core benchmark's floor: the least a terminal does with a
 * board's ANSI stream. It reads the stream from a TCP port in reads of
 * 64 KB and runs it through a small VT state machine into an 80 x 25 grid
 * of cells (a byte and an attribute each): text at the cursor with the line
 * wrap, CR, LF, BS, TAB, FF; ESC 7 8 D E M; CSI with up to 16 parameters
 * (further ones read and dropped) and the finals the program's console
 * driver acts on (H f A B e C a D E F G ` d s u J K L M S T @ P X m r n and
 * the private ?25h/l); strings (OSC, DCS ...) to BEL or ESC \. A cursor
 * report (CSI 6n) or status request (CSI 5n) is answered at once, with one
 * send each. It paints nothing.
 *
 *   peer_minimal_vt PORT
 *
 * prints "SECONDS BYTES ANSWERS CHECKSUM" once the board hangs up; the
 * time runs from the connect to the last byte interpreted. */
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

#include "peer_clock.h"

enum { ROWS = 25, COLS = 80, MAXP = 16 };

typedef struct {
    uint8_t ch, attr;
} Cell;

static Cell grid[ROWS][COLS];
/* The cursor is zero-based, and top and bottom are the inclusive rows of the scroll region. col
   may also be 80, one past the row: the last column has been written and the wrap waits for the
   next glyph. */
static int row, col, top, bottom = ROWS - 1, saved_row, saved_col;
static int fore = 7, back, bold, blink, reverse;
static uint8_t attr = 0x07;
static int sock;
static long answers;

enum { TEXT, ESCAPE, ESC_TAIL, CSI, STRING, STRING_ESC };
/* Kept between calls of feed(), so a sequence split across two reads goes on where it stopped. */
static int state;
/* A parameter left empty is held as -1, which arg() turns into the default; an explicit 0 stays 0. */
static int params[MAXP], count, priv, inter;

/* Maps ANSI colour order to the order of the PC attribute byte: ANSI red, 1, becomes 4. */
static const int DOS[8] = {0, 4, 2, 6, 1, 5, 3, 7};

static int clampi(int v, int lo, int hi) { return v < lo ? lo : v > hi ? hi : v; }
static int arg(int i, int d) { return i < count && params[i] >= 0 ? params[i] : d; }
/* Repeat counts treat 0 like 1, so the result is at least 1. */
static int step(void) {
    const int n = arg(0, 1);
    return n < 1 ? 1 : n;
}

/* Packs the colours into one byte. Bold yellow on blue (1;33;44) has fore 6 and back 1: 6 | 8 | 1
   << 4 = 0x1e. Reverse swaps the colours first, so bold then brightens the former background
   colour. */
static void set_attr(void) {
    const int f = reverse ? back : fore, b = reverse ? fore : back;
    attr = (uint8_t)((f & 15) | (bold ? 8 : 0) | ((b & 7) << 4) | (blink ? 0x80 : 0));
}

/* Both ends are inclusive, and a range with from past to does nothing. Cells take the current
   attribute, so erasing paints the current background. */
static void blank(int r, int from, int to) {
    for (int c = from; c <= to; ++c) grid[r][c] = (Cell){' ', attr};
}

/* Moves rows t to b up for a positive n and down for a negative one, blanking the rows uncovered.
   n is held to the region's height; at that limit nothing is moved and all its rows are blanked. */
static void scroll(int t, int b, int n) {
    if (n > b - t + 1) n = b - t + 1;
    if (n < -(b - t + 1)) n = -(b - t + 1);
    if (n > 0) {
        memmove(&grid[t][0], &grid[t + n][0], sizeof(Cell) * COLS * (size_t)(b - t + 1 - n));
        for (int r = b - n + 1; r <= b; ++r) blank(r, 0, COLS - 1);
    } else if (n < 0) {
        n = -n;
        memmove(&grid[t + n][0], &grid[t][0], sizeof(Cell) * COLS * (size_t)(b - t + 1 - n));
        for (int r = t; r < t + n; ++r) blank(r, 0, COLS - 1);
    }
}

/* Scrolls only from the region's bottom row. A cursor below the region moves down to the last
   screen row and stays there; the column is kept. */
static void line_feed(void) {
    if (row == bottom) scroll(top, bottom, 1);
    else if (row < ROWS - 1) ++row;
}

static void glyph(uint8_t c) {
    /* The wrap is made before the next glyph, not after the 80th, so a full last line does not
       scroll until more text comes. */
    if (col >= COLS) {
        col = 0;
        line_feed();
    }
    grid[row][col++] = (Cell){c, attr};
}

static void control(uint8_t c) {
    switch (c) {
    case 0: case 7: break;
    case '\r': col = 0; break;
    case '\n': case 11: case 12: line_feed(); break;
    /* With a wrap pending, col 80 counts as 79, so a backspace goes to 78. */
    case '\b': col = (col > COLS - 1 ? COLS - 1 : col) - 1; if (col < 0) col = 0; break;
    case '\t': {
        /* The next multiple of 8: from 10 to 16, while 75 gives 80 and is cut to 79. The cells
           passed over are overwritten with blanks. */
        int to = ((col > COLS - 1 ? COLS - 1 : col) / 8 + 1) * 8;
        if (to > COLS - 1) to = COLS - 1;
        while (col < to) grid[row][col++] = (Cell){' ', attr};
        break;
    }
    default: glyph(c); break;
    }
}

static void answer(const char *s) {
    if (send(sock, s, strlen(s), MSG_NOSIGNAL) > 0) ++answers;
}

static void graphics(void) {
    /* A bare CSI m acts as CSI 0 m, a reset. */
    if (count == 0) count = 1, params[0] = -1;
    for (int i = 0; i < count; ++i) {
        const int v = params[i] < 0 ? 0 : params[i];
        if (v == 0) fore = 7, back = 0, bold = blink = reverse = 0;
        else if (v == 1) bold = 1;
        else if (v == 5 || v == 6) blink = 1;
        else if (v == 7) reverse = 1;
        else if (v == 22) bold = 0;
        else if (v == 25) blink = 0;
        else if (v == 27) reverse = 0;
        else if (v >= 30 && v <= 37) fore = DOS[v - 30];
        else if (v == 39) fore = 7;
        else if (v >= 40 && v <= 47) back = DOS[v - 40];
        else if (v == 49) back = 0;
        else if (v >= 90 && v <= 97) fore = DOS[v - 90] | 8;
        else if (v >= 100 && v <= 107) back = DOS[v - 100];
        else if (v == 38 || v == 48) {
            /* 38 and 48 take the parameters after them, which must be skipped or they would be
               read as attributes. 38;5;9 sets fore to DOS[1] | 8 = 12; indexes from 16 up are
               consumed without a change. Kind 2 skips itself and three colour values. */
            const int kind = arg(i + 1, 0);
            if (kind == 5) {
                const int c = arg(i + 2, 16);
                if (c < 16) {
                    if (v == 38) fore = DOS[c & 7] | (c & 8);
                    else back = DOS[c & 7];
                }
                i += 2;
            } else i += kind == 2 ? 4 : 1;
        }
    }
    set_attr();
}

static void sequence(uint8_t f) {
    if (inter) return;
    if (priv) return;   /* ?25h / ?25l: the cursor shown or hidden; nothing drawn */
    /* c0 is the column with a pending wrap taken as the last column; the cases that store it in
       col cancel the wrap. */
    const int c0 = col > COLS - 1 ? COLS - 1 : col, n = step();
    switch (f) {
    case 'H': case 'f': row = clampi(arg(0, 1) - 1, 0, ROWS - 1), col = clampi(arg(1, 1) - 1, 0, COLS - 1); break;
    /* After the subtraction row + n is the old row, which picks the limit: the region's top if the
       cursor began at or below it, else row 0. With top 5, row 7 and n 4, row becomes 3 and is
       raised to 5. */
    case 'A': row -= n; if (row < (row + n >= top ? top : 0)) row = row + n >= top ? top : 0; col = c0; break;
    case 'B': case 'e': {
        const int lim = row <= bottom ? bottom : ROWS - 1;
        row = row + n > lim ? lim : row + n, col = c0;
        break;
    }
    case 'C': case 'a': col = c0 + n > COLS - 1 ? COLS - 1 : c0 + n; break;
    case 'D': col = c0 - n < 0 ? 0 : c0 - n; break;
    case 'E': { const int lim = row <= bottom ? bottom : ROWS - 1; row = row + n > lim ? lim : row + n, col = 0; break; }
    case 'F': { const int lim = row >= top ? top : 0; row = row - n < lim ? lim : row - n, col = 0; break; }
    case 'G': case '`': col = clampi(arg(0, 1) - 1, 0, COLS - 1); break;
    case 'd': row = clampi(arg(0, 1) - 1, 0, ROWS - 1), col = c0; break;
    /* The same saved position as ESC 7 and ESC 8 use, so either pair overwrites the other's. */
    case 's': saved_row = row, saved_col = c0; break;
    case 'u': row = saved_row, col = saved_col; break;
    case 'J': {
        const int how = arg(0, 0);
        if (how == 0) { blank(row, c0, COLS - 1); for (int r = row + 1; r < ROWS; ++r) blank(r, 0, COLS - 1); }
        else if (how == 1) { for (int r = 0; r < row; ++r) blank(r, 0, COLS - 1); blank(row, 0, c0); }
        else if (how == 2 || how == 3) { for (int r = 0; r < ROWS; ++r) blank(r, 0, COLS - 1); row = col = 0; }
        break;
    }
    case 'K': {
        const int how = arg(0, 0);
        if (how == 0) blank(row, c0, COLS - 1);
        else if (how == 1) blank(row, 0, c0);
        else if (how == 2) blank(row, 0, COLS - 1);
        break;
    }
    /* Inserting and deleting lines is a scroll of the part from the cursor's row to the region's
       bottom; outside the region only the column changes. */
    case 'L': if (row >= top && row <= bottom) scroll(row, bottom, -n); col = 0; break;
    case 'M': if (row >= top && row <= bottom) scroll(row, bottom, n); col = 0; break;
    case 'S': scroll(top, bottom, n); break;
    case 'T': scroll(top, bottom, -n); break;
    case '@': {
        const int k = n > COLS ? COLS : n;
        /* Copies from the right, so each cell is read before it is overwritten. At column 10 with
           k 3, 79 takes 76 and 13 takes 10, then 10 to 12 are blanked. */
        for (int c = COLS - 1; c >= c0 + k; --c) grid[row][c] = grid[row][c - k];
        blank(row, c0, (c0 + k > COLS ? COLS : c0 + k) - 1);
        col = c0;
        break;
    }
    case 'P': {
        const int k = n > COLS ? COLS : n;
        /* The reverse of the insert, so it copies from the left: at column 10 with k 3, 10 takes
           13 and 76 takes 79, then 77 to 79 are blanked. */
        for (int c = c0; c + k < COLS; ++c) grid[row][c] = grid[row][c + k];
        blank(row, COLS - k > c0 ? COLS - k : c0, COLS - 1);
        col = c0;
        break;
    }
    case 'X': blank(row, c0, (c0 + n > COLS ? COLS : c0 + n) - 1); col = c0; break;
    case 'm': graphics(); break;
    case 'r': {
        /* CSI 5;20r gives rows 4 to 19, and no parameters give the whole screen. A region of fewer
           than two rows is ignored, and the cursor stays. */
        const int t = clampi(arg(0, 1), 1, ROWS) - 1, b = clampi(arg(1, ROWS), 1, ROWS) - 1;
        if (b > t) top = t, bottom = b, row = col = 0;
        break;
    }
    case 'n': {
        const int what = arg(0, 0);
        if (what == 5) answer("\033[0n");
        else if (what == 6) {
            char s[32];
            /* Reports count from 1; a pending wrap is told as column 80. */
            snprintf(s, sizeof s, "\033[%d;%dR", row + 1, c0 + 1);
            answer(s);
        }
        break;
    }
    default: break;
    }
}

static void feed(const uint8_t *p, size_t n) {
    for (size_t i = 0; i < n; ++i) {
        const uint8_t c = p[i];
        if (state == TEXT) {
            /* A run of printable bytes straight into the row. */
            if (c >= 32 && c != 27) {
                glyph(c);
                continue;
            }
        }
        if (c == 27) {
            /* An ESC drops a half-read sequence and starts a new one. Inside a string it may be
               the first half of the terminator, so the next byte decides. */
            state = state == STRING ? STRING_ESC : ESCAPE;
            continue;
        }
        switch (state) {
        case TEXT: control(c); break;
        case ESCAPE:
            if (c == '[') { count = 0, priv = inter = 0; state = CSI; }
            else if (c == ']' || c == 'P' || c == '_' || c == '^' || c == 'X') state = STRING;
            else if (c >= 0x20 && c <= 0x2f) state = ESC_TAIL;
            else if (c < 0x20) control(c);
            else {
                if (c == '7') saved_row = row, saved_col = col > COLS - 1 ? COLS - 1 : col;
                else if (c == '8') row = saved_row, col = saved_col;
                else if (c == 'D') line_feed();
                else if (c == 'E') col = 0, line_feed();
                else if (c == 'M') { if (row == top) scroll(top, bottom, -1); else if (row > 0) --row; }
                state = TEXT;
            }
            break;
        case ESC_TAIL:
            if (c >= 0x30 && c <= 0x7e) state = TEXT;
            else if (c < 0x20) control(c);
            break;
        case STRING: if (c == 7) state = TEXT; break;
        case STRING_ESC:
            state = ESCAPE;
            if (c == '\\') state = TEXT;
            else --i;
            break;
        case CSI:
            if (c >= '0' && c <= '9') {
                if (count == 0) count = 1, params[0] = -1;
                if (count <= MAXP) {
                    int *v = &params[count - 1];
                    *v = (*v < 0 ? 0 : *v) * 10 + (c - '0');
                    /* The cap keeps a long run of digits from overflowing: the value never passes
                       9999 * 10 + 9 before it is cut. */
                    if (*v > 9999) *v = 9999;
                }
            } else if (c == ';' || c == ':') {
                if (count == 0) count = 1, params[0] = -1;
                /* A separator opens the next parameter as empty, so CSI ;5H has -1 and 5. At the
                   17th, count becomes 17 without a slot, which makes the digit branch drop what
                   follows. */
                if (count < MAXP) params[count] = -1;
                if (count <= MAXP) ++count;
            } else if (c >= 0x3c && c <= 0x3f) priv = 1;
            else if (c >= 0x20 && c <= 0x2f) inter = 1;
            else if (c >= 0x40 && c <= 0x7e) {
                /* Back to the slots that exist, before arg() and graphics() index by count. */
                if (count > MAXP) count = MAXP;
                sequence(c);
                state = TEXT;
            } else if (c == 24 || c == 26) state = TEXT;
            else if (c < 0x20) control(c);
            else state = TEXT;
            break;
        }
    }
}

int main(int argc, char **argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: peer_minimal_vt PORT\n");
        return 2;
    }
    for (int r = 0; r < ROWS; ++r) blank(r, 0, COLS - 1);
    sock = socket(AF_INET, SOCK_STREAM, 0);
    struct sockaddr_in a = {0};
    a.sin_family = AF_INET;
    a.sin_port = htons((uint16_t)atoi(argv[1]));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const int one = 1;
    /* Small cursor reports go out at once instead of being held back to be joined with later data. */
    setsockopt(sock, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    const double t0 = peer_now();
    if (connect(sock, (struct sockaddr *)&a, sizeof a) != 0) {
        perror("connect");
        return 1;
    }
    static uint8_t buf[65536];
    long total = 0;
    for (;;) {
        const ssize_t n = recv(sock, buf, sizeof buf, 0);
        /* The board's hang-up (0) and a receive error end the run alike. */
        if (n <= 0) break;
        total += n;
        feed(buf, (size_t)n);
    }
    /* Taken before the checksum, so that only receiving and interpreting are timed. */
    const double secs = peer_now() - t0;
    close(sock);
    /* Depends on each cell's position as well as its content; the unsigned sum may wrap. */
    unsigned long sum = 0;
    for (int r = 0; r < ROWS; ++r)
        for (int c = 0; c < COLS; ++c) sum = sum * 31 + grid[r][c].ch + grid[r][c].attr;
    printf("%f %ld %ld %lu\n", secs, total, answers, sum);
    return 0;
}
