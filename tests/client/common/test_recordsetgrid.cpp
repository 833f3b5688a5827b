// The grid the work windows show their record sets in: the window's columns over the record set,
// the current row both ways, Enter, posting on leaving a row, refusals, read-only, row painters.
#include "DataErrors.h"
#include "GridColumns.h"
#include "PromptScript.h"
#include "RecordSet.h"
#include "RecordSetGrid.h"
#include "RecordSetModel.h"

#include <QApplication>
#include <QHeaderView>
#include <QImage>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

using namespace qx;
using data::FieldType;
using data::RecordSet;

namespace {

const QColor kSilver(0xC0, 0xC0, 0xC0);
const QColor kCream(0xFF, 0xFC, 0xF4);

struct Line
{
    const char *scode, *sname, *amount, *qty, *rate;
};

// A site summary as the windows read it: codes, names, an amount, a work count that leaves zero
// empty, a rate as text, and a field no column shows.
void fill(RecordSet &rs, std::initializer_list<Line> lines)
{
    if (rs.fieldCount() == 0) {
        rs.addField("scode", FieldType::Text);
        rs.addField("sname", FieldType::Text);
        rs.addField("amount", FieldType::Numeric);
        rs.addField("qty", FieldType::Numeric);
        rs.addField("rate", FieldType::Text);
        rs.addField("memo", FieldType::Text);
        rs.fieldByName("amount").setDisplayFormat("###,###,###,##0").setDisplayLabel("금액");
        rs.fieldByName("qty").setDisplayFormat("###,###,###,###");
        rs.fieldByName("sname").setDisplayLabel("현장명").setDisplayWidth(120);
    }
    rs.createDataSet();
    for (const Line &l : lines) {
        rs.append();
        rs.fieldByName("scode").setAsString(l.scode);
        rs.fieldByName("sname").setAsString(QString::fromUtf8(l.sname));
        rs.fieldByName("amount").setAsString(l.amount);
        rs.fieldByName("qty").setAsString(l.qty);
        rs.fieldByName("rate").setAsString(l.rate);
        rs.post();
    }
    rs.mergeChangeLog(); // as if read from the server
    rs.first();
}

const std::initializer_list<Line> kLines = {
    {"S001", "본사현장", "1234567", "0", "12.5%"},
    {"S002", "강남현장", "0", "3", "3.0%"},
    {"ZZZ", "합계", "1234567", "3", ""},
};

// The columns of the summary window: amount first, then code, rate and count; name and memo
// are not shown.
void addSummaryColumns(RecordSetGrid &grid)
{
    AddGridColumn(&grid, "amount", 84, true, Qt::black, QColor(0xF0, 0xF0, 0xF0), FontStyle::Bold,
                  Qt::AlignHCenter, u"금액"_qs, kCream);
    AddGridColumn(&grid, "scode", 70, false, Qt::black, {}, {}, Qt::AlignHCenter, u"현장코드"_qs,
                  {});
    AddGridColumn(&grid, "rate", 50, false, Qt::black, {}, {}, Qt::AlignHCenter, u"요율"_qs, {});
    AddGridColumn(&grid, "qty", 60, false, Qt::black, {}, {}, Qt::AlignHCenter, u"공수"_qs, {});
}

QStringList screenFields(const RecordSetGrid &grid)
{
    QStringList out;
    for (int logical : grid.visibleColumnsInScreenOrder())
        out << grid.columnAt(logical).fieldName;
    return out;
}

QList<int> screenWidths(const RecordSetGrid &grid)
{
    QList<int> out;
    for (int logical : grid.visibleColumnsInScreenOrder())
        out << grid.columnWidth(logical);
    return out;
}

QModelIndex cell(const RecordSetGrid &grid, int row, const char *field)
{
    return grid.model()->index(row, grid.modelColumnOf(QString::fromLatin1(field)));
}

QString fieldAt(const RecordSetGrid &grid, const QModelIndex &index)
{
    return grid.columnAt(index.column()).fieldName;
}

// Opens the cell editor on the current cell. Closed editors linger hidden until the event loop
// deletes them, so the open one is the visible one.
QLineEdit *openEditor(RecordSetGrid &grid)
{
    grid.edit(grid.currentIndex());
    for (QLineEdit *editor : grid.viewport()->findChildren<QLineEdit *>()) {
        if (editor->isVisible())
            return editor;
    }
    return nullptr;
}

void subtotalPainter(const data::Record &row, const GridColumn &, GridCellStyle &style)
{
    if (row.value("scode").toString().startsWith(u"ZZZ"_qs)) {
        style.background = kSilver;
        style.text = Qt::black;
        style.readOnly = true;
    }
}

} // namespace

