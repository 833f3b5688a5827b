// The wrapped title row of the data grids: where titles break and how tall the row is.
#include "MultiLineGrid.h"

#include <QApplication>
#include <QImage>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTest>

using namespace qx;

namespace {

// One unit per character: line widths are character counts.
int countWidth(const QString &text)
{
    // With this width function a cell width is a character count. For example, width 6 holds
    // "증감(계약-" exactly.
    return int(text.size());
}

QFont titleFont()
{
    // A fixed pixel size keeps line heights independent of screen scaling. titleLines measures
    // with this same font, so the actual glyph widths do not matter.
    QFont f(QStringLiteral("NanumGothic"));
    f.setPixelSize(12);
    return f;
}

} // namespace

class TestMultiLineGrid : public QObject
{
    Q_OBJECT

private slots:
    void wrapTitle_data();
    void wrapTitle();
    void titleLines_data();
    void titleLines();
    void titleHeightChangesOnlyOnANewValue();
    void headerTakesTheTitleHeight();
    void firstDataColumnIsModelColumnZero();
    void paintsTitleColourAndRaisedEdge();
};

void TestMultiLineGrid::wrapTitle_data()
{
    QTest::addColumn<QString>("caption");
    QTest::addColumn<int>("width");
    QTest::addColumn<QStringList>("lines");

    // Lines break only after a break character or a blank. With none, the caption is one token,
    // kept whole even though it is wider than the cell.
    QTest::addRow("no break character, wider than the cell")
        << u"합계금액"_qs << 2 << QStringList{u"합계금액"_qs};
    // An empty caption still yields one empty line, not an empty list.
    QTest::addRow("empty") << QString() << 5 << QStringList{QString()};
    QTest::addRow("fits whole") << u"증감(계약-실행)"_qs << 20 << QStringList{u"증감(계약-실행)"_qs};
    // At width 6, "증감(계약-" is six characters and fits on one line, so only the hyphen breaks.
    QTest::addRow("breaks after the hyphen")
        << u"증감(계약-실행)"_qs << 6 << QStringList{u"증감(계약-"_qs, u"실행)"_qs};
    // At width 5, the six characters "증감(계약-" no longer fit. Every token is three characters, and
    // any two together make six, so each token takes its own line.
    QTest::addRow("breaks after the bracket and the hyphen")
        << u"증감(계약-실행)"_qs << 5 << QStringList{u"증감("_qs, u"계약-"_qs, u"실행)"_qs};
    // Each token is wider than the cell: the empty last token still opens a line.
    QTest::addRow("narrower than every token")
        << u"증감(계약-실행)"_qs << 2
        << QStringList{u"증감("_qs, u"계약-"_qs, u"실행)"_qs, QString()};
    // The trailing blank counts while fitting: "전회 기성 " is six characters, over five, so the line
    // breaks after "전회 " and that blank is trimmed. "기성 수량" is then exactly five.
    QTest::addRow("blanks trimmed where a line breaks")
        << u"전회 기성 수량"_qs << 5 << QStringList{u"전회"_qs, u"기성 수량"_qs};
    // At width 2, "a " fits and is trimmed to "a". The last line "b " keeps its trailing blank.
    QTest::addRow("last line kept as it is") << u"a b "_qs << 2 << QStringList{u"a"_qs, u"b "_qs};
    // The windows push a title down a line with leading blanks.
    QTest::addRow("leading blanks fill the first line")
        << u"    단위"_qs << 3 << QStringList{QString(), u" 단위"_qs};
    // "%" is not a break character, so the first break is after "(", and "집행비율(" exactly fills the
    // five characters.
    QTest::addRow("percent sign is no break") << u"집행비율(%)"_qs << 5
                                              << QStringList{u"집행비율("_qs, u"%)"_qs};
    // At width 2, each letter joins the break character after it. This makes every listed
    // character, including the backslash and both quotes, a break point.
    QTest::addRow("every break character")
        << u"a b,c.d<e>f:g;h-i*j\\k/l+m\"n'o$p#q(r)s=t"_qs << 2
        << QStringList{u"a"_qs,  u"b,"_qs, u"c."_qs, u"d<"_qs,  u"e>"_qs, u"f:"_qs,  u"g;"_qs,
                       u"h-"_qs, u"i*"_qs, u"j\\"_qs, u"k/"_qs, u"l+"_qs, u"m\""_qs, u"n'"_qs,
                       u"o$"_qs, u"p#"_qs, u"q("_qs,  u"r)"_qs, u"s="_qs, u"t"_qs};
    // None of these characters breaks, so the whole caption stays on one line although it is far
    // wider than 2.
    QTest::addRow("other punctuation does not break")
        << u"a%b[c]d&e_f!g?h"_qs << 2 << QStringList{u"a%b[c]d&e_f!g?h"_qs};
}

