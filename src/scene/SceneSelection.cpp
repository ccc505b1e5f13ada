/*
 * Turns selection and visibility requests into FaceEdit batches over the objects' levels and hands
 * each batch over in one call. Selection sets hang on a linked list that the scene owns, with the
 * newest at the head, and record faces per level in global numbers. Selecting a set maps those
 * numbers to local indices and follows them through parents and children to the other levels.
 * Whenever faces are renumbered or a mesh goes away, the sets have to be updated as well, or their
 * entries would name the wrong faces.
 */
#include "foundation/DistinctNames.h"
#include "foundation/ShellServices.h"
#include "foundation/math/Matrix.h"
#include "mesh/core/MeshRecords.h"
#include "mesh/core/Placement.h"
#include "mesh/object/MeshHost.h"
#include "mesh/object/Object.h"
#include "mesh/object/ShownSelection.h"
#include "mesh/subdivision/ChildNumbers.h"
#include "scene/Scene.h"
#include "scene/SceneServices.h"
#include "scene/SelectionSet.h"
#include "scene/camera/Camera.h"

#include <QCoreApplication>

#include <algorithm>
#include <new>

namespace {

constexpr unsigned kNoFace = 0xFFFFFFFFu;

// Adds the faces whose numbers are listed to the target, selected, where they exist and show.
void AddVisible(SubdivLevel &level, General::Store<unsigned int> &numbers, FaceEdit::Target &target)
{
    // The list is rewritten in place, so a caller that still needs the global numbers must pass a
    // copy.
    level.MapFaceListToLocal(numbers);  // global numbers of a partial level to indices
    for (unsigned index : numbers)
        if (index != kNoFace && index < level.m_iFaceCount && level.IsFaceVisible(index))
            target.faces.emplace_back(index, true);
}

// The view position (0 to 1 from the top left) and depth of a world point, in the picture
// the view shows: with an off-screen buffer larger than the view the frame's projection
// places the picture in the buffer's lower-left part, and the ratios take it back out.
General::Vector ToView(const Camera &camera, const General::Vector &world)
{
    // Screen coordinates run from -1 to 1 with y upwards. A point at x -1, y 1 becomes 0, 0, the
    // top left; y -1 becomes 1, the bottom. Depth goes from the same range to 0 to 1.
    const General::Vector screen = camera.WorldToScreen(world, false);
    return General::Vector(screen.x * 0.5f + 0.5f, 0.5f - screen.y * 0.5f, screen.z * 0.5f + 0.5f);
}

General::Vector FaceCenter(const Mesh &mesh, unsigned face)
{
    // The mean of the corners in the mesh's own coordinates; a caller that needs a world point
    // applies the placement itself. A face without four corners is taken as a triangle.
    General::Vector sum = mesh.CornerPosition(face, 0);
    for (unsigned c = 1; c < mesh.Corners(); ++c)
        sum = sum + mesh.CornerPosition(face, c);
    return mesh.Corners() == 4 ? sum * 0.25f : sum * 0.3333333432674408f;
}

// Both marker bits of a face that hiding everything set aside to be shown again.
bool HasShowMarks(const SubdivLevel &level, unsigned face)
{
    // The marks share the words of the corner indices: bit 30 of the first two for a triangle, bit
    // 31 of the last two for a quad. One bit alone does not count.
    if (level.m_eType == Mesh::typeTriangular) {
        const Triangle &t = level.m_pTriangles[face];
        return (t.m_iIndices[0] & MeshFlags::kBit30) && (t.m_iIndices[1] & MeshFlags::kBit30);
    }
    const Quad &q = level.m_pQuads[face];
    return (q.m_iIndices[2] & MeshFlags::kBit31) && (q.m_iIndices[3] & MeshFlags::kBit31);
}

}  // namespace

SelectionSet *Scene::FindSelectionSet(const QString &name) const
{
    // Both sides are compared in their read form, so stored names need not be normalised. The
    // first match in list order wins.
    const QString read = General::ReadName(name);
    for (SelectionSet *set = m_pSelectionSets; set; set = set->m_pNext)
        if (General::ReadName(set->m_sSetName) == read)
            return set;
    return nullptr;
}

