#include "operations/selection/SelectionSetOperation.h"

#include "foundation/Stream.h"
#include "scene/Scene.h"
#include "scene/SelectionSet.h"

namespace Operations {

namespace {

// The link to the set at that place of the chain whose name it is, or else to the first set
// of the name, whose place `place` becomes; null when no set has the name.
SelectionSet **LinkOf(Scene &scene, int32_t &place, const QString &name)
{
    SelectionSet **link = &scene.m_pSelectionSets;
    for (int32_t i = 0; *link && i < place; ++i)
        link = &(*link)->m_pNext;
    if (*link && (*link)->m_sSetName == name)
        return link;
    place = 0;
    for (link = &scene.m_pSelectionSets; *link; link = &(*link)->m_pNext, ++place)
        if ((*link)->m_sSetName == name)
            return link;
    return nullptr;
}

}  // namespace

SelectionSetOperation::SelectionSetOperation() = default;

SelectionSetOperation::SelectionSetOperation(const SelectionSet &set) : m_sName(set.m_sSetName)
{
    Scene *scene = Scene::GetCurrent();
    int place = 0;
    for (const SelectionSet *s = scene ? scene->m_pSelectionSets : nullptr; s; s = s->m_pNext, ++place)
        if (s == &set)
            m_iPlace = place;
}

SelectionSetOperation::~SelectionSetOperation() = default;

void SelectionSetOperation::Serialize(Stream &stream)
{
    Scene *scene = Scene::GetCurrent();
    uint8_t held = m_pHeld ? 1 : 0;
    stream.Serialize(m_iPlace);
    stream.Serialize(m_sName);
    stream.Serialize(held);
    if (stream.IsStoring()) {
        if (m_pHeld && scene) {
            uint8_t active = m_pHeld->m_bActive ? 1 : 0;
            stream.Serialize(active);
            m_pHeld->Serialize(stream, *scene, nullptr, true);
        }
        return;
    }
    m_pHeld.reset();
    uint8_t active = 0;
    if (held)
        stream.Serialize(active);
    auto set = std::make_unique<SelectionSet>();
    if (stream.HasError() || !scene || m_iPlace < 0 || held > 1 || active > 1 ||
        (held && (!set->Serialize(stream, *scene) || set->m_sSetName != m_sName))) {
        stream.SetError();
        m_iPlace = -1;
        return;
    }
    if (held) {
        set->m_bActive = active != 0;
        m_pHeld = std::move(set);
    }
}

bool SelectionSetOperation::Execute()
{
    Scene *scene = Scene::GetCurrent();
    if (!scene || m_iPlace < 0)
        return false;
    if (m_pHeld) {
        SelectionSet **link = &scene->m_pSelectionSets;
        for (int i = 0; *link && i < m_iPlace; ++i)
            link = &(*link)->m_pNext;
        // A set made meanwhile may bear its name: two sets of one name would read as one.
        m_sName = scene->ReturningSetName(m_sName);
        m_pHeld->m_sSetName = m_sName;
        m_pHeld->m_pNext = *link;
        *link = m_pHeld.release();
        return true;
    }
    int32_t place = m_iPlace;
    SelectionSet **link = LinkOf(*scene, place, m_sName);
    if (!link)
        return false;
    m_iPlace = place;
    m_pHeld.reset(*link);
    *link = m_pHeld->m_pNext;
    m_pHeld->m_pNext = nullptr;
    return true;
}

}  // namespace Operations
