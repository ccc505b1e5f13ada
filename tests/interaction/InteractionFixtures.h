/*
 * Builds the surroundings the interaction tests run in and records what the controller does to
 * them. InteractionTest installs its two hosts first, then creates the scene and the interface;
 * TearDown undoes this in the opposite order. Watch swaps a handler's body for one that writes to
 * m_events and can hand back a RecordingTool, whose calls land in m_toolLog. Tests drive the
 * interface and then compare these logs, or the counters and lists of m_host, with what they
 * expect.
 */
#pragma once
// A controller over a scene with a camera, a 200 x 100 view placed at (10, 20) in the main
// window, and a recording stand-in for the view, the panels and the trays.

#include "foundation/curves/CurveServices.h"
#include "support/RecordingShell.h"
#include "interaction/InteractionMeshHost.h"
#include "interaction/Interface.h"
#include "interaction/handlers/Function.h"
#include "mesh/object/Object.h"
#include "scene/Scene.h"
#include "support/MeshFixtures.h"
#include "support/WindowlessMeshHost.h"

#include <gtest/gtest.h>

#include <QStringList>
#include <QTemporaryDir>

#include <memory>
#include <vector>

// The public fields work both ways: counters and lists fill up as calls arrive, while nextHit,
// followMouse, testSwitch, textAnswer and textAccepted are set by a test beforehand to steer the
// answers.
class RecordingInteraction : public InteractionServices::Quiet {
public:
    bool HasView() const override { return true; }
    int GetViewWidth() const override { return 200; }
    int GetViewHeight() const override { return 100; }
    bool MapToView(float windowX, float windowY, float &viewX, float &viewY) const override
    {
        viewX = windowX - 10.0f;
        viewY = windowY - 20.0f;
        // The range is half open: window (10, 20) gives (0, 0) and is inside, window (210, 20)
        // gives x = 200 and is outside. The outputs are written in both cases.
        return viewX >= 0.0f && viewX < 200.0f && viewY >= 0.0f && viewY < 100.0f;
    }
    PickHit Pick(float x, float y) override
    {
        // The position is logged but does not affect the result; nextHit is returned until a test
        // changes it.
        picks.push_back({x, y});
        return nextHit;
    }
    void RepaintView() override { ++repaints; }
    void UpdateDisplayMenu() override { ++displayMenuUpdates; }
    void SetHeldHandler(bool held) override { heldHandler = held; }
    void RefreshObjectList() override { ++objectListRefreshes; }
    void RefreshLayers() override { ++layerRefreshes; }
    void ShowInProperties(const QString &page, Object *object) override { shown.push_back(object); }
    void RefreshBrushPage() override { ++brushPageRefreshes; }
    TrayPick SelectTrayItem(const QString &tray, int position) override
    {
        trayCalls << QStringLiteral("select %1 %2").arg(tray).arg(position);
        // Succeeds for any tray and position, so the log is the place to see what was asked for.
        return {TrayPick::kPicked, QString()};
    }
    void MarkTraySelectionTemporary(const QString &tray) override { trayCalls << QStringLiteral("mark ") + tray; }
    void RestoreTraySelection(const QString &tray) override { trayCalls << QStringLiteral("restore ") + tray; }
    void CheckTrayItem(const QString &tray, const QString &item) override
    {
        trayCalls << QStringLiteral("check %1 %2").arg(tray, item);
    }
    bool AskText(const QString &label, const QString &initial, QString &answer) override
    {
        askedTexts << initial;
        // Written even when textAccepted is false, so a caller that ignores the result would be
        // seen using the text.
        answer = textAnswer;
        return textAccepted;
    }
    bool SelectionFollowsMouse() const override { return followMouse; }
    bool TestSwitch() const override { return testSwitch; }

    struct Point {
        float x, y;
    };
    std::vector<Point> picks;
    PickHit nextHit;
    int repaints = 0;
    int displayMenuUpdates = 0;
    bool heldHandler = false;
    int objectListRefreshes = 0;
    int layerRefreshes = 0;
    // Plain pointers that own nothing; an entry says nothing about whether its object still
    // exists.
    std::vector<Object *> shown;
    int brushPageRefreshes = 0;
    QStringList trayCalls;
    bool followMouse = false;
    bool testSwitch = false;
    QStringList askedTexts;
    QString textAnswer;
    bool textAccepted = false;
};

