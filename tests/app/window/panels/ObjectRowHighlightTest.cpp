// The Object List's mesh rows show what is selected: one mesh picked after another, with the
// Objects tool or by its row in any mix, leaves that mesh's row alone highlighted.
#include "LevelCommandsTest.h"
#include "PickedExtent.h"

#include "gui/outliner/OutlinerItem.h"
#include "gui/properties/BrushProperties.h"
#include "gui/outliner/SceneInfoDialog.h"
#include "interaction/Interface.h"
#include "interaction/InteractionServices.h"
#include "mesh/object/Object.h"
#include "scene/Brush.h"
#include "scene/Scene.h"
#include "viewport/view/SceneView.h"

#include <QApplication>
#include <QComboBox>
#include <QTest>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

namespace apptest {
namespace {

class ObjectRowHighlightTest : public LevelCommandsTest {
protected:
    QTreeWidget *ObjectList()
    {
        if (!GUI::SceneInfoDialog::First())
            RunMenu({QStringLiteral("Windows"), QStringLiteral("Object List")});
        QApplication::processEvents();
        return GUI::SceneInfoDialog::First()->GetTree();
    }
    // The names of the mesh rows the list shows highlighted.
    QStringList HighlightedMeshes()
    {
        QApplication::processEvents();
        QStringList names;
        for (QTreeWidgetItem *row : ObjectList()->selectedItems())
            if (static_cast<GUI::OutlinerItem *>(row)->GetType() == QLatin1String("Geometry"))
                names << row->text(0);
        return names;
    }
    // The names of the meshes that hold selected faces.
    static QStringList SelectedMeshes()
    {
        QStringList names;
        for (const Object *object = Scene::GetCurrent()->m_pObjects; object; object = object->m_pNextObject)
            if (object->m_iSelectedFaces)
                names << object->GetObjectName();
        return names;
    }
    void ClickMeshRow(const Object &object)
    {
        QTreeWidget *tree = ObjectList();
        QTreeWidgetItem *row = nullptr;
        for (QTreeWidgetItemIterator it(tree); *it; ++it)
            if (static_cast<GUI::OutlinerItem *>(*it)->GetType() == QLatin1String("Geometry") &&
                (*it)->text(0) == object.GetObjectName())
                row = *it;
        ASSERT_NE(row, nullptr);
        tree->scrollToItem(row);
        const QPoint at = tree->visualItemRect(row).center();
        QTest::mouseMove(tree->viewport(), at);
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, at);
        QApplication::processEvents();
    }
    // Ctrl+D, then a stroke of the Objects tool across the middle of the object's box on the view.
    void StrokeObjects(const Object &object)
    {
        Controller().ApplyTrayItem(Brush::Find(QStringLiteral("Objects")), true);
        // Painting, as a person strokes over a mesh.
        auto *page = PropertiesPage<GUI::BrushProperties>("Brush");
        ASSERT_NE(page, nullptr);
        auto *mode = page->findChild<QComboBox *>(QStringLiteral("SelectionMode"));
        ASSERT_NE(mode, nullptr);
        mode->setCurrentIndex(0);
        emit mode->activated(0);
        const QRect box = PickedExtent(View().rect(), 3, [&](int x, int y) {
            return InteractionHost().Pick(float(x), float(y)).object == &object;
        });
        ASSERT_FALSE(box.isEmpty());
        Key(Qt::Key_D, Qt::ControlModifier);
        Stroke(box.center() - QPoint(box.width() / 8, 0), box.center() + QPoint(box.width() / 8, 0));
        QApplication::processEvents();
    }
};

TEST_F(ObjectRowHighlightTest, TheMeshRowsHighlightFollowsTheMeshPickedLast)
{
    REQUIRE_WINDOW_GL();
    BuildGrids(2);
    ObjectList();
    Object &first = *Scene::GetCurrent()->m_pObjects;
    Object &second = *first.m_pNextObject;
    enum By { kTool, kRow };
    struct Case {
        const char *name;
        By a, b;
    };
    const Case cases[] = {{"tool, then tool", kTool, kTool},
                          {"row, then row", kRow, kRow},
                          {"row, then tool", kRow, kTool},
                          {"tool, then row", kTool, kRow}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        for (Object *object : {&first, &second}) {
            const By by = object == &first ? c.a : c.b;
            if (by == kTool)
                ASSERT_NO_FATAL_FAILURE(StrokeObjects(*object));
            else
                ASSERT_NO_FATAL_FAILURE(ClickMeshRow(*object));
            ASSERT_EQ(SelectedMeshes(), QStringList{object->GetObjectName()});
            EXPECT_EQ(HighlightedMeshes(), QStringList{object->GetObjectName()});
        }
        // Nothing selected: no mesh row stays highlighted.
        Key(Qt::Key_D, Qt::ControlModifier);
        ASSERT_EQ(SelectedMeshes(), QStringList());
        EXPECT_EQ(HighlightedMeshes(), QStringList());
    }
}

}  // namespace
}  // namespace apptest