QString Scene::FreeSelectionSetName(const QString &wanted, const SelectionSet *own) const
{
    // The set passed as own does not block a name, so a set being renamed may keep the one it has.
    return General::FreeName(wanted, General::FreeNameShape::kUnderscored, [this, own](const QString &name) {
        const SelectionSet *holder = FindSelectionSet(name);
        return holder && holder != own;
    });
}

QString Scene::ReturningSetName(const QString &name) const
{
    // Only works out the name and reports a change in the status bar; the caller has to give it to
    // the set.
    const QString free = FreeSelectionSetName(name);
    if (free != General::ReadName(name))
        General::Shell().SetStatusMessage(
            QCoreApplication::translate("Scene", "The selection set %1 came back as %2: another set is named %1.")
                .arg(General::ReadName(name), free),
            1);
    return free;
}

QStringList Scene::MakeSetNamesDistinct()
{
    QStringList told;
    for (SelectionSet *set = m_pSelectionSets; set; set = set->m_pNext) {
        const QString name = General::ReadName(set->m_sSetName);
        // Only the sets before this one have their final names: the first of a name keeps it.
        const QString free = General::FreeName(name, General::FreeNameShape::kUnderscored, [&](const QString &n) {
            for (const SelectionSet *earlier = m_pSelectionSets; earlier != set; earlier = earlier->m_pNext)
                if (earlier->m_sSetName == n)
                    return true;
            return false;
        });
        // Stored even when no clash was found, because later sets compare against this string
        // directly and it must be in read form.
        set->m_sSetName = free;
        if (free != name)
            told << QCoreApplication::translate("Scene", "The selection set %1 is now %2: another set is named %1.")
                        .arg(name, free);
    }
    return told;
}

QString Scene::NewSelectionSetName() const
{
    // The lowest unused number is taken, so gaps are filled: with Set1 and Set3 present the result
    // is Set2.
    for (int number = 1;; ++number)
        if (const QString name = QStringLiteral("Set%1").arg(number); !FindSelectionSet(name))
            return name;
}

SelectionSet *Scene::CreateSelectionSet(const QString &name, bool fill)
{
    // An existing set comes back as it is; its faces are not refilled even when fill is true.
    if (SelectionSet *set = FindSelectionSet(name))
        return set;
    auto *set = new SelectionSet(name.trimmed());
    // Without fill the loop starts at null and the set stays empty.
    for (Object *object = fill ? m_pObjects : nullptr; object; object = object->m_pNextObject) {
        // The object is itself the first level of its chain, and m_pNext leads to the finer ones.
        for (SubdivLevel *level = object; level; level = level->m_pNext) {
            // The shown selection: the faces finer ones stand over would put the surface
            // into the set twice.
            if (!HasShownSelection(*level))
                continue;
            SelectionSet::Entry *entry = set->AddLevel(level);
            for (unsigned face = 0; face < level->m_iFaceCount; ++face)
                if (level->IsFaceShownSelected(face))
                    entry->faces.Add(face);
            // The loop gathered local indices; sets keep global numbers, which AddVisible later
            // maps back.
            level->MapFaceListToGlobal(entry->faces);
        }
    }
    set->m_pNext = m_pSelectionSets;
    m_pSelectionSets = set;
    return set;
}

void Scene::RemoveSelectionSet(SelectionSet *set)
{
    // Walking the links rather than the sets lets the head be unlinked like any other.
    for (SelectionSet **link = &m_pSelectionSets; *link; link = &(*link)->m_pNext) {
        if (*link == set) {
            *link = set->m_pNext;
            break;
        }
    }
    set->m_pNext = nullptr;
    // The set is gone after this, so a caller walking the list must have read its next pointer
    // beforehand.
    delete set;
}

