#include "interaction/commands/ShippedCurve.h"

#include "foundation/curves/CurveServices.h"
#include "foundation/curves/NURBSCurve.h"
#include "foundation/math/AABB.h"
#include "interaction/InteractionServices.h"
#include "mesh/object/Object.h"
#include "operations/CurveOperationHost.h"
#include "scene/Scene.h"
#include "scene/camera/Camera.h"

#include <QString>

#include <algorithm>
#include <cfloat>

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
    // Over the middle of the objects' boxes as the view shows them (a box's corners reach
    // past the surface it holds, so half of it keeps the curve on the surface), else over the
    // middle of the view.
    float rect[4] = {0.2f * width, 0.2f * height, 0.6f * width, 0.6f * height};
    if (ObjectsOnScreen(scene, width, height, rect)) {
        rect[0] += 0.25f * rect[2], rect[1] += 0.25f * rect[3];
        rect[2] *= 0.5f, rect[3] *= 0.5f;
    }
    General::NURBSCurve *current = added;
    for (General::NURBSCurve *curve = added; curve; curve = curve->GetNext()) {
        FitCurveToRect(*curve, rect[0], rect[1], rect[2], rect[3]);
        current = curve;
    }
    Operations::CurveOperationHost &curves = Operations::CurveOperations();
    curves.EndCurveEditing();
    curves.StartCurveEditing(current);
    curves.RefreshSceneInformation();
    curves.ShowCurveProperties();
    curves.Redraw();
    return current;
}

}  // namespace Commands
