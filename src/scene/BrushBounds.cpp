#include "scene/BrushBounds.h"

#include "foundation/math/AABB.h"
#include "foundation/math/MathFunctions.h"
#include "mesh/object/Object.h"
#include "scene/Brush.h"
#include "scene/Scene.h"
#include "scene/ToolFit.h"

#include <algorithm>
#include <cmath>

namespace {

// The mesh the tool table was made for and the sliders' end on it: the fit puts the ends
// of a scene at the same proportion to its side, and the bounds stop there.
constexpr float kReferenceSide = 2.0f;
constexpr float kReferenceEnd = 100.0f;
// The sliders' ends the fit gives, as shares of the mesh's side: a default stroke shows well
// inside them, and one at both ends moves a strong share of the mesh, not several meshes.
constexpr float kSizeEndOfSide = 1.0f;
constexpr float kStrengthEndOfSide = 2.0f;
// A window-space brush is a ring of pixels: none is wider than any view.
constexpr float kLeastPixels = 1.0f;
constexpr float kMostPixels = 10000.0f;

// A maximum held within `lowest` to `highest`; one that is no length at all (0, negative,
// not a number: a damaged file) is the slider's end.
float HeldMaximum(float maximum, float lowest, float highest)
{
    return std::isfinite(maximum) && maximum > 0.0f ? General::HeldWithin(maximum, lowest, highest) : highest;
}

// A share tool's maximum, held: from the steps' floor of the table's end to that end.
float ShareMaximum(const Brush &tool)
{
    return HeldMaximum(tool.m_fStrengthMaximum, kReferenceEnd * ToolFit::kStepFloorOfEnd, kReferenceEnd);
}

// Sets `value` held within `bounds` on `maximum` (held as well) and through `set`; true when
// the maximum changed.
template <class Set>
bool SetHeld(const BrushBounds &bounds, float value, float &maximum, BrushBounds::PastMaximum past, Set set)
{
    const float before = maximum;
    float end = HeldMaximum(maximum, bounds.lowest, bounds.highest);
    float held = bounds.Hold(value);
    if (held > end) {
        if (past == BrushBounds::PastMaximum::Widens)
            end = held;
        else
            held = end;
    }
    maximum = end;
    set(held);
    return !(before == end);
}

// Makes `value`, held within `bounds`, both the value (through `set`) and its maximum; true
// when the maximum changed.
template <class Set>
bool Narrow(const BrushBounds &bounds, float value, float &maximum, Set set)
{
    const float before = maximum;
    maximum = bounds.Hold(value);
    set(maximum);
    return !(before == maximum);
}

}  // namespace

float BrushBounds::Hold(float value) const { return General::HeldWithin(value, lowest, highest); }

float BrushBounds::SideOf(const Scene &scene)
{
    // The base of each object, measured afresh (a box kept from before a stroke that was
    // undone would be larger than the mesh), as the fit of an import measures it; the base
    // is the smallest level, so the page refreshes as quickly on a mesh of millions. A base
    // whose faces went to the hard drive leaves its levels' last boxes to tell.
    AABB box;
    for (Object *object = scene.m_pObjects; object; object = object->m_pNextObject) {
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

float BrushBounds::SceneSide()
{
    const Scene *scene = Scene::GetCurrent();
    return scene ? SideOf(*scene) : 0.0f;
}

float BrushBounds::EndFor(float side)
{
    const float known = std::isfinite(side) && side > 0.0f ? side : kReferenceSide;
    return kReferenceEnd * known / kReferenceSide;
}

void BrushBounds::FitEnds(Brush &tool, float side)
{
    const float known = std::isfinite(side) && side > 0.0f ? side : kReferenceSide;
    tool.m_fSizeMaximum = std::min(EndFor(side), kSizeEndOfSide * known);
    if (tool.StrengthIsALength())
        tool.m_fStrengthMaximum = std::min(EndFor(side), kStrengthEndOfSide * known);
}

float BrushBounds::Step(float value, float share, float maximum, bool up)
{
    if (!up)
        return value - value * share;
    if (value <= maximum * ToolFit::kStepFloorOfEnd)
        return 2.0f * maximum * ToolFit::kStepFloorOfEnd;
    const float next = value + value * share;
    return next >= maximum ? maximum : next;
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
    if (tool.StrengthIsALength()) {
        const float end = EndFor(sceneSide);
        return {end * ToolFit::kStepFloorOfEnd, end};
    }
    // A share of the maximum: the same at any scale. Its floor follows the maximum, so that
    // a slider narrowed to a small end still steps down to a gentle share.
    return {ShareMaximum(tool) * ToolFit::kStepFloorOfEnd, kReferenceEnd};
}

bool BrushBounds::SetSize(Brush &tool, float value, float sceneSide, PastMaximum past)
{
    return SetHeld(Size(tool, sceneSide), value, tool.m_fSizeMaximum, past, [&](float v) { tool.SetSize(v); });
}

bool BrushBounds::SetStrength(Brush &tool, float value, float sceneSide, PastMaximum past)
{
    if (!tool.StrengthIsALength())
        tool.m_fStrengthMaximum = ShareMaximum(tool);
    return SetHeld(Strength(tool, sceneSide), value, tool.m_fStrengthMaximum, past,
                   [&](float v) { tool.SetStrength(v); });
}

bool BrushBounds::NarrowSize(Brush &tool, float sceneSide)
{
    return Narrow(Size(tool, sceneSide), tool.GetSize(), tool.m_fSizeMaximum, [&](float v) { tool.SetSize(v); });
}

bool BrushBounds::NarrowStrength(Brush &tool, float sceneSide)
{
    if (!tool.StrengthIsALength())
        return false;
    return Narrow(Strength(tool, sceneSide), tool.GetStrength(), tool.m_fStrengthMaximum,
                  [&](float v) { tool.SetStrength(v); });
}

void BrushBounds::HoldAll(Brush &tool, float sceneSide)
{
    // Only what a stroke of the tool reads: the transform tools' size of 0 and a selection
    // tool's strength stay as they are, so that settings read and written again are the same.
    // The space in use first: its values may widen the maximums.
    for (const bool inUse : {true, false}) {
        const PastMaximum past = inUse ? PastMaximum::Widens : PastMaximum::Stops;
        if (tool.SizeIsALength() || tool.m_bWindowSpace) {
            // The size maximum is the slider's of the space in use: the other pair is held
            // within its space's bounds alone.
            if (inUse)
                SetSize(tool, tool.GetSize(), sceneSide, past);
            else
                tool.SetSize(Size(tool, sceneSide).Hold(tool.GetSize()));
        }
        // A strength is measured alike in both spaces, against the one maximum.
        if (tool.ReadsStrength())
            SetStrength(tool, tool.GetStrength(), sceneSide, past);
        tool.m_bWindowSpace = !tool.m_bWindowSpace;
    }
}
