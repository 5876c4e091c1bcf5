#pragma once

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace gavelry {

class DataNavigator;
class RecordSource;

// frmbuying: one auction the user bids on. The view has no query of its own:
// the opener hands its record source the row set of a main window list, so
// the list and the view share one current row.
class BuyingView : public QDialog
{
    Q_OBJECT
public:
    explicit BuyingView(QWidget *parent = nullptr);
    ~BuyingView() override;

    RecordSource *datPrimaryRS() const;
    DataNavigator *navigator() const { return m_navigator; }

    // Bound boxes.
    QLineEdit *idTB;
    QLineEdit *linkTB;
    QLineEdit *itemTB; // txtFields(5)
    QLineEdit *Text4;
    QLineEdit *sellerNameTB;
    QLineEdit *sellerEmailTB;
    QLineEdit *Text7;
    QPlainTextEdit *Text1;
    QLineEdit *openDateTimeTB;
    QLineEdit *closeDateTimeTB;
    QComboBox *Combo1;
    QLineEdit *paymentSentTB;
    QLineEdit *itemReceivedTB;
    QLineEdit *bidTB;
    QLineEdit *shippingCostTB;
    QLineEdit *numberOfItemsTB;
    // Unbound: filled by the opener, emptied by New, never recomputed.
    QLabel *totalL;

    // The buttons' handlers.
    void newRecord();
    void deleteRecord();
    void updateRecord();
    void openAlarms();
    void goToAuction();
    void generateLetter();

public Q_SLOTS:
    void reject() override;

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void buildLayout();
    void bindBoxes();
    void showAlarmOptions(const QString &id);
    QPushButton *addButton(const QString &name, const QString &caption, const QString &toolTip);

    DataNavigator *m_navigator;
};

} // namespace gavelry
