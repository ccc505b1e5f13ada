/*
 * Drives the face, object and freeze brushes and the recorded selection commands over an 8 by 8
 * grid of faces, comparing the flags on the faces with the counters the mesh keeps beside them.
 * Strokes change the mesh while points are added, and their own first Execute leaves it as it is;
 * commands such as grow only write records, which Execute applies. After that a further Execute
 * swaps old and new states, so the same operation serves as undo and redo. History tests write an
 * operation to a buffer and run the copy read back.
 */
#include "BrushFixtures.h"

#include "foundation/OperationBuffer.h"
#include "foundation/Stream.h"
#include "operations/selection/PaintFreezeOperation.h"
#include "operations/selection/SelectFaceOperation.h"
#include "operations/selection/SelectObjectOperation.h"
#include "operations/selection/SelectionEdits.h"
#include "operations/selection/SelectionHost.h"
#include "support/HistorySceneServices.h"

#include <functional>
#include <set>

using namespace Operations;
using General::Vector;

namespace {

// Runs actions unrecorded and keeps what was asked of it.
class RecordingSelectionHost : public SelectionHost::Quiet {
public:
    // Installation is global, so the host claims the place when built and empties it when
    // destroyed; as a fixture member it covers the whole test body.
    RecordingSelectionHost() { Install(this); }
    ~RecordingSelectionHost() override { Install(nullptr); }

    bool RunAction(Operation &operation) override
    {
        // Counted before Execute, so an action that fails is counted too.
        ++actions;
        return operation.Execute();
    }

    int actions = 0;
};

// Fixture with a full-strength brush, helpers that read and set face state directly, and a round
// trip through the undo buffer.
class Selection : public BrushTestBase {
protected:
    // The base builds m_object, so it has to run first. Smoothing is off and strength full, so
    // that a freeze dab at falloff 1 writes the whole level; the smoothing test changes both
    // itself.
    void SetUp() override
    {
        BrushTestBase::SetUp();
        ASSERT_TRUE(m_object->m_bAdjacencyValid);
        m_tool.m_fStrengthMaximum = 100.0f;
        m_tool.SetStrength(100.0f);
        m_tool.m_bSmoothValues1 = m_tool.m_bSmoothValues2 = false;
    }

    // Gathers the set from the flags on the faces and not from m_iSelectedFaces, so a test can
    // check the counter against it independently.
    std::set<unsigned> Selected() const
    {
        std::set<unsigned> faces;
        for (unsigned f = 0; f < m_object->m_iFaceCount; ++f)
            if (m_object->IsFaceSelected(f))
                faces.insert(f);
        return faces;
    }
    // Changes flag and counter together by hand. The face must still be visible, since a second
    // call would count it twice.
    void Hide(unsigned face)
    {
        // The top bit of the first index is the visible flag; masking only that bit leaves the
        // vertex index stored below it intact.
        m_object->WithFaces([&](auto &records) { records[face].m_iIndices[0] &= ~MeshFlags::kBit31; });
        ++m_object->m_iHiddenFaces;
    }
    // Returns all 16 stored bits, so a full level reads as 0xFFFF and not as 255.
    unsigned Freeze(unsigned face) const
    {
        return m_object->WithFaces([&](const auto &records) { return unsigned(records[face].m_iFreeze); });
    }
    // Meant for a face whose level is 0: any non-zero level adds one to the frozen count, and
    // writing 0 does not take one off.
    void SetFreeze(unsigned face, unsigned level)
    {
        m_object->WithFaces([&](auto &records) { records[face].m_iFreeze = uint16_t(level); });
        if (level)
            ++m_object->m_iFrozenFaces;
    }
    // One sample at the centre of face (i, j).
    bool Dab(BrushOperation &op, unsigned i, unsigned j, float size)
    {
        // Faces are unit squares, so face (4, 4) is hit at (4.5, 4.5, 0).
        PickInfo pick = Pick(m_object, F(i, j), Vector(float(i) + 0.5f, float(j) + 0.5f, 0.0f));
        return op.AddPoint(&pick, size, 1.0f, Vector(0, 0, 0));
    }

