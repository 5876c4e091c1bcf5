/*
 * Keeps the top-level windows in the order they were last shown, by watching every Show event in
 * the application, and closes them from the newest back.
 */
#include "WindowRegistry.h"

#include <QApplication>
#include <QEvent>

namespace gavelry {

WindowRegistry &WindowRegistry::instance()
{
    static WindowRegistry *registry = new WindowRegistry;
    return *registry;
}

WindowRegistry::WindowRegistry()
{
    // qApp must exist the first time instance() is called.
    qApp->installEventFilter(this);
}

bool WindowRegistry::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Show && watched->isWidgetType()) {
        auto *widget = static_cast<QWidget *>(watched);
        if (widget->isWindow()) {
            // Removing the window first moves a re-shown window to the end. Removing null drops
            // the entries of windows that have been destroyed.
            m_shown.removeAll(widget);
            m_shown.removeAll(nullptr);
            m_shown.append(widget);
        }
    }
    return false;
}

void WindowRegistry::closeAllExcept(QWidget *keep)
{
    // Iterates a copy, because a close can show another window and change m_shown.
    const auto shown = m_shown;
    for (auto it = shown.crbegin(); it != shown.crend(); ++it) {
        QWidget *w = *it;
        if (w && w != keep && w->isVisible())
            w->close();
    }
}

} // namespace gavelry
