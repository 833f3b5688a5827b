// The two subcontract summaries driven offscreen against a real tenant server over a copy of the
// demo member: the site summary's months (this, last, up to the one before, cumulative), its
// total rows and the PM filter's refusal; the monthly summary's columns for a range across the
// change of year and its refusal of a range that ends before it starts; and the figures of the
// summaries, the billing window and 전체실행 (gmdemexe) agreeing on the demo data.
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
#include "TfrmGmBuMonth.h"
#include "TfrmGmBuSite.h"
#include "WindowRegistry.h"
#include "XlsxSheet.h"

#include <QDir>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QRadioButton>
#include <QtTest>

#include <memory>

using namespace qx;
using qx::modules::TfrmGmBuDem;
using qx::modules::TfrmGmBuMonth;
using qx::modules::TfrmGmBuSite;
using qx::test::ModuleShell;

namespace {

constexpr const char *kSite = "S25101";
constexpr const char *kTeam = "T001";

// The row of a team (or "ZZZ") of a site in the site summary.
int siteRow(const data::RecordSet &rs, const QString &site, const QString &team)
{
    for (int r = 0; r < rs.recordCount(); ++r) {
        const data::Record row = rs.record(r);
        if (row.fieldByName(QStringLiteral("scode")).asString() == site &&
            row.fieldByName(QStringLiteral("ccode")).asString().trimmed() == team)
            return r;
    }
    return -1;
}

Decimal value(const data::RecordSet &rs, int row, const char *field)
{
    return rs.record(row).fieldByName(QLatin1String(field)).asDecimal();
}

// A look at a window as the user sees it (QX_SHOT names a folder for the pictures).
void shot(QWidget *window)
{
    if (qEnvironmentVariableIsEmpty("QX_SHOT"))
        return;
    window->parentWidget()->resize(1400, 800);
    QCoreApplication::processEvents();
    window->grab().save(qEnvironmentVariable("QX_SHOT") + u'/' + window->objectName() +
                        QStringLiteral(".png"));
}

} // namespace

class TestGmBuSummary : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void siteSummaryMonths();
    void pmWithoutPmIsRefused();
    void monthlyColumnsAcrossTheYear();
    void startAfterEndIsRefused();
    void monthlyWorkbook();
    void billingAndSummariesAgree();
    void siteSummaryPrint();

private:
    TfrmGmBuSite *openSite(int year, int month);
    TfrmGmBuMonth *openMonth(int y1, int m1, int y2, int m2);
    std::string scalar(const std::string &sql) { return m_shell->scalar(sql); }

    std::unique_ptr<ModuleShell> m_shell;
};

void TestGmBuSummary::initTestCase()
{
    m_shell = std::make_unique<ModuleShell>("gmbusummary");
    modules::registerSubcontractWindows(qx::WindowRegistry::instance());
}

void TestGmBuSummary::cleanup()
{
    m_shell->logout();
}

TfrmGmBuSite *TestGmBuSummary::openSite(int year, int month)
{
    m_shell->login(QStringLiteral("PARKJS"));
    auto *w = qobject_cast<TfrmGmBuSite *>(m_shell->openFromMenu(QStringLiteral("TfrmGmBuSite")));
    if (!w)
        return nullptr;
    w->period->setPeriod(year, month);
    w->search();
    return w;
}

TfrmGmBuMonth *TestGmBuSummary::openMonth(int y1, int m1, int y2, int m2)
{
    m_shell->login(QStringLiteral("PARKJS"));
    auto *w = qobject_cast<TfrmGmBuMonth *>(m_shell->openFromMenu(QStringLiteral("TfrmGmBuMonth")));
    if (!w)
        return nullptr;
    w->site->setSite(QString::fromLatin1(kSite), QStringLiteral("현장"));
    w->periodFrom->setPeriod(y1, m1);
    w->periodTo->setPeriod(y2, m2);
    return w;
}

