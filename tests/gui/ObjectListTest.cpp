// The "Object List" window over a real scene and controller: rows and figures, the face
// selection a click makes (and the undo records it leaves), the pop-ups, the filter and the
// deferred rebuild.
#include "FileFixtures.h"
#include "GuiApplication.h"

#include "foundation/Globals.h"
#include "foundation/attributes/AttributeEditor.h"
#include "foundation/OperationBuffer.h"
#include "foundation/curves/NURBSCurve.h"
#include "gui/attributes/AttributeEditors.h"
#include "gui/dialogs/PropertiesDialog.h"
#include "gui/editors/TextSlider.h"
#include "gui/outliner/OutlinerItem.h"
#include "gui/outliner/SceneInfoDialog.h"
#include "gui/properties/CameraProperties.h"
#include "gui/properties/ImagePlaneProperties.h"
#include "gui/properties/StencilProperties.h"
#include "mesh/object/Layer3D.h"
#include "mesh/surface/Material.h"
#include "operations/selection/SelectionHost.h"
#include "scene/SelectionSet.h"
#include "scene/camera/Camera.h"
#include "scene/camera/Light.h"

#include <QContextMenuEvent>
#include <QHeaderView>
#include <QImage>
#include <QTemporaryDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include <functional>

namespace {

// Refreshes reach the open lists as they do in the program; a hook may change the scene first.
class ListInteraction : public CaptionInteraction {
public:
    // Counts the request, lets the hook alter the scene, then refreshes the open lists. The hook
    // is emptied before it runs, so a refresh caused by the hook itself does not run it a second
    // time.
    void RefreshObjectList() override
    {
        ++objectListRefreshes;
        if (hook)
            std::exchange(hook, nullptr)();
        GUI::SceneInfoDialog::RefreshAll();
    }
    // Runs at the next refresh only; when empty, a refresh goes straight to the lists.
    std::function<void()> hook;
};

// A scene with two cubes: "first" has a single level, "second" is subdivided once and has a layer.
// The properties window and the list are both open, so a click on a row can be followed into the
// faces, the undo stack and the page shown.
class ObjectList : public FileTest {
protected:
    void SetUp() override
    {
        FileTest::SetUp();
        guitest::Application();
        GUI::InstallAttributeEditors();
        // Installed before the imports, so refresh requests arrive at this object from the start.
        InteractionServices::Install(&m_list);
        // The material list is shared by the whole process; clearing and refilling it drops what
        // an earlier test appended.
        Surface::Materials().Clear();
        Surface::InitMaterials();
        m_first = m_scene->Import(Cube(), true, false, true);
        m_second = m_scene->Import(Cube(), true, false, true);
        ASSERT_TRUE(m_first && m_second);
        m_first->SetObjectName(QStringLiteral("first"));
        m_second->SetObjectName(QStringLiteral("second"));
        ASSERT_TRUE(m_second->Subdivide());
        m_second->CreateLayer(nullptr, nullptr);
        // Importing and subdividing can leave faces selected and actions recorded. The selection
        // is emptied first and the undo stack rewound after it, so the tests measure from a known
        // position.
        m_interface->SelectObject(nullptr, false);
        m_scene->ClearSelection();
        Interface::UndoStack()->Rewind();
        m_properties = std::make_unique<GUI::PropertiesDialog>(nullptr, "props", true);
        m_properties->show();
        m_dialog = std::make_unique<GUI::SceneInfoDialog>(nullptr, "Object List");
        m_dialog->resize(500, 700);
        // Clicks are aimed at the rectangles of the rows, so the tree has to be shown, at a size
        // with room for them.
        m_dialog->show();
    }
    void TearDown() override
    {
        // The windows go first, while the scene their rows refer to is still there; left to the
        // destructor, they would outlive the base class's TearDown.
        m_dialog.reset();
        m_properties.reset();
        General::PickedNode().SetValue(nullptr, true);
        General::InstallEditorFactory(nullptr);
        Operations::SelectionHost::Install(nullptr);
        FileTest::TearDown();
    }

