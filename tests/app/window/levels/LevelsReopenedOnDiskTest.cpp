// A one-level scene saved (with its levels in memory or on the hard drive) and opened again,
// then partly subdivided: the new level holds each vertex of the whole level once, and is the
// level the same subdivision gives a scene that was never saved.
#include "LevelsOnDiskTest.h"

#include <algorithm>
#include <string>

namespace apptest {

namespace {

// Empty when no level of the object holds one global vertex under two local numbers (its
// faces would part there); else which level and vertex.
std::string VertexHeldTwice(const Object &object)
{
    int index = 0;
    for (const SubdivLevel *level = &object; level; level = level->m_pNext, ++index) {
        std::vector<int> global;
        for (const General::IntPair &pair : level->m_aVertexMap)
            global.push_back(pair.second);
        std::sort(global.begin(), global.end());
        const auto twice = std::adjacent_find(global.begin(), global.end());
        if (twice != global.end())
            return "level " + std::to_string(index) + " holds vertex " + std::to_string(*twice) + " twice";
    }
    return {};
}

struct Before {
    const char *name;
    bool move;      // Mesh > Move Levels Data first
    bool reopen;    // saved and opened again
    bool moveBack;  // the levels back in memory before the subdivision
};

class LevelsReopenedOnDiskTest : public LevelsOnDiskTest, public testing::WithParamInterface<Before> {
public:
    // A fresh grid, the steps before, then a rectangle over most of it and Shift+D. The
    // object's levels, read back into memory.
    Shapes Play(const Before &before)
    {
        m_window.reset();
        BuildGrids(1);
        if (before.move)
            MoveLevelsData();
        if (before.reopen) {
            const QString file = File(QStringLiteral("reopened.tev"));
            Save(file);
            EXPECT_NE(Open(file), nullptr);
            FindFirstObject();
        }
        if (before.moveBack)
            MoveLevelsData();
        Key(Qt::Key_V);
        Rect(-0.1f, -0.1f, 0.9f, 0.9f);
        Key(Qt::Key_D, Qt::ShiftModifier);
        const Object &object = *Scene::GetCurrent()->m_pObjects;
        EXPECT_EQ(object.LevelCount(), 2);
        EXPECT_EQ(VertexHeldTwice(object), "");
        return ShapesInMemory();
    }
};

TEST_P(LevelsReopenedOnDiskTest, APartialSubdivisionHoldsEachVertexOnceAsWithoutTheSave)
{
    REQUIRE_WINDOW_GL();
    const Shapes reopened = Play(GetParam());
    const Shapes plain = Play(Before{"plain", false, false, false});
    ASSERT_EQ(plain.size(), 2u);
    ASSERT_EQ(reopened.size(), 2u);
    EXPECT_EQ(reopened[1].size(), plain[1].size()) << "vertices of level 1";
    EXPECT_LT(Farthest(reopened, plain), 1e-5f) << "the levels lie elsewhere";
}

INSTANTIATE_TEST_SUITE_P(Steps, LevelsReopenedOnDiskTest,
                         testing::Values(Before{"SavedInMemory", false, true, false},
                                         Before{"MovedToTheDrive", true, false, false},
                                         Before{"SavedOnTheDrive", true, true, false},
                                         Before{"SavedOnTheDriveAndMovedBack", true, true, true}),
                         [](const testing::TestParamInfo<Before> &info) { return info.param.name; });

}  // namespace

}  // namespace apptest