class TestRecordSetGrid : public QObject
{
    Q_OBJECT

private slots:
    void withoutOwnColumnsShowsEveryVisibleField();
    void columnsInTheWindowsOrder();
    void cellLooksFollowTheirFieldWhenFieldsAreHiddenOrShown();
    void layoutOutlivesAReadAndFollowsTheUser();
    void currentRowFollowsBothWays();
    void enterMovesToTheNextCell_data();
    void enterMovesToTheNextCell();
    void enterInTheEditorCommitsAndMovesOn();
    void refusedPostKeepsTheRowInEdit();
    void cancelledNewRowIsNotPosted();
    void escOnANewRowGivesItUpWithoutPosting();
    void cancelledEditReturnsToTheOriginalWithoutPosting();
    void readOnlySwitch();
    void subtotalRowsArePaintedAndRefuseEdits();
    void spreadsheetGridColumns();
    void recordSetFreedBeforeTheGrid();
};

void TestRecordSetGrid::withoutOwnColumnsShowsEveryVisibleField()
{
    RecordSet rs("cdstSummary");
    fill(rs, kLines);
    rs.fieldByName("memo").setVisible(false);
    RecordSetGrid grid;
    grid.setRecordSet(&rs);

    QCOMPARE(screenFields(grid), (QStringList{"scode", "sname", "amount", "qty", "rate"}));
    const QList<int> widths = screenWidths(grid);
    QCOMPARE(widths.mid(0, 2), (QList<int>{64, 120}));
    // A number column is as wide as its field asks, or wider where a figure would be cut.
    for (int i = 2; i < 5; ++i)
        QVERIFY(widths.value(i) >= 64);
    for (const char *field : {"amount", "qty", "rate"})
        for (int row = 0; row < grid.model()->rowCount(); ++row)
            QVERIFY(grid.cutCellText(grid.model()->index(row, grid.modelColumnOf(field)))
                        .isEmpty());
    QCOMPARE(grid.model()->headerData(grid.modelColumnOf("sname"), Qt::Horizontal).toString(),
             u"현장명"_qs);
    QCOMPARE(grid.model()->data(cell(grid, 0, "amount")).toString(), u"1,234,567"_qs);
}

void TestRecordSetGrid::cellLooksFollowTheirFieldWhenFieldsAreHiddenOrShown()
{
    RecordSet rs("cdstSummary");
    fill(rs, kLines);
    RecordSetGrid grid;
    grid.setRecordSet(&rs);
    addSummaryColumns(grid);
    QAbstractItemModel *model = grid.model();
    const auto background = [&](const char *field) {
        return model->data(cell(grid, 0, field), Qt::BackgroundRole).value<QBrush>().color();
    };
    const auto alignment = [&](const char *field) {
        return model->data(cell(grid, 0, field), Qt::TextAlignmentRole).value<Qt::Alignment>() &
               Qt::AlignHorizontal_Mask;
    };
    QCOMPARE(background("amount"), kCream);
    QCOMPARE(alignment("scode"), Qt::AlignLeft);
    // A field before them leaves the model: every model column after it moves one to the left,
    // and what the grid knew of each column must move with its field.
    rs.fieldByName("scode").setVisible(false);
    QCOMPARE(background("amount"), kCream);
    QVERIFY(!model->data(cell(grid, 0, "qty"), Qt::BackgroundRole).isValid());
    QCOMPARE(alignment("qty"), Qt::AlignRight);
    rs.fieldByName("scode").setVisible(true);
    QCOMPARE(background("amount"), kCream);
    QVERIFY(!model->data(cell(grid, 0, "scode"), Qt::BackgroundRole).isValid());
    // New columns of the window count at once.
    QVERIFY(!model->data(cell(grid, 0, "sname"), Qt::BackgroundRole).isValid());
    AddGridColumn(&grid, "sname", 120, false, Qt::black, {}, {}, Qt::AlignLeft, u"현장명"_qs,
                  kSilver);
    QCOMPARE(background("sname"), kSilver);
}

