// The advance fund's statements (전도금 을지, 전도금 갑지) and its execution breakdown (전도금
// 실행내역) driven offscreen against a real tenant server over a copy of the demo member: the
// statement rows and their three levels of totals, the summary against the budget, both agreeing
// with the cash book of the same site and month, their print and spreadsheet, and the budget's
// rows and its sending from the overall execution as one request.
#include "AdvanceWindows.h"
#include "CommonProcs.h"
#include "ExcelExport.h"
#include "ModuleShell.h"
#include "PageModel.h"
#include "PeriodSelector.h"
#include "PromptScript.h"
#include "RecordSet.h"
#include "RecordSetGrid.h"
#include "ReportEngine.h"
#include "SiteSelector.h"
#include "TfrmGmJunExe.h"
#include "TfrmGmJunInOut.h"
#include "TfrmGmJunInOutVw.h"
#include "TfrmGmJunSum.h"
#include "WindowRegistry.h"
#include "XlsxSheet.h"

#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

#include <memory>

using namespace qx;
using qx::modules::TfrmGmJunExe;
using qx::modules::TfrmGmJunInOut;
using qx::modules::TfrmGmJunInOutVw;
using qx::modules::TfrmGmJunSum;
using qx::test::ModuleShell;

namespace {

// A site of the demo whose lines and budget the fixtures may replace.
const QString kSite = QStringLiteral("S25095");
// The same site as kSite, already quoted, for concatenating into the SQL the fixtures run; the two
// must name the same code.
const std::string kSiteSql = "'S25095'";

// Formats as the windows do, so a raw amount can be compared with their text: in the expected rows
// below, 30000 gives "30,000" and 0 gives "0".
QString amount(qint64 value)
{
    return FormatMask(static_cast<long long>(value), u"###,###,###,##0");
}

// One cash-book line that replaceLines inserts for kSite; the fields feed dkdate, dkiacode,
// dkjukyo, dkuser, dkinput, dkoutpt and dkgubun in that order.
struct Line
{
    // Text in yyyymmdd form, put into dkdate as written, so the month a line falls in is decided
    // by this string.
    const char *date;
    const char *account;
    const char *text;
    const char *payer;
    qint64 in;
    qint64 out;
    // Kept as text because it is inserted quoted; the fixtures use "0", "1" and "2", and their
    // comments mark "2" as a corporate-card line.
    const char *kind; // dkgubun
};

} // namespace

// Each slot opens a window through the menu of a logged-in shell, seeds or reads the tenant
// database through the same shell, and compares grids, total fields, reports and stored rows.
class TestGmJunStatements : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void detailedStatementRowsAndTotals();
    void summaryAgainstTheBudget();
    void statementsAgreeWithTheCashBook_data();
    void statementsAgreeWithTheCashBook();
    void printsAndSpreadsheets();
    void budgetRowsFollowTheClassifications();
    void sendingTheExecution();
    void sendingIsOneRequest();
    void nothingToSend();
    void viewOnlyUserSendsNothing();

private:
    // Logs in again only when there is no main window yet or another user is asked for; otherwise
    // later windows of the same test share the session. Because cleanup clears m_user, every test
    // starts with a fresh login.
    template <class W>
    W *open(const QString &windowClass, const QString &user = QStringLiteral("PARKJS"))
    {
        if (!m_shell->main || m_user != user) {
            m_shell->login(user);
            m_user = user;
        }
        // The cast yields null when the menu opens something other than W, which each caller
        // catches with QVERIFY(w).
        return qobject_cast<W *>(m_shell->openFromMenu(windowClass));
    }
    // Site and period are set before the click so that the search runs with both. A window whose
    // site is fixed keeps its own site; otherwise the site's name is read from the site table so
    // the selector shows the same pair the menu would.
    template <class W> void search(W *w, const QString &site, int year, int month)
    {
        if (!w->site->isFixed())
            w->site->setSite(
                site, QString::fromStdString(scalar("select sname from site where scode = '" +
                                                    site.toStdString() + "'")));
        w->period->setPeriod(year, month);
        w->btnExe->click();
    }
    void replaceLines(const QList<Line> &lines);
    std::string scalar(const std::string &sql) { return m_shell->scalar(sql); }
    // std::stoll throws on an empty or non-numeric result, so only queries that return one number
    // belong here.
    qint64 number(const std::string &sql) { return std::stoll(scalar(sql)); }

    std::unique_ptr<ModuleShell> m_shell;
    // The user open last logged in, compared so that a different user forces a new login.
    QString m_user;
};

