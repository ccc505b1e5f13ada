/*
 * Tells a click from a drag and clears the selection for a click. A gesture starts with Begin, and
 * each Move may end its standing as a click but not restore it. The clearing counts the selected
 * faces first, so that the status message can name the number.
 */
#include "interaction/tools/SelectionClick.h"

#include "foundation/ShellServices.h"
#include "interaction/InteractionServices.h"
#include "mesh/levels/SubdivLevel.h"
#include "mesh/object/Object.h"
#include "mesh/object/ShownSelection.h"
#include "scene/Scene.h"

#include <QCoreApplication>

#include <cmath>
#include <cstdint>

void SelectionClick::Begin(float x, float y)
{
    m_fX = x;
    m_fY = y;
    m_bClick = true;
}

void SelectionClick::Move(float x, float y)
{
    const InteractionServices &host = InteractionHost();
    const float dx = (x - m_fX) * float(host.GetViewWidth()), dy = (y - m_fY) * float(host.GetViewHeight());
    // Once false it stays false: in a view 1000 pixels wide a move of 0.005 is 5 pixels, over the
    // limit, even if the pointer returns.
    m_bClick = m_bClick && std::hypot(dx, dy) <= kSlopPixels;
}

void ClearSelectionByClick(Scene &scene, bool wholeObjects)
{
    uint64_t faces = 0;
    for (Object *object = scene.m_pObjects; object; object = object->m_pNextObject)
        for (const SubdivLevel *level = object; level; level = level->m_pNext)
            faces += CountShownSelection(*level);
    // Runs even when no face was counted; only the message is left out then.
    scene.ClearSelection(wholeObjects);
    if (faces == 0)
        return;
    General::Shell().SetStatusMessage(
        faces == 1 ? QCoreApplication::translate("Interface", "Cleared the selection of 1 face; Ctrl+Z brings it back.")
                   : QCoreApplication::translate("Interface",
                                                 "Cleared the selection of %1 faces; Ctrl+Z brings them back.")
                         .arg(faces),
        0);
}
