#pragma once

#include "net/MailAttachment.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QStatusBar;

namespace gavelry {

class SmtpClient;

// Form2, "Letter Generation": the one place where mail is written and sent.
// Callers fill the boxes, then show it modally (the winner letters) or
// modeless (the contacts list's mail command). One window at a time.
class MailComposer : public QDialog
{
    Q_OBJECT
public:
    // The composer window, made when none is open.
    static MailComposer *instance(QWidget *owner);
    static MailComposer *openInstance();

    ~MailComposer() override;

    QLineEdit *toTB = nullptr;
    QLineEdit *fromTB = nullptr;
    QLineEdit *subjectTB = nullptr;
    QPlainTextEdit *Text1 = nullptr;

    // The header values Send hands to the mail component, in its order.
    // The Message-Id takes its date and seconds from the program's clock.
    static QString messageId(const QString &from);
    static QString contentLength(const QString &body);

    // Files sent with the letter (an invoice's PDF), named under the text
    // (lblAttachments). They belong to this filling of the window: closing
    // it drops them, and so does instance() handing the open window to the
    // next letter, so that the next letter put into it carries none.
    void setAttachments(const MailAttachments &attachments);
    const MailAttachments &attachments() const { return m_attachments; }

    // More than this in all is refused at Send with a message: many
    // servers take no more, and the base64 of the message is a third
    // larger.
    static constexpr qint64 MaxAttachmentBytes = 10 * 1024 * 1024;

    void send();

Q_SIGNALS:
    // The server took the letter; `attachments` are the files it carried.
    void letterSent(const gavelry::MailAttachments &attachments);

public:
    void copyToClipboard();

private:
    explicit MailComposer(QWidget *parent);
    void buildLayout();
    bool checkBeforeSending();
    bool checkAttachmentSize();
    void startSending();
    void setSending(bool sending);
    void onStateChanged(int state);
    void onError(const QString &description);

    QPushButton *m_cmdSend = nullptr;
    QStatusBar *m_status = nullptr;
    QLabel *m_statusPanel = nullptr;
    QLabel *m_attachmentsLabel = nullptr;
    SmtpClient *m_smtp = nullptr;
    bool m_sending = false;
    MailAttachments m_attachments;
};

} // namespace gavelry
