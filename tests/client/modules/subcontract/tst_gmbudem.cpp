// 부분책임공사 - 기성청구 driven offscreen against a real tenant server over a copy of the demo
// member: what the first selection of a month makes (billing lines, execution lines, the head
// carrying the previous month's person in charge); the cleanup of lines whose work type or class
// is gone, for the current month only and never of past months; the billed amount following the
// quantity at the contract price; the percentages; the warning colour past the contract; the
// month lock for site users only; the labour aggregation against the payroll; and the statement
// workbook read back cell by cell from its XML.
#include "AggregationPanel.h"
#include "BuDemStatement.h"
#include "ExcelExport.h"
#include "ModuleShell.h"
#include "PeriodSelector.h"
#include "PrintPanel.h"
#include "ShowReport.h"
#include "PromptScript.h"
#include "RecordSet.h"
#include "RecordSetGrid.h"
#include "SiteSelector.h"
#include "SubcontractWindows.h"
#include "TeamSelector.h"
#include "TfrmGmBuDem.h"
#include "WindowRegistry.h"

#include <QCheckBox>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QPushButton>
#include <QStandardPaths>
#include <QtTest>

#include <memory>

using namespace qx;
using qx::modules::AggregationPanel;
using qx::modules::BuDemStatement;
using qx::modules::TfrmGmBuDem;
using qx::test::ModuleShell;

namespace {

// The sheet's XML read back: every cell with its value, number format, font size, fill,
// borders and alignment, and the merged ranges.
const char *const kReadSheet = R"PY(
import sys, zipfile, json
import xml.etree.ElementTree as ET
M = '{http://schemas.openxmlformats.org/spreadsheetml/2006/main}'
z = zipfile.ZipFile(sys.argv[1])
shared = []
if 'xl/sharedStrings.xml' in z.namelist():
    for si in ET.fromstring(z.read('xl/sharedStrings.xml')).iter(M + 'si'):
        shared.append(''.join(t.text or '' for t in si.iter(M + 't')))
st = ET.fromstring(z.read('xl/styles.xml'))
fmts = {0: 'General', 3: '#,##0'}
for f in st.iter(M + 'numFmt'):
    fmts[int(f.get('numFmtId'))] = f.get('formatCode')
fonts = []
for f in st.find(M + 'fonts').findall(M + 'font'):
    sz = f.find(M + 'sz')
    fonts.append(float(sz.get('val')) if sz is not None else 0)
fills = []
for f in st.find(M + 'fills').findall(M + 'fill'):
    fg = f.find(M + 'patternFill/' + M + 'fgColor')
    fills.append(fg.get('rgb') if fg is not None else '')
borders = []
for b in st.find(M + 'borders').findall(M + 'border'):
    sides = [b.find(M + s) for s in ('left', 'right', 'top', 'bottom')]
    borders.append(all(s is not None and s.get('style') for s in sides))
xfs = []
for xf in st.find(M + 'cellXfs').findall(M + 'xf'):
    al = xf.find(M + 'alignment')
    xfs.append({'format': fmts.get(int(xf.get('numFmtId', 0)), '?'),
                'size': fonts[int(xf.get('fontId', 0))],
                'fill': fills[int(xf.get('fillId', 0))],
                'border': borders[int(xf.get('borderId', 0))],
                'align': al.get('horizontal', '') if al is not None else ''})
sheet = ET.fromstring(z.read('xl/worksheets/sheet1.xml'))
cells = {}
for c in sheet.iter(M + 'c'):
    t = c.get('t', 'n')
    v = c.find(M + 'v')
    if t == 's':
        kind, value = 'text', shared[int(v.text)]
    elif v is None:
        kind, value = 'blank', None
    else:
        kind, value = 'number', float(v.text)
    cells[c.get('r')] = dict(kind=kind, value=value, **xfs[int(c.get('s', 0))])
merges = [m.get('ref') for m in sheet.iter(M + 'mergeCell')]
cols = {}
for c in sheet.iter(M + 'col'):
    for i in range(int(c.get('min')), int(c.get('max')) + 1):
        cols[str(i)] = float(c.get('width'))
print(json.dumps({'cells': cells, 'merges': merges, 'cols': cols}))
)PY";

// Holds what kReadSheet prints. cells maps an A1 reference such as "F3" to an object with kind
// ("text", "number" or "blank"), value, format, size, fill, border and align. cols maps a 1-based
// column number, as a string, to its width. merges lists ranges such as "B2:C2".
struct Workbook
{
    QJsonObject cells, cols;
    QStringList merges;
    // A reference the sheet never wrote gives an empty object. So text returns an empty string and
    // number returns 0 for it, the same as for an empty cell.
    QJsonObject at(const QString &ref) const { return cells.value(ref).toObject(); }
    QString text(const QString &ref) const { return at(ref).value("value").toString(); }
    double number(const QString &ref) const { return at(ref).value("value").toDouble(); }
};

// Runs the Python reader with the workbook path as its argv[1] and parses the JSON it prints. If
// it takes longer than 60 seconds or exits non-zero, its stderr is logged and an empty Workbook
// comes back. Callers catch that with their cells.isEmpty() check.
Workbook readWorkbook(const QString &file)
{
    Workbook w;
    QProcess p;
    // findExecutable returns an empty string when python3 is not on PATH. The process then never
    // starts and waitForFinished returns false, which takes the same empty-workbook path.
    p.start(QStandardPaths::findExecutable(QStringLiteral("python3")),
            {QStringLiteral("-c"), QString::fromUtf8(kReadSheet), file});
    if (!p.waitForFinished(60000) || p.exitCode() != 0) {
        qWarning() << p.readAllStandardError();
        return w;
    }
    // Output that is not valid JSON parses to a null document whose object() is empty, so all
    // three members stay empty.
    const QJsonObject all = QJsonDocument::fromJson(p.readAllStandardOutput()).object();
    w.cells = all.value("cells").toObject();
    w.cols = all.value("cols").toObject();
    for (const QJsonValue &m : all.value("merges").toArray())
        w.merges << m.toString();
    return w;
}

// Turns a 0-based column and a 1-based row into an A1 reference: cell(0, 2) is "A2" and cell(15,
// 3) is "P3". It only produces one letter, which covers the sixteen columns A to P that the
// statement fills.
QString cell(int column, int row)
{
    return QChar(u'A' + column) + QString::number(row);
}

} // namespace

