/*
 * Shows the fee rules as an editable table, one row per rule, and writes them back all at once.
 * loadRules fills the table from the database with its signals blocked, so only the trader's edits
 * set m_changed. Each edit and each move of the current cell reruns showExample, which reads the
 * current row through ruleInRow and shows either the fees of a sample sale or why the row is not
 * yet a rule. saveRules reads every row the same way, stops at the first bad or duplicated row,
 * and reloads after writing. reject offers to save changes that have not been saved.
 */
#include "FeeRulesWindow.h"
#include "MoneyText.h"
#include "core/db/Database.h"
#include "core/errors/ErrorTrap.h"
#include "core/platform/Clock.h"
#include "core/platform/Platform.h"
#include "core/settings/AppContext.h"
#include "core/values/DateText.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QVBoxLayout>

namespace gavelry {

namespace {

// This is the sample sale of the example line. A rule of 12.9 % with shipping plus 0.30 fixed
// shows 110 × 12.9 % = 14.19, plus 0.30, for site fees of 14.49.
const Money ExamplePrice = Money::fromWhole(100);
const Money ExampleShipping = Money::fromWhole(10);

// The site box: the sites the auctions already name, or any typed.
class SiteDelegate : public QStyledItemDelegate
{
public:
    SiteDelegate(QStringList sites, QObject *parent)
        : QStyledItemDelegate(parent)
        , m_sites(std::move(sites))
    {
    }

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &) const override
    {
        auto *box = new QComboBox(parent);
        box->setObjectName(QStringLiteral("cboFeeRuleSite"));
        box->setEditable(true);
        // A typed name is taken as the cell's text but is not added to the list.
        box->setInsertPolicy(QComboBox::NoInsert);
        box->addItems(m_sites);
        return box;
    }
    void setEditorData(QWidget *editor, const QModelIndex &index) const override
    {
        static_cast<QComboBox *>(editor)->setCurrentText(index.data().toString());
    }
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override
    {
        // The site is trimmed as it is entered.
        model->setData(index, static_cast<QComboBox *>(editor)->currentText().trimmed());
    }

private:
    QStringList m_sites;
};

// Amounts and percentages as the user types them in his language.
QString shownNumber(Money value, bool asAmount)
{
    // Both texts are built with a dot, which is swapped for the locale's decimal point, such as a
    // comma.
    return (asAmount ? MoneyText::plain(value) : value.toPlainText()).replace(u'.', QLocale().decimalPoint());
}

std::optional<Money> typedNumber(QString text, bool asAmount)
{
    text = text.trimmed();
    // A percentage may be typed with its sign, so "12.9%" reads as 12.9.
    if (!asAmount && text.endsWith(u'%'))
        text.chop(1);
    const auto value = Money::parse(text, QLocale());
    // Nought is allowed, and only negative numbers are refused.
    if (!value || *value < Money())
        return std::nullopt; // a site pays no one for selling
    return value;
}

} // namespace

void FeeRulesWindow::showModal(QWidget *owner)
{
    // The window lives on the stack and is destroyed when exec returns.
    FeeRulesWindow window(owner);
    window.exec();
}

FeeRulesWindow::FeeRulesWindow(QWidget *owner)
    : QDialog(owner)
    , m_grid(new QTableWidget(0, ColumnCount, this))
    , m_example(new QLabel(this))
{
    setObjectName(QStringLiteral("frmFeeRules"));
    setWindowTitle(QStringLiteral("Fee Rules"));
    resize(820, 360);

    m_grid->setObjectName(QStringLiteral("grdFeeRules"));
    m_grid->setHorizontalHeaderLabels({QStringLiteral("Site"), QStringLiteral("From"), QStringLiteral("Percent"),
                                       QStringLiteral("With Shipping"), QStringLiteral("Fixed"),
                                       QStringLiteral("Payment %"), QStringLiteral("Payment Fixed"),
                                       QStringLiteral("Cap")});
    m_grid->horizontalHeader()->setSectionResizeMode(Site, QHeaderView::Stretch);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_example->setObjectName(QStringLiteral("lblFeeExample"));
    m_example->setWordWrap(true);

    auto *buttons = new QDialogButtonBox(this);
    const auto button = [&](const QString &name, const QString &caption) {
        QPushButton *b = buttons->addButton(caption, QDialogButtonBox::ActionRole);
        b->setObjectName(name);
        // No button becomes the dialog's default, so pressing Enter while editing a cell presses
        // none of them.
        b->setAutoDefault(false);
        return b;
    };
    connect(button(QStringLiteral("cmdAddRule"), QStringLiteral("&Add")), &QPushButton::clicked, this,
            &FeeRulesWindow::addRule);
    connect(button(QStringLiteral("cmdDeleteRule"), QStringLiteral("&Delete")), &QPushButton::clicked, this,
            &FeeRulesWindow::deleteRule);
    connect(button(QStringLiteral("cmdSaveRules"), QStringLiteral("&Save")), &QPushButton::clicked, this,
            &FeeRulesWindow::saveRules);
    // Close goes through reject, as Esc does, so changes that have not been saved are asked about
    // either way.
    connect(button(QStringLiteral("cmdCloseRules"), QStringLiteral("&Close")), &QPushButton::clicked, this,
            &FeeRulesWindow::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_grid);
    layout->addWidget(m_example);
    layout->addWidget(buttons);

    // itemChanged also fires when the With Shipping box is ticked, so ticking counts as a change
    // too.
    connect(m_grid, &QTableWidget::itemChanged, this, [this] {
        m_changed = true;
        showExample();
    });
    connect(m_grid, &QTableWidget::currentCellChanged, this, &FeeRulesWindow::showExample);

    trapped([&] {
        m_grid->setItemDelegateForColumn(
            Site, new SiteDelegate(FeeRules::knownSites(*AppContext::instance().database()), this));
        loadRules();
    });
    showExample();
}

