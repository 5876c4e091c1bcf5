/*
 * Builds the buying detail form and ties it to the primary record source: each box is bound to a
 * column, and two row companions carry the close zone and the purchase costs with the row. The
 * source's events drive the busy pointer (busy on validate, normal on reposition or error), the
 * record caption and the alternatives line. After a save they also disarm alternative auctions
 * when the status has just turned to Auction Won. Button slots run their work inside trapped, and
 * several save the row before opening a window that needs its ID.
 */
#include "BuyingView.h"
#include "BuyingCloseZone.h"
#include "DatePicker.h"
#include "LetterComposer.h"
#include "PurchaseCostsCompanion.h"
#include "alarms/AlarmOptionsWindow.h"
#include "contacts/ContactRecorder.h"
#include "core/db/Database.h"
#include "core/db/RecordSource.h"
#include "core/errors/ErrorTrap.h"
#include "core/platform/Platform.h"
#include "core/settings/AppContext.h"
#include "core/ui/DataNavigator.h"
#include "money/MoneySettings.h"
#include "money/PurchaseCostsWindow.h"
#include "money/DisarmNotices.h"
#include "money/WantGroups.h"
#include "money/WantOneWindow.h"

#include <QComboBox>
#include <QFormLayout>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QStyle>
#include <QVBoxLayout>

namespace gavelry {

namespace {

// The validate event makes the pointer busy and the reposition event makes
// it normal again. A save that stays on its row, or a record action that
// fails, is followed by no reposition: this gives the pointer back when such
// an action is over (also when it throws, before the error is shown).
auto normalPointerAfter()
{
    // The guard fires when the caller's named local leaves its scope, so callers hold it in a
    // const local around just the part that may leave the pointer busy.
    return qScopeGuard([] { Platform::instance().setBusyPointer(false); });
}

} // namespace

BuyingView::BuyingView(QWidget *parent)
    : DetailView(parent)
{
    setObjectName(QStringLiteral("frmbuying"));
    setWindowTitle(QStringLiteral("Buying Detail"));
    // The hints are set outright, so only the title, the system menu and the close button are
    // requested.
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);

    // The order matters: bindBoxes needs the boxes and lblZoneClose made by buildLayout, and
    // addPurchaseCosts looks up the grid that totalL sits in.
    buildLayout();
    bindBoxes();
    showTotalIn(totalL, QStringLiteral("bid"));
    addPurchaseCosts();

    RecordSource *source = datPrimaryRS();
    connect(source, &RecordSource::validate, this, [] { Platform::instance().setBusyPointer(true); });
    // Every save is announced first: the status as stored then tells a
    // newly won auction from one saved again.
    const auto statusBefore = std::make_shared<QString>();
    // statusBefore is shared between this slot and the rowSaved slot, so the status read before
    // the save is still there when the save has finished.
    connect(source, &RecordSource::validate, this, [this, statusBefore] {
        const auto rs = datPrimaryRS()->recordset();
        // It is cleared on every validate so that a save reads this save's status and not one left
        // over from an earlier row.
        statusBefore->clear();
        // Never a reason to stop the save.
        StepTrap steps;
        steps.run([&] {
            // Only a stored, undeleted row has a status to compare. For a row being added it stays
            // empty, so a new row saved straight as Auction Won counts as newly won.
            if (rs && rs->editMode() != EditMode::Adding && rs->absolutePosition() >= 0 && !rs->currentDeleted())
                *statusBefore = rs->field(QStringLiteral("Status")).displayText();
        });
        steps.drop();
    });
    // After the save, the status now stored is compared with statusBefore.
    connect(source, &RecordSource::rowSaved, this, [this, statusBefore] { disarmAlternativesIfWon(*statusBefore); });
    // Each time the controls show a row, the alternatives line is read again for that row's ID.
    connect(source, &RecordSource::controlsUpdated, this, &BuyingView::showWantGroup);
    connect(source, &RecordSource::reposition, this, [this] {
        StepTrap steps;
        steps.run([&] {
            Platform::instance().setBusyPointer(false);
            const auto rs = datPrimaryRS()->recordset();
            const int position = rs ? rs->absolutePosition() : -1;
            // The caption is 1-based: position 0 shows "Record: 1", and no recordset (-1) shows
            // "Record: 0".
            m_navigator->setCaption(QStringLiteral("Record: ") + QString::number(position + 1));
        });
        steps.drop();
    });
    connect(source, &RecordSource::error, this, [this](int, const QString &description, bool *showDefault) {
        // The action stops here and no reposition follows.
        Platform::instance().setBusyPointer(false);
        // The description is appended right after the colon. Setting showDefault to false keeps
        // the source's own error display from showing as well.
        showMessage(QStringLiteral("Data error event:") + description, MsgIcon::None, MsgButtons::Ok, this);
        *showDefault = false;
    });
}

