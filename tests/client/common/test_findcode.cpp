// The code lookup (FindCode and its dialog) over the demo member's sites, customers and workers,
// read through a real tenant server. The dialogs are answered by a prompt script.
#include "CommonProcs.h"
#include "DataErrors.h"
#include "DemoTenant.h"
#include "FindCode.h"
#include "MultiLineGrid.h"
#include "PromptScript.h"
#include "RecordSet.h"
#include "RecordSetModel.h"
#include "Remote.h"
#include "TfrmHlpOne.h"

#include <QApplication>
#include <QCheckBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QWidget>

#include <memory>

using namespace qx;
using qx::data::RecordSet;
using qx::data::Sql;

namespace {

const QString kMember = QStringLiteral("QVDEMO");

// Sites whose seuse is not '1' (coalesce counts a NULL as not '1'), ordered by name and then code,
// so the nearest-row search over sites walks the names in that order.
Sql siteCommand()
{
    return Sql(" select sname,scode  from site  where coalesce(seuse, '') <> '1' "
               " and member_mid = :mid order by sname,scode")
        .bind("mid", kMember);
}

// Reads every customer of the demo member with no order by; the customer cases in nearestRow_data
// expect the rows in the order of their codes.
Sql customerCommand()
{
    return Sql("select ccode, cname from customer where member_mid = :mid").bind("mid", kMember);
}

// Types text as key presses, Hangul included (QTest's key clicks know only ASCII), so the search
// box reacts as it does to a user.
void type(QWidget *widget, const QString &text)
{
    // Each character goes out as a press and a release with Key_unknown and the character as the
    // event text, so a line edit inserts it as typing would and reacts once per character, as it
    // does for a user.
    for (QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(widget, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(widget, &release);
    }
}

// The static_cast relies on the dialog answered under "frmHlpOne" being a TfrmHlpOne; nothing
// checks it.
TfrmHlpOne &lookup(QDialog &dialog)
{
    return static_cast<TfrmHlpOne &>(dialog);
}

// Reads the field at the record set's current record, which is where the dialog's nearest-row
// search leaves it.
QString current(TfrmHlpOne &d, const QString &field)
{
    return d.cdstOne->fieldByName(field).asString();
}

// Collects the field from each record in record order; after a substring search this is the list
// of matching rows.
QStringList column(TfrmHlpOne &d, const QString &field)
{
    QStringList values;
    for (int r = 0; r < d.cdstOne->recordCount(); ++r)
        values << d.cdstOne->record(r).value(field).toString();
    return values;
}

// The window a lookup writes into: a code box, a name label and a record set.
struct CallerWindow
{
    // The object names match the "frmLookupTest.x" receive paths the tests pass to FindCode, and
    // the one posted record (tscode "OLD") plus the preset texts let a test tell whether a lookup
    // wrote into the window or left it alone; after post() the set is back in Browse state.
    CallerWindow()
    {
        window.setObjectName("frmLookupTest");
        edtScode = new QLineEdit(&window);
        edtScode->setObjectName("edtScode");
        lblSname = new QLabel(&window);
        lblSname->setObjectName("lblSname");
        cdsTest = new RecordSet("cdsTest", &window);
        cdsTest->addField("tscode", data::FieldType::Text);
        cdsTest->addField("tsname", data::FieldType::Text);
        cdsTest->createDataSet();
        cdsTest->append();
        cdsTest->fieldByName("tscode").setAsString("OLD");
        cdsTest->post();
        edtScode->setText("OLD");
        lblSname->setText("old name");
    }

    // The window is declared before the pointers, and the line edit, label and record set are
    // created with it as parent, so they go away with it.
    QWidget window;
    QLineEdit *edtScode;
    QLabel *lblSname;
    RecordSet *cdsTest;
};

} // namespace

// Each slot opens the lookup dialog through FindCode or CodeLookup and drives it from a
// PromptScript callback, reading the dialog's state into locals that are checked once the call has
// returned.
class TestFindCode : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void nearestRow_data();
    void nearestRow();
    void substringSearch_data();
    void substringSearch();
    void substringSearchOverACommandWithValuesByPosition();
    void selectionFillsTheTargets();
    void enterInTheSearchBoxSelects();
    void escapeLeavesTheCallerUnchanged();
    void missingResultFieldThrows();
    void titleClickReordersColumns();
    void alternativeList();
    void addOpensTheRegisteredInputWindow();
    void addAnsweredNoOpensNothing();
    void residentNumbersMasked_data();
    void residentNumbersMasked();
    void secondLookupWhileOpenDoesNothing();
    void unreadableCommandShowsNothing();
    void receiveObjects_data();
    void receiveObjects();
    void typedLookupHandsTheChosenRowBack();

private:
    // Held for the whole run; its connection is what SetLookupEnvironment hands to every lookup.
    std::unique_ptr<test::DemoTenant> m_tenant;
};

