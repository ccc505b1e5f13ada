/*
 * Writes and reads a binary level file: an object count, then for each object a header with name,
 * level, type and counts, followed by its positions, texture coordinates and faces. A reader calls
 * ReadObject, then takes the vertices and faces in file order. With a space given, ReadObject
 * first scans the group for the faces that touch the space, and the later reads seek to those
 * parts and renumber the corners. Indices in the file start at 1 and run on across groups, so
 * bases for the file and for the output are carried from group to group.
 */
#include "scene/LevelFileBin.h"

#include "foundation/Progress.h"
#include "foundation/math/Vector.h"
#include "scene/BTreeSpace.h"

#include <QFile>

#include <algorithm>
#include <climits>

#include <unistd.h>

namespace {
constexpr unsigned kChunk = 0x10000;  // positions tested per read of the filtered scan
}  // namespace

LevelFileBin::LevelFileBin(const QString &fileName, bool storing, int objectCount, BTree::Space *space)
    : LevelFile(fileName), m_pSpace(space)
{
    // When the stream's constructor throws, m_pStream stays empty and the message is kept; this is
    // why Fail and SetReportedName test the pointer.
    try {
        m_pStream = std::make_unique<Stream>(fileName, storing);
    } catch (const General::Error &error) {
        m_sOpenError = error.GetMessage();
        Log("Cannot read level file %s: %s\n", QFile::encodeName(fileName).constData(),
            m_sOpenError.toLocal8Bit().constData());
        return;
    }
    if (!m_pStream->IsOpen()) {
        Log("Cannot open level file %s\n", QFile::encodeName(fileName).constData());
        m_pStream->SetError();
        return;
    }
    if (storing) {
        m_iObjectCount = objectCount;
        m_pStream->Serialize(m_iObjectCount);
    } else if (m_pStream->Serialize(m_iObjectCount).HasError() || m_iObjectCount < 0) {
        // With a count of 0, ReadHeader refuses every group.
        m_iObjectCount = 0;
        Fail("object count");
    }
}

LevelFileBin::~LevelFileBin() = default;

void LevelFileBin::SetReportedName(const QString &name)
{
    LevelFile::SetReportedName(name);
    if (m_pStream)
        m_pStream->SetReportedName(name);
}

bool LevelFileBin::Fail(const char *what)
{
    Log("Level file %s is corrupt: %s\n", QFile::encodeName(m_sFileName).constData(), what);
    if (m_pStream)
        m_pStream->SetError();
    return false;
}

// --- writing ----------------------------------------------------------------------

void LevelFileBin::BeginGroup(const char *name, int level, int type, int faceCount, int vertexCount, int tcCount)
{
    if (!IsOpen() || HasError())
        return;
    // The level becomes part of the name, "Cube" at level 2 giving "Cube_2", and ReadHeader hands
    // the name back in that joined form.
    QByteArray group(name ? name : "");
    group.append('_');
    group.append(QByteArray::number(level));
    // The limit counts bytes and is the one ReadHeader enforces: a longer name would make the
    // group unreadable.
    if (group.size() > kMaxNameLength) {
        Log("Level file group name cut to %d characters: %s\n", kMaxNameLength, group.constData());
        // Cut before a character, never inside one: a torn UTF-8 sequence would not read back.
        qsizetype cut = kMaxNameLength;
        // The byte at the cut is the first to go. While it is a continuation byte (0x80 to 0xBF)
        // the cut moves back, so the lead byte of a split character goes too.
        while (cut > 0 && (uchar(group[cut]) & 0xC0) == 0x80)
            --cut;
        group.truncate(cut);
    }
    int length = int(group.size());
    Stream &s = *m_pStream;
    m_iGroupStart = int64_t(s.Tell());
    s.Serialize(length);
    s.Write(group.constData(), uint64_t(length));
    s.Serialize(level).Serialize(type).Serialize(faceCount).Serialize(vertexCount).Serialize(tcCount);
}

// Takes back the group begun last by cutting the file at the position BeginGroup kept. It works
// once for each group, since the start is then reset to -1.
bool LevelFileBin::DropGroup()
{
    if (!IsOpen() || m_iGroupStart < 0)
        return false;
    std::FILE *file = m_pStream->GetFile();
    // The flush comes first, or buffered bytes would land in the file after the cut. The seek
    // comes last because truncating does not move the file position, and the next write would
    // leave a gap.
    const bool ok = std::fflush(file) == 0 && ftruncate(fileno(file), off_t(m_iGroupStart)) == 0 &&
                    m_pStream->Seek(uint64_t(m_iGroupStart));
    m_iGroupStart = -1;
    return ok;
}

void LevelFileBin::WriteVertex(const float *xyz)
{
    // Three 4-byte floats. The calls must match the vertex count given to BeginGroup, as the
    // reader finds the following blocks by the counts.
    if (IsOpen() && !HasError())
        m_pStream->Write(xyz, 12);
}