void FeeRulesWindow::loadRules()
{
    const FeeRules stored = FeeRules::load(*AppContext::instance().database());
    {
        // Filling the table is no change of the trader's.
        const QSignalBlocker quiet(m_grid);
        // Emptying the table first keeps a reload after Save from showing each rule twice.
        m_grid->setRowCount(0);
        for (const FeeRule &rule : stored.rules())
            appendRow(rule);
    }
    // This runs after the blocker's scope has ended, so the filling is not counted as a change.
    m_changed = false;
    // Signals are live again here, so moving to the first row also shows its example.
    if (m_grid->rowCount() > 0)
        m_grid->setCurrentCell(0, Site);
}

void FeeRulesWindow::appendRow(const FeeRule &rule)
{
    const int row = m_grid->rowCount();
    m_grid->insertRow(row);
    const auto set = [&](int column, const QString &text) { m_grid->setItem(row, column, new QTableWidgetItem(text)); };
    set(Site, rule.site);
    set(From, rule.from.isValid() ? DateText::shortDate(rule.from) : QString());
    set(Percent, shownNumber(rule.percent, false));
    auto *withShipping = new QTableWidgetItem;
    // The check cell is left without the editable flag, so only its tick can change, not its text.
    withShipping->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    withShipping->setCheckState(rule.withShipping ? Qt::Checked : Qt::Unchecked);
    m_grid->setItem(row, WithShipping, withShipping);
    set(Fixed, shownNumber(rule.fixed, true));
    set(PaymentPercent, shownNumber(rule.paymentPercent, false));
    set(PaymentFixed, shownNumber(rule.paymentFixed, true));
    set(Cap, rule.cap ? shownNumber(*rule.cap, true) : QString());
}

void FeeRulesWindow::addRule()
{
    FeeRule rule;
    // The new rule has nought fees and no cap, and its site is left empty until typed.
    rule.from = Clock::today();
    appendRow(rule);
    m_changed = true;
    const int row = m_grid->rowCount() - 1;
    m_grid->setCurrentCell(row, Site);
    // This opens SiteDelegate's combo box on the new row's site cell.
    m_grid->editItem(m_grid->item(row, Site));
}

void FeeRulesWindow::deleteRule()
{
    const int row = m_grid->currentRow();
    // With no current row, nothing is deleted.
    if (row < 0)
        return;
    m_grid->removeRow(row);
    m_changed = true;
    showExample();
}

