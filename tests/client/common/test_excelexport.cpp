// The "엑셀저장" action: what is asked and said, where the file goes, and what the workbook
// holds, read back from the .xlsx itself.
#include "ExcelExport.h"
#include "GridColumns.h"
#include "LoadMsg.h"
#include "PromptScript.h"
#include "XlsxSheet.h"
#include "RecordSet.h"
#include "RecordSetGrid.h"

#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <sys/inotify.h>
#include <unistd.h>

using namespace qx;
using data::FieldType;
using data::RecordSet;

namespace {

using qx::test::readXlsx;
using qx::test::Sheet;

// One grid row given as texts. A null amount leaves that field NULL.
struct Line
{
    const char *scode, *sname, *amount, *qty, *rate, *day;
};

// The fields are defined only on the first call. A later call rebuilds the data set, and the
// search callback relies on that to replace the earlier rows. Memo is filled on every row but
// never gets a grid column. Merging the change log and moving to the first row leaves the set
// unmodified, at the top.
void fill(RecordSet &rs, QList<Line> lines)
{
    if (rs.fieldCount() == 0) {
        rs.addField("scode", FieldType::Text);
        rs.addField("sname", FieldType::Text);
        rs.addField("amount", FieldType::Numeric);
        rs.addField("qty", FieldType::Numeric);
        rs.addField("rate", FieldType::Text);
        rs.addField("workday", FieldType::Date);
        rs.addField("memo", FieldType::Text);
        rs.fieldByName("amount").setDisplayFormat("###,###,###,##0");
        rs.fieldByName("qty").setDisplayFormat("###,###,###,###");
        rs.fieldByName("workday").setDisplayFormat("yyyy.MM.dd");
    }
    rs.createDataSet();
    for (const Line &l : lines) {
        rs.append();
        rs.fieldByName("scode").setAsString(l.scode);
        rs.fieldByName("sname").setAsString(QString::fromUtf8(l.sname));
        if (l.amount)
            rs.fieldByName("amount").setAsString(l.amount);
        rs.fieldByName("qty").setAsString(l.qty);
        rs.fieldByName("rate").setAsString(l.rate);
        rs.fieldByName("workday").setAsString(l.day);
        rs.fieldByName("memo").setAsString("not shown");
        rs.post();
    }
    rs.mergeChangeLog();
    rs.first();
}

// The rows cover a code with a leading zero, a negative amount, a zero count for the zero-blank
// mask, and a total row with a NULL amount.
const QList<Line> kLines = {
    {"007", "본사현장", "1234567", "0", "12.5%", "2024-03-01"},
    {"S002", "강남현장", "-2500", "3", "3.0%", "2024-03-15"},
    {"ZZZ", "합계", nullptr, "3", "", "2024-03-31"},
};

// The columns of the window: code, name, amount, count, rate and day; memo is not shown.
void addColumns(RecordSetGrid &grid)
{
    // The widths given here are later expected as the workbook's column widths in pixels.
    AddGridColumn(&grid, "scode", 70, true, {}, {}, {}, Qt::AlignHCenter, u"현장코드"_qs, {});
    AddGridColumn(&grid, "sname", 120, false, {}, {}, {}, Qt::AlignHCenter, u"현장명"_qs, {});
    AddGridColumn(&grid, "amount", 84, false, {}, {}, {}, Qt::AlignHCenter, u"금액"_qs, {});
    AddGridColumn(&grid, "qty", 60, false, {}, {}, {}, Qt::AlignHCenter, u"공수"_qs, {});
    AddGridColumn(&grid, "rate", 50, false, {}, {}, {}, Qt::AlignHCenter, u"요율"_qs, {});
    AddGridColumn(&grid, "workday", 80, false, {}, {}, {}, Qt::AlignHCenter, u"일자"_qs, {});
}

const QString kBase = u"2024년 03월_현장별 현장경비투입현황"_qs;
const QString kDone = u" 저장작업이 완료되었습니다. "_qs;
const QString kNothing = u"작업할 내용이 없습니다."_qs;

// Builds the expected confirmation exactly: the base name, a fixed phrase, two carriage returns
// and then the native path. Any change in wording must be made here too.
QString question(const QString &base, const QString &fileName)
{
    return base + u"를 EXCEL 로 저장하시겠습니까?\r\r"_qs + QDir::toNativeSeparators(fileName) +
           u" 로 저장됩니다."_qs;
}

} // namespace

