/*
 * Tests the properties windows: which node and page each one shows, and how a request travels
 * between them. Open windows form a chain with the newest at its head; ShowNode and ShowAttributes
 * walk it from the window they are called on, while a change of the global picked node reaches the
 * windows by itself. A window holds either a panel chosen by type name or a page of attribute
 * rows, and its lock decides which nodes it accepts. Later tests cover storing tools in trays,
 * fitting and scrolling, titles, and the hint shown without a node.
 */
#include "AttributeFixtures.h"
#include "GuiApplication.h"
#include "TrayFixtures.h"
#include "foundation/Globals.h"
#include "foundation/curves/NURBSCurve.h"
#include "gui/attributes/AttributeEditors.h"
#include "gui/dialogs/DialogFactory.h"
#include "gui/dialogs/PropertiesDialog.h"
#include "gui/dialogs/PropertyList.h"
#include "gui/layouts/CollapsableContainer.h"
#include "gui/layouts/CollapsableFrame.h"
#include "gui/panels/TabPanel.h"
#include "gui/trays/MTray.h"
#include "gui/trays/TrayItem.h"
#include "mesh/ObjectFixtures.h"
#include "mesh/object/Object.h"
#include "gui/properties/CameraProperties.h"
#include "scene/Brush.h"
#include "scene/camera/Camera.h"
#include "scene/camera/Light.h"
#include "support/RecordingShell.h"

#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QPointer>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <memory>

namespace {

// A node whose class is named "Material", as the type lock compares class names.
class MaterialLike : public General::Node {
public:
    using General::Node::Node;
    // The override below goes with this record: without it the node would report its base class's
    // type information, and the name "Material" would never be seen by the lock.
    static constexpr General::TypeInfo s_typeInfo{&General::Node::s_typeInfo, "Material", nullptr};
    const General::TypeInfo *GetTypeInfo() const override { return &s_typeInfo; }
    General::AttributeInstance<float> shine{QStringLiteral("Shine")};
};

// Rows in folding groups of six: many groups make a page taller than the screen.
class GroupedNode : public General::Node {
public:
    explicit GroupedNode(int groups) : General::Node(QStringLiteral("grouped"))
    {
        // GroupedNode(3) makes 18 rows, "Row 0.0" to "Row 2.5", in "Group 0" to "Group 2". The
        // group is set after the row is in place.
        for (int g = 0; g < groups; ++g)
            for (int r = 0; r < 6; ++r) {
                rows.emplace_back(QStringLiteral("Row %1.%2").arg(g).arg(r));
                rows.back().SetGroup(QStringLiteral("Group %1").arg(g));
            }
    }
    // A deque does not move its elements when it grows at the end, so a pointer to an earlier row
    // stays valid while later ones are added. A vector would relocate them.
    std::deque<General::AttributeInstance<float>> rows;
};

// Posted layouts and the fits queued behind them.
void Settle()
{
    // Handling a layout can queue a resize, which can queue another layout, so the pending events
    // are drained several times rather than once.
    for (int i = 0; i < 4; ++i)
        QApplication::processEvents();
}

// Passes node deaths to the properties windows, as the program's shell does.
class ReleasingShell : public RecordingShell {
public:
    ReleasingShell() { General::InstallShell(this); }
    ~ReleasingShell() override { General::InstallShell(&Recorder()); }
    // The call is static and serves the whole chain, so locked windows let go of a dying node as
    // well.
    void ReleaseNode(General::Node *node) override { GUI::PropertiesDialog::ReleaseNodeEverywhere(node); }
};

class Properties : public ::testing::Test {
protected:
    void SetUp() override
    {
        guitest::Application();
        // Attribute pages get their editors from a global factory, so it has to be installed
        // before any window builds rows. TearDown removes it again.
        GUI::InstallAttributeEditors();
    }
    void TearDown() override
    {
        // The picked node is global and outlives the test's own nodes. Clearing it keeps the next
        // test's windows from being handed a node that no longer exists.
        General::PickedNode().SetValue(nullptr, true);
        General::InstallEditorFactory(nullptr);
    }

