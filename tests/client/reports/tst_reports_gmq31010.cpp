/*
 * Tests the GMQ31010 advance-fund cash book report. In-memory record sets of Line values are
 * turned into a GMQ31010Context, which builds the layout. layoutReport turns the layout into a
 * PageModel, whose pages are checked by item name. The checks cover header texts and geometry, the
 * running balance, the period dates, and pagination over sixty lines. PDF output is written
 * through ReportPainter, and long texts must wrap while amounts stay whole. initTestCase registers
 * the layouts first, because registeredByCode looks the report up by code in the registry.
 */
#include "ReportEngine.h"
#include "ReportFormat.h"
#include "ReportLayouts.h"
#include "ReportPainter.h"
#include "advance/GMQ31010.h"

#include <QDir>
#include <QFile>
#include <QTest>

using namespace qx::reports;
using qx::Decimal;

namespace {

// One cash-book line. in and out are whole currency units, each turned into a Decimal when the row
// is built.
struct Line
{
    QString date;
    QString account;
    QString description;
    qint64 in = 0;
    qint64 out = 0;
    QString kind = QStringLiteral("0"); // dkgubun: 0 cash, 1 personal card, 2 corporate card
    QString remark;
};

// The lines as the advance-fund window's record set holds them, dkinput2 included.
std::shared_ptr<MemoryDataSource> cashBook(const QList<Line> &lines, bool withCardField = true)
{
    QList<MemoryDataSource::Field> fields{{QStringLiteral("dkdate"), FieldType::Text},
                                          {QStringLiteral("ianame"), FieldType::Text},
                                          {QStringLiteral("dkjukyo"), FieldType::Text},
                                          {QStringLiteral("dkinput"), FieldType::Number},
                                          {QStringLiteral("dkoutpt"), FieldType::Number},
                                          {QStringLiteral("dkgubun"), FieldType::Text},
                                          {QStringLiteral("dkrem"), FieldType::Text}};
    if (withCardField)
        fields << MemoryDataSource::Field{QStringLiteral("dkinput2"), FieldType::Number};
    auto data = std::make_shared<MemoryDataSource>(fields);
    for (const Line &l : lines) {
        QVariantList row{l.date,
                         l.account,
                         l.description,
                         QVariant::fromValue(Decimal(l.in)),
                         QVariant::fromValue(Decimal(l.out)),
                         l.kind,
                         l.remark};
        if (withCardField)
            row << QVariant::fromValue(Decimal(l.kind == u"2" ? l.out : 0));
        data->addRow(row);
    }
    return data;
}

const QList<Line> march{
    {"20240301", "전도금", "3월 전도금 입금", 1000000, 0, "0", ""},
    {"20240305", "식대", "현장 직원 중식", 0, 120000, "1", "개인카드"},
    {"20240310", "차량유지비", "법인카드 주유", 0, 50000, "2", "법인카드"},
    {"20240312", "전도금", "추가 입금", 300000, 0, "0", ""},
    {"20240320", "소모품비", "안전용품 구입 (안전모, 안전화, 장갑 외)", 0, 430500, "0", ""},
};

// Defaults give March 2024 with 500,000 brought forward. Tests override the balance and month for
// other cases.
GMQ31010Context context(DataSourcePtr lines, qint64 broughtForward = 500000, int month = 3)
{
    GMQ31010Context c;
    c.siteCode = QStringLiteral("S0001");
    c.siteName = QStringLiteral("서울 본관 신축공사");
    c.year = 2024;
    c.month = month;
    c.broughtForward = Decimal(broughtForward);
    c.lines = std::move(lines);
    return c;
}

// The print date "20240402" comes out as "2024.04.02" in qlblDate2. The title must match the month
// the context is built for.
ReportHeaderInfo header(int month = 3)
{
    return ReportHeaderInfo{
        TfrmGMQ31010::title(2024, month),
        {QStringLiteral("담당"), QStringLiteral("과장"), QStringLiteral("현장소장")},
        {QStringLiteral("팀장"), QStringLiteral("본부장")},
        QStringLiteral("20240402")};
}

// Collects in page order across every page, and only Text items, so other kinds with the same name
// are left out. Counts such as sixty balances therefore span all pages.
QStringList textsNamed(const PageModel &model, const QString &name)
{
    QStringList out;
    for (const Page &page : model.pages) {
        for (const PageItem *item : page.findAll(name)) {
            if (item->kind == PageItem::Kind::Text)
                out << item->text();
        }
    }
    return out;
}

QString outputDir()
{
    // Written PDFs go to the directory in QX_TEST_OUTPUT when it is set, otherwise to the system
    // temp directory.
    const QString dir = qEnvironmentVariable("QX_TEST_OUTPUT");
    return dir.isEmpty() ? QDir::tempPath() : dir;
}

} // namespace

