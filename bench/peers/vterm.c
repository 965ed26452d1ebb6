/* The terminal benchmark's peer: a board's stream read from a TCP port and
 * interpreted by libvterm into an 80 x 25 screen, as a terminal program
 * built on it would: code page 437 decoded to UTF-8, the screen's damage
 * callbacks counted (merged per scroll, as a terminal program sets it),
 * answers to the board dropped.
 *
 *   peer_vterm PORT
 *
 * prints "SECONDS BYTES DAMAGE" once the board hangs up; the time runs from
 * the connect to the last byte interpreted. libvterm 0.1.4 overruns its
 * argument array on a CSI with more than 16 parameters, so the parameters
 * past the 16th are dropped here, inside the timed loop. */
#include <arpa/inet.h>
#include <netinet/in.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

#include "peer_clock.h"
#include <vterm.h>

static const uint16_t CP437_HIGH[128] = {
    0xc7,   0xfc,   0xe9,   0xe2,   0xe4,   0xe0,   0xe5,   0xe7,   0xea,   0xeb,   0xe8,   0xef,   0xee,
    0xec,   0xc4,   0xc5,   0xc9,   0xe6,   0xc6,   0xf4,   0xf6,   0xf2,   0xfb,   0xf9,   0xff,   0xd6,
    0xdc,   0xa2,   0xa3,   0xa5,   0x20a7, 0x192,  0xe1,   0xed,   0xf3,   0xfa,   0xf1,   0xd1,   0xaa,
    0xba,   0xbf,   0x2310, 0xac,   0xbd,   0xbc,   0xa1,   0xab,   0xbb,   0x2591, 0x2592, 0x2593, 0x2502,
    0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557, 0x255d, 0x255c, 0x255b, 0x2510, 0x2514,
    0x2534, 0x252c, 0x251c, 0x2500, 0x253c, 0x255e, 0x255f, 0x255a, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550,
    0x256c, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256b, 0x256a, 0x2518, 0x250c,
    0x2588, 0x2584, 0x258c, 0x2590, 0x2580, 0x3b1,  0xdf,   0x393,  0x3c0,  0x3a3,  0x3c3,  0xb5,   0x3c4,
    0x3a6,  0x398,  0x3a9,  0x3b4,  0x221e, 0x3c6,  0x3b5,  0x2229, 0x2261, 0xb1,   0x2265, 0x2264, 0x2320,
    0x2321, 0xf7,   0x2248, 0xb0,   0x2219, 0xb7,   0x221a, 0x207f, 0xb2,   0x25a0, 0xa0};

static long damage_count;

static int on_damage(VTermRect rect, void *user) {
    (void)rect;
    (void)user;
    ++damage_count;
    return 1;
}

static void drop_output(const char *s, size_t len, void *user) {
    (void)s;
    (void)len;
    (void)user;
}

/* Where a CSI stands across reads: 0 outside, 1 after ESC, 2 inside. */
static int csi_state;
static int csi_params;

/* The bytes of in[0..n) decoded into out, at most 3 bytes a byte; returns
 * the length. */
static size_t decode(const unsigned char *in, size_t n, char *out) {
    char *o = out;
    for (size_t i = 0; i < n; ++i) {
        const unsigned c = in[i];
        if (csi_state == 2) {
            if (c >= 0x40 && c <= 0x7e) csi_state = 0;
            else if (c == ';' && ++csi_params >= 16) continue;
            else if (csi_params >= 16 && c >= 0x30 && c <= 0x3f) continue;
        } else if (csi_state == 1) {
            csi_state = c == '[' ? 2 : 0;
            csi_params = 0;
        } else if (c == 0x1b) {
            csi_state = 1;
        }
        if (c < 0x80) {
            *o++ = (char)c;
        } else {
            const unsigned u = CP437_HIGH[c - 0x80];
            if (u < 0x800) {
                *o++ = (char)(0xc0 | u >> 6);
                *o++ = (char)(0x80 | (u & 0x3f));
            } else {
                *o++ = (char)(0xe0 | u >> 12);
                *o++ = (char)(0x80 | (u >> 6 & 0x3f));
                *o++ = (char)(0x80 | (u & 0x3f));
            }
        }
    }
    return (size_t)(o - out);
}

int main(int argc, char **argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: peer_vterm PORT\n");
        return 2;
    }
    VTerm *vt = vterm_new(25, 80);
    vterm_set_utf8(vt, 1);
    vterm_output_set_callback(vt, drop_output, NULL);
    VTermScreen *screen = vterm_obtain_screen(vt);
    static VTermScreenCallbacks callbacks = {.damage = on_damage};
    vterm_screen_set_callbacks(screen, &callbacks, NULL);
    vterm_screen_set_damage_merge(screen, VTERM_DAMAGE_SCROLL);
    vterm_screen_reset(screen, 1);

    const int s = socket(AF_INET, SOCK_STREAM, 0);
    struct sockaddr_in a = {0};
    a.sin_family = AF_INET;
    a.sin_port = htons((uint16_t)atoi(argv[1]));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const double t0 = peer_now();
    if (connect(s, (struct sockaddr *)&a, sizeof a) != 0) {
        perror("connect");
        return 1;
    }
    static unsigned char buf[65536];
    static char utf8[3 * sizeof buf];
    long total = 0;
    for (;;) {
        const ssize_t n = recv(s, buf, sizeof buf, 0);
        if (n <= 0) break;
        total += n;
        vterm_input_write(vt, utf8, decode(buf, (size_t)n, utf8));
        vterm_screen_flush_damage(screen);
    }
    const double secs = peer_now() - t0;
    close(s);
    printf("%f %ld %ld\n", secs, total, damage_count);
    vterm_free(vt);
    return 0;
}
