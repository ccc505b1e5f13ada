/*
 * Checks sculpt layers, which keep per-vertex offsets for each subdivision level, scale them by a
 * strength and add them to the mesh's vertex positions. A typical test builds a small grid,
 * creates layers on it, locks one to a level, writes offset records and compares positions, record
 * ids or status messages with numbers worked out by hand. New records have to be merged with
 * Extend before they count as part of the level's data. The later tests write a layer tree at
 * chosen format versions, read it into a fresh grid, and spoil the bytes to tell what is mended
 * from what is refused.
 */
#include "ObjectFixtures.h"
#include "support/RecordBytes.h"
#include "support/RecordingShell.h"
#include "support/StreamAtVersion.h"
#include "support/TempDir.h"

#include "mesh/levels/LevelSwapFiles.h"

#include <gtest/gtest.h>

#include <iterator>
#include <limits>

#include <cstring>
#include <functional>
#include <vector>

using fixtures::Position;
using General::Vector;

namespace {

// The shared object is a grid of 3 × 3 quads, so it has 16 vertices numbered row by row, four to a
// row. Tests that need more subdivision levels build a grid of their own and leave this one alone.
class Layers : public testing::Test {
protected:
    // Gives `layer`, locked to the object's active level, offset (0, 0, v + 1) at the listed vertices.
    static void Sculpt(Layer3D *layer, const std::vector<unsigned> &vertices)
    {
        // The level is taken from the layer's owner, so the helper also serves a sub-layer or a
        // layer of another object. An ASSERT that fails in here leaves only this helper; the
        // calling test runs on.
        SubdivLevel *level = layer->GetOwner()->m_pActiveLevel;
        ASSERT_TRUE(layer->LockToLevel(level));
        LayerLevel *data = layer->GetLevel(level);
        ASSERT_NE(data, nullptr);
        for (unsigned v : vertices) {
            // For a vertex without a record the index comes back negative and a new record is
            // queued. SetOffset takes both the vertex and that index, and it moves the mesh vertex
            // as well, so the positions already show the sculpt when Sculpt returns.
            const int index = data->FindVertex(v, true);
            data->SetOffset(v, index, Vector(0, 0, float(v + 1)));
        }
        // Merges the queued records into the sorted array. Until then m_iVertexCount does not
        // include them.
        ASSERT_TRUE(data->Extend());
    }

    std::vector<Vector> Positions() const
    {
        // A copy by value in local vertex order, so a snapshot stays as it was while later layer
        // calls move the mesh.
        std::vector<Vector> p;
        for (unsigned i = 0; i < m_pObject->m_iVertexCount; ++i)
            p.push_back(Position(*m_pObject, i));
        return p;
    }

    fixtures::ModelFixture m_model;
    // Declared ahead of the object, so the host is built before the grid and destroyed after it.
    fixtures::RecordingMeshHost m_host;
    std::unique_ptr<Object> m_pObject = fixtures::MakeGridObject(3, 3);
    TempDir m_dir;
};

}  // namespace

TEST_F(Layers, NamesCountUpAndAreNeverReused)
{
    Layer3D *first = m_pObject->CreateLayer(nullptr, nullptr);
    Layer3D *second = m_pObject->CreateLayer(nullptr, nullptr);
    EXPECT_EQ(first->GetName(), "Layer 0");
    EXPECT_EQ(second->GetName(), "Layer 1");
    m_pObject->DeleteLayer(second);
    // The name of the deleted layer stays used up: after "Layer 0" and "Layer 1" the next is
    // "Layer 2", although one layer is left. The first argument is the layer to insert after.
    EXPECT_EQ(m_pObject->CreateLayer(first, nullptr)->GetName(), "Layer 2");

    // Without `after` a layer goes to the head; with it, right after.
    Layer3D *head = m_pObject->CreateLayer(nullptr, nullptr);
    EXPECT_EQ(m_pObject->GetFirstLayer(), head);
    // The list now runs: the new head, "Layer 0", "Layer 2". An index outside the list, such as
    // -1, gives null.
    EXPECT_EQ(m_pObject->GetLayerByIndex(1), first);
    EXPECT_EQ(m_pObject->GetLayerByIndex(2)->GetName(), "Layer 2");
    EXPECT_EQ(m_pObject->LayerCount(), 3);
    EXPECT_EQ(m_pObject->GetLayerIndex(first), 1);
    EXPECT_EQ(m_pObject->GetLayerByIndex(-1), nullptr);
}

TEST_F(Layers, NewLayerIsFullVisibleAndEmptyOnEveryLevel)
{
    auto object = fixtures::MakeGridObject(2, 2, 3);
    Layer3D *layer = object->CreateLayer(nullptr, nullptr);
    EXPECT_EQ(layer->GetStrength(), 1.0f);
    EXPECT_TRUE(layer->IsVisible());
    EXPECT_FALSE(layer->IsLocked());
    EXPECT_EQ(layer->GetLevelIndex(), -1);
    // Each of the three levels has a data object from the start, holding no records. Callers can
    // therefore take GetLevel's result on a new layer without creating anything first.
    for (int i = 0; i < 3; ++i) {
        LayerLevel *data = layer->GetLevel(object->GetLevel(i));
        ASSERT_NE(data, nullptr) << i;
        EXPECT_EQ(data->m_iVertexCount, 0u);
        EXPECT_EQ(data->m_fStrength, 1.0f);
    }
}

