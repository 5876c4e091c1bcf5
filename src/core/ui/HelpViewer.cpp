/*
 * Shows an HTML help file, split into topics, in a window of its own. Document::read loads the
 * file, and parse cuts the body at each <h2 id> and maps topic names, element ids and <a name>
 * anchors to topic indexes. showContents reuses the viewer a static table holds for the file's
 * canonical path, or makes one. Every move goes through go, which records a Location in m_history,
 * and then through render, which replaces the browser's HTML only when the topic changes.
 */
#include "HelpViewer.h"
#include "core/errors/ErrorTrap.h"
#include "core/errors/RuntimeError.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHash>
#include <QKeySequence>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollBar>
#include <QShortcut>
#include <QTextBrowser>
#include <QTextDocumentFragment>
#include <QUrl>
#include <QVBoxLayout>

namespace gavelry {

// A help file split into its topics (see HelpViewer.h for the format).
struct HelpViewer::Document
{
    QString text;               // the file as read, to notice a changed file
    QString title;              // <title>, as plain text
    QString head;               // everything up to the body's content
    QStringList names;          // topic names, the contents page first
    QStringList bodies;         // each topic's HTML
    QHash<QString, int> anchors; // topic names and element ids -> topic

    // Reads and splits a help file; a missing or unreadable file is error 53.
    static std::unique_ptr<Document> read(const QString &helpFile);
    void parse(const QString &fileName);
};

namespace {

constexpr auto Insensitive = QRegularExpression::CaseInsensitiveOption;
constexpr auto DotAll = QRegularExpression::DotMatchesEverythingOption;

// Two texts name the same help file when their canonical paths match; a
// file that has gone keeps its cleaned absolute path.
QString fileKey(const QString &helpFile)
{
    const QFileInfo info(helpFile);
    // canonicalFilePath is empty when the file does not exist; the fallback covers that case.
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : canonical;
}

// The QPointer turns null once its viewer is deleted, and a lookup then finds no viewer.
QHash<QString, QPointer<HelpViewer>> &openViewers()
{
    static QHash<QString, QPointer<HelpViewer>> viewers;
    return viewers;
}

// Keeps the browser's own history keys (Alt+Left, Alt+Right, Alt+Up and the
// mouse's back button) on the viewer's topic history.
class TopicBrowser : public QTextBrowser
{
public:
    explicit TopicBrowser(HelpViewer *viewer)
        : QTextBrowser(viewer)
        , m_viewer(viewer)
    {
    }
    // QTextBrowser calls these for its own history keys; routing them here keeps a single history,
    // the viewer's.
    void backward() override { m_viewer->back(); }
    void forward() override { m_viewer->forward(); }
    void home() override { m_viewer->contents(); }
    void reload() override {}

private:
    HelpViewer *m_viewer;
};

bool isDesktopScheme(const QString &scheme)
{
    // Links with these schemes go to the system's handler; the scheme is lowered first, so HTTPS
    // counts too.
    static const QStringList schemes = {QStringLiteral("http"), QStringLiteral("https"), QStringLiteral("ftp"),
                                        QStringLiteral("mailto")};
    return schemes.contains(scheme.toLower());
}

} // namespace

std::unique_ptr<HelpViewer::Document> HelpViewer::Document::read(const QString &helpFile)
{
    const QString shown = QDir::toNativeSeparators(helpFile);
    const QFileInfo info(helpFile);
    // An empty path, a missing file and a folder all give FileNotFound before any read.
    if (helpFile.isEmpty() || !info.exists() || !info.isFile())
        gavelry::raise(ErrorCode::FileNotFound, QStringLiteral("Cannot find the help file '%1'.").arg(shown));
    QFile file(helpFile);
    if (!file.open(QIODevice::ReadOnly))
        gavelry::raise(ErrorCode::FileNotFound,
                       QStringLiteral("Cannot read the help file '%1' (%2).").arg(shown, file.errorString()));
    const QByteArray bytes = file.readAll();
    // readAll can stop early after a successful open, so the device error is checked afterwards.
    if (file.error() != QFileDevice::NoError)
        gavelry::raise(ErrorCode::FileNotFound,
                       QStringLiteral("Cannot read the help file '%1' (%2).").arg(shown, file.errorString()));
    auto document = std::make_unique<Document>();
    // Kept whole so that showContents can tell a changed file by comparing texts.
    document->text = QString::fromUtf8(bytes);
    document->parse(info.fileName());
    return document;
}

void HelpViewer::Document::parse(const QString &fileName)
{
    static const QRegularExpression titleRe(QStringLiteral("<title[^>]*>(.*?)</title>"), Insensitive | DotAll);
    const auto titleMatch = titleRe.match(text);
    if (titleMatch.hasMatch())
        title = QTextDocumentFragment::fromHtml(titleMatch.captured(1)).toPlainText().simplified();
    if (title.isEmpty())
        title = fileName;

    static const QRegularExpression bodyRe(QStringLiteral("<body\\b[^>]*>"), Insensitive);
    static const QRegularExpression headEndRe(QStringLiteral("</head\\s*>"), Insensitive);
    QString body;
    const auto bodyStart = bodyRe.match(text);
    // head keeps everything through the opening body tag, so every topic renders with the file's
    // styles. Without that tag, head ends at </head> plus a made body tag; with neither, the whole
    // text is the body.
    if (bodyStart.hasMatch()) {
        head = text.left(bodyStart.capturedEnd());
        body = text.mid(bodyStart.capturedEnd());
    } else {
        const auto headEnd = headEndRe.match(text);
        if (headEnd.hasMatch()) {
            head = text.left(headEnd.capturedEnd()) + QStringLiteral("<body>");
            body = text.mid(headEnd.capturedEnd());
        } else {
            head = QStringLiteral("<html><body>");
            body = text;
        }
    }
    // Only the last closing tag is searched, so only the text from it onward is cut; render adds
    // its own closing tags.
    const qsizetype bodyEnd = body.lastIndexOf(QStringLiteral("</body"), -1, Qt::CaseInsensitive);
    if (bodyEnd >= 0)
        body.truncate(bodyEnd);

    // Topics: from one <h2 id="..."> to the next. What precedes the first
    // belongs to the first.
    static const QRegularExpression topicRe(
        QStringLiteral("<h2\\b[^>]*?\\sid\\s*=\\s*([\"'])(.*?)\\1[^>]*>"), Insensitive | DotAll);
    QList<qsizetype> starts;
    for (auto it = topicRe.globalMatch(body); it.hasNext();) {
        const auto m = it.next();
        // The first topic starts at 0. For intro<h2 id="a">A<h2 id='b'>B the starts are 0 and 17,
        // giving the bodies intro<h2 id="a">A and <h2 id='b'>B.
        starts.append(starts.isEmpty() ? 0 : m.capturedStart());
        names.append(m.captured(2));
    }
    // A file with no <h2 id> becomes one topic, named contents, that holds the whole body.
    if (starts.isEmpty()) {
        starts.append(0);
        names.append(QStringLiteral("contents"));
    }
    for (qsizetype i = 0; i < starts.size(); ++i) {
        const qsizetype end = i + 1 < starts.size() ? starts[i + 1] : body.size();
        bodies.append(body.mid(starts[i], end - starts[i]));
    }

    // Every element id, and every <a name>, leads to the topic holding it.
    static const QRegularExpression idRe(
        QStringLiteral("<[a-z][a-z0-9]*\\b[^>]*?\\sid\\s*=\\s*([\"'])(.*?)\\1"), Insensitive | DotAll);
    static const QRegularExpression nameRe(QStringLiteral("<a\\b[^>]*?\\sname\\s*=\\s*([\"'])(.*?)\\1"),
                                           Insensitive | DotAll);
    for (int i = 0; i < bodies.size(); ++i) {
        // A topic's name is inserted over any earlier id with the same text; other ids keep the
        // first topic they appear in.
        anchors.insert(names[i], i);
        for (const QRegularExpression *re : {&idRe, &nameRe}) {
            for (auto it = re->globalMatch(bodies[i]); it.hasNext();) {
                const QString anchor = it.next().captured(2);
                if (!anchors.contains(anchor))
                    anchors.insert(anchor, i);
            }
        }
    }
}

// Qt::Window keeps the viewer a top-level window even with a parent. WA_DeleteOnClose deletes it
// on close, and the destructor then drops its table entry.
HelpViewer::HelpViewer(QWidget *parent)
    : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("HelpViewer"));
    setAttribute(Qt::WA_DeleteOnClose);
    resize(640, 560);

    m_contentsButton = new QPushButton(QStringLiteral("&Contents"), this);
    m_contentsButton->setObjectName(QStringLiteral("contentsButton"));
    m_contentsButton->setToolTip(QStringLiteral("Show the contents page (Alt+Up)"));
    m_backButton = new QPushButton(QStringLiteral("< &Back"), this);
    m_backButton->setObjectName(QStringLiteral("backButton"));
    m_backButton->setToolTip(QStringLiteral("Go back to the previous topic (Alt+Left)"));
    m_forwardButton = new QPushButton(QStringLiteral("&Forward >"), this);
    m_forwardButton->setObjectName(QStringLiteral("forwardButton"));
    m_forwardButton->setToolTip(QStringLiteral("Go forward again (Alt+Right)"));
    for (QPushButton *button : {m_contentsButton, m_backButton, m_forwardButton}) {
        // The buttons take neither Enter nor focus from a click, so keys stay with the browser,
        // which has the focus at the end.
        button->setAutoDefault(false);
        button->setFocusPolicy(Qt::TabFocus);
    }

    m_browser = new TopicBrowser(this);
    m_browser->setObjectName(QStringLiteral("helpText"));
    // The browser follows no link itself: every click reaches followLink through anchorClicked.
    m_browser->setOpenLinks(false);
    m_browser->setOpenExternalLinks(false);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_contentsButton);
    buttons->addWidget(m_backButton);
    buttons->addWidget(m_forwardButton);
    buttons->addStretch(1);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->addLayout(buttons);
    layout->addWidget(m_browser, 1);

    connect(m_contentsButton, &QPushButton::clicked, this, &HelpViewer::contents);
    connect(m_backButton, &QPushButton::clicked, this, &HelpViewer::back);
    connect(m_forwardButton, &QPushButton::clicked, this, &HelpViewer::forward);
    connect(m_browser, &QTextBrowser::anchorClicked, this, &HelpViewer::followLink);
    new QShortcut(QKeySequence(Qt::Key_Escape), this, this, &QWidget::close);

    m_browser->setFocus();
}

