/*
 * Drives the object, material and camera context menus without a user. A test queues row ids in
 * m_files.menuChoices, calls one of the Interface menu functions, and checks both the rows that
 * were offered and the effect on materials, cameras or the scene. The queue is used up in order,
 * one id for each menu opened, and the text prompts are answered from m_captions. The local enums
 * repeat the ids of the rows, so they must change along with the menus.
 */
#include "FileFixtures.h"

#include "mesh/object/Object.h"
#include "mesh/surface/Material.h"
#include "operations/selection/SelectionHost.h"
#include "scene/camera/Camera.h"

#include <QPoint>

namespace {

class ContextMenus : public FileTest {
protected:
    void SetUp() override
    {
        FileTest::SetUp();
        // The material list is shared by all tests in the process. Emptying and refilling it
        // leaves just the default material, which the counts and row ids below rely on.
        Surface::Materials().Clear();
        Surface::InitMaterials();
        m_object = m_scene->Import(Cube(), true, false, true);
        // A fatal failure here makes the test framework skip the test body, so the tests can use
        // m_object without checking it.
        ASSERT_NE(m_object, nullptr);
    }
    void TearDown() override
    {
        Operations::SelectionHost::Install(nullptr);
        FileTest::TearDown();
    }
    // The rows of the last menu, "text id enabled", submenus by their rows' ids.
    QStringList LastMenu() const
    {
        QStringList rows;
        // Needs a menu to have been opened before, as there is no last entry in an empty list.
        for (const MenuRow &row : m_files.menus.last()) {
            // Only a disabled row gets a suffix, for example "Delete Camera 2 off" against "Delete
            // Camera 2".
            QString text = QStringLiteral("%1 %2%3").arg(row.text).arg(row.id).arg(row.enabled ? "" : " off");
            for (const MenuRow &sub : row.rows)
                text += QStringLiteral(" [%1 %2]").arg(sub.text).arg(sub.id);
            rows << text;
        }
        return rows;
    }
    Object *m_object = nullptr;
};

TEST_F(ContextMenus, NewMaterialsTakeUnusedNumbersAndAppearInTheSubmenu)
{
    // With the default this makes two materials, numbered 0 and 1, so the next unused number is 2.
    Surface::Materials().Append(new Surface::Material(1));
    enum { kAssignNew = 0 };
    m_files.menuChoices = {kAssignNew};
    Interface::ObjectContextMenu(m_object, QPoint());
    ASSERT_EQ(Surface::Materials().Count(), 3);
    Surface::Material *added = Surface::Materials().At(2);
    EXPECT_EQ(added->GetName(), QStringLiteral("material 2"));
    EXPECT_EQ(added->GetIndex(), 2);
    EXPECT_EQ(m_object->GetMaterial(), added);
    EXPECT_EQ(m_files.calls, QStringList({QStringLiteral("edit material")}));

    // The submenu lists every material with its number above 65536; choosing one assigns it.
    m_files.menuChoices = {65536};
    Interface::ObjectContextMenu(m_object, QPoint());
    EXPECT_TRUE(LastMenu()[1].endsWith(QLatin1String("[defaultMat 65536] [material1 65537] [material 2 65538]")))
        << qPrintable(LastMenu()[1]);
    EXPECT_EQ(m_object->GetMaterial(), Surface::Materials().First());

    // After a deletion the count would repeat a number still in use.
    Surface::Materials().Remove(Surface::Materials().At(1));
    // Numbers 0 and 2 are left, a count of two; numbering by the count would give 2 again, so 3 is
    // expected.
    m_files.menuChoices = {kAssignNew};
    Interface::ObjectContextMenu(m_object, QPoint());
    EXPECT_EQ(Surface::Materials().At(2)->GetIndex(), 3);
}

TEST_F(ContextMenus, DeletingAMaterialGivesItsObjectsTheDefaultAndTheDefaultStays)
{
    auto *material = new Surface::Material(1);
    ASSERT_TRUE(Surface::Materials().Append(material));
    // The object has to use the material first, or its falling back to the default would prove
    // nothing.
    m_object->m_aMaterial.SetValue(material);
    enum { kDelete = 1 };
    // One choice for each of the two menus: the first deletes the added material, the second tries
    // the same on the default.
    m_files.menuChoices = {kDelete, kDelete};
    Interface::MaterialContextMenu(material, QPoint());
    EXPECT_EQ(Surface::Materials().Count(), 1);
    EXPECT_EQ(m_object->GetMaterial(), Surface::Materials().First());
    Interface::MaterialContextMenu(Surface::Materials().First(), QPoint());
    EXPECT_EQ(Surface::Materials().Count(), 1);
}

TEST_F(ContextMenus, TheFirstAndTheActiveCameraCannotBeDeleted)
{
    Camera *first = m_scene->m_pCameras;
    Camera *second = first->m_pNext.get();
    Camera *third = second->m_pNext.get();
    ASSERT_NE(third, nullptr);
    // Each camera now stands for one case: the first is protected by its place, the second by
    // being active, the third by neither.
    m_scene->m_pActiveCamera = second;
    enum { kDelete = 2 };
    m_files.menuChoices = {kDelete, kDelete, kDelete};
    Interface::CameraContextMenu(first, QPoint());
    EXPECT_EQ(LastMenu()[2], QStringLiteral("Delete Camera 2 off"));
    Interface::CameraContextMenu(second, QPoint());
    EXPECT_EQ(LastMenu()[2], QStringLiteral("Delete Camera 2 off"));
    EXPECT_EQ(first->m_pNext.get(), second);
    EXPECT_EQ(second->m_pNext.get(), third);
    // Read before the deletion, which takes the third camera out of the chain. It may be null; the
    // check then expects the chain to end at the second.
    Camera *fourth = third->m_pNext.get();
    Interface::CameraContextMenu(third, QPoint());
    EXPECT_EQ(LastMenu()[2], QStringLiteral("Delete Camera 2"));
    EXPECT_EQ(second->m_pNext.get(), fourth);
}

TEST_F(ContextMenus, AnEmptyOrCancelledRenameKeepsTheNameButRefreshesTheList)
{
    Camera *camera = m_scene->m_pCameras;
    const QString name = camera->GetName();
    enum { kRename = 1 };
    // A null expected name means the old one stays. The accepted rename comes last because the
    // cases share one camera and compare with the name it had at the start.
    const struct {
        const char *answer;
        bool accepted;
        const char *expected;
    } cases[] = {{"", true, nullptr}, {"Renamed", false, nullptr}, {"Renamed", true, "Renamed"}};
    for (const auto &c : cases) {
        m_captions.textAnswer = QLatin1String(c.answer);
        m_captions.textAccepted = c.accepted;
        const int refreshes = m_captions.objectListRefreshes;
        m_files.menuChoices = {kRename};
        Interface::CameraContextMenu(camera, QPoint());
        EXPECT_EQ(camera->GetName(), c.expected ? QLatin1String(c.expected) : name) << c.answer;
        EXPECT_EQ(m_captions.objectListRefreshes, refreshes + 1);
    }
    // The prompt is opened with the current name already filled in.
    EXPECT_EQ(m_captions.askedTexts.first(), name);
}

// The view opens the menu with the level under the cursor; it acts on that level's object.
TEST_F(ContextMenus, TheObjectMenuOfALevelActsOnItsObject)
{
    ASSERT_TRUE(m_object->Subdivide());
    SubdivLevel *level = m_object->GetLevel(1);
    enum { kRename = 4, kDelete = 5, kProperties = 6 };
    m_captions.textAnswer = QStringLiteral("Sculpt");
    m_captions.textAccepted = true;
    // Deletion comes last, since the other two choices need the object still in the scene.
    m_files.menuChoices = {kProperties, kRename, kDelete};
    Interface::ObjectContextMenu(level, QPoint());
    EXPECT_EQ(m_files.calls, QStringList({QStringLiteral("properties Geometry locked")}));
    Interface::ObjectContextMenu(level, QPoint());
    EXPECT_EQ(m_object->General::Node::GetName(), QStringLiteral("Sculpt"));
    // Resets the unsaved state after the rename, so that the mark checked below can come only from
    // the deletion.
    m_scene->MatchesFile();
    Interface::ObjectContextMenu(level, QPoint());
    EXPECT_EQ(m_scene->GetObjectCount(), 0);
    EXPECT_TRUE(m_scene->Unsaved().Marked());
    Interface::UndoRedo(Interface::UndoStack());
    EXPECT_EQ(m_scene->GetObjectCount(), 1);
}

}  // namespace
