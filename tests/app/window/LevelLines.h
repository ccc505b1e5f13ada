#pragma once
// A level's faces and vertices as lines, to compare the states a command, its undo and its redo
// leave, and the first line where two such lists part.
#include "mesh/levels/SubdivLevel.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace apptest {

// "level i face f: corners / neighbours" per face held (corner words whole, flags and all), then
// "level i vertex v: x y z" per vertex.
inline void AddFaceAndVertexLines(const SubdivLevel &level, int i, std::vector<std::string> &lines)
{
    level.WithFaces([&](const auto &faces) {
        for (unsigned f = 0; f < level.m_iFaceCount; ++f) {
            std::string line = "level " + std::to_string(i) + " face " + std::to_string(f) + ":";
            for (uint32_t corner : faces[f].m_iIndices)
                line += ' ' + std::to_string(corner);
            line += " /";
            for (int32_t adjacent : faces[f].m_iAdjacent)
                line += ' ' + std::to_string(adjacent);
            lines.push_back(line);
        }
    });
    for (unsigned v = 0; v < level.m_iVertexCount; ++v) {
        const General::Vector &p = level.m_pVertices[v].m_vPosition;
        char text[96];
        std::snprintf(text, sizeof text, "level %d vertex %u: %.6f %.6f %.6f", i, v, double(p.x), double(p.y),
                      double(p.z));
        lines.push_back(text);
    }
}

inline std::string FirstDifference(const std::vector<std::string> &expected, const std::vector<std::string> &actual)
{
    for (size_t i = 0; i < std::min(expected.size(), actual.size()); ++i)
        if (expected[i] != actual[i])
            return "expected " + expected[i] + "\n     got " + actual[i];
    if (expected.size() != actual.size())
        return std::to_string(expected.size()) + " lines expected, " + std::to_string(actual.size()) + " found";
    return {};
}

}  // namespace apptest
