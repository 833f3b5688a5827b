/*
 * Builds the read-only summary window of a site's advance fund for one month, with one grid row
 * per classification. Two statements feed it. kRows is the list command and gives the
 * per-classification budget and payment figures. kCash is read in afterRead into the separate
 * record set cdstGmJunSumB and fills m_cash and the three boxes above the grid. The showTotals()
 * override sums the five amount columns by kind into fifteen boxes and keeps the 실행 budget left in
 * m_executionLeft. reportContext() joins the rows, m_cash and m_executionLeft, so a print carries
 * the figures of the last afterRead and showTotals.
 */
#include "TfrmGmJunSum.h"

#include "CommonProcs.h"
#include "PeriodSelector.h"
#include "RecordSet.h"
#include "RecordSetGrid.h"
#include "Remote.h"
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

// The grid mask has no forced final digit, while kTotalFormat, used in every box, ends in a 0
// placeholder.
const QString kAmount = QStringLiteral("###,###,###,###");
const QString kTotalFormat = QStringLiteral("###,###,###,##0");

// One row per classification: the budget of the site (the execution breakdown), the payments
// of the months before, the receipts and payments of the month (lines of every sub-site; a
// payment by the corporate card is a receipt as well). A classification with a budget and no
// line has its row; an account without classification gives a row of 본사 without a name.
const char *const kRows = R"(
select s.scode, s.sname, p.ipccode,
       case when p.ipccode = '0' then '실행' else '본사' end::varchar(10) as ippname,
       js.ipcode::varchar(2) as ipcode, coalesce(p.ipname, '')::varchar(60) as ipname,
       sum(js.kumkexe)::numeric(17, 0) as kumkexe,
       sum(js.pkumkout)::numeric(17, 0) as pkumkout,
       sum(js.mkumkin)::numeric(17, 0) as mkumkin,
       sum(js.mkumkout)::numeric(17, 0) as mkumkout,
       sum(js.pkumkout + js.mkumkout)::numeric(17, 0) as mkumkinout
  from (select e.member_mid as mid, e.dkescode as scode, e.dkepcode as ipcode,
               coalesce(e.dkekumk, 0) as kumkexe, 0 as pkumkout, 0 as mkumkin, 0 as mkumkout
          from gmdkumkexe e
         where e.member_mid = :mid and e.dkescode = :site and e.dkesucode = '##########'
        union all
        select d.dkmid, d.dkscode, a.iapcode, 0,
               case when substr(d.dkdate, 1, 6) < :yyyymm then coalesce(d.dkoutpt, 0) else 0 end,
               case when substr(d.dkdate, 1, 6) = :yyyymm
                    then coalesce(d.dkinput, 0) +
                         case when d.dkgubun = '2' then coalesce(d.dkoutpt, 0) else 0 end
                    else 0 end,
               case when substr(d.dkdate, 1, 6) = :yyyymm then coalesce(d.dkoutpt, 0) else 0 end
          from gmdkumk d
          left outer join gmitema a on a.iamid = d.dkmid and a.iacode = d.dkiacode
         where d.dkmid = :mid and d.dkscode = :site and substr(d.dkdate, 1, 6) <= :yyyymm) js
  left outer join gmitemp p on p.ipmid = js.mid and p.ipcode = js.ipcode
  join site s on s.member_mid = js.mid and s.scode = js.scode
 group by s.scode, s.sname, p.ipccode, js.ipcode, p.ipname
 order by s.scode, s.sname, p.ipccode, js.ipcode, p.ipname)";

