// Writes a record set of 100,000 rows x 12 columns (amounts, a count, a date, codes and texts,
// as a ledger has them) to .xlsx through the export, and the same cells through libxlsxwriter
// directly (constant memory, one format per column, values prepared beforehand): the peer is
// what the library itself costs. Both run alternately; each figure is the min, median and max
// of the repeats, with the load average and the memory the process holds.
//
//     bench_export [rows] [repetitions]

#include "ExcelExport.h"
#include "RecordSet.h"

#include <QApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <xlsxwriter.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

using qx::Decimal;
using qx::data::FieldType;
using qx::data::RecordSet;

namespace {

// Describes one ledger column: the field name in the record set, its type (which decides whether
// both writers put a number or a text in the cell) and the header title.
struct Column
{
    const char *name;
    FieldType type;
    const char *title;
};

// The array order is the column order in both workbooks; Numeric and Integer columns are written
// as numbers by both sides, though only Numeric ones get the "#,##0" format in the export.
const Column kColumns[] = {
    {"dkdate", FieldType::Date, "일자"},        {"dkseq", FieldType::Integer, "순번"},
    {"dkiacode", FieldType::Text, "계정"},    {"ianame", FieldType::Text, "계정명"},
    {"dkjukyo", FieldType::Text, "적요"},     {"dkinput", FieldType::Numeric, "입금"},
    {"dkoutpt", FieldType::Numeric, "출금"},    {"dkinput2", FieldType::Numeric, "카드"},
    {"dkbalance", FieldType::Numeric, "잔액"},  {"dkuser", FieldType::Text, "지급자"},
    {"dksang", FieldType::Text, "상호"},      {"dkrem", FieldType::Text, "비고"},
};

// Builds the ledger in memory: every 25th row is a receipt of 3,000,000, any other pays out 1000 *
// (i % 97 + 1) + 500, and dkbalance carries the running total, so row 0 leaves 3,000,000 and row 1
// pays 2,500 and leaves 2,997,500.
void fill(RecordSet &set, int rows)
{
    for (const Column &c : kColumns)
        set.addField(QString::fromLatin1(c.name), c.type);
    // Comes after every addField and before the first append, so each appended row has all twelve
    // fields.
    set.createDataSet();
    const QStringList accounts{QStringLiteral("식대"), QStringLiteral("소모품비"),
                               QStringLiteral("차량유지비"), QStringLiteral("통신비")};
    qint64 balance = 0;
    for (int i = 0; i < rows; ++i) {
        const bool receipt = i % 25 == 0;
        const qint64 in = receipt ? 3000000 : 0;
        const qint64 out = receipt ? 0 : 1000 * (i % 97 + 1) + 500;
        balance += in - out;
        set.append();
        // The date moves one day per 40 rows: rows 0 to 39 fall on 2024-01-01, row 40 on
        // 2024-01-02, matching dkseq running 1 to 40.
        set.fieldByName(QStringLiteral("dkdate")).setAsDate(QDate(2024, 1, 1).addDays(i / 40));
        set.fieldByName(QStringLiteral("dkseq")).setAsInteger(i % 40 + 1);
        set.fieldByName(QStringLiteral("dkiacode"))
            .setAsString(QStringLiteral("%1").arg(100 + i % 9));
        set.fieldByName(QStringLiteral("ianame")).setAsString(accounts.at(i % accounts.size()));
        set.fieldByName(QStringLiteral("dkjukyo"))
            .setAsString(QStringLiteral("현장 경비 지출 %1 (영수증 첨부)").arg(i));
        set.fieldByName(QStringLiteral("dkinput")).setAsDecimal(Decimal(in));
        set.fieldByName(QStringLiteral("dkoutpt")).setAsDecimal(Decimal(out));
        // The card column repeats the payment on rows where i % 6 == 0; row 0 is a receipt, so it
        // gets 0, while row 6 gets 7,500.
        set.fieldByName(QStringLiteral("dkinput2")).setAsDecimal(Decimal(i % 6 == 0 ? out : 0));
        set.fieldByName(QStringLiteral("dkbalance")).setAsDecimal(Decimal(balance));
        set.fieldByName(QStringLiteral("dkuser")).setAsString(QStringLiteral("김하늘"));
        set.fieldByName(QStringLiteral("dksang")).setAsString(QStringLiteral("세종식당"));
        // dkrem is left unset on six rows in seven; the peer writes those cells blank when their
        // display text is empty.
        if (i % 7 == 0)
            set.fieldByName(QStringLiteral("dkrem")).setAsString(QStringLiteral("비고 %1").arg(i));
        set.post();
    }
}

// Builds the export's column list from the same table: numbers are aligned right and text left;
// dkseq, as an Integer, gets no number format.
QList<qx::ExcelColumn> columnsOf()
{
    QList<qx::ExcelColumn> out;
    for (const Column &c : kColumns) {
        qx::ExcelColumn column;
        column.fieldName = QString::fromLatin1(c.name);
        column.title = QString::fromUtf8(c.title);
        const bool number = c.type == FieldType::Numeric || c.type == FieldType::Integer;
        column.alignment = number ? Qt::AlignRight : Qt::AlignLeft;
        column.numberFormat = c.type == FieldType::Numeric ? QStringLiteral("#,##0") : QString();
        out.append(column);
    }
    return out;
}

// The peer's cells: every value prepared before the clock starts.
struct Cells
{
    std::vector<std::vector<std::string>> texts; // per row, "" for a number column
    // Has one entry per column like texts, 0.0 in text columns, so both vectors are indexed by the
    // position in kColumns.
    std::vector<std::vector<double>> numbers;
};

// Reads every record once, turning numbers into doubles and everything else into its display text,
// so that a date reaches the peer as text.
Cells cellsOf(const RecordSet &set)
{
    Cells cells;
    for (int r = 0; r < set.recordCount(); ++r) {
        const auto record = set.record(r);
        std::vector<std::string> texts;
        std::vector<double> numbers;
        for (const Column &c : kColumns) {
            const auto field = record.fieldByName(QString::fromLatin1(c.name));
            const bool number = c.type == FieldType::Numeric || c.type == FieldType::Integer;
            texts.push_back(number ? std::string() : field.displayText().toStdString());
            numbers.push_back(number ? field.asFloat() : 0.0);
        }
        cells.texts.push_back(std::move(texts));
        cells.numbers.push_back(std::move(numbers));
    }
    return cells;
}

// Constant-memory mode flushes each row as the next one starts, so cells must be written row by
// row in ascending order; the header row comes first, then rows 1 onwards.
bool writeRaw(const QString &path, const Cells &cells)
{
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;
    const QByteArray name = QFile::encodeName(path);
    lxw_workbook *book = workbook_new_opt(name.constData(), &options);
    lxw_worksheet *sheet = workbook_add_worksheet(book, nullptr);
    lxw_format *title = workbook_add_format(book);
    format_set_bold(title);
    lxw_format *text = workbook_add_format(book);
    format_set_num_format_index(text, 49);
    lxw_format *number = workbook_add_format(book);
    format_set_num_format(number, "#,##0");
    format_set_align(number, LXW_ALIGN_RIGHT);
    for (size_t c = 0; c < std::size(kColumns); ++c)
        worksheet_write_string(sheet, 0, lxw_col_t(c), kColumns[c].title, title);
    for (size_t r = 0; r < cells.texts.size(); ++r) {
        for (size_t c = 0; c < std::size(kColumns); ++c) {
            const bool isNumber = kColumns[c].type == FieldType::Numeric ||
                                  kColumns[c].type == FieldType::Integer;
            if (isNumber)
                worksheet_write_number(sheet, lxw_row_t(r + 1), lxw_col_t(c),
                                       cells.numbers[r][c], number);
            else if (cells.texts[r][c].empty())
                worksheet_write_blank(sheet, lxw_row_t(r + 1), lxw_col_t(c), text);
            else
                worksheet_write_string(sheet, lxw_row_t(r + 1), lxw_col_t(c),
                                       cells.texts[r][c].c_str(), text);
        }
    }
    // Closing writes the file; it is the only call whose result is checked here.
    return workbook_close(book) == LXW_NO_ERROR;
}

// Returns the figure after the key on the matching line of /proc/self/status (stol skips the
// spaces and stops before " kB"), or -1 when no line starts with the key.
long memoryKiB(const char *key)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(key, 0) == 0)
            return std::stol(line.substr(std::string(key).size()));
    }
    return -1;
}

