/*
 * Tests decorateHeader, which turns a band width, a design height, a title size and two lists of
 * approvers into named shapes and labels for a page header, and also tests the engine's use of it
 * on a decorated header band. input builds an A4 portrait input that takes the first m1 and m2 of
 * five fixed approver names, and shapeNames lists the shapes in painting order. The table-driven
 * tests pin x0, the grown band height and the shape order. The other tests check exact rectangles,
 * where the title sits beside the boxes, font sizes by name length, the date and page labels, and
 * that every page of a long report carries the grown header.
 */
#include "HeaderDecoration.h"
#include "ReportEngine.h"
#include "ReportFormat.h"

#include <QTest>

using namespace qx::reports;

namespace {

// Widths and positions in these tests are pixels; the last test converts them to millimetres with
// pxToMm.
constexpr qreal W = 718; // A4 portrait, 190 mm at 96 dpi

// names.mid(0, m) keeps at most five names, so counts above five give the same list as five.
HeaderDecorationInput input(int m1, int m2, qreal height = 90, QSizeF title = QSizeF(200, 19))
{
    static const QStringList names{QStringLiteral("담당"), QStringLiteral("과장"),
                                   QStringLiteral("부장"), QStringLiteral("이사"),
                                   QStringLiteral("사장")};
    HeaderDecorationInput in;
    in.bandWidth = W;
    in.bandHeight = height;
    in.title = QStringLiteral("2024년 03월 전도금 출납관리");
    in.titleSize = title;
    in.approvers1 = names.mid(0, m1);
    in.approvers2 = names.mid(0, m2);
    in.today = QStringLiteral("20240315");
    return in;
}

QStringList shapeNames(const HeaderDecoration &d)
{
    QStringList out;
    for (const DecorationShape &s : d.shapes)
        out << s.name;
    return out;
}

} // namespace

class TestHeaderDecoration : public QObject
{
    Q_OBJECT

private slots:
    void approvalBoxes_data();
    void approvalBoxes();
    void threeAndTwoApprovers();
    void oneApproverEndsAtTheBandEdge();
    void titleBox_data();
    void titleBox();
    void approverFontSizes_data();
    void approverFontSizes();
    void dateAndPageLabels();
    void decoratedHeaderOnEveryPage();
};

void TestHeaderDecoration::approvalBoxes_data()
{
    QTest::addColumn<int>("m1");
    QTest::addColumn<int>("m2");
    QTest::addColumn<qreal>("designHeight");
    QTest::addColumn<qreal>("x0");
    QTest::addColumn<qreal>("bandHeight");
    QTest::addColumn<QStringList>("shapes");

    // The expected x0 values follow W − 21 − 44 × (m1 + m2): no approvers give 697, one gives 653,
    // two give 609 and five give 477. The band grows to the lowest box bottom plus 26 when that
    // exceeds the design height: one line ends at 64, giving 90; two lines end at 137, giving 163;
    // a design height of 120 is kept. The stamp comes first, then each approver's top and lower
    // box, line by line, with the title's shadow and box last.
    const QStringList title{"shpTitle2", "shpTitle1"};
    QTest::addRow("no approvers keep the height") << 0 << 0 << 60.0 << W - 21 << 60.0 << title;
    QTest::addRow("one approver") << 1 << 0 << 60.0 << W - 65 << 90.0
                                  << QStringList{"shpSign01", "shpSign000", "shpSign010"} + title;
    QTest::addRow("a high band stays")
        << 1 << 0 << 120.0 << W - 65 << 120.0
        << QStringList{"shpSign01", "shpSign000", "shpSign010"} + title;
    QTest::addRow("fixed line only starts at the top")
        << 0 << 2 << 90.0 << W - 109 << 90.0
        << QStringList{"shpSign21", "shpSign100", "shpSign110", "shpSign101", "shpSign111"} + title;
    QTest::addRow("three and two")
        << 3 << 2 << 90.0 << W - 241 << 163.0
        << QStringList{"shpSign01",  "shpSign000", "shpSign010", "shpSign001",
                       "shpSign011", "shpSign002", "shpSign012", "shpSign21",
                       "shpSign100", "shpSign110", "shpSign101", "shpSign111"} +
               title;
}

