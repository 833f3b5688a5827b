// The management attendance list driven offscreen against a real tenant server over a copy of
// the demo member: the kind of day and the standard times it judges by, the staff it lists and
// how it judges them, the titles of the two days, the outsourcing company setting (also for a
// member without its settings row, and for a read-only user), the order, the layout it prints
// and the workbook with its "비고" column.
#include "LabourWindows.h"
#include "ModuleShell.h"
#include "PageModel.h"
#include "PrintPanel.h"
#include "PromptScript.h"
#include "RecordSet.h"
#include "RecordSetGrid.h"
#include "ReportEngine.h"
#include "ReportRegistry.h"
#include "TfrmGmBeList.h"
#include "TfrmHlpOne.h"
#include "WindowRegistry.h"
#include "XlsxSheet.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

#include <memory>

using namespace qx;
using qx::modules::TfrmGmBeList;
using qx::test::ModuleShell;

namespace {

// Removes every character that is neither a Unicode letter nor a digit, so texts compare without
// regard to spaces, punctuation, brackets or line breaks. For example, "(2026년10월13일)" becomes
// "2026년10월13일". The parameter is taken by value, so the caller's string is left unchanged.
QString lettersOf(QString text)
{
    // Static, so the pattern is compiled once and reused by every call.
    static const QRegularExpression other(QStringLiteral("[^\\p{L}\\p{N}]"));
    return text.remove(other);
}

// Extracts the PDF's text with pdftotext, keeping the layout and writing to standard output ("-"),
// then keeps only letters and digits. If the tool produces nothing, the result is empty and every
// later `contains` check on it fails.
QString pdfLetters(const QString &path)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
    // Waits up to sixty seconds; whatever output exists by then is used.
    p.waitForFinished(60000);
    return lettersOf(QString::fromUtf8(p.readAllStandardOutput()));
}

// Standard times of one table: arrival, and leaving times with their credits.
std::string times(const std::string &table, const std::string &in, const std::string &leave1,
                  const std::string &credit1, const std::string &leave2,
                  const std::string &credit2)
{
    // Empties the table, then inserts one row for QVDEMO. Each time must be "HH:MM": substr(0, 2)
    // takes the hour and substr(3, 2) the minute, so "08:30" gives '08' and '30'. Credits are
    // spliced in unquoted as numbers.
    std::string sql = "delete from " + table + "; insert into " + table +
                      " (member_mid, inhour1, inmin1, outhour1, outmin1, wrgong11, outhour2, "
                      "outmin2, wrgong12) values ('QVDEMO', '" + in.substr(0, 2) + "', '" +
                      in.substr(3, 2) + "', '" + leave1.substr(0, 2) + "', '" +
                      leave1.substr(3, 2) + "', " + credit1 + ", '" + leave2.substr(0, 2) +
                      "', '" + leave2.substr(3, 2) + "', " + credit2 + ")";
    return sql;
}

// Joins into one comma-separated string the first two staff numbers, in order, that the window
// would list. They must be staff of company 00, not marked unused, with an occupation option in
// the listed set, and belonging to the company stored in the settings row. Their site and its PM
// user must also exist. The test needs exactly two, so the demo must hold at least two such staff.
const std::string kStaff =
    "select string_agg(ljuno, ',' order by ljuno) from (select la.ljuno from labor la "
    "join gmocctype g on g.member_mid = la.member_mid and g.ocode = la.locode "
    "join site s on s.member_mid = la.member_mid and s.scode = la.lscode "
    "join puser p on p.member_mid = s.member_mid and p.puid = s.spm "
    "where la.member_mid = 'QVDEMO' and la.lcomcode = '00' and coalesce(la.laboruse, '') <> '1' "
    "and g.ooption1 in ('1','2','3','4','5','6','8','9') "
    "and la.lccode = (select ncbigo1 from gmnmconfig where member_mid = 'QVDEMO') "
    "order by la.ljuno limit 2) x";

} // namespace

// Each private slot is a Qt test function. cleanup runs after each one and puts back the standard
// times the tests overwrite.
class TestGmBeList : public QObject
{
    Q_OBJECT

private slots:
    // Runs once before all tests. It saves copies of the three standard-time tables so that
    // cleanup can restore them.
    void initTestCase();
    // Runs after every test function, and after every data row of a data-driven test.
    void cleanup();

