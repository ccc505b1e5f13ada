// The "Texture Baking" window driven as a person drives it, in the real main window: a
// bake from it writes the same bytes as the headless batch bake with the same settings,
// a bake without a high surface is refused, and closing during a bake waits for the run.
#include "WindowFixture.h"

#include "app/dialogs/MapperDlg.h"
#include "app/dialogs/MapperProgressDlg.h"
#include "app/dialogs/SpiderDlg.h"
#include "app/startup/CommandLine.h"
#include "foundation/Memory.h"
#include "mapping/SpiderJob.h"
#include "support/ModalWatch.h"
#include "gui/common/ModalDialogs.h"
#include "gui/editors/FloatSlider.h"
#include "gui/editors/PathSelector.h"
#include "gui/editors/TextSlider.h"
#include "gui/panels/FloatingPanel.h"
#include "interaction/Interface.h"
#include "mapping/FileBake.h"
#include "mapping/MapBuffer.h"
#include "mapping/Mapper.h"
#include "mapping/SheetFixtures.h"
#include "mesh/object/MeshEdits.h"
#include "mesh/object/Object.h"
#include "scene/Brush.h"
#include "scene/Scene.h"
#include "scene/SelectionSet.h"

#include <QCheckBox>
#include <QComboBox>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

#include <cmath>
#include <functional>

namespace {

class ScriptedModals : public GUI::ModalDialogs {
public:
    QString GetOpenFileName(QWidget *, const QString &caption, const QString &, const QString &) override
    {
        captions << caption;
        return open;
    }
    QString GetSaveFileName(QWidget *, const QString &caption, const QString &, const QString &filter,
                            QString &chosenFilter) override
    {
        captions << caption;
        chosenFilter = filter;
        return save;
    }
    bool GetText(QWidget *, const QString &, const QString &, QString &text) override
    {
        text = name;
        return true;
    }
    // Our own dialogs answer through `answer`; without it, as Cancel does.
    bool Run(QDialog &dialog) override { return answer && answer(dialog); }
    std::function<bool(QDialog &)> answer;
    QString open;
    QString save;
    QString name = QStringLiteral("Rim");
    QStringList captions;
};

QByteArray Bytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void Type(QLineEdit *edit, const QString &text)
{
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClicks(edit, text);
    QTest::keyClick(edit, Qt::Key_Return);
}

class MapperDlgTest : public apptest::MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        UseModals(m_modals);
        fixtures::WriteSheet(File(QStringLiteral("low.obj")), 4, [](float, float) { return 0.0f; }, true);
        fixtures::WriteSheet(File(QStringLiteral("high.obj")), 80, fixtures::Wave, false);
        for (const char *folder : {"dialog", "batch"})
            ASSERT_TRUE(QDir(m_dir.path()).mkpath(QLatin1String(folder)));
    }

    // The window with the low sheet as its scene, and the baking window opened by its command.
    GUI::MapperDlg *Open()
    {
        Build();
        m_window->GetInterface()->OpenFile(false, File(QStringLiteral("low.obj")), 0);
        EXPECT_EQ(m_window->GetScene()->GetObjectCount(), 1);
        m_window->GetInterface()->RunCommand("Texture bake");
        const QList<GUI::MapperDlg *> dialogs = m_window->findChildren<GUI::MapperDlg *>();
        return dialogs.isEmpty() ? nullptr : dialogs.back();
    }

    // The window set to bake the sheets at 32 texels with an 8-bit displacement map, whose
    // tiles are kept as floats until the range of all of them is known; null without it.
    GUI::MapperDlg *OpenEightBitBake()
    {
        GUI::MapperDlg *dialog = Open();
        if (!dialog)
            return nullptr;
        Enter(*dialog, 32);
        dialog->m_pDisplacementType->setCurrentIndex(0);
        m_modals.open = File(QStringLiteral("high.obj"));
        QTest::mouseClick(dialog->m_pBrowseHigh, Qt::LeftButton);
        return dialog;
    }

    // The settings of the batch comparison, entered as a person enters them.
    void Enter(GUI::MapperDlg &dialog, int size)
    {
        dialog.m_pLowMesh->setCurrentIndex(0);
        Type(dialog.m_pOutputFolder->GetEdit(), File(QStringLiteral("dialog")));
        Type(dialog.m_pNormalMask, QStringLiteral("n"));
        Type(dialog.m_pDisplacementMask, QStringLiteral("d"));
        Type(dialog.m_pWidth, QString::number(size));
        Type(dialog.m_pHeight, QString::number(size));
        Type(dialog.m_pRange->GetEdit(), QStringLiteral("0.3"));
        dialog.m_pNormalFormat->setCurrentIndex(2);
        dialog.m_pDisplacementType->setCurrentIndex(1);
    }

    // The batch bake of the same sheets and settings (32 pixels, float maps, search
    // distance 0.3) writes the bytes the maps in `folder` hold.
    void ExpectTheBatchBakesBytes(const QString &folder)
    {
        MapExtraction::Mapper batch;
        batch.m_aMapWidth.SetValue(32);
        batch.m_aMapHeight.SetValue(32);
        batch.m_aNormalMapFormat.SetValue(2);
        batch.m_aDisplacementMapFormat.SetValue(MapExtraction::mapFloat);
        batch.m_aNormalMapFilename.SetValue(QStringLiteral("n"));
        batch.m_aDisplacementMapFilename.SetValue(QStringLiteral("d"));
        batch.m_sMapFolder = File(QStringLiteral("batch/"));
        // The search distance follows the low mesh, so it is set once the bake has the mesh:
        // the same order as the command line's switches after the engine's defaults.
        batch.m_aSearchDistance.SetValue(0.3f);
        QString error;
        ASSERT_TRUE(MapExtraction::BakeFromFiles(batch, File(QStringLiteral("low.obj")),
                                                 File(QStringLiteral("high.obj")), &error))
            << qPrintable(error);
        for (const char *map : {"n.tif", "d.tif"}) {
            const QByteArray baked = Bytes(File(folder + QLatin1String(map)));
            EXPECT_FALSE(baked.isEmpty()) << map;
            EXPECT_EQ(baked, Bytes(File(QStringLiteral("batch/") + QLatin1String(map)))) << map;
        }
    }

    // A baking operation made from Utilities > Texture Baking > New Operation, named `name`.
    MapExtraction::Mapper *NewOperation(const QString &name)
    {
        QMenu *bakes = nullptr;
        for (QAction *top : m_window->menuBar()->actions())
            if (top->text() == QLatin1String("Utilities"))
                for (QAction *entry : top->menu()->actions())
                    if (entry->text() == QLatin1String("Texture Baking"))
                        bakes = entry->menu();
        if (!bakes)
            return nullptr;
        emit bakes->aboutToShow();
        for (QAction *entry : bakes->actions())
            if (entry->text() == QLatin1String("New Operation"))
                entry->trigger();
        for (General::Node *node = General::Node::GetHead(); node; node = node->GetNext())
            if (node->GetTypeInfo() == &MapExtraction::Mapper::s_typeInfo && node->GetName() == name)
                return static_cast<MapExtraction::Mapper *>(node);
        return nullptr;
    }
    // The button of the operation's page with `text` (Start, Cancel).
    QPushButton *PageButton(const QString &name, const char *text = "Start")
    {
        for (auto *panel : m_window->findChildren<GUI::FloatingPanel *>())
            if (panel->windowTitle() == name)
                for (auto *button : panel->findChildren<QPushButton *>())
                    if (button->text() == QLatin1String(text))
                        return button;
        return nullptr;
    }
    QPushButton *PageStart(const QString &name) { return PageButton(name); }

    // Create > Mesh > Plane, every face subdivided twice and one Soft stroke across level 2,
    // as a person sculpts it: the lower levels are not stepped down to.
    // The window with Create > Mesh > Plane as its scene, every face selected and subdivided
    // once; null when the plane is not made.
    Object *SubdividedPlane()
    {
        Build();
        RunMenu({QStringLiteral("Create"), QStringLiteral("Mesh"), QStringLiteral("Plane")});
        if (m_window->GetScene()->GetObjectCount() != 1)
            return nullptr;
        Object *plane = m_window->GetScene()->GetObject(0);
        Interface &controller = *m_window->GetInterface();
        controller.SetActiveObject(plane);
        controller.RunCommand("Select all");
        controller.RunCommand("Subdivide faces");
        return plane;
    }
    Object *SculptedPlane()
    {
        Object *plane = SubdividedPlane();
        if (!plane)
            return nullptr;
        Interface &controller = *m_window->GetInterface();
        controller.RunCommand("Subdivide faces");
        controller.RunCommand("Deselect all");
        if (plane->LevelCount() != 3 || plane->m_pActiveLevel != plane->GetLevel(2))
            return nullptr;
        controller.ApplyTrayItem(Brush::Find(QStringLiteral("Soft")), false);
        Interface::Redraw();
        Settle();
        QPoint start, end;
        if (!FindStroke(plane->GetLevel(2), start, end))
            return nullptr;
        for (int pass = 0; pass < 3; ++pass)
            Stroke(start + QPoint(0, 6 * pass), end + QPoint(0, 6 * pass));
        return plane;
    }
    // Selects the faces of `level` whose corners lie left of the middle on the whole, as a
    // rectangle over the left half does; false when there are none.
    static bool SelectLeftHalf(SubdivLevel &level)
    {
        General::Store<unsigned int> left;
        for (unsigned f = 0; f < level.m_iFaceCount; ++f) {
            unsigned corners[4];
            const unsigned count = level.FaceCorners(f, corners);
            float x = 0.0f;
            for (unsigned c = 0; c < count; ++c)
                x += level.m_pVertices[corners[c]].m_vPosition.x;
            if (x < 0.0f)
                left.Add(f);
        }
        if (left.GetItemCount() == 0)
            return false;
        MeshEdits::Get().SelectFaces(level, left);
        return true;
    }
    // The baking window set to bake `plane`'s level 0 from its own levels into dialog/.
    GUI::MapperDlg *OwnLevelsWindow(Object &plane)
    {
        m_window->GetInterface()->RunCommand("Texture bake");
        const QList<GUI::MapperDlg *> dialogs = m_window->findChildren<GUI::MapperDlg *>();
        if (dialogs.isEmpty())
            return nullptr;
        GUI::MapperDlg &dialog = *dialogs.back();
        dialog.m_pLowMesh->setCurrentIndex(dialog.m_pLowMesh->findText(plane.GetObjectName() +
                                                                       QStringLiteral(" (level: 0)")));
        dialog.m_pHighMesh->setCurrentIndex(dialog.m_pHighMesh->findText(plane.GetName()));
        if (dialog.m_pLowMesh->currentIndex() < 0 || dialog.m_pHighMesh->currentIndex() < 0)
            return nullptr;
        Type(dialog.m_pOutputFolder->GetEdit(), File(QStringLiteral("dialog")));
        Type(dialog.m_pNormalMask, QStringLiteral("n"));
        Type(dialog.m_pDisplacementMask, QStringLiteral("d"));
        Type(dialog.m_pWidth, QStringLiteral("64"));
        Type(dialog.m_pHeight, QStringLiteral("64"));
        Type(dialog.m_pRange->GetEdit(), QStringLiteral("0.2"));
        // The window recalls the last run's choices: these are set, not taken.
        dialog.m_pNormalFormat->setCurrentIndex(0);
        dialog.m_pDisplacementType->setCurrentIndex(1);
        return &dialog;
    }
    // Start in the window, which must finish cleanly; the maps it wrote.
    QList<QByteArray> BakeInWindow(GUI::MapperDlg &dialog)
    {
        QTest::mouseClick(dialog.m_pStart, Qt::LeftButton);
        EXPECT_EQ(Recorder().boxes, QStringList{QStringLiteral("Finished: Map extraction finished without errors")})
            << qPrintable(Recorder().boxes.join(QLatin1Char('\n')));
        return WindowMaps();
    }
    // Saves a render-farm job from `dialog` into `job` with Save Job, answering the job
    // window, asked through the modal interface, with the two mesh files: whether it was
    // asked, with its window title and proposed job title.
    bool SaveJob(GUI::MapperDlg &dialog, const QString &low, const QString &high, const QString &job,
                 QStringList *titles = nullptr)
    {
        m_modals.save = job;
        bool asked = false;
        m_modals.answer = [&](QDialog &shown) {
            auto *spider = qobject_cast<GUI::SpiderDlg *>(&shown);
            if (!spider || asked)
                return false;
            asked = true;
            if (titles)
                *titles = {spider->windowTitle(), spider->m_cTitle->text()};
            spider->m_cLowResPath->setText(low);
            spider->m_cHighResPath->setText(high);
            spider->okButton->click();
            return spider->result() == QDialog::Accepted;
        };
        Recorder().Clear();
        testsupport::ModalWatch watch;
        QTest::mouseClick(dialog.m_pSaveJob, Qt::LeftButton);
        m_modals.answer = nullptr;
        EXPECT_TRUE(watch.shown.isEmpty()) << qPrintable(watch.shown.join(QLatin1Char('|'))) << " ran a loop of its own";
        return asked;
    }
    // Saves a render-farm job from `dialog` (its meshes as BIO files, which hold positions
    // exactly), takes the window's maps away and runs frame 1 through the program's own
    // parser into `engine`: the maps the frame wrote.
    QList<QByteArray> FrameOfSavedJob(GUI::MapperDlg &dialog, MapExtraction::Mapper &engine,
                                      const char *meshType = "bio")
    {
        for (const char *map : {"dialog/n.tif", "dialog/d.tif"})
            EXPECT_TRUE(QFile::remove(File(QLatin1String(map))));
        EXPECT_TRUE(SaveJob(dialog, File(QStringLiteral("farm low.") + QLatin1String(meshType)),
                            File(QStringLiteral("farm high.") + QLatin1String(meshType)), File(QStringLiteral("bake.RDR"))));
        EXPECT_TRUE(Recorder().boxes.isEmpty()) << qPrintable(Recorder().boxes.join(QLatin1Char('\n')));
        QFile file(m_modals.save);
        if (!file.open(QIODevice::ReadOnly)) {
            ADD_FAILURE() << "no job file";
            return {};
        }
        const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        if (lines.size() < 2) {
            ADD_FAILURE() << "the job file has no command line";
            return {};
        }
        QString command = lines[1].mid(int(qstrlen("GEN_EXELINUX ")));
        command.replace(QLatin1String(MapExtraction::SpiderJob::kFrameToken), QStringLiteral("1"));
        CommandLine line(QProcess::splitCommand(command), m_dir.path());
        EXPECT_TRUE(line.Apply(&engine)) << qPrintable(line.Error());
        QString error;
        EXPECT_TRUE(MapExtraction::BakeFromFiles(engine, line.LowMesh(), line.HighMesh(), &error))
            << qPrintable(error);
        return WindowMaps();
    }
    // Bakes in the window, then frame 1 of the job saved from it into `engine`: the frame
    // writes the window's maps byte for byte, and they are not empty.
    void ExpectFrameWritesTheWindowsMaps(GUI::MapperDlg &dialog, MapExtraction::Mapper &engine)
    {
        const QList<QByteArray> window = BakeInWindow(dialog);
        ASSERT_FALSE(HasFailure());
        const QList<QByteArray> frame = FrameOfSavedJob(dialog, engine);
        ASSERT_FALSE(HasFailure());
        for (int map = 0; map < 2; ++map) {
            EXPECT_FALSE(window[map].isEmpty()) << map;
            EXPECT_EQ(frame[map], window[map]) << map;
        }
    }
    // The maps of dialog/ as bytes.
    QList<QByteArray> WindowMaps()
    {
        return {Bytes(File(QStringLiteral("dialog/n.tif"))), Bytes(File(QStringLiteral("dialog/d.tif")))};
    }

    ScriptedModals m_modals;
};

}  // namespace