    QTreeWidget *Tree() const { return m_dialog->GetTree(); }
    // Looked up on each call, since a rebuild of the list can replace the rows.
    QTreeWidgetItem *Root() const { return Tree()->topLevelItem(0); }
    // The first row whose name is `name`, searched depth first.
    GUI::OutlinerItem *Row(const QString &name, QTreeWidgetItem *under = nullptr) const
    {
        // The root itself is never compared, and a row is tested before its children. Passing
        // `under` narrows the search for names that do not identify one row, such as an image
        // plane below a given camera. Null means no match.
        QTreeWidgetItem *start = under ? under : Root();
        for (int i = 0; i < start->childCount(); ++i) {
            QTreeWidgetItem *child = start->child(i);
            if (child->text(0) == name)
                return static_cast<GUI::OutlinerItem *>(child);
            if (GUI::OutlinerItem *found = Row(name, child))
                return found;
        }
        return nullptr;
    }
    // A click on the row, as a person makes it (Ctrl adds to the selection).
    void Click(QTreeWidgetItem *row, Qt::KeyboardModifiers modifiers = {})
    {
        ASSERT_TRUE(row);
        // A row under a collapsed parent has no rectangle to click, so each ancestor is opened
        // before scrolling. The assertion above leaves only this helper on a null row; the test
        // itself goes on.
        for (QTreeWidgetItem *parent = row->parent(); parent; parent = parent->parent())
            parent->setExpanded(true);
        Tree()->scrollToItem(row);
        // An item view takes its mouse events on the viewport, and visualItemRect is in the
        // viewport's coordinates.
        QTest::mouseClick(Tree()->viewport(), Qt::LeftButton, modifiers, Tree()->visualItemRect(row).center());
    }
    // Rises when an action is recorded and falls when one is undone, so comparing two positions
    // tells whether something was recorded.
    static uint64_t UndoPosition() { return Interface::UndoStack()->Tell(); }
    // An Object can be passed as well and then stands for its base level; the finer levels come
    // from GetLevel.
    static unsigned Selected(const SubdivLevel &level) { return level.m_iSelectedFaces; }
    // A row selects the faces that show.
    static unsigned Visible(const SubdivLevel &level) { return level.m_iFaceCount - level.m_iHiddenFaces; }