    // A shown window with the header.
    static std::unique_ptr<GUI::PropertiesDialog> Window()
    {
        auto window = std::make_unique<GUI::PropertiesDialog>(nullptr, "props", true);
        // BuildPanel ignores a hidden window, so a window that was not shown would leave most of
        // these tests without a page.
        window->show();
        return window;
    }
};

TEST_F(Properties, TheNewestWindowLeadsTheChainAndTheRegistryMakesThem)
{
    // Creation order is the reverse of chain order: a new window goes in at the head. Deleting the
    // head must leave the older window as First(), hence the reset() before the last check.
    auto older = Window();
    auto newer = Window();
    EXPECT_EQ(GUI::PropertiesDialog::First(), newer.get());
    EXPECT_EQ(newer->GetNext(), older.get());
    newer.reset();
    EXPECT_EQ(GUI::PropertiesDialog::First(), older.get());

    // The dialog registry is shared by the whole process, so it is emptied before the registration
    // and again at the end.
    GUI::DialogFactory::Clear();
    GUI::RegisterDialogFactories();
    // Made without a parent, the widget belongs to the caller, and the smart pointer takes it
    // over.
    std::unique_ptr<QWidget> made(
        GUI::DialogFactory::CreateByName(QStringLiteral("PropertiesDialog"), nullptr, "Properties"));
    EXPECT_NE(qobject_cast<GUI::PropertiesDialog *>(made.get()), nullptr);
    GUI::DialogFactory::Clear();
}

TEST_F(Properties, PanelsAreKeptForTheSameTypeAndRebuiltForAnother)
{
    // Declared before the window, the nodes outlive it, so it does not hold a dead node while
    // closing.
    MaterialLike first(QStringLiteral("red")), second(QStringLiteral("blue"));
    auto window = Window();
    window->BuildPanel(QStringLiteral("Material"), &first);
    // A QPointer turns null when its object is deleted. That tells a kept panel from a new one
    // that happens to be allocated at the same address.
    QPointer<GUI::PropertyList> panel = window->GetPanel();
    ASSERT_TRUE(panel);
    EXPECT_EQ(window->GetShownName(), QStringLiteral("red"));
    window->BuildPanel(QStringLiteral("Material"), &second);
    EXPECT_EQ(window->GetPanel(), panel.data());
    EXPECT_EQ(window->GetNode(), &second);
    // The page is chosen by the type name passed in, not by the node's class: the node is still a
    // MaterialLike, yet the name "Camera" brings another panel. The old one must be gone as soon
    // as the call returns, not at some later event.
    window->BuildPanel(QStringLiteral("Camera"), &first);
    EXPECT_TRUE(panel.isNull());
    EXPECT_NE(window->GetPanel(), nullptr);

    // An unknown type leaves no panel and an empty title.
    window->BuildPanel(QStringLiteral("Nonsense"), &first);
    EXPECT_EQ(window->GetPanel(), nullptr);
    EXPECT_EQ(window->GetShownName(), QString());
    // A null node and a hidden window change nothing.
    window->BuildPanel(QStringLiteral("Material"), nullptr);
    EXPECT_EQ(window->GetTypeName(), QStringLiteral("Nonsense"));
    window->hide();
    window->BuildPanel(QStringLiteral("Material"), &first);
    EXPECT_EQ(window->GetTypeName(), QStringLiteral("Nonsense"));
}

TEST_F(Properties, AnObjectLockKeepsTheNodeButShowNodeReachesEveryWindow)
{
    MaterialLike kept(QStringLiteral("kept")), other(QStringLiteral("other"));
    auto unlocked = Window();
    auto locked = Window();  // the chain's first
    locked->BuildPanel(QStringLiteral("Material"), &kept);
    locked->OnSetLock(GUI::PropertiesDialog::kLockObject);
    // The lock box has to follow a lock set from code; the object lock is its third entry.
    EXPECT_EQ(locked->GetLockCombo()->currentIndex(), 2);

    // Both ways of offering another node to this window are refused under an object lock.
    locked->BuildPanel(QStringLiteral("Material"), &other);
    locked->ShowAttributes(&other);
    EXPECT_EQ(locked->GetNode(), &kept);
    QPointer<GUI::PropertyList> panel = locked->GetPanel();
    // Asking for the node already held must keep the existing panel, even in a locked window.
    locked->ShowNode(QStringLiteral("Material"), &kept);
    EXPECT_EQ(locked->GetPanel(), panel.data());

    // The request starts at the locked window, which keeps its node, and still goes on to the next
    // one. ShowAttributes differs here: its walk ends at a window locked to its object.
    locked->ShowNode(QStringLiteral("Material"), &other);
    EXPECT_EQ(locked->GetNode(), &kept);
    EXPECT_EQ(unlocked->GetNode(), &other);
}

TEST_F(Properties, ATypeLockTakesOnlyItsOwnType)
{
    MaterialLike material(QStringLiteral("m1")), another(QStringLiteral("m2"));
    guitest::KindsNode foreign;
    auto window = Window();
    window->BuildPanel(QStringLiteral("Material"), &material);
    window->OnSetLock(GUI::PropertiesDialog::kLockType);
    // Here the type name given to BuildPanel is what the lock rejects. Below, ShowAttributes
    // passes no name, so the node's own class name is compared: the foreign node is refused and
    // the Material one accepted.
    window->BuildPanel(QStringLiteral("Camera"), &foreign);
    EXPECT_EQ(window->GetNode(), &material);
    window->BuildPanel(QStringLiteral("Material"), &another);
    EXPECT_EQ(window->GetNode(), &another);
    window->ShowAttributes(&foreign);
    EXPECT_EQ(window->GetNode(), &another);
    window->ShowAttributes(&material);
    EXPECT_EQ(window->GetNode(), &material);
    // The rows replace the panel, so after a successful ShowAttributes the window has an attribute
    // page and no panel.
    ASSERT_NE(window->GetAttributePage(), nullptr);
    EXPECT_EQ(window->GetPanel(), nullptr);
}

// The lock box shows each of its entries whole, whatever the font: the word shown in the box
// and every line of its list.
TEST_F(Properties, TheLockBoxShowsEveryEntryWhole)
{
    auto window = Window();
    auto *combo = window->findChild<QComboBox *>(QStringLiteral("lock"));
    ASSERT_NE(combo, nullptr);
    // The option is filled by hand because QComboBox keeps its own initialiser protected. With it
    // the style can report the edit field, which is the width left for the text after the frame
    // and the arrow.
    QStyleOptionComboBox option;
    option.initFrom(combo);
    option.editable = false;
    const QRect field =
        combo->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, combo);
    for (int i = 0; i < combo->count(); ++i) {
        SCOPED_TRACE(combo->itemText(i).toStdString());
        EXPECT_GE(field.width(), combo->fontMetrics().horizontalAdvance(combo->itemText(i)));
    }
}

