// The overall-execution window driven offscreen against a real tenant server over a copy of the
// demo member: the lines it makes and removes, the subtotals it keeps, the amounts it computes,
// the contract pull and the aggregation transaction, and its printed report.
#include "AggregationPanel.h"
#include "BudgetWindows.h"
#include "ModuleShell.h"
#include "PageModel.h"
#include "PromptScript.h"
#include "RecordSet.h"
#include "RecordSetGrid.h"
#include "ReportEngine.h"
#include "SiteSelector.h"
#include "SubtotalRows.h"
#include "TfrmGmDemExe.h"
#include "WindowRegistry.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

#include <memory>

using namespace qx;
using qx::modules::TfrmGmDemExe;
using qx::test::ModuleShell;

namespace {

const QString kHeadOffice = QStringLiteral("PARKJS");
const QString kSite = QStringLiteral("S25101");
const std::string kSiteSql = "'S25101'";

} // namespace

class TestGmDemExe : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void keyRowsCompletedAndOrphansRemoved();
    void amountIsQuantityTimesPriceTruncated_data();
    void amountIsQuantityTimesPriceTruncated();
    void subtotalFollowsThePostedLineAndRefusesEditing();
    void contractPullOnlyByWorkType();
    void aggregationRunsAllOrNothing();
    void reportOfADemoSite();

private:
    TfrmGmDemExe *open();
    // Finds the line of the three codes in the window's list and makes it current.
    bool gotoLine(TfrmGmDemExe *w, const QString &c1, const QString &c2, const QString &c3);
    std::string scalar(const std::string &sql) { return m_shell->scalar(sql); }

    std::unique_ptr<ModuleShell> m_shell;
};

void TestGmDemExe::initTestCase()
{
    m_shell = std::make_unique<ModuleShell>("gmdemexe");
    modules::registerBudgetWindows(app::WindowRegistry::instance());
}

void TestGmDemExe::cleanup()
{
    m_shell->logout();
}

TfrmGmDemExe *TestGmDemExe::open()
{
    m_shell->login(kHeadOffice);
    auto *w = qobject_cast<TfrmGmDemExe *>(m_shell->openFromMenu(QStringLiteral("TfrmGmDemExe")));
    if (w) {
        const QString name = QString::fromStdString(
            scalar("select sname from site where scode = " + kSiteSql + " limit 1"));
        w->site->setSite(kSite, name);
    }
    return w;
}

bool TestGmDemExe::gotoLine(TfrmGmDemExe *w, const QString &c1, const QString &c2,
                            const QString &c3)
{
    return w->cdsGmDemExe->locate(QStringLiteral("desucode1;desucode2;desucode3"),
                                  QVariantList{c1, c2, c3});
}

void TestGmDemExe::keyRowsCompletedAndOrphansRemoved()
{
    const std::string wanted = scalar(
        "select count(*) from gmsubconstup m left join gmsubconst s on m.member_mid = "
        "s.member_mid and m.gsuscode = s.gsscode and m.gsusucode = s.gslsucode left join "
        "gmsubconstup m3 on s.member_mid = m3.member_mid and s.gsscode = m3.gsuscode and "
        "s.gssucode = m3.gsusucodeup and m3.gsugubn = '3' where m.gsuscode = " +
        kSiteSql + " and m.gsugubn = '1'");
    // Two lines gone, one line of a work type that no longer exists, one amount typed.
    m_shell->exec("delete from gmdemexe where descode = " + kSiteSql +
                  " and desucode2 in ('0201', '0601')");
    m_shell->exec("insert into gmdemexe (member_mid, descode, decode, desucode1, desucode2, "
                  "desucode3, dekumk) values ('QVDEMO', " +
                  kSiteSql + ", 'T001', '99', '9901', '#', 5)");
    m_shell->exec("update gmdemexe set dekumk = 777 where descode = " + kSiteSql +
                  " and desucode2 = '0701'");

    TfrmGmDemExe *w = open();
    QVERIFY(w);
    QVERIFY(w->cdsGmDemExe->isActive());
    const std::string where = "from gmdemexe where descode = " + kSiteSql;
    QCOMPARE(scalar("select count(*) " + where), wanted);
    QCOMPARE(scalar("select count(*) " + where + " and desucode1 = '99'"), std::string("0"));
    QCOMPARE(scalar("select decode || '/' || coalesce(dekumk::text, 'null') " + where +
                    " and desucode2 = '0201'"),
             std::string("T011/null"));
    QCOMPARE(scalar("select count(*) " + where + " and desucode2 = '0601'"), std::string("1"));
    QCOMPARE(scalar("select dekumk " + where + " and desucode2 = '0701'"), std::string("777"));

    // Reading again makes nothing twice; the list shows every line and one subtotal per type.
    w->setOrder(TfrmGmDemExe::ByTeam);
    w->setOrder(TfrmGmDemExe::ByWorkType);
    QCOMPARE(scalar("select count(*) " + where), wanted);
    const int types = std::stoi(scalar(
        "select count(distinct desucode1) " + where + " and desucode1 not like 'A%'"));
    QCOMPARE(w->cdsGmDemExe->recordCount(), std::stoi(wanted) + types);
}