struct Spread
{
    double min, median, max;
};

// Takes a copy to sort; with an even count the median is the upper middle value, so for 4 values
// it is the third smallest.
Spread spread(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return {v.front(), v[v.size() / 2], v.back()};
}

// Returns the first figure of /proc/loadavg, the one-minute average, or 0 when the file cannot be
// read.
double loadAverage()
{
    std::ifstream in("/proc/loadavg");
    double one = 0;
    in >> one;
    return one;
}

} // namespace

int main(int argc, char **argv)
{
    // Set before QApplication is constructed, so the program runs without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Both arguments are positional; a non-numeric argument makes atoi return 0.
    const int rows = argc > 1 ? std::atoi(argv[1]) : 100000;
    const int repeats = argc > 2 ? std::atoi(argv[2]) : 5;

    RecordSet set;
    fill(set, rows);
    const auto columns = columnsOf();
    // Prepared once before any timing, so the peer's figures exclude reading the record set.
    const Cells cells = cellsOf(set);
    QTemporaryDir dir;
    const QString ours = dir.filePath(QStringLiteral("export.xlsx"));
    const QString raw = dir.filePath(QStringLiteral("raw.xlsx"));
    // A row painter as the windows with grey and total rows have: every tenth row coloured.
    const qx::RecordSetGrid::RowPainter painter = [](const qx::data::Record &record,
                                                     const qx::GridColumn &,
                                                     qx::GridCellStyle &style) {
        // dkseq runs 1 to 40 within each day, so the rows with 10, 20, 30 and 40 are coloured: one
        // row in ten.
        if (record.value(QStringLiteral("dkseq")).toLongLong() % 10 == 0)
            style.background = QColor(0xC0, 0xC0, 0xC0);
    };

    std::vector<double> tOurs, tPainted, tRaw;
    const double loadBefore = loadAverage();
    const long rssBefore = memoryKiB("VmRSS:");
    long rssAfterExport = 0;
    // Runs repeats + 1 passes, each with the three writers in the same order; the first pass is
    // discarded as a warm-up.
    for (int i = 0; i <= repeats; ++i) {
        QElapsedTimer t;
        t.start();
        QString error;
        if (!qx::WriteExcelFile(ours, set, columns, &error)) {
            std::fprintf(stderr, "export failed: %s\n", qPrintable(error));
            return 1;
        }
        const double a = t.nsecsElapsed() / 1e9;
        // Keeps the highest resident size seen after any plain export, warm-up included; it is not
        // sampled after the painted export or the peer.
        rssAfterExport = std::max(rssAfterExport, memoryKiB("VmRSS:"));
        t.restart();
        // Writes over the same file as the plain export; a failure here exits with 1 and prints
        // nothing.
        if (!qx::WriteExcelFile(ours, set, columns, &error, painter))
            return 1;
        const double b = t.nsecsElapsed() / 1e9;
        t.restart();
        if (!writeRaw(raw, cells))
            return 1;
        const double c = t.nsecsElapsed() / 1e9;
        if (i == 0)
            continue; // warm-up
        tOurs.push_back(a);
        tPainted.push_back(b);
        tRaw.push_back(c);
    }
    // Each ratio divides an export median by the peer's median: for example, 1.2 s against 0.8 s
    // prints 1.50x.
    const Spread o = spread(tOurs), p = spread(tPainted), r = spread(tRaw);
    std::printf("%d rows x %zu columns to .xlsx, %d repeats (load average %.2f before, %.2f after)\n",
                rows, std::size(kColumns), repeats, loadBefore, loadAverage());
    std::printf("    export                  min %.3f  median %.3f  max %.3f s   ratio %.2fx\n",
                o.min, o.median, o.max, o.median / r.median);
    std::printf("    export, rows coloured   min %.3f  median %.3f  max %.3f s   ratio %.2fx\n",
                p.min, p.median, p.max, p.median / r.median);
    std::printf("    libxlsxwriter (peer)    min %.3f  median %.3f  max %.3f s\n", r.min,
                r.median, r.max);
    // The /proc figures are in KiB; integer division by 1024 truncates them to whole MiB.
    std::printf("    memory: %ld MiB with the record set, +%ld MiB during the export\n",
                rssBefore / 1024, (rssAfterExport - rssBefore) / 1024);
    return 0;
}
