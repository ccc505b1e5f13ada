/*
 * Works the small option dialogs as a user would. Each test builds a dialog, sets child widgets
 * looked up by object name, presses OK or calls OnOK, and reads the result members the dialog
 * filled in. The dialogs are not run modally here, so result() and the members can be read as soon
 * as the click returns. Refusals show up as messages in the shared recorder, which the fixture
 * empties before each test and some loops empty again for each case.
 */
#include "GuiApplication.h"
#include "gui/dialogs/OptionDialogs.h"
#include "gui/dialogs/PathPreferences.h"
#include "support/RecordingShell.h"

#include <QCheckBox>
#include <QFile>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

template <class T>
T *Child(QWidget &dialog, const char *name)
{
    // The search is recursive and needs both the type and the object name to match. It gives null
    // otherwise, and callers dereference the result at once, so the object names in the dialogs
    // are part of what these tests depend on.
    return dialog.findChild<T *>(QString::fromLatin1(name));
}

class OptionDialogs : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Qt requires the application object before the first widget is constructed, so this comes
        // ahead of anything a test body does.
        guitest::Application();
        Recorder().Clear();
    }
};

TEST_F(OptionDialogs, ImportMatchModesFollowTheChoice)
{
    // Button "0" gives mode 0, while button "1" gives 1 for UV matching and 2 for position
    // matching. The delta flag equals the check box only for UV matching: the fourth row ticks the
    // box and still expects false.
    const struct {
        bool positionMatching;
        const char *choose;  // the radio button clicked, or none
        bool base;           // the check box state
        int mode;
        bool delta;
    } cases[] = {
        {false, nullptr, true, 0, true},   // untouched
        {false, "1", false, 1, false},     // UV position, the box as it stands
        {false, "1", true, 1, true},
        {true, "1", true, 2, false},       // position never keeps the delta
        {true, "0", true, 0, false},
    };
    for (const auto &c : cases) {
        GUI::ImportOptions dialog(nullptr, c.positionMatching);
        EXPECT_EQ(Child<QRadioButton>(dialog, "1")->text(),
                  c.positionMatching ? QStringLiteral("Position") : QStringLiteral("UV Position"));
        // With no choice the radio buttons keep their initial state, so the first row also pins
        // mode 0 as the default.
        if (c.choose)
            Child<QRadioButton>(dialog, c.choose)->setChecked(true);
        Child<QCheckBox>(dialog, "base")->setChecked(c.base);
        Child<QPushButton>(dialog, "OK")->click();
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        EXPECT_EQ(dialog.m_iMatchMode, c.mode) << c.positionMatching << c.choose;
        // Neither the constructor argument nor the field was touched, so this is the dialog's own
        // default.
        EXPECT_FLOAT_EQ(dialog.m_fTolerance, 0.001f);
        EXPECT_EQ(dialog.m_bDeltaToBase, c.delta) << c.positionMatching << c.choose;
    }
}

TEST_F(OptionDialogs, ATextureCoordinateImportTakesAToleranceOfZeroAndRefusesNone)
{
    // The tolerance column is the member after OK. Each dialog starts from 0.25, so 0.25 in a row
    // means the typed text was not taken over, whether OK was refused or, as in the last row,
    // accepted.
    const struct {
        bool positionMatching;
        const char *typed;
        bool accepted;
        float tolerance;
    } cases[] = {
        {true, "0", true, 0.0f},          // exact positions
        {true, "0.5", true, 0.5f},
        {true, "", false, 0.25f},         // refused where the field stands
        {true, "-1", false, 0.25f},
        {false, "0", true, 0.25f},        // texture coordinates closer than 0: none; the one shown stays
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.positionMatching << " '" << c.typed << "'");
        Recorder().Clear();
        GUI::ImportOptions dialog(nullptr, c.positionMatching, 0.25f);
        Child<QLineEdit>(dialog, "tolerance")->setText(QLatin1String(c.typed));
        Child<QPushButton>(dialog, "OK")->click();
        // A fresh QDialog already reports Rejected, so a refused OK is recognised by the result
        // not having become Accepted.
        EXPECT_EQ(dialog.result() == QDialog::Accepted, c.accepted);
        EXPECT_FLOAT_EQ(dialog.m_fTolerance, c.tolerance);
        EXPECT_EQ(Recorder().messages.size(), c.accepted ? 0 : 1);
    }
}

TEST_F(OptionDialogs, SubdivisionSwitchesChangeOnlyOnOK)
{
    // The single false is subdivideUVs, which lets one switch be turned off and another turned on
    // below. The dialog writes back into this struct, so the struct has to outlive it.
    SubdivisionOptions options{true, false, true, true};
    {
        GUI::SubdivOptions dialog(nullptr, options);
        EXPECT_TRUE(Child<QCheckBox>(dialog, "SmoothPositions")->isChecked());
        EXPECT_FALSE(Child<QCheckBox>(dialog, "SubdivideUVs")->isChecked());
        Child<QCheckBox>(dialog, "SmoothPositions")->setChecked(false);
        dialog.reject();
    }
    EXPECT_TRUE(options.smoothPositions);
    // The second dialog starts from the unchanged struct, so the edit dropped by reject() has to
    // be made again.
    GUI::SubdivOptions dialog(nullptr, options);
    Child<QCheckBox>(dialog, "SmoothPositions")->setChecked(false);
    Child<QCheckBox>(dialog, "SubdivideUVs")->setChecked(true);
    Child<QPushButton>(dialog, "OK")->click();
    EXPECT_FALSE(options.smoothPositions);
    EXPECT_TRUE(options.subdivideUVs);
    // A switch nobody touched must come through OK with its old value.
    EXPECT_TRUE(options.smoothUVs);
}

