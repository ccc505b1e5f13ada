/*
 * Counts, in one pass over a level's faces, those that are active and mapped but not visible,
 * stopping at the smaller of both face counts.
 */
#include "mesh/object/HiddenByPerson.h"

#include "mesh/levels/SubdivLevel.h"
#include "mesh/subdivision/LevelFaceBits.h"

#include <algorithm>

using namespace LevelBits;

unsigned HiddenByPerson(const SubdivLevel &level)
{
    return level.WithFaces([&](const auto &faces) {
        unsigned hidden = 0;
        for (unsigned f = 0; f < std::min(level.m_iFaceCount, faces.GetItemCount()); ++f)
            hidden += IsActive(faces[f]) && IsMapped(faces[f]) && !IsVisible(faces[f]) ? 1 : 0;
        return hidden;
    });
}