void TestGmJunStatements::initTestCase()
{
    // One shell serves all the tests; registering the advance windows lets openFromMenu build them
    // by class name.
    m_shell = std::make_unique<ModuleShell>("gmjunstatements");
    modules::registerAdvanceWindows(qx::WindowRegistry::instance());
}

// Runs after every test, whether it passed or failed, so what one test leaves behind cannot affect
// the next.
void TestGmJunStatements::cleanup()
{
    m_shell->logout();
    m_user.clear();
    // Removes the trigger that sendingIsOneRequest creates, which would otherwise refuse later
    // updates of classification '04'.
    m_shell->exec("drop trigger if exists refuse_one on gmdkumkexe");
    // Removes the view-only right that viewOnlyUserSendsNothing grants, so CHOIMJ gets its usual
    // rights back.
    m_shell->exec("delete from menulimit where puser_puid = 'CHOIMJ' and mncode = 'GmJunExe'");
}

// Empties the site's cash book, photos first and then lines, and inserts the given lines in order.
// The values are put into the SQL unescaped, so the fixture texts must contain no quote marks.
void TestGmJunStatements::replaceLines(const QList<Line> &lines)
{
    m_shell->exec("delete from gmdkumkphoto where dkpscode = " + kSiteSql);
    m_shell->exec("delete from gmdkumk where dkscode = " + kSiteSql);
    // Restarts at zero on each call, so the lines get dkseq 1, 2, 3 and so on in list order.
    int seq = 0;
    for (const Line &l : lines)
        m_shell->exec(
            QStringLiteral("insert into gmdkumk (dkmid, dkscode, dksucode, dkdate, dkseq, "
                           "dkiacode, dkjukyo, dkuser, dkinput, dkoutpt, dkgubun) values "
                           "('QVDEMO', '%1', '##########', '%2', %3, '%4', '%5', '%6', %7, "
                           "%8, '%9')")
                .arg(kSite, QLatin1String(l.date))
                .arg(++seq)
                .arg(QLatin1String(l.account), QString::fromUtf8(l.text),
                     QString::fromUtf8(l.payer))
                .arg(l.in)
                .arg(l.out)
                .arg(QLatin1String(l.kind))
                .toStdString());
}

// ---- 을지 ---------------------------------------------------------------------------------