    void kindOfDayAndItsTimes_data();
    void kindOfDayAndItsTimes();
    void arrivalsAndLeavingsAgainstTheLimits();
    void staffOfTheCompanyInPmOrder();
    void settingChangesTheCompany();
    void settingAddsTheMissingSettingsRow();
    void readOnlyUserCannotChangeTheSetting();
    void siteUserHasNoAttendanceList();
    void layoutAndWorkbook();

private:
    // Defaults to PARKJS; the other tests rely on this user getting the window with write rights.
    TfrmGmBeList *open(const QString &user = QStringLiteral("PARKJS"));
    void search(TfrmGmBeList *w, const QDate &day);
    std::string scalar(const std::string &sql) { return m_shell->scalar(sql); }
    // Reads one field from every record of the window's list, in the list's current order, as
    // strings.
    QStringList column(TfrmGmBeList *w, const char *field) const;

    // Owned for the whole run; every login, query and window opening goes through it.
    std::unique_ptr<ModuleShell> m_shell;
};

void TestGmBeList::initTestCase()
{
    m_shell = std::make_unique<ModuleShell>("gmbelist");
    // Registers the labour windows so that openFromMenu can find and build TfrmGmBeList by its
    // class name.
    modules::registerLabourWindows(qx::WindowRegistry::instance());
    // The demo's standard times, kept to be put back.
    m_shell->exec("create table keep_betime as select * from betime; "
                  "create table keep_betime2 as select * from betime2; "
                  "create table keep_betime3 as select * from betime3");
}

void TestGmBeList::cleanup()
{
    // Logs out before restoring, so the next test's login starts without a window or session left
    // over.
    m_shell->logout();
    // Restores the standard times and removes every 2027 calendar row, which only
    // kindOfDayAndItsTimes inserts.
    m_shell->exec("delete from betime; insert into betime select * from keep_betime; "
                  "delete from betime2; insert into betime2 select * from keep_betime2; "
                  "delete from betime3; insert into betime3 select * from keep_betime3; "
                  "delete from beday where bdyyyymm like '2027%'");
}

TfrmGmBeList *TestGmBeList::open(const QString &user)
{
    m_shell->login(user);
    // qobject_cast yields null when the menu gives no window or one of another type, which is why
    // each caller checks the result with QVERIFY.
    return qobject_cast<TfrmGmBeList *>(m_shell->openFromMenu(QStringLiteral("TfrmGmBeList")));
}

void TestGmBeList::search(TfrmGmBeList *w, const QDate &day)
{
    // The date alone does not search; clicking btnExe runs the query for it.
    w->edtDate->setDate(day);
    w->btnExe->click();
}

QStringList TestGmBeList::column(TfrmGmBeList *w, const char *field) const
{
    QStringList values;
    for (int r = 0; r < w->list->recordCount(); ++r)
        values << w->list->record(r).fieldByName(QString::fromLatin1(field)).asString();
    return values;
}

// The "kind" codes asserted here are 3 for a weekday, 7 for Saturday, 1 for a holiday and 0 for a
// Sunday that a calendar leaves unmarked. The leaving limit is where the credits of the kind's
// table reach a full day. Betime gives 0.5 + 0.5 at 18:00, so "1800". Betime2 gives 1 at 12:00, so
// "1200". Betime3 gives 0.5 + 0.5 at 16:00, so "1600".
void TestGmBeList::kindOfDayAndItsTimes_data()
{
    // The calendar is an SQL set clause for the beday row of 202701; bdd5 and bdd10 are the
    // columns for the 5th and 10th.
    QTest::addColumn<QString>("calendar"); // marks of January 2027, empty: no calendar
    QTest::addColumn<QString>("day");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("leaving"); // the limit with the day as the previous day
    // betime: 12:00 + 18:00 make the day; betime2 (Saturday) 12:00 alone; betime3 (holiday)
    // 0.5 at 12:00 and 0.5 at 16:00.
    QTest::addRow("a weekday without calendar") << "" << "20270105" << 3 << "202701051800";
    QTest::addRow("a Saturday without calendar") << "" << "20270109" << 7 << "202701091200";
    QTest::addRow("a Sunday without calendar") << "" << "20270110" << 1 << "202701101600";
    // Once a calendar exists, a Sunday it does not mark counts as kind 0 and takes betime's 18:00.
    // A Saturday it does not mark still stays kind 7.
    QTest::addRow("a Sunday the calendar leaves unmarked")
        << "bdd5 = '1'" << "20270110" << 0 << "202701101800";
    QTest::addRow("a Sunday the calendar marks") << "bdd10 = '1'" << "20270110" << 1
                                                 << "202701101600";
    QTest::addRow("a weekday holiday") << "bdd5 = '1'" << "20270105" << 1 << "202701051600";
    QTest::addRow("a Saturday the calendar knows") << "bdd5 = '1'" << "20270109" << 7
                                                   << "202701091200";
}