void TestFindCode::initTestCase()
{
    m_tenant = std::make_unique<test::DemoTenant>("findcode");
    // Customer names with the characters a composed command would trip over or a LIKE pattern
    // would take as wildcards.
    m_tenant->exec("insert into customer (member_mid, ccode, cname, cchk) values "
                   "('QVDEMO', 'Q001', 'O''Neil 건설', ''),"
                   "('QVDEMO', 'Q002', '100% 시공', ''),"
                   "('QVDEMO', 'Q003', '1000 시공', ''),"
                   "('QVDEMO', 'Q004', 'A_B 설비', ''),"
                   "('QVDEMO', 'Q005', 'AxB 설비', '')");
    // The second value is the right to see full resident numbers; false here means masked, as
    // residentNumbersMasked shows by running with true.
    SetLookupEnvironment({&m_tenant->connection, false});
}

void TestFindCode::cleanup()
{
    // alternativeList sets LookupAltCommand and residentNumbersMasked switches the environment;
    // both are put back after each test so a later test does not see the alternative list or full
    // numbers.
    LookupAltCommand = Sql();
    SetLookupEnvironment({&m_tenant->connection, false});
}

void TestFindCode::nearestRow_data()
{
    QTest::addColumn<bool>("sites");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("expected");

    // Customers in the order of their codes.
    QTest::addRow("empty text: first row") << false << ""
                                           << "C001";
    QTest::addRow("prefix") << false << "M0"
                            << "M001";
    QTest::addRow("exact") << false << "T011"
                           << "T011";
    // "P" sorts after every code starting with an earlier letter and before Q001, so the search
    // settles on the next code, Q001.
    QTest::addRow("between codes: the next one") << false << "P"
                                                 << "Q001";
    // "Z" sorts past every code, so the search stops on the last row, T011.
    QTest::addRow("past the end: last row") << false << "Z"
                                            << "T011";
    // Sites in the order of their names.
    QTest::addRow("name") << true << "세"
                          << "S25095";
    QTest::addRow("name between two") << true << "자"
                                      << "S25102";
    // The complete name of one site matches it exactly, so that site becomes current.
    QTest::addRow("whole name") << true << "인천 송도 주상복합 오피스텔 신축공사"
                                << "S26001";
}

void TestFindCode::nearestRow()
{
    QFETCH(bool, sites);
    QFETCH(QString, typed);
    QFETCH(QString, expected);

    // The same typed text is checked twice: typed into the search box, and passed as the initial
    // search text so the dialog searches for it on opening.
    QString found, foundByInitialText;
    PromptScript prompts;
    prompts.expectDialog("frmHlpOne", [&](QDialog &dialog) {
        TfrmHlpOne &d = lookup(dialog);
        type(d.edtSearch, typed);
        found = current(d, sites ? "scode" : "ccode");
        // Rejecting keeps FindCode from writing anything; the result is taken from the captured
        // variable.
        return int(QDialog::Rejected);
    });
    // The arguments run: command, fields, titles, instance pointer, input window class, title and
    // name, initial text, receive objects, their record-set fields, the result fields, and the
    // column widths.
    if (sites)
        FindCode(siteCommand(), "sname;scode", "현장명칭;현장코드", nullptr, {}, {}, {}, {}, {}, {},
                 {}, "160;70");
    else
        FindCode(customerCommand(), "ccode;cname", "코드;거래처명", nullptr, {}, {}, {}, {}, {}, {},
                 {}, "70;150");
    QCOMPARE(found, expected);

    // The initial search text is searched the same way when the dialog opens.
    prompts.expectDialog("frmHlpOne", [&](QDialog &dialog) {
        foundByInitialText = current(lookup(dialog), sites ? "scode" : "ccode");
        return int(QDialog::Rejected);
    });
    if (sites)
        FindCode(siteCommand(), "sname;scode", "현장명칭;현장코드", nullptr, {}, {}, {}, typed, {},
                 {}, {}, "160;70");
    else
        FindCode(customerCommand(), "ccode;cname", "코드;거래처명", nullptr, {}, {}, {}, typed, {},
                 {}, {}, "70;150");
    QCOMPARE(foundByInitialText, expected);
}