class TestGMQ31010 : public QObject
{
    Q_OBJECT

private slots:
    // Registration must run before registeredByCode looks the report up by its code.
    void initTestCase() { registerReportLayouts(); }
    void registeredByCode();
    void monthOnOnePage();
    void runningBalancePerLine_data();
    void runningBalancePerLine();
    void periodEndsOnTheMonthsLastDay_data();
    void periodEndsOnTheMonthsLastDay();
    void sixtyLinesToPdf();
    void longTextsWrapAndAmountsStayWhole();
};

void TestGMQ31010::registeredByCode()
{
    ReportRegistry &registry = ReportRegistry::instance();
    QVERIFY(registry.contains(QStringLiteral("GMQ31010")));
    QCOMPARE(registry.className(QStringLiteral("GMQ31010")), QStringLiteral("TfrmGMQ31010"));
    const ReportLayout L =
        registry.create(QStringLiteral("GMQ31010"), context(cashBook(march)).arguments());
    QCOMPARE(L.componentName, QStringLiteral("qrGMQ31010"));
    // The paper size is 210 by 297, the A4 size in millimetres. The right-edge check later
    // subtracts the right margin from 210.
    QCOMPARE(L.page.paperSize(), QSizeF(210, 297));
    QVERIFY(L.band(QStringLiteral("qrbHeader")));
    // An unknown report code makes create throw std::runtime_error rather than return an empty
    // layout.
    QVERIFY_THROWS_EXCEPTION(std::runtime_error,
                             registry.create(QStringLiteral("GMQ99999"), ReportArguments()));
}