void TestGmBuSummary::siteSummaryMonths()
{
    TfrmGmBuSite *w = openSite(2026, 3);
    QVERIFY(w);
    const data::RecordSet &rs = *w->list;
    QVERIFY(rs.recordCount() > 0);
    const int row = siteRow(rs, QString::fromLatin1(kSite), QString::fromLatin1(kTeam));
    QVERIFY(row >= 0);
    // kumk3 = March + February + up to January.
    QCOMPARE(value(rs, row, "kumk3"),
             value(rs, row, "kumk4") + value(rs, row, "kumk5") + value(rs, row, "kumk6"));
    auto paid = [&](const std::string &cond) {
        return scalar("select coalesce(sum(b.beupr), 0) from gmbuexe b join gmitembu i on "
                      "i.member_mid = b.member_mid and i.ibuscode = b.bescode and i.ibubcode = "
                      "b.bebcode where b.bescode = 'S25101' and b.beccode = 'T001' and "
                      "i.ibugubn <> '01' and " + cond);
    };
    QCOMPARE(value(rs, row, "kumk4").toPlainString().toStdString(), paid("b.bedate = '20260301'"));
    QCOMPARE(value(rs, row, "kumk5").toPlainString().toStdString(), paid("b.bedate = '20260201'"));
    QCOMPARE(value(rs, row, "kumk6").toPlainString().toStdString(), paid("b.bedate <= '20260101'"));
    // The site's total row sums its teams, and comes after them.
    const int total = siteRow(rs, QString::fromLatin1(kSite), QStringLiteral("ZZZ"));
    QVERIFY(total > row);
    QCOMPARE(rs.record(total).fieldByName(QStringLiteral("cname")).asString(),
             QStringLiteral("합계"));
    for (const char *f : {"kumk1", "kumk2", "kumk3", "kumk4", "kumk5", "kumk6"}) {
        Decimal teams;
        for (int r = 0; r < rs.recordCount(); ++r)
            if (r != total && rs.record(r).fieldByName(QStringLiteral("scode")).asString() ==
                                  QString::fromLatin1(kSite))
                teams += value(rs, r, f);
        QCOMPARE(value(rs, total, f), teams);
    }
    // A site not in progress is left out.
    m_shell->exec("update site set seuse = '1' where scode = 'S26001'");
    w->search();
    QCOMPARE(siteRow(rs, QStringLiteral("S26001"), QStringLiteral("ZZZ")), -1);
    m_shell->exec("update site set seuse = '0' where scode = 'S26001'");
}

void TestGmBuSummary::pmWithoutPmIsRefused()
{
    m_shell->login(QStringLiteral("PARKJS"));
    auto *w = qobject_cast<TfrmGmBuSite *>(m_shell->openFromMenu(QStringLiteral("TfrmGmBuSite")));
    QVERIFY(w);
    w->rbPm->setChecked(true);
    PromptScript prompts;
    prompts.expectMessage(QStringLiteral(" PM 을 선택하세요."));
    QVERIFY(!w->search());
}

void TestGmBuSummary::monthlyColumnsAcrossTheYear()
{
    TfrmGmBuMonth *w = openMonth(2025, 11, 2026, 2);
    QVERIFY(w);
    QCOMPARE(w->months(), (QStringList{"202511", "202512", "202601", "202602"}));
    QVERIFY(w->search());
    QStringList titles;
    for (const GridColumn &c : w->dgrdGmBuMon->columns())
        titles << c.title;
    QCOMPARE(titles.join(u'|'),
             QStringLiteral("공정|계약금액|집행금액|품목|전월이월|202511|202512|202601|202602|합계|"
                            "요율|평균단가"));
    const data::RecordSet &rs = *w->cdsGmBuMon;
    QVERIFY(rs.recordCount() > 0);
    // Each team's classes, its "합계" and its "공수", then the labour accounts, the grand total
    // last.
    const data::Record last = rs.record(rs.recordCount() - 1);
    QCOMPARE(last.fieldByName(QStringLiteral("bcode")).asString(), QStringLiteral("ZZZZZZ"));
    QCOMPARE(last.fieldByName(QStringLiteral("name1")).asString(), QStringLiteral("합계"));
    for (int r = 0; r < rs.recordCount(); ++r) {
        const data::Record row = rs.record(r);
        Decimal months;
        for (const char *m : {"a202511", "a202512", "a202601", "a202602"})
            months += row.fieldByName(QLatin1String(m)).asDecimal();
        QCOMPARE(row.fieldByName(QStringLiteral("totalsum")).asDecimal(), months);
    }
    // The team total's carried amount holds everything before November.
    int teamTotal = -1;
    for (int r = 0; r < rs.recordCount(); ++r)
        if (rs.record(r).fieldByName(QStringLiteral("bcode")).asString() == QLatin1String(kTeam) &&
            rs.record(r).fieldByName(QStringLiteral("subcode")).asString() == u"ZZZ")
            teamTotal = r;
    QVERIFY(teamTotal >= 0);
    QCOMPARE(value(rs, teamTotal, "preupr").toPlainString().toStdString(),
             scalar("select coalesce(sum(beupr), 0) from gmbuexe where bescode = 'S25101' and "
                    "beccode = 'T001' and bedate < '20251101'"));
    QCOMPARE(w->dgrdGmBuMon->cellStyle(teamTotal, 0).background, QColor(0xC0, 0xC0, 0xC0));
}

