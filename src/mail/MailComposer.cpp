/*
 * A letter dialog with To, From and Subject boxes, a body, optional attachments and an SMTP client
 * that sends them. One composer is kept behind a guarded pointer: instance reuses it, clearing its
 * attachments, or creates it, while openInstance only returns the one that is open. send sets a
 * sending state, runs the checks, then composes headers and body and hands them to the client;
 * from there the client's state and error signals finish the job. setSending changes the sending
 * flag, the Send button and the busy pointer together, and a send counts as done when the client
 * disconnects with no errors while the flag is still set.
 */
#include "MailComposer.h"
#include "net/MailHeaderList.h"
#include "net/PlainTextLetter.h"
#include "net/SmtpClient.h"

#include "core/errors/ErrorTrap.h"
#include "core/platform/Platform.h"
#include "core/schema/DeliveredDatabase.h"
#include "core/settings/AppContext.h"
#include "core/settings/SmtpAccount.h"
#include "core/ui/PreferencesDialog.h"
#include "core/ui/StatusLabel.h"
#include "core/ui/Twips.h"

#include <QClipboard>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QStatusBar>
#include <QVBoxLayout>

namespace gavelry {

namespace {

// Goes null when the composer, which deletes itself on close, is destroyed.
QPointer<MailComposer> &current()
{
    static QPointer<MailComposer> composer;
    return composer;
}

const QString MailSettingsTitle = QStringLiteral("Check Mail Settings");

// Labels are named by row plus one (Label1 to Label3); the buddy ties each label to its box.
QLineEdit *addressBox(QGridLayout *grid, int row, const QString &name, const QString &caption, QWidget *parent)
{
    auto *label = new QLabel(caption, parent);
    label->setObjectName(QStringLiteral("Label%1").arg(row + 1));
    auto *box = new QLineEdit(parent);
    box->setObjectName(name);
    label->setBuddy(box);
    grid->addWidget(label, row, 0);
    grid->addWidget(box, row, 1);
    return box;
}

QPushButton *button(const QString &name, const QString &caption, QWidget *parent)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(name);
    // A dialog's push buttons are auto-default by default; turning that off keeps Enter in an
    // address box from pressing a button.
    b->setAutoDefault(false);
    return b;
}

// "812 bytes", "34 KB", "12.5 MB", "10 MB": rounded up, so that a file
// over a limit never reads as the limit.
QString sizeText(qint64 bytes)
{
    // Worked cases: 1025 bytes gives (1025 + 1023) / 1024 = 2 KB; exactly 10 MB gives tenths 100
    // and shows "10 MB"; one byte more gives tenths 101 and shows "10.1 MB".
    constexpr qint64 Kilo = 1024;
    constexpr qint64 Mega = Kilo * Kilo;
    if (bytes < Kilo)
        return QStringLiteral("%1 bytes").arg(bytes);
    if (bytes < Mega)
        return QStringLiteral("%1 KB").arg((bytes + Kilo - 1) / Kilo);
    // Tenths of a megabyte, rounded up; a whole number drops its ".0".
    const qint64 tenths = (bytes * 10 + Mega - 1) / Mega;
    return (tenths % 10 == 0 ? QString::number(tenths / 10) : QStringLiteral("%1.%2").arg(tenths / 10).arg(tenths % 10))
        + QStringLiteral(" MB");
}

// Adds up the raw data sizes, which is what checkAttachmentSize compares with the limit.
qint64 totalBytes(const MailAttachments &attachments)
{
    qint64 total = 0;
    for (const MailAttachment &file : attachments)
        total += file.data.size();
    return total;
}

QStringList fileNames(const MailAttachments &attachments)
{
    QStringList names;
    for (const MailAttachment &file : attachments)
        names.append(file.fileName);
    return names;
}

} // namespace

MailComposer::MailComposer(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("Form2"));
    setWindowTitle(QStringLiteral("Letter Generation"));
    // Deletion on close runs the destructor and empties current().
    setAttribute(Qt::WA_DeleteOnClose);
    m_smtp = new SmtpClient(this);
    m_smtp->setObjectName(QStringLiteral("SMTPCT"));
    connect(m_smtp, &SmtpClient::stateChanged, this, &MailComposer::onStateChanged);
    connect(m_smtp, &SmtpClient::error, this, &MailComposer::onError);
    // messageSent only refreshes the status text; success is judged in onStateChanged.
    connect(m_smtp, &SmtpClient::messageSent, this, [this] { m_statusPanel->setText(m_smtp->stateText()); });
    buildLayout();
}

