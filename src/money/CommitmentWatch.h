#pragma once

#include "Commitment.h"
#include "MoneySettings.h"
#include "core/db/Database.h"

#include <optional>

namespace gavelry {

// Keeps the month's commitment for a status bar that asks often: it is
// worked out again only when the data may have changed (the database's
// change stamp moved) or time alone changes it (an armed auction closed,
// the month turned), so a timer may ask on every tick.
class CommitmentWatch
{
public:
    // True when the figure or the settings were read again.
    bool refresh(Database &database, const QDateTime &now);
    // Forgets what was read: the next refresh reads again.
    void invalidate() { m_stamp.reset(); }

    const Commitment &commitment() const { return m_commitment; }
    const MoneySettings &settings() const { return m_settings; }

private:
    std::optional<Database::ChangeStamp> m_stamp;
    QDateTime m_readAt;
    Commitment m_commitment;
    MoneySettings m_settings;
};

} // namespace gavelry