// QtTest runs the slots in the order they are declared, each after a fresh open. The ModuleShell
// is made once for the whole run. cleanup as shown only logs out; it does not revert rows written
// with exec.
class TestGmBuDem : public QObject
{
    Q_OBJECT

private slots:
    // The subcontract windows must be registered before any open, because openFromMenu looks the
    // window up by its class name.
    void initTestCase();
    void cleanup();

    // Supplies the rows for percentTexts, paired with it by name as QtTest requires.
    void percentTexts_data();
    void percentTexts();
    void firstSelectionMakesTheMonth();
    void cleanupTakesTheCurrentMonthOnly();
    void quantityAtTheContractPrice();
    void monthLockBindsSiteUsersOnly_data();
    void monthLockBindsSiteUsersOnly();
    void viewOnlyUserReadsWithoutMaking();
    void labourAggregationTakesThePayroll();
    void everyBoxAgreesWithItsLedger();
    void statementWorkbook();
    void statementRowsForThreeAndTwoLines();
    void printedStatementToPdf();
    void greyLinesOfAMovedWorkType();

private:
    // Logs in as the user and opens the window from the menu. It then sets the period, the site
    // (unless fixed) and the team, in that order. The team choice is what loads or makes the
    // month, as firstSelectionMakesTheMonth shows, so the month is already in place when that
    // happens.
    TfrmGmBuDem *open(const QString &user, const QString &site, const QString &team, int year,
                      int month);
    // The result is compared as text. The server's formatting therefore matters: a numeric
    // quantity reads as "0.000", not "0".
    std::string scalar(const std::string &sql) { return m_shell->scalar(sql); }

    std::unique_ptr<ModuleShell> m_shell;
};

void TestGmBuDem::initTestCase()
{
    m_shell = std::make_unique<ModuleShell>("gmbudem");
    modules::registerSubcontractWindows(qx::WindowRegistry::instance());
}

void TestGmBuDem::cleanup()
{
    m_shell->logout();
}

// Returns null when the menu does not yield a TfrmGmBuDem, and every caller QVERIFYs the result.
TfrmGmBuDem *TestGmBuDem::open(const QString &user, const QString &site, const QString &team,
                               int year, int month)
{
    m_shell->login(user);
    auto *w = qobject_cast<TfrmGmBuDem *>(m_shell->openFromMenu(QStringLiteral("TfrmGmBuDem")));
    if (!w)
        return nullptr;
    w->period->setPeriod(year, month);
    // A user whose site selector is fixed keeps that site. The site argument is then ignored,
    // which is how the site-user rows of the month-lock test open.
    if (!w->site->isFixed())
        w->site->setSite(site, QString::fromStdString(scalar(
                                   "select sname from site where scode = '" + site.toStdString() +
                                   "'")));
    w->team->setTeam(team, QString::fromStdString(scalar(
                               "select cname from customer where ccode = '" + team.toStdString() +
                               "'")));
    return w;
}

// BillPercentText keeps one decimal, cut and not rounded, and drops a trailing ".0". For example,
// 250000/1000000 gives "25%", and 2/3 = 66.66… gives "66.6%", not "66.7%". A zero part or a zero
// whole gives an empty string instead of "0%" or a division by zero.
void TestGmBuDem::percentTexts_data()
{
    QTest::addColumn<qlonglong>("part");
    QTest::addColumn<qlonglong>("whole");
    QTest::addColumn<QString>("text");
    QTest::newRow("earlier billing") << 250000LL << 1000000LL << QStringLiteral("25%");
    QTest::newRow("this month") << 125000LL << 1000000LL << QStringLiteral("12.5%");
    QTest::newRow("cumulative") << 375000LL << 1000000LL << QStringLiteral("37.5%");
    QTest::newRow("a third, cut") << 1LL << 3LL << QStringLiteral("33.3%");
    QTest::newRow("two thirds, cut not rounded") << 2LL << 3LL << QStringLiteral("66.6%");
    QTest::newRow("zero shows empty") << 0LL << 1000LL << QString();
    QTest::newRow("no contract") << 500LL << 0LL << QString();
}

void TestGmBuDem::percentTexts()
{
    QFETCH(qlonglong, part);
    QFETCH(qlonglong, whole);
    QFETCH(QString, text);
    // The rows are built as qlonglong and wrapped in Decimal, so the percentage is worked out on
    // exact amounts.
    QCOMPARE(modules::subcontract::BillPercentText(Decimal(part), Decimal(whole)), text);
}

void TestGmBuDem::firstSelectionMakesTheMonth()
{
    // The December 2026 head of T001 gets a known person in charge. The upsert lets a rerun
    // overwrite an earlier value instead of failing on the key.
    m_shell->exec("insert into gmbumast (member_mid, bmscode, bmdate, bmccode, bmmaster) values "
                  "('QVDEMO', 'S25101', '20261201', 'T001', '김책임') on conflict (member_mid, "
                  "bmscode, bmdate, bmccode) do update set bmmaster = '김책임'");
    // A shared tail of the queries that narrows gmbudem to S25101, T001 and January 2027.
    const std::string month = " from gmbudem where bdscode = 'S25101' and bdccode = 'T001' and "
                              "bddate = '20270101'";
    // Precondition: January 2027 has no billing lines before the window opens, so whatever is
    // counted afterwards was made by the first selection.
    QCOMPARE(scalar("select count(*)" + month), std::string("0"));
    TfrmGmBuDem *w = open(QStringLiteral("PARKJS"), QStringLiteral("S25101"),
                          QStringLiteral("T001"), 2027, 1);
    QVERIFY(w);
    // Four billing lines are made, all at zero. The concatenation reads "4:0.000,0": the count,
    // then the quantity sum with three decimals and the amount sum.
    QCOMPARE(scalar("select count(*) || ':' || sum(bdqty) || ',' || sum(bdkumk)" + month),
             std::string("4:0.000,0"));
    // One execution line is expected per class of the site in gmitembu, each at 0. The expected
    // text is built from that class count followed by ":0".
    QCOMPARE(scalar("select count(*) || ':' || sum(beupr) from gmbuexe where bescode = 'S25101' "
                    "and beccode = 'T001' and bedate = '20270101'"),
             scalar("select count(*) || ':0' from gmitembu where ibuscode = 'S25101'"));
    // The new head takes the December person in charge, both in the edit box and in the stored
    // gmbumast row.
    QCOMPARE(w->DBEdit7->text(), QStringLiteral("김책임"));
    QCOMPARE(scalar("select bmmaster from gmbumast where bmscode = 'S25101' and bmccode = 'T001' "
                    "and bmdate = '20270101'"),
             std::string("김책임"));
    // The execution grid shows one row per class of the site.
    QCOMPARE(w->cdsGmBuExe->recordCount(),
             std::stoi(scalar("select count(*) from gmitembu where ibuscode = 'S25101'")));
    // Chosen again: nothing more is made.
    w->team->setTeam(QStringLiteral("T001"), w->team->teamName());
    QCOMPARE(scalar("select count(*)" + month), std::string("4"));
    QCOMPARE(scalar("select count(*) from gmbumast where bmscode = 'S25101' and bmccode = 'T001' "
                    "and bmdate = '20270101'"),
             std::string("1"));
    // The previous figures are the sum of every earlier month.
    Decimal pre;
    // Each line's prekumk is summed in Decimal and compared as plain text with the server's sum
    // over every month before January 2027.
    for (int r = 0; r < w->cdsGmBuDem->recordCount(); ++r)
        pre += w->cdsGmBuDem->record(r).fieldByName(QStringLiteral("prekumk")).asDecimal();
    QCOMPARE(pre.toPlainString(),
             QString::fromStdString(scalar(
                 "select coalesce(sum(bdkumk), 0) from gmbudem where bdscode = 'S25101' and "
                 "bdccode = 'T001' and bddate < '20270101'")));
}