    // Writes the operation's record, lets another operation take the meshes, and reads the
    // record back into a new operation of the same class, as undo does.
    template <class Op>
    std::unique_ptr<Op> ThroughHistory(Op &op)
    {
        // The factory ignores the kind it is given and builds an Op, the class the caller expects
        // back.
        OperationBuffer::SetFactory([](int) -> std::unique_ptr<General::Recordable> { return std::make_unique<Op>(); });
        OperationBuffer buffer(m_dir.File("undo"));
        EXPECT_TRUE(buffer.Append(op, 0));
        // The operation keeps its records in the meshes' lists. Emptying them means the operation
        // read back can only get its records from the file.
        for (const auto &target : op.GetTargets()) {
            target->m_pMesh->m_aSelectedFaces.Clear();
            target->m_pMesh->m_aMaskedFaces.Clear();
        }
        char kind = -1;
        auto record = buffer.ReadPrevious(kind);
        // The factory is global as well, so it is removed before the next test can meet it.
        OperationBuffer::SetFactory(nullptr);
        // Null if nothing was read or it is of another class, which is why callers test the
        // pointer before running it.
        return std::unique_ptr<Op>(dynamic_cast<Op *>(record.release()));
    }

    RecordingSelectionHost m_host;
};

TEST_F(Selection, GrowAndBorderRecordTheHandWorkedFaces)
{
    // Selected (0, 0) and (5, 5); (6, 5) and (7, 7) hidden.
    SelectFace(*m_object, F(0, 0));
    SelectFace(*m_object, F(5, 5));
    Hide(F(6, 5));
    Hide(F(7, 7));
    const std::set<unsigned> before = Selected();

    std::set<unsigned> border;
    for (unsigned j = 0; j < kN; ++j)
        for (unsigned i = 0; i < kN; ++i)
            if ((i == 0 || j == 0 || i == kN - 1 || j == kN - 1) && F(i, j) != F(0, 0) && F(i, j) != F(7, 7))
                border.insert(F(i, j));
    // The rim of the grid has 4 * 8 - 4 = 28 faces; without the selected (0, 0) and the hidden (7,
    // 7) there remain 26.
    ASSERT_EQ(border.size(), 26u);

    struct Case {
        const char *name;
        // A member pointer lets one loop body run both commands.
        void (SelectFaceOperation::*command)(Mesh *);
        std::set<unsigned> added;
    };
    // Growing crosses edges, not corners: (0, 0) gives (1, 0) and (0, 1) but not (1, 1), and (5,
    // 5) gives three faces because its fourth neighbour, (6, 5), is hidden.
    const Case cases[] = {
        {"grow", &SelectFaceOperation::GrowSelection, {F(1, 0), F(0, 1), F(4, 5), F(5, 4), F(5, 6)}},
        {"border", &SelectFaceOperation::SelectBorderEdge, border},
    };
    // Both cases use the same mesh. The second Execute of a case restores the selection, so the
    // next one starts from the same faces.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SelectFaceOperation op;
        (op.*c.command)(m_object);
        std::set<unsigned> recorded;
        // The command leaves its work as records on the mesh, with 1 as the state to apply. Faces
        // already selected are not among them, or the undo below would have more to restore than
        // was changed.
        for (const SelectedFaceInfo &record : m_object->m_aSelectedFaces) {
            EXPECT_EQ(record.m_iValue, 1u);
            recorded.insert(record.m_iFaceIndex);
        }
        EXPECT_EQ(recorded, c.added);
        EXPECT_EQ(Selected(), before);  // nothing changes before the action runs

        ASSERT_TRUE(op.Execute());
        std::set<unsigned> expected = before;
        expected.insert(c.added.begin(), c.added.end());
        EXPECT_EQ(Selected(), expected);
        EXPECT_EQ(m_object->m_iSelectedFaces, expected.size());
        // Running the operation again swaps the states back, and the counter has to follow the
        // flags.
        ASSERT_TRUE(op.Execute());
        EXPECT_EQ(Selected(), before);
        EXPECT_EQ(m_object->m_iSelectedFaces, before.size());
    }
}