TEST_F(MapperDlgTest, ABakeFromTheWindowWritesTheBytesOfTheBatchBake)
{
    REQUIRE_WINDOW_GL();
    GUI::MapperDlg *dialog = Open();
    ASSERT_TRUE(dialog);
    Enter(*dialog, 32);
    m_modals.open = File(QStringLiteral("high.obj"));
    QTest::mouseClick(dialog->m_pBrowseHigh, Qt::LeftButton);
    EXPECT_EQ(m_modals.captions, QStringList{QStringLiteral("Choose mesh file")});
    EXPECT_EQ(dialog->m_pHighMesh->currentText(), File(QStringLiteral("high.obj")));
    EXPECT_EQ(dialog->m_pRange->GetValue(), 0.3f);
    dialog->grab().save(QStringLiteral(TEVRIN_SCREENSHOTS "/texture_baking.png"));
    QTest::mouseClick(dialog->m_pStart, Qt::LeftButton);
    EXPECT_TRUE(Recorder().boxes.contains(QStringLiteral("Finished: Map extraction finished without errors")))
        << qPrintable(Recorder().boxes.join(QLatin1Char('\n')));
    EXPECT_TRUE(dialog->m_pStart->isEnabled());

    ExpectTheBatchBakesBytes(QStringLiteral("dialog/"));
}

TEST_F(MapperDlgTest, ABakeClearsWhatAKilledRunOfItsNamesLeftAndItsTableNamesFilesThatExist)
{
    REQUIRE_WINDOW_GL();
    GUI::MapperDlg *dialog = OpenEightBitBake();
    ASSERT_TRUE(dialog);
    // What a run of the same names that was killed while writing its maps left, beside a
    // file of the person's own.
    const QString folder = File(QStringLiteral("dialog"));
    ASSERT_TRUE(QDir().mkpath(folder));
    for (const char *name : {"d_temp.tif", "d_temp.tif.part", "n.baking.tif.part", "d.baking.tif", "mine.tif"}) {
        QFile file(folder + QLatin1Char('/') + QLatin1String(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("partial");
    }
    QTest::mouseClick(dialog->m_pStart, Qt::LeftButton);
    ASSERT_TRUE(Recorder().boxes.contains(QStringLiteral("Finished: Map extraction finished without errors")))
        << qPrintable(Recorder().boxes.join(QLatin1Char('\n')));
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name),
              QStringList({QStringLiteral("d.tif"), QStringLiteral("mine.tif"), QStringLiteral("n.tif")}));
    // Every map the results table names is there.
    const QTableWidget *table = dialog->GetResults()->GetTable();
    QStringList named;
    for (int row = 0; row < table->rowCount(); ++row)
        for (int column = 0; column < table->columnCount(); ++column)
            if (const QTableWidgetItem *item = table->item(row, column))
                if (item->text().startsWith(folder))
                    named << item->text();
    EXPECT_EQ(named, QStringList({folder + QStringLiteral("/n.tif"), folder + QStringLiteral("/d.tif")}));
}