void TestGmBuDem::cleanupTakesTheCurrentMonthOnly()
{
    // Lines of a work type and of a class that no longer exist, in a past and in the current
    // month (the server's date is in December 2026 or later for the demo).
    const std::string today = scalar("select to_char(current_date, 'YYYYMM')");
    // Comparing two six-digit YYYYMM strings orders them the same way as the months. Because today
    // is at least 202612, the current month can never be November 2026, so the two inserted months
    // always differ.
    if (today < "202612")
        QSKIP("the demo months lie ahead of the server's date");
    const QString current = QString::fromStdString(today);
    // For November 2026 and for the current month, this inserts a billing line under level-1 code
    // 'Q9' and an execution line under class 'Q99'. "on conflict do nothing" lets a rerun keep the
    // rows already there.
    for (const std::string &m : {std::string("20261101"), today + "01"}) {
        m_shell->exec("insert into gmbudem (member_mid, bdscode, bddate, bdccode, bdsucode1, "
                      "bdsucode2, bdsucode3, bdqty, bdupr, bdkumk) values ('QVDEMO', 'S25101', '" +
                      m + "', 'T001', 'Q9', 'Q999', '#', 1, 0, 777) on conflict do nothing");
        m_shell->exec("insert into gmbuexe (member_mid, bescode, bedate, beccode, bebcode, beupr, "
                      "bewor) values ('QVDEMO', 'S25101', '" + m + "', 'T001', 'Q99', 555, 0) "
                      "on conflict do nothing");
    }
    // Reports "billing/execution" counts of the orphan rows in one month. "1/1" means both are
    // present and "0/0" means both are gone.
    auto orphans = [&](const std::string &m) {
        return scalar("select (select count(*) from gmbudem where bdsucode1 = 'Q9' and bddate = '" +
                      m + "') || '/' || (select count(*) from gmbuexe where bebcode = 'Q99' and "
                      "bedate = '" + m + "')");
    };
    // Opening the past month must leave its orphans in place.
    TfrmGmBuDem *w = open(QStringLiteral("PARKJS"), QStringLiteral("S25101"),
                          QStringLiteral("T001"), 2026, 11);
    QVERIFY(w);
    QCOMPARE(orphans("20261101"), std::string("1/1"));
    // The year comes from the first four characters of today and the month from the next two.
    // Selecting that month is what triggers the cleanup of its orphans.
    w->period->setPeriod(current.left(4).toInt(), current.mid(4, 2).toInt());
    QCOMPARE(orphans(today + "01"), std::string("0/0"));
    // The past month keeps what was billed and paid.
    QCOMPARE(orphans("20261101"), std::string("1/1"));
}

void TestGmBuDem::quantityAtTheContractPrice()
{
    // Gives 030102 a contract price of 333, a quantity of 100 and an amount of 33,300, so the
    // billed amount and the percentage have known inputs.
    m_shell->exec("update gmbucon set bcupr = 333, bcqty = 100, bckumk = 33300 where bcscode = "
                  "'S25101' and bccode = 'T001' and bcsucode3 = '030102'");
    TfrmGmBuDem *w = open(QStringLiteral("PARKJS"), QStringLiteral("S25101"),
                          QStringLiteral("T001"), 2026, 11);
    QVERIFY(w);
    data::RecordSet *rs = w->cdsGmBuDem;
    int row = -1;
    // Finds the 030102 line and stops at the first match.
    for (int r = 0; r < rs->recordCount() && row < 0; ++r)
        if (rs->record(r).fieldByName(QStringLiteral("bdsucode3")).asString() == u"030102")
            row = r;
    QVERIFY(row >= 0);
    // setRecNo counts from 1 while record(r) counts from 0, hence the +1.
    rs->setRecNo(row + 1);
    rs->edit();
    // 1.5 × 333 = 499.5, and the amount shows 499. The half is cut off, not rounded up to 500.
    rs->fieldByName(QStringLiteral("bdqty")).setValue(QStringLiteral("1.5"));
    QCOMPARE(rs->fieldByName(QStringLiteral("bdkumk")).asString(), QStringLiteral("499"));
    rs->post();
    // After post, the server holds the quantity with three decimals and the cut amount.
    QCOMPARE(scalar("select bdqty || '/' || bdkumk from gmbudem where bdscode = 'S25101' and "
                    "bdccode = 'T001' and bddate = '20261101' and bdsucode3 = '030102'"),
             std::string("1.500/499"));
    // The cumulative amount is far past the contract of 33,300: the warning colour.
    const Decimal cumulative = rs->fieldByName(QStringLiteral("calcsumkumk")).asDecimal();
    QVERIFY(cumulative > Decimal(33300));
    // The first cell's text colour is the over-contract warning once the cumulative amount passes
    // the line's contract amount.
    QCOMPARE(w->dgrdGmBuCon->cellStyle(row, 0).text, modules::subcontract::kOverContract);
    // This month's percentage is 499 of 33,300, which is 1.498…%. The same function cuts that to
    // "1.4%".
    QCOMPARE(rs->fieldByName(QStringLiteral("calcperdp")).asString(),
             modules::subcontract::BillPercentText(Decimal(499), Decimal(33300)));
    // The totals add the lines that are not grey.
    const TfrmGmBuDem::Totals t = w->totals();
    Decimal con;
    for (int r = 0; r < rs->recordCount(); ++r)
        if (!TfrmGmBuDem::isGrey(rs->record(r)))
            con += rs->record(r).fieldByName(QStringLiteral("bckumk")).asDecimal();
    QCOMPARE(t.aggconsum, con);
    // calcminus is kept as aggsumt less calcaggsumupr.
    QCOMPARE(t.calcminus, t.aggsumt - t.calcaggsumupr);
}

