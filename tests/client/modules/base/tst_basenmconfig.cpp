// The labour settings window driven offscreen against a real tenant server over a copy of the
// demo member: nothing before the administrator unlock, the settings read after it (or made for a
// member without them), the save as typed, and who may save.
#include "AdminUnlock.h"
#include "BaseWindows.h"
#include "ModuleShell.h"
#include "PromptScript.h"
#include "TfrmBaseNmConfig.h"
#include "WindowRegistry.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QtTest>

#include <memory>

using namespace qx;
using qx::modules::AdminUnlock;
using qx::modules::base::TfrmBaseNmConfig;
using qx::test::ModuleShell;

class TestBaseNmConfig : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void nothingIsReadOrSavedBeforeTheUnlock();
    void aWrongPasswordLeavesItLocked();
    void theUnlockReadsTheSettings();
    void aMemberWithoutSettingsGetsItsRowAtTheUnlock();
    void savedAsTyped_data();
    void savedAsTyped();
    void aRateOutsideAPercentageIsRefused_data();
    void aRateOutsideAPercentageIsRefused();
    void aRowRemovedMeanwhileIsWrittenAnew();
    void aReadOnlyRightReadsButNeverSaves();
    void theKeyboardGoesFromBoxToBox();

private:
    // Logs in as the given user (PARKJS unless told otherwise) and opens the window from the menu.
    // The result is null if no TfrmBaseNmConfig comes back.
    TfrmBaseNmConfig *open(const QString &user = QStringLiteral("PARKJS"));
    void unlock(TfrmBaseNmConfig *w, const QString &password = ModuleShell::adminPassword);
    // Reads QVDEMO's settings row as one string. Fields are joined by '|' and a null shows as '-',
    // except the three ji values, which are joined with no separator. The demo row is therefore
    // "111" there.
    std::string settings()
    {
        return m_shell->scalar(
            "select coalesce(nccomcode, '-') || '|' || coalesce(ncoutmonth, '-') || '|' || "
            "coalesce(ncsd1gabtax::text, '-') || '|' || coalesce(ncsd2gabtax::text, '-') || '|' || "
            "coalesce(ncsd3gabtax::text, '-') || '|' || coalesce(ncsd1jtax::text, '-') || '|' || "
            "coalesce(ncsd2jtax::text, '-') || '|' || coalesce(ncsd3jtax::text, '-') || '|' || "
            "coalesce(ncsd1ji::text, '-') || coalesce(ncsd2ji::text, '-') || "
            "coalesce(ncsd3ji::text, '-') || '|' || coalesce(ncbigo1, '-') "
            "from gmnmconfig where member_mid = 'QVDEMO'");
    }

    std::unique_ptr<ModuleShell> m_shell;
    // The settings as read at the start. Tests compare against it to prove nothing was written.
    std::string m_demo;
};

void TestBaseNmConfig::initTestCase()
{
    m_shell = std::make_unique<ModuleShell>("basenmconfig");
    qx::modules::base::registerBaseWindows(qx::WindowRegistry::instance());
    m_demo = settings();
    // The tests below depend on the demo member starting with exactly these settings.
    QCOMPARE(m_demo, std::string("00|12|3.0000|3.0000|3.0000|0.3000|0.3000|0.3000|111|H001"));
}

void TestBaseNmConfig::init()
{
    // Every test starts from the demo's settings.
    m_shell->exec("delete from gmnmconfig where member_mid = 'QVDEMO'");
    m_shell->exec("insert into gmnmconfig values ('QVDEMO', '00', '12', 3, 3, 3, 0.3, 0.3, 0.3, "
                  "1, 1, 1, 'H001')");
}

void TestBaseNmConfig::cleanup()
{
    // Only logs out. Restoring the settings row is left to init.
    m_shell->logout();
}

TfrmBaseNmConfig *TestBaseNmConfig::open(const QString &user)
{
    m_shell->login(user);
    return qobject_cast<TfrmBaseNmConfig *>(
        m_shell->openFromMenu(QStringLiteral("TfrmBaseNmConfig")));
}

void TestBaseNmConfig::unlock(TfrmBaseNmConfig *w, const QString &password)
{
    // Fills the unlock boxes with the administrator's id and the given password. leavePassword()
    // then runs the check.
    w->adminUnlock->edtSID->setText(ModuleShell::adminId);
    w->adminUnlock->edtSPW->setText(password);
    w->adminUnlock->leavePassword();
}