TEST_F(Layers, StrengthChangesApplyDifferences)
{
    const std::vector<Vector> base = Positions();
    Layer3D *layer = m_pObject->CreateLayer(nullptr, nullptr);
    Sculpt(layer, {0, 5, 15});
    const std::vector<Vector> sculpted = Positions();
    // Sculpt gives vertex v the offset v + 1, so vertex 5 rises by 6 at full strength.
    EXPECT_EQ(sculpted[5], base[5] + Vector(0, 0, 6));

    // The second argument says whether the mesh is to be moved. Going from 1 to 0.5 has to take
    // off half of the 6 already applied, leaving 3; adding 0.5 × 6 on top would give 9. The
    // level's own strength follows the layer's.
    layer->SetTransparency(0.5f, true, false);
    EXPECT_EQ(Position(*m_pObject, 5), base[5] + Vector(0, 0, 3));
    EXPECT_EQ(layer->GetLevel(m_pObject.get())->m_fStrength, 0.5f);
    layer->SetTransparency(1.0f, true, false);
    EXPECT_EQ(Positions(), sculpted);

    // Without apply only the numbers change.
    layer->SetTransparency(0.25f, false, false);
    // The strength is now 0.25 but the vertices still stand where strength 1 put them, so a caller
    // passing false must bring the mesh into step itself.
    EXPECT_EQ(Positions(), sculpted);
}

TEST_F(Layers, HideAndShowRoundTrip)
{
    const std::vector<Vector> base = Positions();
    Layer3D *layer = m_pObject->CreateLayer(nullptr, nullptr);
    Sculpt(layer, {1, 2, 3});
    const std::vector<Vector> sculpted = Positions();

    layer->SetVisible(false);
    EXPECT_EQ(Positions(), base);
    // Taken after the first hide, so that the repeated call below can be shown to ask for no
    // further redraw. Subtracting the offsets a second time would also push the vertices below the
    // base shape.
    const int redraws = m_host.redraws;
    layer->SetVisible(false);  // already hidden: nothing
    EXPECT_EQ(Positions(), base);
    EXPECT_EQ(m_host.redraws, redraws);
    layer->SetVisible(true);
    EXPECT_EQ(Positions(), sculpted);
}

TEST_F(Layers, DuplicateDoublesTheEffectOnce)
{
    const std::vector<Vector> base = Positions();
    Layer3D *layer = m_pObject->CreateLayer(nullptr, nullptr);
    Sculpt(layer, {4, 9});
    // The first argument places the new layer and the second is the layer to copy. The copy brings
    // its records, visibility and lock, and its offsets go onto the mesh at once.
    Layer3D *copy = m_pObject->CreateLayer(layer, layer);
    EXPECT_TRUE(copy->IsVisible());
    EXPECT_EQ(copy->m_pLockedMesh, m_pObject.get());
    const LayerLevel *a = layer->GetLevel(m_pObject.get());
    const LayerLevel *b = copy->GetLevel(m_pObject.get());
    ASSERT_EQ(a->m_iVertexCount, b->m_iVertexCount);
    for (unsigned i = 0; i < a->m_iVertexCount; ++i) {
        EXPECT_EQ(a->m_aData[i].m_vOffset, b->m_aData[i].m_vOffset);
        EXPECT_EQ(a->m_aData[i].m_iGlobalVertexIndex, b->m_aData[i].m_iGlobalVertexIndex);
    }
    // Vertex 4 carries 5 from each of the two layers, and vertex 9 carries 10 from each. Applying
    // the copy twice would give 15 and 30.
    EXPECT_EQ(Position(*m_pObject, 4), base[4] + Vector(0, 0, 10));
    EXPECT_EQ(Position(*m_pObject, 9), base[9] + Vector(0, 0, 20));
    EXPECT_EQ(Position(*m_pObject, 0), base[0]);
}