// The month's cash over the site's own lines, as the cash book counts it.
const char *const kCash = R"(
select (t.bin - t.bout)::numeric(17, 0) as prekumk, t.minkk::numeric(17, 0) as minkk,
       t.minkk2::numeric(17, 0) as minkk2, t.moutkk::numeric(17, 0) as moutkk,
       (t.bin - t.bout + t.minkk + t.minkk2 - t.moutkk)::numeric(17, 0) as jan
  from (select coalesce(sum(case when m < :yyyymm then rin end), 0) as bin,
               coalesce(sum(case when m < :yyyymm then rout end), 0) as bout,
               coalesce(sum(case when m = :yyyymm then cin end), 0) as minkk,
               coalesce(sum(case when m = :yyyymm then card end), 0) as minkk2,
               coalesce(sum(case when m = :yyyymm then rout end), 0) as moutkk
          from (select substr(dkdate, 1, 6) as m, coalesce(dkinput, 0) as cin,
                       case when dkgubun = '2' then coalesce(dkoutpt, 0) else 0 end as card,
                       coalesce(dkinput, 0) +
                         case when dkgubun = '2' then coalesce(dkoutpt, 0) else 0 end as rin,
                       coalesce(dkoutpt, 0) as rout
                  from gmdkumk
                 where dkmid = :mid and dkscode = :site and dksucode = '##########'
                   and substr(dkdate, 1, 6) <= :yyyymm) l) t)";

// The order of these five fields is the order of the grid's amount columns and of each row of
// total boxes. showTotals indexes h, b, t and the box arrays by it, so index 0 is the budget and
// index 4 the payments to date.
const char *const kFields[5] = {"kumkexe", "pkumkout", "mkumkin", "mkumkout", "mkumkinout"};

GridColumn column(const char *field, const QString &title, int width)
{
    return LedgerColumn(QString::fromLatin1(field), title, width, true);
}

// Builds one right-aligned read-only amount box, used both above and below the grid. Its minimum
// width fits "-999,999,999,999" plus 16 pixels.
QLineEdit *amountBox(QWidget *parent, const QString &name)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(name);
    e->setReadOnly(true);
    e->setAlignment(Qt::AlignRight);
    e->setMinimumWidth(e->fontMetrics().horizontalAdvance(QStringLiteral("-999,999,999,999")) + 16);
    return e;
}

} // namespace

