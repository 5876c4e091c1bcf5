#include "MainWindowFixture.h"

#include "core/platform/Clock.h"
#include "core/settings/AppContext.h"
#include "alarms/ClockCheck.h"
#include "main/MainWindow.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>

namespace gavelry::test {

MainWindowFixture::MainWindowFixture(const std::optional<QDateTime> &now, AlarmTimer alarmTimer)
    : m_alarmTimer(alarmTimer)
{
    if (now)
        Clock::setFixedNow(*now);
    platform = ScriptedPlatform::install();
    db = folder.openAsApplication();
}

MainWindowFixture::~MainWindowFixture()
{
    // Nothing the window's children do on their way out finds it half gone.
    AppContext::instance().mainWindow = nullptr;
    window.reset();
    // Ownerless windows (reports, a closed view) go with the main window,
    // not in the next test.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    Clock::setFixedNow(std::nullopt);
}

MainWindow *MainWindowFixture::loadMainWindow()
{
    window = std::make_unique<MainWindow>();
    window->load();
    if (m_alarmTimer == AlarmTimer::Stopped) {
        window->timer1()->stop();
        // Nor does a clock check go out to the auction site.
        window->clockCheck()->stop();
    }
    AppContext::instance().mainWindow = window.get();
    return window.get();
}

} // namespace gavelry::test