    ListInteraction m_list;
    Object *m_first = nullptr;
    Object *m_second = nullptr;
    std::unique_ptr<GUI::PropertiesDialog> m_properties;
    std::unique_ptr<GUI::SceneInfoDialog> m_dialog;
};

TEST_F(ObjectList, TheHeaderHasOneLabelPerColumnAndTheRowsTheirFigures)
{
    ASSERT_EQ(Tree()->columnCount(), 7);
    QStringList labels;
    for (int i = 0; i < Tree()->headerItem()->columnCount(); ++i)
        labels << Tree()->headerItem()->text(i);
    // The last column has an empty label, so it is counted as a column all the same.
    EXPECT_EQ(labels, QStringList({"Name", "Polygons", "In RAM", "Hidden", "Vertices", "Mem", ""}));

    EXPECT_EQ(Root()->text(0), QStringLiteral("Scene"));
    EXPECT_FALSE(Root()->flags() & Qt::ItemIsSelectable);
    EXPECT_FALSE(Root()->flags() & Qt::ItemIsEditable);
    // The single-level cube is one row; the subdivided one has its transformation, levels and layer.
    GUI::OutlinerItem *first = Row(QStringLiteral("first"));
    ASSERT_TRUE(first);
    EXPECT_EQ(first->GetType(), QStringLiteral("Geometry"));
    // An object with one level gets no level row: its own row carries the figures.
    EXPECT_EQ(first->childCount(), 0);
    EXPECT_EQ(first->text(1), QString::number(m_first->m_iTotalFaceCount));
    EXPECT_EQ(first->text(4), QString::number(m_first->m_iVertexCount));
    GUI::OutlinerItem *second = Row(QStringLiteral("second"));
    ASSERT_TRUE(second);
    QStringList children;
    for (int i = 0; i < second->childCount(); ++i)
        children << static_cast<GUI::OutlinerItem *>(second->child(i))->GetType();
    // The order matters too: the transformation, the levels from coarse to fine, then the layer.
    EXPECT_EQ(children, QStringList({"Transformation", "GeometryLevel", "GeometryLevel", "Layer"}));
    const SubdivLevel *fine = m_second->GetLevel(1);
    EXPECT_EQ(Row(QStringLiteral("level_1"), second)->text(2), QString::number(fine->m_iFaceCount));
    // The object's row adds up its levels. With 6 base faces and 24 fine ones it would read 30,
    // and the root, with another single-level object of 6, would read 36.
    EXPECT_EQ(second->text(2), QString::number(m_second->m_iFaceCount + fine->m_iFaceCount));
    // The root sums every level.
    EXPECT_EQ(Root()->text(2),
              QString::number(m_first->m_iFaceCount + m_second->m_iFaceCount + fine->m_iFaceCount));
    // Cameras with their image planes, the light, the material.
    GUI::OutlinerItem *perspective = Row(m_scene->m_pCameras->GetName());
    ASSERT_TRUE(perspective);
    EXPECT_EQ(static_cast<GUI::OutlinerItem *>(perspective->child(0))->GetType(), QStringLiteral("ImagePlane"));
    EXPECT_TRUE(Row(QStringLiteral("defaultMat")));
}

TEST_F(ObjectList, AnEmptySceneShowsTheRootWithZeroTotals)
{
    // The fixture's scene and its cubes still exist, so the zero totals show that the list reads
    // the scene constructed last.
    Scene empty;
    m_dialog->Refresh();
    EXPECT_EQ(Root()->text(0), QStringLiteral("Scene"));
    EXPECT_EQ(Root()->text(1), QStringLiteral("0"));
    // The memory figure keeps its two decimals even at zero.
    EXPECT_EQ(Root()->text(5), QStringLiteral("0.00"));
    // Only the program's materials remain below it.
    EXPECT_EQ(Root()->childCount(), Surface::Materials().Count());
}

TEST_F(ObjectList, ALevelRowSelectsOnlyThatLevelAndLeavesThePropertiesAlone)
{
    const uint64_t start = UndoPosition();
    Click(Row(QStringLiteral("level_1")));
    // Compared with the visible faces, because hidden ones are not selected. The base level of the
    // same object and the other object must both stay at zero.
    EXPECT_EQ(Selected(*m_second->GetLevel(1)), Visible(*m_second->GetLevel(1)));
    EXPECT_GT(Selected(*m_second->GetLevel(1)), 0u);
    EXPECT_EQ(Selected(*m_second), 0u);
    EXPECT_EQ(Selected(*m_first), 0u);
    // A level row opens no page: the properties window still has no node.
    EXPECT_EQ(m_properties->GetNode(), nullptr);
    EXPECT_GT(UndoPosition(), start);
    // One action: one undo takes the whole click back.
    Interface::UndoRedo(Interface::UndoStack());
    EXPECT_EQ(Selected(*m_second->GetLevel(1)), 0u);
    // Had the click left two records, a single undo would stop short of the starting position.
    EXPECT_EQ(UndoPosition(), start);
}

TEST_F(ObjectList, AClickThatChangesNothingRecordsNothing)
{
    GUI::OutlinerItem *first = Row(QStringLiteral("first"));
    Click(first);
    EXPECT_EQ(Selected(*m_first), m_first->m_iFaceCount);
    const uint64_t selected = UndoPosition();
    EXPECT_GT(selected, 0u);
    // Taken out of the list's selection and picked again: the faces are as they were.
    Click(Row(QStringLiteral("first")), Qt::ControlModifier);
    // The row is looked up again because a click can rebuild the list, which would leave the
    // earlier pointer dangling.
    Click(Row(QStringLiteral("first")));
    // Applies the list's selection once more without a click, so the same rows meet faces that are
    // already selected.
    m_dialog->OnSelect();
    EXPECT_EQ(Selected(*m_first), m_first->m_iFaceCount);
    // An action is recorded only when the faces change, so picking the same object again must not
    // add an empty undo step.
    EXPECT_EQ(UndoPosition(), selected);
}

TEST_F(ObjectList, CameraAndMaterialRowsLeaveTheFacesAlone)
{
    Click(Row(QStringLiteral("first")));
    const uint64_t selected = UndoPosition();
    Camera *camera = m_scene->m_pCameras;
    Click(Row(camera->GetName()));
    EXPECT_EQ(Selected(*m_first), m_first->m_iFaceCount);
    EXPECT_EQ(UndoPosition(), selected);
    // The camera becomes the picked node and gets its page, while the face selection and the undo
    // position stay as the object's row left them.
    EXPECT_EQ(General::PickedNode().GetPointer(), camera);
    EXPECT_EQ(m_properties->GetNode(), camera);
    Click(Row(QStringLiteral("defaultMat")));
    EXPECT_EQ(Selected(*m_first), m_first->m_iFaceCount);
    EXPECT_EQ(UndoPosition(), selected);
    EXPECT_EQ(m_properties->GetNode(), Surface::Materials().First());
}

TEST_F(ObjectList, TheStencilAndImagePlaneRowsOpenTheirPages)
{
    QTemporaryDir dir;
    QImage grey(8, 8, QImage::Format_RGB32);
    grey.fill(qRgb(100, 100, 100));
    // The stencil is loaded from a file, so a small grey image is written to a temporary folder
    // first.
    ASSERT_TRUE(grey.save(dir.filePath(QStringLiteral("s.png"))));
    ASSERT_TRUE(m_interface->SetStencil(dir.filePath(QStringLiteral("s.png"))));
    // The row is looked up only after a rebuild, so that the list includes the stencil just set.
    m_dialog->Refresh();
    Click(Row(QStringLiteral("defaultSten")));
    EXPECT_EQ(m_properties->GetTypeName(), QStringLiteral("Stencil"));
    EXPECT_EQ(m_properties->GetNode(), &m_interface->m_cStencilNode);
    EXPECT_TRUE(dynamic_cast<GUI::StencilProperties *>(m_properties->GetPanel()));

    Camera *camera = m_scene->m_pCameras;
    Click(Row(QStringLiteral("imagePlane"), Row(camera->GetName())));
    EXPECT_EQ(m_properties->GetTypeName(), QStringLiteral("ImagePlane"));
    // The image plane has no node of its own here: its page is built on the camera, and only the
    // type name and the panel's class tell it from the camera's page.
    EXPECT_EQ(m_properties->GetNode(), camera);
    EXPECT_TRUE(dynamic_cast<GUI::ImagePlaneProperties *>(m_properties->GetPanel()));
}

TEST_F(ObjectList, TwoObjectsSelectBothAndTheLastGoesToProperties)
{
    Click(Row(QStringLiteral("first")));
    Click(Row(QStringLiteral("second")), Qt::ControlModifier);
    EXPECT_EQ(Selected(*m_first), m_first->m_iFaceCount);
    EXPECT_EQ(Selected(*m_second), Visible(*m_second));
    // An object's row selects the visible faces of all its levels, where a level's row selects
    // that level alone.
    EXPECT_EQ(Selected(*m_second->GetLevel(1)), Visible(*m_second->GetLevel(1)));
    // With several rows selected, the properties window shows the one clicked last.
    EXPECT_EQ(m_properties->GetNode(), m_second);
    EXPECT_EQ(m_properties->GetTypeName(), QStringLiteral("Geometry"));
    EXPECT_TRUE(m_interface->m_lSelection.contains(m_first));
    EXPECT_TRUE(m_interface->m_lSelection.contains(m_second));
}

TEST_F(ObjectList, ARefreshDuringASelectionIsCarriedOutAfterwards)
{
    // Selecting the object makes the controller refresh the list; the scene changed meanwhile.
    m_list.hook = [this] { m_scene->CreateSelectionSet(QStringLiteral("late"), false); };
    // The refresh arrives while the list is still handling the click. Rebuilding at that point
    // would delete rows in use, so it is put off, and is done by the time the click returns.
    Click(Row(QStringLiteral("first")));
    EXPECT_GT(m_list.objectListRefreshes, 0);
    EXPECT_TRUE(Row(QStringLiteral("late")));
    // The clicked row is still selected after the rebuild.
    ASSERT_TRUE(Row(QStringLiteral("first")));
    // The rebuild makes new rows, so the selection has to be carried over to the new row of the
    // same object.
    EXPECT_TRUE(Row(QStringLiteral("first"))->isSelected());
}

TEST_F(ObjectList, RowsOfADeletedNodeYieldNothing)
{
    Surface::Material *extra = new Surface::Material(7);
    // The names only serve to find the two rows before their nodes go.
    extra->SetNodeName(QStringLiteral("extra"));
    ASSERT_TRUE(Surface::Materials().Append(extra));
    auto *set = m_scene->CreateSelectionSet(QStringLiteral("gone"), false);
    m_dialog->Refresh();
    GUI::OutlinerItem *materialRow = Row(QStringLiteral("extra"));
    GUI::OutlinerItem *setRow = Row(QStringLiteral("gone"));
    ASSERT_TRUE(materialRow && setRow);
    // Both go without the list being told.
    Surface::Materials().Remove(extra);
    m_scene->RemoveSelectionSet(set);
    // No refresh has happened, so both rows are still in the tree; they must answer null instead
    // of a pointer to a node that is gone.
    EXPECT_EQ(materialRow->GetNode(), nullptr);
    EXPECT_EQ(setRow->GetNode(), nullptr);
    Tree()->clearSelection();
    materialRow->setSelected(true);
    // The point lies on the material's row, but without a node there is nothing to build a menu
    // for. The call after it tries a point given without regard to any row.
    EXPECT_FALSE(m_dialog->OpenRowMenu(Tree()->viewport()->mapToGlobal(Tree()->visualItemRect(materialRow).center())));
    EXPECT_FALSE(m_dialog->OpenRowMenu(QPoint()));
    EXPECT_TRUE(m_files.menus.isEmpty());
    const uint64_t before = UndoPosition();
    setRow->setSelected(true);
    // Selecting a row without a node must not touch the faces or record an action.
    EXPECT_EQ(UndoPosition(), before);
}

// A right click opens the pop-up of the row under the pointer, which it selects alone: not of
// the first row selected before it; Ctrl keeps the others selected. Below the rows, no menu.
TEST_F(ObjectList, ARightClickOpensThePopupOfTheRowUnderThePointer)
{
    m_scene->CreateSelectionSet(QStringLiteral("set"), false);
    m_dialog->Refresh();
    const auto rightClick = [this](const QString &name, Qt::KeyboardModifiers modifiers = {}) {
        // With an empty name the point stays 3 pixels above the viewport's bottom, below the last
        // row. Otherwise it moves to the middle of the named row, after scrolling it into view.
        QPoint at(5, Tree()->viewport()->height() - 3);
        if (!name.isEmpty()) {
            Tree()->scrollToItem(Row(name));
            at = Tree()->visualItemRect(Row(name)).center();
        }
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, Tree()->viewport()->mapToGlobal(at), modifiers);
        QApplication::sendEvent(Tree()->viewport(), &event);
    };
    const auto selected = [this] {
        QStringList names;
        for (QTreeWidgetItem *row : Tree()->selectedItems())
            names << row->text(0);
        // Sorted, so the comparison does not depend on the order in which the tree reports its
        // selection.
        names.sort();
        return names;
    };
    rightClick(QString());
    EXPECT_TRUE(m_files.menus.isEmpty());
    // A level's row selects its object, whose row the list shows selected in its place.
    const struct {
        const char *selectedBefore;
        const char *row;
        const char *firstEntry;
        const char *selectedAfter;
    } cases[] = {{"first", "set", "Activate", "set"},
                 {"set", "first", "Assign New Material", "first"},
                 {"first", "level_1", "Assign New Material", "second"},
                 {"second", "imagePlane", "Properties", "imagePlane"},
                 {"set", "defaultMat", "Rename Material", "defaultMat"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.row);
        Click(Row(QLatin1String(c.selectedBefore)));
        // The count is taken after the left click, so the check below accepts exactly one new
        // menu, from the right click, and makes sure that last() has something to return.
        const qsizetype menus = m_files.menus.size();
        rightClick(QLatin1String(c.row));
        ASSERT_EQ(m_files.menus.size(), menus + 1);
        // The first entry differs between the kinds of row, which is enough to tell whose menu was
        // opened.
        EXPECT_EQ(m_files.menus.last().first().text, QLatin1String(c.firstEntry));
        EXPECT_EQ(selected(), QStringList{QLatin1String(c.selectedAfter)});
    }
    // Ctrl held: the menu of the row under the pointer; the rows selected before stay.
    Click(Row(QStringLiteral("defaultMat")));
    rightClick(QStringLiteral("set"), Qt::ControlModifier);
    EXPECT_EQ(m_files.menus.last().first().text, QStringLiteral("Activate"));
    EXPECT_TRUE(selected().contains(QStringLiteral("defaultMat")));
}