void TestGmBuDem::monthLockBindsSiteUsersOnly_data()
{
    // The rows cover both sides of the rule. LEESH, a site user, is locked in month 3 but not in
    // month 11. PARKJS edits even the closed month 3.
    QTest::addColumn<QString>("user");
    QTest::addColumn<int>("month");
    QTest::addColumn<bool>("editable");
    QTest::newRow("site user, closed month") << QStringLiteral("LEESH") << 3 << false;
    QTest::newRow("site user, open month") << QStringLiteral("LEESH") << 11 << true;
    QTest::newRow("head office, closed month") << QStringLiteral("PARKJS") << 3 << true;
}

void TestGmBuDem::monthLockBindsSiteUsersOnly()
{
    QFETCH(QString, user);
    QFETCH(int, month);
    QFETCH(bool, editable);
    TfrmGmBuDem *w = open(user, QStringLiteral("S25101"), QStringLiteral("T001"), 2026, month);
    QVERIFY(w);
    // A locked month still loads its data; only editing is cut off.
    QVERIFY(w->cdsGmBuDem->isActive());
    QCOMPARE(w->dgrdGmBuCon->isReadOnly(), !editable);
    QCOMPARE(w->dgrdGmBuExe->isReadOnly(), !editable);
    QCOMPARE(w->DBEdit7->isReadOnly(), !editable);
    // The aggregation button follows the same lock as the grids and the head edit.
    QCOMPARE(w->btnAgg->isEnabled(), editable);
}

void TestGmBuDem::viewOnlyUserReadsWithoutMaking()
{
    // The old limit row is deleted before the insert, so CHOIMJ ends up with exactly one limit row
    // for GmBuDem whatever an earlier run left behind.
    m_shell->exec("delete from menulimit where puser_puid = 'CHOIMJ' and mncode = 'GmBuDem'");
    m_shell->exec("insert into menulimit (puser_member_mid, puser_program_prgcode, puser_puid, "
                  "mncode, mnlimit) values ('QVDEMO', '61', 'CHOIMJ', 'GmBuDem', '1')");
    // A month nobody opened yet: the server would refuse what the window makes, so it makes
    // nothing and shows what there is, without a message.
    TfrmGmBuDem *w = open(QStringLiteral("CHOIMJ"), QStringLiteral("S25101"),
                          QStringLiteral("T001"), 2027, 2);
    QVERIFY(w);
    QVERIFY(w->cdsGmBuDem->isActive());
    // Sums the rows of February 2027 in all three tables without a site filter. A row of that
    // month for any site or team fails the check.
    QCOMPARE(scalar("select (select count(*) from gmbudem where bddate = '20270201') + (select "
                    "count(*) from gmbuexe where bedate = '20270201') + (select count(*) from "
                    "gmbumast where bmdate = '20270201')"),
             std::string("0"));
    // The view-only user gets every editing control locked, the same as a locked month.
    QVERIFY(w->dgrdGmBuCon->isReadOnly());
    QVERIFY(w->dgrdGmBuExe->isReadOnly());
    QVERIFY(w->DBEdit7->isReadOnly());
    QVERIFY(!w->btnAgg->isEnabled());
}

void TestGmBuDem::labourAggregationTakesThePayroll()
{
    TfrmGmBuDem *w = open(QStringLiteral("PARKJS"), QStringLiteral("S25101"),
                          QStringLiteral("T001"), 2026, 11);
    QVERIFY(w);
    // btnAgg shows the aggregation panel, whose run button performs the aggregation.
    w->btnAgg->click();
    QVERIFY(w->aggregation->isVisible());
    QVERIFY(w->cb5->isEnabled());
    // With cbkuminit ticked, the run asks the reset question between the panel's question and the
    // done message. everyBoxAgreesWithItsLedger leaves it off and expects only two messages.
    w->cbkuminit->setChecked(true);
    w->cb1->setChecked(true);
    {
        // Queues a Yes answer for each confirmation the run raises and expects the final notice.
        // The run happens inside this scope.
        PromptScript prompts;
        prompts.expectMessage(AggregationPanel::kQuestion, Prompter::Yes, AggregationPanel::kCaption);
        prompts.expectMessage(TfrmGmBuDem::kResetQuestion, Prompter::Yes, TfrmGmBuDem::kResetCaption);
        prompts.expectMessage(TfrmGmBuDem::kDone);
        w->aggregation->btnRun->click();
    }
    // The month's payroll for the team is the sum of wmkum, and 0 when there is none.
    const std::string payroll = scalar(
        "select coalesce(sum(wmkum), 0) from workmon where wmscode = 'S25101' and wmccode = "
        "'T001' and wmnal = '20261101'");
    // string_agg of the distinct amounts yields a single value only when every class-group '01'
    // line holds the same figure. Here that figure must equal the payroll sum.
    QCOMPARE(scalar("select string_agg(distinct beupr::text, ',') from gmbuexe b join gmitembu i "
                    "on i.member_mid = b.member_mid and i.ibuscode = b.bescode and i.ibubcode = "
                    "b.bebcode where b.bescode = 'S25101' and b.beccode = 'T001' and b.bedate = "
                    "'20261101' and i.ibugubn = '01'"),
             payroll);
    // The reset put every other class to 0.
    QCOMPARE(scalar("select coalesce(sum(beupr), 0) from gmbuexe b join gmitembu i on "
                    "i.member_mid = b.member_mid and i.ibuscode = b.bescode and i.ibubcode = "
                    "b.bebcode where b.bescode = 'S25101' and b.beccode = 'T001' and b.bedate = "
                    "'20261101' and i.ibugubn <> '01'"),
             std::string("0"));
    // With every other class reset to 0, the amounts shown in the execution grid add up to the
    // payroll alone.
    Decimal shown;
    for (int r = 0; r < w->cdsGmBuExe->recordCount(); ++r)
        shown += w->cdsGmBuExe->record(r).fieldByName(QStringLiteral("beupr")).asDecimal();
    QCOMPARE(shown.toPlainString(), QString::fromStdString(payroll));
}

