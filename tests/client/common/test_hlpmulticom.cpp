// The two-list picker of the meal statements over the demo member's meal lines of site S25101 in
// January 2026, with its chosen rows in tm_gmetctemp, through a real tenant server.
#include "DemoTenant.h"
#include "MultiLineGrid.h"
#include "PromptScript.h"
#include "RecordSet.h"
#include "TfrmHlpMultiCom.h"

#include <QApplication>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <memory>

using namespace qx;

namespace {

// Every picker these tests open, whether directly or through ShowHlpMultiCom, receives kSite and
// kMonth. The expected left list kAllOfTheMonth is the content for exactly this site and month.
const QString kSite = QStringLiteral("S25101");
const QString kMonth = QStringLiteral("202601");

// Each character is sent as a key press that carries the character as text with Qt::Key_unknown,
// so the widget receives typed text without a key code. No release events are sent. The search
// tests use this to drive the incremental search boxes.
void type(QWidget *widget, const QString &text)
{
    for (QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(widget, &press);
    }
}

// Reduces a record set to "code/rest" strings and sorts them, so comparisons do not depend on the
// order the grid shows rows in. For example, a record with T001 in codeField and R001 in restField
// gives "T001/R001".
QStringList rows(data::RecordSet *recordSet, const QString &codeField, const QString &restField)
{
    QStringList out;
    for (int r = 0; r < recordSet->recordCount(); ++r)
        out << recordSet->record(r).value(codeField).toString() + '/' +
                   recordSet->record(r).value(restField).toString();
    out.sort();
    return out;
}

// The right list keeps the class code in tm_txt2 and the other part in tm_txt1. Reading them in
// that order makes its strings directly comparable with those of the left list.
QStringList chosen(TfrmHlpMultiCom &d)
{
    return rows(d.cdstTo, "tm_txt2", "tm_txt1");
}

// Returns the first row whose codeField equals code, or -1 when no row has it.
int rowOf(data::RecordSet *recordSet, const QString &codeField, const QString &code)
{
    for (int r = 0; r < recordSet->recordCount(); ++r)
        if (recordSet->record(r).value(codeField).toString() == code)
            return r;
    return -1;
}

// The old selection is cleared first, so an empty list leaves both grids with nothing selected,
// which is what the "no selection" cases rely on. Each listed row is selected as a whole row.
void select(TMultiLineGrid *grid, const QList<int> &rowsToSelect)
{
    grid->selectionModel()->clearSelection();
    for (int row : rowsToSelect)
        grid->selectionModel()->select(grid->model()->index(row, 0),
                                       QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

// Sorted, with one entry per class code. All management classes show up once as Z001, so these
// seven rows stand for eight stored lines.
const QStringList kAllOfTheMonth = {"T001/R001", "T002/R001", "T003/R001", "T004/R001",
                                    "T006/R001", "T011/R001", "Z001/R001"};

} // namespace

class TestHlpMultiCom : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void creationForgetsTheUsersEarlierChoice();
    void selectedRowsMoveRight();
    void noSelectionMovesTheWholeDate();
    void managementClassesMoveAsOne();
    void allRightAndAllLeft();
    void doubleClickMovesTheRow();
    void searches();
    void buttonsCloseThePicker_data();
    void buttonsCloseThePicker();

private:
    // Counts the given user's rows of the demo member in tm_gmetctemp. The count comes back as
    // text, so tests compare it with strings such as "0".
    std::string count(const std::string &user = "PARKJS") const
    {
        return m_tenant->scalar(
            "select count(*) from tm_gmetctemp where tm_mid = 'QVDEMO' and tm_uid = $1", {user});
    }
    // Opening the picker already clears this user's earlier rows, whatever their site.
    // creationForgetsTheUsersEarlierChoice relies on this.
    std::unique_ptr<TfrmHlpMultiCom> open()
    {
        return std::make_unique<TfrmHlpMultiCom>(m_tenant->connection, "QVDEMO", "PARKJS", kSite,
                                                 kMonth);
    }

    std::unique_ptr<test::DemoTenant> m_tenant;
};

void TestHlpMultiCom::initTestCase()
{
    // One tenant serves the whole test case, so init must reset the table before each test to keep
    // one test's choices out of the next.
    m_tenant = std::make_unique<test::DemoTenant>("hlpmulticom");
}

// Runs before every test. Because the whole table is emptied first, each test starts with exactly
// one row belonging to the other user. That user's count stays 1 unless the picker touches rows it
// must not.
void TestHlpMultiCom::init()
{
    // Another user's choice, which nothing this user does may touch.
    m_tenant->exec("delete from tm_gmetctemp;"
                   "insert into tm_gmetctemp values "
                   "('QVDEMO', 'CHOIMJ', 'S25101', 'R001', 'T001', '20260101', '1')");
}

void TestHlpMultiCom::creationForgetsTheUsersEarlierChoice()
{
    // This row is for another site and an earlier month. Its removal shows that creating the
    // picker clears all of the user's rows, not only those of kSite.
    m_tenant->exec("insert into tm_gmetctemp values "
                   "('QVDEMO', 'PARKJS', 'S25102', 'R002', 'T001', '20251201', '1')");
    auto d = open();
    QCOMPARE(count(), std::string("0"));
    QCOMPARE(count("CHOIMJ"), std::string("1"));
    QCOMPARE(d->cdstTo->recordCount(), 0);
    // The month's combinations, the management classes as one "관리".
    QCOMPARE(rows(d->cdstFrom, "edccode", "edrest"), kAllOfTheMonth);
    // The merged management row carries the code Z001 but shows the shared label in its name
    // column. Its rest name is still the line's own.
    const int z = rowOf(d->cdstFrom, "edccode", "Z001");
    QCOMPARE(d->cdstFrom->record(z).value("cname").toString(), QString("관리"));
    QCOMPARE(d->cdstFrom->record(z).value("rname").toString(), QString("마곡 한식뷔페"));
    // An ordinary class keeps its own name, in contrast to the merged Z001 row.
    const int t2 = rowOf(d->cdstFrom, "edccode", "T002");
    QCOMPARE(d->cdstFrom->record(t2).value("cname").toString(), QString("우진형틀(주)"));
}

void TestHlpMultiCom::selectedRowsMoveRight()
{
    auto d = open();
    select(d->dgrdFrom,
           {rowOf(d->cdstFrom, "edccode", "T001"), rowOf(d->cdstFrom, "edccode", "T004")});
    // After the move, the table query joins tm_key, tm_txt3 and tm_txt4 per row. For both rows
    // that gives the site code, the line's eight-digit day and a one-character flag, so the two
    // strings are identical.
    d->btnRight->click();
    QCOMPARE(chosen(*d), (QStringList{"T001/R001", "T004/R001"}));
    QCOMPARE(m_tenant->scalar("select string_agg(tm_key || tm_txt3 || tm_txt4, ',') "
                              "from tm_gmetctemp where tm_uid = 'PARKJS'"),
             std::string("S25101202601011,S25101202601011"));
    // Choosing a row twice keeps one.
    select(d->dgrdFrom, {rowOf(d->cdstFrom, "edccode", "T001")});
    // Moving an already chosen row adds nothing, so both the list and the table stay at two rows.
    d->btnRight->click();
    QCOMPARE(chosen(*d), (QStringList{"T001/R001", "T004/R001"}));
    QCOMPARE(count(), std::string("2"));
}

void TestHlpMultiCom::noSelectionMovesTheWholeDate()
{
    auto d = open();
    select(d->dgrdFrom, {});
    // With nothing selected, ">" moves every line of the date. The expected result equals the
    // whole month list because all the month's lines share one day here.
    d->btnRight->click();
    QCOMPARE(chosen(*d), kAllOfTheMonth);
    // Stored by the lines' own class codes: Z001 and Z002 both.
    QCOMPARE(count(), std::string("8"));
    QCOMPARE(count("CHOIMJ"), std::string("1"));
}

void TestHlpMultiCom::managementClassesMoveAsOne()
{
    auto d = open();
    // Stores eight rows: the seven shown, with Z001 and Z002 kept apart.
    d->btnAllRight->click();
    QCOMPARE(count(), std::string("8"));
    // Moving Z001 left takes every management class with it. The table loses Z001, Z002 and T011,
    // so 8 - 3 leaves the 5 rows counted below.
    select(d->dgrdTo, {rowOf(d->cdstTo, "tm_txt2", "Z001"), rowOf(d->cdstTo, "tm_txt2", "T011")});
    d->btnLeft->click();
    QCOMPARE(chosen(*d),
             (QStringList{"T001/R001", "T002/R001", "T003/R001", "T004/R001", "T006/R001"}));
    QCOMPARE(m_tenant->scalar("select count(*) from tm_gmetctemp where tm_uid = 'PARKJS' "
                              "and (tm_txt2 like 'Z%' or tm_txt2 = 'T011')"),
             std::string("0"));
    // "<" without a selection on the right does nothing.
    select(d->dgrdTo, {});
    d->btnLeft->click();
    QCOMPARE(count(), std::string("5"));
    QCOMPARE(count("CHOIMJ"), std::string("1"));
}

void TestHlpMultiCom::allRightAndAllLeft()
{
    auto d = open();
    d->btnAllRight->click();
    QCOMPARE(chosen(*d), kAllOfTheMonth);
    d->btnAllRight->click(); // again: nothing doubles
    QCOMPARE(count(), std::string("8"));
    // Empties this user's list and table but leaves the other user's row, as the last check shows.
    d->btnAllLeft->click();
    QCOMPARE(d->cdstTo->recordCount(), 0);
    QCOMPARE(count(), std::string("0"));
    QCOMPARE(count("CHOIMJ"), std::string("1"));
}

void TestHlpMultiCom::doubleClickMovesTheRow()
{
    auto d = open();
    const int row = rowOf(d->cdstFrom, "edccode", "T006");
    select(d->dgrdFrom, {row});
    // The signal is emitted directly, which runs the connected handler without placing the mouse.
    // The row is selected first, as a real click would leave it.
    emit d->dgrdFrom->doubleClicked(d->dgrdFrom->model()->index(row, 0));
    QCOMPARE(chosen(*d), QStringList{"T006/R001"});
}

void TestHlpMultiCom::searches()
{
    auto d = open();
    // Typing part of a class name moves the left grid's current row to the matching row, T002,
    // without selecting anything else.
    type(d->edtSearchFrom, "우진");
    QCOMPARE(d->dgrdFrom->currentIndex().row(), rowOf(d->cdstFrom, "edccode", "T002"));
    // Enter in the left search box moves the row found.
    QTest::keyClick(d->edtSearchFrom, Qt::Key_Return);
    QCOMPARE(chosen(*d), QStringList{"T002/R001"});

    d->btnAllRight->click();
    // After everything has moved right, searching the right grid for the shared management label
    // lands on the merged Z001 row. The box is cleared before the second search so the texts do
    // not run together.
    type(d->edtSearchTo, "관리");
    QCOMPARE(d->dgrdTo->currentIndex().row(), rowOf(d->cdstTo, "tm_txt2", "Z001"));
    d->edtSearchTo->clear();
    type(d->edtSearchTo, "한길");
    QCOMPARE(d->dgrdTo->currentIndex().row(), rowOf(d->cdstTo, "tm_txt2", "T011"));
}

void TestHlpMultiCom::buttonsCloseThePicker_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("result");