namespace {

// The set's faces on their levels and on every coarser and finer level, selected.
void AddSetFaces(const SelectionSet &set, FaceEdit &edit)
{
    const auto addVisible = [&](SubdivLevel &level, const std::vector<unsigned> &faces) {
        // A fresh copy for each level, since mapping to local indices would spoil the global
        // numbers that the next step to a parent or child level starts from.
        General::Store<unsigned int> numbers("selection set faces");
        if (!numbers.Reserve(unsigned(faces.size()), false))
            return;
        for (unsigned f : faces)
            numbers.Add(f);
        AddVisible(level, numbers, edit.AddTarget(&level));
    };
    for (const auto &entry : set.m_aEntries) {
        SubdivLevel *start = entry->level;
        if (!start)
            continue;
        // Numbers go a level at a time through the children each level's faces have.
        const std::vector<unsigned> recorded(entry->faces.begin(), entry->faces.end());
        std::vector<unsigned> faces = recorded;
        // The first pass adds the recorded level itself, the following ones each coarser level,
        // until there is none or no faces are left.
        for (SubdivLevel *level = start;;) {
            addVisible(*level, faces);
            if (!level->m_pPrev || faces.empty())
                break;
            level = level->m_pPrev;
            // The child numbering belongs to the coarser level, so level has to step back before
            // the parents are looked up.
            faces = ChildNumbers(*level).Parents(faces);
        }
        // The way to finer levels starts from the recorded faces again. Starting from the parents
        // would bring in all their other children: one recorded child would select its whole
        // family.
        faces = recorded;
        for (SubdivLevel *level = start; level->m_pNext && !faces.empty(); level = level->m_pNext) {
            faces = ChildNumbers(*level).Children(faces);
            addVisible(*level->m_pNext, faces);
        }
    }
}

}  // namespace

void Scene::SelectSetFaces(SelectionSet *set)
{
    // Nothing is deselected here, unlike in SelectOnly: the edit lists just the set's faces, while
    // the active mark moves to this set alone.
    FaceEdit edit;
    AddSetFaces(*set, edit);
    SceneHost().ExecuteSelection(edit);
    for (SelectionSet *s = m_pSelectionSets; s; s = s->m_pNext)
        s->m_bActive = false;
    set->m_bActive = true;
}

void Scene::AddDeselection(FaceEdit &edit) const
{
    for (Object *object = m_pObjects; object; object = object->m_pNextObject)
        for (SubdivLevel *level = object; level; level = level->m_pNext) {
            // A level with nothing selected needs no entries. On the others each face is listed as
            // off, whether selected or not, so the edit does not depend on which ones were.
            if (!level->m_iSelectedFaces)
                continue;
            FaceEdit::Target &target = edit.AddTarget(level);
            target.faces.reserve(level->m_iFaceCount);
            for (unsigned face = 0; face < level->m_iFaceCount; ++face)
                target.faces.emplace_back(face, false);
        }
}

void Scene::SelectOnly(const std::vector<SubdivLevel *> &levels, const std::vector<SelectionSet *> &sets)
{
    FaceEdit edit;
    try {
        // Everything off first; the later targets win for the faces they name.
        AddDeselection(edit);
        for (SubdivLevel *level : levels) {
            FaceEdit::Target &target = edit.AddTarget(level);
            // Hidden faces get no entry here, so one that was selected stays off after the
            // deselection above. With faces 0 to 3 selected and face 2 hidden, the result is 0, 1
            // and 3.
            for (unsigned face = 0; face < level->m_iFaceCount; ++face)
                if (level->IsFaceVisible(face))
                    target.faces.emplace_back(face, true);
        }
        for (const SelectionSet *set : sets)
            AddSetFaces(*set, edit);
    } catch (const std::bad_alloc &) {
        return;  // nothing was changed yet
    }
    SceneHost().ExecuteSelection(edit);
    // Runs after the edit is executed, so a failed allocation above leaves the active marks as
    // they were.
    for (SelectionSet *s = m_pSelectionSets; s; s = s->m_pNext)
        s->m_bActive = std::find(sets.begin(), sets.end(), s) != sets.end();
}

void Scene::ClearSelection(bool wholeObjects)
{
    for (Object *object = m_pObjects; object; object = object->m_pNextObject)
        MeshHost::Get().SelectObject(object, false);
    FaceEdit edit;
    edit.wholeObjects = wholeObjects;
    try {
        AddDeselection(edit);
    } catch (const std::bad_alloc &) {
        return;  // nothing was changed yet
    }
    // Handed over even when no level had selected faces and the edit has no targets.
    SceneHost().ExecuteSelection(edit);
    for (SelectionSet *set = m_pSelectionSets; set; set = set->m_pNext)
        set->m_bActive = false;
}

