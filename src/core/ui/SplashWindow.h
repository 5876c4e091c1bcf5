#pragma once

#include <QDialog>

class QLabel;

namespace gavelry {

// frmSplash: shown while the main window loads.
class SplashWindow : public QDialog
{
    Q_OBJECT
public:
    explicit SplashWindow(QWidget *parent = nullptr);
    QLabel *versionL() const { return m_versionL; }

private:
    QLabel *m_versionL;
};

// "Version 2.1.2"
QString versionText();

} // namespace gavelry
