#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <memory>

class QPushButton;
class QTextBrowser;
class QUrl;

namespace gavelry {

// The program's own help viewer.
//
// Help files (Using.hlp, Biddery.hlp) are UTF-8 HTML documents that read as
// one page in any web browser and as separate topics here:
//
//  - <title> is the viewer's window title.
//  - A <style> in <head> applies to every topic (the rich-text subset of CSS
//    that Qt understands).
//  - The body is a run of topics. A topic begins at an <h2> heading that
//    carries an id attribute and lasts until the next such heading; the id
//    is the topic's name. Whatever comes before the first topic heading is
//    shown with the first topic.
//  - The first topic is the contents page (by convention id="contents"): a
//    list of links to the other topics. The viewer opens on it and its
//    Contents button returns to it.
//  - href="#name" goes to topic `name`, or to the topic that holds an element
//    with id="name" and scrolls to that element. Links to http, https, ftp
//    and mailto addresses open through the desktop, never in the viewer. A
//    relative link to another .hlp file opens that file in its own viewer;
//    any other relative link opens the file with the desktop.
//  - A document without topic headings is shown whole, as its contents page.
//
// There is one viewer per help file: showing a file that is already open
// turns its window to the contents page and brings it forward. The windows
// delete themselves when closed.
class HelpViewer : public QWidget
{
    Q_OBJECT
public:
    ~HelpViewer() override;

    // Shows the contents page of `helpFile`. `owner` (may be null) is the
    // window asking; a new viewer opens over it. Throws a RuntimeError with
    // ErrorCode::FileNotFound when the file is missing or cannot be read.
    static void showContents(const QString &helpFile, QWidget *owner);

    // The open viewer of a help file, or null.
    static HelpViewer *viewerFor(const QString &helpFile);

    QString helpFile() const { return m_helpFile; }
    // Topic names in document order; the first is the contents page.
    QStringList topicNames() const;
    // The name of the topic on screen.
    QString currentTopic() const;
    // The topic that holds `anchor` (a topic name or an element id), or an
    // empty string.
    QString topicOf(const QString &anchor) const;

    QTextBrowser *browser() const { return m_browser; }
    bool canGoBack() const { return m_position > 0; }
    bool canGoForward() const { return m_position + 1 < m_history.size(); }

public Q_SLOTS:
    void back();
    void forward();
    void contents();
    // Goes to the topic that holds `anchor`; returns false (and stays) when
    // the document has no such anchor.
    bool showAnchor(const QString &anchor);

private:
    struct Document;
    struct Location
    {
        int topic = 0;
        QString anchor;
        bool operator==(const Location &) const = default;
    };

    explicit HelpViewer(QWidget *parent = nullptr);
    void setDocument(const QString &helpFile, std::unique_ptr<Document> document);
    void go(const Location &location);
    void render();
    void followLink(const QUrl &url);
    void placeOver(QWidget *owner);

    QString m_helpFile;
    std::unique_ptr<Document> m_document;
    QTextBrowser *m_browser = nullptr;
    QPushButton *m_contentsButton = nullptr;
    QPushButton *m_backButton = nullptr;
    QPushButton *m_forwardButton = nullptr;
    QList<Location> m_history;
    int m_position = -1;
    int m_shownTopic = -1;
};

} // namespace gavelry