// The curve machinery sees the same 200 x 100 view.
class ViewSizeCurveHost : public General::CurveServices::Quiet {
public:
    int GetViewWidth() const override { return 200; }
    int GetViewHeight() const override { return 100; }
};

// The program's scene and controller side of the mesh model, without the window.
using ControllerMeshHost = WindowlessMeshHost<InteractionMeshHost>;

// A tool that writes what it receives.
class RecordingTool : public Function {
public:
    // Keeps a reference, so the list must outlive the tool.
    explicit RecordingTool(QStringList &log) : m_log(log) {}
    void OnBegin(float x, float y) override { m_log << QStringLiteral("begin %1 %2").arg(x).arg(y); }
    void OnMove(float x, float y) override { m_log << QStringLiteral("move %1 %2").arg(x).arg(y); }
    void OnEnd(float x, float y) override { m_log << QStringLiteral("end %1 %2").arg(x).arg(y); }

private:
    QStringList &m_log;
};

// A 3 x 3 grid of quads with its adjacency; face (i, j) is j x 3 + i.
template <class M = Object>
std::unique_ptr<M> MakeQuadGrid()
{
    std::vector<General::Vector> points;
    for (unsigned j = 0; j <= 3; ++j)
        for (unsigned i = 0; i <= 3; ++i)
            points.emplace_back(float(i), float(j), 0.0f);
    std::vector<std::array<unsigned, 4>> quads;
    for (unsigned j = 0; j < 3; ++j)
        for (unsigned i = 0; i < 3; ++i) {
            // The corners run round the quad: face (1, 2), index 7, has a = 9 and the corners 9,
            // 10, 14, 13.
            const unsigned a = j * 4 + i;
            quads.push_back({a, a + 1, a + 5, a + 4});
        }
    auto grid = fixtures::MakeQuads<M>(points, quads);
    EXPECT_TRUE(grid->CalculateAdjacency());
    return grid;
}

class InteractionTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_temp.isValid());
        Recorder().tempFolder = m_temp.path();
        // The hosts come before the scene and the interface, so a service call made while those
        // are being built already reaches them.
        InteractionServices::Install(&m_host);
        General::CurveServices::Install(&m_curveHost);
        m_scene = std::make_unique<Scene>();
        m_scene->CreateDefaultCameras();
        m_interface = std::make_unique<Interface>();
    }
    void TearDown() override
    {
        // The interface goes while the scene and both hosts are still there, then the scene, and
        // the hosts last.
        m_interface.reset();
        m_scene.reset();
        General::CurveServices::Install(nullptr);
        InteractionServices::Install(nullptr);
    }

    EventHandler &Handlers() { return m_interface->m_cEventHandler; }
    // No handler gives an empty string instead of null, so tests can compare with "" to say that
    // nothing is active.
    const char *Active() { return Handlers().m_pActiveHandler ? Handlers().m_pActiveHandler->m_sID : ""; }
    const char *Sticky() { return Handlers().m_pStickyHandler ? Handlers().m_pStickyHandler->m_sID : ""; }

    // Gives the handler a body that logs "name event" and, for a tool handler, returns a tool.
    void Watch(const char *name, bool makesTool = false)
    {
        // The body keeps the name pointer without copying the text, so pass a literal or a string
        // that outlives the handler.
        Handlers().SetBody(name, [this, name, makesTool](int event) -> Function * {
            m_events << QStringLiteral("%1 %2").arg(QLatin1String(name)).arg(event);
            if (makesTool && event == eventActivate) {
                // Every activation makes a new tool. The handler returns a plain pointer, so
                // m_tools keeps each one alive until the fixture goes.
                m_tools.push_back(std::make_unique<RecordingTool>(m_toolLog));
                return m_tools.back().get();
            }
            return nullptr;
        });
    }

    QTemporaryDir m_temp;
    RecordingInteraction m_host;
    ViewSizeCurveHost m_curveHost;
    std::unique_ptr<Scene> m_scene;
    std::unique_ptr<Interface> m_interface;
    QStringList m_events;
    QStringList m_toolLog;
    // Declared after m_toolLog and so destroyed before it, as the tools refer to that list.
    std::vector<std::unique_ptr<RecordingTool>> m_tools;
};
