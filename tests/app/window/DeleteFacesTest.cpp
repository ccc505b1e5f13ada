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

}  // namespace

}  // namespace apptest