void TestGmBuSummary::startAfterEndIsRefused()
{
    TfrmGmBuMonth *w = openMonth(2026, 5, 2026, 4);
    QVERIFY(w);
    QVERIFY(w->months().isEmpty());
    PromptScript prompts;
    prompts.expectMessage(TfrmGmBuMonth::kStartAfterEnd);
    QVERIFY(!w->search());
}

void TestGmBuSummary::monthlyWorkbook()
{
    TfrmGmBuMonth *w = openMonth(2026, 9, 2026, 11);
    QVERIFY(w);
    QVERIFY(w->search());
    const QString base = QStringLiteral("현장_2026년_부분책임 월별집계표");
    const QString file = ReportFolderPath() + u'/' + base + QStringLiteral(".xlsx");
    {
        PromptScript prompts;
        prompts.expectMessage(base + QStringLiteral("를 EXCEL 로 저장하시겠습니까?\r\r") +
                                  QDir::toNativeSeparators(file) + QStringLiteral(" 로 저장됩니다."),
                              Prompter::Yes);
        prompts.expectMessage(QStringLiteral(" 저장작업이 완료되었습니다. "));
        w->btnExcel->click();
    }
    const qx::test::Sheet sheet = qx::test::readXlsx(file);
    QCOMPARE(sheet.row(1, 11).join(u'|'),
             QStringLiteral("공정|계약금액|집행금액|품목|전월이월|202609|202610|202611|합계|요율|평균단가"));
    QCOMPARE(sheet.kind(QStringLiteral("F2")), QStringLiteral("number"));
}