void TestGmBeList::kindOfDayAndItsTimes()
{
    QFETCH(QString, calendar);
    QFETCH(QString, day);
    QFETCH(int, kind);
    QFETCH(QString, leaving);
    // All three tables are filled in every row, so the kind alone decides which arrival and
    // leaving limits appear.
    m_shell->exec(times("betime", "08:30", "12:00", "0.5", "18:00", "0.5"));
    m_shell->exec(times("betime2", "08:00", "12:00", "1", "15:00", "0.5"));
    m_shell->exec(times("betime3", "09:00", "12:00", "0.5", "16:00", "0.5"));
    if (!calendar.isEmpty())
        m_shell->exec("insert into beday (member_mid, bdyyyymm) values ('QVDEMO', '202701'); "
                      "update beday set " + calendar.toStdString() +
                      " where bdyyyymm = '202701'");
    TfrmGmBeList *w = open();
    QVERIFY(w);
    QCOMPARE(w->dayKind(day), kind);
    QCOMPARE(w->leavingLimit(day), leaving);
    // Maps the kind to its table, so the expected arrival below follows from it: betime gives
    // "0830", betime2 "0800" and betime3 "0900".
    const QString table = TfrmGmBeList::timesTable(w->dayKind(day));
    QCOMPARE(w->arrivalLimit(day), day + (table == QStringLiteral("betime")    ? "0830"
                                          : table == QStringLiteral("betime2") ? "0800"
                                                                               : "0900"));
    // Without the kind's standard times: every arrival is late, no leaving early.
    m_shell->exec("delete from " + table.toStdString());
    // With the table empty, the arrival limit falls back to midnight of the day and the leaving
    // limit to the bare date with no time part.
    QCOMPARE(w->arrivalLimit(day), day + QStringLiteral("0000"));
    QCOMPARE(w->leavingLimit(day), day);
}

