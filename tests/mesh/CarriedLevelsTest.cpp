// A carry-down kept for the history: swapping what it kept gives every level of the object back
// byte for byte (vertex records, stores, face normals and the marks of what is carried), and
// swapping again gives the carried levels; a carry-down after that carries as the first did.
// A record that names what the object does not have is refused whole.
#include "ObjectFixtures.h"
#include "SubdivisionFixtures.h"
#include "support/TempDir.h"
#include "foundation/Stream.h"
#include "mesh/object/CarriedLevels.h"
#include "mesh/object/LowerLevels.h"
#include "mesh/object/MeshEdits.h"
#include "mesh/object/Object.h"
#include "mesh/subdivision/LevelFaceBits.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QFile>

#include <cstring>
#include <functional>
#include <utility>
#include <vector>

using namespace LevelBits;
using namespace SubdivisionFixtures;

namespace {

// Keeps what the carry-downs hand over, as the history would.
class KeptCarries : public MeshEdits::Quiet {
public:
    bool KeepsCarries() const override { return m_bKeeps; }
    void KeepCarry(Object &, CarriedLevels *carried) override
    {
        ++m_iCalls;
        if (carried)
            m_cKept = std::move(*carried);
        else
            m_bRefused = true;
    }

    bool m_bKeeps = true;
    int m_iCalls = 0;
    bool m_bRefused = false;
    CarriedLevels m_cKept;
};

// Every byte a level holds that a carry-down may change.
struct LevelBytes {
    QByteArray vertices, cc, faces;
    uint32_t propagation = 0, propagated = 0;
    bool operator==(const LevelBytes &) const = default;
};

std::vector<LevelBytes> BytesOf(const Object &object)
{
    std::vector<LevelBytes> levels;
    for (int i = 0; i < object.LevelCount(); ++i) {
        const SubdivLevel &level = *object.GetLevel(i);
        LevelBytes bytes;
        bytes.vertices = QByteArray(reinterpret_cast<const char *>(level.m_pVertices.GetBuffer()),
                                    qsizetype(sizeof(Vertex) * level.m_iVertexCount));
        bytes.cc = QByteArray(reinterpret_cast<const char *>(level.m_aCCPositions.GetBuffer()),
                              qsizetype(sizeof(General::Vector) * level.m_aCCPositions.GetItemCount()));
        for (unsigned f = 0; f < level.m_iFaceCount; ++f) {
            const Quad &quad = level.m_pQuads[f];
            bytes.faces.append(reinterpret_cast<const char *>(quad.m_aNormal), sizeof quad.m_aNormal);
            bytes.faces.append(reinterpret_cast<const char *>(&quad.m_iFreeze), sizeof quad.m_iFreeze);
        }
        bytes.propagation = level.m_iPropagationStamp;
        bytes.propagated = level.m_iPropagatedCount;
        levels.push_back(bytes);
    }
    return levels;
}

// The first level whose bytes differ, or -1.
int FirstDiffering(const std::vector<LevelBytes> &a, const std::vector<LevelBytes> &b)
{
    for (size_t i = 0; i < std::min(a.size(), b.size()); ++i)
        if (!(a[i] == b[i]))
            return int(i);
    return a.size() == b.size() ? -1 : int(std::min(a.size(), b.size()));
}

class CarriedLevelsTest : public testing::Test {
protected:
    void SetUp() override
    {
        MeshEdits::Install(&m_edits);
        m_object = MakeObject(*MakeJitteredCube());
        ASSERT_TRUE(m_object->Subdivide());
        // Level 2 over part of level 1: the faces of two sides of the cube.
        if (OverPart()) {
            SubdivLevel &one = *m_object->GetLevel(1);
            for (unsigned f = 0; f < 8; ++f)
                SetSelected(one.m_pQuads[f], true);
            one.m_iSelectedFaces = 8;
        }
        ASSERT_TRUE(m_object->Subdivide());
        ASSERT_EQ(m_object->LevelCount(), 3);
        ASSERT_EQ(m_object->GetLevel(2)->m_bFull, !OverPart());
    }
    void TearDown() override { MeshEdits::Install(nullptr); }

    // A stroke on level 2: every third vertex pushed out and stamped as sculpted.
    void Stroke(float by)
    {
        SubdivLevel &two = *m_object->GetLevel(2);
        const int32_t stamp = int32_t(two.m_iStamp++);
        for (unsigned v = 0; v < two.m_iVertexCount; v += 3) {
            two.m_pVertices[v].m_vPosition += General::Vector(by, 0.5f * by, 0);
            two.m_pVertices[v].m_iStrokeID = stamp;
        }
        ++two.m_iStamp;
    }
    QString Path() const { return m_dir.File("carried"); }
    virtual bool OverPart() const { return false; }