TEST_F(OptionDialogs, DrawOnCurveNeedsAtLeastTwoStamps)
{
    {
        GUI::DrawOnCurveOptions dialog(nullptr);
        Child<QPushButton>(dialog, "OK")->click();
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        EXPECT_EQ(dialog.m_iStamps, 12);
        EXPECT_FALSE(dialog.m_bEqualSpacing);
    }
    // Empty text, numbers below two, a word and numbers beyond the upper limit must each be
    // refused with exactly one message. The recorder is emptied per text because the count is
    // absolute.
    for (const char *text : {"", "1", "0", "-3", "x", "10001", "99999999"}) {
        Recorder().Clear();
        GUI::DrawOnCurveOptions dialog(nullptr);
        Child<QLineEdit>(dialog, "NumberOfStamps")->setText(QString::fromLatin1(text));
        dialog.OnOK();
        EXPECT_NE(dialog.result(), QDialog::Accepted) << text;
        EXPECT_EQ(Recorder().messages.size(), 1) << text;
    }
    GUI::DrawOnCurveOptions dialog(nullptr);
    Child<QCheckBox>(dialog, "EqualSpacing")->setChecked(true);
    // Two is the smallest count that is accepted; 1 was refused in the loop above.
    Child<QLineEdit>(dialog, "NumberOfStamps")->setText(QStringLiteral("2"));
    dialog.OnOK();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.m_iStamps, 2);
    EXPECT_TRUE(dialog.m_bEqualSpacing);
}

TEST_F(OptionDialogs, ExportOptionsFollowWhatTheMeshOffers)
{
    // With both flags false the boxes are disabled, and pressing OK must report both options as
    // off.
    GUI::ExportOptions bare(nullptr, false, false);
    EXPECT_FALSE(Child<QCheckBox>(bare, "uvs")->isEnabled());
    EXPECT_FALSE(Child<QCheckBox>(bare, "uvs")->isChecked());
    EXPECT_FALSE(Child<QCheckBox>(bare, "separate")->isEnabled());
    Child<QPushButton>(bare, "OK")->click();
    EXPECT_FALSE(bare.m_bExportUVs);
    EXPECT_FALSE(bare.m_bSeparateFiles);

    GUI::ExportOptions full(nullptr, true, true);
    // Only "separate" is ticked by hand. The UV option is expected to be on after OK without a
    // click, so its box has to start ticked when the mesh has UVs.
    Child<QCheckBox>(full, "separate")->setChecked(true);
    Child<QPushButton>(full, "OK")->click();
    EXPECT_TRUE(full.m_bExportUVs);
    EXPECT_TRUE(full.m_bSeparateFiles);
}

TEST_F(OptionDialogs, ThePathWriteTestLeavesAUsersTestFileAlone)
{
    QTemporaryDir settings, data;
    // The file sits in the very folder the dialog is given as its first path. A write test that
    // used the same name would truncate or remove these seven bytes.
    QFile mine(settings.filePath(QStringLiteral("test.tmp")));
    ASSERT_TRUE(mine.open(QIODevice::WriteOnly));
    mine.write("keep me");
    mine.close();
    GUI::PathPreferences dialog(nullptr, settings.path() + QLatin1Char('/'), data.path());
    dialog.OnOK();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    ASSERT_TRUE(mine.open(QIODevice::ReadOnly));
    EXPECT_EQ(mine.readAll(), QByteArray("keep me"));
}

TEST_F(OptionDialogs, FixedDialogsShowTheirWholeCaptionAndOfferNoMaximise)
{
    // Declared ahead of the dialogs so that it is destroyed after the one that refers to it.
    SubdivisionOptions switches{true, false, true, true};
    const std::unique_ptr<QDialog> dialogs[] = {
        std::make_unique<GUI::ExportOptions>(nullptr, true, true),
        std::make_unique<GUI::DrawOnCurveOptions>(nullptr),
        std::make_unique<GUI::ImportOptions>(nullptr, false),
        std::make_unique<GUI::SubdivOptions>(nullptr, switches),
    };
    for (const auto &dialog : dialogs) {
        const QString caption = dialog->windowTitle();
        SCOPED_TRACE(caption.toStdString());
        // Equal minimum and maximum sizes are how Qt expresses a window that cannot be resized.
        EXPECT_EQ(dialog->minimumSize(), dialog->maximumSize());
        // The caption beside the title bar's icon and close button.
        EXPECT_GE(dialog->width(), dialog->fontMetrics().horizontalAdvance(caption) + 80);
        // Words that wrap get the lines they need: none is cut at the box's edge.
        if (dialog->layout()->hasHeightForWidth())
            EXPECT_LE(dialog->layout()->totalHeightForWidth(dialog->width()), dialog->height());
        EXPECT_FALSE(dialog->windowFlags() & Qt::WindowMaximizeButtonHint);
        EXPECT_TRUE(dialog->windowFlags() & Qt::WindowCloseButtonHint);
    }
}

}  // namespace
