/* Loaded into the program beside it, makes every exit of the process as much longer as the
   process had lived: what a change that slows every exit alike would do, whatever the load of
   the machine, for checking that the quit stress test catches it. */
#include <time.h>
#include <unistd.h>

static struct timespec s_start;

static long ElapsedMs(void)
{
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return (now.tv_sec - s_start.tv_sec) * 1000L + (now.tv_nsec - s_start.tv_nsec) / 1000000L;
}

__attribute__((constructor)) static void Started(void) { clock_gettime(CLOCK_MONOTONIC, &s_start); }

/* At most 50 s, short of the time after which the test counts a run as hung. */
__attribute__((destructor)) static void SlowExit(void)
{
    long ms = ElapsedMs();
    if (ms > 50000)
        ms = 50000;
    usleep((useconds_t)ms * 1000u);
}
