// The Preferences window offscreen: what it shows for the defaults, what each editor
// writes back, the refused values, the folders, the colours and the camera guard.
#include "AppTestFolders.h"
#include "app/dialogs/PreferencesDialog.h"
#include "app/dialogs/PreferencesDialogHost.h"
#include "app/settings/Preferences.h"
#include "app/settings/RecentFiles.h"
#include "app/settings/Settings.h"
#include "app/settings/WindowPrompts.h"
#include "gui/dialogs/DialogFactory.h"
#include "gui/common/ModalDialogs.h"
#include "gui/dialogs/PathPreferences.h"
#include "gui/editors/TextSlider.h"
#include "gui/layouts/CollapsableFrame.h"
#include "scene/Scene.h"
#include "scene/camera/Camera.h"
#include "support/ModalWatch.h"
#include "support/RecordingShell.h"
#include "viewport/view/ViewToggles.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFrame>
#include <QLineEdit>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <deque>
#include <map>
#include <memory>

namespace {

// Plays the main window for the dialog: it hands out the camera and view a test gives it, and
// counts or lists the calls so a test can tell which parts were asked to refresh.
class RecordingHost : public PreferencesDialogHost::Quiet {
public:
    Camera *ActiveCamera() override { return camera; }
    ViewToggles *ViewFlags() override { return view; }
    void Redraw() override { ++redraws; }
    void RefreshPropertiesPage(const QString &page) override { pages << page; }
    void ShowSaveReminder(bool shown) override { reminderShown = shown; }
    void RefreshStatusText() override { ++statusTexts; }
    void UpdateLayerList() override { ++layerLists; }
    void RefreshObjectLists() override { ++objectLists; }

    // Null means there is no active camera, or no view below; SetUp points both at the fixture's
    // own objects.
    Camera *camera = nullptr;
    ViewToggles *view = nullptr;
    int redraws = 0, statusTexts = 0, layerLists = 0, objectLists = 0;
    QStringList pages;
    // Starts true, so a false can come only from a call of the dialog.
    bool reminderShown = true;
};

// Answers the choosers from queues instead of opening windows that would wait for a user. Answers
// are taken in the order of the calls, so a test must queue them in the order in which it clicks.
class ScriptedModals : public GUI::ModalDialogs {
public:
    QColor GetColor(const QColor &, QWidget *) override { return Next(colours); }
    QString GetExistingDirectory(QWidget *, const QString &, const QString &) override { return Next(folders); }
    bool AskYesNo(QWidget *, const QString &, const QString &) override { return false; }