TEST_F(Selection, StrokesSelectToggleAndDeselectTheFacesUnderTheBrush)
{
    // A dab of radius 1.2 at vertex (4, 4) reaches the four faces around it.
    const std::set<unsigned> around{F(3, 3), F(4, 3), F(3, 4), F(4, 4)};
    // The pick names face (4, 4) but lies on its corner. The four face centres around that corner
    // are 0.71 away and the next nearest 1.58, so a radius of 1.2 parts them clearly.
    auto dabAtVertex = [&](SelectFaceOperation &op) {
        PickInfo pick = Pick(m_object, F(4, 4), Vector(4, 4, 0));
        return op.AddPoint(&pick, 1.2f, 1.0f, Vector(0, 0, 0));
    };
    {
        // The last argument chooses the mode: 0 selects, 1 toggles and 2 deselects.
        SelectFaceOperation select(&m_tool, &m_segment, 0);
        ASSERT_TRUE(dabAtVertex(select));
        EXPECT_EQ(Selected(), around);
        EXPECT_EQ(m_object->m_iSelectedFaces, 4u);
        EXPECT_EQ(m_object->m_aSelectedFaces.GetItemCount(), 4u);
        ASSERT_TRUE(select.Execute());  // the live stroke's own call changes nothing
        EXPECT_EQ(Selected(), around);
    }
    Reset();
    {
        // Toggle: two dabs over the same faces flip each once; (4, 4) was selected.
        SelectFace(*m_object, F(4, 4));
        SelectFaceOperation toggle(&m_tool, &m_segment, 1);
        ASSERT_TRUE(dabAtVertex(toggle));
        // The second dab must leave alone what this stroke has already flipped; otherwise the two
        // would cancel out and only (4, 4) would be selected.
        ASSERT_TRUE(dabAtVertex(toggle));
        EXPECT_EQ(Selected(), (std::set<unsigned>{F(3, 3), F(4, 3), F(3, 4)}));
        // One face was selected, the stroke adds three and removes that one: 1 + 3 - 1 = 3.
        EXPECT_EQ(m_object->m_iSelectedFaces, 3u);
    }
    Reset();
    {
        // Hidden faces are neither changed nor recorded.
        Hide(F(3, 3));
        SelectFaceOperation select(&m_tool, &m_segment, 0);
        ASSERT_TRUE(dabAtVertex(select));
        EXPECT_EQ(Selected(), (std::set<unsigned>{F(4, 3), F(3, 4), F(4, 4)}));
        for (const SelectedFaceInfo &record : m_object->m_aSelectedFaces)
            EXPECT_NE(record.m_iFaceIndex, F(3, 3));
    }
    Reset();
    {
        // Deselect, and a locked object is no obstacle to selection.
        for (unsigned f : around)
            SelectFace(*m_object, f);
        // The freeze brush, by contrast, refuses a locked object.
        m_object->m_bLocked = true;
        SelectFaceOperation deselect(&m_tool, &m_segment, 2);
        ASSERT_TRUE(dabAtVertex(deselect));
        EXPECT_TRUE(Selected().empty());
        EXPECT_EQ(m_object->m_iSelectedFaces, 0u);
    }
}

