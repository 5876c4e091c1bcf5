#pragma once

#include "WantGroups.h"

#include <QObject>

namespace gavelry {

// Where the news goes that winning an auction turned off the alarms of its
// alternatives: the window that won it need not know who shows it (the
// main window, with the one click that takes it back).
class DisarmNotices : public QObject
{
    Q_OBJECT
public:
    static DisarmNotices &instance();

    void tell(const QString &wonId, const QList<WantGroups::Auction> &disarmed) { Q_EMIT othersDisarmed(wonId, disarmed); }

Q_SIGNALS:
    void othersDisarmed(const QString &wonId, const QList<gavelry::WantGroups::Auction> &disarmed);
};

} // namespace gavelry
