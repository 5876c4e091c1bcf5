#pragma once

#include <QDialog>

namespace gavelry {

// frmSplash: shown while the main window loads.
class SplashWindow : public QDialog
{
    Q_OBJECT
public:
    explicit SplashWindow(QWidget *parent = nullptr);
};

// "Version 2.1.2"
QString versionText();

} // namespace gavelry