// A baking operation made from Utilities > Texture Baking > New Operation bakes from its own
// page: its Start button writes the bytes of the batch bake with the same settings.
TEST_F(MapperDlgTest, AnOperationsPageStartBakesTheMapsOfTheBatchBake)
{
    REQUIRE_WINDOW_GL();
    Build();
    m_window->GetInterface()->OpenFile(false, File(QStringLiteral("low.obj")), 0);
    ASSERT_EQ(m_window->GetScene()->GetObjectCount(), 1);
    ASSERT_TRUE(QDir(m_dir.path()).mkpath(QStringLiteral("page")));
    MapExtraction::Mapper *operation = NewOperation(QStringLiteral("Baker #0"));
    ASSERT_NE(operation, nullptr);
    // The settings as the page's rows write them.
    operation->m_aLowMesh.SetValue(m_window->GetScene()->GetObject(0));
    operation->m_aLoadMeshFromFile.SetValue(File(QStringLiteral("high.obj")));
    operation->m_aMapWidth.SetValue(32);
    operation->m_aMapHeight.SetValue(32);
    operation->m_aNormalMapFormat.SetValue(2);
    operation->m_aDisplacementMapFormat.SetValue(MapExtraction::mapFloat);
    operation->m_aNormalMapFilename.SetValue(File(QStringLiteral("page/n")));
    operation->m_aDisplacementMapFilename.SetValue(File(QStringLiteral("page/d")));
    operation->m_aSearchDistance.SetValue(0.3f);
    QPushButton *start = PageStart(QStringLiteral("Baker #0"));
    ASSERT_NE(start, nullptr);
    QTest::mouseClick(start, Qt::LeftButton);
    EXPECT_TRUE(Recorder().boxes.filter(QStringLiteral("Map extraction finished without errors")).size() == 1)
        << qPrintable(Recorder().boxes.join(QLatin1Char('\n')));

    ExpectTheBatchBakesBytes(QStringLiteral("page/"));
}

// The operation's page says why a run failed, as the window does, its Cancel stops a run, and
// a map name typed with its extension is written with it once.
TEST_F(MapperDlgTest, AnOperationsPageSaysWhyARunFailedAndItsCancelStopsTheRun)
{
    REQUIRE_WINDOW_GL();
    fixtures::WriteSheet(File(QStringLiteral("far.obj")), 8, [](float, float) { return 50.0f; }, false);
    Build();
    m_window->GetInterface()->OpenFile(false, File(QStringLiteral("low.obj")), 0);
    ASSERT_EQ(m_window->GetScene()->GetObjectCount(), 1);
    ASSERT_TRUE(QDir(m_dir.path()).mkpath(QStringLiteral("page")));
    MapExtraction::Mapper *operation = NewOperation(QStringLiteral("Baker #0"));
    ASSERT_NE(operation, nullptr);
    operation->m_aLowMesh.SetValue(m_window->GetScene()->GetObject(0));
    operation->m_aLoadMeshFromFile.SetValue(File(QStringLiteral("far.obj")));
    operation->m_aMapWidth.SetValue(8);
    operation->m_aMapHeight.SetValue(8);
    operation->m_aNormalMapFilename.SetValue(File(QStringLiteral("page/n.tif")));
    operation->m_aDisplacementMapFilename.SetValue(File(QStringLiteral("page/d.TIF")));
    operation->m_aSearchDistance.SetValue(0.3f);
    QPushButton *start = PageButton(QStringLiteral("Baker #0"));
    QPushButton *cancel = PageButton(QStringLiteral("Baker #0"), "Cancel");
    ASSERT_NE(start, nullptr);
    ASSERT_NE(cancel, nullptr);
    QTest::mouseClick(start, Qt::LeftButton);
    ASSERT_EQ(Recorder().boxes.size(), 1) << qPrintable(Recorder().boxes.join(QLatin1Char('\n')));
    EXPECT_TRUE(Recorder().boxes[0].startsWith(QStringLiteral(
        "Error: Map extraction failed: No face of the high resolution mesh lies within the search distance")))
        << qPrintable(Recorder().boxes[0]);

    // A long run, cancelled from the page while it bakes.
    operation->m_aLoadMeshFromFile.SetValue(File(QStringLiteral("high.obj")));
    operation->m_aMapWidth.SetValue(512);
    operation->m_aMapHeight.SetValue(512);
    bool runningAtCancel = false;
    QTimer canceller;
    QObject::connect(&canceller, &QTimer::timeout, [&] {
        if (!operation->IsRunning())
            return;
        canceller.stop();
        runningAtCancel = true;
        QTest::mouseClick(cancel, Qt::LeftButton);
    });
    canceller.start(1);
    Recorder().Clear();
    QTest::mouseClick(start, Qt::LeftButton);
    EXPECT_TRUE(runningAtCancel);
    EXPECT_EQ(Recorder().boxes, QStringList{QStringLiteral("Cancelled: Map extraction was cancelled")});
    EXPECT_FALSE(QFile::exists(File(QStringLiteral("page/n.tif"))));

    // The typed extensions are kept, not doubled.
    operation->m_aMapWidth.SetValue(8);
    operation->m_aMapHeight.SetValue(8);
    Recorder().Clear();
    QTest::mouseClick(start, Qt::LeftButton);
    EXPECT_EQ(QDir(File(QStringLiteral("page"))).entryList(QDir::Files), (QStringList{"d.tif", "n.tif"}))
        << qPrintable(Recorder().boxes.join(QLatin1Char('\n')));
}

// The first bake a sculptor makes: Create > Mesh > Plane, every face selected and
// subdivided twice, the finest level raised by a stroke; low "Plane (level: 0)" and high the
// same object. The window, the operation's page and the two surfaces exported as files all
// bake the stroke, byte for byte the same.
TEST_F(MapperDlgTest, AnObjectsOwnLevelsBakeTheStrokeInTheWindowOnThePageAndAsFiles)
{
    REQUIRE_WINDOW_GL();
    Build();
    Interface &controller = *m_window->GetInterface();
    for (QAction *top : m_window->menuBar()->actions())
        if (top->text() == QLatin1String("Create"))
            for (QAction *entry : top->menu()->actions())
                if (entry->text() == QLatin1String("Mesh"))
                    for (QAction *mesh : entry->menu()->actions())
                        if (mesh->text() == QLatin1String("Plane"))
                            mesh->trigger();
    ASSERT_EQ(m_window->GetScene()->GetObjectCount(), 1);
    Object *plane = m_window->GetScene()->GetObject(0);
    controller.SetActiveObject(plane);
    controller.RunCommand("Select all");
    controller.RunCommand("Subdivide faces");
    controller.RunCommand("Subdivide faces");
    ASSERT_EQ(plane->LevelCount(), 3);
    // The stroke's bump along the plane's normal, in steps the exported text holds exactly.
    SubdivLevel *top = plane->GetLevel(2);
    for (unsigned v = 0; v < top->m_iVertexCount; ++v) {
        General::Vector &p = top->m_pVertices[v].m_vPosition;
        const float bump = 0.0625f * std::exp(-(p.x * p.x + p.z * p.z) / 0.2f);
        p.y += std::round(bump * 256.0f) / 256.0f;
    }
    top->CalculateNormals(false);
    for (const char *folder : {"page", "files"})
        ASSERT_TRUE(QDir(m_dir.path()).mkpath(QLatin1String(folder)));

    m_window->GetInterface()->RunCommand("Texture bake");
    const QList<GUI::MapperDlg *> dialogs = m_window->findChildren<GUI::MapperDlg *>();
    ASSERT_FALSE(dialogs.isEmpty());
    GUI::MapperDlg &dialog = *dialogs.back();
    const int low = dialog.m_pLowMesh->findText(plane->GetObjectName() + QStringLiteral(" (level: 0)"));
    ASSERT_GE(low, 0);
    dialog.m_pLowMesh->setCurrentIndex(low);
    dialog.m_pHighMesh->setCurrentIndex(dialog.m_pHighMesh->findText(plane->GetName()));
    ASSERT_GE(dialog.m_pHighMesh->currentIndex(), 0);
    Type(dialog.m_pOutputFolder->GetEdit(), File(QStringLiteral("dialog")));
    Type(dialog.m_pNormalMask, QStringLiteral("n"));
    Type(dialog.m_pDisplacementMask, QStringLiteral("d"));
    Type(dialog.m_pWidth, QStringLiteral("32"));
    Type(dialog.m_pHeight, QStringLiteral("32"));
    Type(dialog.m_pRange->GetEdit(), QStringLiteral("0.2"));
    dialog.m_pNormalFormat->setCurrentIndex(0);
    dialog.m_pDisplacementType->setCurrentIndex(0);
    QTest::mouseClick(dialog.m_pStart, Qt::LeftButton);
    EXPECT_EQ(Recorder().boxes, QStringList{QStringLiteral("Finished: Map extraction finished without errors")});

    MapExtraction::Mapper *operation = NewOperation(QStringLiteral("Baker #0"));
    ASSERT_NE(operation, nullptr);
    operation->m_aLowMesh.SetValue(plane);
    operation->m_aHighMesh.SetValue(plane);
    // The settings the window's defaults give.
    operation->m_aMapWidth.SetValue(32);
    operation->m_aMapHeight.SetValue(32);
    operation->m_aNormalMapFilename.SetValue(File(QStringLiteral("page/n")));
    operation->m_aDisplacementMapFilename.SetValue(File(QStringLiteral("page/d")));
    operation->m_aSearchDistance.SetValue(0.2f);
    QPushButton *start = PageStart(QStringLiteral("Baker #0"));
    ASSERT_NE(start, nullptr);
    Recorder().Clear();
    QTest::mouseClick(start, Qt::LeftButton);
    ASSERT_EQ(Recorder().boxes.size(), 1);
    EXPECT_TRUE(Recorder().boxes[0].startsWith(QStringLiteral("Finished: Map extraction finished without errors\n")))
        << qPrintable(Recorder().boxes[0]);

    // The same two surfaces as files, baked by the batch road's bake.
    Scene &scene = *m_window->GetScene();
    ASSERT_TRUE(scene.ExportLevels(File(QStringLiteral("plane0.obj")), false, false, true, {plane}));
    ASSERT_TRUE(scene.ExportLevels(File(QStringLiteral("plane2.obj")), false, false, true, {top}));
    MapExtraction::Mapper batch;
    batch.m_aMapWidth.SetValue(32);
    batch.m_aMapHeight.SetValue(32);
    batch.m_aNormalMapFilename.SetValue(QStringLiteral("n"));
    batch.m_aDisplacementMapFilename.SetValue(QStringLiteral("d"));
    batch.m_sMapFolder = File(QStringLiteral("files/"));
    batch.m_aSearchDistance.SetValue(0.2f);
    QString error;
    ASSERT_TRUE(MapExtraction::BakeFromFiles(batch, File(QStringLiteral("plane0.obj")),
                                             File(QStringLiteral("plane2.obj")), &error))
        << qPrintable(error);
    EXPECT_TRUE(batch.m_aNotices.isEmpty()) << qPrintable(batch.m_aNotices.join('\n'));
    for (const char *map : {"n.tif", "d.tif"}) {
        const QByteArray baked = Bytes(File(QStringLiteral("dialog/") + QLatin1String(map)));
        EXPECT_FALSE(baked.isEmpty()) << map;
        EXPECT_EQ(baked, Bytes(File(QStringLiteral("page/") + QLatin1String(map)))) << map;
        EXPECT_EQ(baked, Bytes(File(QStringLiteral("files/") + QLatin1String(map)))) << map;
        const QString shot = QStringLiteral(TEVRIN_SCREENSHOTS "/own_levels_") + QLatin1String(map);
        QFile::remove(shot);
        QFile::copy(File(QStringLiteral("dialog/") + QLatin1String(map)), shot);
    }
    // The stroke is in the map: its middle stands well above its corner.
    MapExtraction::MapBuffer displacement;
    displacement.Allocate(32, 32, MapExtraction::MapBuffer::typeByte, 1);
    ASSERT_TRUE(displacement.Load(File(QStringLiteral("dialog/d"))));
    EXPECT_GT(displacement.GetValue(16, 16, 0), displacement.GetValue(1, 1, 0) + 0.25f);
}

