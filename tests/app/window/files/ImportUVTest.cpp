// File > Import UV on meshes of 0.002, 2 and 200,000 units: the texture coordinates of a copy
// of the mesh written with six digits reach the faces they belong to, whatever the mesh's size.
// On the shipped Torus, by vertex id and by position, files of other faces, of moved faces, of
// the same faces and without coordinates: only the faces that pair take the file's coordinates,
// a file that pairs none is refused in a box, and the status line says how many took them.
#include "WindowFixture.h"

#include "gui/common/ModalDialogs.h"
#include "interaction/Interface.h"
#include "mesh/levels/SubdivLevel.h"
#include "mesh/object/Object.h"
#include "scene/Scene.h"
#include "support/RecordingShell.h"

#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTextStream>

#include <algorithm>
#include <cmath>
#include <vector>

namespace apptest {

namespace {

using General::Vector;

constexpr int kCells = 6;

// The texture coordinates the copy gives grid point (i, j): unlike the mesh's own.
TC CopiedTC(int i, int j) { return TC{0.3f + 0.5f * float(j) / kCells, 0.1f + 0.7f * float(i) / kCells}; }

// A grid of kCells × kCells quads `side` across, away from the origin so that six digits lose
// some of each position; `digits` for the positions, the copy's texture coordinates when
// `copied` (the mesh's own otherwise), and its faces listed backwards with their corners turned
// when `shuffled`, so that matching has to search.
void WriteGrid(const QString &file, float side, int digits, bool copied, bool shuffled)
{
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Text));
    QTextStream text(&out);
    const float step = side / kCells;
    const float x0 = side * 3.1f, y0 = side * 1.7f;
    for (int j = 0; j <= kCells; ++j)
        for (int i = 0; i <= kCells; ++i) {
            const float z = side * 0.05f * float((i * 7 + j * 3) % 5);
            text << "v " << QString::number(double(x0 + step * float(i)), 'g', digits) << ' '
                 << QString::number(double(y0 + step * float(j)), 'g', digits) << ' '
                 << QString::number(double(z), 'g', digits) << '\n';
            const TC tc = copied ? CopiedTC(i, j) : TC{float(i) / kCells, float(j) / kCells};
            text << "vt " << tc.u << ' ' << tc.v << '\n';
        }
    for (int f = 0; f < kCells * kCells; ++f) {
        const int face = shuffled ? kCells * kCells - 1 - f : f;
        const int i = face % kCells, j = face / kCells;
        const int a = j * (kCells + 1) + i + 1;
        int corners[4] = {a, a + 1, a + kCells + 2, a + kCells + 1};
        text << 'f';
        for (int k = 0; k < 4; ++k) {
            const int c = corners[(k + (shuffled ? face % 4 : 0)) % 4];
            text << ' ' << c << '/' << c;
        }
        text << '\n';
    }
}

// The import's file window answers with `file`; its options match by position (or by vertex
// id) with the tolerance they show, which is kept unless `typed` is given.
class ImportUVModals : public GUI::ModalDialogs {
public:
    QStringList GetOpenFileNames(QWidget *, const QString &, const QString &, const QString &) override
    {
        return {file};
    }
    bool Run(QDialog &dialog) override
    {
        if (auto *field = dialog.findChild<QLineEdit *>(QStringLiteral("tolerance"))) {
            tolerance = field->text();
            if (!typed.isEmpty())
                field->setText(typed);
        }
        if (auto *mode = dialog.findChild<QRadioButton *>(QLatin1String(byPosition ? "1" : "0")))
            mode->setChecked(true);
        dialog.findChild<QPushButton *>(QStringLiteral("OK"))->click();
        return dialog.result() == QDialog::Accepted;
    }
    QString file, tolerance, typed;
    bool byPosition = true;
};

// The coordinates every file below gives a corner in place of the shipped Torus's own.
TC Moved(const TC &tc) { return TC{0.5f * tc.u + 0.25f, 0.5f * tc.v + 0.25f}; }

enum class Copy { kSame, kHalfMoved, kReordered, kWithoutTCs };