// setList must run before the painter is attached to dgrdList and before list is copied into
// cdstGmJunSum, and start() comes last, after every widget and hook is in place.
TfrmGmJunSum::TfrmGmJunSum(WorkContext &context, QWidget *parent)
    : LedgerWindow(context, QStringLiteral("TfrmGmJunSum"), Scope::SiteMonth, parent)
{
    setWindowTitle(kCaption);
    site->setLookup(SiteSelector::advanceLookup());
    btnExe = setSearchButton(QStringLiteral("btnExe"), QStringLiteral("조회"));

    // Above the grid: the month's receipts, corporate card and payments.
    auto *cashRow = new QWidget(this);
    cashRow->setObjectName(QStringLiteral("pnlCash"));
    auto *c = new QGridLayout(cashRow);
    c->setContentsMargins(0, 0, 0, 0);
    c->setColumnStretch(0, 1);
    c->addWidget(new QLabel(QStringLiteral("수입금액"), cashRow), 0, 1);
    c->addWidget(edtMInkk = amountBox(cashRow, QStringLiteral("edtMInkk")), 0, 2);
    c->addWidget(new QLabel(QStringLiteral("법인카드"), cashRow), 0, 3);
    c->addWidget(edtMInkk2 = amountBox(cashRow, QStringLiteral("edtMInkk2")), 0, 4);
    c->addWidget(new QLabel(QStringLiteral("당월출금"), cashRow), 0, 5);
    c->addWidget(edtMoutkk = amountBox(cashRow, QStringLiteral("edtMoutkk")), 0, 6);
    // The cash row goes in through addFilter, next to the selectors rather than under the grid,
    // and afterRead fills it.
    addFilter(cashRow);

    LedgerList rows;
    rows.recordSet = QStringLiteral("cdstGmJunSum");
    rows.provider = QStringLiteral("dstpGmJunSum");
    rows.grid = QStringLiteral("dgrdList");
    rows.columns = {column("ippname", QStringLiteral("구분"), 50),
                    column("ipname", QStringLiteral("계정과목"), 140),
                    column("kumkexe", QStringLiteral("실행"), 110),
                    column("pkumkout", QStringLiteral("전회기성"), 110),
                    column("mkumkin", QStringLiteral("금회입금"), 110),
                    column("mkumkout", QStringLiteral("금회기성"), 110),
                    column("mkumkinout", QStringLiteral("기성누계"), 110)};
    // Only the five amount fields get the grid mask, and the text columns stay unformatted.
    for (const char *f : kFields)
        rows.formats.insert(QString::fromLatin1(f), kAmount);
    // A lambda, so the statement is bound with the site and month selected when the list is read.
    rows.command = [this] { return listCommand(); };
    dgrdList = setList(rows);
    cdstGmJunSum = list;
    setRowsMadeByWindow();
    dgrdList->setReadOnly(true);

    // 실행 rows on light yellow; a 실행 row over its budget in red.
    dgrdList->setRowPainter([](const data::Record &row, const GridColumn &, GridCellStyle &style) {
        // Only 실행 rows (ipccode 0) are styled. 본사 rows and rows with no classification keep the
        // default look.
        if (row.value(QStringLiteral("ipccode")).toString() != u"0")
            return;
        style.background = QColor(0xFF, 0xFF, 0xE0);
        // The budget minus the payments to date. For example, kumkexe 1,000,000 with mkumkinout
        // 1,200,000 leaves -200,000 and turns the text red, while exactly zero stays in the normal
        // colour.
        const Decimal left = row.fieldByName(QStringLiteral("kumkexe")).asDecimal() -
                             row.fieldByName(QStringLiteral("mkumkinout")).asDecimal();
        if (left.sign() < 0)
            style.text = Qt::red;
    });

    // The cash record set has the window as its parent and is kept apart from the grid's list.
    // Only afterRead opens it.
    cdstGmJunSumB = new RecordSet(QStringLiteral("cdstGmJunSumB"), this);

    auto *totals = new QWidget(this);
    totals->setObjectName(QStringLiteral("pnlTotals"));
    auto *g = new QGridLayout(totals);
    g->setContentsMargins(0, 0, 0, 0);
    g->setColumnStretch(0, 1);
    const QStringList captions{QStringLiteral("실행합계"), QStringLiteral("본사합계"),
                               QStringLiteral("합계")};
    const QStringList prefixes{QStringLiteral("kumkh"), QStringLiteral("kumkb"),
                               QStringLiteral("kumkt")};
    // The object names are kumkh1–kumkh5 for 실행, kumkb6–kumkb10 for 본사 and kumkt16–kumkt20 for 합계.
    // The numbers go only into the names.
    const int firstNumber[3] = {1, 6, 16};
    // Points at the three five-slot member arrays, so one loop fills kumkh, kumkb and kumkt in
    // kFields order.
    QLineEdit **boxes[3] = {kumkh, kumkb, kumkt};
    for (int r = 0; r < 3; ++r) {
        g->addWidget(new QLabel(captions[r], totals), r, 1);
        for (int i = 0; i < 5; ++i) {
            // The boxes take grid columns 2 to 6, after the caption in column 1, with column 0
            // stretched to push them right.
            boxes[r][i] = amountBox(totals, prefixes[r] + QString::number(firstNumber[r] + i));
            g->addWidget(boxes[r][i], r, 2 + i);
        }
    }
    addBelowGrid(totals);

    setPrint(
        QStringLiteral("32010"), QStringLiteral("전도금정산집계표"), reports::TfrmGMQ32010::code,
        [this] { return reportTitle(); }, [this] { return reportContext().arguments(); });
    setExcel([this] { return excelBaseName(); });
    btnExcel =
        addButton(QStringLiteral("btnExcel"), QStringLiteral("엑셀저장"), [this] { excelList(); });
    btnPrint =
        addButton(QStringLiteral("btnPrint"), QStringLiteral("출력"), [this] { printList(); });
    start();
}

Sql TfrmGmJunSum::listCommand() const
{
    // The statement uses :mid, :site and :yyyymm, and bound() is relied on to supply them from the
    // window's context.
    return bound(Sql(QString::fromUtf8(kRows)));
}

Sql TfrmGmJunSum::cashCommand() const
{
    // The same parameters as listCommand, so the cash figures always belong to the site and month
    // of the rows.
    return bound(Sql(QString::fromUtf8(kCash)));
}

