/*
 * Drives the undo and redo stacks through the interface and checks both which edits ran and which
 * bytes the stack files hold. A small fake edit is registered with the operation factory under two
 * type ids; commands write it to the undo stack, and UndoRedo reads it back, has the factory build
 * it, runs it and records it on the opposite stack. Further tests damage records, withdraw makers,
 * check which class each type id builds, and read the performance report. Makers, the fake edit's
 * log and the timer statistics outlive a single test, so they are reset or restored around each
 * use.
 */
#include "InteractionFixtures.h"

#include "foundation/OperationBuffer.h"
#include "foundation/Timer.h"
#include "interaction/undo/OperationFactory.h"
#include "operations/CurveOperation.h"
#include "operations/LayerOperation.h"
#include "operations/Operation.h"
#include "operations/TransformationOperation.h"
#include "operations/brushes/MoveOperation.h"
#include "operations/brushes/VertexBrushes.h"
#include "operations/objects/DeleteFaceOperation.h"
#include "operations/objects/DeleteObjectOperation.h"
#include "operations/objects/HideFaceOperation.h"
#include "operations/objects/ObjectStateOperation.h"
#include "operations/selection/PaintFreezeOperation.h"
#include "operations/selection/SelectObjectOperation.h"
#include "operations/selection/SelectionSetOperation.h"

#include <QFile>
#include <QRegularExpression>
#include <QSet>

#include <cstring>
#include <map>
#include <new>
#include <typeindex>
#include <utility>

namespace {
// An edit that writes its id and logs each Execute; ids in `failing` report no change.
class Step : public Operations::Operation {
public:
    Step(int type, int id) : m_type(type), m_id(id) {}
    // Serves both directions: on reading back, the id in the record replaces the 0 that the
    // registered makers pass to the constructor.
    void Serialize(Stream &stream) override { stream.Serialize(m_id); }
    bool Execute() override
    {
        // The id is logged before the result is decided, so a failing step still appears in the
        // list.
        executed.push_back(m_id);
        return !failing.contains(m_id);
    }
    int GetType() const override { return m_type; }

    // Static because undo and redo run instances that the factory builds, which a test never gets
    // hold of; the log and the failing ids have to be reachable without them.
    static std::vector<int> executed;
    static QSet<int> failing;

private:
    int m_type;
    int m_id;
};
std::vector<int> Step::executed;
QSet<int> Step::failing;

constexpr int kStepType = Operations::kLayer;
constexpr int kOtherType = Operations::kVertex;

// One stack entry as found on disk. A kind of 0 starts an action and 1 continues the action of the
// record before it.
struct Record {
    int kind;
    int type;
    int id;
    bool operator==(const Record &o) const { return kind == o.kind && type == o.type && id == o.id; }
};
std::ostream &operator<<(std::ostream &out, const Record &r)
{
    return out << "{" << r.kind << ", " << r.type << ", " << r.id << "}";
}

// Reads the stack's file up to its logical end straight from disk: a 4-byte version, then
// records of kind (1), type (4), id (4) and a trailing length of 13.
std::vector<Record> ParseStack(OperationBuffer &stack)
{
    // The stack writes through a buffered C file, while the parser opens the same file a second
    // time by name; without the flush, the newest records could still be in the buffer.
    std::fflush(stack.GetFile());
    QFile file(stack.GetFileName());
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    // Bytes after Tell() are left over from records already taken off the stack, so they are cut
    // away before parsing.
    const QByteArray bytes = file.readAll().left(qsizetype(stack.Tell()));
    std::vector<Record> records;
    // Skips the version. Three records end at 4 + 3 * 13 = 43; an empty stack ends at 4 and gives
    // an empty list.
    qsizetype at = 4;
    while (at + 13 <= bytes.size()) {
        const auto *p = reinterpret_cast<const unsigned char *>(bytes.constData() + at);
        // Puts the number together byte by byte, because the fields after the one-byte kind are
        // not aligned. Type is at offset 1, id at 5 and the trailing length at 9.
        auto le32 = [p](int offset) { return int(p[offset] | p[offset + 1] << 8 | p[offset + 2] << 16 | p[offset + 3] << 24); };
        EXPECT_EQ(le32(9), 13) << "record length at " << at;
        records.push_back({p[0], le32(1), le32(5)});
        at += 13;
    }
    // Fails if a partial record is left over at the end, which the loop condition alone would pass
    // over silently.
    EXPECT_EQ(at, bytes.size());
    return records;
}
}  // namespace