HelpViewer::~HelpViewer()
{
    // Removes this viewer's entry and any entry whose viewer is already gone.
    auto &viewers = openViewers();
    for (auto it = viewers.begin(); it != viewers.end();) {
        if (it.value().isNull() || it.value() == this)
            it = viewers.erase(it);
        else
            ++it;
    }
}

void HelpViewer::showContents(const QString &helpFile, QWidget *owner)
{
    // Read first, so a missing or unreadable file raises before any window is made or found.
    std::unique_ptr<Document> document = Document::read(helpFile);
    const QString key = fileKey(helpFile);
    QPointer<HelpViewer> &slot = openViewers()[key];
    HelpViewer *viewer = slot.data();
    if (!viewer) {
        viewer = new HelpViewer;
        slot = viewer;
        viewer->setDocument(QFileInfo(helpFile).absoluteFilePath(), std::move(document));
        viewer->placeOver(owner);
    } else if (viewer->m_document->text != document->text) {
        viewer->setDocument(viewer->m_helpFile, std::move(document));
    }
    // The contents page is shown on every call, and a minimized viewer is restored rather than
    // just shown.
    viewer->contents();
    if (viewer->isMinimized())
        viewer->showNormal();
    else
        viewer->show();
    viewer->raise();
    viewer->activateWindow();
}

