#pragma once

#include "support/ScriptedPlatform.h"
#include "support/TestAppFolder.h"

#include <QDateTime>

#include <memory>
#include <optional>

namespace gavelry {
class Database;
class MainWindow;
} // namespace gavelry

namespace gavelry::test {

// The program as its windows find it, without start-up: a fresh application
// folder, its database open as the application has it, the scripted
// platform, and the main window once loadMainWindow() is called, so that a
// test can put its rows in first. A test's own fixture derives from it and
// adds its helpers; the derived destructor runs first, so whatever it closes
// goes before the main window.
class MainWindowFixture
{
public:
    // Whether the alarm monitor ticks in the loaded window. Most tests stop
    // it, so that no tick lands in the middle of a case that expects none.
    enum class AlarmTimer { Stopped, Running };

    // `now` fixes the program's clock for the fixture's life.
    explicit MainWindowFixture(const std::optional<QDateTime> &now = std::nullopt,
                               AlarmTimer alarmTimer = AlarmTimer::Stopped);
    ~MainWindowFixture();

    MainWindowFixture(const MainWindowFixture &) = delete;
    MainWindowFixture &operator=(const MainWindowFixture &) = delete;

    // The main window, loaded as start-up leaves it and known to the
    // application context as its main window.
    MainWindow *loadMainWindow();

    TestAppFolder folder; // first member: outlives the handle and the window
    std::shared_ptr<Database> db;
    ScriptedPlatform *platform = nullptr;
    std::unique_ptr<MainWindow> window;

private:
    AlarmTimer m_alarmTimer;
};

} // namespace gavelry::test