// Fixture that gives each test empty Step logs and makers for both test types. Command writes one
// action to the undo stack; the two accessors give the stacks to ParseStack.
class Undo : public InteractionTest {
protected:
    void SetUp() override
    {
        InteractionTest::SetUp();
        Step::executed.clear();
        Step::failing.clear();
        SetOperationMaker(kStepType, [] { return std::make_unique<Step>(kStepType, 0); });
        SetOperationMaker(kOtherType, [] { return std::make_unique<Step>(kOtherType, 0); });
    }
    void TearDown() override
    {
        // An empty maker withdraws the registration, so no later test gets a Step from the factory
        // by accident.
        SetOperationMaker(kStepType, {});
        SetOperationMaker(kOtherType, {});
        InteractionTest::TearDown();
    }

    // A command of several records: the first starts the action, the others continue it.
    void Command(std::initializer_list<int> ids, int type = kStepType)
    {
        char kind = 0;
        // Each id becomes its own record, run at once and then written. Command({2, 3}) gives
        // kinds 0 and 1, so a single undo takes both back. A failed ASSERT here leaves only this
        // helper, not the calling test.
        for (int id : ids) {
            Step step(type, id);
            ASSERT_TRUE(Interface::ExecuteOperation(&step, Interface::UndoStack(), true, kind, true));
            kind = 1;
        }
    }
    OperationBuffer &UndoStack() { return *Interface::UndoStack(); }
    OperationBuffer &RedoStack() { return *Interface::RedoStack(); }
};

TEST_F(Undo, TwoRecordCommandUndoesAndRedoesAsOneAction)
{
    Command({1});
    Command({2, 3});
    EXPECT_EQ(ParseStack(UndoStack()), (std::vector<Record>{{0, kStepType, 1}, {0, kStepType, 2}, {1, kStepType, 3}}));
    Step::executed.clear();

    Interface::UndoRedo(Interface::UndoStack());
    // Undo runs newest first, so 3 comes before 2. The kinds are assigned afresh in that order: 3
    // starts the action on the redo stack and 2 continues it, and redo then runs 2 before 3, as in
    // the original command.
    EXPECT_EQ(Step::executed, (std::vector<int>{3, 2}));
    EXPECT_EQ(ParseStack(UndoStack()), (std::vector<Record>{{0, kStepType, 1}}));
    EXPECT_EQ(ParseStack(RedoStack()), (std::vector<Record>{{0, kStepType, 3}, {1, kStepType, 2}}));

    Interface::UndoRedo(Interface::RedoStack());
    EXPECT_EQ(Step::executed, (std::vector<int>{3, 2, 2, 3}));
    EXPECT_EQ(ParseStack(UndoStack()), (std::vector<Record>{{0, kStepType, 1}, {0, kStepType, 2}, {1, kStepType, 3}}));
    EXPECT_TRUE(ParseStack(RedoStack()).empty());
}

TEST_F(Undo, ANewRecordEmptiesTheRedoStack)
{
    Command({1});
    Interface::UndoRedo(Interface::UndoStack());
    ASSERT_EQ(ParseStack(RedoStack()).size(), 1u);
    Command({2});
    EXPECT_TRUE(ParseStack(RedoStack()).empty());

    Interface::UndoRedo(Interface::UndoStack());
    // Second way to record: a finished interactive operation, which must empty the redo stack just
    // as ExecuteOperation does. Both earlier commands have been undone by now, so 5 is the only
    // record left on the undo stack.
    m_interface->m_pCurrentOperation = std::make_unique<Step>(kStepType, 5);
    m_interface->FinishOperation();
    EXPECT_EQ(m_interface->m_pCurrentOperation, nullptr);
    EXPECT_TRUE(ParseStack(RedoStack()).empty());
    EXPECT_EQ(ParseStack(UndoStack()), (std::vector<Record>{{0, kStepType, 5}}));
}

TEST_F(Undo, ModifiedFlagFollowsTheHistory)
{
    m_scene->Unsaved().Mark();
    Interface::UndoRedo(Interface::RedoStack());  // empty redo: flag as it was
    EXPECT_TRUE(m_scene->Unsaved().Marked());
    Interface::UndoRedo(Interface::UndoStack());  // empty undo: nothing left to save
    EXPECT_FALSE(m_scene->Unsaved().Marked());
    EXPECT_TRUE(Step::executed.empty());

    Command({1});
    EXPECT_TRUE(m_scene->Unsaved().Marked());
    Interface::UndoRedo(Interface::UndoStack());
    EXPECT_FALSE(m_scene->Unsaved().Marked());
    Interface::UndoRedo(Interface::RedoStack());
    EXPECT_TRUE(m_scene->Unsaved().Marked());

    // After a change that cannot be undone, undoing everything leaves the scene modified.
    Interface::MarkUnrecordedChange();
    Interface::UndoRedo(Interface::UndoStack());
    EXPECT_TRUE(m_scene->Unsaved().Marked());
}

