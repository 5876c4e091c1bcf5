/*
 * Edits the carriers as a two-column table and writes them through Carriers::load and
 * Carriers::save. A function-local QPointer holds the open window, so showModal raises that window
 * instead of opening another; the pointer becomes null once the dialog is destroyed. Any cell edit
 * sets m_changed through itemChanged, while loading fills the table with signals blocked and then
 * clears the flag. reject asks about saving when the flag is set. Save checks the rows top to
 * bottom, each against the rows before it, and stops at the first refusal with that cell selected;
 * after a successful write the table is reloaded from the database.
 */
#include "CarriersWindow.h"
#include "core/db/Database.h"
#include "core/errors/ErrorTrap.h"
#include "core/platform/Platform.h"
#include "core/settings/AppContext.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTableWidget>
#include <QVBoxLayout>

namespace gavelry {

namespace {

QPointer<CarriersWindow> &openWindow()
{
    // Because this is a QPointer, it reads null after the window is destroyed, so a stale window
    // is never raised.
    static QPointer<CarriersWindow> window;
    return window;
}

} // namespace

void CarriersWindow::showModal(QWidget *owner)
{
    // While exec runs the pointer is set, so a second call only brings that window forward and
    // returns.
    if (CarriersWindow *open = openWindow()) {
        open->raise();
        open->activateWindow();
        return;
    }
    // The window lives on the stack: exec blocks until it closes, and destroying it on return
    // clears the pointer.
    CarriersWindow window(owner);
    window.exec();
}

CarriersWindow::CarriersWindow(QWidget *owner)
    : QDialog(owner)
    , m_grid(new QTableWidget(0, ColumnCount, this))
{
    // The window registers itself in the constructor, so the pointer is set before exec starts.
    openWindow() = this;
    setObjectName(QStringLiteral("frmCarriers"));
    setWindowTitle(QStringLiteral("Carriers"));
    resize(820, 340);

    m_grid->setObjectName(QStringLiteral("grdCarriers"));
    m_grid->setHorizontalHeaderLabels({QStringLiteral("Carrier"), QStringLiteral("Tracking Address")});
    m_grid->horizontalHeader()->setSectionResizeMode(Address, QHeaderView::Stretch);
    m_grid->setColumnWidth(Name, 160);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    auto *hint = new QLabel(QStringLiteral("The carrier's name is the one typed in a sale's Ship Company box. In its "
                                           "tracking address, {number} stands for the tracking number."),
                            this);
    hint->setObjectName(QStringLiteral("lblCarriersHint"));
    hint->setWordWrap(true);

    auto *buttons = new QDialogButtonBox(this);
    // autoDefault is off so that no button becomes the dialog's default and fires when Enter is
    // pressed in a cell.
    const auto button = [&](const QString &name, const QString &caption) {
        QPushButton *b = buttons->addButton(caption, QDialogButtonBox::ActionRole);
        b->setObjectName(name);
        b->setAutoDefault(false);
        return b;
    };
    connect(button(QStringLiteral("cmdAdd"), QStringLiteral("&Add")), &QPushButton::clicked, this,
            &CarriersWindow::addCarrier);
    connect(button(QStringLiteral("cmdDelete"), QStringLiteral("&Delete")), &QPushButton::clicked, this,
            &CarriersWindow::deleteCarrier);
    connect(button(QStringLiteral("cmdSave"), QStringLiteral("&Save")), &QPushButton::clicked, this,
            &CarriersWindow::saveCarriers);
    // Close goes through the overridden reject, the same path Escape takes, so unsaved changes are
    // asked about.
    connect(button(QStringLiteral("cmdClose"), QStringLiteral("&Close")), &QPushButton::clicked, this,
            &CarriersWindow::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_grid);
    layout->addWidget(hint);
    layout->addWidget(buttons);

    // Any edit counts as a change, even one that restores the stored text.
    connect(m_grid, &QTableWidget::itemChanged, this, [this] { m_changed = true; });
    // Loading runs under trapped, so a failed read does not escape the constructor.
    trapped([&] { loadCarriers(); });
}

void CarriersWindow::loadCarriers()
{
    // The rows are read before the table is cleared, so a failing read leaves the table as it was.
    const QVector<Carrier> stored = Carriers::load(*AppContext::instance().database());
    {
        // Filling the table is no change of the user's.
        const QSignalBlocker quiet(m_grid);
        m_grid->setRowCount(0);
        for (const Carrier &carrier : stored)
            appendRow(carrier);
    }
    // The flag is cleared after every load, including the reload after a save.
    m_changed = false;
    // The first row is selected so that Delete has a target.
    if (m_grid->rowCount() > 0)
        m_grid->setCurrentCell(0, Name);
}

void CarriersWindow::appendRow(const Carrier &carrier)
{
    const int row = m_grid->rowCount();
    m_grid->insertRow(row);
    m_grid->setItem(row, Name, new QTableWidgetItem(carrier.name));
    m_grid->setItem(row, Address, new QTableWidgetItem(carrier.trackingUrl));
}

void CarriersWindow::addCarrier()
{
    appendRow({QString(), QStringLiteral("https://")});
    // A new row counts as a change even if it is left as it is.
    m_changed = true;
    const int row = m_grid->rowCount() - 1;
    m_grid->setCurrentCell(row, Name);
    m_grid->editItem(m_grid->item(row, Name));
}

void CarriersWindow::deleteCarrier()
{
    const int row = m_grid->currentRow();
    // With no current row there is nothing to delete.
    if (row < 0)
        return;
    m_grid->removeRow(row);
    m_changed = true;
}

QString CarriersWindow::cellText(int row, int column) const
{
    const QTableWidgetItem *item = m_grid->item(row, column);
    // A cell with no item reads as empty. Trimming makes a name of blanks count as missing.
    return item ? item->text().trimmed() : QString();
}

std::optional<Carrier> CarriersWindow::carrierInRow(int row, const QVector<Carrier> &earlier, QString *why,
                                                    int *column) const
{
    // The reported row is 1-based, so row 0 is reported as "Row 1". `column` tells the caller
    // which cell to select.
    const auto refuse = [&](int c, const QString &reason) {
        *column = c;
        *why = QStringLiteral("Row %1: %2").arg(row + 1).arg(reason);
        return std::nullopt;
    };
    const Carrier carrier{cellText(row, Name), cellText(row, Address)};
    if (carrier.name.isEmpty())
        return refuse(Name, QStringLiteral("type the carrier's name, as the Ship Company box gives it."));
    // Only earlier rows are compared, so the later of two equal names is refused. For example,
    // with "UPS" in rows 0 and 2, the message is "Row 3: UPS is already in row 1."
    for (qsizetype other = 0; other < earlier.size(); ++other) {
        if (Carriers::sameName(earlier.at(other).name, carrier.name))
            return refuse(Name, QStringLiteral("%1 is already in row %2. A carrier has one tracking address: "
                                               "change the name, or delete one of them.")
                                    .arg(carrier.name)
                                    .arg(other + 1));
    }
    const QString problem = Carriers::addressProblem(carrier.trackingUrl);
    if (!problem.isEmpty())
        return refuse(Address, problem + QStringLiteral(" For example: https://www.example.com/track?number=")
                                   + Carriers::numberPlaceholder());
    return carrier;
}

bool CarriersWindow::saveCarriers()
{
    // Takes what a box still being edited holds: Save may be pressed
    // without leaving it.
    m_grid->setCurrentItem(nullptr);
    // `carriers` grows with each accepted row, so it is both the result and the `earlier` list for
    // the next row.
    QVector<Carrier> carriers;
    for (int row = 0; row < m_grid->rowCount(); ++row) {
        QString why;
        int column = Name;
        const auto carrier = carrierInRow(row, carriers, &why, &column);
        // Nothing is written on a refusal. The table keeps what was typed, and m_changed stays
        // set.
        if (!carrier) {
            m_grid->setCurrentCell(row, column);
            showMessage(why, MsgIcon::Exclamation, MsgButtons::Ok, this);
            return false;
        }
        carriers << *carrier;
    }
    // A failed write returns false with the table and m_changed untouched, so closing still asks.
    if (!trapped([&] { Carriers::save(*AppContext::instance().database(), carriers); }))
        return false;
    // The reload shows the values as stored, trimmed, and clears m_changed.
    trapped([&] { loadCarriers(); });
    return true;
}

void CarriersWindow::reject()
{
    // The window closes when nothing changed, when the answer is No (without saving), or when the
    // answer is Yes and the save succeeds. It stays open only when a save the user asked for is
    // refused.
    if (m_changed
        && showMessage(QStringLiteral("Save the changes to the carriers?"), MsgIcon::Exclamation, MsgButtons::YesNo,
                       this) == MsgAnswer::Yes
        && !saveCarriers())
        return; // refused: the window stays with what was typed
    QDialog::reject();
}

} // namespace gavelry
