#include "mesh/object/Object.h"

#include "foundation/OperationBuffer.h"
#include "foundation/OutlineStream.h"
#include "foundation/Diagnostics.h"
#include "foundation/DistinctNames.h"
#include "foundation/ShellServices.h"
#include "foundation/Stream.h"
#include "mesh/object/Layer3D.h"
#include "mesh/object/LayerLevel.h"
#include "mesh/levels/AxisTableCheck.h"
#include "mesh/levels/LevelParents.h"
#include "mesh/levels/RepeatedVertexNumbers.h"
#include "mesh/object/LevelsInMemory.h"
#include "mesh/object/LowerLevels.h"
#include "mesh/surface/Material.h"
#include "mesh/object/MeshHost.h"
#include "mesh/object/ShownSelection.h"
#include "mesh/core/Placement.h"
#include "mesh/subdivision/LevelFaceBits.h"

#include <QCoreApplication>

#include <algorithm>
#include <optional>

constinit General::TypeInfo Object::s_typeInfo{&SubdivLevel::s_typeInfo, "Object", &Object::Create};

namespace {

QString Tr(const char *text) { return QCoreApplication::translate("Object", text); }

// Drops `level` and those above it, their layer data with them, and shows the faces below
// that they covered.
void LeaveOut(Object &object, SubdivLevel &level)
{
    SubdivLevel &below = *level.m_pPrev;
    for (SubdivLevel *l = &level; l; l = l->m_pNext) {
        l->DropLayerData();
        if (object.m_pActiveLevel == l)
            object.m_pActiveLevel = nullptr;
    }
    below.SetNextLevel(nullptr);
    ShowFacesCoveredAbove(below);
}

// The smallest stored layer: strength, empty name, visible flag.
constexpr uint64_t kMinimumLayerRecord = 9;

// Mirrored child position per corner offset c (row) and child position k (column).
constexpr unsigned kMirrorChild[4][4] = {{1, 0, 3, 2}, {3, 1, 2, 0}, {2, 3, 0, 1}, {0, 2, 1, 3}};

// The next layer of a depth-first walk that stays inside the subtree of `root`.
Layer3D *NextInSubtree(Layer3D *layer, const Layer3D *root)
{
    if (layer->m_pFirstChild)
        return layer->m_pFirstChild;
    for (; layer && layer != root; layer = layer->m_pParent)
        if (layer->m_pNext)
            return layer->m_pNext;
    return nullptr;
}

void CopyVector(General::Node *from, General::Node *to, const QString &name)
{
    auto find = [&](General::Node *node) -> General::AttributeInstance<General::Vector> * {
        for (int i = 0; General::Attribute *attribute = node->GetAttribute(i); ++i)
            if (attribute->GetName() == name)
                return dynamic_cast<General::AttributeInstance<General::Vector> *>(attribute);
        return nullptr;
    };
    auto *source = find(from);
    auto *target = find(to);
    if (source && target)
        target->SetValue(source->GetValue());
}

template <class T>
void CopyFaces(General::Store<T> &to, const General::Store<T> &from, unsigned count)
{
    count = std::min({count, to.GetItemCount(), from.GetItemCount()});
    std::copy(from.begin(), from.begin() + count, to.begin());
}

}  // namespace

Object::Object() : m_aMaterial(Tr("Material")), m_aTransformation(Tr("Transformation")) { Init(); }

Object::Object(const Mesh &source)
    : SubdivLevel(source.m_iFaceCount, source.m_iVertexCount, source.m_iTCCount, 0, source.m_eType == typeQuadric),
      m_aMaterial(Tr("Material")),
      m_aTransformation(Tr("Transformation"))
{
    Init();
    if (m_eType == typeQuadric)
        CopyFaces(m_pQuads, source.m_pQuads, m_iFaceCount);
    else
        CopyFaces(m_pTriangles, source.m_pTriangles, m_iFaceCount);
    CopyFaces(m_pVertices, source.m_pVertices, m_iVertexCount);
    CopyFaces(m_pTCs, source.m_pTCs, m_iTCCount);
    m_iOpenEdges = source.m_iOpenEdges;
    m_iPolygonCount = source.m_iPolygonCount;

    // The source's placement, when it is a level of an object that has one.
    if (!General::TypeInfo::IsKindOf(source.GetTypeInfo(), &SubdivLevel::s_typeInfo))
        return;
    const Object *owner = static_cast<const SubdivLevel &>(source).m_pObject;
    General::Node *from = owner ? owner->m_aTransformation.GetValue() : nullptr;
    General::Node *to = from ? GetTransformation() : nullptr;
    if (!to)
        return;
    for (const char *name : {"Translate", "Rotate", "Scale"})
        CopyVector(from, to, QString::fromLatin1(name));
}

