/*
 * Names, creates, extends and cuts back the temporary files a level's faces and vertices go to,
 * and moves fixed-size records in and out of them. Open and write failures are logged, and the
 * first one's text waits in a process-wide string until TakeWriteFailure empties it.
 * SwapRecordFile remembers its position and direction to spare seeks. ReadSorted and
 * OrderedRecordWrites both go through ForEachSpan, which joins nearby records into one transfer;
 * records given to OrderedRecordWrites reach the file when a batch fills or Flush is called.
 */
#include "mesh/levels/LevelSwapFiles.h"

#include "foundation/Globals.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>
#include <vector>

#include <sys/types.h>
#include <unistd.h>

// The names are indexed by the value of Kind, so their order must follow the enum; a kind out of
// range gives an empty name.
const char *LevelSwapFiles::KindName(Kind kind)
{
    static const char *const names[] = {"v", "vi", "f", "fi", "vm"};
    return kind >= 0 && kind < kKindCount ? names[kind] : "";
}

QString LevelSwapFiles::Path(const QString &base, Kind kind)
{
    return base + QLatin1String(KindName(kind)) + General::InstanceSuffix() + QStringLiteral(".tmp");
}

namespace {
// The bases in use in this process: ClaimBase adds to the list and ReleaseBase takes out one
// entry.
QStringList &ClaimedBases()
{
    static QStringList bases;
    return bases;
}

QString &FirstWriteFailure()
{
    static QString failure;
    return failure;
}

// An errno value that makes AppendIndex and WriteRecords fail as if the system had reported it,
// without writing; 0 lets writes through.
int s_iWriteFault = 0;

QString SystemReason(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

// Logs what befell the file and keeps it when it is the first failure since the last taken.
void NoteFailure(const char *logged, const char *told, const QString &path, int error)
{
    Log("%s %s: %s\n", logged, QFile::encodeName(path).constData(), std::strerror(error));
    if (FirstWriteFailure().isEmpty())
        FirstWriteFailure() = QCoreApplication::translate("LevelSwapFiles", told)
                                  .arg(QDir::toNativeSeparators(path), SystemReason(error));
}

// An error of 0 is told as EIO, so that the message does not give "success" as its reason.
void NoteOpenFailure(const QString &path, int error)
{
    NoteFailure("Cannot open swap file", QT_TRANSLATE_NOOP("LevelSwapFiles", "%1 could not be opened: %2"), path,
                error ? error : EIO);
}
}  // namespace

void LevelSwapFiles::NoteWriteFailure(const QString &path, int error)
{
    NoteFailure("Cannot write swap file", QT_TRANSLATE_NOOP("LevelSwapFiles", "%1 could not be written: %2"), path,
                error);
}

void LevelSwapFiles::NoteFailureText(const QString &text)
{
    if (FirstWriteFailure().isEmpty())
        FirstWriteFailure() = text;
}

QString LevelSwapFiles::TakeWriteFailure() { return std::exchange(FirstWriteFailure(), QString()); }

void LevelSwapFiles::SetWriteFault(int error) { s_iWriteFault = error; }

int LevelSwapFiles::WriteFault() { return s_iWriteFault; }

// Adds the first free number when the base is taken: with "lev" and "lev_1" claimed, "lev" gives
// "lev_2". A released base can be given out again.
QString LevelSwapFiles::ClaimBase(const QString &wanted)
{
    QString base = wanted;
    for (int n = 1; ClaimedBases().contains(base); ++n)
        base = wanted + QLatin1Char('_') + QString::number(n);
    ClaimedBases().append(base);
    return base;
}

// Undoes the numbering of ClaimBase from the name alone: "a/lev_2" gives "a/lev". An underscore in
// a folder name, as in "a_1/lev", one with nothing after it, or one followed by anything but
// digits leaves the name as it is.
QString LevelSwapFiles::WantedBase(const QString &claimed)
{
    const int mark = claimed.lastIndexOf(QLatin1Char('_'));
    if (mark <= claimed.lastIndexOf(QLatin1Char('/')) || mark + 1 == claimed.size())
        return claimed;
    for (int i = mark + 1; i < claimed.size(); ++i)
        if (!claimed[i].isDigit())
            return claimed;
    return claimed.left(mark);
}

void LevelSwapFiles::ReleaseBase(const QString &base) { ClaimedBases().removeOne(base); }

// Creates every kind of file empty; the "w+b" mode also empties one left there under the same
// name.
bool LevelSwapFiles::Make(const QString &base)
{
    for (int kind = 0; kind < kKindCount; ++kind) {
        const QString path = Path(base, Kind(kind));
        std::FILE *file = std::fopen(QFile::encodeName(path).constData(), "w+b");
        if (!file) {
            // The folder is named apart: a file that cannot be made there is mostly the folder's fault.
            const int error = errno;
            const QFileInfo info(path);
            Log("Cannot create swap file %s: %s\n", QFile::encodeName(path).constData(), std::strerror(error));
            NoteFailureText(QCoreApplication::translate("LevelSwapFiles", "the level file %1 could not be made in the folder %2: %3")
                                .arg(info.fileName(), QDir::toNativeSeparators(info.path()), SystemReason(error)));
            // Without every file the level cannot give up faces: none of them stays.
            for (int made = 0; made < kind; ++made)
                QFile::remove(Path(base, Kind(made)));
            return false;
        }
        std::fclose(file);
    }
    return true;
}

// Loads (global number, record) pairs and drops those whose record lies outside the `recordCount`
// records of the data file. A file that cannot be opened or read whole gives an empty map and
// still true; false means that the pairs are too many or found no room.
bool LevelSwapFiles::ReadIndex(const QString &path, unsigned recordCount, General::Map &map, bool sorted)
{
    map.SetItemCount(0, false);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return true;
    // A pair takes 8 bytes, and a part pair at the end is ignored: 20 bytes give 2 pairs.
    const qint64 pairs = file.size() / 8;
    if (pairs > 0x7FFFFFFF || !map.SetItemCount(unsigned(pairs), false))
        return false;
    const qint64 bytes = pairs * 8;
    if (pairs && file.read(reinterpret_cast<char *>(map.begin()), bytes) != bytes)
        map.SetItemCount(0, false);
    // Compacts in place: `kept` cannot pass `i`, so no pair is overwritten before it was looked
    // at.
    unsigned kept = 0;
    for (unsigned i = 0; i < map.GetItemCount(); ++i)
        if (map[i].second >= 0 && unsigned(map[i].second) < recordCount)
            map[kept++] = map[i];
    map.SetItemCount(kept, true);
    if (sorted)
        map.Sort(General::Map::kByFirst);
    return true;
}

bool LevelSwapFiles::AppendIndex(const QString &path, const General::Store<General::IntPair> &pairs)
{
    if (!pairs.HasItems())
        return true;
    std::FILE *file = std::fopen(QFile::encodeName(path).constData(), "ab");
    if (!file) {
        NoteOpenFailure(path, errno);
        return false;
    }
    fseeko(file, 0, SEEK_END);
    // The length to go back to when the append fails: part of a pair left at the end would shift
    // every pair appended after it.
    const off_t length = ftello(file);
    const size_t count = pairs.GetItemCount();
    // Clears a stale errno, or sets the forced one, so that the value saved below belongs to this
    // write.
    errno = s_iWriteFault;
    bool ok = !s_iWriteFault && std::fwrite(pairs.begin(), 8, count, file) == count;
    // fwrite may only have filled the buffer; a full drive can show up first at the flush, while
    // the old length is still at hand.
    ok = ok && std::fflush(file) == 0;
    const int error = errno;
    if (!ok && length >= 0)
        (void)ftruncate(fileno(file), length);
    // fclose stands first so that it runs whatever `ok` is; the other way round a failed write
    // would leave the file open.
    ok = std::fclose(file) == 0 && ok;
    if (!ok)
        NoteWriteFailure(path, error ? error : errno);
    return ok;
}

LevelSwapFiles::Lengths LevelSwapFiles::LengthsOf(const QString &base)
{
    Lengths lengths{};
    for (int kind = 0; kind < kKindCount && !base.isEmpty(); ++kind) {
        const QFileInfo info(Path(base, Kind(kind)));
        lengths[kind] = info.isFile() ? info.size() : 0;
    }
    return lengths;
}

bool LevelSwapFiles::CutBack(const QString &base, const Lengths &lengths, QString &why)
{
    if (base.isEmpty())
        return true;
    // Indexes are cut before the data they point into: if a later cut fails, no index pair is left
    // naming a record that is gone.
    for (Kind kind : {kFaceIndex, kVertexIndex, kFaces, kVertices, kVertexMarks}) {
        const QString path = Path(base, kind);
        const QFileInfo info(path);
        // Only the level's own files: never through a link to something else.
        if (!info.isFile() || info.isSymLink() || info.size() <= lengths[kind])
            continue;
        QFile file(path);
        if (!file.resize(lengths[kind])) {
            why = QCoreApplication::translate("LevelSwapFiles", "%1 could not be cut back: %2")
                      .arg(QDir::toNativeSeparators(path), file.errorString());
            return false;
        }
    }
    return true;
}

bool SwapRecordFile::Open(const QString &path, const char *mode, unsigned recordSize)
{
    Close();
    m_sPath = path;
    m_iRecordSize = recordSize;
    m_bError = false;
    m_pFile = std::fopen(QFile::encodeName(path).constData(), mode);
    if (!m_pFile) {
        NoteOpenFailure(path, errno);
        return false;
    }
    fseeko(m_pFile, 0, SEEK_END);
    const off_t length = ftello(m_pFile);
    // Counts whole records: 100 bytes of 24-byte records are 4.
    m_iRecords = length > 0 && recordSize ? unsigned(uint64_t(length) / recordSize) : 0;
    // -1 means position unknown, so the first transfer has to seek.
    m_iPosition = -1;
    return true;
}

bool SwapRecordFile::SeekTo(unsigned record)
{
    // Widened before multiplying: record 200,000,000 of 24 bytes starts at 4,800,000,000, beyond
    // 32 bits.
    const int64_t position = int64_t(record) * m_iRecordSize;
    if (position == m_iPosition)
        return true;
    if (fseeko(m_pFile, off_t(position), SEEK_SET) != 0) {
        m_bError = true;
        m_iPosition = -1;
        return false;
    }
    m_iPosition = position;
    return true;
}

bool SwapRecordFile::WriteRecords(unsigned first, unsigned count, const void *data)
{
    // C streams need a seek between reading and writing. Forgetting the position makes SeekTo do a
    // real one even when the next record follows directly.
    if (!m_bWriting)
        m_iPosition = -1;
    m_bWriting = true;
    if (!m_pFile || m_bError)
        return false;
    if (!SeekTo(first)) {
        LevelSwapFiles::NoteWriteFailure(m_sPath, errno ? errno : EIO);
        return false;
    }
    errno = s_iWriteFault;
    if (s_iWriteFault || std::fwrite(data, m_iRecordSize, count, m_pFile) != count) {
        // A failed write is sticky: reads and writes are refused from here until the next Open.
        m_bError = true;
        m_iPosition = -1;
        LevelSwapFiles::NoteWriteFailure(m_sPath, errno ? errno : EIO);
        return false;
    }
    m_iPosition += int64_t(count) * m_iRecordSize;
    m_iRecords = std::max(m_iRecords, first + count);
    return true;
}

bool SwapRecordFile::ReadRecords(unsigned first, unsigned count, void *data)
{
    if (m_bWriting)
        m_iPosition = -1;
    m_bWriting = false;
    // The count is compared with what remains after `first`, as `first + count` could wrap around;
    // the test before it keeps the subtraction from going below 0.
    if (!m_pFile || m_bError || first >= m_iRecords || count > m_iRecords - first || !SeekTo(first))
        return false;
    // A short read, unlike a failed write, leaves m_bError alone, so other records can still be
    // read.
    if (std::fread(data, m_iRecordSize, count, m_pFile) != count) {
        m_iPosition = -1;
        return false;
    }
    m_iPosition += int64_t(count) * m_iRecordSize;
    return true;
}

namespace {

// Bytes moved at most in one transfer of a span of records.
constexpr unsigned kSpanBytes = 1u << 22;

// Splits pairs sorted by record into spans `run` moves in one transfer each: records close
// enough together that moving those between them costs less than a seek (at least a quarter
// of the span named), or a record alone. `run` gets the pairs [i, j), the first record and
// the span's length in records.
template <class Run>
bool ForEachSpan(const General::Map &sorted, unsigned recordSize, Run run)
{
    // At least one record, even when a record is larger than kSpanBytes; for 24-byte records the
    // window is 174,762.
    const unsigned window = std::max(1u, kSpanBytes / recordSize);
    for (unsigned i = 0, n = sorted.GetItemCount(); i < n;) {
        const unsigned first = unsigned(sorted[i].first);
        unsigned j = i + 1;
        while (j < n && unsigned(sorted[j].first) - first < window)
            ++j;
        unsigned span = unsigned(sorted[j - 1].first) - first + 1;
        // Records 10, 12 and 17 span 8 for 3 pairs, within 4 × 3, and move together. Records 10,
        // 12 and 30 span 21, so 10 goes alone and the search starts again at 12.
        if (span > 4 * (j - i)) {
            j = i + 1;
            span = 1;
        }
        if (!run(i, j, first, span))
            return false;
        i = j;
    }
    return true;
}

}  // namespace

// Hands `take` the second number of each pair and its record's bytes, in record order. The pointer
// lasts until the next span reuses the buffer, and what was delivered before a failed read is not
// taken back.
bool SwapRecordFile::ReadSorted(const General::Map &sorted,
                                const std::function<void(unsigned, const unsigned char *)> &take)
{
    std::vector<unsigned char> buffer;
    return ForEachSpan(sorted, m_iRecordSize, [&](unsigned i, unsigned j, unsigned first, unsigned span) {
        buffer.resize(size_t(span) * m_iRecordSize);
        if (!ReadRecords(first, span, buffer.data()))
            return false;
        for (unsigned k = i; k < j; ++k)
            take(unsigned(sorted[k].second), &buffer[size_t(unsigned(sorted[k].first) - first) * m_iRecordSize]);
        return true;
    });
}

void SwapRecordFile::Truncate(unsigned records)
{
    if (!m_pFile || records >= m_iRecords)
        return;
    // Buffered writes go out first; flushed after the cut, they could lengthen the file again.
    std::fflush(m_pFile);
    (void)ftruncate(fileno(m_pFile), off_t(records) * m_iRecordSize);
    m_iRecords = records;
    m_iPosition = -1;
}

// Tells whether everything since Open went well, so a caller learns here of writes that failed
// only on leaving the buffer. Called again with no file open, it repeats the result.
bool SwapRecordFile::Close()
{
    if (!m_pFile)
        return !m_bError;
    bool ok = std::fflush(m_pFile) == 0;
    int error = ok ? 0 : errno;
    ok = std::fclose(m_pFile) == 0 && ok;
    error = error ? error : errno;
    m_pFile = nullptr;
    // An error met earlier was dealt with where it happened; only one that first shows at closing
    // is noted here.
    if (!ok && !m_bError)
        LevelSwapFiles::NoteWriteFailure(m_sPath, error ? error : EIO);
    m_bError = m_bError || !ok;
    return !m_bError;
}

// Small jobs get a small buffer: the batch is `expected` records, but at least 1 and at most
// kBatch.
OrderedRecordWrites::OrderedRecordWrites(SwapRecordFile &file, unsigned recordSize, unsigned expected)
    : m_file(file), m_iRecordSize(recordSize), m_iBatch(std::clamp(expected, 1u, kBatch))
{
}

// Copies the record, so the caller may reuse `data` at once. True may mean merely that it is
// buffered: after the last record a Flush is needed for a batch that did not fill.
bool OrderedRecordWrites::Write(unsigned record, const void *data)
{
    if (!m_aData.HasItems() && !m_aData.SetItemCount(m_iBatch * m_iRecordSize, false))
        return false;
    const unsigned slot = m_aOrder.GetItemCount();
    if (m_aOrder.Add({int(record), int(slot)}) < 0)
        return false;
    std::memcpy(&m_aData[size_t(slot) * m_iRecordSize], data, m_iRecordSize);
    return m_aOrder.GetItemCount() < m_iBatch || Flush();
}

bool OrderedRecordWrites::Flush()
{
    // Sorting moves the pairs but not the data; the slot in each pair still finds its bytes.
    // Records 9, 3, 4 in slots 0, 1, 2 become 3, 4, 9 with slots 1, 2, 0.
    m_aOrder.Sort(General::Map::kByFirst);
    const unsigned size = m_iRecordSize;
    std::vector<unsigned char> span;
    const bool written = ForEachSpan(m_aOrder, size, [&](unsigned i, unsigned j, unsigned first, unsigned count) {
        // The records between those written keep what the file has; past its end nothing names them.
        span.assign(size_t(count) * size, 0);
        // The part of the span the file already has: with 100 records in the file, a span of 5
        // from record 98 has 2 to read back.
        const unsigned held = m_file.GetRecordCount() > first ? std::min(count, m_file.GetRecordCount() - first) : 0;
        if (count != j - i && held && !m_file.ReadRecords(first, held, span.data()))
            return false;
        for (unsigned k = i; k < j; ++k)
            std::memcpy(&span[size_t(unsigned(m_aOrder[k].first) - first) * size],
                        &m_aData[size_t(unsigned(m_aOrder[k].second)) * size], size);
        return m_file.WriteRecords(first, count, span.data());
    });
    // The batch is emptied after a failure too, so its records are not tried again; the result is
    // the caller's one sign of it.
    m_aOrder.SetItemCount(0, true);
    return written;
}
