// What the commands that read "the selected faces" take after a partial subdivision: the
// faces the view shows selected, never the coarser faces the finer ones stand over, which
// keep their selected mark while they are hidden.
#include "LevelCommandsTest.h"

#include "app/dialogs/MapperDlg.h"
#include "gui/common/ModalDialogs.h"
#include "gui/editors/PathSelector.h"
#include "gui/editors/TextSlider.h"
#include "interaction/Interface.h"
#include "mapping/MapBuffer.h"
#include "mesh/levels/SubdivLevel.h"
#include "mesh/object/Object.h"
#include "scene/Brush.h"
#include "scene/Scene.h"
#include "scene/SelectionSet.h"

#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QTest>

#include <cmath>
#include <utility>
#include <vector>

namespace apptest {

namespace {

class NamingModals : public GUI::ModalDialogs {
public:
    bool GetText(QWidget *, const QString &, const QString &, QString &text) override
    {
        text = name;
        return true;
    }
    QString name = QStringLiteral("Shown");
};

void Type(QLineEdit *edit, const QString &text)
{
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClicks(edit, text);
    QTest::keyClick(edit, Qt::Key_Return);
}

class SelectedFacesTest : public LevelCommandsTest {
protected:
    void SetUp() override
    {
        LevelCommandsTest::SetUp();
        UseModals(m_modals);
    }

    // Create > Mesh > Sphere; Ctrl+A, Shift+D; V and a rectangle over its left half,
    // Shift+D; Soft strokes on the finest level; Ctrl+A. Null when a step did not come out.
    Object *SculptedPartialSphere()
    {
        Build();
        RunMenu({QStringLiteral("Create"), QStringLiteral("Mesh"), QStringLiteral("Sphere")});
        if (Scene::GetCurrent()->GetObjectCount() != 1)
            return nullptr;
        Object &sphere = *Scene::GetCurrent()->m_pObjects;
        Key(Qt::Key_A, Qt::ControlModifier);
        Key(Qt::Key_D, Qt::ShiftModifier);
        FindFirstObject();
        Key(Qt::Key_V);
        Rectangle(QPoint(m_grid.left() - 12, m_grid.top() - 12), QPoint(m_middle, m_grid.bottom() + 12));
        Key(Qt::Key_D, Qt::ShiftModifier);
        if (sphere.LevelCount() != 3 || sphere.m_pActiveLevel != sphere.GetLevel(2))
            return nullptr;
        Controller().ApplyTrayItem(Brush::Find(QStringLiteral("Soft")), false);
        const int left = (m_grid.left() + m_middle) / 2;
        for (int row = -2; row <= 2; ++row)
            Stroke(QPoint(left - 30, m_grid.center().y() + 12 * row), QPoint(left + 30, m_grid.center().y() + 12 * row));
        Key(Qt::Key_A, Qt::ControlModifier);
        return &sphere;
    }

    // The baking window set to bake the sphere's level 0 from `high` into `folder`.
    GUI::MapperDlg *BakingWindow(Object &sphere, const QString &high, const QString &folder)
    {
        Controller().RunCommand("Texture bake");
        const QList<GUI::MapperDlg *> dialogs = m_window->findChildren<GUI::MapperDlg *>();
        if (dialogs.isEmpty() || !QDir(m_dir.path()).mkpath(folder))
            return nullptr;
        GUI::MapperDlg &dialog = *dialogs.back();
        dialog.m_pLowMesh->setCurrentIndex(
            dialog.m_pLowMesh->findText(sphere.GetObjectName() + QStringLiteral(" (level: 0)")));
        dialog.m_pHighMesh->setCurrentIndex(dialog.m_pHighMesh->findText(high));
        if (dialog.m_pLowMesh->currentIndex() < 0 || dialog.m_pHighMesh->currentIndex() < 0)
            return nullptr;
        Type(dialog.m_pOutputFolder->GetEdit(), File(folder));
        Type(dialog.m_pNormalMask, QStringLiteral("n"));
        Type(dialog.m_pDisplacementMask, QStringLiteral("d"));
        Type(dialog.m_pWidth, QStringLiteral("128"));
        Type(dialog.m_pHeight, QStringLiteral("128"));
        Type(dialog.m_pRange->GetEdit(), QStringLiteral("0.1"));
        dialog.m_pNormalFormat->setCurrentIndex(0);
        dialog.m_pDisplacementType->setCurrentIndex(1);
        return &dialog;
    }