void LevelFileBin::WriteTexCoord(const float *uv)
{
    if (IsOpen() && !HasError())
        m_pStream->Write(uv, 8);
}

// Texture indices must come with every face of a group whose texture coordinate count is not 0,
// and with none otherwise: the reader expects the second list by that count alone.
void LevelFileBin::WriteFace(const General::Store<int> &indices, const General::Store<int> *tcIndices)
{
    if (!IsOpen() || HasError())
        return;
    m_pStream->WriteArray(indices);
    if (tcIndices)
        m_pStream->WriteArray(*tcIndices);
}

// --- reading ----------------------------------------------------------------------

bool LevelFileBin::ReadHeader(QString &name, int &level, Group &group)
{
    if (!IsOpen() || HasError() || m_iGroupsRead >= m_iObjectCount)
        return false;
    // The bases move only now, as the faces of the previous group still needed the old ones. File
    // bases grow by the stored counts, output bases by the delivered ones: a group of 1000
    // vertices filtered to 40 adds 1000 and 40.
    if (m_iGroupsRead > 0) {
        m_iFileVertexBase += m_cGroup.vertices;
        m_iFileTCBase += m_cGroup.tcs;
        m_iOutVertexBase += m_iOutVertices;
        m_iOutTCBase += m_iOutTCs;
    }
    m_cGroup = Group();
    m_iOutVertices = m_iOutTCs = 0;
    Stream &s = *m_pStream;
    // A filtered read leaves the stream inside the group; the next one starts after its faces.
    if (m_pSpace && m_iGroupEnd && !s.Seek(m_iGroupEnd))
        return Fail("group end");

    int length = 0;
    s.Serialize(length);
    // The length is checked before the byte array is made, so a damaged one cannot ask for a huge
    // allocation.
    if (s.HasError() || length < 0 || length > kMaxNameLength || !s.Expect(uint64_t(length)))
        return Fail("group name");
    QByteArray bytes(length, '\0');
    s.Read(bytes.data(), uint64_t(length));
    name = QString::fromUtf8(bytes);
    s.Serialize(level).Serialize(group.type).Serialize(group.faces).Serialize(group.vertices).Serialize(group.tcs);
    if (s.HasError())
        return Fail("short group header");
    // Type 1 faces have exactly 4 corners; type 0 faces have 3 or more, but exactly 3 in a
    // filtered read.
    if (group.type != 0 && group.type != 1)
        return Fail("group type");
    // Must precede the casts below, where a negative count would turn into an enormous unsigned
    // one.
    if (group.faces < 0 || group.vertices < 0 || group.tcs < 0)
        return Fail("negative count");
    // Every face takes at least 4 bytes; refuse counts the rest of the file cannot hold.
    if (!s.Expect(uint64_t(group.vertices) * 12 + uint64_t(group.tcs) * 8 + uint64_t(group.faces) * 4))
        return Fail("counts larger than the file");
    // Face indices are 32-bit and run on across groups, so the last one of this group must still
    // fit.
    if (m_iFileVertexBase + group.vertices > INT_MAX || m_iFileTCBase + group.tcs > INT_MAX)
        return Fail("too many vertices in the file");
    m_cGroup = group;
    ++m_iGroupsRead;
    return true;
}

// Reads one list of a face: a count within the given limits, then the indices, each of which must
// lie in base + 1 to base + count. With base 100 and count 8, 101 to 108 pass. Where noneAllowed
// is set, -1 passes as well, for a corner without an index.
bool LevelFileBin::ReadIndices(General::Store<int> &indices, unsigned minCount, unsigned maxCount, int64_t base,
                               int64_t count, bool noneAllowed)
{
    Stream &s = *m_pStream;
    int n = 0;
    s.Serialize(n);
    // The test for a negative count is needed on its own: cast to unsigned, -1 would pass a
    // maxCount of UINT_MAX.
    if (s.HasError() || n < 0 || unsigned(n) < minCount || unsigned(n) > maxCount)
        return Fail("face corner count");
    if (!s.Expect(uint64_t(n) * 4))
        return Fail("short face");
    // Running out of memory marks the stream without going through Fail, which would log the file
    // as corrupt.
    if (!indices.SetItemCount(unsigned(n), false)) {
        s.SetError();
        return false;
    }
    if (n && s.Read(indices.begin(), uint64_t(n) * 4) != uint64_t(n) * 4)
        return Fail("short face");
    for (int index : indices) {
        if (noneAllowed && index == -1)
            continue;
        if (index <= base || index > base + count)
            return Fail("face index out of range");
    }
    return true;
}

