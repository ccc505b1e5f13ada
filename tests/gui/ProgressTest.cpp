/*
 * Checks the progress display from start to end of a run: the bar's fill and percentage, the
 * status line and the wait cursor. A shell derived from the real progress shell installs itself as
 * the program's shell, so progress reported by library code reaches the same bar as the direct
 * calls. It notes the status texts and the bar's value after each step and hands the remaining
 * shell duties to the recorder. A run goes ProgressStart, ProgressSet, ProgressEnd, and several
 * tests break that order on purpose.
 */
#include "GuiApplication.h"
#include "ObjectFixtures.h"
#include "SubdivisionFixtures.h"
#include "foundation/Diagnostics.h"
#include "foundation/Progress.h"
#include "gui/progress/ProgressShell.h"
#include "support/RecordingShell.h"

#include <QImage>

#include <gtest/gtest.h>

namespace {

// The real progress display installed as the program's shell, noting what the status
// line and the bar showed at each step.
class DisplayShell : public GUI::ProgressShell {
public:
    // Installing in the constructor and putting the recorder back in the destructor ties the
    // global shell to this object's life, so no later test reports to a dead shell.
    DisplayShell() { General::InstallShell(this); }
    ~DisplayShell() override { General::InstallShell(&Recorder()); }

    void SetStatusMessage(const QString &text, int) override { statusTexts << text; }
    QString GetStatusMessage(int &state) const override
    {
        state = 0;
        return statusTexts.isEmpty() ? QString() : statusTexts.back();
    }
    void ProgressSet(uint64_t value) override
    {
        // The base class goes first, so the value noted next is what the bar accepted: a value it
        // ignores is recorded as the old one.
        GUI::ProgressShell::ProgressSet(value);
        shownValues.push_back(GetBar()->GetValue());
        // Visibility counts only during a run, since a value arriving after the end finds the bar
        // hidden by design.
        if (GetBar()->IsRunning())
            visibleWhileSet = visibleWhileSet && !GetBar()->isHidden();
    }

    // The rest of the window goes to the test's recording shell.
    bool TakeCancelRequest() override { return Recorder().TakeCancelRequest(); }
    void SetMemoryLabel(const QString &text) override { Recorder().SetMemoryLabel(text); }
    void CriticalMessage(const QString &text) override { Recorder().CriticalMessage(text); }
    void ShowMessage(MessageKind kind, const QString &title, const QString &text) override
    {
        Recorder().ShowMessage(kind, title, text);
    }
    int AskQuestion(const QString &title, const QString &text, const QStringList &buttons, int byDefault,
                    int escape) override
    {
        return Recorder().AskQuestion(title, text, buttons, byDefault, escape);
    }
    void AppendLogWindow(const QString &text) override { Recorder().AppendLogWindow(text); }
    void ReleaseNode(General::Node *node) override { Recorder().ReleaseNode(node); }
    void AssertionFailed() override { Recorder().AssertionFailed(); }
    QString TempFolder() const override { return Recorder().TempFolder(); }

    QStringList statusTexts;
    std::vector<uint64_t> shownValues;
    bool visibleWhileSet = true;
};

class ProgressDisplay : public testing::Test {
protected:
    void TearDown() override
    {
        // A failing test must not leave a wait cursor for the next one.
        while (QApplication::overrideCursor())
            QApplication::restoreOverrideCursor();
    }

    // Members are destroyed in reverse order, so the shell goes and reinstates the recorder before
    // the holder, which is the bar's parent once SetProgressHolder was called.
    QWidget m_holder;
    DisplayShell m_shell;
};

// grab() renders the widget into a pixmap, so the pixels can be read without the widget being on
// screen.
QRgb Pixel(GUI::ProgressBar &bar, int x, int y) { return bar.grab().toImage().pixel(x, y); }

// Whether the percentage text left white pixels in its place at the bar's left.
bool ShowsText(GUI::ProgressBar &bar)
{
    // The window scanned is x 4 to 39 and y 2 to 15 of an 18 pixel high bar. One pure white pixel
    // is enough, so the check does not depend on the font's shapes.
    const QImage image = bar.grab().toImage();
    for (int y = 2; y < 16; ++y)
        for (int x = 4; x < 40; ++x)
            if (image.pixel(x, y) == qRgb(255, 255, 255))
                return true;
    return false;
}

TEST_F(ProgressDisplay, HalfOfAThousandFillsHalfTheBarAndReadsFiftyPercent)
{
    m_shell.SetProgressHolder(&m_holder);
    m_shell.ProgressStart("reading...", 1000);
    GUI::ProgressBar *bar = m_shell.GetBar();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->parentWidget(), &m_holder);
    EXPECT_EQ(bar->size(), QSize(100, 18));
    EXPECT_EQ(m_shell.statusTexts, QStringList{"reading..."});