void TestRecordSetGrid::columnsInTheWindowsOrder()
{
    RecordSet rs("cdstSummary");
    fill(rs, kLines);
    RecordSetGrid grid;
    grid.setRecordSet(&rs);
    addSummaryColumns(grid);
    QAbstractItemModel *model = grid.model();

    QCOMPARE(screenFields(grid), (QStringList{"amount", "scode", "rate", "qty"}));
    QCOMPARE(screenWidths(grid), (QList<int>{84, 70, 50, 60}));
    QVERIFY(grid.isColumnHidden(grid.modelColumnOf("sname")));
    QVERIFY(grid.isColumnHidden(grid.modelColumnOf("memo")));

    // Titles with their colours, style and alignment.
    const int amount = grid.modelColumnOf("amount");
    QCOMPARE(model->headerData(amount, Qt::Horizontal).toString(), u"금액"_qs);
    QCOMPARE(model->headerData(grid.modelColumnOf("qty"), Qt::Horizontal).toString(), u"공수"_qs);
    QVERIFY(model->headerData(amount, Qt::Horizontal, Qt::FontRole).value<QFont>().bold());
    QCOMPARE(model->headerData(amount, Qt::Horizontal, Qt::BackgroundRole).value<QBrush>().color(),
             QColor(0xF0, 0xF0, 0xF0));
    QVERIFY(model->headerData(amount, Qt::Horizontal, Qt::TextAlignmentRole).toInt() &
            Qt::AlignHCenter);
    QVERIFY(
        !model->headerData(grid.modelColumnOf("scode"), Qt::Horizontal, Qt::FontRole).isValid());

    // Cells: numbers right, texts left, a field named like a rate right as well.
    const QList<Qt::Alignment> alignments{Qt::AlignRight, Qt::AlignLeft, Qt::AlignRight,
                                          Qt::AlignRight};
    const QList<int> columns = grid.visibleColumnsInScreenOrder();
    for (int i = 0; i < columns.size(); ++i) {
        const auto alignment =
            model->data(model->index(0, columns[i]), Qt::TextAlignmentRole).value<Qt::Alignment>();
        QCOMPARE(alignment & Qt::AlignHorizontal_Mask, alignments[i]);
    }
    QCOMPARE(model->data(cell(grid, 0, "amount"), Qt::BackgroundRole).value<QBrush>().color(),
             kCream);
    QVERIFY(!model->data(cell(grid, 0, "scode"), Qt::BackgroundRole).isValid());

    // Cells by the fields' display formats: a count of zero is an empty cell.
    QCOMPARE(model->data(cell(grid, 0, "amount")).toString(), u"1,234,567"_qs);
    QCOMPARE(model->data(cell(grid, 0, "qty")).toString(), QString());
    QCOMPARE(model->data(cell(grid, 1, "qty")).toString(), u"3"_qs);

    // A long title in a narrow column wraps in the title row.
    AddGridColumn(&grid, "sname", 30, false, {}, {}, {}, Qt::AlignLeft, u"증감(계약-실행)"_qs, {});
    QVERIFY(grid.titleHeader()->sectionLines(grid.modelColumnOf("sname")).size() > 1);
}