void TestGmBuDem::everyBoxAgreesWithItsLedger()
{
    TfrmGmBuDem *w = open(QStringLiteral("PARKJS"), QStringLiteral("S25101"),
                          QStringLiteral("T002"), 2026, 10);
    QVERIFY(w);
    w->btnAgg->click();
    QVERIFY(w->aggregation->isVisible());
    // cb3 and cbkuminit stay off, so nothing is reset and no reset question is asked.
    for (QCheckBox *box : {w->cb1, w->cb2, w->cb4, w->cb5})
        box->setChecked(true);
    {
        PromptScript prompts;
        prompts.expectMessage(AggregationPanel::kQuestion, Prompter::Yes, AggregationPanel::kCaption);
        prompts.expectMessage(TfrmGmBuDem::kDone);
        w->aggregation->btnRun->click();
    }
    // Gives the month's executed total for one class group of T002 in October 2026, or "0" when
    // there is none.
    auto paid = [&](const std::string &group) {
        return scalar("select coalesce(sum(b.beupr), 0) from gmbuexe b join gmitembu i on "
                      "i.member_mid = b.member_mid and i.ibuscode = b.bescode and i.ibubcode = "
                      "b.bebcode where b.bescode = 'S25101' and b.beccode = 'T002' and b.bedate = "
                      "'20261001' and i.ibugubn = '" + group + "'");
    };
    const std::string where = " where wmscode = 'S25101' and wmccode = 'T002' and wmnal = '20261001'";
    // Each class group is checked against its own ledger column: 01 against wmkum, 03 against
    // wmsd1, 04 against wmsd2 and 05 against wmsd3.
    QCOMPARE(paid("01"), scalar("select coalesce(sum(wmkum), 0) from workmon" + where));
    QCOMPARE(paid("03"), scalar("select coalesce(sum(wmsd1), 0) from workmon" + where));
    QCOMPARE(paid("04"), scalar("select coalesce(sum(wmsd2), 0) from workmon" + where));
    QCOMPARE(paid("05"), scalar("select coalesce(sum(wmsd3), 0) from workmon" + where));
    // Group 02 is the twelve emkumk columns of the masters plus the five edkumk columns of those
    // detail rows that have a matching master. Each null counts as 0.
    QCOMPARE(paid("02"),
             scalar("select coalesce(sum(coalesce(emkumk11,0)+coalesce(emkumk12,0)+coalesce(emkumk13,0)"
                    "+coalesce(emkumk14,0)+coalesce(emkumk21,0)+coalesce(emkumk22,0)+coalesce(emkumk23,0)"
                    "+coalesce(emkumk24,0)+coalesce(emkumk31,0)+coalesce(emkumk32,0)+coalesce(emkumk33,0)"
                    "+coalesce(emkumk34,0)), 0) + (select coalesce(sum(coalesce(edkumk1,0)+"
                    "coalesce(edkumk2,0)+coalesce(edkumk3,0)+coalesce(edkumk4,0)+coalesce(edkumk5,0)), 0) "
                    "from gmetcdetail d where d.edscode = 'S25101' and d.edccode = 'T002' and "
                    "d.eddate = '20261001' and exists (select 1 from gmetcmast m where m.emdate = "
                    "d.eddate and m.emscode = d.edscode and m.emccode = d.edccode and m.emrest = "
                    "d.edrest)) from gmetcmast where emscode = 'S25101' and emccode = 'T002' and "
                    "emdate = '20261001'"));
    // Group 11 sums rpay2 to rpay5 of the team's work-room rows for the month, with null as 0.
    QCOMPARE(paid("11"),
             scalar("select coalesce(sum(coalesce(rpay2,0)+coalesce(rpay3,0)+coalesce(rpay4,0)+"
                    "coalesce(rpay5,0)), 0) from gmworkroom where rscode = 'S25101' and rccode = "
                    "'####' and ruserccode = 'T002' and rsucode = '##########' and rdate = "
                    "'20261001'"));
    // Something was there to aggregate.
    QVERIFY(paid("01") != "0");
}