void TestGmJunStatements::detailedStatementRowsAndTotals()
{
    // Only February 2028 is searched, so the January line must not appear. The two 201 lines
    // differ only in kind and still make a single row of 20,000.
    replaceLines({
        {"20280210", "101", "출장", "kim", 0, 30000, "0"},    // 01 현장 일반경비 (실행)
        {"20280205", "201", "간식", "lee", 0, 10000, "0"},    // 02 복리후생비 (실행), twice:
        {"20280205", "201", "간식", "lee", 0, 10000, "1"},    // one row of 20,000
        {"20280207", "602", "지원", "park", 0, 50000, "2"},   // 06 본사 경비, corporate card
        {"20280201", "999", "미분류", "choi", 70000, 0, "0"}, // an account nobody knows
        {"20280115", "101", "지난달", "kim", 0, 99000, "0"},  // another month
    });
    // Opens the window as PARKJS, the default user of open.
    auto *w = open<TfrmGmJunInOutVw>(QStringLiteral("TfrmGmJunInOutVw"));
    QVERIFY(w);
    search(w, kSite, 2028, 2);
    // After the search, the grid's record set holds the statement, total rows included.
    data::RecordSet *rs = w->cdstGmJunInOutVw;
    QVERIFY(rs->isActive());

    // Each record is flattened into one pipe-joined string of group, classification, code, day,
    // text, receipts and payments, so the whole statement can be compared in one step.
    QStringList rows;
    for (int i = 0; i < rs->recordCount(); ++i) {
        const data::Record r = rs->record(i);
        rows << QStringList{r.value("ippname").toString(),
                            r.value("ipname").toString(),
                            r.value("iacode").toString(),
                            r.value("dkday").toString(),
                            r.value("dkjukyo").toString(),
                            amount(r.fieldByName("dkinputt").asInteger()),
                            amount(r.fieldByName("dkoutptt").asInteger())}
                    .join(u'|');
    }
    // Total rows carry ZZ for a subtotal, YY for a group total and TT for the grand total. The
    // grand total includes the unclassified line although it comes before it: receipts 50,000 +
    // 70,000 = 120,000, payments 30,000 + 20,000 + 50,000 = 100,000. The corporate-card line
    // counts as both a receipt and a payment of 50,000.
    const QStringList expected{
        "실행|현장 일반경비|10|10|출장|0|30,000",
        "실행||ZZ||소계|0|30,000",
        "실행|복리후생비|20|05|간식|0|20,000",
        "실행||ZZ||소계|0|20,000",
        "실행|합계|YY|||0|50,000",
        "본사|본사 경비|60|07|지원|50,000|50,000",
        "본사||ZZ||소계|50,000|50,000",
        "본사|합계|YY|||50,000|50,000",
        "총계||TT|||120,000|100,000",
        // without classification: after the grand total, with its own subtotal and total
        "본사||99|01|미분류|70,000|0",
        "본사||ZZ||소계|70,000|0",
        "본사|합계|YY|||70,000|0",
    };
    QCOMPARE(rows, expected);
    // The kinds count their classifications only; the month's total counts every line.
    QCOMPARE(w->kumkh11->text(), QStringLiteral("0"));
    QCOMPARE(w->kumkh12->text(), QStringLiteral("50,000"));
    QCOMPARE(w->kumkh13->text(), QStringLiteral("-50,000"));
    // The 본사 group has 50,000 in and 50,000 out from the card line alone, so its balance is 0; the
    // unclassified 70,000 shows up only in the month's totals below.
    QCOMPARE(w->kumkb21->text(), QStringLiteral("50,000"));
    QCOMPARE(w->kumkb22->text(), QStringLiteral("50,000"));
    QCOMPARE(w->kumkb23->text(), QStringLiteral("0"));
    QCOMPARE(w->dkinputT->text(), QStringLiteral("120,000"));
    QCOMPARE(w->dkOutputT->text(), QStringLiteral("100,000"));
    // 120,000 − 100,000 = 20,000.
    QCOMPARE(w->dkInOutT->text(), QStringLiteral("20,000"));

    // 소계 on the button face, 합계 and 총계 on their own colours, lines plain.
    const int col = w->dgrdList->modelColumnOf(QStringLiteral("dkjukyo"));
    // Row indexes follow the expected list: row 0 is a plain line, 1 a subtotal, 4 the 실행 total
    // and 8 the grand total.
    QVERIFY(!w->dgrdList->cellStyle(0, col).background.isValid());
    const QColor sub = w->dgrdList->cellStyle(1, col).background;
    const QColor kind = w->dgrdList->cellStyle(4, col).background;
    const QColor all = w->dgrdList->cellStyle(8, col).background;
    QVERIFY(sub.isValid() && kind.isValid() && all.isValid());
    QVERIFY(sub != kind && kind != all && sub != all);
    // Nothing on this statement can be typed.
    QVERIFY(w->dgrdList->isReadOnly());
}

// ---- 갑지 ---------------------------------------------------------------------------------