void TestRecordSetGrid::layoutOutlivesAReadAndFollowsTheUser()
{
    RecordSet rs("cdstSummary");
    fill(rs, kLines);
    RecordSetGrid grid;
    grid.setRecordSet(&rs);
    addSummaryColumns(grid);

    // The user drags "qty" to the front and widens "scode".
    QHeaderView *header = grid.horizontalHeader();
    header->moveSection(header->visualIndex(grid.modelColumnOf("qty")), 0);
    header->resizeSection(grid.modelColumnOf("scode"), 99);
    QCOMPARE(screenFields(grid), (QStringList{"qty", "amount", "scode", "rate"}));
    QCOMPARE(grid.columns().first().fieldName, u"qty"_qs);

    // Reading again resets the model; the grid keeps what the user sees.
    fill(rs, {{"S009", "새현장", "5", "1", "1%"}});
    QCOMPARE(grid.model()->rowCount(), 1);
    QCOMPARE(screenFields(grid), (QStringList{"qty", "amount", "scode", "rate"}));
    QCOMPARE(screenWidths(grid), (QList<int>{60, 84, 99, 50}));
    QVERIFY(grid.isColumnHidden(grid.modelColumnOf("sname")));

    // Building the columns anew starts from the window's order again.
    AddGridColumn(&grid, "sname", 100, true, {}, {}, {}, Qt::AlignLeft, u"현장명"_qs, {});
    AddGridColumn(&grid, "scode", 70, false, {}, {}, {}, Qt::AlignLeft, u"코드"_qs, {});
    QCOMPARE(screenFields(grid), (QStringList{"sname", "scode"}));
}

void TestRecordSetGrid::currentRowFollowsBothWays()
{
    RecordSet rs("cdstSummary");
    fill(rs, kLines);
    RecordSetGrid grid;
    grid.setRecordSet(&rs);
    addSummaryColumns(grid);
    QAbstractItemModel *model = grid.model();

    grid.setCurrentIndex(cell(grid, 2, "scode"));
    QCOMPARE(rs.recNo(), 3);
    QCOMPARE(model->headerData(2, Qt::Vertical).toString(), u"\u25B6"_qs);
    QCOMPARE(model->headerData(0, Qt::Vertical).toString(), QString());

    rs.first();
    QCOMPARE(grid.currentIndex().row(), 0);
    QCOMPARE(model->headerData(0, Qt::Vertical).toString(), u"\u25B6"_qs);
    QCOMPARE(model->headerData(2, Qt::Vertical).toString(), QString());

    // The indicator tells an edited row.
    rs.edit();
    QCOMPARE(model->headerData(0, Qt::Vertical).toString(), u"I"_qs);
    rs.cancel();
    QCOMPARE(model->headerData(0, Qt::Vertical).toString(), u"\u25B6"_qs);
}

void TestRecordSetGrid::enterMovesToTheNextCell_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("field");
    QTest::addColumn<bool>("userMovedQty");
    QTest::addColumn<int>("nextRow");
    QTest::addColumn<QString>("nextField");

    QTest::addRow("next column") << 0 << "amount" << false << 0 << "scode";
    QTest::addRow("over a hidden field") << 0 << "scode" << false << 0 << "rate";
    QTest::addRow("end of row: next row") << 0 << "qty" << false << 1 << "amount";
    QTest::addRow("last cell stays") << 2 << "qty" << false << 2 << "qty";
    QTest::addRow("screen order after a move") << 1 << "qty" << true << 1 << "amount";
    QTest::addRow("end of a moved row") << 1 << "rate" << true << 2 << "qty";
}

void TestRecordSetGrid::enterMovesToTheNextCell()
{
    QFETCH(int, row);
    QFETCH(QString, field);
    QFETCH(bool, userMovedQty);
    QFETCH(int, nextRow);
    QFETCH(QString, nextField);

    RecordSet rs("cdstSummary");
    fill(rs, kLines);
    RecordSetGrid grid;
    grid.setRecordSet(&rs);
    addSummaryColumns(grid);
    if (userMovedQty) {
        QHeaderView *header = grid.horizontalHeader();
        header->moveSection(header->visualIndex(grid.modelColumnOf("qty")), 0);
    }
    grid.setCurrentIndex(cell(grid, row, qPrintable(field)));
    QTest::keyClick(&grid, Qt::Key_Return);
    QCOMPARE(grid.currentIndex().row(), nextRow);
    QCOMPARE(fieldAt(grid, grid.currentIndex()), nextField);
    QCOMPARE(rs.recNo(), nextRow + 1);
}