void TestHeaderDecoration::approvalBoxes()
{
    QFETCH(int, m1);
    QFETCH(int, m2);
    QFETCH(qreal, designHeight);
    QFETCH(qreal, x0);
    QFETCH(qreal, bandHeight);
    QFETCH(QStringList, shapes);
    const HeaderDecoration d = decorateHeader(input(m1, m2, designHeight));
    QCOMPARE(d.x0, x0);
    QCOMPARE(d.bandHeight, bandHeight);
    QCOMPARE(shapeNames(d), shapes);
    // Without approvers there is no stamp box. When the first list is empty, the fixed line's
    // stamp takes the top position.
    if (m1 + m2 > 0) {
        // Every line starts at x0 with its "결재" box.
        const DecorationShape *stamp = d.shape(m1 > 0 ? "shpSign01" : "shpSign21");
        QCOMPARE(stamp->rect, QRectF(x0, 0, 20, 64));
        QCOMPARE(stamp->fill, QColor(Qt::white));
    }
}

void TestHeaderDecoration::threeAndTwoApprovers()
{
    const HeaderDecoration d = decorateHeader(input(3, 2));
    // Neighbouring boxes overlap by one pixel: the stamp is 20 wide and the first box starts 19
    // in; each box is 45 wide and the next starts 44 further on, at 63 and 107. Each approver has
    // a 20-high name box over a 45-high box, and the two share the row at 19.
    const qreal x0 = W - 241;
    QCOMPARE(d.shape("shpSign01")->rect, QRectF(x0, 0, 20, 64));
    QCOMPARE(d.label("qlblSign01")->rect, QRectF(x0 + 4, 14, 30, 40));
    QCOMPARE(d.label("qlblSign01")->text, QStringLiteral("결\r\r재"));
    QCOMPARE(d.shape("shpSign000")->rect, QRectF(x0 + 19, 0, 45, 20));
    QCOMPARE(d.shape("shpSign010")->rect, QRectF(x0 + 19, 19, 45, 45));
    QCOMPARE(d.label("qlblSign010")->rect, QRectF(x0 + 19, 4, 45, 17));
    QCOMPARE(d.shape("shpSign001")->rect, QRectF(x0 + 63, 0, 45, 20));
    QCOMPARE(d.shape("shpSign002")->rect, QRectF(x0 + 107, 0, 45, 20));
    QCOMPARE(d.label("qlblSign012")->text, QStringLiteral("부장"));
    // The fixed line starts 9 below the first "결재" box, at the same x0.
    QCOMPARE(d.shape("shpSign21")->rect, QRectF(x0, 73, 20, 64));
    QCOMPARE(d.label("qlblSign21")->rect, QRectF(x0 + 4, 87, 30, 40));
    QCOMPARE(d.shape("shpSign100")->rect, QRectF(x0 + 19, 73, 45, 20));
    QCOMPARE(d.shape("shpSign110")->rect, QRectF(x0 + 19, 92, 45, 45));
    QCOMPARE(d.label("qlblSign110")->rect, QRectF(x0 + 19, 77, 45, 17));
    QCOMPARE(d.shape("shpSign101")->rect, QRectF(x0 + 63, 73, 45, 20));
    // The second list has two approvers, so the fixed line has no third box.
    QVERIFY(!d.shape("shpSign102"));
    QCOMPARE(d.bandHeight, 137.0 + 26);
}

void TestHeaderDecoration::oneApproverEndsAtTheBandEdge()
{
    const HeaderDecoration d = decorateHeader(input(1, 0));
    // With one approver x0 is 653, so the name box runs from 672 to 717, one pixel short of W.
    QCOMPARE(d.shape("shpSign000")->rect.right(), W - 1);
    QCOMPARE(d.shape("shpSign010")->rect.bottom(), 64.0);
    QVERIFY(!d.shape("shpSign21"));
    QVERIFY(!d.label("qlblSign21"));
}

