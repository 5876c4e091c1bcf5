#pragma once

#include <QObject>

namespace gavelry {

// Keeps what the event loop runs off the program's database connection
// while long work has it. Long work that lets events run (a progress
// dialog, a local event loop) while it is in the middle of something on
// the connection, or about to replace the file under it, keeps a
// HoldStill::Scope alive meanwhile; holds nest.
//
// Whatever reads or writes the connection from a timer or a paint event
// asks active() first and, while it is true, leaves the connection alone:
// the alarm monitor skips its tick (a hold of over a minute then shows as a
// gap, whose missed alarms the next tick lists) and grids read no rows
// (cells not read show empty; nothing is fetched). released() tells them
// to catch up. Windows the user could work in are closed or modal-blocked
// by the long work itself; this is for what runs without the user.
//
// UI thread only.
class HoldStill : public QObject
{
    Q_OBJECT
public:
    static HoldStill &instance();
    bool active() const { return m_holds > 0; }

    class Scope
    {
    public:
        Scope();
        ~Scope();
        Scope(const Scope &) = delete;
        Scope &operator=(const Scope &) = delete;
    };

Q_SIGNALS:
    // The last hold ended.
    void released();

private:
    HoldStill() = default;
    int m_holds = 0;
};

} // namespace gavelry