void TestRecordSetGrid::enterInTheEditorCommitsAndMovesOn()
{
    PromptScript unexpected; // any prompt not scripted below fails the test
    RecordSet rs("cdstSummary");
    fill(rs, kLines);
    RecordSetGrid grid;
    grid.setRecordSet(&rs);
    addSummaryColumns(grid);
    grid.resize(500, 200);
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));

    grid.setCurrentIndex(cell(grid, 0, "amount"));
    QLineEdit *editor = openEditor(grid);
    QVERIFY(editor);
    editor->setText(u"750"_qs);
    QTest::keyClick(editor, Qt::Key_Return);
    QCOMPARE(rs.fieldByName("amount").asString(), u"750"_qs);
    QCOMPARE(rs.state(), RecordSet::State::Edit); // still on its row: not posted yet
    QCOMPARE(fieldAt(grid, grid.currentIndex()), u"scode"_qs);
    QVERIFY(!grid.isEditingCell());

    // Enter at the end of the row posts it on the way to the next one.
    grid.setCurrentIndex(cell(grid, 0, "qty"));
    QTest::keyClick(&grid, Qt::Key_Return);
    QCOMPARE(rs.state(), RecordSet::State::Browse);
    QCOMPARE(rs.changeCount(), 1);
    QCOMPARE(rs.recNo(), 2);

    // A text the number field cannot take: the user is told and the editor stays on it.
    grid.setCurrentIndex(cell(grid, 1, "amount"));
    editor = openEditor(grid);
    QVERIFY(editor);
    editor->setText(u"abc"_qs);
    {
        PromptScript prompts;
        prompts.expectMessage(QString()); // the data layer's conversion message
        QTest::keyClick(editor, Qt::Key_Return);
    }
    QVERIFY(grid.isEditingCell());
    QCOMPARE(fieldAt(grid, grid.currentIndex()), u"amount"_qs);
    QCOMPARE(rs.fieldByName("amount").asString(), u"0"_qs);
    QTest::keyClick(editor, Qt::Key_Escape); // no second try when the grid goes
    QVERIFY(!grid.isEditingCell());
}

void TestRecordSetGrid::refusedPostKeepsTheRowInEdit()
{
    PromptScript unexpected;
    RecordSet rs("cdstSummary");
    fill(rs, kLines);
    RecordSetGrid grid;
    grid.setRecordSet(&rs);
    addSummaryColumns(grid);
    QSignalSpy refused(&grid, &RecordSetGrid::editRefused);
    rs.setBeforePost([](RecordSet &set) {
        if (set.fieldByName("amount").asInteger() < 10)
            throw data::Abort(u"금액을 확인하세요."_qs);
    });

    QVERIFY(grid.model()->setData(cell(grid, 0, "amount"), u"5"_qs));
    {
        PromptScript prompts;
        prompts.expectMessage(u"금액을 확인하세요."_qs);
        grid.setCurrentIndex(cell(grid, 1, "amount"));
    }
    QCOMPARE(refused.count(), 1);
    QCOMPARE(rs.state(), RecordSet::State::Edit);
    QCOMPARE(rs.recNo(), 1);
    QCOMPARE(grid.currentIndex().row(), 0);
    QCOMPARE(rs.fieldByName("amount").asString(), u"5"_qs);

    // Posting before the window closes is refused the same way.
    {
        PromptScript prompts;
        prompts.expectMessage(u"금액을 확인하세요."_qs);
        QVERIFY(!grid.postPending());
    }
    // A check that tells the user itself and refuses silently gets no second message.
    rs.setBeforePost([](RecordSet &) { throw data::Abort(); });
    {
        PromptScript prompts;
        QVERIFY(!grid.postPending());
        grid.setCurrentIndex(cell(grid, 2, "amount"));
    }
    QCOMPARE(rs.recNo(), 1);

    // Esc gives the row up and the user can move on.
    QTest::keyClick(&grid, Qt::Key_Escape);
    QCOMPARE(rs.state(), RecordSet::State::Browse);
    QCOMPARE(rs.fieldByName("amount").asString(), u"1234567"_qs);
    grid.setCurrentIndex(cell(grid, 1, "amount"));
    QCOMPARE(rs.recNo(), 2);
    QCOMPARE(rs.changeCount(), 0);
}

