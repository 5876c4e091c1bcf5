#pragma once

#include "alarms/CloseZones.h"
#include "core/db/RecordSource.h"

class QLabel;

namespace gavelry {

// The zone the close of the buying auction shown was entered in: kept with
// its row in buyingAlarms, and shown beside the close date as the site's
// time.
class BuyingCloseZone : public RowCompanion
{
public:
    BuyingCloseZone(RecordSource *source, QLabel *siteTime);

    const CloseZones::Entered &entered() const { return m_entered; }
    // What the close date picker took; saved with the row.
    void choose(const CloseZones::Entered &entered);

    bool isPending() const override { return m_entered != m_stored; }
    void save() override;
    void load() override;

private:
    // The ID of the current saved row; empty without one.
    QString currentId() const;
    void show();

    RecordSource *m_source;
    QLabel *m_siteTime;
    CloseZones::Entered m_stored;
    CloseZones::Entered m_entered;
};

} // namespace gavelry
