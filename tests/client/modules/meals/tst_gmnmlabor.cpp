// The meal kinds per worker driven offscreen against a real tenant server over a copy of the
// demo member: the workers listed with their choices (lunch only without an option row), the
// choices saved as a new row or over the stored one, the search, a site user's own workers, a
// user who reads resident numbers masked and a user who may only look.
#include "MealWindows.h"
#include "ModuleShell.h"
#include "PromptScript.h"
#include "RecordSet.h"
#include "RecordSetGrid.h"
#include "TfrmGmNmLabor.h"
#include "WindowRegistry.h"

#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

#include <memory>

using namespace qx;
using qx::modules::TfrmGmNmLabor;
using qx::test::ModuleShell;

class TestGmNmLabor : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void workersWithTheirMealKinds();
    void choicesSavedNewAndOver();
    void searchByNumberAndName();
    void siteUserSeesOwnWorkersAndCannotSaveMasked();
    void viewOnlyUserSavesNothing();

private:
    TfrmGmNmLabor *open(const QString &user = QStringLiteral("PARKJS"))
    {
        m_shell->login(user);
        return qobject_cast<TfrmGmNmLabor *>(
            m_shell->openFromMenu(QStringLiteral("TfrmGmNmLabor")));
    }
    std::string scalar(const std::string &sql) { return m_shell->scalar(sql); }

    std::unique_ptr<ModuleShell> m_shell;
};

void TestGmNmLabor::initTestCase()
{
    m_shell = std::make_unique<ModuleShell>("gmnmlabor");
    modules::registerMealWindows(qx::WindowRegistry::instance());
}

void TestGmNmLabor::cleanup()
{
    m_shell->logout();
    m_shell->exec("delete from menulimit where puser_puid = 'CHOIMJ' and mncode = 'GmNmLabor'");
}

void TestGmNmLabor::workersWithTheirMealKinds()
{
    const std::string worker = scalar("select min(ljuno) from labor where lcomcode = '00'");
    m_shell->exec("delete from laboroption where ljuno = '" + worker + "'");
    TfrmGmNmLabor *w = open();
    QVERIFY(w);
    QCOMPARE(w->cdstGmLabor->recordCount(),
             std::stoi(scalar("select count(*) from labor where member_mid = 'QVDEMO' and "
                              "lcomcode = '00'")));
    // The meal names of the member's configuration title the five rows.
    const QStringList names{"조식", "중식", "석식", "간식", "야식"};
    for (int i = 0; i < 5; ++i)
        QCOMPARE(w->lblMeal[i]->text(), names[i]);
    // Ordered by resident number: the first is the worker without an option row, lunch only.
    w->cdstGmLabor->first();
    QCOMPARE(w->cdstGmLabor->fieldByName("ljuno").asString(), QString::fromStdString(worker));
    QCOMPARE(w->choices(), QStringLiteral("01000"));
    QVERIFY(w->rbApply[1]->isChecked());
    QVERIFY(w->rbNotApply[0]->isChecked());

    // Moving to a worker shows his stored choices.
    const std::string other = scalar("select ljuno from laboroption where lp4 = '01100' "
                                     "order by ljuno limit 1");
    QVERIFY(w->cdstGmLabor->locate(QStringLiteral("ljuno"), QString::fromStdString(other)));
    QCOMPARE(w->choices(), QStringLiteral("01100"));
}

