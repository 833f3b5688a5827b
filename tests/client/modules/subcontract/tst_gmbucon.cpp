// 부분책임계약 driven offscreen against a real tenant server over a copy of the demo member: the
// lines it makes for a team (one per level-3 type, "#" for a level-2 type without any), made
// once; the amount following quantity × price cut toward zero; the grey lines of a work type
// moved to another team (painted, refused with the team message, out of "현장계"); a team
// without work types; the order of the lines.
#include "ModuleShell.h"
#include "PromptScript.h"
#include "RecordSet.h"
#include "RecordSetGrid.h"
#include "SiteSelector.h"
#include "SubcontractWindows.h"
#include "SubtotalRows.h"
#include "TeamSelector.h"
#include "TfrmGmBuCon.h"
#include "WindowRegistry.h"

#include <QLineEdit>
#include <QtTest>

#include <memory>

using namespace qx;
using qx::modules::TfrmGmBuCon;
using qx::test::ModuleShell;

class TestGmBuCon : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void opensMakeTheLinesOnce();
    void amountFollowsQuantityTimesPrice();
    void movedWorkTypeTurnsGrey();
    void teamWithoutWorkTypesIsEmpty();

private:
    TfrmGmBuCon *open(const QString &site, const QString &team);
    std::string scalar(const std::string &sql) { return m_shell->scalar(sql); }

    std::unique_ptr<ModuleShell> m_shell;
};

void TestGmBuCon::initTestCase()
{
    m_shell = std::make_unique<ModuleShell>("gmbucon");
    modules::registerSubcontractWindows(qx::WindowRegistry::instance());
}

void TestGmBuCon::cleanup()
{
    m_shell->logout();
}

TfrmGmBuCon *TestGmBuCon::open(const QString &site, const QString &team)
{
    m_shell->login(QStringLiteral("PARKJS"));
    auto *w = qobject_cast<TfrmGmBuCon *>(m_shell->openFromMenu(QStringLiteral("TfrmGmBuCon")));
    if (!w)
        return nullptr;
    w->site->setSite(site, QStringLiteral("현장"));
    w->team->setTeam(team, QStringLiteral("팀"));
    return w;
}

void TestGmBuCon::opensMakeTheLinesOnce()
{
    // A team of a site without any contract: S25101's 철근 and 콘크리트 of T001 after the demo's
    // lines are gone.
    m_shell->exec("delete from gmbucon where bcscode = 'S25101' and bccode = 'T001'");
    TfrmGmBuCon *w = open(QStringLiteral("S25101"), QStringLiteral("T001"));
    QVERIFY(w);
    QCOMPARE(w->cdsGmBuCon->recordCount(), 4);
    QCOMPARE(scalar("select string_agg(bcsucode2 || '/' || bcsucode3 || ':' || bcqty || ',' || "
                    "bcupr || ',' || bckumk, ' ' order by bcsucode2, bcsucode3) from gmbucon "
                    "where bcscode = 'S25101' and bccode = 'T001'"),
             std::string("0301/030101:0.000,0.00,0 0301/030102:0.000,0.00,0 "
                         "0301/030103:0.000,0.00,0 0303/#:0.000,0.00,0"));
    // Ordered by level-1 rank, level-2 order, level-3 rank.
    QStringList order;
    for (int r = 0; r < w->cdsGmBuCon->recordCount(); ++r)
        order << w->cdsGmBuCon->record(r).fieldByName(QStringLiteral("bcsucode3")).asString();
    QCOMPARE(order.join(u' '), QStringLiteral("030101 030102 030103 #"));
    // Opened again: nothing more.
    w->team->setTeam(QStringLiteral("T001"), QStringLiteral("팀"));
    QCOMPARE(scalar("select count(*) from gmbucon where bcscode = 'S25101' and bccode = 'T001'"),
             std::string("4"));
}