TEST_F(Selection, StrokeUndoesAndRedoesThroughTheHistory)
{
    // A face selected beforehand and away from the stroke shows that undo returns to the earlier
    // selection and not to an empty one.
    SelectFace(*m_object, F(0, 0));
    const std::set<unsigned> before = Selected();
    SelectFaceOperation stroke(&m_tool, &m_segment, 0);
    ASSERT_TRUE(Dab(stroke, 4, 4, 1.2f));
    // Overlaps the first dab, so faces reached twice must still go back to the state they had
    // before the stroke.
    ASSERT_TRUE(Dab(stroke, 5, 4, 1.2f));
    // Ends the live stroke without changing the faces; the next Execute, on the copy read back, is
    // the one that reverses them.
    ASSERT_TRUE(stroke.Execute());
    const std::set<unsigned> after = Selected();
    const uint32_t afterCount = m_object->m_iSelectedFaces;
    // Guards the test itself: a stroke that selected nothing would make the undo checks pass
    // trivially.
    ASSERT_GT(after.size(), before.size());

    auto undo = ThroughHistory(stroke);
    ASSERT_NE(undo, nullptr);
    ASSERT_TRUE(undo->Execute());
    EXPECT_EQ(Selected(), before);
    EXPECT_EQ(m_object->m_iSelectedFaces, 1u);
    // Once run, the undo holds the opposite change, so sending it through the history gives the
    // redo.
    auto redo = ThroughHistory(*undo);
    ASSERT_NE(redo, nullptr);
    ASSERT_TRUE(redo->Execute());
    EXPECT_EQ(Selected(), after);
    EXPECT_EQ(m_object->m_iSelectedFaces, afterCount);
}

// A stroke that meets no mesh changes no face and records nothing, with the face brush and the
// object brush alike: it tells that it met none, for its tool to clear the selection when it
// was a click. A drag that begins beside the mesh and reaches it adds what it reaches, as one
// that begins on it does.
TEST_F(Selection, AStrokeOffEveryMeshKeepsTheSelectionButADragFromBesideGathers)
{
    std::set<unsigned> everyFace;
    for (unsigned f = 0; f < kN * kN; ++f)
        everyFace.insert(f);
    for (const bool objects : {false, true}) {
        SCOPED_TRACE(objects ? "object brush" : "face brush");
        // The object brush derives from the face brush, so one base pointer carries either through
        // the same checks.
        const auto make = [&]() -> std::unique_ptr<SelectFaceOperation> {
            if (objects)
                return std::make_unique<SelectObjectOperation>(&m_tool, &m_segment, 0);
            return std::make_unique<SelectFaceOperation>(&m_tool, &m_segment, 0);
        };
        // The second pass inherits the first one's selection. The selected flag is the top bit of
        // the second index, and it is cleared along with the counter so that the two agree.
        m_object->WithFaces([](auto &records) {
            for (auto &record : records)
                record.m_iIndices[1] &= ~MeshFlags::kBit31;
        });
        m_object->m_iSelectedFaces = 0;
        SelectFace(*m_object, F(2, 2));
        {
            const auto miss = make();
            // A null pick stands for a sample that hit no mesh.
            EXPECT_FALSE(miss->AddPoint(nullptr, 1.0f, 1.0f, Vector(0, 0, 0)));
            EXPECT_FALSE(miss->AddPoint(nullptr, 1.0f, 1.0f, Vector(0, 0, 0)));
            EXPECT_TRUE(miss->MetNoMesh());
            EXPECT_FALSE(miss->Execute());
            EXPECT_EQ(Selected(), std::set<unsigned>{F(2, 2)});
            EXPECT_TRUE(miss->GetTargets().empty());
        }
        const auto drag = make();
        EXPECT_FALSE(drag->AddPoint(nullptr, 1.0f, 1.0f, Vector(0, 0, 0)));
        ASSERT_TRUE(Dab(*drag, 6, 6, 0.6f));
        // A miss after a hit still returns true, since the stroke has a target by now; the same
        // call before the hit returned false.
        EXPECT_TRUE(drag->AddPoint(nullptr, 1.0f, 1.0f, Vector(0, 0, 0)));
        EXPECT_FALSE(drag->MetNoMesh());
        drag->Execute();
        // Both brushes touch only (6, 6). It was unselected, so the object brush takes all 64
        // faces, while the face brush adds that one to (2, 2).
        EXPECT_EQ(Selected(), (objects ? everyFace : std::set<unsigned>{F(2, 2), F(6, 6)}));
    }
}

