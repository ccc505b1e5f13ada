#pragma once
// The rubber band: selects the faces (or, with the object-selection brush, the objects)
// inside the rectangle dragged in the view. With any other brush the gesture does nothing.
// Where the draw button draws rectangles, a plain one begun beside every mesh replaces the
// selection when it holds a face and a plain click there clears it; one that takes away or
// toggles changes only the faces it covers; one that holds no face changes nothing.

#include "interaction/handlers/Function.h"
#include "interaction/tools/SelectionClick.h"

class RectangleSelector : public Function {
public:
    // 0 selects, 1 toggles, 2 unselects.
    explicit RectangleSelector(int mode) : m_iMode(mode) {}
    ~RectangleSelector() override;

    void OnBegin(float x, float y) override;
    void OnMove(float x, float y) override { m_cClick.Move(x, y); }
    void OnEnd(float x, float y) override;

    // Whether the band is being drawn; its start corner (view units 0 to 1).
    bool IsActive() const { return m_fStartX != -1.0f; }
    float GetStartX() const { return m_fStartX; }
    float GetStartY() const { return m_fStartY; }
    int GetMode() const { return m_iMode; }

private:
    float m_fStartX = -1.0f;
    float m_fStartY = 0.0f;
    bool m_bFaces = false;     // started with the face-selection brush
    bool m_bReplaces = false;  // a plain one drawn with the draw button from beside every mesh
    SelectionClick m_cClick;
    int m_iMode;
};