class TestExcelExport : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void numberFormats_data();
    void numberFormats();
    void writesTheVisibleColumnsInScreenOrder();
    void overwritesAnExistingFileWithoutAsking();
    void replacesTheOldFileInOneStep();
    void nothingWritten_data();
    void nothingWritten();
    void staleFilterSearchesFirst_data();
    void staleFilterSearchesFirst();
    void windowFormatsColumnsAndNamesTheFile();
    void longGridShowsProgressAndTakesRowColours();

private:
    // The export is expected under QORVANEX/REPORT in the directory that QORVANEX_HOME names. init
    // points that variable at this test's temporary folder.
    QString home() const { return m_dir->path() + u"/QORVANEX"_qs; }
    QString report() const { return home() + u"/REPORT"_qs; }
    QString target(const QString &base = kBase) const { return report() + u'/' + base + ".xlsx"; }

    std::unique_ptr<QTemporaryDir> m_dir;
};

// Each test gets a fresh temporary folder, so files from one test never meet another.
void TestExcelExport::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    qputenv("QORVANEX_HOME", home().toUtf8());
}

// The variable is unset before the folder is removed, so nothing points at a deleted path.
void TestExcelExport::cleanup()
{
    qunsetenv("QORVANEX_HOME");
    m_dir.reset();
}

// Grid masks turn into Excel formats. Leading groups of '#' collapse to "#,##0". An all-'#' mask
// gets an explicit negative section and an empty zero section. Text and units are quoted, and '%'
// is quoted so that Excel shows the sign without multiplying by 100. A mask's own negative and
// zero sections keep their literals quoted.
void TestExcelExport::numberFormats_data()
{
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("excel");

    QTest::addRow("amount") << "###,###,###,##0"
                            << "#,##0";
    QTest::addRow("amount with decimals") << "###,###,###,##0.##"
                                          << "#,##0.##";
    QTest::addRow("zero is empty") << "###,###,###,###"
                                   << "#,###;-#,###;";
    QTest::addRow("none") << ""
                          << "";
    QTest::addRow("fixed decimals") << "0.00"
                                    << "0.00";
    QTest::addRow("required digits grouped") << "#,#00"
                                             << "#,#00";
    QTest::addRow("no grouping, zero empty") << "####"
                                             << "#;-#;";
    QTest::addRow("percent is a literal sign") << "###,###,##0.#%"
                                               << "#,##0.#\"%\"";
    QTest::addRow("unit after, zero empty") << "###,###,###원"
                                            << "#,###\"원\";-#,###\"원\";\"원\"";
    QTest::addRow("own negative section") << "#,##0;(#,##0)"
                                          << "#,##0;\"(\"#,##0\")\"";
    QTest::addRow("own zero section") << "#,##0;-#,##0;\"-\""
                                      << "#,##0;\"-\"#,##0;\"-\"";
    QTest::addRow("decimals shown at zero") << "#.00"
                                            << "#.00";
}

void TestExcelExport::numberFormats()
{
    QFETCH(QString, pattern);
    QFETCH(QString, excel);
    QCOMPARE(ExcelNumberFormat(pattern), excel);
}

