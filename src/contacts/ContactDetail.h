#pragma once

#include <QDialog>
#include <QList>

class QLabel;
class QLineEdit;
class QPushButton;

namespace gavelry {

// frmContactDetail: one contact's nine boxes, opened modally by the contacts
// list either to add a contact ("Update" hidden) or to edit one ("Add"
// hidden). A new window is made for every opening, so each starts empty
// with both buttons shown.
class ContactDetail : public QDialog
{
    Q_OBJECT
public:
    explicit ContactDetail(QWidget *parent = nullptr);

    // The boxes in the column order of the list.
    QList<QLineEdit *> boxes() const;
    // Puts texts[0..8] into the boxes, in that order, and shows what the
    // contact owes on invoices (OpenBalance), read now.
    void fill(const QStringList &texts);
    QStringList texts() const;

    void done(int result) override;

    QLineEdit *nameTB = nullptr;
    QLineEdit *emailTB = nullptr;
    QLineEdit *addressTB = nullptr;
    QLineEdit *address2TB = nullptr;
    QLineEdit *cityTB = nullptr;
    QLineEdit *stateTB = nullptr;
    QLineEdit *zipTB = nullptr;
    QLineEdit *commentsTB = nullptr;
    QLineEdit *urlTB = nullptr;
    QPushButton *cmdAdd = nullptr;
    QPushButton *cmdUpdate = nullptr;
    QPushButton *cmdClose = nullptr;
    // Hidden until a contact is filled in: a new one owes nothing.
    QLabel *lblOpenBalance = nullptr;

private:
    void buildBoxes();
    void buildButtons();
    void showOpenBalance(const QString &name, const QString &email);
    void addClicked();
    void updateClicked();
};

} // namespace gavelry
