#include "ExcelExport.h"

#include "DisplayFormat.h"

#include "CommonProcs.h"
#include "DataErrors.h"
#include "LoadMsg.h"
#include "RecordSet.h"
#include "RecordSetModel.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QHeaderView>
#include <QSaveFile>
#include <QStringList>
#include <QTemporaryFile>

#include <xlsxwriter.h>

#include <memory>

namespace qx {

namespace {

const QString kCaption = QStringLiteral("EXCEL 저장");
const QString kNothingToDo = QStringLiteral("작업할 내용이 없습니다.");
const QString kDone = QStringLiteral(" 저장작업이 완료되었습니다. ");
const QString kWriting = QStringLiteral(" EXCEL 저장중 ... ");

// Grids longer than this show the progress window while they are written.
constexpr int kProgressRows = 500;
// The longest text a spreadsheet cell holds.
constexpr int kMaxCellText = 32767;

QString plainCaption()
{
    return QApplication::applicationDisplayName();
}

// ---- display patterns -----------------------------------------------------------------------
// Read by the data layer's own pattern reader, so the sheet shows what the grid shows.

// A literal text of a number format: quoted, or each character escaped when the text holds a
// double quote itself.
QString formatLiteral(const QString &text)
{
    if (text.isEmpty())
        return {};
    if (!text.contains(u'"'))
        return u'"' + text + u'"';
    QString out;
    for (QChar c : text)
        out += u'\\' + QString(c);
    return out;
}

QString excelSection(const data::NumberPatternSection &s)
{
    QString out = formatLiteral(s.prefix);
    if (s.hasDigits) {
        QString integer;
        if (s.grouping) {
            const int digits = std::max(4, s.minIntegerDigits);
            const QString plain =
                QString(digits - s.minIntegerDigits, u'#') + QString(s.minIntegerDigits, u'0');
            for (qsizetype i = 0; i < plain.size(); ++i) {
                if (i > 0 && (plain.size() - i) % 3 == 0)
                    integer += u',';
                integer += plain.at(i);
            }
        } else {
            integer =
                s.minIntegerDigits > 0 ? QString(s.minIntegerDigits, u'0') : QStringLiteral("#");
        }
        out += integer;
        if (s.maxDecimals > 0)
            out +=
                u'.' + QString(s.minDecimals, u'0') + QString(s.maxDecimals - s.minDecimals, u'#');
    }
    return out + formatLiteral(s.suffix);
}

// ---- the workbook ---------------------------------------------------------------------------

struct WorkbookCloser
{
    void operator()(lxw_workbook *workbook) const
    {
        if (workbook)
            workbook_close(workbook);
    }
};

uint8_t horizontalAlign(Qt::Alignment alignment)
{
    if (alignment & Qt::AlignRight)
        return LXW_ALIGN_RIGHT;
    if (alignment & Qt::AlignHCenter)
        return LXW_ALIGN_CENTER;
    return LXW_ALIGN_LEFT;
}

lxw_color_t lxwColor(const QColor &color)
{
    return lxw_color_t(color.rgb() & 0xFFFFFF);
}

// What makes one cell format: the alignment, the number format (by its place in the sheet's
// list) and the colours and weight a row painter gave.
struct CellLook
{
    int alignment = 0;
    int numberFormat = 0;
    QRgb background = 0;
    QRgb text = 0;
    quint8 flags = 0; // 1: background, 2: text colour, 4: bold

    bool operator==(const CellLook &o) const
    {
        return alignment == o.alignment && numberFormat == o.numberFormat &&
               background == o.background && text == o.text && flags == o.flags;
    }
};

size_t qHash(const CellLook &look, size_t seed = 0)
{
    return qHashMulti(seed, look.alignment, look.numberFormat, look.background, look.text,
                      look.flags);
}

// The cell formats of a sheet, one per distinct look. A column resolves its number format once;
// a cell's look is then a few integers, so a long sheet does not build a key text per cell.
class FormatCache
{
public:
    explicit FormatCache(lxw_workbook *workbook) : m_workbook(workbook) {}

    // The place of a number format in the sheet's list ("@" is the text format).
    int numberFormat(const QString &format)
    {
        const int known = m_numberFormats.indexOf(format);
        if (known >= 0)
            return known;
        m_numberFormats.append(format);
        return int(m_numberFormats.size()) - 1;
    }

