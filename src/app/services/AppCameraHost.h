#pragma once
// What cameras and lights ask of the program: the view answers for its size, OpenGL state
// and redraw; the preferences for Dolly With Focus; the Properties windows refresh the
// pages of a camera or image plane that moved.

#include "scene/camera/CameraHost.h"

class Tevrin;

class AppCameraHost : public CameraHost {
public:
    explicit AppCameraHost(Tevrin &window) : m_rWindow(window) {}

    int ViewWidth() const override;
    int ViewHeight() const override;
    float ViewAspect() const override;
    bool OffscreenRatios(float &width, float &height) const override;
    void LoadProjection(const General::Matrix &projection) override;
    uint32_t UploadTexture(uint32_t texture, const QImage &pixels) override;
    void DeleteTexture(uint32_t texture) override;
    Camera *ActiveCamera() const override;
    void Redraw() override;
    void RefreshProperties(const QString &page) override;
    bool DollyWithFocus() const override;
    // The command line's test switch.
    bool TestLog() const override;
    // The view's own host, which answers for it while this one is not installed; null without a view.
    CameraHost *ViewHost() const;

private:
    Tevrin &m_rWindow;
};