void TestGmJunStatements::summaryAgainstTheBudget()
{
    // Accounts 301 and 302 fall under classification 03, whose budget is 10,000. The January line
    // counts as a previous payment and the February one as this month's, so together they exceed
    // the budget.
    replaceLines({
        {"20280110", "301", "사무용품", "kim", 0, 8000, "0"},   // 03, a month before
        {"20280210", "302", "안전용품", "kim", 0, 5000, "0"},   // 03, over its 10,000
        {"20280211", "601", "부가세", "lee", 0, 40000, "2"},    // 06 본사, corporate card
        {"20280201", "100", "전도금 입금", "", 500000, 0, "0"}, // 09, receipt
    });
    // Replaces the site's budget with 01 at 100,000 and 03 at 10,000; 01 has no line this month
    // but must still get a row.
    m_shell->exec("delete from gmdkumkexe where dkescode = " + kSiteSql);
    m_shell->exec("insert into gmdkumkexe (member_mid, dkescode, dkesucode, dkepcode, dkekumk) "
                  "values ('QVDEMO', " +
                  kSiteSql +
                  ", '##########', '01', 100000), "
                  "('QVDEMO', " +
                  kSiteSql + ", '##########', '03', 10000)");
    auto *w = open<TfrmGmJunSum>(QStringLiteral("TfrmGmJunSum"));
    QVERIFY(w);
    search(w, kSite, 2028, 2);
    data::RecordSet *rs = w->cdstGmJunSum;
    QVERIFY(rs->isActive());
    // Each row is made of group, code and five amounts: budget, earlier payments, this month's
    // receipts, this month's payments, and total payments.
    QStringList rows;
    for (int i = 0; i < rs->recordCount(); ++i) {
        const data::Record r = rs->record(i);
        QStringList row{r.value("ippname").toString(), r.value("ipcode").toString()};
        for (const char *f : {"kumkexe", "pkumkout", "mkumkin", "mkumkout", "mkumkinout"})
            row << QString::number(r.fieldByName(f).asInteger());
        rows << row.join(u'|');
    }
    // ipccode "" of 09 sorts first; a classification with a budget and no line has its row.
    QCOMPARE(rows,
             QStringList({"본사|09|0|0|500000|0|0", "실행|01|100000|0|0|0|0",
                          "실행|03|10000|8000|0|5000|13000", "본사|06|0|0|40000|40000|40000"}));

    // 실행 rows light yellow, the one over its budget red; 본사 rows plain.
    const int col = w->dgrdList->modelColumnOf(QStringLiteral("mkumkinout"));
    // Row 0 is the 09 receipt row, row 1 the 01 row within budget, and row 2 the 03 row that is
    // over budget.
    QVERIFY(!w->dgrdList->cellStyle(0, col).background.isValid());
    QVERIFY(w->dgrdList->cellStyle(1, col).background.isValid());
    QVERIFY(w->dgrdList->cellStyle(1, col).text != QColor(Qt::red));
    QCOMPARE(w->dgrdList->cellStyle(2, col).text, QColor(Qt::red));

    // For the 실행 group, the budget is 100,000 + 10,000 = 110,000.
    const QStringList h{"110,000", "8,000", "0", "5,000", "13,000"};
    const QStringList b{"0", "0", "40,000", "40,000", "40,000"};
    // The grand totals add in the 09 row, so receipts are 500,000 + 40,000 = 540,000 and total
    // payments are 13,000 + 40,000 = 53,000.
    const QStringList t{"110,000", "8,000", "540,000", "45,000", "53,000"};
    for (int i = 0; i < 5; ++i) {
        QCOMPARE(w->kumkh[i]->text(), h[i]);
        QCOMPARE(w->kumkb[i]->text(), b[i]);
        QCOMPARE(w->kumkt[i]->text(), t[i]);
    }
    // The corporate-card payment raises both the card and the payments, not the balance.
    QCOMPARE(w->edtMInkk->text(), QStringLiteral("500,000"));
    QCOMPARE(w->edtMInkk2->text(), QStringLiteral("40,000"));
    QCOMPARE(w->edtMoutkk->text(), QStringLiteral("45,000"));
    // The earlier balance is just the January payment, giving −8,000. The closing balance is
    // −8,000 + 500,000 + 40,000 − 45,000 = 487,000.
    QCOMPARE(w->cash().preKumk.toLongLong(), -8000);
    QCOMPARE(w->cash().jan.toLongLong(), -8000 + 500000 + 40000 - 45000);
}

// ---- agreement with the cash book ----------------------------------------------------------

void TestGmJunStatements::statementsAgreeWithTheCashBook_data()
{
    // The same agreement check runs as a site user and as a head-office user, each on a month of
    // its own.
    QTest::addColumn<QString>("user");
    QTest::addColumn<int>("month");
    // Months of the demo site S25101 with corporate-card lines, as its own user and head office.
    QTest::addRow("site user, October") << QStringLiteral("LEESH") << 10;
    QTest::addRow("head office, December") << QStringLiteral("PARKJS") << 12;
}