void TestGmBuDem::statementWorkbook()
{
    TfrmGmBuDem *w = open(QStringLiteral("PARKJS"), QStringLiteral("S25101"),
                          QStringLiteral("T002"), 2026, 10);
    QVERIFY(w);
    QVERIFY(w->cdsGmBuDem->recordCount() > 0);
    // The person and the remarks are typed but never saved by hand. The check after the export
    // shows the export itself stores the head.
    w->DBEdit7->setText(QStringLiteral("우진 반장"));
    w->DBMemo1->setPlainText(QStringLiteral("10월 기성 정산분"));
    const QString base = w->statementBaseName();
    // The base name ends with the month and the statement title followed by the team name.
    QVERIFY(base.endsWith(QStringLiteral("_2026년 10월_부분책임공사기성청구서_") + w->team->teamName()));
    const QString file = ReportFolderPath() + u'/' + base + QStringLiteral(".xlsx");
    {
        PromptScript prompts;
        // The confirmation must match character for character: "\r\r" separators and the path with
        // native separators.
        prompts.expectMessage(base + QStringLiteral("를 EXCEL 로 저장하시겠습니까?\r\r") +
                                  QDir::toNativeSeparators(file) +
                                  QStringLiteral(" 로 저장됩니다.\r\r 엑셀을 종료하세요!!!"),
                              Prompter::Yes, TfrmGmBuDem::kExcelCaption);
        prompts.expectMessage(TfrmGmBuDem::kExcelDone);
        w->btnExcel->click();
    }
    // The head was saved on the way.
    QCOMPARE(scalar("select bmmaster || '|' || bmbigo from gmbumast where bmscode = 'S25101' "
                    "and bmccode = 'T002' and bmdate = '20261001'"),
             std::string("우진 반장|10월 기성 정산분"));
    QVERIFY(QFile::exists(file));
    // The reader runs in Python, so a missing or broken python3 shows up as an empty cells object.
    const Workbook book = readWorkbook(file);
    QVERIFY(!book.cells.isEmpty());
    const BuDemStatement s = w->statement();
    const BuDemStatement::Rows rows = s.rows();

    // Column widths and 8 pt everywhere.
    const double widths[] = {14, 10, 4, 5, 7, 8, 5, 7, 4, 5, 7, 4, 5, 7, 4, 6};
    // Each width must fall within 0.75 of its expected value. The cols key is the column number
    // from 1, so column c is looked up as c + 1.
    for (int c = 0; c < 16; ++c)
        QVERIFY2(qAbs(book.cols.value(QString::number(c + 1)).toDouble() - widths[c]) < 0.75,
                 qPrintable(QString::number(c)));
    // Every cell the writer emitted must be 8 pt, including blank ones that carry only a style.
    for (auto it = book.cells.constBegin(); it != book.cells.constEnd(); ++it)
        QVERIFY2(it.value().toObject().value("size").toDouble() == 8.0, qPrintable(it.key()));

    // Section 1.
    QCOMPARE(book.text("A1"), QStringLiteral("1. 부분책임현황 "));
    const QStringList head = {QStringLiteral("현장명"), QStringLiteral("책임자명"),
                              QStringLiteral("공종명"), QStringLiteral("부분책임총금액"),
                              QStringLiteral("전회기성금액"), QStringLiteral("금회기성금액"),
                              QStringLiteral("누계기성금액"), QStringLiteral("실공사대비실지급차액")};
    // Each label sits in the first cell of its merge: B2 for B:C, J2 for J:L, and so on. Row 3 is
    // merged the same way so its values line up beneath the labels.
    const QStringList headCells = {"A2", "B2", "D2", "F2", "H2", "J2", "M2", "O2"};
    for (int i = 0; i < head.size(); ++i)
        QCOMPARE(book.text(headCells.at(i)), head.at(i));
    for (const char *m : {"B2:C2", "D2:E2", "F2:G2", "H2:I2", "J2:L2", "M2:N2", "O2:P2", "B3:C3",
                          "D3:E3", "F3:G3", "H3:I3", "J3:L3", "M3:N3", "O3:P3"})
        QVERIFY2(book.merges.contains(QString::fromLatin1(m)), m);
    // The header band: filled with the palette's index 4, centred, bordered on every cell.
    for (int c = 0; c < 16; ++c) {
        const QJsonObject b = book.at(cell(c, 2));
        // right(6) drops the leading alpha pair of the ARGB string, so only the colour itself is
        // compared.
        QCOMPARE(b.value("fill").toString().right(6), QStringLiteral("00FF00"));
        QVERIFY(b.value("border").toBool());
        QCOMPARE(b.value("align").toString(), QStringLiteral("center"));
    }
    QCOMPARE(book.text("A3"), w->site->siteName());
    QCOMPARE(book.text("B3"), QStringLiteral("우진 반장"));
    QCOMPARE(book.at("B3").value("align").toString(), QStringLiteral("center"));
    QCOMPARE(book.text("D3"), w->team->teamName());
    const TfrmGmBuDem::Totals t = w->totals();
    // Row 3 carries the window's totals. It holds the contract total, the earlier, current and
    // cumulative billing, the cumulative paid and their difference, in F, H, J, M and O.
    const QList<QPair<QString, Decimal>> amounts{{"F3", t.aggconsum},
                                                 {"H3", t.aggprekumk},
                                                 {"J3", t.aggkumk},
                                                 {"M3", t.calcaggsumupr},
                                                 {"O3", t.calcminus}};
    for (const auto &[ref, value] : amounts) {
        QCOMPARE(book.at(ref).value("kind").toString(), QStringLiteral("number"));
        QCOMPARE(book.number(ref), value.toDouble());
        QCOMPARE(book.at(ref).value("format").toString(), QStringLiteral("#,##0"));
        QCOMPARE(book.at(ref).value("align").toString(), QStringLiteral("right"));
        QVERIFY(!book.at(ref).value("border").toBool());
    }

    // Section 2: title, the two header rows, the lines, the total.
    QCOMPARE(rows.section2, 5);
    QCOMPARE(book.text("A5"), QStringLiteral("2. 공정현황 "));
    for (const char *m : {"A6:A7", "B6:B7", "C6:C7", "D6:F6", "G6:I6", "J6:L6", "M6:O6", "P6:P7"})
        QVERIFY2(book.merges.contains(QString::fromLatin1(m)), m);
    QCOMPARE(book.text("D6"), QStringLiteral("계약금액"));
    QCOMPARE(book.text("M6"), QStringLiteral("누계기성금액"));
    QCOMPARE(book.text("P6"), QStringLiteral("비고"));
    QCOMPARE(book.text("D7") + book.text("E7") + book.text("F7") + book.text("I7") +
                 book.text("O7"),
             QStringLiteral("수량단가금액%%"));
    for (int c = 0; c < 16; ++c)
        for (int r : {6, 7})
            QVERIFY(book.at(cell(c, r)).value("border").toBool());
    Decimal con, pre, now, cum;
    for (int i = 0; i < s.billing.size(); ++i) {
        const BuDemStatement::Billing &b = s.billing.at(i);
        const int r = rows.billingFirst + i;
        QCOMPARE(book.text(cell(0, r)), b.suname2);
        QCOMPARE(book.number(cell(5, r)), b.bckumk.toDouble());
        QCOMPARE(book.at(cell(5, r)).value("format").toString(), QStringLiteral("#,##0"));
        QCOMPARE(book.at(cell(3, r)).value("format").toString(), QStringLiteral("#,##0.##"));
        QCOMPARE(book.number(cell(13, r)), (b.prekumk + b.bdkumk).toDouble());
        QCOMPARE(book.at(cell(8, r)).value("kind").toString(),
                 b.preper.isEmpty() ? QStringLiteral("text") : QStringLiteral("text"));
        QCOMPARE(book.text(cell(8, r)), b.preper);
        QVERIFY(!book.at(cell(5, r)).value("border").toBool());
        con += b.bckumk;
        pre += b.prekumk;
        now += b.bdkumk;
        cum += b.sumkumk;
    }
    // The total row labels column A with two spaces inside the text. It sums F, H, K and N over
    // the lines and puts the overall percentage tper in O.
    const int total = rows.billingTotal;
    QCOMPARE(book.text(cell(0, total)), QStringLiteral("합  계"));
    QCOMPARE(book.at(cell(0, total)).value("align").toString(), QStringLiteral("center"));
    QCOMPARE(book.number(cell(5, total)), con.toDouble());
    QCOMPARE(book.number(cell(7, total)), pre.toDouble());
    QCOMPARE(book.number(cell(10, total)), now.toDouble());
    QCOMPARE(book.number(cell(13, total)), cum.toDouble());
    QCOMPARE(book.text(cell(14, total)), t.tper);

    // Section 3: title, header band, the classes, the total and the remarks.
    QCOMPARE(rows.section3, total + 2);
    QCOMPARE(book.text(cell(0, rows.section3)), QStringLiteral("3. 기성집행현황 "));
    const int h = rows.section3 + 1;
    const QStringList exeHead = {QStringLiteral("구분"), QStringLiteral("전회집행금액"),
                                 QStringLiteral("금회집행금액"), QStringLiteral("누계집행금액"),
                                 QStringLiteral("내용"), QStringLiteral("비고")};
    // The execution header labels fall in columns A, B, D, F, H and M, each the first cell of its
    // merge.
    const int exeCols[] = {0, 1, 3, 5, 7, 12};
    for (int i = 0; i < exeHead.size(); ++i)
        QCOMPARE(book.text(cell(exeCols[i], h)), exeHead.at(i));
    for (int c = 0; c < 16; ++c)
        QVERIFY(book.at(cell(c, h)).value("border").toBool());
    Decimal prePaid, nowPaid;
    // Execution line i sits on row executionFirst + i. Amounts are right-aligned, the content
    // column H is left-aligned, and B:C, D:E, F:G, H:L and M:P are merged on every line.
    for (int i = 0; i < s.execution.size(); ++i) {
        const int r = rows.executionFirst + i;
        const BuDemStatement::Execution &e = s.execution.at(i);
        QCOMPARE(book.text(cell(0, r)), e.ibubname);
        QCOMPARE(book.number(cell(1, r)), e.preupr.toDouble());
        QCOMPARE(book.number(cell(5, r)), e.sumupr.toDouble());
        QCOMPARE(book.at(cell(1, r)).value("align").toString(), QStringLiteral("right"));
        QCOMPARE(book.at(cell(7, r)).value("align").toString(), QStringLiteral("left"));
        for (const QString &m : {QStringLiteral("B%1:C%1"), QStringLiteral("D%1:E%1"),
                                 QStringLiteral("F%1:G%1"), QStringLiteral("H%1:L%1"),
                                 QStringLiteral("M%1:P%1")})
            QVERIFY2(book.merges.contains(m.arg(r)), qPrintable(m.arg(r)));
        prePaid += e.preupr;
        nowPaid += e.beupr;
    }
    QCOMPARE(book.text(cell(0, rows.executionTotal)), QStringLiteral("합  계"));
    QCOMPARE(book.number(cell(1, rows.executionTotal)), prePaid.toDouble());
    QCOMPARE(book.number(cell(3, rows.executionTotal)), nowPaid.toDouble());
    QCOMPARE(book.number(cell(5, rows.executionTotal)), (prePaid + nowPaid).toDouble());
    // The section 3 cumulative must equal calcaggsumupr, which ties it to cell M3 of section 1.
    QCOMPARE(prePaid + nowPaid, t.calcaggsumupr);
    // The signature of the statement: the free remarks across the sheet, centred.
    QCOMPARE(rows.memo, rows.executionTotal + 1);
    QVERIFY(book.merges.contains(QStringLiteral("A%1:P%1").arg(rows.memo)));
    QCOMPARE(book.text(cell(0, rows.memo)), QStringLiteral("10월 기성 정산분"));
    QCOMPARE(book.at(cell(0, rows.memo)).value("align").toString(), QStringLiteral("center"));
}

