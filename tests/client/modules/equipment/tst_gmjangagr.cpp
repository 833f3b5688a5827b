// The contract register and the monthly claim sheet of the equipment and outsourcing contracts,
// driven offscreen against a real tenant server over a copy of the demo member: the contracts
// and their totals per kind, a line typed from the keyboard with its supplier from the lookup,
// the checks, a typed line kept when the window closes, a contract with claims that cannot be
// deleted; the claim lines made from the contracts (once, in the month read, with the month's
// payment dates of another site), the orphans removed, the derived figures and the totals, the
// payment schedule applied to the site on screen only and after a question, a read-only right,
// and the workbooks of both windows.
#include "EquipmentWindows.h"
#include "ExcelExport.h"
#include "ModuleShell.h"
#include "PeriodSelector.h"
#include "PromptScript.h"
#include "RecordSet.h"
#include "RecordSetGrid.h"
#include "SiteSelector.h"
#include "TfrmGMJangAgr.h"
#include "TfrmGmJangDem.h"
#include "TfrmHlpOne.h"
#include "WindowRegistry.h"
#include "XlsxSheet.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

#include <memory>

using namespace qx;
using qx::data::RecordSet;
using qx::modules::TfrmGMJangAgr;
using qx::modules::TfrmGmJangDem;
using qx::test::ModuleShell;

namespace {

// Returns the readOnly flag of the first grid column bound to the field. A field with no column
// gives false, so a misspelled field name reads as an editable column instead of failing the
// lookup.
bool columnReadOnly(const RecordSetGrid *grid, const QString &field)
{
    for (const GridColumn &c : grid->columns())
        if (c.fieldName == field)
            return c.readOnly;
    return false;
}

} // namespace

namespace {

// The code of the site most tests work on. The SQL strings below repeat the literal 'S25101'
// instead of using this constant, so a change here must be made in those queries as well.
const char *const kSite = "S25101";
const QString kSiteName = QStringLiteral("서울 마곡 물류센터 신축공사");

} // namespace

// Each test function starts from tables that init has restored and logs in through open or claims.
// cleanup logs out, so every test function logs in afresh.
class TestGmJangAgr : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void contractsOfTheSiteWithTotalsPerKind();
    void lineTypedFromTheKeyboard();
    void kindMustBeChosen();
    void typedLineIsSavedWhenTheWindowCloses();
    void contractWithClaimsIsNotDeleted();
    void contractWorkbook();

    void claimLinesMadeOnceInTheMonthRead();
    void newSiteTakesTheMonthsPaymentDates();
    void removedContractTakesItsEmptyLines();
    void figuresAndTotalsAgreeWithTheTable();
    void amountTypedIsWrittenAtOnce();
    void newPaymentDatePaysTheBalance_data();
    void newPaymentDatePaysTheBalance();
    void clearedDateEmptiesThisSiteOnly();
    void scheduleIsAllOrNothing();
    void readOnlyRightWritesNothing();
    void claimWorkbook();

private:
    template <typename W> W *open(const QString &windowClass, const QString &user = "PARKJS");
    TfrmGmJangDem *claims(const QString &site, int year, int month,
                          const QString &user = "PARKJS");
    QLineEdit *editor(RecordSetGrid *grid);
    // Returns the first value of the query as text, which the tests compare as strings or parse
    // with std::stoi and Decimal::fromString.
    std::string scalar(const std::string &sql) { return m_shell->scalar(sql); }
    void setRight(const char *user, const char *item, const char *right);

    // Owns the connection to the tenant server for the whole run; initTestCase creates it before
    // any other slot runs.
    std::unique_ptr<ModuleShell> m_shell;
};

void TestGmJangAgr::initTestCase()
{
    m_shell = std::make_unique<ModuleShell>("gmjangagr");
    modules::registerEquipmentWindows(qx::WindowRegistry::instance());
    // The three keep_ copies are taken once per run, before any test has changed anything. init
    // copies them back before every test function, so a test may insert, delete or update rows
    // freely.
    m_shell->exec("create table keep_agr as select * from gmjangagr");
    m_shell->exec("create table keep_dem as select * from gmjangdem");
    m_shell->exec("create table keep_limit as select * from menulimit");
}

void TestGmJangAgr::init()
{
    // The trigger is off only while every contract is deleted and reinserted, and it is on again
    // before the claims are restored. The tests themselves therefore run with it active.
    m_shell->exec("alter table gmjangagr disable trigger gmjangagr_keeps_claims");
    m_shell->exec("delete from gmjangagr; insert into gmjangagr select * from keep_agr");
    m_shell->exec("alter table gmjangagr enable trigger gmjangagr_keeps_claims");
    // Claim lines and rights are replaced wholesale, so rows a test added, such as the payments of
    // another site, do not reach the next test.
    m_shell->exec("delete from gmjangdem; insert into gmjangdem select * from keep_dem");
    m_shell->exec("delete from menulimit; insert into menulimit select * from keep_limit");
}

void TestGmJangAgr::cleanup()
{
    // Besides logging out, this drops the refusing trigger that scheduleIsAllOrNothing installs.
    // "if exists" is needed because only that test creates the trigger, and a failed check there
    // returns before its own drop runs.
    m_shell->logout();
    m_shell->exec("drop trigger if exists refuse on gmjangdem");
}

