#include "CommitmentWatch.h"

namespace gavelry {

bool CommitmentWatch::refresh(Database &database, const QDateTime &now)
{
    const Database::ChangeStamp stamp = database.changeStamp();
    // A clock set back (by hand, or a test's) may be in another month.
    if (m_stamp && *m_stamp == stamp && now >= m_readAt && now < m_commitment.validUntil)
        return false;
    m_settings = MoneySettings::read(database);
    m_commitment = Commitment::of(database, now);
    m_stamp = stamp;
    m_readAt = now;
    return true;
}

} // namespace gavelry
