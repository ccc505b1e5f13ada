/*
 * Keeps mesh names distinct from each other and from the names of a mesh's own layers. The lookup
 * for one name offers candidates to a test until one is free, and the pass over the whole scene
 * uses it to rename clashing meshes in list order, returning a message for each.
 */
#include "foundation/DistinctNames.h"
#include "mesh/object/Object.h"
#include "scene/Scene.h"

#include <QCoreApplication>

namespace {

// A name counts as taken when asking for a free version of it gives something else back.
bool LayerNamed(const Object &object, const QString &name) { return object.FreeLayerName(name) != name; }

}  // namespace

QString Scene::FreeObjectName(const QString &wanted, const Object *own) const
{
    return General::FreeName(wanted, General::FreeNameShape::kBracketed, [this, own](const QString &name) {
        if (own && LayerNamed(*own, name))
            return true;
        for (const Object *object = m_pObjects; object; object = object->m_pNextObject)
            if (object != own && General::ReadName(object->GetObjectName()) == name)
                return true;
        return false;
    });
}

QStringList Scene::MakeObjectNamesDistinct()
{
    QStringList told;
    for (Object *object = m_pObjects; object; object = object->m_pNextObject) {
        const QString name = General::ReadName(object->GetObjectName());
        // Stored in its read form first, so the search through earlier objects can compare plain
        // strings.
        object->SetObjectName(name);
        // The first of a name keeps it; the free name a later one takes is free among them all.
        bool taken = false;
        for (const Object *earlier = m_pObjects; earlier != object && !taken; earlier = earlier->m_pNextObject)
            taken = earlier->GetObjectName() == name;
        // A clash with another mesh goes first, so the message names that reason when both hold.
        const bool layer = !taken && LayerNamed(*object, name);
        if (!taken && !layer)
            continue;
        object->SetObjectName(FreeObjectName(name, object));
        told << (taken ? QCoreApplication::translate("Scene", "The mesh %1 is now %2: another mesh is named %1.")
                       : QCoreApplication::translate("Scene", "The mesh %1 is now %2: one of its layers is named %1."))
                    .arg(name, object->GetObjectName());
    }
    return told;
}