// Logs in as the given user and opens the window from the menu. qobject_cast yields null when
// nothing opened or the window is of another class, which every caller checks with QVERIFY.
template <typename W> W *TestGmJangAgr::open(const QString &windowClass, const QString &user)
{
    m_shell->login(user);
    return qobject_cast<W *>(m_shell->openFromMenu(windowClass));
}

// Opens the claim window and reads one month: site, then period, then the read button. The result
// is the window after that read, or null only when it could not be opened.
TfrmGmJangDem *TestGmJangAgr::claims(const QString &site, int year, int month,
                                     const QString &user)
{
    auto *w = open<TfrmGmJangDem>("TfrmGmJangDem", user);
    if (!w)
        return nullptr;
    // A fixed selector is left as it is, so a user bound to a site keeps the own site whatever
    // site is asked for.
    if (!w->site->isFixed())
        w->site->setSite(site, QString());
    w->period->setPeriod(year, month);
    w->btnExe->click();
    return w;
}

// Finds the in-place cell editor as the first visible line edit under the viewport, or null when
// no cell is being edited. The tests look it up again after each key instead of keeping the
// pointer across cells.
QLineEdit *TestGmJangAgr::editor(RecordSetGrid *grid)
{
    for (QLineEdit *open : grid->viewport()->findChildren<QLineEdit *>())
        if (open->isVisible())
            return open;
    return nullptr;
}

// Gives a user one right on one menu item. The arguments go straight into the SQL text, so they
// must contain no single quote.
void TestGmJangAgr::setRight(const char *user, const char *item, const char *right)
{
    // The old row is deleted first, so the insert never leaves two rights for the same user and
    // item.
    m_shell->exec(std::string("delete from menulimit where puser_puid = '") + user +
                  "' and mncode = '" + item + "'");
    m_shell->exec(std::string("insert into menulimit (puser_member_mid, puser_program_prgcode, "
                              "puser_puid, mncode, mnlimit) values ('QVDEMO', '61', '") +
                  user + "', '" + item + "', '" + right + "')");
}

// ---- contracts -----------------------------------------------------------------------------

void TestGmJangAgr::contractsOfTheSiteWithTotalsPerKind()
{
    auto *w = open<TfrmGMJangAgr>("TfrmGMJangAgr");
    QVERIFY(w);
    QCOMPARE(w->windowTitle(), TfrmGMJangAgr::kCaption);
    QCOMPARE(w->cbOrder->currentText(), QStringLiteral("업체구분순"));
    // Choosing the site reads its contracts by itself; no button is clicked before the record set
    // is checked.
    w->site->setSite(kSite, kSiteName);
    RecordSet *rs = w->cdstGmjangagr;
    // The count comes from the table, so the check follows whatever the demo copy holds instead of
    // a fixed number.
    QCOMPARE(rs->recordCount(),
             std::stoi(scalar("select count(*) from gmjangagr where jascode = 'S25101'")));
    // With the default order by kind, the current line right after the read is an outsourcing line
    // (kind '0').
    QCOMPARE(rs->fieldByName("calcname").asString(), QStringLiteral("외주공사비"));
    QCOMPARE(rs->fieldByName("cname").asString(), QStringLiteral("안전가설(주)"));
    // Sums the site's contract amounts, with an optional extra condition on the kind, and formats
    // the sum with the thousands mask. The result is compared as the same display text the labels
    // show. coalesce keeps an empty kind at 0 instead of null.
    auto amount = [this](const std::string &kind) {
        return FormatMask(Decimal::fromString(QString::fromStdString(scalar(
                                                  "select coalesce(sum(jakumk), 0) from gmjangagr "
                                                  "where jascode = 'S25101'" + kind)))
                              .value_or(Decimal()),
                          u"###,###,###,###,###");
    };
    // Kind '1' is counted under "장비계", kind '0' under "외주공사계".
    QCOMPARE(w->sumy->text(), amount(" and jagubn = '0'"));
    QCOMPARE(w->sumj->text(), amount(" and jagubn = '1'"));
    QCOMPARE(w->sumt->text(), amount(""));
    // Guards against both sides of the equipment comparison being empty: the site must have
    // equipment contracts for the check above to mean anything.
    QVERIFY(!w->sumj->text().isEmpty());
    // The orders sort on the client; the box moves to the nearest line.
    w->cbOrder->setCurrentIndex(2);
    // The orders are index keys on the local record set: order 2 sorts by supplier name, then
    // code, with no new read.
    QCOMPARE(rs->indexFieldNames(), QStringLiteral("cname;jaccode"));
    w->cbOrder->setCurrentIndex(1);
    // Typing a code in the search box moves the current line to the match without filtering the
    // others.
    w->edtSearch->setText(QStringLiteral("E003"));
    QCOMPARE(rs->fieldByName("jaccode").asString(), QStringLiteral("E003"));
}