void TestFindCode::substringSearch_data()
{
    QTest::addColumn<bool>("byPosition");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("expected");

    // The same texts through both ways the search is added to the caller's command: around a
    // command with named values, and appended to one with values by position ("?").
    for (const bool byPosition : {false, true}) {
        const char *kind = byPosition ? "values by position" : "named values";
        QTest::addRow("%s: quote", kind) << byPosition << "O'Neil" << QStringList{"Q001"};
        // The quotes are matched as characters of the text, so this finds no name rather than
        // every row.
        QTest::addRow("%s: a quote that would end the text", kind)
            << byPosition << "' or ''='" << QStringList{};
        // "100%" finds only Q002; read as a wildcard it would also match Q003 "1000 시공".
        QTest::addRow("%s: percent is a percent", kind)
            << byPosition << "100%" << QStringList{"Q002"};
        // The underscore must match itself, so AxB (Q005) is not found.
        QTest::addRow("%s: underscore is an underscore", kind)
            << byPosition << "A_B" << QStringList{"Q004"};
        QTest::addRow("%s: backslash", kind) << byPosition << "\\" << QStringList{};
        // Two names contain the text, so both codes come back.
        QTest::addRow("%s: inside the name", kind)
            << byPosition << "시공" << QStringList{"Q002", "Q003"};
    }
}

// With "문자열 검색" the rows are read again for the text; the text travels as a value.
void TestFindCode::substringSearch()
{
    QFETCH(bool, byPosition);
    QFETCH(QString, text);
    QFETCH(QStringList, expected);

    QStringList found, all;
    PromptScript prompts;
    prompts.expectDialog("frmHlpOne", [&](QDialog &dialog) {
        TfrmHlpOne &d = lookup(dialog);
        // The full row count before searching, used to check that clearing the text and turning
        // the search off both restore it.
        const int everything = d.cdstOne->recordCount();
        d.orderByColumn("cname"); // the first column is the one searched
        d.cblike->setChecked(true);
        type(d.edtSearch, text);
        // With cblike checked, Return rereads the rows for the text instead of moving to the
        // nearest row.
        QTest::keyClick(d.edtSearch, Qt::Key_Return);
        found = column(d, "ccode");
        // An empty text lists every row again.
        d.edtSearch->clear();
        QTest::keyClick(d.edtSearch, Qt::Key_Return);
        // Mismatches are gathered in a list rather than checked here: the callback has to return
        // the dialog result, so the checks run after FindCode returns.
        if (d.cdstOne->recordCount() != everything)
            all << "empty text gave" << QString::number(d.cdstOne->recordCount());
        // Substring search off: the caller's list again.
        d.cblike->setChecked(false);
        if (d.cdstOne->recordCount() != everything)
            all << "search off gave" << QString::number(d.cdstOne->recordCount());
        return int(QDialog::Rejected);
    });
    // A command ending in "order by", as most lookups are written; or one ending in its where
    // condition, with its value by position.
    const Sql command =
        byPosition ? Sql("select ccode, cname from customer where member_mid = ?").add(kMember)
                   : Sql("select ccode, cname from customer where member_mid = :mid order by ccode")
                         .bind("mid", kMember);
    FindCode(command, "ccode;cname", "코드;거래처명", nullptr, {}, {}, {}, {}, {}, {}, {},
             "70;150");
    // Sorting makes the comparison ignore the order the search returned the rows in.
    found.sort();
    QCOMPARE(found, expected);
    QVERIFY2(all.isEmpty(), qPrintable(all.join(' ')));
}

// Sets the text and calls search() directly, so exactly one search runs for "A_B" over the command
// with a value by position.
void TestFindCode::substringSearchOverACommandWithValuesByPosition()
{
    QStringList found;
    PromptScript prompts;
    prompts.expectDialog("frmHlpOne", [&](QDialog &dialog) {
        TfrmHlpOne &d = lookup(dialog);
        d.orderByColumn("cname");
        d.cblike->setChecked(true);
        d.edtSearch->setText("A_B");
        d.search();
        found = column(d, "ccode");
        return int(QDialog::Rejected);
    });
    FindCode(Sql("select ccode, cname from customer where member_mid = ?").add(kMember),
             "ccode;cname", "코드;거래처명", nullptr, {}, {}, {}, {}, {}, {}, {}, "70;150");
    QCOMPARE(found, QStringList{"Q004"});
}