void TestGmBeList::arrivalsAndLeavingsAgainstTheLimits()
{
    // Standard arrival 08:30; leaving credits 0.5 at 12:00 and 0.5 at 18:00. On Tuesday
    // 2027-01-05 one of two staff came at 08:30 after leaving at 18:00 on Monday, the other at
    // 08:29 after leaving at 18:01; nothing else is recorded for them.
    m_shell->exec(times("betime", "08:30", "12:00", "0.5", "18:00", "0.5"));
    // Two real staff numbers of the configured company, so the inserted records land on rows the
    // window lists.
    const QStringList staff = QString::fromStdString(scalar(kStaff)).split(u',');
    QCOMPARE(staff.size(), 2);
    const std::string a = staff.at(0).toStdString(), b = staff.at(1).toStdString();
    // Arrival at exactly 08:30:00 must come out late and 08:29:59 normal. So an arrival counts as
    // on time only before the limit minute.
    m_shell->exec("insert into beiworkday (member_mid, beiwdcomcode, beiwdjuno, beiwdnal, "
                  "beiwdintime) values ('QVDEMO', '00', '" + a + "', '20270105', "
                  "'2027-01-05 08:30:00'), ('QVDEMO', '00', '" + b + "', '20270105', "
                  "'2027-01-05 08:29:59')");
    // The leavings are dated the previous day, Monday, because the list judges yesterday's leaving
    // next to today's arrival. 18:00:59 counts as early and 18:01:00 as normal, so only a leaving
    // after the limit minute is normal.
    m_shell->exec("insert into beoworkday (member_mid, beowdcomcode, beowdjuno, beowdnal, "
                  "beowdouttime) values ('QVDEMO', '00', '" + a + "', '20270104', "
                  "'2027-01-04 18:00:59'), ('QVDEMO', '00', '" + b + "', '20270104', "
                  "'2027-01-04 18:01:00')");
    TfrmGmBeList *w = open();
    QVERIFY(w);
    search(w, QDate(2027, 1, 5));
    QVERIFY(w->list->locate("ljuno", staff.at(0)));
    QCOMPARE(w->list->fieldByName("nowdt").asString(), QStringLiteral("지각"));
    QCOMPARE(w->list->fieldByName("predt").asString(), QStringLiteral("조퇴"));
    QVERIFY(w->list->locate("ljuno", staff.at(1)));
    QCOMPARE(w->list->fieldByName("nowdt").asString(), QStringLiteral("정상출근"));
    QCOMPARE(w->list->fieldByName("predt").asString(), QStringLiteral("정상퇴근"));
    // Staff without records show empty cells.
    int empty = 0;
    for (int r = 0; r < w->list->recordCount(); ++r)
        empty += w->list->record(r).value("nowdt").toString().isEmpty() ? 1 : 0;
    // Exactly the two staff with records have a judgement; every other row is empty.
    QCOMPARE(empty, w->list->recordCount() - 2);
    // Columns 5 and 6 carry the previous day and the searched day in their titles.
    QCOMPARE(w->grid->columns().at(5).title, QStringLiteral("전일퇴근 (2027년01월04일)"));
    QCOMPARE(w->grid->columns().at(6).title, QStringLiteral("금일출근 (2027년01월05일)"));
    // These rows are not covered by cleanup, so the test removes them itself.
    m_shell->exec("delete from beiworkday where beiwdnal = '20270105'; "
                  "delete from beoworkday where beowdnal = '20270104'");
}

void TestGmBeList::staffOfTheCompanyInPmOrder()
{
    TfrmGmBeList *w = open();
    QVERIFY(w);
    // Both the index before the search and the text after it are checked, so the search is shown
    // to read and label in PM order.
    w->cbOrder->setCurrentIndex(0);
    search(w, QDate(2026, 10, 14));
    // Every search reads in PM order and says so.
    QCOMPARE(w->cbOrder->currentText(), QStringLiteral("PM순"));
    // The same filter as kStaff, without the limit; the company code is appended below.
    const std::string count =
        "select count(*) from labor la join gmocctype g on g.member_mid = la.member_mid and "
        "g.ocode = la.locode join site s on s.member_mid = la.member_mid and s.scode = la.lscode "
        "join puser p on p.member_mid = s.member_mid and p.puid = s.spm where la.member_mid = "
        "'QVDEMO' and la.lcomcode = '00' and coalesce(la.laboruse, '') <> '1' and g.ooption1 in "
        "('1','2','3','4','5','6','8','9') and la.lccode = ";
    // H001 is the company the demo's settings row holds, so the list must contain exactly its
    // staff.
    QCOMPARE(QString::number(w->list->recordCount()),
             QString::fromStdString(scalar(count + "'H001'")));
    QVERIFY(w->list->recordCount() > 0);
    const QStringList pms = column(w, "spm");
    QStringList sorted = pms;
    sorted.sort();
    // QStringList::sort compares code units with case sensitivity, so the window's PM order must
    // match that ordering.
    QCOMPARE(pms, sorted);
    // On a working day of the demo most staff came and left: both judgements appear.
    const QStringList came = column(w, "nowdt");
    QVERIFY(came.contains(QStringLiteral("정상출근")));
    QVERIFY(column(w, "predt").contains(QStringLiteral("정상퇴근")));
    // The order on screen sorts the rows read, no new search.
    w->cbOrder->setCurrentIndex(1); // 현장명칭순
    QStringList names = column(w, "sname");
    QStringList byName = names;
    byName.sort();
    QCOMPARE(names, byName);
    QCOMPARE(w->cbOrder->currentText(), QStringLiteral("현장명칭순"));
    // A staff member no longer in use is not listed.
    m_shell->exec("update labor set laboruse = '1' where ljuno = '" +
                  w->list->record(0).value("ljuno").toString().toStdString() + "'");
    const int before = w->list->recordCount();
    w->btnExe->click();
    // A fresh search must drop exactly that one row.
    QCOMPARE(w->list->recordCount(), before - 1);
    m_shell->exec("update labor set laboruse = '' where laboruse = '1'");
}