void TestGmDemExe::amountIsQuantityTimesPriceTruncated_data()
{
    QTest::addColumn<QString>("qtyField");
    QTest::addColumn<QString>("priceField");
    QTest::addColumn<QString>("amountField");
    QTest::addColumn<QString>("qty");
    QTest::addColumn<QString>("price");
    QTest::addColumn<QString>("amount");
    QTest::addRow("execution 1.15 x 100") << "deqty" << "deupr" << "dekumk" << "1.15" << "100"
                                          << "115";
    QTest::addRow("execution 2.5 x 1001") << "deqty" << "deupr" << "dekumk" << "2.5" << "1001"
                                          << "2502";
    QTest::addRow("partial 0.333 x 10") << "debqty" << "debupr" << "debkumk" << "0.333" << "10"
                                        << "3";
}

void TestGmDemExe::amountIsQuantityTimesPriceTruncated()
{
    QFETCH(QString, qtyField);
    QFETCH(QString, priceField);
    QFETCH(QString, amountField);
    QFETCH(QString, qty);
    QFETCH(QString, price);
    QFETCH(QString, amount);
    TfrmGmDemExe *w = open();
    QVERIFY(w);
    QVERIFY(gotoLine(w, "02", "0201", "#"));
    data::RecordSet *rs = w->cdsGmDemExe;
    rs->edit();
    rs->fieldByName(qtyField).setAsString(qty);
    rs->fieldByName(priceField).setAsString(price);
    QCOMPARE(rs->fieldByName(amountField).asDecimal().toPlainString(), amount);
    rs->post();
    QVERIFY(!rs->hasChanges());
    QCOMPARE(QString::fromStdString(scalar("select " + amountField.toStdString() +
                                           " from gmdemexe where descode = " + kSiteSql +
                                           " and desucode2 = '0201'")),
             amount);
}

void TestGmDemExe::subtotalFollowsThePostedLineAndRefusesEditing()
{
    TfrmGmDemExe *w = open();
    QVERIFY(w);
    data::RecordSet *rs = w->cdsGmDemExe;
    // Level 1 "05" has two lines; its subtotal follows a change of one of them at once.
    QVERIFY(gotoLine(w, "05", "0502", "#"));
    rs->edit();
    rs->fieldByName("deqty").setAsString("10");
    rs->fieldByName("deupr").setAsString("1000");
    rs->post();
    QCOMPARE(rs->fieldByName("desucode2").asString(), QStringLiteral("0502")); // row restored
    const std::string sums = scalar(
        "select sum(deqty)::numeric(15,3) || '/' || sum(dekumk) from gmdemexe where descode = " +
        kSiteSql + " and desucode1 = '05'");
    QVERIFY(gotoLine(w, "05", "ZZZZZZ", "ZZZZZZ"));
    QCOMPARE(rs->fieldByName("suname2").asString(), QStringLiteral("소계"));
    QCOMPARE(rs->fieldByName("deqty").asDecimal().toPlainString() + "/" +
                 rs->fieldByName("dekumk").asDecimal().toPlainString(),
             QString::fromStdString(sums).replace(".000/", "/"));
    QVERIFY(!rs->hasChanges()); // shown, not sent
    const std::string total = scalar("select sum(dekumk) from gmdemexe where descode = " + kSiteSql);
    QCOMPARE(w->aggexesum->text().remove(u','), QString::fromStdString(total));

    // A key on the subtotal row is refused with the message; nothing changes.
    const int row = rs->currentRow();
    w->dgrdGmDemExe->setCurrentIndex(
        w->dgrdGmDemExe->model()->index(row, w->dgrdGmDemExe->modelColumnOf("deqty")));
    w->dgrdGmDemExe->setFocus();
    {
        PromptScript prompts;
        prompts.expectMessage(TfrmGmDemExe::kSubtotalRefused);
        QTest::keyClick(w->dgrdGmDemExe, Qt::Key_5);
    }
    QVERIFY(!w->dgrdGmDemExe->isEditingCell());
    QCOMPARE(rs->state(), data::RecordSet::State::Browse);
}

