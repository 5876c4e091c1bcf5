#pragma once

#include "AuctionCurrency.h"

#include <QObject>

#include <optional>

class QFormLayout;
class QLineEdit;

namespace gavelry {

class Database;

// The currency boxes of the costs windows: a code (txtCurrency) and its
// rate to the home currency (txtRate). A code typed in full offers the rate
// last used for it, unless the user typed a rate of his own.
class CurrencyFields : public QObject
{
    Q_OBJECT
public:
    CurrencyFields(Database &database, const QString &homeCurrency, QWidget *parent);

    void addTo(QFormLayout *form);
    void show(const AuctionCurrency &currency);
    // The currency the boxes hold (the home one for an empty code or the
    // home code); none, with `*problem` set to what to tell the user, when
    // they do not name one.
    std::optional<AuctionCurrency> read(QString *problem) const;

    QLineEdit *txtCurrency;
    QLineEdit *txtRate;

Q_SIGNALS:
    // The code or the rate changed, typed or offered.
    void changed();

private:
    QString code() const;
    bool isHome(const QString &code) const;
    void offerRate();

    Database &m_database;
    QString m_home;
    // The rate box holds what the user typed, not an offer of ours.
    bool m_rateTyped = false;
};

} // namespace gavelry