    std::deque<QColor> colours;
    std::deque<QString> folders;

private:
    // A default value, an invalid colour or a null string, stands for a cancelled chooser. An
    // empty queue gives the same, so a missing answer acts as a cancel.
    template <class T> static T Next(std::deque<T> &queue)
    {
        if (queue.empty())
            return T();
        T value = queue.front();
        queue.pop_front();
        return value;
    }
};

// The dialog's constructor receives neither the preferences nor the host, so SetUp creates and
// installs both before it builds the dialog. Destruction runs the other way round.
class PreferencesWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_pPreferences = std::make_unique<Preferences>();
        // A fixed size, set before the dialog reads it; the defaults test expects this number as
        // text.
        m_pPreferences->MaximumTextureSize = 2048;
        PreferencesDialogHost::Install(&m_cHost);
        GUI::ModalDialogs::Install(&m_cModals);
        m_cHost.camera = &m_cCamera;
        m_cHost.view = &m_cView;
        m_pDialog = std::make_unique<GUI::PreferencesDialog>(nullptr, "prefs");
        // Drops whatever was recorded while the dialog was being built.
        Recorder().Clear();
    }
    void TearDown() override
    {
        // The dialog goes first, while the host and preferences it uses still exist. The installed
        // pointers are then cleared, because they lead to members of a fixture about to be
        // destroyed.
        m_pDialog.reset();
        GUI::ModalDialogs::Install(nullptr);
        PreferencesDialogHost::Install(nullptr);
    }

    // Finds an editor by its object name, which is the preference's key. A wrong name or type
    // gives null, and the helpers below use the result unchecked.
    template <class T> T *Child(const char *name) { return m_pDialog->findChild<T *>(QString::fromLatin1(name)); }
    // Types into a field and leaves it, as a user does.
    void Enter(const char *key, const QString &text)
    {
        // setText does not emit editingFinished, the signal of a user leaving the field, so it is
        // emitted by hand.
        QLineEdit *edit = Child<QLineEdit>(key);
        edit->setText(text);
        emit edit->editingFinished();
    }
    void Choose(const char *combo, int index)
    {
        // setCurrentIndex does not emit activated, which Qt keeps for a choice by the user;
        // emitting it here completes the imitation.
        Child<QComboBox>(combo)->setCurrentIndex(index);
        emit Child<QComboBox>(combo)->activated(index);
    }
    void Click(const char *swatch) { QTest::mouseClick(Child<QFrame>(swatch), Qt::LeftButton); }
    // One entry per line of the file. Skipping empty parts drops the one after the last newline,
    // and a file that cannot be opened counts as no lines.
    QStringList PathsLines() const
    {
        QFile file(Preferences::PathsFile());
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts)
                                              : QStringList();
    }

    // Declared first, so it is in place before SetUp makes the preferences and goes only after
    // they are destroyed.
    apptest::PrivateHome m_cHome;
    std::unique_ptr<Preferences> m_pPreferences;
    RecordingHost m_cHost;
    ScriptedModals m_cModals;
    Camera m_cCamera;
    ViewToggles m_cView;
    std::unique_ptr<GUI::PreferencesDialog> m_pDialog;
};

TEST_F(PreferencesWindow, DefaultsShowAsTheWindowOpens)
{
    // Of the eleven frames only one starts open; the titles are collected so that a failure names
    // the others.
    std::vector<QString> open;
    for (GUI::CollapsableFrame *frame : m_pDialog->findChildren<GUI::CollapsableFrame *>())
        if (frame->IsOpen())
            open.push_back(frame->GetTitle());
    EXPECT_EQ(open, std::vector<QString>{QStringLiteral("User Interface")});
    EXPECT_EQ(m_pDialog->findChildren<GUI::CollapsableFrame *>().size(), 11);
    EXPECT_EQ(m_pDialog->findChildren<QCheckBox *>().size(), 18);

    struct Shown {
        const char *key;
        QString text;
    } texts[] = {{"ReminderTime", "60"}, {"MaximumTextureSize", "2048"}, {"DragBoxSize", "20"},
                 {"DoubleClick", QString::number(QApplication::doubleClickInterval())}};
    // The double-click text comes from the application's own interval, so it is compared with that
    // and not with a fixed number.
    for (const Shown &s : texts)
        EXPECT_EQ(Child<QLineEdit>(s.key)->text(), s.text) << s.key;
    // The roll area is stored as a fraction and shown in percent, 0.5 as 50.
    EXPECT_EQ(Child<GUI::TextSlider>("RollArea")->GetValue(), 50.0f);
    EXPECT_EQ(Child<GUI::TextSlider>("DollySensitivity")->GetValue(), 6.0f);  // 2.0 x 3
    EXPECT_EQ(Child<QComboBox>("ImportAutoFocus")->currentText(), QStringLiteral("Empty Scene Only"));
    EXPECT_EQ(Child<QComboBox>("InactiveLevels")->currentText(), QStringLiteral("Shade"));
    EXPECT_EQ(Child<QComboBox>("LinearUnit")->currentText(), QStringLiteral("Centimeter"));
    EXPECT_TRUE(Child<QSpinBox>("DraftPoints")->isEnabled());
    EXPECT_FALSE(Child<QCheckBox>("ShowBothSides")->isChecked()) << "the view hides back faces";
    EXPECT_EQ(Child<QFrame>("Grid")->palette().color(QPalette::Window), QColor(206, 206, 206));
}