void BuyingView::buildLayout()
{
    // Strip of buttons along the top.
    auto *cmdAdd = addButton(QStringLiteral("cmdAdd"), QStringLiteral("&New"), QStringLiteral("Create Buyer Item"));
    auto *cmdDelete = addButton(QStringLiteral("cmdDelete"), QStringLiteral("&Delete"), QStringLiteral("Delete Current Item"));
    auto *cmdUpdate = addButton(QStringLiteral("cmdUpdate"), QStringLiteral("&Update"), QStringLiteral("Update This Record"));
    auto *cmdClose = addButton(QStringLiteral("cmdClose"), QStringLiteral("&Done"), QStringLiteral("Leave This Screen"));
    auto *alarms = addButton(QStringLiteral("Command8"), QStringLiteral("&Alarms"), QString());
    auto *letter = addButton(QStringLiteral("Command6"), QStringLiteral("Generate Letter"), QString());
    cmdAdd->setIcon(style()->standardIcon(QStyle::SP_FileIcon));
    cmdDelete->setIcon(style()->standardIcon(QStyle::SP_TrashIcon));
    cmdUpdate->setIcon(style()->standardIcon(QStyle::SP_DialogSaveButton));
    cmdClose->setIcon(style()->standardIcon(QStyle::SP_DialogCloseButton));
    alarms->setIcon(style()->standardIcon(QStyle::SP_MessageBoxWarning));
    auto *strip = new QHBoxLayout;
    // The four record buttons and Alarms sit on the left; the stretch pushes the letter caption
    // and button to the right end.
    for (QPushButton *b : {cmdAdd, cmdDelete, cmdUpdate, cmdClose, alarms})
        strip->addWidget(b);
    strip->addStretch();
    strip->addWidget(new QLabel(QStringLiteral("Winners Letter"), this));
    strip->addWidget(letter);

    // Item and seller.
    idTB = box(QStringLiteral("idTB"), this);
    linkTB = box(QStringLiteral("linkTB"), this);
    // The object name is used as it stands; typing in this box stops at 50 characters.
    itemTB = box(QStringLiteral("txtFields(5)"), this);
    itemTB->setMaxLength(50);
    Text4 = box(QStringLiteral("Text4"), this);
    sellerNameTB = box(QStringLiteral("sellerNameTB"), this);
    sellerEmailTB = box(QStringLiteral("sellerEmailTB"), this);
    Text7 = box(QStringLiteral("Text7"), this);
    Text1 = new QPlainTextEdit(this);
    Text1->setObjectName(QStringLiteral("Text1"));
    Text1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Tab moves focus on to the next control instead of inserting a tab character in the remarks.
    Text1->setTabChangesFocus(true);
    auto *go = addButton(QStringLiteral("Command3"), QStringLiteral("GO"), QStringLiteral("Click to Go To Auction"));
    auto *linkRow = new QHBoxLayout;
    linkRow->addWidget(linkTB);
    linkRow->addWidget(go);

    auto *itemFrame = new QGroupBox(QStringLiteral("Item"), this);
    auto *itemForm = new QFormLayout(itemFrame);
    itemForm->addRow(QStringLiteral("ID"), idTB);
    itemForm->addRow(QStringLiteral("HyperLink"), linkRow);
    itemForm->addRow(QStringLiteral("Item Desc"), itemTB);
    itemForm->addRow(QStringLiteral("Item Location"), Text4);
    itemForm->addRow(QStringLiteral("Seller Name"), sellerNameTB);
    itemForm->addRow(QStringLiteral("Seller Email"), sellerEmailTB);
    itemForm->addRow(QStringLiteral("Auctioneer"), Text7);
    itemForm->addRow(QStringLiteral("Remarks"), Text1);
    itemForm->addRow(QStringLiteral("Alternatives"), buildWantGroupRow());

    // Dates and status.
    openDateTimeTB = dateBox(QStringLiteral("openDateTimeTB"), this);
    closeDateTimeTB = dateBox(QStringLiteral("closeDateTimeTB"), this);
    paymentSentTB = dateBox(QStringLiteral("paymentSentTB"), this);
    itemReceivedTB = dateBox(QStringLiteral("itemReceivedTB"), this);
    Combo1 = new QComboBox(this);
    Combo1->setObjectName(QStringLiteral("Combo1"));
    Combo1->setEditable(true);
    Combo1->addItems({QStringLiteral("Pending"), QStringLiteral("Auction Lost"), QStringLiteral("Auction Won")});
    // No status is chosen at first, so an unset Status shows blank rather than Pending.
    Combo1->setCurrentIndex(-1);
    // Pressing Enter does not add the typed text to the list; it stays the box's text only.
    Combo1->setInsertPolicy(QComboBox::NoInsert);
    // Whatever is typed is the status: no completion, which would turn
    // "Auction" into "Auction Lost" or "pending" into "Pending".
    Combo1->setCompleter(nullptr);

    // Each row gives the caption, the bound box, the object name of its Set button and the name of
    // the picker it opens.
    struct DateRow { const char *label; QLineEdit *box; const char *button; const char *picker; };
    const DateRow dateRows[] = {
        {"Open Date/Time", openDateTimeTB, "Command1", "frmOpenCalendar"},
        {"Close Date/Time", closeDateTimeTB, "Command2", "frmCloseCalendar"},
        {"Payment Sent Date", paymentSentTB, "Command4", "frmBuyingPaymentSentCalendar"},
        {"Item Received Date", itemReceivedTB, "Command5", "frmBuyingItemReceivedDateCalendar"},
    };
    auto *datesFrame = new QGroupBox(QStringLiteral("Dates"), this);
    auto *dates = new QGridLayout(datesFrame);
    int row = 0;
    for (const DateRow &d : dateRows) {
        auto *set = addButton(QString::fromLatin1(d.button), QStringLiteral("Set"), QString());
        QLineEdit *target = d.box;
        const QString picker = QString::fromLatin1(d.picker);
        // The close date goes to pickCloseDate for the zone handling; the other three open a plain
        // picker, with picker and target captured by value because the slot runs after the loop is
        // over.
        if (target == closeDateTimeTB)
            connect(set, &QPushButton::clicked, this, &BuyingView::pickCloseDate);
        else
            connect(set, &QPushButton::clicked, this, [this, picker, target] { openDatePicker(picker, target, this); });
        dates->addWidget(new QLabel(QString::fromLatin1(d.label), this), row, 0);
        dates->addWidget(d.box, row, 1);
        dates->addWidget(set, row, 2);
        ++row;
        // The grid rows come out as open, close, zone label, status, payment sent and item
        // received; the zone label and the status span columns 1 and 2.
        if (d.box == closeDateTimeTB) {
            lblZoneClose = new QLabel(this);
            lblZoneClose->setObjectName(QStringLiteral("lblZoneClose"));
            dates->addWidget(lblZoneClose, row, 1, 1, 2);
            ++row;
            dates->addWidget(new QLabel(QStringLiteral("Status"), this), row, 0);
            dates->addWidget(Combo1, row, 1, 1, 2);
            ++row;
        }
    }

    // Money.
    bidTB = box(QStringLiteral("bidTB"), this);
    shippingCostTB = box(QStringLiteral("shippingCostTB"), this);
    numberOfItemsTB = box(QStringLiteral("numberOfItemsTB"), this);
    // Messages about a box name it by its caption.
    bidTB->setAccessibleName(QStringLiteral("Item Cost"));
    shippingCostTB->setAccessibleName(QStringLiteral("Shipping Cost"));
    numberOfItemsTB->setAccessibleName(QStringLiteral("Quantity"));
    totalL = new QLabel(this);
    totalL->setObjectName(QStringLiteral("totalL"));
    auto *moneyFrame = new QGroupBox(QStringLiteral("Cost"), this);
    auto *money = new QGridLayout(moneyFrame);
    money->addWidget(new QLabel(QStringLiteral("Item Cost"), this), 0, 0);
    money->addWidget(new QLabel(QStringLiteral("$"), this), 0, 1);
    money->addWidget(bidTB, 0, 2);
    money->addWidget(new QLabel(QStringLiteral("Shipping Cost"), this), 1, 0);
    money->addWidget(new QLabel(QStringLiteral("$"), this), 1, 1);
    money->addWidget(shippingCostTB, 1, 2);
    money->addWidget(new QLabel(QStringLiteral("Quantity"), this), 2, 0);
    money->addWidget(numberOfItemsTB, 2, 2);
    auto *rule = new QFrame(this);
    rule->setFrameShape(QFrame::HLine);
    // The rule spans all three columns between the amounts and the total.
    money->addWidget(rule, 3, 0, 1, 3);
    money->addWidget(new QLabel(QStringLiteral("Total"), this), 4, 0);
    money->addWidget(new QLabel(QStringLiteral("$"), this), 4, 1);
    money->addWidget(totalL, 4, 2);

    auto *right = new QVBoxLayout;
    right->addWidget(datesFrame);
    right->addWidget(moneyFrame);
    auto *body = new QHBoxLayout;
    // The item box and the right-hand column share the width in a 3:2 ratio.
    body->addWidget(itemFrame, 3);
    body->addLayout(right, 2);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(strip);
    layout->addLayout(body);
    layout->addWidget(m_navigator);
    // With a fixed size the window keeps its layout's size hint, including the row the costs
    // button adds later.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(cmdAdd, &QPushButton::clicked, this, &BuyingView::newRecord);
    connect(cmdDelete, &QPushButton::clicked, this, &BuyingView::deleteRecord);
    connect(cmdUpdate, &QPushButton::clicked, this, &BuyingView::updateRecord);
    connect(cmdClose, &QPushButton::clicked, this, [this] {
        // The pointer is given back before closing, because closing is not a reposition.
        Platform::instance().setBusyPointer(false);
        close();
    });
    connect(alarms, &QPushButton::clicked, this, &BuyingView::openAlarms);
    connect(go, &QPushButton::clicked, this, &BuyingView::goToAuction);
    connect(letter, &QPushButton::clicked, this, &BuyingView::generateLetter);
}