void TestGmBuDem::statementRowsForThreeAndTwoLines()
{
    // A statement with only line counts and no data is enough for rows(), which works purely from
    // billing.size() and execution.size().
    BuDemStatement s;
    s.billing.resize(3);
    s.execution.resize(2);
    const BuDemStatement::Rows r = s.rows();
    // With 3 billing and 2 execution lines the layout runs as follows. The title is on 5 and the
    // headers on 6 and 7. The lines fill 8 to 10 and the total is on 11, with 12 blank. Section 3
    // has its title on 13 and header on 14. Its lines fill 15 and 16, the total is on 17 and the
    // remarks on 18.
    QCOMPARE(r.section2, 5);
    QCOMPARE(r.billingFirst, 8);
    QCOMPARE(r.billingTotal, 11);
    QCOMPARE(r.section3, 13);
    QCOMPARE(r.executionFirst, 15);
    QCOMPARE(r.executionTotal, 17);
    QCOMPARE(r.memo, 18);
    // Written to a folder that cannot take it: false with a reason, nothing left behind.
    QString error;
    // write reports failure through its return value and the error text, not by a message box.
    QVERIFY(!s.write(QStringLiteral("/nonexistent-folder/x.xlsx"), &error));
    QVERIFY(!error.isEmpty());
}