// Every number field shows its number whole: the boxes with arrows at the largest number of
// their range, the plain fields at the values they open with.
TEST_F(PreferencesWindow, EveryNumberShowsWhole)
{
    // A closed frame hides its editors, and their widths mean nothing until they are laid out, so
    // every frame is opened before the window is shown.
    for (GUI::CollapsableFrame *frame : m_pDialog->findChildren<GUI::CollapsableFrame *>())
        if (!frame->IsOpen())
            frame->Toggle();
    m_pDialog->show();
    // Lets the pending layout and show events run before any width is measured.
    QApplication::processEvents();
    // A line edit keeps a margin of two pixels each side of its text.
    const auto fits = [](const QLineEdit *edit) {
        return QFontMetrics(edit->font()).horizontalAdvance(edit->text()) + 4 <= edit->contentsRect().width();
    };
    for (QSpinBox *spin : m_pDialog->findChildren<QSpinBox *>()) {
        // The largest value of the range stands for the widest text the box has to show.
        spin->setValue(spin->maximum());
        EXPECT_TRUE(fits(spin->findChild<QLineEdit *>())) << spin->objectName().toStdString() << " " << spin->width();
    }
    // The plain number fields (the folders' fields scroll their paths).
    bool number = false;
    for (QLineEdit *edit : m_pDialog->findChildren<QLineEdit *>())
        if (!qobject_cast<QSpinBox *>(edit->parentWidget()) && edit->isVisible() && (edit->text().toDouble(&number), number))
            EXPECT_TRUE(fits(edit)) << edit->objectName().toStdString() << " \"" << edit->text().toStdString() << "\"";
}

TEST_F(PreferencesWindow, RefreshConvertsStoredValuesAndWritesNothingBack)
{
    // Minutes come from a whole division by 60000: 90000 ms shows as 1 and 59999 ms as 0. If a
    // refresh wrote the shown text back, 90000 would turn into 60000, hence the check of the
    // stored value.
    struct Case {
        int reminderMs;
        QString minutes;
    } reminders[] = {{90000, "1"}, {59999, "0"}, {3600000, "60"}, {300000, "5"}};
    for (const Case &c : reminders) {
        m_pPreferences->ReminderTime = c.reminderMs;
        m_pDialog->Refresh();
        EXPECT_EQ(Child<QLineEdit>("ReminderTime")->text(), c.minutes) << c.reminderMs;
        EXPECT_EQ(m_pPreferences->ReminderTime, c.reminderMs) << "a refresh stores nothing";
    }
    // A sensitivity the 0-decimal slider cannot show exactly stays as it is.
    m_cCamera.m_fDollySensitivity = 0.5f;
    m_pPreferences->UseDraftRender = false;
    m_pDialog->Refresh();
    // On the slider's scale 0.5 is 1.5, and the whole numbers beside it, divided by 3, give 0.33
    // or 0.67. Any write-back would therefore change the camera.
    EXPECT_EQ(m_cCamera.m_fDollySensitivity, 0.5f);
    for (const char *key : {"DraftPoints", "DraftPoints_label", "FaceCountLimit", "FaceCountLimit_label"})
        EXPECT_FALSE(Child<QWidget>(key)->isEnabled()) << key;

    // Two windows: a refresh of the newest reaches the older one too.
    GUI::PreferencesDialog second(nullptr, "second");
    // First() gives the window made last. The second one is local and is destroyed before the
    // fixture's dialog.
    EXPECT_EQ(GUI::PreferencesDialog::First(), &second);
    m_pPreferences->DragBoxSize = 44;
    second.Refresh();
    // Child looks in the fixture's dialog, the older window, although the refresh was called on
    // the newer one.
    EXPECT_EQ(Child<QLineEdit>("DragBoxSize")->text(), QStringLiteral("44"));
}

