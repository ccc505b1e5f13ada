// The brush panel's widget tree: six groups of caption and editor rows, each widget named
// after the setting it edits, so that the panel and the help find it again.

#include "foundation/Diagnostics.h"
#include "gui/dialogs/PropertiesDialog.h"
#include "gui/editors/CurveEditor.h"
#include "gui/editors/FloatSlider.h"
#include "gui/editors/TextSlider.h"
#include "gui/layouts/CollapsableFrame.h"
#include "gui/properties/BrushProperties.h"
#include "gui/properties/PanelRows.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace GUI {

namespace {

// The group is found again by its title.
CollapsableFrame *Group(QWidget *panel, QVBoxLayout *layout, const char *title)
{
    CollapsableFrame *frame = AddGroup(panel, layout, QLatin1String(title));
    // The same untranslated text serves as caption and object name, so rewording a title also
    // changes the name that lookups depend on.
    frame->setObjectName(QLatin1String(title));
    return frame;
}

// The text sits on the box itself and the caption column stays empty. The box comes back
// unconnected, so the caller decides which slot hears it.
QCheckBox *AddCheck(CollapsableFrame *frame, const QString &text, const char *name)
{
    auto *box = new QCheckBox(text, frame);
    box->setObjectName(QLatin1String(name));
    AddCaptionRow(frame, QString(), box);
    return box;
}

// Makes a captioned slider and returns it unconnected. The range is set here, before a caller
// connects valueChanged, so a change caused by setting it cannot reach a slot of a half-built
// page.
TextSlider *AddSlider(CollapsableFrame *frame, const QString &caption, const char *name, int decimals, float low,
                      float high, bool follows = true)
{
    auto *slider = new TextSlider(decimals, frame, name);
    slider->SetRange(low, high);
    slider->SetRangeFollowsValue(follows);
    AddCaptionRow(frame, caption, slider);
    return slider;
}

// A button of the given width, or wider when its text needs it (fonts differ).
QPushButton *Button(QWidget *parent, const QString &text, const char *name, int width, int height = 0)
{
    auto *button = new QPushButton(text, parent);
    button->setObjectName(QLatin1String(name));
    // Inside a dialog Qt makes push buttons auto-default, and Enter in a field could then press
    // one of them.
    button->setAutoDefault(false);
    const QSize hint = button->sizeHint();
    // The width is a minimum that becomes fixed: with 46 asked for and a size hint of 60 the
    // button gets 60, with a hint of 40 it gets 46. A height of 0 leaves the height to the layout.
    button->setFixedWidth(std::max(width, hint.width()));
    if (height > 0)
        button->setFixedHeight(std::max(height, hint.height()));
    return button;
}

// A row of widgets side by side in the editor column.
QWidget *AddBox(CollapsableFrame *frame, std::initializer_list<QWidget *> widgets)
{
    auto *box = new QWidget(frame);
    auto *layout = new QHBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    for (QWidget *widget : widgets) {
        // The widgets were created as children of the frame. From here the box owns them and
        // deletes them with itself; findChild searches recursively, so the extra level does not
        // hide them.
        widget->setParent(box);
        layout->addWidget(widget);
    }
    // The stretch takes the spare width, which keeps the widgets together at the left edge.
    layout->addStretch(1);
    AddCaptionRow(frame, QString(), box);
    return box;
}

// An empty caption that still takes the label column's width.
QLabel *EmptyCaption(CollapsableFrame *frame, const char *name)
{
    auto *label = new QLabel(frame);
    // A null name leaves the label anonymous, for rows whose caption nobody needs to look up.
    if (name)
        label->setObjectName(QLatin1String(name));
    frame->AlignLabel(label);
    return label;
}

}  // namespace

// The order matters: Adopt and Refresh work on widgets found by name, so the tree has to exist
// first. The owner may be null, in which case the help texts are not set.
BrushProperties::BrushProperties(PropertiesDialog *owner) : PropertyList(owner)
{
    BuildWidgets();
    Adopt();
    Refresh();
    if (owner)
        owner->SetWhatsThis(this);
}

