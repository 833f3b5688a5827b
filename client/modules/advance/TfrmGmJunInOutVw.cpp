/*
 * Builds the read-only window of a site's advance-fund lines for one month, with a subtotal per
 * classification, a total per kind and a grand total. The constructor sets up the grid's columns,
 * formats and row colours, the totals panel under the grid and the print and spreadsheet hooks,
 * and it calls start() last. The list's command is listCommand(), which binds kStatement to the
 * selected site and month. The showTotals() override sums the line rows by kind into nine boxes.
 * The grid painter and showTotals() tell the summary rows apart only by the iacode markers ZZ, YY
 * and TT that the statement writes.
 */
#include "TfrmGmJunInOutVw.h"

#include "CommonProcs.h"
#include "GridKeys.h"
#include "PeriodSelector.h"
#include "RecordSet.h"
#include "RecordSetGrid.h"
#include "ReportRows.h"
#include "SiteSelector.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace qx::modules {

using data::RecordSet;
using data::Sql;

namespace {

// Mask for the grid's per-row amounts: twelve integer digits with thousands separators, the last
// digit forced.
const QString kAmount = QStringLiteral("###,###,###,##0");
// Mask for the boxes under the grid: fifteen integer digits, three more than the row mask, since
// these hold the month's sums.
const QString kTotalFormat = QStringLiteral("###,###,###,###,##0");

// The month's lines of the site (every sub-site), each with its account and classification; a
// line whose account has no classification belongs to 본사. A line's receipt counts a payment by
// the corporate card once more, as the cash book does.
//
// Four parts: the lines, a "소계" per classification (iacode "ZZ"), a "합계" per kind (ipcode
// "ZZ", iacode "YY") and the "총계" (ipccode and ipcode "ZZ", iacode "TT"). The outer grouping
// merges identical lines of a day into one row. dkinput and dkoutpt are the amounts of the
// lines and of the kind and grand totals, 0 on a "소계"; dkinputT and dkoutptT are every row's
// own amounts.
const char *const kStatement = R"(
with l as (
  select s.scode, s.sname,
         case when p.ipccode = '0' then '실행' else '본사' end::varchar(10) as ippname,
         p.ipccode, p.ipcode, coalesce(p.ipname, '')::varchar(60) as ipname,
         substr(d.dkiacode, 1, 2)::varchar(3) as iacode,
         substr(d.dkdate, 5, 2)::varchar(2) as dkmon, substr(d.dkdate, 7, 2)::varchar(2) as dkday,
         coalesce(a.ianame, '')::varchar(60) as ianame,
         coalesce(d.dkjukyo, '')::varchar(100) as dkjukyo,
         coalesce(d.dkuser, '')::varchar(20) as dkuser,
         coalesce(d.dkinput, 0) +
           case when d.dkgubun = '2' then coalesce(d.dkoutpt, 0) else 0 end as rin,
         coalesce(d.dkoutpt, 0) as rout
    from gmdkumk d
    join site s on s.member_mid = d.dkmid and s.scode = d.dkscode
    left outer join gmitema a on a.iamid = d.dkmid and a.iacode = d.dkiacode
    left outer join gmitemp p on p.ipmid = a.iamid and p.ipcode = a.iapcode
   where d.dkmid = :mid and d.dkscode = :site and substr(d.dkdate, 1, 6) = :yyyymm)
select scode, sname, ippname, ipccode, ipcode, ipname, iacode, dkmon, dkday, ianame, dkjukyo,
       dkuser,
       sum(case when iacode <> 'ZZ' then rin else 0 end)::numeric(17, 0) as dkinput,
       sum(case when iacode <> 'ZZ' then rout else 0 end)::numeric(17, 0) as dkoutpt,
       sum(rin)::numeric(17, 0) as dkinputt, sum(rout)::numeric(17, 0) as dkoutptt
  from (select scode, sname, ippname, ipccode, ipcode, ipname, iacode, dkmon, dkday, ianame,
               dkjukyo, dkuser, rin, rout
          from l
        union all
        select scode, sname, ippname, ipccode, ipcode, '', 'ZZ', '', '', '', '소계', '',
               rin, rout
          from l
        union all
        select scode, sname, ippname, ipccode, 'ZZ', '합계', 'YY', '', '', '', '', '', rin, rout
          from l
        union all
        select scode, sname, '총계', 'ZZ', 'ZZ', '', 'TT', '', '', '', '', '', rin, rout
          from l) a
 group by scode, sname, ippname, ipccode, ipcode, ipname, iacode, dkmon, dkday, ianame, dkjukyo,
          dkuser
-- A line without classification comes after the grand total, its subtotal and total after it.
 order by ipccode, ipcode nulls first, iacode, dkmon, dkday, ianame, dkjukyo, dkuser)";