    m_shell.ProgressSet(500);
    // A full bar fills 96 of its 100 pixels, so 500 of 1000 gives 48. The fill begins at x = 2 and
    // its last column is 2 + 48 - 1 = 49; column 50 is the first one left empty, and 97 is the
    // last column a full bar would reach.
    EXPECT_EQ(bar->FillWidth(), 48);
    EXPECT_EQ(bar->PercentText(), "50%");
    const QRgb fill = qRgb(0, 128, 255);
    EXPECT_EQ(Pixel(*bar, 2, 15), fill);
    EXPECT_EQ(Pixel(*bar, 49, 15), fill);
    EXPECT_NE(Pixel(*bar, 50, 15), fill);
    EXPECT_NE(Pixel(*bar, 97, 15), fill);
    EXPECT_TRUE(ShowsText(*bar));

    m_shell.ProgressSet(1000);
    EXPECT_EQ(bar->FillWidth(), 96);
    EXPECT_EQ(bar->PercentText(), "100%");
    m_shell.ProgressEnd();
    EXPECT_TRUE(bar->isHidden());
    EXPECT_EQ(m_shell.statusTexts.last(), "");
}

TEST_F(ProgressDisplay, AZeroTotalShowsNoFillAndNoText)
{
    // No holder is set in this test, and the bar must exist after the start all the same. A total
    // of zero has no percentage, so both the fill and the text stay empty.
    m_shell.ProgressStart("nothing to do", 0);
    GUI::ProgressBar *bar = m_shell.GetBar();
    m_shell.ProgressSet(0);
    EXPECT_EQ(bar->FillWidth(), 0);
    EXPECT_TRUE(bar->PercentText().isEmpty());
    EXPECT_NE(Pixel(*bar, 2, 9), qRgb(0, 128, 255));
    EXPECT_FALSE(ShowsText(*bar));
    m_shell.ProgressEnd();
}

TEST_F(ProgressDisplay, ValuesOutsideTheTotalAreIgnored)
{
    m_shell.ProgressStart("writing...", 10);
    GUI::ProgressBar *bar = m_shell.GetBar();
    m_shell.ProgressSet(4);
    // The bar is called directly, so its own range check is tested. The three values are one past
    // the total, all bits set, and 2^40, whose low 32 bits are zero: cut to 32 bits it would pass
    // as 0 and move the bar.
    for (uint64_t wrong : {uint64_t(11), ~uint64_t(0), uint64_t(1) << 40})
        bar->SetProgress(wrong);
    EXPECT_EQ(bar->GetValue(), 4u);
    m_shell.ProgressEnd();
    // A value that arrives after the run ended does not bring the bar back.
    m_shell.ProgressSet(5);
    EXPECT_TRUE(bar->isHidden());
    EXPECT_EQ(bar->GetValue(), 4u);
}

TEST_F(ProgressDisplay, ALaterRunReusesTheBarFromZeroWithItsOwnText)
{
    m_shell.ProgressStart("first", 10);
    GUI::ProgressBar *bar = m_shell.GetBar();
    m_shell.ProgressSet(7);
    m_shell.ProgressEnd();
    m_shell.ProgressStart("second", 20);
    EXPECT_EQ(m_shell.GetBar(), bar);
    EXPECT_FALSE(bar->isHidden());
    // The first run stopped at 7 of 10, so a zero here shows that the start resets the value and
    // does not merely change the total.
    EXPECT_EQ(bar->GetValue(), 0u);
    EXPECT_EQ(bar->GetTotal(), 20u);
    // The extra parentheses keep the commas inside the braces from being read as separators
    // between macro arguments.
    EXPECT_EQ(m_shell.statusTexts, (QStringList{"first", "", "second"}));
    m_shell.ProgressEnd();
}

TEST_F(ProgressDisplay, TheWaitCursorShowsOncePerRunAndNeverOutlivesIt)
{
    m_shell.ProgressStart("one", 10);
    ASSERT_NE(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    // A run started again before it ended, then ended twice, still leaves no cursor.
    m_shell.ProgressStart("again", 10);
    m_shell.ProgressEnd();
    // Override cursors form a stack. Had the second start pushed another one, this single end
    // would leave a cursor behind.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    m_shell.ProgressEnd();
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);

    // An error thrown in the middle of a guarded run takes the cursor and the bar down too.
    try {
        // The guard object ends the run in its destructor while the exception unwinds the block,
        // so no explicit ProgressEnd is needed on the error path.
        General::ProgressRun run("failing...", 100, 100);
        General::Progress().Advance(50);
        throw General::Error(1, "out of disk");
    } catch (const General::Error &) {
    }
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_TRUE(m_shell.GetBar()->isHidden());
}

TEST_F(ProgressDisplay, SubdividingALevelDrivesTheDisplay)
{
    fixtures::ModelFixture model;
    fixtures::RecordingMeshHost host;
    std::unique_ptr<Object> object = SubdivisionFixtures::MakeObject(*SubdivisionFixtures::MakeJitteredCube());
    m_shell.SetProgressHolder(&m_holder);
    ASSERT_TRUE(object->Subdivide());

    ASSERT_NE(m_shell.GetBar(), nullptr);
    EXPECT_TRUE(m_shell.statusTexts.contains("subdividing..."));
    // The visibility flag starts as true and only changes when a value is set, so without at least
    // one recorded value the next check would prove nothing.
    ASSERT_FALSE(m_shell.shownValues.empty());
    EXPECT_TRUE(m_shell.visibleWhileSet);
    EXPECT_TRUE(m_shell.GetBar()->isHidden());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

}  // namespace