    fixtures::ModelFixture m_model;
    fixtures::RecordingMeshHost m_host;
    KeptCarries m_edits;
    TempDir m_dir;
    std::unique_ptr<Object> m_object;
};

class CarriedLevelsKinds : public CarriedLevelsTest, public testing::WithParamInterface<bool> {
protected:
    bool OverPart() const override { return GetParam(); }
};

}  // namespace

TEST_P(CarriedLevelsKinds, SwappingTheKeptCarryGivesEveryLevelBackAndThenTheCarriedOnes)
{
    Stroke(0.05f);
    const auto stroked = BytesOf(*m_object);
    ASSERT_TRUE(CarrySculptDown(*m_object));
    ASSERT_EQ(m_edits.m_iCalls, 1);
    ASSERT_FALSE(m_edits.m_bRefused);
    const auto carried = BytesOf(*m_object);
    // The carry-down reached the levels below: both moved under the stroke.
    EXPECT_NE(carried[0].vertices, stroked[0].vertices);
    EXPECT_NE(carried[1].vertices, stroked[1].vertices);

    for (int round = 0; round < 3; ++round) {
        ASSERT_TRUE(m_edits.m_cKept.Swap(*m_object));
        EXPECT_EQ(FirstDiffering(BytesOf(*m_object), stroked), -1) << "round " << round;
        ASSERT_TRUE(m_edits.m_cKept.Swap(*m_object));
        EXPECT_EQ(FirstDiffering(BytesOf(*m_object), carried), -1) << "round " << round;
    }

    // Given back, the levels carry down again as they did: the marks came back too.
    ASSERT_TRUE(m_edits.m_cKept.Swap(*m_object));
    ASSERT_TRUE(CarrySculptDown(*m_object));
    EXPECT_EQ(FirstDiffering(BytesOf(*m_object), carried), -1);
}

INSTANTIATE_TEST_SUITE_P(Levels, CarriedLevelsKinds, testing::Bool(),
                         [](const testing::TestParamInfo<bool> &info) { return info.param ? "OverPart" : "Whole"; });

TEST_F(CarriedLevelsTest, NothingIsKeptWithoutAHistoryOrWithNothingToCarry)
{
    // Nothing sculpted: nothing carried, nothing handed over.
    ASSERT_TRUE(CarrySculptDown(*m_object));
    EXPECT_EQ(m_edits.m_iCalls, 0);

    m_edits.m_bKeeps = false;
    Stroke(0.05f);
    const auto stroked = BytesOf(*m_object);
    ASSERT_TRUE(CarrySculptDown(*m_object));
    EXPECT_EQ(m_edits.m_iCalls, 0);
    EXPECT_NE(BytesOf(*m_object)[0].vertices, stroked[0].vertices);
}

TEST_F(CarriedLevelsTest, ARecordReadBackSwapsAsTheOneWritten)
{
    Stroke(0.05f);
    const auto stroked = BytesOf(*m_object);
    ASSERT_TRUE(CarrySculptDown(*m_object));
    {
        Stream stream(Path(), true);
        ASSERT_TRUE(m_edits.m_cKept.Write(stream));
    }
    CarriedLevels read;
    {
        Stream stream(Path(), false);
        ASSERT_TRUE(read.Read(stream));
        EXPECT_EQ(stream.BytesLeft(), 0u);
    }
    ASSERT_TRUE(read.Swap(*m_object));
    EXPECT_EQ(FirstDiffering(BytesOf(*m_object), stroked), -1);
}

TEST_F(CarriedLevelsTest, ARecordThatDoesNotFitIsRefusedAndChangesNothing)
{
    Stroke(0.05f);
    ASSERT_TRUE(CarrySculptDown(*m_object));
    {
        Stream stream(Path(), true);
        ASSERT_TRUE(m_edits.m_cKept.Write(stream));
    }
    const QByteArray whole = TempDir::Read(Path());
    ASSERT_GT(whole.size(), 40);

    // Damage in the bytes (after the stream's version): refused when read.
    const std::vector<std::pair<const char *, std::function<QByteArray()>>> damaged = {
        {"cut short", [&] { return whole.left(whole.size() - 3); }},
        {"a level count past the bytes", [&] {
             QByteArray bytes = whole;
             return bytes.replace(4, 4, QByteArray("\xff\xff\xff\x7f", 4));
         }},
        {"a negative level", [&] {
             QByteArray bytes = whole;
             return bytes.replace(8, 4, QByteArray("\xff\xff\xff\xff", 4));
         }},
    };
    for (const auto &[name, make] : damaged) {
        QFile file(Path());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(make());
        file.close();
        CarriedLevels read;
        Stream stream(Path(), false);
        EXPECT_FALSE(read.Read(stream) && !stream.HasError()) << name;
    }

    // A record that names levels the object no longer has: refused by the swap, nothing changed.
    m_object->GetLevel(1)->SetNextLevel(nullptr);
    const auto before = BytesOf(*m_object);
    EXPECT_FALSE(m_edits.m_cKept.Swap(*m_object));
    EXPECT_EQ(FirstDiffering(BytesOf(*m_object), before), -1);
}
