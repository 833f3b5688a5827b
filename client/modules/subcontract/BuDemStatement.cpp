/*
 * Builds the statement as an .xlsx workbook with libxlsxwriter. rows() works out where each
 * section starts from the numbers of billing and execution lines, and write() fills the three
 * sections row by row through the local Sheet helper. Sheet caches one format per look and
 * remembers the first write error. The workbook is written to a temporary file beside the target,
 * then read back and committed through QSaveFile, so the target changes only after the workbook
 * closed without error.
 */
#include "BuDemStatement.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryFile>

#include <xlsxwriter.h>

#include <memory>

namespace qx::modules {

namespace {

// kWidths is indexed by column, so it must keep exactly kColumns entries; the column setup in
// write() and band() both loop over kColumns.
constexpr int kColumns = 16; // A to P
const double kWidths[kColumns] = {14, 10, 4, 5, 7, 8, 5, 7, 4, 5, 7, 4, 5, 7, 4, 6};
// Colour index 4 of the spreadsheet's standard palette.
constexpr lxw_color_t kBandColour = 0x00FF00;
const char *const kAmount = "#,##0";
const char *const kQuantity = "#,##0.##";

// Deleter for the workbook's unique_ptr: it closes, and so frees, a workbook still owned when
// write() leaves early. write() releases the pointer before its own close, so the workbook is
// never closed twice.
struct Closer
{
    void operator()(lxw_workbook *w) const
    {
        if (w)
            workbook_close(w);
    }
};

// Thin writer over one worksheet: every write goes through format() for its look and through
// check(), so a caller can write a whole sheet and test error once at the end.
class Sheet
{
public:
    Sheet(lxw_workbook *book, lxw_worksheet *sheet) : m_book(book), m_sheet(sheet) {}

    // RightText is the last value and sizes m_formats, so a new look must go before it.
    enum Look
    {
        Plain,
        Centre,
        Right,
        Left,
        Band,
        AmountRight,
        Amount,
        Quantity,
        RightText
    };

    // Creates the format of a look on first use and caches it, so each look adds one format to the
    // workbook however many cells use it; every format is 8 pt. Right and RightText align alike
    // but are cached as two formats.
    lxw_format *format(Look look)
    {
        if (m_formats[look])
            return m_formats[look];
        lxw_format *f = workbook_add_format(m_book);
        format_set_font_size(f, 8);
        switch (look) {
        case Plain:
            break;
        case Centre:
            format_set_align(f, LXW_ALIGN_CENTER);
            format_set_align(f, LXW_ALIGN_VERTICAL_CENTER);
            break;
        case Right:
        case RightText:
            format_set_align(f, LXW_ALIGN_RIGHT);
            break;
        case Left:
            format_set_align(f, LXW_ALIGN_LEFT);
            break;
        case Band:
            format_set_align(f, LXW_ALIGN_CENTER);
            format_set_align(f, LXW_ALIGN_VERTICAL_CENTER);
            format_set_pattern(f, LXW_PATTERN_SOLID);
            format_set_bg_color(f, kBandColour);
            format_set_border(f, LXW_BORDER_THIN);
            break;
        case AmountRight:
            format_set_align(f, LXW_ALIGN_RIGHT);
            format_set_num_format(f, kAmount);
            break;
        case Amount:
            format_set_num_format(f, kAmount);
            break;
        case Quantity:
            format_set_num_format(f, kQuantity);
            break;
        }
        m_formats[look] = f;
        return f;
    }