TEST_F(MapperDlgTest, StartAfterASubdivisionBakesAndOneResultsWindowServesEveryRun)
{
    REQUIRE_WINDOW_GL();
    GUI::MapperDlg *dialog = Open();
    ASSERT_TRUE(dialog);
    Enter(*dialog, 8);
    m_modals.open = File(QStringLiteral("high.obj"));
    QTest::mouseClick(dialog->m_pBrowseHigh, Qt::LeftButton);
    // The object gains a level while the window is open; its level 0 is still chosen.
    Object *object = m_window->GetScene()->GetObject(0);
    m_window->GetInterface()->SetActiveObject(object);
    m_window->GetInterface()->RunCommand("Subdivide faces");
    ASSERT_EQ(object->LevelCount(), 2);
    for (int run = 0; run < 3; ++run) {
        Recorder().Clear();
        QTest::mouseClick(dialog->m_pStart, Qt::LeftButton);
        EXPECT_EQ(Recorder().boxes, QStringList{QStringLiteral("Finished: Map extraction finished without errors")})
            << "run " << run;
    }
    EXPECT_TRUE(dialog->m_pLowMesh->currentText().endsWith(QLatin1String("(level: 0)")));
    const QList<GUI::MapperProgressDlg *> results = m_window->findChildren<GUI::MapperProgressDlg *>();
    ASSERT_EQ(results.size(), 1);
    EXPECT_TRUE(results[0]->isVisible());
    ASSERT_EQ(dialog->GetResults(), results[0]);
    // The rows are the last run's: one tile.
    EXPECT_EQ(dialog->GetResults()->GetTable()->rowCount(), 1);
}

TEST_F(MapperDlgTest, ABakeWithoutAHighSurfaceIsRefusedAndStartStaysUsable)
{
    REQUIRE_WINDOW_GL();
    GUI::MapperDlg *dialog = Open();
    ASSERT_TRUE(dialog);
    Enter(*dialog, 8);
    EXPECT_EQ(dialog->m_pHighMesh->currentIndex(), -1);
    // Return in the fields above started nothing.
    EXPECT_TRUE(Recorder().boxes.isEmpty()) << qPrintable(Recorder().boxes.join(QLatin1Char('\n')));
    QTest::mouseClick(dialog->m_pStart, Qt::LeftButton);
    EXPECT_EQ(Recorder().boxes, QStringList{QStringLiteral("Error: No high resolution mesh specified")});
    EXPECT_FALSE(QFile::exists(File(QStringLiteral("dialog/n.tif"))));
    // After the refusal a bake can start again. The low level's own object, which has no
    // level above it, is refused too, saying what to do.
    EXPECT_TRUE(dialog->m_pStart->isEnabled());
    dialog->m_pHighMesh->setCurrentIndex(0);
    ASSERT_GE(dialog->m_pHighMesh->currentIndex(), 0);
    Recorder().Clear();
    QTest::mouseClick(dialog->m_pStart, Qt::LeftButton);
    ASSERT_EQ(Recorder().boxes.size(), 1);
    EXPECT_TRUE(Recorder().boxes[0].startsWith(
        QStringLiteral("Error: The high resolution mesh is the low mesh's own object, which has no level above level 0")))
        << qPrintable(Recorder().boxes[0]);
    EXPECT_FALSE(QFile::exists(File(QStringLiteral("dialog/n.tif"))));
    // This one has its surface.
    m_modals.open = File(QStringLiteral("high.obj"));
    QTest::mouseClick(dialog->m_pBrowseHigh, Qt::LeftButton);
    Recorder().Clear();
    QTest::mouseClick(dialog->m_pStart, Qt::LeftButton);
    EXPECT_TRUE(QFile::exists(File(QStringLiteral("dialog/n.tif"))))
        << qPrintable(Recorder().boxes.join(QLatin1Char('\n')));
}

