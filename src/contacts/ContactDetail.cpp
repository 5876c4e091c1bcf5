/*
 * Builds the contact dialog in code: a grid of nine labelled boxes, a hidden open-balance label
 * and a row of Add, Update and Close buttons, stacked in one fixed-size vertical layout. fill
 * loads a row's texts and reads the balance; texts reads the boxes back in the same order, which
 * is the order ContactBook expects. Add and Update write through ContactBook inside trapped, so a
 * database failure is reported and the dialog stays open with its edits; only a successful write
 * accepts it. done restores the normal pointer on every way out, Close included.
 */
#include "ContactDetail.h"
#include "ContactBook.h"
#include "OpenBalance.h"
#include "core/errors/ErrorTrap.h"
#include "core/platform/Platform.h"
#include "core/settings/AppContext.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace gavelry {

ContactDetail::ContactDetail(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint)
{
    setObjectName(QStringLiteral("frmContactDetail"));
    setWindowTitle(QStringLiteral("Contacts"));
    // The layout must exist before the build steps, because both cast layout() to QVBoxLayout;
    // calling buildBoxes first puts the boxes above the buttons.
    auto *layout = new QVBoxLayout(this);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    buildBoxes();
    buildButtons();
}

void ContactDetail::buildBoxes()
{
    // Each row names the member to fill, so the grid order here matches the order boxes() returns
    // and fill and texts rely on.
    struct Row { QLineEdit **box; const char *name; const char *label; };
    const Row rows[] = {
        {&nameTB, "nameTB", "Name"},          {&emailTB, "emailTB", "Email:"},
        {&addressTB, "addressTB", "Address:"}, {&address2TB, "address2TB", "Address2:"},
        {&cityTB, "cityTB", "City:"},          {&stateTB, "stateTB", "State:"},
        {&zipTB, "zipTB", "Zip:"},             {&commentsTB, "commentsTB", "Comments:"},
        {&urlTB, "urlTB", "URL:"},
    };
    auto *grid = new QGridLayout;
    int line = 0;
    for (const Row &row : rows) {
        auto *box = new QLineEdit(this);
        box->setObjectName(QString::fromLatin1(row.name));
        box->setMinimumWidth(280);
        auto *label = new QLabel(QString::fromLatin1(row.label), this);
        label->setBuddy(box);
        grid->addWidget(label, line, 0);
        grid->addWidget(box, line, 1);
        *row.box = box;
        ++line;
    }
    static_cast<QVBoxLayout *>(layout())->addLayout(grid);

    lblOpenBalance = new QLabel(this);
    lblOpenBalance->setObjectName(QStringLiteral("lblOpenBalance"));
    lblOpenBalance->hide();
    layout()->addWidget(lblOpenBalance);
}

void ContactDetail::buildButtons()
{
    const auto button = [this](const char *name, const char *caption) {
        auto *b = new QPushButton(QString::fromLatin1(caption), this);
        b->setObjectName(QString::fromLatin1(name));
        // Keeps a focused button from becoming the dialog's default one.
        b->setAutoDefault(false);
        return b;
    };
    cmdAdd = button("cmdAdd", "Add");
    cmdUpdate = button("cmdUpdate", "Update");
    cmdClose = button("cmdClose", "Close");
    auto *row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(cmdAdd);
    row->addWidget(cmdUpdate);
    row->addWidget(cmdClose);
    static_cast<QVBoxLayout *>(layout())->addLayout(row);

    connect(cmdAdd, &QPushButton::clicked, this, &ContactDetail::addClicked);
    connect(cmdUpdate, &QPushButton::clicked, this, &ContactDetail::updateClicked);
    // Close goes through reject and so through the done override as well.
    connect(cmdClose, &QPushButton::clicked, this, &QDialog::reject);
}

QList<QLineEdit *> ContactDetail::boxes() const
{
    return {nameTB, emailTB, addressTB, address2TB, cityTB, stateTB, zipTB, commentsTB, urlTB};
}

void ContactDetail::fill(const QStringList &texts)
{
    const QList<QLineEdit *> all = boxes();
    // value(i) gives empty text for a missing entry, so a shorter list clears the remaining boxes.
    for (int i = 0; i < all.size(); ++i)
        all[i]->setText(texts.value(i));
    // The balance is looked up by the name and e-mail just filled in, texts[0] and texts[1].
    showOpenBalance(texts.value(0), texts.value(1));
}

// A balance that cannot be read is reported; the contact can still be
// edited.
void ContactDetail::showOpenBalance(const QString &name, const QString &email)
{
    // The label is hidden first and shown only after setText succeeds, so a failed read leaves it
    // hidden.
    lblOpenBalance->hide();
    trapped([&] {
        lblOpenBalance->setText(OpenBalance::of(*AppContext::instance().database(), name, email).text());
        lblOpenBalance->show();
    });
}

QStringList ContactDetail::texts() const
{
    QStringList values;
    for (const QLineEdit *box : boxes())
        values << box->text();
    return values;
}

// A failed insert is reported and the window stays open with what was typed.
void ContactDetail::addClicked()
{
    // trapped returns false after reporting a failure; the window then stays open.
    if (!trapped([&] { ContactBook::add(texts()); }))
        return;
    showMessage(QStringLiteral("Contact Added!"), MsgIcon::None, MsgButtons::Ok, this);
    accept();
}

// The contact is found by the name the box holds now. When no contact has
// that name (the user renamed it), nothing is written and the edits stay, so
// that the name can be put right.
void ContactDetail::updateClicked()
{
    // updated stays 0 unless the update ran, so only a successful update that matched no row
    // reaches the message.
    int updated = 0;
    if (!trapped([&] { updated = ContactBook::update(texts()); }))
        return;
    if (updated == 0) {
        showMessage(QStringLiteral("There is no contact named \"%1\". Nothing was updated.").arg(nameTB->text()),
                    MsgIcon::Exclamation, MsgButtons::Ok, this);
        return;
    }
    accept();
}

// However the window closes, the mouse pointer is the normal one again.
void ContactDetail::done(int result)
{
    Platform::instance().setBusyPointer(false);
    QDialog::done(result);
}

} // namespace gavelry