void TestGmJangAgr::lineTypedFromTheKeyboard()
{
    auto *w = open<TfrmGMJangAgr>("TfrmGMJangAgr");
    QVERIFY(w);
    w->site->setSite(kSite, kSiteName);
    RecordSetGrid *grid = w->dgrdGmjangagr;
    grid->setFocus();
    // Insert on the focused grid starts a new line: the record set enters Insert with kind '0',
    // and the cursor goes to the kind-name column.
    QTest::keyClick(grid, Qt::Key_Insert);
    RecordSet *rs = w->cdstGmjangagr;
    QCOMPARE(rs->state(), RecordSet::State::Insert);
    QCOMPARE(rs->fieldByName("jagubn").asString(), QStringLiteral("0"));
    QCOMPARE(grid->currentIndex().column(), grid->modelColumnOf("calcname"));
    // The supplier from the lookup, opened with Space on the code column.
    grid->setCurrentIndex(grid->model()->index(rs->currentRow(), grid->modelColumnOf("jaccode")));
    {
        PromptScript prompts;
        // The scripted dialog picks the row with code E002 and accepts. The grid then copies the
        // code and the supplier name of the chosen row into the new line. The block limits the
        // script to this one key press.
        prompts.expectDialog("frmHlpOne", [](QDialog &dialog) {
            auto &d = static_cast<qx::TfrmHlpOne &>(dialog);
            d.cdstOne->locate("ccode", "E002");
            return int(QDialog::Accepted);
        });
        QTest::keyClick(grid, Qt::Key_Space);
    }
    QCOMPARE(rs->fieldByName("jaccode").asString(), QStringLiteral("E002"));
    QCOMPARE(rs->fieldByName("cname").asString(), QStringLiteral("서울중기"));
    // Setting the kind name to the equipment one is what makes the saved kind '1', as the stored
    // row checked below shows.
    rs->fieldByName("calcname").setAsString(QStringLiteral("장비비"));
    // The work name is typed while the line is new; then the amount and the remark.
    grid->setCurrentIndex(grid->model()->index(rs->currentRow(), grid->modelColumnOf("cname")));
    // Return moves to the next column, from the supplier name to the work name.
    QTest::keyClick(grid, Qt::Key_Return);
    QCOMPARE(grid->currentIndex().column(), grid->modelColumnOf("jagong"));
    // A letter key opens the cell editor; setText then replaces whatever the key put there.
    QTest::keyClick(grid, Qt::Key_A);
    QVERIFY(editor(grid));
    editor(grid)->setText(QStringLiteral("굴착기 임대"));
    // Each Return commits the cell and moves right: work name, then amount, then remark, each
    // typed into the new editor.
    QTest::keyClick(editor(grid), Qt::Key_Return);
    QTest::keyClicks(editor(grid), "12000000");
    QTest::keyClick(editor(grid), Qt::Key_Return);
    QTest::keyClicks(editor(grid), "ok");
    QTest::keyClick(editor(grid), Qt::Key_Return); // past the last cell: saved, a new line
    // The stored row is read back as kind|amount|remark, so one comparison covers the kind derived
    // from the kind name, the typed amount and the remark.
    QCOMPARE(scalar("select jagubn || '|' || jakumk || '|' || jabigo from gmjangagr where "
                    "jascode = 'S25101' and jaccode = 'E002' and jagong = '굴착기 임대'"),
             std::string("1|12000000|ok"));
    // Leaving the last cell posted the line and opened another new one, which is why the state is
    // Insert again.
    QCOMPARE(rs->state(), RecordSet::State::Insert);
    // Escape drops that empty new line before the saved one is looked for.
    QTest::keyClick(grid, Qt::Key_Escape);
    QVERIFY(rs->locate("jagong", QStringLiteral("굴착기 임대")));
    // Saved, the work name is part of the key and no longer typed.
    QVERIFY(grid->cellStyle(rs->currentRow(), grid->modelColumnOf("jagong")).readOnly);
    // The equipment sum label already includes the 12,000,000 just saved.
    QCOMPARE(w->sumj->text(),
             FormatMask(Decimal::fromString(QString::fromStdString(scalar(
                                                "select sum(jakumk) from gmjangagr where "
                                                "jascode = 'S25101' and jagubn = '1'")))
                            .value_or(Decimal()),
                        u"###,###,###,###,###"));
}

void TestGmJangAgr::kindMustBeChosen()
{
    auto *w = open<TfrmGMJangAgr>("TfrmGMJangAgr");
    QVERIFY(w);
    w->site->setSite(kSite, kSiteName);
    RecordSet *rs = w->cdstGmjangagr;
    // appendLine starts a line without the keyboard. The kind name is left unset here, unlike in
    // the other tests.
    w->appendLine();
    rs->fieldByName("jaccode").setAsString(QStringLiteral("E002"));
    rs->fieldByName("jagong").setAsString(QStringLiteral("무구분"));
    {
        PromptScript prompts;
        // The post is refused with the choose-kind message under the window's caption, so
        // postPending returns false. The line stays in Insert and nothing reaches the table.
        prompts.expectMessage(TfrmGMJangAgr::kChooseKind, Prompter::Ok, TfrmGMJangAgr::kCaption);
        QVERIFY(!w->dgrdGmjangagr->postPending());
    }
    QCOMPARE(rs->state(), RecordSet::State::Insert);
    QCOMPARE(scalar("select count(*) from gmjangagr where jagong = '무구분'"), std::string("0"));
}