// Columns follow the header's visual order, not the model order, and hidden columns are left out.
void TestExcelExport::writesTheVisibleColumnsInScreenOrder()
{
    RecordSet rs("cdstSummary");
    fill(rs, kLines);
    RecordSetGrid grid;
    grid.setRecordSet(&rs);
    addColumns(grid);
    // The user drags the amount to the front; the rate column is hidden.
    QHeaderView *header = grid.horizontalHeader();
    header->moveSection(header->visualIndex(grid.modelColumnOf("amount")), 0);
    grid.setColumnHidden(grid.modelColumnOf("rate"), true);

    {
        PromptScript prompts;
        // PromptScript expects the prompts in this order: the confirmation answered Yes, then the
        // completion message.
        prompts.expectMessage(question(kBase, target()), Prompter::Yes, u"EXCEL 저장"_qs);
        prompts.expectMessage(kDone);
        QVERIFY(SaveGridToExcel(&grid, kBase));
    }
    QVERIFY(QFile::exists(target()));
    const Sheet sheet = readXlsx(target());

    // Six cells are read, so the empty sixth proves that exactly five columns were written. The
    // widths match the grid columns in pixels.
    QCOMPARE(sheet.row(1, 6),
             (QStringList{u"금액"_qs, u"현장코드"_qs, u"현장명"_qs, u"공수"_qs, u"일자"_qs, {}}));
    QCOMPARE(sheet.kind("F1"), u"none"_qs);
    QVERIFY(sheet.at("A1").value("bold").toBool());
    QCOMPARE((QList<int>{sheet.pixels(1), sheet.pixels(2), sheet.pixels(3), sheet.pixels(4),
                         sheet.pixels(5)}),
             (QList<int>{84, 70, 120, 60, 80}));

    // Numbers as numbers in the grid's format; texts and dates as the grid shows them.
    QCOMPARE(sheet.kind("A2"), u"number"_qs);
    // Numbers are written as numeric cells, right-aligned, in the converted format. A NULL amount
    // becomes a styled blank cell, not a missing one. Text cells use format "@", so "007" keeps
    // its zeros. Dates are written as the grid's display text. A zero count stays numeric, and the
    // format hides it.
    QCOMPARE(sheet.number("A2"), 1234567.0);
    QCOMPARE(sheet.format("A2"), u"#,##0"_qs);
    QCOMPARE(sheet.at("A2").value("align").toString(), u"right"_qs);
    QCOMPARE(sheet.number("A3"), -2500.0);
    QCOMPARE(sheet.kind("A4"), u"blank"_qs); // a NULL amount
    QCOMPARE(sheet.kind("B2"), u"text"_qs);
    QCOMPARE(sheet.text("B2"), u"007"_qs); // a code keeps its zeros
    QCOMPARE(sheet.format("B2"), u"@"_qs);
    QCOMPARE(sheet.text("C3"), u"강남현장"_qs);
    QCOMPARE(sheet.kind("D2"), u"number"_qs);
    QCOMPARE(sheet.number("D2"), 0.0);
    QCOMPARE(sheet.format("D2"), u"#,###;-#,###;"_qs);
    QCOMPARE(sheet.text("E2"), u"2024.03.01"_qs);
    QCOMPARE(sheet.row(4, 5), (QStringList{{}, u"ZZZ"_qs, u"합계"_qs, u"3"_qs, u"2024.03.31"_qs}));
    // Nothing is written below the last data row.
    QCOMPARE(sheet.kind("A5"), u"none"_qs);
    // The unlisted memo field must never appear in any cell.
    for (const QString &ref : sheet.cells.keys())
        QVERIFY2(sheet.text(ref) != u"not shown"_qs, qPrintable(ref));
}

// An existing file is replaced with no extra question, and no hidden or temporary file is left
// beside it.
void TestExcelExport::overwritesAnExistingFileWithoutAsking()
{
    QVERIFY(QDir().mkpath(report()));
    {
        QFile old(target());
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("an older export, now in the way");
    }
    RecordSet rs("cdstSummary");
    fill(rs, kLines);
    RecordSetGrid grid;
    grid.setRecordSet(&rs);
    addColumns(grid);
    {
        PromptScript prompts;
        prompts.expectMessage(question(kBase, target()), Prompter::Yes, u"EXCEL 저장"_qs);
        prompts.expectMessage(kDone);
        QVERIFY(SaveGridToExcel(&grid, kBase));
    }
    const Sheet sheet = readXlsx(target());
    QCOMPARE(sheet.text("A2"), u"007"_qs);
    QCOMPARE(QDir(report()).entryList(QDir::Files | QDir::Hidden), QStringList{kBase + ".xlsx"});
}