    // Only 선택 accepts the dialog. 취소 and 작업종료 both reject it.
    QTest::addRow("선택") << "btnSelect" << int(QDialog::Accepted);
    QTest::addRow("취소") << "btnCancel" << int(QDialog::Rejected);
    QTest::addRow("작업종료") << "btnClose" << int(QDialog::Rejected);
}

// Whichever button closes it, the choice stays in tm_gmetctemp for the caller to read.
void TestHlpMultiCom::buttonsCloseThePicker()
{
    QFETCH(QString, button);
    QFETCH(int, result);

    QString caption;
    PromptScript prompts;
    // Answers the modal dialog named frmHlpMultiCom. It records the caption, moves every row,
    // clicks the button found by the row's object name, and returns the dialog's result as the
    // recorded answer.
    prompts.expectDialog("frmHlpMultiCom", [&](QDialog &dialog) {
        auto &d = static_cast<TfrmHlpMultiCom &>(dialog);
        caption = d.windowTitle();
        d.btnAllRight->click();
        dialog.findChild<QPushButton *>(button)->click();
        return dialog.result();
    });
    // Returns only after the scripted dialog has closed, so every check below sees the final
    // state.
    ShowHlpMultiCom(m_tenant->connection, "QVDEMO", "PARKJS", kSite, kMonth);
    QCOMPARE(prompts.records().first().answer, result);
    QCOMPARE(caption, QString("일괄 옵션 적용"));
    // Eight rows remain even for the rejecting buttons.
    QCOMPARE(count(), std::string("8"));
}

QTEST_MAIN(TestHlpMultiCom)
#include "test_hlpmulticom.moc"