std::optional<FeeRule> FeeRulesWindow::ruleInRow(int row, QString *why, int *column, bool siteRequired) const
{
    const auto text = [&](int c) {
        const QTableWidgetItem *item = m_grid->item(row, c);
        // A cell that has no item reads as empty.
        return item ? item->text().trimmed() : QString();
    };
    const auto refuse = [&](int c, const QString &reason) {
        *column = c;
        *why = QStringLiteral("Row %1: %2").arg(row + 1).arg(reason);
        return std::nullopt;
    };
    FeeRule rule;
    rule.site = text(Site);
    // showExample passes false, so a new row shows its fees before a site is typed.
    if (rule.site.isEmpty() && siteRequired)
        return refuse(Site, QStringLiteral("type the site the rule is for, as the auctions name it."));
    const auto from = DateText::parseWallClock(text(From));
    if (text(From).isEmpty() || !from || !from->date.isValid())
        return refuse(From, QStringLiteral("type the date the rule holds from, such as %1.")
                                .arg(DateText::shortDate(Clock::today())));
    rule.from = from->date;
    const QTableWidgetItem *withShipping = m_grid->item(row, WithShipping);
    rule.withShipping = withShipping && withShipping->checkState() == Qt::Checked;

    struct Number { int column; Money *to; bool asAmount; };
    const Number numbers[] = {{Percent, &rule.percent, false},
                              {Fixed, &rule.fixed, true},
                              {PaymentPercent, &rule.paymentPercent, false},
                              {PaymentFixed, &rule.paymentFixed, true}};
    for (const Number &n : numbers) {
        // An empty number box leaves that field at nought.
        if (text(n.column).isEmpty())
            continue; // nought
        const auto value = typedNumber(text(n.column), n.asAmount);
        if (!value)
            return refuse(n.column, QStringLiteral("'%1' is not %2.")
                                        .arg(text(n.column), n.asAmount ? QStringLiteral("an amount")
                                                                        : QStringLiteral("a percentage")));
        *n.to = *value;
    }
    // An empty cap means none, while a typed 0 is a cap of nought.
    if (!text(Cap).isEmpty()) {
        rule.cap = typedNumber(text(Cap), true);
        if (!rule.cap)
            return refuse(Cap, QStringLiteral("'%1' is not an amount. Leave the cap empty for none.").arg(text(Cap)));
    }
    return rule;
}

bool FeeRulesWindow::saveRules()
{
    QVector<FeeRule> rules;
    QVector<int> rows;
    for (int row = 0; row < m_grid->rowCount(); ++row) {
        QString why;
        int column = Site;
        auto rule = ruleInRow(row, &why, &column);
        // Each row is checked only against rows already accepted, and `rows` keeps their row
        // numbers for the message. The `rule &&` test ends the loop at the first duplicate. For
        // example, rows 2 and 5 for one site from one date stop the save at row 5's From cell.
        for (qsizetype earlier = 0; rule && earlier < rules.size(); ++earlier) {
            // Names that differ only in case count as one site.
            if (rules.at(earlier).site.compare(rule->site, Qt::CaseInsensitive) == 0
                && rules.at(earlier).from == rule->from) {
                why = QStringLiteral("Rows %1 and %2 are both for %3 from %4. A site has one rule from a date: "
                                     "change the date, or delete one of them.")
                          .arg(rows.at(earlier) + 1)
                          .arg(row + 1)
                          .arg(rule->site, DateText::shortDate(rule->from));
                column = From;
                rule.reset();
            }
        }
        if (!rule) {
            // The cursor goes to the cell at fault, and the rows already read are not saved.
            m_grid->setCurrentCell(row, column);
            showMessage(why, MsgIcon::Exclamation, MsgButtons::Ok, this);
            return false;
        }
        rules << *rule;
        rows << row;
    }
    // When the write fails, the table keeps what was typed and m_changed stays set.
    if (!trapped([&] { FeeRules::save(*AppContext::instance().database(), rules); }))
        return false;
    // Reloading clears m_changed and shows the rules in stored order, by site and then by date.
    loadRules();
    showExample();
    return true;
}

void FeeRulesWindow::reject()
{
    // Answering No closes without saving. Answering Yes with a refused save keeps the window open.
    if (m_changed
        && showMessage(QStringLiteral("Save the changes to the fee rules?"), MsgIcon::Exclamation, MsgButtons::YesNo,
                       this) == MsgAnswer::Yes
        && !saveRules())
        return; // refused: the window stays with what was typed
    QDialog::reject();
}

void FeeRulesWindow::showExample()
{
    const int row = m_grid->currentRow();
    // This also covers a current row that no longer exists after a delete.
    if (row < 0 || row >= m_grid->rowCount()) {
        m_example->setText(QStringLiteral("Select a rule to see what it charges for a sale."));
        return;
    }
    // A rule whose site is still to be typed already shows what it charges.
    QString why;
    int column = Site;
    const auto rule = ruleInRow(row, &why, &column, false);
    if (!rule) {
        m_example->setText(why);
        return;
    }
    // The example fees go through the same feesFor as real sales do, so the line shows the rule's
    // true rounding and cap.
    const FeeRule::Fees fees = rule->feesFor(ExamplePrice, ExampleShipping);
    m_example->setText(QStringLiteral("A sale of %1 with %2 shipping pays %3 site fees and %4 payment fees.")
                           .arg(MoneyText::show(ExamplePrice), MoneyText::show(ExampleShipping),
                                MoneyText::show(fees.site), MoneyText::show(fees.payment)));
}

} // namespace gavelry
