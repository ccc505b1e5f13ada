#include "interaction/commands/TopologicalSymmetry.h"

#include "foundation/ShellServices.h"
#include "interaction/Interface.h"
#include "interaction/commands/CommandSupport.h"
#include "mesh/core/MeshRecords.h"
#include "mesh/object/Object.h"
#include "scene/Scene.h"

namespace {

bool Continues(const SubdivLevel &level, unsigned face)
{
    return (level.m_pTriangles[face].m_iIndices[2] & MeshFlags::kBit31) != 0;
}

// The first triangle of the face's polygon.
unsigned PolygonStart(const SubdivLevel &level, unsigned face)
{
    while (face > 0 && Continues(level, face))
        --face;
    return face;
}

unsigned SelectedCount(const SubdivLevel &level)
{
    if (level.m_eType != Mesh::typeTriangular || level.m_iPolygonCount == level.m_iFaceCount)
        return level.m_iSelectedFaces;
    unsigned polygons = 0;
    for (unsigned f = 0; f < level.m_iFaceCount; ++f)
        if (level.IsFaceShownSelected(f) && !Continues(level, f))
            ++polygons;
    return polygons;
}

// Two selected triangles of different polygons that share an edge; `unpaired` gets the faces
// of the pieces of the mesh apart from the picked one.
bool InitFromTriangles(SubdivLevel &level, unsigned &unpaired)
{
    for (unsigned i = 0; i < level.m_iFaceCount; ++i) {
        if (!level.IsFaceShownSelected(i))
            continue;
        const unsigned a = PolygonStart(level, i);
        for (unsigned edge = 0; edge < 3; ++edge) {
            const int32_t word = level.m_pTriangles[i].m_iAdjacent[edge];
            if (word < 0)
                continue;
            const unsigned j = unsigned(word) / 3;
            if (j >= level.m_iFaceCount || !level.IsFaceShownSelected(j) || PolygonStart(level, j) == a)
                continue;
            if (level.InitSymmetry(i, j, &unpaired))
                return true;
        }
    }
    return false;
}

// Tries the first selected face with each later one; the number of symmetry maps made,
// stopping at the first with `firstOnly`.
int PairWithFirstSelected(SubdivLevel &level, bool firstOnly, unsigned *unpaired = nullptr)
{
    int made = 0;
    unsigned first = level.m_iFaceCount;
    for (unsigned f = 0; f < level.m_iFaceCount; ++f) {
        if (!level.IsFaceShownSelected(f))
            continue;
        if (first == level.m_iFaceCount) {
            first = f;
        } else if (level.InitSymmetry(first, f, unpaired)) {
            ++made;
            if (firstOnly)
                break;
        }
    }
    return made;
}

bool InitFromQuads(SubdivLevel &level, unsigned &unpaired) { return PairWithFirstSelected(level, true, &unpaired) > 0; }

// The axis pairs the faces it can reach from the picked ones: on a mesh in pieces, the
// others keep no mirror, which strokes over them then say.
void SaySet(const SubdivLevel &level, unsigned unpaired, const char *more)
{
    const QString tail = more ? QLatin1Char(' ') + Commands::Tr(more) : QString();
    if (!unpaired) {
        General::Shell().SetStatusMessage(Commands::Tr("Symmetry initialized.") + tail, 0);
        return;
    }
    General::Shell().SetStatusMessage(
        Commands::Tr("Symmetry initialized on the picked piece of %1; its other pieces have no mirror.")
                .arg(level.GetObjectName()) +
            tail,
        1);
}

}  // namespace

bool SetTopologicalSymmetry(Scene &scene)
{
    const SubdivLevel *tried = nullptr;
    for (int i = 0; i < scene.GetObjectCount(); ++i) {
        Object *object = scene.GetObject(i);
        SubdivLevel *level = object->m_pActiveLevel ? object->m_pActiveLevel : object;
        if (SelectedCount(*level) != 2)
            continue;
        if (level != object && level != object->GetNextLevel(false)) {
            Commands::Status("This tool can be used only on full level 0 or 1 objects.", 2);
            return false;
        }
        unsigned unpaired = 0;
        // A walk that met faces whose halves differ selects them, for the person to see where.
        tried = level;
        if (level->m_eType == Mesh::typeTriangular) {
            if (InitFromTriangles(*level, unpaired)) {
                SaySet(*level, unpaired,
                       "Since this is not a full quad mesh you have to repeat this on the second subdivision level "
                       "(level 1).");
                return true;
            }
        } else if (InitFromQuads(*level, unpaired)) {
            SaySet(*level, unpaired, nullptr);
            return true;
        }
    }
    const QString refusal = Commands::Tr("Symmetry not found. Select two adjacent faces which are on opposite sides of "
                                         "the topological axis and try again.");
    General::Shell().SetStatusMessage(
        tried && SelectedCount(*tried) != 2
            ? refusal + Commands::Tr(" The faces where its halves differ are now selected too.")
            : refusal,
        2);
    Interface::Redraw();
    return false;
}

int CountTopologicalAxes(Scene &scene)
{
    int count = 0;
    for (int i = 0; i < scene.GetObjectCount(); ++i) {
        Object *object = scene.GetObject(i);
        if (object->m_iSelectedFaces == 2)
            count += PairWithFirstSelected(*object, false);
    }
    return count;
}
