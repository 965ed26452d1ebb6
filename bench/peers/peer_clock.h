/* What the C peers share: the monotonic clock in seconds. */
#pragma once
#include <time.h>

static inline double peer_now(void) {
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (double)t.tv_sec + (double)t.tv_nsec / 1e9;
}
