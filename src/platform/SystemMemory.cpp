/*
 * Fills the snapshot from sysinfo, then replaces the available figure with the kernel's own
 * estimate where that can be read.
 */
#include "platform/SystemMemory.h"

#include <sys/sysinfo.h>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <cstdio>
#include <cstring>

namespace Platform {

MemoryStatus QueryMemoryStatus()
{
    MemoryStatus status;
    struct sysinfo info {};
    if (sysinfo(&info) == 0) {
        // The figures are counts of this unit; a unit of 0 is taken as one byte.
        const uint64_t unit = info.mem_unit ? info.mem_unit : 1;
        status.totalPhysical = uint64_t(info.totalram) * unit;
        status.availablePhysical = uint64_t(info.freeram + info.bufferram) * unit;
        status.totalSwap = uint64_t(info.totalswap) * unit;
        status.freeSwap = uint64_t(info.freeswap) * unit;
    }
    if (FILE* f = std::fopen("/proc/meminfo", "r")) {
        char key[64];
        unsigned long long kib = 0;
        while (std::fscanf(f, "%63s %llu kB\n", key, &kib) == 2) {
            if (std::strcmp(key, "MemAvailable:") == 0) {
                status.availablePhysical = uint64_t(kib) * 1024;
                break;
            }
        }
        std::fclose(f);
    }
    // With 16 GiB in all and 4 GiB available the load is 100 - 25 = 75. Without a total, or with
    // more available than the total, it stays 0, which avoids a division by zero and an unsigned
    // wrap.
    if (status.totalPhysical > 0 && status.availablePhysical <= status.totalPhysical)
        status.loadPercent = unsigned(100 - status.availablePhysical * 100 / status.totalPhysical);
    return status;
}

void ReturnFreedMemory()
{
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

}  // namespace Platform