void TestGmJangAgr::typedLineIsSavedWhenTheWindowCloses()
{
    auto *w = open<TfrmGMJangAgr>("TfrmGMJangAgr");
    QVERIFY(w);
    w->site->setSite(kSite, kSiteName);
    RecordSet *rs = w->cdstGmjangagr;
    w->appendLine();
    rs->fieldByName("calcname").setAsString(QStringLiteral("외주공사비"));
    rs->fieldByName("jaccode").setAsString(QStringLiteral("O001"));
    rs->fieldByName("jagong").setAsString(QStringLiteral("부대토목"));
    rs->fieldByName("jakumk").setAsDecimal(Decimal(3000000));
    // Closing the window with a line still in Insert posts it. The saved kind is '0' because the
    // kind name set is the outsourcing one.
    QVERIFY(ModuleShell::closeWindow(w));
    QCOMPARE(scalar("select jagubn || '|' || jakumk from gmjangagr where jagong = '부대토목'"),
             std::string("0|3000000"));
}

void TestGmJangAgr::contractWithClaimsIsNotDeleted()
{
    auto *w = open<TfrmGMJangAgr>("TfrmGMJangAgr");
    QVERIFY(w);
    w->site->setSite(kSite, kSiteName);
    RecordSet *rs = w->cdstGmjangagr;
    const int rows = rs->recordCount();
    QVERIFY(rs->locate("jaccode", "E003"));
    {
        PromptScript prompts;
        // The two messages come in order: the delete question answered Yes, then the refusal for a
        // contract with claim amounts.
        prompts.expectMessage(TfrmGMJangAgr::kDeleteQuestion, Prompter::Yes,
                              TfrmGMJangAgr::kDeleteCaption);
        prompts.expectMessage(QStringLiteral("기성청구 금액이 있는 계약은 삭제할 수 없습니다."));
        w->deleteLine();
        // Its claims and payments of every month are still there, and so is the line.
    }
    QCOMPARE(scalar("select count(*) from gmjangagr where jascode = 'S25101' and jaccode = "
                    "'E003'"),
             std::string("1"));
    // Reading again shows that the server still has the line, not only the local record set.
    w->search();
    QCOMPARE(rs->recordCount(), rows);
    // A contract whose lines were never filled goes, after the question.
    m_shell->exec("insert into gmjangagr values ('QVDEMO', 'S25101', '0', 'O001', '임시 철거', "
                  "1000000, 0, null)");
    w->search();
    QVERIFY(rs->locate("jagong", QStringLiteral("임시 철거")));
    {
        PromptScript prompts;
        prompts.expectMessage(TfrmGMJangAgr::kDeleteQuestion, Prompter::Yes,
                              TfrmGMJangAgr::kDeleteCaption);
        w->deleteLine();
    }
    QCOMPARE(scalar("select count(*) from gmjangagr where jagong = '임시 철거'"), std::string("0"));
}

void TestGmJangAgr::contractWorkbook()
{
    auto *w = open<TfrmGMJangAgr>("TfrmGMJangAgr");
    QVERIFY(w);
    {
        PromptScript prompts;
        prompts.expectMessage(QStringLiteral("작업할 내용이 없습니다."));
        // With no site chosen, the export only shows the nothing-to-do message.
        w->btnExcel->click(); // no site yet
    }
    w->site->setSite(kSite, kSiteName);
    const QString base = kSiteName + QStringLiteral("의 장비외주공사비 계약");
    // The workbook name is the site name followed by a fixed suffix; the file is written under
    // ReportFolderPath with that name.
    QCOMPARE(w->excelBaseName(), base);
    const QString file = ReportFolderPath() + u'/' + base + QStringLiteral(".xlsx");
    {
        PromptScript prompts;
        // The first scripted answer is Yes to the save question under its caption, and the
        // completion message follows the save.
        prompts.expectMessage({}, Prompter::Yes, QStringLiteral("EXCEL 저장"));
        prompts.expectMessage(QStringLiteral(" 저장작업이 완료되었습니다. "));
        w->btnExcel->click();
    }
    const int lines = std::stoi(scalar("select count(*) from gmjangagr where jascode = 'S25101'"));
    const qx::test::Sheet sheet = qx::test::readXlsx(file);
    QCOMPARE(sheet.text("A1"), QStringLiteral("업체구분"));
    QCOMPARE(sheet.text("E1"), QStringLiteral("계약금액"));
    // The lines, then "외주공사비", "장비비" and "현장계" with their sums.
    const QString last = QString::number(lines + 4);
    QCOMPARE(sheet.text("C" + QString::number(lines + 2)), QStringLiteral("외주공사비"));
    QCOMPARE(sheet.text("C" + last), QStringLiteral("현장계"));
    // The amount is compared as the cell's stored number, not as its formatted text.
    QCOMPARE(sheet.cells.value("E" + last).toObject().value("value").toDouble(),
             std::stod(scalar("select sum(jakumk) from gmjangagr where jascode = 'S25101'")));
}

// ---- claims --------------------------------------------------------------------------------