bool LevelFileBin::ReadObject(QString &name, int &level, int &type, int &faceCount, int &vertexCount, int &tcCount)
{
    Group group;
    if (!ReadHeader(name, level, group))
        return false;
    type = group.type;
    if (!m_pSpace) {
        faceCount = group.faces;
        vertexCount = group.vertices;
        tcCount = group.tcs;
        m_iOutVertices = group.vertices;
        m_iOutTCs = group.tcs;
        return true;
    }
    if (!FilterGroup(group, faceCount, vertexCount))
        return false;
    // Matches ReadTexCoord, which refuses while a space is set.
    tcCount = 0;
    m_iOutVertices = vertexCount;
    return true;
}

void LevelFileBin::FreeFilter()
{
    m_aVertexStates.Clear();
    m_aVertexMap.Clear();
    m_aFaceList.Clear();
}

// Scans the positions, then the faces, and returns the stream to the first position.
// m_aVertexStates maps a vertex of the group to its output number, or -1 if dropped; m_aVertexMap
// is the reverse, and m_aFaceList holds the kept faces. Vertices in the space are numbered first,
// the outside ones after them as faces call for them.
bool LevelFileBin::FilterGroup(const Group &group, int &faceCount, int &vertexCount)
{
    Stream &s = *m_pStream;
    const unsigned vertices = unsigned(group.vertices);
    // Exact corner counts give all face records one size, which ReadFace relies on to seek by
    // number.
    const unsigned corners = group.type == 0 ? 3 : 4;
    m_iVertexBlock = s.Tell();
    General::ProgressMeter &progress = General::Progress();
    progress.Start(QStringLiteral("checking file content..."), uint64_t(group.faces) + vertices, 100);

    // Every early exit of the scan passes here, to end the progress and free the tables. `corrupt`
    // is false when memory ran out or ReadIndices has already reported the fault.
    auto abandon = [&](bool corrupt, const char *what) {
        progress.End();
        FreeFilter();
        return corrupt ? Fail(what) : false;
    };
    if (!m_aVertexStates.SetItemCount(vertices, false) || !m_aFaceList.SetItemCount(0, false))
        return abandon(false, nullptr);

    // Which positions lie in the space.
    const float radius = m_pSpace->GetRadius() * s_fSpaceRadiusFactor;
    unsigned kept = 0;
    {
        General::Store<General::Vector> buffer("binfile temp buffer");
        for (unsigned start = 0; start < vertices; start += kChunk) {
            const unsigned n = std::min(kChunk, vertices - start);
            if (!buffer.SetItemCount(n, false))
                return abandon(false, nullptr);
            if (s.Read(buffer.begin(), uint64_t(n) * 12) != uint64_t(n) * 12)
                return abandon(true, "short positions");
            for (unsigned i = 0; i < n; ++i)
                m_aVertexStates[start + i] = m_pSpace->IsFree(buffer[i], radius) ? -1 : int(kept++);
            progress.Advance(n);
        }
    }
    if (!s.Seek(s.Tell() + uint64_t(group.tcs) * 8))
        return abandon(true, "texture coordinates");
    m_iFaceBlock = s.Tell();

    // Which faces touch it; the vertices outside that such faces need are numbered too,
    // marked with the top bit until the scan ends.
    General::Store<int> indices("levelfilebin readobject indices");
    General::Store<int> tcIndices("levelfilebin readobject tcindices");
    unsigned keptFaces = 0;
    for (int face = 0; face < group.faces; ++face) {
        if (!ReadIndices(indices, corners, corners, m_iFileVertexBase, group.vertices, false) ||
            (group.tcs && !ReadIndices(tcIndices, corners, corners, m_iFileTCBase, group.tcs, true)))
            return abandon(false, nullptr);
        bool touches = false;
        // Subtracting the base and 1 turns a file index into a slot of this group: with base 100,
        // index 101 is slot 0.
        for (int index : indices)
            touches = touches || m_aVertexStates[unsigned(index - m_iFileVertexBase - 1)] >= 0;
        if (touches) {
            if (m_aFaceList.Add(face) < 0)
                return abandon(false, nullptr);
            ++keptFaces;
            for (int index : indices) {
                int &state = m_aVertexStates[unsigned(index - m_iFileVertexBase - 1)];
                // The top bit makes the state negative, so the test above still sees the vertex as
                // outside; without it each kept face would pull in its neighbours. Being different
                // from -1, it is not numbered twice: number 5 is stored as 0x80000005 and becomes
                // 5 after the scan.
                if (state == -1)
                    state = int(kept++ | 0x80000000u);
            }
        }
        progress.Advance();
    }
    // ReadHeader seeks here for the next group, however few vertices and faces were fetched.
    m_iGroupEnd = s.Tell();

    // Dropped vertices are passed over, since clearing the top bit of -1 would give a large false
    // number.
    for (int &state : m_aVertexStates)
        if (state != -1)
            state &= 0x7FFFFFFF;
    if (!m_aVertexMap.SetItemCount(kept, false))
        return abandon(false, nullptr);
    unsigned found = 0;
    for (unsigned i = 0; i < vertices; ++i) {
        const int state = m_aVertexStates[i];
        if (state == -1)
            continue;
        if (TV_CHECK(unsigned(state) < kept))
            m_aVertexMap[unsigned(state)] = int(i);
        ++found;
    }
    TV_ASSERT(found == kept);
    Log("\t%.2f%% of the vertices (%u) are in the space\n", vertices ? 100.0 * kept / vertices : 0.0, kept);
    Log("\t%.2f%% of the file must be loaded\n", group.faces ? 100.0 * keptFaces / unsigned(group.faces) : 0.0);

    // A count and the corners, 4 bytes each, doubled when texture indices follow: 16 or 32 bytes
    // for a triangle, 20 or 40 for four corners.
    m_iFaceRecordSize = (4 + 4 * corners) * (group.tcs ? 2 : 1);
    m_iCurrentFace = -1;
    m_iLoadedVertices = 0;
    m_iLoadedFaces = 0;
    faceCount = int(keptFaces);
    vertexCount = int(kept);
    progress.End();
    return s.Seek(m_iVertexBlock) || Fail("positions");
}

