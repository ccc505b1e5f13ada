/*
 * Lets tests run view commands against a fake host and then read what the commands asked of it.
 * The fake answers queries from public fields that a test sets beforehand, and notes each request
 * in other fields as a flag, a count or the last value passed. The fixture installs it after the
 * base setup and withdraws it before the base teardown.
 */
#pragma once
// The controller with a recording stand-in for what the view and camera commands ask of
// the preferences, the view's toggles, the stencil, the stamp and the overlay picture.

#include "InteractionFixtures.h"

#include "interaction/commands/ViewCommandHost.h"
#include "viewport/view/ViewToggles.h"

class RecordingViewCommands : public ViewCommandHost::Quiet {
public:
    // Hands out the address of the test's own toggles, so commands change them directly and a test
    // can read the result.
    ViewToggles *Toggles() override { return &toggles; }
    void SetNavigating(bool on) override { navigating = on; }
    void EnableVideoBuffers() override { ++videoBufferRequests; }
    void SetMirror(int mode, const General::Vector &normal) override
    {
        mirrorMode = mode;
        mirrorNormal = normal;
    }
    float DollyAmount() const override { return dolly; }
    int NavigationControl() const override { return control; }
    float RollArea() const override { return rollArea; }
    bool LocalFocus() const override { return localFocus; }
    bool HasStencil() const override { return stencilLoaded; }
    void ToggleStencil() override { stencilShown = !stencilShown; }
    void UpdateStencil() override { ++stencilUpdates; }
    bool HasStamp() const override { return stampLoaded; }
    void ToggleStamp() override { stampActive = !stampActive; }
    void LoadOverlayImage(const QString &file) override { overlayLoads << file; }
    void ShowOverlayImage(bool active, float opacity) override
    {
        overlayActive = active;
        overlayOpacity = opacity;
    }

    ViewToggles toggles;
    bool navigating = false;
    int videoBufferRequests = 0;
    // Start values that stay in place until SetMirror is called.
    int mirrorMode = 99;
    General::Vector mirrorNormal{9, 9, 9};
    float dolly = 25.0f;
    int control = 0;
    float rollArea = 0.5f;
    bool localFocus = false;
    // No image is loaded at the start although both display flags are on, so a toggle that gets
    // through shows as false.
    bool stencilLoaded = false, stencilShown = true;
    int stencilUpdates = 0;
    bool stampLoaded = false, stampActive = true;
    QStringList overlayLoads;
    bool overlayActive = false;
    float overlayOpacity = 0.0f;
};

class ViewCommandTest : public InteractionTest {
protected:
    void SetUp() override
    {
        InteractionTest::SetUp();
        ViewCommandHost::Install(&m_view);
        // Tests compare the whole log, so lines written during setup have to go.
        Recorder().log.clear();
    }
    void TearDown() override
    {
        // The host was given a pointer to a member of this fixture, which must not stay installed
        // once the fixture is destroyed.
        ViewCommandHost::Install(nullptr);
        InteractionTest::TearDown();
    }
    Function *Send(int event, const char *name) { return m_interface->m_cEventHandler.OnUserEvent(event, name); }

    RecordingViewCommands m_view;
};