Object::Object(unsigned faceCount, unsigned vertexCount, unsigned normalCount, unsigned tcCount, bool quads)
    : SubdivLevel(faceCount, vertexCount, tcCount, normalCount, quads),
      m_aMaterial(Tr("Material")),
      m_aTransformation(Tr("Transformation"))
{
    Init();
}

void Object::Init()
{
    m_pNextRemoved = nullptr;
    m_bVisible = true;
    m_bLocked = false;
    m_sName = QStringLiteral("mesh");
    m_aMaterial.SetValue(Surface::Materials().First(), true);
    m_pLayers = nullptr;
    m_pActiveLayer = nullptr;
    m_pSecondLayer = nullptr;
    m_iReserved = -1;
    m_bLevelsOnDisk = false;
    m_iLayerNumber = 0;
    m_pActiveLevel = this;
    m_pObject = this;
    m_aSymmetryValues[0] = 1.0f;
    m_aSymmetryValues[1] = 0.0f;
    m_aSymmetryValues[2] = 0.0f;
    SetActiveLayer(nullptr);
}

Object::~Object()
{
    if (General::Node *transformation = m_aTransformation.GetValue()) {
        m_aTransformation.SetValue(nullptr, true);
        delete transformation;
    }
    MeshHost::Get().ForgetObject(this);
    if (MeshHost::Get().GetActiveObject() == this)
        MeshHost::Get().SetActiveObject(nullptr);
    // The removed-object chain is freed from its head, one after the other.
    for (Object *removed = m_pNextRemoved; removed;) {
        Object *next = removed->m_pNextRemoved;
        removed->m_pNextRemoved = nullptr;
        delete removed;
        removed = next;
    }
    m_pNextRemoved = nullptr;
    // The finer levels drop their layer data while the layers still exist.
    SetNextLevel(nullptr);
    FreeLayers();
}

void Object::FreeLayers()
{
    m_pActiveLayer = nullptr;
    m_pSecondLayer = nullptr;
    for (SubdivLevel *level = this; level; level = level->m_pNext)
        level->m_pActiveLayerData = nullptr;
    delete m_pLayers;
    m_pLayers = nullptr;
}

void Object::AttributeChanged(General::Attribute *attribute, int event)
{
    if (attribute != &m_aMaterial ||
        (event != General::Attribute::kValueChanged && event != General::Attribute::kNodeChanged))
        return;
    for (int i = 0; SubdivLevel *level = GetLevel(i); ++i)
        level->BuildPartitions(true, GetMaterial());
    MeshHost::Get().Redraw();
}

QString Object::GetName() const
{
    const int count = LevelCount();
    return (count == 1 ? QStringLiteral("%1 (%2 level)") : QStringLiteral("%1 (%2 levels)")).arg(m_sName).arg(count);
}

QString Object::GetName(const General::TypeInfo *typeInfo) const
{
    return typeInfo == &s_typeInfo ? GetName() : SubdivLevel::GetName();
}

General::Node *Object::GetTransformation()
{
    if (General::Node *transformation = m_aTransformation.GetValue())
        return transformation;
    const General::TypeInfo *record = General::TypeInfo::Find(QStringLiteral("Transformation"));
    General::Node *transformation = record ? record->Create(1) : nullptr;
    if (!transformation)
        return nullptr;
    m_aTransformation.SetValue(transformation, true);
    if (auto *placement = dynamic_cast<Placement *>(transformation))
        placement->SetSubject(this);
    return transformation;
}

Placement *Object::GetPlacement() { return dynamic_cast<Placement *>(GetTransformation()); }

SubdivLevel *Object::GetLevel(int index) const
{
    if (index < 0)
        return nullptr;
    auto *level = const_cast<Object *>(this)->GetBaseLevel();
    for (; level && index > 0; --index)
        level = level->m_pNext;
    return level;
}

int Object::LevelCount() const
{
    int count = 0;
    for (const SubdivLevel *level = this; level; level = level->m_pNext)
        ++count;
    return count;
}