void MailComposer::buildLayout()
{
    auto *grid = new QGridLayout;
    toTB = addressBox(grid, 0, QStringLiteral("toTB"), QStringLiteral("To: "), this);
    fromTB = addressBox(grid, 1, QStringLiteral("fromTB"), QStringLiteral("From:"), this);
    subjectTB = addressBox(grid, 2, QStringLiteral("subjectTB"), QStringLiteral("Subject:"), this);

    // Shown only while the letter carries files.
    m_attachmentsLabel = new QLabel(this);
    m_attachmentsLabel->setObjectName(QStringLiteral("lblAttachments"));
    m_attachmentsLabel->setWordWrap(true);
    m_attachmentsLabel->hide();

    Text1 = new QPlainTextEdit(this);
    Text1->setObjectName(QStringLiteral("Text1"));
    Text1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

    m_cmdSend = button(QStringLiteral("cmdSend"), QStringLiteral("Send"), this);
    auto *copy = button(QStringLiteral("Command2"), QStringLiteral("Copy to Clipboard"), this);
    auto *done = button(QStringLiteral("Command1"), QStringLiteral("Done"), this);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_cmdSend);
    buttons->addWidget(copy);
    buttons->addStretch();
    buttons->addWidget(done);

    m_status = new QStatusBar(this);
    m_status->setObjectName(QStringLiteral("status"));
    m_status->setSizeGripEnabled(false);
    // A server's long reply must not widen the window.
    m_statusPanel = new StatusLabel(m_status);
    m_statusPanel->setObjectName(QStringLiteral("Panel1"));
    m_status->addWidget(m_statusPanel, 1);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(m_attachmentsLabel);
    layout->addWidget(Text1, 1);
    layout->addLayout(buttons);
    layout->addWidget(m_status);
    layout->setContentsMargins(6, 6, 6, 0);
    // The starting size is given in twips and converted to pixels.
    resize(twipsToPixels(7800, this), twipsToPixels(6600, this));

    connect(m_cmdSend, &QPushButton::clicked, this, &MailComposer::send);
    connect(copy, &QPushButton::clicked, this, &MailComposer::copyToClipboard);
    connect(done, &QPushButton::clicked, this, &QWidget::close);
}

MailComposer::~MailComposer()
{
    // Closed while sending: the transfer goes with the window, and so does
    // the busy pointer it set.
    if (m_sending) {
        // The transfer is aborted here because the client, a child, dies with the window, and the
        // busy pointer, which is application-wide, would otherwise stay on.
        m_smtp->abort();
        Platform::instance().setBusyPointer(false);
    }
}

MailComposer *MailComposer::instance(QWidget *owner)
{
    // A composer that is already open keeps its addresses and body; only the earlier letter's
    // files are dropped.
    if (!current())
        current() = new MailComposer(owner);
    else
        current()->setAttachments({});
    return current();
}

MailComposer *MailComposer::openInstance()
{
    return current();
}

QString MailComposer::messageId(const QString &from)
{
    return PlainTextLetter::messageId(from);
}

QString MailComposer::contentLength(const QString &body)
{
    return PlainTextLetter::contentLength(body);
}

void MailComposer::send()
{
    // Ignores a second request while a letter is still going out.
    if (m_sending)
        return;
    // The sending state is set before the checks, so each failing check has to undo it itself.
    setSending(true);
    // Clearing the error count lets onStateChanged judge this send alone.
    m_smtp->clearErrors();
    if (!checkBeforeSending())
        return;
    // trapped returns false when startSending throws; on success the state stays set until the
    // client disconnects or reports an error.
    if (!trapped([this] { startSending(); }))
        setSending(false);
}

