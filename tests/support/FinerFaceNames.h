#pragma once
// Whether the faces of a level that holds part of its faces name the faces below they were
// made from: child c of face g is named g × k + c, holds one corner of g, the point on g's
// centre (numbered faceBase + g) and points on g's edges (edgeBase + the lower of the edge's
// two sides, face × k + slot); g may be away only when the level below keeps faces in its files.
// Where g has no neighbour a delete may have taken it: the point
// keeps the number of either side, or, when the level below names its faces through a map (and
// so keeps their numbers), any edge number. With `flat` every corner also lies within g's box
// across x and y (a flat grid facing the camera).
#include "mesh/core/MeshRecords.h"
#include "mesh/levels/SubdivLevel.h"
#include "mesh/object/Object.h"

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace testsupport {

inline std::map<unsigned, unsigned> MapPairs(const General::Map &map)
{
    std::map<unsigned, unsigned> pairs;
    for (const General::IntPair &pair : map)
        pairs[unsigned(pair.first)] = unsigned(pair.second);
    return pairs;
}

// Empty when every such level of the object names its faces and points as above; else the first
// fault. Levels over a base of polygons, or whose faces are on the drive, are passed over.
inline std::string FinerFaceOutOfPlace(const Object &object, bool flat)
{
    for (int i = 1; i < object.LevelCount(); ++i) {
        const SubdivLevel &below = *object.GetLevel(i - 1), &finer = *object.GetLevel(i);
        if (finer.m_bFull || (i == 1 && object.m_aGenericFaces.HasItems()))
            continue;
        const bool held = below.WithFaces([&](const auto &f) { return f.GetItemCount() >= below.m_iFaceCount; }) &&
                          finer.m_pQuads.GetItemCount() >= finer.m_iFaceCount &&
                          below.m_pVertices.GetItemCount() >= below.m_iVertexCount &&
                          finer.m_pVertices.GetItemCount() >= finer.m_iVertexCount;
        if (!held)
            continue;
        const std::string level = "level " + std::to_string(i) + " of " + object.GetObjectName().toStdString();
        const unsigned k = below.m_eType == Mesh::typeQuadric ? 4 : 3;
        const unsigned T = below.m_iTotalFaceCount ? below.m_iTotalFaceCount : below.m_iFaceCount;
        if (finer.m_iTotalFaceCount != k * T)
            return level + " counts " + std::to_string(finer.m_iTotalFaceCount) + " faces over " + std::to_string(T);
        const bool mapped = !below.m_bFull && below.m_aFaceMap.HasItems();
        const bool away = below.m_bFacesRemoved || !below.m_cParked.IsEmpty() || object.m_bLevelsOnDisk;
        const std::map<unsigned, unsigned> belowFaces = MapPairs(below.m_aFaceMap),
                                           belowVertices = MapPairs(below.m_aVertexMap);
        if (mapped && belowFaces.size() != below.m_iFaceCount)
            return "the level below " + level + " does not map each of its faces";
        std::map<unsigned, unsigned> local;
        std::vector<unsigned> global(below.m_iFaceCount);
        for (unsigned f = 0; f < below.m_iFaceCount; ++f) {
            global[f] = mapped ? belowFaces.at(f) : f;
            local[global[f]] = f;
        }
        const auto vertexNumber = [&](uint32_t v) {
            const auto found = belowVertices.find(v);
            return found == belowVertices.end() ? v : found->second;
        };
        const uint32_t faceBase = below.m_iGlobalVertexBound   ? below.m_iGlobalVertexBound
                                  : below.m_iTotalVertexCount ? below.m_iTotalVertexCount
                                                              : below.m_iVertexCount;
        const uint32_t edgeBase = faceBase + T;
        const std::map<unsigned, unsigned> faces = MapPairs(finer.m_aFaceMap), vertices = MapPairs(finer.m_aVertexMap);
        if (faces.size() != finer.m_iFaceCount || vertices.size() != finer.m_iVertexCount)
            return level + "'s maps do not pair every face and vertex";
        std::set<unsigned> named;
        for (const auto &[f, number] : faces) {
            const std::string face =
                level + " face " + std::to_string(f) + " (named " + std::to_string(number) + ")";
            if (!named.insert(number).second)
                return face + " is named twice";
            const unsigned g = number / k;
            if (!local.count(g)) {
                // Faces below that were removed, or wait on the drive, are held in their files.
                if (away)
                    continue;
                return face + " names face " + std::to_string(g) + ", which the level below does not hold";
            }
            std::vector<uint32_t> corners;
            std::set<uint32_t> edges;
            bool open = false;
            below.WithFaces([&](const auto &records) {
                const auto &parent = records[local.at(g)];
                for (uint32_t c : parent.m_iIndices)
                    corners.push_back(c & MeshFlags::kIndexMask);
                for (unsigned s = 0; s < k; ++s) {
                    uint32_t key = g * k + s;
                    if (const int32_t w = parent.m_iAdjacent[s]; w >= 0 && unsigned(w) / k < below.m_iFaceCount)
                        key = std::min(key, global[unsigned(w) / k] * k + unsigned(w) % k);
                    else if (w != -1 && uint32_t(w) >= 0x80000000u)
                        key = std::min(key, uint32_t(w) - 0x80000000u);
                    else
                        open = true;
                    edges.insert(edgeBase + key);
                }
            });
            std::set<uint32_t> cornerNumbers;
            float low[2] = {1e9f, 1e9f}, high[2] = {-1e9f, -1e9f};
            for (uint32_t c : corners) {
                cornerNumbers.insert(vertexNumber(c));
                const General::Vector &p = below.m_pVertices[c].m_vPosition;
                low[0] = std::min(low[0], p.x), high[0] = std::max(high[0], p.x);
                low[1] = std::min(low[1], p.y), high[1] = std::max(high[1], p.y);
            }
            unsigned ownCorners = 0;
            bool centre = false;
            for (uint32_t c : finer.m_pQuads[f].m_iIndices) {
                const uint32_t v = c & MeshFlags::kIndexMask;
                if (!vertices.count(v))
                    return face + " holds vertex " + std::to_string(v) + " of " + std::to_string(finer.m_iVertexCount);
                const uint32_t n = vertices.at(v);
                const General::Vector &p = finer.m_pVertices[v].m_vPosition;
                if (flat && (p.x < low[0] - 1e-4f || p.x > high[0] + 1e-4f || p.y < low[1] - 1e-4f ||
                             p.y > high[1] + 1e-4f))
                    return face + " has a corner outside face " + std::to_string(g) + " below";
                if (cornerNumbers.count(n))
                    ++ownCorners;
                else if (n == faceBase + g)
                    centre = true;
                else if (!edges.count(n) && !(open && mapped && n >= edgeBase && n < edgeBase + k * T))
                {
                    std::string words = face + " holds vertex " + std::to_string(n) + ", which face " +
                                        std::to_string(g) + " below names nowhere (its corners";
                    for (uint32_t c : cornerNumbers)
                        words += ' ' + std::to_string(c);
                    words += ", its edges";
                    for (uint32_t e : edges)
                        words += ' ' + std::to_string(e);
                    return words + ", centre " + std::to_string(faceBase + g) + ")";
                }
            }
            if (ownCorners != 1 || !centre)
                return face + " holds " + std::to_string(ownCorners) + " corners of face " + std::to_string(g) +
                       (centre ? "" : " and not its centre");
        }
    }
    return {};
}

}  // namespace testsupport