void TestGmJangAgr::claimLinesMadeOnceInTheMonthRead()
{
    // An equipment contract for supplier E002, which has no claim lines anywhere.
    m_shell->exec("insert into gmjangagr values ('QVDEMO', 'S25101', '1', 'E002', '굴착기 임대', "
                  "24000000, 0, null)");
    auto *w = claims(kSite, 2026, 11);
    QVERIFY(w);
    const std::string lines = "select count(*) || '/' || min(jdddate) from gmjangdem where "
                              "jdscode = 'S25101' and jdccode = 'E002'";
    // count/min date: exactly one line is made for the new contract, and its date key is the first
    // day of the month read.
    QCOMPARE(scalar(lines), std::string("1/20261101"));
    // The claim window shows one line per contract of the site in that month.
    QCOMPARE(w->cdsGmJangDem->recordCount(),
             std::stoi(scalar("select count(*) from gmjangagr where jascode = 'S25101'")));
    // A second read makes nothing more; the earlier months keep what they had.
    const std::string before = scalar("select count(*) from gmjangdem");
    // Reading the same month again must add no line anywhere, so the total row count of the claims
    // table is compared.
    w->btnExe->click();
    QCOMPARE(scalar("select count(*) from gmjangdem"), before);
    QCOMPARE(scalar(lines), std::string("1/20261101"));
}

void TestGmJangAgr::newSiteTakesTheMonthsPaymentDates()
{
    // S26002's lines of November are gone; the other sites paid on the 25th.
    m_shell->exec("delete from gmjangdem where jdscode = 'S26002' and jdddate = '20261101'");
    // After the delete, only the other sites' November lines remain. Their smallest payment-1 date
    // and kind are taken, joined as date/kind.
    const std::string date = scalar("select min(jddate1) || '/' || min(jdgubn1) from gmjangdem "
                                    "where jdddate = '20261101'");
    auto *w = claims("S26002", 2026, 11);
    QVERIFY(w);
    QVERIFY(w->cdsGmJangDem->recordCount() > 0);
    // "is distinct from" also counts lines whose date or kind is null, so each new line must carry
    // exactly that date and kind.
    QCOMPARE(scalar("select count(*) from gmjangdem where jdscode = 'S26002' and jdddate = "
                    "'20261101' and (jddate1 || '/' || jdgubn1) is distinct from '" +
                    date + "'"),
             std::string("0"));
    // The dates, not the amounts.
    QCOMPARE(scalar("select count(*) from gmjangdem where jdscode = 'S26002' and jdddate = "
                    "'20261101' and (jdkumk1 is not null or jddemkumk is not null)"),
             std::string("0"));
    // The value is split by position into the date box's text. For example, 20261125/0 shows as
    // 2026/11/25, and the kind box is set to index 0, the last character.
    QCOMPARE(w->edtDates.at(0)->text(),
             QString::fromStdString(date).left(4) + u'/' + QString::fromStdString(date).mid(4, 2) +
                 u'/' + QString::fromStdString(date).mid(6, 2));
    QCOMPARE(w->cbKinds.at(0)->currentIndex(), QString::fromStdString(date).right(1).toInt());
}

void TestGmJangAgr::removedContractTakesItsEmptyLines()
{
    // A contract whose lines of three months were never filled, then removed.
    m_shell->exec("insert into gmjangagr values ('QVDEMO', 'S25101', '0', 'O001', '임시 철거', "
                  "1000000, 0, null)");
    // Key columns only, so these lines carry no amount in any of the three months.
    for (const char *m : {"20260901", "20261001", "20261101"})
        m_shell->exec(std::string("insert into gmjangdem (jdmid, jdddate, jdscode, jdgubn, jdccode, "
                                  "jdgong) values ('QVDEMO', '") +
                      m + "', 'S25101', '0', 'O001', '임시 철거')");
    // The contract is deleted straight in the table, which leaves its claim lines without a
    // contract.
    m_shell->exec("delete from gmjangagr where jagong = '임시 철거'");
    // November is left out of this count because reading November makes and removes lines of that
    // month. The earlier months of the other works must stay as they were.
    const std::string others = "select count(*) from gmjangdem where jdgong <> '임시 철거' and "
                               "jdddate <> '20261101'";
    const std::string before = scalar(others);
    auto *w = claims(kSite, 2026, 11);
    QVERIFY(w);
    // Its lines go in every month; the other lines stay.
    QCOMPARE(scalar("select count(*) from gmjangdem where jdgong = '임시 철거'"), std::string("0"));
    QCOMPARE(scalar(others), before);
}

