#pragma once
// A grey picture of a mesh as a camera sees it, drawn on the processor: each face flat, lit
// from the camera, the nearest face winning each pixel. Enough to count the pixels a stroke
// changed and to look at its swell, without a window or OpenGL.
#include "mesh/core/Mesh.h"
#include "scene/camera/Camera.h"

#include <QImage>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

namespace bench {

class FlatPicture {
public:
    // The part of the view from (left, top), `width` by `height` view pixels, drawn with
    // `scale` picture pixels a view pixel.
    FlatPicture(float left, float top, int width, int height, int scale)
        : m_fLeft(left), m_fTop(top), m_iScale(scale), m_iWidth(width * scale), m_iHeight(height * scale)
    {
    }

    std::vector<uint8_t> Draw(const Mesh &mesh, const Camera &camera)
    {
        const size_t pixels = size_t(m_iWidth) * size_t(m_iHeight);
        std::vector<uint8_t> grey(pixels, 0);
        m_aDepth.assign(pixels, std::numeric_limits<float>::max());
        m_aPlaces.resize(mesh.m_iVertexCount);
        for (unsigned v = 0; v < mesh.m_iVertexCount; ++v) {
            Projected &p = m_aPlaces[v];
            camera.Project(mesh.m_pVertices[v].m_vPosition, p.x, p.y, &p.z);
            p.x = (p.x - m_fLeft) * float(m_iScale);
            p.y = (p.y - m_fTop) * float(m_iScale);
        }
        const General::Vector eye = camera.GetPosition();
        for (unsigned f = 0; f < mesh.m_iFaceCount; ++f) {
            unsigned c[4];
            const unsigned n = mesh.FaceCorners(f, c);
            const auto at = [&](unsigned i) { return mesh.m_pVertices[c[i]].m_vPosition; };
            const General::Vector normal =
                n == 3 ? (at(1) - at(0)).Cross(at(2) - at(0)) : (at(2) - at(0)).Cross(at(3) - at(1));
            const General::Vector toEye = eye - at(0);
            const float lengths = normal.Length() * toEye.Length();
            const float lit = lengths > 0.0f ? std::fabs(normal.Dot(toEye)) / lengths : 0.0f;
            const uint8_t shade = uint8_t(40.0f + 215.0f * lit);
            Triangle(m_aPlaces[c[0]], m_aPlaces[c[1]], m_aPlaces[c[2]], shade, grey);
            if (n == 4)
                Triangle(m_aPlaces[c[0]], m_aPlaces[c[2]], m_aPlaces[c[3]], shade, grey);
        }
        return grey;
    }

    // How many pixels differ by more than a couple of grey levels.
    static int Changed(const std::vector<uint8_t> &a, const std::vector<uint8_t> &b)
    {
        int changed = 0;
        for (size_t i = 0; i < std::min(a.size(), b.size()); ++i)
            changed += std::abs(int(a[i]) - int(b[i])) > 2;
        return changed;
    }

    bool Save(const std::vector<uint8_t> &grey, const QString &file) const
    {
        const QImage image(grey.data(), m_iWidth, m_iHeight, m_iWidth, QImage::Format_Grayscale8);
        return image.save(file);
    }

private:
    struct Projected {
        float x, y, z;
    };
    float m_fLeft, m_fTop;
    int m_iScale, m_iWidth, m_iHeight;
    std::vector<float> m_aDepth;
    std::vector<Projected> m_aPlaces;

    void Triangle(const Projected &a, const Projected &b, const Projected &c, uint8_t shade, std::vector<uint8_t> &grey)
    {
        const float area = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
        if (area == 0.0f || !std::isfinite(area))
            return;
        const int x0 = std::max(0, int(std::floor(std::min({a.x, b.x, c.x}))));
        const int x1 = std::min(m_iWidth - 1, int(std::ceil(std::max({a.x, b.x, c.x}))));
        const int y0 = std::max(0, int(std::floor(std::min({a.y, b.y, c.y}))));
        const int y1 = std::min(m_iHeight - 1, int(std::ceil(std::max({a.y, b.y, c.y}))));
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) {
                const float px = float(x) + 0.5f, py = float(y) + 0.5f;
                const float wa = ((b.x - px) * (c.y - py) - (b.y - py) * (c.x - px)) / area;
                const float wb = ((c.x - px) * (a.y - py) - (c.y - py) * (a.x - px)) / area;
                const float wc = 1.0f - wa - wb;
                if (wa < 0.0f || wb < 0.0f || wc < 0.0f)
                    continue;
                const float z = wa * a.z + wb * b.z + wc * c.z;
                const size_t i = size_t(y) * size_t(m_iWidth) + size_t(x);
                if (z < m_aDepth[i]) {
                    m_aDepth[i] = z;
                    grey[i] = shade;
                }
            }
    }
};

}  // namespace bench
