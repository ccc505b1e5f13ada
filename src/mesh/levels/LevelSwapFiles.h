#pragma once
// The partial-level swap files of a level: what a level gave up of its faces and
// vertices, kept so that they can be brought back. Each is named by the level's swap
// base name, a kind, the program's instance suffix and ".tmp". All values are
// little-endian, without a header:
//   "f"   one face per record, as in memory (64 bytes for quads, 56 for triangles), with
//         the global vertex index in the low 30 bits of each corner and every neighbour
//         entry that named a held face as 0x80000000 + global neighbour × n + slot;
//   "fi"  8-byte pairs (global face, record number in "f"), in the order of first writing;
//   "v"   one vertex per record: position (an offset from the Catmull-Clark position on
//         levels above 0) and stroke stamp, then on levels above 0 the Catmull-Clark
//         position: 28 bytes, or 16 on level 0;
//   "vi"  8-byte pairs (global vertex, record number in "v");
//   "vm"  2 bytes per record of "v": the vertex's freeze and mask bytes.
// A face or vertex keeps its record once it has one; removing it again rewrites it.
// Scene files embed the first four only (their layout is fixed), so freeze and mask of
// removed vertices survive within a session but not a save and load.

#include "foundation/Containers.h"

#include <QString>

#include <array>
#include <cstdint>
#include <cstdio>
#include <functional>

class LevelSwapFiles {
public:
    enum Kind { kVertices, kVertexIndex, kFaces, kFaceIndex, kVertexMarks, kKindCount };

    static const char *KindName(Kind kind);
    // base + kind + instance suffix + ".tmp".
    static QString Path(const QString &base, Kind kind);
    // The four files that scene files carry, in their stored order ("v", "vi", "f", "fi").
    static constexpr Kind kStored[4] = {kVertices, kVertexIndex, kFaces, kFaceIndex};

    // Vertex record sizes.
    static constexpr unsigned kVertexRecord = 16;
    static constexpr unsigned kVertexRecordWithCC = 28;

    // Reserves a swap base name for one level. A name that a live level holds already
    // gets a distinguishing ending, so that no level ever truncates another's files.
    static QString ClaimBase(const QString &wanted);
    // The name ClaimBase was asked for, from the one it gave.
    static QString WantedBase(const QString &claimed);
    static void ReleaseBase(const QString &base);
    // Creates the level's files of a claimed base, empty. False when any cannot be made: the
    // failure is noted (TakeWriteFailure) and none of the files is left.
    static bool Make(const QString &base);

    // Reads an index file into `map` (pairs of global index and record number), sorted by
    // global index unless `sorted` is false (a count needs no order). Pairs naming a record at or past `recordCount` are dropped. A missing
    // file reads as empty; false when the memory for the map is refused.
    static bool ReadIndex(const QString &path, unsigned recordCount, General::Map &map, bool sorted = true);
    // Appends pairs to an index file in one write; on failure the file is cut back to its
    // former length and the result is false.
    static bool AppendIndex(const QString &path, const General::Store<General::IntPair> &pairs);
    // The lengths of the level's files, in bytes (0 for a file that is not there).
    using Lengths = std::array<int64_t, kKindCount>;
    static Lengths LengthsOf(const QString &base);
    // Cuts the level's files back to `lengths` where they are longer, the indices first, so
    // that a cut ended midway leaves no index naming a record that is gone. For faces read
    // back whole: the records they took would otherwise go, unread, with every step snapshot
    // and every save of the scene.
    // False, with why (naming the file), when a file could not be cut back.
    static bool CutBack(const QString &base, const Lengths &lengths, QString &why);

    // The first making, opening or write of a level's files that failed since the last
    // TakeWriteFailure: the file and the system's words for `error` (an errno). The caller that
    // gives up tells it once.
    static void NoteWriteFailure(const QString &path, int error);
    // The same for a failure already put in words that name the file and the reason.
    static void NoteFailureText(const QString &text);
    static QString TakeWriteFailure();
    // For tests, the program's own write path on a full drive: every write to a level's files
    // fails with `error` (an errno) until it is set back to 0.
    static void SetWriteFault(int error);
    static int WriteFault();
};

// One file of fixed-size records, written and read by record number with the file
// position tracked, so that consecutive records need no seek.
class SwapRecordFile {
public:
    SwapRecordFile() = default;
    ~SwapRecordFile() { Close(); }
    SwapRecordFile(const SwapRecordFile &) = delete;
    SwapRecordFile &operator=(const SwapRecordFile &) = delete;

    // "r+b" to rewrite and append, "rb" to read; false (logged) when the file cannot be opened.
    bool Open(const QString &path, const char *mode, unsigned recordSize);
    bool IsOpen() const { return m_pFile != nullptr; }
    // Whole records in the file, including those appended since it was opened.
    unsigned GetRecordCount() const { return m_iRecords; }
    bool Write(unsigned record, const void *data) { return WriteRecords(record, 1, data); }
    bool Read(unsigned record, void *data) { return ReadRecords(record, 1, data); }
    // `count` consecutive records from `first`, in one transfer.
    bool WriteRecords(unsigned first, unsigned count, const void *data);
    bool ReadRecords(unsigned first, unsigned count, void *data);
    // Hands each record that `sorted` names (pairs of record and slot, ascending by record) to
    // `take` with its slot. Records close together are read in one transfer with those between
    // them: each seek costs a system call, and the records a level gave up in several goes lie
    // in the order they were first written, not in the order they are asked for.
    bool ReadSorted(const General::Map &sorted, const std::function<void(unsigned, const unsigned char *)> &take);
    // Flushes and closes; false when a write failed or the flush did.
    bool Close();
    bool HasError() const { return m_bError; }
    // Cuts the file back to `records` records (undoing appends of an abandoned operation).
    void Truncate(unsigned records);

private:
    bool SeekTo(unsigned record);

    std::FILE *m_pFile = nullptr;
    QString m_sPath;
    unsigned m_iRecordSize = 0;
    unsigned m_iRecords = 0;
    int64_t m_iPosition = -1;  // byte position of the file, -1 when unknown
    bool m_bWriting = false;   // the last transfer wrote (a change of direction needs a seek)
    bool m_bError = false;
};

// Records for one SwapRecordFile, held in batches and written in record order, those close
// together in one transfer with the records between them as the file has them. A level that
// gives up faces it took back gives them in another order than they were first written, and
// each record out of order would cost a seek and a write of its own. A batch is at most
// kBatch records, so that the records held stay a small part of what the level gives up.
class OrderedRecordWrites {
public:
    static constexpr unsigned kBatch = 1u << 18;

    // `expected`: the most records the caller means to write; no batch is held larger.
    OrderedRecordWrites(SwapRecordFile &file, unsigned recordSize, unsigned expected);
    // Keeps a copy of the record; writes the batch when it is full. False when a write fails
    // or the memory for the batch is refused.
    bool Write(unsigned record, const void *data);
    // Writes what is held; false when a write fails.
    bool Flush();

private:
    SwapRecordFile &m_file;
    unsigned m_iRecordSize;
    unsigned m_iBatch;
    General::Store<unsigned char> m_aData{"swap ordered writes data"};
    General::Map m_aOrder{0, "swap ordered writes order"};  // (record, slot in m_aData)
};