// A low mesh without texture coordinates gives the maps no layout: the window says so at
// once, opens no results window and bakes nothing.
TEST_F(MapperDlgTest, ALowMeshWithoutTextureCoordinatesIsRefusedAtOnceSayingWhy)
{
    REQUIRE_WINDOW_GL();
    fixtures::WriteSheet(File(QStringLiteral("low.obj")), 4, [](float, float) { return 0.0f; }, false);
    GUI::MapperDlg *dialog = Open();
    ASSERT_TRUE(dialog);
    Enter(*dialog, 8);
    m_modals.open = File(QStringLiteral("high.obj"));
    QTest::mouseClick(dialog->m_pBrowseHigh, Qt::LeftButton);
    Recorder().Clear();
    QTest::mouseClick(dialog->m_pStart, Qt::LeftButton);
    // Where texture coordinates come from, said by the refusal and by the README's bake section.
    const QString whence = QStringLiteral("File > Import UV takes them from a copy of the mesh that has them");
    EXPECT_EQ(Recorder().boxes, QStringList{QStringLiteral(
                                    "Error: The low mesh has no texture coordinates: the maps follow them, so give "
                                    "the low mesh texture coordinates before baking. Tevrin makes none for an "
                                    "imported mesh: %1").arg(whence)});
    QFile readme(QStringLiteral(TEVRIN_TEST_DATA "/../../README.md"));
    ASSERT_TRUE(readme.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(readme.readAll()).simplified();
    EXPECT_TRUE(text.contains(QStringLiteral("Tevrin makes no texture coordinates for an imported mesh: %1.").arg(whence)));
    EXPECT_TRUE(m_window->findChildren<GUI::MapperProgressDlg *>().isEmpty());
    EXPECT_FALSE(QFile::exists(File(QStringLiteral("dialog/n.tif"))));
    EXPECT_TRUE(dialog->m_pStart->isEnabled());
}

// A run that fails tells the person why: a high mesh far from the low one is out of the
// search distance's reach, not an empty file.
TEST_F(MapperDlgTest, AFailedRunSaysWhyInTheWindow)
{
    REQUIRE_WINDOW_GL();
    fixtures::WriteSheet(File(QStringLiteral("far.obj")), 8, [](float, float) { return 50.0f; }, false);
    GUI::MapperDlg *dialog = Open();
    ASSERT_TRUE(dialog);
    Enter(*dialog, 8);
    m_modals.open = File(QStringLiteral("far.obj"));
    QTest::mouseClick(dialog->m_pBrowseHigh, Qt::LeftButton);
    QTest::mouseClick(dialog->m_pStart, Qt::LeftButton);
    ASSERT_EQ(Recorder().boxes.size(), 1) << qPrintable(Recorder().boxes.join(QLatin1Char('\n')));
    EXPECT_TRUE(Recorder().boxes[0].startsWith(QStringLiteral(
        "Error: Map extraction failed: No face of the high resolution mesh lies within the search distance")))
        << qPrintable(Recorder().boxes[0]);
    EXPECT_FALSE(QFile::exists(File(QStringLiteral("dialog/n.tif"))));
}

// Short of memory, a bake in the window fails as a whole: the box says what could not be had
// and no map is left. As in the README's bake under -limitmemory 1m, the tile is done and the
// memory runs out in the final pass over the 8-bit displacement map, whose working map must
// be read back: that pass went on without it and the run said it finished, with the normal
// map alone. The limit is set as the tile's displacement map shows in the results table, at
// the memory the tile held then less what the run frees before the final pass (measured in a
// run with room), plus room for the final pass's two maps but not for reading the file.
TEST_F(MapperDlgTest, ABakeShortOfMemoryFailsInTheBoxAndLeavesNoMap)
{
    REQUIRE_WINDOW_GL();
    GUI::MapperDlg *dialog = OpenEightBitBake();
    ASSERT_TRUE(dialog);
    const QString folder = File(QStringLiteral("dialog"));
    struct Unlimited {
        ~Unlimited() { General::SetMemoryLimit(~uint64_t(0)); }
    } unlimited;
    QStringList maps;
    const auto bake = [&] {
        for (const QString &file : QDir(folder).entryList(QDir::Files))
            QFile::remove(folder + QLatin1Char('/') + file);
        Recorder().Clear();
        QTest::mouseClick(dialog->m_pStart, Qt::LeftButton);
        General::SetMemoryLimit(~uint64_t(0));
        maps = QDir(folder).entryList(QDir::Files, QDir::Name);
        return Recorder().boxes.join(QLatin1Char('\n'));
    };
    // With room: both maps. The run makes the results window the next runs are watched in.
    const QStringList both{QStringLiteral("d.tif"), QStringLiteral("n.tif")};
    ASSERT_EQ(bake(), QStringLiteral("Finished: Map extraction finished without errors"));
    ASSERT_EQ(maps, both);
    ASSERT_NE(dialog->GetResults(), nullptr);
    uint64_t atTile = 0;
    std::function<void()> onTile;
    QObject::connect(dialog->GetResults()->GetTable()->model(), &QAbstractItemModel::dataChanged,
                     [&](const QModelIndex &index) {
                         if (index.column() == 4 && onTile)
                             onTile();
                     });
    // What the tile holds when its maps are saved, and what is left once the run is over.
    onTile = [&] { atTile = General::GetCountedMemory(); };
    ASSERT_EQ(bake(), QStringLiteral("Finished: Map extraction finished without errors"));
    ASSERT_EQ(maps, both);
    // The tile's own maps (float normals, float working displacement, the face index table)
    // are freed after the final pass; all else the tile held goes before it.
    const uint64_t tileMaps = 32 * 32 * (3 * 4 + 4 + 4);
    const uint64_t freedBefore = atTile - (General::GetCountedMemory() + tileMaps);
    // The final pass: a float map and an 8-bit map, then the file's rows and whole image.
    const uint64_t passMaps = 32 * 32 * (4 + 1), fileImage = 32 * 32 * 4;
    onTile = [&] { General::SetMemoryLimit(General::GetCountedMemory() - freedBefore + passMaps + fileImage / 2); };
    const QString refused = bake();
    EXPECT_TRUE(refused.startsWith(QStringLiteral("Error: Map extraction failed: Not enough memory to read the map %1/d_temp.tif (")
                                       .arg(folder)))
        << qPrintable(refused);
    EXPECT_FALSE(refused.contains(QLatin1Char('\n'))) << qPrintable(refused);
    EXPECT_TRUE(maps.isEmpty()) << qPrintable(maps.join(QLatin1Char(' ')));

    // An allocation refused by a throw (a standard container, the tile's tree) names what the
    // run was making then, in the same one line, and leaves no map either.
    onTile = [] { throw std::bad_alloc(); };
    const QString thrown = bake();
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^Error: Map extraction failed: Not enough memory for saving the maps "
                                                  "of tile [0-9]+$"))
                    .match(thrown)
                    .hasMatch())
        << qPrintable(thrown);
    EXPECT_TRUE(maps.isEmpty()) << qPrintable(maps.join(QLatin1Char(' ')));
}

TEST_F(MapperDlgTest, ClosingDuringABakeStopsTheRunAndTheWindowGoesAfterIt)
{
    REQUIRE_WINDOW_GL();
    GUI::MapperDlg *dialog = Open();
    ASSERT_TRUE(dialog);
    Enter(*dialog, 512);
    Type(dialog->m_pWorkers, QStringLiteral("1"));
    m_modals.open = File(QStringLiteral("high.obj"));
    QTest::mouseClick(dialog->m_pBrowseHigh, Qt::LeftButton);
    QPointer<GUI::MapperDlg> watched(dialog);
    bool runningAtClose = false;
    // The click lands while the run processes events.
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (!watched || !watched->IsRunning())
            return;
        closer.stop();
        runningAtClose = true;
        QTest::mouseClick(watched->m_pCancel, Qt::LeftButton);
        EXPECT_TRUE(watched);
    });
    closer.start(1);
    QTest::mouseClick(dialog->m_pStart, Qt::LeftButton);
    EXPECT_TRUE(runningAtClose);
    EXPECT_TRUE(Recorder().boxes.contains(QStringLiteral("Cancelled: Map extraction was cancelled")))
        << qPrintable(Recorder().boxes.join(QLatin1Char('\n')));
    // The window went once the run was over (its deletion waits on an event pass, which a
    // loaded machine may give late).
    EXPECT_TRUE(QTest::qWaitFor([&] { return !watched; }, 30000)) << "the window stayed after the run";
}

TEST_F(MapperDlgTest, AJobForASceneHighMeshExportsItAndItsFrameBakes)
{
    REQUIRE_WINDOW_GL();
    GUI::MapperDlg *dialog = Open();
    ASSERT_TRUE(dialog);
    Enter(*dialog, 16);
    // The scene's object is the high surface as well: the job must export the level above.
    Object *object = m_window->GetScene()->GetObject(0);
    m_window->GetInterface()->SetActiveObject(object);
    m_window->GetInterface()->RunCommand("Subdivide faces");
    ASSERT_EQ(object->LevelCount(), 2);
    dialog->m_pHighMesh->setCurrentIndex(0);
    const QString low = File(QStringLiteral("farm low.obj")), high = File(QStringLiteral("farm high.obj"));
    const QString job = File(QStringLiteral("bake.RDR"));
    QStringList titles;
    ASSERT_TRUE(SaveJob(*dialog, low, high, job, &titles));
    EXPECT_EQ(titles, (QStringList{"Creating spider project file", "tevrin map extraction"}));
    EXPECT_TRUE(Recorder().boxes.isEmpty()) << qPrintable(Recorder().boxes.join(QLatin1Char('\n')));
    EXPECT_GT(QFileInfo(low).size(), 0);
    EXPECT_GT(QFileInfo(high).size(), 0);
    QFile file(job);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 25);
    ASSERT_TRUE(lines[1].startsWith(QLatin1String("GEN_EXELINUX tevrin ")));
    EXPECT_EQ(lines[4], QStringLiteral("JOB_FRAMESTART 1"));
    EXPECT_EQ(lines[5], QStringLiteral("JOB_FRAMEEND 1"));

    // The queue's run of frame 1, through the program's own parser.
    QString command = lines[1].mid(int(qstrlen("GEN_EXELINUX ")));
    command.replace(QLatin1String(MapExtraction::SpiderJob::kFrameToken), QStringLiteral("1"));
    CommandLine line(QProcess::splitCommand(command), m_dir.path());
    MapExtraction::Mapper engine;
    ASSERT_TRUE(line.Apply(&engine)) << qPrintable(line.Error());
    EXPECT_EQ(line.LowMesh(), low);
    EXPECT_EQ(line.HighMesh(), high);
    QString error;
    EXPECT_TRUE(MapExtraction::BakeFromFiles(engine, line.LowMesh(), line.HighMesh(), &error)) << qPrintable(error);
    EXPECT_TRUE(QFile::exists(File(QStringLiteral("dialog/n.tif"))));
}