void TestGMQ31010::monthOnOnePage()
{
    const ReportLayout L = TfrmGMQ31010::create(context(cashBook(march)).arguments());
    const PageModel model = layoutReport(L, header());
    QCOMPARE(model.pageCount(), 1);
    const Page &page = model.pages.first();

    // One column header, one brought-forward group, five detail rows for the five lines and one
    // summary, all on a single page.
    QCOMPARE(page.bandNames(), QStringList({"qrbHeader", "ColumnHeaderBand1", "QRGroup1",
                                            "DetailBand1", "DetailBand1", "DetailBand1",
                                            "DetailBand1", "DetailBand1", "SummaryBand1"}));
    QCOMPARE(page.find(QStringLiteral("qlblTitle"))->text(),
             QStringLiteral("2024년 03월 전도금 출납관리"));
    // Only labels containing a colon are kept, and of those the first two are the site and page
    // captions.
    QCOMPARE(page.textsOf(QStringLiteral("qrbHeader")).filter(QStringLiteral(":")).mid(0, 2),
             QStringList({"현 장:", "페 이 지 : "}));
    QCOMPARE(page.find(QStringLiteral("qrlSite"))->text(),
             QStringLiteral("[S0001] 서울 본관 신축공사"));
    QCOMPARE(page.find(QStringLiteral("qrlPeriod"))->text(),
             QStringLiteral("2024.03.01 ~ 2024.03.31"));
    QCOMPARE(page.find(QStringLiteral("qlblDate2"))->text(), QStringLiteral("2024.04.02"));
    QCOMPARE(page.find(pageNumberLabelName)->text(), QStringLiteral("1 / 1"));
    // The site and period rows line up with the page number and print date rows.
    QCOMPARE(page.find(QStringLiteral("qrlSite"))->rect.top(),
             page.find(QStringLiteral("qlblPageNo"))->rect.top());
    QCOMPARE(page.find(QStringLiteral("qrlPeriod"))->rect.top(),
             page.find(QStringLiteral("qlblDate"))->rect.top());

    QCOMPARE(page.textsOf(QStringLiteral("ColumnHeaderBand1")),
             QStringList({"날짜", "항목", "사용내역", "입금", "출금", "잔액", "비고"}));
    QCOMPARE(page.textsOf(QStringLiteral("QRGroup1")),
             QStringList({"이월금액", "", "", "500,000", ""}));

    QCOMPARE(textsNamed(model, QStringLiteral("DKDATE")),
             QStringList({"2024/03/01", "2024/03/05", "2024/03/10", "2024/03/12", "2024/03/20"}));
    QCOMPARE(textsNamed(model, QStringLiteral("IANAME")).first(), QStringLiteral("전도금"));
    // The corporate-card payment of 03/10 is a receipt as well: on paper 이월 + 입금 - 출금 is
    // the last balance (500,000 + 1,350,000 - 600,500 = 1,249,500).
    QCOMPARE(textsNamed(model, QStringLiteral("dkinput")),
             QStringList({"1,000,000", "0", "50,000", "300,000", "0"}));
    QCOMPARE(textsNamed(model, QStringLiteral("DKOUTPT")),
             QStringList({"0", "120,000", "50,000", "0", "430,500"}));
    QCOMPARE(textsNamed(model, QStringLiteral("DKREM")).at(2), QStringLiteral("법인카드"));
    QCOMPARE(page.textsOf(QStringLiteral("SummaryBand1")),
             QStringList({"합   계", "1,350,000", "600,500", "", ""}));
    QCOMPARE(textsNamed(model, QStringLiteral("qrlBalance")).last(), QStringLiteral("1,249,500"));

    // Columns left to right in the order of the header, spanning the printable width.
    qreal x = L.page.left;
    const QStringList captions{"날짜", "항목", "사용내역", "입금", "출금", "잔액", "비고"};
    for (const QString &caption : captions) {
        const PageItem *cell = nullptr;
        for (const PageItem *t : page.texts(QStringLiteral("ColumnHeaderBand1")))
            cell = t->text() == caption ? t : cell;
        QVERIFY(cell);
        QCOMPARE(cell->rect.left(), x);
        x = cell->rect.right();
    }
    // The last column's right edge must reach the page width minus the right margin, within 0.01.
    QVERIFY(qAbs(x - (210 - L.page.right)) < 0.01);
    // Amounts right-aligned, dates centred.
    QCOMPARE(page.find(QStringLiteral("dkinput"))->alignment & Qt::AlignHorizontal_Mask,
             Qt::AlignRight);
    QCOMPARE(page.find(QStringLiteral("qrlBalance"))->alignment & Qt::AlignHorizontal_Mask,
             Qt::AlignRight);
    QCOMPARE(page.find(QStringLiteral("DKDATE"))->alignment & Qt::AlignHorizontal_Mask,
             Qt::AlignHCenter);
}

void TestGMQ31010::runningBalancePerLine_data()
{
    QTest::addColumn<bool>("withCardField");
    QTest::addColumn<qint64>("broughtForward");
    QTest::addColumn<QStringList>("balances");
    // Receipts of later lines count too; the corporate-card payment leaves the balance as it was.
    QTest::addRow("window's record set")
        << true << qint64(500000)
        << QStringList{"1,500,000", "1,380,000", "1,380,000", "1,680,000", "1,249,500"};
    // Without dkinput2 the report must still treat the kind "2" line as a receipt. The balances
    // are therefore the same as with the field.
    QTest::addRow("payment kind without dkinput2")
        << false << qint64(500000)
        << QStringList{"1,500,000", "1,380,000", "1,380,000", "1,680,000", "1,249,500"};
    // A negative brought-forward shifts every balance by the same amount. The minus sign and
    // grouping are kept: -2,000,000 + 1,000,000 = -1,000,000.
    QTest::addRow("overdrawn brought forward")
        << true << qint64(-2000000)
        << QStringList{"-1,000,000", "-1,120,000", "-1,120,000", "-820,000", "-1,250,500"};
}

