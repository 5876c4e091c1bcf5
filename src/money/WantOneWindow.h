#pragma once

#include <QDialog>

#include <memory>

class QLabel;
class QListWidget;
class QPushButton;

namespace gavelry {

class Database;

// frmWantOne: the auctions still open, each with a box to tick; the ticked
// ones are alternatives to this one, and OK makes exactly them and this one
// its group (an auction ticked from another group leaves that one).
class WantOneWindow : public QDialog
{
    Q_OBJECT
public:
    WantOneWindow(std::shared_ptr<Database> database, const QString &id, QWidget *parent = nullptr);

    QLabel *lblAuction;
    QListWidget *lstAuctions;
    QPushButton *cmdOK;
    QPushButton *cmdCancel;

    // The IDs ticked now.
    QStringList ticked() const;

public Q_SLOTS:
    void accept() override;

private:
    void fill();

    std::shared_ptr<Database> m_database;
    QString m_id;
};

} // namespace gavelry
