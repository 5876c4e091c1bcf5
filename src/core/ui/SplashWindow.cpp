/*
 * Builds a fixed-size frameless splash dialog with the product name over a version line, then
 * centres it on its screen's available area. The version label keeps its design text until the
 * trapped step replaces it with versionText().
 */
#include "SplashWindow.h"
#include "core/errors/ErrorTrap.h"

#include <QCoreApplication>
#include <QLabel>
#include <QScreen>
#include <QVBoxLayout>

namespace gavelry {

QString versionText()
{
    // The three numbers fill the %1, %2 and %3 placeholders in the order of the arg() calls.
    return QStringLiteral("Version %1.%2.%3").arg(2).arg(1).arg(2);
}

SplashWindow::SplashWindow(QWidget *parent)
    : QDialog(parent, Qt::SplashScreen | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("frmSplash"));
    // Without automatic fill the palette's Window colour would not be painted behind the labels.
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(0xC0, 0xC0, 0xC0));
    setPalette(pal);
    // The fixed size makes rect() already 420 by 220 when the constructor centres the dialog,
    // before it is ever shown or laid out.
    setFixedSize(420, 220);

    auto *title = new QLabel(QStringLiteral("Gavelry"), this);
    title->setObjectName(QStringLiteral("lblProductName"));
    QFont big = title->font();
    big.setPointSize(32);
    big.setBold(true);
    title->setFont(big);
    title->setAlignment(Qt::AlignCenter);

    auto *versionL = new QLabel(QStringLiteral("Version"), this);
    versionL->setObjectName(QStringLiteral("versionL"));
    versionL->setAlignment(Qt::AlignCenter);

    auto *layout = new QVBoxLayout(this);
    layout->addStretch();
    layout->addWidget(title);
    layout->addWidget(versionL);
    layout->addStretch();

    // Load: a failure leaves the label's design text.
    StepTrap steps;
    steps.run([&] { versionL->setText(versionText()); });
    steps.drop();

    // Moves the dialog so that its centre meets the screen's: with an available area of 1920 by
    // 1040 at the origin, its centre is (959, 519), rect()'s centre is (209, 109), and the dialog
    // goes to (750, 410). With no screen it stays where it was placed.
    if (const QScreen *screen = this->screen())
        move(screen->availableGeometry().center() - rect().center());
}

} // namespace gavelry
