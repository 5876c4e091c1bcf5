#include "DetailView.h"
#include "AuctionRowId.h"
#include "AuctionTotal.h"
#include "core/db/RecordSource.h"
#include "core/errors/ErrorTrap.h"
#include "core/platform/Platform.h"
#include "core/ui/DataNavigator.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QWindow>

namespace gavelry {

DetailView::DetailView(QWidget *parent)
    : QDialog(parent)
    , m_navigator(new DataNavigator(this))
{
    m_navigator->setObjectName(QStringLiteral("datPrimaryRS"));
    m_navigator->source()->setObjectName(QStringLiteral("datPrimaryRS"));
}

DetailView::~DetailView()
{
    Platform::instance().setBusyPointer(false);
}

RecordSource *DetailView::datPrimaryRS() const
{
    return m_navigator->source();
}

QPushButton *DetailView::addButton(const QString &name, const QString &caption, const QString &toolTip)
{
    auto *button = new QPushButton(caption, this);
    button->setObjectName(name);
    if (!toolTip.isEmpty())
        button->setToolTip(toolTip);
    button->setAutoDefault(false);
    return button;
}

QLineEdit *DetailView::box(const QString &name, QWidget *parent)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(name);
    return edit;
}

QLineEdit *DetailView::dateBox(const QString &name, QWidget *parent)
{
    auto *edit = box(name, parent);
    edit->setReadOnly(true);
    edit->setMinimumWidth(edit->fontMetrics().horizontalAdvance(QStringLiteral("12/31/2026 12:00:00 PM")) + 16);
    return edit;
}

void DetailView::deleteAndLand(const QString &noMoreRecords)
{
    const auto rs = datPrimaryRS()->recordset();
    if (!rs)
        return;
    if (rs->editMode() == EditMode::Adding) {
        rs->cancelUpdate();
    } else {
        if (rs->eof() || rs->bof())
            return;
        rs->deleteCurrent();
        rs->moveNext();
    }
    if (rs->recordCount() > 0) {
        rs->moveLast();
    } else {
        showMessage(noMoreRecords, MsgIcon::None, MsgButtons::Ok, this);
        close();
    }
}

void DetailView::showTotalIn(QLabel *label, const QString &priceColumn)
{
    connect(datPrimaryRS(), &RecordSource::controlsUpdated, label, [this, label, priceColumn] {
        QString text;
        if (datPrimaryRS()->hasCurrentRow()) {
            // A total too large to hold leaves the label empty; the row
            // itself shows and saves as before.
            StepTrap steps;
            steps.run([&] { text = auctionTotal(*datPrimaryRS()->recordset(), priceColumn).toPlainText(); });
            steps.drop();
        }
        label->setText(text);
    });
}

void DetailView::placeLastInTabOrder(QWidget *widget)
{
    // After the last control Tab stops at; labels made later do not count.
    QWidget *last = previousInFocusChain();
    while (last != this && !(last->focusPolicy() & Qt::TabFocus))
        last = last->previousInFocusChain();
    if (last != widget && last != this)
        setTabOrder(last, widget);
}

bool DetailView::hasIdForCosts(const QLineEdit *idBox)
{
    if (datPrimaryRS()->hasCurrentRow() && !idBox->text().trimmed().isEmpty())
        return true;
    showMessage(QStringLiteral("Give this auction an ID first: its costs are kept with its ID."), MsgIcon::Information,
                MsgButtons::Ok, this);
    return false;
}

QString DetailView::shownAuctionId() const
{
    return auctionRowId(datPrimaryRS()->recordset().get());
}

bool DetailView::stillShowsAuction(const QString &id)
{
    if (shownAuctionId() == id)
        return true;
    showMessage(QStringLiteral("The auction shown changed while the costs of %1 were open, so they were not kept. "
                               "Open Costs... again on that auction.")
                    .arg(id),
                MsgIcon::Exclamation, MsgButtons::Ok, this);
    return false;
}

void DetailView::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void DetailView::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (QWindow *window = windowHandle())
        window->installEventFilter(this);
}

// The question below is modal, yet the window's close box still reaches the
// view while it is open. The widget takes that request for the close already
// in progress and lets the window go, whatever the user then answers; so it
// is refused at the window.
bool DetailView::eventFilter(QObject *watched, QEvent *event)
{
    if (m_askingToDiscard && event->type() == QEvent::Close && watched == windowHandle()) {
        event->ignore();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void DetailView::reject()
{
    // Only the answer to the question decides; a second round would ask
    // again on top of it.
    if (m_askingToDiscard)
        return;
    const QScopedValueRollback asking(m_askingToDiscard, true);
    if (!datPrimaryRS()->saveBeforeClose()) {
        if (showMessage(QStringLiteral("The changes to this auction could not be saved. "
                                       "Discard them and close?"),
                        MsgIcon::Exclamation, MsgButtons::YesNo, this)
            != MsgAnswer::Yes)
            return;
        datPrimaryRS()->discardPendingEdits();
    }
    Platform::instance().setBusyPointer(false);
    QDialog::reject();
}

} // namespace gavelry