void TestGmJangAgr::figuresAndTotalsAgreeWithTheTable()
{
    auto *w = claims(kSite, 2026, 11);
    QVERIFY(w);
    RecordSet *rs = w->cdsGmJangDem;
    QVERIFY(rs->locate("jdccode", "O002"));
    const std::string key = " jdscode = 'S25101' and jdccode = 'O002' ";
    // Parses a scalar as Decimal; text that does not parse gives the default Decimal.
    auto number = [this](const std::string &sql) {
        return Decimal::fromString(QString::fromStdString(scalar(sql))).value_or(Decimal());
    };
    // Claims of the months before November for this line.
    const Decimal before = number("select coalesce(sum(jddemkumk), 0) from gmjangdem where" + key +
                                  "and jdddate < '20261101'");
    // Everything paid before November: payment slots 0 to 10 plus jdprekumk, with nulls counted as
    // 0.
    const Decimal paid = number(
        "select coalesce(sum(coalesce(jdkumk0,0)+coalesce(jdkumk1,0)+coalesce(jdkumk2,0)+"
        "coalesce(jdkumk3,0)+coalesce(jdkumk4,0)+coalesce(jdkumk5,0)+coalesce(jdkumk6,0)+"
        "coalesce(jdkumk7,0)+coalesce(jdkumk8,0)+coalesce(jdkumk9,0)+coalesce(jdkumk10,0)+"
        "coalesce(jdprekumk,0)), 0) from gmjangdem where" + key + "and jdddate < '20261101'");
    const Decimal claim = number("select coalesce(jddemkumk, 0) from gmjangdem where" + key +
                                 "and jdddate = '20261101'");
    const Decimal contract = number("select jakumk from gmjangagr where jascode = 'S25101' and "
                                    "jaccode = 'O002'");
    // The derived fields follow from these sums. For example, with a contract of 10,000,000,
    // 4,000,000 claimed before, 1,000,000 this month and 3,500,000 paid, the cumulative claim is
    // 5,000,000, the claim balance is 5,000,000 and the earlier unpaid is 500,000.
    QCOMPARE(rs->fieldByName("prejddemkumk").asDecimal(), before);
    QCOMPARE(rs->fieldByName("prekumk").asDecimal(), paid);
    QCOMPARE(rs->fieldByName("calcdem").asDecimal(), before + claim);
    QCOMPARE(rs->fieldByName("calcdemjan").asDecimal(), contract - before - claim);
    QCOMPARE(rs->fieldByName("calcpremi").asDecimal(), before - paid);
    // The totals: one row per kind and "합계".
    RecordSet *t = w->cdsGmJangDemT;
    // The totals set has exactly three rows: record 0 for outsourcing, record 1 for equipment and
    // record 2 for the sum of both.
    QCOMPARE(t->recordCount(), 3);
    QStringList names;
    for (int r = 0; r < 3; ++r)
        names << t->record(r).value("calcname").toString();
    QCOMPARE(names, QStringList({"외주공사비계", "장비비 계", "합계"}));
    QCOMPARE(t->record(2).fieldByName("jddemkumk").asDecimal(), rs->sum("jddemkumk"));
    QCOMPARE(t->record(2).fieldByName("calcjan").asDecimal(), rs->sum("calcjan"));
    QCOMPARE(t->record(1).fieldByName("jakumk").asDecimal(),
             number("select sum(jakumk) from gmjangagr where jascode = 'S25101' and jagubn = "
                    "'1'"));
    // Payments 1 and 2 have dates this month, payment 3 none: its column is not shown.
    QVERIFY(rs->fieldByName("jdkumk1").def().visible);
    QVERIFY(rs->fieldByName("jdkumk2").def().visible);
    QVERIFY(!rs->fieldByName("jdkumk3").def().visible);
}

void TestGmJangAgr::amountTypedIsWrittenAtOnce()
{
    auto *w = claims(kSite, 2026, 11);
    QVERIFY(w);
    RecordSet *rs = w->cdsGmJangDem;
    QVERIFY(rs->locate("jdccode", "E003"));
    RecordSetGrid *grid = w->dgrdGmJangDem;
    grid->setFocus();
    grid->setCurrentIndex(grid->model()->index(rs->currentRow(), grid->modelColumnOf("jdgongkumk")));
    // The digit key that opens the editor is kept, so 1 followed by 23000 is stored as 123000.
    QTest::keyClick(grid, Qt::Key_1);
    QVERIFY(editor(grid));
    QTest::keyClicks(editor(grid), "23000");
    QTest::keyClick(editor(grid), Qt::Key_Return);
    // postPending returns true, and the table already holds the value without any save button.
    QVERIFY(grid->postPending());
    QCOMPARE(scalar("select jdgongkumk from gmjangdem where jdscode = 'S25101' and jdddate = "
                    "'20261101' and jdccode = 'E003'"),
             std::string("123000"));
    // The sum row of the totals follows the edit at once.
    QCOMPARE(w->cdsGmJangDemT->record(2).fieldByName("jdgongkumk").asDecimal(),
             rs->sum("jdgongkumk"));
    // Lines are neither added nor deleted here.
    const int rows = rs->recordCount();
    {
        // An empty script: neither key may bring up a dialog, and the count below shows that no
        // line was added or removed.
        PromptScript prompts;
        QTest::keyClick(grid, Qt::Key_Insert);
        QTest::keyClick(grid, Qt::Key_Delete, Qt::ControlModifier);
    }
    QCOMPARE(rs->recordCount(), rows);
    // Derived figures are not typed.
    QVERIFY(columnReadOnly(grid, "calcjan"));
}

void TestGmJangAgr::newPaymentDatePaysTheBalance_data()
{
    // The answer to the apply question is carried as an int, so one test body covers both Yes and
    // No.
    QTest::addColumn<int>("answer");
    QTest::addRow("yes") << int(Prompter::Yes);
    QTest::addRow("no") << int(Prompter::No);
}