// The new file takes the old one's place in one step: at no moment is there no file of that
// name (a reader opening it meanwhile finds the old or the new), and the old one is never
// written over in place (a reader holding it keeps reading whole what it opened).
void TestExcelExport::replacesTheOldFileInOneStep()
{
    QVERIFY(QDir().mkpath(report()));
    const QByteArray older = "an older export, still open in another program";
    {
        QFile old(target());
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write(older);
    }
    // A second name of the old file itself, as a reader that has it open holds it.
    const QString held = m_dir->filePath(u"held.xlsx"_qs);
    // A hard link keeps the old file's contents reachable under a second name. If the export wrote
    // into the target in place, the held copy would change too.
    QCOMPARE(::link(QFile::encodeName(target()).constData(), QFile::encodeName(held).constData()),
             0);

    // Non-blocking, so the read loop below ends once the queued events are drained.
    const int watch = inotify_init1(IN_NONBLOCK);
    QVERIFY(watch >= 0);
    auto closeWatch = qScopeGuard([watch] { ::close(watch); });
    QVERIFY(inotify_add_watch(watch, QFile::encodeName(report()).constData(),
                              IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_CREATE |
                                  IN_CLOSE_WRITE) >= 0);

    RecordSet rs("cdstSummary");
    fill(rs, kLines);
    RecordSetGrid grid;
    grid.setRecordSet(&rs);
    addColumns(grid);
    {
        PromptScript prompts;
        prompts.expectMessage(question(kBase, target()), Prompter::Yes, u"EXCEL 저장"_qs);
        prompts.expectMessage(kDone);
        QVERIFY(SaveGridToExcel(&grid, kBase));
    }

    // What happened to the file's name, in order.
    QStringList happened;
    // The buffer is aligned for inotify_event so that each record can be read in place.
    alignas(inotify_event) char buffer[64 * 1024];
    for (ssize_t n; (n = ::read(watch, buffer, sizeof buffer)) > 0;) {
        for (char *p = buffer; p < buffer + n;) {
            const auto *event = reinterpret_cast<const inotify_event *>(p);
            if (event->len && QFile::decodeName(event->name) == kBase + u".xlsx"_qs) {
                if (event->mask & IN_DELETE)
                    happened << u"deleted"_qs;
                if (event->mask & IN_MOVED_FROM)
                    happened << u"moved away"_qs;
                if (event->mask & IN_CREATE)
                    happened << u"created empty"_qs;
                if (event->mask & IN_CLOSE_WRITE)
                    happened << u"written in place"_qs;
                if (event->mask & IN_MOVED_TO)
                    happened << u"put in place whole"_qs;
            }
            // Each record is the fixed header followed by len bytes of name, which gives the step
            // to the next record.
            p += sizeof(inotify_event) + event->len;
        }
    }
    // The only event under the target name is a move onto it. The workbook was written under
    // another name and renamed into place, with no delete, create or in-place write of the target.
    QCOMPARE(happened, QStringList{u"put in place whole"_qs});
    QCOMPARE(readXlsx(target()).text("A2"), u"007"_qs);
    QFile kept(held);
    QVERIFY(kept.open(QIODevice::ReadOnly));
    QCOMPARE(kept.readAll(), older);
    QCOMPARE(QDir(report()).entryList(QDir::Files | QDir::Hidden), QStringList{kBase + ".xlsx"});
}

// The ways an export can end with nothing written, each set up by nothingWritten.
enum class Refusal
{
    Closed,
    Empty,
    AnsweredNo,
    FolderCannotBeMade,
    FileCannotBeWritten
};
Q_DECLARE_METATYPE(Refusal)

void TestExcelExport::nothingWritten_data()
{
    QTest::addColumn<Refusal>("refusal");
    QTest::addRow("record set closed") << Refusal::Closed;
    QTest::addRow("no rows") << Refusal::Empty;
    QTest::addRow("answered No") << Refusal::AnsweredNo;
    QTest::addRow("report folder cannot be made") << Refusal::FolderCannotBeMade;
    QTest::addRow("file cannot be written") << Refusal::FileCannotBeWritten;
}