bool Object::HasSelectedFaces() const
{
    // Parked faces are no selection (dropping a parked-only count selects nothing anew).
    for (SubdivLevel *level = GetLevel(0); level; level = level->m_pNext)
        if (HasShownSelection(*level))
            return true;
    return false;
}

namespace {
// Walks the level's selected shown faces until `fn` says stop; whether it was told to stop.
template <class Fn>
bool ForShownSelected(const SubdivLevel &level, Fn &&fn)
{
    return level.WithFaces([&](const auto &faces) {
        for (unsigned f = 0; f < std::min(level.m_iFaceCount, faces.GetItemCount()); ++f)
            if (LevelBits::IsSelected(faces[f]) && LevelBits::IsVisible(faces[f]) && fn())
                return true;
        return false;
    });
}
}  // namespace

bool HasShownSelection(SubdivLevel &level)
{
    if (level.m_iSelectedFaces == 0)
        return false;
    const bool shown = ForShownSelected(level, [] { return true; });
    if (!shown)
        level.m_iSelectedFaces = 0;
    return shown;
}

unsigned CountShownSelection(const SubdivLevel &level)
{
    unsigned count = 0;
    if (level.m_iSelectedFaces != 0)
        ForShownSelected(level, [&count] {
            ++count;
            return false;
        });
    return count;
}

AABB Object::GetWorldAABB(bool recalculate)
{
    // The base's faces on the hard drive count where they were parked, as they would in memory.
    AABB own = GetAABB(recalculate);
    own.Extend(m_cParked.Box());
    AABB world;
    // The corners of an empty box would make a box of nothing.
    if (own.IsEmpty())
        return world;
    Placement *placement = GetPlacement();
    for (int corner = 0; corner < 8; ++corner) {
        const General::Vector p = own.GetCorner(corner);
        world.Extend(placement ? placement->GetFullMatrix().Transform(p, 1.0f) : p);
    }
    return world;
}

void Object::PropagateToLowerLevels() { CarrySculptDown(*this); }

unsigned Object::GetSymmetricFace(int levelIndex, unsigned face, unsigned &corner, bool &side) const
{
    constexpr unsigned kNone = 0xFFFFFFFF;
    const SubdivLevel *reference = GetLevel(0);
    unsigned n = m_eType == typeQuadric ? 4 : 3;
    int steps = levelIndex;
    if (steps > 0 && (m_eType == typeTriangular || !reference->m_aObjectSymmetry.HasItems())) {
        // The table of level 1 serves; a query never makes the level.
        reference = GetLevel(1);
        if (!reference)
            return kNone;
        n = 4;
        --steps;
    }
    uint64_t span = 1;  // faces of the queried level below one face of the reference level
    for (int i = 0; i < steps; ++i)
        span *= i == steps - 1 ? n : 4;
    const uint64_t ancestor = face / span;
    if (!TV_CHECK(ancestor < reference->m_iTotalFaceCount) ||
        !TV_CHECK(ancestor < reference->m_aObjectSymmetry.GetItemCount()))
        return kNone;
    const unsigned m = reference->m_aObjectSymmetry[unsigned(ancestor)];
    if (m == kNone)
        return kNone;
    const unsigned mirrorAncestor = (m & 0x7FFFFFFF) / n;
    const unsigned c = (m & 0x7FFFFFFF) % n;
    corner = c;

    unsigned position = 0, product = 1, rest = face;
    for (int i = 0; i < steps; ++i) {
        const unsigned d = i == steps - 1 ? n : 4;
        const unsigned k = rest % d;
        rest /= d;
        position += kMirrorChild[c & 3][k & 3] * product;
        product *= d;
    }
    if (const SubdivLevel *level = GetLevel(levelIndex); level && steps > 0)
        TV_ASSERT(level->m_iTotalFaceCount / product == reference->m_iTotalFaceCount);
    side = m >= 0x80000000;
    return mirrorAncestor * product + position;
}