TEST_F(Layers, ExtendMergesInterleavedRecordsInOrder)
{
    // Needed for the last check, where asking for a record past the end reports an assertion
    // failure on purpose.
    Recorder().ExpectAssertionFailures();
    Layer3D *layer = m_pObject->CreateLayer(nullptr, nullptr);
    LayerLevel *data = layer->GetLevel(m_pObject.get());
    for (unsigned v : {10u, 2u, 6u})
        data->FindVertex(v, true);
    // Records asked for as 10, 2, 6 are stored as 2, 6, 10; lookups and later merges rely on this
    // order.
    ASSERT_TRUE(data->Extend());
    EXPECT_TRUE(Recorder().LogContains("Layer extended, vertex count: 3\n"));
    for (unsigned v : {7u, 1u, 15u, 3u})
        EXPECT_LT(data->FindVertex(v, true), 0);
    // Queued records do not shift the merged ones: vertex 6 is still second in 2, 6, 10 although 1
    // and 3, which sort before it, are waiting.
    EXPECT_EQ(data->FindVertex(6, true), 1);  // found: no new record
    ASSERT_TRUE(data->Extend());
    std::vector<int> ids;
    for (unsigned i = 0; i < data->m_iVertexCount; ++i)
        ids.push_back(data->m_aData[i].m_iGlobalVertexIndex);
    // The queued 1, 3, 7, 15 interleave with 2, 6, 10, which covers an insertion before the first
    // record, between records and after the last.
    EXPECT_EQ(ids, (std::vector<int>{1, 2, 3, 6, 7, 10, 15}));
    EXPECT_EQ(m_host.objectInfoRefreshes, 2);
    // Seven records have indices 0 to 6, so 7 is the first one out of range.
    EXPECT_EQ(data->GetVertexData(7), nullptr);  // past the records: reported
}

TEST_F(Layers, LockingToALevel)
{
    auto object = fixtures::MakeGridObject(2, 2, 2);
    Layer3D *layer = object->CreateLayer(nullptr, nullptr);
    SubdivLevel *one = object->GetLevel(1);
    EXPECT_TRUE(layer->LockToLevel(one));
    EXPECT_EQ(m_host.layerListRefreshes, 1);
    // Locking again to the same level succeeds quietly; the message list checked below holds just
    // the refusal for the other level.
    EXPECT_TRUE(layer->LockToLevel(one));
    EXPECT_FALSE(layer->LockToLevel(object.get()));
    EXPECT_EQ(Recorder().statusMessages, QStringList{"This layer is currently locked to level 1"});
    EXPECT_EQ(Recorder().statusStates, std::vector<int>{2});
    EXPECT_EQ(layer->GetLevelIndex(), 1);

    // While level 0 is active the layer can be neither changed nor deleted.
    layer->SetVisible(false);
    EXPECT_TRUE(layer->IsVisible());
    layer->SetTransparency(0.5f, true, false);
    EXPECT_EQ(layer->GetStrength(), 1.0f);
    object->DeleteLayer(layer);
    EXPECT_EQ(object->GetFirstLayer(), layer);
    // The first message came from the refused lock above, so it is skipped. The three left belong
    // to the hide, the strength change and the deletion, in that order.
    EXPECT_EQ(Recorder().statusMessages.mid(1),
              (QStringList{"Locked layers can be adjusted on the active level only!",
                           "Locked layers can be adjusted on the active level only!",
                           "Layer can be deleted on the locked level only!"}));

    // Deletion has to take the offsets off the mesh, and that is allowed once the locked level is
    // the active one.
    object->m_pActiveLevel = one;
    object->DeleteLayer(layer);
    EXPECT_EQ(object->GetFirstLayer(), nullptr);
}

TEST_F(Layers, SubLayersFollowTheirParentsStrength)
{
    const std::vector<Vector> base = Positions();
    Layer3D *parent = m_pObject->CreateLayer(nullptr, nullptr);
    Sculpt(parent, {0});
    // A sub-layer, as a stored tree brings them.
    auto *child = new Layer3D(m_pObject.get(), nullptr);
    // The tree is linked by hand in both directions: the child's effective strength depends on its
    // parent, and counting or indexing the layers reaches the child through the parent.
    child->m_pParent = parent;
    parent->m_pFirstChild = child;
    Sculpt(child, {1});
    // Sub-layers are counted too, and a child comes right after its parent in index order.
    EXPECT_EQ(m_pObject->LayerCount(), 2);
    EXPECT_EQ(m_pObject->GetLayerByIndex(1), child);

    parent->SetTransparency(0.5f, true, false);
    EXPECT_EQ(Position(*m_pObject, 0), base[0] + Vector(0, 0, 0.5f));
    // The child's own strength stays 1, but its effective strength is 1 × 0.5. Its offset of 2 at
    // vertex 1 therefore shows as 1, although the change was made on the parent alone.
    EXPECT_EQ(Position(*m_pObject, 1), base[1] + Vector(0, 0, 1.0f));
    EXPECT_FLOAT_EQ(child->GetEffectiveStrength(), 0.5f);

    parent->SetTransparency(1.0f, true, false);
    EXPECT_EQ(Position(*m_pObject, 1), base[1] + Vector(0, 0, 2.0f));

    // Deleting the parent takes the child's offsets off too, and the active layer with it.
    m_pObject->SetActiveLayer(child);
    m_pObject->DeleteLayer(parent);
    EXPECT_EQ(Positions(), base);
    // The active layer was the child, not the layer being deleted. Both the pointer to it and the
    // cached pointer to its level data must be cleared, or they would point at a layer that is
    // gone.
    EXPECT_EQ(m_pObject->GetActiveLayer(), nullptr);
    EXPECT_EQ(m_pObject->m_pActiveLayerData, nullptr);
}