// The shipped Torus written to `file` with the coordinates Moved: the same faces; or those with
// x > 0 moved by `share` of the side (`side`) along y; or its faces listed backwards, each
// starting at its second corner; or without vt lines. The faces no vertex of which moved.
int WriteTorusCopy(const QString &shipped, const QString &file, Copy copy, float share, float side)
{
    QFile in(shipped), out(file);
    EXPECT_TRUE(in.open(QIODevice::ReadOnly | QIODevice::Text));
    EXPECT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Text));
    QTextStream text(&out);
    std::vector<bool> moved;
    QStringList faces;
    for (const QString &line : QString::fromUtf8(in.readAll()).split(QLatin1Char('\n'))) {
        const QStringList f = line.simplified().split(QLatin1Char(' '));
        if (f[0] == QLatin1String("v")) {
            moved.push_back(copy == Copy::kHalfMoved && f[1].toDouble() > 0.0);
            const double y = f[2].toDouble() + (moved.back() ? double(share * side) : 0.0);
            text << "v " << f[1] << ' ' << QString::number(y, 'g', 9) << ' ' << f[3] << '\n';
        } else if (f[0] == QLatin1String("vt")) {
            const TC tc = Moved(TC{f[1].toFloat(), f[2].toFloat()});
            if (copy != Copy::kWithoutTCs)
                text << "vt " << tc.u << ' ' << tc.v << '\n';
        } else if (f[0] == QLatin1String("f")) {
            QStringList corners = f.mid(1);
            if (copy == Copy::kReordered)
                corners.append(corners.takeFirst());
            if (copy == Copy::kWithoutTCs)
                for (QString &corner : corners)
                    corner = corner.section(QLatin1Char('/'), 0, 0);
            faces << QStringLiteral("f ") + corners.join(QLatin1Char(' '));
        }
    }
    int still = 0;
    for (const QString &face : faces) {
        bool any = false;
        for (const QString &corner : face.split(QLatin1Char(' ')).mid(1))
            any = any || moved[size_t(corner.section(QLatin1Char('/'), 0, 0).toInt() - 1)];
        still += !any;
    }
    if (copy == Copy::kReordered)
        std::reverse(faces.begin(), faces.end());
    for (const QString &face : faces)
        text << face << '\n';
    return still;
}

class ImportUVTest : public MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        if (HasGL()) {
            Build();
            UseModals(m_modals);
        }
    }
    ImportUVModals m_modals;
};

}  // namespace

TEST_F(ImportUVTest, TheCopysTextureCoordinatesReachTheirFacesAtAnySize)
{
    REQUIRE_WINDOW_GL();
    for (const float side : {0.002f, 2.0f, 200000.0f}) {
        SCOPED_TRACE(side);
        m_window->GetScene()->Clear(true);
        WriteGrid(File(QStringLiteral("grid.obj")), side, 9, false, false);
        m_window->GetInterface()->OpenFile(true, File(QStringLiteral("grid.obj")), 0);
        Object *grid = m_window->GetScene()->m_pObjects;
        ASSERT_NE(grid, nullptr);
        m_window->GetInterface()->SetActiveObject(grid);
        WriteGrid(m_modals.file = File(QStringLiteral("copy.obj")), side, 6, true, true);
        Recorder().answers = {0};
        RunMenu({QStringLiteral("File"), QStringLiteral("Import UV")});
        // The options show a tolerance fitted to the grid.
        EXPECT_NEAR(m_modals.tolerance.toDouble(), 1e-4 * side, 1e-6 * side) << qPrintable(m_modals.tolerance);

        const float step = side / kCells, x0 = side * 3.1f, y0 = side * 1.7f;
        int wrong = 0;
        for (unsigned f = 0; f < grid->m_iFaceCount; ++f)
            for (unsigned k = 0; k < 4; ++k) {
                const Vector p = grid->CornerPosition(f, k);
                const int i = int(std::lround((p.x - x0) / step)), j = int(std::lround((p.y - y0) / step));
                const unsigned index = unsigned(grid->m_pQuads[f].m_iTCI[k]);
                ASSERT_LT(index, grid->m_iTCCount);
                const TC tc = grid->m_pTCs[index], wanted = CopiedTC(i, j);
                wrong += std::fabs(tc.u - wanted.u) > 1e-5f || std::fabs(tc.v - wanted.v) > 1e-5f;
            }
        EXPECT_EQ(wrong, 0) << "corners with another face's texture coordinates, of " << grid->m_iFaceCount * 4;
    }
}