// A camera or a light reached as attribute rows (a click in the Object List, a pick the
// windows follow) shows its page, the one its menu entry gives: in a window on another page,
// in one on its own page (whose page of rows gives way too), and in one locked to its type.
TEST_F(Properties, ACameraOrALightShowsItsOwnPageByEveryRoad)
{
    Camera camera;
    Light light;
    guitest::KindsNode other;
    const struct {
        const char *type;
        General::Node *node;
        // The casts return a pointer, which the function type turns into a bool. A null page
        // therefore counts as the wrong page and does not crash.
        std::function<bool(GUI::PropertyList *)> isItsPage;
    } kKinds[] = {
        {"Camera", &camera, [](GUI::PropertyList *page) { return dynamic_cast<GUI::CameraProperties *>(page); }},
        {"Light", &light, [](GUI::PropertyList *page) { return dynamic_cast<GUI::LightProperties *>(page); }},
    };
    for (const auto &kind : kKinds) {
        SCOPED_TRACE(kind.type);
        // The four conditions belong together: the right node, the right type name, no leftover
        // page of rows, and a panel of the expected class. Checking the node alone would accept a
        // camera shown as plain rows.
        const auto shows = [&](GUI::PropertiesDialog &window) {
            return window.GetNode() == kind.node && window.GetTypeName() == QLatin1String(kind.type) &&
                   window.GetAttributePage() == nullptr && kind.isItsPage(window.GetPanel());
        };
        // Since new windows go to the head, the chain runs first, locked, own, rows. One
        // ShowAttributes call on the first window thus has to pass through the window locked to
        // the type and replace both the rows and the existing page behind it.
        auto rows = Window();
        rows->ShowAttributes(&other);
        ASSERT_NE(rows->GetAttributePage(), nullptr);
        auto own = Window();
        own->BuildPanel(QLatin1String(kind.type), kind.node);
        auto locked = Window();
        locked->BuildPanel(QLatin1String(kind.type), kind.node);
        locked->OnSetLock(GUI::PropertiesDialog::kLockType);
        auto first = Window();
        // The KindsNode stands in a Material page, so this window begins with a panel of a
        // different type.
        first->BuildPanel(QStringLiteral("Material"), &other);

        first->ShowAttributes(kind.node);
        for (GUI::PropertiesDialog *window : {first.get(), locked.get(), own.get(), rows.get()})
            EXPECT_TRUE(shows(*window)) << window->GetTypeName().toStdString();

        // The pick every window follows.
        for (GUI::PropertiesDialog *window : {first.get(), own.get(), rows.get()})
            window->ShowAttributes(&other);
        // The three unlocked windows were each moved away by a call of their own, without relying
        // on the walk to get past the locked one. This single assignment must now bring the page
        // back in them and leave it in place in the locked window.
        General::PickedNode().SetValue(kind.node);
        for (GUI::PropertiesDialog *window : {first.get(), locked.get(), own.get(), rows.get()})
            EXPECT_TRUE(shows(*window)) << window->GetTypeName().toStdString();
        // The pick is dropped while this round's windows still exist, so the next kind starts
        // without one.
        General::PickedNode().SetValue(nullptr, true);
    }
}

