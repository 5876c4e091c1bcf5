#pragma once

#include <QWidget>

class QLabel;
class QToolButton;

namespace gavelry {

class RecordSource;

// A record source shown as a navigator bar: first, previous, next and last
// around a caption. The bar carries the record source's name (datPrimaryRS)
// and owns the source.
class DataNavigator : public QWidget
{
    Q_OBJECT
public:
    explicit DataNavigator(QWidget *parent = nullptr);

    RecordSource *source() const { return m_source; }
    QString caption() const;
    void setCaption(const QString &caption);

private:
    RecordSource *m_source;
    QLabel *m_caption;
};

} // namespace gavelry