void Object::MatchPolygonEdge(unsigned face, unsigned slot, unsigned &mirrorFace, unsigned &mirrorSlot)
{
    if (m_eType != typeTriangular)
        return;
    // Work lists kept for the whole run.
    static Polygon s_original, s_mirror;
    unsigned first = 0, mirrorFirst = 0;
    const int a = GetPolygonEdge(face, slot, s_original, first);
    if (a < 0)
        return;
    const int b = GetPolygonEdge(mirrorFace, mirrorSlot, s_mirror, mirrorFirst);
    if (b < 0 || s_original.m_iCount != s_mirror.m_iCount)
        return;
    const int count = int(s_mirror.m_iCount);
    RotatePolygon(s_mirror, unsigned((((2 * count - b - a - 1) % count) + count) % count));
    FillPolygon(s_mirror, mirrorFirst);
    // The mirror edge now sits at position count - 1 - a of the rebuilt fan: the first
    // triangle holds edge 0 (slot 2), the last one edge count - 1 (slot 1), triangle p - 1
    // edge p (slot 0).
    const int p = count - 1 - a;
    if (p == 0) {
        mirrorFace = mirrorFirst;
        mirrorSlot = 2;
    } else if (p == count - 1) {
        mirrorFace = mirrorFirst + unsigned(count) - 3;
        mirrorSlot = 1;
    } else {
        mirrorFace = mirrorFirst + unsigned(p) - 1;
        mirrorSlot = 0;
    }
}

// --- layers -------------------------------------------------------------------------

Layer3D *Object::CreateLayer(Layer3D *after, Layer3D *source)
{
    auto *layer = new Layer3D(this, source);
    if (!m_pLayers) {
        m_pLayers = layer;
    } else if (after) {
        layer->m_pParent = after->m_pParent;
        layer->m_pPrev = after;
        layer->m_pNext = after->m_pNext;
        if (after->m_pNext)
            after->m_pNext->m_pPrev = layer;
        after->m_pNext = layer;
    } else {
        layer->m_pNext = m_pLayers;
        m_pLayers->m_pPrev = layer;
        m_pLayers = layer;
    }
    // The number starts again at 0 when a scene is read: the names the layers bear are passed over.
    QString name;
    do
        name = Tr("Layer %1").arg(m_iLayerNumber++);
    while (FreeLayerName(name) != name);
    layer->SetName(name);
    return layer;
}

QString Object::FreeLayerName(const QString &wanted, const Layer3D *own) const
{
    return General::FreeName(wanted, General::FreeNameShape::kBracketed, [this, own](const QString &name) {
        for (const Layer3D *layer = m_pLayers; layer; layer = layer->GetNextInTree())
            if (layer != own && General::ReadName(layer->GetName()) == name)
                return true;
        return false;
    });
}

void Object::DeleteLayer(Layer3D *layer)
{
    if (!layer)
        return;
    // Its sub-layers go with it, so each of them must be free to leave the mesh too.
    for (Layer3D *d = layer; d; d = NextInSubtree(d, layer)) {
        if (d->m_pLockedMesh && d->m_pLockedMesh != m_pActiveLevel) {
            General::Shell().SetStatusMessage(Tr("Layer can be deleted on the locked level only!"), 2);
            return;
        }
    }
    for (Layer3D *d = layer; d; d = NextInSubtree(d, layer))
        d->SetVisible(false);
    UnlinkLayer(layer);
    ForgetLayer(layer);
    delete layer;
}

void Object::MergeLayer(Layer3D *source, Layer3D *target)
{
    if (!source || !target || source == target || Layer3D::IsInSubtree(target, source))
        return;
    // The source's offsets stay where they were: at their effective strength. A source
    // whose records could not all be taken over is kept.
    if (!target->Merge(source, source->GetEffectiveStrength())) {
        Log("Layer %s could not be merged into %s: not enough memory\n", source->GetName().toLocal8Bit().constData(),
            target->GetName().toLocal8Bit().constData());
        return;
    }
    UnlinkLayer(source);
    ForgetLayer(source);
    delete source;
}

void Object::DestroyLayer(Layer3D *layer)
{
    if (!layer)
        return;
    UnlinkLayer(layer);
    ForgetLayer(layer);
    delete layer;
}

void Object::UnlinkLayer(Layer3D *layer)
{
    if (!layer)
        return;
    TV_ASSERT(!layer->m_pPrev || layer->m_pPrev->m_pNext == layer);
    TV_ASSERT(!layer->m_pNext || layer->m_pNext->m_pPrev == layer);
    if (layer->m_pPrev)
        layer->m_pPrev->m_pNext = layer->m_pNext;
    if (layer->m_pNext)
        layer->m_pNext->m_pPrev = layer->m_pPrev;
    if (m_pLayers == layer)
        m_pLayers = layer->m_pNext;
    if (layer->m_pParent && layer->m_pParent->m_pFirstChild == layer)
        layer->m_pParent->m_pFirstChild = layer->m_pNext;
    layer->m_pNext = layer->m_pPrev = layer->m_pParent = nullptr;
}