TEST_F(PreferencesWindow, EditorsWriteBackConvertedAndRefuseWhatIsNotANumber)
{
    // The cases share the preferences and run in order: a refused text must leave the value stored
    // by the case before it, so "abc" still finds the 300000 of "5". Moving a row changes what the
    // next rows expect.
    struct Case {
        const char *key;
        QString text;
        int Preferences::*field;  // null: the application's double-click interval
        int stored;
        bool refused;
    } cases[] = {
        {"ReminderTime", "5", &PreferenceValues::ReminderTime, 300000, false},
        {"ReminderTime", "abc", &PreferenceValues::ReminderTime, 300000, true},
        {"ReminderTime", "0", &PreferenceValues::ReminderTime, 300000, true},
        {"ReminderTime", "-4", &PreferenceValues::ReminderTime, 300000, true},
        {"MaximumTextureSize", "4096", &PreferenceValues::MaximumTextureSize, 4096, false},
        {"MaximumTextureSize", "lots", &PreferenceValues::MaximumTextureSize, 4096, true},
        {"DragBoxSize", "12", &PreferenceValues::DragBoxSize, 12, false},
        {"DragBoxSize", "0", &PreferenceValues::DragBoxSize, 12, true},
        {"DoubleClick", "300", nullptr, 300, false},
        {"DoubleClick", "x", nullptr, 300, true},
    };
    for (const Case &c : cases) {
        Enter(c.key, c.text);
        // A smart pointer has no ->* operator, so the member pointer is applied to the raw
        // pointer.
        const int stored = c.field ? m_pPreferences.get()->*c.field : QApplication::doubleClickInterval();
        EXPECT_EQ(stored, c.stored) << c.key << " " << qPrintable(c.text);
        // A refused text is marked on its field, and the next good one clears the mark, as 4096
        // does before "lots" sets it.
        EXPECT_EQ(GUI::PreferencesDialog::IsMarked(Child<QWidget>(c.key)), c.refused) << c.key << " " << qPrintable(c.text);
    }

    // Sliders and combos.
    Child<GUI::TextSlider>("RollArea")->setValue(25.0f);
    // The percentage is stored as a fraction: 25 / 100.
    EXPECT_FLOAT_EQ(m_pPreferences->RollArea, 0.25f);
    Child<GUI::TextSlider>("DollySensitivity")->setValue(6.0f);
    EXPECT_FLOAT_EQ(m_cCamera.m_fDollySensitivity, 2.0f);
    // One combo stands for two flags that are never both set: index 0 is the empty scene only, 1
    // is always, and 2 is neither. The last row returns to index 0, the default.
    struct Focus {
        int index;
        bool empty, always;
    } focus[] = {{2, false, false}, {1, false, true}, {0, true, false}};
    for (const Focus &f : focus) {
        Choose("ImportAutoFocus", f.index);
        EXPECT_EQ(m_pPreferences->ImportFocusEmptyScene, f.empty) << f.index;
        EXPECT_EQ(m_pPreferences->ImportFocusAlways, f.always) << f.index;
    }
    // The pages seen so far are dropped, so the list below holds just those refreshed by the
    // change of unit, in order.
    m_cHost.pages.clear();
    Choose("LinearUnit", 3);
    EXPECT_EQ(m_pPreferences->LinearUnit, 3);
    EXPECT_EQ(m_cHost.pages, (QStringList{"Brush", "Stamp", "Camera"}));
    EXPECT_GE(m_cHost.redraws, 1);

    // Flags with side effects.
    const int redraws = m_cHost.redraws;
    Child<QCheckBox>("ExpertMenuBar")->toggle();
    EXPECT_TRUE(m_pPreferences->ExpertMenuBar);
    // The menu flag does not change the scene's view, so no redraw may follow; the frozen vertices
    // below need exactly one.
    EXPECT_EQ(m_cHost.redraws, redraws);
    Child<QCheckBox>("ShowFrozenVertices")->toggle();
    EXPECT_EQ(m_cHost.redraws, redraws + 1);
    Child<QCheckBox>("SaveReminder")->setChecked(false);
    EXPECT_FALSE(m_cHost.reminderShown);
    EXPECT_FALSE(Child<QWidget>("ReminderTime")->isEnabled());
    Child<QCheckBox>("SaveReminder")->setChecked(true);
    EXPECT_TRUE(m_cHost.reminderShown);
    Child<QCheckBox>("ShowBothSides")->setChecked(true);
    // The box is the opposite of the view's flag: showing both sides turns culling off.
    EXPECT_FALSE(m_cView.m_bCulling);
}

