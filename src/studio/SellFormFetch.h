#pragma once

#include "SellForm.h"

#include <QObject>
#include <QString>

namespace gavelry {

class HttpClient;

// One listing submission: fetches the auction site's sell form page, fills
// in the fields once the whole page has arrived, writes the sell form file
// and asks the shell to open it. Owned by the window that started it:
// deleting it mid-fetch ends the transfer and restores the pointer.
class SellFormFetch : public QObject
{
    Q_OBJECT
public:
    // `owner` is the window the browser is opened for; it is also the
    // parent.
    explicit SellFormFetch(QObject *owner);
    ~SellFormFetch() override;

    // Starts fetching and returns at once. Throws the client's RuntimeError
    // when the address cannot be fetched; nothing has changed then.
    void start(const QString &url, const SellFormTokens &tokens, const SellFormValues &values);
    bool isRunning() const { return m_running; }
    // Ends a running fetch: nothing is written or opened, the pointer is
    // restored.
    void abort();

    HttpClient *client() const { return m_http; }

Q_SIGNALS:
    // Text for panel 1 (the state) or panel 2 (protocol state, progress) of
    // the window's status bar.
    void statusText(int panel, const QString &text);
    // A fetch began (true) or ended, whichever way (false).
    void runningChanged(bool running);

private:
    void documentOutput(int transferState);
    void begun();
    void progressed();
    void ended();
    void failed();
    void forgetValues();
    void setRunning(bool running);

    HttpClient *m_http;
    QObject *m_owner;
    SellFormTokens m_tokens;
    SellFormValues m_values;
    bool m_running = false;
};

} // namespace gavelry
