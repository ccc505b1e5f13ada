/*
 * Carries out, reverses and stores edits of the scene's curve chain, and draws brush stamps along
 * a curve. Execute performs the edit named by the action code, then changes the code and the saved
 * values so that the next call takes it back; moving a point swaps positions and keeps its code.
 * Ownership follows the code: a curve waiting under kAddCurve outside the scene belongs to the
 * operation. Serialize names curves by chain position, so a record must be read while the chain is
 * as it was at writing. Drawing keeps no state here and works through the host.
 */
#include "operations/CurveOperation.h"

#include "foundation/Diagnostics.h"
#include "foundation/Progress.h"
#include "foundation/ShellServices.h"
#include "foundation/curves/NURBSCurve.h"
#include "foundation/Stream.h"
#include "operations/CurveOperationHost.h"
#include "scene/Scene.h"

#include <algorithm>
#include <cmath>

namespace Operations {

namespace {

// Gives -1 for a missing scene, a null curve or a curve outside the chain, so callers need only
// the one test.
int CurvePosition(const Scene *scene, const General::NURBSCurve *curve)
{
    int position = 0;
    for (const General::NURBSCurve *c = scene ? scene->m_pCurves : nullptr; c; c = c->GetNext(), ++position)
        if (c == curve)
            return position;
    return -1;
}

// Links the curve in at `position` of the chain, or at its end when the chain is shorter.
void InsertCurve(Scene &scene, General::NURBSCurve &curve, int position)
{
    if (position < 0) {
        scene.AddCurve(&curve);
        return;
    }
    // Walks with two pointers so the curve goes between them. In a chain A, C, position 1 stops
    // with A behind and C ahead, giving A, curve, C; position 0 makes the curve the new head.
    General::NURBSCurve *previous = nullptr;
    General::NURBSCurve *next = scene.m_pCurves;
    for (int i = 0; next && i < position; ++i) {
        previous = next;
        next = next->GetNext();
    }
    curve.SetNext(next);
    if (previous)
        previous->SetNext(&curve);
    else
        scene.m_pCurves = &curve;
    ++scene.m_iCurveCount;
}

// One curve's record alone: the curve record carries on through the chain otherwise.
bool SerializeOne(Stream &stream, General::NURBSCurve &curve)
{
    // The link is cut only for the call and restored even when the record fails, or the rest of
    // the chain would be lost.
    General::NURBSCurve *next = curve.GetNext();
    curve.SetNext(nullptr);
    const bool ok = curve.Serialize(stream);
    curve.SetNext(next);
    return ok;
}

}  // namespace

CurveOperation::CurveOperation(General::NURBSCurve *curve, int action) : m_pCurve(curve), m_iAction(action) {}

CurveOperation::~CurveOperation()
{
    // Under any other code the curve is the scene's. The scene test also covers an add that was
    // refused because the curve was already linked.
    if (m_iAction == kAddCurve && m_pCurve && !IsInScene())
        delete m_pCurve;
}

bool CurveOperation::IsInScene() const { return CurvePosition(Scene::GetCurrent(), m_pCurve) >= 0; }

void CurveOperation::Serialize(Stream &stream)
{
    const bool storing = stream.IsStoring();
    Scene *scene = Scene::GetCurrent();
    // A drawing's record is its code alone, so that the history can read it back as the
    // marker it is (the stamps are the stroke's own records).
    stream.Serialize(m_iAction);
    if (m_iAction == kDrawOnCurve)
        return;
    if (m_iAction == kInsertPoint || m_iAction == kRemovePoint || m_iAction == kSetPoint)
        stream.Serialize(m_iPointIndex).Serialize(m_vPosition.x).Serialize(m_vPosition.y).Serialize(m_vPosition.z);
    int position = storing ? CurvePosition(scene, m_pCurve) : -1;
    stream.Serialize(position);
    if (stream.HasError())
        return;
    // Position -1 means the curve was outside the scene, so an empty one is made for the record
    // below to fill. Any other position is looked up in the present chain.
    if (!storing && !m_pCurve) {
        if (position == -1) {
            m_pCurve = new General::NURBSCurve(2);
        } else {
            m_pCurve = scene ? scene->m_pCurves : nullptr;
            for (int i = 0; m_pCurve && i < position; ++i)
                m_pCurve = m_pCurve->GetNext();
            TV_CHECK(m_pCurve);
        }
    }
    if (m_iAction == kRemoveCurve || m_iAction == kAddCurve) {
        stream.Serialize(m_iChainPosition);
        if (m_pCurve && !stream.HasError())
            SerializeOne(stream, *m_pCurve);
    }
    // A curve waiting to go back lives on in the record only.
    if (storing && m_iAction == kAddCurve && position == -1) {
        // The null pointer makes a later read build the curve anew, and until then Execute does
        // nothing and the destructor has nothing to delete.
        delete m_pCurve;
        m_pCurve = nullptr;
    }
}

bool CurveOperation::Execute()
{
    if (!m_pCurve)
        return true;
    CurveOperationHost &host = CurveOperations();
    Scene *scene = Scene::GetCurrent();
    General::NURBSCurve &curve = *m_pCurve;
    switch (m_iAction) {
    case kRemoveCurve: {
        // The position is taken before unlinking, since undo needs it to restore the order. A
        // result of 0 or more also proves that there is a scene, which the code below relies on.
        const int position = CurvePosition(scene, m_pCurve);
        if (position < 0)
            return false;
        m_iChainPosition = position;
        host.EndCurveEditing();
        if (scene->m_pCurves == m_pCurve) {
            scene->m_pCurves = curve.GetNext();
        } else {
            General::NURBSCurve *previous = scene->m_pCurves;
            // The curve was found in the chain and is not its head, so this walk must meet it
            // before the end.
            while (previous->GetNext() != m_pCurve)
                previous = previous->GetNext();
            previous->SetNext(curve.GetNext());
        }
        if (scene->m_pCurrentCurve == m_pCurve)
            scene->m_pCurrentCurve = nullptr;
        curve.SetNext(nullptr);
        --scene->m_iCurveCount;
        m_iAction = kAddCurve;
        host.Redraw();
        host.RefreshSceneInformation();
        return true;
    }
    case kAddCurve:
        // Linking a curve that is already in the chain would overwrite its next pointer and could
        // drop curves or close a loop.
        if (!scene || IsInScene())
            return false;
        InsertCurve(*scene, *m_pCurve, m_iChainPosition);
        m_iAction = kRemoveCurve;
        host.EndCurveEditing();
        host.StartCurveEditing(m_pCurve);
        host.RefreshSceneInformation();
        host.ShowCurveProperties();
        host.Redraw();
        return true;
    case kInsertPoint:
        // An index equal to the count is allowed: undoing the removal of the last of 5 points
        // inserts at 4 when 4 points remain. On failure the code is left unchanged.
        if (m_iPointIndex < -1 || m_iPointIndex > curve.GetControlPointCount() ||
            !curve.InsertControlPoint(m_vPosition, m_iPointIndex))
            return false;
        m_iAction = kRemovePoint;
        // Index -1 appends, but the removal needs a real index: a curve that grew from 4 to 5
        // points stores 4.
        if (m_iPointIndex == -1)
            m_iPointIndex = curve.GetControlPointCount() - 1;
        curve.SetSelectedPoint(curve.GetControlPointCount() - 1);
        host.Redraw();
        return true;
    case kRemovePoint: {
        const int count = curve.GetControlPointCount();
        if (m_iPointIndex < 0 || m_iPointIndex >= count)
            return false;
        m_iAction = kInsertPoint;
        // The position has to be saved before the point goes, as it is what the inverse insertion
        // puts back.
        m_vPosition = curve.GetControlPoint(m_iPointIndex);
        curve.RemoveControlPoint(m_iPointIndex);
        // The count is from before the removal. Removing point 2 of 5 selects its successor, now
        // at 2; removing point 4 selects 3.
        curve.SetSelectedPoint(m_iPointIndex < count - 1 ? m_iPointIndex : m_iPointIndex - 1);
        host.Redraw();
        return true;
    }
    case kSetPoint: {
        if (m_iPointIndex < 0 || m_iPointIndex >= curve.GetControlPointCount())
            return false;
        const General::Vector kept = curve.GetControlPoint(m_iPointIndex);
        curve.SetControlPoint(m_iPointIndex, m_vPosition);
        // A closed curve repeats points at its ends: the copy moves with the point.
        const int copy = curve.GetDuplicateIndex(m_iPointIndex);
        if (copy >= 0)
            curve.SetControlPoint(copy, m_vPosition);
        // Keeping the old position makes the same code its own inverse: the next Execute moves the
        // point back and saves the new position again.
        m_vPosition = kept;
        host.Redraw();
        return true;
    }
    case kDrawOnCurve:
        return DrawOnCurve();
    default:
        return true;
    }
}

std::vector<float> CurveOperation::StampPositions(General::NURBSCurve &curve, int stamps, bool equalSpacing)
{
    std::vector<float> positions;
    // A curve needs more control points than its degree, so one of degree 2 needs at least three.
    if (stamps < 1 || curve.GetControlPointCount() <= curve.GetDegree())
        return positions;
    // Counting stamps rather than stepping a float up to the end: one stamp is the start
    // alone, and a step of zero (a curve of no length) cannot loop for ever.
    if (equalSpacing) {
        // The chord lengths are brought up to date before the total is read. With a total of 10,
        // five stamps fall at 0, 2.5, 5, 7.5 and 10.
        curve.UpdateChordLengths();
        const float total = curve.GetTotalLength();
        if (!std::isfinite(total) || total < 0.0f)
            return positions;
        for (int i = 0; i < stamps; ++i)
            positions.push_back(stamps == 1 ? 0.0f : total * float(i) / float(stamps - 1));
        return positions;
    }
    const float last = curve.GetLastKnot();
    // A closed curve leaves out a stretch as long as its degree at both ends of the knot range.
    // With degree 2 and a last knot of 7, three stamps fall at 2, 3.5 and 5.
    const float start = curve.IsClosed() ? float(curve.GetDegree()) : 0.0f;
    const float end = last - start;
    if (!std::isfinite(last) || end < start)
        return positions;
    for (int i = 0; i < stamps; ++i)
        positions.push_back(stamps == 1 ? start : start + (end - start) * float(i) / float(stamps - 1));
    return positions;
}

bool CurveOperation::DrawOnCurve()
{
    CurveOperationHost &host = CurveOperations();
    if (const QString why = host.CannotFollowCurve(); !why.isEmpty()) {
        General::Shell().SetStatusMessage(why, 2);
        return false;
    }
    CurveOperationHost::DrawOptions options;
    if (!host.RunDrawOnCurveDialog(options))
        return false;
    // The positions are worked out before the stroke begins, so a curve that cannot take stamps
    // leaves no open stroke behind.
    const std::vector<float> positions = StampPositions(*m_pCurve, options.stamps, options.equalSpacing);
    if (positions.empty()) {
        Log("Draw on curve: %d stamps cannot be placed on this curve\n", options.stamps);
        General::Shell().SetStatusMessage(QStringLiteral("Nothing stroked: the curve has too few points."), 2);
        return false;
    }
    host.BeginCurveStroke(options.equalSpacing);
    const float last = m_pCurve->GetLastKnot();
    General::NURBSCurve *profile = m_pCurve->GetProfile();
    // Each stamp is a pick and a brush sample: a long run shows its progress and stops at
    // Escape, keeping the stamps drawn so far as the one action that undo takes back.
    General::ProgressRun progress(QStringLiteral("Drawing on curve..."), positions.size(), 100);
    size_t drawn = 0;
    for (float position : positions) {
        // Escape is looked at only between stamps, so at least one is drawn and the count tells
        // how many were tried.
        if (drawn > 0) {
            General::Progress().Advance();
            // The request can only arrive while events run, which the meter does at its steps.
            if (General::Shell().TakeCancelRequest())
                break;
        }
        ++drawn;
        // Equal spacing gives arc lengths, which must be turned into curve parameters before
        // evaluating; otherwise the positions are parameters already.
        const float t = options.equalSpacing ? m_pCurve->GetParameterAtLength(position) : position;
        float pressure = 1.0f;
        // The profile's height gives the pressure at the same fraction of its own range: parameter
        // 3 of 6 reads a profile ending at 4 at 2. Without a usable profile the pressure stays 1,
        // and the test of last prevents a division by zero.
        if (profile && profile->GetControlPointCount() > profile->GetDegree() && last > 0.0f) {
            const float length = profile->GetLastKnot();
            pressure = profile->Evaluate(std::min(t / last * length, length)).y;
        }
        host.Stamp(*m_pCurve, m_pCurve->Evaluate(t), pressure);
    }
    progress.End();
    // The result is taken before the stroke is closed. It tells whether the stamps changed
    // anything, and it is returned even after a stop at Escape.
    const bool stamped = host.FinishCurveStroke();
    host.EndCurveStroke();
    if (drawn < positions.size()) {
        const QString stopped = QStringLiteral("Draw On Curve stopped at Escape: %1 of %2 stamps drawn.")
                                    .arg(drawn)
                                    .arg(positions.size());
        Log("%s\n", stopped.toUtf8().constData());
        General::Shell().SetStatusMessage(stopped, 1);
    } else if (!stamped)
        General::Shell().SetStatusMessage(
            QStringLiteral("Nothing stroked: no stamp along the curve met an object the brush can change."), 2);
    return stamped;
}

}  // namespace Operations