// Sculpted at level 2 and baked onto level 0 without stepping down: the lower levels are read
// as a step down leaves them, so the maps are those baked from files of level 0 exported after
// a step down and up and of level 2 as the window baked it. A step up rebuilds level 2 from its
// offsets to the smoothed level 1, which may round its positions by an ulp: level 2 is exported
// before it, and the bake after it is compared with files of that moment.
TEST_F(MapperDlgTest, ALowerLevelIsBakedAsTheSculptLeftItWithoutAStepDown)
{
    REQUIRE_WINDOW_GL();
    Object *plane = SculptedPlane();
    ASSERT_NE(plane, nullptr);
    GUI::MapperDlg *dialog = OwnLevelsWindow(*plane);
    ASSERT_NE(dialog, nullptr);
    const QList<QByteArray> window = BakeInWindow(*dialog);
    ASSERT_FALSE(HasFailure());
    Scene &scene = *m_window->GetScene();
    ASSERT_TRUE(scene.ExportLevels(File(QStringLiteral("baked high.bio")), false, false, true, {plane->GetLevel(2)}));

    Interface &controller = *m_window->GetInterface();
    controller.RunCommand("Level down faces");
    controller.RunCommand("Level up faces");
    ASSERT_EQ(plane->m_pActiveLevel, plane->GetLevel(2));
    ASSERT_TRUE(scene.ExportLevels(File(QStringLiteral("low.bio")), false, false, true, {plane}));
    ASSERT_TRUE(scene.ExportLevels(File(QStringLiteral("high.bio")), false, false, true, {plane->GetLevel(2)}));
    // The batch bake of low.bio and `high` into batch/.
    const auto batch = [&](const QString &high) {
        MapExtraction::Mapper engine;
        engine.m_aMapWidth.SetValue(64);
        engine.m_aMapHeight.SetValue(64);
        engine.m_aNormalMapFilename.SetValue(QStringLiteral("n"));
        engine.m_aDisplacementMapFilename.SetValue(QStringLiteral("d"));
        engine.m_aDisplacementMapFormat.SetValue(MapExtraction::mapFloat);
        engine.m_sMapFolder = File(QStringLiteral("batch/"));
        engine.m_aSearchDistance.SetValue(0.2f);
        QString error;
        EXPECT_TRUE(MapExtraction::BakeFromFiles(engine, File(QStringLiteral("low.bio")), File(high), &error))
            << qPrintable(error);
        return QList<QByteArray>{Bytes(File(QStringLiteral("batch/n.tif"))), Bytes(File(QStringLiteral("batch/d.tif")))};
    };
    const QList<QByteArray> files = batch(QStringLiteral("baked high.bio"));
    for (int map = 0; map < 2; ++map) {
        EXPECT_FALSE(window[map].isEmpty()) << map;
        EXPECT_EQ(window[map], files[map]) << map;
    }
    // And the window's bake after the step down and up bakes the levels as they now are.
    Recorder().Clear();
    QTest::mouseClick(dialog->m_pStart, Qt::LeftButton);
    EXPECT_EQ(WindowMaps(), batch(QStringLiteral("high.bio")));
}

// A render-farm job saved from the same window with the same settings: its frame writes the
// window's maps byte for byte, with the relief, not flat ones.
TEST_F(MapperDlgTest, AFarmJobOfAnObjectsOwnLevelsBakesTheWindowsMaps)
{
    REQUIRE_WINDOW_GL();
    Object *plane = SculptedPlane();
    ASSERT_NE(plane, nullptr);
    GUI::MapperDlg *dialog = OwnLevelsWindow(*plane);
    ASSERT_NE(dialog, nullptr);
    MapExtraction::Mapper engine;
    ASSERT_NO_FATAL_FAILURE(ExpectFrameWritesTheWindowsMaps(*dialog, engine));
    EXPECT_TRUE(engine.m_aNotices.isEmpty()) << qPrintable(engine.m_aNotices.join('\n'));
    for (const char *map : {"n.tif", "d.tif"}) {
        const QString shot = QStringLiteral(TEVRIN_SCREENSHOTS "/own_levels_farm_") + QLatin1String(map);
        QFile::remove(shot);
        QFile::copy(File(QStringLiteral("dialog/") + QLatin1String(map)), shot);
    }
}

// The window's run meets the finest level first and falls back to a coarser one where the
// finest is missing (a partial level) or lies beyond the search distance (a tall bump): the
// job's frame meets the same levels in the same order, so its maps are the window's.
class MapperDlgFallbackTest : public MapperDlgTest, public testing::WithParamInterface<bool> {};

TEST_P(MapperDlgFallbackTest, AFarmFrameFallsBackToTheLevelsTheWindowFallsBackTo)
{
    REQUIRE_WINDOW_GL();
    const bool partial = GetParam();
    Object *plane = SubdividedPlane();
    ASSERT_NE(plane, nullptr);
    Interface &controller = *m_window->GetInterface();
    if (partial) {
        // Only the faces left of the middle go on to level 2.
        controller.RunCommand("Deselect all");
        ASSERT_TRUE(SelectLeftHalf(*plane->GetLevel(1)));
    }
    controller.RunCommand("Subdivide faces");
    controller.RunCommand("Deselect all");
    ASSERT_EQ(plane->LevelCount(), 3);
    SubdivLevel *top = plane->GetLevel(2);
    ASSERT_EQ(top->m_bFull, !partial);
    // A low mound on levels 1 and 2 and, on level 2 alone, a spike at a vertex level 1 does
    // not have, rising past half the search distance (0.1), in steps the files hold exactly:
    // beneath the spike level 1 stays within reach.
    for (int level = 1; level <= 2; ++level) {
        SubdivLevel *mesh = plane->GetLevel(level);
        for (unsigned v = 0; v < mesh->m_iVertexCount; ++v) {
            General::Vector &p = mesh->m_pVertices[v].m_vPosition;
            const float dx = p.x + 0.1875f, dz = p.z + 0.1875f, r2 = dx * dx + dz * dz;
            float bump = 0.0625f * std::exp(-r2 / 0.5f);
            if (level == 2)
                bump += 0.25f * std::exp(-r2 / 0.002f);
            p.y += std::round(bump * 256.0f) / 256.0f;
        }
        mesh->CalculateNormals(false);
    }
    GUI::MapperDlg *dialog = OwnLevelsWindow(*plane);
    ASSERT_NE(dialog, nullptr);
    MapExtraction::Mapper engine;
    ASSERT_NO_FATAL_FAILURE(ExpectFrameWritesTheWindowsMaps(*dialog, engine));
}

// A Sphere whose left half went on to level 1, all of level 1 on to level 2, sculpted with
// eight Soft strokes at level 2 and baked onto level 0 from its own levels (range 0.05): the
// frame of the job saved with OBJ meshes, as the job window offers them, writes the window's
// maps byte for byte, and says as the window does that the right half found no surface. With
// the levels moved to the hard drive first, the job's high file still holds level 1 beneath
// level 2, which covers it whole.
class MapperDlgHalfSphereTest : public MapperDlgTest, public testing::WithParamInterface<bool> {};

TEST_P(MapperDlgHalfSphereTest, AFarmJobOfASphereSubdividedOnItsLeftHalfBakesTheWindowsMaps)
{
    REQUIRE_WINDOW_GL();
    const bool onDisk = GetParam();
    Build();
    RunMenu({QStringLiteral("Create"), QStringLiteral("Mesh"), QStringLiteral("Sphere")});
    ASSERT_EQ(m_window->GetScene()->GetObjectCount(), 1);
    Object *sphere = m_window->GetScene()->GetObject(0);
    Interface &controller = *m_window->GetInterface();
    controller.SetActiveObject(sphere);
    controller.RunCommand("Deselect all");
    ASSERT_TRUE(SelectLeftHalf(*sphere->GetLevel(0)));
    controller.RunCommand("Subdivide faces");
    controller.RunCommand("Subdivide faces");
    controller.RunCommand("Deselect all");
    ASSERT_EQ(sphere->LevelCount(), 3);
    ASSERT_EQ(sphere->GetLevel(1)->m_iFaceCount, 192u);
    ASSERT_EQ(sphere->GetLevel(2)->m_iFaceCount, 768u);
    controller.ApplyTrayItem(Brush::Find(QStringLiteral("Soft")), false);
    Interface::Redraw();
    Settle();
    QPoint start, end;
    ASSERT_TRUE(FindStroke(sphere->GetLevel(2), start, end, 60));
    for (int pass = 0; pass < 8; ++pass)
        Stroke(start + QPoint(0, 8 * pass - 28), end + QPoint(0, 8 * pass - 28));
    if (onDisk) {
        // Mesh > Move Levels Data, answered with OK.
        Recorder().answers = {0};
        controller.RunCommand("Move Levels Data");
        Recorder().answers.clear();
        Recorder().Clear();
        ASSERT_TRUE(sphere->m_bLevelsOnDisk);
    }
    GUI::MapperDlg *dialog = OwnLevelsWindow(*sphere);
    ASSERT_NE(dialog, nullptr);
    Type(dialog->m_pWidth, QStringLiteral("256"));
    Type(dialog->m_pHeight, QStringLiteral("256"));
    Type(dialog->m_pRange->GetEdit(), QStringLiteral("0.05"));
    // The right half has no level above the low one: the window says its texels are flat.
    QTest::mouseClick(dialog->m_pStart, Qt::LeftButton);
    ASSERT_EQ(Recorder().boxes.size(), 1);
    EXPECT_TRUE(Recorder().boxes[0].startsWith(QLatin1String("Finished: Map extraction finished"))) << qPrintable(Recorder().boxes[0]);
    const QList<QByteArray> window = WindowMaps();
    MapExtraction::Mapper engine;
    const QList<QByteArray> frame = FrameOfSavedJob(*dialog, engine, "obj");
    EXPECT_TRUE(engine.m_aNotices.join(QLatin1Char('\n')).contains(QLatin1String("found no high surface")))
        << qPrintable(engine.m_aNotices.join(QLatin1Char('\n')));
    for (int map = 0; map < 2; ++map) {
        EXPECT_FALSE(window[map].isEmpty()) << map;
        EXPECT_TRUE(frame[map] == window[map]) << map;
    }
    // The high file holds level 2 and, beneath it, level 1: 768 and 192 faces.
    QFile high(File(QStringLiteral("farm high.obj")));
    ASSERT_TRUE(high.open(QIODevice::ReadOnly));
    int faces = 0;
    while (!high.atEnd())
        faces += high.readLine().startsWith("f ");
    EXPECT_EQ(faces, 960);
    EXPECT_EQ(sphere->m_bLevelsOnDisk, onDisk);
}

