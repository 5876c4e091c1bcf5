#pragma once

#include <QMainWindow>

class QTableView;

namespace gavelry {

class ContactDetail;
class RecordSetModel;
class RecordSource;

// frmContacts: the address book as a list with a header row, and the
// commands that add, edit, delete and mail its contacts. Modeless, one
// window at a time; closing it discards it.
//
// The list is read again whenever the window becomes active and after each
// detail window closes, and its first row is then the current one. Commands
// that need a row report "no current record" on an empty list and stop.
class ContactsWindow : public QMainWindow
{
    Q_OBJECT
public:
    // Opens the one window on the record set of `contacts` (the main
    // window's list of all contacts), or brings it forward. Failures are
    // reported.
    static ContactsWindow *open(QWidget *owner, RecordSource *contacts);
    static ContactsWindow *openInstance();

    RecordSource *dataSource() const { return m_data1; }
    QTableView *grid() const { return m_grid; }

    // A toolbar click, dispatched on the button's key.
    void toolbarButtonClicked(const QString &key);
    void addContact();
    // From the toolbar the detail window shows "Update" alone; from a
    // double-click it shows "Add" as well.
    void editContact(bool hideAdd);
    void deleteContact();
    void mailContact();

protected:
    bool event(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    explicit ContactsWindow(QWidget *parent);
    void buildMenu();
    void buildToolbar();
    void buildGrid();

    void refreshList();
    void requeryList();
    void sizeColumns();
    void selectFirstRow();
    void layoutGrid();
    int currentRow() const;
    QStringList currentRowCells() const;
    QString currentCell(const QString &column) const;
    void fillContactDetail(ContactDetail &detail, const QStringList &cells);
    void showDetail(ContactDetail &detail);
    QWidget *mailOwner() const;

    RecordSource *m_data1;
    QTableView *m_grid = nullptr;
    RecordSetModel *m_model = nullptr;
};

} // namespace gavelry