void TestGmJangAgr::newPaymentDatePaysTheBalance()
{
    QFETCH(int, answer);
    // November has payment 1 (the 25th); payment 2 on the 28th, payment 3 on the 30th by note.
    m_shell->exec("update gmjangdem set jddate2 = '20261128', jdgubn2 = '0', "
                  "jdkumk2 = coalesce(jddemkumk, 0) / 10 where jdddate = '20261101'");
    // The other sites' payment-3 amounts and payment-2 dates are snapshot per line in a fixed
    // order, so any change to them shows up afterwards.
    const std::string other = scalar("select string_agg(coalesce(jdkumk3::text, '-') || jddate2, "
                                     "',' order by jdscode, jdccode, jdgong) from gmjangdem "
                                     "where jdddate = '20261101' and jdscode <> 'S25101'");
    auto *w = claims(kSite, 2026, 11);
    QVERIFY(w);
    // A slot's column is visible only when the month gives it a date: slot 2 has one now, slot 3
    // not yet.
    QVERIFY(w->cdsGmJangDem->fieldByName("jdkumk2").def().visible);
    QVERIFY(!w->cdsGmJangDem->fieldByName("jdkumk3").def().visible);
    // The date boxes count from 0, so box 2 is payment 3.
    w->edtDates.at(2)->setText(QStringLiteral("2026/11/30"));
    w->cbKinds.at(2)->setCurrentIndex(1);
    // newSlot reports the payment slot that the typed date brings in, 3 here.
    QCOMPARE(w->newSlot(), 3);
    {
        PromptScript prompts;
        prompts.expectMessage(TfrmGmJangDem::kApplyQuestion, Prompter::Answer(answer),
                              TfrmGmJangDem::kApplyCaption);
        w->btnApply->click();
    }
    // Counts the site's lines whose payment 3 has the new date and kind and an amount equal to the
    // balance. The balance is this month's claim plus the earlier unpaid (earlier claims less
    // payments 0 to 2 and jdprekumk), less jdprekumk, deductions and payments 0 to 2. For example,
    // a claim of 1,000,000 with 200,000 unpaid before, 50,000 deducted, and 300,000 and 100,000
    // paid gives 750,000.
    const std::string filled =
        "select count(*) from gmjangdem m where jdddate = '20261101' and jdscode = 'S25101' and "
        "jddate3 = '20261130' and jdgubn3 = '1' and jdkumk3 = coalesce(jddemkumk, 0) "
        " + coalesce((select sum(coalesce(p.jddemkumk, 0)) - sum(coalesce(p.jdkumk0,0) + "
        "coalesce(p.jdkumk1,0) + coalesce(p.jdkumk2,0) + coalesce(p.jdprekumk,0)) from gmjangdem "
        "p where p.jdscode = m.jdscode and p.jdccode = m.jdccode and p.jdgong = m.jdgong and "
        "p.jdgubn = m.jdgubn and p.jdddate < m.jdddate), 0) - coalesce(jdprekumk, 0) - "
        "coalesce(jdgongkumk, 0) - coalesce(jdyoukumk, 0) - coalesce(jdkumk0, 0) - "
        "coalesce(jdkumk1, 0) - coalesce(jdkumk2, 0)";
    const int lines = std::stoi(scalar("select count(*) from gmjangdem where jdddate = '20261101' "
                                       "and jdscode = 'S25101'"));
    // Yes fills every line of the site; No leaves every line untouched.
    QCOMPARE(std::stoi(scalar(filled)), answer == Prompter::Yes ? lines : 0);
    // Other sites are not touched.
    QCOMPARE(scalar("select string_agg(coalesce(jdkumk3::text, '-') || jddate2, ',' order by "
                    "jdscode, jdccode, jdgong) from gmjangdem where jdddate = '20261101' and "
                    "jdscode <> 'S25101'"),
             other);
    // After Yes, the new slot's column is shown and the date box keeps the typed date.
    if (answer == Prompter::Yes) {
        QVERIFY(w->cdsGmJangDem->fieldByName("jdkumk3").def().visible);
        QCOMPARE(w->edtDates.at(2)->text(), QStringLiteral("2026/11/30"));
    }
}

void TestGmJangAgr::clearedDateEmptiesThisSiteOnly()
{
    // Every November line at every site gets payment 3, so the emptying below can be checked
    // against the other sites.
    m_shell->exec("update gmjangdem set jddate3 = '20261130', jdgubn3 = '1', jdkumk3 = 1000 "
                  "where jdddate = '20261101'");
    auto *w = claims(kSite, 2026, 11);
    QVERIFY(w);
    QCOMPARE(w->edtDates.at(2)->text(), QStringLiteral("2026/11/30"));
    // An empty date box and no chosen kind mean that slot 3 is to be emptied.
    w->edtDates.at(2)->clear();
    w->cbKinds.at(2)->setCurrentIndex(-1);
    {
        PromptScript prompts;
        prompts.expectMessage(TfrmGmJangDem::kApplyQuestion, Prompter::Yes,
                              TfrmGmJangDem::kApplyCaption);
        w->btnApply->click();
    }
    // A null date also passes this check, because comparing null with '' matches no row.
    QCOMPARE(scalar("select count(*) from gmjangdem where jdddate = '20261101' and jdscode = "
                    "'S25101' and (jdkumk3 is not null or jddate3 <> '')"),
             std::string("0"));
    // The other sites keep both the amount and the date of payment 3.
    QCOMPARE(scalar("select count(*) from gmjangdem where jdddate = '20261101' and jdscode <> "
                    "'S25101' and (jdkumk3 is distinct from 1000 or jddate3 <> '20261130')"),
             std::string("0"));
    // With no date left, slot 3's column is hidden again.
    QVERIFY(!w->cdsGmJangDem->fieldByName("jdkumk3").def().visible);
    // A date that is no date is refused before anything is asked.
    w->edtDates.at(3)->setText(QStringLiteral("2026/13/40"));
    {
        PromptScript prompts;
        prompts.expectMessage(TfrmGmJangDem::kBadDate);
        w->btnApply->click();
    }
}