TEST_F(Undo, ExecuteOperationRecordsOnlyWhatHappened)
{
    Step failing(kStepType, 7);
    Step::failing.insert(7);
    m_scene->MatchesFile();
    // The step reports no change, so nothing is recorded, yet the scene still counts as modified.
    // A null operation is refused in the same way, with false and no record.
    EXPECT_FALSE(Interface::ExecuteOperation(&failing, Interface::UndoStack(), true, 0, true));
    EXPECT_TRUE(m_scene->Unsaved().Marked());
    EXPECT_FALSE(Interface::ExecuteOperation(nullptr, Interface::UndoStack(), true, 0, false));
    EXPECT_TRUE(ParseStack(UndoStack()).empty());

    // Already applied (a finished drag): recorded without running it again.
    Step::executed.clear();
    Step applied(kStepType, 8);
    EXPECT_TRUE(Interface::ExecuteOperation(&applied, Interface::UndoStack(), true, 0, false));
    EXPECT_TRUE(Step::executed.empty());
    EXPECT_EQ(ParseStack(UndoStack()), (std::vector<Record>{{0, kStepType, 8}}));
}

TEST_F(Undo, FailedFirstRecordDoesNotMergeTheActionIntoThePreviousOne)
{
    Command({1});
    Interface::UndoRedo(Interface::UndoStack());
    Command({2, 3, 4});  // empties the redo stack
    Command({9});
    Interface::UndoRedo(Interface::UndoStack());  // redo now holds {9}
    // Undo tries 4, then 3, then 2. Since 4 fails it is not moved, and the start mark has to go to
    // 3, the first record that is really written. If 3 were marked as a continuation, it would
    // join the {9} below it and a single redo would run 2, 3 and 9.
    Step::failing.insert(4);  // the newest record of the next action no longer applies
    Interface::UndoRedo(Interface::UndoStack());
    EXPECT_EQ(ParseStack(RedoStack()), (std::vector<Record>{{0, kStepType, 9}, {0, kStepType, 3}, {1, kStepType, 2}}));

    Step::executed.clear();
    Interface::UndoRedo(Interface::RedoStack());
    EXPECT_EQ(Step::executed, (std::vector<int>{2, 3}));  // one action, not 9 with it
}

// An action that cannot be read runs no record of it; it is reported, and the history below
// it goes too (older records may no longer fit), so the next change undoes normally.
TEST_F(Undo, ActionWithARecordThatCannotBeRebuiltIsRefusedWholeAndEmptiesTheHistory)
{
    for (const bool undo : {true, false}) {
        SCOPED_TRACE(undo ? "undo" : "redo");
        // The second pass reuses the same stacks, so both are emptied of what the first pass left.
        UndoStack().Rewind();
        RedoStack().Rewind();
        Command({1});
        Command({2}, kOtherType);
        // Written with kind 1 by hand, because Command gives all its records one type and starts a
        // new action each time. Records 2 and 3 thus form one action of two different types.
        Step continued(kStepType, 3);
        Interface::ExecuteOperation(&continued, Interface::UndoStack(), true, 1, true);
        if (!undo)
            Interface::UndoRedo(Interface::UndoStack());  // the redo stack holds {2, 3}, the undo stack {1}
        OperationBuffer &stack = undo ? UndoStack() : RedoStack();
        // Snapshot of the opposite stack, which a refused action must leave exactly as it was:
        // empty in the undo pass, {1} in the redo pass.
        const std::vector<Record> other = ParseStack(undo ? RedoStack() : UndoStack());
        Step::executed.clear();
        Recorder().Clear();

        SetOperationMaker(kOtherType, {});  // the middle record's class is not known any more
        Interface::UndoRedo(&stack);
        // In the undo pass, record 3 comes first and could still be built. That it did not run
        // shows that the whole action is read before any of it is executed.
        EXPECT_TRUE(Step::executed.empty());
        // Only the 4-byte version remains, so in the undo pass the intact record 1 is gone too.
        EXPECT_EQ(stack.Tell(), 4u);
        EXPECT_EQ(ParseStack(undo ? RedoStack() : UndoStack()), other);
        ASSERT_FALSE(Recorder().statusMessages.isEmpty());
        EXPECT_TRUE(Recorder().statusMessages.last().startsWith("ERROR:"));
        EXPECT_TRUE(Recorder().statusMessages.last().contains("emptied"));
        EXPECT_EQ(Recorder().statusStates.back(), 2);
        SetOperationMaker(kOtherType, [] { return std::make_unique<Step>(kOtherType, 0); });

        // Undo is not blocked: the next change undoes and redoes.
        Command({5});
        Interface::UndoRedo(Interface::UndoStack());
        Interface::UndoRedo(Interface::RedoStack());
        // The log was cleared before the refusal, so the three entries are the command itself, its
        // undo and its redo.
        EXPECT_EQ(Step::executed, (std::vector<int>{5, 5, 5}));
    }
}