TEST_F(Selection, TouchingOneTriangleSelectsItsWholePolygon)
{
    // Triangle 0 alone; triangles 1 to 3 are one five-sided polygon (2 and 3 continue it).
    Mesh mesh(4, 7, 0, 0, false);
    for (unsigned v = 0; v < 7; ++v)
        mesh.m_pVertices[v].m_vPosition = Vector(float(v), float(v % 2), 0);
    // Triangles 1 to 3 fan out from vertex 2 and together cover the polygon 2, 3, 4, 5, 6.
    const unsigned corners[4][3] = {{0, 1, 2}, {2, 3, 4}, {2, 4, 5}, {2, 5, 6}};
    for (unsigned t = 0; t < 4; ++t) {
        Triangle &tri = mesh.m_pTriangles[t];
        for (unsigned c = 0; c < 3; ++c)
            tri.m_iIndices[c] = corners[t][c];
        tri.m_iIndices[0] |= MeshFlags::kBit31;
        // The top bit of the third index marks a triangle that continues the polygon of the one
        // before it.
        if (t >= 2)
            tri.m_iIndices[2] |= MeshFlags::kBit31;
    }
    SelectFaceOperation op(&m_tool, &m_segment, 0);
    // ProcessFace is called here without AddPoint, so the mesh has to be made a target by hand.
    op.AddTarget(&mesh);
    // Starting in the middle of the fan makes the search go back to triangle 1 as well as on to
    // triangle 3.
    op.ProcessFace(mesh, 2);
    EXPECT_FALSE(mesh.IsFaceSelected(0));
    for (unsigned t = 1; t < 4; ++t)
        EXPECT_TRUE(mesh.IsFaceSelected(t)) << t;
    EXPECT_EQ(mesh.m_iSelectedFaces, 3u);
    EXPECT_EQ(mesh.m_aSelectedFaces.GetItemCount(), 3u);
    // The last polygon ends at the mesh's end; the single triangle stays alone.
    op.ProcessFace(mesh, 0);
    EXPECT_EQ(mesh.m_iSelectedFaces, 4u);
}

TEST_F(Selection, FreezeStrokesPaintClampAndSmooth)
{
    // A dab of radius 0.6 at a face centre reaches that face only, at falloff 1.
    {
        PaintFreezeOperation freeze(&m_tool, &m_segment, 0);
        ASSERT_TRUE(Dab(freeze, 4, 4, 0.6f));
        EXPECT_EQ(Freeze(F(4, 4)), 0xFFFFu);  // 255, sign-extended
        EXPECT_EQ(Freeze(F(5, 4)), 0u);
        // The counter counts faces with any freeze, not levels, so freezing the same face again
        // below must leave it at 1.
        EXPECT_EQ(m_object->m_iFrozenFaces, 1u);
    }
    {
        PaintFreezeOperation again(&m_tool, &m_segment, 0);
        ASSERT_TRUE(Dab(again, 4, 4, 0.6f));
        EXPECT_EQ(Freeze(F(4, 4)) & 0xFF, 255u);
        EXPECT_EQ(m_object->m_iFrozenFaces, 1u);
    }
    {
        PaintFreezeOperation unfreeze(&m_tool, &m_segment, 2);
        ASSERT_TRUE(Dab(unfreeze, 4, 4, 0.6f));
        EXPECT_EQ(Freeze(F(4, 4)), 0u);
        EXPECT_EQ(m_object->m_iFrozenFaces, 0u);
    }

    // Smoothing only: the mean of the face and its four neighbours, whatever the strength.
    SetFreeze(F(3, 4), 100);
    SetFreeze(F(5, 4), 100);
    SetFreeze(F(4, 3), 200);
    // With smoothing on, mode 0 averages instead of painting. The low strength would show in the
    // result if it were applied.
    m_tool.m_bSmoothValues1 = true;
    m_tool.SetStrength(30.0f);
    PaintFreezeOperation smooth(&m_tool, &m_segment, 0);
    ASSERT_TRUE(Dab(smooth, 4, 4, 0.6f));
    // The face and its neighbour (4, 5) are at 0, so the mean is (0 + 100 + 100 + 200 + 0) / 5 =
    // 80. The face becomes frozen by this, the fourth after the three set by hand.
    EXPECT_EQ(Freeze(F(4, 4)), 80u);
    EXPECT_EQ(m_object->m_iFrozenFaces, 4u);

    // A locked object refuses the freeze brush.
    m_object->m_bLocked = true;
    PaintFreezeOperation locked(&m_tool, &m_segment, 0);
    EXPECT_FALSE(Dab(locked, 1, 1, 0.6f));
    EXPECT_EQ(Freeze(F(1, 1)), 0u);
    // Flood takes another way in than a dab, so the lock is checked there too.
    EXPECT_FALSE(locked.Flood(m_object, false));
    EXPECT_EQ(Freeze(F(1, 1)), 0u);
}