void TestBaseNmConfig::nothingIsReadOrSavedBeforeTheUnlock()
{
    TfrmBaseNmConfig *w = open();
    QVERIFY(w);
    QCOMPARE(w->windowTitle(), TfrmBaseNmConfig::kCaption);
    QVERIFY(!w->isLoaded());
    QVERIFY(!w->SaveBtn->isEnabled());
    QVERIFY(!w->edtNcsdGTax1->isEnabled());
    // Before the unlock the months box shows 10 rather than the stored 12, so nothing has been
    // read.
    QCOMPARE(w->spnCMon->value(), 10);
    QVERIFY(w->PanelT1->text().isEmpty());
    {
        // No prompt is scripted: save() must refuse without asking anything.
        PromptScript prompts; // nothing is asked, nothing is written
        QVERIFY(!w->save());
    }
    QCOMPARE(settings(), m_demo);
}

void TestBaseNmConfig::aWrongPasswordLeavesItLocked()
{
    TfrmBaseNmConfig *w = open();
    QVERIFY(w);
    {
        PromptScript prompts;
        prompts.expectMessage(AdminUnlock::kPasswordWrong, Prompter::Ok, AdminUnlock::kCaption);
        unlock(w, QStringLiteral("wrong1"));
    }
    QVERIFY(!w->isLoaded());
    QVERIFY(!w->SaveBtn->isEnabled());
    QVERIFY(w->PanelT1->text().isEmpty());
}

void TestBaseNmConfig::theUnlockReadsTheSettings()
{
    TfrmBaseNmConfig *w = open();
    QVERIFY(w);
    unlock(w);
    QVERIFY(w->isLoaded());
    QVERIFY(w->SaveBtn->isEnabled());
    // After a successful unlock the id box is disabled.
    QVERIFY(!w->adminUnlock->edtSID->isEnabled());
    QCOMPARE(QStringList({w->PanelT1->text(), w->PanelT2->text(), w->PanelT3->text()}),
             QStringList({"성과급", "경비", "기타"}));
    QCOMPARE(w->spnCMon->value(), 12);
    QCOMPARE(
        QStringList({w->edtNcsdGTax1->text(), w->edtNcsdGTax2->text(), w->edtNcsdGTax3->text()}),
        QStringList({"3", "3", "3"}));
    // The local rates are kept in boxes nobody sees.
    QCOMPARE(w->edtNcsd1Jtax->text(), QStringLiteral("0.3"));
    QVERIFY(w->edtNcsd1Jtax->isHidden());
    QVERIFY(w->rbJi->isHidden() && w->rbNoJi->isHidden());
}

void TestBaseNmConfig::aMemberWithoutSettingsGetsItsRowAtTheUnlock()
{
    m_shell->exec("delete from gmnmconfig where member_mid = 'QVDEMO'");
    // Clears all three names in nmconf, on every row since there is no condition, along with the
    // settings row.
    m_shell->exec("update nmconf set ncsd1name = null, ncsd2name = null, ncsd3name = null");
    TfrmBaseNmConfig *w = open();
    QVERIFY(w);
    unlock(w);
    QVERIFY(w->isLoaded());
    QCOMPARE(w->spnCMon->value(), 10);
    QVERIFY(w->edtNcsdGTax1->text().isEmpty());
    // The unlock itself wrote a row holding only the company code '00', every other field null.
    QCOMPARE(settings(), std::string("00|-|-|-|-|-|-|-|---|-"));
    // Puts the names back for the later tests.
    m_shell->exec("update nmconf set ncsd1name = '성과급', ncsd2name = '경비', ncsd3name = '기타'");
    // Saved at once, the new row takes the months shown and rates of 0.
    {
        PromptScript prompts;
        prompts.expectMessage(TfrmBaseNmConfig::kSaved);
        w->SaveBtn->click();
    }
    // The saved row takes the 10 months shown and 0 for every empty rate. The ji values become 1
    // each, and ncbigo1 stays null.
    QCOMPARE(settings(), std::string("00|10|0.0000|0.0000|0.0000|0.0000|0.0000|0.0000|111|-"));
}

void TestBaseNmConfig::savedAsTyped_data()
{
    QTest::addColumn<int>("months");
    QTest::addColumn<QStringList>("rates");
    QTest::addColumn<std::string>("stored");
    // An empty or blank box is stored as 0. The hidden local rates keep their 0.3, and ncbigo1
    // keeps H001.
    QTest::addRow("3.3 and blanks")
        << 24 << QStringList{"3.3", "", " "} << std::string("00|24|3.3|0|0|0.3|0.3|0.3|111|H001");
    // "1,5" is stored as 15, with the comma dropped. "#8" becomes 8, and "99.9999" is kept to its
    // four places.
    QTest::addRow("typed with a sign and a separator")
        << 6 << QStringList{"1,5", "#8", "99.9999"}
        << std::string("00|6|15|8|99.9999|0.3|0.3|0.3|111|H001");
}