TEST_F(Layers, MergeBakeAndDestroy)
{
    Layer3D *target = m_pObject->CreateLayer(nullptr, nullptr);
    Sculpt(target, {2, 8});
    Layer3D *source = m_pObject->CreateLayer(target, nullptr);
    // Both layers hold vertex 8, while 2 and 12 belong to one layer each, so the merge has to add
    // offsets as well as copy records.
    Sculpt(source, {8, 12});
    const std::vector<Vector> sculpted = Positions();
    m_pObject->SetActiveLayer(source);

    m_pObject->MergeLayer(source, target);
    EXPECT_EQ(m_pObject->LayerCount(), 1);
    EXPECT_EQ(m_pObject->GetActiveLayer(), nullptr);
    const LayerLevel *data = target->GetLevel(m_pObject.get());
    ASSERT_EQ(data->m_iVertexCount, 3u);
    EXPECT_EQ(data->m_aData[1].m_iGlobalVertexIndex, 8);
    // Each layer had offset 9 at vertex 8, which sums to 18. The mesh already showed that sum, so
    // merging must not move it.
    EXPECT_EQ(data->m_aData[1].m_vOffset, Vector(0, 0, 18));
    EXPECT_EQ(Positions(), sculpted);

    // Baking keeps the shape and makes every weight and strength 1.
    target->SetTransparency(0.5f, true, false);
    LayerLevel *weighted = target->GetLevel(m_pObject.get());
    const std::vector<Vector> half = Positions();
    target->BakeStrength();
    EXPECT_EQ(target->GetStrength(), 1.0f);
    EXPECT_EQ(weighted->m_fStrength, 1.0f);
    // The strength of 0.5 is multiplied into the record, 18 × 0.5 = 9, and then reset to 1. The
    // product is unchanged, so the positions stay equal.
    EXPECT_EQ(weighted->m_aData[1].m_vOffset, Vector(0, 0, 9));
    EXPECT_EQ(Positions(), half);

    // Destroying leaves the mesh alone.
    m_pObject->DestroyLayer(target);
    EXPECT_EQ(m_pObject->GetFirstLayer(), nullptr);
    EXPECT_EQ(Positions(), half);
}

TEST_F(Layers, WeightsMaskAndVertexMapping)
{
    Layer3D *layer = m_pObject->CreateLayer(nullptr, nullptr);
    LayerLevel *data = layer->GetLevel(m_pObject.get());
    // Sizes the record array directly instead of queueing and merging, so the ids written next
    // must already be in ascending order.
    ASSERT_TRUE(data->SetVertexCount(2));
    data->SetVertex(0, 3, 0.5f);
    data->SetVertex(1, 7, 0.0f);
    data->ApplyWeightsToMask();
    // 0.5 × 255 is 127.5, which is cut down to 127. Vertex 4 has no record and gets the full 255.
    EXPECT_EQ(m_pObject->m_pVertices[3].m_cMask, 127);
    EXPECT_EQ(m_pObject->m_pVertices[7].m_cMask, 0);
    EXPECT_EQ(m_pObject->m_pVertices[4].m_cMask, 255);
    // Weights a damaged file may hold are held to the byte's range.
    const float loaded[] = {-0.5f, 1.5f, std::numeric_limits<float>::quiet_NaN(), -std::numeric_limits<float>::infinity()};
    const uint8_t expected[] = {0, 255, 0, 0};
    for (size_t i = 0; i < std::size(loaded); ++i) {
        data->SetVertex(0, 3, loaded[i]);
        // A value that none of the cases expects, so a mask byte left unwritten would show up.
        m_pObject->m_pVertices[3].m_cMask = 99;
        data->ApplyWeightsToMask();
        EXPECT_EQ(m_pObject->m_pVertices[3].m_cMask, expected[i]) << loaded[i];
    }
    data->SetVertex(0, 3, 0.5f);

    General::Store<General::IntPair> table("test table");
    ASSERT_TRUE(data->MapVertices(table));
    ASSERT_EQ(table.GetItemCount(), m_pObject->m_iVertexCount);
    // The table has one pair per mesh vertex: the vertex, then the index of its record in the
    // layer, or -1 when it has none.
    EXPECT_EQ(table[3], (General::IntPair{3, 0}));
    EXPECT_EQ(table[7], (General::IntPair{7, 1}));
    EXPECT_EQ(table[8].second, -1);

    // With the layer weights shown, making the layer active writes them to the mask.
    m_pObject->m_pVertices[7].m_cMask = 200;
    m_host.layerWeights = true;
    m_pObject->SetActiveLayer(layer);
    // Vertex 7 has weight 0, so the 200 set above is overwritten. The changed mask also means the
    // draw buffers have to be rebuilt.
    EXPECT_EQ(m_pObject->m_pVertices[7].m_cMask, 0);
    EXPECT_TRUE(m_pObject->m_bRecreateBuffers);
    EXPECT_EQ(m_pObject->m_pActiveLayerData, data);
}