TEST_F(PreferencesWindow, FoldersThatAreMissingRevertAndANewSettingsFolderIsRecorded)
{
    const QString temp = m_pPreferences->TempFiles;
    // A folder that does not exist is not stored, and the field goes back to the old path.
    Enter("TempFiles", QStringLiteral("/no/such/folder"));
    EXPECT_EQ(m_pPreferences->TempFiles, temp);
    EXPECT_EQ(Child<QLineEdit>("TempFiles")->text(), temp);

    const int lines = PathsLines().size();
    // The paths file is counted before and after: entering the current folder adds nothing, while
    // a new folder adds one line.
    Enter("SettingFiles", m_pPreferences->SettingFiles);
    EXPECT_EQ(PathsLines().size(), lines) << "the same folder again adds no line";
    QTemporaryDir other;
    Enter("SettingFiles", other.path());
    EXPECT_EQ(m_pPreferences->SettingFiles, other.path());
    EXPECT_EQ(PathsLines().size(), lines + 1);

    // The chooser: cancelled changes nothing; a choice is stored and shown.
    m_cModals.folders = {QString(), other.path()};
    // The button's handler is called directly, and each call takes one queued answer: the null
    // string first, then the folder.
    m_pDialog->OnSetLogPath();
    EXPECT_NE(m_pPreferences->LogFiles, other.path());
    m_pDialog->OnSetLogPath();
    EXPECT_EQ(m_pPreferences->LogFiles, other.path());
    EXPECT_EQ(Child<QLineEdit>("LogFiles")->text(), other.path());
}

TEST_F(PreferencesWindow, SwatchesStoreTheChosenColourOpaqueAndTellWhoShowsIt)
{
    // One colour for each click, in the order Grid, Selection, FalloffFill, ActiveLayer. The
    // invalid colour in second place is the cancelled chooser.
    m_cModals.colours = {QColor(255, 0, 0, 10), QColor(), QColor(0, 255, 0), QColor(0, 0, 255)};
    Click("Grid");
    // The chosen alpha of 10 is dropped and the colour is stored with alpha 1.
    EXPECT_EQ(m_pPreferences->Grid, General::Color(1.0f, 0.0f, 0.0f, 1.0f));
    EXPECT_EQ(Child<QFrame>("Grid")->palette().color(QPalette::Window), QColor(255, 0, 0));
    const int redraws = m_cHost.redraws;
    Click("Selection");  // cancelled
    EXPECT_EQ(m_pPreferences->Selection, PreferenceValues().Selection);
    EXPECT_EQ(m_cHost.redraws, redraws);
    m_cHost.pages.clear();
    Click("FalloffFill");
    // The falloff colour appears on two property pages and not in the view, so the pages are
    // refreshed without a redraw.
    EXPECT_EQ(m_cHost.pages, (QStringList{"Brush", "Curve"}));
    EXPECT_EQ(m_cHost.redraws, redraws);
    Click("ActiveLayer");
    // The layer colour concerns the layer list and the view, so both are told.
    EXPECT_EQ(m_cHost.layerLists, 1);
    EXPECT_EQ(m_cHost.redraws, redraws + 1);
}