TEST_F(ObjectList, WithEveryKindFilteredOutSetsAndCurvesStay)
{
    m_scene->CreateSelectionSet(QStringLiteral("set"), false);
    auto *curve = new General::NURBSCurve(3);
    curve->SetNodeName(QStringLiteral("path"));
    m_scene->AddCurve(curve);
    // The filter governs only some kinds of row. Sets and curves are outside it, so even "None"
    // leaves them, sets before curves.
    m_dialog->ApplyFilter(QStringLiteral("None"));
    QStringList types;
    for (int i = 0; i < Root()->childCount(); ++i)
        types << static_cast<GUI::OutlinerItem *>(Root()->child(i))->GetType();
    EXPECT_EQ(types, QStringList({"SelectionSet", "Curve"}));
    // One kind is let back in: the objects return while the materials stay hidden.
    m_dialog->ApplyFilter(QStringLiteral("Geometry"));
    EXPECT_TRUE(Row(QStringLiteral("first")));
    EXPECT_FALSE(Row(QStringLiteral("defaultMat")));
    m_dialog->ApplyFilter(QStringLiteral("All"));
    EXPECT_TRUE(Row(QStringLiteral("defaultMat")));
}

TEST_F(ObjectList, TheLightPageRefreshesTheOpenList)
{
    auto *light = new Light;
    light->m_sLightName = QStringLiteral("sun");
    m_scene->AddLight(light);
    // Cleared so that the last check can only pass if the click on the light's row sets it.
    m_scene->m_pCurrentLight = nullptr;
    m_dialog->Refresh();
    m_properties->BuildPanel(QStringLiteral("Light"), light);
    m_scene->CreateSelectionSet(QStringLiteral("new set"), false);
    // The set was added without the list being refreshed. Its absence here is what makes its later
    // appearance proof that the light's page refreshed the list.
    ASSERT_FALSE(Row(QStringLiteral("new set")));
    QLineEdit *edit = m_properties->GetPanel()->findChild<GUI::TextSlider *>(QStringLiteral("Intensity"))->GetEdit();
    edit->selectAll();
    QTest::keyClicks(edit, QStringLiteral("50"));
    QTest::keyClick(edit, Qt::Key_Return);
    // The field is in hundredths of the stored value: 50 typed gives 50 / 100 = 0.5. Return is
    // what commits the text.
    EXPECT_FLOAT_EQ(light->m_fIntensity, 0.5f);
    EXPECT_TRUE(Row(QStringLiteral("new set")));
    // A light row makes its light the current one.
    Click(Row(light->m_sLightName));
    EXPECT_EQ(m_scene->m_pCurrentLight, light);
}