TEST_F(Layers, VertexLookupsAndGlobalWalksLeaveTheVertexMapInOneOrder)
{
    // Local vertex i is global vertex 2 × (n - 1 - i): the two orders are opposite.
    const unsigned n = m_pObject->m_iVertexCount;
    General::Map &map = m_pObject->m_aVertexMap;
    for (unsigned i = 0; i < n; ++i)
        map.Add({int(i), int(2 * (n - 1 - i))});
    Layer3D *layer = m_pObject->CreateLayer(nullptr, nullptr);
    LayerLevel *data = layer->GetLevel(m_pObject.get());
    ASSERT_TRUE(data->SetVertexCount(2));
    // Records hold global ids while FindVertex takes local ones. With n = 16, global 2 is local 14
    // because 2 × (15 - 14) = 2, and global 4 is local 13.
    data->SetVertex(0, 2, 0.5f);  // local n - 2
    data->SetVertex(1, 4, 0.5f);  // local n - 3
    // Repeated so that lookups also run after a walk: if the two wanted the map in different
    // orders, they would sort it back and forth in each round.
    for (int round = 0; round < 3; ++round) {
        EXPECT_EQ(data->FindVertex(n - 2, false), 0);
        EXPECT_EQ(data->FindVertex(n - 3, false), 1);
        EXPECT_EQ(data->FindVertex(0, false), -1);
        const int order = map.GetSortMode();
        General::Store<General::IntPair> table("test table");
        ASSERT_TRUE(data->MapVertices(table));
        EXPECT_EQ(map.GetSortMode(), order) << round;  // not sorted again for the walk
        ASSERT_EQ(table.GetItemCount(), n);
        // In global order: local n - 1, then n - 2 and n - 3, which the layer holds.
        EXPECT_EQ(table[0], (General::IntPair{int(n - 1), -1}));
        EXPECT_EQ(table[1], (General::IntPair{int(n - 2), 0}));
        EXPECT_EQ(table[2], (General::IntPair{int(n - 3), 1}));
    }
}

TEST_F(Layers, ApplyingReachesSwappedVertices)
{
    Layer3D *layer = m_pObject->CreateLayer(nullptr, nullptr);
    Sculpt(layer, {0, 1, 4, 5});
    // Face 0 (vertices 0, 1, 5, 4) goes to the swap files with the vertices only it uses.
    General::Store<unsigned int> faces("test faces");
    faces.Add(0);
    // Once the face is swapped out, vertex 0 is no longer in memory, and the layer has to reach it
    // in the file.
    ASSERT_TRUE(m_pObject->RemoveFaces(faces, false));
    const QString base = m_pObject->GetSwapFileName();
    const QString vertexFile = LevelSwapFiles::Path(base, LevelSwapFiles::kVertices);
    const QByteArray before = TempDir::Read(vertexFile);
    ASSERT_EQ(before.size(), 16);  // vertex 0 alone, a level-0 record
    Vertex swapped{};
    std::memcpy(&swapped, before.constData(), 16);
    // Vertex 0 lies at the origin of the grid and has been raised by its offset of 1.
    EXPECT_EQ(swapped.m_vPosition, Vector(0, 0, 1));
    const int32_t stamp = swapped.m_iStrokeID;

    // The vertex keeps its stroke stamp, which no carry down then takes for a stroke's.
    m_pObject->m_iPropagationStamp = 77;
    // The stamp is set to a new value just before hiding, so that stamping the record as changed
    // would alter the stroke id read back below.
    layer->SetVisible(false);
    const QByteArray hidden = TempDir::Read(vertexFile);
    std::memcpy(&swapped, hidden.constData(), 16);
    EXPECT_EQ(swapped.m_vPosition, Vector(0, 0, 0));
    EXPECT_EQ(swapped.m_iStrokeID, stamp);

    layer->SetVisible(true);
    // Compares whole records, so the round trip must restore the stroke id as well as the
    // position, byte for byte.
    EXPECT_EQ(TempDir::Read(vertexFile), before);
}

namespace {

// A layer with two levels of data, locked, with a sub-layer that is the object's active layer.
struct StoredTree {
    explicit StoredTree(Object &object)
    {
        layer = object.CreateLayer(nullptr, nullptr);
        layer->SetName(QStringLiteral("tree"));
        // The level the layer belongs to and the locked flag set on the next line are separate
        // values, and they are stored separately in the stream.
        layer->LockToLevel(object.GetLevel(1));
        layer->SetLocked(true);
        // Passing false matters here: level 0 is active while the layer belongs to level 1, and a
        // change that moves the mesh would be refused.
        layer->SetTransparency(0.75f, false, false);
        LayerLevel *data = layer->GetLevel(object.GetLevel(1));
        data->SetVertexCount(2);
        // This record has no offset but a weight below 1, and the next one has the full weight and
        // an offset. Neither counts as a record that does nothing, so both are written.
        data->SetVertex(0, 4, 0.5f);
        data->SetVertex(1, 9, 1.0f);
        data->m_aData[1].m_vOffset = Vector(1, 2, 3);
        auto *child = new Layer3D(&object, nullptr);
        child->SetName(QStringLiteral("child"));
        child->m_pParent = layer;
        layer->m_pFirstChild = child;
        object.SetActiveLayer(child);
    }
    Layer3D *layer;
};

}  // namespace