void TestGmBuCon::amountFollowsQuantityTimesPrice()
{
    TfrmGmBuCon *w = open(QStringLiteral("S25101"), QStringLiteral("T001"));
    QVERIFY(w);
    data::RecordSet *rs = w->cdsGmBuCon;
    rs->first();
    rs->edit();
    rs->fieldByName(QStringLiteral("bcqty")).setValue(QStringLiteral("2.5"));
    rs->fieldByName(QStringLiteral("bcupr")).setValue(QStringLiteral("1001"));
    QCOMPARE(rs->fieldByName(QStringLiteral("bckumk")).asString(), QStringLiteral("2502"));
    rs->post();
    QCOMPARE(scalar("select bckumk from gmbucon where bcscode = 'S25101' and bccode = 'T001' and "
                    "bcsucode3 = '030101'"),
             std::string("2502"));
    // An amount typed by hand stays while quantity and price are left alone.
    rs->edit();
    rs->fieldByName(QStringLiteral("bckumk")).setValue(QStringLiteral("3000"));
    rs->fieldByName(QStringLiteral("bcbigo1")).setValue(QStringLiteral("일식"));
    rs->post();
    QCOMPARE(scalar("select bckumk || bcbigo1 from gmbucon where bcscode = 'S25101' and "
                    "bccode = 'T001' and bcsucode3 = '030101'"),
             std::string("3000일식"));
    QCOMPARE(w->aggsum->text(), FormatMask(w->siteTotal(), u"###,###,###,###"));
}

void TestGmBuCon::movedWorkTypeTurnsGrey()
{
    // 콘크리트 타설 (0303) goes from T001 to T002, and 실행입력 copies the line to T002.
    m_shell->exec("update gmbucon set bcqty = 10, bcupr = 100, bckumk = 1000 where bcscode = "
                  "'S25101' and bccode = 'T001' and bcsucode2 = '0303'");
    m_shell->exec("update gmsubconst set gslsucodeup = 'T002' where gsscode = 'S25101' and "
                  "gssucode = '0303'");
    m_shell->exec("insert into gmbucon (member_mid, bcscode, bccode, bcsucode1, bcsucode2, "
                  "bcsucode3, bcqty, bcupr, bckumk) select member_mid, bcscode, 'T002', "
                  "bcsucode1, bcsucode2, bcsucode3, bcqty, bcupr, bckumk from gmbucon where "
                  "bcscode = 'S25101' and bccode = 'T001' and bcsucode2 = '0303' "
                  "on conflict do nothing");
    TfrmGmBuCon *w = open(QStringLiteral("S25101"), QStringLiteral("T001"));
    QVERIFY(w);
    data::RecordSet *rs = w->cdsGmBuCon;
    int greyRow = -1;
    Decimal own;
    for (int r = 0; r < rs->recordCount(); ++r) {
        const data::Record row = rs->record(r);
        if (TfrmGmBuCon::isGrey(row))
            greyRow = r;
        else
            own += row.fieldByName(QStringLiteral("bckumk")).asDecimal();
    }
    QVERIFY(greyRow >= 0);
    QCOMPARE(rs->record(greyRow).fieldByName(QStringLiteral("bcsucode2")).asString(),
             QStringLiteral("0303"));
    QCOMPARE(w->siteTotal(), own);
    const GridCellStyle style = w->dgrdConhd->cellStyle(greyRow, 4);
    QCOMPARE(style.background, QColor(0xF4, 0xF4, 0xF4));
    // Typing into the grey line is refused with the team message.
    w->dgrdConhd->setFocus();
    w->dgrdConhd->setCurrentIndex(w->dgrdConhd->model()->index(greyRow, 4));
    {
        PromptScript prompts;
        prompts.expectMessage(modules::subcontract::kTeamDiffers);
        QTest::keyClick(w->dgrdConhd, Qt::Key_5);
    }
    QCOMPARE(scalar("select bcqty from gmbucon where bcscode = 'S25101' and bccode = 'T001' and "
                    "bcsucode2 = '0303'"),
             std::string("10.000"));
    // T002 holds an editable copy.
    w->team->setTeam(QStringLiteral("T002"), QStringLiteral("팀"));
    bool found = false;
    for (int r = 0; r < rs->recordCount(); ++r) {
        const data::Record row = rs->record(r);
        if (row.fieldByName(QStringLiteral("bcsucode2")).asString() == QStringLiteral("0303")) {
            found = true;
            QVERIFY(!TfrmGmBuCon::isGrey(row));
            QCOMPARE(row.fieldByName(QStringLiteral("bckumk")).asString(), QStringLiteral("1000"));
        }
    }
    QVERIFY(found);
}

void TestGmBuCon::teamWithoutWorkTypesIsEmpty()
{
    TfrmGmBuCon *w = open(QStringLiteral("S25101"), QStringLiteral("Q999"));
    QVERIFY(w);
    QVERIFY(w->cdsGmBuCon->isActive());
    QCOMPARE(w->cdsGmBuCon->recordCount(), 0);
    QCOMPARE(scalar("select count(*) from gmbucon where bccode = 'Q999'"), std::string("0"));
}

QTEST_MAIN(TestGmBuCon)
#include "tst_gmbucon.moc"