void TfrmGmJunSum::afterRead()
{
    // Reset first, so the values of an earlier search never carry over when this read fails or
    // returns no row.
    m_cash = Cash();
    // The open happens here rather than at construction, because it has to follow each read of the
    // list, with the same bound parameters.
    data::OpenRemote(connection(), *cdstGmJunSumB, QStringLiteral("dstpGmJunSumB"), cashCommand());
    // kCash always aggregates to one row, so this test only keeps m_cash at its reset value when
    // the open did not succeed.
    if (cdstGmJunSumB->isActive() && !cdstGmJunSumB->isEmpty()) {
        auto d = [this](const char *f) {
            return cdstGmJunSumB->fieldByName(QString::fromLatin1(f)).asDecimal();
        };
        // The values go into Cash in member order, preKumk, mInkk, mInkk2, moutkk, jan. In kCash,
        // jan = prekumk + minkk + minkk2 - moutkk, so 200 + 100 + 50 - 120 = 230.
        m_cash = Cash{d("prekumk"), d("minkk"), d("minkk2"), d("moutkk"), d("jan")};
    }
    // Three of the five figures are shown. preKumk and jan reach only the report, through
    // reportContext.
    edtMInkk->setText(FormatMask(m_cash.mInkk, kTotalFormat));
    edtMInkk2->setText(FormatMask(m_cash.mInkk2, kTotalFormat));
    edtMoutkk->setText(FormatMask(m_cash.moutkk, kTotalFormat));
}

void TfrmGmJunSum::showTotals()
{
    // Per-kind accumulators, one slot per kFields entry: h for 실행, b for 본사, t for every row.
    Decimal h[5], b[5], t[5];
    if (list && list->isActive()) {
        for (int r = 0; r < list->recordCount(); ++r) {
            const data::Record row = list->record(r);
            const QString kind = row.value(QStringLiteral("ipccode")).toString();
            for (int i = 0; i < 5; ++i) {
                const Decimal v = row.fieldByName(QString::fromLatin1(kFields[i])).asDecimal();
                // A row whose account has no classification has a null ipccode, which matches
                // neither kind and so counts in t only.
                if (kind == u"0")
                    h[i] += v;
                else if (kind == u"1")
                    b[i] += v;
                // Every row, a payment on an account without classification included: the
                // total is the month's, as in the cash book.
                t[i] += v;
            }
        }
    }
    // The boxes are rewritten even when the list is closed, and then show the accumulators'
    // default values.
    for (int i = 0; i < 5; ++i) {
        kumkh[i]->setText(FormatMask(h[i], kTotalFormat));
        kumkb[i]->setText(FormatMask(b[i], kTotalFormat));
        kumkt[i]->setText(FormatMask(t[i], kTotalFormat));
    }
    // The 실행 budget minus the 실행 payments to date, for example 5,000,000 - 3,200,000 = 1,800,000.
    // Only the report uses it.
    m_executionLeft = h[0] - h[4];
}

QString TfrmGmJunSum::reportTitle() const
{
    return reports::TfrmGMQ32010::title(period->year(), period->month());
}

QString TfrmGmJunSum::excelBaseName() const
{
    // The month is padded to two digits, so month 3 gives "03" in the name, between the four-digit
    // year with "년 " and "월_전도금 정산집계표".
    return site->siteName() + u'_' + QString::number(period->year()) + QStringLiteral("년 ") +
           QStringLiteral("%1").arg(period->month(), 2, 10, QChar(u'0')) +
           QStringLiteral("월_전도금 정산집계표");
}

reports::GMQ32010Context TfrmGmJunSum::reportContext() const
{
    reports::GMQ32010Context c;
    c.siteCode = site->siteCode();
    c.siteName = site->siteName();
    c.year = period->year();
    c.month = period->month();
    // The grid's rows as read, one per classification, in the statement's order.
    c.rows = ReportRowsOf(*list);
    // The cash figures come from the last afterRead and executionLeft from the last showTotals, so
    // printing before a search sends the reset values.
    c.preKumk = m_cash.preKumk;
    c.mInkk = m_cash.mInkk;
    c.mInkk2 = m_cash.mInkk2;
    c.moutkk = m_cash.moutkk;
    c.jan = m_cash.jan;
    c.executionLeft = m_executionLeft;
    return c;
}

} // namespace qx::modules