void TestHeaderDecoration::titleBox_data()
{
    QTest::addColumn<int>("m1");
    QTest::addColumn<int>("m2");
    QTest::addColumn<qreal>("titleWidth");
    QTest::addColumn<qreal>("expectedX");

    // A 200 px title makes a 280 px box, centred at 219 with its right edge at 499.
    QTest::addRow("centred without boxes") << 0 << 0 << 200.0 << 219.0;
    // The title box is the title width plus 80, centred at (718 − width) / 2, and its right edge
    // must stay 9 left of x0. With one approver x0 is 653, so the limit 644 leaves 499 in place.
    // With four approvers the 306-wide box at 206 ends at 512, exactly x0 521 minus 9. With four
    // and four, x0 345 allows the box to reach only 336, so the 480-wide box would start at −144
    // and is held at 0.
    QTest::addRow("far enough from one box") << 1 << 0 << 200.0 << 219.0;
    // x0 = 477: the box may reach 468, so it moves 31 to the left.
    QTest::addRow("shifted left of three and two") << 3 << 2 << 200.0 << 188.0;
    // Exactly 9 away stays where it is: x0 = 521 + ... with four approvers x0 = 521, limit 512.
    QTest::addRow("exactly at the gap") << 4 << 0 << 226.0 << 206.0;
    // A very long title with many approvers would leave the paper; it stops at the band's edge.
    QTest::addRow("kept on the paper") << 4 << 4 << 400.0 << 0.0;
}

void TestHeaderDecoration::titleBox()
{
    QFETCH(int, m1);
    QFETCH(int, m2);
    QFETCH(qreal, titleWidth);
    QFETCH(qreal, expectedX);
    const HeaderDecoration d = decorateHeader(input(m1, m2, 90, QSizeF(titleWidth, 19)));
    const DecorationShape *box = d.shape("shpTitle1");
    const DecorationShape *shadow = d.shape("shpTitle2");
    // The box is 34 high whatever the title's height, and the shadow is the same rectangle moved 5
    // right and 5 down.
    QCOMPARE(box->rect, QRectF(expectedX, 0, titleWidth + 80, 34));
    QCOMPARE(box->fill, QColor(0xC0, 0xC0, 0xC0));
    QCOMPARE(shadow->rect, box->rect.translated(5, 5));
    QCOMPARE(shadow->fill, QColor(Qt::black));
    // The shadow is painted first, behind the box.
    QVERIFY(shapeNames(d).indexOf("shpTitle2") < shapeNames(d).indexOf("shpTitle1"));
    const DecorationLabel *title = d.label("qlblTitle");
    QCOMPARE(title->rect, box->rect);
    QCOMPARE(title->fontSize, 14.0);
    QVERIFY(title->bold);
    QCOMPARE(title->alignment, Qt::AlignCenter);
    // At x 0 the gap can no longer be kept, so this check skips the clamped case.
    if (m1 + m2 > 0 && expectedX > 0)
        QVERIFY(box->rect.right() <= d.x0 - 9);
}

void TestHeaderDecoration::approverFontSizes_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("printed");
    QTest::addColumn<qreal>("size");
    // Names of up to three characters print at 9 pt and longer names at 7 pt. The length is
    // counted after trimming, so the padded two-character name stays at 9 pt.
    QTest::addRow("two characters") << "과장"
                                    << "과장" << 9.0;
    QTest::addRow("three characters") << "부사장"
                                      << "부사장" << 9.0;
    QTest::addRow("four characters") << "현장소장"
                                     << "현장소장" << 7.0;
    QTest::addRow("five characters") << "대표이사님"
                                     << "대표이사님" << 7.0;
    QTest::addRow("blanks are trimmed first") << "  소장  "
                                              << "소장" << 9.0;
}

void TestHeaderDecoration::approverFontSizes()
{
    QFETCH(QString, name);
    QFETCH(QString, printed);
    QFETCH(qreal, size);
    HeaderDecorationInput in = input(0, 0);
    // Putting the same name in both lists checks the first lower label of each line, qlblSign010
    // and qlblSign110, with one input.
    in.approvers1 = QStringList{name};
    in.approvers2 = QStringList{name};
    const HeaderDecoration d = decorateHeader(in);
    for (const char *label : {"qlblSign010", "qlblSign110"}) {
        QCOMPARE(d.label(label)->text, printed);
        QCOMPARE(d.label(label)->fontSize, size);
    }
    // The stamp label stays at 9 pt whatever the approver names are.
    QCOMPARE(d.label("qlblSign01")->fontSize, 9.0);
}