TEST_F(Selection, FreezeFloodUndoGivesEveryFaceItsLevelBack)
{
    // A level between none and full shows whether undo restores the level itself or merely clears
    // the freeze.
    SetFreeze(F(2, 2), 50);
    Hide(F(7, 7));
    auto fields = [&] {
        std::vector<unsigned> v;
        for (unsigned f = 0; f < m_object->m_iFaceCount; ++f)
            v.push_back(Freeze(f));
        return v;
    };
    const std::vector<unsigned> before = fields();
    // A flood covers the object without a stroke, so it needs no segment.
    PaintFreezeOperation flood(&m_tool, nullptr, 0);
    ASSERT_TRUE(flood.Flood(m_object, false));
    EXPECT_EQ(Freeze(F(2, 2)), 0xFFFFu);
    EXPECT_EQ(Freeze(F(7, 7)), 0u);  // hidden
    // Of 64 faces the hidden one stays out, which leaves 63; the face already at 50 must not be
    // counted twice.
    EXPECT_EQ(m_object->m_iFrozenFaces, kN * kN - 1);
    ASSERT_TRUE(flood.Execute());
    const std::vector<unsigned> after = fields();

    auto undo = ThroughHistory(flood);
    ASSERT_NE(undo, nullptr);
    ASSERT_TRUE(undo->Execute());
    EXPECT_EQ(fields(), before);
    EXPECT_EQ(m_object->m_iFrozenFaces, 1u);
    auto redo = ThroughHistory(*undo);
    ASSERT_TRUE(redo->Execute());
    EXPECT_EQ(fields(), after);
    EXPECT_EQ(m_object->m_iFrozenFaces, kN * kN - 1);
}

TEST_F(Selection, SelectObjectStopsAtAFaceAlreadyInItsState)
{
    SelectFace(*m_object, F(4, 4));
    SelectObjectOperation op(&m_tool, &m_segment, 0);
    // The picked face is already selected, so the brush stops there and the rest of the object
    // stays unselected, yet the dab still counts as a hit.
    ASSERT_TRUE(Dab(op, 4, 4, 0.6f));
    EXPECT_EQ(Selected(), (std::set<unsigned>{F(4, 4)}));
    // From an unselected face the whole object is selected.
    ASSERT_TRUE(Dab(op, 1, 1, 0.6f));
    EXPECT_EQ(Selected().size(), kN * kN);
    EXPECT_EQ(m_object->m_iSelectedFaces, kN * kN);
}

