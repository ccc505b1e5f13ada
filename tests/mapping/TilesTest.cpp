/*
 * Checks how Info derives a tile range from the texture coordinates of a low mesh and how it names
 * the map of each tile. CheckLowResMesh reads the mesh set in m_aLowMesh, then either fills the
 * start and end fields and widens m_aURange or throws a General::Error. CheckError turns that
 * outcome into a string the tables can compare. The naming test then sets the range and tile
 * fields by hand, because GetMapIdentifier and GetMapFileName work from that state.
 */
#include "mapping/Info.h"
#include "MappingFixtures.h"

#include <gtest/gtest.h>

#include <limits>

using fixtures::UVQuad;
using MapExtraction::Info;

namespace {

// Gives the message of the refusal, or a null string when the mesh is accepted, so a test can
// compare both outcomes the same way. The code check does not stop the test, so the message is
// still returned if the code differs.
QString CheckError(Info &info)
{
    try {
        info.CheckLowResMesh();
    } catch (const General::Error &error) {
        EXPECT_EQ(error.GetCode(), 1);
        return error.GetMessage();
    }
    return QString();
}

}  // namespace

TEST(MapTiles, TheTileRangeFollowsTheTextureCoordinates)
{
    struct Case {
        const char *name;
        std::vector<UVQuad> rects;
        int uStart, uEnd, vStart, vEnd;
    };
    // Starts round down and ends round up: u from 0.2 to 2.7 gives 0 to 3, and -0.5 to 0.5 gives
    // -1 to 1. A start above zero is pulled back to zero, so 1.2 to 1.8 gives 0 to 2, not 1 to 2.
    const Case cases[] = {
        {"unit square", {{0, 0, 1, 1}}, 0, 1, 0, 1},
        {"three columns", {{0.2f, 0.1f, 2.7f, 0.9f}}, 0, 3, 0, 1},
        {"left of zero", {{-0.5f, 0, 0.5f, 1}}, -1, 1, 0, 1},
        {"start never above zero", {{1.2f, 0, 1.8f, 1}}, 0, 2, 0, 1},
        {"two rows", {{0, 0, 1, 1}, {0, 1, 1, 2}}, 0, 1, 0, 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto low = fixtures::LevelWithUVs(c.rects);
        Info info;
        info.m_aLowMesh.SetValue(low.get());
        EXPECT_EQ(CheckError(info), QString());
        EXPECT_EQ(info.m_iUStart, c.uStart);
        EXPECT_EQ(info.m_iUEnd, c.uEnd);
        EXPECT_EQ(info.m_iVStart, c.vStart);
        EXPECT_EQ(info.m_iVEnd, c.vEnd);
        // Tiles per row grow to the columns in use, never shrink.
        EXPECT_EQ(info.m_aURange.GetValue(), std::max(1, c.uEnd - c.uStart));
    }
    // A row length of 10 already covers the single column in use, so the check must leave it
    // alone.
    auto low = fixtures::LevelWithUVs({{0, 0, 1, 1}});
    Info info;
    info.m_aLowMesh.SetValue(low.get());
    info.m_aURange.SetValue(10);
    info.CheckLowResMesh();
    EXPECT_EQ(info.m_aURange.GetValue(), 10);
}

TEST(MapTiles, UnusableLowMeshesAreRefusedWithTheirReason)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char *name;
        std::vector<UVQuad> rects;
        enum { kAsMade, kNoCoordinates, kIndex } change;
        int32_t index;  // given to corner 1 of face 0 with kIndex
        const char *message;
    };
    // A rectangle without width or height has no area to bake into, and 3e9 is beyond what a
    // 32-bit tile number can hold. One quad has coordinates 0 to 3, so 4 is the first index past
    // the end.
    const Case cases[] = {
        {"constant u", {{0.5f, 0, 0.5f, 1}}, Case::kAsMade, 0, "Texture coordinates are invalid"},
        {"constant v", {{0, 0.3f, 1, 0.3f}}, Case::kAsMade, 0, "Texture coordinates are invalid"},
        {"not a number", {{0, 0, nan, 1}}, Case::kAsMade, 0, "Texture coordinates are invalid"},
        {"far out", {{0, 0, 3e9f, 1}}, Case::kAsMade, 0, "Texture coordinates are invalid"},
        {"no coordinates", {{0, 0, 1, 1}}, Case::kNoCoordinates, 0,
         "The low mesh has no texture coordinates: the maps follow them, so give the low mesh texture coordinates "
         "before baking. Tevrin makes none for an imported mesh: File > Import UV takes them from a copy of the mesh "
         "that has them"},
        {"index past the end", {{0, 0, 1, 1}}, Case::kIndex, 4, "Invalid texture coordinates on lowresh mesh"},
        {"negative index", {{0, 0, 1, 1}}, Case::kIndex, -1, "Invalid texture coordinates on lowresh mesh"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto low = fixtures::LevelWithUVs(c.rects);
        // The face indices stay as they were; the count alone must bring the refusal.
        if (c.change == Case::kNoCoordinates)
            low->m_iTCCount = 0;
        else if (c.change == Case::kIndex)
            low->m_pQuads[0].m_iTCI[1] = c.index;
        Info info;
        info.m_aLowMesh.SetValue(low.get());
        EXPECT_EQ(CheckError(info), QString::fromLatin1(c.message));
    }
    // No low mesh is set here, which has to end in a message as well.
    Info info;
    EXPECT_EQ(CheckError(info), QStringLiteral("Lowres mesh is not specified"));
}

