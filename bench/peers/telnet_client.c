/* The line benchmark's peer: a lean telnet client on libtelnet, the library
 * the program's internet modem uses, used as a small client would use it
 * well. It connects, agrees to binary transmission both ways (and
 * suppressed go-ahead), refuses every other option, and copies the data it
 * receives to its standard output: reads of 64 KB, the data of each read
 * gathered and written with one write. It ends when the server hangs up.
 * Given the bytes to expect, it writes to its standard error the seconds
 * from its connect to the last of them written out.
 *
 *   peer_telnet_client HOST PORT [BYTES]
 */
#include <arpa/inet.h>
#include <errno.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>
#include <unistd.h>

#include <libtelnet.h>

#include "peer_clock.h"

static const telnet_telopt_t OPTIONS[] = {
    {TELNET_TELOPT_BINARY, TELNET_WILL, TELNET_DO},
    {TELNET_TELOPT_SGA, TELNET_WILL, TELNET_DO},
    {TELNET_TELOPT_ECHO, TELNET_WONT, TELNET_DO},
    {-1, 0, 0},
};

enum { CHUNK = 64 * 1024 };

static int sock = -1;
static char out[CHUNK]; /* the data of one read; never longer than the read */
static size_t out_len;

static void send_all(const char *p, size_t n) {
    while (n > 0) {
        const ssize_t w = send(sock, p, n, MSG_NOSIGNAL);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) exit(1);
        p += w;
        n -= (size_t)w;
    }
}

static void write_all(const char *p, size_t n) {
    while (n > 0) {
        const ssize_t w = write(1, p, n);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) exit(1);
        p += w;
        n -= (size_t)w;
    }
}

static void on_event(telnet_t *t, telnet_event_t *ev, void *user) {
    (void)t;
    (void)user;
    switch (ev->type) {
    case TELNET_EV_DATA:
        memcpy(out + out_len, ev->data.buffer, ev->data.size);
        out_len += ev->data.size;
        break;
    case TELNET_EV_SEND:
        send_all(ev->data.buffer, ev->data.size);
        break;
    case TELNET_EV_ERROR:
        fprintf(stderr, "telnet: %s\n", ev->error.msg);
        exit(1);
    default:
        break;
    }
}

int main(int argc, char **argv) {
    if (argc != 3 && argc != 4) {
        fprintf(stderr, "usage: peer_telnet_client HOST PORT [BYTES]\n");
        return 2;
    }
    struct addrinfo hints = {0}, *res = NULL;
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    if (getaddrinfo(argv[1], argv[2], &hints, &res) != 0 || !res) {
        fprintf(stderr, "peer_telnet_client: no address %s\n", argv[1]);
        return 1;
    }
    const unsigned long long expected = argc == 4 ? strtoull(argv[3], NULL, 10) : 0;
    unsigned long long written = 0;
    double secs = -1;
    const double t0 = peer_now();
    sock = socket(res->ai_family, res->ai_socktype, res->ai_protocol);
    if (sock < 0 || connect(sock, res->ai_addr, res->ai_addrlen) != 0) {
        perror("connect");
        return 1;
    }
    freeaddrinfo(res);
    const int one = 1;
    setsockopt(sock, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    telnet_t *t = telnet_init(OPTIONS, on_event, 0, NULL);
    telnet_negotiate(t, TELNET_WILL, TELNET_TELOPT_BINARY);
    telnet_negotiate(t, TELNET_DO, TELNET_TELOPT_BINARY);
    telnet_negotiate(t, TELNET_WILL, TELNET_TELOPT_SGA);
    telnet_negotiate(t, TELNET_DO, TELNET_TELOPT_SGA);
    static char buf[CHUNK];
    for (;;) {
        const ssize_t n = recv(sock, buf, sizeof buf, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        out_len = 0;
        telnet_recv(t, buf, (size_t)n);
        if (out_len) write_all(out, out_len);
        written += out_len;
        if (expected && secs < 0 && written >= expected) secs = peer_now() - t0;
    }
    telnet_free(t);
    close(sock);
    if (expected) {
        if (secs < 0) return 1;
        fprintf(stderr, "%f\n", secs);
    }
    return 0;
}