TEST_F(ImportUVTest, OnlyTheFacesThatPairTakeTheFilesCoordinates)
{
    REQUIRE_WINDOW_GL();
    const QString shipped = QCoreApplication::applicationDirPath() + QStringLiteral("/Meshes/");
    struct Case {
        const char *file;
        Copy copy;
        float share;         // of the side, for the moved half
        bool byPosition;
        const char *typed;   // the tolerance typed, or none
        int took;            // faces that take the file's coordinates; -1: those that did not move
        const char *box;     // what the refusal box says, when one comes
    };
    const Case cases[] = {
        {"Sphere.obj", Copy::kSame, 0, false, "", 0, "but it holds 96 faces and"},
        {"Sphere.obj", Copy::kSame, 0, true, "", 0, "By position none of its faces has its corners within"},
        {"moved.obj", Copy::kHalfMoved, 0.01f, false, "", 128, ""},
        {"moved.obj", Copy::kHalfMoved, 0.01f, true, "", -1, ""},
        {"own.obj", Copy::kSame, 0, false, "", 128, ""},
        {"own.obj", Copy::kSame, 0, true, "", 128, ""},
        {"reordered.obj", Copy::kReordered, 0, false, "", 0, "its face 1 has the vertices"},
        {"reordered.obj", Copy::kReordered, 0, true, "", 128, ""},
        {"bare.obj", Copy::kWithoutTCs, 0, false, "", 0, "It holds no texture coordinates."},
        {"bare.obj", Copy::kWithoutTCs, 0, true, "", 0, "It holds no texture coordinates."},
        // A move well within the tolerance shown; a tolerance of 0 pairs exact places only.
        {"nudged.obj", Copy::kHalfMoved, 1e-6f, true, "", 128, ""},
        {"nudged.obj", Copy::kHalfMoved, 1e-6f, true, "0", -1, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.file << (c.byPosition ? " by position " : " by vertex id ") << c.typed);
        Object *torus = ImportFirst(shipped + QStringLiteral("Torus.obj"));
        ASSERT_NE(torus, nullptr);
        ASSERT_EQ(torus->m_iFaceCount, 128u);
        std::vector<TC> own;
        for (unsigned f = 0; f < 128; ++f)
            for (unsigned k = 0; k < 4; ++k)
                own.push_back(torus->m_pTCs[unsigned(torus->m_pQuads[f].m_iTCI[k])]);
        // One change in the history, and the scene as after a save.
        RunMenu({QStringLiteral("Edit"), QStringLiteral("Select All\tCtrl+A")});
        ASSERT_TRUE(Interface::CanUndo());
        m_window->GetScene()->MatchesFile();

        int took = c.took;
        if (QLatin1String(c.file) == QLatin1String("Sphere.obj")) {
            m_modals.file = shipped + QLatin1String(c.file);
        } else {
            m_modals.file = File(QLatin1String(c.file));
            const int still = WriteTorusCopy(shipped + QStringLiteral("Torus.obj"), m_modals.file, c.copy, c.share,
                                             torus->GetAABB().GetMaxSize());
            if (took < 0)
                took = still;
        }
        m_modals.byPosition = c.byPosition;
        m_modals.typed = QLatin1String(c.typed);
        Recorder().Clear();
        Recorder().answers = {0};
        RunMenu({QStringLiteral("File"), QStringLiteral("Import UV")});

        int taken = 0, kept = 0;
        for (unsigned f = 0; f < torus->m_iFaceCount; ++f) {
            bool theirs = true, mine = true;
            for (unsigned k = 0; k < 4; ++k) {
                const unsigned index = unsigned(torus->m_pQuads[f].m_iTCI[k]);
                ASSERT_LT(index, torus->m_iTCCount);
                const TC tc = torus->m_pTCs[index], before = own[f * 4 + k], after = Moved(before);
                theirs = theirs && std::fabs(tc.u - after.u) < 1e-5f && std::fabs(tc.v - after.v) < 1e-5f;
                mine = mine && tc.u == before.u && tc.v == before.v;
            }
            taken += theirs;
            kept += mine;
        }
        EXPECT_EQ(taken, took);
        EXPECT_EQ(kept, 128 - took);
        // A refusal says in red that no face took them, not "0 of 128".
        EXPECT_EQ(m_window->GetStatusMessage().toStdString(),
                  (took == 0 ? QStringLiteral("Import UV: no face of %1 took the coordinates of %2.")
                                   .arg(torus->GetObjectName(), QLatin1String(c.file))
                             : QStringLiteral("Import UV: %1 of 128 faces of %2 took the coordinates of %3.%4")
                                   .arg(took)
                                   .arg(torus->GetObjectName(), QLatin1String(c.file),
                                        took < 128 ? QStringLiteral(" The other %1 keep their own.").arg(128 - took)
                                                   : QString()))
                      .toStdString());
        EXPECT_EQ(m_window->GetStatusState(), took == 0 ? 2 : 0);
        if (*c.box) {
            ASSERT_EQ(Recorder().messages.size(), 1);
            EXPECT_TRUE(Recorder().messages[0].contains(QLatin1String(c.box))) << qPrintable(Recorder().messages[0]);
            EXPECT_TRUE(Recorder().messages[0].contains(QDir::toNativeSeparators(m_modals.file)));
        } else {
            EXPECT_EQ(Recorder().messages, QStringList());
        }
        // A change the history cannot take back was asked about, and keeps the scene modified;
        // a refused file leaves the history and the scene as they were.
        EXPECT_EQ(Recorder().boxes.size(), took > 0 ? 1 : 0) << qPrintable(Recorder().boxes.join(QLatin1Char('|')));
        EXPECT_EQ(m_window->GetScene()->Unsaved().Marked(), took > 0);
        EXPECT_EQ(Interface::CanUndo(), took == 0);
    }
}