void BuyingView::bindBoxes()
{
    RecordSource *source = datPrimaryRS();
    // Column names are the table's own, with their spaces; the total's price column, bid, is bound
    // to bidTB.
    const std::pair<QObject *, const char *> bindings[] = {
        {idTB, "ID"},
        {linkTB, "HyperLink"},
        {itemTB, "Item"},
        {Text4, "Item Location"},
        {sellerNameTB, "Seller Name"},
        {sellerEmailTB, "Seller Email"},
        {Text7, "Auctioneer"},
        {Text1, "Remarks"},
        {openDateTimeTB, "Open Date"},
        {closeDateTimeTB, "Close Date"},
        {Combo1, "Status"},
        {paymentSentTB, "Payment Sent Date"},
        {itemReceivedTB, "Item Received Date"},
        {bidTB, "bid"},
        {shippingCostTB, "Shipping Cost"},
        {numberOfItemsTB, "Quantity"},
    };
    for (const auto &[control, column] : bindings)
        source->bind(control, QString::fromLatin1(column));
    // The source takes ownership of the companion, and m_closeZone is a non-owning pointer to it
    // that stays valid as long as the source keeps it.
    auto closeZone = std::make_unique<BuyingCloseZone>(source, lblZoneClose);
    m_closeZone = closeZone.get();
    source->addCompanion(std::move(closeZone));
}