void TestFindCode::selectionFillsTheTargets()
{
    CallerWindow caller;
    PromptScript prompts;
    prompts.expectDialog("frmHlpOne", [&](QDialog &dialog) {
        TfrmHlpOne &d = lookup(dialog);
        // Typing "수원" makes the site whose name starts with it current; the Select button then
        // accepts the dialog.
        type(d.edtSearch, "수원");
        d.sbtnSelect->click();
        return dialog.result();
    });
    const bool chosen =
        FindCode(siteCommand(), "sname;scode", "현장명칭;현장코드", nullptr, {}, {}, {}, {},
                 "frmLookupTest.lblSname;frmLookupTest.edtScode;frmLookupTest.cdsTest", ";;tscode",
                 "sname;scode;scode", "160;70");
    QVERIFY(chosen);
    QCOMPARE(caller.lblSname->text(), QString("수원 광교 근린생활시설 신축공사"));
    QCOMPARE(caller.edtScode->text(), QString("S26003"));
    // The record set is left in Edit with the new code, not posted.
    QCOMPARE(caller.cdsTest->state(), RecordSet::State::Edit);
    QCOMPARE(caller.cdsTest->fieldByName("tscode").asString(), QString("S26003"));
}

void TestFindCode::enterInTheSearchBoxSelects()
{
    CallerWindow caller;
    PromptScript prompts;
    prompts.expectDialog("frmHlpOne", [&](QDialog &dialog) {
        TfrmHlpOne &d = lookup(dialog);
        // "R00" makes R001 current; Down, Down, Up then leaves R002, which Return in the search
        // box selects.
        type(d.edtSearch, "R00");
        // Up and Down in the search box move through the rows.
        QTest::keyClick(d.edtSearch, Qt::Key_Down);
        QTest::keyClick(d.edtSearch, Qt::Key_Down);
        QTest::keyClick(d.edtSearch, Qt::Key_Up);
        QTest::keyClick(d.edtSearch, Qt::Key_Return);
        return dialog.result();
    });
    QVERIFY(FindCode(customerCommand(), "ccode;cname", "코드;거래처명", nullptr, {}, {}, {}, {},
                     "frmLookupTest.edtScode", {}, "ccode", "70;150"));
    QCOMPARE(caller.edtScode->text(), QString("R002"));

    // Enter on the grid selects too.
    prompts.expectDialog("frmHlpOne", [&](QDialog &dialog) {
        TfrmHlpOne &d = lookup(dialog);
        type(d.edtSearch, "E003");
        // Key_Enter, the keypad key, is sent to the grid here, whereas the search box above got
        // Return.
        QTest::keyClick(d.dgrdOne, Qt::Key_Enter);
        return dialog.result();
    });
    QVERIFY(FindCode(customerCommand(), "ccode;cname", "코드;거래처명", nullptr, {}, {}, {}, {},
                     "frmLookupTest.edtScode", {}, "ccode", "70;150"));
    QCOMPARE(caller.edtScode->text(), QString("E003"));

    // And so does a double click on a row.
    prompts.expectDialog("frmHlpOne", [&](QDialog &dialog) {
        TfrmHlpOne &d = lookup(dialog);
        type(d.edtSearch, "H001");
        // The signal is emitted directly with the current row's index rather than by simulating
        // mouse clicks.
        emit d.dgrdOne->doubleClicked(d.dgrdOne->currentIndex());
        return dialog.result();
    });
    QVERIFY(FindCode(customerCommand(), "ccode;cname", "코드;거래처명", nullptr, {}, {}, {}, {},
                     "frmLookupTest.edtScode", {}, "ccode", "70;150"));
    QCOMPARE(caller.edtScode->text(), QString("H001"));
}

void TestFindCode::escapeLeavesTheCallerUnchanged()
{
    CallerWindow caller;
    PromptScript prompts;
    prompts.expectDialog("frmHlpOne", [&](QDialog &dialog) {
        TfrmHlpOne &d = lookup(dialog);
        type(d.edtSearch, "수원");
        // Escape rejects the dialog, so FindCode returns false and nothing is written: the texts
        // stay as they were and cdsTest stays in Browse with "OLD".
        QTest::keyClick(&d, Qt::Key_Escape);
        return dialog.result();
    });
    const bool chosen =
        FindCode(siteCommand(), "sname;scode", "현장명칭;현장코드", nullptr, {}, {}, {}, {},
                 "frmLookupTest.lblSname;frmLookupTest.edtScode;frmLookupTest.cdsTest", ";;tscode",
                 "sname;scode;scode", "160;70");
    QVERIFY(!chosen);
    QCOMPARE(caller.lblSname->text(), QString("old name"));
    QCOMPARE(caller.edtScode->text(), QString("OLD"));
    QCOMPARE(caller.cdsTest->state(), RecordSet::State::Browse);
    QCOMPARE(caller.cdsTest->fieldByName("tscode").asString(), QString("OLD"));
}