void TestHeaderDecoration::dateAndPageLabels()
{
    const HeaderDecoration d = decorateHeader(input(3, 2));
    // The date and page labels hang from the grown band height, 13 and 26 above its bottom. The
    // page row is on top and the date row below it, each with a caption at W − 135 and a value at
    // W − 65.
    const qreal h = d.bandHeight;
    QCOMPARE(d.label("qlblDate")->rect, QRectF(W - 135, h - 13, 70, 12));
    QCOMPARE(d.label("qlblDate")->text, QStringLiteral("출력일자 : "));
    QCOMPARE(d.label("qlblPageNo")->rect, QRectF(W - 135, h - 26, 70, 12));
    QCOMPARE(d.label("qlblPageNo")->text, QStringLiteral("페 이 지 : "));
    QCOMPARE(d.label("qlblDate2")->rect, QRectF(W - 65, h - 13, 64, 17));
    // The value label rewrites the yyyyMMdd string in today with dots.
    QCOMPARE(d.label("qlblDate2")->text, QStringLiteral("2024.03.15"));
    const DecorationLabel *page = d.label(pageNumberLabelName);
    QCOMPARE(page->rect, QRectF(W - 65, h - 26, 64, 17));
    QVERIFY(page->isPageNumber);
    // The page-number label is flagged so the engine fills it in per page; its text is
    // right-aligned.
    QCOMPARE(page->alignment & Qt::AlignHorizontal_Mask, Qt::AlignRight);
}

void TestHeaderDecoration::decoratedHeaderOnEveryPage()
{
    auto data = std::make_shared<MemoryDataSource>(
        QList<MemoryDataSource::Field>{{QStringLiteral("n"), FieldType::Number}});
    // 120 rows in a single amount column make at least the two pages the check below requires.
    for (int i = 0; i < 120; ++i)
        data->addRow({i});
    ReportLayout L;
    L.data = data;
    L.columnSets = {{QString(), {{QStringLiteral("n"), ColumnKind::Amount}}}};
    Band header{QStringLiteral("qrbHeader"), BandKind::PageHeader};
    header.height = pxToMm(90);
    // decorate has the engine add the decoration built from info to this band. With three and two
    // approvers its 90 px design height grows to 163 px.
    header.decorate = true;
    Band detail{QStringLiteral("DetailBand1"), BandKind::Detail};
    detail.elements << field(QStringLiteral("n"), maskAmount).at(QStringLiteral("n"));
    L.bands << header << detail;

    ReportHeaderInfo info;
    info.title = QStringLiteral("시험 보고서");
    info.approvers1 =
        QStringList{QStringLiteral("담당"), QStringLiteral("과장"), QStringLiteral("현장소장")};
    info.approvers2 = QStringList{QStringLiteral("팀장"), QStringLiteral("본부장")};
    info.today = QStringLiteral("20240315");
    const PageModel model = layoutReport(L, info);
    QVERIFY(model.pageCount() >= 2);

    const qreal left = L.page.left;
    const qreal top = L.page.top;
    for (const Page &page : model.pages) {
        const PageItem *stamp = page.find(QStringLiteral("shpSign01"));
        QVERIFY(stamp);
        QCOMPARE(stamp->kind, PageItem::Kind::Box);
        // Decoration pixels are placed relative to the page margins: the stamp's x0, 718 − 241, is
        // converted to millimetres and added to the left margin.
        QCOMPARE(stamp->rect.left(), left + pxToMm(W - 241));
        QCOMPARE(stamp->rect.top(), top);
        // The \r characters in the stamp text split it into three lines, the middle one empty.
        QCOMPARE(page.find(QStringLiteral("qlblSign01"))->lines, QStringList({"결", "", "재"}));
        // The first list's third approver has four characters and so prints at 7 pt, while the
        // first approver has two and prints at 9 pt.
        QCOMPARE(page.find(QStringLiteral("qlblSign012"))->font.size, 7.0);
        QCOMPARE(page.find(QStringLiteral("qlblSign010"))->font.size, 9.0);
        QCOMPARE(page.find(QStringLiteral("qlblTitle"))->text(), info.title);
        QCOMPARE(page.find(QStringLiteral("qlblDate2"))->text(), QStringLiteral("2024.03.15"));
        QCOMPARE(page.find(pageNumberLabelName)->text(),
                 pageNumberText(page.number, model.pageCount()));
        // The grown header (163 px) is followed directly by the rows.
        QCOMPARE(page.bands.first().band, QStringLiteral("qrbHeader"));
        QCOMPARE(page.bands.first().rect.height(), pxToMm(163));
        QCOMPARE(page.bands.at(1).rect.top(), top + pxToMm(163));
    }
}

QTEST_MAIN(TestHeaderDecoration)
#include "tst_reports_decoration.moc"
