#pragma once
// Only a click clears: with a selection tool, a press and release of the draw button beside
// every mesh within a few pixels of each other clears the selection, while a drag that
// reaches no face leaves it as it was (a sweep that slips past the mesh's edge must not lose
// what was gathered).

class Scene;

// Follows one gesture of the draw button (view fractions 0 to 1, as the tools get them).
class SelectionClick {
public:
    // How far, in pixels, the pointer may stray from the press for the gesture to be a click.
    static constexpr float kSlopPixels = 4.0f;

    void Begin(float x, float y);
    void Move(float x, float y);
    // Whether the pointer stayed within kSlopPixels of the press all along.
    bool IsClick() const { return m_bClick; }

private:
    float m_fX = 0.0f;
    float m_fY = 0.0f;
    bool m_bClick = true;
};

// Clears every selection as a step of its own and says how many faces it let go and that
// Ctrl+Z brings them back. `wholeObjects`: the Objects tool's click, whose step is an object
// selection.
void ClearSelectionByClick(Scene &scene, bool wholeObjects);
