/*
 * Small dialogs that collect the options of an import, a subdivision, a row of stamps and an
 * export. Each constructor gives its widgets object names, and OnOK finds them again by those
 * names, stores their values in members or in the caller's structure and calls accept(). Input
 * that is refused brings a message and a return without accept(), so the dialog stays open for a
 * correction. A name changed in a constructor must change in OnOK too, since a failed lookup reads
 * as unchecked or empty.
 */
#include "gui/dialogs/OptionDialogs.h"

#include "foundation/Diagnostics.h"
#include "foundation/ShellServices.h"

#include <QCheckBox>
#include <QDoubleValidator>
#include <QFont>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace GUI {

namespace {

// Returns the widget with its own type, so creating, naming and adding it fit in one expression.
template <class T>
T *Named(T *widget, const char *name)
{
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

// Searching for QAbstractButton covers check boxes and radio buttons alike; a name that is not
// found counts as unchecked.
bool IsChecked(const QObject &dialog, const char *name)
{
    const auto *button = dialog.findChild<QAbstractButton *>(QString::fromLatin1(name));
    return button && button->isChecked();
}

// A missing field gives the same empty text as one left blank, which the number conversions in
// OnOK report as a failure.
QString TextOf(const QObject &dialog, const char *name)
{
    const auto *edit = dialog.findChild<QLineEdit *>(QString::fromLatin1(name));
    return edit ? edit->text() : QString();
}

// A fixed size at least as wide as a window manager's title bar needs for the caption: its
// title font is commonly bold and may be larger than the dialog's, and the window's icon and
// three buttons (with the bar's margins) stand beside it. A fixed window offers no maximise
// button.
void FixSize(QDialog &dialog, const QString &caption, int width, int height)
{
    constexpr int kTitleBarButtons = 130;
    QFont title = dialog.font();
    title.setBold(true);
    // A font set in pixels reports a point size of -1, so its pixel size is scaled instead, by the
    // same factor in whole numbers: 12 pixels become 15.
    if (title.pointSizeF() > 0.0)
        title.setPointSizeF(title.pointSizeF() * 1.25);
    else
        title.setPixelSize(title.pixelSize() * 5 / 4);
    // The wider of the two wins: a caption measuring 100 pixels needs 230, so a requested width of
    // 180 becomes 230.
    const int captionWidth = QFontMetrics(title).horizontalAdvance(caption) + kTitleBarButtons;
    dialog.setWindowTitle(caption);
    // CustomizeWindowHint switches off the default title bar hints, which leaves just the title
    // and the close button named here.
    dialog.setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    dialog.setFixedSize(std::max(width, captionWidth), height);
}

}  // namespace

// --- the common frame ---------------------------------------------------------------------

OptionDialog::OptionDialog(QWidget *parent, const QString &caption, int width, int height)
    : QDialog(parent), m_pLayout(new QVBoxLayout(this))
{
    FixSize(*this, caption, width, height);
    m_pLayout->setContentsMargins(8, 8, 8, 8);
    // The layout must not impose a size of its own on the window: FixSize has already decided it.
    m_pLayout->setSizeConstraint(QLayout::SetNoConstraint);
}

// Appends the button row to the layout, so a constructor calls it after adding its other widgets.
// OK only runs OnOK, which has to call accept() itself to close the dialog; Cancel rejects without
// reading any widget.
void OptionDialog::AddButtons()
{
    auto *row = new QHBoxLayout;
    auto *ok = Named(new QPushButton(tr("OK"), this), "OK");
    ok->setFixedWidth(60);
    ok->setDefault(true);
    ok->setAutoDefault(true);
    auto *cancel = Named(new QPushButton(tr("Cancel"), this), "Cancel");
    cancel->setFixedWidth(60);
    row->addWidget(ok);
    row->addWidget(cancel);
    m_pLayout->addLayout(row);
    TV_CHECK(connect(ok, &QPushButton::clicked, this, &OptionDialog::OnOK));
    TV_CHECK(connect(cancel, &QPushButton::clicked, this, &QDialog::reject));
}

// --- import -------------------------------------------------------------------------------

ImportOptions::ImportOptions(QWidget *parent, bool positionMatching, float tolerance)
    : OptionDialog(parent, tr("Import Options"), positionMatching ? 180 : 230, positionMatching ? 160 : 250),
      m_fTolerance(tolerance),
      m_bPositionMatching(positionMatching)
{
    m_pLayout->addWidget(Named(new QLabel(tr("Match By"), this), "match_label"));
    // The radio buttons are named "0" and "1", which is how OnOK looks them up. Sharing one parent
    // makes them exclude each other.
    auto *byId = Named(new QRadioButton(tr("Vertex ID"), this), "0");
    byId->setChecked(true);
    m_pLayout->addWidget(byId);
    m_pLayout->addWidget(
        Named(new QRadioButton(positionMatching ? tr("Position") : tr("UV Position"), this), "1"));
    m_pLayout->addSpacing(6);
    m_pLayout->addWidget(new QLabel(tr("Tolerance"), this));
    // Shows three significant digits, and OnOK reads this text back: 0.01234 appears, and returns,
    // as 0.0123.
    auto *field = Named(new QLineEdit(QString::number(double(tolerance), 'g', 3), this), "tolerance");
    field->setFixedWidth(75);
    // The validator stops letters while typing, but unfinished text such as a lone "-" or an empty
    // field can still be there when OK is clicked, so OnOK checks the number again.
    field->setValidator(new QDoubleValidator(field));
    m_pLayout->addWidget(field);
    m_pLayout->addSpacing(6);
    auto *base = Named(new QCheckBox(tr("Delta To Base Layer"), this), "base");
    base->setChecked(true);
    m_pLayout->addWidget(base);
    if (!positionMatching) {
        // What the layer's offsets are measured from: the file is not compared with what is shown.
        auto *compares = Named(new QLabel(tr("Checked: the file is compared with the level without its other visible "
                                             "layers, so a file written with them on counts them twice. Unchecked: "
                                             "with the level as shown."),
                                          this),
                               "base_note");
        compares->setWordWrap(true);
        m_pLayout->addWidget(compares);
    }
    m_pLayout->addSpacing(14);
    AddButtons();
    // The note's lines follow the font: the box grows to show them whole.
    setFixedHeight(std::max(height(), m_pLayout->totalHeightForWidth(width())));
}

void ImportOptions::OnOK()
{
    if (IsChecked(*this, "0"))
        m_iMatchMode = 0;
    // The mode is not simply the button's name: vertex ID is 0, UV position 1 and position 2, so
    // button "1" gives 2 when positions are matched. It is stored before the tolerance is checked,
    // so the results are complete only after accept().
    if (IsChecked(*this, "1"))
        m_iMatchMode = m_bPositionMatching ? 2 : 1;
    bool number = false;
    const float typed = TextOf(*this, "tolerance").toFloat(&number);
    // The two kinds of matching treat a bad tolerance differently: positions refuse it with a
    // message, UVs quietly keep the former value. toFloat also accepts "nan" and "inf"; the
    // negated comparison catches the first, isfinite both.
    if (m_bPositionMatching) {
        // Corners match within a distance: 0 pairs only corners at exactly the same place.
        if (!number || !(typed >= 0.0f) || !std::isfinite(typed)) {
            General::Shell().CriticalMessage(tr("The tolerance must be a distance of 0 or more: corners of the file "
                                                "pair with the object's within it (0: at exactly the same place)."));
            return;
        }
        m_fTolerance = typed;
    } else if (number && typed > 0.0f && std::isfinite(typed)) {
        // Texture coordinates closer than a tolerance of nothing (letters, 0, less) would match
        // no vertex: the one shown stays.
        m_fTolerance = typed;
    }
    // Matching by position gives false here whatever the box shows.
    m_bDeltaToBase = !m_bPositionMatching && IsChecked(*this, "base");
    accept();
}

// --- subdivision --------------------------------------------------------------------------

SubdivOptions::SubdivOptions(QWidget *parent, ::SubdivisionOptions &options)
    : OptionDialog(parent, tr("Subdivision Options"), 180, 110), m_rOptions(options)
{
    // Adds one named box in its starting state; OnOK reads it back under the same name.
    const auto check = [this](const QString &text, const char *name, bool state) {
        auto *box = Named(new QCheckBox(text, this), name);
        box->setChecked(state);
        m_pLayout->addWidget(box);
    };
    check(tr("Smooth Positions"), "SmoothPositions", options.smoothPositions);
    check(tr("Subdivide UVs"), "SubdivideUVs", options.subdivideUVs);
    check(tr("Smooth UVs"), "SmoothUVs", options.smoothUVs);
    m_pLayout->addSpacing(14);
    AddButtons();
}

void SubdivOptions::OnOK()
{
    // Writes through the reference to the caller's structure, which must therefore outlive the
    // dialog. Until OK is pressed that structure stays as it was.
    m_rOptions.smoothPositions = IsChecked(*this, "SmoothPositions");
    m_rOptions.subdivideUVs = IsChecked(*this, "SubdivideUVs");
    m_rOptions.smoothUVs = IsChecked(*this, "SmoothUVs");
    accept();
}

// --- stamps along a curve -----------------------------------------------------------------

DrawOnCurveOptions::DrawOnCurveOptions(QWidget *parent) : OptionDialog(parent, tr("Draw On Curve"), 160, 120)
{
    auto *equal = Named(new QCheckBox(tr("Equal Spacing"), this), "EqualSpacing");
    equal->setChecked(m_bEqualSpacing);
    m_pLayout->addWidget(equal);
    m_pLayout->addSpacing(6);
    m_pLayout->addWidget(Named(
        new QLabel(tr("Number of Stamps (%1-%2)").arg(kMinimumStamps).arg(kMaximumStamps), this), "NumberOfStamps_label"));
    auto *stamps = Named(new QLineEdit(QStringLiteral("12"), this), "NumberOfStamps");
    stamps->setMaximumWidth(65);
    // Whole numbers of either sign may be typed: one out of range is refused with the range
    // named, not silently cut to what the validator lets through.
    stamps->setValidator(new QIntValidator(stamps));
    m_pLayout->addWidget(stamps);
    m_pLayout->addSpacing(14);
    AddButtons();
}

void DrawOnCurveOptions::OnOK()
{
    bool ok = false;
    const int stamps = TextOf(*this, "NumberOfStamps").toInt(&ok, 10);
    // Empty text, a lone sign or a number too large for an int clears ok and ends in the same
    // message as a value out of range. Both limits themselves are accepted.
    if (!ok || stamps < kMinimumStamps || stamps > kMaximumStamps) {
        General::Shell().CriticalMessage(
            tr("The number of stamps must be from %1 to %2.").arg(kMinimumStamps).arg(kMaximumStamps));
        return;
    }
    // Stored only after the check, so a refused number leaves both results as they were.
    m_bEqualSpacing = IsChecked(*this, "EqualSpacing");
    m_iStamps = stamps;
    accept();
}

// --- export -------------------------------------------------------------------------------

ExportOptions::ExportOptions(QWidget *parent, bool hasTextureCoordinates, bool canSeparate) : QDialog(parent)
{
    // This dialog derives from QDialog directly and shares only FixSize with the others, so it
    // sets up its own layout and buttons.
    FixSize(*this, tr("Export Options"), 160, 120);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    auto *uvs = Named(new QCheckBox(tr("Export UVs"), this), "uvs");
    // Without texture coordinates the box is both disabled and unchecked, so the user cannot tick
    // it and OnOK reads false.
    uvs->setEnabled(hasTextureCoordinates);
    uvs->setChecked(hasTextureCoordinates);
    layout->addWidget(uvs);
    auto *separate = Named(new QCheckBox(tr("Separate Files"), this), "separate");
    // The box starts unchecked, so when it is disabled the result stays false.
    separate->setEnabled(canSeparate);
    layout->addWidget(separate);
    layout->addSpacing(8);
    auto *row = new QHBoxLayout;
    auto *ok = Named(new QPushButton(tr("OK"), this), "OK");
    ok->setDefault(true);
    ok->setAutoDefault(true);
    auto *cancel = new QPushButton(tr("Cancel"), this);
    row->addWidget(ok);
    row->addWidget(cancel);
    layout->addLayout(row);
    TV_CHECK(connect(ok, &QPushButton::clicked, this, &ExportOptions::OnOK));
    TV_CHECK(connect(cancel, &QPushButton::clicked, this, &QDialog::reject));
}

void ExportOptions::OnOK()
{
    m_bExportUVs = IsChecked(*this, "uvs");
    m_bSeparateFiles = IsChecked(*this, "separate");
    accept();
}

}  // namespace GUI
