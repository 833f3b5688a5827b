// 기타공사 기성 청구관리 driven offscreen against a real tenant server over a copy of the demo
// member: the year's lines with the two columns of the chosen month, the figures of the months
// before it, an amount typed into the month's column, the numbering of new lines when another
// user added one meanwhile, a line the server refuses shown and kept, the deletion question,
// and the window's own menu right.
#include "BillingWindows.h"
#include "ModuleShell.h"
#include "PeriodSelector.h"
#include "PromptScript.h"
#include "RecordSet.h"
#include "RecordSetGrid.h"
#include "TfrmGmDemEtc.h"
#include "WindowRegistry.h"

#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

#include <memory>

using namespace qx;
using qx::data::RecordSet;
using qx::modules::TfrmGmDemEtc;
using qx::test::ModuleShell;

// Each slot opens its own window through open(), and cleanup() restores gmdemetc and menulimit
// after every test function.
class TestGmDemEtc : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void monthColumnsFollowTheMonth_data();
    void monthColumnsFollowTheMonth();
    void amountGoesToTheMonthsColumn();
    void newLineTakesTheNextNumberWhenSaved();
    void refusedLineIsShownAndKept();
    void deleteAsksFirst();
    void readOnlyRightOfItsOwnItem();

private:
    TfrmGmDemEtc *open(int year, int month, const QString &user = QStringLiteral("PARKJS"));
    std::string scalar(const std::string &sql) { return m_shell->scalar(sql); }

    std::unique_ptr<ModuleShell> m_shell;
};

void TestGmDemEtc::initTestCase()
{
    // The keep_ copies are made through this shell, so it must exist first.
    m_shell = std::make_unique<ModuleShell>("gmdemetc");
    modules::registerBillingWindows(qx::WindowRegistry::instance());
    for (const char *t : {"gmdemetc", "menulimit"})
        m_shell->exec(std::string("create table keep_") + t + " as select * from " + t);
}

void TestGmDemEtc::cleanup()
{
    m_shell->logout();
    // The trigger installed by refusedLineIsShownAndKept raises an error on every insert into
    // gmdemetc. It must be dropped before the restoring insert below, or that insert would fail
    // too.
    m_shell->exec("drop trigger if exists refuse on gmdemetc");
    for (const char *t : {"gmdemetc", "menulimit"})
        m_shell->exec(std::string("delete from ") + t + "; insert into " + t +
                      " select * from keep_" + t);
}

// If the window does not open, this returns null so each caller's QVERIFY(w) fails the test
// cleanly.
TfrmGmDemEtc *TestGmDemEtc::open(int year, int month, const QString &user)
{
    m_shell->login(user);
    auto *w = qobject_cast<TfrmGmDemEtc *>(m_shell->openFromMenu("TfrmGmDemEtc"));
    if (!w)
        return nullptr;
    w->period->setPeriod(year, month);
    w->btnExe->click();
    return w;
}

void TestGmDemEtc::monthColumnsFollowTheMonth_data()
{
    QTest::addColumn<int>("month");
    QTest::addRow("january") << 1;
    QTest::addRow("march") << 3;
    QTest::addRow("december") << 12;
}

