#pragma once

#include "TextWidthCache.h"

#include <QStyledItemDelegate>

namespace gavelry {

// Paints a read-only list's cells as one line of plain text, cut with an
// ellipsis where the column is too narrow. Qt's own delegate lays out every
// cell through QTextLayout, and that layout was most of what a list's first
// screen of rows cost the program's start; the lists show nothing a plain
// line would not.
class GridCellDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    // The cell's text as drawn in a column `width` pixels wide: its first
    // line only, elided on the right.
    QString shownText(QString text, const QFont &font, int width) const;

    // Character widths measured once, for the grid's column widths too.
    TextWidthCache &textWidths() const { return m_widths; }

private:
    mutable TextWidthCache m_widths;
};

} // namespace gavelry