void TestGmBuSummary::billingAndSummariesAgree()
{
    // November 2026 of T001 at S25101, seen by the billing window, the two summaries and 전체실행.
    m_shell->login(QStringLiteral("PARKJS"));
    auto *bill = qobject_cast<TfrmGmBuDem *>(m_shell->openFromMenu(QStringLiteral("TfrmGmBuDem")));
    QVERIFY(bill);
    bill->period->setPeriod(2026, 11);
    bill->site->setSite(QString::fromLatin1(kSite), QStringLiteral("현장"));
    bill->team->setTeam(QString::fromLatin1(kTeam), QStringLiteral("팀"));
    QVERIFY(bill->cdsGmBuExe->recordCount() > 0);
    const TfrmGmBuDem::Totals billed = bill->totals();
    shot(bill);
    // What the billing shows as paid, without the labour class (which the site summary leaves
    // out).
    Decimal paidNoLabour, paidNow;
    const std::string labour = scalar("select string_agg(ibubcode, ',') from gmitembu where "
                                      "ibuscode = 'S25101' and ibugubn = '01'");
    for (int r = 0; r < bill->cdsGmBuExe->recordCount(); ++r) {
        const data::Record row = bill->cdsGmBuExe->record(r);
        const QString cls = row.fieldByName(QStringLiteral("bebcode")).asString();
        if (QString::fromStdString(labour).split(u',').contains(cls))
            continue;
        paidNoLabour += row.fieldByName(QStringLiteral("preupr")).asDecimal() +
                        row.fieldByName(QStringLiteral("beupr")).asDecimal();
        paidNow += row.fieldByName(QStringLiteral("beupr")).asDecimal();
    }

    TfrmGmBuSite *site = openSite(2026, 11);
    QVERIFY(site);
    const int row = siteRow(*site->list, QString::fromLatin1(kSite), QString::fromLatin1(kTeam));
    QVERIFY(row >= 0);
    QCOMPARE(value(*site->list, row, "kumk3"), paidNoLabour);
    QCOMPARE(value(*site->list, row, "kumk4"), paidNow);
    shot(site);
    // 전체실행's figures of the team's work types (the "A" types left out).
    const std::string exe = scalar(
        "select coalesce(sum(d.dekumk), 0) || '/' || coalesce(sum(d.debkumk), 0) from gmdemexe d "
        "join gmsubconst s on s.member_mid = d.member_mid and s.gsscode = d.descode and "
        "s.gslsucode = d.desucode1 and s.gssucode = d.desucode2 where d.descode = 'S25101' and "
        "trim(s.gslsucodeup) = 'T001' and substr(d.desucode1, 1, 1) <> 'A'");
    QCOMPARE(value(*site->list, row, "kumk1").toPlainString() + u'/' +
                 value(*site->list, row, "kumk2").toPlainString(),
             QString::fromStdString(exe));

    TfrmGmBuMonth *month = openMonth(2026, 1, 2026, 11);
    QVERIFY(month);
    QVERIFY(month->search());
    const data::RecordSet &rs = *month->cdsGmBuMon;
    int teamTotal = -1, first = -1;
    for (int r = 0; r < rs.recordCount(); ++r) {
        const data::Record rec = rs.record(r);
        if (rec.fieldByName(QStringLiteral("bcode")).asString() != QLatin1String(kTeam))
            continue;
        if (rec.fieldByName(QStringLiteral("subcode")).asString() == u"ZZZ")
            teamTotal = r;
        else if (first < 0)
            first = r;
    }
    QVERIFY(teamTotal >= 0 && first >= 0);
    // Everything paid up to November, every class: the billing's cumulative paid amount.
    QCOMPARE(value(rs, teamTotal, "preupr") + value(rs, teamTotal, "totalsum"),
             billed.calcaggsumupr);
    QCOMPARE(value(rs, teamTotal, "a202611"), billed.aggkumk);
    shot(month);
    // The team's budget on its first class row, as 전체실행 has it.
    QCOMPARE(value(rs, first, "eekumk").toPlainString() + u'/' +
                 value(rs, first, "eakumk").toPlainString(),
             QString::fromStdString(exe));
}

void TestGmBuSummary::siteSummaryPrint()
{
    TfrmGmBuSite *w = openSite(2026, 11);
    QVERIFY(w);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("gmq13010.pdf"));
    reports::ShowReportOptions options;
    options.output = reports::ReportOutput::Pdf;
    options.pdfPath = path;
    w->print->setShowOptions(options);
    w->btnPrint->click();
    QVERIFY(!w->pnlPrint->isHidden());
    QCOMPARE(scalar("select count(*) || '/' || max(potitle) from prtopt where pogubn = '61' and "
                    "popcode = '13010'"),
             std::string("1/부분책임집계표"));
    w->pnlPrint->BitBtn8->click();
    QVERIFY(QFile::exists(path));
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
    p.waitForFinished(60000);
    static const QRegularExpression other(QStringLiteral("[^\\p{L}\\p{N}]"));
    const QString text = QString::fromUtf8(p.readAllStandardOutput()).remove(other);
    for (QString expected : {QStringLiteral("부분책임집계표"), QStringLiteral("외주실행금액"),
                             QStringLiteral("전전월누계"), QStringLiteral("투입누계"),
                             QStringLiteral("합계")})
        QVERIFY2(text.contains(expected.remove(other)), qPrintable(expected));
}

QTEST_MAIN(TestGmBuSummary)
#include "tst_gmbusummary.moc"