void Scene::RemoveMeshFromSelectionSets(Mesh *mesh)
{
    SelectionSet *set = m_pSelectionSets;
    while (set) {
        // Read first, because RemoveSelectionSet deletes the set.
        SelectionSet *next = set->m_pNext;
        // A set the person made empty stays; one that held only this mesh's faces goes.
        const bool held = !set->m_aEntries.empty();
        // Whether the set held anything was noted before this call; afterwards an emptied set
        // could not be told from one that was empty all along.
        if (!set->RemoveLevel(mesh) && held)
            RemoveSelectionSet(set);
        set = next;
    }
}

void Scene::FacesMoved(Mesh &mesh, const std::vector<unsigned> &to)
{
    // Sets and unsaved records refer to subdivision levels, so other meshes have nothing to
    // update.
    const auto *level = dynamic_cast<const SubdivLevel *>(&mesh);
    if (!level)
        return;
    // The table gives the new number at the old one's place: with to = {2, 0, 1}, a recorded 0
    // becomes 2 and 1 becomes 0. Each entry is replaced once, and numbers past the table stay.
    // Partial levels are skipped because their sets hold global numbers, which a move of local
    // indices leaves alone; FacesRenamed handles those.
    for (SelectionSet *set = level->m_bFull ? m_pSelectionSets : nullptr; set; set = set->m_pNext)
        for (const auto &entry : set->m_aEntries)
            if (entry->level == level)
                for (unsigned &face : entry->faces)
                    if (face < to.size())
                        face = to[face];
    // Done for full and partial levels alike, as long as the scene has an id for the level.
    if (const int id = GetMeshId(level); id != -1)
        m_cUnsaved.FacesMoved(id, to);
}

void Scene::FacesRenamed(Mesh &mesh, const std::vector<unsigned> &to)
{
    const auto *level = dynamic_cast<const SubdivLevel *>(&mesh);
    // The counterpart for partial levels, where the table translates global numbers. Full levels
    // and the unsaved records are not touched.
    for (SelectionSet *set = level && !level->m_bFull ? m_pSelectionSets : nullptr; set; set = set->m_pNext)
        for (const auto &entry : set->m_aEntries)
            if (entry->level == level)
                for (unsigned &face : entry->faces)
                    if (face < to.size())
                        face = to[face];
}

