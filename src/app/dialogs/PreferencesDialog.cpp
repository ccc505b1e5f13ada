/*
 * Builds the preference controls in collapsible groups and keeps them in step with the stored
 * Preferences, the active camera and the view's toggles. Each control is found by its object name,
 * the key shared by BuildGroups, Refresh and Update. Refresh copies stored values into the
 * controls with m_bRefreshing set; most edits come back through Update, which reads the whole
 * dialog again and asks the host for the refreshes that follow. The linear unit, camera
 * sensitivities, browse buttons and colour swatches have paths of their own.
 */
#include "app/dialogs/PreferencesDialog.h"

#include "app/dialogs/PreferencesDialogHost.h"
#include "app/settings/PreferenceUnits.h"
#include "app/settings/Preferences.h"
#include "gui/common/ModalDialogs.h"
#include "gui/dialogs/DialogFactory.h"
#include "gui/editors/TextSlider.h"
#include "gui/layouts/CollapsableFrame.h"
#include "scene/camera/Camera.h"
#include "viewport/view/ViewToggles.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace GUI {

namespace {

using PV = PreferenceValues;
namespace Units = PreferenceUnits;

// The constructor links each dialog here and the destructor unlinks it, so the chain holds live
// PreferencesDialog objects and nothing else.
DialogChain s_chain;

// Check boxes that show a preference flag one to one.
struct FlagKey {
    // Doubles as the object name of the check box, so it must match the key given in BuildGroups.
    const char *key;
    bool PV::*field;
};
// Refresh walks the whole table, but Update reads the flags by name. A new entry is therefore
// shown at once and stored only when Update handles it too. The two view flags, ShowBothSides and
// LightBothSides, are absent because they live in ViewToggles.
const FlagKey kFlags[] = {
    {"DollyWithFocus", &PV::DollyWithFocus},       {"LocalFocus", &PV::LocalFocus},
    {"SculptBothSides", &PV::SculptBothSides},     {"ExpertSouthFrame", &PV::ExpertSouthFrame},
    {"ExpertEastFrame", &PV::ExpertEastFrame},     {"ExpertStatusBar", &PV::ExpertStatusBar},
    {"ExpertMenuBar", &PV::ExpertMenuBar},         {"SaveReminder", &PV::SaveReminder},
    {"LockLocalBorder", &PV::LockLocalBorder},     {"FreezeInactive", &PV::FreezeInactive},
    {"ShowFrozenVertices", &PV::ShowFrozenVertices}, {"SelectedFaceCount", &PV::SelectedFaceCount},
    {"VisibleFaceCount", &PV::VisibleFaceCount},   {"SmallFileSize", &PV::SmallFileSize},
    {"CreateBackup", &PV::CreateBackup},           {"UseDraftRender", &PV::UseDraftRender},
};

// The colour swatches in row order; the last three captions carry no object name.
struct ColourKey {
    // Names the swatch frame, and eventFilter compares it with the clicked frame to find the field
    // to write.
    const char *key;
    const char *caption;
    General::Color PV::*field;
};
const ColourKey kColours[] = {
    {"ViewportTop", "Viewport Top", &PV::ViewportTop},       {"ViewportBottom", "Viewport Bottom", &PV::ViewportBottom},
    {"ViewportFlat", "Viewport Flat", &PV::ViewportFlat},    {"Grid", "Grid", &PV::Grid},
    {"GridAxis", "Grid Axis", &PV::GridAxis},                {"Selection", "Selection", &PV::Selection},
    {"Frozen", "Frozen", &PV::Frozen},                       {"Locked", "Locked", &PV::Locked},
    {"ActiveLayer", "Active Layer", &PV::ActiveLayer},       {"InactiveLevel", "Inactive Level", &PV::InactiveLevel},
    {"LayerMask", "Layer Mask", &PV::LayerMask},             {"ObjectListBg", "Object List Bg", &PV::ObjectListBg},
    {"FalloffCurve", "Falloff Curve", &PV::FalloffCurve},    {"FalloffFill", "Falloff Fill", &PV::FalloffFill},
    {"FalloffHull", "Falloff Hull", &PV::FalloffHull},
};
// Rows with an index below this get a named caption. A colour inserted ahead of the Falloff rows
// moves them down, so this number has to grow with it.
constexpr int kNamedColourCaptions = 12;

// Dereferenced without a check: the Preferences object must exist before a dialog is built.
Preferences &Prefs() { return *Preferences::Get(); }

// The "_label" suffix lets EnableDependents grey a caption together with its field. A null key
// leaves the caption unnamed, so it cannot be looked up.
QLabel *Caption(const QString &text, const char *key)
{
    auto *label = new QLabel(text);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    label->setMinimumWidth(CollapsableFrame::kLabelWidth);
    if (key)
        label->setObjectName(QString::fromLatin1(key) + QStringLiteral("_label"));
    return label;
}

// Fills the label column of rows whose control carries its own text.
QWidget *Spacer() { return new QWidget; }

// Hands the widget back with its own type, so that it can be created, named and added in one
// expression.
template <class W> W *Named(W *widget, const char *key)
{
    widget->setObjectName(QString::fromLatin1(key));
    return widget;
}

QLineEdit *NumberField(const char *key, bool fixedNarrow)
{
    auto *edit = Named(new QLineEdit, key);
    if (fixedNarrow)
        edit->setFixedWidth(45);
    else
        edit->setMaximumWidth(65);
    return edit;
}

// Channels from 0 to 1 become 0 to 255 with the fraction cut, so 0.5 gives 127. Alpha is fixed at
// 255, which keeps the swatch opaque whatever the stored colour holds.
QColor Shown(const General::Color &c)
{
    return QColor(int(c.r * 255.0f), int(c.g * 255.0f), int(c.b * 255.0f), 255);
}

// The "refused" property is the record that IsMarked reads; the tint and tooltip are only its
// display. Passing false clears all three, since an empty style sheet gives the field its normal
// look back.
void Mark(QWidget *field, bool refused)
{
    field->setProperty("refused", refused);
    field->setStyleSheet(refused ? QStringLiteral("background-color: #f2b8b8;") : QString());
    field->setToolTip(refused ? QCoreApplication::translate("GUI::PreferencesDialog", "Not a valid value: the stored one is kept")
                              : QString());
}

}  // namespace

