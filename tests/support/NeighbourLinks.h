#pragma once
// Whether the faces of a mesh name back the neighbours they name, as every face change must
// leave them.
#include "mesh/core/Mesh.h"

#include <optional>
#include <string>

namespace testsupport {

// Empty when every neighbour a face names names that face back; else the first face that is
// not named back, as "face F names face N, which does not name it back". None when the mesh
// holds fewer face records than it counts (its faces are on the drive).
inline std::optional<std::string> NeighbourNotNamingBack(const Mesh &mesh)
{
    std::string fault;
    const bool held = mesh.WithFaces([&](const auto &faces) {
        if (faces.GetItemCount() < mesh.m_iFaceCount)
            return false;
        const unsigned K = mesh.Corners();
        for (unsigned f = 0; f < mesh.m_iFaceCount && fault.empty(); ++f)
            for (unsigned s = 0; s < K && fault.empty(); ++s)
                if (const int32_t w = faces[f].m_iAdjacent[s];
                    w >= 0 && (unsigned(w) / K >= mesh.m_iFaceCount ||
                               faces[unsigned(w) / K].m_iAdjacent[unsigned(w) % K] != int32_t(f * K + s)))
                    fault = "face " + std::to_string(f) + " names face " + std::to_string(unsigned(w) / K) +
                            ", which does not name it back";
        return true;
    });
    if (!held)
        return std::nullopt;
    return fault;
}

}  // namespace testsupport
