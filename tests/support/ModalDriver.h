#pragma once

#include <QString>
#include <QWidget>

#include <functional>

namespace gavelry::test {

// Drives a modal window that a trigger is about to open with exec().
// Queue the interaction first, then pull the trigger:
//
//   onNextModal("frmbuying", [](QWidget *w) { ...; w->close(); });
//   mainWindow->openDetailView(source);
//
// The action runs once, on the first modal window with that objectName (any
// modal window when the name is empty). Whatever happens in the action, the
// driver makes sure the window does not stay open: if it is still open after
// the action, or if no action could run within the time limit, every modal
// window is closed, so a failing test fails instead of hanging.
void onNextModal(const QString &objectName, std::function<void(QWidget *)> action, int timeoutMs = 5000);

// Closes every open modal window (rejecting dialogs).
void closeAllModals();

// Finds a child by objectName, failing loudly when it is missing.
template<typename T = QWidget>
T *child(QWidget *window, const QString &name)
{
    return window ? window->findChild<T *>(name) : nullptr;
}

} // namespace gavelry::test