void TestGmDemExe::contractPullOnlyByWorkType()
{
    TfrmGmDemExe *w = open();
    QVERIFY(w);
    m_shell->exec("update gmdemexe set debqty = null, debupr = null, debkumk = null where "
                  "descode = " + kSiteSql);
    w->setOrder(TfrmGmDemExe::ByTeam);
    {
        PromptScript prompts;
        prompts.expectMessage(TfrmGmDemExe::kOnlyByWorkType);
        w->btnExe->click();
    }
    QCOMPARE(scalar("select count(debkumk) from gmdemexe where descode = " + kSiteSql),
             std::string("0"));
    w->setOrder(TfrmGmDemExe::ByWorkType);
    {
        PromptScript prompts;
        prompts.expectMessage(TfrmGmDemExe::kPullQuestion, Prompter::Yes,
                              TfrmGmDemExe::kPullCaption);
        prompts.expectMessage(TfrmGmDemExe::kDone);
        w->btnExe->click();
    }
    const std::string contracted = scalar(
        "select sum(bckumk) from gmbucon b join gmdemexe d on d.member_mid = b.member_mid and "
        "d.descode = b.bcscode and d.decode = b.bccode and d.desucode1 = b.bcsucode1 and "
        "d.desucode2 = b.bcsucode2 and d.desucode3 = b.bcsucode3 where b.bcscode = " + kSiteSql);
    QCOMPARE(scalar("select coalesce(sum(debkumk), 0) from gmdemexe where descode = " + kSiteSql),
             contracted);
    QCOMPARE(w->aggsum->text().remove(u','), QString::fromStdString(contracted));
}

void TestGmDemExe::aggregationRunsAllOrNothing()
{
    TfrmGmDemExe *w = open();
    QVERIFY(w);
    const std::string before =
        scalar("select count(*) from gmdemexe where descode = " + kSiteSql + " and debigo = 'X'");
    modules::AggregationPanel panel(w, w);
    panel.setDoneText(TfrmGmDemExe::kDone);
    auto *first = panel.addBox(QStringLiteral("비고"), [] {
        return QList<data::Sql>{data::Sql("update gmdemexe set debigo = 'X' where descode = :s")
                                    .bind("s", kSite)};
    });
    auto *second = panel.addBox(QStringLiteral("수량"), [] {
        // A quantity that does not fit the column: the server refuses the statement.
        return QList<data::Sql>{
            data::Sql("update gmdemexe set deqty = 1e20 where descode = :s").bind("s", kSite)};
    });
    {
        PromptScript prompts;
        prompts.expectMessage(modules::AggregationPanel::kNothingTicked);
        QVERIFY(!panel.execute());
    }
    first->setChecked(true);
    second->setChecked(true);
    {
        PromptScript prompts;
        prompts.expectMessage(modules::AggregationPanel::kQuestion, Prompter::Yes);
        prompts.expectMessage(QString()); // the server's message
        QVERIFY(!panel.execute());
    }
    QCOMPARE(scalar("select count(*) from gmdemexe where descode = " + kSiteSql +
                    " and debigo = 'X'"),
             before);
    second->setChecked(false);
    {
        PromptScript prompts;
        prompts.expectMessage(modules::AggregationPanel::kQuestion, Prompter::Yes);
        prompts.expectMessage(TfrmGmDemExe::kDone);
        QVERIFY(panel.execute());
    }
    QCOMPARE(scalar("select count(*) from gmdemexe where descode = " + kSiteSql +
                    " and coalesce(debigo, '') <> 'X'"),
             std::string("0"));
}

void TestGmDemExe::reportOfADemoSite()
{
    TfrmGmDemExe *w = open();
    QVERIFY(w);
    const std::string where = " from gmdemexe where descode = " + kSiteSql;
    const int lines = std::stoi(scalar("select count(*)" + where));
    const int rows = w->cdsGmDemExe->recordCount();
    const reports::ReportLayout layout =
        reports::TfrmGMQ11010::create(w->reportContext().arguments());
    const reports::PageModel model =
        reports::layoutReport(layout, {reports::TfrmGMQ11010::title, {}, {}, "20261115"});
    QStringList names2, summary;
    int silver = 0;
    for (const reports::Page &page : model.pages) {
        for (const reports::PageItem *item : page.findAll(QStringLiteral("suname2")))
            names2 << item->text();
        // Each subtotal row shades its ten cells silver.
        for (const reports::PageItem &item : page.items)
            if (item.band == QStringLiteral("DetailBand1") &&
                item.kind == reports::PageItem::Kind::Box && item.fill == QColor(0xC0, 0xC0, 0xC0))
                ++silver;
        if (!page.textsOf(QStringLiteral("SummaryBand1")).isEmpty())
            summary = page.textsOf(QStringLiteral("SummaryBand1"));
    }
    QCOMPARE(names2.size(), rows);
    QCOMPARE(names2.count(QStringLiteral("소계")), rows - lines);
    QCOMPARE(silver, (rows - lines) * 10);
    QCOMPARE(summary.value(0), QStringLiteral("합   계"));
    const auto amount = [](const std::string &v) {
        return FormatMask(Decimal::fromString(QString::fromStdString(v)).value_or(Decimal()),
                          u"###,###,###,##0");
    };
    QVERIFY(summary.contains(amount(scalar("select coalesce(sum(dekumk), 0)" + where))));
    QVERIFY(summary.contains(amount(scalar("select coalesce(sum(debkumk), 0)" + where))));
    QCOMPARE(model.pages.first().find(QStringLiteral("qrlSite"))->text(),
             "[S25101] " + w->site->siteName());
}

QTEST_MAIN(TestGmDemExe)
#include "tst_gmdemexe.moc"