TEST_F(Layers, RecordRoundTripsAtEveryVersionGate)
{
    // The versions come mostly as neighbours on either side of a format change, such as 65 and 66,
    // 101 and 102, or 113 and 114, so a condition off by one fails in a named version.
    for (int version : {60, 65, 66, 89, 90, 101, 102, 109, 110, 112, 113, 114, 228}) {
        SCOPED_TRACE(version);
        auto object = fixtures::MakeGridObject(2, 2, 2);
        StoredTree stored(*object);
        {
            StreamAtVersion stream(m_dir.File("layer"), version);
            ASSERT_TRUE(stored.layer->Serialize(stream));
        }
        auto copy = fixtures::MakeGridObject(2, 2, 2);
        Layer3D *read = copy->CreateLayer(nullptr, nullptr);
        Stream stream(m_dir.File("layer"), false);
        ASSERT_TRUE(read->Serialize(stream));
        // No bytes may be left over, which shows that reader and writer agree on the fields
        // present at this version.
        EXPECT_EQ(stream.BytesLeft(), 0u);

        EXPECT_EQ(read->GetName(), "tree");
        EXPECT_EQ(read->GetStrength(), 0.75f);
        const LayerLevel *data = read->GetLevel(copy->GetLevel(1));
        ASSERT_EQ(data->m_iVertexCount, 2u);
        EXPECT_EQ(data->m_aData[1].m_vOffset, Vector(1, 2, 3));
        EXPECT_EQ(data->m_aData[0].m_fWeight, 0.5f);
        // Before version 66 a level's strength is not in the stream and falls back to 1, while the
        // layer's own 0.75 is still read.
        EXPECT_EQ(data->m_fStrength, version >= 66 ? 0.75f : 1.0f);
        // Before version 90 the lock is the lowest level with data, here level 1 as well.
        EXPECT_EQ(read->m_pLockedMesh, copy->GetLevel(1));
        EXPECT_EQ(read->IsLocked(), version >= 110);
        const bool tree = version >= 114;
        EXPECT_EQ(read->m_pFirstChild != nullptr, tree);
        if (tree) {
            EXPECT_EQ(read->m_pFirstChild->GetName(), "child");
            EXPECT_EQ(read->m_pFirstChild->m_pParent, read);
            // The active layer is restored to the child in the reading object, not to the layer
            // passed to Serialize.
            EXPECT_EQ(copy->GetActiveLayer(), read->m_pFirstChild);
        }
    }
}

namespace {

// The level-data record: count, strength from 66, then the records (with the store's own
// count from 102).
void LayerLevelBytes(Bytes &b, int v, float strength, std::initializer_list<LayerLevel::VertexData> records)
{
    b.I32(int32_t(records.size()));
    if (v >= 66)
        b.F32(strength);
    // From 102 the count appears twice. Two records of 20 bytes each take 4 + 4 + 4 + 40 = 52
    // bytes at version 228 and 48 at version 101.
    if (v >= 102)
        b.I32(int32_t(records.size()));
    for (const LayerLevel::VertexData &r : records)
        b.F32(r.m_vOffset.x).F32(r.m_vOffset.y).F32(r.m_vOffset.z).F32(r.m_fWeight).I32(r.m_iGlobalVertexIndex);
}

}  // namespace