void TestGmJunStatements::statementsAgreeWithTheCashBook()
{
    QFETCH(QString, user);
    QFETCH(int, month);
    const QString site = QStringLiteral("S25101");
    // The month is zero-padded, so month 10 gives "202610" and a single-digit month would get a
    // leading zero.
    const std::string yyyymm =
        "2026" + QStringLiteral("%1").arg(month, 2, 10, QChar(u'0')).toStdString();
    // This needs at least one corporate-card line in the month, so that the card path is really
    // part of the comparison.
    QVERIFY(number("select count(*) from gmdkumk where dkscode = 'S25101' and dkgubun = '2' and "
                   "dkdate like '" +
                   yyyymm + "%'") > 0);

    // The cash book comes first; its earlier balance, receipts, payments and closing balance serve
    // as the reference for the other two windows.
    auto *book = open<TfrmGmJunInOut>(QStringLiteral("TfrmGmJunInOut"), user);
    QVERIFY(book);
    search(book, site, 2026, month);
    const qint64 pre = book->cdstGmdsum->fieldByName("prekumk").asInteger();
    const qint64 in = book->cdstGmdsum->fieldByName("minkk").asInteger();
    const qint64 out = book->cdstGmdsum->fieldByName("moutkk").asInteger();
    const qint64 end = book->cdstGmdsum->fieldByName("jkumk").asInteger();
    QVERIFY(in > 0 && out > 0);

    auto *detail = open<TfrmGmJunInOutVw>(QStringLiteral("TfrmGmJunInOutVw"), user);
    QVERIFY(detail);
    search(detail, site, 2026, month);
    // The detailed statement's month totals must equal the cash book's.
    QCOMPARE(detail->dkinputT->text(), amount(in));
    QCOMPARE(detail->dkOutputT->text(), amount(out));
    QCOMPARE(detail->dkInOutT->text(), amount(in - out));

    auto *summary = open<TfrmGmJunSum>(QStringLiteral("TfrmGmJunSum"), user);
    QVERIFY(summary);
    search(summary, site, 2026, month);
    const TfrmGmJunSum::Cash cash = summary->cash();
    QCOMPARE(cash.preKumk.toLongLong(), pre);
    // The summary splits the month's receipts into cash and card; only their sum matches the cash
    // book's receipts.
    QCOMPARE((cash.mInkk + cash.mInkk2).toLongLong(), in);
    QCOMPARE(cash.moutkk.toLongLong(), out);
    QCOMPARE(cash.jan.toLongLong(), end);
    QCOMPARE(summary->kumkt[2]->text(), amount(in));  // receipts of the month
    QCOMPARE(summary->kumkt[3]->text(), amount(out)); // payments of the month
}

// ---- print and spreadsheet ---------------------------------------------------------------