void BuyingView::newRecord()
{
    trapped([&] {
        const auto normalPointer = normalPointerAfter();
        const auto rs = datPrimaryRS()->recordset();
        // Without a recordset there is nothing to add to, so the action raises NoCurrentRecord and
        // trapped shows it.
        if (!rs)
            gavelry::raise(ErrorCode::NoCurrentRecord);
        rs->addNew();
        // A new row has no amounts yet, so the previous row's total is cleared from the label.
        totalL->clear();
    });
}

void BuyingView::deleteRecord()
{
    trapped([&] {
        const auto normalPointer = normalPointerAfter();
        deleteAndLand(QStringLiteral("No More Records."));
    });
}

void BuyingView::updateRecord()
{
    trapped([&] {
        // The seller's contact is recorded before the save, so it is kept even if the save then
        // fails.
        recordContact(sellerNameTB->text(), sellerEmailTB->text(), idTB->text());
        // Blank amounts are filled before saving: bid and shipping become 0.00 and quantity 1, so
        // a bid of 5.00 with shipping 2.00 and no quantity is saved as 1 x 5.00 + 2.00 = 7.00.
        if (bidTB->text().isEmpty())
            bidTB->setText(QStringLiteral("0.00"));
        if (shippingCostTB->text().isEmpty())
            shippingCostTB->setText(QStringLiteral("0.00"));
        if (numberOfItemsTB->text().isEmpty())
            numberOfItemsTB->setText(QStringLiteral("1"));
        {
            // The guard covers only the save, so the pointer is normal again before accept()
            // closes the view.
            const auto normalPointer = normalPointerAfter();
            datPrimaryRS()->updateRecord();
        }
        // This is reached only when updateRecord did not throw.
        accept();
    });
}

