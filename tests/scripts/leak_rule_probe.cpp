// Leaks on purpose, one way per argument, so the suite can check that its leak check fails
// a leak of the program's own and lets through the block glib's slice allocator keeps for
// each thread (a thread still ending when the check runs leaves its block unseen).
//     leak_rule_probe own | glib-thread
#include <dlfcn.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>

namespace {
void *volatile s_pKept = nullptr;

// Not inlined, so the leak's stack names a frame of ours, as any leak of the program's does.
[[gnu::noinline]] void LeakOwnBlock()
{
    s_pKept = new char[64];
    s_pKept = nullptr;
}

// A thread takes a slice (glib gives the thread its magazines) and ends without its
// thread-local destructors, as a thread does that the check finds half ended.
int LeaveGlibThreadMagazine()
{
    void *glib = dlopen("libglib-2.0.so.0", RTLD_NOW);
    if (!glib) {
        std::fprintf(stderr, "leak_rule_probe: %s\n", dlerror());
        return 2;
    }
    using Alloc = void *(*)(size_t);
    using Free = void (*)(size_t, void *);
    const auto alloc = reinterpret_cast<Alloc>(dlsym(glib, "g_slice_alloc"));
    const auto release = reinterpret_cast<Free>(dlsym(glib, "g_slice_free1"));
    if (!alloc || !release)
        return 2;
    std::atomic<long> id{0};
    std::thread thread([&] {
        release(24, alloc(24));
        id = syscall(SYS_gettid);
        syscall(SYS_exit, 0);
    });
    thread.detach();
    // The thread is gone once the kernel no longer lists it.
    for (int i = 0; i < 10000; ++i) {
        const long tid = id;
        if (tid != 0 && access(("/proc/self/task/" + std::to_string(tid)).c_str(), F_OK) != 0)
            return 0;
        usleep(1000);
    }
    std::fprintf(stderr, "leak_rule_probe: the thread did not end\n");
    return 2;
}
}  // namespace

int main(int argc, char **argv)
{
    if (argc == 2 && std::strcmp(argv[1], "own") == 0) {
        LeakOwnBlock();
        return 0;
    }
    if (argc == 2 && std::strcmp(argv[1], "glib-thread") == 0)
        return LeaveGlibThreadMagazine();
    std::fprintf(stderr, "usage: leak_rule_probe own | glib-thread\n");
    return 2;
}
