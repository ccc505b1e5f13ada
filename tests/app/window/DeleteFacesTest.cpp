// Delete in the running window on a grid: the panels' face counts follow it and its undo,
// and File > Export Levels after a delete that emptied the finer level writes what is left.
#include "LevelCommandsTest.h"

#include "gui/common/ModalDialogs.h"
#include "interaction/Interface.h"
#include "mesh/levels/SubdivLevel.h"
#include "mesh/object/Object.h"
#include "scene/Scene.h"

#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QPushButton>

namespace apptest {

namespace {

// The grid of WriteGrid, 16 x 16, whose middle 4 x 4 cells are one polygon of 16 sides.
void WriteGridWithPolygon(const QString &file)
{
    const int n = 16;
    WriteGrid(file, n, 0.0f);
    QFile grid(file);
    ASSERT_TRUE(grid.open(QIODevice::ReadOnly | QIODevice::Text));
    QByteArray kept;
    int cell = 0;
    for (const QByteArray &line : grid.readAll().split('\n')) {
        if (line.startsWith("f ")) {
            const int i = cell % n, j = cell / n;
            ++cell;
            if (i >= 6 && i < 10 && j >= 6 && j < 10)
                continue;
        }
        if (!line.isEmpty())
            kept += line + '\n';
    }
    grid.close();
    // Around the block in the quads' turning sense.
    const auto vertex = [&](int i, int j) { return QByteArray::number(j * (n + 1) + i + 1); };
    kept += 'f';
    for (int i = 6; i < 10; ++i)
        kept += ' ' + vertex(i, 6);
    for (int j = 6; j < 10; ++j)
        kept += ' ' + vertex(10, j);
    for (int i = 10; i > 6; --i)
        kept += ' ' + vertex(i, 10);
    for (int j = 10; j > 6; --j)
        kept += ' ' + vertex(6, j);
    kept += '\n';
    ASSERT_TRUE(grid.open(QIODevice::WriteOnly | QIODevice::Truncate));
    grid.write(kept);
}

// Save names answered with `save`; Export Options answered with OK.
class DeleteModals : public GUI::ModalDialogs {
public:
    QString GetSaveFileName(QWidget *, const QString &, const QString &, const QString &filter,
                            QString &chosenFilter) override
    {
        chosenFilter = filter;
        return save;
    }
    bool Run(QDialog &dialog) override
    {
        for (QPushButton *button : dialog.findChildren<QPushButton *>())
            if (button->text() == QLatin1String("OK"))
                button->click();
        return dialog.result() == QDialog::Accepted;
    }
    QString save;
};

class DeleteFacesTest : public LevelCommandsTest {
protected:
    void SetUp() override
    {
        LevelCommandsTest::SetUp();
        GUI::ModalDialogs::Install(&m_modals);
    }
    void TearDown() override
    {
        GUI::ModalDialogs::Install(nullptr);
        LevelCommandsTest::TearDown();
    }
    // V and a rectangle over the grid's upper left quarter.
    void SelectUpperLeft()
    {
        Key(Qt::Key_V);
        Rectangle(QPoint(m_grid.left() - 12, m_grid.top() - 12), m_grid.center());
    }
    // The face counts the open panels show, each once; empty when fewer than two panels show one.
    QStringList PanelFaceCounts()
    {
        QStringList counts;
        for (QLabel *label : m_window->findChildren<QLabel *>(QStringLiteral("FaceCount")))
            if (label->isVisible())
                counts << label->text();
        if (counts.size() < 2)
            return {};
        counts.removeDuplicates();
        return counts;
    }

