// The read-only lists' cell painter: which part of a cell's text it shows
// in a column of a given width, and that a painted cell shows the text in
// the palette's colours with the selection's highlight.

#include "core/ui/grid/GridCellDelegate.h"

#include <QApplication>
#include <QFontMetrics>
#include <QHeaderView>
#include <QImage>
#include <QRegularExpression>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>

using namespace gavelry;

namespace {

const QChar ellipsis(0x2026);

QFont listFont()
{
    return QApplication::font();
}

int shapedWidth(const QString &text)
{
    return QFontMetrics(listFont()).horizontalAdvance(text);
}

// Whether any pixel of the area is near the colour (text is blended into
// its background even where a stroke covers a whole pixel).
bool showsColour(const QImage &image, const QRect &area, const QColor &colour)
{
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            if (qAbs(pixel.red() - colour.red()) + qAbs(pixel.green() - colour.green())
                    + qAbs(pixel.blue() - colour.blue())
                < 100)
                return true;
        }
    }
    return false;
}

} // namespace

class TestGridCellDelegate : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Widths in average characters of the list's font, so that the cases
    // hold for whatever font the machine has.
    void shownText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("widthChars");
        QTest::addColumn<QString>("expected"); // "whole", "elided", "first line", "empty"

        const QString remark = QStringLiteral("Shipped with tracking; buyer asked for combined shipping on two lots");
        QTest::newRow("a date in a wide column") << QStringLiteral("12/15/2026 9:30:00 PM") << 40.0 << "whole";
        QTest::newRow("an amount just fitting") << QStringLiteral("$1,250.00") << 12.0 << "whole";
        QTest::newRow("empty cell") << QString() << 10.0 << "empty";
        QTest::newRow("a long remark") << remark << 20.0 << "elided";
        QTest::newRow("a long remark, very narrow") << remark << 2.5 << "elided";
        QTest::newRow("narrower than the ellipsis") << remark << 0.1 << "empty";
        QTest::newRow("a remark of two lines") << QStringLiteral("Paid\nby cheque") << 40.0 << "first line";
        QTest::newRow("Windows line ends") << QStringLiteral("Paid\r\nby cheque") << 40.0 << "first line";
        QTest::newRow("accented, combining marks")
            << QStringLiteral("Cafe\u0301 au lait bowls, re\u0301sume\u0301 of the lot and more") << 12.0 << "elided";
        QTest::newRow("accented, combining marks, fitting") << QStringLiteral("Cafe\u0301") << 20.0 << "whole";
        QTest::newRow("outside the basic plane")
            << QStringLiteral("Stamps \U0001D11E \U0001D11E \U0001D11E \U0001D11E \U0001D11E \U0001D11E") << 8.0
            << "elided";
        QTest::newRow("Latin-1 and beyond")
            << QStringLiteral("Größe 42 – Ärmel Ölzeug Übergröße – Straße") << 15.0 << "elided";
    }

    void shownText()
    {
        QFETCH(QString, text);
        QFETCH(double, widthChars);
        QFETCH(QString, expected);
        const int width = int(QFontMetrics(listFont()).averageCharWidth() * widthChars);
        GridCellDelegate delegate;
        const QString shown = delegate.shownText(text, listFont(), width);

        // Never wider than the column: the cell's clip would cut a glyph.
        QVERIFY2(shapedWidth(shown) <= width,
                 qPrintable(QStringLiteral("'%1' is %2 px in %3").arg(shown).arg(shapedWidth(shown)).arg(width)));
        if (expected == u"whole") {
            QCOMPARE(shown, text);
        } else if (expected == u"empty") {
            QVERIFY(shown.isEmpty());
        } else if (expected == u"first line") {
            QCOMPARE(shown, text.left(text.indexOf(QRegularExpression(QStringLiteral("[\r\n]")))) + ellipsis);
        } else {
            QVERIFY2(shown.endsWith(ellipsis), qPrintable(shown));
            const QString kept = shown.chopped(1);
            QVERIFY2(text.startsWith(kept), qPrintable(shown));
            // As much of the text as Qt's own elision keeps, give or take
            // the room left for kerning.
            const QString qt = QFontMetrics(listFont()).elidedText(text, Qt::ElideRight, width);
            QVERIFY2(kept.size() >= qt.size() - 3, qPrintable(shown + QStringLiteral(" / ") + qt));
        }
    }

    // The same cell text is shown the same after the font changes: the
    // measured widths belong to one font.
    void widthsFollowTheFont()
    {
        GridCellDelegate delegate;
        const QString text = QStringLiteral("Vintage fountain pen, boxed");
        QFont big = listFont();
        big.setPointSizeF(big.pointSizeF() * 3);
        const int width = QFontMetrics(listFont()).horizontalAdvance(text) + 20;
        QCOMPARE(delegate.shownText(text, listFont(), width), text);
        const QString shown = delegate.shownText(text, big, width);
        QVERIFY2(shown.endsWith(ellipsis), qPrintable(shown));
        QVERIFY(QFontMetrics(big).horizontalAdvance(shown) <= width);
        QCOMPARE(delegate.shownText(text, listFont(), width), text);
    }

    // A painted list: the text in the palette's text colour, the selected
    // line on the highlight in the highlighted-text colour.
    void paintsTextAndSelection()
    {
        QStandardItemModel model(2, 1);
        model.setItem(0, 0, new QStandardItem(QStringLiteral("WWWWWWWW")));
        model.setItem(1, 0, new QStandardItem(QStringLiteral("WWWWWWWW")));
        QTableView view;
        view.setModel(&model);
        view.setItemDelegate(new GridCellDelegate(&view));
        view.setSelectionBehavior(QAbstractItemView::SelectRows);
        QPalette palette = view.palette();
        palette.setColor(QPalette::Text, Qt::black);
        palette.setColor(QPalette::Base, Qt::white);
        palette.setColor(QPalette::Highlight, QColor(0, 0, 200));
        palette.setColor(QPalette::HighlightedText, QColor(255, 255, 0));
        view.setPalette(palette);
        // Strokes wide enough to have pixels of the pen's own colour.
        QFont font = view.font();
        font.setPixelSize(28);
        font.setBold(true);
        view.setFont(font);
        view.verticalHeader()->setDefaultSectionSize(40);
        view.setColumnWidth(0, 260);
        view.resize(320, 200);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        view.selectRow(1);
        view.setFocus();
        QApplication::processEvents();

        const QImage image = view.viewport()->grab().toImage();
        const QRect plain = view.visualRect(model.index(0, 0));
        const QRect selected = view.visualRect(model.index(1, 0));
        QVERIFY(showsColour(image, plain, Qt::black));
        QVERIFY(!showsColour(image, plain, QColor(0, 0, 200)));
        QCOMPARE(image.pixelColor(selected.right() - 2, selected.center().y()), QColor(0, 0, 200));
        QVERIFY(showsColour(image, selected, QColor(255, 255, 0)));
        QVERIFY(!showsColour(image, selected, Qt::black));
    }
};

QTEST_MAIN(TestGridCellDelegate)
#include "tst_gridcelldelegate.moc"