void TestGmJunStatements::printsAndSpreadsheets()
{
    const QString site = QStringLiteral("S25101");
    auto *detail =
        open<TfrmGmJunInOutVw>(QStringLiteral("TfrmGmJunInOutVw"), QStringLiteral("LEESH"));
    QVERIFY(detail);
    search(detail, site, 2026, 10);
    const reports::PageModel statement = reports::layoutReport(
        reports::TfrmGMQ31020::create(detail->reportContext().arguments()),
        {reports::TfrmGMQ31020::title(2026, 10), {}, {}, QStringLiteral("20261115")});
    QVERIFY(!statement.pages.isEmpty());
    // Keeps the texts of the last page that has a summary band, so a statement running over
    // several pages is still read at its end.
    QStringList sums;
    for (const reports::Page &page : statement.pages)
        if (!page.textsOf(QStringLiteral("SummaryBand1")).isEmpty())
            sums = page.textsOf(QStringLiteral("SummaryBand1"));
    // The total of the lines only, never the total rows among them.
    QVERIFY(sums.contains(detail->dkinputT->text()));
    QVERIFY(sums.contains(detail->dkOutputT->text()));
    // The site label is the site code in brackets, followed by the name the selector shows.
    QCOMPARE(statement.pages.first().find(QStringLiteral("qrlSite"))->text(),
             "[S25101] " + detail->site->siteName());
    QCOMPARE(detail->reportTitle(), QStringLiteral("2026년 10월 전도금 출금내역조회"));

    auto *summary = open<TfrmGmJunSum>(QStringLiteral("TfrmGmJunSum"), QStringLiteral("LEESH"));
    QVERIFY(summary);
    search(summary, site, 2026, 10);
    const reports::PageModel settlement = reports::layoutReport(
        reports::TfrmGMQ32010::create(summary->reportContext().arguments()),
        {reports::TfrmGMQ32010::title(2026, 10), {}, {}, QStringLiteral("20261115")});
    const TfrmGmJunSum::Cash cash = summary->cash();
    // A positive card amount must exist; otherwise the cash-out check below could not tell cash
    // payments from all payments.
    QVERIFY(cash.mInkk2.sign() > 0);
    const reports::PageItem *cashOut = nullptr;
    // Keeps the last page's cash-out label if more than one page carries it.
    for (const reports::Page &page : settlement.pages)
        if (const reports::PageItem *item = page.find(QStringLiteral("qrlCashOut")))
            cashOut = item;
    QVERIFY(cashOut);
    // The month's payments other than by the corporate card.
    QCOMPARE(cashOut->text(), amount((cash.moutkk - cash.mInkk2).toLongLong()));

    // The spreadsheets, after the stale-filter check of a changed month.
    struct Case
    {
        QWidget *window;
        QString base;
        QString firstTitle;
        std::function<void()> click;
        std::function<QString()> searched;
    };
    // The period moves to November without a search, so each export has to notice the stale
    // result, search again and only then save; that is why the first expected message announces
    // the search.
    detail->period->setPeriod(2026, 11);
    summary->period->setPeriod(2026, 11);
    const QList<Case> cases{
        {detail, detail->site->siteName() + QStringLiteral("_2026년 11월_전도금출금내역조회"),
         QStringLiteral("구분"), [detail] { detail->btnExcel->click(); },
         [detail] { return detail->searchedYyyymm(); }},
        {summary, summary->site->siteName() + QStringLiteral("_2026년 11월_전도금 정산집계표"),
         QStringLiteral("구분"), [summary] { summary->btnExcel->click(); },
         [summary] { return summary->searchedYyyymm(); }},
    };
    for (const Case &c : cases) {
        // The file is expected in the report folder, under the base name plus .xlsx.
        const QString file = ReportFolderPath() + u'/' + c.base + QStringLiteral(".xlsx");
        {
            // The script covers only the click. The save question is answered Yes, and its text,
            // with the \r\r breaks and native separators, must match the window's message exactly.
            PromptScript prompts;
            prompts.expectMessage(QStringLiteral(" 조회 작업 후 엑셀저장 합니다. "));
            prompts.expectMessage(c.base + QStringLiteral("를 EXCEL 로 저장하시겠습니까?\r\r") +
                                      QDir::toNativeSeparators(file) +
                                      QStringLiteral(" 로 저장됩니다."),
                                  Prompter::Yes);
            prompts.expectMessage(QStringLiteral(" 저장작업이 완료되었습니다. "));
            c.click();
        }
        // Shows that the export searched again with the new month before saving.
        QCOMPARE(c.searched(), QStringLiteral("202611"));
        const qx::test::Sheet sheet = qx::test::readXlsx(file);
        QCOMPARE(sheet.text("A1"), c.firstTitle);
        QVERIFY(sheet.cells.contains("A2"));
    }
}

// ---- 실행내역 ------------------------------------------------------------------------------

void TestGmJunStatements::budgetRowsFollowTheClassifications()
{
    // A row of a head-office classification and one of a classification that no longer
    // exists go; every classification of the site group gets its row, typed amounts kept.
    m_shell->exec("delete from gmdkumkexe where dkescode = " + kSiteSql);
    // Seeds three rows: 06, a head-office classification; 77, a code that no longer exists; and
    // 02, which carries the amount 7 and a remark that must both survive.
    m_shell->exec("insert into gmdkumkexe (member_mid, dkescode, dkesucode, dkepcode, dkekumk, "
                  "debigo1) values ('QVDEMO', " +
                  kSiteSql +
                  ", '##########', '06', 5, 'x'), "
                  "('QVDEMO', " +
                  kSiteSql +
                  ", '##########', '77', 6, 'y'), "
                  "('QVDEMO', " +
                  kSiteSql + ", '##########', '02', 7, '비고')");
    auto *w = open<TfrmGmJunExe>(QStringLiteral("TfrmGmJunExe"));
    QVERIFY(w);
    // Setting the site alone loads the grid and syncs the stored rows, with no search click.
    w->site->setSite(kSite, QStringLiteral("현장"));
    QVERIFY(w->cdstGmJunExe->isActive());
    // After the sync, the site's stored codes are exactly the classifications with ipccode '0', in
    // the same order.
    QCOMPARE(scalar("select string_agg(dkepcode, ',' order by dkepcode) from gmdkumkexe where "
                    "dkescode = " +
                    kSiteSql),
             scalar("select string_agg(ipcode, ',' order by ipcode) from gmitemp where "
                    "ipccode = '0'"));
    // Amount and remark are joined as text, so the kept 02 row reads "7비고".
    QCOMPARE(scalar("select dkekumk || debigo1 from gmdkumkexe where dkescode = " + kSiteSql +
                    " and dkepcode = '02'"),
             std::string("7비고"));
    QCOMPARE(w->cdstGmJunExe->recordCount(), 5);
    // Only 02 has an amount, so the total is 7.
    QCOMPARE(w->sumdkekumk->text(), QStringLiteral("7"));

    // An amount typed is sent at once; rows are neither added nor deleted by the user.
    QVERIFY(w->cdstGmJunExe->locate(QStringLiteral("dkepcode"), QStringLiteral("01")));
    // Editing and posting one field is enough: the next query already finds the new amount on the
    // server.
    w->cdstGmJunExe->edit();
    w->cdstGmJunExe->fieldByName("dkekumk").setAsString("250000");
    w->cdstGmJunExe->post();
    QCOMPARE(number("select dkekumk from gmdkumkexe where dkescode = " + kSiteSql +
                    " and dkepcode = '01'"),
             250000);
    // 250,000 + 7 = 250,007.
    QCOMPARE(w->sumdkekumk->text(), QStringLiteral("250,007"));
    const int rows = w->cdstGmJunExe->recordCount();
    // Insert must not add a row; the record count stays the same.
    QTest::keyClick(w->dgrdList, Qt::Key_Insert);
    QCOMPARE(w->cdstGmJunExe->recordCount(), rows);
}

