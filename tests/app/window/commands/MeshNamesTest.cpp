// Meshes bear distinct names by every road: an import that repeats a name and an opened file
// that holds two meshes of one name give the later mesh a free name and say which; a save of
// that opens again as it was. A file of quads and triangles imports as the same mesh into an
// empty scene and beside another, and Select All takes it with the other. The Layers list
// shows the active mesh's layers as soon as a scene opens or a mesh comes in, before any pick.
#include "LevelCommandsTest.h"

#include "gui/layers/LayerList.h"
#include "gui/layers/QTvLayerList.h"
#include "gui/outliner/OutlinerItem.h"
#include "gui/outliner/SceneInfoDialog.h"
#include "interaction/Interface.h"
#include "mesh/object/Layer3D.h"
#include "mesh/object/Object.h"
#include "scene/Scene.h"
#include "support/FileAnswers.h"

#include <QApplication>
#include <QFile>
#include <QTest>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <algorithm>

namespace apptest {
namespace {

// A strip of five quads under four triangles: nine polygons, fourteen triangles.
void WriteMixed(const QString &path)
{
    QByteArray text;
    for (int i = 0; i <= 5; ++i)
        text += QByteArray("v %1 0 0\nv %1 1 0\n").replace("%1", QByteArray::number(i));
    text += "v 0 2 0\nv 1 2 0\nv 2 2 0\n";
    for (int i = 0; i < 5; ++i) {
        const int a = 2 * i + 1;
        text += QStringLiteral("f %1 %2 %3 %4\n").arg(a).arg(a + 2).arg(a + 3).arg(a + 1).toLatin1();
    }
    text += "f 2 4 14\nf 2 14 13\nf 4 6 15\nf 4 15 14\n";
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
}

// The corner counts of the file's face lines, in order.
QList<int> FaceCorners(const QString &path)
{
    QFile file(path);
    QList<int> corners;
    if (!file.open(QIODevice::ReadOnly))
        return corners;
    for (QByteArray line; !(line = file.readLine()).isEmpty();)
        if (line.startsWith("f "))
            corners << int(line.simplified().split(' ').size()) - 1;
    return corners;
}

class MeshNamesTest : public LevelCommandsTest {
protected:
    void SetUp() override
    {
        LevelCommandsTest::SetUp();
        if (HasGL())
            Build();
        UseModals(m_files);
    }
    // A grid whose faces the file groups under `group`, which names the mesh read from it.
    QString NamedGrid(const char *file, const char *group, float shift)
    {
        const QString path = File(QLatin1String(file));
        WriteGrid(path, 4, shift);
        QFile grid(path);
        EXPECT_TRUE(grid.open(QIODevice::ReadOnly));
        QByteArray text = grid.readAll();
        grid.close();
        text.insert(text.indexOf("\nf ") + 1, QByteArray("g ") + group + '\n');
        EXPECT_TRUE(grid.open(QIODevice::WriteOnly | QIODevice::Truncate));
        grid.write(text);
        return path;
    }
    static QStringList Names()
    {
        QStringList names;
        for (const Object *object = Scene::GetCurrent()->m_pObjects; object; object = object->m_pNextObject)
            names << object->GetObjectName();
        return names;
    }
    void Import(const QString &file)
    {
        m_files.import = file;
        ConsoleLines([&] { Menu("File", "Import"); });
    }
    void Open(const QString &file)
    {
        m_files.open = file;
        ConsoleLines([&] { Menu("File", "Open"); });
    }
    void SaveAs(const QString &file)
    {
        m_files.save = file;
        ConsoleLines([&] { Menu("File", "Save Scene As"); });
    }
    // The Layers list's rows as the window shows them, after its pending events.
    static QStringList LayerRows()
    {
        QApplication::processEvents();
        QStringList rows;
        for (QTreeWidgetItemIterator it(GUI::LayerList::First()->GetTree()); *it; ++it)
            rows << (*it)->text(GUI::QTvLayerList::kName);
        return rows;
    }
    // The mesh's row and one row for each of its layers, in any order.
    static void ExpectRowsOf(const Object &object, const QStringList &rows)
    {
        QStringList wanted{object.GetObjectName()};
        for (const Layer3D *layer = object.GetFirstLayer(); layer; layer = layer->GetNextInTree())
            wanted << layer->GetName();
        QStringList sortedRows = rows, sortedWanted = wanted;
        sortedRows.sort();
        sortedWanted.sort();
        EXPECT_EQ(sortedRows, sortedWanted) << qPrintable(rows.join(QLatin1String(", ")));
    }

