#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QStatusBar;
class QTabWidget;

namespace gavelry {

class DataNavigator;
class StepTrap;
class RecordSource;
class StudioTab;

// frmselling: one auction the user runs as seller, with its notes and the
// Auction Studio in which its listing page is designed. Like the buying
// view it has no query of its own: the opener hands its record source the
// row set of a main window list, so list and view share one current row.
// Unlike it, the record source has no event handling of its own.
class SellingView : public QDialog
{
    Q_OBJECT
public:
    explicit SellingView(QWidget *parent = nullptr);
    ~SellingView() override;

    RecordSource *datPrimaryRS() const;
    DataNavigator *navigator() const { return m_navigator; }
    StudioTab *studio() const { return m_studio; }

    // Lists the stored themes on the studio tab.
    void refreshThemeList();

    QTabWidget *SSTab1;
    QStatusBar *status;

    // Bound boxes of the "General" tab.
    QLineEdit *idTB;
    QLineEdit *linkTB;
    QLineEdit *titleTB;
    QLineEdit *locationTB;
    QLineEdit *buyerNameTB;
    QLineEdit *buyerEmailTB;
    QLineEdit *Text7;
    QLineEdit *openDateTimeTB;
    QLineEdit *closeDateTimeTB;
    QLineEdit *paymentReceivedTB;
    QLineEdit *itemShippedTB;
    QLineEdit *Text2;
    QLineEdit *Text4;
    QLineEdit *soldPriceTB;
    QLineEdit *shippingCostTB;
    QLineEdit *numberOfItemsTB;
    // "Notes".
    QPlainTextEdit *Text1;
    // Unbound: filled by the opener, emptied by New, never recomputed.
    QLabel *totalL;

    // The auction site's sell form pieces, read at load.
    QString descriptionToken;
    QString userIDToken;
    QString titleToken;
    QString passwordToken;
    QString locationToken;
    QString ebayStartScreenURL;

    // The buttons' handlers.
    void newRecord();
    void deleteRecord();
    void updateRecord();
    void goToAuction();
    void generateWinningLetter();

public Q_SLOTS:
    void reject() override;

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void load();
    void readFormTokens(StepTrap &steps);
    void buildLayout();
    QWidget *buildGeneralTab();
    QWidget *buildNotesTab();
    void bindBoxes();
    QPushButton *addButton(const QString &name, const QString &caption, const QString &toolTip);

    DataNavigator *m_navigator;
    StudioTab *m_studio;
};

} // namespace gavelry