TEST_F(Properties, ShowAttributesStopsAtALockedWindow)
{
    guitest::KindsNode node;
    // Because the newest window leads, the names follow the chain and not the order of creation:
    // first, then locked, then last.
    auto last = Window();
    auto locked = Window();
    auto first = Window();
    locked->OnSetLock(GUI::PropertiesDialog::kLockObject);
    first->ShowAttributes(&node);
    EXPECT_EQ(first->GetNode(), &node);
    EXPECT_EQ(locked->GetNode(), nullptr);
    // This window has no lock and would accept the node. It stays empty only because the walk
    // ended at the locked window before it.
    EXPECT_EQ(last->GetNode(), nullptr);
}

TEST_F(Properties, ThePickedNodeIsShownByEveryWindow)
{
    guitest::KindsNode node;
    auto a = Window();
    auto b = Window();
    // Neither window is called directly: setting the global value is enough for both to build
    // their rows.
    General::PickedNode().SetValue(&node);
    for (GUI::PropertiesDialog *window : {a.get(), b.get()}) {
        EXPECT_EQ(window->GetNode(), &node);
        ASSERT_NE(window->GetAttributePage(), nullptr);
        EXPECT_EQ(window->GetAttributePage()->GetFrames().size(), 1);
    }
}

// A window opened after a pick must leave the pages of the open windows as they are.
TEST_F(Properties, ANewWindowLeavesTheOtherWindowsPages)
{
    guitest::KindsNode picked;
    MaterialLike material(QStringLiteral("steel"));
    auto docked = Window();
    General::PickedNode().SetValue(&picked);
    // The window now deliberately shows something other than the picked node, so a renewed
    // broadcast of the pick would be noticed.
    docked->BuildPanel(QStringLiteral("Material"), &material);
    ASSERT_EQ(docked->GetNode(), &material);
    QWidget *page = docked->GetPanel();
    ASSERT_NE(page, nullptr);

    // If opening a window announced the pick to the whole chain again, the docked window would
    // fall back to the rows of the picked node and lose its Material page.
    auto opened = Window();
    opened->BuildPanel(QStringLiteral("Camera"), &material);
    EXPECT_EQ(docked->GetNode(), &material);
    EXPECT_EQ(docked->GetTypeName(), QStringLiteral("Material"));
    EXPECT_EQ(docked->GetPanel(), page);
    EXPECT_EQ(docked->GetAttributePage(), nullptr);
}

