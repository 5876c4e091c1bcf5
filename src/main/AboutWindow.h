#pragma once

#include <QDialog>

namespace gavelry {

// frmAbout: the application's title, version and description, and a button
// that starts the system's own system-information program.
class AboutWindow : public QDialog
{
    Q_OBJECT
public:
    explicit AboutWindow(QWidget *owner);

    // Opens the window modally over its owner and returns when it closes.
    static void showModal(QWidget *owner);

    // Starts the first system-information program found on the PATH, or
    // says that there is none.
    void startSysInfo();

private:
    void buildLayout();
};

} // namespace gavelry