void TestGmBeList::settingChangesTheCompany()
{
    TfrmGmBeList *w = open();
    QVERIFY(w);
    search(w, QDate(2026, 10, 14));
    const int staff = w->list->recordCount();
    // Opening the panel must show the stored company, H001, together with its name.
    w->btnSetting->click();
    QVERIFY(!w->pnlSetting->isHidden());
    QCOMPARE(w->edtCompany->text(), QStringLiteral("H001"));
    QVERIFY(!w->lblCompanyName->text().isEmpty());
    // The lookup offers subcontractors only.
    QStringList offered;
    {
        PromptScript prompts;
        // Collects the codes the lookup offers, selects T001 and accepts, which fills edtCompany.
        prompts.expectDialog("frmHlpOne", [&](QDialog &dialog) {
            auto &d = static_cast<qx::TfrmHlpOne &>(dialog);
            for (int r = 0; r < d.cdstOne->recordCount(); ++r)
                offered << d.cdstOne->record(r).value("ccode").toString();
            d.cdstOne->locate("ccode", "T001");
            return int(QDialog::Accepted);
        });
        w->sbCompany->click();
    }
    // The number offered must equal the count of the member's customers whose cchk is '1'.
    QCOMPARE(QString::number(offered.size()),
             QString::fromStdString(scalar("select count(*) from customer where "
                                           "member_mid = 'QVDEMO' and cchk = '1'")));
    QCOMPARE(w->edtCompany->text(), QStringLiteral("T001"));
    {
        PromptScript prompts;
        // Saving must show the saved message under the window's caption, and then hide the panel.
        prompts.expectMessage(TfrmGmBeList::kSaved, Prompter::Ok, TfrmGmBeList::kCaption);
        w->btnSave->click();
    }
    QVERIFY(w->pnlSetting->isHidden());
    QCOMPARE(scalar("select ncbigo1 from gmnmconfig where member_mid = 'QVDEMO'"),
             std::string("T001"));
    // The list now shows the staff of that company (the demo has none there).
    QVERIFY(w->list->recordCount() != staff);
    // "취소" leaves the setting as it is.
    w->btnSetting->click();
    // The edit is discarded by "취소"; the stored company stays T001.
    w->edtCompany->setText(QStringLiteral("H001"));
    w->btnCancel->click();
    QVERIFY(w->pnlSetting->isHidden());
    QCOMPARE(scalar("select ncbigo1 from gmnmconfig where member_mid = 'QVDEMO'"),
             std::string("T001"));
    // Puts the demo's company back for the tests that follow.
    m_shell->exec("update gmnmconfig set ncbigo1 = 'H001'");
}

void TestGmBeList::settingAddsTheMissingSettingsRow()
{
    // Keeps the settings rows to restore them, then removes them all, so the window starts with no
    // company.
    m_shell->exec("create table keep_config as select * from gmnmconfig; delete from gmnmconfig");
    TfrmGmBeList *w = open();
    QVERIFY(w);
    // No company set: only staff without a company would be listed.
    search(w, QDate(2026, 10, 14));
    QCOMPARE(w->list->recordCount(), 0);
    w->btnSetting->click();
    QVERIFY(w->edtCompany->text().isEmpty());
    w->edtCompany->setText(QStringLiteral("H001"));
    {
        PromptScript prompts;
        prompts.expectMessage(TfrmGmBeList::kSaved, Prompter::Ok, TfrmGmBeList::kCaption);
        w->btnSave->click();
    }
    // Saving must insert exactly one row holding H001, with ncoutmonth left null; coalesce shows
    // that null as '-'.
    QCOMPARE(scalar("select count(*) || '/' || max(ncbigo1) || '/' || "
                    "coalesce(max(ncoutmonth), '-') from gmnmconfig"),
             std::string("1/H001/-"));
    // After the save the list is read again and now has staff.
    QVERIFY(w->list->recordCount() > 0);
    m_shell->exec("delete from gmnmconfig; insert into gmnmconfig select * from keep_config; "
                  "drop table keep_config");
}

