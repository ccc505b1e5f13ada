#pragma once
// The preferences the 3D view draws with, handed to it as plain values: at start-up and
// whenever the preferences window changes one.

struct PreferenceValues;
struct ViewSettings;

// Fills `view` from `preferences`; the toggles of the view itself (wireframe, culling, the
// layer-mask switch) are left as they are.
void ApplyViewPreferences(const PreferenceValues &preferences, ViewSettings &view);