TEST_F(Selection, DamagedRecordsAreRefusedAndChangeNothing)
{
    const int id = m_scene->GetMeshId(m_object);
    struct Case {
        const char *name;
        std::vector<int> words;
    };
    // Each list is a target count followed by the targets' words. Faces run from 0 to 63, so 64 is
    // the first index past the mesh. In the last case either target would do alone; only naming
    // the mesh twice makes the record bad.
    const Case cases[] = {
        {"target count past the end", {1000}},
        {"unknown mesh", {1, 12345, 0, 0, 0}},
        {"segment face past the mesh", {1, id, 0, 1, 0, -1, 999, 0}},
        {"record face past the mesh", {1, id, 0, 0, 1, 64, 1}},
        {"record count past the end", {1, id, 0, 0, 5000, 0, 0}},
        {"one mesh named twice", {2, id, 0, 0, 1, 3, 1, id, 0, 0, 1, 3, 1}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        {
            // The inner scope closes the writing stream before the same file is opened for
            // reading.
            Stream stream(m_dir.File("record"), true);
            for (int w : c.words)
                stream.Serialize(w);
        }
        m_object->m_aSelectedFaces.Clear();
        // A marker record: if reading touched the mesh before the whole record had been checked,
        // this entry would be replaced or joined by others.
        m_object->m_aSelectedFaces.Add(SelectedFaceInfo{3, 1});
        Stream stream(m_dir.File("record"), false);
        SelectFaceOperation op;
        op.Serialize(stream);
        EXPECT_TRUE(stream.HasError());
        EXPECT_TRUE(op.GetTargets().empty());
        ASSERT_EQ(m_object->m_aSelectedFaces.GetItemCount(), 1u);
        EXPECT_EQ(m_object->m_aSelectedFaces[0].m_iFaceIndex, 3u);
    }
}

TEST_F(Selection, SceneEditsBecomeOneActionAndUndoExactly)
{
    // These are locals installed globally, so they are taken out again at the end of the test,
    // before they go out of scope.
    HistorySceneServices services;
    SelectionEdits edits;
    SceneServices::Install(&services);
    MeshEdits::Install(&edits);
    // Runs each action, then undoes and redoes it, keeping the selection after each step.
    struct TwiceHost : SelectionHost::Quiet {
        // Three runs apply, undo and redo the action, so the mesh ends in the applied state. The
        // result returned is that of the first run.
        bool RunAction(Operation &operation) override
        {
            ++count;
            const bool ran = operation.Execute();
            applied = selected();
            operation.Execute();
            undone = selected();
            operation.Execute();
            return ran;
        }
        // Supplied by the test, because this local struct has no fixture object to call Selected
        // on.
        std::function<std::set<unsigned>()> selected;
        std::set<unsigned> applied, undone;
        int count = 0;
    } host;
    host.selected = [&] { return Selected(); };
    SelectionHost::Install(&host);

    SelectFace(*m_object, F(1, 1));
    const std::set<unsigned> before = Selected();
    // (2, 2) is asked for twice (two targets of one level): undo must still unselect it.
    FaceEdit edit;
    // Asking for (1, 1) to be selected and (3, 3) to be unselected changes nothing, so only (2, 2)
    // is really altered.
    edit.AddTarget(m_object).faces = {{F(2, 2), true}, {F(1, 1), true}};
    edit.AddTarget(m_object).faces = {{F(2, 2), true}, {F(3, 3), false}};
    SceneHost().ExecuteSelection(edit);
    EXPECT_EQ(host.count, 1);
    EXPECT_EQ(host.applied, (std::set<unsigned>{F(1, 1), F(2, 2)}));
    EXPECT_EQ(host.undone, before);
    EXPECT_EQ(Selected(), host.applied);

    // The mesh's select-all runs through the same history; an edit with nothing to change
    // leaves no step.
    const std::set<unsigned> beforeAll = Selected();
    m_object->SelectAllFaces(true);
    EXPECT_EQ(host.count, 2);
    EXPECT_EQ(host.applied.size(), kN * kN);
    EXPECT_EQ(host.undone, beforeAll);
    SceneHost().ExecuteSelection(FaceEdit{});
    // All faces are selected already, so this is an edit without effect, like the empty one before
    // it, and the count stays at 2.
    m_object->SelectAllFaces(true);
    EXPECT_EQ(host.count, 2);

    // Visibility: a face listed twice is hidden once, as one action.
    SelectionHost::Install(&m_host);
    FaceEdit hide;
    hide.AddTarget(m_object).faces = {{F(5, 5), false}, {F(6, 6), false}, {F(5, 5), false}};
    SceneHost().ExecuteVisibility(hide);
    EXPECT_EQ(m_host.actions, 1);
    EXPECT_FALSE(m_object->IsFaceVisible(F(5, 5)));
    // Three entries name two different faces, so the counter rises by two.
    EXPECT_EQ(m_object->m_iHiddenFaces, 2u);

    SceneServices::Install(nullptr);
    MeshEdits::Install(nullptr);
}

}  // namespace