bool LevelFileBin::ReadVertex(float *xyz)
{
    if (!IsOpen() || HasError())
        return false;
    Stream &s = *m_pStream;
    if (m_pSpace) {
        // Running past the last kept vertex returns false without marking the stream.
        if (m_iLoadedVertices >= m_aVertexMap.GetItemCount())
            return false;
        // Vertices come in the order of their output numbers, which can jump about in the file,
        // hence the seek for each.
        const unsigned index = unsigned(m_aVertexMap[m_iLoadedVertices++]);
        if (!s.Seek(m_iVertexBlock + uint64_t(index) * 12))
            return Fail("positions");
    }
    return s.Read(xyz, 12) == 12;
}

bool LevelFileBin::ReadTexCoord(float *uv)
{
    // A filtered read delivers no texture coordinates.
    if (!IsOpen() || HasError() || m_pSpace)
        return false;
    return m_pStream->Read(uv, 8) == 8;
}

bool LevelFileBin::ReadFace(General::Store<int> &indices, General::Store<int> *tcIndices)
{
    if (!IsOpen() || HasError())
        return false;
    const Group &g = m_cGroup;
    if (!m_pSpace) {
        // Without a list from the caller the texture indices go to a scratch one, as they must be
        // read to reach the next face.
        General::Store<int> &tcs = tcIndices ? *tcIndices : m_aScratchTCs;
        const unsigned minCorners = g.type == 0 ? 3 : 4, maxCorners = g.type == 0 ? UINT_MAX : 4;
        if (!ReadIndices(indices, minCorners, maxCorners, m_iFileVertexBase, g.vertices, false))
            return false;
        // A face needs as many texture indices as corners.
        if (g.tcs)
            return ReadIndices(tcs, indices.GetItemCount(), indices.GetItemCount(), m_iFileTCBase, g.tcs, true);
        tcs.SetItemCount(0, false);
        return true;
    }

    if (m_iLoadedFaces >= m_aFaceList.GetItemCount())
        return false;
    const int face = m_aFaceList[m_iLoadedFaces];
    // Records of a filtered group have one size, so the face is found by its number.
    const uint64_t position = m_iFaceBlock + uint64_t(face) * m_iFaceRecordSize;
    // The first face after the vertices needs the seek; faces that follow each other in the file
    // do not.
    if (m_pStream->Tell() != position && !m_pStream->Seek(position))
        return Fail("faces");
    const unsigned corners = g.type == 0 ? 3 : 4;
    // The group's texture coordinates are not delivered, so neither are its texture indices;
    // they are read all the same to keep the file in step.
    if (!ReadIndices(indices, corners, corners, m_iFileVertexBase, g.vertices, false) ||
        (g.tcs && !ReadIndices(m_aScratchTCs, corners, corners, m_iFileTCBase, g.tcs, true)))
        return false;
    if (tcIndices)
        tcIndices->SetItemCount(0, false);
    m_iCurrentFace = face;
    ++m_iLoadedFaces;
    for (int &index : indices) {
        // The scan numbered every corner of a kept face, so a negative state means the face
        // differs from what was scanned.
        const int state = m_aVertexStates[unsigned(index - m_iFileVertexBase - 1)];
        if (!TV_CHECK(state >= 0))
            return Fail("face outside the filtered part");
        // Output indices start at 1 and run on across groups like those of the file: with 40
        // vertices delivered before, state 2 becomes 43. An unfiltered read needs no such step, as
        // its two bases grow alike.
        index = int(m_iOutVertexBase + state + 1);
    }
    return true;
}
