/*
 * Paints each cell as one line of plain text. It keeps the cell's first line, elides it with the
 * shared TextWidthCache, and falls back to QFontMetrics for text the cache will not measure
 * (surrogates or combining marks). paint() draws the style's highlight, this text and a focus
 * frame, with the painter's state saved around all three.
 */
#include "GridCellDelegate.h"

#include <QApplication>
#include <QPainter>

namespace gavelry {

namespace {

bool isLineBreak(QChar c)
{
    // Both the control characters and Unicode's line and paragraph separators end the first line.
    return c == u'\n' || c == u'\r' || c == QChar::LineSeparator || c == QChar::ParagraphSeparator;
}

QPalette::ColorGroup colorGroup(const QStyleOptionViewItem &option)
{
    if (!(option.state & QStyle::State_Enabled))
        return QPalette::Disabled;
    // An enabled cell of an inactive window is drawn with the Inactive colours.
    return (option.state & QStyle::State_Active) ? QPalette::Normal : QPalette::Inactive;
}

} // namespace

QString GridCellDelegate::shownText(QString text, const QFont &font, int width) const
{
    // A remark of several lines shows its first, marked as cut like a
    // line too long for the column.
    const auto lineEnd = std::find_if(text.cbegin(), text.cend(), isLineBreak);
    if (lineEnd != text.cend()) {
        // "ab\ncd" becomes "ab…" before any eliding.
        text.truncate(lineEnd - text.cbegin());
        text += QChar(0x2026);
    }
    // The cache declines text with surrogates or combining marks, and then QFontMetrics elides it.
    if (auto shown = m_widths.elided(text, font, width))
        return *shown;
    // A column narrower than its margins gives a negative width, which is clamped to zero.
    return QFontMetrics(font).elidedText(text, Qt::ElideRight, qMax(0, width));
}

void GridCellDelegate::paint(QPainter *painter, const QStyleOptionViewItem &viewOption, const QModelIndex &index) const
{
    // What the style needs to place the highlight and the focus frame.
    QStyleOptionViewItem option = viewOption;
    option.features |= QStyleOptionViewItem::HasDisplay;
    // The style sizes the highlight and focus frame from a text item, so the option carries the
    // display text.
    option.text = index.data(Qt::DisplayRole).toString();

    const QWidget *widget = option.widget;
    // A cell painted with no widget in its option uses the application's style.
    QStyle *style = widget ? widget->style() : QApplication::style();
    const QPalette::ColorGroup group = colorGroup(option);
    const bool selected = option.state & QStyle::State_Selected;

    // Saving and restoring keeps the font, pen and clip of one cell from reaching the next.
    painter->save();
    // The selection's highlight, as the style draws it for any item view.
    style->drawPrimitive(QStyle::PE_PanelItemViewItem, &option, painter, widget);

    // The same text margins as the style's own item text.
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
    const QRect textRect = option.rect.adjusted(margin, 0, -margin, 0);
    const QString text = shownText(option.text, option.font, textRect.width());
    if (!text.isEmpty()) {
        painter->setFont(option.font);
        painter->setPen(option.palette.color(group, selected ? QPalette::HighlightedText : QPalette::Text));
        painter->setClipRect(textRect, Qt::IntersectClip);
        // Centres the line vertically: with a rectangle whose top is 10 and height 24, and a font
        // 16 high with an ascent of 12, the baseline is 10 + 4 + 12 = 26.
        const int baseline = textRect.top() + (textRect.height() - option.fontMetrics.height()) / 2
                             + option.fontMetrics.ascent();
        // Right-to-left text is placed so that it ends at the rectangle's right edge.
        painter->drawText(QPoint(option.direction == Qt::RightToLeft
                                     ? textRect.right() + 1 - option.fontMetrics.horizontalAdvance(text)
                                     : textRect.left(),
                                 baseline),
                          text);
    }

    if (option.state & QStyle::State_HasFocus) {
        QStyleOptionFocusRect focus;
        // Copies only the base QStyleOption part of the item option (state, rect, palette) into
        // the focus option.
        focus.QStyleOption::operator=(option);
        focus.rect = style->subElementRect(QStyle::SE_ItemViewItemFocusRect, &option, widget);
        focus.state |= QStyle::State_KeyboardFocusChange | QStyle::State_Item;
        // Over a selected cell the frame is drawn against the highlight colour.
        focus.backgroundColor = option.palette.color(group, selected ? QPalette::Highlight : QPalette::Window);
        style->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, painter, widget);
    }
    painter->restore();
}

} // namespace gavelry