void TestGmJunStatements::sendingTheExecution()
{
    const QString site = QStringLiteral("S25101");
    // Every amount is set to 1 and every remark to '메모', so a send has to overwrite the amounts
    // but leave the remarks.
    m_shell->exec("update gmdkumkexe set dkekumk = 1, debigo1 = '메모' where dkescode = 'S25101'");
    auto *w = open<TfrmGmJunExe>(QStringLiteral("TfrmGmJunExe"));
    QVERIFY(w);
    w->site->setSite(site, QStringLiteral("현장"));
    // Per classification, the sum of the site's gmdemexe amounts, reached through its work types
    // (gsugubn '1') to classifications with ipccode '0', with null amounts counted as 0.
    const std::string sums =
        "select string_agg(p || '=' || s, ',' order by p) from (select gmup.gsupcode p, "
        "sum(coalesce(dekumk, 0))::numeric(17, 0) s from gmdemexe g, gmsubconstup gmup, "
        "gmitemp gmp where g.member_mid = gmup.member_mid and g.descode = gmup.gsuscode and "
        "g.desucode1 = gmup.gsusucode and gmup.member_mid = gmp.ipmid and gmup.gsupcode = "
        "gmp.ipcode and g.descode = 'S25101' and gmup.gsugubn = '1' and gmp.ipccode = '0' "
        "group by gmup.gsupcode) x";
    // The stored amounts of the site rows whose codes are among those work types, in the same
    // form, so the two strings compare directly.
    const std::string stored =
        "select string_agg(dkepcode || '=' || dkekumk::numeric(17, 0), ',' order by dkepcode) "
        "from gmdkumkexe where dkescode = 'S25101' and dkepcode in (select gmup.gsupcode from "
        "gmsubconstup gmup where gmup.gsuscode = 'S25101' and gmup.gsugubn = '1')";
    // The expected sums must not be empty, or the comparison below would hold trivially.
    QVERIFY(!scalar(sums).empty());
    // Sending twice must give the same amounts; the remarks are checked once both rounds are done.
    for (int round = 0; round < 2; ++round) {
        PromptScript prompts;
        prompts.expectMessage(TfrmGmJunExe::kSendQuestion, Prompter::Yes);
        prompts.expectMessage(TfrmGmJunExe::kSent);
        QVERIFY(w->sendExecution());
        // Sending twice gives the same amounts; remarks stay.
        QCOMPARE(scalar(stored), scalar(sums));
    }
    QCOMPARE(
        scalar("select count(*) from gmdkumkexe where dkescode = 'S25101' and debigo1 <> '메모'"),
        std::string("0"));
    // The grid shows what was sent.
    QVERIFY(w->cdstGmJunExe->locate(QStringLiteral("dkepcode"), QStringLiteral("01")));
    // After a send, the grid is reloaded and shows the stored 01 amount.
    QCOMPARE(
        w->cdstGmJunExe->fieldByName("dkekumk").asInteger(),
        number("select dkekumk from gmdkumkexe where dkescode = 'S25101' and dkepcode = '01'"));

    // Declining the question sends nothing.
    m_shell->exec("update gmdkumkexe set dkekumk = 3 where dkescode = 'S25101'");
    PromptScript prompts;
    prompts.expectMessage(TfrmGmJunExe::kSendQuestion, Prompter::No);
    QVERIFY(!w->sendExecution());
    QCOMPARE(scalar("select count(*) from gmdkumkexe where dkescode = 'S25101' and dkekumk <> 3"),
             std::string("0"));
}