INSTANTIATE_TEST_SUITE_P(LevelsInMemoryAndOnDisk, MapperDlgHalfSphereTest, testing::Bool(),
                         [](const testing::TestParamInfo<bool> &info) { return info.param ? "OnDisk" : "InMemory"; });

INSTANTIATE_TEST_SUITE_P(FullAndPartialFinestLevel, MapperDlgFallbackTest, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool> &info) { return info.param ? "Partial" : "Full"; });

// Closing the baking window gives the keyboard back to the main window: Page Down reaches the
// level commands without a click in the view first.
TEST_F(MapperDlgTest, ClosingTheWindowGivesTheKeyboardBackToTheMainWindow)
{
    REQUIRE_WINDOW_GL();
    GUI::MapperDlg *dialog = Open();
    ASSERT_TRUE(dialog);
    dialog->show();
    dialog->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(dialog));
    QTest::mouseClick(dialog->m_pCancel, Qt::LeftButton);
    EXPECT_TRUE(QTest::qWaitForWindowActive(m_window.get()));
    QWidget *focus = QApplication::focusWidget();
    ASSERT_NE(focus, nullptr);
    EXPECT_EQ(focus->window(), m_window.get());
}

// A selection set made while the baking window is open is offered as a high surface at once,
// and a bake from it takes that set.
TEST_F(MapperDlgTest, ASelectionSetMadeWhileTheWindowIsOpenIsOfferedAsAHighSurface)
{
    REQUIRE_WINDOW_GL();
    GUI::MapperDlg *dialog = Open();
    ASSERT_TRUE(dialog);
    const QString item = QStringLiteral("Selection set: Rim");
    ASSERT_EQ(dialog->m_pHighMesh->findText(item), -1);
    m_window->GetInterface()->RunCommand("Select all");
    m_window->GetInterface()->RunCommand("Create selection set");
    const SelectionSet *set = m_window->GetScene()->m_pSelectionSets;
    ASSERT_NE(set, nullptr);
    const int at = dialog->m_pHighMesh->findText(item);
    ASSERT_GE(at, 0);
    dialog->m_pHighMesh->setCurrentIndex(at);
    MapExtraction::Mapper mapper;
    dialog->Fill(mapper);
    EXPECT_EQ(mapper.m_aSelectionSet.GetValue(), set);
}

TEST_F(MapperDlgTest, FillCopiesTheControlsIntoTheSettings)
{
    REQUIRE_WINDOW_GL();
    GUI::MapperDlg *dialog = Open();
    ASSERT_TRUE(dialog);
    ASSERT_GE(dialog->m_pLowMesh->count(), 1);
    const QString text = dialog->m_pLowMesh->itemText(0);
    const int id = dialog->m_pLowMesh->itemData(0).toInt();
    EXPECT_EQ(GUI::MapperDlg::GetSubdivLevel(text, id), m_window->GetScene()->GetObject(0));
    EXPECT_EQ(GUI::MapperDlg::GetSubdivLevel(text.left(text.indexOf(QLatin1Char(' '))), id), nullptr);
    EXPECT_EQ(GUI::MapperDlg::GetSubdivLevel(text, id + 1000), nullptr);

    const struct {
        const char *workers;
        int displacementType, rayCenter;
        int format;
        float centre;
        int expectedWorkers;
    } cases[] = {
        {"abc", 0, 0, MapExtraction::map8Bit, 0.0f, 1},
        {"0", 1, 1, MapExtraction::mapFloat, 1.0f, 1},
        {"3", 2, 2, MapExtraction::mapNormalAlpha, 0.5f, 3},
    };
    for (const auto &c : cases) {
        Type(dialog->m_pWorkers, QLatin1String(c.workers));
        dialog->m_pDisplacementType->setCurrentIndex(c.displacementType);
        dialog->m_pRayCenter->setCurrentIndex(c.rayCenter);
        MapExtraction::Mapper mapper;
        dialog->Fill(mapper);
        mapper.SetupSearch();
        EXPECT_EQ(mapper.m_iWorkers, c.expectedWorkers) << c.workers;
        EXPECT_EQ(mapper.m_aDisplacementMapFormat.GetValue(), c.format);
        EXPECT_EQ(mapper.m_fRayCenter, c.centre);
        EXPECT_EQ(mapper.m_aLowMesh.GetValue(), m_window->GetScene()->GetObject(0));
    }
}

// With the levels moved to the hard drive the window bakes from the object's own levels the
// maps it bakes with them in memory: the low level, every face of which the finer levels
// cover, counts the faces it keeps on the drive, and the run reads them back.
TEST_F(MapperDlgTest, OwnLevelsOnTheHardDriveBakeTheMapsOfTheLevelsInMemory)
{
    REQUIRE_WINDOW_GL();
    Object *plane = SculptedPlane();
    ASSERT_NE(plane, nullptr);
    GUI::MapperDlg *dialog = OwnLevelsWindow(*plane);
    ASSERT_NE(dialog, nullptr);
    const QList<QByteArray> memory = BakeInWindow(*dialog);
    ASSERT_FALSE(HasFailure());

    Recorder().Clear();
    Recorder().answers = {0};
    m_window->GetInterface()->RunCommand("Move Levels Data");
    Recorder().answers.clear();
    ASSERT_TRUE(plane->m_bLevelsOnDisk);
    ASSERT_TRUE(plane->LevelsParked());
    ASSERT_EQ(plane->m_iFaceCount, 0u) << "the base's faces are not all on the drive";
    GUI::MapperDlg *again = OwnLevelsWindow(*plane);
    ASSERT_NE(again, nullptr);
    Recorder().Clear();
    EXPECT_EQ(BakeInWindow(*again), memory);
    EXPECT_TRUE(plane->LevelsParked()) << "the bake left the levels in memory";
}

// Escape on the results window, or its close button, does what its Cancel does while a run
// lasts: the run stops, no map is left in the folder, the window goes once the run has
// stopped, and the main window takes the keyboard at once. Hiding the window instead left
// a run no one could stop.
class MapperDlgResultsCloseTest : public MapperDlgTest, public testing::WithParamInterface<bool> {};

TEST_P(MapperDlgResultsCloseTest, EscapeOrTheCloseButtonCancelsTheRun)
{
    REQUIRE_WINDOW_GL();
    const bool escape = GetParam();
    GUI::MapperDlg *dialog = Open();
    ASSERT_TRUE(dialog);
    Enter(*dialog, 1024);
    Type(dialog->m_pWorkers, QStringLiteral("1"));
    m_modals.open = File(QStringLiteral("high.obj"));
    QTest::mouseClick(dialog->m_pBrowseHigh, Qt::LeftButton);
    QPointer<GUI::MapperProgressDlg> results;
    bool runningAtClose = false, shownAfterClose = false;
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (!dialog->IsRunning() || !dialog->GetResults() || dialog->GetResults()->GetTable()->rowCount() == 0)
            return;
        closer.stop();
        runningAtClose = true;
        results = dialog->GetResults();
        if (escape)
            QTest::keyClick(results, Qt::Key_Escape);
        else
            results->close();
        // The run is still there to stop, and so is the window that stops it.
        shownAfterClose = results && results->isVisible() && dialog->IsRunning();
    });
    closer.start(1);
    QTest::mouseClick(dialog->m_pStart, Qt::LeftButton);
    ASSERT_TRUE(runningAtClose);
    EXPECT_TRUE(shownAfterClose);
    EXPECT_EQ(Recorder().boxes, QStringList{QStringLiteral("Cancelled: Map extraction was cancelled")});
    EXPECT_TRUE(QDir(File(QStringLiteral("dialog"))).entryList(QDir::Files).isEmpty())
        << qPrintable(QDir(File(QStringLiteral("dialog"))).entryList(QDir::Files).join(QLatin1Char(' ')));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !results; }, 30000)) << "the results window stayed after the run stopped";
    EXPECT_FALSE(m_window->IsBusy());
    EXPECT_TRUE(dialog->m_pStart->isEnabled());
    // The main window takes a key at once.
    dialog->close();
    Object *low = m_window->GetScene()->GetObject(0);
    m_window->GetInterface()->SetActiveObject(low);
    QTest::keyClick(m_window.get(), Qt::Key_A, Qt::ControlModifier);
    EXPECT_TRUE(low->m_pActiveLevel->IsAllSelected());
}

INSTANTIATE_TEST_SUITE_P(EscapeAndCloseButton, MapperDlgResultsCloseTest, testing::Bool(),
                         [](const testing::TestParamInfo<bool> &info) {
                             return info.param ? "Escape" : "CloseButton";
                         });

