// File > Import UV on meshes of 0.002, 2 and 200,000 units: the texture coordinates of a copy
// of the mesh written with six digits reach the faces they belong to, whatever the mesh's size.
#include "WindowFixture.h"

#include "gui/common/ModalDialogs.h"
#include "interaction/Interface.h"
#include "mesh/object/Object.h"
#include "scene/Scene.h"

#include <QDialog>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTextStream>

#include <cmath>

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

// The import's file window answers with `file`; its options match by position with the
// tolerance they show, which is kept.
class ImportUVModals : public GUI::ModalDialogs {
public:
    QStringList GetOpenFileNames(QWidget *, const QString &, const QString &, const QString &) override
    {
        return {file};
    }
    bool Run(QDialog &dialog) override
    {
        if (auto *field = dialog.findChild<QLineEdit *>(QStringLiteral("tolerance")))
            tolerance = field->text();
        if (auto *byPosition = dialog.findChild<QRadioButton *>(QStringLiteral("1")))
            byPosition->setChecked(true);
        dialog.findChild<QPushButton *>(QStringLiteral("OK"))->click();
        return dialog.result() == QDialog::Accepted;
    }
    QString file, tolerance;
};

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

}  // namespace apptest