TEST_F(Undo, DamagedTrailingLengthIsRefusedAndRunsNothing)
{
    Recorder().ExpectAssertionFailures();
    // None of these values is the true length of 13: some are too short, some too long, and the
    // last exceeds the whole 30-byte file.
    for (unsigned damage : {0u, 8u, 14u, 17u, 0xffffffffu}) {
        SCOPED_TRACE(damage);
        UndoStack().Rewind();
        Command({1});
        Command({2});
        const uint64_t end = UndoStack().Tell();
        // Two records end at 4 + 2 * 13 = 30, so the newest length is in bytes 26 to 29. Writing
        // four bytes there brings the position back to 30, which keeps the logical end of the
        // stack unchanged.
        ASSERT_TRUE(UndoStack().Seek(end - 4));
        ASSERT_EQ(UndoStack().Write(&damage, 4), 4u);
        Step::executed.clear();
        Interface::UndoRedo(Interface::UndoStack());
        EXPECT_TRUE(Step::executed.empty());
        EXPECT_EQ(UndoStack().Tell(), 4u);
        // The next record starts a clean history.
        Command({3});
        EXPECT_EQ(ParseStack(UndoStack()), (std::vector<Record>{{0, kStepType, 3}}));
    }
}

TEST_F(Undo, FactoryBuildsRegisteredClassesAndRefusesTheRest)
{
    Recorder().ExpectAssertionFailures();
    SetOperationMaker(Operations::kSoftBrush, [] { return std::make_unique<Step>(Operations::kSoftBrush, 0); });
    EXPECT_EQ(Interface::CreateBrushOperation(1)->GetType(), Operations::kSoftBrush);
    // Only the soft brush maker is registered at this point, so id 17 is served by that maker and
    // the result reports the soft brush type.
    EXPECT_EQ(Interface::CreateBrushOperation(17)->GetType(), Operations::kSoftBrush);  // the bulge tool's strokes
    SetOperationMaker(Operations::kSoftBrush, {});

    // These ids have no maker at this point; they give null without an assertion, unlike the ids
    // in the next loop, which count as invalid and assert.
    for (int type : {22, 23, 24, 2, 25}) {
        Recorder().Clear();
        EXPECT_EQ(Interface::CreateBrushOperation(type), nullptr) << type;
        EXPECT_FALSE(Recorder().LogContains("Assertion failed")) << type;
    }
    for (int type : {0, 29, -1, 1000}) {
        Recorder().Clear();
        EXPECT_EQ(Interface::CreateBrushOperation(type), nullptr) << type;
        EXPECT_TRUE(Recorder().LogContains("Assertion failed")) << type;
    }
    // Id 23 cannot be given a maker at all; the call reports this by returning false.
    EXPECT_FALSE(SetOperationMaker(23, [] { return std::make_unique<Step>(23, 0); }));

    // A maker that throws must not let the exception out of the factory; the caller gets null, as
    // for an id without a maker.
    SetOperationMaker(kStepType, []() -> std::unique_ptr<Operations::Operation> { throw std::bad_alloc(); });
    EXPECT_EQ(Interface::CreateBrushOperation(kStepType), nullptr);

    // Undo records of the object and face operations and of the move are read back into their own classes.
    RegisterObjectOperations();
    for (int type : {Operations::kHideObject, Operations::kLockObject, Operations::kDeleteObject,
                     Operations::kHideFace, Operations::kDeleteFace, Operations::kMove, Operations::kCarry}) {
        auto op = Interface::CreateBrushOperation(type);
        ASSERT_NE(op, nullptr) << type;
        EXPECT_EQ(op->GetType(), type);
        SetOperationMaker(type, {});
    }
    // So are the vertex brushes' (the bulge tool's strokes as soft brush strokes).
    RegisterBrushOperations();
    const std::pair<int, int> brushes[] = {
        {Operations::kSoftBrush, Operations::kSoftBrush}, {Operations::kBulge, Operations::kSoftBrush},
        {Operations::kPinch, Operations::kPinch},         {Operations::kSmooth, Operations::kSmooth},
        {Operations::kHardBrush, Operations::kHardBrush}, {Operations::kPaintLayerMask, Operations::kPaintLayerMask},
        {Operations::kVertex, Operations::kVertex},       {Operations::kFlatten, Operations::kFlatten},
        {Operations::kEraseBrush, Operations::kEraseBrush}, {Operations::kSketch, Operations::kSketch},
    };
    for (const auto &[type, built] : brushes) {
        auto op = Interface::CreateBrushOperation(type);
        ASSERT_NE(op, nullptr) << type;
        EXPECT_EQ(op->GetType(), built);
    }
    // Clears by the built type, since the bulge id borrows the soft brush maker. That maker is
    // therefore cleared twice, which does no harm.
    for (const auto &[type, built] : brushes)
        SetOperationMaker(built, {});
}