void TestGmBeList::readOnlyUserCannotChangeTheSetting()
{
    // Deletes any earlier limit first, so the insert cannot duplicate a row.
    m_shell->exec("delete from menulimit where puser_puid = 'CHOIMJ' and mncode = 'GmBeList'");
    // A limit of '1' on this menu for CHOIMJ is what the window must read as a read-only right.
    m_shell->exec("insert into menulimit (puser_member_mid, puser_program_prgcode, puser_puid, "
                  "mncode, mnlimit) values ('QVDEMO', '61', 'CHOIMJ', 'GmBeList', '1')");
    TfrmGmBeList *w = open(QStringLiteral("CHOIMJ"));
    QVERIFY(w);
    QVERIFY(w->hasReadOnlyRight());
    search(w, QDate(2026, 10, 14));
    QVERIFY(w->list->recordCount() > 0);
    w->btnSetting->click();
    // A read-only user may still search and view the setting, but cannot save it or look up
    // another company.
    QCOMPARE(w->edtCompany->text(), QStringLiteral("H001"));
    QVERIFY(!w->btnSave->isEnabled());
    QVERIFY(!w->sbCompany->isEnabled());
    m_shell->exec("delete from menulimit where puser_puid = 'CHOIMJ' and mncode = 'GmBeList'");
}

void TestGmBeList::siteUserHasNoAttendanceList()
{
    // The list is head office's: a user bound to a site does not get it from the menu, and a
    // direct write of the setting by such a user is refused by the server (its own test).
    m_shell->login(QStringLiteral("LEESH"));
    // For a site-bound user the menu must return no window at all.
    QVERIFY(!m_shell->openFromMenu(QStringLiteral("TfrmGmBeList")));
}