    void text(int row, int col, const QString &value, Look look = Plain)
    {
        check(worksheet_write_string(m_sheet, lxw_row_t(row), lxw_col_t(col),
                                     value.toUtf8().constData(), format(look)));
    }
    // Decimals are written as doubles, so very long values can lose digits in the sheet.
    void number(int row, int col, const Decimal &value, Look look)
    {
        check(worksheet_write_number(m_sheet, lxw_row_t(row), lxw_col_t(col), value.toDouble(),
                                     format(look)));
    }
    // A merged range with its text in the first cell.
    void mergedText(int row, int col, int lastRow, int lastCol, const QString &value, Look look)
    {
        check(worksheet_merge_range(m_sheet, lxw_row_t(row), lxw_col_t(col), lxw_row_t(lastRow),
                                    lxw_col_t(lastCol), value.toUtf8().constData(),
                                    format(look)));
    }
    // A merged range holding a number (written as a number into its first cell).
    void mergedNumber(int row, int col, int lastCol, const Decimal &value, Look look)
    {
        // The merge is written with an empty string, then number() overwrites its first cell, so
        // the cell holds a numeric value rather than text.
        check(worksheet_merge_range(m_sheet, lxw_row_t(row), lxw_col_t(col), lxw_row_t(row),
                                    lxw_col_t(lastCol), "", format(look)));
        number(row, col, value, look);
    }
    // A header band: every cell of the range bordered and filled, even those no title covers.
    void band(int row, int lastRow)
    {
        // Writes banded blanks across all 16 columns; write() calls it before the titles, which
        // then overwrite the cells they cover.
        for (int r = row; r <= lastRow; ++r)
            for (int c = 0; c < kColumns; ++c)
                check(worksheet_write_blank(m_sheet, lxw_row_t(r), lxw_col_t(c), format(Band)));
    }

    lxw_error error = LXW_NO_ERROR;

private:
    void check(lxw_error e)
    {
        // Only the first failure is kept, so later errors do not hide its cause.
        if (e != LXW_NO_ERROR && error == LXW_NO_ERROR)
            error = e;
    }

