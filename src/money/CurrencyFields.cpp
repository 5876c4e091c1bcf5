/*
 * Builds the currency code and rate boxes of the costs windows and turns what they hold into an
 * AuctionCurrency. Typing in the code box runs offerRate, which fills the rate box with the rate
 * last used for a full foreign code unless the user has typed a rate of his own. show fills both
 * boxes from a stored currency and clears that mark, and read checks the code and parses the rate.
 * Every change to either box, typed or set by code, emits changed.
 */
#include "CurrencyFields.h"
#include "core/errors/ErrorTrap.h"

#include <QFormLayout>
#include <QLineEdit>
#include <QRegularExpression>

namespace gavelry {

CurrencyFields::CurrencyFields(Database &database, const QString &homeCurrency, QWidget *parent)
    : QObject(parent)
    , txtCurrency(new QLineEdit(parent))
    , txtRate(new QLineEdit(parent))
    , m_database(database)
    , m_home(homeCurrency.trimmed().toUpper())
{
    txtCurrency->setObjectName(QStringLiteral("txtCurrency"));
    txtCurrency->setMaxLength(3);
    txtCurrency->setPlaceholderText(m_home.isEmpty() ? tr("home") : m_home);
    txtCurrency->setAccessibleName(tr("Currency"));
    txtRate->setObjectName(QStringLiteral("txtRate"));
    txtRate->setAccessibleName(tr("Rate"));
    txtRate->setToolTip(tr("What one unit of this currency is worth in %1")
                            .arg(m_home.isEmpty() ? tr("the home currency") : m_home));
    // textChanged fires for setText as well as for typing, so show() also runs an offer; show then
    // overwrites it with the stored rate.
    connect(txtCurrency, &QLineEdit::textChanged, this, &CurrencyFields::offerRate);
    connect(txtCurrency, &QLineEdit::textChanged, this, &CurrencyFields::changed);
    // textEdited fires only for the user's own typing, so a rate set by offerRate or show never
    // counts as typed; emptying the box by hand lets offers fill it again.
    connect(txtRate, &QLineEdit::textEdited, this, [this] { m_rateTyped = !txtRate->text().trimmed().isEmpty(); });
    connect(txtRate, &QLineEdit::textChanged, this, &CurrencyFields::changed);
}

void CurrencyFields::addTo(QFormLayout *form)
{
    form->addRow(tr("Currency"), txtCurrency);
    form->addRow(tr("Rate"), txtRate);
}

void CurrencyFields::show(const AuctionCurrency &currency)
{
    txtCurrency->setText(currency.code);
    // The home currency's rate box stays empty.
    txtRate->setText(currency.isHome() ? QString() : currency.rate.toText());
    // A stored rate is the old code's: a new code offers its own.
    m_rateTyped = false;
}

QString CurrencyFields::code() const
{
    return txtCurrency->text().trimmed().toUpper();
}

bool CurrencyFields::isHome(const QString &code) const
{
    // With no home currency set, only the empty code counts as home.
    return code.isEmpty() || code == m_home;
}

// A rate the user typed stays: he may be changing the code he meant.
void CurrencyFields::offerRate()
{
    if (m_rateTyped)
        return;
    const QString typed = code();
    std::optional<ExchangeRate> offer;
    // A partial code such as "EU" looks nothing up, and the rate box is cleared.
    if (typed.size() == 3 && !isHome(typed)) {
        StepTrap steps;
        steps.run([&] { offer = CurrencyRates::lastUsed(m_database, typed); });
        // Without the offer the user types the rate himself.
        steps.drop();
    }
    // Clearing when there is no offer keeps a rate offered for an earlier code from staying beside
    // a new one.
    txtRate->setText(offer ? offer->toText() : QString());
}

std::optional<AuctionCurrency> CurrencyFields::read(QString *problem) const
{
    AuctionCurrency currency;
    const QString typed = code();
    // A home or empty code returns a default-built currency without reading the rate box.
    if (isHome(typed))
        return currency;
    // code() is already upper-cased, so "eur" passes, while "E1R" or a four-letter code is
    // refused.
    static const QRegularExpression threeLetters(QStringLiteral("^[A-Z]{3}$"));
    if (!threeLetters.match(typed).hasMatch()) {
        *problem = tr("A currency is named by its three-letter code, such as EUR.");
        return std::nullopt;
    }
    // ExchangeRate::parse refuses empty text, zero and more than eight decimals. `problem` is
    // written only when reading fails, and it must not be null then.
    const auto rate = ExchangeRate::parse(txtRate->text());
    if (!rate) {
        *problem = tr("Type the rate of %1: what one %1 is worth in %2, such as 1.0853.")
                       .arg(typed, m_home.isEmpty() ? tr("the home currency") : m_home);
        return std::nullopt;
    }
    currency.code = typed;
    currency.rate = *rate;
    return currency;
}

} // namespace gavelry
