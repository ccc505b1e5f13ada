#pragma once
// What the brush page lets a tool's size and strength be: above zero, and no larger than a
// stroke on the scene can use. A world-space size or a soft brush's push is a length on the
// meshes, so its bounds follow the scene's largest side; a window-space size is in pixels.

class Brush;

namespace GUI {

struct BrushBounds {
    float lowest;
    float highest;

    float Hold(float value) const;

    // The largest side of the current scene's meshes; 0 without a mesh.
    static float SceneSide();
    static BrushBounds Size(const Brush &tool, float sceneSide);
    static BrushBounds Strength(const Brush &tool, float sceneSide);
};

}  // namespace GUI
