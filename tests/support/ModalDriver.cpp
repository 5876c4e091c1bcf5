/*
 * Polls every 10 ms, from a heap timer parented to the application, for the active modal window.
 * Once it matches, the action runs and a delayed check closes whatever the action left open. Once
 * the limit passes with no match, every modal window is closed.
 */
#include "ModalDriver.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>

namespace gavelry::test {

void closeAllModals()
{
    // Capped at twenty rounds, so a window that will not close cannot loop forever.
    for (int guard = 0; guard < 20; ++guard) {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal)
            return;
        if (auto *dialog = qobject_cast<QDialog *>(modal))
            dialog->reject();
        else
            modal->close();
        QApplication::processEvents();
    }
}

void onNextModal(const QString &objectName, std::function<void(QWidget *)> action, int timeoutMs)
{
    auto *timer = new QTimer(qApp);
    auto clock = std::make_shared<QElapsedTimer>();
    clock->start();
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, timer, [=] {
        QWidget *modal = QApplication::activeModalWidget();
        const bool match = modal && (objectName.isEmpty() || modal->objectName() == objectName);
        if (match) {
            timer->stop();
            // A guarded pointer, since the action may close and delete the window before the
            // delayed check runs.
            QPointer<QWidget> window = modal;
            action(modal);
            // A window the action left open is closed once the event loop
            // has had a chance to process what the action queued.
            QTimer::singleShot(timeoutMs, qApp, [window] {
                if (window && window->isVisible() && QApplication::activeModalWidget() == window)
                    closeAllModals();
            });
            timer->deleteLater();
        } else if (clock->elapsed() > timeoutMs) {
            timer->stop();
            closeAllModals();
            timer->deleteLater();
        }
    });
    timer->start();
}

} // namespace gavelry::test