    lxw_workbook *m_book;
    lxw_worksheet *m_sheet;
    lxw_format *m_formats[RightText + 1] = {};
};

} // namespace

// Rows chain from the head: row 5 follows the three head rows and a blank row. With 3 billing and
// 2 execution lines this gives section2 5, billingFirst 8, billingTotal 11, section3 13,
// executionFirst 15, executionTotal 17 and memo 18.
BuDemStatement::Rows BuDemStatement::rows() const
{
    Rows r;
    r.section2 = 5;
    r.billingFirst = r.section2 + 3;
    r.billingTotal = r.billingFirst + int(billing.size());
    r.section3 = r.billingTotal + 2;
    r.executionFirst = r.section3 + 2;
    r.executionTotal = r.executionFirst + int(execution.size());
    r.memo = r.executionTotal + 1;
    return r;
}

bool BuDemStatement::write(const QString &fileName, QString *error,
                           const std::function<void()> &step) const
{
    QString reason;
    const QFileInfo target(fileName);
    // Only the name of this file is used here; QTemporaryFile removes it when temporary goes out
    // of scope.
    QTemporaryFile temporary(target.absolutePath() + QStringLiteral("/.qorvanex-XXXXXX.xlsx"));
    bool ok = temporary.open();
    if (!ok)
        reason = temporary.errorString();
    const QString temporaryName = temporary.fileName();
    // Closed so libxlsxwriter can create the file under the same name; the object keeps that name
    // for the read-back below.
    temporary.close();

    if (ok) {
        const QByteArray encoded = QFile::encodeName(temporaryName);
        // A null result from workbook_new is treated like a missing worksheet.
        std::unique_ptr<lxw_workbook, Closer> book(workbook_new(encoded.constData()));
        lxw_worksheet *ws = book ? workbook_add_worksheet(book.get(), nullptr) : nullptr;
        if (!ws) {
            ok = false;
            reason = QStringLiteral("the workbook could not be started");
        } else {
            Sheet s(book.get(), ws);
            for (int c = 0; c < kColumns; ++c)
                worksheet_set_column(ws, lxw_col_t(c), lxw_col_t(c), kWidths[c], s.format(Sheet::Plain));
            // Every section position comes from rows(), so this layout and rows() agree; each
            // 1-based value minus 1 is the 0-based row.
            const Rows at = rows();
            // 0-based rows from here on.
            s.text(0, 0, QStringLiteral("1. 부분책임현황 "));
            s.band(1, 1);
            s.text(1, 0, QStringLiteral("현장명"), Sheet::Band);
            s.mergedText(1, 1, 1, 2, QStringLiteral("책임자명"), Sheet::Band);
            s.mergedText(1, 3, 1, 4, QStringLiteral("공종명"), Sheet::Band);
            s.mergedText(1, 5, 1, 6, QStringLiteral("부분책임총금액"), Sheet::Band);
            s.mergedText(1, 7, 1, 8, QStringLiteral("전회기성금액"), Sheet::Band);
            s.mergedText(1, 9, 1, 11, QStringLiteral("금회기성금액"), Sheet::Band);
            s.mergedText(1, 12, 1, 13, QStringLiteral("누계기성금액"), Sheet::Band);
            s.mergedText(1, 14, 1, 15, QStringLiteral("실공사대비실지급차액"), Sheet::Band);
            s.text(2, 0, siteName);
            s.mergedText(2, 1, 2, 2, master, Sheet::Centre);
            s.mergedText(2, 3, 2, 4, teamName, Sheet::Centre);
            s.mergedNumber(2, 5, 6, aggconsum, Sheet::AmountRight);
            s.mergedNumber(2, 7, 8, aggprekumk, Sheet::AmountRight);
            s.mergedNumber(2, 9, 11, aggkumk, Sheet::AmountRight);
            s.mergedNumber(2, 12, 13, calcaggsumupr, Sheet::AmountRight);
            s.mergedNumber(2, 14, 15, calcminus, Sheet::AmountRight);

            // Section-2 title on 0-based row 4, then the two-row band h..h+1 whose single titles
            // span both rows.
            int r = at.section2 - 1;
            s.text(r, 0, QStringLiteral("2. 공정현황 "));
            const int h = r + 1;
            s.band(h, h + 1);
            s.mergedText(h, 0, h + 1, 0, QStringLiteral("공종"), Sheet::Band);
            s.mergedText(h, 1, h + 1, 1, QStringLiteral("세부공정"), Sheet::Band);
            s.mergedText(h, 2, h + 1, 2, QStringLiteral("단위"), Sheet::Band);
            s.mergedText(h, 3, h, 5, QStringLiteral("계약금액"), Sheet::Band);
            s.mergedText(h, 6, h, 8, QStringLiteral("전회기성"), Sheet::Band);
            s.mergedText(h, 9, h, 11, QStringLiteral("금회기성"), Sheet::Band);
            s.mergedText(h, 12, h, 14, QStringLiteral("누계기성금액"), Sheet::Band);
            s.mergedText(h, 15, h + 1, 15, QStringLiteral("비고"), Sheet::Band);
            const QStringList sub = {QStringLiteral("수량"), QStringLiteral("단가"),
                                     QStringLiteral("금액"), QStringLiteral("수량"),
                                     QStringLiteral("금액"), QStringLiteral("%"),
                                     QStringLiteral("수량"), QStringLiteral("금액"),
                                     QStringLiteral("%"),    QStringLiteral("수량"),
                                     QStringLiteral("금액"), QStringLiteral("%")};
            for (int i = 0; i < sub.size(); ++i)
                s.text(h + 1, 3 + i, sub.at(i), Sheet::Band);
            // Lines start at 0-based row billingFirst - 1; the four amount columns are summed
            // while writing, for the total row.
            r = at.billingFirst - 1;
            Decimal conSum, preSum, nowSum, cumSum;
            for (const Billing &b : billing) {
                s.text(r, 0, b.suname2);
                s.text(r, 1, b.suname3);
                s.text(r, 2, b.gsunit);
                s.number(r, 3, b.bcqty, Sheet::Quantity);
                s.number(r, 4, b.bcupr, Sheet::Amount);
                s.number(r, 5, b.bckumk, Sheet::Amount);
                s.number(r, 6, b.preqty, Sheet::Quantity);
                s.number(r, 7, b.prekumk, Sheet::Amount);
                s.text(r, 8, b.preper, Sheet::RightText);
                s.number(r, 9, b.bdqty, Sheet::Quantity);
                s.number(r, 10, b.bdkumk, Sheet::Amount);
                s.text(r, 11, b.per, Sheet::RightText);
                s.number(r, 12, b.sumqty, Sheet::Quantity);
                s.number(r, 13, b.sumkumk, Sheet::Amount);
                s.text(r, 14, b.sumper, Sheet::RightText);
                s.text(r, 15, b.bigo);
                conSum += b.bckumk;
                preSum += b.prekumk;
                nowSum += b.bdkumk;
                cumSum += b.sumkumk;
                ++r;
                if (step)
                    step();
            }
            // After the loop r is billingTotal - 1, the 0-based total row; its percentage is
            // calcaggtperdp as given, not computed here.
            s.text(r, 0, QStringLiteral("합  계"), Sheet::Centre);
            s.number(r, 5, conSum, Sheet::Amount);
            s.number(r, 7, preSum, Sheet::Amount);
            s.number(r, 10, nowSum, Sheet::Amount);
            s.number(r, 13, cumSum, Sheet::Amount);
            s.text(r, 14, calcaggtperdp, Sheet::RightText);

            // One blank row after the billing total, then the section-3 title and its one-row
            // band.
            r = at.section3 - 1;
            s.text(r, 0, QStringLiteral("3. 기성집행현황 "));
            ++r;
            s.band(r, r);
            s.text(r, 0, QStringLiteral("구분"), Sheet::Band);
            s.mergedText(r, 1, r, 2, QStringLiteral("전회집행금액"), Sheet::Band);
            s.mergedText(r, 3, r, 4, QStringLiteral("금회집행금액"), Sheet::Band);
            s.mergedText(r, 5, r, 6, QStringLiteral("누계집행금액"), Sheet::Band);
            s.mergedText(r, 7, r, 11, QStringLiteral("내용"), Sheet::Band);
            s.mergedText(r, 12, r, 15, QStringLiteral("비고"), Sheet::Band);
            ++r;
            Decimal prePaid, nowPaid, cumPaid;
            for (const Execution &e : execution) {
                s.text(r, 0, e.ibubname);
                s.mergedNumber(r, 1, 2, e.preupr, Sheet::AmountRight);
                s.mergedNumber(r, 3, 4, e.beupr, Sheet::AmountRight);
                s.mergedNumber(r, 5, 6, e.sumupr, Sheet::AmountRight);
                s.mergedText(r, 7, r, 11, e.bebigo, Sheet::Left);
                s.mergedText(r, 12, r, 15, e.bebigo1, Sheet::Left);
                prePaid += e.preupr;
                nowPaid += e.beupr;
                cumPaid += e.sumupr;
                ++r;
                if (step)
                    step();
            }
            s.text(r, 0, QStringLiteral("합  계"), Sheet::Centre);
            s.mergedNumber(r, 1, 2, prePaid, Sheet::AmountRight);
            s.mergedNumber(r, 3, 4, nowPaid, Sheet::AmountRight);
            s.mergedNumber(r, 5, 6, cumPaid, Sheet::AmountRight);
            s.mergedText(r, 7, r, 11, QString(), Sheet::Left);
            s.mergedText(r, 12, r, 15, QString(), Sheet::Left);
            ++r;
            s.mergedText(r, 0, r, 15, memo, Sheet::Centre);
            // A write error wins over a later close error, and the workbook is still closed.
            if (s.error != LXW_NO_ERROR) {
                ok = false;
                reason = QString::fromUtf8(lxw_strerror(s.error));
            }
            // release() hands the workbook to workbook_close, so its result can be checked and
            // Closer does not close it again.
            const lxw_error closed = workbook_close(book.release());
            if (ok && closed != LXW_NO_ERROR) {
                ok = false;
                reason = QString::fromUtf8(lxw_strerror(closed));
            }
        }
    }
    if (ok) {
        // The finished bytes are read back and written through QSaveFile, which replaces fileName
        // only on commit; a short write or failed commit leaves the old file.
        ok = temporary.open();
        const QByteArray bytes = ok ? temporary.readAll() : QByteArray();
        temporary.close();
        QSaveFile file(fileName);
        ok = ok && file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() &&
             file.commit();
        if (!ok)
            reason = file.errorString();
    }
    if (!ok && error)
        *error = reason;
    return ok;
}

} // namespace qx::modules