TEST_F(PreferencesWindow, WithoutACameraOrViewTheirEditorsRestAndChangeNothing)
{
    // The dialog is built anew without camera and view, so that its editors are set up for their
    // absence.
    m_pDialog.reset();
    m_cHost.camera = nullptr;
    m_cHost.view = nullptr;
    m_pDialog = std::make_unique<GUI::PreferencesDialog>(nullptr, "prefs");
    EXPECT_FALSE(Child<GUI::TextSlider>("DollySensitivity")->isEnabled());
    EXPECT_FALSE(Child<QCheckBox>("LightBothSides")->isEnabled());
    // A disabled slider can still be set from code, so this reaches the write-back with no camera
    // there; the fixture's camera must keep its 2.0.
    Child<GUI::TextSlider>("TrackSensitivity")->setValue(9.0f);
    m_pDialog->Update();
    EXPECT_EQ(m_cCamera.m_fTrackSensitivity, 2.0f);
}

// What every editor of the window shows, by its object name.
std::map<QString, QString> Shown(const GUI::PreferencesDialog &dialog)
{
    // Everything is turned into text under the object name, so that two windows, or one window at
    // two times, can be compared key by key. Editors that shared a name would overwrite each other
    // here.
    std::map<QString, QString> shown;
    // The line edit inside a TextSlider is skipped, since the slider is listed below with its
    // value.
    for (const QLineEdit *edit : dialog.findChildren<QLineEdit *>())
        if (!edit->objectName().isEmpty() && !qobject_cast<const GUI::TextSlider *>(edit->parentWidget()))
            shown[edit->objectName()] = edit->text();
    for (const QCheckBox *box : dialog.findChildren<QCheckBox *>())
        shown[box->objectName()] = box->isChecked() ? QStringLiteral("on") : QStringLiteral("off");
    for (const QSpinBox *spin : dialog.findChildren<QSpinBox *>())
        shown[spin->objectName()] = QString::number(spin->value());
    for (const QComboBox *combo : dialog.findChildren<QComboBox *>())
        shown[combo->objectName()] = combo->currentText();
    for (const GUI::TextSlider *slider : dialog.findChildren<GUI::TextSlider *>())
        shown[slider->objectName()] = QString::number(double(slider->GetValue()));
    // Many widgets are QFrames, so the "swatch" property picks out the colour fields. The name has
    // the form #rrggbb and leaves out alpha.
    for (const QFrame *frame : dialog.findChildren<QFrame *>())
        if (frame->property("swatch").toBool())
            shown[frame->objectName()] = frame->palette().color(QPalette::Window).name();
    return shown;
}