void BuyingView::pickCloseDate()
{
    // The auctioneer text, trimmed, names the site whose default zone is looked up.
    const QString site = Text7->text().trimmed();
    const auto database = AppContext::instance().database();
    QString siteZone;
    StepTrap steps;
    steps.run([&] { siteZone = CloseZones::siteZone(*database, site); });
    // Without it the picker still offers every zone.
    steps.drop();

    CloseZones::Entered entered = m_closeZone->entered();
    // A new auction starts in its site's zone.
    const auto rs = datPrimaryRS()->recordset();
    // Only a row being added, with no zone chosen yet, starts in the site's zone; a stored row
    // without a zone stays unzoned.
    if (!entered.isZoned() && rs && rs->editMode() == EditMode::Adding)
        entered.zone = siteZone;

    // The setup callback uses this function's locals by reference. The zoneChosen slot captures
    // its own copies of site and database, because it runs when the user picks a zone.
    openDatePicker(QStringLiteral("frmCloseCalendar"), closeDateTimeTB, this, true, [&](DatePicker &picker) {
        picker.offerZones(site, siteZone, entered);
        connect(&picker, &DatePicker::zoneChosen, this,
                [this, site, database](const CloseZones::Entered &chosen, bool forEverySiteAuction) {
                    // choose() makes the companion pending, and the zone is written with the row
                    // on its next save.
                    m_closeZone->choose(chosen);
                    // Storing the site default is trapped on its own, so a failure there does not
                    // undo the choice for this row.
                    if (forEverySiteAuction)
                        trapped([&] { CloseZones::setSiteZone(*database, site, chosen.zone); });
                });
    });
}

// The button sits under the total and comes last in the tab order, after
// every box the view had before.
void BuyingView::addPurchaseCosts()
{
    auto *costs = addButton(QStringLiteral("cmdPurchaseCosts"), QStringLiteral("Costs..."),
                            QStringLiteral("Tax, import charges, payment fees and the currency of this purchase"));
    // totalL was reparented to the Cost box when placed in its grid, so this finds that grid.
    // rowCount() is 5 (rows 0 to 4), so the button goes to row 5, column 2, under the total.
    auto *money = qobject_cast<QGridLayout *>(totalL->parentWidget()->layout());
    money->addWidget(costs, money->rowCount(), 2);
    placeLastInTabOrder(costs);
    connect(costs, &QPushButton::clicked, this, &BuyingView::editPurchaseCosts);

    auto companion = std::make_unique<PurchaseCostsCompanion>(datPrimaryRS());
    m_purchaseCosts = companion.get();
    datPrimaryRS()->addCompanion(std::move(companion));
}

void BuyingView::editPurchaseCosts()
{
    // Without an ID there are no costs to edit, and the action stops here.
    if (!hasIdForCosts(idTB))
        return;
    trapped([&] {
        const auto database = datPrimaryRS()->recordset()->database();
        PurchaseCostsWindow window(*database, MoneySettings::read(*database).homeCurrency, this);
        window.showCosts(m_purchaseCosts->costs());
        // The ID is taken before the modal window opens. The edited costs are applied only if
        // stillShowsAuction(id) still holds when it closes, so they never land on another row.
        const QString id = shownAuctionId();
        if (window.exec() == QDialog::Accepted && stillShowsAuction(id))
            m_purchaseCosts->change(window.costs());
    });
}

void BuyingView::openAlarms()
{
    trapped([&] {
        {
            const auto normalPointer = normalPointerAfter();
            // The row is saved first so the ID checked next, and the alarm columns read from the
            // table, match the form.
            datPrimaryRS()->updateRecord();
        }
        if (idTB->text().isEmpty()) {
            showMessage(QStringLiteral("You must give this auction a ID to enabled a alarm."), MsgIcon::Information,
                        MsgButtons::Ok, this);
            return;
        }
        showAlarmOptions(idTB->text());
    });
}

