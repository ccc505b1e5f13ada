// Levels exported as groups of level files, read back through the level-file reader.
#include "mesh/subdivision/LevelFaceBits.h"
#include "mesh/levels/LevelSwapFiles.h"
#include "mesh/levels/SubdivLevel.h"
#include "scene/LevelFileBin.h"
#include "scene/LevelFileText.h"
#include "support/MeshFixtures.h"
#include "support/RecordingShell.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <QDir>

#include <array>
#include <map>
#include <memory>
#include <set>
#include <vector>

namespace {

using fixtures::Vector;

// A level whose object name the test gives.
class NamedLevel : public SubdivLevel {
public:
    // Takes UTF-8, so a test can give letters outside ASCII as escaped bytes.
    void Name(const char *name) { m_sName = QString::fromUtf8(name); }
};

// A full level of all-active faces with one texture coordinate per vertex.
template <class M>
std::unique_ptr<SubdivLevel> Level(std::unique_ptr<M> mesh, const char *name)
{
    mesh->Name(name);
    mesh->m_iTotalFaceCount = mesh->m_iFaceCount;
    mesh->m_iTotalVertexCount = mesh->m_iVertexCount;
    mesh->m_iTCCount = mesh->m_iVertexCount;
    mesh->m_pTCs.SetItemCount(mesh->m_iTCCount, false);
    // Vertex v gets (v / 8, 1 - v / 16), so vertex 3 has (0.375, 0.8125). These fractions are
    // exact in a float, which lets the tests compare with equality, and the first number tells
    // which vertex a coordinate belongs to.
    for (unsigned v = 0; v < mesh->m_iVertexCount; ++v)
        mesh->m_pTCs[v] = TC{float(v) * 0.125f, 1.0f - float(v) * 0.0625f};
    // An export leaves out faces that are not active, so each one is marked here; a test switches
    // off single faces afterwards.
    mesh->WithFaces([](auto &faces) {
        for (auto &face : faces)
            LevelBits::SetActive(face, true);
    });
    return mesh;
}

// One group as it stands in the file. The indices are kept unconverted: they count from 1 and run
// on across groups.
struct Group {
    QString name;
    int level = 0, type = 0;
    std::vector<std::array<float, 3>> positions;
    std::vector<std::array<float, 2>> tcs;
    std::vector<std::vector<int>> faces, tcFaces;
};

// Reads in the order the file is laid out: the header with its counts, then vertices, texture
// coordinates and faces. The checks are EXPECT and not ASSERT because a fatal assertion can only
// be used in a function that returns void.
std::vector<Group> ReadBack(const QString &path)
{
    LevelFileBin file(path, false, 0);
    EXPECT_TRUE(file.IsOpen());
    std::vector<Group> groups;
    Group g;
    int faces = 0, vertices = 0, tcs = 0;
    while (file.ReadObject(g.name, g.level, g.type, faces, vertices, tcs)) {
        g.positions.assign(size_t(vertices), {});
        for (auto &p : g.positions)
            EXPECT_TRUE(file.ReadVertex(p.data()));
        g.tcs.assign(size_t(tcs), {});
        for (auto &t : g.tcs)
            EXPECT_TRUE(file.ReadTexCoord(t.data()));
        g.faces.clear();
        g.tcFaces.clear();
        for (int f = 0; f < faces; ++f) {
            General::Store<int> indices("test"), tcIndices("test");
            EXPECT_TRUE(file.ReadFace(indices, &tcIndices));
            g.faces.emplace_back(indices.begin(), indices.end());
            g.tcFaces.emplace_back(tcIndices.begin(), tcIndices.end());
        }
        groups.push_back(g);
    }
    // ReadObject returns false both at the end and on a failure, so this tells a complete file
    // from a broken one.
    EXPECT_FALSE(file.HasError());
    return groups;
}

// Gives each test a folder of its own, shared by its output files and the export's temporary
// streams. TearDown looks for names starting with tmp, so a test must not name its own output that
// way.
class LevelExport : public testing::Test {
protected:
    void SetUp() override { Recorder().tempFolder = m_dir.Path(); }
    // Nothing of the export's temporary streams is left behind.
    void TearDown() override
    {
        const QStringList left = QDir(m_dir.Path()).entryList({"tmp*"}, QDir::Files);
        EXPECT_TRUE(left.isEmpty()) << left.join(' ').toStdString();
    }
    TempDir m_dir;
};

TEST_F(LevelExport, GroupsContinueIndicesScalePositionsAndNotTextureCoordinates)
{
    auto sheet = Level(fixtures::MakeQuads<NamedLevel>({Vector(1, 2, 3), Vector(2, 2, 3), Vector(2, 3, 3),
                                                         Vector(1, 3, 3), Vector(3, 2, 3), Vector(3, 3, 3),
                                                         Vector(9, 9, 9)},
                                                        {{0, 1, 2, 3}, {1, 4, 5, 2}, {4, 6, 5, 5}}),
                       "sheet");
    // The third face is outside the worked region: neither written nor counted, nor is vertex 6.
    LevelBits::SetActive(sheet->m_pQuads[2], false);
    auto fan = Level(fixtures::MakeTriangles<NamedLevel>({Vector(0, 0, 0), Vector(1, 0, 0), Vector(1, 1, 0)},
                                                          {{0, 1, 2}}),
                     "fan");
    // A raw copy of all three faces, the inactive one included, to show later that the export did
    // not alter them.
    const QByteArray sheetBefore(reinterpret_cast<const char *>(sheet->m_pQuads.GetBuffer()), 3 * sizeof(Quad));

    const QString path = m_dir.File("levels.bio");
    int32_t vertexOffset = 0, tcOffset = 0;
    {
        LevelFileBin file(path, true, 2);
        ASSERT_TRUE(sheet->ExportLevel(&file, &vertexOffset, &tcOffset, false, true, 10.0f));
        // Six vertices are written because vertex 6 belongs only to the inactive face. Texture
        // coordinates are not thinned out in the same way: all seven go out, so the two offsets
        // drift apart.
        EXPECT_EQ(vertexOffset, 6);
        EXPECT_EQ(tcOffset, 7);
        ASSERT_TRUE(fan->ExportLevel(&file, &vertexOffset, &tcOffset, false, true, 1.0f));
        EXPECT_EQ(vertexOffset, 9);
        EXPECT_EQ(tcOffset, 10);
    }
    EXPECT_EQ(QByteArray(reinterpret_cast<const char *>(sheet->m_pQuads.GetBuffer()), 3 * sizeof(Quad)), sheetBefore);

    const std::vector<Group> groups = ReadBack(path);
    ASSERT_EQ(groups.size(), 2u);
    const Group &a = groups[0], &b = groups[1];
    EXPECT_EQ(a.name, "sheet_0");
    EXPECT_EQ(a.type, 1);
    const std::vector<std::array<float, 3>> scaled = {{10, 20, 30}, {20, 20, 30}, {20, 30, 30},
                                                      {10, 30, 30}, {30, 20, 30}, {30, 30, 30}};
    EXPECT_EQ(a.positions, scaled);
    ASSERT_EQ(a.tcs.size(), 7u);
    EXPECT_EQ(a.tcs[3], (std::array<float, 2>{0.375f, 0.8125f}));
    // Corners are numbered from 1, so the level's face {1, 4, 5, 2} is read back as {2, 5, 6, 3}.
    EXPECT_EQ(a.faces, (std::vector<std::vector<int>>{{1, 2, 3, 4}, {2, 5, 6, 3}}));
    EXPECT_EQ(a.tcFaces, (std::vector<std::vector<int>>{{1, 2, 3, 4}, {2, 5, 6, 3}}));

    EXPECT_EQ(b.name, "fan_0");
    EXPECT_EQ(b.type, 0);
    EXPECT_EQ(b.positions.size(), 3u);
    // The second group's indices start after the first group's vertices and texture coordinates.
    EXPECT_EQ(b.faces, (std::vector<std::vector<int>>{{7, 8, 9}}));
    // The fan's corner 0 is vertex 6 + 1 = 7 but texture coordinate 7 + 1 = 8, so mixing up the
    // two offsets would show here.
    EXPECT_EQ(b.tcFaces, (std::vector<std::vector<int>>{{8, 9, 10}}));
    EXPECT_EQ(Recorder().progressTexts.filter("exporting").size(), 8);
}

TEST_F(LevelExport, ALevelWithoutTextureCoordinatesWritesPlainCorners)
{
    auto cube = Level(fixtures::MakeCube<NamedLevel>(), "cube");
    cube->m_iTCCount = 0;
    cube->m_pTCs.Clear();
    const QString path = m_dir.File("cube.obj");
    // The offsets start as if the file already held four vertices and two texture coordinates. The
    // cube's eight vertices take the first to 12; with no coordinates to write, the second stays
    // at 2.
    int32_t vertexOffset = 4, tcOffset = 2;
    {
        LevelFileText file(path, true);
        ASSERT_TRUE(cube->ExportLevel(&file, &vertexOffset, &tcOffset, false, true, 1.0f));
    }
    EXPECT_EQ(vertexOffset, 12);
    EXPECT_EQ(tcOffset, 2);
    const QByteArray text = TempDir::Read(path);
    EXPECT_FALSE(text.contains("vt "));
    // Vertices are numbered in the order of the level's vertex ids, after the four already in
    // the file: a mesh read back from the group lists them as the level does.
    EXPECT_TRUE(text.contains("\nf 5 7 8 6\nf 9 10 12 11\nf 5 6 10 9\n")) << text.constData();
}

TEST_F(LevelExport, AFailedExportWritesNothingAndKeepsTheOffsets)
{
    auto cube = Level(fixtures::MakeCube<NamedLevel>(), "cube");
    const QString path = m_dir.File("cube.bio");
    LevelFileBin file(path, true, 1);
    ASSERT_FALSE(file.HasError());  // the header reaches the file
    // The header is the baseline: a failed export must leave exactly these bytes.
    const QByteArray header = TempDir::Read(path);
    // No temporary stream can be made in a folder that does not exist.
    Recorder().tempFolder = m_dir.File("missing");
    int32_t vertexOffset = 3, tcOffset = 5;
    EXPECT_FALSE(cube->ExportLevel(&file, &vertexOffset, &tcOffset, false, true, 1.0f));
    // Unchanged offsets let the caller go on with another level as if this one had not been tried.
    EXPECT_EQ(vertexOffset, 3);
    EXPECT_EQ(tcOffset, 5);
    EXPECT_EQ(TempDir::Read(path), header);
    // The recorder is shared beyond this test, so the usable folder is put back.
    Recorder().tempFolder = m_dir.Path();
}

// Everything that says what a level holds, part by part, to tell that an export left it as it was.
std::map<std::string, QByteArray> Snapshot(SubdivLevel &level)
{
    // Keeping the parts apart lets a failed comparison name what changed. Each part is a copy of
    // the bytes, so later changes to the level do not reach it.
    std::map<std::string, QByteArray> parts;
    auto bytes = [](const void *data, size_t size) { return QByteArray(static_cast<const char *>(data), qsizetype(size)); };
    parts["counts"] = QByteArray::number(level.m_iFaceCount) + " " + QByteArray::number(level.m_iVertexCount) + " " +
                      QByteArray::number(level.m_iTCCount) + " " + QByteArray::number(level.m_bFull);
    parts["faces"] = bytes(level.m_pQuads.GetBuffer(), size_t(level.m_iFaceCount) * sizeof(Quad));
    parts["vertices"] = bytes(level.m_pVertices.GetBuffer(), size_t(level.m_iVertexCount) * sizeof(Vertex));
    parts["tcs"] = bytes(level.m_pTCs.GetBuffer(), size_t(level.m_iTCCount) * sizeof(TC));
    // The order of the entries is not part of what a level holds, so both maps are sorted before
    // their bytes are taken. This reorders the level's own maps, which is why the level is not
    // const.
    level.m_aFaceMap.Sort(General::Map::kByFirst);
    level.m_aVertexMap.Sort(General::Map::kByFirst);
    parts["face map"] = bytes(level.m_aFaceMap.GetBuffer(), size_t(level.m_aFaceMap.GetItemCount()) * sizeof(General::IntPair));
    parts["vertex map"] =
        bytes(level.m_aVertexMap.GetBuffer(), size_t(level.m_aVertexMap.GetItemCount()) * sizeof(General::IntPair));
    for (int kind = 0; kind < LevelSwapFiles::kKindCount; ++kind)
        parts[std::string("swap ") + LevelSwapFiles::KindName(LevelSwapFiles::Kind(kind))] =
            TempDir::Read(LevelSwapFiles::Path(level.GetSwapFileName(), LevelSwapFiles::Kind(kind)));
    return parts;
}

// A partial level: every third face lives in the level's swap files.
void RemoveEveryThirdFace(SubdivLevel &level)
{
    // Takes out faces 0, 3, 6 and so on. A failed assertion ends only this helper and not the test
    // that called it.
    General::Store<unsigned int> list("test list");
    for (unsigned f = 0; f < level.m_iFaceCount; f += 3)
        list.Add(f);
    ASSERT_TRUE(level.RemoveFaces(list, false));
    ASSERT_FALSE(level.m_bFull);
}

TEST_F(LevelExport, APartialLevelLargerThanAChunkIsWrittenWholeAndLeftAsItWas)
{
    // 6 × 105² = 66,150 faces: more than one chunk of 65,536.
    auto big = Level(fixtures::MakeGridCube<NamedLevel>(105), "big");
    big->CalculateAdjacency();
    // Finds a level's vertex from a position read back. The keys are doubled because the export
    // below scales by 2; doubling a float is exact, so the lookup needs no tolerance.
    std::map<std::array<float, 3>, unsigned> vertexAt;
    for (unsigned v = 0; v < big->m_iVertexCount; ++v) {
        const Vector &p = big->m_pVertices[v].m_vPosition;
        vertexAt[{p.x * 2, p.y * 2, p.z * 2}] = v;
    }
    // Collected while the level is still full, as a third of the faces leaves it below. The
    // corners keep their order, so a written face must also start at the same corner to match.
    std::set<std::array<unsigned, 4>> faces;
    for (unsigned f = 0; f < big->m_iFaceCount; ++f) {
        std::array<unsigned, 4> q;
        for (unsigned c = 0; c < 4; ++c)
            q[c] = big->FaceVertexIndex(f, c);
        faces.insert(q);
    }
    RemoveEveryThirdFace(*big);
    // Taken after the removal, so it describes the partial level, swap files included, that the
    // export has to leave behind.
    const auto before = Snapshot(*big);
    auto small = Level(fixtures::MakeTriangles<NamedLevel>({Vector(0, 0, 0), Vector(1, 0, 0), Vector(1, 1, 0)},
                                                          {{0, 1, 2}}),
                       "small");

    const QString path = m_dir.File("levels.bio");
    int32_t vertexOffset = 0, tcOffset = 0;
    {
        LevelFileBin file(path, true, 2);
        ASSERT_TRUE(small->ExportLevel(&file, &vertexOffset, &tcOffset, false, true, 1.0f));
        ASSERT_TRUE(big->ExportLevel(&file, &vertexOffset, &tcOffset, false, true, 2.0f)) << Recorder().log.right(3000).toStdString();
    }
    const auto after = Snapshot(*big);
    // The comparison sits inside EXPECT_TRUE, so a mismatch prints the part's name and not its
    // whole contents.
    for (const auto &[part, bytes] : before)
        EXPECT_TRUE(after.at(part) == bytes) << part;
    // A closed surface of quads has two more vertices than faces, here 66,152; the small level's
    // three bring the offset to 66,155.
    EXPECT_EQ(vertexOffset, int32_t(3 + 6 * 105 * 105 + 2));

    const std::vector<Group> groups = ReadBack(path);
    ASSERT_EQ(groups.size(), 2u);
    const Group &g = groups[1];
    EXPECT_EQ(g.name, "big_0");
    ASSERT_EQ(g.faces.size(), size_t(6 * 105 * 105));
    ASSERT_EQ(g.positions.size(), size_t(6 * 105 * 105 + 2));
    // Each written face is a face of the level, each once, its corners numbered after the
    // first group's three vertices and its texture coordinates unscaled.
    std::set<std::array<unsigned, 4>> written;
    for (size_t f = 0; f < g.faces.size(); ++f) {
        ASSERT_EQ(g.faces[f].size(), 4u);
        std::array<unsigned, 4> q;
        for (unsigned c = 0; c < 4; ++c) {
            // Takes off the first group's three vertices and the 1 that numbering starts from, so
            // file index 4 becomes 0.
            const int index = g.faces[f][c] - 3 - 1;
            ASSERT_GE(index, 0);
            ASSERT_LT(size_t(index), g.positions.size());
            const auto at = vertexAt.find(g.positions[size_t(index)]);
            ASSERT_NE(at, vertexAt.end());
            q[c] = at->second;
            const int tc = g.tcFaces[f][c] - 3 - 1;
            ASSERT_GE(tc, 0);
            ASSERT_LT(size_t(tc), g.tcs.size());
            // The first number is an eighth of the vertex id, so this shows both that the
            // coordinate belongs to the same vertex as the corner and that the position scale of 2
            // was not applied to it.
            EXPECT_EQ(g.tcs[size_t(tc)][0], float(q[c]) * 0.125f);
        }
        ASSERT_TRUE(faces.count(q)) << f;
        written.insert(q);
    }
    // As many faces were read as the level has, so an equal number of distinct ones means that
    // none is missing and none was written twice.
    EXPECT_EQ(written.size(), faces.size());
}

TEST_F(LevelExport, APartialLevelWhoseFacesCannotBeBroughtInWritesNothing)
{
    auto level = Level(fixtures::MakeGridCube<NamedLevel>(4), "partial");
    level->CalculateAdjacency();
    // The faces go out before the polygon count is set, because with that count in place this
    // removal would be refused too.
    RemoveEveryThirdFace(*level);
    // A level of polygons refuses to give up its faces, so no chunk can be walked.
    level->m_iPolygonCount = 5;
    // Includes the changed polygon level's counts, faces, maps and swap files, so a failed attempt
    // to bring faces in must not leave a half-restored level.
    const auto before = Snapshot(*level);
    const QString path = m_dir.File("partial.bio");
    {
        LevelFileBin file(path, true, 1);
        ASSERT_FALSE(file.HasError());  // the header reaches the file
        const QByteArray header = TempDir::Read(path);
        int32_t vertexOffset = 7, tcOffset = 9;
        EXPECT_FALSE(level->ExportLevel(&file, &vertexOffset, &tcOffset, false, true, 1.0f));
        EXPECT_EQ(vertexOffset, 7);
        EXPECT_EQ(tcOffset, 9);
        EXPECT_EQ(TempDir::Read(path), header);
    }
    const auto after = Snapshot(*level);
    for (const auto &[part, bytes] : before)
        EXPECT_TRUE(after.at(part) == bytes) << part;
}

}  // namespace