// The order matters: BuildGroups creates the named controls, Refresh fills them, and only then are
// the signals connected. Connecting earlier would leave lookups without their controls and let the
// first fill raise change signals.
PreferencesDialog::PreferencesDialog(QWidget *parent, const char *name) : Dialog(parent, name)
{
    setObjectName(QStringLiteral("Preferences"));
    setWindowTitle(tr("Preferences"));
    s_chain.Link(this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->setAlignment(Qt::AlignTop);
    // Ties the window to the layout's size hint, so it follows the groups as their content takes
    // more or less room.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addSpacing(4);
    BuildGroups();
    Refresh();

    // These boxes have no "swatch" property, so the filter here hands their events on to
    // Dialog::eventFilter.
    for (const char *key : {"LinearUnit", "ImportAutoFocus", "Control", "InactiveLevels"})
        Child<QComboBox>(key)->installEventFilter(this);
    // activated is raised by a user's choice and not by setCurrentIndex. OnChangeLinearUnit
    // depends on that: it calls Refresh and has no m_bRefreshing check of its own.
    connect(Child<QComboBox>("LinearUnit"), &QComboBox::activated, this, &PreferencesDialog::OnChangeLinearUnit);
    for (const char *key : {"ImportAutoFocus", "Control", "InactiveLevels"})
        connect(Child<QComboBox>(key), &QComboBox::activated, this, &PreferencesDialog::Update);
    // editingFinished waits for Return or loss of focus, so a half-typed number or path is not
    // judged at every key.
    for (const char *key : {"DoubleClick", "DragBoxSize", "MaximumTextureSize", "ReminderTime", "TempFiles", "LogFiles",
                            "StampFiles", "StencilFiles", "ShaderFiles", "SettingFiles"})
        connect(Child<QLineEdit>(key), &QLineEdit::editingFinished, this, &PreferencesDialog::Update);
    // toggled also fires when Refresh calls setChecked, as valueChanged does for the spin boxes
    // below. The m_bRefreshing test in Update is what stops those from writing back.
    for (QCheckBox *box : findChildren<QCheckBox *>())
        connect(box, &QCheckBox::toggled, this, &PreferencesDialog::Update);
    for (const char *key : {"DraftPoints", "FaceCountLimit"})
        connect(Child<QSpinBox>(key), &QSpinBox::valueChanged, this, &PreferencesDialog::Update);
    for (const char *key : {"DollyAmount", "RollArea", "StencilRotateSensitivity"})
        connect(Child<TextSlider>(key), &TextSlider::valueChanged, this, &PreferencesDialog::Update);
    // The three sensitivity sliders bypass Update because their values belong to the active camera
    // first and the preferences second.
    connect(Child<TextSlider>("DollySensitivity"), &TextSlider::valueChanged, this,
            &PreferencesDialog::ZoomSensitivityChanged);
    connect(Child<TextSlider>("TrackSensitivity"), &TextSlider::valueChanged, this,
            &PreferencesDialog::PanSensitivityChanged);
    connect(Child<TextSlider>("RotateSensitivity"), &TextSlider::valueChanged, this,
            &PreferencesDialog::RotateSensitivityChanged);
    const std::pair<const char *, void (PreferencesDialog::*)()> browsers[] = {
        {"TempFiles", &PreferencesDialog::OnSetTempPath},       {"LogFiles", &PreferencesDialog::OnSetLogPath},
        {"StampFiles", &PreferencesDialog::OnSetStampPath},     {"StencilFiles", &PreferencesDialog::OnSetStencilPath},
        {"ShaderFiles", &PreferencesDialog::OnSetShadersPath},  {"SettingFiles", &PreferencesDialog::OnSetSettingsPath},
    };
    // The joined name exists only for this statement, which is long enough because Child copies it
    // into a QString for the search.
    for (const auto &[key, slot] : browsers)
        connect(Child<QPushButton>((QByteArray(key) + "_browse").constData()), &QPushButton::clicked, this, slot);
    SetWhatsThis(this);
}

PreferencesDialog::~PreferencesDialog() { s_chain.Unlink(this); }

void PreferencesDialog::Register()
{
    DialogFactory::Register(std::make_unique<DialogFactoryOf<PreferencesDialog>>(), QLatin1String(kClassName),
                            tr("Preferences"));
}

// The cast holds because only this class links itself into the chain; a null pointer stays null
// through it.
PreferencesDialog *PreferencesDialog::First() { return static_cast<PreferencesDialog *>(s_chain.First()); }

// A null field counts as unmarked, and so does one that Mark has not touched, because a missing
// property converts to false.
bool PreferencesDialog::IsMarked(const QWidget *field) { return field && field->property("refused").toBool(); }

// Searches all descendants by type and name and yields null when either differs. Callers use the
// result unchecked, so renaming a control or changing its class in BuildGroups means changing
// every lookup of its key.
template <class T> T *PreferencesDialog::Child(const char *name) const
{
    return findChild<T *>(QString::fromLatin1(name));
}

// Needs the vertical layout the constructor has installed. It sets ranges, names and item texts
// but no stored values, which are left to Refresh.
void PreferencesDialog::BuildGroups()
{
    auto *layout = static_cast<QVBoxLayout *>(this->layout());
    auto group = [&](const char *title) {
        auto *frame = new CollapsableFrame(tr(title), this);
        layout->addWidget(frame, 0);
        return frame;
    };
    auto check = [](CollapsableFrame *frame, const char *key, const char *caption, bool emptyLabel = false) {
        frame->AddRow(emptyLabel ? new QLabel : Spacer(), Named(new QCheckBox(tr(caption)), key));
    };
    // For LinearUnit, Control and InactiveLevels the item's position is the number stored in the
    // preferences. Reordering the items or inserting one in the middle would change the meaning of
    // saved settings.
    auto combo = [](CollapsableFrame *frame, const char *key, const char *caption, const QStringList &items) {
        auto *box = Named(new QComboBox, key);
        box->addItems(items);
        frame->AddRow(Caption(tr(caption), key), box);
    };
    // Every slider made here starts at 1; only the upper end and the number of decimals vary.
    auto slider = [](CollapsableFrame *frame, const char *key, const char *caption, int decimals, float max) {
        auto *editor = new TextSlider(decimals, nullptr, key);
        editor->SetRange(1.0f, max);
        frame->AddRow(Caption(tr(caption), key), editor);
    };

    CollapsableFrame *ui = group("User Interface");
    combo(ui, "LinearUnit", "Linear Units", {tr("Millimeter"), tr("Centimeter"), tr("Meter"), tr("Inch")});
    ui->AddRow(Caption(tr("Double Click"), "DoubleClick"), NumberField("DoubleClick", false));
    ui->AddRow(Caption(tr("Drag Box Size"), nullptr), NumberField("DragBoxSize", false));
    ui->Toggle();
    ui->AddRow(Caption(tr("Expert Mode Hides:"), nullptr), Spacer());
    check(ui, "ExpertStatusBar", "Status Bar");
    check(ui, "ExpertMenuBar", "Menu Bar");
    check(ui, "ExpertSouthFrame", "South Frame");
    check(ui, "ExpertEastFrame", "East Frame");

    CollapsableFrame *files = group("Files");
    check(files, "SmallFileSize", "Small File Size");
    check(files, "CreateBackup", "Create Backup");

    CollapsableFrame *render = group("Render");
    check(render, "ShowFrozenVertices", "Show Frozen Vertices");
    check(render, "UseDraftRender", "Use Draft Render");
    for (const auto &[key, caption, max] : {std::tuple{"DraftPoints", "Draft Points", 10},
                                            std::tuple{"FaceCountLimit", "Facecount Limit", 1000000000}}) {
        auto *spin = Named(new QSpinBox, key);
        // The first letter of the key picks the minimum: DraftPoints runs from 1 to 10,
        // FaceCountLimit from 0 to 1000000000.
        spin->setRange(key[0] == 'D' ? 1 : 0, max);
        // As wide as the longest number of its range: a narrower box cut the last digits off
        // (1000000 read as 100000).
        spin->setFixedWidth(spin->sizeHint().width());
        render->AddRow(Caption(tr(caption), key), spin);
    }
    render->AddRow(Caption(tr("Max texture Size"), "MaximumTextureSize"), NumberField("MaximumTextureSize", true));

    CollapsableFrame *focus = group("Focus");
    check(focus, "LocalFocus", "Local Focus");
    check(focus, "DollyWithFocus", "Dolly With Focus");
    slider(focus, "DollyAmount", "Dolly Amount", 1, 100.0f);
    combo(focus, "ImportAutoFocus", "Import Autofocus", {tr("Empty Scene Only"), tr("Always"), tr("Never")});

    CollapsableFrame *camera = group("Camera");
    slider(camera, "DollySensitivity", "Dolly Sensitivity", 0, 10.0f);
    slider(camera, "TrackSensitivity", "Track Sensitivity", 0, 10.0f);
    slider(camera, "RotateSensitivity", "Rotate Sensitivity", 0, 10.0f);
    combo(camera, "Control", "Control", {tr("Default"), tr("Trackball")});
    slider(camera, "RollArea", "Roll Area", 0, 100.0f);

    CollapsableFrame *stencil = group("Stencil");
    slider(stencil, "StencilRotateSensitivity", "Rotate Sensitivity", 0, 100.0f);

    CollapsableFrame *backface = group("Backface");
    check(backface, "ShowBothSides", "Show Both Sides", true);
    check(backface, "LightBothSides", "Light Both Sides");
    check(backface, "SculptBothSides", "Sculpt Both Sides");

    CollapsableFrame *levels = group("Levels");
    check(levels, "LockLocalBorder", "Lock Local Border");
    check(levels, "FreezeInactive", "Freeze Inactive");
    combo(levels, "InactiveLevels", "Inactive Levels", {tr("None"), tr("Hide"), tr("Shade")});

    CollapsableFrame *status = group("Status Line");
    check(status, "VisibleFaceCount", "Visible Face Count", true);
    check(status, "SelectedFaceCount", "Selected Face Count");
    check(status, "SaveReminder", "Save Reminder");
    // A row takes one widget per column, so the indent, the number field and its unit share a
    // container.
    auto *reminder = new QWidget;
    auto *row = new QHBoxLayout(reminder);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    auto *indent = new QWidget;
    indent->setFixedWidth(20);
    row->addWidget(indent);
    row->addWidget(NumberField("ReminderTime", true));
    auto *minutes = new QLabel(tr("Minutes"));
    // Named like a caption, so that EnableDependents greys the word "Minutes" along with the
    // number.
    minutes->setObjectName(QStringLiteral("ReminderTime_label"));
    row->addWidget(minutes);
    status->AddRow(Spacer(), reminder);

    CollapsableFrame *paths = group("Paths");
    for (const auto &[key, caption] : {std::pair{"TempFiles", "Temp Files"}, std::pair{"LogFiles", "Log Files"},
                                       std::pair{"StampFiles", "Stamps"}, std::pair{"StencilFiles", "Stencils"},
                                       std::pair{"ShaderFiles", "Shaders"}, std::pair{"SettingFiles", "Settings"}}) {
        auto *folder = new QWidget;
        auto *line = new QHBoxLayout(folder);
        line->setContentsMargins(0, 0, 0, 0);
        auto *edit = Named(new QLineEdit, key);
        edit->setMinimumWidth(105);
        auto *browse = new QPushButton(QStringLiteral("..."));
        browse->setObjectName(QString::fromLatin1(key) + QStringLiteral("_browse"));
        browse->setFixedWidth(20);
        // An auto-default button in a QDialog can be pressed by Return, which would open a folder
        // chooser while someone confirms a typed path.
        browse->setAutoDefault(false);
        line->addWidget(edit);
        line->addWidget(browse);
        paths->AddRow(Caption(tr(caption), key), folder);
        if (qstrcmp(key, "ShaderFiles") == 0) {
            // The view draws with fixed-function OpenGL: the folder is kept for the settings
            // file, and the person is told it changes nothing.
            auto *note = new QLabel(tr("Not read: the 3D view loads no shaders."));
            note->setObjectName(QStringLiteral("ShaderFiles_note"));
            note->setWordWrap(true);
            edit->setToolTip(note->text());
            paths->AddRow(Spacer(), note);
        }
    }

    CollapsableFrame *colours = group("Colors");
    for (int i = 0; i < int(std::size(kColours)); ++i) {
        auto *swatch = Named(new QFrame, kColours[i].key);
        swatch->setFixedSize(60, 16);
        swatch->setFrameShape(QFrame::Box);
        // The frame paints itself with its palette's Window colour. Refresh sets that colour, and
        // eventFilter reads it back as the starting colour for the picker.
        swatch->setAutoFillBackground(true);
        // eventFilter recognises a swatch by this property. A plain QFrame has no clicked signal,
        // so the filter installed below is what makes it react to the mouse.
        swatch->setProperty("swatch", true);
        swatch->installEventFilter(this);
        colours->AddRow(Caption(tr(kColours[i].caption), i < kNamedColourCaptions ? kColours[i].key : nullptr), swatch);
    }
}

// Also runs after a change of unit, colour or browsed folder, to show what was stored. Text typed
// but not yet accepted is replaced by the stored value.
void PreferencesDialog::Refresh()
{
    // Must stay set until the last control is filled. Otherwise the first setChecked that changes
    // a box would start Update, which would store the still outdated values of the controls after
    // it.
    m_bRefreshing = true;
    const Preferences &p = Prefs();
    PreferencesDialogHost &host = PreferencesDialogHost::Get();
    // Without a camera the sensitivities have nothing to show or change.
    Camera *camera = host.ActiveCamera();
    const std::pair<const char *, float> sensitivities[] = {
        {"DollySensitivity", camera ? camera->m_fDollySensitivity : 0.0f},
        {"TrackSensitivity", camera ? camera->m_fTrackSensitivity : 0.0f},
        {"RotateSensitivity", camera ? camera->m_fRotateSensitivity : 0.0f}};
    for (const auto &[key, value] : sensitivities) {
        auto *slider = Child<TextSlider>(key);
        slider->setEnabled(camera != nullptr);
        // Without a camera the disabled slider keeps its last position; the zeros in the table
        // above are not shown.
        if (camera)
            slider->setValue(Units::SensitivityShown(value));
    }
    for (const FlagKey &flag : kFlags)
        Child<QCheckBox>(flag.key)->setChecked(p.*flag.field);
    Child<QComboBox>("Control")->setCurrentIndex(p.Control);
    Child<TextSlider>("RollArea")->setValue(Units::RollAreaShown(p.RollArea));
    const ViewToggles *view = host.ViewFlags();
    // These two boxes show the state of the view itself, so without one they are disabled and keep
    // their last check marks.
    for (const char *key : {"ShowBothSides", "LightBothSides"})
        Child<QCheckBox>(key)->setEnabled(view != nullptr);
    if (view) {
        // Culling hides back faces, so the box is its inverse: culling on means unchecked.
        Child<QCheckBox>("ShowBothSides")->setChecked(!view->m_bCulling);
        Child<QCheckBox>("LightBothSides")->setChecked(view->m_bTwoSidedLight);
    }
    Child<QLineEdit>("ReminderTime")->setText(Units::ReminderMinutes(p.ReminderTime));
    Child<QLineEdit>("MaximumTextureSize")->setText(QString::number(p.MaximumTextureSize));
    Child<TextSlider>("DollyAmount")->setValue(p.DollyAmount);
    Child<QSpinBox>("DraftPoints")->setValue(p.DraftPoints);
    Child<QSpinBox>("FaceCountLimit")->setValue(p.FaceCountLimit);
    for (const ColourKey &colour : kColours) {
        auto *swatch = Child<QFrame>(colour.key);
        QPalette palette = swatch->palette();
        palette.setColor(QPalette::Window, Shown(p.*colour.field));
        swatch->setPalette(palette);
    }
    Child<QComboBox>("LinearUnit")->setCurrentIndex(p.LinearUnit);
    // Two stored flags are folded into one of three items; ApplyImportAutoFocus in Update does the
    // reverse.
    Child<QComboBox>("ImportAutoFocus")
        ->setCurrentIndex(Units::ImportAutoFocusIndex(p.ImportFocusEmptyScene, p.ImportFocusAlways));
    Child<TextSlider>("StencilRotateSensitivity")->setValue(p.StencilRotateSensitivity);
    Child<QComboBox>("InactiveLevels")->setCurrentIndex(p.InactiveLevels);
    const std::pair<const char *, const QString *> folders[] = {
        {"TempFiles", &p.TempFiles},     {"LogFiles", &p.LogFiles},       {"StampFiles", &p.StampFiles},
        {"StencilFiles", &p.StencilFiles}, {"ShaderFiles", &p.ShaderFiles}, {"SettingFiles", &p.SettingFiles}};
    for (const auto &[key, folder] : folders)
        Child<QLineEdit>(key)->setText(*folder);
    // Taken from the running application rather than from the DoubleClick preference, so the field
    // shows the interval in force.
    Child<QLineEdit>("DoubleClick")->setText(QString::number(QApplication::doubleClickInterval()));
    Child<QLineEdit>("DragBoxSize")->setText(QString::number(p.DragBoxSize));
    // The fields now hold stored values again, so a mark left by an earlier refused entry no
    // longer applies.
    for (const char *key : {"ReminderTime", "MaximumTextureSize", "DoubleClick", "DragBoxSize"})
        Mark(Child<QWidget>(key), false);
    EnableDependents();
    m_bRefreshing = false;
    Dialog::Refresh();
}

// Decides by the stored flags, not by the check boxes. Update therefore has to store
// DollyWithFocus, UseDraftRender and SaveReminder before calling it, or the fields would lag one
// click behind.
void PreferencesDialog::EnableDependents()
{
    const Preferences &p = Prefs();
    for (const char *key : {"DollyAmount", "DollyAmount_label"})
        Child<QWidget>(key)->setEnabled(p.DollyWithFocus);
    for (const char *key : {"DraftPoints", "DraftPoints_label", "FaceCountLimit", "FaceCountLimit_label"})
        Child<QWidget>(key)->setEnabled(p.UseDraftRender);
    for (const char *key : {"ReminderTime", "ReminderTime_label"})
        Child<QWidget>(key)->setEnabled(p.SaveReminder);
}

// Serves many controls and cannot tell which one changed, so it reads them all again. That is
// harmless for unchanged controls, and the costlier reactions, such as the status text and the
// redraw, depend on comparisons with the earlier values.
void PreferencesDialog::Update()
{
    if (m_bRefreshing)
        return;
    Preferences &p = Prefs();
    PreferencesDialogHost &host = PreferencesDialogHost::Get();
    // The view takes what it draws with at its redraw: asked for when one of those changed.
    const PreferenceValues before = p;
    auto checked = [this](const char *key) { return Child<QCheckBox>(key)->isChecked(); };
    // A number field outside its bounds keeps the stored value and is marked.
    auto number = [this](const char *key, int minimum, int maximum, int &value) {
        auto *field = Child<QLineEdit>(key);
        const bool ok = Units::ReadBounded(field->text(), minimum, maximum, value);
        Mark(field, !ok);
        return ok;
    };

    p.LocalFocus = checked("LocalFocus");
    p.DollyWithFocus = checked("DollyWithFocus");
    // Writes both flags from the one index, so they change together.
    Units::ApplyImportAutoFocus(Child<QComboBox>("ImportAutoFocus")->currentIndex(), p.ImportFocusEmptyScene,
                                p.ImportFocusAlways);
    p.Control = Child<QComboBox>("Control")->currentIndex();
    p.RollArea = Units::RollAreaStored(Child<TextSlider>("RollArea")->GetValue());
    p.SculptBothSides = checked("SculptBothSides");
    bool sidesChanged = false;
    if (ViewToggles *view = host.ViewFlags()) {
        // Compared before the two assignments below; afterwards the view would match the boxes and
        // the change would go unnoticed.
        sidesChanged = view->m_bCulling != !checked("ShowBothSides") || view->m_bTwoSidedLight != checked("LightBothSides");
        view->m_bCulling = !checked("ShowBothSides");
        view->m_bTwoSidedLight = checked("LightBothSides");
    }
    p.SaveReminder = checked("SaveReminder");
    // ReminderTime is in milliseconds and the field in minutes: an accepted 15 is stored as
    // 900000. A refused entry skips the assignment, so a stored time that is not a whole number of
    // minutes is not rounded down.
    int minutes = p.ReminderTime / 60000;
    if (number("ReminderTime", Units::kReminderMinutesMin, Units::kReminderMinutesMax, minutes))
        p.ReminderTime = minutes * 60000;
    // The preference itself is passed as the target, so a valid entry is stored without a further
    // step.
    number("MaximumTextureSize", Units::kTextureSizeMin, Units::kTextureSizeMax, p.MaximumTextureSize);
    p.LockLocalBorder = checked("LockLocalBorder");
    p.FreezeInactive = checked("FreezeInactive");
    p.ShowFrozenVertices = checked("ShowFrozenVertices");
    // Looks each key up in kFlags to reach its field. A key missing from the table would be passed
    // over silently.
    for (const char *key : {"ExpertEastFrame", "ExpertSouthFrame", "ExpertStatusBar", "ExpertMenuBar", "SmallFileSize",
                            "CreateBackup", "UseDraftRender"})
        for (const FlagKey &flag : kFlags)
            if (qstrcmp(flag.key, key) == 0)
                p.*flag.field = checked(key);
    p.DollyAmount = Child<TextSlider>("DollyAmount")->GetValue();
    p.DraftPoints = Child<QSpinBox>("DraftPoints")->value();
    p.FaceCountLimit = Child<QSpinBox>("FaceCountLimit")->value();
    p.StencilRotateSensitivity = Child<TextSlider>("StencilRotateSensitivity")->GetValue();
    host.RefreshPropertiesPage(QStringLiteral("Brush"));
    host.ShowSaveReminder(p.SaveReminder);
    // Collects changes to both counts, so the status text is refreshed at most once, and not at
    // all when neither box changed.
    bool statusText = false;
    for (const auto &[key, field] : {std::pair{"SelectedFaceCount", &PV::SelectedFaceCount},
                                     std::pair{"VisibleFaceCount", &PV::VisibleFaceCount}})
        if (checked(key) != p.*field) {
            p.*field = checked(key);
            statusText = true;
        }
    if (statusText)
        host.RefreshStatusText();
    EnableDependents();
    p.InactiveLevels = Child<QComboBox>("InactiveLevels")->currentIndex();
    // Only the settings folder passes true, which makes ReadFolder record a changed path in the
    // paths file as well.
    ReadFolder("SettingFiles", p.SettingFiles, true);
    ReadFolder("TempFiles", p.TempFiles, false);
    ReadFolder("LogFiles", p.LogFiles, false);
    ReadFolder("StampFiles", p.StampFiles, false);
    ReadFolder("ShaderFiles", p.ShaderFiles, false);
    ReadFolder("StencilFiles", p.StencilFiles, false);
    // Starts from the interval in force. The second half of the condition keeps Update calls
    // caused by other controls from setting the same interval again.
    int interval = QApplication::doubleClickInterval();
    if (number("DoubleClick", Units::kDoubleClickMin, Units::kDoubleClickMax, interval) &&
        interval != QApplication::doubleClickInterval()) {
        // Kept with the preferences, so that the next start has it too.
        QApplication::setDoubleClickInterval(interval);
        p.DoubleClick = interval;
    }
    // A refused entry leaves DragBoxSize as it was and marks the field, like the other numbers.
    number("DragBoxSize", Units::kDragBoxMin, Units::kDragBoxMax, p.DragBoxSize);
    if (p.ShowFrozenVertices != before.ShowFrozenVertices || p.InactiveLevels != before.InactiveLevels ||
        p.UseDraftRender != before.UseDraftRender || p.DraftPoints != before.DraftPoints ||
        p.FaceCountLimit != before.FaceCountLimit || sidesChanged)
        host.Redraw();
}

// Takes a typed path into the given preference if the folder passes the check, and otherwise puts
// the stored path back into the field. Update calls it for all six folders on each change, so
// unchanged paths must cost no write.
void PreferencesDialog::ReadFolder(const char *key, QString &folder, bool isSettings)
{
    auto *field = Child<QLineEdit>(key);
    const QString text = field->text();
    // A folder that is gone or cannot be written would send files nowhere: the stored one stays.
    if (!IsWritableFolder(text)) {
        // setText does not raise editingFinished, so restoring the path does not start Update
        // again.
        field->setText(folder);
        return;
    }
    // Leaves before AppendToPathsFile, which is thus called for a real change and not for every
    // click in the dialog.
    if (text == folder)
        return;
    folder = text;
    if (isSettings)
        Prefs().AppendToPathsFile();
}

// Update does not read the unit box, so this slot alone stores the choice. The unit is stored
// before the pages and this dialog are refreshed, so that anything reading it from the preferences
// finds the new one.
void PreferencesDialog::OnChangeLinearUnit(int index)
{
    Prefs().LinearUnit = index;
    PreferencesDialogHost &host = PreferencesDialogHost::Get();
    for (const char *page : {"Brush", "Stamp", "Camera"})
        host.RefreshPropertiesPage(QString::fromLatin1(page));
    Refresh();
    host.Redraw();
}

// The active camera takes the sensitivity, and the preferences keep it for the cameras of
// the next start.
void PreferencesDialog::StoreSensitivity(float value, float Camera::*onCamera, float PreferenceValues::*kept)
{
    // Nothing is stored without a camera, nor while Refresh moves the sliders; otherwise merely
    // showing a value would convert it and write it back.
    if (Camera *camera = PreferencesDialogHost::Get().ActiveCamera(); camera && !m_bRefreshing) {
        camera->*onCamera = Units::SensitivityStored(value);
        // Copies the camera's converted value, not the slider's, so both places hold the same
        // scale.
        Prefs().*kept = camera->*onCamera;
    }
}

// This slot and the next two differ only in the pair of members they pass: one on the camera, one
// in the preferences.
void PreferencesDialog::ZoomSensitivityChanged(float value)
{
    StoreSensitivity(value, &Camera::m_fDollySensitivity, &PreferenceValues::DollySensitivity);
}

void PreferencesDialog::PanSensitivityChanged(float value)
{
    StoreSensitivity(value, &Camera::m_fTrackSensitivity, &PreferenceValues::TrackSensitivity);
}

void PreferencesDialog::RotateSensitivityChanged(float value)
{
    StoreSensitivity(value, &Camera::m_fRotateSensitivity, &PreferenceValues::RotateSensitivity);
}

// The reference points straight at a preference, which is both the starting folder of the chooser
// and the place the result goes.
void PreferencesDialog::ChooseFolder(QString &folder, bool appendToPaths)
{
    const QString chosen = Modals().GetExistingDirectory(nullptr, tr("Choose a directory"), folder);
    // An empty answer means the chooser was cancelled, and the stored folder stays.
    if (chosen.isEmpty())
        return;
    folder = chosen;
    if (appendToPaths)
        Prefs().AppendToPathsFile();
    // Puts the new path into its field. Without this the next Update would read the old text there
    // and store it over the chosen folder.
    Refresh();
}

void PreferencesDialog::OnSetTempPath() { ChooseFolder(Prefs().TempFiles, false); }
void PreferencesDialog::OnSetLogPath() { ChooseFolder(Prefs().LogFiles, false); }
void PreferencesDialog::OnSetStampPath() { ChooseFolder(Prefs().StampFiles, false); }
void PreferencesDialog::OnSetStencilPath() { ChooseFolder(Prefs().StencilFiles, false); }
void PreferencesDialog::OnSetShadersPath() { ChooseFolder(Prefs().ShaderFiles, false); }
// The one folder whose change is also recorded in the paths file, matching the flag Update passes
// to ReadFolder.
void PreferencesDialog::OnSetSettingsPath() { ChooseFolder(Prefs().SettingFiles, true); }

// Opens the colour picker when the mouse is released on a swatch and stores the answer. Other
// events, including those of the filtered combo boxes, go on to the base class.
bool PreferencesDialog::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonRelease && watched->property("swatch").toBool()) {
        auto *swatch = static_cast<QFrame *>(watched);
        const QColor picked = Modals().GetColor(swatch->palette().color(QPalette::Window), this);
        // An invalid colour means the picker was cancelled: nothing is stored, but the click still
        // counts as handled.
        if (!picked.isValid())
            return true;
        PreferencesDialogHost &host = PreferencesDialogHost::Get();
        const QString key = swatch->objectName();
        for (const ColourKey &colour : kColours) {
            if (key != QLatin1String(colour.key))
                continue;
            // The reverse of Shown: channels from 0 to 255 are divided by 255, so 51 becomes 0.2,
            // and alpha is set to 1.
            Prefs().*colour.field =
                General::Color(float(picked.red()) / 255.0f, float(picked.green()) / 255.0f, float(picked.blue()) / 255.0f, 1.0f);
        }
        // The layer list and the object lists get their own refresh because the redraw further
        // down is a separate host call.
        if (key == QLatin1String("ActiveLayer"))
            host.UpdateLayerList();
        if (key == QLatin1String("ObjectListBg"))
            host.RefreshObjectLists();
        // Runs after the colour is stored, because the swatch is repainted from the preferences
        // and not from the picked colour.
        Refresh();
        // The prefix covers the curve, fill and hull colours, which refresh the two property
        // pages. The other swatches redraw the view instead, so the start of a key decides what a
        // new colour updates.
        if (key.startsWith(QLatin1String("Falloff"))) {
            host.RefreshPropertiesPage(QStringLiteral("Brush"));
            host.RefreshPropertiesPage(QStringLiteral("Curve"));
        } else {
            host.Redraw();
        }
        return true;
    }
    return Dialog::eventFilter(watched, event);
}

}  // namespace GUI