TEST_F(Properties, ANodeDeletedWhileShownLeavesEveryWindowEmpty)
{
    // Declared first so that it is destroyed last: each node and window below, including the node
    // made at the end, dies while this shell can still pass the news on.
    ReleasingShell shell;
    auto picked = std::make_unique<guitest::KindsNode>();
    auto baker = std::make_unique<MaterialLike>(QStringLiteral("baker"));
    auto a = Window();
    auto b = Window();
    General::PickedNode().SetValue(picked.get());
    // The two windows are made to hold different nodes: this one is locked to the pick, while the
    // other moves to the baker node. Each deletion below can then be seen in its own window.
    b->OnSetLock(GUI::PropertiesDialog::kLockObject);
    // The "Displacement" page consists of attribute rows, so it is GetAttributePage() that is set,
    // as the assertion after it requires.
    a->BuildPanel(QStringLiteral("Displacement"), baker.get());
    ASSERT_NE(a->GetAttributePage(), nullptr);
    ASSERT_EQ(b->GetNode(), picked.get());

    // Destroying the node must empty even the window locked to it and clear the global pick;
    // otherwise both would keep a dangling pointer.
    picked.reset();
    EXPECT_EQ(b->GetNode(), nullptr);
    EXPECT_EQ(b->GetAttributePage(), nullptr);
    EXPECT_EQ(General::PickedNode().GetPointer(), nullptr);
    baker.reset();
    EXPECT_EQ(a->GetNode(), nullptr);
    EXPECT_EQ(a->GetAttributePage(), nullptr);
    EXPECT_EQ(a->GetShownName(), QString());

    // A window made afterwards shows nothing; a new pick reaches it.
    auto later = Window();
    EXPECT_EQ(later->GetNode(), nullptr);
    guitest::KindsNode next;
    General::PickedNode().SetValue(&next);
    EXPECT_EQ(later->GetNode(), &next);
}

TEST_F(Properties, DuplicateOpensATopLevelCopyLockedToTheNode)
{
    MaterialLike node(QStringLiteral("dup"));
    auto window = Window();
    // An unusual size, so the comparison at the end cannot succeed merely because both windows
    // have the default one.
    window->resize(321, 123);
    window->BuildPanel(QStringLiteral("Material"), &node);
    // The copy has no parent to delete it, so the test takes ownership.
    std::unique_ptr<GUI::PropertiesDialog> copy(window->Duplicate());
    EXPECT_TRUE(copy->isWindow());
    EXPECT_EQ(copy->parentWidget(), nullptr);
    EXPECT_EQ(copy->GetNode(), &node);
    EXPECT_EQ(copy->GetTypeName(), QStringLiteral("Material"));
    // The original was not locked; the lock is put on the copy by Duplicate itself, which keeps it
    // on this node while other windows move on.
    EXPECT_EQ(copy->GetLockMode(), GUI::PropertiesDialog::kLockObject);
    EXPECT_EQ(copy->size(), window->size());
}

TEST_F(Properties, StoringAToolWithACancelledNameAddsNothing)
{
    guitest::TrayFolder folder;
    guitest::ScriptedModals modals;
    GUI::MTray tray(nullptr, QStringLiteral("Keep"));
    // The tray may start with items of its own, so the checks compare with this count and not with
    // zero.
    const size_t before = tray.GetItems().size();
    auto window = Window();
    // No text is queued, so the name prompt counts as cancelled. It must still have been asked
    // once, and the tray found by its name "Keep" must stay as it was.
    window->RunMenuChoice(QStringLiteral("Keep"), QStringLiteral("Brush"), nullptr);
    EXPECT_EQ(modals.titles, QStringList{QStringLiteral("Tool Name")});
    EXPECT_EQ(tray.GetItems().size(), before);
    // A queued text answers the next prompt, and the same menu choice then adds one item.
    modals.texts.push_back(QStringLiteral("Mine"));
    window->RunMenuChoice(QStringLiteral("Keep"), QStringLiteral("Brush"), nullptr);
    EXPECT_EQ(tray.GetItems().size(), before + 1);
}

