#include "interaction/commands/ShippedCurve.h"

#include "foundation/curves/CurveServices.h"
#include "foundation/curves/NURBSCurve.h"
#include "foundation/math/AABB.h"
#include "interaction/InteractionServices.h"
#include "mesh/core/PickInfo.h"
#include "mesh/object/Object.h"
#include "operations/CurveOperation.h"
#include "operations/CurveOperationHost.h"
#include "scene/Scene.h"
#include "scene/camera/Camera.h"
#include "scene/picking/Picker.h"

#include <QString>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <optional>
#include <vector>

namespace Commands {

namespace {

// The part of the view the scene's shown objects cover, in view pixels; false when none shows
// or it is too small to draw along.
bool ObjectsOnScreen(Scene &scene, float viewWidth, float viewHeight, float rect[4])
{
    Camera *camera = scene.m_pActiveCamera;
    if (!camera)
        return false;
    // Project counts the rows of the off-screen buffer, which may be taller than the view.
    const float firstRow = camera->BufferRow(0.0f);
    float minX = FLT_MAX, minY = FLT_MAX, maxX = -FLT_MAX, maxY = -FLT_MAX;
    for (Object *object = scene.m_pObjects; object; object = object->m_pNextObject) {
        if (!object->m_bVisible)
            continue;
        const AABB box = object->GetWorldAABB(false);
        if (box.IsEmpty())
            continue;
        for (int corner = 0; corner < 8; ++corner) {
            float x = 0.0f, y = 0.0f;
            camera->Project(box.GetCorner(corner), x, y);
            y -= firstRow;
            minX = std::min(minX, x), maxX = std::max(maxX, x);
            minY = std::min(minY, y), maxY = std::max(maxY, y);
        }
    }
    minX = std::max(minX, 0.0f), minY = std::max(minY, 0.0f);
    maxX = std::min(maxX, viewWidth), maxY = std::min(maxY, viewHeight);
    if (!(maxX - minX >= 16.0f && maxY - minY >= 16.0f))
        return false;
    rect[0] = minX, rect[1] = minY, rect[2] = maxX - minX, rect[3] = maxY - minY;
    return true;
}

// Which parts of a view rectangle show a surface: one pick per cell of a coarse grid. Where
// neighbouring cells land far apart in depth (a rim before a far wall) counts as an outline.
class SurfaceMask {
public:
    explicit SurfaceMask(const float rect[4])
        : m_fLeft(rect[0]), m_fTop(rect[1]), m_fCell(std::max(3.0f, std::min(rect[2], rect[3]) / 64.0f)),
          m_iColumns(int(std::ceil(rect[2] / m_fCell))), m_iRows(int(std::ceil(rect[3] / m_fCell))),
          m_aHits(size_t(m_iColumns) * size_t(m_iRows))
    {
        Picker picker;
        for (int row = 0; row < m_iRows; ++row)
            for (int column = 0; column < m_iColumns; ++column) {
                InteractionHost().PickInto(picker, m_fLeft + (float(column) + 0.5f) * m_fCell,
                                           m_fTop + (float(row) + 0.5f) * m_fCell);
                if (const PickInfo *hit = picker.GetFirstPick())
                    m_aHits[Index(column, row)] = Hit{true, hit->GetWorldPosition()};
            }
        // The usual step between neighbouring hits; a step far beyond it is a jump in depth.
        std::vector<float> steps;
        for (int row = 0; row < m_iRows; ++row)
            for (int column = 0; column + 1 < m_iColumns; ++column) {
                const Hit &a = m_aHits[Index(column, row)], &b = m_aHits[Index(column + 1, row)];
                if (a.surface && b.surface)
                    steps.push_back((a.position - b.position).Length());
            }
        if (steps.empty())
            return;
        std::nth_element(steps.begin(), steps.begin() + std::ptrdiff_t(steps.size() / 2), steps.end());
        m_fJump = 16.0f * steps[steps.size() / 2];
    }
    bool Any() const { return m_fJump > 0.0f; }
    // Over the surface with a cell of margin all round and no jump in depth within it, so a
    // stamp near an outline still lands where it is drawn.
    bool Covers(float x, float y) const
    {
        const int column = int(std::floor((x - m_fLeft) / m_fCell)), row = int(std::floor((y - m_fTop) / m_fCell));
        if (column < 1 || row < 1 || column + 1 >= m_iColumns || row + 1 >= m_iRows)
            return false;
        const Hit &centre = m_aHits[Index(column, row)];
        for (int r = row - 1; r <= row + 1; ++r)
            for (int c = column - 1; c <= column + 1; ++c) {
                const Hit &hit = m_aHits[Index(c, r)];
                if (!hit.surface || (hit.position - centre.position).Length() > m_fJump)
                    return false;
            }
        return true;
    }

private:
    struct Hit {
        bool surface = false;
        General::Vector position{0, 0, 0};
    };
    size_t Index(int column, int row) const { return size_t(row) * size_t(m_iColumns) + size_t(column); }