    lxw_format *cell(Qt::Alignment alignment, int numberFormat, const GridCellStyle &style)
    {
        CellLook look;
        look.alignment = int(alignment & Qt::AlignHorizontal_Mask);
        look.numberFormat = numberFormat;
        if (style.background.isValid()) {
            look.background = style.background.rgb();
            look.flags |= 1;
        }
        if (style.text.isValid()) {
            look.text = style.text.rgb();
            look.flags |= 2;
        }
        if (style.bold)
            look.flags |= 4;
        if (lxw_format *known = m_formats.value(look))
            return known;
        lxw_format *format = workbook_add_format(m_workbook);
        format_set_align(format, horizontalAlign(alignment));
        format_set_align(format, LXW_ALIGN_VERTICAL_CENTER);
        const QString &pattern = m_numberFormats.at(numberFormat);
        if (pattern == QLatin1String("@"))
            format_set_num_format_index(format, 49); // the sheet's own "text" format
        else if (!pattern.isEmpty())
            format_set_num_format(format, pattern.toUtf8().constData());
        if (look.flags & 1)
            format_set_bg_color(format, lxwColor(style.background));
        if (look.flags & 2)
            format_set_font_color(format, lxwColor(style.text));
        if (look.flags & 4)
            format_set_bold(format);
        m_formats.insert(look, format);
        return format;
    }

