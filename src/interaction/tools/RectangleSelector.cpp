#include "interaction/tools/RectangleSelector.h"

#include "interaction/Interface.h"
#include "interaction/tools/ToolHandlers.h"
#include "operations/Operation.h"
#include "scene/Brush.h"
#include "scene/Scene.h"

#include <algorithm>

RectangleSelector::~RectangleSelector()
{
    Interface *controller = Interface::Get();
    if (controller && controller->m_pRectangleSelector == this)
        controller->m_pRectangleSelector = nullptr;
}

void RectangleSelector::OnBegin(float x, float y)
{
    Interface *controller = Interface::Get();
    if (!controller)
        return;
    controller->m_pRectangleSelector = this;
    const int type = controller->m_pCurrentTool ? controller->m_pCurrentTool->m_iType : 0;
    if (type != Operations::kSelectObject && type != Operations::kSelectFace) {
        m_fStartX = -1.0f;
        return;
    }
    m_fStartX = x;
    m_fStartY = y;
    m_bFaces = type == Operations::kSelectFace;
    // Only a plain rectangle replaces: one that takes away or toggles changes what it covers alone.
    m_bReplaces = m_iMode == 0 && DrawsRectangles(controller->m_pCurrentTool) &&
                  controller->m_cPicker.GetPickCount() == 0;
    m_cClick.Begin(x, y);
}

void RectangleSelector::OnEnd(float x, float y)
{
    Interface *controller = Interface::Get();
    if (controller && controller->m_pRectangleSelector == this)
        controller->m_pRectangleSelector = nullptr;
    Scene *scene = Scene::GetCurrent();
    if (!IsActive() || !scene)
        return;
    // Either corner may be the start: the box is the same.
    const float left = std::min(m_fStartX, x), right = std::max(m_fStartX, x);
    const float top = std::min(m_fStartY, y), bottom = std::max(m_fStartY, y);
    m_cClick.Move(x, y);
    // Only a plain click beside the mesh clears; one that takes away or toggles has nothing there.
    if (m_bReplaces && m_cClick.IsClick())
        ClearSelectionByClick(*scene, !m_bFaces);
    else
        scene->SelectFacesInRectangle(!m_bFaces, m_iMode, left, top, right, bottom, m_bReplaces);
    m_fStartX = -1.0f;
    Interface::Redraw();
}