void Object::ForgetLayer(const Layer3D *layer)
{
    if (Layer3D::IsInSubtree(m_pActiveLayer, layer))
        SetActiveLayer(nullptr);
    if (Layer3D::IsInSubtree(m_pSecondLayer, layer))
        m_pSecondLayer = nullptr;
}

void Object::SetActiveLayer(Layer3D *layer)
{
    m_pActiveLayer = layer;
    const bool showWeights = MeshHost::Get().ShowLayerWeights();
    for (SubdivLevel *level = this; level; level = level->m_pNext) {
        level->m_pActiveLayerData = layer ? layer->GetLevel(level) : nullptr;
        if (!showWeights)
            continue;
        level->m_bRecreateBuffers = true;
        if (level->m_pActiveLayerData)
            level->m_pActiveLayerData->ApplyWeightsToMask();
    }
}

int Object::LayerCount() const
{
    int count = 0;
    for (const Layer3D *layer = m_pLayers; layer; layer = layer->GetNextInTree())
        ++count;
    return count;
}

Layer3D *Object::GetLayerByIndex(int index) const
{
    if (index < 0)
        return nullptr;
    Layer3D *layer = m_pLayers;
    for (; layer && index > 0; --index)
        layer = layer->GetNextInTree();
    return layer;
}

int Object::GetLayerIndex(const Layer3D *layer) const
{
    int index = 0;
    for (const Layer3D *l = m_pLayers; l; l = l->GetNextInTree(), ++index)
        if (l == layer)
            return index;
    return -1;
}

// --- the object record --------------------------------------------------------------

void Object::ApplyLegacyObjectState(const LegacyObjectState &state)
{
    if (state.bHasVisible)
        m_bVisible = state.bVisible;
    if (state.bHasLocked)
        m_bLocked = state.bLocked;
    if (!state.sName.isEmpty())
        m_sName = state.sName;
    SelectMaterial(state.iMaterial);
}

void Object::SelectMaterial(int identifier)
{
    // Every material with the identifier is set in turn: the last one stays.
    Surface::MaterialList &materials = Surface::Materials();
    for (int i = 0; i < materials.Count(); ++i)
        if (materials.At(i)->GetIndex() == identifier)
            m_aMaterial.SetValue(materials.At(i), true);
}

bool Object::ParkedFilesLost(QString &reason) const
{
    for (const SubdivLevel *level = this; level; level = level->m_pNext)
        if (!level->m_cParked.FilesIntact(*level, reason))
            return true;
    return false;
}

