/*
 * Registers a test environment that creates the one application before the first test runs, and
 * lets a test answer a modal window through a polling timer. Application() gives null until that
 * environment is set up.
 */
#include "GuiApplication.h"

#include "support/ButtonsLetGo.h"

#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

namespace guitest {
namespace {

class GuiEnvironment : public testing::Environment {
public:
    void SetUp() override
    {
        // Must come before the next line, since the application picks its platform while it is
        // constructed.
        qputenv("QT_QPA_PLATFORM", "offscreen");
        s_pApplication = new QApplication(s_iArgc, s_aArgv);
        testsupport::ButtonsLetGo::Watch();
    }

    static inline QApplication *s_pApplication = nullptr;
    // QApplication keeps a reference to argc and the argv pointer, so both must outlive it.
    static inline int s_iArgc = 1;
    static inline char s_sName[16] = "gui_tests";
    static inline char *s_aArgv[2] = {s_sName, nullptr};
};

testing::Environment *const s_pEnvironment = testing::AddGlobalTestEnvironment(new GuiEnvironment);

}  // namespace

QApplication *Application() { return GuiEnvironment::s_pApplication; }

void AnswerNextModal(std::function<void(QWidget *)> answer)
{
    // A modal window's own event loop still fires timers. The timer stops before `answer` runs, so
    // the answer is given once.
    auto *timer = new QTimer;
    timer->setInterval(10);
    // Gives up after about five seconds, so a window that never opens leaves no timer behind.
    auto ticks = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, [timer, answer, ticks] {
        QWidget *modal = QApplication::activeModalWidget();
        if (modal || ++*ticks > 500) {
            timer->stop();
            timer->deleteLater();
        }
        if (modal)
            answer(modal);
    });
    timer->start();
}

}  // namespace guitest