TEST_F(Layers, RecordBytesFollowTheTable)
{
    for (int v : {228, 101}) {
        SCOPED_TRACE(v);
        auto object = fixtures::MakeGridObject(2, 2, 2);
        // The temporary StoredTree ends with this statement, but it has no destructor that frees
        // the layer, which goes on living in the object.
        Layer3D *stored = StoredTree(*object).layer;

        Bytes b;
        b.F32(0.75f).Str("tree").U8(1);
        // Level data, newest level first.
        LayerLevelBytes(b, v, 0.75f, {{Vector(0, 0, 0), 0.5f, 4}, {Vector(1, 2, 3), 1.0f, 9}});
        // Level 0 holds no records, yet its counts and strength are still written, so a reader
        // needs no marker to tell which levels are present.
        LayerLevelBytes(b, v, 0.75f, {});
        b.I32(1);  // the locked level: without a scene, its index
        if (v >= 110)
            b.U8(1);
        if (v >= 113)
            b.F32(0.75f);  // previous strength
        if (v >= 114) {
            b.I32(1).I32(0);  // one sub-layer, and it is the active layer
            b.F32(1.0f).Str("child").U8(1);
            LayerLevelBytes(b, v, 1.0f, {});
            LayerLevelBytes(b, v, 1.0f, {});
            // The child has no locked level (-1), is unlocked, has a previous strength of 1, no
            // sub-layers of its own, and none that is active (-1).
            b.I32(-1).U8(0).F32(1.0f).I32(0).I32(-1);
        }
        // Compared as hex text, so a mismatch prints both byte strings readably.
        EXPECT_EQ(WrittenAt(*stored, v, m_dir.File("layer")).toHex().toStdString(), b.Get().toHex().toStdString());

        auto copy = fixtures::MakeGridObject(2, 2, 2);
        Layer3D *read = copy->CreateLayer(nullptr, nullptr);
        auto stream = ReadingAt(v, b.Get(), m_dir.File("layer"));
        ASSERT_TRUE(read->Serialize(*stream));
        EXPECT_EQ(stream->BytesLeft(), 0u);
        EXPECT_EQ(read->GetName(), "tree");
        EXPECT_EQ(read->GetStrength(), 0.75f);
        EXPECT_EQ(read->m_pLockedMesh, copy->GetLevel(1));
        EXPECT_EQ(read->IsLocked(), v >= 110);
        const LayerLevel *data = read->GetLevel(copy->GetLevel(1));
        ASSERT_EQ(data->m_iVertexCount, 2u);
        EXPECT_EQ(data->m_aData[0].m_iGlobalVertexIndex, 4);
        EXPECT_EQ(data->m_aData[0].m_fWeight, 0.5f);
        EXPECT_EQ(data->m_aData[1].m_vOffset, Vector(1, 2, 3));
        EXPECT_EQ(data->m_fStrength, 0.75f);
        ASSERT_EQ(read->m_pFirstChild != nullptr, v >= 114);
        if (read->m_pFirstChild) {
            EXPECT_EQ(read->m_pFirstChild->GetName(), "child");
            EXPECT_EQ(copy->GetActiveLayer(), read->m_pFirstChild);
        }
    }
}

// An undone stroke leaves records of no offset and the full weight: they are written as no
// record, and a lock that holds only such records as none, so that the layer writes what it
// wrote before the stroke, at the current version and in the old form.
TEST_F(Layers, RecordsThatDoNothingAreNotWritten)
{
    for (int v : {Stream::kCurrentVersion, 101}) {
        SCOPED_TRACE(v);
        auto object = fixtures::MakeGridObject(3, 3);
        Layer3D *layer = object->CreateLayer(nullptr, nullptr);
        // Taken before the layer is locked or sculpted; the bytes at the end of the loop must come
        // back to exactly this.
        const QByteArray before = WrittenAt(*layer, v, m_dir.File("before"));
        SubdivLevel *level = object->m_pActiveLevel;
        ASSERT_TRUE(layer->LockToLevel(level));
        LayerLevel *data = layer->GetLevel(level);
        for (unsigned vertex : {1u, 4u, 7u})
            data->SetOffset(vertex, data->FindVertex(vertex, true), Vector(0, 0, float(vertex)));
        ASSERT_TRUE(data->Extend());
        for (unsigned vertex : {1u, 7u})
            data->SetOffset(vertex, data->FindVertex(vertex, false), Vector(0, 0, 0));
        // Clearing an offset keeps the record in memory. Only the writer leaves it out, which is
        // why the count is still 3 here and 1 after reading.
        ASSERT_EQ(data->m_iVertexCount, 3u);
        const int global = data->m_aData[unsigned(data->FindVertex(4, false))].m_iGlobalVertexIndex;

        // The one record that moves its vertex is written alone, with the lock.
        auto copy = fixtures::MakeGridObject(3, 3);
        Layer3D *read = copy->CreateLayer(nullptr, nullptr);
        auto stream = ReadingAt(v, WrittenAt(*layer, v, m_dir.File("one")), m_dir.File("read"));
        ASSERT_TRUE(read->Serialize(*stream));
        const LayerLevel *readData = read->GetLevel(copy->m_pActiveLevel);
        ASSERT_EQ(readData->m_iVertexCount, 1u);
        EXPECT_EQ(readData->m_aData[0].m_iGlobalVertexIndex, global);
        EXPECT_EQ(readData->m_aData[0].m_vOffset, Vector(0, 0, 4));
        EXPECT_EQ(read->m_pLockedMesh, copy->m_pActiveLevel);

        data->SetOffset(4, data->FindVertex(4, false), Vector(0, 0, 0));
        // Equal bytes mean that the lock is left out too, although the layer in memory is still
        // locked to the level.
        EXPECT_EQ(WrittenAt(*layer, v, m_dir.File("after")).toHex().toStdString(), before.toHex().toStdString());
    }
}

