#pragma once
// What a level's swap files held when its faces went to the hard drive: each file's length and
// a crc32 of each block of it. A read-back compares what the drive gives back with this first,
// so that a file cut short, zeroed or changed by a single byte costs only its object and never
// comes back as a wrong mesh. One check per block keeps the memory at a few bytes a megabyte.

#include "mesh/levels/LevelSwapFiles.h"

#include <QString>

#include <array>
#include <cstdint>
#include <vector>

class LevelFileChecks {
public:
    static constexpr int64_t kBlock = int64_t(1) << 20;

    // Takes the level's files as they are now. False, with why (naming the file), when one
    // cannot be read; the checks are then empty.
    bool Take(const QString &base, QString &why);
    // Whether the files are as taken; false, with what is wrong with which file ("is missing",
    // "is shorter than written", "was changed since it was written", ...).
    bool Match(const QString &base, QString &why) const;
    void Clear() { m_aFiles = {}; }

private:
    struct File {
        int64_t length = -1;  // -1: the file was not there
        std::vector<uint32_t> blocks;
    };
    // The crc32 of each block of the file; false, with why, when it cannot be read whole.
    static bool Read(const QString &path, int64_t length, std::vector<uint32_t> &blocks, QString &why);

    std::array<File, LevelSwapFiles::kKindCount> m_aFiles{};
};