void TestGmDemEtc::monthColumnsFollowTheMonth()
{
    QFETCH(int, month);
    TfrmGmDemEtc *w = open(2026, month);
    QVERIFY(w);
    QCOMPARE(w->windowTitle(), TfrmGmDemEtc::kCaption);
    RecordSet *rs = w->cdsGmDemEtc;
    // The 2026 demo data has two lines.
    QCOMPARE(rs->recordCount(), 2);
    // Columns 4 and 5 follow the chosen month. For March they are gdekumk3 and gdevat3.
    QCOMPARE(w->dgrdGmDemEtc->columns().at(4).fieldName, QStringLiteral("gdekumk%1").arg(month));
    QCOMPARE(w->dgrdGmDemEtc->columns().at(5).fieldName, QStringLiteral("gdevat%1").arg(month));
    for (int r = 0; r < rs->recordCount(); ++r) {
        const data::Record row = rs->record(r);
        const std::string seq = row.value("gdeseq").toString().toStdString();
        // The expression starts at the literal 0. For January the loop below does not run, so the
        // earlier figures are zero.
        std::string before = "0", beforeVat = "0";
        // For month 3 this builds "0 + coalesce(gdekumk1, 0) + coalesce(gdekumk2, 0)", and the
        // same pattern for VAT.
        for (int m = 1; m < month; ++m) {
            before += " + coalesce(gdekumk" + std::to_string(m) + ", 0)";
            beforeVat += " + coalesce(gdevat" + std::to_string(m) + ", 0)";
        }
        // gdeseq is spliced in unquoted, as a number.
        const std::string where = " from gmdemetc where gdeyear = '2026' and gdeseq = " + seq;
        QCOMPARE(row.fieldByName("calcprekumk").asDecimal().toPlainString(),
                 QString::fromStdString(scalar("select " + before + where)));
        QCOMPARE(row.fieldByName("calcprevat").asDecimal().toPlainString(),
                 QString::fromStdString(scalar("select " + beforeVat + where)));
        // The line's running total is the earlier months' total plus the month's own total.
        QCOMPARE(row.fieldByName("calcsumsum").asDecimal(),
                 row.fieldByName("calcpresum").asDecimal() + row.fieldByName("calcsum").asDecimal());
    }
    // The totals bar adds up the lines.
    QCOMPARE(w->aggsumsum->text(), FormatMask(rs->sum("calcsumsum"), u"###,###,###,###"));
}

void TestGmDemEtc::amountGoesToTheMonthsColumn()
{
    TfrmGmDemEtc *w = open(2026, 3);
    QVERIFY(w);
    RecordSet *rs = w->cdsGmDemEtc;
    QVERIFY(rs->locate("gdeseq", 2));
    RecordSetGrid *grid = w->dgrdGmDemEtc;
    grid->setFocus();
    // The current cell is put on March's VAT column before the edit.
    grid->setCurrentIndex(grid->model()->index(rs->currentRow(), grid->modelColumnOf("gdevat3")));
    rs->edit();
    rs->fieldByName("gdevat3").setAsString("4321");
    QVERIFY(grid->postPending());
    QVERIFY(!rs->hasChanges());
    // Into March's column, and nowhere else.
    QCOMPARE(scalar("select gdevat3 || '/' || gdevat4 from gmdemetc where gdeyear = '2026' "
                    "and gdeseq = 2"),
             "4321/" + scalar("select gdevat4 from keep_gmdemetc where gdeyear = '2026' and "
                              "gdeseq = 2"));
}

void TestGmDemEtc::newLineTakesTheNextNumberWhenSaved()
{
    TfrmGmDemEtc *w = open(2026, 5);
    QVERIFY(w);
    RecordSet *rs = w->cdsGmDemEtc;
    // appendLine() opens an insert and numbers it one past the highest of the two existing lines.
    w->appendLine();
    QCOMPARE(rs->state(), RecordSet::State::Insert);
    QCOMPARE(rs->fieldByName("gdeseq").asInteger(), 3);
    // Another user saves a line meanwhile, with the same number.
    m_shell->exec("insert into gmdemetc (member_mid, gdeyear, gdeseq, gdename) values "
                  "('QVDEMO', '2026', 3, '다른 사용자')");
    rs->fieldByName("gdename").setAsString("조경 추가공사");
    rs->fieldByName("gdekumk5").setAsString("1000000");
    // The post succeeds even though number 3 is taken by then.
    QVERIFY(w->dgrdGmDemEtc->postPending());
    QVERIFY(!rs->hasChanges());
    // The other user's line keeps 3 and the new line is saved as 4.
    QCOMPARE(scalar("select string_agg(gdeseq || ':' || gdename, ',' order by gdeseq) from "
                    "gmdemetc where gdeyear = '2026' and gdeseq > 2"),
             std::string("3:다른 사용자,4:조경 추가공사"));
    // The record on screen now shows the number it was actually saved under.
    QCOMPARE(rs->fieldByName("gdeseq").asInteger(), 4);
}