TEST_F(LevelExport, GroupNamesAreUtf8InBothForms)
{
    // Two letters of two bytes and one of three, so a conversion through a single-byte encoding
    // would not give the name back.
    const char *name = "Kopf \xc3\xa4\xc3\x9f \xe9\xa0\xad";  // letters outside Latin-1 too
    auto cube = Level(fixtures::MakeCube<NamedLevel>(), name);
    const QString bin = m_dir.File("named.bio"), obj = m_dir.File("named.obj");
    int32_t vertexOffset = 0, tcOffset = 0;
    {
        LevelFileBin file(bin, true, 1);
        ASSERT_TRUE(cube->ExportLevel(&file, &vertexOffset, &tcOffset, false, false, 1.0f));
    }
    {
        LevelFileText file(obj, true);
        // The offsets run on from the binary export, so the indices in this file begin at 9; only
        // the names are compared here.
        ASSERT_TRUE(cube->ExportLevel(&file, &vertexOffset, &tcOffset, false, false, 1.0f));
    }
    const std::vector<Group> groups = ReadBack(bin);
    ASSERT_EQ(groups.size(), 1u);
    EXPECT_EQ(groups[0].name, QString::fromUtf8(name) + "_0");
    // The text form has no header: the group line is the very first thing in the file.
    EXPECT_TRUE(TempDir::Read(obj).startsWith(QByteArray("g ") + name + "_0\n"));
}