void TestGMQ31010::runningBalancePerLine()
{
    QFETCH(bool, withCardField);
    QFETCH(qint64, broughtForward);
    QFETCH(QStringList, balances);
    const ReportLayout L =
        TfrmGMQ31010::create(context(cashBook(march, withCardField), broughtForward).arguments());
    const PageModel model = layoutReport(L, header());
    // The brought-forward amount prints once, in the same maskAmount form as the balances.
    QCOMPARE(textsNamed(model, QStringLiteral("qrlPreKumk")),
             QStringList{formatNumberPattern(Decimal(broughtForward), maskAmount)});
    QCOMPARE(textsNamed(model, QStringLiteral("qrlBalance")), balances);
}

void TestGMQ31010::periodEndsOnTheMonthsLastDay_data()
{
    QTest::addColumn<int>("month");
    QTest::addColumn<QString>("period");
    QTest::addRow("leap February") << 2 << "2024.02.01 ~ 2024.02.29";
    QTest::addRow("April") << 4 << "2024.04.01 ~ 2024.04.30";
    QTest::addRow("December") << 12 << "2024.12.01 ~ 2024.12.31";
}

void TestGMQ31010::periodEndsOnTheMonthsLastDay()
{
    QFETCH(int, month);
    QFETCH(QString, period);
    // A zero balance and the March lines are used whatever the month, since only the period and
    // title depend on it.
    const ReportLayout L = TfrmGMQ31010::create(context(cashBook(march), 0, month).arguments());
    const PageModel model = layoutReport(L, header(month));
    QCOMPARE(textsNamed(model, QStringLiteral("qrlPeriod")), QStringList{period});
    // The month in the title is zero-padded to two digits, so month 2 prints as "02".
    QCOMPARE(TfrmGMQ31010::title(2024, month),
             QStringLiteral("2024년 %1월 전도금 출납관리").arg(month, 2, 10, QChar(u'0')));
}

void TestGMQ31010::sixtyLinesToPdf()
{
    QList<Line> lines;
    qint64 balance = 350000;
    qint64 totalIn = 0;
    qint64 totalOut = 0;
    for (int i = 0; i < 60; ++i) {
        Line l;
        l.date = QStringLiteral("202405%1").arg(i / 2 + 1, 2, 10, QChar(u'0'));
        if (i % 10 == 0) {
            l.account = QStringLiteral("전도금");
            l.description = QStringLiteral("전도금 입금");
            l.in = 2000000;
        } else {
            l.account = i % 3 ? QStringLiteral("식대") : QStringLiteral("소모품비");
            l.description = QStringLiteral("현장 경비 지출 %1건").arg(i);
            l.out = 10000 * (i % 7 + 1) + 500;
            l.kind = i % 4 == 0 ? QStringLiteral("2") : QStringLiteral("0");
        }
        totalIn += l.in + (l.kind == u"2" ? l.out : 0); // a card payment is a receipt too
        totalOut += l.out;
        // The expected balance follows the report's rule: a card payment leaves the balance
        // unchanged.
        balance += l.in - l.out + (l.kind == u"2" ? l.out : 0);
        lines << l;
    }
    const ReportLayout L = TfrmGMQ31010::create(context(cashBook(lines), 350000, 5).arguments());
    const PageModel model = layoutReport(L, header(5));
    // Sixty lines must spill onto at least a second page.
    QVERIFY(model.pageCount() >= 2);

    QCOMPARE(textsNamed(model, QStringLiteral("qrlBalance")).size(), 60);
    QCOMPARE(textsNamed(model, QStringLiteral("qrlBalance")).last(),
             formatNumberPattern(Decimal(balance), maskAmount));
    // The summary totals use maskAmountShort, not the maskAmount used by the per-line balances.
    QCOMPARE(textsNamed(model, QStringLiteral("qrsInput")),
             QStringList{formatNumberPattern(Decimal(totalIn), maskAmountShort)});
    QCOMPARE(textsNamed(model, QStringLiteral("qrsOutput")),
             QStringList{formatNumberPattern(Decimal(totalOut), maskAmountShort)});
    for (const Page &page : model.pages) {
        QCOMPARE(page.bandNames().count(QStringLiteral("ColumnHeaderBand1")), 1);
        // Each page repeats the column header. The brought-forward group prints only on page 1,
        // and every page shows "n / total".
        QCOMPARE(page.bandNames().count(QStringLiteral("QRGroup1")), page.number == 1 ? 1 : 0);
        QCOMPARE(page.find(pageNumberLabelName)->text(),
                 QStringLiteral("%1 / %2").arg(page.number).arg(model.pageCount()));
    }

    const QString path = QDir(outputDir()).filePath(QStringLiteral("GMQ31010.pdf"));
    // Deleting any older file first means the checks below read what this run wrote.
    QFile::remove(path);
    QString error;
    QVERIFY2(ReportPainter::writePdf(model, path, &error), qPrintable(error));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray pdf = file.readAll();
    QVERIFY(pdf.startsWith("%PDF-"));
    // Counting "/Type /Page" with one of these four following characters leaves out the "/Type
    // /Pages" node. The count must equal the model's page count.
    const int pages = int(pdf.count("/Type /Page\n") + pdf.count("/Type /Page ") +
                          pdf.count("/Type /Page/") + pdf.count("/Type /Page>"));
    QCOMPARE(pages, model.pageCount());
}