void BuyingView::showAlarmOptions(const QString &id)
{
    // The alarm values are read fresh from the buying table by ID, not from the form's recordset.
    const auto rs = AppContext::instance().database()->openRecordSet(
        QStringLiteral("SELECT [Alarm], [Alarm Enabled] FROM buying WHERE [ID] = :id"), RecordSetType::Snapshot,
        {{QStringLiteral("id"), Value(id)}});
    rs->moveFirst();
    const Value alarm = rs->field(QStringLiteral("Alarm"));
    const Value enabled = rs->field(QStringLiteral("Alarm Enabled"));
    // An alarm never set reads as disabled, at the default minutes.
    const int minutes = alarm.isNull() ? AlarmOptionsWindow::DefaultMinutes : int(alarm.toInt64());
    // A null Alarm Enabled counts as not armed.
    const bool armed = !enabled.isNull() && enabled.toBool();

    AlarmOptionsWindow window(this);
    window.showValues(id, minutes, armed);
    window.exec();
}

QWidget *BuyingView::buildWantGroupRow()
{
    auto *row = new QWidget(this);
    lblWantGroup = new QLabel(row);
    lblWantGroup->setObjectName(QStringLiteral("lblWantGroup"));
    // The comma-joined list of alternatives wraps instead of widening the fixed-size window.
    lblWantGroup->setWordWrap(true);
    cmdWantOne = new QPushButton(QStringLiteral("Want only one..."), row);
    cmdWantOne->setObjectName(QStringLiteral("cmdWantOne"));
    cmdWantOne->setToolTip(QStringLiteral("Pick other auctions you would take instead of this one"));
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(lblWantGroup, 1);
    layout->addWidget(cmdWantOne);
    connect(cmdWantOne, &QPushButton::clicked, this, &BuyingView::pickAlternatives);
    return row;
}

void BuyingView::showWantGroup()
{
    const QString id = idTB->text();
    const auto database = AppContext::instance().database();
    QStringList others;
    StepTrap steps;
    steps.run([&] {
        // The list is read only with a database, a non-empty ID and a current row; otherwise it
        // stays empty.
        if (database && !id.isEmpty() && datPrimaryRS()->hasCurrentRow())
            for (const WantGroups::Auction &other : WantGroups::othersOf(*database, id))
                others << other.shownName();
    });
    // Showing the row never fails for the group's sake.
    steps.drop();
    // For example, two alternatives A and B show as "A, B", and an empty list shows "None".
    lblWantGroup->setText(others.isEmpty() ? QStringLiteral("None") : others.join(QStringLiteral(", ")));
}

void BuyingView::pickAlternatives()
{
    trapped([&] {
        {
            const auto normalPointer = normalPointerAfter();
            // The row is saved first, as for alarms, so the window works with the stored ID.
            datPrimaryRS()->updateRecord();
        }
        if (idTB->text().isEmpty()) {
            showMessage(QStringLiteral("You must give this auction a ID to pick its alternatives."),
                        MsgIcon::Information, MsgButtons::Ok, this);
            return;
        }
        WantOneWindow window(AppContext::instance().database(), idTB->text(), this);
        window.exec();
        // The line is refreshed after the window closes, since the group may have changed.
        showWantGroup();
    });
}

// Marked won: the alternatives are not wanted any more, and their alarms
// would only call the user back to bid on them.
void BuyingView::disarmAlternativesIfWon(const QString &statusBefore)
{
    const QString won = QStringLiteral("Auction Won");
    trapped([&] {
        const auto rs = datPrimaryRS()->recordset();
        // Only a change into Auction Won disarms: Pending to Won does, but saving an already won
        // row again, or any other status, returns here.
        if (!rs || rs->absolutePosition() < 0 || statusBefore == won
            || rs->field(QStringLiteral("Status")).displayText() != won)
            return;
        const QString id = rs->field(QStringLiteral("ID")).displayText();
        if (id.isEmpty())
            return;
        // Other auctions are disarmed by this auction's ID; a notice is given only when at least
        // one was disarmed.
        const auto disarmed = WantGroups::disarmOthers(*AppContext::instance().database(), id);
        if (!disarmed.isEmpty())
            DisarmNotices::instance().tell(id, disarmed);
    });
}

void BuyingView::goToAuction()
{
    // The box's text goes to the shell as it stands.
    Platform::instance().shellOpen(linkTB->text(), this);
}

void BuyingView::generateLetter()
{
    // The letter gets the total exactly as the label shows it, along with the recordset, the
    // seller's email and the ID.
    LetterComposer::showBuyerLetter(
        {this, datPrimaryRS()->recordset(), sellerEmailTB->text(), idTB->text(), totalL->text()});
}

} // namespace gavelry