void TestFindCode::missingResultFieldThrows()
{
    CallerWindow caller;
    PromptScript prompts;
    prompts.expectDialog("frmHlpOne", [](QDialog &dialog) {
        lookup(dialog).sbtnSelect->click();
        return dialog.result();
    });
    // The result field does not exist in the lookup's rows, so selecting throws DataError before
    // anything is written, and no lookup instance is left open afterwards.
    QVERIFY_THROWS_EXCEPTION(data::DataError,
                             FindCode(siteCommand(), "sname;scode", "현장명칭;현장코드", nullptr,
                                      {}, {}, {}, {}, "frmLookupTest.edtScode", {}, "nosuchfield",
                                      "160;70"));
    QCOMPARE(caller.edtScode->text(), QString("OLD"));
    QVERIFY(!TfrmHlpOne::openInstance());
}

// Clicking a title orders the list by that column and makes it the first: the searches then go
// by it.
void TestFindCode::titleClickReordersColumns()
{
    QStringList before, after, titles;
    QString nearest;
    QStringList contained;
    PromptScript prompts;
    prompts.expectDialog("frmHlpOne", [&](QDialog &dialog) {
        TfrmHlpOne &d = lookup(dialog);
        QHeaderView *header = d.dgrdOne->horizontalHeader();
        before = column(d, "scode");
        // logicalIndex(1) is the column shown in the second place, which is scode as the fields
        // were given.
        const int logical = header->logicalIndex(1); // the code column, second as given
        emit header->sectionClicked(logical);
        after = column(d, "scode");
        // Titles are gathered in the order the header shows them, skipping hidden sections, to
        // prove the clicked column moved to the front.
        for (int v = 0; v < header->count(); ++v) {
            const int l = header->logicalIndex(v);
            if (!header->isSectionHidden(l))
                titles << d.dgrdOne->model()->headerData(l, Qt::Horizontal).toString();
        }
        // With the code column first, the nearest-row search now goes by code: "S26" lands on
        // S26001, whose name is checked.
        type(d.edtSearch, "S26");
        nearest = current(d, "sname");
        d.cblike->setChecked(true);
        // The substring search also goes by the first column now, so "2510" matches the codes
        // S25101 and S25102.
        d.edtSearch->setText("2510");
        QTest::keyClick(d.edtSearch, Qt::Key_Return);
        contained = column(d, "scode");
        return int(QDialog::Rejected);
    });
    FindCode(siteCommand(), "sname;scode", "현장명칭;현장코드", nullptr, {}, {}, {}, {}, {}, {}, {},
             "160;70");
    // Before the click the rows follow siteCommand's name order; after it they follow code order.
    QCOMPARE(before, (QStringList{"S26002", "S25101", "S25095", "S26003", "S26001", "S25102"}));
    QCOMPARE(after, (QStringList{"S25095", "S25101", "S25102", "S26001", "S26002", "S26003"}));
    QCOMPARE(titles, (QStringList{"현장코드", "현장명칭"}));
    QCOMPARE(nearest, QString("인천 송도 주상복합 오피스텔 신축공사"));
    contained.sort();
    QCOMPARE(contained, (QStringList{"S25101", "S25102"}));
}

void TestFindCode::alternativeList()
{
    // Starts true so the test fails if the callback never runs.
    bool shownWithout = true;
    PromptScript prompts;
    prompts.expectDialog("frmHlpOne", [&](QDialog &dialog) {
        // With LookupAltCommand empty (cleanup resets it) the alternative-list checkbox is hidden.
        shownWithout = !lookup(dialog).cbBlack->isHidden();
        return int(QDialog::Rejected);
    });
    FindCode(customerCommand(), "ccode;cname", "코드;거래처명", nullptr, {}, {}, {}, {}, {}, {}, {},
             "70;150");
    QVERIFY(!shownWithout);

    // Once an alternative command is set the checkbox shows, and checking it swaps the list to
    // this command's rows, the R codes only.
    LookupAltCommand = Sql("select ccode, cname from customer where member_mid = :mid"
                           "   and ccode like 'R%'")
                           .bind("mid", kMember);
    bool shown = false;
    QStringList alternative, original;
    int everything = 0;
    prompts.expectDialog("frmHlpOne", [&](QDialog &dialog) {
        TfrmHlpOne &d = lookup(dialog);
        shown = !d.cbBlack->isHidden();
        everything = d.cdstOne->recordCount();
        d.cbBlack->setChecked(true);
        alternative = column(d, "ccode");
        // Unchecking brings back the caller's rows, with the same count as on opening.
        d.cbBlack->setChecked(false);
        original = column(d, "ccode");
        return int(QDialog::Rejected);
    });
    FindCode(customerCommand(), "ccode;cname", "코드;거래처명", nullptr, {}, {}, {}, {}, {}, {}, {},
             "70;150");
    QVERIFY(shown);
    QCOMPARE(alternative, (QStringList{"R001", "R002", "R003", "R004", "R005", "R006"}));
    QCOMPARE(original.size(), everything);
    QVERIFY(original.contains("C001"));
}