void TestBaseNmConfig::savedAsTyped()
{
    QFETCH(int, months);
    QFETCH(QStringList, rates);
    QFETCH(std::string, stored);
    TfrmBaseNmConfig *w = open();
    QVERIFY(w);
    unlock(w);
    w->spnCMon->setValue(months);
    w->edtNcsdGTax1->setText(rates.at(0));
    w->edtNcsdGTax2->setText(rates.at(1));
    w->edtNcsdGTax3->setText(rates.at(2));
    {
        PromptScript prompts;
        prompts.expectMessage(TfrmBaseNmConfig::kSaved, Prompter::Ok, kApplicationTitle);
        w->SaveBtn->click();
    }
    // Numbers as the database keeps them, without their trailing zeros.
    QCOMPARE(m_shell->scalar("select regexp_replace(regexp_replace('" + settings() +
                             "', '(\\.[0-9]*?)0+(\\||$)', '\\1\\2', 'g'), '\\.(\\||$)', '\\1', "
                             "'g')"),
             stored);
}

void TestBaseNmConfig::aRateOutsideAPercentageIsRefused_data()
{
    QTest::addColumn<QString>("rate");
    // Above 100, below 0, and not a number: each must be refused.
    QTest::addRow("above a hundred") << "123456";
    QTest::addRow("negative") << "-1";
    QTest::addRow("not a number") << "세율";
}

void TestBaseNmConfig::aRateOutsideAPercentageIsRefused()
{
    QFETCH(QString, rate);
    TfrmBaseNmConfig *w = open();
    QVERIFY(w);
    unlock(w);
    w->edtNcsdGTax2->setText(rate);
    {
        PromptScript prompts;
        prompts.expectMessage(TfrmBaseNmConfig::kRateOutOfRange, Prompter::Ok,
                              TfrmBaseNmConfig::kInputError);
        w->SaveBtn->click();
    }
    // The rejected text stays in the box, and the stored row is unchanged.
    QCOMPARE(w->edtNcsdGTax2->text(), rate); // kept for another try
    QCOMPARE(settings(), m_demo);
}

void TestBaseNmConfig::aRowRemovedMeanwhileIsWrittenAnew()
{
    TfrmBaseNmConfig *w = open();
    QVERIFY(w);
    unlock(w);
    // The row is deleted after the settings were loaded into the window.
    m_shell->exec("delete from gmnmconfig where member_mid = 'QVDEMO'");
    w->edtNcsdGTax1->setText(QStringLiteral("2.5"));
    {
        PromptScript prompts;
        prompts.expectMessage(TfrmBaseNmConfig::kSaved);
        w->SaveBtn->click();
    }
    // The save inserts a fresh row from the values on screen, with the 2.5 typed. ncbigo1, which
    // was H001, comes back null.
    QCOMPARE(settings(), std::string("00|12|2.5000|3.0000|3.0000|0.3000|0.3000|0.3000|111|-"));
}

void TestBaseNmConfig::aReadOnlyRightReadsButNeverSaves()
{
    // Deletes first so the insert cannot meet an existing limit row. The row is deleted again at
    // the end, because init resets only the settings.
    m_shell->exec("delete from menulimit where puser_puid = 'CHOIMJ' and mncode = 'BaseNmConf'");
    // With mnlimit '1' for this menu, CHOIMJ opens the window under a read-only right, as
    // hasReadOnlyRight confirms below.
    m_shell->exec("insert into menulimit (puser_member_mid, puser_program_prgcode, puser_puid, "
                  "mncode, mnlimit) values ('QVDEMO', '61', 'CHOIMJ', 'BaseNmConf', '1')");
    TfrmBaseNmConfig *w = open(QStringLiteral("CHOIMJ"));
    QVERIFY(w);
    QVERIFY(w->hasReadOnlyRight());
    unlock(w);
    QVERIFY(w->isLoaded());
    QCOMPARE(w->spnCMon->value(), 12);
    // The settings were read, yet the save button stays disabled.
    QVERIFY(!w->SaveBtn->isEnabled());
    {
        PromptScript prompts;
        QVERIFY(!w->save());
    }
    QCOMPARE(settings(), m_demo);
    m_shell->exec("delete from menulimit where puser_puid = 'CHOIMJ' and mncode = 'BaseNmConf'");
}

void TestBaseNmConfig::theKeyboardGoesFromBoxToBox()
{
    TfrmBaseNmConfig *w = open();
    QVERIFY(w);
    unlock(w);
    // The window is activated so setFocus can take effect offscreen. QTRY_VERIFY waits until focus
    // has arrived.
    w->activateWindow();
    w->spnCMon->setFocus();
    QTRY_VERIFY(w->spnCMon->hasFocus());
    // Return moves focus to the next box in order: months to the first rate, then the first rate
    // to the second.
    QTest::keyClick(w->spnCMon, Qt::Key_Return);
    QVERIFY(w->edtNcsdGTax1->hasFocus());
    QTest::keyClick(w->edtNcsdGTax1, Qt::Key_Return);
    QVERIFY(w->edtNcsdGTax2->hasFocus());
}

QTEST_MAIN(TestBaseNmConfig)
#include "tst_basenmconfig.moc"