// The checks that stop a send before anything goes out; each restores the
// window before it speaks.
bool MailComposer::checkBeforeSending()
{
    // A host made only of spaces counts as unset.
    const QString host = AppContext::instance().preferences->SMTPHost.displayText().trimmed();
    if (host.isEmpty()) {
        setSending(false);
        showMessage(QStringLiteral("SMTP Host in preferences must be set before sending mail."), MsgIcon::Critical,
                    MsgButtons::Ok, this);
        // The preferences dialog opens so the host can be entered; the send is not retried
        // afterwards.
        PreferencesDialog::showModal(this);
        return false;
    }
    // Only To and From are required; Subject may be empty.
    if (fromTB->text().isEmpty() || toTB->text().isEmpty()) {
        setSending(false);
        showMessage(QStringLiteral("To: and From: fields must be set before sending mail."), MsgIcon::Critical,
                    MsgButtons::Ok, this);
        return false;
    }
    // A line break would end the header and let the rest of the box start
    // headers of its own.
    for (const QLineEdit *box : {toTB, fromTB, subjectTB}) {
        if (MailHeaderList::hasLineBreak(box->text())) {
            setSending(false);
            showMessage(QStringLiteral("To:, From: and Subject: must each be a single line. "
                                       "Remove the line break and send again."),
                        MsgIcon::Critical, MsgButtons::Ok, this);
            return false;
        }
    }
    return checkAttachmentSize();
}

bool MailComposer::checkAttachmentSize()
{
    const qint64 total = totalBytes(m_attachments);
    // The limit is inclusive: a total exactly at MaxAttachmentBytes passes.
    if (total <= MaxAttachmentBytes)
        return true;
    setSending(false);
    // The message names every file and gives both sizes rounded up, so a total just over the limit
    // never reads as equal to it.
    showMessage(QStringLiteral("The attachments (%1) come to %2, more than the %3 a letter may carry. "
                               "Nothing was sent.")
                    .arg(fileNames(m_attachments).join(QStringLiteral(", ")), sizeText(total),
                         sizeText(MaxAttachmentBytes)),
                MsgIcon::Critical, MsgButtons::Ok, this);
    return false;
}

void MailComposer::setAttachments(const MailAttachments &attachments)
{
    m_attachments = attachments;
    QStringList shown;
    for (const MailAttachment &file : attachments)
        shown.append(QStringLiteral("%1 (%2)").arg(file.fileName, sizeText(file.data.size())));
    m_attachmentsLabel->setText(QStringLiteral("Attached: ") + shown.join(QStringLiteral(", ")));
    // The text is set even for an empty list, but the label is shown only when there are files.
    m_attachmentsLabel->setVisible(!attachments.isEmpty());
}

void MailComposer::startSending()
{
    // Uses the same trimmed host that checkBeforeSending required.
    m_smtp->setHost(AppContext::instance().preferences->SMTPHost.displayText().trimmed());
    m_smtp->setAccount(loadSmtpAccount());
    m_smtp->setCaFile(DeploymentSettings::smtpCaFile(AppContext::appFolder()));

    // The client's own header list, filled by compose and sent with the body.
    MailHeaderList &headers = m_smtp->headerList();
    const QString body =
        PlainTextLetter::compose(headers, toTB->text(), fromTB->text(), subjectTB->text(), Text1->toPlainText());
    m_smtp->send(headers, body, m_attachments);
}

void MailComposer::setSending(bool sending)
{
    m_sending = sending;
    m_cmdSend->setEnabled(!sending);
    Platform::instance().setBusyPointer(sending);
}

void MailComposer::onStateChanged(int state)
{
    m_statusPanel->setText(m_smtp->stateText());
    // The m_sending test keeps a disconnect after onError, or without any send, from being
    // reported as a success.
    if (state == SmtpClient::Disconnected && m_smtp->errorCount() == 0 && m_sending) {
        setSending(false);
        // letterSent carries the files that went out and is emitted before the message is shown.
        Q_EMIT letterSent(m_attachments);
        showMessage(QStringLiteral("Mail Sent!"), MsgIcon::Information, MsgButtons::Ok, this);
    }
}

void MailComposer::onError(const QString &description)
{
    // Any error ends the sending state, the Send button included, before the error is reported
    // under MailSettingsTitle.
    setSending(false);
    showMessage(QStringLiteral("Error sending mail: ") + description, MsgIcon::Critical, MsgButtons::Ok, this,
                MailSettingsTitle);
}

void MailComposer::copyToClipboard()
{
    // Only the body is copied; addresses and subject stay behind.
    QGuiApplication::clipboard()->setText(Text1->toPlainText());
}

} // namespace gavelry
