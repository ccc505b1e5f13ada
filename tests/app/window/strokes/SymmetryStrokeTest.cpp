// A stroke with the tangent mirror on a level made after the topological axis was set:
// the mirrored side gets the mirror image of the stroke, and nothing more.
#include "WindowFixture.h"

#include "interaction/Interface.h"
#include "mesh/object/Object.h"
#include "mesh/subdivision/LevelFaceBits.h"
#include "scene/Brush.h"
#include "scene/Scene.h"
#include "viewport/view/SceneView.h"

#include <QTest>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <tuple>

using General::Vector;

namespace {

class SymmetryStrokeTest : public apptest::MainWindowTest {
protected:
    Interface &Controller() { return *m_window->GetInterface(); }
    void Key(Qt::Key key, Qt::KeyboardModifiers modifiers)
    {
        QTest::keyClick(m_window.get(), key, modifiers);
        Settle();
    }
    // Selects two faces of `level` that share an edge on the plane through the origin across
    // `axis` (0 x, 1 y, 2 z), and no other, as a rectangle over them leaves them; false when
    // none do.
    static bool SelectTwoFacesBesideThePlane(SubdivLevel &level, int axis)
    {
        const unsigned n = level.Corners();
        const auto across = [axis](const Vector &p) { return axis == 0 ? p.x : axis == 1 ? p.y : p.z; };
        for (unsigned f = 0; f < level.m_iFaceCount; ++f)
            for (unsigned g = f + 1; g < level.m_iFaceCount; ++g) {
                int shared = 0;
                for (unsigned a = 0; a < n; ++a)
                    for (unsigned b = 0; b < n; ++b)
                        if (level.FaceVertexIndex(f, a) == level.FaceVertexIndex(g, b))
                            shared += std::fabs(across(level.CornerPosition(f, a))) < 1e-4f;
                if (shared != 2)
                    continue;
                level.WithFaces([&](auto &records) {
                    for (unsigned face = 0; face < level.m_iFaceCount; ++face)
                        LevelBits::SetSelected(records[face], face == f || face == g);
                });
                level.m_iSelectedFaces = 2;
                return true;
            }
        return false;
    }
    // The selected pair made the topological axis, as Ctrl+V does, and the selection cleared.
    void SetAxis(Object &object, int axis)
    {
        ASSERT_TRUE(SelectTwoFacesBesideThePlane(object, axis));
        Key(Qt::Key_V, Qt::ControlModifier);
        ASSERT_EQ(m_window->GetStatusMessage(), QStringLiteral("Symmetry initialized."));
        Key(Qt::Key_D, Qt::ControlModifier);
    }
};

// The vertex at each place, found by its position rounded to a grid finer than the mesh.
class PlaceIndex {
public:
    explicit PlaceIndex(const std::vector<Vector> &places)
    {
        for (unsigned v = 0; v < places.size(); ++v)
            m_index[Key(places[v])] = v;
    }
    int Find(const Vector &p) const
    {
        const auto found = m_index.find(Key(p));
        return found == m_index.end() ? -1 : int(found->second);
    }

private:
    static std::tuple<long, long, long> Key(const Vector &p)
    {
        return {std::lround(p.x * 1e3f), std::lround(p.y * 1e3f), std::lround(p.z * 1e3f)};
    }
    std::map<std::tuple<long, long, long>, unsigned> m_index;
};

}  // namespace

