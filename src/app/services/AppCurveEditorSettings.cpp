/*
 * Reads the falloff editors' colours and pick box size from the window's preferences at each call,
 * so an editor that asks again gets the present values.
 */
#include "app/services/AppCurveEditorSettings.h"

#include "app/settings/Preferences.h"
#include "app/window/Tevrin.h"

namespace {
// Each channel times 255, truncated; opaque.
QColor Opaque(const General::Color &colour)
{
    // A channel of 0.5 gives 127.5 and so 127. Channels must lie within 0 to 1: 1.2 would give
    // 306, outside what QColor accepts.
    return QColor(int(colour.r * 255.0f), int(colour.g * 255.0f), int(colour.b * 255.0f), 255);
}
}  // namespace

QColor AppCurveEditorSettings::CurveColor() const
{
    return Opaque(Preferences::InForce(m_rWindow.GetPreferences()).FalloffCurve);
}

QColor AppCurveEditorSettings::FillColor() const
{
    return Opaque(Preferences::InForce(m_rWindow.GetPreferences()).FalloffFill);
}

QColor AppCurveEditorSettings::HullColor() const
{
    return Opaque(Preferences::InForce(m_rWindow.GetPreferences()).FalloffHull);
}

int AppCurveEditorSettings::DragBoxSize() const
{
    return Preferences::InForce(m_rWindow.GetPreferences()).DragBoxSize;
}