void TestGMQ31010::longTextsWrapAndAmountsStayWhole()
{
    const QString longText =
        QStringLiteral("본관 지하 2층 기계실 배관 보온 공사 자재 운반비 및 "
                       "인력 장비 임차료 (지게차 2대, 크레인 1대) 선지급분 정산");
    QList<Line> lines = march;
    lines[1].description = longText;
    lines[1].account = QStringLiteral("장비임차료및운반비");
    lines[3].in = 98765432100; // a sum of hundreds of billions still prints whole
    lines[4].remark = QStringLiteral("세금계산서 수취 예정, 본사 경리팀 확인 후 처리");
    const ReportLayout L = TfrmGMQ31010::create(context(cashBook(lines)).arguments());
    const PageModel model = layoutReport(L, header());
    const Page &page = model.pages.first();

    const QList<const PageItem *> descriptions = page.findAll(QStringLiteral("DKJUKYO"));
    const PageItem *wrapped = descriptions.at(1);
    QVERIFY(wrapped->lines.size() >= 2);
    // Spaces are removed before comparing, because wrapping may drop or split at them. Every other
    // character must survive in order.
    QCOMPARE(wrapped->lines.join(QString()).remove(u' '), QString(longText).remove(u' '));
    TextMeasurer &m = TextMeasurer::instance();
    for (const QString &line : wrapped->lines)
        QVERIFY(m.width(wrapped->font, line) <=
                wrapped->rect.width() - 2 * wrapped->padding + 0.01);
    // An account name is kept whole while the description can wrap between words.
    QCOMPARE(page.findAll(QStringLiteral("IANAME")).at(1)->lines,
             QStringList{QStringLiteral("장비임차료및운반비")});
    // The row grows as a whole; the other rows keep one line.
    QVERIFY(wrapped->rect.height() > descriptions.at(0)->rect.height());
    // The balance cell on the wrapped row takes the same grown height as the description.
    QCOMPARE(page.findAll(QStringLiteral("qrlBalance")).at(1)->rect.height(),
             wrapped->rect.height());

    // Large amounts in these columns must fit their cells on one line without clipping.
    for (const QString &name :
         {QStringLiteral("dkinput"), QStringLiteral("qrlBalance"), QStringLiteral("qrsInput")}) {
        for (const PageItem *item : page.findAll(name)) {
            QVERIFY2(m.width(item->font, item->text()) <=
                         item->rect.width() - 2 * item->padding + 0.01,
                     qPrintable(item->text()));
            QVERIFY(!item->clip);
        }
    }
    // The 98,765,432,100 receipt keeps all its digits. The summary then adds 1,000,000 and the
    // 50,000 card payment, making 98,766,482,100.
    QCOMPARE(page.findAll(QStringLiteral("dkinput")).at(3)->text(),
             QStringLiteral("98,765,432,100"));
    // With the corporate-card payment of 50,000 among the receipts.
    QCOMPARE(page.find(QStringLiteral("qrsInput"))->text(), QStringLiteral("98,766,482,100"));

    const QString path = QDir(outputDir()).filePath(QStringLiteral("GMQ31010-long.pdf"));
    // The long-text PDF is written only to check that writePdf succeeds; its contents are not read
    // back.
    QVERIFY(ReportPainter::writePdf(model, path));
}

QTEST_MAIN(TestGMQ31010)
#include "tst_reports_gmq31010.moc"
