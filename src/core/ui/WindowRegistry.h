#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QWidget>

namespace gavelry {

// Remembers the order in which the program's windows were shown, so that the
// main window's close can close them from the most recent back.
class WindowRegistry : public QObject
{
    Q_OBJECT
public:
    static WindowRegistry &instance();
    // Closes every shown window except `keep`, most recently shown first.
    void closeAllExcept(QWidget *keep);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    WindowRegistry();
    QList<QPointer<QWidget>> m_shown;
};

} // namespace gavelry