void TestMultiLineGrid::wrapTitle()
{
    QFETCH(QString, caption);
    QFETCH(int, width);
    QFETCH(QStringList, lines);
    // WrapTitle takes the width function as an argument, so wrapping can be tested without any
    // font.
    QCOMPARE(WrapTitle(caption, width, countWidth), lines);
}

void TestMultiLineGrid::titleLines_data()
{
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QStringList>("fitting"); // the section is as wide as the widest of these
    QTest::addColumn<QStringList>("lines");

    QTest::addRow("one line") << u"합계"_qs << QStringList{u"합계"_qs} << QStringList{u"합계"_qs};
    // The fitting piece includes the trailing blank because blanks count while fitting, as in the
    // wrapTitle rows.
    QTest::addRow("two lines") << u"전회 기성 수량"_qs << QStringList{u"전회 기성 "_qs}
                               << QStringList{u"전회 기성"_qs, u"수량"_qs};
    QTest::addRow("three lines") << u"증감(계약-실행)"_qs
                                 << QStringList{u"증감("_qs, u"계약-"_qs, u"실행)"_qs}
                                 << QStringList{u"증감("_qs, u"계약-"_qs, u"실행)"_qs};
}

void TestMultiLineGrid::titleLines()
{
    QFETCH(QString, caption);
    QFETCH(QStringList, fitting);
    QFETCH(QStringList, lines);

    QStandardItemModel model(2, 1);
    model.setHorizontalHeaderLabels({caption});
    TMultiLineGrid grid;
    grid.titleHeader()->setFont(titleFont());
    grid.setModel(&model);
    const QFontMetrics metrics(titleFont());
    int widest = 0;
    for (const QString &piece : fitting)
        widest = std::max(widest, metrics.horizontalAdvance(piece));
    // The section is sized from the expected lines: the widest of them in this font, plus 4.
    grid.titleHeader()->resizeSection(0, widest + 4);

    QCOMPARE(grid.titleHeader()->sectionLines(0), lines);
    const int lineHeight = metrics.height();
    QCOMPARE(grid.titleHeader()->lineHeight(0), lineHeight);
    // Each line takes the font height plus 2, and the row adds 1. For example, a line height h
    // with three lines gives 3 * (h + 2) + 1.
    QCOMPARE(grid.titleHeader()->fittingTitleHeight(),
             int(lines.size()) * (lineHeight + 2) + 1);
    // heightForLines uses the same formula for a line count, so for the caption's own count it
    // matches the fitting height.
    QCOMPARE(grid.titleHeader()->heightForLines(int(lines.size())),
             grid.titleHeader()->fittingTitleHeight());
}

void TestMultiLineGrid::titleHeightChangesOnlyOnANewValue()
{
    TMultiLineGrid grid;
    // A new grid starts with a title height of 17.
    QCOMPARE(grid.titleHeight(), 17);
    QSignalSpy changed(grid.titleHeader(), &MultiLineTitleHeader::titleHeightChanged);
    QSignalSpy relaid(grid.titleHeader(), &QHeaderView::geometriesChanged);

    // Setting the current value emits neither the height change nor a relayout.
    grid.setTitleHeight(17);
    QCOMPARE(changed.count(), 0);
    QCOMPARE(relaid.count(), 0);

    grid.setTitleHeight(30);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(relaid.count(), 1);
    // The new height is also readable through the TitleHeight property.
    QCOMPARE(grid.property("TitleHeight").toInt(), 30);

    grid.setTitleHeight(30);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(relaid.count(), 1);
}

