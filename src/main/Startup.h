#pragma once

namespace gavelry {

class MainWindow;

// The start-up procedure: opens the database, loads the preferences, shows
// the splash window, then the loaded main window. Returns the shown main
// window, or null when start-up failed (after exactly one message) or the
// user chose to stop it.
MainWindow *startUp();

// The program: a QApplication, the real platform, start-up, the event loop.
// Returns the process's exit status.
int runGavelry(int &argc, char **argv);

} // namespace gavelry
