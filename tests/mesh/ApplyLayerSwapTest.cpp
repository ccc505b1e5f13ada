/*
 * Applies a layer to a level that has part of its vertices in a swap file, and checks that held
 * and swapped vertices move together or not at all. The fixture removes faces so that their
 * vertices are written out, then keeps the file's records and the held positions for comparison.
 * Each test calls ApplyLayer and reads the file again.
 */
#include "SubdivisionFixtures.h"
#include "mesh/object/LayerLevel.h"
#include "mesh/levels/LevelSwapFiles.h"
#include "support/RecordingShell.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <QDir>

#include <cstring>

using namespace SubdivisionFixtures;

namespace {

// Matches a vertex record of the swap file byte for byte, since ReadRecords copies straight into
// it; padding or a changed field would shift everything after it.
struct Record {
    Vector position;
    int32_t stamp;
    Vector cc;
};
static_assert(sizeof(Record) == 28);

std::vector<Record> ReadRecords(const QString &path)
{
    const QByteArray bytes = TempDir::Read(path);
    // Rounds down to whole records, so a shorter tail is left out: 100 bytes give 3 records.
    std::vector<Record> records(size_t(bytes.size()) / sizeof(Record));
    std::memcpy(records.data(), bytes.constData(), records.size() * sizeof(Record));
    return records;
}

class ApplyLayerSwapTest : public testing::Test {
protected:
    void SetUp() override
    {
        // Has to come before RemoveFaces, which writes the swap files.
        Recorder().tempFolder = m_dir.Path();
        m_base = MakeJitteredCube();
        AddLevel(*m_base);
        m_level = &AddLevel(*m_base);
        // The children of two parents go to the swap files with their inner vertices.
        General::Store<unsigned int> list("test list");
        // Faces come in fours per parent, so these are all the children of parents 0 and 10.
        for (unsigned f : {0u, 1u, 2u, 3u, 40u, 41u, 42u, 43u})
            list.Add(f);
        ASSERT_TRUE(m_level->RemoveFaces(list, false));
        m_path = LevelSwapFiles::Path(m_level->GetSwapFileName(), LevelSwapFiles::kVertices);
        m_records = ReadRecords(m_path);
        // Without records the loops over them would pass without checking anything.
        ASSERT_FALSE(m_records.empty());
        // A layer moving every vertex of the level, held or swapped, by (0.5, 0, 0.25).
        m_layer = std::make_unique<LayerLevel>(m_level, nullptr, 1.0f);
        // Sized by the global bound rather than the held count, because swapped vertices keep
        // global numbers too. Slot g serves vertex g, so m_aData[g] is its offset.
        ASSERT_TRUE(m_layer->SetVertexCount(m_level->m_iGlobalVertexBound));
        for (unsigned g = 0; g < m_level->m_iGlobalVertexBound; ++g) {
            m_layer->SetVertex(g, int(g), 1.0f);
            m_layer->m_aData[g].m_vOffset = Vector(0.5f, 0, 0.25f);
        }
        // Taken after the removal, so the indices are those of the vertices still held.
        for (unsigned v = 0; v < m_level->m_iVertexCount; ++v)
            m_positions.push_back(m_level->m_pVertices[v].m_vPosition);
    }

    // Members are destroyed in reverse order: the layer goes before the level it points to, and
    // the folder goes last.
    TempDir m_dir;
    std::unique_ptr<SubdivLevel> m_base;
    SubdivLevel *m_level = nullptr;
    std::unique_ptr<LayerLevel> m_layer;
    QString m_path;
    std::vector<Record> m_records;
    std::vector<Vector> m_positions;
};

}  // namespace

TEST_F(ApplyLayerSwapTest, SwappedAndHeldVerticesMoveAndComeBack)
{
    // Carried down since the faces went: a stamp given to the records would differ from theirs.
    m_level->m_iStamp = m_level->m_iPropagationStamp = 9;
    m_level->ApplyLayer(m_layer.get(), 1.0f);
    std::vector<Record> moved = ReadRecords(m_path);
    // The loop indexes both lists by the size of the first.
    ASSERT_EQ(moved.size(), m_records.size());
    for (size_t r = 0; r < moved.size(); ++r) {
        EXPECT_LT((moved[r].position - m_records[r].position - Vector(0.5f, 0, 0.25f)).Length(), 1e-5f) << r;
        EXPECT_EQ(moved[r].stamp, m_records[r].stamp) << "the layer would be carried down";
        EXPECT_EQ(moved[r].cc, m_records[r].cc);
    }
    for (unsigned v = 0; v < m_level->m_iVertexCount; ++v)
        EXPECT_LT((m_level->m_pVertices[v].m_vPosition - m_positions[v] - Vector(0.5f, 0, 0.25f)).Length(), 1e-5f);

    // Weight -1 takes the same offset away; the tolerance allows for rounding in the two
    // additions.
    m_level->ApplyLayer(m_layer.get(), -1.0f);
    moved = ReadRecords(m_path);
    for (size_t r = 0; r < moved.size(); ++r)
        EXPECT_LT((moved[r].position - m_records[r].position).Length(), 1e-5f) << r;
    // The rewrite goes through a copy with this suffix, which must not be left behind.
    EXPECT_FALSE(QFile::exists(m_path + ".new"));
}

TEST_F(ApplyLayerSwapTest, ASwapFileThatCannotBeRewrittenStaysAsItWas)
{
    // The new copy cannot be made where a folder of its name stands.
    ASSERT_TRUE(QDir().mkpath(m_path + ".new"));
    const QByteArray before = TempDir::Read(m_path);
    m_level->ApplyLayer(m_layer.get(), 1.0f);
    EXPECT_EQ(TempDir::Read(m_path), before);
    // Compared exactly: if the file cannot follow, the held vertices must not move either, or the
    // two parts would no longer fit together.
    for (unsigned v = 0; v < m_level->m_iVertexCount; ++v)
        EXPECT_EQ(m_level->m_pVertices[v].m_vPosition, m_positions[v]);
    ASSERT_EQ(Recorder().statusStates.size(), 1u);
    EXPECT_EQ(Recorder().statusStates[0], 2);
    EXPECT_TRUE(Recorder().LogContains("Layer offsets could not be written"));
}