// The finer levels of an object shown at level 0 take their coordinates anew from the imported ones.
TEST_F(ImportUVTest, TheFinerLevelsFollowTheImportedCoordinates)
{
    REQUIRE_WINDOW_GL();
    const QString torusFile = QCoreApplication::applicationDirPath() + QStringLiteral("/Meshes/Torus.obj");
    Object *torus = ImportFirst(torusFile);
    ASSERT_NE(torus, nullptr);
    RunMenu({QStringLiteral("Mesh"), QStringLiteral("Subdivide Selection")});
    RunMenu({QStringLiteral("Mesh"), QStringLiteral("Step Level Down")});
    ASSERT_EQ(torus->m_pActiveLevel ? torus->m_pActiveLevel->GetLevelIndex() : 0, 0);
    WriteTorusCopy(torusFile, m_modals.file = File(QStringLiteral("own.obj")), Copy::kSame, 0, 0);
    m_modals.byPosition = false;
    Recorder().answers = {0};
    RunMenu({QStringLiteral("File"), QStringLiteral("Import UV")});

    SubdivLevel *fine = torus->GetLevel(1);
    ASSERT_NE(fine, nullptr);
    ASSERT_GT(fine->m_iFaceCount, 0u);
    // The file's coordinates, and so every blend of them, lie within [0.25, 0.75].
    int outside = 0;
    for (unsigned f = 0; f < fine->m_iFaceCount; ++f)
        for (unsigned k = 0; k < 4; ++k) {
            const unsigned index = unsigned(fine->m_pQuads[f].m_iTCI[k]);
            ASSERT_LT(index, fine->m_iTCCount);
            const TC tc = fine->m_pTCs[index];
            outside += tc.u < 0.2499f || tc.u > 0.7501f || tc.v < 0.2499f || tc.v > 0.7501f;
        }
    EXPECT_EQ(outside, 0) << "corners of level 1, of " << fine->m_iFaceCount * 4;
}

}  // namespace apptest