    lxw_format *title()
    {
        if (!m_title) {
            m_title = workbook_add_format(m_workbook);
            format_set_bold(m_title);
            format_set_align(m_title, LXW_ALIGN_CENTER);
            format_set_align(m_title, LXW_ALIGN_VERTICAL_CENTER);
            format_set_text_wrap(m_title);
            format_set_border(m_title, LXW_BORDER_THIN);
            format_set_bg_color(m_title, 0xF0F0F0);
        }
        return m_title;
    }

private:
    lxw_workbook *m_workbook;
    QStringList m_numberFormats;
    QHash<CellLook, lxw_format *> m_formats;
    lxw_format *m_title = nullptr;
};

QString lxwMessage(lxw_error error)
{
    return QString::fromUtf8(lxw_strerror(error));
}

lxw_error writeText(lxw_worksheet *sheet, lxw_row_t row, lxw_col_t col, const QString &text,
                    lxw_format *format)
{
    if (text.isEmpty())
        return worksheet_write_blank(sheet, row, col, format);
    return worksheet_write_string(sheet, row, col, text.left(kMaxCellText).toUtf8().constData(),
                                  format);
}

bool writeSheet(const QString &fileName, const data::RecordSet &recordSet,
                const QList<ExcelColumn> &columns, const RecordSetGrid::RowPainter &cellColours,
                QString *error)
{
    lxw_workbook_options options{};
    // Rows go out as they are written, so a long ledger does not sit in memory twice.
    options.constant_memory = LXW_TRUE;
    const QByteArray encodedName = QFile::encodeName(fileName);
    std::unique_ptr<lxw_workbook, WorkbookCloser> workbook(
        workbook_new_opt(encodedName.constData(), &options));
    if (!workbook) {
        *error = QStringLiteral("the workbook could not be started");
        return false;
    }
    lxw_worksheet *sheet = workbook_add_worksheet(workbook.get(), nullptr);
    if (!sheet) {
        *error = QStringLiteral("the sheet could not be added");
        return false;
    }
    FormatCache formats(workbook.get());

    // What each column needs for every cell, worked out once: its field, whether its cells
    // are numbers, its formats, and the column as the row painter is asked about it.
    struct SheetColumn
    {
        int field = -1;
        bool number = false;
        int numberFormat = 0;
        GridColumn gridColumn;
        lxw_format *plain = nullptr; // the format of a cell the painter leaves as it is
    };
    const int blankFormat = formats.numberFormat(QString());
    const int textFormat = formats.numberFormat(QStringLiteral("@"));
    std::vector<SheetColumn> sheetColumns;
    for (int c = 0; c < columns.size(); ++c) {
        const ExcelColumn &column = columns.at(c);
        SheetColumn sc;
        sc.field = column.fieldName.isEmpty() ? -1 : recordSet.fieldIndex(column.fieldName);
        sc.number = sc.field >= 0 && data::isNumericType(recordSet.fieldDef(sc.field).type) &&
                    !column.asText;
        sc.numberFormat = sc.field < 0   ? blankFormat
                          : sc.number ? formats.numberFormat(column.numberFormat)
                                      : textFormat;
        sc.gridColumn.fieldName = column.fieldName;
        sc.gridColumn.title = column.title;
        sc.gridColumn.width = column.width;
        sc.gridColumn.alignment = column.alignment;
        sc.plain = formats.cell(column.alignment, sc.numberFormat, GridCellStyle());
        sheetColumns.push_back(std::move(sc));
        worksheet_set_column_pixels(sheet, lxw_col_t(c), lxw_col_t(c), std::max(column.width, 0),
                                    nullptr);
    }

    lxw_error status = LXW_NO_ERROR;
    for (int c = 0; c < columns.size() && status == LXW_NO_ERROR; ++c)
        status = writeText(sheet, 0, lxw_col_t(c), columns.at(c).title, formats.title());
    worksheet_freeze_panes(sheet, 1, 0);

    const int rows = recordSet.recordCount();
    for (int r = 0; r < rows && status == LXW_NO_ERROR; ++r) {
        const data::Record record = recordSet.record(r);
        const lxw_row_t sheetRow = lxw_row_t(r + 1);
        for (int c = 0; c < columns.size() && status == LXW_NO_ERROR; ++c) {
            const SheetColumn &column = sheetColumns[size_t(c)];
            lxw_format *format = column.plain;
            bool styled = false;
            if (cellColours) {
                GridCellStyle style;
                cellColours(record, column.gridColumn, style);
                styled = style.background.isValid();
                if (styled || style.text.isValid() || style.bold)
                    format = formats.cell(column.gridColumn.alignment, column.numberFormat, style);
            }
            if (column.field < 0) {
                if (styled)
                    status = worksheet_write_blank(sheet, sheetRow, lxw_col_t(c), format);
                continue;
            }
            const data::Field value = record.field(column.field);
            if (column.number) {
                status = value.isNull()
                             ? worksheet_write_blank(sheet, sheetRow, lxw_col_t(c), format)
                             : worksheet_write_number(sheet, sheetRow, lxw_col_t(c),
                                                      value.asFloat(), format);
            } else {
                // "@": the cell stays a text when the user edits it, so codes keep their
                // leading zeros.
                status = writeText(sheet, sheetRow, lxw_col_t(c), value.displayText(), format);
            }
        }
    }
    if (status != LXW_NO_ERROR) {
        *error = lxwMessage(status);
        return false;
    }
    const lxw_error closed = workbook_close(workbook.release());
    if (closed != LXW_NO_ERROR) {
        *error = lxwMessage(closed);
        return false;
    }
    return true;
}

// A base name as a file name: the characters no file system takes become "_", so a site
// named "A/B동" still gets its file.
QString fileNameOf(const QString &baseName)
{
    QString out;
    for (QChar c : baseName) {
        const bool bad = c.unicode() < 0x20 || QStringView(u"\\/:*?\"<>|").contains(c);
        out += bad ? QChar(u'_') : c;
    }
    return out;
}

} // namespace

QString ReportFolderPath()
{
    return WorkRootPath() + QStringLiteral("/REPORT");
}

QString ExcelNumberFormat(const QString &displayPattern)
{
    if (displayPattern.isEmpty())
        return {};
    const QStringList sections = data::splitNumberPattern(displayPattern);
    const data::NumberPatternSection positive = data::parseNumberPatternSection(sections.at(0));
    const QString body = excelSection(positive);

    QString negative = QStringLiteral("-") + body;
    if (sections.size() >= 2 && !sections.at(1).isEmpty())
        negative = excelSection(data::parseNumberPatternSection(sections.at(1)));

    // Without a "0" to show, zero is the empty number between the literal texts.
    const bool zeroIsEmpty =
        positive.hasDigits && positive.minIntegerDigits == 0 && positive.minDecimals == 0;
    QString zero =
        zeroIsEmpty ? formatLiteral(positive.prefix) + formatLiteral(positive.suffix) : body;
    if (sections.size() >= 3 && !sections.at(2).isEmpty())
        zero = excelSection(data::parseNumberPatternSection(sections.at(2)));

    // A section the sheet would take anyway is left out.
    if (zero == body)
        return negative == QStringLiteral("-") + body ? body : body + u';' + negative;
    return body + u';' + negative + u';' + zero;
}

QList<ExcelColumn> ExcelColumnsOf(const RecordSetGrid &grid)
{
    QList<ExcelColumn> out;
    const data::RecordSetModel *model = grid.recordSetModel();
    const data::RecordSet *recordSet = grid.recordSet();
    if (!model || !recordSet)
        return out;
    for (int logical : grid.visibleColumnsInScreenOrder()) {
        ExcelColumn column;
        const int field = model->fieldIndexOfColumn(logical);
        if (field < 0)
            continue;
        const data::FieldDef &def = recordSet->fieldDef(field);
        column.fieldName = def.name;
        column.title = model->headerData(logical, Qt::Horizontal, Qt::DisplayRole).toString();
        column.width = grid.columnWidth(logical);
        column.alignment = grid.cellAlignment(logical);
        if (data::isNumericType(def.type))
            column.numberFormat = ExcelNumberFormat(def.displayFormat);
        out.append(column);
    }
    return out;
}

bool WriteExcelFile(const QString &fileName, const data::RecordSet &recordSet,
                    const QList<ExcelColumn> &columns, QString *error,
                    const RecordSetGrid::RowPainter &cellColours)
{
    QString reason;
    const QFileInfo target(fileName);
    // The sheet is written next to its file under a name of its own (the writer wants a file
    // name), then handed to the file in one step: QSaveFile puts the whole new file in the old
    // one's place at once, so there is never a moment without a file, and a failure anywhere
    // leaves the old one as it was.
    QTemporaryFile temporary(target.absolutePath() + QStringLiteral("/.qorvanex-XXXXXX.xlsx"));
    bool ok = temporary.open();
    if (!ok)
        reason = temporary.errorString();
    const QString temporaryName = temporary.fileName();
    temporary.close();
    try {
        ok = ok && writeSheet(temporaryName, recordSet, columns, cellColours, &reason);
    } catch (const data::DataError &e) {
        ok = false;
        reason = e.message();
    }
    if (ok) {
        ok = temporary.open();
        const QByteArray workbook = ok ? temporary.readAll() : QByteArray();
        temporary.close();
        QSaveFile file(fileName);
        ok = ok && file.open(QIODevice::WriteOnly) && file.write(workbook) == workbook.size() &&
             file.commit();
        if (!ok)
            reason = file.errorString().isEmpty() ? QStringLiteral("the file cannot be written")
                                                  : file.errorString();
    }
    if (!ok && error)
        *error = reason;
    return ok;
}

bool SaveGridToExcel(RecordSetGrid *grid, const QString &baseName, const SaveGridOptions &options)
{
    if (!grid)
        return false;
    auto nothingToWrite = [grid] {
        const data::RecordSet *rs = grid->recordSet();
        return !rs || !rs->isActive() || rs->isEmpty();
    };
    if (nothingToWrite()) {
        MsgBox(kNothingToDo, plainCaption());
        return false;
    }
    if (options.filterChanged && options.filterChanged()) {
        MsgBox(options.searchAgainMessage, plainCaption());
        if (options.search)
            options.search();
        // The search may well find nothing for the filter now on screen.
        if (nothingToWrite()) {
            MsgBox(kNothingToDo, plainCaption());
            return false;
        }
    }

    const QString folder = ReportFolderPath();
    const QString fileName = folder + u'/' + fileNameOf(baseName) + QStringLiteral(".xlsx");
    const QString question = baseName + QStringLiteral("를 EXCEL 로 저장하시겠습니까?") +
                             QStringLiteral("\r\r") + QDir::toNativeSeparators(fileName) +
                             QStringLiteral(" 로 저장됩니다.");
    if (MsgBox(question, kCaption, mbYesNo | mbIconQuestion) != idYes)
        return false;

    if (!QDir().mkpath(folder)) {
        MsgBox(QStringLiteral("Cannot create ") + QDir::toNativeSeparators(folder), kCaption,
               mbOk | mbIconError);
        return false;
    }

    QList<ExcelColumn> columns = ExcelColumnsOf(*grid);
    if (options.formatColumns)
        options.formatColumns(columns);

    QString error;
    bool written;
    {
        std::unique_ptr<LoadMsgScope> progress;
        if (grid->recordSet()->recordCount() > kProgressRows)
            progress = std::make_unique<LoadMsgScope>(kWriting);
        written =
            WriteExcelFile(fileName, *grid->recordSet(), columns, &error,
                           options.cellColours ? grid->rowPainter() : RecordSetGrid::RowPainter());
    }
    if (!written) {
        MsgBox(
            QDir::toNativeSeparators(fileName) +
                QStringLiteral(" 파일을 저장할 수 없습니다.\r\r"
                               "파일이 다른 프로그램에서 열려 있거나 폴더에 쓸 수 없습니다.\r(") +
                error + u')',
            kCaption, mbOk | mbIconError);
        return false;
    }
    MsgBox(kDone, plainCaption());
    return true;
}

} // namespace qx