TEST_F(ObjectList, AssignToSelectedGivesTheMaterialOnlyToWhollySelectedObjects)
{
    auto *shiny = new Surface::Material(9);
    shiny->SetNodeName(QStringLiteral("shiny"));
    ASSERT_TRUE(Surface::Materials().Append(shiny));
    m_properties->BuildPanel(QStringLiteral("Material"), shiny);
    QPushButton *assign = m_properties->GetPanel()->findChild<QPushButton *>(QStringLiteral("Assign"));
    ASSERT_TRUE(assign);
    // Kept for comparison, since the first attempt must leave the object's material unchanged.
    Surface::Material *before = m_first->GetMaterial();

    // Some faces of the first object: no object is wholly selected, nothing is assigned.
    General::Store<unsigned int> some("test faces");
    // Face 0 alone, so the object is only partly selected.
    some.Add(0);
    MeshEdits::Get().SelectFaces(*m_first, some);
    QTest::mouseClick(assign, Qt::LeftButton);
    EXPECT_EQ(m_first->GetMaterial(), before);

    // The whole object, selected through its row, which the list shows selected already (the
    // object is in the selection list): the click applies it all the same.
    Click(Row(QStringLiteral("first")));
    // Clicking the object put its own page in the properties window, so the material's page is
    // built again and its button looked up afresh; the earlier `assign` pointer belongs to the old
    // panel.
    m_properties->BuildPanel(QStringLiteral("Material"), shiny);
    QTest::mouseClick(m_properties->GetPanel()->findChild<QPushButton *>(QStringLiteral("Assign")), Qt::LeftButton);
    EXPECT_TRUE(m_first->IsAllSelected());
    EXPECT_EQ(m_first->GetMaterial(), shiny);
    // The second object has no selected faces and must keep its material.
    EXPECT_NE(m_second->GetMaterial(), shiny);
}

}  // namespace
