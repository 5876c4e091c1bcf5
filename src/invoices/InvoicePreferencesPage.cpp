/*
 * Shows and stores the invoice preferences. load() fills the instructions box, the rule combo and
 * the per-item amount from InvoiceSettings::read. save() gathers them back and writes them with
 * InvoiceSettings::write. The combo's rows come from addShippingRules, and a row's index is cast
 * to and from CombinedShipping::Rule, so the two must stay in the same order. The per-item box is
 * enabled only while highest plus is the rule chosen.
 */
#include "InvoicePreferencesPage.h"
#include "InvoiceSettings.h"

#include "core/errors/RuntimeError.h"
#include "core/settings/AppContext.h"
#include "money/AmountEdit.h"

#include <QComboBox>
#include <QFormLayout>
#include <QPlainTextEdit>

namespace gavelry {

// Adds the rows in Rule order (highest plus, sum, typed), each with the rule's stored name as item
// data. This page and the invoice window both cast the row index straight to a Rule.
void addShippingRules(QComboBox *box)
{
    box->addItem(QStringLiteral("Highest shipping, plus an amount for each further item"),
                 CombinedShipping::ruleName(CombinedShipping::Rule::HighestPlus));
    box->addItem(QStringLiteral("Each item's shipping, added up"), CombinedShipping::ruleName(CombinedShipping::Rule::Sum));
    box->addItem(QStringLiteral("An amount typed on the invoice"), CombinedShipping::ruleName(CombinedShipping::Rule::Typed));
}

InvoicePreferencesPage::InvoicePreferencesPage(QWidget *parent)
    : PreferencesPage(parent)
    , m_instructions(new QPlainTextEdit(this))
    , m_rule(new QComboBox(this))
    , m_perItem(new AmountEdit(this))
{
    setObjectName(QStringLiteral("invoicePreferencesPage"));
    m_instructions->setObjectName(QStringLiteral("txtPaymentInstructions"));
    m_instructions->setTabChangesFocus(true);
    m_instructions->setPlaceholderText(QStringLiteral("How the buyer pays: an account, an address, a link ..."));
    m_rule->setObjectName(QStringLiteral("cboShippingRule"));
    addShippingRules(m_rule);
    m_perItem->setObjectName(QStringLiteral("txtShippingPerItem"));

    auto *form = new QFormLayout(this);
    form->addRow(QStringLiteral("Payment instructions"), m_instructions);
    form->addRow(QStringLiteral("Shipping of several items"), m_rule);
    form->addRow(QStringLiteral("For each further item"), m_perItem);
    // Enables the per-item box only for the highest plus row whenever the user picks a rule.
    connect(m_rule, &QComboBox::currentIndexChanged, this,
            [this](int index) { m_perItem->setEnabled(index == int(CombinedShipping::Rule::HighestPlus)); });
}

void InvoicePreferencesPage::load()
{
    const InvoiceSettings settings = InvoiceSettings::read(*AppContext::instance().database());
    m_instructions->setPlainText(settings.paymentInstructions);
    // Setting the index the combo already shows emits no change, so the line after sets the
    // per-item box itself.
    m_rule->setCurrentIndex(int(settings.shippingRule));
    m_perItem->setEnabled(settings.shippingRule == CombinedShipping::Rule::HighestPlus);
    m_perItem->setAmount(settings.shippingPerItem);
}

void InvoicePreferencesPage::save()
{
    InvoiceSettings settings;
    settings.paymentInstructions = m_instructions->toPlainText();
    // qMax turns the -1 of a combo with no row chosen into the first rule.
    settings.shippingRule = CombinedShipping::Rule(qMax(0, m_rule->currentIndex()));
    const std::optional<Money> perItem = m_perItem->amount();
    // Money() is nought, so both an empty or unreadable box and a negative amount are refused,
    // before anything is written.
    if (!perItem || *perItem < Money())
        gavelry::raise(ErrorCode::InvalidPropertyValue,
              QStringLiteral("The shipping for each further item is an amount of nought or more, such as 1.50."));
    settings.shippingPerItem = *perItem;
    InvoiceSettings::write(*AppContext::instance().database(), settings);
}

} // namespace gavelry
