#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <algorithm>

namespace gavelry::test {

// A zero timer beside the code under test (or measured by a benchmark): it fires on every turn of the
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

    // The longest gap between two ticks so far.
    double longestMs() const { return m_longestMs; }
    // Starts counting afresh, for a part measured on its own.
    void reset()
    {
        m_longestMs = 0;
        m_sinceTick.restart();
    }

private:
    QTimer m_timer;
    QElapsedTimer m_sinceTick;
    double m_longestMs = 0;
};

} // namespace gavelry::test