// "추 가" opens the input window registered for the class; what it adds is in the list after.
void TestFindCode::addOpensTheRegisteredInputWindow()
{
    // The factory creates a plain dialog each time the lookup asks for this class; the lookup runs
    // it, and the instance pointer is null after FindCode returns.
    RegisterInputWindow("TfrmBaseCust", [] {
        auto *dialog = new QDialog;
        auto *edit = new QLineEdit(dialog);
        edit->setObjectName("edtNewName");
        return dialog;
    });
    // A QPointer turns null when the dialog it points to is deleted, which is what shows the
    // lookup freed the input window.
    QPointer<QWidget> instance;
    bool buttonShown = false, listed = false;
    int width = 0;
    QString inputTitle;
    bool instanceWhileOpen = false;
    PromptScript prompts;
    prompts.expectDialog("frmHlpOne", [&](QDialog &dialog) {
        TfrmHlpOne &d = lookup(dialog);
        buttonShown = !d.sbtnInput->isHidden();
        width = d.width();
        d.sbtnInput->click();
        // Q100 is inserted only while the input window is open, so finding it shows the list is
        // read again after the input window closes.
        listed = d.cdstOne->locate("ccode", "Q100");
        return int(QDialog::Rejected);
    });
    // The script answers Yes to the question about adding a code and expects the message that
    // follows.
    prompts.expectMessage("새로운 코드를 추가 하시겠습니까?", idYes, "입력 화면을 실행합니다.");
    prompts.expectDialog("frmBaseCust", [&](QDialog &input) {
        inputTitle = input.windowTitle();
        // FindCode's instance argument points at the input window for as long as it is open.
        instanceWhileOpen = instance == &input;
        // A new customer comes in while the input window is open (customers are kept by the
        // member's accounting, outside this program).
        m_tenant->exec("insert into customer (member_mid, ccode, cname) values "
                       "('QVDEMO', 'Q100', '새 거래처')");
        return int(QDialog::Accepted);
    });
    FindCode(customerCommand(), "ccode;cname", "코드;거래처명", &instance, "TfrmBaseCust",
             "거래처정보", "frmBaseCust", {}, {}, {}, {}, "70;150");
    UnregisterInputWindow("TfrmBaseCust");
    QVERIFY(buttonShown);
    QCOMPARE(width, TfrmHlpOne::kWidth + 70); // the customer lookup is wider
    QVERIFY(listed);
    QCOMPARE(inputTitle, QString("거래처정보"));
    QVERIFY(instanceWhileOpen);
    QVERIFY(instance.isNull()); // freed with the lookup's run of it
}

void TestFindCode::addAnsweredNoOpensNothing()
{
    // Counts factory calls; answering No must leave it at zero.
    int created = 0;
    RegisterInputWindow("TfrmBaseCust", [&] {
        ++created;
        return new QDialog;
    });
    bool hiddenWithoutName = false;
    PromptScript prompts;
    prompts.expectDialog("frmHlpOne", [&](QDialog &dialog) {
        lookup(dialog).sbtnInput->click();
        return int(QDialog::Rejected);
    });
    prompts.expectMessage("새로운 코드를 추가 하시겠습니까?", idNo);
    FindCode(customerCommand(), "ccode;cname", "코드;거래처명", nullptr, "TfrmBaseCust",
             "거래처정보", "frmBaseCust", {}, {}, {}, {}, "70;150");
    QCOMPARE(created, 0);

    // Without an input window name there is no "추 가".
    prompts.expectDialog("frmHlpOne", [&](QDialog &dialog) {
        hiddenWithoutName = lookup(dialog).sbtnInput->isHidden();
        return int(QDialog::Rejected);
    });
    // The class is still given, but the title and window name are empty.
    FindCode(customerCommand(), "ccode;cname", "코드;거래처명", nullptr, "TfrmBaseCust", {}, {}, {},
             {}, {}, {}, "70;150");
    QVERIFY(hiddenWithoutName);
    UnregisterInputWindow("TfrmBaseCust");
}

