#pragma once
// Every widget test starts with no mouse button held. QTest keeps the buttons its presses
// hold for the whole process and sends them with every later mouse event, and the
// application keeps its own record from those events. A press whose release a person's drag,
// menu or double-click would take is left held by the test that makes it, and would hold the
// button through the tests after it: a slider then ignores every release.

#include <QApplication>
#include <QMouseEvent>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

namespace testsupport {

class ButtonsLetGo : public testing::EmptyTestEventListener {
public:
    // Appended to the listeners once, from the test program's application setup.
    static void Watch()
    {
        static const bool appended = [] {
            testing::UnitTest::GetInstance()->listeners().Append(new ButtonsLetGo);
            return true;
        }();
        (void)appended;
    }

    void OnTestStart(const testing::TestInfo &) override
    {
        const Qt::MouseButtons held = QTestPrivate::qtestMouseButtons | QApplication::mouseButtons();
        // A release sent to a widget of no window, which takes it, clears both records.
        struct Nowhere : QWidget {
            void mouseReleaseEvent(QMouseEvent *event) override { event->accept(); }
        } nowhere;
        for (const Qt::MouseButton button : {Qt::LeftButton, Qt::RightButton, Qt::MiddleButton})
            if (held & button)
                QTest::mouseRelease(&nowhere, button);
    }
};

}  // namespace testsupport