TEST(LevelFileBinNames, ALongNameIsCutBetweenCharacters)
{
    TempDir dir;
    const QString path = dir.File("long.bio");
    // Two letters and 127 two-byte ones: the 255-byte cut would fall inside the last one.
    QByteArray name = "xx";
    for (int i = 0; i < 127; ++i)
        name += "\xc3\xa4";
    {
        LevelFileBin file(path, true, 1);
        // All three counts are zero, so the group consists of its header alone and nothing has to
        // follow it.
        file.BeginGroup(name.constData(), 3, 1, 0, 0, 0);
    }
    LevelFileBin file(path, false, 0);
    QString read;
    int level = 0, type = 0, faces = 0, vertices = 0, tcs = 0;
    ASSERT_TRUE(file.ReadObject(read, level, type, faces, vertices, tcs));
    // The name has 2 + 127 × 2 = 256 bytes. A cut at 255 would keep half of the last letter, so
    // the whole letter has to go, leaving 2 + 126 × 2 = 254 bytes.
    EXPECT_EQ(read, "xx" + QString(126, QChar(0xE4)));
    EXPECT_FALSE(read.contains(QChar::ReplacementCharacter));
}

namespace {
// A level file whose export loses its temporary streams right after the group header went
// out, as a failing disk would: the rest of the group cannot be read back.
template <class File>
class TornFile : public File {
public:
    using File::File;
    void BeginGroup(const char *name, int level, int type, int faceCount, int vertexCount, int tcCount) override
    {
        // The header is written before the streams are emptied, so the export has already changed
        // the file when it fails and has something to take back.
        File::BeginGroup(name, level, type, faceCount, vertexCount, tcCount);
        if (!tear)
            return;
        const QDir temp(Recorder().tempFolder);
        // The files are cut to zero length and not removed, so the loss shows when the export
        // reads its data back.
        for (const QString &entry : temp.entryList({"tmp*"}, QDir::Files))
            QFile::resize(temp.filePath(entry), 0);
    }
    // Off at first, so that a complete group can be written before the one that fails.
    bool tear = false;
};

// Exports the same cube three times into one open file: whole, torn, then whole again. The caller
// closes the file afterwards and checks that exactly two groups are in it.
template <class File>
void ExpectTheGroupTakenBack(const QString &path, File &file)
{
    auto cube = Level(fixtures::MakeCube<NamedLevel>(), "cube");
    int32_t vertexOffset = 0, tcOffset = 0;
    ASSERT_TRUE(cube->ExportLevel(&file, &vertexOffset, &tcOffset, false, true, 1.0f));
    // Flushes every open C output stream, since the file is still open and bytes held in a buffer
    // would be missing from what is read from disk.
    std::fflush(nullptr);
    const QByteArray first = TempDir::Read(path);
    file.tear = true;
    EXPECT_FALSE(cube->ExportLevel(&file, &vertexOffset, &tcOffset, false, true, 1.0f));
    // Still the first export's eight vertices and eight texture coordinates; the torn group must
    // not advance them, or the next group would point past its own data.
    EXPECT_EQ(vertexOffset, 8);
    EXPECT_EQ(tcOffset, 8);
    std::fflush(nullptr);
    EXPECT_EQ(TempDir::Read(path), first);
    // The file goes on from where the first group ended.
    file.tear = false;
    ASSERT_TRUE(cube->ExportLevel(&file, &vertexOffset, &tcOffset, false, true, 1.0f));
}
}  // namespace

TEST_F(LevelExport, AGroupWhoseDataCannotBeReadBackIsTakenBack)
{
    {
        const QString path = m_dir.File("torn.bio");
        {
            TornFile<LevelFileBin> file(path, true, 2);
            ExpectTheGroupTakenBack(path, file);
        }
        // ReadBack also expects the reader to end without an error, so remains of the torn group
        // between the two whole ones would be noticed.
        const std::vector<Group> groups = ReadBack(path);
        ASSERT_EQ(groups.size(), 2u);
        // The second group numbers its vertices after the first group's eight.
        for (const std::vector<int> &face : groups[1].faces)
            for (int index : face)
                EXPECT_TRUE(index >= 9 && index <= 16) << index;
    }
    {
        const QString path = m_dir.File("torn.obj");
        {
            TornFile<LevelFileText> file(path, true);
            ExpectTheGroupTakenBack(path, file);
        }
        const QByteArray text = TempDir::Read(path);
        // Two groups of eight vertices give 16 vertex lines; a leftover header or vertex of the
        // torn group would raise one of these counts.
        EXPECT_EQ(text.count("g cube_0\n"), 2);
        EXPECT_EQ(text.count("\nv "), 16);
    }
}