TEST_F(Properties, StoringAStampOrAFalloffAddsItsItemToTheTray)
{
    guitest::TrayFolder folder;
    // The falloff list is static and shared with other tests. Its length is noted here and
    // restored at the end. The inner block closes first, so the tray and its new falloff item are
    // gone before the list is cut back.
    const size_t falloffs = Brush::Falloffs().size();
    {
        GUI::MTray tray(nullptr, QStringLiteral("Keep"));
        const size_t before = tray.GetItems().size();
        auto window = Window();
        // A stamp whose picture cannot be read is not kept: a box says why.
        const QString missing = folder.Path() + QStringLiteral("/gone.png");
        // For a stamp the node's name is the path of its picture. This one names a file that was
        // never written, so loading has to fail.
        General::Node lost(missing);
        Recorder().Clear();
        window->RunMenuChoice(QStringLiteral("Keep"), QStringLiteral("Stamp"), &lost);
        EXPECT_EQ(tray.GetItems().size(), before);
        ASSERT_EQ(Recorder().messages.size(), 1);
        EXPECT_TRUE(Recorder().messages[0].startsWith(QStringLiteral("The picture %1 cannot be read").arg(missing)));

        const QString dots = folder.Path() + QStringLiteral("/dots.png");
        QImage picture(8, 8, QImage::Format_RGB32);
        picture.fill(Qt::gray);
        // The picture must really be on disk, because the stamp is read from the path.
        ASSERT_TRUE(picture.save(dots));
        General::Node stamp(dots);
        window->RunMenuChoice(QStringLiteral("Keep"), QStringLiteral("Stamp"), &stamp);
        ASSERT_EQ(tray.GetItems().size(), before + 1);
        EXPECT_EQ(tray.GetItems().back()->GetType(), QStringLiteral("Stamp"));
        EXPECT_EQ(tray.GetItems().back()->GetName(), dots);

        // The falloff is kept as a copy at the end of the falloff list.
        General::NURBSCurve curve(3);
        for (float x : {0.0f, 0.3f, 0.7f, 1.0f})
            curve.InsertControlPoint(General::Vector(x, 1.0f - x, 0.0f), -1);
        // The curve is a local variable that ends with this block, so the list must hold a copy.
        // The four control points inserted above serve to recognise it.
        window->RunMenuChoice(QStringLiteral("Keep"), QStringLiteral("Falloff"), &curve);
        ASSERT_EQ(Brush::Falloffs().size(), falloffs + 1);
        EXPECT_EQ(Brush::Falloffs().back()->GetControlPointCount(), 4);
        ASSERT_EQ(tray.GetItems().size(), before + 2);
        EXPECT_EQ(tray.GetItems().back()->GetType(), QStringLiteral("Falloff"));
        // Anything but a curve is not a falloff.
        window->RunMenuChoice(QStringLiteral("Keep"), QStringLiteral("Falloff"), &stamp);
        EXPECT_EQ(tray.GetItems().size(), before + 2);
    }
    // Cuts off the entries this test appended and leaves the earlier ones in place.
    Brush::Falloffs().resize(falloffs);
}