// Every value of every page, set through the window as a person sets it, is shown again
// after a restart: the window writes back, the settings file is written as at the close,
// and a new start's preferences, cameras and view read it as the main window does.
TEST_F(PreferencesWindow, EveryValueOfEveryPageSurvivesARestart)
{
    // The interval belongs to the application and not to the fixture, so it has to be put back by
    // hand, before the reload and again at the end.
    const int doubleClick = QApplication::doubleClickInterval();
    // Both scenes are local to this test; the host points at a camera of theirs while they live
    // and must be pointed back before the end.
    Scene before;
    before.CreateDefaultCameras();
    m_cHost.camera = before.m_pActiveCamera;
    m_pDialog->Refresh();
    const std::map<QString, QString> defaults = Shown(*m_pDialog);

    const std::pair<const char *, const char *> numbers[] = {
        {"DoubleClick", "700"}, {"DragBoxSize", "35"}, {"MaximumTextureSize", "4096"}, {"ReminderTime", "5"}};
    for (const auto &[key, text] : numbers)
        Enter(key, QString::fromLatin1(text));
    // Toggling makes each box differ from its default whatever that is. It may disable other
    // editors, but setting values from code still works on those.
    for (QCheckBox *box : m_pDialog->findChildren<QCheckBox *>())
        box->toggle();
    Child<QSpinBox>("DraftPoints")->setValue(4);
    Child<QSpinBox>("FaceCountLimit")->setValue(5000);
    const std::pair<const char *, int> combos[] = {
        {"LinearUnit", 2}, {"ImportAutoFocus", 1}, {"Control", 1}, {"InactiveLevels", 0}};
    for (const auto &[key, index] : combos)
        Choose(key, index);
    const std::pair<const char *, float> sliders[] = {
        {"DollyAmount", 40.0f},     {"RollArea", 25.0f},         {"StencilRotateSensitivity", 60.0f},
        {"DollySensitivity", 9.0f}, {"TrackSensitivity", 4.0f}, {"RotateSensitivity", 5.0f}};
    for (const auto &[key, value] : sliders)
        Child<GUI::TextSlider>(key)->setValue(value);
    QTemporaryDir folders;
    for (const char *key : {"TempFiles", "LogFiles", "StampFiles", "StencilFiles", "ShaderFiles", "SettingFiles"}) {
        // Each folder has to exist, since a missing one would be reverted, and each is different,
        // so that mixed-up keys would show.
        const QString folder = folders.filePath(QString::fromLatin1(key));
        ASSERT_TRUE(QDir().mkpath(folder));
        Enter(key, folder);
    }
    int shade = 0;
    for (QFrame *frame : m_pDialog->findChildren<QFrame *>())
        if (frame->property("swatch").toBool()) {
            // Gives each swatch a colour of its own: (10, 200, 30), then (17, 193, 44), and so on.
            // Blue reaches 254 at the 17th swatch; one more would pass 255 and make the colour
            // invalid, which acts as a cancel.
            m_cModals.colours = {QColor(10 + shade, 200 - shade, 30 + 2 * shade)};
            shade += 7;
            Click(frame->objectName().toLatin1().constData());
        }
    // Reads the stored values back into the editors, so the snapshot shows what was kept and not
    // merely what was typed.
    m_pDialog->Refresh();
    const std::map<QString, QString> set = Shown(*m_pDialog);
    // Guards the test itself: an editor added to the window without a new value above fails here,
    // since its survival could not be told from its default.
    for (const auto &[key, value] : set)
        EXPECT_NE(value, defaults.at(key)) << qPrintable(key) << ": the table leaves it at its default";

    // The close writes the settings; the start after it reads them.
    m_pDialog.reset();
    WindowPlacement placement;
    RecentFiles recent;
    ASSERT_TRUE(SaveSettings(SettingsParts{m_pPreferences.get(), &placement, &m_cView}, recent));
    // The old preferences are gone before new ones are made, and the interval and view go back to
    // their defaults, so the changed values can only come from the file.
    m_pPreferences.reset();
    QApplication::setDoubleClickInterval(doubleClick);
    m_cView = ViewToggles{};
    m_pPreferences = std::make_unique<Preferences>();
    // The same starting value as in SetUp; loading must replace it with the 4096 entered above.
    m_pPreferences->MaximumTextureSize = 2048;
    Scene after;
    after.CreateDefaultCameras();
    m_cHost.camera = after.m_pActiveCamera;
    ASSERT_EQ(LoadSettings(SettingsParts{m_pPreferences.get(), &placement, &m_cView}).outcome, SettingsLoad::Loaded);
    // Built only after the load, because the dialog reads its values while it is constructed.
    m_pDialog = std::make_unique<GUI::PreferencesDialog>(nullptr, "prefs");
    const std::map<QString, QString> back = Shown(*m_pDialog);
    // Equal sizes and a match for every key of the first set mean that neither window has an
    // editor the other lacks.
    EXPECT_EQ(back.size(), set.size());
    for (const auto &[key, value] : set)
        EXPECT_EQ((back.count(key) ? back.at(key) : QString()).toStdString(), value.toStdString()) << qPrintable(key);
    QApplication::setDoubleClickInterval(doubleClick);
    // The local scenes end with this test, so the host returns to the fixture's camera and the
    // dialog goes while they still exist. TearDown's reset then has nothing to do.
    m_cHost.camera = &m_cCamera;
    m_pDialog.reset();
}

