/*
 * Records a crc32 for each block of a level's swap files and later compares what the drive holds
 * with those records. Take and Match visit the kinds in the same order and build their paths
 * through LevelSwapFiles::Path, so an entry of m_aFiles belongs to the same file in both. Both get
 * their checksums from Read, and Match judges by what the last Take left in m_aFiles.
 */
#include "mesh/levels/LevelFileChecks.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <zlib.h>

#include <cerrno>
#include <cstring>

namespace {

QString Tr(const char *text) { return QCoreApplication::translate("LevelFileChecks", text); }

QString Named(const QString &path) { return QDir::toNativeSeparators(path); }

}  // namespace

// Reads exactly `length` bytes, so a file that shrank after its size was taken fails here. On
// failure `blocks` may still hold the checks of the blocks before the bad one.
bool LevelFileChecks::Read(const QString &path, int64_t length, std::vector<uint32_t> &blocks, QString &why)
{
    blocks.clear();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        why = Tr("%1 cannot be read: %2").arg(Named(path), file.errorString());
        return false;
    }
    // Rounds up, so a part block at the end gets its own check: 2,621,440 bytes make 3 blocks, the
    // last of 524,288 bytes.
    blocks.reserve(size_t((length + kBlock - 1) / kBlock));
    std::vector<char> buffer(size_t(std::min(length, kBlock)));
    for (int64_t at = 0; at < length; at += kBlock) {
        const int64_t size = std::min(kBlock, length - at);
        if (file.read(buffer.data(), size) != size) {
            why = Tr("%1 cannot be read: %2").arg(Named(path), file.errorString());
            return false;
        }
        blocks.push_back(uint32_t(crc32(0, reinterpret_cast<const Bytef *>(buffer.data()), uInt(size))));
    }
    return true;
}

bool LevelFileChecks::Take(const QString &base, QString &why)
{
    Clear();
    for (int kind = 0; kind < LevelSwapFiles::kKindCount; ++kind) {
        const QString path = LevelSwapFiles::Path(base, LevelSwapFiles::Kind(kind));
        const QFileInfo info(path);
        File &file = m_aFiles[size_t(kind)];
        // A missing file keeps length -1, apart from an empty file's 0: Match accepts its absence
        // later, but not that of an empty one.
        if (!info.isFile())
            continue;
        file.length = info.size();
        if (!Read(path, file.length, file.blocks, why)) {
            // Nothing half taken stays: the kinds read before this one are dropped too.
            Clear();
            return false;
        }
    }
    return true;
}

bool LevelFileChecks::Match(const QString &base, QString &why) const
{
    // The lengths first, of every file: a file cut short is told as such, without reading any.
    for (int kind = 0; kind < LevelSwapFiles::kKindCount; ++kind) {
        const File &file = m_aFiles[size_t(kind)];
        const QString path = LevelSwapFiles::Path(base, LevelSwapFiles::Kind(kind));
        const QFileInfo info(path);
        if (!info.isFile()) {
            if (file.length < 0)
                continue;
            if (info.isDir())
                why = Tr("%1 is a folder, not the file written there").arg(Named(path));
            else if (info.exists())
                why = Tr("%1 is not a plain file, not the file written there").arg(Named(path));
            else
                why = Tr("%1 is missing").arg(Named(path));
            return false;
        }
        if (file.length >= 0 && info.size() < file.length) {
            why = Tr("%1 is shorter than written (%2 of %3 bytes)").arg(Named(path)).arg(info.size()).arg(file.length);
            return false;
        }
        // A file absent at Take counts as 0 bytes here: an empty one found there now passes, a
        // single byte is already too long.
        if (info.size() > std::max<int64_t>(file.length, 0)) {
            why = Tr("%1 is longer than written (%2 bytes, %3 written)")
                      .arg(Named(path))
                      .arg(info.size())
                      .arg(std::max<int64_t>(file.length, 0));
            return false;
        }
    }
    for (int kind = 0; kind < LevelSwapFiles::kKindCount; ++kind) {
        const File &file = m_aFiles[size_t(kind)];
        // Absent and empty files have no blocks; the lengths above settled them.
        if (file.length <= 0)
            continue;
        const QString path = LevelSwapFiles::Path(base, LevelSwapFiles::Kind(kind));
        std::vector<uint32_t> now;
        if (!Read(path, file.length, now, why))
            return false;
        if (now != file.blocks) {
            why = Tr("%1 was changed since it was written").arg(Named(path));
            return false;
        }
    }
    return true;
}
