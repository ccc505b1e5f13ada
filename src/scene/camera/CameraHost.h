#pragma once
// What cameras and lights need of the layers above: the 3D view's size and OpenGL
// state, the redraw request, the properties windows, two preferences and the active
// camera. The application installs its implementation; until then (and in tests that
// install none) every call answers as a program without a view would.

#include "foundation/Installable.h"
#include "foundation/math/Matrix.h"

#include <QString>

#include <cstdint>

class Camera;
class QImage;

class CameraHost : public General::Installable<CameraHost> {
public:
    class Quiet;
    virtual ~CameraHost() = default;

    // --- 3D view -------------------------------------------------------------
    // The view's size in pixels.
    virtual int ViewWidth() const = 0;
    virtual int ViewHeight() const = 0;
    // The aspect the view keeps for the image plane.
    virtual float ViewAspect() const = 0;
    // needed size / buffer size of the off-screen buffer; false when the view draws
    // straight to its window.
    virtual bool OffscreenRatios(float &width, float &height) const = 0;
    // Loads the matrix as the OpenGL projection.
    virtual void LoadProjection(const General::Matrix &projection) = 0;
    // Uploads 32-bit BGRA pixels into the texture; a texture name of 0 asks for a new
    // one. The texture name used, 0 when there is no context.
    virtual uint32_t UploadTexture(uint32_t texture, const QImage &pixels) = 0;
    virtual void DeleteTexture(uint32_t texture) = 0;
    // The scene's active camera; null when there is no scene.
    virtual Camera *ActiveCamera() const = 0;

    // --- interface and panels ------------------------------------------------
    // Repaints the 3D view.
    virtual void Redraw() = 0;
    // Every properties window showing a page of this type refreshes it.
    virtual void RefreshProperties(const QString &page) = 0;

    // --- preferences ---------------------------------------------------------
    // "DollyWithFocus": focusing also frames the focused sphere.
    virtual bool DollyWithFocus() const = 0;
    // The test-log switch of the command line.
    virtual bool TestLog() const = 0;
};

class CameraHost::Quiet : public CameraHost {
public:
    int ViewWidth() const override { return 0; }
    int ViewHeight() const override { return 0; }
    float ViewAspect() const override { return 1.0f; }
    bool OffscreenRatios(float &, float &) const override { return false; }
    void LoadProjection(const General::Matrix &) override {}
    uint32_t UploadTexture(uint32_t, const QImage &) override { return 0; }
    void DeleteTexture(uint32_t) override {}
    Camera *ActiveCamera() const override { return nullptr; }
    void Redraw() override {}
    void RefreshProperties(const QString &) override {}
    bool DollyWithFocus() const override { return true; }
    bool TestLog() const override { return false; }
};