namespace {

// A before-post check that counts its calls and refuses every row with a message, as the
// windows' checks do: any post of a row being given up shows up in the count and, through the
// message, as a prompt no script expects.
struct CountingCheck
{
    int calls = 0;
    void install(RecordSet &rs)
    {
        rs.setBeforePost([this](RecordSet &) {
            ++calls;
            throw data::Abort(u"금액을 확인하세요."_qs);
        });
    }
};

} // namespace

void TestRecordSetGrid::cancelledNewRowIsNotPosted()
{
    PromptScript unexpected;
    RecordSet rs("cdstSummary");
    fill(rs, kLines);
    RecordSetGrid grid;
    grid.setRecordSet(&rs);
    addSummaryColumns(grid);
    grid.resize(500, 200);
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    CountingCheck check;
    check.install(rs);

    // A new line in the middle of the list, as the window's add button starts one.
    grid.setCurrentIndex(cell(grid, 1, "amount"));
    rs.append();
    QCOMPARE(rs.recordCount(), 4);
    QCOMPARE(grid.currentIndex().row(), 3);
    QVERIFY(grid.model()->setData(cell(grid, 3, "amount"), u"5"_qs));
    QCOMPARE(rs.state(), RecordSet::State::Insert);

    // Given up by the window while the grid shows it: no check, no message, and the grid is on
    // the row the record set went back to.
    rs.cancel();
    QCOMPARE(check.calls, 0);
    QCOMPARE(rs.state(), RecordSet::State::Browse);
    QCOMPARE(rs.recordCount(), 3);
    QCOMPARE(grid.model()->rowCount(), 3);
    QCOMPARE(rs.changeCount(), 0);
    QCOMPARE(rs.recNo(), 2);
    QCOMPARE(grid.currentIndex().row(), 1);

    // The same for a new line at the bottom: the neighbour above becomes current.
    grid.setCurrentIndex(cell(grid, 2, "amount"));
    rs.append();
    QVERIFY(grid.model()->setData(cell(grid, 3, "amount"), u"7"_qs));
    rs.deleteRecord(); // a new row deleted is a new row given up
    QCOMPARE(check.calls, 0);
    QCOMPARE(rs.recordCount(), 3);
    QCOMPARE(rs.recNo(), 3);
    QCOMPARE(grid.currentIndex().row(), 2);
    QCOMPARE(rs.changeCount(), 0);

    // The grid still follows the user afterwards, and the check still guards real posts.
    grid.setCurrentIndex(cell(grid, 0, "amount"));
    QCOMPARE(rs.recNo(), 1);
    QCOMPARE(check.calls, 0);
}