bool Object::Serialize(Stream &stream)
{
    const int v = stream.GetVersion();
    const bool storing = stream.IsStoring();
    // The base level names its swap files and totals before it is written, as it does once
    // read back: the first record of an object holds what every later one does.
    if (storing)
        GetSwapFileName();
    // Levels on the hard drive hold only the faces they show: the record takes them whole,
    // and the levels go back to the drive once it is written.
    std::optional<LevelsInMemory> whole;
    if (storing && LevelsParked() && !OutlineStream::Leaves(stream, OutlineStream::LeftOut::kLevelData)) {
        whole.emplace(this);
        if (!whole->CheckWhole()) {
            // The save tells it in its box: the file as it was stays.
            stream.SetError(whole->Failure());
            return false;
        }
    }
    // The symmetry target layer, by its place in the layer tree: read before the layers, it is
    // found once they are made.
    int second = -1;
    if (v >= 30) {
        unsigned char reserved = 0;
        QString name = m_sName;
        int material = GetMaterial() ? GetMaterial()->GetIndex() : -1;
        stream.Serialize(reserved).Serialize(m_bLocked).Serialize(m_bVisible);
        stream.Serialize(name).Serialize(material);
        if (stream.HasError())
            return false;
        if (!storing) {
            m_sName = name;
            SelectMaterial(material);
        }
        // The outline leaves the level data to the undo history, which accounts for its changes.
        if (!OutlineStream::Leaves(stream, OutlineStream::LeftOut::kLevelData) && !SubdivLevel::Serialize(stream))
            return false;
        if (v >= 39) {
            int active = GetLevelIndex(m_pActiveLevel);
            stream.Serialize(active);
            if (!storing)
                m_pActiveLevel = GetLevel(active);
        }
        if (v >= 77) {
            second = GetLayerIndex(m_pSecondLayer);
            stream.Serialize(second);
        }
    } else {
        if (!Mesh::Serialize(stream))
            return false;
        if (!storing) {
            m_iTotalVertexCount = m_iVertexCount;
            m_iTotalFaceCount = m_iFaceCount;
            m_bAdjacencyValid = false;
            if (!CalculateAdjacency()) {
                stream.SetError();
                return false;
            }
        }
    }
    if (stream.HasError())
        return false;
    // The first level whose faces name parents the level below does not have: it goes, with
    // those above it, once the layers have read their data for every level.
    SubdivLevel *orphaned = nullptr;
    QString orphans;
    if (!storing) {
        GetSwapFileName();
        // The undo history reads back what this session wrote: only a file is checked.
        const bool file = !dynamic_cast<OperationBuffer *>(&stream) &&
                          !OutlineStream::Leaves(stream, OutlineStream::LeftOut::kLevelData);
        for (SubdivLevel *level = m_pNext; file && level && !orphaned; level = level->m_pNext)
            if (orphans = UnknownParents(*level); !orphans.isEmpty())
                orphaned = level;
        for (SubdivLevel *level = m_pNext; file && level && level != orphaned; level = level->m_pNext)
            if (const unsigned was = CountWholeLevelAsHeld(*level)) {
                Log("Level %d of %s counted %u faces and holds %u: it counts those it holds now\n",
                    level->GetLevelIndex(), m_sName.toLocal8Bit().constData(), was, level->m_iFaceCount);
                stream.AddNote(Tr("Level %1 of %2 counted %3 faces, of which a delete had taken %4; it counts %5 now.")
                                   .arg(level->GetLevelIndex())
                                   .arg(m_sName)
                                   .arg(was)
                                   .arg(was - level->m_iFaceCount)
                                   .arg(level->m_iFaceCount));
            }
        for (SubdivLevel *level = this; file && level && level->m_pNext && level->m_pNext != orphaned;
             level = level->m_pNext)
            if (const unsigned shown = ShowUncoveredFaces(*level)) {
                Log("Level %d of %s hid %u faces that no finer face covers: they are shown\n", level->GetLevelIndex(),
                    m_sName.toLocal8Bit().constData(), shown);
                stream.AddNote(Tr("Level %1 of %2 hid %3 faces that no finer face covers; they are shown now.")
                                   .arg(level->GetLevelIndex())
                                   .arg(m_sName)
                                   .arg(shown));
            }
        for (SubdivLevel *level = this; level && level != orphaned; level = level->m_pNext)
            if (const unsigned moved = MendRepeatedVertexNumbers(*level)) {
                Log("Level %d of %s named %u vertices by the number of another: each has a number of its own now\n",
                    level->GetLevelIndex(), m_sName.toLocal8Bit().constData(), moved);
                stream.AddNote(Tr("Level %1 of %2 named %3 vertices by the number of another; each has its own now.")
                                   .arg(level->GetLevelIndex())
                                   .arg(m_sName)
                                   .arg(moved));
            }
    }

    if (v >= 55) {
        int count = 0;
        int active = -1;
        for (Layer3D *layer = m_pLayers; layer; layer = layer->m_pNext, ++count)
            if (layer == m_pActiveLayer)
                active = count;
        stream.Serialize(count).Serialize(active);
        if (stream.HasError())
            return false;
        if (!storing) {
            if (count < 0 || !stream.Expect(uint64_t(count) * kMinimumLayerRecord)) {
                Log("Object %s holds %d layers that the file cannot hold\n", m_sName.toLocal8Bit().constData(),
                    count);
                stream.SetError();
                return false;
            }
            for (int i = 0; i < count; ++i)
                CreateLayer(nullptr, nullptr);
            if (active >= 0)
                SetActiveLayer(GetTopLevelLayer(active));
        }
        Layer3D *layer = m_pLayers;
        for (int i = 0; i < count && layer; ++i, layer = layer->m_pNext)
            if (!layer->Serialize(stream))
                return false;
        // A file may hold two layers of one name: the later one takes a free name, told.
        for (Layer3D *later = storing ? nullptr : m_pLayers; later; later = later->GetNextInTree()) {
            const QString name = General::ReadName(later->GetName());
            later->SetName(name);
            bool taken = false;
            for (const Layer3D *earlier = m_pLayers; earlier != later && !taken; earlier = earlier->GetNextInTree())
                taken = earlier->GetName() == name;
            if (taken) {
                later->SetName(FreeLayerName(name, later));
                stream.AddNote(Tr("The layer %1 of %2 is now %3: another layer is named %1.")
                                   .arg(name, m_sName, later->GetName()));
            }
        }
        // Chosen again now that its weights are read: a shown mask is copied from them.
        if (!storing && m_pActiveLayer)
            SetActiveLayer(m_pActiveLayer);
        if (!storing)
            m_pSecondLayer = GetLayerByIndex(second);
    }
    if (v >= 78 && !stream.SerializeArray(m_aObjectSymmetry))
        return false;
    if (v >= 80)
        stream.Transfer(m_aSymmetryValues, sizeof(m_aSymmetryValues));
    // A table whose pairs do not point both ways would mirror onto faces that are no mirrors,
    // and one whose length does not fit its level pairs none: the scene opens without it, as if
    // no axis had been set. Without the level data (the undo history's outline) the face
    // counts are not the file's.
    const bool counted = !OutlineStream::Leaves(stream, OutlineStream::LeftOut::kLevelData);
    for (SubdivLevel *level = this; !storing && level; level = level->m_pNext) {
        const General::Store<unsigned int> &table = level->m_aObjectSymmetry;
        const bool damaged =
            level->m_bAxisDropped ||
            (table.HasItems() && ((counted && table.GetItemCount() != level->m_iTotalFaceCount) ||
                                  !AxisTablePairs(table, level->Corners())));
        level->m_bAxisDropped = false;
        if (damaged) {
            level->m_aObjectSymmetry.Clear();
            level->m_aSymmetry.Clear();
            const QString note = Tr("The mirror axis of level %1 of %2 was damaged in the file and is dropped: Ctrl+V "
                                    "sets it again.")
                                     .arg(level->GetLevelIndex())
                                     .arg(m_sName);
            Log("%s\n", note.toUtf8().constData());
            stream.AddNote(note);
        }
    }
    bool onDisk = m_bLevelsOnDisk;
    if (v >= 124)
        stream.Serialize(onDisk);
    if (stream.HasError())
        return false;
    if (v >= 207) {
        auto *placement = dynamic_cast<Placement *>(GetTransformation());
        if (!placement) {
            Log("Object %s: no transformation to hold its placement\n", m_sName.toLocal8Bit().constData());
            stream.SetError();
            return false;
        }
        if (!placement->Serialize(stream))
            return false;
    }
    if (v >= 208 && v <= 216) {
        unsigned char obsolete = 0;
        stream.Serialize(obsolete);
    }
    if (!storing && orphaned) {
        const QString note = Tr("Level %1 of %2 was left out%3: %4.")
                                 .arg(orphaned->GetLevelIndex())
                                 .arg(m_sName)
                                 .arg(orphaned->m_pNext ? Tr(" with the levels above it") : QString())
                                 .arg(orphans);
        Log("%s\n", note.toUtf8().constData());
        stream.AddNote(note);
        LeaveOut(*this, *orphaned);
        // A shown mask is copied again from the levels that stay.
        if (m_pActiveLayer)
            SetActiveLayer(m_pActiveLayer);
    }
    if (!storing) {
        // The highest level with visible faces is the one shown, whatever was stored.
        for (SubdivLevel *level = this; level; level = level->m_pNext)
            if (level->m_iHiddenFaces < level->m_iFaceCount)
                m_pActiveLevel = level;
        if (!m_pActiveLevel)
            m_pActiveLevel = this;
        // Saved whole from the drive, the levels read back go to it again, where the person had them.
        if (onDisk && !stream.HasError()) {
            m_bLevelsOnDisk = false;
            if (QString why; !MoveLevelsToDisk(&why))
                General::Shell().SetStatusMessage(
                    QCoreApplication::translate("Object", "The levels of %1 stay in memory: %2.").arg(m_sName, why), 2);
        }
    }
    return !stream.HasError();
}

Layer3D *Object::GetTopLevelLayer(int index) const
{
    Layer3D *layer = m_pLayers;
    for (; layer && index > 0; --index)
        layer = layer->m_pNext;
    return index == 0 ? layer : nullptr;
}