void TestMultiLineGrid::headerTakesTheTitleHeight()
{
    QStandardItemModel model(3, 2);
    model.setHorizontalHeaderLabels({u"증감(계약-실행)"_qs, u"비고"_qs});
    TMultiLineGrid grid;
    grid.setModel(&model);
    grid.resize(300, 200);
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    QCOMPARE(grid.horizontalHeader()->height(), 17);

    // The heights rise and then shrink back (55, then 20, then 30), so the header follows in both
    // directions.
    for (int height : {55, 20, 30}) {
        grid.setTitleHeight(height);
        // Pending events are processed so the layout settles before the geometries are read.
        QCoreApplication::processEvents();
        QCOMPARE(grid.horizontalHeader()->height(), height);
        // The rows start below the title row.
        QCOMPARE(grid.viewport()->geometry().top(), grid.horizontalHeader()->geometry().bottom() + 1);
    }
}

void TestMultiLineGrid::firstDataColumnIsModelColumnZero()
{
    QStandardItemModel model(3, 2);
    model.setHorizontalHeaderLabels({u"현장명"_qs, u"금액"_qs});
    TMultiLineGrid grid;
    grid.setModel(&model);
    grid.resize(300, 200);
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    QVERIFY(grid.verticalHeader()->isVisible()); // the indicator column
    // x = 1 inside the title header already hits column 0: the indicator column has no section in
    // the title header.
    QCOMPARE(grid.titleHeader()->logicalIndexAt(1), 0);
    QCOMPARE(grid.titleHeader()->sectionLines(0), QStringList{u"현장명"_qs});
    // The indicator's title cell is the view's corner, left of the title row.
    QCOMPARE(grid.titleHeader()->geometry().left(),
             grid.verticalHeader()->geometry().right() + 1);
    // Asking for a section beyond the model's two columns gives no lines.
    QVERIFY(grid.titleHeader()->sectionLines(2).isEmpty()); // no column behind it
}

void TestMultiLineGrid::paintsTitleColourAndRaisedEdge()
{
    QStandardItemModel model(1, 2);
    model.setHorizontalHeaderLabels({u"합계"_qs, u"비고"_qs});
    // The title's background and alignment come from the model's header data roles.
    model.setHeaderData(0, Qt::Horizontal, QBrush(Qt::yellow), Qt::BackgroundRole);
    model.setHeaderData(0, Qt::Horizontal, int(Qt::AlignRight), Qt::TextAlignmentRole);
    TMultiLineGrid grid;
    grid.setModel(&model);
    grid.setTitleHeight(40);
    grid.titleHeader()->resizeSection(0, 80);
    grid.resize(300, 200);
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));

    auto *header = grid.titleHeader();
    QImage image = header->grab().toImage();
    const qreal dpr = image.devicePixelRatio();
    // Converts logical coordinates into image pixels through the device pixel ratio, so the checks
    // also hold on scaled screens.
    auto pixel = [&](int x, int y) { return image.pixel(int(x * dpr), int(y * dpr)); };
    const int left = header->sectionViewportPosition(0);
    // Below the single text line the title colour shows.
    QCOMPARE(pixel(left + 10, 35), QColor(Qt::yellow).rgb());
    // Right-aligned: the left part of the first line is empty.
    QCOMPARE(pixel(left + 5, 8), QColor(Qt::yellow).rgb());
    // With the grid shown, the bottom row (y = 39) is drawn in the palette's dark colour and the
    // top row (y = 0) in its light colour, giving the raised edge.
    QCOMPARE(pixel(left + 40, 39), header->palette().dark().color().rgb());
    QCOMPARE(pixel(left + 40, 0), header->palette().light().color().rgb());

    // With the grid off, the bottom edge is no longer drawn, so the title colour shows there.
    grid.setShowGrid(false);
    image = header->grab().toImage();
    QCOMPARE(pixel(left + 40, 39), QColor(Qt::yellow).rgb());
}

QTEST_MAIN(TestMultiLineGrid)
#include "test_multilinegrid.moc"