void TestGmBuDem::printedStatementToPdf()
{
    // More execution lines than a page holds under the billing: section 3 goes on to the next
    // page with its titles again.
    for (int i = 0; i < 40; ++i)
        m_shell->exec("insert into gmitembu (member_mid, ibuscode, ibubcode, ibubname, ibugubn) "
                      "values ('QVDEMO', 'S25101', 'X" + std::to_string(10 + i) + "', '기타경비" +
                      std::to_string(i) + "', '09') on conflict do nothing");
    // The loop adds 40 classes, X10 to X49, in group '09' named 기타경비0 to 기타경비39. That pushes the
    // execution list past one page.
    TfrmGmBuDem *w = open(QStringLiteral("PARKJS"), QStringLiteral("S25101"),
                          QStringLiteral("T001"), 2026, 11);
    QVERIFY(w);
    QVERIFY(w->cdsGmBuExe->recordCount() > 40);
    // The temporary folder and the PDF in it are removed when the test function returns.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("gmq12010.pdf"));
    // The show options send the report to a PDF file at the given path instead of the screen.
    reports::ShowReportOptions options;
    options.output = reports::ReportOutput::Pdf;
    options.pdfPath = path;
    w->print->setShowOptions(options);
    w->btnPrt->click();
    QVERIFY(!w->pnlPrint->isHidden());
    QCOMPARE(w->pnlPrint->reportTitle(),
             QStringLiteral("2026년 11월 부분책임공사기성청구서-") + w->team->teamName());
    // Opening the print panel leaves exactly one print-option row for the report. Its title and
    // its top, bottom and left margins are concatenated for the check.
    QCOMPARE(scalar("select count(*) || '/' || max(potitle) || '/' || max(potop) || max(pobottom) "
                    "|| max(poleft) from prtopt where pogubn = '61' and popcode = '12010'"),
             std::string("1/부분책임공사기성청구서/101010"));
    // BitBtn8 produces the output and closes the panel.
    w->pnlPrint->BitBtn8->click();
    QVERIFY(w->pnlPrint->isHidden());
    QVERIFY(QFile::exists(path));
    QProcess p;
    // pdftotext writes the layout-preserved text to stdout. If it is missing, raw stays empty and
    // the contains checks below fail.
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
    p.waitForFinished(60000);
    const QString raw = QString::fromUtf8(p.readAllStandardOutput());
    // Everything but letters and digits is stripped from both the text and the expectations.
    // pdftotext spacing then does not matter: "1. 부분책임 현황" is compared as "1부분책임현황".
    static const QRegularExpression other(QStringLiteral("[^\\p{L}\\p{N}]"));
    const QString text = QString(raw).remove(other);
    // expected is taken by value, so remove changes only the copy.
    for (QString expected : {QStringLiteral("1. 부분책임 현황"), QStringLiteral("실공사대비실지급차액"),
                             QStringLiteral("2. 공정현황"), QStringLiteral("3. 기성집행현황"),
                             QStringLiteral("기타경비39"), w->team->teamName()})
        QVERIFY2(text.contains(expected.remove(other)), qPrintable(expected));
    // The section-3 titles come again on the page the execution lines go on to.
    const QStringList pages = raw.split(QChar(u'\f'), Qt::SkipEmptyParts);
    QVERIFY(pages.size() >= 2);
    // The last page repeats the section 3 header but not section 2's "세부공정", so the titles there
    // belong to the execution lines.
    QVERIFY(pages.last().contains(QStringLiteral("누계금액")));
    QVERIFY(!pages.last().contains(QStringLiteral("세부공정")));
    // Setting QX_REPORT_PNG also renders each page as a PNG at 70 dpi, named with that value as
    // the prefix, for looking at the layout.
    if (!qEnvironmentVariableIsEmpty("QX_REPORT_PNG"))
        QProcess::execute(QStringLiteral("pdftoppm"),
                          {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("70"), path,
                           qEnvironmentVariable("QX_REPORT_PNG")});
}

void TestGmBuDem::greyLinesOfAMovedWorkType()
{
    // 콘크리트 타설 (0303) goes from T001 to T002: T001's lines of it turn grey.
    m_shell->exec("update gmbucon set bckumk = 5000000 where bcscode = 'S25101' and bccode = "
                  "'T001' and bcsucode2 = '0303'");
    // Moving 0303 to T002 in the site's work-type table is what makes T001's 0303 lines grey in
    // the window. The billing rows themselves are left untouched.
    m_shell->exec("update gmsubconst set gslsucodeup = 'T002' where gsscode = 'S25101' and "
                  "gssucode = '0303'");
    TfrmGmBuDem *w = open(QStringLiteral("PARKJS"), QStringLiteral("S25101"),
                          QStringLiteral("T001"), 2026, 11);
    QVERIFY(w);
    data::RecordSet *rs = w->cdsGmBuDem;
    // greys counts every grey line so the hidden-row count can be checked later, while grey
    // remembers the 0303 one.
    int grey = -1, greys = 0;
    for (int r = 0; r < rs->recordCount(); ++r) {
        if (!TfrmGmBuDem::isGrey(rs->record(r)))
            continue;
        ++greys;
        if (rs->record(r).fieldByName(QStringLiteral("bdsucode2")).asString() == u"0303")
            grey = r;
    }
    QVERIFY(grey >= 0);
    // A grey line gets no cumulative percentage, not even an empty text.
    QVERIFY(rs->record(grey).fieldByName(QStringLiteral("calcsumperdp")).isNull());
    QCOMPARE(w->dgrdGmBuCon->cellStyle(grey, 0).background, modules::subcontract::kGrey);
    // The row count with the grey lines shown, against which hiding them is measured.
    const int shown = rs->recordCount();
    // Typing into it is refused with the team message.
    w->dgrdGmBuCon->setFocus();
    // Column 10 is made current so the key press lands on an editable column of the grey line.
    w->dgrdGmBuCon->setCurrentIndex(w->dgrdGmBuCon->model()->index(grey, 10));
    {
        PromptScript prompts;
        prompts.expectMessage(modules::subcontract::kTeamDiffers);
        QTest::keyClick(w->dgrdGmBuCon, Qt::Key_7);
    }
    // With the grey lines shown the statement's contract total is larger than the head's
    // amount; hidden, the two agree.
    auto contractOfLines = [&] {
        Decimal sum;
        for (const BuDemStatement::Billing &b : w->statement().billing)
            sum += b.bckumk;
        return sum;
    };
    // With the grey lines shown, the printed lines sum to more than the head's contract total. The
    // 5,000,000 on 0303 makes that gap certain.
    QVERIFY(contractOfLines() > w->statement().aggconsum);
    // CheckBox1 hides the grey lines, so the row count drops by exactly greys.
    w->CheckBox1->setChecked(true);
    QCOMPARE(rs->recordCount(), shown - greys);
    QCOMPARE(contractOfLines(), w->statement().aggconsum);
    // Choosing the month again shows every line.
    w->period->setPeriod(2026, 10);
    QVERIFY(!w->CheckBox1->isChecked());
}

QTEST_MAIN(TestGmBuDem)
#include "tst_gmbudem.moc"