void TestRecordSetGrid::escOnANewRowGivesItUpWithoutPosting()
{
    PromptScript unexpected;
    RecordSet rs("cdstSummary");
    fill(rs, kLines);
    RecordSetGrid grid;
    grid.setRecordSet(&rs);
    addSummaryColumns(grid);
    grid.resize(500, 200);
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    CountingCheck check;
    check.install(rs);

    grid.setCurrentIndex(cell(grid, 0, "amount"));
    rs.append();
    QCOMPARE(grid.currentIndex().row(), 3);
    grid.setCurrentIndex(cell(grid, 3, "amount"));
    QLineEdit *editor = openEditor(grid);
    QVERIFY(editor);
    editor->setText(u"5"_qs);
    QTest::keyClick(editor, Qt::Key_Return); // typed into the row, still on it
    QCOMPARE(rs.state(), RecordSet::State::Insert);
    QCOMPARE(rs.fieldByName("amount").asString(), u"5"_qs);
    QVERIFY(!grid.isEditingCell());

    QTest::keyClick(&grid, Qt::Key_Escape);
    QCOMPARE(check.calls, 0);
    QCOMPARE(rs.state(), RecordSet::State::Browse);
    QCOMPARE(rs.recordCount(), 3);
    QCOMPARE(grid.model()->rowCount(), 3);
    QCOMPARE(rs.changeCount(), 0);
    QCOMPARE(rs.recNo(), 1);
    QCOMPARE(grid.currentIndex().row(), 0);
    QCOMPARE(rs.fieldByName("amount").asString(), u"1234567"_qs);
}

void TestRecordSetGrid::cancelledEditReturnsToTheOriginalWithoutPosting()
{
    PromptScript unexpected;
    RecordSet rs("cdstSummary");
    fill(rs, kLines);
    RecordSetGrid grid;
    grid.setRecordSet(&rs);
    addSummaryColumns(grid);
    grid.resize(500, 200);
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    CountingCheck check;
    check.install(rs);

    // Given up by the window.
    QVERIFY(grid.model()->setData(cell(grid, 1, "amount"), u"5"_qs));
    QCOMPARE(rs.state(), RecordSet::State::Edit);
    rs.cancel();
    QCOMPARE(check.calls, 0);
    QCOMPARE(rs.state(), RecordSet::State::Browse);
    QCOMPARE(rs.fieldByName("amount").asString(), u"0"_qs);
    QCOMPARE(grid.model()->data(cell(grid, 1, "amount")).toString(), u"0"_qs);
    QCOMPARE(rs.recNo(), 2);
    QCOMPARE(grid.currentIndex().row(), 1);

    // Given up with Esc.
    QVERIFY(grid.model()->setData(cell(grid, 0, "qty"), u"9"_qs));
    QCOMPARE(rs.recNo(), 1);
    QTest::keyClick(&grid, Qt::Key_Escape);
    QCOMPARE(check.calls, 0);
    QCOMPARE(rs.state(), RecordSet::State::Browse);
    QCOMPARE(rs.fieldByName("qty").asString(), u"0"_qs);
    QCOMPARE(rs.recordCount(), 3);
    QCOMPARE(rs.changeCount(), 0);
    QCOMPARE(grid.currentIndex().row(), 0);
}

void TestRecordSetGrid::readOnlySwitch()
{
    RecordSet rs("cdstSummary");
    fill(rs, kLines);
    rs.fieldByName("rate").setReadOnly(true);
    RecordSetGrid grid;
    grid.setReadOnly(true); // before the record set: a closed month known at opening
    grid.setRecordSet(&rs);
    addSummaryColumns(grid);
    QAbstractItemModel *model = grid.model();
    auto editableFields = [&](int row) {
        QStringList out;
        for (int logical : grid.visibleColumnsInScreenOrder()) {
            if (model->flags(model->index(row, logical)) & Qt::ItemIsEditable)
                out << grid.columnAt(logical).fieldName;
        }
        return out;
    };

    QCOMPARE(editableFields(0), QStringList());
    QVERIFY(!model->setData(cell(grid, 0, "amount"), u"1"_qs));
    QCOMPARE(rs.state(), RecordSet::State::Browse);
    grid.setCurrentIndex(cell(grid, 0, "amount"));
    QTest::ignoreMessage(QtWarningMsg, "edit: editing failed");
    grid.edit(grid.currentIndex());
    QVERIFY(!grid.isEditingCell());

    grid.setReadOnly(false);
    QCOMPARE(editableFields(0), (QStringList{"amount", "scode", "qty"}));
    grid.setReadOnly(true);
    QCOMPARE(editableFields(1), QStringList());
}

