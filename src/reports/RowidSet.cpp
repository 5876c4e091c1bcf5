#include "RowidSet.h"

namespace gavelry {

namespace {

// The word and the bit of a rowid; negative rowids (SQLite allows them)
// go to words of their own.
qint64 wordOf(qint64 rowid)
{
    return rowid >> 6;
}

quint64 bitOf(qint64 rowid)
{
    return quint64(1) << (rowid & 63);
}

} // namespace

bool RowidSet::insert(qint64 rowid)
{
    quint64 &word = m_words[wordOf(rowid)];
    const quint64 bit = bitOf(rowid);
    if (word & bit)
        return false;
    word |= bit;
    return true;
}

} // namespace gavelry