void TestGmJunStatements::sendingIsOneRequest()
{
    // The server refuses the update of one classification: none of the others changes.
    m_shell->exec("update gmdkumkexe set dkekumk = 2 where dkescode = 'S25101'");
    // The trigger refuses any update of classification '04' with a known message, so the window's
    // error text can be checked.
    m_shell->exec("create or replace function refuse_one() returns trigger language plpgsql as $$ "
                  "begin if new.dkepcode = '04' then raise exception '거부된 분류'; end if; "
                  "return new; end $$");
    m_shell->exec("create trigger refuse_one before update on gmdkumkexe for each row execute "
                  "function refuse_one()");
    auto *w = open<TfrmGmJunExe>(QStringLiteral("TfrmGmJunExe"));
    QVERIFY(w);
    w->site->setSite(QStringLiteral("S25101"), QStringLiteral("현장"));
    // 04 must be among the site's work types; otherwise the send would never touch the refused
    // row.
    QVERIFY(scalar("select count(*) from gmsubconstup where gsuscode = 'S25101' and gsugubn = '1' "
                   "and gsupcode = '04'") != "0");
    {
        PromptScript prompts;
        prompts.expectMessage(TfrmGmJunExe::kSendQuestion, Prompter::Yes);
        // A second message is expected after the Yes; its text is read afterwards rather than
        // matched here.
        prompts.expectMessage(QString());
        QVERIFY(!w->sendExecution());
        // The failure message must start with kSendFailed and carry the server's exception text.
        const QString said = prompts.messageTexts().value(1);
        QVERIFY2(said.startsWith(TfrmGmJunExe::kSendFailed) && said.contains(u"거부된 분류"),
                 qPrintable(said));
    }
    // No amount moved away from 2, so the rows updated before 04 were rolled back with it.
    QCOMPARE(scalar("select count(*) from gmdkumkexe where dkescode = 'S25101' and dkekumk <> 2"),
             std::string("0"));
}

void TestGmJunStatements::nothingToSend()
{
    // A site whose work types point to no classification.
    m_shell->exec("update gmsubconstup set gsupcode = null where gsuscode = " + kSiteSql);
    auto *w = open<TfrmGmJunExe>(QStringLiteral("TfrmGmJunExe"));
    QVERIFY(w);
    w->site->setSite(kSite, QStringLiteral("현장"));
    PromptScript prompts;
    // Only the nothing-to-send message is expected, with no question first, and the send reports
    // false.
    prompts.expectMessage(TfrmGmJunExe::kNothingToSend);
    QVERIFY(!w->sendExecution());
}

void TestGmJunStatements::viewOnlyUserSendsNothing()
{
    // A menu limit of '1' on GmJunExe for CHOIMJ is what the window must read as view-only.
    m_shell->exec("insert into menulimit (puser_member_mid, puser_program_prgcode, puser_puid, "
                  "mncode, mnlimit) values ('QVDEMO', '61', 'CHOIMJ', 'GmJunExe', '1')");
    auto *w = open<TfrmGmJunExe>(QStringLiteral("TfrmGmJunExe"), QStringLiteral("CHOIMJ"));
    QVERIFY(w);
    QVERIFY(w->hasReadOnlyRight());
    w->site->setSite(QStringLiteral("S25101"), QStringLiteral("현장"));
    // A view-only user still gets the grid loaded, but cannot type in it or press the send button.
    QVERIFY(w->cdstGmJunExe->isActive());
    QVERIFY(w->dgrdList->isReadOnly());
    QVERIFY(!w->btnSend->isEnabled());
    // Even a direct call, with no prompt script set, sends nothing and reports false.
    QVERIFY(!w->sendExecution());
}

// Builds the test's main function for this class, including the application object the windows
// need.
QTEST_MAIN(TestGmJunStatements)
#include "tst_gmjunstatements.moc"