// Create > Mesh > Sphere; the two faces beside its middle line selected and Ctrl+V at level
// 0; then Ctrl+D, Ctrl+A, Shift+D twice, Ctrl+D and Alt+T; one default Soft stroke left of
// the middle on level 2. The same stroke with the mirror off is the measure: with the
// tangent mirror the left side moves exactly as alone, and every move has a partner at the
// mirror place moved by the mirror image, so twice as many vertices move, no farther. The
// pairs also follow an axis set again after a stroke had mirrored through an earlier one.
TEST_F(SymmetryStrokeTest, ATangentStrokeOnALaterLevelGivesTheMirrorImageOfTheStrokeAlone)
{
    REQUIRE_WINDOW_GL();
    Build();
    const struct {
        const char *name;
        bool earlierAxis;  // first set across z = 0 and stroked through, then set again
    } cases[] = {{"levels made after the axis", false}, {"the axis set again", true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Scene &scene = *m_window->GetScene();
        scene.Clear(true);
        RunMenu({QStringLiteral("Create"), QStringLiteral("Mesh"), QStringLiteral("Sphere")});
        Settle();
        ASSERT_EQ(scene.GetObjectCount(), 1);
        Object &object = *scene.m_pObjects;
        SetAxis(object, c.earlierAxis ? 2 : 0);
        Key(Qt::Key_A, Qt::ControlModifier);
        Key(Qt::Key_D, Qt::ShiftModifier);
        Key(Qt::Key_D, Qt::ShiftModifier);
        Key(Qt::Key_D, Qt::ControlModifier);
        ASSERT_EQ(object.LevelCount(), 3);
        Mesh &level = *object.m_pActiveLevel;
        ASSERT_EQ(&level, object.GetLevel(2));
        Controller().ApplyTrayItem(Brush::Find(QStringLiteral("Soft")), true);
        Interface::Redraw();
        Settle();

        // A short stroke left of the middle whose brush stays clear of the mirror plane.
        const float size = Controller().m_pCurrentTool->GetSize();
        const QPoint middle = m_window->GetView()->rect().center();
        QPoint start, end;
        bool found = false;
        for (int x = middle.x() - 40; x > 40 && !found; x -= 4) {
            start = QPoint(x, middle.y());
            end = start - QPoint(16, 0);
            Vector a(0, 0, 0), b(0, 0, 0);
            found = HitAt(start, &level, a) && HitAt(end, &level, b) && a.x < -2.0f * size && b.x < -2.0f * size;
        }
        ASSERT_TRUE(found) << "no stroke left of the middle";

        const std::vector<Vector> before = apptest::Positions(level);
        if (c.earlierAxis) {
            Key(Qt::Key_T, Qt::AltModifier);
            Stroke(start, end);
            Key(Qt::Key_Z, Qt::ControlModifier);
            ASSERT_EQ(apptest::Positions(level), before);
            ASSERT_TRUE(object.ChangeLevel(0, false));
            SetAxis(object, 0);
            ASSERT_TRUE(object.ChangeLevel(2, false));
            ASSERT_EQ(object.m_pActiveLevel, &level);
        }
        const auto moves = [&] {
            std::map<unsigned, Vector> moved;
            for (unsigned v = 0; v < level.m_iVertexCount; ++v)
                if (!(level.m_pVertices[v].m_vPosition == before[v]))
                    moved[v] = level.m_pVertices[v].m_vPosition - before[v];
            return moved;
        };
        const auto largest = [](const std::map<unsigned, Vector> &moved) {
            float most = 0.0f;
            for (const auto &[v, d] : moved)
                most = std::max(most, d.Length());
            return most;
        };
        Key(Qt::Key_O, Qt::AltModifier);
        Stroke(start, end);
        const std::map<unsigned, Vector> alone = moves();
        ASSERT_FALSE(alone.empty());
        Key(Qt::Key_Z, Qt::ControlModifier);
        ASSERT_EQ(apptest::Positions(level), before);

        Key(Qt::Key_T, Qt::AltModifier);
        Stroke(start, end);
        const std::map<unsigned, Vector> mirrored = moves();
        Key(Qt::Key_O, Qt::AltModifier);

        const PlaceIndex places(before);
        const float tolerance = largest(alone) * 0.02f + 1e-5f;
        int partners = 0, unlike = 0;
        for (const auto &[v, d] : mirrored) {
            const int mirror = places.Find(Vector(-before[v].x, before[v].y, before[v].z));
            ASSERT_GE(mirror, 0) << v;
            const auto partner = mirrored.find(unsigned(mirror));
            if (partner == mirrored.end())
                continue;
            ++partners;
            unlike += (partner->second - Vector(-d.x, d.y, d.z)).Length() > tolerance;
        }
        EXPECT_EQ(partners, int(mirrored.size()));
        EXPECT_EQ(unlike, 0) << "moves unlike their partner's mirror image";
        EXPECT_EQ(mirrored.size(), alone.size() * 2);
        for (const auto &[v, d] : alone) {
            const auto same = mirrored.find(v);
            ASSERT_NE(same, mirrored.end()) << v;
            EXPECT_LE((same->second - d).Length(), tolerance) << v;
        }
        EXPECT_LE(largest(mirrored), largest(alone) * 1.02f);
        std::printf("%s: stroke alone %zu vertices, largest %.4f; tangent %zu vertices, %d with a partner, "
                    "largest %.4f\n",
                    c.name, alone.size(), double(largest(alone)), mirrored.size(), partners,
                    double(largest(mirrored)));
    }
}