// A window of its own follows its page as groups fold and unfold, and scrolls what the
// screen cannot hold; a docked one leaves scrolling to its tab.
TEST_F(Properties, AWindowFitsItsPageAndScrollsWhatTheScreenCannotHold)
{
    GroupedNode small(3);
    auto window = Window();
    window->ShowAttributes(&small);
    Settle();
    auto *area = window->findChild<QScrollArea *>();
    ASSERT_NE(area, nullptr);
    QWidget *pages = area->widget();
    // Measured afresh on each call, so the same lambda serves for the folded, the unfolded and the
    // too tall page. The scroll area and its widget stay the same while the pages inside change.
    const auto wholePageShown = [&] { return area->viewport()->height() >= pages->sizeHint().height(); };
    EXPECT_TRUE(wholePageShown());
    const int closed = window->height();

    // The groups start closed; each one opened adds its rows to the window.
    const auto toggleGroups = [&window](bool open) {
        // Only frames whose state differs from the wanted one are toggled, so the call can be
        // repeated without harm. The returned count lets the caller assert that exactly the three
        // groups reacted, and the layout has settled before it returns.
        int toggled = 0;
        for (GUI::CollapsableFrame *frame : window->findChildren<GUI::CollapsableFrame *>())
            if (frame->IsFoldable() && frame->IsOpen() != open) {
                frame->Toggle();
                ++toggled;
            }
        Settle();
        return toggled;
    };
    ASSERT_EQ(toggleGroups(true), 3);
    const QRect screen = window->screen()->availableGeometry();
    EXPECT_LE(window->frameGeometry().bottom(), screen.bottom());
    // Eighteen rows have come into view, so the window must have grown by a clear margin and not
    // just a few pixels.
    EXPECT_GT(window->height(), closed + 100);
    EXPECT_TRUE(wholePageShown());
    ASSERT_EQ(toggleGroups(false), 3);
    // Folding must bring back the exact earlier height; a window that only ever grew would fail
    // here.
    EXPECT_EQ(window->height(), closed);

    // Thirty groups of six make 180 rows, meant to exceed the height of the screen once unfolded.
    GroupedNode tall(30);
    window->ShowAttributes(&tall);
    Settle();
    toggleGroups(true);
    EXPECT_GE(window->frameGeometry().top(), screen.top());
    EXPECT_LE(window->frameGeometry().bottom(), screen.bottom());
    EXPECT_FALSE(wholePageShown());
    EXPECT_TRUE(area->verticalScrollBar()->isVisible());
    // The scroll range has to cover at least the part of the page that does not fit, or the last
    // rows could not be reached.
    EXPECT_GE(area->verticalScrollBar()->maximum(), pages->sizeHint().height() - area->viewport()->height());

    // Docked into a tab the page lies in the tab's scroll area; floated again it has its own.
    GUI::TabPanel panel(nullptr, "tabs");
    // The tab takes the window over as a child, so the smart pointer must give it up or it would
    // be deleted twice.
    GUI::PropertiesDialog *docked = window.release();
    panel.AddTab(docked, QStringLiteral("Properties"));
    panel.show();
    EXPECT_EQ(docked->findChild<QScrollArea *>(), nullptr);
    EXPECT_TRUE(docked->GetAttributePage()->isVisible());
    // Setting the parent to null makes it a window again, and Qt hides a widget whose parent
    // changes, which is why show() follows.
    docked->setParent(nullptr, Qt::Window);
    docked->show();
    auto *own = docked->findChild<QScrollArea *>();
    ASSERT_NE(own, nullptr);
    EXPECT_TRUE(own->isAncestorOf(docked->GetAttributePage()));
    // Without a parent or a smart pointer nobody else deletes the window, and this has to happen
    // before the node it shows goes out of scope.
    delete docked;
}

TEST_F(Properties, TheLightPageIsTitledWithTheLightsOwnName)
{
    Light light;
    // The page title comes from this member and not from the node's general name.
    light.m_sLightName = QStringLiteral("Light 01");
    auto window = Window();
    window->BuildPanel(QStringLiteral("Light"), &light);
    EXPECT_EQ(window->GetShownName(), QStringLiteral("Light 01"));
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Properties: Light 01"));
}

TEST_F(Properties, AWindowWithoutItsNodeSaysWhatToSelectAndShowsIt)
{
    for (const char *type : {"Geometry", "Material"}) {
        SCOPED_TRACE(type);
        // Opened from the Windows menu with nothing selected.
        auto window = Window();
        window->MakeFloating();
        // A null node given to a window that has shown nothing yet brings up the hint, for either
        // type.
        window->BuildPanel(QString::fromLatin1(type), nullptr);
        window->adjustSize();
        Settle();
        auto *hint = window->findChild<QLabel *>(QStringLiteral("hint"));
        ASSERT_NE(hint, nullptr);
        EXPECT_TRUE(hint->isVisible());
        EXPECT_TRUE(hint->text().startsWith(QStringLiteral("Select an object"))) << hint->text().toStdString();
        // The whole line shows inside the window.
        const QRect inWindow(hint->mapTo(window.get(), QPoint(0, 0)), hint->size());
        EXPECT_GE(hint->width(), hint->sizeHint().width());
        EXPECT_GE(hint->height(), hint->sizeHint().height());
        EXPECT_TRUE(window->rect().contains(inWindow)) << inWindow.x() << "," << inWindow.y() << " "
                                                        << inWindow.width() << "x" << inWindow.height();

        // The node once there takes the line's place.
        MaterialLike node(QStringLiteral("picked"));
        window->BuildPanel(QStringLiteral("Material"), &node);
        // findChild also finds hidden widgets, so a null result means the hint was really removed
        // and not just hidden.
        EXPECT_EQ(window->findChild<QLabel *>(QStringLiteral("hint")), nullptr);
    }
}