// Every grid column goes through LedgerColumn with the same final flag. The field name is
// converted from Latin-1, which holds for the plain ASCII field names used here.
GridColumn column(const char *field, const QString &title, int width)
{
    return LedgerColumn(QString::fromLatin1(field), title, width, true);
}

// A prefix test rather than equality: a row whose iacode begins with the marker counts as that
// kind of summary row.
bool startsWith(const data::Record &row, const char *field, const char *prefix)
{
    return row.value(QString::fromLatin1(field)).toString().startsWith(QLatin1String(prefix));
}

} // namespace

// Order matters: setList creates dgrdList and the list before the painter is attached and before
// list is copied into cdstGmJunInOutVw, and start() runs only once every widget and hook exists.
TfrmGmJunInOutVw::TfrmGmJunInOutVw(WorkContext &context, QWidget *parent)
    : LedgerWindow(context, QStringLiteral("TfrmGmJunInOutVw"), Scope::SiteMonth, parent)
{
    setWindowTitle(kCaption);
    site->setLookup(SiteSelector::advanceLookup());
    btnExe = setSearchButton(QStringLiteral("btnExe"), QStringLiteral("조회"));

    LedgerList rows;
    rows.recordSet = QStringLiteral("cdstGmJunInOutVw");
    rows.provider = QStringLiteral("dstpGmJunInOutVw");
    rows.grid = QStringLiteral("dgrdList");
    // The amount columns show dkinputt and dkoutptt, every row's own sums, so a 소계 row shows its
    // classification's amounts. dkinput and dkoutpt are zero on a 소계 row and are read only by
    // showTotals.
    rows.columns = {column("ippname", QStringLiteral("구분"), 50),
                    column("ipname", QStringLiteral("항목"), 110),
                    column("dkmon", QStringLiteral("월"), 30),
                    column("dkday", QStringLiteral("일"), 30),
                    column("ianame", QStringLiteral("항목"), 110),
                    column("dkjukyo", QStringLiteral("내용"), 220),
                    column("dkinputt", QStringLiteral("       입금     (선금및법인카드)"), 110),
                    column("dkoutptt", QStringLiteral("출금"), 100),
                    column("dkuser", QStringLiteral("비고"), 90)};
    rows.titleHeight = 34;
    rows.formats = {{QStringLiteral("dkinputt"), kAmount}, {QStringLiteral("dkoutptt"), kAmount}};
    // The command is a lambda, so the statement is bound again each time it is asked for, with the
    // site and month selected at that moment.
    rows.command = [this] { return listCommand(); };
    dgrdList = setList(rows);
    // cdstGmJunInOutVw is only another name for the list that setList fills, and both point to the
    // same record set.
    cdstGmJunInOutVw = list;
    setRowsMadeByWindow();
    dgrdList->setReadOnly(true);

    // "소계" on the button face; a kind's "합계" and the "총계" on the two caption colours.
    dgrdList->setRowPainter([](const data::Record &row, const GridColumn &, GridCellStyle &style) {
        // Line rows keep the default style. Only the three iacode markers recolour a row, with ZZ
        // checked first, then YY, then TT.
        if (startsWith(row, "iacode", "ZZ"))
            style.background = QColor(0xF0, 0xF0, 0xF0);
        else if (startsWith(row, "iacode", "YY"))
            style.background = QColor(0xB9, 0xD1, 0xEA);
        else if (startsWith(row, "iacode", "TT"))
            style.background = QColor(0x99, 0xB4, 0xD1);
    });

    // The three total rows, each receipts, payments and difference.
    auto *totals = new QWidget(this);
    totals->setObjectName(QStringLiteral("pnlTotals"));
    auto *g = new QGridLayout(totals);
    g->setContentsMargins(0, 0, 0, 0);
    auto box = [totals, g](const char *name, int row, int col) {
        auto *e = new QLineEdit(totals);
        e->setObjectName(QString::fromLatin1(name));
        e->setReadOnly(true);
        e->setAlignment(Qt::AlignRight);
        // The width fits a negative fifteen-digit amount with separators, the widest kTotalFormat
        // can produce, plus 16 pixels of margin.
        e->setMinimumWidth(
            e->fontMetrics().horizontalAdvance(QStringLiteral("-999,999,999,999,999")) + 16);
        g->addWidget(e, row, col);
        return e;
    };
    const QStringList captions{QStringLiteral("실행합계"), QStringLiteral("본사합계"),
                               QStringLiteral("합계")};
    // The captions go in column 1, and column 0 takes all the stretch, so the labels and boxes sit
    // at the right edge.
    for (int r = 0; r < 3; ++r)
        g->addWidget(new QLabel(captions[r], totals), r, 1);
    g->setColumnStretch(0, 1);
    // Row 0 is 실행 (ipccode 0), row 1 is 본사 (ipccode 1) and row 2 is the whole month. In each row,
    // columns 2, 3 and 4 hold receipts, payments and difference, the order showTotals fills them.
    kumkh11 = box("kumkh11", 0, 2);
    kumkh12 = box("kumkh12", 0, 3);
    kumkh13 = box("kumkh13", 0, 4);
    kumkb21 = box("kumkb21", 1, 2);
    kumkb22 = box("kumkb22", 1, 3);
    kumkb23 = box("kumkb23", 1, 4);
    dkinputT = box("dkinputT", 2, 2);
    dkOutputT = box("dkOutputT", 2, 3);
    dkInOutT = box("dkInOutT", 2, 4);
    addBelowGrid(totals);

    // The title and the report arguments are lambdas, so printing takes the site, period and rows
    // current at print time, not at construction.
    setPrint(
        QStringLiteral("31020"), QStringLiteral("전도금출금내역서"), reports::TfrmGMQ31020::code,
        [this] { return reportTitle(); }, [this] { return reportContext().arguments(); });
    setExcel([this] { return excelBaseName(); });
    btnExcel =
        addButton(QStringLiteral("btnExcel"), QStringLiteral("엑셀저장"), [this] { excelList(); });
    btnPrint =
        addButton(QStringLiteral("btnPrint"), QStringLiteral("출력"), [this] { printList(); });
    start();
}