void TestExcelExport::nothingWritten()
{
    QFETCH(Refusal, refusal);
    RecordSet rs("cdstSummary");
    if (refusal == Refusal::Closed)
        rs.addField("scode", FieldType::Text);
    else
        fill(rs, refusal == Refusal::Empty ? QList<Line>() : kLines);
    RecordSetGrid grid;
    grid.setRecordSet(&rs);
    if (refusal != Refusal::Closed)
        addColumns(grid);

    if (refusal == Refusal::FolderCannotBeMade) {
        // The work root is a file, so no folder can be made in it.
        QFile blocker(home());
        QVERIFY(blocker.open(QIODevice::WriteOnly));
    }
    // A directory sitting at the file's path makes writing the workbook there fail.
    if (refusal == Refusal::FileCannotBeWritten)
        QVERIFY(QDir().mkpath(target())); // a folder where the file should go

    PromptScript prompts;
    switch (refusal) {
    case Refusal::Closed:
    case Refusal::Empty:
        prompts.expectMessage(kNothing);
        break;
    case Refusal::AnsweredNo:
        prompts.expectMessage(question(kBase, target()), Prompter::No, u"EXCEL 저장"_qs);
        break;
    case Refusal::FolderCannotBeMade:
        prompts.expectMessage(question(kBase, target()), Prompter::Yes);
        prompts.expectMessage(u"Cannot create "_qs + QDir::toNativeSeparators(report()));
        break;
    case Refusal::FileCannotBeWritten:
        prompts.expectMessage(question(kBase, target()), Prompter::Yes);
        // Only the start of this message is fixed, so its text is checked after the call.
        prompts.expectMessage(QString()); // checked below
        break;
    }
    // Every refusal returns false, and verify confirms that each scripted prompt was shown.
    QVERIFY(!SaveGridToExcel(&grid, kBase));
    QVERIFY(prompts.verify());

    switch (refusal) {
    case Refusal::FolderCannotBeMade:
        QVERIFY(QFileInfo(home()).isFile());
        break;
    case Refusal::FileCannotBeWritten: {
        const QString said = prompts.records().last().text;
        QVERIFY2(
            said.startsWith(QDir::toNativeSeparators(target()) + u" 파일을 저장할 수 없습니다."_qs),
            qPrintable(said));
        QVERIFY(QFileInfo(target()).isDir());
        // Nothing half-written is left behind.
        QCOMPARE(QDir(report()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList{kBase + ".xlsx"});
        break;
    }
    // Closed, empty and declined exports stop before anything is created on disk.
    default:
        // Not even the folder is made before the user says Yes.
        QVERIFY(!QFileInfo::exists(report()));
    }
}

void TestExcelExport::staleFilterSearchesFirst_data()
{
    QTest::addColumn<bool>("searchFindsRows");
    QTest::addRow("search finds rows") << true;
    QTest::addRow("search finds nothing") << false;
}

// filterChanged reports a stale filter only until the first search. The export announces the
// search, runs it once, and then continues with the new rows, or reports that there is nothing to
// save if none came back.
void TestExcelExport::staleFilterSearchesFirst()
{
    QFETCH(bool, searchFindsRows);
    RecordSet rs("cdstSummary");
    fill(rs, kLines);
    RecordSetGrid grid;
    grid.setRecordSet(&rs);
    addColumns(grid);

    int searches = 0;
    SaveGridOptions options;
    options.filterChanged = [&] { return searches == 0; };
    options.search = [&] {
        ++searches;
        fill(rs, searchFindsRows ? QList<Line>{{"S100", "새현장", "10", "1", "", "2024-04-01"}}
                                 : QList<Line>());
    };
    {
        PromptScript prompts;
        prompts.expectMessage(u" 조회 작업 후 엑셀저장 합니다. "_qs);
        if (searchFindsRows) {
            prompts.expectMessage(question(kBase, target()), Prompter::Yes, u"EXCEL 저장"_qs);
            prompts.expectMessage(kDone);
        } else {
            prompts.expectMessage(kNothing);
        }
        QCOMPARE(SaveGridToExcel(&grid, kBase, options), searchFindsRows);
    }
    QCOMPARE(searches, 1);
    QCOMPARE(QFile::exists(target()), searchFindsRows);
    if (searchFindsRows) {
        const Sheet sheet = readXlsx(target());
        QCOMPARE(sheet.text("A2"), u"S100"_qs);
        QCOMPARE(sheet.kind("A3"), u"none"_qs);
    }
}

void TestExcelExport::windowFormatsColumnsAndNamesTheFile()
{
    RecordSet rs("cdstSummary");
    fill(rs, kLines);
    RecordSetGrid grid;
    grid.setRecordSet(&rs);
    addColumns(grid);

    // A site name with a slash still gives one file in the report folder.
    const QString base = u"A/B동_2024년 03월_관리출퇴근리스트"_qs;
    // The slash in the base becomes '_' in the file name, so the file lands directly in the report
    // folder.
    const QString written = target(u"A_B동_2024년 03월_관리출퇴근리스트"_qs);
    SaveGridOptions options;
    // The callback receives the columns in screen order, so index 2 is the amount. It may edit
    // them or append more. asText writes the grid's display text, and an appended column with no
    // field gets its title and width but empty cells.
    options.formatColumns = [](QList<ExcelColumn> &columns) {
        columns[2].asText = true; // the amount as the grid shows it
        ExcelColumn remark;
        remark.title = u"비고"_qs;
        remark.width = 80;
        columns.append(remark);
    };
    {
        PromptScript prompts;
        prompts.expectMessage(question(base, written), Prompter::Yes, u"EXCEL 저장"_qs);
        prompts.expectMessage(kDone);
        QVERIFY(SaveGridToExcel(&grid, base, options));
    }
    QCOMPARE(QDir(report()).entryList(QDir::Files), QStringList{QFileInfo(written).fileName()});
    const Sheet sheet = readXlsx(written);
    QCOMPARE(sheet.text("G1"), u"비고"_qs);
    QCOMPARE(sheet.pixels(7), 80);
    QCOMPARE(sheet.kind("G2"), u"none"_qs);
    QCOMPARE(sheet.kind("C2"), u"text"_qs);
    QCOMPARE(sheet.text("C2"), u"1,234,567"_qs);
    QCOMPARE(sheet.kind("D2"), u"number"_qs);
}

void TestExcelExport::longGridShowsProgressAndTakesRowColours()
{
    QList<Line> lines;
    QList<QByteArray> codes;
    // Six hundred rows plus a total row, enough for the export to show the progress window while
    // it writes.
    for (int i = 0; i < 600; ++i)
        codes << QByteArray::number(1000 + i);
    for (const QByteArray &code : codes)
        lines.append({code.constData(), "현장", "100", "1", "", "2024-03-01"});
    lines.append({"ZZZ", "합계", "60000", "600", "", "2024-03-31"});
    RecordSet rs("cdstSummary");
    fill(rs, lines);
    RecordSetGrid grid;
    grid.setRecordSet(&rs);
    addColumns(grid);

    bool progressWhileWriting = false;
    grid.setRowPainter([&](const data::Record &row, const GridColumn &, GridCellStyle &style) {
        // The row painter is consulted during the export, so this records whether the progress
        // window was open at that time.
        progressWhileWriting = progressWhileWriting || LoadMsgWindow() != nullptr;
        if (row.value("scode").toString() == u"ZZZ"_qs)
            style.background = QColor(0xC0, 0xC0, 0xC0);
    });
    SaveGridOptions options;
    // With cellColours set, the painter's background for a row goes into each cell's fill as an
    // ARGB value, and the number format is still applied.
    options.cellColours = true;
    {
        PromptScript prompts;
        prompts.expectMessage(question(kBase, target()), Prompter::Yes, u"EXCEL 저장"_qs);
        prompts.expectMessage(kDone);
        QVERIFY(SaveGridToExcel(&grid, kBase, options));
    }
    QVERIFY(progressWhileWriting);
    QVERIFY(!LoadMsgWindow());

    const Sheet sheet = readXlsx(target());
    // Row 601 is the 600th data row, whose code is 1000 + 599.
    QCOMPARE(sheet.text("A601"), u"1599"_qs);
    QCOMPARE(sheet.text("A602"), u"ZZZ"_qs);
    QCOMPARE(sheet.at("C602").value("fill").toString(), u"FFC0C0C0"_qs);
    QCOMPARE(sheet.format("C602"), u"#,##0"_qs);
    QVERIFY(sheet.at("C601").value("fill").toString() != u"FFC0C0C0"_qs);
}

QTEST_MAIN(TestExcelExport)
#include "test_excelexport.moc"
