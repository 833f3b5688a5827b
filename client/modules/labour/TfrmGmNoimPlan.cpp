/*
 * Shows, for one site and month, each labour account line of the site's execution basis with what
 * was executed before the month, what was claimed in it and what the user still expects to put in,
 * and keeps that expectation plus a memo for the month. The list query folds the basis
 * (gmnoimexe), the cover-sheet claims (gmnoimdem) and the plan's own rows (gmnoimplan) into one
 * line per key, and only the plan rows carry typed figures. Calculated fields and showTotals
 * derive the running sum, balance and totals from the same four amounts. The memo is read after
 * every list read and saved before a new search, printing, export or closing, so typed text is not
 * replaced unseen.
 */
#include "TfrmGmNoimPlan.h"

#include "ChangeSetWriter.h"
#include "CommonProcs.h"
#include "DataErrors.h"
#include "ExcelExport.h"
#include "ReportFrame.h"
#include "Decimal.h"
#include "KeyRowCompleter.h"
#include "OutputActions.h"
#include "PeriodSelector.h"
#include "RecordSet.h"
#include "RecordSetGrid.h"
#include "Remote.h"
#include "ReportRows.h"
#include "SiteSelector.h"

#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include <algorithm>

namespace qx::modules {

using data::FieldKind;
using data::FieldType;
using data::RecordSet;
using data::Sql;

namespace {

// Provider handed to the two key-row passes; the list and the memo each read through their own
// providers.
const QString kProvider = QStringLiteral("dstpGmNoimExeF1");
const QString kAmountFormat = QStringLiteral("###,###,###,###");
const QString kNothingToDo = QStringLiteral("작업할 내용이 없습니다.");
const QString kSaved = QStringLiteral(" 저장작업이 완료되었습니다. ");
// Index of the "월 투입" (ndkumk) column in the list columns (name1, name2, neekumk, prekumk,
// ndkumk); afterRead retitles it, so reordering the columns means changing this.
const int kMonthColumn = 4;
// Wide enough for a site's figures in the tens of billions ("16,370,562,708").
const int kAmountWidth = 104;

// The five columns that key a gmnoimplan row and each list line; the list query groups and sorts
// by them and both key-row passes compare on them.
const QStringList kKeys = {QStringLiteral("member_mid"), QStringLiteral("npscode"),
                           QStringLiteral("npdate"), QStringLiteral("npbcode"),
                           QStringLiteral("npccode")};
// Client-only fields filled by the calculation handler below; they are never read from the server.
const QStringList kCalculated = {QStringLiteral("calcsum"), QStringLiteral("calcexejan"),
                                 QStringLiteral("calctotalnpkumk"),
                                 QStringLiteral("calctotalkumk")};

// Reads a money field as Decimal so that totals add exactly, without binary rounding.
Decimal amount(const data::Record &row, const QString &field)
{
    return row.fieldByName(field).asDecimal();
}

} // namespace

TfrmGmNoimPlan::TfrmGmNoimPlan(WorkContext &context, QWidget *parent)
    : LedgerWindow(context, QStringLiteral("TfrmGmNoimPlan"), Scope::SiteMonth, parent)
{
    setWindowTitle(QStringLiteral("잔여예상 투입"));

    LedgerList lines;
    lines.recordSet = QStringLiteral("cdsGmNoimPlan");
    lines.provider = QStringLiteral("dstpGmNoimPlan");
    lines.grid = QStringLiteral("dgrdGmNoimPlan");
    lines.table = QStringLiteral("gmnoimplan");
    lines.keys = kKeys;
    lines.columns = {LedgerColumn("name1", "공종명", 90, true),
                     LedgerColumn("name2", "세부공종", 115, true),
                     LedgerColumn("neekumk", "실행금액", kAmountWidth, true),
                     LedgerColumn("prekumk", "전월누계집행", kAmountWidth, true),
                     LedgerColumn("ndkumk", "월 투입", kAmountWidth, true),
                     LedgerColumn("calcsum", "누계", kAmountWidth, true),
                     LedgerColumn("calcexejan", "실행잔액", kAmountWidth, true),
                     LedgerColumn("npkumk", "예상투입비", kAmountWidth),
                     LedgerColumn("calctotalnpkumk", "총예상투입", kAmountWidth, true),
                     LedgerColumn("calctotalkumk", "실행-총투입", kAmountWidth, true),
                     LedgerColumn("npbigo", "비고", 56)};
    for (const char *f : {"neekumk", "neakumk", "prekumk", "ndkumk", "npkumk", "calcsum",
                          "calcexejan", "calctotalnpkumk", "calctotalkumk"})
        lines.formats.insert(QString::fromLatin1(f), kAmountFormat);
    // Only npkumk and npbigo are typed; the names and the other amounts come from other tables
    // through the list query, and hasplan only steers the row painter, so none of them is written
    // back.
    lines.notWritten = {QStringLiteral("name1"),   QStringLiteral("name2"),
                        QStringLiteral("neekumk"), QStringLiteral("neakumk"),
                        QStringLiteral("prekumk"), QStringLiteral("ndkumk"),
                        QStringLiteral("hasplan")};
    lines.hidden = {QStringLiteral("hasplan")};
    // The list reads through listCommand, which binds member, site and month afresh on each read.
    lines.command = [this] { return listCommand(); };
    dgrdGmNoimPlan = setList(lines);
    cdsGmNoimPlan = list;
    setRowsMadeByWindow();
    for (const QString &f : kCalculated)
        list->addField(f, FieldType::Numeric, FieldKind::Calculated);
    // Example: neekumk 1,000, prekumk 300, ndkumk 200, npkumk 400 give calcsum 500, calcexejan
    // 500, calctotalnpkumk 900 and calctotalkumk 100.
    list->setOnCalcFields([](RecordSet &rs) {
        const Decimal exe = rs.fieldByName(QStringLiteral("neekumk")).asDecimal();
        const Decimal sum = rs.fieldByName(QStringLiteral("prekumk")).asDecimal() +
                            rs.fieldByName(QStringLiteral("ndkumk")).asDecimal();
        const Decimal total = sum + rs.fieldByName(QStringLiteral("npkumk")).asDecimal();
        rs.fieldByName(QStringLiteral("calcsum")).setAsDecimal(sum);
        rs.fieldByName(QStringLiteral("calcexejan")).setAsDecimal(exe - sum);
        rs.fieldByName(QStringLiteral("calctotalnpkumk")).setAsDecimal(total);
        rs.fieldByName(QStringLiteral("calctotalkumk")).setAsDecimal(exe - total);
    });
    // A line the plan holds no row for (a head-office account of the basis, a line only the
    // cover sheet still has) shows its figures but takes no input: there is nothing to write.
    dgrdGmNoimPlan->setRowPainter(
        [](const data::Record &row, const GridColumn &, GridCellStyle &style) {
            // hasplan is 0 for a line made only of basis or cover-sheet figures; the query's max
            // turns it into 1 as soon as a gmnoimplan row exists for the key.
            if (row.fieldByName(QStringLiteral("hasplan")).asInteger() == 0)
                style.readOnly = true;
        });

    // A "#" line per site-class account but the partial-responsibility and head-office ones,
    // and a line per pair of a partial-responsibility account and a team of the site.
    KeyRowCompleter::Pass accounts;
    accounts.table = QStringLiteral("gmnoimplan");
    accounts.keyColumns = kKeys;
    // One '#' key per account of a class with incagubn '0', leaving out kinds '00' and '11';
    // coalesce makes a null kind count as neither, so such accounts are wanted too.
    accounts.wanted = QStringLiteral(
        "select b.member_mid, cast(:site as varchar(10)), cast(:month as varchar(8)), "
        "b.incbcode, '#'::varchar(4) from gmitemncb b left outer join gmitemnca a "
        "on b.member_mid = a.member_mid and b.incacode = a.incacode "
        "where b.member_mid = :mid and (coalesce(b.incbgubn1, '') <> '00' "
        "and coalesce(b.incbgubn1, '') <> '11') and a.incagubn = '0'");
    // Restricted to '#' rows so that team rows, which the second pass handles, are not counted as
    // existing here.
    accounts.existing = QStringLiteral(
        "select member_mid, npscode, npdate, npbcode, npccode from gmnoimplan "
        "where member_mid = :mid and npscode = :site and npdate = :month and npccode = '#'");
    KeyRowCompleter::Pass teams = accounts;
    // One key per pair of a '00' account and a distinct non-empty team code among the site's
    // subcontract rows; the join is on member only, so every '00' account is paired with every
    // team, and the grouping drops duplicate pairs.
    teams.wanted = QStringLiteral(
        "select g.member_mid, cast(:site as varchar(10)), cast(:month as varchar(8)), "
        "d.incbcode, g.gslsucodeup from gmsubconst g left outer join gmitemncb d "
        "on g.member_mid = d.member_mid where g.member_mid = :mid "
        "and coalesce(g.gslsucodeup, '') <> '' and d.incbgubn1 = '00' and g.gsscode = :site "
        "group by g.member_mid, d.incbcode, g.gslsucodeup");
    // The complement of the first pass: only rows with a team code in npccode.
    teams.existing = QStringLiteral(
        "select member_mid, npscode, npdate, npbcode, npccode from gmnoimplan "
        "where member_mid = :mid and npscode = :site and npdate = :month and npccode <> '#'");
    setKeyRows(kProvider, {accounts, teams});

    // The memo of the month under the grid; Enter breaks its lines.
    auto *memoLabel = new QLabel(QStringLiteral("비고"));
    addBelowGrid(memoLabel);
    DBMemo1 = new QPlainTextEdit;
    DBMemo1->setObjectName(QStringLiteral("DBMemo1"));
    DBMemo1->setFixedHeight(70);
    setTextInput(DBMemo1);
    // Enter breaks lines in the memo instead of being taken by the window.
    keepEnter(DBMemo1);
    // The window's eventFilter saves the memo when the editor loses focus.
    DBMemo1->installEventFilter(this);
    addBelowGrid(DBMemo1);
    // The memo follows the window's editability, the same rule saveMemo checks before writing.
    bindEditable([this](bool editable) { DBMemo1->setReadOnly(!editable); });
    cdsGmNoimMemo = new RecordSet(QStringLiteral("cdsGmNoimMemo"), this);
    cdsGmNoimMemo->setProviderName(QStringLiteral("dstpGmNoimMemo"));

    // The eight boxes are created in the order of the values array in showTotals; adding or moving
    // one means changing both.
    addTotalLabel(QStringLiteral("lblTotal"), {})->setText(QStringLiteral("현장계"));
    aggee = addTotal(QStringLiteral("aggee"), {});
    aggpre = addTotal(QStringLiteral("aggpre"), {});
    aggndkumk = addTotal(QStringLiteral("aggndkumk"), {});
    aggsum = addTotal(QStringLiteral("aggsum"), {});
    aggexejan = addTotal(QStringLiteral("aggexejan"), {});
    aggnpkumk = addTotal(QStringLiteral("aggnpkumk"), {});
    aggtotal1 = addTotal(QStringLiteral("aggtotal1"), {});
    aggtotal2 = addTotal(QStringLiteral("aggtotal2"), {});

    // The workbook's rows, made on the client; the hidden grid gives them the plan's columns.
    cdstWork = new RecordSet(QStringLiteral("cdstWork"), this);
    // Hidden grid that carries the workbook rows; it copies the plan's columns so the export has
    // the same titles and widths.
    dgrdWork = new RecordSetGrid(this);
    dgrdWork->setObjectName(QStringLiteral("dgrdWork"));
    dgrdWork->setColumns(dgrdGmNoimPlan->columns());
    dgrdWork->hide();

    setPrint(
        QStringLiteral("22010"), reports::TfrmGMQ22010::title, reports::TfrmGMQ22010::code,
        [this] { return reportTitle(); }, [this] { return reportContext().arguments(); });
    PrintOptionDefaults defaults;
    defaults.left = QStringLiteral("0");
    print->setReport(QStringLiteral("22010"), reports::TfrmGMQ22010::title,
                     reports::TfrmGMQ22010::code, defaults);
    setExcel([this] { return excelBaseName(); });
    excel->setGrid(dgrdWork);
    // The memo text goes as text, whatever it looks like.
    excel->setFormatColumns([](QList<ExcelColumn> &columns) {
        // Column 1 is name2, where the last workbook row holds the memo text.
        if (columns.size() > 1)
            columns[1].asText = true;
    });

    btnPrint = addButton(QStringLiteral("btnPrint"), QStringLiteral("출력"), [this] {
        // Printing runs only once the memo is saved; a refused save leaves the window as it was.
        if (saveMemo())
            printList();
    });
    btnExcel = addButton(QStringLiteral("btnExcel"), QStringLiteral("엑셀저장"), [this] {
        if (!list->isActive() || list->isEmpty()) {
            MsgBox(kNothingToDo, QString(), mbOk);
            return;
        }
        // postPending lands an edit still open in the grid before buildWorkRows copies the lines,
        // and a refused post or memo save stops the export.
        if (!postPending() || !saveMemo())
            return;
        buildWorkRows();
        excelList();
    });
    setCloseButton(QStringLiteral("bbtnClose"), QStringLiteral("작업종료"));
    bbtnClose = btnClose;
    // The close step returns saveMemo's result, so a failed memo save is reported as the step's
    // failure.
    addCloseStep([this] { return saveMemo(); });

    // The plan reads as soon as site, year or month change.
    connect(site, &SiteSelector::siteChanged, this, [this] { guarded([this] { search(); }); });
    connect(period, &PeriodSelector::periodChanged, this,
            [this] { guarded([this] { search(); }); });
    resize(1100, 600);
    start();
}

QString TfrmGmNoimPlan::monthTitle(int month)
{
    // Example: month 3 gives "03월 투입"; the width 2 with '0' padding keeps single-digit months two
    // wide.
    return QStringLiteral("%1").arg(month, 2, 10, QChar(u'0')) + QStringLiteral("월 투입");
}

// A failed memo save returns false and stops the read, so the unsaved text stays on screen instead
// of being replaced by readMemo.
bool TfrmGmNoimPlan::canSearch()
{
    // The memo of the month on screen is kept before another month is read; without a site
    // there is nothing to read (the spinners move freely).
    if (!saveMemo())
        return false;
    return site->hasSite();
}

Sql TfrmGmNoimPlan::listCommand() const
{
    // Each source fills only its own amount columns and zeros the rest, so summing per key merges
    // them into one line; the basis and cover-sheet rows take :month as npdate so they group with
    // the plan rows. Claims before :month become prekumk and claims of :month itself become
    // ndkumk. Lines whose account class is not '0' drop out through the where clause. name2 shows
    // the team's name when the key matches a '00' account and team pair, otherwise the customer
    // name of npccode.
    Sql sql(QStringLiteral(
        "select d.member_mid, d.npscode, d.npdate, d.npbcode, d.npccode, "
        "max(b.incbname)::varchar(40) name1, "
        "max(case when d.npbcode = g1.incbcode and d.npccode = g1.gslsucodeup "
        "then g1.gssunameup else c.cname end)::varchar(40) name2, "
        "sum(d.npkumk)::numeric npkumk, sum(d.neekumk)::numeric neekumk, "
        "sum(d.neakumk)::numeric neakumk, sum(d.prekumk)::numeric prekumk, "
        "sum(d.ndkumk)::numeric ndkumk, max(d.npbigo)::varchar(255) npbigo, "
        "max(d.hasplan)::integer hasplan "
        "from (select member_mid, nescode npscode, cast(:month as varchar(8)) npdate, "
        "nebcode npbcode, neccode npccode, 0::numeric npkumk, neekumk, neakumk, "
        "0::numeric prekumk, 0::numeric ndkumk, null::varchar(255) npbigo, 0 hasplan "
        "from gmnoimexe where member_mid = :mid and nescode = :site "
        "union all select member_mid, ndscode, cast(:month as varchar(8)), ndbcode, ndccode, "
        "0, 0, 0, ndkumk, 0, null, 0 from gmnoimdem where member_mid = :mid "
        "and ndscode = :site and nddate < :month "
        "union all select member_mid, ndscode, cast(:month as varchar(8)), ndbcode, ndccode, "
        "0, 0, 0, 0, ndkumk, null, 0 from gmnoimdem where member_mid = :mid "
        "and ndscode = :site and nddate = :month "
        "union all select member_mid, npscode, npdate, npbcode, npccode, npkumk, 0, 0, 0, 0, "
        "npbigo, 1 from gmnoimplan where member_mid = :mid and npscode = :site "
        "and npdate = :month) d "
        "left outer join (select b.member_mid, b.incbcode, b.incbname, a.incagubn "
        "from gmitemncb b left outer join gmitemnca a on b.member_mid = a.member_mid "
        "and b.incacode = a.incacode) b on d.member_mid = b.member_mid "
        "and d.npbcode = b.incbcode "
        "left outer join (select g.member_mid, g.gsscode, d.incbcode, g.gslsucodeup, "
        "min(g.gssunameup) gssunameup from gmsubconst g left outer join gmitemncb d "
        "on g.member_mid = d.member_mid where g.member_mid = :mid "
        "and coalesce(g.gslsucodeup, '') <> '' and d.incbgubn1 = '00' and g.gsscode = :site "
        "group by g.member_mid, g.gsscode, d.incbcode, g.gslsucodeup) g1 "
        "on d.member_mid = g1.member_mid and d.npscode = g1.gsscode "
        "and d.npbcode = g1.incbcode and d.npccode = g1.gslsucodeup "
        "left outer join customer c on d.member_mid = c.member_mid and d.npccode = c.ccode "
        "where b.incagubn = '0' "
        "group by d.member_mid, d.npscode, d.npdate, d.npbcode, d.npccode "
        "order by d.member_mid, d.npscode, d.npdate, d.npbcode, d.npccode"));
    return bound(sql);
}

void TfrmGmNoimPlan::afterRead()
{
    // The claim column is titled with the month read.
    QList<GridColumn> columns = dgrdGmNoimPlan->columns();
    // Guard for a column list shorter than expected; the work grid gets the same title so the
    // export matches the screen.
    if (columns.size() > kMonthColumn) {
        columns[kMonthColumn].title = monthTitle(period->month());
        dgrdGmNoimPlan->setColumns(columns);
        dgrdWork->setColumns(columns);
    }
    // The memo is reread after each list read, so it always belongs to the site and month on
    // screen.
    readMemo();
}

void TfrmGmNoimPlan::readMemo()
{
    // Remembers which site and month the memo belongs to, so saveMemo writes there even after the
    // selectors have moved; for example yyyymm 202403 gives "20240301".
    m_memoSite = searchedSite();
    m_memoMonth = searchedYyyymm() + QStringLiteral("01");
    Sql sql(QStringLiteral("select * from gmnoimmeno where member_mid = :mid "
                           "and nmdate = :month and nmscode = :site"));
    data::OpenRemote(connection(), *cdsGmNoimMemo, cdsGmNoimMemo->providerName(), bound(sql));
    // With no memo row for the month the stored text is empty, so an empty editor counts as
    // unchanged.
    m_memoStored = cdsGmNoimMemo->isActive() && !cdsGmNoimMemo->isEmpty()
                       ? cdsGmNoimMemo->fieldByName(QStringLiteral("nmmemo1")).asString()
                       : QString();
    // The blocker keeps setPlainText from sending the editor's change signals while loading.
    const QSignalBlocker block(DBMemo1);
    DBMemo1->setPlainText(m_memoStored);
}

bool TfrmGmNoimPlan::saveMemo()
{
    // Returns true without writing when no memo has been read yet, the window is read-only or the
    // text equals what was stored; callers chain on this result.
    if (m_memoSite.isEmpty() || !isEditable() || DBMemo1->toPlainText() == m_memoStored)
        return true;
    const QString text = DBMemo1->toPlainText();
    try {
        // The month's row is replaced, or made when the month has none yet; both in one
        // request.
        const auto keyed = [&](const char *command) {
            return Sql(QString::fromUtf8(command))
                .bind(QStringLiteral("mid"), session().memberId)
                .bind(QStringLiteral("site"), m_memoSite)
                .bind(QStringLiteral("month"), m_memoMonth)
                .bind(QStringLiteral("memo"), text);
        };
        // Update, then insert only if the row is still missing: an existing row is updated and the
        // insert adds nothing, while an absent row is left untouched by the update and made by the
        // insert.
        data::ExecRemote(
            connection(),
            QList<Sql>{keyed("update gmnoimmeno set nmmemo1 = cast(:memo as text) "
                             "where member_mid = cast(:mid as varchar(10)) "
                             "and nmscode = cast(:site as varchar(10)) "
                             "and nmdate = cast(:month as varchar(8))"),
                       keyed("insert into gmnoimmeno (member_mid, nmscode, nmdate, nmmemo1) "
                             "select cast(:mid as varchar(10)), cast(:site as varchar(10)), "
                             "cast(:month as varchar(8)), cast(:memo as text) "
                             "where not exists (select 1 "
                             "from gmnoimmeno where member_mid = cast(:mid as varchar(10)) "
                             "and nmscode = cast(:site as varchar(10)) "
                             "and nmdate = cast(:month as varchar(8)))")},
            QStringLiteral("dstpGmNoimMemo"));
    } catch (const data::RemoteError &e) {
        // m_memoStored stays unchanged, so the text still differs and the next save tries again.
        MsgBox(e.text(), windowTitle(), mbOk | mbIconError);
        return false;
    }
    m_memoStored = text;
    return true;
}

bool TfrmGmNoimPlan::eventFilter(QObject *watched, QEvent *event)
{
    // Focus leaving the memo saves it; guarded runs the save inside the window's error handling.
    if (watched == DBMemo1 && event->type() == QEvent::FocusOut)
        guarded([this] { saveMemo(); });
    return LedgerWindow::eventFilter(watched, event);
}

void TfrmGmNoimPlan::showTotals()
{
    QList<QLineEdit *> boxes = {aggee,     aggpre,    aggndkumk, aggsum,
                                aggexejan, aggnpkumk, aggtotal1, aggtotal2};
    // Before a read, or when the list lacks the amount fields, the boxes are emptied instead of
    // showing stale sums.
    if (!list->isActive() || !list->findField(QStringLiteral("neekumk")).isValid()) {
        for (QLineEdit *box : boxes)
            box->clear();
        return;
    }
    Decimal ee, pre, nd, np;
    for (int r = 0; r < list->recordCount(); ++r) {
        const data::Record row = list->record(r);
        ee += amount(row, QStringLiteral("neekumk"));
        pre += amount(row, QStringLiteral("prekumk"));
        nd += amount(row, QStringLiteral("ndkumk"));
        np += amount(row, QStringLiteral("npkumk"));
    }
    // Same formulas as the calculated fields, applied to the column sums, in box order; for
    // example ee 1,000, pre 300, nd 200 and np 400 give 1,000, 300, 200, 500, 500, 400, 900 and
    // 100.
    const Decimal values[] = {ee,  pre, nd, pre + nd, ee - pre - nd, np, pre + nd + np,
                              ee - (pre + nd + np)};
    for (int i = 0; i < boxes.size(); ++i)
        boxes[i]->setText(FormatMask(values[i], kAmountFormat));
}

QString TfrmGmNoimPlan::reportTitle() const
{
    // Example: year 2024, month 3 gives "2024년 03월 잔여예상투입".
    return QString::number(period->year()) + QStringLiteral("년 ") +
           QStringLiteral("%1").arg(period->month(), 2, 10, QChar(u'0')) +
           QStringLiteral("월 잔여예상투입");
}

reports::GMQ22010Context TfrmGmNoimPlan::reportContext() const
{
    reports::GMQ22010Context c;
    // Uses the site actually read, while the memo comes straight from the editor, so text not yet
    // saved is printed too.
    c.siteCode = searchedSite();
    c.siteName = site->siteName();
    c.year = period->year();
    c.month = period->month();
    c.memo = DBMemo1->toPlainText();
    c.rows = ReportRowsOf(*list);
    return c;
}

QString TfrmGmNoimPlan::excelBaseName() const
{
    // Example: site name, year 2024 and month 3 give "<site name>_2024년 03월_잔여예상투입".
    return site->siteName() + u'_' + QString::number(period->year()) + QStringLiteral("년 ") +
           QStringLiteral("%1").arg(period->month(), 2, 10, QChar(u'0')) +
           QStringLiteral("월_잔여예상투입");
}

void TfrmGmNoimPlan::buildWorkRows()
{
    static const QStringList texts = {QStringLiteral("member_mid"), QStringLiteral("npscode"),
                                      QStringLiteral("npdate"),     QStringLiteral("npbcode"),
                                      QStringLiteral("npccode"),    QStringLiteral("name1"),
                                      QStringLiteral("name2"),      QStringLiteral("npbigo")};
    static const QStringList numbers = {
        QStringLiteral("neekumk"),    QStringLiteral("neakumk"),        QStringLiteral("prekumk"),
        QStringLiteral("ndkumk"),     QStringLiteral("npkumk"),         QStringLiteral("calcsum"),
        QStringLiteral("calcexejan"), QStringLiteral("calctotalnpkumk"),
        QStringLiteral("calctotalkumk")};
    // The set is closed and its fields are rebuilt on every export, so no rows from an earlier
    // export remain.
    cdstWork->close();
    for (const QString &f : texts)
        cdstWork->addField(f, FieldType::Text);
    for (const QString &f : numbers)
        cdstWork->addField(f, FieldType::Numeric);
    cdstWork->createDataSet();
    for (const QString &f : numbers)
        cdstWork->fieldByName(f).setDisplayFormat(kAmountFormat);

    // The lines as on screen, then "현장계" with the sums of the same lines, then the memo:
    // the figures travel as numbers, never through the text of a command.
    QHash<QString, Decimal> sums;
    for (int r = 0; r < list->recordCount(); ++r) {
        const data::Record row = list->record(r);
        cdstWork->append();
        for (const QString &f : texts)
            cdstWork->fieldByName(f).setAsString(row.fieldByName(f).asString());
        for (const QString &f : numbers) {
            const Decimal v = amount(row, f);
            cdstWork->fieldByName(f).setAsDecimal(v);
            // neakumk is left out of the sums and set to zero on the total line; it is not among
            // the visible columns.
            if (f != QStringLiteral("neakumk"))
                sums[f] += v;
        }
        cdstWork->post();
    }
    const QString mid = session().memberId;
    const QString month = searchedYyyymm() + QStringLiteral("01");
    cdstWork->append();
    cdstWork->fieldByName(QStringLiteral("member_mid")).setAsString(mid);
    cdstWork->fieldByName(QStringLiteral("npscode")).setAsString(searchedSite());
    cdstWork->fieldByName(QStringLiteral("npdate")).setAsString(month);
    // The keys "ZZ" and "ZZZ" mark the total and memo lines, which exist only in the workbook and
    // are never written.
    cdstWork->fieldByName(QStringLiteral("npbcode")).setAsString(QStringLiteral("ZZ"));
    cdstWork->fieldByName(QStringLiteral("npccode")).setAsString(QStringLiteral("ZZ"));
    cdstWork->fieldByName(QStringLiteral("name1")).setAsString(QStringLiteral("현장계"));
    cdstWork->fieldByName(QStringLiteral("name2")).setAsString(QString());
    cdstWork->fieldByName(QStringLiteral("npbigo")).setAsString(QString());
    cdstWork->fieldByName(QStringLiteral("neakumk")).setAsDecimal(Decimal());
    for (const QString &f : numbers)
        if (f != QStringLiteral("neakumk"))
            cdstWork->fieldByName(f).setAsDecimal(sums.value(f));
    cdstWork->post();
    cdstWork->append();
    cdstWork->fieldByName(QStringLiteral("member_mid")).setAsString(mid);
    cdstWork->fieldByName(QStringLiteral("npscode")).setAsString(searchedSite());
    cdstWork->fieldByName(QStringLiteral("npdate")).setAsString(month);
    cdstWork->fieldByName(QStringLiteral("npbcode")).setAsString(QStringLiteral("ZZZ"));
    cdstWork->fieldByName(QStringLiteral("npccode")).setAsString(QStringLiteral("ZZZ"));
    cdstWork->fieldByName(QStringLiteral("name1")).setAsString(QStringLiteral("비고"));
    // The memo goes in name2, which is column 1, the column marked as text for the spreadsheet.
    cdstWork->fieldByName(QStringLiteral("name2")).setAsString(DBMemo1->toPlainText());
    cdstWork->post();
    // The hidden grid now shows the rebuilt rows, and the export reads them from it.
    dgrdWork->setRecordSet(cdstWork);
}

} // namespace qx::modules