void TestRecordSetGrid::subtotalRowsArePaintedAndRefuseEdits()
{
    RecordSet rs("cdstSummary");
    fill(rs, kLines);
    RecordSetGrid grid;
    grid.setRecordSet(&rs);
    addSummaryColumns(grid);
    grid.setRowPainter(subtotalPainter);
    QAbstractItemModel *model = grid.model();

    QVERIFY(model->flags(cell(grid, 0, "amount")) & Qt::ItemIsEditable);
    QVERIFY(!(model->flags(cell(grid, 2, "amount")) & Qt::ItemIsEditable));
    QVERIFY(!model->setData(cell(grid, 2, "amount"), u"1"_qs));
    QCOMPARE(rs.record(2).fieldByName("amount").asString(), u"1234567"_qs);
    QCOMPARE(model->data(cell(grid, 2, "amount"), Qt::BackgroundRole).value<QBrush>().color(),
             kSilver);

    // On screen: the subtotal row stays silver even when selected; other cells show their
    // column colour.
    grid.resize(500, 200);
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    grid.setCurrentIndex(cell(grid, 2, "scode"));
    const QImage image = grid.viewport()->grab().toImage();
    auto rightEdge = [&](const QModelIndex &index) {
        const QRect r = grid.visualRect(index);
        return QColor(image.pixel(r.right() - 3, r.center().y()));
    };
    QCOMPARE(rightEdge(cell(grid, 2, "scode")), kSilver);
    const QRect amount = grid.visualRect(cell(grid, 1, "amount"));
    QCOMPARE(QColor(image.pixel(amount.left() + 3, amount.center().y())), kCream);
}

void TestRecordSetGrid::spreadsheetGridColumns()
{
    RecordSet rs("cdstSummary");
    fill(rs, kLines);
    RecordSetGrid grid;
    grid.setRecordSet(&rs);
    AddAdvGridColumn(&grid, "scode", 70, Qt::AlignHCenter, true, true, Qt::black, FontStyle::Bold,
                     Qt::AlignHCenter, u"현장코드"_qs, {});
    AddAdvGridColumn(&grid, "amount", 84, Qt::AlignLeft, false, false, Qt::black, {},
                     Qt::AlignRight, u"금액"_qs, kCream);
    QAbstractItemModel *model = grid.model();

    QCOMPARE(screenFields(grid), (QStringList{"scode", "amount"}));
    // The fixed key column: centred, in the title colour, never edited.
    QCOMPARE(grid.cellAlignment(grid.modelColumnOf("scode")), Qt::AlignHCenter);
    QVERIFY(!(model->flags(cell(grid, 0, "scode")) & Qt::ItemIsEditable));
    QCOMPARE(model->data(cell(grid, 0, "scode"), Qt::BackgroundRole).value<QBrush>().color(),
             grid.palette().button().color());
    // The alignment given wins over the field's.
    QCOMPARE(grid.cellAlignment(grid.modelColumnOf("amount")), Qt::AlignLeft);
    QVERIFY(model->flags(cell(grid, 0, "amount")) & Qt::ItemIsEditable);
    QVERIFY(model->headerData(grid.modelColumnOf("amount"), Qt::Horizontal, Qt::TextAlignmentRole)
                .toInt() &
            Qt::AlignRight);
}

void TestRecordSetGrid::recordSetFreedBeforeTheGrid()
{
    auto rs = std::make_unique<RecordSet>("cdstSummary");
    fill(*rs, kLines);
    RecordSetGrid grid;
    grid.setRecordSet(rs.get());
    addSummaryColumns(grid);
    rs.reset();
    QCOMPARE(grid.recordSet(), nullptr);
    QCOMPARE(grid.model(), nullptr);
    QCOMPARE(grid.columns().size(), 4); // the window's columns wait for the next set
}

QTEST_MAIN(TestRecordSetGrid)
#include "test_recordsetgrid.moc"
