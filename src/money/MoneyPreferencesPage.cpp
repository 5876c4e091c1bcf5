/*
 * Builds the money page of the preferences: a home currency box, a monthly buying budget box and a
 * button that opens the fee rules window. load fills the boxes from MoneySettings. save reads them
 * back, raises InvalidPropertyValue for a code that is neither empty nor three letters or for a
 * budget that is not an amount of nought or more, and writes the settings only when both pass.
 */
#include "MoneyPreferencesPage.h"
#include "AmountEdit.h"
#include "FeeRulesWindow.h"
#include "MoneySettings.h"
#include "core/errors/RuntimeError.h"
#include "core/settings/AppContext.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>

namespace gavelry {

namespace {

// Upper-cases letters as they are typed, so the box shows the code as it
// is kept.
class CurrencyCodeValidator : public QRegularExpressionValidator
{
public:
    using QRegularExpressionValidator::QRegularExpressionValidator;
    State validate(QString &input, int &pos) const override
    {
        // Upper-casing happens before matching, so "usd" typed shows as USD.
        input = input.toUpper();
        return QRegularExpressionValidator::validate(input, pos);
    }
};

} // namespace

MoneyPreferencesPage::MoneyPreferencesPage(QWidget *parent)
    : PreferencesPage(parent)
    , m_homeCurrency(new QComboBox(this))
    , m_monthlyBudget(new AmountEdit(this))
{
    setObjectName(QStringLiteral("moneyPreferencesPage"));
    m_homeCurrency->setObjectName(QStringLiteral("cboHomeCurrency"));
    m_homeCurrency->setEditable(true);
    m_homeCurrency->setInsertPolicy(QComboBox::NoInsert);
    // The empty first item stands for no home currency.
    m_homeCurrency->addItems({QString(), QStringLiteral("USD"), QStringLiteral("EUR"), QStringLiteral("GBP"),
                              QStringLiteral("CAD"), QStringLiteral("AUD"), QStringLiteral("NZD"),
                              QStringLiteral("CHF"), QStringLiteral("JPY"), QStringLiteral("CNY"),
                              QStringLiteral("SEK"), QStringLiteral("NOK"), QStringLiteral("DKK"),
                              QStringLiteral("PLN"), QStringLiteral("CZK"), QStringLiteral("HKD"),
                              QStringLiteral("SGD"), QStringLiteral("INR"), QStringLiteral("MXN"),
                              QStringLiteral("BRL"), QStringLiteral("ZAR")});
    // The pattern lets through up to three letters, so a one- or two-letter code gets past typing
    // and is refused only in save.
    m_homeCurrency->setValidator(
        new CurrencyCodeValidator(QRegularExpression(QStringLiteral("[A-Za-z]{0,3}")), m_homeCurrency));
    m_monthlyBudget->setObjectName(QStringLiteral("txtMonthlyBudget"));
    m_monthlyBudget->setPlaceholderText(QStringLiteral("none"));
    auto *feeRules = new QPushButton(QStringLiteral("&Fee Rules..."), this);
    feeRules->setObjectName(QStringLiteral("cmdFeeRules"));
    // The fee rules window is owned by this page's top-level window, not by the page.
    connect(feeRules, &QPushButton::clicked, this, [this] { FeeRulesWindow::showModal(window()); });

    auto *form = new QFormLayout(this);
    form->addRow(QStringLiteral("Home currency"), m_homeCurrency);
    form->addRow(QStringLiteral("Monthly buying budget"), m_monthlyBudget);
    form->addRow(QStringLiteral("What each site charges"), feeRules);
}

void MoneyPreferencesPage::load()
{
    const MoneySettings settings = MoneySettings::read(*AppContext::instance().database());
    // On an editable box this shows any stored code, even one not in the list.
    m_homeCurrency->setCurrentText(settings.homeCurrency);
    m_monthlyBudget->setAmount(settings.monthlyBudget);
}

void MoneyPreferencesPage::save()
{
    MoneySettings settings;
    settings.homeCurrency = m_homeCurrency->currentText().trimmed().toUpper();
    // An empty code is kept as no home currency. "US" is refused here, since the validator let it
    // through.
    if (!settings.homeCurrency.isEmpty() && settings.homeCurrency.size() != 3)
        gavelry::raise(ErrorCode::InvalidPropertyValue,
              QStringLiteral("The home currency is a three-letter code, such as USD or EUR."));
    // A blank budget box is not read, so settings.monthlyBudget keeps its default.
    if (!m_monthlyBudget->isBlank()) {
        settings.monthlyBudget = m_monthlyBudget->amount();
        // amount() is empty for text that is not an amount, and negative budgets are refused as
        // well.
        if (!settings.monthlyBudget || *settings.monthlyBudget < Money())
            gavelry::raise(ErrorCode::InvalidPropertyValue,
                  QStringLiteral("The monthly buying budget '%1' is not an amount. Leave it empty for none.")
                      .arg(m_monthlyBudget->text()));
    }
    // A raise above stops before this line, so refused input leaves the stored settings as they
    // were.
    MoneySettings::write(*AppContext::instance().database(), settings);
}

} // namespace gavelry
