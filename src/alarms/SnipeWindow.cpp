/*
 * Builds the ending-warning dialog for one auction: a fixed-size column with a red heading, a form
 * of selectable value labels, the minutes left and two buttons. valueLabel creates each label
 * empty, and fillLabels finds it again by object name, so the names given here must match the ones
 * looked up there. Snipe opens the auction's hyperlink through the platform shell. Snooze only
 * closes the dialog. setRepeatSound adds or removes a child timer that beeps on each tick.
 */
#include "SnipeWindow.h"
#include "core/errors/ErrorTrap.h"
#include "core/platform/Platform.h"
#include "core/values/Auction.h"
#include "core/values/DateText.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace gavelry {

SnipeWindow::SnipeWindow(std::shared_ptr<Auction> theAuction, qint16 timeRemaining, QWidget *parent)
    : QDialog(parent)
    , m_auction(std::move(theAuction))
    , m_timeRemaining(timeRemaining)
{
    setObjectName(QStringLiteral("frmSnipe"));
    setWindowTitle(QStringLiteral("Snipe Tool"));
    // Only the context-help hint is cleared; every other flag the dialog already had is kept.
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);

    auto *warning = new QLabel(QStringLiteral("Warning!"));
    QFont big = warning->font();
    // The heading is eight points above the label's default size, and the same font is reused
    // later for the minutes count.
    big.setPointSize(big.pointSize() + 8);
    big.setBold(true);
    warning->setFont(big);
    warning->setStyleSheet(QStringLiteral("color: red;"));
    warning->setAlignment(Qt::AlignCenter);
    auto *ending = new QLabel(QStringLiteral("AUCTION ENDING"));
    QFont bold = ending->font();
    bold.setBold(true);
    ending->setFont(bold);
    ending->setAlignment(Qt::AlignCenter);

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("ID"), valueLabel(QStringLiteral("idLabel")));
    form->addRow(QStringLiteral("Your Bid"), valueLabel(QStringLiteral("bid")));
    form->addRow(QStringLiteral("Close Date"), valueLabel(QStringLiteral("closeDateLabel")));
    form->addRow(QStringLiteral("Item"), valueLabel(QStringLiteral("itemLabel")));
    form->addRow(QStringLiteral("Seller Name"), valueLabel(QStringLiteral("sellerNameLabel")));

    auto *minutesCaption = new QLabel(QStringLiteral("Minutes Remaining"));
    minutesCaption->setAlignment(Qt::AlignCenter);
    // The caption above it is a plain label, but the count itself gets a name so fillLabels can
    // find it like the form's values.
    QLabel *minutes = valueLabel(QStringLiteral("timeRemainingLabel"));
    minutes->setFont(big);
    minutes->setAlignment(Qt::AlignCenter);

    auto *snipeButton = new QPushButton(QStringLiteral("Snipe"));
    snipeButton->setObjectName(QStringLiteral("cmdSnipe"));
    auto *snooze = new QPushButton(QStringLiteral("Snooze"));
    snooze->setObjectName(QStringLiteral("Command2"));
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(snipeButton);
    buttons->addWidget(snooze);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(warning);
    layout->addWidget(ending);
    layout->addLayout(form);
    layout->addWidget(minutesCaption);
    layout->addWidget(minutes);
    layout->addLayout(buttons);
    // The dialog takes its layout's size hint and cannot be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(snipeButton, &QPushButton::clicked, this, &SnipeWindow::snipe);
    // Snooze calls close() and nothing else.
    connect(snooze, &QPushButton::clicked, this, &QDialog::close);

    fillLabels();
}

QLabel *SnipeWindow::valueLabel(const QString &name)
{
    // The label gets the dialog as its parent at once, so it is owned and can be found by
    // findChild even before the form places it.
    auto *label = new QLabel(this);
    label->setObjectName(name);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

// Each label on its own; the window shows with whatever could be filled.
void SnipeWindow::fillLabels()
{
    // findChild searches all descendants for the object name given to valueLabel.
    const auto label = [this](const char *name) { return findChild<QLabel *>(QString::fromLatin1(name)); };
    // Each step runs on its own, so one field that fails leaves its label empty while the later
    // labels are still filled; report() is called once after all six have run.
    StepTrap steps;
    steps.run([&] { label("idLabel")->setText(m_auction->ID.toText()); });
    steps.run([&] { label("bid")->setText(QString::number(m_auction->bid)); });
    steps.run([&] { label("closeDateLabel")->setText(DateText::generalDate(m_auction->CloseDate)); });
    steps.run([&] { label("itemLabel")->setText(m_auction->Item.toText()); });
    steps.run([&] { label("sellerNameLabel")->setText(m_auction->SellerName); });
    steps.run([&] { label("timeRemainingLabel")->setText(QString::number(m_timeRemaining)); });
    steps.report();
}

void SnipeWindow::setRepeatSound(bool repeat)
{
    if (!repeat) {
        // std::exchange nulls m_repeat and deletes the old timer; deleting a null pointer does
        // nothing, so turning repeat off twice is harmless.
        delete std::exchange(m_repeat, nullptr);
        return;
    }
    // When a timer already runs, a second one would add its own beeps, so the call does nothing.
    if (m_repeat)
        return;
    m_repeat = new QTimer(this);
    m_repeat->setObjectName(QStringLiteral("tmrRepeatSound"));
    // At 3000 ms the first beep comes three seconds after start, not at once.
    m_repeat->setInterval(RepeatSoundMs);
    // The lambda captures nothing, so the beep does not depend on the dialog's state; the timer
    // stops when it is deleted with the dialog.
    connect(m_repeat, &QTimer::timeout, this, [] { Platform::instance().beep(); });
    m_repeat->start();
}

void SnipeWindow::snipe()
{
    openAuctionPage(m_auction->HyperLink, this);
}

void SnipeWindow::openAuctionPage(const QString &hyperLink, QWidget *owner)
{
    // An empty link gets a critical message, and nothing is handed to the shell.
    if (hyperLink.isEmpty()) {
        showMessage(QStringLiteral("Hyperlink must be set first!"), MsgIcon::Critical, MsgButtons::Ok, owner);
        return;
    }
    // Whatever shellOpen throws is caught by trapped rather than leaving the slot.
    trapped([&] { Platform::instance().shellOpen(hyperLink, owner); });
}

} // namespace gavelry
