// The 3D view draws with what the Preferences window holds: each colour, the inactive
// levels, the frozen vertices, the face counts of the status line and the draft drawing,
// changed in the window as a person changes them and seen in the view's frame.
#include "WindowFixture.h"

#include "app/dialogs/PreferencesDialog.h"
#include "app/settings/Preferences.h"
#include "gui/common/ModalDialogs.h"
#include "interaction/Interface.h"
#include "mesh/levels/SubdivLevel.h"
#include "mesh/object/MeshEdits.h"
#include "mesh/object/Object.h"
#include "scene/Scene.h"
#include "viewport/view/SceneView.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QStatusBar>
#include <QMenu>
#include <QMenuBar>
#include <QSpinBox>
#include <QTest>

#include <functional>

namespace {

class ColourModals : public GUI::ModalDialogs {
public:
    QColor GetColor(const QColor &, QWidget *) override { return colour; }
    QColor colour{255, 0, 255};
};

QAction *ActionNamed(QWidget *menu, const QString &text)
{
    for (QAction *action : menu->actions())
        if (action->text() == text)
            return action;
    return nullptr;
}

// How many pixels of the frame lie within a few steps of the colour.
int PixelsOf(const QImage &frame, QColor colour)
{
    int count = 0;
    for (int y = 0; y < frame.height(); ++y)
        for (int x = 0; x < frame.width(); ++x) {
            const QColor p = frame.pixelColor(x, y);
            count += std::abs(p.red() - colour.red()) <= 3 && std::abs(p.green() - colour.green()) <= 3 &&
                     std::abs(p.blue() - colour.blue()) <= 3;
        }
    return count;
}

class ViewPreferencesTest : public apptest::MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        if (!apptest::HasGL())
            return;
        UseModals(m_modals);
        Build();
        m_window->resize(900, 700);
        QMenu *create = Menu("Create");
        m_window->OnCreate(ActionNamed(ActionNamed(create, QStringLiteral("Mesh"))->menu(), QStringLiteral("Sphere")));
        ASSERT_EQ(m_window->GetScene()->GetObjectCount(), 1);
        m_object = m_window->GetScene()->m_pObjects;
        ActionNamed(Menu("Windows"), QStringLiteral("Preferences"))->trigger();
        m_dialog = GUI::PreferencesDialog::First();
        ASSERT_NE(m_dialog, nullptr);
        Settle();
    }
    void TearDown() override
    {
        if (m_dialog)
            m_dialog->close();
        MainWindowTest::TearDown();
    }
    QMenu *Menu(const char *title)
    {
        for (QAction *action : m_window->menuBar()->actions())
            if (action->menu() && action->text() == QLatin1String(title))
                return action->menu();
        return nullptr;
    }
    // A whole frame, drawn afresh.
    QImage Frame()
    {
        Interface::Redraw();
        Settle();
        return m_window->GetView()->grabFramebuffer();
    }
    // The frame the view shows next, with nothing else asking for a redraw: what a person
    // sees right after a change, before any camera move.
    QImage NextFrame()
    {
        Settle();
        return m_window->GetView()->grabFramebuffer();
    }
    // A click on the colour's swatch, answered with `colour`.
    void PickColour(const char *key, QColor colour)
    {
        m_modals.colour = colour;
        auto *swatch = m_dialog->findChild<QFrame *>(QLatin1String(key));
        ASSERT_NE(swatch, nullptr) << key;
        QTest::mouseClick(swatch, Qt::LeftButton);
    }
    void Check(const char *key, bool on)
    {
        auto *box = m_dialog->findChild<QCheckBox *>(QLatin1String(key));
        ASSERT_NE(box, nullptr) << key;
        box->setChecked(on);
    }
    void Choose(const char *key, int index)
    {
        auto *combo = m_dialog->findChild<QComboBox *>(QLatin1String(key));
        ASSERT_NE(combo, nullptr) << key;
        combo->setCurrentIndex(index);
        emit combo->activated(index);
    }
    // Half the faces subdivided (Shift+D over a selection): the other half stays on the
    // coarser level, which is then an inactive level drawn beside the active one.
    void InactiveLevel()
    {
        General::Store<unsigned> half{"test faces"};
        for (unsigned f = 0; f < m_object->m_iFaceCount / 2; ++f)
            half.Add(f);
        MeshEdits::Get().SelectFaces(*m_object, half);
        QTest::mouseMove(m_window->GetView(), m_window->GetView()->rect().center());
        QTest::keyClick(m_window.get(), Qt::Key_D, Qt::ShiftModifier);
        QApplication::processEvents();
        ASSERT_EQ(m_object->LevelCount(), 2);
        ASSERT_NE(m_object->m_pActiveLevel, static_cast<SubdivLevel *>(m_object));
        ASSERT_LT(m_object->m_iHiddenFaces, m_object->m_iFaceCount);
    }
    QString StatusLine()
    {
        QString text;
        for (QLabel *label : m_window->statusBar()->findChildren<QLabel *>())
            text += label->text() + QLatin1Char('|');
        return text;
    }

    ColourModals m_modals;
    Object *m_object = nullptr;
    GUI::PreferencesDialog *m_dialog = nullptr;
};

}  // namespace

