/*
 * Draws the overlay's rectangles, lines, rings and wire boxes into an offscreen framebuffer and
 * checks single pixels of the result. The fixture's host hands projections to OpenGL, the test
 * draws in white on black, and Image() copies the framebuffer out for Lit() and LitNear() to
 * sample. The dark samples matter as much as the lit ones: they pin line width, rounding direction
 * and unfilled interiors.
 */
#include "GLContext.h"
#include "scene/camera/Camera.h"
#include "scene/camera/CameraHost.h"
#include "viewport/overlay/ViewOverlay.h"

#include <QImage>
#include <QOpenGLFramebufferObject>

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <memory>

namespace {

using General::Rect2D;
using General::Vector;

// The framebuffer, the viewport and the host's view size all use these two values, so one overlay
// unit stays one image pixel.
constexpr int kWidth = 64;
constexpr int kHeight = 48;

// A view of kWidth × kHeight pixels whose projections go straight to OpenGL.
class ViewHost : public CameraHost::Quiet {
public:
    ViewHost() { Install(this); }
    ~ViewHost() override { Install(nullptr); }
    int ViewWidth() const override { return kWidth; }
    int ViewHeight() const override { return kHeight; }
    void LoadProjection(const General::Matrix &projection) override
    {
        // GL_PROJECTION stays the current matrix mode afterwards.
        glMatrixMode(GL_PROJECTION);
        glLoadMatrixf(projection.m);
    }
};

// Draws into a cleared, view-sized framebuffer in white; Image() reads it back top row first.
class Overlay : public testing::Test {
protected:
    void SetUp() override
    {
        REQUIRE_GL();
        m_fbo = std::make_unique<QOpenGLFramebufferObject>(kWidth, kHeight);
        m_fbo->bind();
        glViewport(0, 0, kWidth, kHeight);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glColor3f(1, 1, 1);
    }
    void TearDown() override
    {
        // Null when SetUp left before creating the framebuffer; TearDown runs even then.
        if (m_fbo)
            m_fbo->release();
    }

    QImage Image() const
    {
        glFinish();
        return m_fbo->toImage(true);
    }
    static bool Lit(const QImage &image, int x, int y) { return qRed(image.pixel(x, y)) > 128; }
    // Lit at the pixel or one of its eight neighbours (for projected points).
    static bool LitNear(const QImage &image, int x, int y)
    {
        // The point must lie at least one pixel inside the image, or the neighbours fall outside
        // it.
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                if (Lit(image, x + dx, y + dy))
                    return true;
        return false;
    }