    DeleteModals m_modals;
};

// The Layers window and the Properties window's Geometry page show the faces left after a
// delete, and the faces back after its undo.
TEST_F(DeleteFacesTest, ThePanelsFaceCountsFollowADeleteAndItsUndo)
{
    REQUIRE_WINDOW_GL();
    BuildGrids(1);
    Object &grid = *Scene::GetCurrent()->m_pObjects;
    RunMenu({QStringLiteral("Windows"), QStringLiteral("Layers")});
    RunMenu({QStringLiteral("Windows"), QStringLiteral("Properties"), QStringLiteral("Geometry")});
    Controller().SetActiveObject(&grid);
    QApplication::processEvents();
    ASSERT_EQ(PanelFaceCounts(), QStringList{QStringLiteral("256")});

    SelectUpperLeft();
    ASSERT_EQ(grid.m_iSelectedFaces, 64u);
    Key(Qt::Key_Delete);
    ASSERT_EQ(grid.m_iFaceCount, 192u);
    EXPECT_EQ(PanelFaceCounts(), QStringList{QStringLiteral("192")});
    Key(Qt::Key_Z, Qt::ControlModifier);
    ASSERT_EQ(grid.m_iFaceCount, 256u);
    EXPECT_EQ(PanelFaceCounts(), QStringList{QStringLiteral("256")});
}

// The upper left quarter subdivided, then deleted: the finer level is emptied and goes.
// Ctrl+A and Export Levels write the faces that are left.
TEST_F(DeleteFacesTest, ExportLevelsAfterADeleteThatEmptiedTheFinerLevelWritesWhatIsLeft)
{
    REQUIRE_WINDOW_GL();
    BuildGrids(1);
    Object &grid = *Scene::GetCurrent()->m_pObjects;
    SelectUpperLeft();
    Key(Qt::Key_D, Qt::ShiftModifier);
    ASSERT_EQ(grid.LevelCount(), 2);
    SelectUpperLeft();
    Key(Qt::Key_Delete);
    Key(Qt::Key_A, Qt::ControlModifier);
    ASSERT_EQ(grid.LevelCount(), 1);
    const unsigned left = grid.m_iFaceCount;
    ASSERT_GT(left, 0u);

    m_modals.save = File(QStringLiteral("left.obj"));
    Recorder().Clear();
    RunMenu({QStringLiteral("File"), QStringLiteral("Export Levels")});
    const QStringList shown = Recorder().messages + Recorder().boxes;
    EXPECT_TRUE(shown.isEmpty()) << qPrintable(shown.join(QLatin1Char('\n')));
    EXPECT_EQ(m_window->GetStatusMessage(), QStringLiteral("done.")) << qPrintable(m_window->GetStatusMessage());
    QFile file(m_modals.save);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly | QIODevice::Text));
    unsigned faces = 0;
    for (const QByteArray &line : file.readAll().split('\n'))
        faces += line.startsWith("f ");
    EXPECT_EQ(faces, left);
}

// The grid with a 16-sided polygon in its middle, subdivided, and a few level-1 faces on the
// polygon deleted: the delete cannot keep the polygon whole, so it is refused for that
// reason (not for levels on the hard drive, which there are none of) and nothing changes.
TEST_F(DeleteFacesTest, ADeleteOnAPolygonBaseIsRefusedForItsTrueReason)
{
    REQUIRE_WINDOW_GL();
    Build();
    const QString file = File(QStringLiteral("polygon.obj"));
    WriteGridWithPolygon(file);
    ConsoleLines([&] { Controller().OpenFile(true, file, 0); });
    FindFirstObject();
    Object &grid = *Scene::GetCurrent()->m_pObjects;
    ASSERT_EQ(grid.m_iPolygonCount, 241u);
    Key(Qt::Key_A, Qt::ControlModifier);
    Key(Qt::Key_D, Qt::ShiftModifier);
    ASSERT_EQ(grid.LevelCount(), 2);
    ASSERT_EQ(grid.m_pNext->m_iFaceCount, 976u);

    Key(Qt::Key_V);
    const QPoint middle = m_grid.center();
    // Within the polygon, which spans a quarter of the grid.
    const QPoint reach(m_grid.width() / 10, m_grid.height() / 10);
    Rectangle(middle - reach, middle + reach);
    ASSERT_GT(grid.m_pNext->m_iSelectedFaces, 0u);
    ASSERT_LE(grid.m_pNext->m_iSelectedFaces, 16u);
    const unsigned base = grid.m_iFaceCount;
    Recorder().Clear();
    Key(Qt::Key_Delete);
    EXPECT_EQ(Recorder().messages.filter(QStringLiteral("partially on disk")), QStringList());
    EXPECT_EQ(Recorder().messages.filter(QStringLiteral("base level holds polygons")).size(), 1)
        << qPrintable(Recorder().messages.join(QLatin1Char('\n')));
    EXPECT_EQ(grid.m_iFaceCount, base);
    EXPECT_EQ(grid.m_pNext->m_iFaceCount, 976u);
}

}  // namespace

}  // namespace apptest
