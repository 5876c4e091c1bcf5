#pragma once

#include "AlarmChannel.h"

#include "net/TransferLimits.h"

namespace gavelry {

// An e-mail to the trader's own address (the preferences' Email), from that
// same address, through the configured SMTP account: the warning's title
// as the subject, its text and the auction's page as a short plain-text
// letter.
class MailChannel : public AlarmChannel
{
    Q_OBJECT
public:
    explicit MailChannel(QObject *parent = nullptr);

    QString key() const override { return QStringLiteral("mail"); }
    QString displayName() const override { return QStringLiteral("E-mail"); }
    void send(const AlarmMessage &message) override;

private:
    // The letter's text: the warning, then the auction's page.
    static QString text(const AlarmMessage &message);

    void start(const AlarmMessage &message);

    // A warning mailed minutes late is of no use.
    static constexpr TransferLimits Limits{.lowSpeedBytes = 1, .lowSpeedSeconds = 30, .totalSeconds = 60,
                                           .replySeconds = 30};
};

} // namespace gavelry