HelpViewer *HelpViewer::viewerFor(const QString &helpFile)
{
    return openViewers().value(fileKey(helpFile)).data();
}

void HelpViewer::setDocument(const QString &helpFile, std::unique_ptr<Document> document)
{
    m_helpFile = helpFile;
    m_document = std::move(document);
    setWindowTitle(m_document->title);
    // A new document starts with an empty history. m_shownTopic -1 makes the next render set the
    // HTML, even for topic 0.
    m_history.clear();
    m_position = -1;
    m_shownTopic = -1;
}

QStringList HelpViewer::topicNames() const
{
    return m_document ? m_document->names : QStringList();
}

QString HelpViewer::currentTopic() const
{
    if (!m_document || m_position < 0)
        return {};
    return m_document->names.value(m_history[m_position].topic);
}

QString HelpViewer::topicOf(const QString &anchor) const
{
    if (!m_document)
        return {};
    const auto it = m_document->anchors.constFind(anchor);
    return it == m_document->anchors.cend() ? QString() : m_document->names.value(*it);
}

void HelpViewer::back()
{
    if (!canGoBack())
        return;
    --m_position;
    render();
}

void HelpViewer::forward()
{
    if (!canGoForward())
        return;
    ++m_position;
    render();
}

void HelpViewer::contents()
{
    if (m_document)
        go(Location{0, QString()});
}