void TestGmNmLabor::choicesSavedNewAndOver()
{
    const std::string worker = scalar("select min(ljuno) from labor where lcomcode = '00'");
    m_shell->exec("delete from laboroption where ljuno = '" + worker + "'");
    TfrmGmNmLabor *w = open();
    QVERIFY(w);
    QVERIFY(w->cdstGmLabor->locate(QStringLiteral("ljuno"), QString::fromStdString(worker)));
    struct Case
    {
        int kind;
        bool applied;
        const char *stored;
    };
    // A new row, then over the stored one.
    for (const Case &c : {Case{1, true, "11000"}, Case{2, false, "10000"}}) {
        w->setApplied(c.kind, c.applied);
        PromptScript prompts;
        prompts.expectMessage(TfrmGmNmLabor::kSaved);
        w->btnSave->click();
        QCOMPARE(scalar("select lp4 from laboroption where ljuno = '" + worker + "'"),
                 std::string(c.stored));
        // The list reads the stored choice again and stays on the worker.
        QCOMPARE(w->cdstGmLabor->fieldByName("ljuno").asString(), QString::fromStdString(worker));
        QCOMPARE(w->cdstGmLabor->fieldByName("lp4").asString(), QString::fromLatin1(c.stored));
    }
    QCOMPARE(scalar("select count(*) from laboroption where ljuno = '" + worker + "'"),
             std::string("1"));

    // Leaving the choices saves them; leaving towards "작업종료" does not.
    QApplication::setActiveWindow(m_shell->main.get());
    w->rbApply[4]->setFocus();
    QCOMPARE(QApplication::focusWidget(), w->rbApply[4]);
    w->rbApply[4]->click();
    {
        PromptScript prompts;
        prompts.expectMessage(TfrmGmNmLabor::kSaved);
        w->dgrdLabor->setFocus();
        QApplication::processEvents();
    }
    QCOMPARE(scalar("select lp4 from laboroption where ljuno = '" + worker + "'"),
             std::string("10001"));
    w->rbNotApply[4]->setFocus();
    w->rbNotApply[4]->click();
    w->btnClose->setFocus();
    QApplication::processEvents();
    QCOMPARE(scalar("select lp4 from laboroption where ljuno = '" + worker + "'"),
             std::string("10001"));
}

void TestGmNmLabor::searchByNumberAndName()
{
    TfrmGmNmLabor *w = open();
    QVERIFY(w);
    const std::string name = scalar("select lname from labor where lcomcode = '00' order by lname "
                                    "desc limit 1");
    w->cbSearch->setCurrentIndex(1);
    QCOMPARE(w->cdstGmLabor->indexFieldNames(), QStringLiteral("lname"));
    w->searchFor(QString::fromStdString(name).left(1));
    QVERIFY(w->cdstGmLabor->fieldByName("lname").asString().startsWith(
        QString::fromStdString(name).left(1)));
    w->cbSearch->setCurrentIndex(0);
    QCOMPARE(w->cdstGmLabor->indexFieldNames(), QStringLiteral("ljuno"));
    const std::string number = scalar("select max(ljuno) from labor where lcomcode = '00'");
    w->searchFor(QString::fromStdString(number).left(6));
    QVERIFY(w->cdstGmLabor->fieldByName("ljuno").asString().startsWith(
        QString::fromStdString(number).left(6)));
}

void TestGmNmLabor::siteUserSeesOwnWorkersAndCannotSaveMasked()
{
    TfrmGmNmLabor *w = open(QStringLiteral("LEESH"));
    QVERIFY(w);
    QCOMPARE(w->cdstGmLabor->recordCount(),
             std::stoi(scalar("select count(*) from labor where lcomcode = '00' and "
                              "lscode = 'S25101'")));
    // LEESH reads the numbers masked: nothing can name the worker to the server.
    const QString juno = w->cdstGmLabor->fieldByName("ljuno").asString();
    QVERIFY(juno.endsWith(QStringLiteral("******")));
    const std::string before =
        scalar("select string_agg(ljuno || lp4, ',' order by ljuno) from laboroption");
    w->setApplied(5, true);
    PromptScript prompts;
    prompts.expectMessage(TfrmGmNmLabor::kMaskedCannotSave);
    QVERIFY(!w->save());
    QCOMPARE(scalar("select string_agg(ljuno || lp4, ',' order by ljuno) from laboroption"),
             before);
}

void TestGmNmLabor::viewOnlyUserSavesNothing()
{
    m_shell->exec("insert into menulimit (puser_member_mid, puser_program_prgcode, puser_puid, "
                  "mncode, mnlimit) values ('QVDEMO', '61', 'CHOIMJ', 'GmNmLabor', '1')");
    TfrmGmNmLabor *w = open(QStringLiteral("CHOIMJ"));
    QVERIFY(w);
    QVERIFY(w->hasReadOnlyRight());
    QVERIFY(w->cdstGmLabor->recordCount() > 0);
    QVERIFY(!w->btnSave->isEnabled());
    QVERIFY(!w->pnlRight->isEnabled());
    QVERIFY(!w->save());
}

QTEST_MAIN(TestGmNmLabor)
#include "tst_gmnmlabor.moc"