    // Declared first, so the host is installed before the camera and overlay are built and removed
    // after they are gone.
    ViewHost m_host;
    std::unique_ptr<QOpenGLFramebufferObject> m_fbo;
    Camera m_camera;
    ViewOverlay m_overlay{&m_camera};
};

TEST_F(Overlay, ARectangleIsDrawnThroughWholePixelsFromTheTopLeft)
{
    // Fractions are cut, not rounded: the top edge 10.6 lands on row 10, and row 11 must stay
    // dark.
    m_overlay.DrawRectangle(Rect2D(10.4f, 10.6f, 20.5f, 30.2f), true);
    const QImage image = Image();
    for (auto [x, y] : {std::pair{15, 10}, {20, 20}, {15, 30}, {10, 20}, {10, 10}})
        EXPECT_TRUE(Lit(image, x, y)) << x << "," << y;
    for (auto [x, y] : {std::pair{15, 20}, {15, 11}, {15, 9}, {21, 20}, {9, 20}, {15, 31}})
        EXPECT_FALSE(Lit(image, x, y)) << x << "," << y;
}

TEST_F(Overlay, TheScreenBoundsOfPointsAreDrawnAsOneRectangle)
{
    // Has to start out empty: a rectangle starting at the origin would keep 0 as its minimum
    // instead of 40 and 6.
    Rect2D bounds;
    for (auto [x, y] : {std::pair{44.f, 12.f}, {40.f, 20.f}, {52.f, 6.f}, {47.f, 9.f}})
        bounds.Extend(x, y);
    EXPECT_EQ(bounds, Rect2D(40, 6, 52, 20));
    m_overlay.DrawRectangle(bounds, true);
    const QImage image = Image();
    EXPECT_TRUE(Lit(image, 46, 6));
    EXPECT_TRUE(Lit(image, 46, 20));
    EXPECT_TRUE(Lit(image, 40, 13));
    EXPECT_TRUE(Lit(image, 52, 13));
    EXPECT_FALSE(Lit(image, 46, 13));
}

TEST_F(Overlay, ALineInPixelsDropsTheFractions)
{
    // Both ends cut to row 40, so the line is level; rounding 40.9 up would slant it towards row
    // 41.
    m_overlay.DrawLine(Vector(5.7f, 40.9f, 0), Vector(30.9f, 40.2f, 3), true);
    const QImage image = Image();
    for (int x : {6, 15, 29})
        EXPECT_TRUE(Lit(image, x, 40)) << x;
    EXPECT_FALSE(Lit(image, 15, 41));
    EXPECT_FALSE(Lit(image, 15, 39));
}

TEST_F(Overlay, AFourSegmentRingStartsAtTheRadiusOnXThenOnY)
{
    m_overlay.DrawCircle(Vector(32, 24, 0), Vector(0, 0, 1), 10.0f, 4, true);
    const QImage image = Image();
    // A diamond through (42, 24), (32, 34), (22, 24) and (32, 14).
    EXPECT_TRUE(Lit(image, 42, 24));
    // (37, 29) and (27, 19) are midpoints of two sides, so the sides are straight.
    EXPECT_TRUE(Lit(image, 32, 34));
    EXPECT_TRUE(Lit(image, 37, 29));
    EXPECT_TRUE(Lit(image, 27, 19));
    EXPECT_FALSE(Lit(image, 32, 24));
    EXPECT_FALSE(Lit(image, 40, 31));
    EXPECT_FALSE(Lit(image, 43, 24));
}

TEST_F(Overlay, FewerThanTwoSegmentsDrawARoundPointOfTheRadius)
{
    for (int segments : {1, 0}) {
        // Without this, the second pass could succeed on the first pass's pixels.
        glClear(GL_COLOR_BUFFER_BIT);
        m_overlay.DrawCircle(Vector(20, 20, 0), Vector(0, 0, 1), 8.0f, segments, true);
        const QImage image = Image();
        EXPECT_TRUE(Lit(image, 20, 20)) << segments;
        EXPECT_TRUE(Lit(image, 22, 20)) << segments;
        // Only 6 pixels from the centre yet dark, so the 8 acts as the point's width in pixels.
        EXPECT_FALSE(Lit(image, 26, 20)) << segments;
        // OpenGL returns two values here, the front and back modes.
        GLint mode[2];
        glGetIntegerv(GL_POLYGON_MODE, mode);
        EXPECT_EQ(mode[0], GL_FILL);
    }
}

TEST_F(Overlay, ARingAcrossAVerticalNormalStillHasAPlane)
{
    Vector x, y, z;
    // The length of 2 shows that the normal is scaled to unit length.
    ViewOverlay::RingAxes(Vector(0, 2, 0), x, y, z);
    for (const Vector &axis : {x, y, z})
        EXPECT_NEAR(axis.Length(), 1.0f, 1e-6f);
    EXPECT_NEAR(x.Dot(z), 0.0f, 1e-6f);
    EXPECT_NEAR(y.Dot(z), 0.0f, 1e-6f);
    EXPECT_NEAR(x.Dot(y), 0.0f, 1e-6f);
    EXPECT_EQ(z, Vector(0, 1, 0));

    // In the view, the ring lies where the camera projects its points.
    m_camera.m_mProjection = m_camera.GetProjectionMatrix(false);
    m_camera.m_aViewport[2] = kWidth;
    m_camera.m_aViewport[3] = kHeight;
    const Vector centre(0, 0, -20);
    m_overlay.DrawCircle(centre, Vector(0, 1, 0), 3.0f, 32, false);
    const QImage image = Image();
    for (const Vector &offset : {Vector(3, 0, 0), Vector(-3, 0, 0)}) {
        float px = 0, py = 0;
        m_camera.Project(centre + offset, px, py);
        EXPECT_TRUE(LitNear(image, int(px), int(py))) << px << "," << py;
    }
}

TEST_F(Overlay, AWireBoxDrawsAllTwelveEdges)
{
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // Y grows downwards as in the image, and the 0.375 shift puts whole coordinates inside a
    // pixel, not on its border.
    glOrtho(-0.375, kWidth - 0.375, kHeight - 0.375, -0.375, -100.0, 100.0);
    glMatrixMode(GL_MODELVIEW);
    // An oblique view (x + z, y + 0.3 z) shows every edge apart from the others.
    const float oblique[16] = {1, 0, 0, 0, 0, 1, 0, 0, 1, 0.3f, 1, 0, 0, 0, 0, 1};
    // OpenGL reads columns, so the third group of four moves z: corner (30, 20, 10) lands on (40,
    // 23).
    glLoadMatrixf(oblique);
    DrawWireBox(Vector(10, 10, 0), Vector(30, 20, 10));
    const QImage image = Image();
    // The middle of each edge: four along x, four along y, four along z.
    const std::pair<int, int> middles[] = {{20, 10}, {20, 20}, {30, 13}, {30, 23}, {10, 15}, {30, 15},
                                           {20, 18}, {40, 18}, {15, 11}, {35, 11}, {15, 21}, {35, 21}};
    for (auto [x, y] : middles)
        EXPECT_TRUE(LitNear(image, x, y)) << x << "," << y;
    // Inside both the near and far faces, so neither may be filled.
    EXPECT_FALSE(Lit(image, 24, 16));
    EXPECT_FALSE(Lit(image, 36, 15));
}

}  // namespace