void BrushProperties::BuildWidgets()
{
    QVBoxLayout *layout = MakePanelLayout(this);
    // Ties any widget's change signal to Update. Update takes no argument, so Qt drops the new
    // value that the signal carries, and one slot can serve check boxes and sliders alike.
    const auto update = [this](auto *sender, auto signal) {
        TV_CHECK(connect(sender, signal, this, &BrushProperties::Update));
    };
    const auto check = [&update](CollapsableFrame *frame, const QString &text, const char *name) {
        QCheckBox *box = AddCheck(frame, text, name);
        update(box, &QCheckBox::toggled);
        return box;
    };
    // The upper end comes before the lower one here, the reverse of AddSlider, so that the common
    // lower end of 0 can be left out. For example 100.0f, 1.0f gives a slider from 1 to 100.
    // Values have no decimals.
    const auto slider = [&update](CollapsableFrame *frame, const QString &caption, const char *name, float high,
                                  float low = 0.0f, bool follows = true) {
        TextSlider *made = AddSlider(frame, caption, name, 0, low, high, follows);
        update(made, &TextSlider::valueChanged);
        return made;
    };
    // Unlike the two helpers above, this one connects nothing: each combo box has its own slot,
    // which the caller connects.
    const auto combo = [this](CollapsableFrame *frame, const QString &caption, const char *name) {
        auto *box = new QComboBox(frame);
        box->setObjectName(QLatin1String(name));
        if (GetOwner())
            box->installEventFilter(GetOwner());
        AddCaptionRow(frame, caption, box);
        return box;
    };

    // The first group has no title and is made without Group, so it gets no object name here.
    CollapsableFrame *main = AddGroup(this, layout, QString());
    // Size and Strength bypass the slider helper: they show three decimals and report to their own
    // slots, connected at the end, instead of to Update.
    TextSlider *size = AddSlider(main, tr("Size"), "Size", 3, 0.0f, 100.0f);
    TextSlider *strength = AddSlider(main, tr("Strength"), "Strength", 3, 0.0f, 100.0f);
    m_pInvert = check(main, tr("Invert Function"), "InvertFunction");
    QComboBox *mirror = combo(main, tr("Mirror"), "Mirror");
    mirror->setMaximumWidth(65);
    // UpdateMirror receives the position in this list, from 0 for Off through 4 for Local X to 7
    // for Tangent, so reordering or inserting entries changes what an index means.
    mirror->addItems(
        {tr("Off"), tr("X"), tr("Y"), tr("Z"), tr("Local X"), tr("Local Y"), tr("Local Z"), tr("Tangent")});
    // The activated signal comes only from a choice by the user, so setting the index from code
    // does not call the slot back.
    TV_CHECK(connect(mirror, &QComboBox::activated, this, &BrushProperties::UpdateMirror));
    TV_CHECK(connect(combo(main, tr("Direction"), "Direction"), &QComboBox::activated, this,
                     &BrushProperties::UpdateDir));
    QPushButton *flood = Button(main, tr("Flood"), "Flood", 46);
    AddCaptionRow(main, QString(), flood);
    // Flooding starts as the button goes down; Import below uses clicked and waits for the
    // release.
    TV_CHECK(connect(flood, &QPushButton::pressed, this, &BrushProperties::OnFlood));
    auto *floodLabel = new QLabel(main);
    floodLabel->setObjectName(QStringLiteral("FloodFromCameraLabel"));
    QPushButton *fromCamera = Button(main, tr("Flood From Camera"), "FloodFromCamera", 100);
    main->AddRow(floodLabel, fromCamera);
    TV_CHECK(connect(fromCamera, &QPushButton::pressed, this, &BrushProperties::OnFloodFromCamera));

    CollapsableFrame *falloff = Group(this, layout, "Falloff");
    auto *curve = new CurveEditor(falloff, QStringLiteral("FalloffCurve"), true);
    curve->setFixedSize(130, 130);
    falloff->AddRow(EmptyCaption(falloff, nullptr), curve);
    // Built by hand because the check helper would give the box a row of its own, and it has to
    // share one with the store button.
    auto *snap = new QCheckBox(tr("Snap"), falloff);
    snap->setObjectName(QStringLiteral("Snap"));
    snap->setFixedWidth(64);
    update(snap, &QCheckBox::toggled);
    m_pFalloffStore = Button(falloff, tr("Store To"), "FalloffStore", 64, 20);
    // No click is connected for either store button; their events pass through this panel's
    // eventFilter first.
    m_pFalloffStore->installEventFilter(this);
    AddBox(falloff, {snap, m_pFalloffStore});

    CollapsableFrame *stamp = Group(this, layout, "Stamp");
    m_pStampOff = AddCheck(stamp, tr("Off"), "Off");
    // Checked before the connection is made, so this initial state does not call OnActive while
    // the page is still being built.
    m_pStampOff->setChecked(true);
    TV_CHECK(connect(m_pStampOff, &QCheckBox::toggled, this, &BrushProperties::OnActive));
    auto *image = new QLabel(stamp);
    image->setObjectName(QStringLiteral("Image"));
    image->setFrameShape(QFrame::Box);
    image->setFixedSize(130, 130);
    stamp->AddRow(EmptyCaption(stamp, "stamp_label"), image);
    auto *name = new QLineEdit(stamp);
    name->setObjectName(QStringLiteral("ImageName"));
    name->setReadOnly(true);
    AddCaptionRow(stamp, tr("Image"), name);
    QPushButton *import = Button(stamp, tr("Import"), "ImportButton", 64, 20);
    TV_CHECK(connect(import, &QPushButton::clicked, this, &BrushProperties::OnImport));
    m_pStampStore = Button(stamp, tr("Store To"), "StampStore", 64, 20);
    m_pStampStore->installEventFilter(this);
    AddBox(stamp, {import, m_pStampStore});
    slider(stamp, tr("Rotate"), "StampRotate", 360.0f);
    slider(stamp, tr("Visibility"), "StampVisibility", 100.0f);

    CollapsableFrame *stroke = Group(this, layout, "Stroke");
    m_pOrientToStroke = check(stroke, tr("Orient To Stroke"), "OrientToStroke");
    m_pPositionJitter = slider(stroke, tr("Position Jitter"), "PositionJitter", 100.0f);
    m_pRotateJitter = slider(stroke, tr("Rotate Jitter"), "RotateJitter", 100.0f);
    m_pScaleJitter = slider(stroke, tr("Scale Jitter"), "ScaleJitter", 100.0f);
    m_pStrengthJitter = slider(stroke, tr("Strength Jitter"), "StrengthJitter", 100.0f);
    // These captions are looked up by the slider's name plus "_label", so the lookups must follow
    // the rows: findChild returns null for a label that does not exist yet.
    m_pPositionJitterLabel = Find<QLabel>("PositionJitter_label");
    m_pRotateJitterLabel = Find<QLabel>("RotateJitter_label");
    m_pScaleJitterLabel = Find<QLabel>("ScaleJitter_label");
    m_pStrengthJitterLabel = Find<QLabel>("StrengthJitter_label");
    m_pFlipX = check(stroke, tr("Flip Randomize X"), "FlipRandomizeX");
    m_pFlipY = check(stroke, tr("Flip Randomize Y"), "FlipRandomizeY");
    m_pStampDrag = check(stroke, tr("Stamp Drag"), "StampDrag");
    m_pStretchStamp = check(stroke, tr("Stretch Stamp"), "StretchStamp");

    CollapsableFrame *pressure = Group(this, layout, "Pen Pressure");
    // The two pressure sliders are connected to Update further down, next to Size and Strength.
    TextSlider *minSize = AddSlider(pressure, tr("Min Size %"), "MinSize", 0, 0.0f, 100.0f);
    TextSlider *minStrength = AddSlider(pressure, tr("Min Strength %"), "MinStrength", 0, 0.0f, 100.0f);

    CollapsableFrame *advanced = Group(this, layout, "Advanced");
    auto *remember = new QCheckBox(tr("Remember Size"), advanced);
    remember->setObjectName(QStringLiteral("RememberSize"));
    advanced->AddRow(EmptyCaption(advanced, nullptr), remember);
    update(remember, &QCheckBox::toggled);
    check(advanced, tr("Orient To Surface"), "OrientToSurface");
    check(advanced, tr("Project Through"), "ProjectThrough");
    check(advanced, tr("Affect All Layers"), "AffectAllLayers");
    check(advanced, tr("Prevent Overlap"), "PreventOverlap");
    slider(advanced, tr("Radius %"), "RadiusPercentage", 100.0f, 1.0f, false);
    check(advanced, tr("Curved Stroke"), "CurvedStroke");
    slider(advanced, tr("Stroke Quality"), "StrokeQuality", 100.0f, 0.0f, false);
    check(advanced, tr("Snap To Curve"), "SnapToCurve");
    slider(advanced, tr("Snap Distance"), "SnapDistance", 100.0f, 1.0f, false);
    // The helper returns the box, which lets the tooltip be chained on.
    check(advanced, tr("Update Plane"), "UpdatePlane")->setToolTip(tr("Update the plane after each new stamp"));
    check(advanced, tr("Whole Stroke"), "WholeStroke")
        ->setToolTip(tr("If checked the plane will be calculated from all the vertices affected by the stroke so far, "
                        "otherwise only the vertices from the latest stamp will be used"));
    check(advanced, tr("Smooth Values"), "SmoothValues")->setToolTip(tr("Smooths the values instead of painting"));
    // The doubled ampersand shows as a single one; a lone ampersand would mark a shortcut key.
    check(advanced, tr("Smooth&&Paint Values"), "SmoothAndPaint")->setToolTip(tr("Smooths and paint the values"));
    slider(advanced, tr("Buildup Rate"), "BuildupRate", 50.0f, 1.0f, false);
    QComboBox *selection = combo(advanced, tr("Selection Mode"), "SelectionMode");
    selection->setMaximumWidth(85);
    // UpdateSelection gets 0 for Paint and 1 for Rectangle.
    selection->addItems({tr("Paint"), tr("Rectangle")});
    TV_CHECK(connect(selection, &QComboBox::activated, this, &BrushProperties::UpdateSelection));

    TV_CHECK(connect(size, &TextSlider::valueChanged, this, &BrushProperties::SetBrushSize));
    // Press and release bracket a drag, with the value changes arriving in between. Size and
    // Strength share both slots, which are not told which slider moved.
    TV_CHECK(connect(size, &TextSlider::sliderPressed, this, &BrushProperties::BrushChangeStart));
    TV_CHECK(connect(size, &TextSlider::sliderReleased, this, &BrushProperties::BrushChangeEnd));
    update(minSize, &TextSlider::valueChanged);
    TV_CHECK(connect(strength, &TextSlider::valueChanged, this, &BrushProperties::SetBrushStrength));
    TV_CHECK(connect(strength, &TextSlider::sliderPressed, this, &BrushProperties::BrushChangeStart));
    TV_CHECK(connect(strength, &TextSlider::sliderReleased, this, &BrushProperties::BrushChangeEnd));
    update(minStrength, &TextSlider::valueChanged);
    // The callback ignores the value handed to it and asks SteppedValue, where true stands for
    // Size and false for Strength.
    size->GetSlider()->SetSpansDecades([this](float, bool up) { return SteppedValue(true, up); });
    strength->GetSlider()->SetSpansDecades([this](float, bool up) { return SteppedValue(false, up); });
    TV_CHECK(connect(size, &TextSlider::doubleClicked, this, &BrushProperties::OnSizeReset));
    TV_CHECK(connect(strength, &TextSlider::doubleClicked, this, &BrushProperties::OnStrengthReset));
    // This signal comes from the inner slider, not the row. With Size at 12 on a slider up to 100,
    // a double-click makes 12 the end; pushing the handle against it sends 100 back to the slot.
    TV_CHECK(connect(size->GetSlider(), &FloatSlider::widened, this, &BrushProperties::OnSizeWidened));
    TV_CHECK(connect(strength->GetSlider(), &FloatSlider::widened, this, &BrushProperties::OnStrengthWidened));
    // A field fitted to a new range moves its slider once the page is laid out again, after
    // the page told where it stood.
    for (TextSlider *row : {size, strength})
        TV_CHECK(connect(row, &TextSlider::placeChanged, this, &BrushProperties::LogSliders));
}

}  // namespace GUI