void TestGmBeList::layoutAndWorkbook()
{
    TfrmGmBeList *w = open();
    QVERIFY(w);
    search(w, QDate(2026, 10, 14));
    QVERIFY(w->list->recordCount() > 0);
    // Lays out report GMQ47010 from the window's own report arguments, with its title and the
    // searched day.
    const reports::PageModel model = reports::layoutReport(
        reports::ReportRegistry::instance().create("GMQ47010", w->reportContext().arguments()),
        {QStringLiteral("관리출퇴근리스트"), {}, {}, QStringLiteral("20261014")});
    QVERIFY(!model.pages.isEmpty());
    // The report heads show the previous day and the searched day, like the grid titles.
    QCOMPARE(model.pages.first().find("qrlH1")->text(), QStringLiteral("(2026년10월13일)"));
    QCOMPARE(model.pages.first().find("qrlH2")->text(), QStringLiteral("(2026년10월14일)"));
    QStringList staff;
    QString early, late;
    // Names are gathered from every page; line breaks inside a wrapped name become spaces to match
    // the grid's value.
    for (const reports::Page &p : model.pages) {
        for (const reports::PageItem *item : p.findAll(QStringLiteral("lname")))
            staff << item->text().replace(u'\n', u' ');
        if (const reports::PageItem *item = p.find("qrsEarly"))
            early = item->text();
        if (const reports::PageItem *item = p.find("qrsLate"))
            late = item->text();
    }
    QCOMPARE(staff, column(w, "lname"));
    // The report's totals must equal the counts of 조퇴 and 지각 in the listed rows.
    QCOMPARE(early, QString::number(column(w, "predt").count(QStringLiteral("조퇴"))));
    QCOMPARE(late, QString::number(column(w, "nowdt").count(QStringLiteral("지각"))));

    // The directory and the PDF in it are removed when `dir` goes out of scope.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("gmq47010.pdf"));
    reports::ShowReportOptions options;
    options.output = reports::ReportOutput::Pdf;
    options.pdfPath = path;
    // Sends the output to a PDF at `path` instead of showing it.
    w->print->setShowOptions(options);
    w->btnPrint->click();
    QCOMPARE(w->pnlPrint->reportTitle(), QStringLiteral("관리출퇴근리스트"));
    // Opening the print panel alone writes nothing; BitBtn8 produces the output.
    w->pnlPrint->BitBtn8->click();
    const QString text = pdfLetters(path);
    // Both sides pass through lettersOf, because pdftotext's layout spacing differs from the
    // strings.
    for (const QString &expected : {QStringLiteral("관리출퇴근리스트"), QStringLiteral("담당PM"),
                                    QStringLiteral("(2026년10월13일)"),
                                    w->list->record(0).value("lname").toString()})
        QVERIFY2(text.contains(lettersOf(expected)), qPrintable(expected + " missing in: " + text));
    // Only when QX_REPORT_PNG is set does it render the PDF to PNG images at 60 dpi under that
    // prefix.
    if (!qEnvironmentVariableIsEmpty("QX_REPORT_PNG"))
        QProcess::execute(QStringLiteral("pdftoppm"),
                          {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("60"), path,
                           qEnvironmentVariable("QX_REPORT_PNG")});

    // The file of another day than the one on screen asks for a search in the words of
    // printing, and has an empty "비고" column after the grid's.
    w->edtDate->setDate(QDate(2026, 10, 15));
    // The file name is built from the day in the date field, not the day last searched.
    const QString base = QStringLiteral("2026년 10월 15일_관리출퇴근리스트");
    const QString file = ReportFolderPath() + u'/' + base + QStringLiteral(".xlsx");
    {
        // Three messages are expected in order: the search notice, the save question answered Yes,
        // and the completion notice.
        PromptScript prompts;
        prompts.expectMessage(QStringLiteral(" 조회 작업 후 출력합니다. "));
        prompts.expectMessage(base + QStringLiteral("를 EXCEL 로 저장하시겠습니까?\r\r") +
                                  QDir::toNativeSeparators(file) +
                                  QStringLiteral(" 로 저장됩니다."),
                              Prompter::Yes, QStringLiteral("EXCEL 저장"));
        prompts.expectMessage(QStringLiteral(" 저장작업이 완료되었습니다. "));
        w->btnExcel->click();
    }
    // The export ran a search for the new day before writing.
    QCOMPARE(w->searchedDay(), QStringLiteral("20261015"));
    const qx::test::Sheet sheet = qx::test::readXlsx(file);
    // The first row holds the grid titles, so F1 names the previous day, the 14th.
    QCOMPARE(sheet.text("F1"), QStringLiteral("전일퇴근 (2026년10월14일)"));
    QCOMPARE(sheet.text("H1"), QStringLiteral("비고"));
    // Data starts at row 2; column E holds the name and H, 비고, stays empty on every row.
    for (int r = 0; r < w->list->recordCount(); ++r) {
        const QString n = QString::number(r + 2);
        QCOMPARE(sheet.text("E" + n), w->list->record(r).value("lname").toString());
        QCOMPARE(sheet.text("H" + n), QString());
    }

    // No staff: nothing printed, nothing written.
    m_shell->exec("update gmnmconfig set ncbigo1 = 'ZZZZ'");
    w->btnExe->click();
    QCOMPARE(w->list->recordCount(), 0);
    {
        PromptScript prompts;
        prompts.expectMessage(QStringLiteral("작업할 내용이 없습니다."));
        w->btnExcel->click();
    }
    // The print panel still opens with no rows; only its output button refuses.
    w->btnPrint->click();
    {
        PromptScript prompts;
        prompts.expectMessage(QStringLiteral("출력할 데이터가 없습니다."));
        w->pnlPrint->BitBtn8->click();
    }
    // Restores the demo's company for any later run.
    m_shell->exec("update gmnmconfig set ncbigo1 = 'H001'");
}

// Creates the application object and runs every private slot in declaration order.
QTEST_MAIN(TestGmBeList)
#include "tst_gmbelist.moc"
