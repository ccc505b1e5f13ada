#pragma once
#include <cstdint>

namespace Platform {

// A snapshot of the machine's memory, in bytes.
struct MemoryStatus {
    uint64_t totalPhysical = 0;
    uint64_t availablePhysical = 0;
    uint64_t totalSwap = 0;
    uint64_t freeSwap = 0;
    unsigned loadPercent = 0;  // share of physical memory in use
};

// Reads /proc/meminfo (MemAvailable counts reclaimable cache as free, which is
// what a "can I allocate this" question wants); falls back to sysinfo().
MemoryStatus QueryMemoryStatus();

// Hands the free pages the allocator keeps for reuse back to the machine: after a large part
// of the data was let go (levels parked on the drive), the process shrinks by as much.
void ReturnFreedMemory();

}  // namespace Platform