TEST_F(Layers, LockedLevelIsNamedByTheScene)
{
    m_host.scene = true;
    auto object = fixtures::MakeGridObject(2, 2, 2);
    // The grid of this test is put second, so that its object index is 1 and differs from the
    // default 0.
    m_host.objects = {m_pObject.get(), object.get()};
    StoredTree stored(*object);
    {
        Stream stream(m_dir.File("layer"), true);
        ASSERT_TRUE(stored.layer->Serialize(stream));
    }
    // The packed id: object 1, level 1.
    const QByteArray bytes = TempDir::Read(m_dir.File("layer"));
    Layer3D *read = object->CreateLayer(nullptr, nullptr);
    Stream stream(m_dir.File("layer"), false);
    ASSERT_TRUE(read->Serialize(stream));
    EXPECT_EQ(read->m_pLockedMesh, object->GetLevel(1));
    // Without a scene the locked level would be written as the plain index, 01 00 00 00, and this
    // pattern would not stand for it.
    EXPECT_NE(bytes.indexOf(QByteArray("\x01\x00\x01\x00", 4)), -1);
}

namespace {
void SetFirstRecordId(QByteArray &b, int id)
{
    const float half = 0.5f;
    const int four = 4;
    // Weight and id lie side by side in a record, so the eight bytes of 0.5 and 4 find the first
    // record without working out its offset, whatever the version. The replacement then skips the
    // weight and overwrites the id.
    const QByteArray key = QByteArray(reinterpret_cast<const char *>(&half), 4) + QByteArray(reinterpret_cast<const char *>(&four), 4);
    const qsizetype at = b.indexOf(key);
    ASSERT_GE(at, 0);
    b.replace(at + 4, 4, QByteArray(reinterpret_cast<const char *>(&id), 4));
}
// The stored tree written at `version`, spoilt, and a fresh grid with a new layer to read it into.
struct SpoiltRecord {
    SpoiltRecord(const TempDir &dir, int version, const std::function<void(QByteArray &)> &spoil)
    {
        auto object = fixtures::MakeGridObject(2, 2, 2);
        StoredTree stored(*object);
        {
            StreamAtVersion stream(dir.File("layer"), version);
            EXPECT_TRUE(stored.layer->Serialize(stream));
        }
        QByteArray bytes = TempDir::Read(dir.File("layer"));
        spoil(bytes);
        TempDir::Write(dir.File("layer"), bytes);
        // The copy member is declared below with an initializer, which runs before this
        // constructor body, so the grid already exists. The new layer belongs to it.
        read = copy->CreateLayer(nullptr, nullptr);
    }
    std::unique_ptr<Object> copy = fixtures::MakeGridObject(2, 2, 2);
    Layer3D *read = nullptr;
};
}  // namespace

// Records out of vertex order, or naming a vertex twice, as earlier builds wrote them, are put
// in order and folded into one record per vertex; the log says the file was mended.
TEST_F(Layers, RecordsOutOfOrderAreSortedAndRepeatsFolded)
{
    // The stored ids are 4 and 9. Changing the first to 9 gives a repeat that folds to one record;
    // changing it to 12 gives 12, 9, which has to be sorted to 9, 12.
    const struct {
        const char *name;
        int version;
        int firstId;
        std::vector<int> ids;
    } cases[] = {
        {"repeated vertex id", 228, 9, {9}},
        {"descending vertex ids", 228, 12, {9, 12}},
        {"descending vertex ids in the old form", 101, 12, {9, 12}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        SpoiltRecord spoilt(m_dir, c.version, [&](QByteArray &b) { SetFirstRecordId(b, c.firstId); });
        Stream stream(m_dir.File("layer"), false);
        // Empties the log after the writing step, so that a "mended" entry can come only from this
        // read.
        Recorder().Clear();
        ASSERT_TRUE(spoilt.read->Serialize(stream));
        EXPECT_TRUE(Recorder().LogContains(QStringLiteral("mended"))) << Recorder().log.toStdString();
        const LayerLevel *data = spoilt.read->GetLevel(spoilt.copy->GetLevel(1));
        ASSERT_NE(data, nullptr);
        std::vector<int> ids;
        for (unsigned r = 0; r < data->m_iVertexCount; ++r)
            ids.push_back(data->m_aData[r].m_iGlobalVertexIndex);
        EXPECT_EQ(ids, c.ids);
    }
}

TEST_F(Layers, CorruptRecordsAreRefused)
{
    const struct {
        const char *name;
        int version;
        std::function<void(QByteArray &)> spoil;
    } cases[] = {
        {"cut short", 228, [](QByteArray &b) { b.chop(5); }},
        {"more valid records than stored", 228,
         [](QByteArray &b) {
             const int count = 99;
             b.replace(4 + 4 + 4 + 4 + 1, 4, QByteArray(reinterpret_cast<const char *>(&count), 4));
         }},
        // The records hold ids 4 and 9; the first one's id follows its weight 0.5. Ids out of
        // order are mended (below), ids the level cannot hold are not.
        {"a vertex id past the level's", 228, [](QByteArray &b) { SetFirstRecordId(b, 1000); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        SpoiltRecord spoilt(m_dir, c.version, c.spoil);
        Stream stream(m_dir.File("layer"), false);
        EXPECT_FALSE(spoilt.read->Serialize(stream));
        EXPECT_TRUE(stream.HasError());
    }
}