// The range the window proposes fits the chosen low mesh: a tenth of its largest side, as the
// command line and the settings page propose, for a mesh a tenth of a unit across and one of
// 200 units. Rays of one unit on the large mesh left a third of its maps in holes.
TEST_F(MapperDlgTest, TheProposedRangeIsATenthOfTheLowMesh)
{
    REQUIRE_WINDOW_GL();
    const struct {
        float scale;
        float range;
    } cases[] = {{0.1f, 0.01f}, {200.0f, 20.0f}};
    for (const auto &c : cases)
        fixtures::WriteSheet(File(QStringLiteral("low%1.obj").arg(double(c.scale))), 4,
                             [](float, float) { return 0.0f; }, true, 1.0f, c.scale);
    Build();
    for (const auto &c : cases)
        m_window->GetInterface()->OpenFile(true, File(QStringLiteral("low%1.obj").arg(double(c.scale))), 0);
    ASSERT_EQ(m_window->GetScene()->GetObjectCount(), 2);
    m_window->GetInterface()->RunCommand("Texture bake");
    GUI::MapperDlg *dialog = m_window->findChildren<GUI::MapperDlg *>().value(0);
    ASSERT_TRUE(dialog);
    for (int i : {1, 0, 1}) {
        dialog->m_pLowMesh->setCurrentIndex(i);
        EXPECT_NEAR(dialog->m_pRange->GetValue(), cases[i].range, cases[i].range * 1e-3f) << "mesh " << i;
        EXPECT_NEAR(dialog->m_pRange->GetEdit()->text().toDouble(), cases[i].range, cases[i].range * 1e-2f);
    }
    // A range the person typed stays while the scene's lists are made again.
    Type(dialog->m_pRange->GetEdit(), QStringLiteral("7"));
    dialog->Refresh();
    EXPECT_FLOAT_EQ(dialog->m_pRange->GetValue(), 7.0f);
}

// The window brings back the last run's range for the mesh that run baked, and only for it:
// another file's mesh of the same name, opened since, gets the range proposed for its size.
TEST_F(MapperDlgTest, TheLastRunsRangeComesBackOnlyForItsOwnMesh)
{
    REQUIRE_WINDOW_GL();
    GUI::MapperDlg *dialog = Open();
    ASSERT_TRUE(dialog);
    Enter(*dialog, 8);
    // Refused for want of a high surface, but the choices are kept.
    QTest::mouseClick(dialog->m_pStart, Qt::LeftButton);
    ASSERT_EQ(Recorder().boxes, QStringList{QStringLiteral("Error: No high resolution mesh specified")});
    const auto reopen = [&] {
        for (GUI::MapperDlg *open : m_window->findChildren<GUI::MapperDlg *>())
            open->close();
        QApplication::processEvents();
        m_window->GetInterface()->RunCommand("Texture bake");
        return m_window->findChildren<GUI::MapperDlg *>().value(0);
    };
    dialog = reopen();
    ASSERT_TRUE(dialog);
    EXPECT_FLOAT_EQ(dialog->m_pRange->GetValue(), 0.3f);

    const float side = 0.002f;
    fixtures::WriteSheet(File(QStringLiteral("low.obj")), 4, [](float, float) { return 0.0f; }, true, 1.0f, side);
    m_window->GetScene()->MatchesFile();
    m_window->GetInterface()->OpenFile(false, File(QStringLiteral("low.obj")), 0);
    ASSERT_EQ(m_window->GetScene()->GetObjectCount(), 1);
    dialog = reopen();
    ASSERT_TRUE(dialog);
    EXPECT_NEAR(dialog->m_pRange->GetValue(), 0.1f * side, 1e-3f * side);
}

// The Range slider on low meshes of 0.002 and 20,000 units: the slider spans the mesh's size
// (the proposed distance's handle stands well inside the groove), and one click on the groove
// right or left of the handle moves the distance by at most a tenth of itself, the way the
// click asks, and a bake takes it.
TEST_F(MapperDlgTest, AGrooveClickOnTheRangeIsAModestStepAtAnyScale)
{
    REQUIRE_WINDOW_GL();
    Build();
    for (const float side : {0.002f, 20000.0f}) {
        const QString file = File(QStringLiteral("sheet.obj"));
        fixtures::WriteSheet(file, 4, [](float, float) { return 0.0f; }, true, 1.0f, side);
        m_window->GetScene()->MatchesFile();
        m_window->GetInterface()->OpenFile(false, file, 0);
        ASSERT_EQ(m_window->GetScene()->GetObjectCount(), 1);
        m_window->GetInterface()->RunCommand("Texture bake");
        GUI::MapperDlg *dialog = m_window->findChildren<GUI::MapperDlg *>().value(0);
        ASSERT_TRUE(dialog);
        dialog->show();
        // The lists are made again on the event passes after the open: on a loaded machine
        // the proposal for the new mesh may come a pass or two later.
        (void)QTest::qWaitFor([&] { return std::abs(dialog->m_pRange->GetValue() - 0.1f * side) <= 1e-3f * side; }, 30000);
        ASSERT_EQ(dialog->m_pLowMesh->currentIndex(), 0);
        const float proposed = dialog->m_pRange->GetValue();
        ASSERT_NEAR(proposed, 0.1f * side, 1e-3f * side);
        GUI::FloatSlider *slider = dialog->m_pRange->GetSlider();
        for (const bool up : {true, false}) {
            SCOPED_TRACE(testing::Message() << "side " << side << (up ? ", right" : ", left"));
            dialog->m_pRange->setValue(proposed);
            const QRect handle = slider->HandleRect();
            EXPECT_GT(handle.left(), slider->width() / 50) << "the handle in the groove's first fiftieth";
            EXPECT_LT(handle.right(), slider->width() - 4);
            QTest::mouseClick(slider, Qt::LeftButton, {}, QPoint(up ? slider->width() - 2 : 1, slider->height() / 2));
            QApplication::processEvents();
            const float after = dialog->m_pRange->GetValue();
            EXPECT_EQ(after > proposed, up) << proposed << " -> " << after;
            EXPECT_LE(std::abs(after - proposed), proposed * 0.1001f) << proposed << " -> " << after;
            EXPECT_NEAR(dialog->m_pRange->GetEdit()->text().toFloat(), after, after * 1e-2f);
            MapExtraction::Info info;
            dialog->Fill(info);
            EXPECT_FLOAT_EQ(info.m_aSearchDistance.GetValue(), after);
        }
        dialog->close();
        QApplication::processEvents();
    }
}

// A run in which a third of the texels found no high surface succeeds, but its box says so,
// with the share, the counts and what to change; a run that misses none says nothing of it.
TEST_F(MapperDlgTest, TheResultBoxNamesTheShareOfTexelsThatMissed)
{
    REQUIRE_WINDOW_GL();
    // The high sheet covers the low one's left 70 %.
    fixtures::WriteSheet(File(QStringLiteral("part.obj")), 56, fixtures::Wave, false, 0.7f);
    GUI::MapperDlg *dialog = Open();
    ASSERT_TRUE(dialog);
    Enter(*dialog, 32);
    m_modals.open = File(QStringLiteral("part.obj"));
    QTest::mouseClick(dialog->m_pBrowseHigh, Qt::LeftButton);
    QTest::mouseClick(dialog->m_pStart, Qt::LeftButton);
    ASSERT_EQ(Recorder().boxes.size(), 1) << qPrintable(Recorder().boxes.join(QLatin1Char('\n')));
    const QString box = Recorder().boxes[0];
    EXPECT_TRUE(box.startsWith(QStringLiteral("Finished: Map extraction finished, but the maps are not what a bake "
                                              "should give:\n")))
        << qPrintable(box);
    const QRegularExpression share(QStringLiteral(
        "\\n(\\d+)% of the texels \\((\\d+) of (\\d+)\\) found no high surface within the search distance \\(0.3\\) "
        "and are flat: lengthen the search distance or place the meshes together$"));
    const QRegularExpressionMatch match = share.match(box);
    ASSERT_TRUE(match.hasMatch()) << qPrintable(box);
    EXPECT_GE(match.captured(1).toInt(), 25);
    EXPECT_LE(match.captured(1).toInt(), 35);
    EXPECT_EQ(qRound(100.0 * match.captured(2).toDouble() / match.captured(3).toDouble()), match.captured(1).toInt());
    // The results table's surface rate of the one tile is the share that found the surface,
    // not the share of the low mesh's faces in the tile (all of them).
    const QTableWidget *table = dialog->GetResults()->GetTable();
    ASSERT_EQ(table->rowCount(), 1);
    ASSERT_EQ(table->horizontalHeaderItem(5)->text(), QStringLiteral("Surface rate"));
    const double rays = match.captured(3).toDouble();
    ASSERT_NE(table->item(0, 5), nullptr);
    EXPECT_EQ(table->item(0, 5)->text(),
              QStringLiteral("%1%").arg(int((rays - match.captured(2).toDouble()) / rays * 100.0)));
    EXPECT_TRUE(QFile::exists(File(QStringLiteral("dialog/n.tif"))));
    m_modals.open = File(QStringLiteral("high.obj"));
    QTest::mouseClick(dialog->m_pBrowseHigh, Qt::LeftButton);
    Recorder().Clear();
    QTest::mouseClick(dialog->m_pStart, Qt::LeftButton);
    EXPECT_EQ(Recorder().boxes, QStringList{QStringLiteral("Finished: Map extraction finished without errors")});
}
