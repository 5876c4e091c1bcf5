#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

namespace gavelry {

class DataNavigator;
class RecordSource;

// What the buying and selling views have in common. Neither has a query of
// its own: the opener hands the navigator's record source the row set of a
// main window list, so list and view share one current row. Closing saves
// what is pending; Esc does not close, since closing would save whatever is
// typed.
class DetailView : public QDialog
{
    Q_OBJECT
public:
    ~DetailView() override;

    RecordSource *datPrimaryRS() const;
    DataNavigator *navigator() const { return m_navigator; }

public Q_SLOTS:
    // Saves the pending edits first. A failed save keeps the view open with
    // the edits, unless the user chooses to give them up: a box he cannot
    // make valid must not keep him in the view for ever. A close asked for
    // while that question is open is ignored: only its answer decides.
    void reject() override;

protected:
    explicit DetailView(QWidget *parent);
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

    QPushButton *addButton(const QString &name, const QString &caption, const QString &toolTip);
    static QLineEdit *box(const QString &name, QWidget *parent);
    // Read-only (the pickers fill it), wide enough for the longest general date.
    static QLineEdit *dateBox(const QString &name, QWidget *parent);
    // Deletes the current row (a new row never saved is simply dropped) and
    // lands on the last row. When no row is left, shows `noMoreRecords` and
    // closes the view.
    void deleteAndLand(const QString &noMoreRecords);
    // Keeps `label` showing the total of the row the boxes show, as stored
    // (the price in `priceColumn`): it follows every change of row, a move,
    // a delete or a save, and never what is merely typed.
    void showTotalIn(QLabel *label, const QString &priceColumn);
    // Moves `widget`, added after the view was built, to the end of the tab
    // order, so that Tab goes through the older controls as it always did.
    void placeLastInTabOrder(QWidget *widget);
    // True when the row shown has an ID in `idBox` to keep its costs by;
    // otherwise tells the user so.
    bool hasIdForCosts(const QLineEdit *idBox);
    // The costs window runs its own event loop, in which the lists may be
    // read again under the view. True when the view still shows the auction
    // `id` the window was opened for; otherwise says so: what was typed
    // there belongs to that auction, not to the one now shown.
    bool stillShowsAuction(const QString &id);
    // The ID of the saved row shown; empty for none.
    QString shownAuctionId() const;

    DataNavigator *m_navigator;

private:
    bool m_askingToDiscard = false;
};

} // namespace gavelry
