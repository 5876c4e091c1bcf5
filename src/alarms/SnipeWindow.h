#pragma once

#include <QDialog>

#include <memory>

class QLabel;
class QTimer;

namespace gavelry {

struct Auction;

// frmSnipe, the ending warning: which auction is about to close, how many
// minutes remain, and a way to its page for a last bid.
class SnipeWindow : public QDialog
{
    Q_OBJECT
public:
    SnipeWindow(std::shared_ptr<Auction> theAuction, qint16 timeRemaining, QWidget *parent = nullptr);

    std::shared_ptr<Auction> theAuction() const { return m_auction; }
    qint16 timeRemaining() const { return m_timeRemaining; }

    // Beeps again every few seconds until the window is closed.
    void setRepeatSound(bool repeat);
    static constexpr int RepeatSoundMs = 3000;

    // "Snipe": opens the auction's page.
    void snipe();
    // Opens an auction's page in the browser, or says that it has none.
    static void openAuctionPage(const QString &hyperLink, QWidget *owner);

private:
    void fillLabels();
    QLabel *valueLabel(const QString &name);

    std::shared_ptr<Auction> m_auction;
    qint16 m_timeRemaining;
    QTimer *m_repeat = nullptr;
};

} // namespace gavelry