// Each change: the scene it needs, the change in the Preferences window, and a colour that
// must appear in the view afterwards (invalid: the frame must only change). The change
// shows in the very next frame, without a camera move.
TEST_F(ViewPreferencesTest, EachSettingChangedInThePreferencesWindowShowsInTheView)
{
    REQUIRE_WINDOW_GL();
    using Step = std::function<void()>;
    struct Case {
        const char *name;
        Step scene;
        Step change;
        QColor shown;
    };
    const QColor magenta(255, 0, 255), green(0, 255, 0);
    const auto colour = [this](const char *key, QColor c) { return [this, key, c] { PickColour(key, c); }; };
    const Step nothing = [] {};
    const Case cases[] = {
        {"viewport top", nothing, colour("ViewportTop", magenta), magenta},
        {"viewport bottom", nothing, colour("ViewportBottom", green), green},
        {"viewport flat",
         [this] { m_window->GetView()->m_cToggles.m_bGradientBackground = false; },
         colour("ViewportFlat", magenta), magenta},
        {"grid", [this] { m_window->GetPreferences()->GridSpacing = 1; }, colour("Grid", QColor(255, 255, 0)), QColor()},
        {"grid axis", nothing, colour("GridAxis", QColor(0, 255, 255)), QColor()},
        {"selection", [this] { m_object->SelectAllFaces(true); }, colour("Selection", green),
         QColor()},
        {"locked", [this] { m_object->m_bLocked = true; }, colour("Locked", green), QColor()},
        {"inactive level colour", [this] { InactiveLevel(); }, colour("InactiveLevel", green),
         QColor()},
        {"inactive levels none", [this] { InactiveLevel(); },
         [this] { Choose("InactiveLevels", 0); }, QColor()},
        {"inactive levels hide", [this] { InactiveLevel(); },
         [this] { Choose("InactiveLevels", 1); }, QColor()},
        {"linear unit's grid",
         [this] {
             m_window->GetPreferences()->GridSpacing = 1;
             m_window->ApplyViewPreferences();
         },
         [this] { Choose("LinearUnit", 2); }, QColor()},
        {"show frozen vertices",
         [this] {
             Mesh &mesh = *m_object;
             for (unsigned v = 0; v < mesh.m_iVertexCount / 2; ++v)
                 mesh.m_pVertices[v].m_cFreeze = 255;
             mesh.m_iFrozenVertices = mesh.m_iVertexCount / 2;
         },
         [this] { Check("ShowFrozenVertices", true); }, QColor()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from the shipped defaults and a fresh sphere.
        static_cast<PreferenceValues &>(*m_window->GetPreferences()) = PreferenceValues();
        m_window->GetPreferences()->MaximumTextureSize = 2048;
        m_window->GetView()->m_cToggles.m_bGradientBackground = true;
        // Nothing to save: the new scene asks no question.
        m_window->GetScene()->MatchesFile();
        m_window->GetInterface()->RunCommand("New scene");
        ASSERT_EQ(m_window->GetScene()->GetObjectCount(), 0);
        // A new scene closes the tool windows: the Preferences window is opened again.
        ActionNamed(Menu("Windows"), QStringLiteral("Preferences"))->trigger();
        m_dialog = GUI::PreferencesDialog::First();
        ASSERT_NE(m_dialog, nullptr);
        m_dialog->Refresh();
        m_window->OnCreate(
            ActionNamed(ActionNamed(Menu("Create"), QStringLiteral("Mesh"))->menu(), QStringLiteral("Sphere")));
        m_object = m_window->GetScene()->m_pObjects;
        ASSERT_NE(m_object, nullptr);
        c.scene();
        const QImage before = Frame();
        c.change();
        const QImage after = NextFrame();
        after.save(QStringLiteral(TEVRIN_SCREENSHOTS "/view_preference_%1.png").arg(QString::fromLatin1(c.name).replace(' ', '_')));
        EXPECT_GT(apptest::DifferingPixels(before, after), 20) << "the view did not change";
        if (c.shown.isValid())
            EXPECT_GT(PixelsOf(after, c.shown), 100) << "the chosen colour is not drawn";
    }
}

// Draft drawing while the camera moves follows Use Draft Render and Facecount Limit.
TEST_F(ViewPreferencesTest, DraftRenderFollowsItsSwitchAndFaceLimit)
{
    REQUIRE_WINDOW_GL();
    SceneView &view = *m_window->GetView();
    const QImage still = Frame();
    struct Case {
        bool draft;
        int limit;
        bool drawnAsPoints;
    };
    for (const Case c : {Case{true, 1, true}, Case{false, 1, false}, Case{true, 1000000, false}}) {
        SCOPED_TRACE(testing::Message() << c.draft << ' ' << c.limit);
        Check("UseDraftRender", c.draft);
        m_dialog->findChild<QSpinBox *>(QStringLiteral("FaceCountLimit"))->setValue(c.limit);
        view.SetNavigating(true);
        const QImage moving = Frame();
        view.SetNavigating(false);
        EXPECT_EQ(apptest::DifferingPixels(still, moving) > 100, c.drawnAsPoints);
    }
}

// The status line's face counts follow their two switches.
TEST_F(ViewPreferencesTest, TheFaceCountsOfTheStatusLineFollowTheirSwitches)
{
    REQUIRE_WINDOW_GL();
    m_object->SelectAllFaces(true);
    Frame();
    ASSERT_TRUE(StatusLine().contains(QLatin1String("Visible polys"))) << StatusLine().toStdString();
    ASSERT_TRUE(StatusLine().contains(QLatin1String("Selected polys"))) << StatusLine().toStdString();
    Check("VisibleFaceCount", false);
    Frame();
    EXPECT_FALSE(StatusLine().contains(QLatin1String("Visible polys"))) << StatusLine().toStdString();
    EXPECT_TRUE(StatusLine().contains(QLatin1String("Selected polys"))) << StatusLine().toStdString();
    Check("SelectedFaceCount", false);
    Frame();
    EXPECT_FALSE(StatusLine().contains(QLatin1String("polys"))) << StatusLine().toStdString();
}