void TestFindCode::residentNumbersMasked_data()
{
    QTest::addColumn<bool>("showFull");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<int>("foundByHiddenDigits");

    // Without the right the caller gets what the user saw, and the hidden digits find nothing.
    QTest::addRow("masked") << false << "640110-1******" << 0;
    QTest::addRow("full") << true << "640110-1109137" << 1;
}

void TestFindCode::residentNumbersMasked()
{
    QFETCH(bool, showFull);
    QFETCH(QString, shown);
    QFETCH(int, foundByHiddenDigits);

    // Each data row runs with its own right; cleanup restores the masked default.
    SetLookupEnvironment({&m_tenant->connection, showFull});
    CallerWindow caller;
    QString cell;
    int found = -1;
    QStringList foundByBirthDate;
    PromptScript prompts;
    prompts.expectDialog("frmHlpOne", [&](QDialog &dialog) {
        TfrmHlpOne &d = lookup(dialog);
        // The substring search looks only at what the list shows.
        d.cblike->setChecked(true);
        // These are digits of the number after the birth-date part, which masking hides: none are
        // found masked, one row full.
        type(d.edtSearch, "1109137");
        QTest::keyClick(d.edtSearch, Qt::Key_Return);
        found = d.cdstOne->recordCount();
        d.edtSearch->clear();
        // The birth-date part is shown in both modes, so searching for it finds rows either way.
        type(d.edtSearch, "640110-1");
        QTest::keyClick(d.edtSearch, Qt::Key_Return);
        foundByBirthDate = column(d, "lname");
        d.cblike->setChecked(false);
        d.edtSearch->clear();
        type(d.edtSearch, "640110");
        // After the nearest-row search for "640110", the cell in the ljuno column of the current
        // row is read as the grid shows it; the cast relies on the grid's model being a
        // RecordSetModel.
        const QModelIndex index = d.dgrdOne->currentIndex();
        const int col =
            static_cast<data::RecordSetModel *>(d.dgrdOne->model())->columnOfField("ljuno");
        cell = d.dgrdOne->model()->index(index.row(), col).data().toString();
        d.sbtnSelect->click();
        return dialog.result();
    });
    // The lcomcode '00' condition keeps the command to one company code of the member's workers.
    FindCode(Sql("select ljuno, lname from labor where member_mid = :mid and lcomcode = '00'")
                 .bind("mid", kMember),
             "ljuno;lname", "주민등록번호;이름", nullptr, {}, {}, {}, {}, "frmLookupTest.edtScode",
             {}, "ljuno", "110;80");
    QCOMPARE(cell, shown);
    QCOMPARE(found, foundByHiddenDigits);
    QVERIFY(!foundByBirthDate.isEmpty());
    // The caller gets the number as the user may see it.
    QCOMPARE(caller.edtScode->text(), shown);

    // The typed lookup hands the same back.
    PromptScript again;
    again.expectDialog("frmHlpOne", [&](QDialog &dialog) {
        TfrmHlpOne &d = lookup(dialog);
        type(d.edtSearch, "640110");
        d.sbtnSelect->click();
        return dialog.result();
    });
    // CodeLookup builds the same lookup field by field: show gives the field, title and width, and
    // choose returns the chosen row or nothing.
    const auto row =
        CodeLookup(Sql("select ljuno, lname from labor where member_mid = :mid "
                       "and lcomcode = '00'")
                       .bind("mid", kMember))
            .show("ljuno", "주민등록번호", 110)
            .show("lname", "이름", 80)
            .choose();
    QVERIFY(row);
    QCOMPARE(row->value("ljuno").toString(), shown);
}

void TestFindCode::secondLookupWhileOpenDoesNothing()
{
    // Starts true so a nested call that opened a second dialog, or never ran, fails the check.
    bool second = true;
    PromptScript prompts;
    prompts.expectDialog("frmHlpOne", [&](QDialog &) {
        // Called while the first lookup is still open; it returns false without opening a dialog.
        second = FindCode(customerCommand(), "ccode;cname", "코드;거래처명", nullptr, {}, {}, {},
                          {}, {}, {}, {}, "70;150");
        return int(QDialog::Rejected);
    });
    FindCode(siteCommand(), "sname;scode", "현장명칭;현장코드", nullptr, {}, {}, {}, {}, {}, {}, {},
             "160;70");
    QVERIFY(!second);
    // One record means the script saw only the outer dialog.
    QCOMPARE(prompts.records().size(), 1); // the second never showed a dialog
}

