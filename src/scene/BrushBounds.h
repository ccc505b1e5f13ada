#pragma once
// What a tool's size and strength can be, and the one way every road sets them: the brush
// page's fields and sliders, the step keys, the drags, tool files and the fit. Each value is
// held in the tool's own unit. A size is a length on the meshes, from the steps' floor to the
// slider's end the scene gives (fifty times its largest side); a window-space size is pixels.
// A strength is a length on the meshes for the tools that push by it, with the size's bounds;
// the others read it as a share of their strength maximum, whose end is the table's 100 at
// any scale.

class Brush;
class Scene;

struct BrushBounds {
    float lowest;
    float highest;

    float Hold(float value) const;

    // The largest side of the scene's meshes, each measured on its base; 0 without a mesh.
    static float SideOf(const Scene &scene);
    // The same for the current scene; 0 without one.
    static float SceneSide();
    // The farthest a length may go on meshes whose largest side is `side`: the table's 100 on
    // the 2 units it was made for, in proportion on any other (and the 100 without a mesh).
    // A typed value widens a slider up to it.
    static float EndFor(float side);
    // Sets the ends the fit gives the sliders of a tool on meshes whose largest side is `side`:
    // the values a person strokes with, the fitted default well inside. A size ends at the
    // side (a ring over the whole mesh), a strength that is a length at twice the side (a
    // stroke that moves about a quarter of it). A share tool's strength keeps the table's 100:
    // its end is what a stroke reads as full strength.
    static void FitEnds(Brush &tool, float side);
    // One step of a value by `share` of it, as the step keys take it, up or down: down never
    // reaches 0; up from at most the steps' floor of `maximum` goes to twice that floor, and
    // never past `maximum`.
    static float Step(float value, float share, float maximum, bool up);
    static BrushBounds Size(const Brush &tool, float sceneSide);
    static BrushBounds Strength(const Brush &tool, float sceneSide);

    // How a value past the tool's maximum (its slider's end) is taken: a typed one widens the
    // maximum to it, a stepped or dragged one stops at it.
    enum class PastMaximum { Widens, Stops };
    // Sets the tool's size (strength) held within its bounds on meshes of `sceneSide`; the
    // maximum it is measured against is held first, so that a damaged one (0, not a number)
    // never reaches a kernel. True when the maximum changed.
    static bool SetSize(Brush &tool, float value, float sceneSide, PastMaximum past);
    static bool SetStrength(Brush &tool, float value, float sceneSide, PastMaximum past);
    // Makes the tool's size (strength) the end of its slider, held within its bounds: a
    // double-click on the row. A share tool's strength maximum is what its strokes divide the
    // strength by, so it stays: the next stroke does what the page shows. True when the
    // maximum changed.
    static bool NarrowSize(Brush &tool, float sceneSide);
    static bool NarrowStrength(Brush &tool, float sceneSide);
    // Holds the tool's maximums, size and strength within their bounds, those a stroke of it
    // reads, in both spaces: what a tool file or a fit brings is taken as the page would take
    // it, and the pair of the space not in use is sound before the tool turns to it.
    static void HoldAll(Brush &tool, float sceneSide);
};
