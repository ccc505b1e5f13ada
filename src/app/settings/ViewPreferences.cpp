/*
 * Copies preference values into the view's settings, field by field, and brings numbers into the
 * range the view is given. Fill colours go through Tint, which mixes the chosen colour with the
 * alpha already in the view. Nothing is kept between calls, so it can be run again after each
 * change.
 */
#include "app/settings/ViewPreferences.h"

#include "app/settings/PreferenceValues.h"
#include "viewport/view/ViewSettings.h"

#include <algorithm>

namespace {

// A tint takes the colour the person chose; how strongly it covers the surface stays the
// view's own, so a chosen colour never hides the shading under it.
General::Color Tint(const General::Color &chosen, const General::Color &current)
{
    return General::Color(chosen.r, chosen.g, chosen.b, current.a);
}

}  // namespace

void ApplyViewPreferences(const PreferenceValues &p, ViewSettings &view)
{
    view.m_cGradient1 = p.ViewportTop;
    view.m_cGradient2 = p.ViewportBottom;
    view.m_cBackground = p.ViewportFlat;
    view.m_cGrid = p.Grid;
    view.m_cGridAxis = p.GridAxis;
    view.m_iGridLines = p.GridLines;
    view.m_fGridSize = float(p.GridSpacing);
    // Holds the index to the four entries 0 to 3 used from UnitScale: 7 becomes 3 and -1 becomes
    // 0.
    const int unit = std::clamp(p.LinearUnit, 0, 3);
    view.m_fUnitScale = p.UnitScale[unit];

    FillSettings &fill = view.m_cFill;
    fill.m_cSelection = Tint(p.Selection, fill.m_cSelection);
    fill.m_cFrozen = Tint(p.Frozen, fill.m_cFrozen);
    fill.m_cLocked = Tint(p.Locked, fill.m_cLocked);
    fill.m_cInactiveLevel = Tint(p.InactiveLevel, fill.m_cInactiveLevel);
    fill.m_cLayerMask = Tint(p.LayerMask, fill.m_cLayerMask);
    fill.m_iInactiveLevels = std::clamp(p.InactiveLevels, 0, 2);
    fill.m_bShowFrozenVertices = p.ShowFrozenVertices;

    view.m_bVisibleFaceCount = p.VisibleFaceCount;
    view.m_bSelectedFaceCount = p.SelectedFaceCount;
    view.m_bDraftRender = p.UseDraftRender;
    view.m_iDraftPoints = std::max(1, p.DraftPoints);
    // Negative limits become 0 before the cast; a plain cast would turn -1 into 4294967295.
    view.m_iDraftFaceLimit = uint32_t(std::max(0, p.FaceCountLimit));
}