void TestFindCode::unreadableCommandShowsNothing()
{
    CallerWindow caller;
    PromptScript prompts; // expects nothing: no dialog may come up
    // The command fails when read, so FindCode returns false without showing a dialog or touching
    // the receive target, and leaves no lookup instance open.
    QVERIFY(!FindCode(Sql("select nosuchcolumn from site"), "nosuchcolumn", "x", nullptr, {}, {},
                      {}, {}, "frmLookupTest.edtScode", {}, "nosuchcolumn", "100"));
    QVERIFY(prompts.records().isEmpty());
    QCOMPARE(caller.edtScode->text(), QString("OLD"));
    QVERIFY(!TfrmHlpOne::openInstance());
}

void TestFindCode::receiveObjects_data()
{
    QTest::addColumn<QString>("receiveObject");
    QTest::addColumn<QString>("found");

    // A receive path is a window name and a component name; the window-only, unknown-window and
    // missing-component rows find nothing.
    QTest::addRow("edit field") << "frmLookupTest.edtScode"
                                << "edtScode";
    QTest::addRow("label") << "frmLookupTest.lblSname"
                           << "lblSname";
    QTest::addRow("record set") << "frmLookupTest.cdsTest"
                                << "cdsTest";
    QTest::addRow("window only, no component") << "frmLookupTest"
                                               << "";
    QTest::addRow("window not open") << "frmNotOpen.edtScode"
                                     << "";
    QTest::addRow("component missing") << "frmLookupTest.edtNothing"
                                       << "";
    // frmInner is a child widget of frmMainTest, not a top-level window, and its component is
    // still found.
    QTest::addRow("work window inside another") << "frmInner.edtInner"
                                                << "edtInner";
    // dmShared is not a widget; it is found because it was passed to RegisterDataModule.
    QTest::addRow("data module") << "dmShared.cdstShared"
                                 << "cdstShared";
}

void TestFindCode::receiveObjects()
{
    QFETCH(QString, receiveObject);
    QFETCH(QString, found);

    CallerWindow caller;
    QWidget mainWindow;
    mainWindow.setObjectName("frmMainTest");
    auto *inner = new QWidget(&mainWindow);
    inner->setObjectName("frmInner");
    (new QLineEdit(inner))->setObjectName("edtInner");
    QObject module;
    module.setObjectName("dmShared");
    new RecordSet("cdstShared", &module);
    RegisterDataModule(&module);

    QObject *target = FindReceiveObject(receiveObject);
    QCOMPARE(target ? target->objectName() : QString(), found);
}

void TestFindCode::typedLookupHandsTheChosenRowBack()
{
    PromptScript prompts;
    QStringList titles;
    QString searched;
    prompts.expectDialog("frmHlpOne", [&](QDialog &dialog) {
        TfrmHlpOne &d = lookup(dialog);
        // Visible column titles in model order, which should follow the order of the show calls.
        for (int c = 0; c < d.dgrdOne->model()->columnCount(); ++c)
            if (!d.dgrdOne->isColumnHidden(c))
                titles << d.dgrdOne->model()->headerData(c, Qt::Horizontal).toString();
        // The text given through searchFor is already in the search box when the dialog opens.
        searched = d.edtSearch->text();
        d.edtSearch->clear();
        // The initial text is cleared and replaced, so the row chosen is the one "수원" lands on,
        // not the one for "판교".
        type(d.edtSearch, "수원");
        d.sbtnSelect->click();
        return dialog.result();
    });
    const auto row = CodeLookup(siteCommand())
                         .show("sname", "현장명칭", 160)
                         .show("scode", "현장코드", 70)
                         .searchFor("판교")
                         .choose();
    QVERIFY(row);
    QCOMPARE(titles, QStringList({"현장명칭", "현장코드"}));
    QCOMPARE(searched, QString("판교"));
    // The chosen row carries every field of the command, so both code and name can be read from
    // it.
    QCOMPARE(row->value("scode").toString(), QString("S26003"));
    QCOMPARE(row->value("sname").toString(), QString("수원 광교 근린생활시설 신축공사"));

    // Given up: nothing comes back.
    prompts.expectDialog("frmHlpOne", [](QDialog &dialog) {
        // Escape rejects the dialog, so choose returns nothing.
        QTest::keyClick(&lookup(dialog), Qt::Key_Escape);
        return dialog.result();
    });
    QVERIFY(!CodeLookup(siteCommand()).show("sname", "현장명칭", 160).choose());
}

QTEST_MAIN(TestFindCode)
#include "test_findcode.moc"
