// Takes the README's screenshots of the real program: starts Gavelry on an
// application folder as start-up does, opens the windows a trader uses
// every day one after another, and saves each as it is on screen.
//
//   gavelry-screenshots APP_FOLDER OUT_FOLDER
//
// scripts/screenshots.sh prepares the folder and runs this under Xvfb.

#include "core/AppContext.h"
#include "core/DateText.h"
#include "core/ui/QtPlatform.h"
#include "main/MainWindow.h"
#include "main/Startup.h"
#include "online/CurlMulti.h"
#include "records/SellingView.h"
#include "studio/ui/StudioTab.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QTabWidget>
#include <QTimer>

#include <cstdio>
#include <functional>

using namespace gavelry;

namespace {

QString outFolder;

void save(QWidget *window, const QString &name)
{
    const QString path = QDir(outFolder).filePath(name + QStringLiteral(".png"));
    if (!window->grab().save(path))
        std::fprintf(stderr, "cannot save %s\n", qPrintable(path));
    else
        std::printf("%s\n", qPrintable(path));
}

// Runs `action` once a visible top-level window named `name` has been on
// screen for a moment (painted, its lists filled).
void whenShown(const QString &name, std::function<void(QWidget *)> action)
{
    auto *poll = new QTimer;
    poll->setInterval(100);
    QObject::connect(poll, &QTimer::timeout, [poll, name, action] {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (w->isVisible() && w->objectName() == name) {
                poll->stop();
                poll->deleteLater();
                QTimer::singleShot(700, w, [w, action] { action(w); });
                return;
            }
        }
    });
    poll->start();
}

void takeAll(MainWindow *main)
{
    save(main, QStringLiteral("main-window"));

    whenShown(QStringLiteral("frmbuying"), [](QWidget *view) {
        save(view, QStringLiteral("buying-view"));
        view->close();
    });
    main->openDetailView(main->dataSource(2));

    whenShown(QStringLiteral("frmselling"), [](QWidget *view) {
        auto *selling = static_cast<SellingView *>(view);
        selling->SSTab1->setCurrentIndex(2);
        QTimer::singleShot(500, view, [selling] {
            save(selling, QStringLiteral("selling-view-studio"));
            whenShown(QStringLiteral("Form2"), [](QWidget *composer) {
                save(composer, QStringLiteral("mail-composer"));
                composer->close();
            });
            selling->findChild<QAbstractButton *>(QStringLiteral("Command6"))->click();
            selling->close();
        });
    });
    main->openDetailView(main->dataSource(1));

    whenShown(QStringLiteral("CrystalReport1Window"), [](QWidget *report) {
        save(report, QStringLiteral("report"));
        QApplication::exit(0);
    });
    main->doBuyerReport();
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: gavelry-screenshots APP_FOLDER OUT_FOLDER\n");
        return 2;
    }
    DateText::nameTimeZoneFile();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Gavelry"));
    outFolder = QString::fromLocal8Bit(argv[2]);
    QDir().mkpath(outFolder);
    AppContext::setAppFolder(QDir(QString::fromLocal8Bit(argv[1])).absolutePath());
    Platform::install(std::make_unique<QtPlatform>());
    CurlMulti::globalInit();
    QApplication::setQuitOnLastWindowClosed(false);
    MainWindow *main = startUp();
    if (!main)
        return 1;
    main->showNormal();
    main->resize(1100, 640);
    QTimer::singleShot(1500, main, [main] { takeAll(main); });
    // Never hang a script: whatever happens, stop after a minute.
    QTimer::singleShot(60000, [] { QApplication::exit(1); });
    const int status = QApplication::exec();
    AppContext::instance().reset();
    return status;
}
