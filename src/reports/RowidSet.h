#pragma once

#include <QHash>
#include <QtGlobal>

namespace gavelry {

// A set of rowids, one bit each in words of 64 neighbouring rowids. A
// table's rowids are mostly dense, so a million of them take about a third
// of a megabyte, where a hash of the rowids themselves would take 16 bytes
// or more each.
class RowidSet
{
public:
    // False when the rowid was in the set already.
    bool insert(qint64 rowid);
    void clear() { m_words.clear(); }

private:
    QHash<qint64, quint64> m_words; // rowid / 64 -> bit rowid % 64
};

} // namespace gavelry