TEST_F(Properties, TheTabOfADeeplyHeldWindowTakesTheTitle)
{
    MaterialLike node(QStringLiteral("deep"));
    GUI::TabPanel panel(nullptr, "tabs");
    // The window sits one level below the scroll area's page: the tab panel is its fifth ancestor.
    auto *holder = new QWidget;
    auto *layout = new QVBoxLayout(holder);
    // Created with new because the holder becomes its parent, and the tab panel in turn takes the
    // holder; the panel on the stack thus frees the whole tree.
    auto *window = new GUI::PropertiesDialog(nullptr, "props", true);
    window->setParent(holder);
    layout->addWidget(window);
    panel.AddTab(holder, QStringLiteral("Properties"));
    panel.show();
    // The window was not shown by itself but appears together with its panel. This is asserted
    // first because BuildPanel would otherwise do nothing and the title check would fail for the
    // wrong reason.
    ASSERT_TRUE(window->isVisible());
    window->BuildPanel(QStringLiteral("Material"), &node);
    EXPECT_EQ(panel.tabText(0), QStringLiteral("Properties: deep"));
    window->OnSetLock(GUI::PropertiesDialog::kLockObject);
    // Setting the lock must not disturb the title, and releasing the node below empties the name
    // but keeps the prefix.
    EXPECT_EQ(panel.tabText(0), QStringLiteral("Properties: deep"));
    window->ReleaseNode();
    EXPECT_EQ(panel.tabText(0), QStringLiteral("Properties: "));
}

}  // namespace

// After a subdivision the Geometry page shows the object's new level count in its title,
// and its face count is the faces the level shown holds, less its hidden ones.
TEST_F(Properties, TheGeometryPageFollowsTheLevelShown)
{
    // This test stands after the unnamed namespace but can still use its fixture, since such names
    // remain visible to the end of the file.
    fixtures::ModelFixture model;
    std::unique_ptr<Object> object = fixtures::MakeGridObject(2, 2);
    auto window = Window();
    window->BuildPanel(QStringLiteral("Geometry"), object.get());
    EXPECT_TRUE(window->GetShownName().endsWith(QStringLiteral("(1 level)"))) << window->GetShownName().toStdString();
    auto *faces = window->findChild<QLabel *>(QStringLiteral("FaceCount"));
    // The label is looked up once and read again after the update, so the second ShowNode has to
    // refresh the existing page and not build a new one.
    ASSERT_NE(faces, nullptr);
    EXPECT_EQ(faces->text(), QStringLiteral("4"));

    // Subdivided: the base level's faces stand under the finer ones, which show.
    auto *finer = new SubdivLevel;
    // A 4 by 4 grid gives 16 faces; with the three marked hidden below, the label must read 13.
    // Adding the base level's 4 faces would give 17, and ignoring the hidden ones 16.
    fixtures::FillGrid(*finer, 4, 4);
    object->SetNextLevel(finer);
    object->m_pActiveLevel = finer;
    finer->m_iHiddenFaces = 3;
    // The same node is shown again to make the page read the changed levels.
    window->ShowNode(QStringLiteral("Geometry"), object.get());
    EXPECT_TRUE(window->GetShownName().endsWith(QStringLiteral("(2 levels)"))) << window->GetShownName().toStdString();
    // The level count belongs to the name shown in the page only; the window title uses the
    // object's plain name.
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Properties: ") + object->GetName());
    EXPECT_EQ(faces->text(), QStringLiteral("13"));
}