bool HelpViewer::showAnchor(const QString &anchor)
{
    if (!m_document)
        return false;
    const auto it = m_document->anchors.constFind(anchor);
    if (it == m_document->anchors.cend())
        return false;
    const int topic = *it;
    // An anchor that names the topic itself is stored empty, so it scrolls to the top. For the
    // first topic it then equals what contents() records, which go does not repeat.
    go(Location{topic, anchor == m_document->names[topic] ? QString() : anchor});
    return true;
}

// A new place goes after the current one and drops what lay ahead of it.
void HelpViewer::go(const Location &location)
{
    // An equal Location adds nothing. Otherwise the forward part is dropped: history A,B,C at
    // position 0, plus D, gives A,D at position 1.
    if (m_position < 0 || m_history[m_position] != location) {
        m_history.resize(m_position + 1);
        m_history.append(location);
        m_position = int(m_history.size()) - 1;
    }
    render();
}

void HelpViewer::render()
{
    const Location &location = m_history[m_position];
    // For the same topic there is no setHtml, so moving between anchors of one topic only scrolls.
    if (location.topic != m_shownTopic) {
        m_browser->setHtml(m_document->head + m_document->bodies[location.topic] + QStringLiteral("</body></html>"));
        m_shownTopic = location.topic;
    }
    if (location.anchor.isEmpty())
        m_browser->verticalScrollBar()->setValue(0);
    else
        m_browser->scrollToAnchor(location.anchor);
    m_backButton->setEnabled(canGoBack());
    m_forwardButton->setEnabled(canGoForward());
}

void HelpViewer::followLink(const QUrl &url)
{
    if (isDesktopScheme(url.scheme())) {
        QDesktopServices::openUrl(url);
        return;
    }
    // A link such as #id stays in this file; an id that no topic holds beeps.
    if (url.scheme().isEmpty() && url.path().isEmpty()) {
        if (url.hasFragment() && !showAnchor(url.fragment()))
            QApplication::beep();
        return;
    }
    QString target;
    // A relative link such as other.hlp#x is resolved against this help file's folder. Other
    // schemes leave target empty and go to the system's handler.
    if (url.isLocalFile())
        target = url.toLocalFile();
    else if (url.isRelative())
        target = QFileInfo(m_helpFile).dir().filePath(url.path());
    if (target.isEmpty()) {
        QDesktopServices::openUrl(url);
        return;
    }
    // Another help file opens in its own viewer over this one. Under trapped, a failure such as a
    // missing file is handled inside this slot.
    if (target.endsWith(QStringLiteral(".hlp"), Qt::CaseInsensitive)) {
        const QString anchor = url.fragment();
        QWidget *owner = this;
        trapped([&] {
            showContents(target, owner);
            // viewerFor is asked because showContents returns nothing. The anchor is shown after
            // the contents page, so it replaces that page.
            if (!anchor.isEmpty())
                if (HelpViewer *viewer = viewerFor(target))
                    viewer->showAnchor(anchor);
        });
        return;
    }
    QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(target).absoluteFilePath()));
}

// A new viewer opens over the middle of the window that asked for it, kept
// on that window's screen.
void HelpViewer::placeOver(QWidget *owner)
{
    if (!owner)
        return;
    const QWidget *window = owner->window();
    QRect frame(QPoint(0, 0), size());
    frame.moveCenter(window->frameGeometry().center());
    if (const QScreen *screen = window->screen()) {
        const QRect available = screen->availableGeometry();
        // Right and bottom are clamped before left and top, so a viewer larger than the screen
        // keeps its top-left corner on the screen.
        frame.moveRight(qMin(frame.right(), available.right()));
        frame.moveBottom(qMin(frame.bottom(), available.bottom()));
        frame.moveLeft(qMax(frame.left(), available.left()));
        frame.moveTop(qMax(frame.top(), available.top()));
    }
    move(frame.topLeft());
}

} // namespace gavelry