// The schedule, the emptied payments and the new payment go in one transaction: when the
// server refuses the new payment, the dates stay as they were and the user is told.
void TestGmJangAgr::scheduleIsAllOrNothing()
{
    // The function refuses only rows whose payment 3 is set. Emptying payment 2 alone would pass,
    // so the failure of the new payment must undo the emptying as well.
    m_shell->exec("create or replace function refuse_gmjangdem() returns trigger language plpgsql "
                  "as $$ begin if new.jdkumk3 is not null then raise exception 'refused here'; "
                  "end if; return new; end $$");
    m_shell->exec("create trigger refuse before update on gmjangdem for each row "
                  "execute function refuse_gmjangdem()");
    auto *w = claims(kSite, 2026, 11);
    QVERIFY(w);
    // Snapshot of the site's payment-3 dates and payment-2 amounts per line, compared after the
    // refused apply.
    const std::string before = scalar("select string_agg(coalesce(jddate3, '-') || "
                                      "coalesce(jdkumk2::text, '-'), ',' order by jdccode) from "
                                      "gmjangdem where jdddate = '20261101' and jdscode = 'S25101'");
    w->edtDates.at(1)->clear(); // payment 2 emptied ...
    w->edtDates.at(2)->setText(QStringLiteral("2026/11/30")); // ... and payment 3 made
    {
        PromptScript prompts;
        prompts.expectMessage(TfrmGmJangDem::kApplyQuestion, Prompter::Yes,
                              TfrmGmJangDem::kApplyCaption);
        // The user is told the server's own exception text, after a carriage return.
        prompts.expectMessage(QStringLiteral("서버에서 작업이 거부되었습니다.\rrefused here"));
        w->btnApply->click();
    }
    // Dropped here so the comparison below reads without it; cleanup drops it again only if it is
    // still there.
    m_shell->exec("drop trigger refuse on gmjangdem");
    QCOMPARE(scalar("select string_agg(coalesce(jddate3, '-') || coalesce(jdkumk2::text, '-'), "
                    "',' order by jdccode) from gmjangdem where jdddate = '20261101' and "
                    "jdscode = 'S25101'"),
             before);
}

void TestGmJangAgr::readOnlyRightWritesNothing()
{
    // The claims follow the right of "자재비 청구".
    setRight("CHOIMJ", "GMJangDem", "0");
    setRight("CHOIMJ", "GMJajaeDem", "1");
    // A new contract for supplier E002: a writable read would make a claim line for it.
    m_shell->exec("insert into gmjangagr values ('QVDEMO', 'S25101', '1', 'E002', '굴착기 임대', "
                  "24000000, 0, null)");
    auto *w = claims(kSite, 2026, 11, "CHOIMJ");
    QVERIFY(w);
    // With the read-only right the lines are still read, but the grid and the apply button refuse
    // input.
    QVERIFY(w->hasReadOnlyRight());
    QVERIFY(w->cdsGmJangDem->recordCount() > 0);
    QVERIFY(w->dgrdGmJangDem->isReadOnly());
    QVERIFY(!w->btnApply->isEnabled());
    // The read made no claim line for the new contract, because no line of that supplier exists
    // anywhere.
    QCOMPARE(scalar("select count(*) from gmjangdem where jdccode = 'E002'"), std::string("0"));
    // Logging out before open logs in again, for the contract window under its own item.
    m_shell->logout();
    // The contracts follow their own item.
    setRight("CHOIMJ", "GMJangAgr", "1");
    auto *a = open<TfrmGMJangAgr>("TfrmGMJangAgr", "CHOIMJ");
    QVERIFY(a);
    a->site->setSite(kSite, kSiteName);
    QVERIFY(a->dgrdGmjangagr->isReadOnly());
}

void TestGmJangAgr::claimWorkbook()
{
    auto *w = claims(kSite, 2026, 11);
    QVERIFY(w);
    // The workbook name is built from the year and month read.
    const QString base = QStringLiteral("2026년 11월_장비외주공사비 기성청구");
    QCOMPARE(w->excelBaseName(), base);
    const QString file = ReportFolderPath() + u'/' + base + QStringLiteral(".xlsx");
    {
        PromptScript prompts;
        prompts.expectMessage({}, Prompter::Yes, QStringLiteral("EXCEL 저장"));
        prompts.expectMessage(QStringLiteral(" 저장작업이 완료되었습니다. "));
        w->btnExcel->click();
    }
    const int lines = w->cdsGmJangDem->recordCount();
    const qx::test::Sheet sheet = qx::test::readXlsx(file);
    QCOMPARE(sheet.text("A1"), QStringLiteral("업체구분"));
    QCOMPARE(sheet.text("G1"), QStringLiteral("금회기성"));
    // The lines, then the three totals with an empty kind.
    const QString last = QString::number(lines + 4);
    QCOMPARE(sheet.text("C" + last), QStringLiteral("합계"));
    QCOMPARE(sheet.text("A" + last), QString());
    // The sum row's claim cell holds, as a number, the total of the claims on screen.
    QCOMPARE(sheet.cells.value("G" + last).toObject().value("value").toDouble(),
             w->cdsGmJangDem->sum("jddemkumk").toDouble());
}

QTEST_MAIN(TestGmJangAgr)
#include "tst_gmjangagr.moc"