TEST(PathPreferences, BothFoldersMustExistAndTakeAFile)
{
    QTemporaryDir settings, data;
    Recorder().Clear();
    GUI::PathPreferences dialog(nullptr, QStringLiteral("/no/such/settings"), data.path());
    // Called directly instead of through the button. The data folder is valid, so the one message
    // must be about the settings folder, and the dialog stays open for another try.
    dialog.OnOK();
    EXPECT_EQ(Recorder().messages, QStringList{QStringLiteral("Settings directory does not exist!")});
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    dialog.findChild<QLineEdit *>(QStringLiteral("settings"))->setText(settings.path());
    dialog.findChild<QLineEdit *>(QStringLiteral("data"))->setText(QStringLiteral("/no/data"));
    dialog.OnOK();
    // The messages add up over the calls, so the newest is the one to compare.
    EXPECT_EQ(Recorder().messages.last(), QStringLiteral("Data directory does not exist!"));
    dialog.findChild<QLineEdit *>(QStringLiteral("data"))->setText(data.path());
    dialog.OnOK();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.GetSettingsFolder(), settings.path());
    EXPECT_TRUE(QDir(settings.path()).entryList(QDir::Files).isEmpty()) << "the write test leaves nothing";
}

}  // namespace

namespace {

// Answers the folder dialog, asked through the modal interface, as the user would: a settings
// folder typed in, then OK.
class FolderAnswer : public GUI::ModalDialogs {
public:
    // Returns whether the dialog was accepted. The call is counted before the type check, so a
    // dialog of another type would show up in the count too.
    bool Run(QDialog &dialog) override
    {
        auto *folders = qobject_cast<GUI::PathPreferences *>(&dialog);
        ++asked;
        if (!folders)
            return false;
        folders->findChild<QLineEdit *>(QStringLiteral("settings"))->setText(settings);
        folders->OnOK();
        return folders->result() == QDialog::Accepted;
    }
    QString settings;
    int asked = 0;
};

TEST(WindowPrompts, AFirstStartShowsTheFolderDialogAndKeepsItsChoice)
{
    apptest::PrivateHome home;
    QTemporaryDir chosen;
    FolderAnswer answer;
    answer.settings = chosen.path();
    // Installed before the preferences are made, since their constructor is what asks. It is
    // removed right after, because the answer is a local object.
    GUI::ModalDialogs::Install(&answer);
    testsupport::ModalWatch watch;
    WindowPrompts prompts;
    Preferences preferences(&prompts);
    GUI::ModalDialogs::Install(nullptr);
    EXPECT_EQ(answer.asked, 1);
    EXPECT_TRUE(watch.shown.isEmpty()) << "the folder dialog ran a loop of its own";
    EXPECT_TRUE(Recorder().messages.isEmpty()) << qPrintable(Recorder().messages.join(QLatin1Char('\n')));
    EXPECT_EQ(preferences.SettingFiles, chosen.path());
    QFile paths(Preferences::PathsFile());
    ASSERT_TRUE(paths.open(QIODevice::ReadOnly));
    // The whole file is compared: exactly one line, the user's name, a colon and a space, then the
    // chosen folder.
    EXPECT_EQ(QString::fromUtf8(paths.readAll()), preferences.UserName + QStringLiteral(": ") + chosen.path() + '\n');
}

TEST(PreferencesWindowClass, TheRegistryMakesItByClassName)
{
    apptest::PrivateHome home;
    Preferences preferences;
    // The registry is global. Clearing it first makes index 0 the class registered next, and
    // clearing it at the end leaves nothing for other tests.
    GUI::DialogFactory::Clear();
    GUI::PreferencesDialog::Register();
    EXPECT_EQ(GUI::DialogFactory::GetTitle(0), QStringLiteral("Preferences"));
    // The window has no parent that would delete it, so the pointer here owns it; the preferences
    // above must outlive it.
    std::unique_ptr<QWidget> window(GUI::DialogFactory::CreateByName(QStringLiteral("PreferencesDialog"), nullptr, "p"));
    EXPECT_NE(qobject_cast<GUI::PreferencesDialog *>(window.get()), nullptr);
    GUI::DialogFactory::Clear();
}

}  // namespace
