/*
 * A status-bar label whose size ignores its text: it paints the text elided to its current width
 * and shows the whole text in a tooltip only when the text was cut. shownText() does the eliding
 * for both painting and the tooltip check.
 */
#include "StatusLabel.h"

#include <QHelpEvent>
#include <QPainter>
#include <QStyle>
#include <QToolTip>

namespace gavelry {

StatusLabel::StatusLabel(QWidget *parent)
    : StatusLabel(QString(), parent)
{
}

StatusLabel::StatusLabel(const QString &text, QWidget *parent)
    : QLabel(text, parent)
{
    setTextFormat(Qt::PlainText);
    setWordWrap(false);
    // The Ignored horizontal policy lets the layout give the panel any width, whatever its hints
    // say.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
}

// A few characters' width: enough to show that there is a text, whatever
// its length.
QSize StatusLabel::sizeHint() const
{
    return minimumSizeHint();
}

QSize StatusLabel::minimumSizeHint() const
{
    const QMargins margins = contentsMargins();
    // With an average character of 7 pixels and margins of 2 on each side, this is 28 + 4 = 32
    // pixels wide, at QLabel's own minimum height.
    return {fontMetrics().averageCharWidth() * 4 + margins.left() + margins.right(),
            QLabel::minimumSizeHint().height()};
}

QString StatusLabel::shownText() const
{
    // Takes the label's margin off both sides of the contents width, and never asks for a negative
    // width.
    return fontMetrics().elidedText(text(), Qt::ElideRight, qMax(0, contentsRect().width() - 2 * margin()));
}

bool StatusLabel::event(QEvent *event)
{
    // The tooltip says what the panel had to leave out.
    if (event->type() == QEvent::ToolTip && toolTip().isEmpty()) {
        // A tooltip set on the label takes this branch's place: it is shown by QLabel's own
        // handling.
        if (shownText() != text())
            QToolTip::showText(static_cast<QHelpEvent *>(event)->globalPos(), text(), this);
        else
            QToolTip::hideText();
        // Returning true ends the event here, so the base class shows no tooltip of its own.
        return true;
    }
    return QLabel::event(event);
}

void StatusLabel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    drawFrame(&painter);
    const QRect area = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
    // The text is drawn here rather than by QLabel, so the painted string is the elided one,
    // inside the same margins shownText() measures with.
    style()->drawItemText(&painter, area, QStyle::visualAlignment(layoutDirection(), alignment()), palette(),
                          isEnabled(), shownText(), foregroundRole());
}

} // namespace gavelry