    NamingModals m_modals;
};

// Each level counts the faces shown selected, through Deselect All, its undo and its redo: the
// coarser faces under finer ones keep their mark uncounted, so "Selected polys" never exceeds
// the faces shown.
TEST_F(SelectedFacesTest, TheCountIsOfShownFacesThroughUndoAndRedo)
{
    REQUIRE_WINDOW_GL();
    Object *sphere = SculptedPartialSphere();
    ASSERT_NE(sphere, nullptr);
    // Per level: (the level's count, the faces shown selected).
    const auto counts = [&] {
        std::vector<std::pair<unsigned, unsigned>> each;
        for (SubdivLevel *level = sphere; level; level = level->m_pNext) {
            unsigned shown = 0;
            for (unsigned f = 0; f < level->m_iFaceCount; ++f)
                shown += level->IsFaceShownSelected(f) ? 1u : 0u;
            each.emplace_back(level->m_iSelectedFaces, shown);
        }
        return each;
    };
    const auto all = counts();
    unsigned selected = 0;
    for (const auto &[counted, shown] : all) {
        EXPECT_EQ(counted, shown);
        selected += shown;
    }
    ASSERT_GT(selected, 0u);
    Key(Qt::Key_D, Qt::ControlModifier);
    Key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(counts(), all) << "after the undo";
    Key(Qt::Key_Z, Qt::ShiftModifier);
    for (const auto &[counted, shown] : counts())
        EXPECT_EQ(counted + shown, 0u) << "after the redo";
}

// Show All on a level subdivided in part: the faces that were shown keep their selection, on
// the coarser level too (a finer level covers some of its faces, which Show All leaves
// covered), and Ctrl+Z hides the faces again with the selection held before, marks and counts.
TEST_F(SelectedFacesTest, ShowAllKeepsTheSelectionAndItsUndoGivesItBack)
{
    REQUIRE_WINDOW_GL();
    Object *sphere = SculptedPartialSphere();
    ASSERT_NE(sphere, nullptr);
    // Per level: the count, then each face's shown and selected marks.
    using Marks = std::vector<std::pair<unsigned, std::vector<std::pair<bool, bool>>>>;
    const auto marks = [&] {
        Marks each;
        for (SubdivLevel *level = sphere; level; level = level->m_pNext) {
            each.emplace_back(level->m_iSelectedFaces, std::vector<std::pair<bool, bool>>());
            for (unsigned f = 0; f < level->m_iFaceCount; ++f)
                each.back().second.emplace_back(level->IsFaceVisible(f), level->IsFaceSelected(f));
        }
        return each;
    };
    Key(Qt::Key_D, Qt::ControlModifier);
    const Marks before = marks();
    Key(Qt::Key_V);
    Rectangle(QPoint(m_grid.right() - m_grid.width() / 5, m_grid.top() - 12),
              QPoint(m_grid.right() + 12, m_grid.bottom() + 12));
    Key(Qt::Key_H);
    Key(Qt::Key_A, Qt::ControlModifier);
    const Marks hidden = marks();
    ASSERT_EQ(hidden.size(), 3u);
    ASSERT_NE(hidden[1].second, before[1].second) << "H hid no face of level 1";
    ASSERT_GT(hidden[1].first, 0u) << "level 1 shows faces beside level 2";

    Key(Qt::Key_U);
    const Marks shown = marks();
    for (size_t l = 0; l < shown.size(); ++l)
        for (size_t f = 0; f < shown[l].second.size(); ++f)
            if (hidden[l].second[f].first)
                EXPECT_EQ(shown[l].second[f].second, hidden[l].second[f].second)
                    << "level " << l << " face " << f << " lost its selection";
    Key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(marks(), hidden) << "after the undo";
    Key(Qt::Key_Z, Qt::ShiftModifier);
    EXPECT_EQ(marks(), shown) << "after the redo";
}

// The set made with every shown face selected holds the surface the view shows, once:
// a bake from it gives the maps of a bake from the object itself.
TEST_F(SelectedFacesTest, ASetOfEveryShownFaceBakesAsTheObjectDoes)
{
    REQUIRE_WINDOW_GL();
    Object *sphere = SculptedPartialSphere();
    ASSERT_NE(sphere, nullptr);
    Controller().RunCommand("Create selection set");
    const SelectionSet *set = Scene::GetCurrent()->m_pSelectionSets;
    ASSERT_NE(set, nullptr);
    unsigned inSet = 0, shown = 0;
    for (const auto &entry : set->m_aEntries)
        inSet += entry->faces.GetItemCount();
    for (SubdivLevel *level = sphere; level; level = level->m_pNext)
        shown += level->m_iFaceCount - level->m_iHiddenFaces;
    EXPECT_EQ(inSet, shown);

    const QString sources[2] = {sphere->GetName(), QStringLiteral("Selection set: Shown")};
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(qPrintable(sources[run]));
        const QString folder = QStringLiteral("bake%1").arg(run);
        GUI::MapperDlg *dialog = BakingWindow(*sphere, sources[run], folder);
        ASSERT_NE(dialog, nullptr);
        Recorder().Clear();
        QTest::mouseClick(dialog->m_pStart, Qt::LeftButton);
        EXPECT_EQ(Recorder().boxes, QStringList{QStringLiteral("Finished: Map extraction finished without errors")})
            << qPrintable(Recorder().boxes.join(QLatin1Char('\n')));
    }
    // The strokes are in the object's bake, and the set's bake gives them.
    MapExtraction::MapBuffer object, fromSet;
    for (auto *map : {&object, &fromSet})
        map->Allocate(128, 128, MapExtraction::MapBuffer::typeFloat, 1);
    ASSERT_TRUE(object.Load(File(QStringLiteral("bake0/d"))));
    ASSERT_TRUE(fromSet.Load(File(QStringLiteral("bake1/d"))));
    float low = 0.0f, high = 0.0f, apart = 0.0f;
    int differ = 0;
    for (unsigned y = 0; y < 128; ++y)
        for (unsigned x = 0; x < 128; ++x) {
            low = std::min(low, object.GetValue(x, y, 0));
            high = std::max(high, object.GetValue(x, y, 0));
            const float gap = std::fabs(object.GetValue(x, y, 0) - fromSet.GetValue(x, y, 0));
            apart = std::max(apart, gap);
            differ += gap > 0.0f;
        }
    EXPECT_GT(high - low, 0.01f) << low << ' ' << high;
    // Where a ray slips between the finer and the coarser faces the object's bake falls
    // back to the levels below, which the set does not hold: a few texels only.
    EXPECT_LT(differ, 128 * 128 / 100) << apart;
}

}  // namespace

}  // namespace apptest