// What the program's registrations make of every type id an undo record can carry.
TEST_F(Undo, EveryTypeIdBuildsItsClass)
{
    Recorder().ExpectAssertionFailures();  // ids 0 and 26
    RegisterObjectOperations();
    RegisterBrushOperations();
    using namespace Operations;
    // Written as plain numbers because stored records carry them: if an id changed its meaning,
    // old records would build the wrong class. Ids 0, 22, 23, 24 and 26 are absent and must give
    // null.
    const std::map<int, std::type_index> classes = {
        {1, typeid(SoftBrushOperation)},     {2, typeid(PinchOperation)},
        {3, typeid(MoveOperation)},          {4, typeid(SmoothOperation)},
        {5, typeid(SelectObjectOperation)},  {6, typeid(SelectFaceOperation)},
        {7, typeid(HardBrushOperation)},     {8, typeid(PaintFreezeOperation)},
        {9, typeid(HideObjectOperation)},    {10, typeid(HideFaceOperation)},
        {11, typeid(DeleteObjectOperation)}, {12, typeid(DeleteFaceOperation)},
        {13, typeid(PaintLayerMaskOperation)}, {14, typeid(LayerOperation)},
        {15, typeid(VertexOperation)},       {16, typeid(LockObjectOperation)},
        {17, typeid(SoftBrushOperation)},    {18, typeid(FlattenOperation)},
        {19, typeid(EraseBrushOperation)},   {20, typeid(CurveOperation)},
        {21, typeid(TransformationOperation)}, {25, typeid(SketchOperation)},
        {27, typeid(SelectionSetOperation)},
    };
    for (int type = 0; type <= 27; ++type) {
        const std::unique_ptr<Operation> op = Interface::CreateBrushOperation(type);
        const auto found = classes.find(type);
        if (found == classes.end()) {
            EXPECT_EQ(op, nullptr) << type;
            continue;
        }
        ASSERT_NE(op, nullptr) << type;
        // typeid on a reference to a polymorphic class gives the class of the object itself, not
        // the declared Operation.
        const Operation &built = *op;
        EXPECT_EQ(std::type_index(typeid(built)), found->second) << type;
        EXPECT_EQ(op->GetType(), type == kBulge ? kSoftBrush : type);
    }
    // The registrations also replaced the Step makers from SetUp; clearing the whole range keeps
    // the program's classes out of later tests.
    for (int type = 1; type <= 27; ++type)
        SetOperationMaker(type, {});
}

TEST_F(Undo, PerformanceReportIsFramedAndIndented)
{
    General::Store<General::Timer::Stat> &statistics = General::Timer::Statistics();
    const unsigned before = statistics.GetItemCount();
    General::Timer::Stat root;
    root.name = "Stroke";
    root.calls = 3;
    statistics.Add(root);
    General::Timer::Stat child;
    child.name = "Fill";
    child.calls = 2;
    // A parent is given by its index in the store. The root was added when the count was `before`,
    // so that is its index.
    child.parent = int(before);
    statistics.Add(child);

    m_host.testSwitch = true;
    m_interface->FinishOperation();  // no operation: the report comes all the same
    // The store is shared with the rest of the program, so the two added entries are cut off again
    // before anything is checked.
    statistics.SetItemCount(before, true);

    const QString log = Recorder().log;
    EXPECT_TRUE(log.startsWith("===========================\nPerformance\n")) << log.toStdString();
    EXPECT_TRUE(log.endsWith("===========================\n"));
    // Percentages and speeds are matched only by shape, since their values are not fixed here. The
    // names, the call counts 3 and 2, and the "| " that indents a child under its parent are
    // exact.
    EXPECT_TRUE(log.contains(QRegularExpression("\nStroke: \\d+% - [0-9.]+ mhz \\(3\\)\n\\| Fill: \\d+% - [0-9.]+ mhz \\(2\\)\n")))
        << log.toStdString();
}