bool Scene::SelectFacesInRectangle(bool wholeLevel, int mode, float x1, float y1, float x2, float y2, bool replace)
{
    if (!m_pActiveCamera)
        return false;
    const Camera &camera = *m_pActiveCamera;
    // The rectangle is in view coordinates, 0 to 1 from the top left, and needs x1 <= x2 and y1 <=
    // y2, or nothing is inside. The depth test drops points outside the camera's near and far
    // range.
    const auto inside = [&](const General::Vector &p) {
        return p.x >= x1 && p.x <= x2 && p.y >= y1 && p.y <= y2 && p.z >= 0.0f && p.z <= 1.0f;
    };
    // Made again after a clear: a toggle reads each face's state as it is then.
    const auto faces = [&](FaceEdit &edit) {
        size_t found = 0;
        for (Object *object = m_pObjects; object; object = object->m_pNextObject) {
            const AABB box = object->GetWorldAABB(false);
            if (box.IsEmpty())
                continue;
            // The eight projected corners give the object's bounds in the view, so whole objects
            // can be passed over before any face is tested. Depth is left out here and judged per
            // face.
            General::Vector low = ToView(camera, box.GetCorner(0));
            General::Vector high = low;
            for (int corner = 1; corner < 8; ++corner) {
                const General::Vector p = ToView(camera, box.GetCorner(corner));
                low = General::Vector(std::min(low.x, p.x), std::min(low.y, p.y), 0);
                high = General::Vector(std::max(high.x, p.x), std::max(high.y, p.y), 0);
            }
            // For a rectangle from x 0.2 to 0.4, a box covering 0.5 to 0.7 is skipped, since 0.5 >
            // 0.4. Boxes that only touch the edge go on to the face test.
            if (high.x < x1 || low.x > x2 || high.y < y1 || low.y > y2)
                continue;
            Placement *placement = object->GetPlacement();
            for (SubdivLevel *level = object; level; level = level->m_pNext) {
                FaceEdit::Target &target = edit.AddTarget(level);
                for (unsigned face = 0; face < level->m_iFaceCount; ++face) {
                    if (!level->IsFaceVisible(face))
                        continue;
                    General::Vector center = FaceCenter(*level, face);
                    // Without a placement the mesh coordinates already serve as world coordinates.
                    if (placement)
                        center = placement->GetFullMatrix().Transform(center, 1.0f);
                    if (!inside(ToView(camera, center)))
                        continue;
                    // Mode 0 selects, 1 toggles, and other values deselect. The toggle reads the
                    // current state, as the edit has not run yet.
                    const bool value = mode == 0 ? true : mode == 1 ? !level->IsFaceSelected(face) : false;
                    if (!wholeLevel) {
                        target.faces.emplace_back(face, value);
                        ++found;
                        continue;
                    }
                    target.faces.clear();
                    // The first face hit decides for the whole level: if it toggles from on to
                    // off, all visible faces go off, whatever their own state. The break then
                    // moves on to the next level, which needs a hit of its own.
                    for (unsigned f = 0; f < level->m_iFaceCount; ++f)
                        if (level->IsFaceVisible(f))
                            target.faces.emplace_back(f, value);
                    found += target.faces.size();
                    break;
                }
            }
        }
        return found;
    };
    // A replacing rectangle turns the rest off in the same edit: one step, which Ctrl+Z takes
    // back to the selection before it.
    FaceEdit edit;
    edit.wholeObjects = wholeLevel;
    // Goes in before the rectangle's faces, so that their later entries win.
    if (replace)
        AddDeselection(edit);
    // A rectangle that hits nothing drops the edit, queued deselection included, so the old
    // selection stays even with replace.
    if (faces(edit) == 0)
        return false;
    if (replace) {
        for (Object *object = m_pObjects; object; object = object->m_pNextObject)
            MeshHost::Get().SelectObject(object, false);
        for (SelectionSet *set = m_pSelectionSets; set; set = set->m_pNext)
            set->m_bActive = false;
    }
    SceneHost().ExecuteSelection(edit);
    return true;
}

void Scene::HideFaces(bool hideAll, Object *only)
{
    FaceEdit edit;
    // With a single object given, the loop ends after one pass instead of following the list.
    for (Object *object = only ? only : m_pObjects; object; object = only ? nullptr : object->m_pNextObject) {
        // Entries here carry the visibility wanted: false hides a face, true shows it.
        if (hideAll) {
            for (SubdivLevel *level = object; level; level = level->m_pNext) {
                FaceEdit::Target &target = edit.AddTarget(level);
                for (unsigned face = 0; face < level->m_iFaceCount; ++face)
                    if (level->IsFaceVisible(face))
                        target.faces.emplace_back(face, false);
            }
            continue;
        }
        for (int index = object->LevelCount() - 1; index >= 0; --index) {
            SubdivLevel *level = object->GetLevel(index);
            if (!level || !level->m_iHiddenFaces)
                continue;
            FaceEdit::Target &target = edit.AddTarget(level);
            // Only hidden faces with both marks come back; one hidden without them stays hidden.
            for (unsigned face = 0; face < level->m_iFaceCount; ++face)
                if (!level->IsFaceVisible(face) && HasShowMarks(*level, face))
                    target.faces.emplace_back(face, true);
        }
    }
    SceneHost().ExecuteVisibility(edit);
    // Has to follow the visibility edit, so the borders are frozen with the new state. It covers
    // the whole scene, even when a single object was given.
    for (Object *object = m_pObjects; object; object = object->m_pNextObject)
        for (SubdivLevel *level = object; level; level = level->m_pNext)
            if (!level->m_bFull)
                level->FreezeLocalBorder();  // the border of a partial level's worked region
    MeshHost::Get().Redraw();
}
