#include "gui/properties/BrushBounds.h"

#include "foundation/math/AABB.h"
#include "foundation/math/MathFunctions.h"
#include "mesh/object/Object.h"
#include "operations/Operation.h"
#include "scene/Brush.h"
#include "scene/Scene.h"
#include "scene/ToolFit.h"

#include <algorithm>
#include <cmath>

namespace GUI {

namespace {

// The mesh the tool table was made for and the sliders' end on it: the fit puts the ends
// of a scene at the same proportion to its side, and the bounds stop there.
constexpr float kReferenceSide = 2.0f;
constexpr float kReferenceEnd = 100.0f;
// A window-space brush is a ring of pixels: none is wider than any view.
constexpr float kLeastPixels = 1.0f;
constexpr float kMostPixels = 10000.0f;

float EndFor(float sceneSide)
{
    const float side = std::isfinite(sceneSide) && sceneSide > 0.0f ? sceneSide : kReferenceSide;
    return kReferenceEnd * side / kReferenceSide;
}

// The soft, hard and bulge brushes push by their strength as a length on the mesh.
bool StrengthIsALength(const Brush &tool)
{
    return tool.m_iType == Operations::kSoftBrush || tool.m_iType == Operations::kHardBrush ||
           tool.m_iType == Operations::kBulge;
}

}  // namespace

float BrushBounds::Hold(float value) const { return General::HeldWithin(value, lowest, highest); }

float BrushBounds::SceneSide()
{
    const Scene *scene = Scene::GetCurrent();
    if (!scene)
        return 0.0f;
    // The base of each object, measured afresh (a box kept from before a stroke that was
    // undone would be larger than the mesh), as the fit of an import measures it; the base
    // is the smallest level, so the page refreshes as quickly on a mesh of millions. A base
    // whose faces went to the hard drive leaves its levels' last boxes to tell.
    AABB box;
    for (Object *object = scene->m_pObjects; object; object = object->m_pNextObject) {
        const AABB &base = object->GetAABB(true);
        if (!base.IsEmpty()) {
            box.Extend(base);
            continue;
        }
        for (SubdivLevel *level = object->m_pNext; level; level = level->m_pNext)
            box.Extend(level->GetAABB());
    }
    const General::Vector size = box.m_vMax - box.m_vMin;
    const float side = std::max({size.x, size.y, size.z});
    return std::isfinite(side) && side > 0.0f ? side : 0.0f;
}

BrushBounds BrushBounds::Size(const Brush &tool, float sceneSide)
{
    if (tool.m_bWindowSpace)
        return {kLeastPixels, kMostPixels};
    const float end = EndFor(sceneSide);
    // Below the steps' floor a size covers too little to stroke with.
    return {end * ToolFit::kStepFloorOfEnd, end};
}

BrushBounds BrushBounds::Strength(const Brush &tool, float sceneSide)
{
    const float end = EndFor(sceneSide);
    // Other tools read their strength as the table's figure, whose end is 100 at any scale.
    return {end * ToolFit::kStepFloorOfEnd, StrengthIsALength(tool) ? end : std::max(end, kReferenceEnd)};
}

}  // namespace GUI