    // Picks the mesh's row in the Object List, which selects its faces alone.
    void PickRow(const Object &object)
    {
        if (!GUI::SceneInfoDialog::First())
            RunMenu({QStringLiteral("Windows"), QStringLiteral("Object List")});
        QApplication::processEvents();
        QTreeWidget *tree = GUI::SceneInfoDialog::First()->GetTree();
        QTreeWidgetItem *row = nullptr;
        for (QTreeWidgetItemIterator it(tree); *it; ++it)
            if (static_cast<GUI::OutlinerItem *>(*it)->GetType() == QLatin1String("Geometry") &&
                (*it)->text(0) == object.GetObjectName())
                row = *it;
        ASSERT_NE(row, nullptr) << qPrintable(object.GetObjectName());
        tree->scrollToItem(row);
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(row).center());
        QApplication::processEvents();
        EXPECT_EQ(object.m_iSelectedFaces, object.m_iFaceCount);
    }
    // File > Export Selection to a new file of that name; the file.
    QString ExportSelection(const QString &name)
    {
        m_files.save = File(name);
        ConsoleLines([&] { Menu("File", "Export Selection"); });
        return m_files.save;
    }
    // Picks the mesh's row and exports its faces.
    QString ExportAlone(const Object &object, const QString &name)
    {
        PickRow(object);
        return ExportSelection(name);
    }
    testsupport::FileAnswers m_files;
};

// The same file imported three times: "Q", "Q (2)", "Q (3)", each import saying which name it
// took; the Layers list shows the mesh each import brought.
TEST_F(MeshNamesTest, AnImportThatRepeatsANameTakesAFreeOneAndSaysWhich)
{
    REQUIRE_WINDOW_GL();
    Menu("Windows", "Layers");
    ASSERT_NE(GUI::LayerList::First(), nullptr);
    const QString file = NamedGrid("q.obj", "Q", 0.0f);
    Import(file);
    ASSERT_EQ(Names(), QStringList{QStringLiteral("Q")});
    for (const char *free : {"Q (2)", "Q (3)"}) {
        SCOPED_TRACE(free);
        Import(file);
        EXPECT_EQ(Names().last(), QLatin1String(free));
        EXPECT_TRUE(m_window->GetStatusMessage().contains(
            QStringLiteral("The mesh Q is now %1: another mesh is named Q.").arg(QLatin1String(free))))
            << qPrintable(m_window->GetStatusMessage());
        EXPECT_NE(m_window->GetStatusState(), 2);
        ExpectRowsOf(*Scene::GetCurrent()->GetObject(Names().size() - 1), LayerRows());
    }
    EXPECT_EQ(Names(), (QStringList{QStringLiteral("Q"), QStringLiteral("Q (2)"), QStringLiteral("Q (3)")}));
}

// A file that holds two meshes named Q (as one written before names were kept apart): the
// second opens as "Q (2)" and the status line says so; saved and opened again, the names
// stay and nothing is mended. Right after each open the Layers list shows the first mesh and
// its layers.
TEST_F(MeshNamesTest, AFileWithTwoMeshesOfOneNameOpensWithDistinctNames)
{
    REQUIRE_WINDOW_GL();
    Menu("Windows", "Layers");
    GUI::LayerList *layers = GUI::LayerList::First();
    ASSERT_NE(layers, nullptr);
    Import(NamedGrid("q.obj", "Q", 0.0f));
    Import(NamedGrid("r.obj", "R", 2.5f));
    Object &first = *Scene::GetCurrent()->m_pObjects;
    ExpectRowsOf(*first.m_pNextObject, LayerRows());
    Controller().SetActiveObject(&first);
    layers->RunMenuCommand(GUI::LayerList::kNewLayer);
    ASSERT_EQ(first.LayerCount(), 1);
    // Past the program's own roads, as an older version could write it.
    first.m_pNextObject->SetObjectName(QStringLiteral("Q"));
    const QString twice = File(QStringLiteral("twice.tev"));
    SaveAs(twice);
    ASSERT_TRUE(QFile::exists(twice));

    Menu("File", "New Scene");
    ASSERT_EQ(LayerRows(), QStringList());
    Open(twice);
    EXPECT_EQ(Names(), (QStringList{QStringLiteral("Q"), QStringLiteral("Q (2)")}));
    EXPECT_EQ(m_window->GetStatusMessage(),
              QStringLiteral("Opened with repairs: The mesh Q is now Q (2): another mesh is named Q."));
    ASSERT_EQ(Scene::GetCurrent()->m_pObjects->LayerCount(), 1);
    ExpectRowsOf(*Scene::GetCurrent()->m_pObjects, LayerRows());

    const QString again = File(QStringLiteral("again.tev"));
    SaveAs(again);
    Menu("File", "New Scene");
    Open(again);
    EXPECT_EQ(Names(), (QStringList{QStringLiteral("Q"), QStringLiteral("Q (2)")}));
    EXPECT_FALSE(m_window->GetStatusMessage().contains(QStringLiteral("is now")))
        << qPrintable(m_window->GetStatusMessage());
    ExpectRowsOf(*Scene::GetCurrent()->m_pObjects, LayerRows());
}

// A file of quads and triangles comes in as the same mesh whatever the scene holds: imported
// into the empty scene and again beside a grid, each mesh picked alone exports the polygons
// the file holds, a quad as a quad.
TEST_F(MeshNamesTest, AFileOfQuadsAndTrianglesImportsAloneOrBesideAGridAsItsPolygons)
{
    REQUIRE_WINDOW_GL();
    const QString mixed = File(QStringLiteral("mixed.obj")), grid = File(QStringLiteral("grid.obj"));
    ASSERT_NO_FATAL_FAILURE(WriteMixed(mixed));
    WriteGrid(grid, 4, 7.0f);
    // Into the empty scene, then beside the grid imported after it.
    Import(mixed);
    Import(grid);
    Import(mixed);
    Scene &scene = *Scene::GetCurrent();
    ASSERT_EQ(scene.GetObjectCount(), 3);
    const Object &alone = *scene.GetObject(0), &beside = *scene.GetObject(2);
    EXPECT_EQ(beside.m_eType, alone.m_eType);
    EXPECT_EQ(beside.m_iFaceCount, alone.m_iFaceCount);
    EXPECT_EQ(beside.m_iPolygonCount, 9u);
    EXPECT_EQ(alone.m_iPolygonCount, 9u);
    EXPECT_EQ(Positions(beside), Positions(alone));
    const QList<int> written{4, 4, 4, 4, 4, 3, 3, 3, 3};
    EXPECT_EQ(FaceCorners(ExportAlone(alone, QStringLiteral("alone.obj"))), written);
    EXPECT_EQ(FaceCorners(ExportAlone(beside, QStringLiteral("beside.obj"))), written);
}

// The mixed file beside a grid, in either order: Select All takes every face of both, a
// locked mesh's too (a selection leaves the faces as they are), names both, and Export
// Selection writes the grid's sixteen quads and the file's quad, triangle and pentagon. With
// the mixed mesh's row picked first, the words name the grid alone, whose faces it selected,
// and the export still writes both.
TEST_F(MeshNamesTest, SelectAllTakesAMixedMeshBesideAGrid)
{
    REQUIRE_WINDOW_GL();
    enum Before { kNothing, kMixedLocked, kGridLocked, kMixedPicked };
    const struct {
        bool mixedFirst;
        Before before;
        bool menu;  // Edit > Select All, else Ctrl+A
    } cases[] = {
        {false, kNothing, false},   {true, kNothing, true},       {false, kMixedLocked, false},
        {true, kGridLocked, false}, {false, kMixedPicked, false}, {true, kMixedPicked, true},
    };
    const QString grid = File(QStringLiteral("grid.obj")), mixed = File(QStringLiteral("assimp_mixed.obj"));
    WriteGrid(grid, 4, 7.0f);
    ASSERT_TRUE(QFile::copy(QStringLiteral(TEVRIN_TEST_DATA "/obj/assimp_mixed.obj"), mixed));
    // The corner counts sorted: the triangle, seventeen quads, the pentagon.
    QList<int> written(17, 4);
    written.prepend(3);
    written.append(5);
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "mixed first " << c.mixedFirst << ", before " << c.before << ", menu "
                                        << c.menu);
        Recorder().answers = {1};  // Don't save
        Menu("File", "New Scene");
        Import(c.mixedFirst ? mixed : grid);
        Import(c.mixedFirst ? grid : mixed);
        Scene &scene = *Scene::GetCurrent();
        ASSERT_EQ(scene.GetObjectCount(), 2);
        Object &meshOfGrid = *scene.GetObject(c.mixedFirst ? 1 : 0);
        Object &meshOfFile = *scene.GetObject(c.mixedFirst ? 0 : 1);
        if (c.before == kMixedLocked || c.before == kGridLocked) {
            PickRow(c.before == kMixedLocked ? meshOfFile : meshOfGrid);
            Key(Qt::Key_F, Qt::ShiftModifier);
            Key(Qt::Key_D, Qt::ControlModifier);
            ASSERT_TRUE((c.before == kMixedLocked ? meshOfFile : meshOfGrid).m_bLocked);
        } else if (c.before == kMixedPicked) {
            PickRow(meshOfFile);
        }
        if (c.menu)
            Menu("Edit", "Select All");
        else
            Key(Qt::Key_A, Qt::ControlModifier);
        EXPECT_EQ(meshOfGrid.m_iSelectedFaces, meshOfGrid.m_iFaceCount);
        EXPECT_EQ(meshOfFile.m_iSelectedFaces, meshOfFile.m_iFaceCount);
        EXPECT_EQ(m_window->GetStatusState(), 0) << qPrintable(m_window->GetStatusMessage());
        const QString named = c.before == kMixedPicked
                                  ? meshOfGrid.GetObjectName()
                                  : scene.GetObject(0)->GetObjectName() + QLatin1String(", ") +
                                        scene.GetObject(1)->GetObjectName();
        // The words for a locked mesh are left to the lock's own tests.
        if (c.before != kMixedLocked && c.before != kGridLocked)
            EXPECT_EQ(m_window->GetStatusMessage(), QStringLiteral("Selected every face shown of %1.").arg(named));
        QList<int> corners = FaceCorners(ExportSelection(QStringLiteral("selected.obj")));
        std::sort(corners.begin(), corners.end());
        EXPECT_EQ(corners, written);
    }
}

}  // namespace
}  // namespace apptest