void TestGmDemEtc::refusedLineIsShownAndKept()
{
    // The function refuses every row with the text 'refused here'. The check below looks for that
    // text among the messages shown.
    m_shell->exec("create or replace function refuse_gmdemetc() returns trigger language plpgsql "
                  "as $$ begin raise exception 'refused here'; end $$");
    // The trigger fires before each insert. cleanup() drops it by name.
    m_shell->exec("create trigger refuse before insert on gmdemetc for each row "
                  "execute function refuse_gmdemetc()");
    TfrmGmDemEtc *w = open(2026, 5);
    QVERIFY(w);
    RecordSet *rs = w->cdsGmDemEtc;
    w->appendLine();
    rs->fieldByName("gdename").setAsString("거부될 공사");
    {
        PromptScript prompts;
        prompts.expectMessage(QString());
        // The post fails, and the block collects the messages raised while it runs.
        QVERIFY(!w->dgrdGmDemEtc->postPending());
        QVERIFY(prompts.messageTexts().join(u'\n').contains(QStringLiteral("refused here")));
    }
    // Kept on screen, in edit, with what was typed.
    QCOMPARE(rs->fieldByName("gdename").asString(), QStringLiteral("거부될 공사"));
    // Either state shows the typed line is still pending and was not thrown away.
    QVERIFY(rs->state() == RecordSet::State::Insert || rs->hasChanges());
    // Nothing was saved under the typed name.
    QCOMPARE(scalar("select count(*) from gmdemetc where gdename = '거부될 공사'"),
             std::string("0"));
}

void TestGmDemEtc::deleteAsksFirst()
{
    TfrmGmDemEtc *w = open(2026, 5);
    QVERIFY(w);
    RecordSet *rs = w->cdsGmDemEtc;
    QVERIFY(rs->locate("gdeseq", 2));
    {
        PromptScript prompts;
        // Answering No must leave both lines of the year in place.
        prompts.expectMessage(TfrmGmDemEtc::kDeleteQuestion, Prompter::No,
                              TfrmGmDemEtc::kDeleteCaption);
        w->deleteLine();
    }
    QCOMPARE(scalar("select count(*) from gmdemetc where gdeyear = '2026'"), std::string("2"));
    {
        PromptScript prompts;
        prompts.expectMessage(TfrmGmDemEtc::kDeleteQuestion, Prompter::Yes,
                              TfrmGmDemEtc::kDeleteCaption);
        w->deleteLine();
    }
    QCOMPARE(scalar("select string_agg(gdeseq::text, ',') from gmdemetc where gdeyear = '2026'"),
             std::string("1"));
}

void TestGmDemEtc::readOnlyRightOfItsOwnItem()
{
    // The menulimit row is keyed by mncode GmDemEtc, the window's own item, and not by GmDem.
    m_shell->exec("delete from menulimit where puser_puid = 'CHOIMJ' and mncode = 'GmDemEtc'");
    m_shell->exec("insert into menulimit (puser_member_mid, puser_program_prgcode, puser_puid, "
                  "mncode, mnlimit) values ('QVDEMO', '61', 'CHOIMJ', 'GmDemEtc', '1')");
    TfrmGmDemEtc *w = open(2026, 5, QStringLiteral("CHOIMJ"));
    QVERIFY(w);
    // The right is looked up under this menu item.
    QCOMPARE(w->rightMenuItem(), QStringLiteral("mitmGmDemEtc"));
    QVERIFY(w->hasReadOnlyRight());
    QVERIFY(w->dgrdGmDemEtc->isReadOnly());
    // Both lines still load under the read-only right.
    QCOMPARE(w->cdsGmDemEtc->recordCount(), 2);
}

QTEST_MAIN(TestGmDemEtc)
#include "tst_gmdemetc.moc"