Sql TfrmGmJunInOutVw::listCommand() const
{
    // The statement uses :mid, :site and :yyyymm, and bound() is relied on to supply all three
    // from the window's context.
    return bound(Sql(QString::fromUtf8(kStatement)));
}

void TfrmGmJunInOutVw::showTotals()
{
    // Over the lines themselves: a line without classification counts in the month's total
    // only, not in either kind.
    Decimal in0, out0, in1, out1, in, out;
    // With no open list the sums keep their default values and the boxes are still rewritten
    // below, so figures from an earlier search do not stay on screen.
    if (list && list->isActive()) {
        for (int i = 0; i < list->recordCount(); ++i) {
            const data::Record row = list->record(i);
            const QString account = row.value(QStringLiteral("iacode")).toString();
            // Skips the 소계, kind and grand-total rows so each line is counted once. Without the
            // skip, a kind's 합계 row, which carries that kind's ipccode, would double the kind's
            // sums.
            if (account == u"ZZ" || account == u"YY" || account == u"TT")
                continue;
            // On a line row dkinput equals the row's whole receipt, because the statement zeroes
            // dkinput only on ZZ rows.
            const Decimal rin = row.fieldByName(QStringLiteral("dkinput")).asDecimal();
            const Decimal rout = row.fieldByName(QStringLiteral("dkoutpt")).asDecimal();
            const QString kind = row.value(QStringLiteral("ipccode")).toString();
            if (kind == u"0") {
                in0 += rin;
                out0 += rout;
            } else if (kind == u"1") {
                in1 += rin;
                out1 += rout;
            }
            in += rin;
            out += rout;
        }
    }
    // Every box uses kTotalFormat. The differences are receipts minus payments: receipts 1,500,000
    // and payments 1,200,000 show 300,000, and the reverse shows -300,000.
    auto show = [](QLineEdit *e, const Decimal &v) { e->setText(FormatMask(v, kTotalFormat)); };
    show(kumkh11, in0);
    show(kumkh12, out0);
    show(kumkh13, in0 - out0);
    show(kumkb21, in1);
    show(kumkb22, out1);
    show(kumkb23, in1 - out1);
    show(dkinputT, in);
    show(dkOutputT, out);
    show(dkInOutT, in - out);
}

QString TfrmGmJunInOutVw::reportTitle() const
{
    return reports::TfrmGMQ31020::title(period->year(), period->month());
}

QString TfrmGmJunInOutVw::excelBaseName() const
{
    // The month is zero-padded to two digits, so month 3 gives "03" and the name reads site name,
    // "_", four-digit year, "년 03월_전도금출금내역조회".
    return site->siteName() + u'_' + QString::number(period->year()) + QStringLiteral("년 ") +
           QStringLiteral("%1").arg(period->month(), 2, 10, QChar(u'0')) +
           QStringLiteral("월_전도금출금내역조회");
}

reports::GMQ31020Context TfrmGmJunInOutVw::reportContext() const
{
    reports::GMQ31020Context c;
    c.siteCode = site->siteCode();
    c.siteName = site->siteName();
    c.year = period->year();
    c.month = period->month();
    // The report gets the list's rows as they are, summary rows included, so the printed statement
    // has the same subtotals and totals as the grid.
    c.rows = ReportRowsOf(*list);
    return c;
}

} // namespace qx::modules
