#pragma once

#include "core/db/RecordSource.h"

#include <QPointer>

class QLineEdit;

namespace gavelry {

// The tracking number of the sale shown, in its box beside Ship Company:
// kept with the row in sellingTracking, saved when the row is, given up
// with the row's other edits.
class TrackingCompanion : public RowCompanion
{
public:
    TrackingCompanion(RecordSource *source, QLineEdit *box);

    bool isPending() const override;
    void save() override;
    void load() override;

private:
    RecordSource *m_source;
    QPointer<QLineEdit> m_box;
    QString m_stored;
};

} // namespace gavelry
