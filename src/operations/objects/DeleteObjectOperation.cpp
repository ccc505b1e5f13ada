/*
 * Takes objects out of the scene's linked list and puts them back, with one Execute for both: an
 * empty m_aRemoved means the next call deletes, a filled one means it restores. While the objects
 * are out, the record owns them in m_aRemoved, in step with the ascending places in m_aPositions.
 * What selection sets held for their levels is noted and taken out once the objects have left the
 * list, and given back once they are linked in again. Serialize stores and reads either state, so
 * a delete can still be undone after its record was written out and read back.
 */
#include "operations/objects/DeleteObjectOperation.h"

#include "foundation/DistinctNames.h"
#include "foundation/ShellServices.h"
#include "foundation/Stream.h"
#include "mesh/core/Octree.h"
#include "mesh/object/MeshHost.h"
#include "mesh/object/Object.h"
#include "scene/Scene.h"
#include "scene/SceneServices.h"
#include "scene/SelectionSet.h"

#include <QCoreApplication>

#include <algorithm>

namespace Operations {

namespace {

// Whether a level shows only part of its faces: the history cannot bring such an object
// back whole, so keeping an undo path through its deletion would lie.
bool HasPartialLevel(const Object &object)
{
    // An object is itself the first level of this chain, so the walk tests it too.
    for (const SubdivLevel *level = &object; level; level = level->m_pNext)
        if (!level->m_bFull)
            return true;
    return false;
}

// Bits of the one flags byte stored with a set entry; together they make 3, and reading refuses a
// larger value.
constexpr uint8_t kSetActive = 1, kSetEmptied = 2;

// Null when the chain has no set at that place: with two sets, place 2 gives null.
SelectionSet *SetAt(Scene &scene, int place)
{
    SelectionSet *set = scene.m_pSelectionSets;
    for (int i = 0; set && i < place; ++i)
        set = set->m_pNext;
    return set;
}

// Links a new set in at that place of the chain (at its end when shorter).
SelectionSet *InsertSet(Scene &scene, int place, const QString &name)
{
    // Following the links instead of the sets makes a new first set no special case. In a chain of
    // two, place 0 stops at the scene's own pointer and place 5 at the last set's null link.
    SelectionSet **link = &scene.m_pSelectionSets;
    for (int i = 0; *link && i < place; ++i)
        link = &(*link)->m_pNext;
    auto *set = new SelectionSet(scene.ReturningSetName(name));
    set->m_pNext = *link;
    *link = set;
    return set;
}

}  // namespace

// Needs the objects in m_aRemoved already, since an entry counts as theirs when its level is found
// there. The notes come out by set, then by entry, the order that reading them back demands and
// RestoreSetEntries builds on.
void DeleteObjectOperation::TakeSetEntries()
{
    Scene *scene = Scene::GetCurrent();
    m_aSetEntries.clear();
    if (!scene)
        return;
    // Compares addresses only, so the entry's level is not read until it is known to belong to a
    // removed object.
    const auto removedPlace = [this](const SubdivLevel *wanted) {
        for (size_t i = 0; i < m_aRemoved.size(); ++i)
            for (const SubdivLevel *level = m_aRemoved[i].get(); level; level = level->m_pNext)
                if (level == wanted)
                    return int32_t(i);
        return int32_t(-1);
    };
    // Taken out now, not when the objects die with the record: an undo finds the sets as the
    // delete left them, whenever the operation goes. A set left empty goes; one that was
    // empty before stays.
    int32_t place = 0;
    // The place also counts sets that go during the walk, so it is the place before the delete: if
    // set 1 of 0, 1 and 2 is emptied, the last is still noted as 2.
    for (SelectionSet *set = scene->m_pSelectionSets; set; ++place) {
        SelectionSet *next = set->m_pNext;
        const size_t first = m_aSetEntries.size();
        for (size_t e = 0; e < set->m_aEntries.size(); ++e) {
            const SelectionSet::Entry &entry = *set->m_aEntries[e];
            const int32_t object = entry.level ? removedPlace(entry.level) : -1;
            if (object < 0)
                continue;
            SetEntry &noted = m_aSetEntries.emplace_back();
            noted.set = place;
            // The index before the erase below: neighbours 1 and 2 are noted as 1 and 2, not both
            // as 1.
            noted.entry = int32_t(e);
            noted.object = object;
            // A level number instead of a pointer, as an object read back from a stream has its
            // levels at other addresses.
            noted.level = entry.level->GetLevelIndex();
            noted.active = set->m_bActive;
            noted.name = set->m_sSetName;
            noted.faces.assign(entry.faces.begin(), entry.faces.end());
        }
        if (m_aSetEntries.size() > first) {
            std::erase_if(set->m_aEntries, [&](const std::unique_ptr<SelectionSet::Entry> &entry) {
                return entry->level && removedPlace(entry->level) >= 0;
            });
            if (set->m_aEntries.empty()) {
                // Marks the whole run of notes for this set, because a restore reads the flag from
                // the first note of the run.
                for (size_t i = first; i < m_aSetEntries.size(); ++i)
                    m_aSetEntries[i].emptied = true;
                scene->RemoveSelectionSet(set);
            }
        }
        set = next;
    }
}

// The vector must be in the order m_aRemoved had, since the notes index it. The notes are used up
// here.
void DeleteObjectOperation::RestoreSetEntries(const std::vector<Object *> &restored)
{
    Scene *scene = Scene::GetCurrent();
    if (!scene)
        return;
    // Ascending set places: a set that went comes back at its place among those before it.
    SelectionSet *set = nullptr;
    int32_t setPlace = -1;
    for (const SetEntry &noted : m_aSetEntries) {
        if (noted.set != setPlace) {
            setPlace = noted.set;
            set = noted.emptied ? nullptr : SetAt(*scene, noted.set);
            // A place alone does not identify a set. If another name stands there now, a new set
            // is linked in before it instead of adding faces to the wrong one.
            if (set && set->m_sSetName != noted.name)
                set = nullptr;
            if (!set) {
                set = InsertSet(*scene, noted.set, noted.name);
                set->m_bActive = noted.active;
            }
        }
        if (noted.object < 0 || size_t(noted.object) >= restored.size())
            continue;
        SubdivLevel *level = restored[size_t(noted.object)]->GetLevel(noted.level);
        if (!level)
            continue;
        auto entry = std::make_unique<SelectionSet::Entry>();
        entry->level = level;
        for (uint32_t face : noted.faces)
            entry->faces.Add(face);
        // Ascending indices rebuild the old order: A B C D without entries 1 and 3 is A C, then B
        // at 1 gives A B C and D at 3 gives A B C D. A set that is now shorter takes the entry at
        // its end.
        const size_t at = std::min(size_t(std::max(noted.entry, 0)), set->m_aEntries.size());
        set->m_aEntries.insert(set->m_aEntries.begin() + ptrdiff_t(at), std::move(entry));
    }
    m_aSetEntries.clear();
}

// Objects not found in the scene are passed over. Execute walks the list forward once, so places
// must ascend without repeats: 4, 2, 4 becomes 2, 4, as a second 4 would take out the object that
// had been at 5.
DeleteObjectOperation::DeleteObjectOperation(const std::vector<Object *> &objects)
{
    Scene *scene = Scene::GetCurrent();
    for (Object *object : objects) {
        const int position = scene && object ? scene->GetObjectIndex(object) : -1;
        if (position >= 0)
            m_aPositions.push_back(position);
    }
    std::sort(m_aPositions.begin(), m_aPositions.end());
    m_aPositions.erase(std::unique(m_aPositions.begin(), m_aPositions.end()), m_aPositions.end());
}

DeleteObjectOperation::DeleteObjectOperation() = default;

// Objects still in m_aRemoved are deleted with the record, which needs Object to be a complete
// type here.
DeleteObjectOperation::~DeleteObjectOperation() = default;

// The order is positions, removed objects, set entries. Storing returns half way down; the rest
// checks and rebuilds what was read.
void DeleteObjectOperation::Serialize(Stream &stream)
{
    unsigned count = unsigned(m_aPositions.size());
    if (!SerializeCount(stream, count, 4)) {
        m_aPositions.clear();
        return;
    }
    if (!stream.IsStoring())
        m_aPositions.assign(count, 0);
    for (int32_t &position : m_aPositions)
        stream.Serialize(position);
    unsigned removed = unsigned(m_aRemoved.size());
    stream.Serialize(removed);
    if (stream.IsStoring()) {
        for (auto &object : m_aRemoved)
            object->Serialize(stream);
        unsigned entries = unsigned(m_aSetEntries.size());
        stream.Serialize(entries);
        for (SetEntry &noted : m_aSetEntries) {
            stream.Serialize(noted.set);
            stream.Serialize(noted.entry);
            stream.Serialize(noted.object);
            stream.Serialize(noted.level);
            uint8_t flags = uint8_t((noted.active ? kSetActive : 0) | (noted.emptied ? kSetEmptied : 0));
            stream.Serialize(flags);
            stream.Serialize(noted.name);
            unsigned faces = unsigned(noted.faces.size());
            stream.Serialize(faces);
            for (uint32_t &face : noted.faces)
                stream.Serialize(face);
        }
        return;
    }
    // Execute pairs objects with positions by index, so there must be none or exactly one per
    // position. With the order proved, testing the first position for a negative value covers the
    // others.
    const bool sorted = std::is_sorted(m_aPositions.begin(), m_aPositions.end()) &&
                        std::adjacent_find(m_aPositions.begin(), m_aPositions.end()) == m_aPositions.end();
    if (stream.HasError() || !sorted || (removed != 0 && removed != count) ||
        (count && m_aPositions.front() < 0)) {
        stream.SetError();
        m_aPositions.clear();
        return;
    }
    m_aRemoved.clear();
    for (unsigned i = 0; i < removed; ++i) {
        auto object = std::make_unique<Object>();
        if (!object->Serialize(stream) || stream.HasError()) {
            stream.SetError();
            m_aRemoved.clear();
            m_aPositions.clear();
            return;
        }
        m_aRemoved.push_back(std::move(object));
    }
    // Drops the three lists together, because the notes index the objects and the objects pair
    // with the positions.
    const auto refuse = [&] {
        stream.SetError();
        m_aRemoved.clear();
        m_aPositions.clear();
        m_aSetEntries.clear();
    };
    unsigned entries = 0;
    if (!SerializeCount(stream, entries, 25)) {
        refuse();
        return;
    }
    m_aSetEntries.clear();
    int32_t lastSet = -1, lastEntry = -1;
    for (unsigned i = 0; i < entries; ++i) {
        SetEntry noted;
        uint8_t flags = 0;
        stream.Serialize(noted.set);
        stream.Serialize(noted.entry);
        stream.Serialize(noted.object);
        stream.Serialize(noted.level);
        stream.Serialize(flags);
        stream.Serialize(noted.name);
        unsigned faces = 0;
        // Entries come by set, then by place in it; each names an object the record holds.
        const bool ordered = noted.set > lastSet || (noted.set == lastSet && noted.entry > lastEntry);
        // The face count is read by the last term, so only after the fields before it have passed.
        // A record holding no objects can have no entries, as no index is below 0.
        if (stream.HasError() || !ordered || noted.entry < 0 || noted.object < 0 || unsigned(noted.object) >= removed ||
            noted.level < 0 || flags > (kSetActive | kSetEmptied) || !SerializeCount(stream, faces, 4)) {
            refuse();
            return;
        }
        noted.faces.resize(faces);
        for (uint32_t &face : noted.faces)
            stream.Serialize(face);
        if (stream.HasError()) {
            refuse();
            return;
        }
        noted.active = flags & kSetActive;
        noted.emptied = flags & kSetEmptied;
        lastSet = noted.set;
        lastEntry = noted.entry;
        m_aSetEntries.push_back(std::move(noted));
    }
}

// Each return of false comes before the first change to the scene. For a delete, the last position
// is the highest, so an object there means the lower ones exist too.
bool DeleteObjectOperation::Execute()
{
    Scene *scene = Scene::GetCurrent();
    if (!scene)
        return false;
    if (m_aRemoved.empty()) {
        // Every position must name an object before any is taken out.
        if (!m_aPositions.empty() && !scene->GetObject(m_aPositions.back()))
            return false;
        // One object with a partial level is enough to drop the history, after the whole group has
        // been taken out.
        bool partial = false;
        Object **link = &scene->m_pObjects;
        int position = 0;
        for (int32_t wanted : m_aPositions) {
            // Removing an object leaves the link in place while the position moves on. Taking 1
            // and 2 from A B C D: once B is out, A's link holds C and the position is 2, so C goes
            // without a step.
            while (position < wanted) {
                link = &(*link)->m_pNextObject;
                ++position;
            }
            Object *object = *link;
            *link = object->m_pNextObject;  // the next object now holds this link
            object->m_pNextObject = nullptr;
            object->m_iRememberedPosition = wanted;
            MeshHost::Get().ForgetObject(object);
            partial = partial || HasPartialLevel(*object);
            // Ownership passes from the scene's list to the record here.
            m_aRemoved.emplace_back(object);
            ++position;  // positions count in the list as it was before the removal
        }
        TakeSetEntries();
        if (partial)
            SceneHost().ClearHistory();
    } else {
        // Ascending positions: each object goes back where it was among those before it.
        const int present = scene->GetObjectCount();
        // Checks the whole set before linking anything: with 3 objects present, positions 3 and 4
        // pass, since the first restored makes room for the second, but 3 and 5 do not.
        for (size_t i = 0; i < m_aPositions.size(); ++i)
            if (m_aPositions[i] > present + int(i))
                return false;
        std::vector<Object *> restored;
        for (size_t i = 0; i < m_aPositions.size(); ++i) {
            // Starts from the head for each object, so those already put back are counted: into A
            // D, B goes to 1 and then C to 2, giving A B C D.
            Object **link = &scene->m_pObjects;
            for (int p = 0; p < m_aPositions[i]; ++p)
                link = &(*link)->m_pNextObject;
            Object *object = m_aRemoved[i].release();
            restored.push_back(object);
            // An object read back from the history comes without its octree.
            object->m_pNextObject = nullptr;
            if (!object->m_pOctree || !object->m_pOctree->GetRoot())
                Scene::BuildOctrees(object);
            object->m_pNextObject = *link;
            object->m_iRememberedPosition = -1;
            *link = object;
        }
        RestoreSetEntries(restored);
        // The pointers were released above, so this deletes no object; it turns the next Execute
        // into a delete again.
        m_aRemoved.clear();
        // A mesh named as this one since it went keeps its name: this one takes a free one.
        for (Object *object : restored) {
            const QString name = General::ReadName(object->GetObjectName());
            // Runs after the whole group is linked in, so the scene's list is complete when a free
            // name is sought.
            const QString free = scene->FreeObjectName(name, object);
            if (free == name)
                continue;
            object->SetObjectName(free);
            General::Shell().SetStatusMessage(
                QCoreApplication::translate("Scene", "The mesh %1 came back as %2: another mesh is named %1.")
                    .arg(name, free),
                1);
        }
    }
    MeshHost::Get().Redraw();
    return true;
}

}  // namespace Operations
