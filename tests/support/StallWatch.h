#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <algorithm>

namespace gavelry::test {

// A zero timer beside the code under test: it fires on every turn of the
// user-interface thread's event loop, so the longest gap between two of its
// ticks is the longest time a window could not repaint or react.
class StallWatch
{
public:
    StallWatch()
    {
        m_sinceTick.start();
        m_timer.setInterval(0);
        QObject::connect(&m_timer, &QTimer::timeout, &m_timer, [this] {
            m_longestMs = std::max(m_longestMs, m_sinceTick.nsecsElapsed() / 1e6);
            m_sinceTick.restart();
        });
        m_timer.start();
    }

    double longestMs() const { return std::max(m_longestMs, m_sinceTick.nsecsElapsed() / 1e6); }

private:
    QTimer m_timer;
    QElapsedTimer m_sinceTick;
    double m_longestMs = 0;
};

} // namespace gavelry::test