TEST(MapTiles, MasksNameEachTile)
{
    auto low = fixtures::LevelWithUVs({{0, 0, 1, 1}});
    Info info;
    info.m_aLowMesh.SetValue(low.get());
    info.m_aUStart.SetValue(1001);
    info.CheckLowResMesh();
    EXPECT_EQ(info.GetMapIdentifier(), 1001);
    EXPECT_EQ(info.GetMapFileName(QStringLiteral("normal_dim%u_%i"), false), QStringLiteral("normal_dim1_1001"));

    // Identifiers count along rows of URange tiles from the first tile.
    info.m_iUStart = -1;
    info.m_iUEnd = 2;
    // Set by hand from here on; another CheckLowResMesh would replace the range with that of the
    // unit square.
    info.m_iVStart = 0;
    info.m_iVEnd = 2;
    info.m_aURange.SetValue(3);
    info.m_aUStart.SetValue(1);
    // Column 0 is one step from the start at -1, and row 1 adds a full row of 3, so the identifier
    // is 1 + 1 + 3 = 5.
    info.m_iTileU = 0;
    info.m_iTileV = 1;
    info.m_fDisplacementMin = -2.0f;
    info.m_fDisplacementMax = 0.125f;
    struct Case {
        const char *mask;
        bool withRange;
        const char *name;
    };
    // %x and %y give the tile itself, %u and %v the columns and rows of the range, and %i the
    // identifier padded to four digits. %g and %f give the displacement limits, or nothing when
    // the range is not asked for.
    const Case cases[] = {
        {"plain", false, "plain"},
        {"map_%x_%y_%i", false, "map_0_1_0005"},
        {"%u x %v", false, "3 x 2"},
        {"disp%g_%f", false, "disp_"},
        {"disp%g_%f", true, "disp-2_0.125"},
        {"%i%i", true, "00050005"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(info.GetMapFileName(QString::fromLatin1(c.mask), c.withRange), QString::fromLatin1(c.name)) << c.mask;
    // Four digits are a minimum: 12340 + 4 keeps all five.
    info.m_aUStart.SetValue(12340);
    EXPECT_EQ(info.GetMapFileName(QStringLiteral("%i"), false), QStringLiteral("12344"));
    info.m_aUStart.SetValue(3);
    info.m_iTileV = 0;
    // Three columns from the start in the first row: 3 + 3 + 0 = 6.
    info.m_iTileU = 2;
    EXPECT_EQ(info.GetMapFileName(QStringLiteral("%i"), false), QStringLiteral("0006"));
}