    float m_fLeft, m_fTop, m_fCell;
    int m_iColumns, m_iRows;
    std::vector<Hit> m_aHits;
    float m_fJump = 0.0f;
};

// The square (left, top, side) in `rect` where the curve, fitted into it, puts the most of
// its stamps on the surface; the largest such square, then the one nearest the middle.
bool FindSquareOnSurface(General::NURBSCurve &curve, const SurfaceMask &mask, const float rect[4], float square[3])
{
    // The stamps' places in a unit square: the curve is affine, so fitting it elsewhere only
    // scales and moves them.
    constexpr float kUnit = 1000.0f;
    FitCurveToRect(curve, 0.0f, 0.0f, kUnit, kUnit);
    std::vector<General::Vector> unit;
    const General::Matrix toScreen = curve.GetTransform();
    for (float t : Operations::CurveOperation::StampPositions(curve, 48, false)) {
        const General::Vector p = toScreen.Transform(curve.Evaluate(t), 1.0f);
        unit.emplace_back(p.x / kUnit - 0.5f, p.y / kUnit - 0.5f, 0.0f);
    }
    if (unit.empty())
        return false;
    constexpr int kSteps = 9;
    float bestScore = 0.0f, bestSide = 0.0f, bestDistance = FLT_MAX;
    const float middleX = rect[0] + 0.5f * rect[2], middleY = rect[1] + 0.5f * rect[3];
    for (float fraction : {1.0f, 0.85f, 0.7f, 0.55f, 0.45f, 0.35f, 0.25f}) {
        const float side = fraction * std::min(rect[2], rect[3]);
        for (int i = 0; i < kSteps; ++i)
            for (int j = 0; j < kSteps; ++j) {
                const float x = rect[0] + rect[2] * (0.1f + 0.8f * float(i) / float(kSteps - 1));
                const float y = rect[1] + rect[3] * (0.1f + 0.8f * float(j) / float(kSteps - 1));
                int covered = 0;
                for (const General::Vector &p : unit)
                    covered += mask.Covers(x + p.x * side, y + p.y * side);
                const float score = float(covered) / float(unit.size());
                const float distance = std::hypot(x - middleX, y - middleY);
                // Larger squares come first: a smaller one must put more stamps on the surface.
                const bool better = score > bestScore + 0.01f;
                const bool nearer = score >= bestScore - 0.01f && side == bestSide && distance < bestDistance;
                if (better || nearer) {
                    bestScore = std::max(bestScore, score), bestSide = side, bestDistance = distance;
                    square[0] = x - 0.5f * side, square[1] = y - 0.5f * side, square[2] = side;
                }
            }
    }
    return bestScore > 0.0f;
}

}  // namespace

void FitCurveToRect(General::NURBSCurve &curve, float left, float top, float width, float height)
{
    const int count = curve.GetControlPointCount();
    if (count < 1)
        return;
    float minX = FLT_MAX, minY = FLT_MAX, maxX = -FLT_MAX, maxY = -FLT_MAX;
    for (int i = 0; i < count; ++i) {
        const General::Vector &p = curve.GetControlPoint(i);
        minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y), maxY = std::max(maxY, p.y);
    }
    const float extent = std::max(maxX - minX, maxY - minY);
    const float scale = extent > 0.0f ? std::min(width, height) / extent : 0.0f;
    const float centreX = 0.5f * (minX + maxX), centreY = 0.5f * (minY + maxY);
    General::Matrix toCurve = curve.GetTransform();
    if (!toCurve.Invert())
        return;
    for (int i = 0; i < count; ++i) {
        const General::Vector &p = curve.GetControlPoint(i);
        const General::Vector screen(left + 0.5f * width + (p.x - centreX) * scale,
                                     top + 0.5f * height - (p.y - centreY) * scale, 0.0f);
        curve.SetControlPoint(i, toCurve.Transform(screen, 1.0f));
    }
}

General::NURBSCurve *LoadShippedCurve(Scene &scene, const QString &file)
{
    General::NURBSCurve *last = scene.m_pCurves;
    while (last && last->GetNext())
        last = last->GetNext();
    if (!scene.Load(file, true, false))
        return nullptr;
    General::NURBSCurve *added = last ? last->GetNext() : scene.m_pCurves;
    if (!added)
        return nullptr;
    const float width = float(General::CurveHost().GetViewWidth());
    const float height = float(General::CurveHost().GetViewHeight());
    // Where the objects' surface shows, so that its stamps land (a box's middle may be a
    // hole); over the middle of the view when no object shows.
    float rect[4] = {0.2f * width, 0.2f * height, 0.6f * width, 0.6f * height};
    const bool objects = ObjectsOnScreen(scene, width, height, rect);
    std::optional<SurfaceMask> mask;
    if (objects)
        mask.emplace(rect);
    General::NURBSCurve *current = added;
    for (General::NURBSCurve *curve = added; curve; curve = curve->GetNext()) {
        float square[3] = {0.0f, 0.0f, 0.0f};
        if (mask && mask->Any() && FindSquareOnSurface(*curve, *mask, rect, square))
            FitCurveToRect(*curve, square[0], square[1], square[2], square[2]);
        else if (objects)
            FitCurveToRect(*curve, rect[0] + 0.25f * rect[2], rect[1] + 0.25f * rect[3], 0.5f * rect[2],
                           0.5f * rect[3]);
        else
            FitCurveToRect(*curve, rect[0], rect[1], rect[2], rect[3]);
        current = curve;
    }
    // The new curve is the one Stroke On Curve follows; the brush keeps the mouse. Picking it
    // in the Object List edits it, as any curve.
    Operations::CurveOperationHost &curves = Operations::CurveOperations();
    curves.EndCurveEditing();
    curves.StartCurveEditing(current);
    current->SetBeingEdited(false);
    curves.RefreshSceneInformation();
    curves.ShowCurveProperties();
    curves.Redraw();
    return current;
}

}  // namespace Commands
