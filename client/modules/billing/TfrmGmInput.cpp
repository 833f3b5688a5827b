/*
 * Runs a per-site, per-month input entry window. The grid lists the catalogue items with contract,
 * execution, earlier input and the month's editable amount, mixed with class subtotals, totals and
 * change-contract rows, all read by one SQL built from kSource, kRows and kRowColumns. Key-row
 * passes on the provider keep a gminpd row for each catalogue item in the month and a gminpm
 * header row. After each sent amount the subtotal helper re-reads the affected totals. The header
 * figures come from a site-total query and the gminpm/gmdem header query. The rates and the remark
 * are saved when focus leaves them and before searching, printing, aggregating or closing. The
 * aggregation panel's six boxes produce UPDATEs that fill the month's amounts from other ledgers.
 */
#include "TfrmGmInput.h"

#include "AggregationPanel.h"
#include "CommonProcs.h"
#include "DataErrors.h"
#include "KeyRowCompleter.h"
#include "PeriodSelector.h"
#include "RecordSet.h"
#include "RecordSetGrid.h"
#include "ReportRows.h"
#include "Remote.h"
#include "SiteSelector.h"
#include "SubtotalRows.h"

#include <QCheckBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QSignalBlocker>

namespace qx::modules {

using data::FieldKind;
using data::FieldType;
using data::RecordSet;
using data::Sql;

namespace {

const QString kAmount = QStringLiteral("###,###,###,###");
// The edit mask has no thousands separators, so a typed amount is plain digits.
const QString kAmountEdit = QStringLiteral("############");
const QString kProvider = QStringLiteral("dstpGmInptF1");
const QString kAggProvider = QStringLiteral("dstpFind8");
// Every row that is not a catalogue item carries this idiscode: class subtotals, the detail total,
// change contracts, the change total and the grand total. setSubtotals refuses editing on it, and
// the painter makes such rows read-only.
const QString kTotalCode = QStringLiteral("ZZZ");
const int kAmountWidth = 104;

// A number as the rate boxes take it: digits with an optional sign and decimals.
const QString kNumberPattern = QStringLiteral("^\\s*-?[0-9]+(\\.[0-9]+)?\\s*$");

// Contract and execution of the site's items, and the input up to the month: earlier months
// as prekumk, the month as idkumkr.
const char *const kSource =
    "src as (select cdiscode iscode, coalesce(cdconkumk, 0) con, coalesce(cdexekumk, 0) exe, "
    "        0::numeric pre, 0::numeric cur, null::numeric raw "
    "   from gmconexed where cdmid = :mid and cdscode = :site "
    "    and cdsucode = '##########' and cdno = '0' "
    " union all "
    " select idiscode, 0, 0, "
    "        case when iddate < :month then coalesce(idkumkr, 0) else 0 end, "
    "        case when iddate = :month then coalesce(idkumkr, 0) else 0 end, "
    "        case when iddate = :month then idkumkr end "
    "   from gminpd where idmid = :mid and idscode = :site "
    "    and idsucode = '##########' and iddate <= :month), "
    "items as (select b.ibrcode, b.ibcode, b.ibname, s.iscode, s.isname, "
    "        coalesce(sum(a.con), 0)::numeric cdconkumk, "
    "        coalesce(sum(a.exe), 0)::numeric cdexekumk, "
    "        coalesce(sum(a.pre), 0)::numeric prekumk, "
    // The month's amount as stored (an empty one stays empty: the change set finds its row
    // by what was read).
    "        max(a.raw)::numeric idkumkr "
    "   from gmitems s join gmitemb b on b.ibmid = s.ismid and b.ibcode = s.ircode "
    "   left outer join src a on a.iscode = s.iscode "
    "  where s.ismid = :mid "
    "  group by b.ibrcode, b.ibcode, b.ibname, s.iscode, s.isname), "
    "changes as (select chno, chsname, coalesce(chtkumk, 0)::numeric chtkumk "
    "   from gmconh where chmid = :mid and chscode = :site) ";

// The rows of the comparison: items, class subtotals, detail total, change contracts, their
// total and the grand total, every one with the month's key.
const char *const kRows =
    "rows as ("
    " select ibrcode::varchar(3) ibrcode, ibcode::varchar(3) ibcode, ibname::varchar(20) ibname, "
    "        iscode::varchar(3) iscode, isname::varchar(40) isname, iscode::varchar(3) idiscode, "
    "        cdconkumk, cdexekumk, prekumk, idkumkr from items "
    " union all "
    " select ibrcode, case when ibrcode in ('01', '02', '03') then max(ibcode) else '' end, '', "
    "        'ZZY', '소계', 'ZZZ', sum(cdconkumk), sum(cdexekumk), sum(prekumk), "
    "        coalesce(sum(idkumkr), 0) "
    "   from items group by ibrcode "
    " union all "
    " select '', coalesce(max(ibcode), ''), '', 'ZZZ', '상세 합계', 'ZZZ', "
    "        coalesce(sum(cdconkumk), 0), coalesce(sum(cdexekumk), 0), "
    "        coalesce(sum(prekumk), 0), coalesce(sum(idkumkr), 0) from items "
    " union all "
    " select '', 'ZZY', '', 'ZZY', (chno || '차 ' || coalesce(chsname, ''))::varchar(40), 'ZZZ', "
    "        chtkumk, 0, 0, 0 from changes "
    " union all "
    " select '', 'ZZY', '', 'ZZZ', '변경 합계', 'ZZZ', coalesce(sum(chtkumk), 0), 0, 0, 0 "
    "   from changes "
    " union all "
    " select '', 'ZZZ', '', 'ZZZ', '총합계', 'ZZZ', "
    "        coalesce((select sum(cdconkumk) from items), 0) "
    "          + coalesce((select sum(chtkumk) from changes), 0), "
    "        coalesce(sum(cdexekumk), 0), coalesce(sum(prekumk), 0), coalesce(sum(idkumkr), 0) "
    "   from items) ";

// Each row, totals included, gets the gminpd key from the parameters (:mid, :site, the fixed
// idsucode and :month) plus its own idiscode. This lets an edited item row be written back under
// the five key columns.
const char *const kRowColumns =
    "select r.ibrcode, r.ibcode, r.ibname, r.iscode, r.isname, "
    "       cast(:mid as varchar(10)) idmid, cast(:site as varchar(10)) idscode, "
    "       '##########'::varchar(10) idsucode, cast(:month as varchar(8)) iddate, r.idiscode, "
    "       r.cdconkumk, r.cdexekumk, r.prekumk, r.idkumkr from rows r ";

// A rate box's text as a number: anything but a number reads as 0.
QString rateAsNumber(const QString &column)
{
    // Builds an SQL expression that casts a rate column only when its text matches kNumberPattern.
    // For example " 12.5 " reads as 12.5, while "12%" or an empty text reads as 0.
    return QStringLiteral("(case when ") + column + QStringLiteral(" ~ '") + kNumberPattern +
           QStringLiteral("' then btrim(") + column + QStringLiteral(")::numeric else 0 end)");
}

// Record overload for the row painter; the RecordSet overload below serves the calc callback and
// figureOf.
Decimal dec(const data::Record &row, const char *name)
{
    return row.fieldByName(QString::fromLatin1(name)).asDecimal();
}

Decimal dec(const RecordSet &rs, const char *name)
{
    return rs.fieldByName(QString::fromLatin1(name)).asDecimal();
}

// A figure of a one-row record set; 0 while it is not open or empty.
Decimal figureOf(const RecordSet &rs, const char *name)
{
    // Lets showHeader run before a set was read or when the month has no header row: each figure
    // then reads as 0.
    if (!rs.isActive() || rs.isEmpty())
        return Decimal();
    return dec(rs, name);
}

} // namespace

TfrmGmInput::TfrmGmInput(WorkContext &context, QWidget *parent)
    : LedgerWindow(context, QStringLiteral("TfrmGmInput"), Scope::SiteMonth, parent)
{
    setWindowTitle(kCaption);
    btnExe = setSearchButton(QStringLiteral("btnExe"), QStringLiteral("조회"));

    // The figure panel is built before the list, so m_figures holds every box before any read
    // calls showHeader.
    addAboveGrid(buildFigures());

    LedgerList lines;
    lines.recordSet = QStringLiteral("cdsGmInptD");
    lines.provider = QStringLiteral("dstpGmInptD");
    lines.grid = QStringLiteral("dgrdGmInptD");
    lines.table = QStringLiteral("gminpd");
    // These five columns identify one gminpd row. They must match the columns kRowColumns supplies
    // and the items key pass.
    lines.keys = {QStringLiteral("idmid"), QStringLiteral("idscode"), QStringLiteral("idsucode"),
                  QStringLiteral("iddate"), QStringLiteral("idiscode")};
    lines.columns = {LedgerColumn("isname", "상세항목", 130, true),
                     LedgerColumn("cdconkumk", "계약금액", kAmountWidth, true),
                     LedgerColumn("cdexekumk", "실행금액", kAmountWidth, true),
                     LedgerColumn("eperstr", "계약율", 56, true),
                     LedgerColumn("prekumk", "전월 투입누계", kAmountWidth, true),
                     LedgerColumn("pperstr", "실행율", 56, true),
                     LedgerColumn("idkumkr", "당월 투입금액", kAmountWidth),
                     LedgerColumn("mperstr", "실행율", 56, true),
                     LedgerColumn("totkumk", "누계 투입금액", kAmountWidth, true),
                     LedgerColumn("tperstr", "실행율", 56, true),
                     LedgerColumn("ejankumk", "실행잔액", kAmountWidth, true),
                     LedgerColumn("cjankumk", "계약잔액", kAmountWidth, true)};
    // Only the amount columns get display and edit masks; the rate columns are text filled by the
    // calc callback.
    for (const char *f : {"cdconkumk", "cdexekumk", "prekumk", "idkumkr", "totkumk", "ejankumk",
                          "cjankumk"}) {
        lines.formats.insert(QString::fromLatin1(f), kAmount);
        lines.editFormats.insert(QString::fromLatin1(f), kAmountEdit);
    }
    // Only the month's amount of an item is the table's; the rest is shown beside it.
    lines.notWritten = {QStringLiteral("ibrcode"),   QStringLiteral("ibcode"),
                        QStringLiteral("ibname"),    QStringLiteral("iscode"),
                        QStringLiteral("isname"),    QStringLiteral("cdconkumk"),
                        QStringLiteral("cdexekumk"), QStringLiteral("prekumk")};
    lines.command = [this] { return listCommand(); };
    dgrdGmInptD = setList(lines);
    cdsGmInptD = list;
    setRowsMadeByWindow();
    // Example: contract 1,000, execution 800, earlier input 300 and the month's 200 give totkumk
    // 500, ejankumk 300 and cjankumk 500. All four rates are taken against the contract: 80%, 30%,
    // 20% and 50%, in the form PercentText gives.
    for (const char *f : {"totkumk", "ejankumk", "cjankumk"})
        list->addField(QString::fromLatin1(f), FieldType::Numeric, FieldKind::Calculated);
    for (const char *f : {"eperstr", "pperstr", "mperstr", "tperstr"})
        list->addField(QString::fromLatin1(f), FieldType::Text, FieldKind::Calculated);
    list->setOnCalcFields([](RecordSet &rs) {
        const Decimal con = dec(rs, "cdconkumk");
        const Decimal total = dec(rs, "prekumk") + dec(rs, "idkumkr");
        rs.fieldByName(QStringLiteral("totkumk")).setAsDecimal(total);
        rs.fieldByName(QStringLiteral("ejankumk")).setAsDecimal(dec(rs, "cdexekumk") - total);
        rs.fieldByName(QStringLiteral("cjankumk")).setAsDecimal(con - total);
        rs.fieldByName(QStringLiteral("eperstr")).setAsString(rateText(dec(rs, "cdexekumk"), con));
        rs.fieldByName(QStringLiteral("pperstr")).setAsString(rateText(dec(rs, "prekumk"), con));
        rs.fieldByName(QStringLiteral("mperstr")).setAsString(rateText(dec(rs, "idkumkr"), con));
        rs.fieldByName(QStringLiteral("tperstr")).setAsString(rateText(total, con));
    });
    // The read keeps an absent month amount as null, so the row is matched by its read values. A
    // row posted without an amount is written as 0.
    list->setBeforePost([](RecordSet &rs) {
        if (rs.fieldByName(QStringLiteral("idkumkr")).isNull())
            rs.fieldByName(QStringLiteral("idkumkr")).setAsDecimal(Decimal());
    });

    // The header set is opened by readHeader and the site-total set by showTotals. showHeader
    // reads both through figureOf.
    cdsGmInptM = new RecordSet(QStringLiteral("cdsGmInptM"), this);
    cdsGmInptTot = new RecordSet(QStringLiteral("cdsGmInptTot"), this);

    // Every catalogue item has its row in every month read; the rows of items gone from the
    // catalogue go in every month; the month has its header row. One transaction.
    KeyRowCompleter::Pass items;
    items.table = QStringLiteral("gminpd");
    // Keyed on the month, so only the month being read gets rows inserted for items that have
    // none.
    items.keyColumns = lines.keys;
    items.wanted = QStringLiteral(
        "select ismid, cast(:site as varchar(10)), '##########'::varchar(10), "
        "cast(:month as varchar(8)), iscode from gmitems where ismid = :mid");
    items.existing = QStringLiteral(
        "select idmid, idscode, idsucode, iddate, idiscode from gminpd "
        "where idmid = :mid and idscode = :site and iddate = :month");
    // Keyed without the month, and existing is grouped so an item counts once across all months.
    // With removeOrphans on and insertMissing off, this pass only deletes the rows, in any month
    // of the site, whose item code is no longer in gmitems.
    KeyRowCompleter::Pass removed;
    removed.table = QStringLiteral("gminpd");
    removed.keyColumns = {QStringLiteral("idmid"), QStringLiteral("idscode"),
                          QStringLiteral("idsucode"), QStringLiteral("idiscode")};
    removed.wanted = QStringLiteral("select ismid, cast(:site as varchar(10)), "
                                    "'##########'::varchar(10), iscode from gmitems "
                                    "where ismid = :mid");
    removed.existing = QStringLiteral("select idmid, idscode, idsucode, idiscode from gminpd "
                                      "where idmid = :mid and idscode = :site "
                                      "group by idmid, idscode, idsucode, idiscode");
    removed.removeOrphans = true;
    removed.insertMissing = false;
    // Ensures the one gminpm row for the site and month. saveRates only updates that row and never
    // inserts it.
    KeyRowCompleter::Pass header;
    header.table = QStringLiteral("gminpm");
    header.keyColumns = {QStringLiteral("immid"), QStringLiteral("imscode"),
                         QStringLiteral("imsucode"), QStringLiteral("imdate")};
    header.wanted = QStringLiteral("select cast(:mid as varchar(10)), cast(:site as varchar(10)), "
                                   "'##########'::varchar(10), cast(:month as varchar(8))");
    header.existing = QStringLiteral("select immid, imscode, imsucode, imdate from gminpm "
                                     "where immid = :mid and imscode = :site "
                                     "and imsucode = '##########' and imdate = :month");
    // The three passes are handed over together under the gminpd provider.
    setKeyRows(kProvider, {items, removed, header});

    // Total and change rows (idiscode 'ZZZ') refuse editing; after an amount was sent, the
    // class subtotal, the detail total and the grand total take the month's sums again.
    setSubtotals(QStringLiteral("idiscode"), kTotalCode, kTotalRefused,
                 {QStringLiteral("ibrcode"), QStringLiteral("ibcode"), QStringLiteral("iscode")},
                 {QStringLiteral("idkumkr")}, [this](RecordSet &fresh) {
                     fresh.setConnection(&connection());
                     fresh.setProviderName(QStringLiteral("dstpGmInptTotPost"));
                     // Re-reads only the edited row's class subtotal (iscode 'ZZY' of that
                     // ibrcode) and the 'ZZZ' rows whose ibcode is not 'ZZY', which are the detail
                     // total and the grand total. The change rows and their total are left out
                     // because an amount cannot change them.
                     fresh.setCommandText(totalsOfClassCommand(
                         list->fieldByName(QStringLiteral("ibrcode")).asString()));
                     fresh.open();
                     // Reports failure when the read did not open or returned no rows.
                     return fresh.isActive() && !fresh.isEmpty();
                 });
    subtotals->setCopyEveryFreshRow(true);
    const QColor buttonFace = subtotals->color();
    dgrdGmInptD->setRowPainter([buttonFace](const data::Record &row, const GridColumn &,
                                            GridCellStyle &style) {
        const QString ibcode = row.fieldByName(QStringLiteral("ibcode")).asString();
        const QString iscode = row.fieldByName(QStringLiteral("iscode")).asString();
        const bool total = row.fieldByName(QStringLiteral("idiscode")).asString() == kTotalCode;
        if (total) {
            style.readOnly = true;
            // The grand total is the only row with ibcode 'ZZZ'. Otherwise iscode 'ZZZ' marks the
            // detail total or the change total.
            if (ibcode == kTotalCode)
                style.background = kGrandTotal;
            else if (iscode == kTotalCode)
                style.background = QColor(192, 192, 192);
            else
                style.background = buttonFace; // class subtotals and change contracts
            style.text = Qt::black;
        }
        // Applied after the total colours, so any row whose execution less input is negative turns
        // red. For example, execution 800, earlier input 500 and the month's 400 leave -100.
        const Decimal left = dec(row, "cdexekumk") - dec(row, "prekumk") - dec(row, "idkumkr");
        if (left < Decimal())
            style.text = Qt::red;
    });

    // The remark of the month under the grid; Enter breaks its lines.
    addBelowGrid(new QLabel(QStringLiteral("비고")));
    gimmemo1 = new QPlainTextEdit;
    gimmemo1->setObjectName(QStringLiteral("gimmemo1"));
    gimmemo1->setFixedHeight(60);
    setTextInput(gimmemo1);
    // The event filter saves the remark when focus leaves it.
    keepEnter(gimmemo1);
    gimmemo1->installEventFilter(this);
    addBelowGrid(gimmemo1);
    // The remark follows the window's editable state, as the rate boxes do in buildFigures.
    bindEditable([this](bool editable) { gimmemo1->setReadOnly(!editable); });

    AggregationPanel *agg = aggregationPanel();
    agg->setProvider(kAggProvider);
    agg->setHeading(kAggregationTitle, AggregationPanel::kQuestion);
    agg->setAskBeforeRun(false);
    // With no box ticked the panel still runs; aggregationCommands is only asked for the boxes
    // that are ticked.
    agg->setRunWithNothingTicked(true);
    agg->setKeepOpen(true);
    agg->setDoneText(QString());
    const QStringList captions = {
        QStringLiteral("직접노무비-노임청구기성관리(현장(실행))"),
        QStringLiteral("간접노무비-노임청구기성관리 본사                     (전도금부가세,    "
                       "                          부가세중 부가세 '1' 제외)"),
        QStringLiteral("자재비"), QStringLiteral("장비비(/1.1 부가세 별도)"),
        QStringLiteral("외주공사비(/1.1 부가세 별도)"), QStringLiteral("경비(경리부)")};
    for (int i = 0; i < captions.size(); ++i) {
        // Box i becomes aggregation case i + 1, so the six captions map to cases 1–6. i is
        // captured by value for each box.
        QCheckBox *box = agg->addBox(captions.at(i), [this, i] { return aggregationCommands(i + 1); });
        box->setObjectName(QStringLiteral("CheckBox%1").arg(i + 1));
        aggBoxes << box;
    }

    setPrint(
        QStringLiteral("61010"), reports::TfrmGMQ61010::defaultTitle, reports::TfrmGMQ61010::code,
        [this] { return reportTitle(); }, [this] { return reportContext().arguments(); });
    // Pending grid edits are posted first and the rates and remark saved next. The panel opens
    // only when both succeed, so the UPDATEs start from stored values.
    btnAgg = addButton(
        QStringLiteral("btnAgg"), QStringLiteral("집계작업"),
        [this] {
            if (postPending() && saveMemo())
                aggregation->open();
        },
        true);
    btnPrint = addButton(QStringLiteral("btnPrint"), QStringLiteral("출력"), [this] {
        // Saving first makes the printed rates and remark the ones stored for the month.
        if (saveMemo())
            printList();
    });
    // Closing is held up when saving the rates or the remark fails.
    addCloseStep([this] { return saveMemo(); });
    resize(1240, 720);
    start();
}

// The grid's columns come in pairs of amount and rate, and each title spans its pair. Row 1 holds
// billing figures, row 3 contract, execution and input figures, and row 4 the two editable
// progress rates and their combined value.
QWidget *TfrmGmInput::buildFigures()
{
    auto *panel = new QGroupBox;
    panel->setObjectName(QStringLiteral("pnlFigures"));
    auto *grid = new QGridLayout(panel);
    grid->setContentsMargins(4, 4, 4, 4);
    grid->setHorizontalSpacing(4);
    grid->setVerticalSpacing(2);
    const auto title = [&](int row, int column, const QString &text) {
        auto *l = new QLabel(text, panel);
        l->setAlignment(Qt::AlignCenter);
        grid->addWidget(l, row, column, 1, 2);
    };
    const auto place = [&](int row, int column, const QString &amount, const QString &rate) {
        if (!amount.isEmpty())
            grid->addWidget(addFigure(amount), row, column);
        if (!rate.isEmpty()) {
            QLineEdit *r = addFigure(rate);
            r->setFixedWidth(52);
            grid->addWidget(r, row, column + 1);
        }
    };
    title(0, 0, QStringLiteral("계약금액"));
    title(0, 2, QStringLiteral("전월누계기성"));
    title(0, 4, QStringLiteral("당월기성"));
    title(0, 6, QStringLiteral("기성합계"));
    title(0, 8, QStringLiteral("잔여기성"));
    place(1, 0, QStringLiteral("tcdconkumk"), QString());
    place(1, 2, QStringLiteral("hprekumk"), QStringLiteral("calcdpperstr"));
    place(1, 4, QStringLiteral("hijkumk"), QStringLiteral("calcdnpperstr"));
    place(1, 6, QStringLiteral("hsumkumk"), QStringLiteral("calcdnspperstr"));
    place(1, 8, QStringLiteral("jandemkumk"), QStringLiteral("calcjperstr"));
    title(2, 0, QStringLiteral("실행금액"));
    title(2, 2, QStringLiteral("전월까지투입"));
    title(2, 4, QStringLiteral("당월투입"));
    title(2, 6, QStringLiteral("투입합계"));
    title(2, 8, QStringLiteral("기성-투입"));
    // Execution has no rate beside it. Column 1 instead holds a labelled box with execution
    // against contract.
    grid->addWidget(addFigure(QStringLiteral("tcdexekumk")), 3, 0);
    {
        auto *row = new QHBoxLayout;
        row->addWidget(new QLabel(QStringLiteral("실행율"), panel));
        QLineEdit *r = addFigure(QStringLiteral("calcaggexestr"));
        r->setFixedWidth(52);
        row->addWidget(r);
        grid->addLayout(row, 3, 1);
    }
    place(3, 2, QStringLiteral("tprekumk"), QStringLiteral("calcaggpperstr"));
    place(3, 4, QStringLiteral("tidkumkr"), QStringLiteral("calcaggmperstr"));
    place(3, 6, QStringLiteral("calcsumsum"), QStringLiteral("calcaggtperstr"));
    place(3, 8, QStringLiteral("demexinkumk"), QStringLiteral("calcdiperstr"));

    auto *rates = new QHBoxLayout;
    rates->addWidget(new QLabel(QStringLiteral("공정율"), panel));
    const auto rateBox = [&](const QString &caption, const QString &name, bool editable) {
        rates->addWidget(new QLabel(caption, panel));
        QLineEdit *box = addFigure(name, editable);
        box->setFixedWidth(70);
        rates->addWidget(box);
        rates->addWidget(new QLabel(QStringLiteral("%"), panel));
        return box;
    };
    imsn1 = rateBox(QStringLiteral("노무비공정율"), QStringLiteral("imsn1"), true);
    imsn2 = rateBox(QStringLiteral("자재 공정율"), QStringLiteral("imsn2"), true);
    rateBox(QStringLiteral("공정율 합계"), QStringLiteral("calcsum"), false);
    rates->addStretch();
    grid->addLayout(rates, 4, 0, 1, 10);
    // The validator also accepts partial text such as "-" or "12." while typing. saveRates checks
    // the final text against the stricter kNumberPattern.
    for (QLineEdit *box : {imsn1, imsn2}) {
        box->setValidator(new QRegularExpressionValidator(
            QRegularExpression(QStringLiteral("-?[0-9]*(\\.[0-9]*)?")), box));
        box->setAlignment(Qt::AlignRight);
        setCodeInput(box);
        // The event filter saves the rates when focus leaves either box.
        box->installEventFilter(this);
        bindEditable([box](bool editable) { box->setReadOnly(!editable); });
    }
    return panel;
}

// Every figure box is registered by name. showHeader fills boxes by that name and reportContext
// copies all of them into the report figures.
QLineEdit *TfrmGmInput::addFigure(const QString &name, bool editable)
{
    auto *box = new QLineEdit;
    box->setObjectName(name);
    box->setReadOnly(!editable);
    box->setAlignment(Qt::AlignRight);
    // Wide enough for tens of billions ("16,370,562,708").
    box->setMinimumWidth(editable ? 60 : 104);
    m_figures.insert(name, box);
    return box;
}

QString TfrmGmInput::rateText(const Decimal &value, const Decimal &base)
{
    return PercentText(value, base);
}

Decimal TfrmGmInput::rateSum(const Decimal &rate1, const Decimal &rate2)
{
    return ((rate1 + rate2) * Decimal(50)).truncated(0).divided(Decimal(100), 2);
}

// The order puts each class subtotal (iscode 'ZZY', ibcode set to the class's highest ibcode)
// after that class's items. The detail total (highest ibcode, 'ZZZ') follows the last class. Next
// come the change rows ('ZZY', 'ZZY'), their total ('ZZY', 'ZZZ') and finally the grand total
// ('ZZZ', 'ZZZ').
Sql TfrmGmInput::listCommand() const
{
    return bound(Sql(QStringLiteral("with ") + QString::fromUtf8(kSource) + QStringLiteral(", ") +
                     QString::fromUtf8(kRows) + QString::fromUtf8(kRowColumns) +
                     QStringLiteral("order by r.ibcode, r.iscode, r.isname")));
}

// :class is bound after bound(), adding the edited row's ibrcode to the window's parameters.
Sql TfrmGmInput::totalsOfClassCommand(const QString &subtotalClass) const
{
    Sql sql(QStringLiteral("with ") + QString::fromUtf8(kSource) + QStringLiteral(", ") +
            QString::fromUtf8(kRows) + QString::fromUtf8(kRowColumns) +
            QStringLiteral("where (r.iscode = 'ZZY' and r.ibcode <> 'ZZY' "
                           "       and r.ibrcode = cast(:class as varchar(3))) "
                           "   or (r.iscode = 'ZZZ' and r.ibcode <> 'ZZY')"));
    sql = bound(sql);
    sql.bind(QStringLiteral("class"), subtotalClass);
    return sql;
}

// Uses kSource without the item rows. The change contracts are added to the contract sum, so
// cdconkumk here is the item contract plus every change contract. This is the base showHeader uses
// for most rates.
Sql TfrmGmInput::siteTotalsCommand() const
{
    return bound(Sql(
        QStringLiteral("with ") + QString::fromUtf8(kSource) +
        QStringLiteral("select coalesce(sum(con), 0)::numeric cdconkumk, "
                       "coalesce(sum(exe), 0)::numeric cdexekumk, "
                       "coalesce(sum(pre), 0)::numeric prekumk, "
                       "coalesce(sum(cur), 0)::numeric idkumkr "
                       "from (select con, exe, pre, cur from src union all "
                       "select chtkumk, 0, 0, 0 from changes) t")));
}

// The rates come both as numbers through rateAsNumber and as the raw stored text (imsn1text,
// imsn2text), which saveRates compares against. The billing sums and the contract sum are joined
// "on true", so the set has one row when the month's gminpm row exists and none otherwise.
Sql TfrmGmInput::headerCommand() const
{
    return bound(Sql(
        QStringLiteral("select m.immid, m.imscode, m.imsucode, m.imdate, ") +
        rateAsNumber(QStringLiteral("m.imsn1")) + QStringLiteral(" imsn1, ") +
        rateAsNumber(QStringLiteral("m.imsn2")) +
        QStringLiteral(" imsn2, m.imsn1 imsn1text, m.imsn2 imsn2text, "
                       "coalesce(d.prekumk, 0)::numeric prekumk, "
                       "coalesce(d.ijkumk, 0)::numeric ijkumk, "
                       "(coalesce(d.prekumk, 0) + coalesce(d.ijkumk, 0))::numeric sumkumk, "
                       "coalesce(c.cdconkumk, 0)::numeric cdconkumk "
                       "from gminpm m "
                       "left outer join (select sum(case when ddate < :yyyymm "
                       "  then coalesce(ijkumk, 0) else 0 end) prekumk, "
                       "  sum(case when ddate = :yyyymm then coalesce(ijkumk, 0) else 0 end) "
                       "  ijkumk from gmdem where mid = :mid and scode = :site "
                       "  and ddate <= :yyyymm) d on true "
                       "left outer join (select sum(cdconkumk) cdconkumk from gmconexed "
                       "  where cdmid = :mid and cdscode = :site and cdsucode = '##########' "
                       "  and cdno = '0') c on true "
                       "where m.immid = :mid and m.imscode = :site "
                       "and m.imsucode = '##########' and m.imdate = :month")));
}

// Each UPDATE sets the month's idkumkr of every item whose ispcode equals the link code to one
// summed value. "having count(*) > 0" makes a source with no rows return no row instead of a null
// sum, so the update matches nothing.
QList<Sql> TfrmGmInput::aggregationCommands(int box) const
{
    // The month's input of the items linked to :link, set from a sum of the site and month;
    // a source without rows for the month leaves the amounts as they are.
    const auto update = [this](const QString &sum, const QString &link) {
        Sql sql(QStringLiteral("update gminpd d set idkumkr = a.kumk from (") + sum +
                QStringLiteral(") a where d.idmid = :mid and d.idscode = :site "
                               "and d.idsucode = '##########' and d.iddate = :month "
                               "and d.idiscode in (select iscode from gmitems "
                               "where ismid = :mid and ispcode = :link)"));
        sql = bound(sql);
        sql.bind(QStringLiteral("link"), link);
        return sql;
    };
    const QString labour = QStringLiteral(
        "select sum(coalesce(n.ndkumk, 0))::numeric kumk from gmnoimdem n "
        "join gmitemncb b on b.member_mid = n.member_mid and b.incbcode = n.ndbcode "
        "join gmitemnca c on c.member_mid = b.member_mid and c.incacode = b.incacode "
        "where n.member_mid = :mid and n.ndscode = :site and n.nddate = :month ");
    // Box 1 takes site labour (incagubn '0') into link 01.
    switch (box) {
    case 1:
        return {update(labour + QStringLiteral("and c.incagubn = '0' having count(*) > 0"),
                       QStringLiteral("01"))};
    // The outer select subtracts the VAT sum from h. With no head-office labour rows, h is empty
    // and nothing is updated.
    case 2: {
        // Head-office labour without the VAT lines the site marks, less the advance fund's VAT.
        const QString headOffice =
            labour +
            QStringLiteral(
                "and c.incagubn = '1' and not (coalesce(b.incbgubn1, '') = '11' and exists ("
                "select 1 from gmitemncv v where v.member_mid = n.member_mid "
                "and v.incvscode = n.ndscode and v.incvbcode = n.ndccode "
                "and v.incvbigo1 = '1')) having count(*) > 0");
        const QString vat = QStringLiteral(
            "select coalesce(sum(coalesce(k.dkoutpt, 0)), 0) from gmdkumk k "
            "join gmitema i on i.iamid = k.dkmid and i.iacode = k.dkiacode "
            "join gmitemp p on p.ipmid = i.iamid and p.ipcode = i.iapcode "
            "where k.dkmid = :mid and k.dkscode = :site and substr(k.dkdate, 1, 6) = :yyyymm "
            "and i.iaiscode = '1' and p.ipccode = '1'");
        return {update(QStringLiteral("select (h.kumk - (") + vat +
                           QStringLiteral("))::numeric kumk from (") + headOffice +
                           QStringLiteral(") h"),
                       QStringLiteral("02"))};
    }
    // The sum is divided by 1.1 and truncated, so 1,100,000 becomes 1,000,000 and 1,000 becomes
    // 909.
    case 3:
        return {update(QStringLiteral("select trunc(sum(coalesce(cjkumk, 0)) / 1.1)::numeric kumk "
                                      "from gmjjinput where cjmid = :mid and cjdate = :month "
                                      "and cjscode = :site having count(*) > 0"),
                       QStringLiteral("03"))};
    // jdgubn '1' feeds link 04 and '0' feeds link 05.
    case 4:
    case 5:
        return {update(QStringLiteral("select trunc(sum(coalesce(jddemkumk, 0)) / 1.1)::numeric "
                                      "kumk from gmjangdem where jdmid = :mid "
                                      "and jdddate = :month and jdscode = :site and jdgubn = '") +
                           (box == 4 ? QStringLiteral("1") : QStringLiteral("0")) +
                           QStringLiteral("' having count(*) > 0"),
                       box == 4 ? QStringLiteral("04") : QStringLiteral("05"))};
    // Four updates share one source: links 06, 07 and 09 each take one wm amount column. Link 08
    // takes the first of wmgj1–wmgj3 whose nmconf flag is '3'.
    case 6: {
        const QString from = QStringLiteral(
            " from workmon w left outer join nmconf n on n.member_mid = w.member_mid "
            "where w.member_mid = :mid and w.wmnal = :month and w.wmscode = :site "
            "having count(*) > 0");
        return {update(QStringLiteral("select sum(coalesce(w.wmykum, 0))::numeric kumk") + from,
                       QStringLiteral("06")),
                update(QStringLiteral("select sum(coalesce(w.wmbkum, 0))::numeric kumk") + from,
                       QStringLiteral("07")),
                update(QStringLiteral(
                           "select sum(case when n.ncgj1kum = '3' then coalesce(w.wmgj1, 0) "
                           "when n.ncgj2kum = '3' then coalesce(w.wmgj2, 0) "
                           "when n.ncgj3kum = '3' then coalesce(w.wmgj3, 0) else 0 end)::numeric "
                           "kumk") +
                           from,
                       QStringLiteral("08")),
                update(QStringLiteral("select sum(coalesce(w.wmgkum, 0))::numeric kumk") + from,
                       QStringLiteral("09"))};
    }
    // Any other box number gives no commands.
    default:
        return {};
    }
}

bool TfrmGmInput::canSearch()
{
    // The remark and rates of the month on screen are kept before another month is read.
    if (!saveMemo())
        return false;
    // A search also needs a chosen site and a four-digit year.
    return site->hasSite() && QString::number(period->year()).size() == 4;
}

// The header is read before the remark. Both fill widgets from the month just read, and readMemo
// records the site and month that the later saves write to.
void TfrmGmInput::afterRead()
{
    readHeader();
    readMemo();
}

void TfrmGmInput::readHeader()
{
    data::OpenRemote(connection(), *cdsGmInptM, QStringLiteral("dstpGmInptM"), headerCommand());
    // The stored texts are kept untrimmed; saveRates compares trimmed copies against the boxes.
    m_ratesStored1 = cdsGmInptM->isActive() && !cdsGmInptM->isEmpty()
                         ? cdsGmInptM->fieldByName(QStringLiteral("imsn1text")).asString()
                         : QString();
    m_ratesStored2 = cdsGmInptM->isActive() && !cdsGmInptM->isEmpty()
                         ? cdsGmInptM->fieldByName(QStringLiteral("imsn2text")).asString()
                         : QString();
    // Blocks the boxes' signals while their text is replaced by the stored values.
    const QSignalBlocker b1(imsn1), b2(imsn2);
    imsn1->setText(m_ratesStored1.trimmed());
    imsn2->setText(m_ratesStored2.trimmed());
}

// Without an active list the totals set is not re-read and keeps whatever it held. showHeader runs
// either way.
void TfrmGmInput::showTotals()
{
    // The site totals change with every amount sent.
    if (list && list->isActive())
        data::OpenRemote(connection(), *cdsGmInptTot, QStringLiteral("dstpGmInptTot"),
                         siteTotalsCommand());
    showHeader();
}

void TfrmGmInput::showHeader()
{
    // When the totals set is not open or empty, every figure box, the header-based ones included,
    // is cleared.
    const bool open = cdsGmInptTot->isActive() && !cdsGmInptTot->isEmpty();
    const auto set = [this, open](const QString &name, const QString &text) {
        if (QLineEdit *box = m_figures.value(name))
            box->setText(open ? text : QString());
    };
    const auto amount = [](const Decimal &d) { return FormatMask(d, kAmount); };
    const Decimal con = figureOf(*cdsGmInptTot, "cdconkumk");
    const Decimal exe = figureOf(*cdsGmInptTot, "cdexekumk");
    const Decimal pre = figureOf(*cdsGmInptTot, "prekumk");
    const Decimal cur = figureOf(*cdsGmInptTot, "idkumkr");
    const Decimal hCon = figureOf(*cdsGmInptM, "cdconkumk");
    const Decimal hPre = figureOf(*cdsGmInptM, "prekumk");
    const Decimal hCur = figureOf(*cdsGmInptM, "ijkumk");
    const Decimal hSum = figureOf(*cdsGmInptM, "sumkumk");
    // Example: contract 10,000, billing total 6,000, earlier input 3,000 and the month's 1,000
    // give jandemkumk 4,000, calcsumtot 4,000 and demexinkumk 2,000. The billing rates below use
    // hCon, the header's contract without change contracts. The other rates use con, which
    // includes them.
    const Decimal left = con - hSum;
    const Decimal input = pre + cur;
    const Decimal diff = hSum - input;
    set(QStringLiteral("tcdconkumk"), amount(con));
    set(QStringLiteral("tcdexekumk"), amount(exe));
    set(QStringLiteral("tprekumk"), amount(pre));
    set(QStringLiteral("tidkumkr"), amount(cur));
    set(QStringLiteral("hprekumk"), amount(hPre));
    set(QStringLiteral("hijkumk"), amount(hCur));
    set(QStringLiteral("hsumkumk"), amount(hSum));
    set(QStringLiteral("jandemkumk"), amount(left));
    set(QStringLiteral("calcsumsum"), amount(input));
    set(QStringLiteral("demexinkumk"), amount(diff));
    set(QStringLiteral("calcaggexestr"), rateText(exe, con));
    set(QStringLiteral("calcaggpperstr"), rateText(pre, con));
    set(QStringLiteral("calcaggmperstr"), rateText(cur, con));
    set(QStringLiteral("calcaggtperstr"), rateText(input, con));
    set(QStringLiteral("calcjperstr"), rateText(left, con));
    set(QStringLiteral("calcdiperstr"), rateText(diff, con));
    set(QStringLiteral("calcdpperstr"), rateText(hPre, hCon));
    set(QStringLiteral("calcdnpperstr"), rateText(hCur, hCon));
    set(QStringLiteral("calcdnspperstr"), rateText(hSum, hCon));
    // Text that does not parse counts as 0 in the combined rate.
    const Decimal r1 = TryToFloat(imsn1->text()).value_or(Decimal());
    const Decimal r2 = TryToFloat(imsn2->text()).value_or(Decimal());
    set(QStringLiteral("calcsum"), FormatMask(rateSum(r1, r2), u"###,###,###,###.##"));
}

bool TfrmGmInput::saveRates()
{
    // Nothing was read yet (no memo site), or the window is read-only: there is nothing to save,
    // and the caller may go on.
    if (m_memoSite.isEmpty() || !isEditable())
        return true;
    const QString t1 = imsn1->text().trimmed(), t2 = imsn2->text().trimmed();
    // Unchanged rates, after trimming, send no request.
    if (t1 == m_ratesStored1.trimmed() && t2 == m_ratesStored2.trimmed())
        return true;
    const QRegularExpression number(kNumberPattern);
    for (QLineEdit *box : {imsn1, imsn2}) {
        const QString t = box->text().trimmed();
        if (!t.isEmpty() && !number.match(t).hasMatch()) {
            MsgBox(kRateNotNumber, windowTitle(), mbOk | mbIconError);
            box->setFocus();
            return false;
        }
    }
    // Keyed on m_memoSite and m_memoMonth, the site and month last read. Rates typed there are
    // written to that month even after the selectors change.
    Sql sql(QStringLiteral("update gminpm set imsn1 = cast(:sn1 as varchar(20)), "
                           "imsn2 = cast(:sn2 as varchar(20)) "
                           "where immid = cast(:mid as varchar(10)) "
                           "and imscode = cast(:site as varchar(10)) "
                           "and imsucode = '##########' and imdate = cast(:month as varchar(8))"));
    sql.bind(QStringLiteral("sn1"), t1)
        .bind(QStringLiteral("sn2"), t2)
        .bind(QStringLiteral("mid"), session().memberId)
        .bind(QStringLiteral("site"), m_memoSite)
        .bind(QStringLiteral("month"), m_memoMonth);
    try {
        data::ExecRemote(connection(), QList<Sql>{sql}, kProvider);
    } catch (const data::RemoteError &e) {
        MsgBox(e.text(), windowTitle(), mbOk | mbIconError);
        return false;
    }
    // The stored texts move forward only after the request succeeded, so a failed save is tried
    // again on the next call.
    m_ratesStored1 = t1;
    m_ratesStored2 = t2;
    showHeader();
    return true;
}

void TfrmGmInput::readMemo()
{
    // searchedYyyymm() plus "01" forms the month key that saveRates and saveMemo use.
    m_memoSite = searchedSite();
    m_memoMonth = searchedYyyymm() + QStringLiteral("01");
    RecordSet memo(QStringLiteral("cdsGmInpMemo"));
    Sql sql(QStringLiteral("select * from gminpmemo where member_mid = :mid and gimscode = :site "
                           "and gimsucode = '##########' and gimdate = :month"));
    data::OpenRemote(connection(), memo, QStringLiteral("dstpGmInpMemo"), bound(sql));
    m_memoStored = memo.isActive() && !memo.isEmpty()
                       ? memo.fieldByName(QStringLiteral("gimmemo1")).asString()
                       : QString();
    const QSignalBlocker block(gimmemo1);
    gimmemo1->setPlainText(m_memoStored);
}

bool TfrmGmInput::saveMemo()
{
    // Rates are saved first; if that fails, the remark is not written and the caller stops.
    if (!saveRates())
        return false;
    if (m_memoSite.isEmpty() || !isEditable() || gimmemo1->toPlainText() == m_memoStored)
        return true;
    const QString text = gimmemo1->toPlainText();
    const auto keyed = [&](const char *command) {
        return Sql(QString::fromUtf8(command))
            .bind(QStringLiteral("mid"), session().memberId)
            .bind(QStringLiteral("site"), m_memoSite)
            .bind(QStringLiteral("month"), m_memoMonth)
            .bind(QStringLiteral("memo"), text);
    };
    // The update changes an existing remark and the insert runs only when none exists. Both go in
    // one ExecRemote call.
    try {
        // The month's remark is replaced, or made when the month has none; one request.
        data::ExecRemote(
            connection(),
            QList<Sql>{keyed("update gminpmemo set gimmemo1 = cast(:memo as text) "
                             "where member_mid = cast(:mid as varchar(10)) "
                             "and gimscode = cast(:site as varchar(10)) "
                             "and gimsucode = '##########' "
                             "and gimdate = cast(:month as varchar(8))"),
                       keyed("insert into gminpmemo (member_mid, gimscode, gimsucode, gimdate, "
                             "gimmemo1) select cast(:mid as varchar(10)), "
                             "cast(:site as varchar(10)), '##########', "
                             "cast(:month as varchar(8)), cast(:memo as text) "
                             "where not exists (select 1 from gminpmemo "
                             "where member_mid = cast(:mid as varchar(10)) "
                             "and gimscode = cast(:site as varchar(10)) "
                             "and gimsucode = '##########' "
                             "and gimdate = cast(:month as varchar(8)))")},
            QStringLiteral("dstpGmInpMemo"));
    } catch (const data::RemoteError &e) {
        MsgBox(e.text(), windowTitle(), mbOk | mbIconError);
        return false;
    }
    // Remembered only after success, so an unchanged remark later sends nothing.
    m_memoStored = text;
    return true;
}

bool TfrmGmInput::eventFilter(QObject *watched, QEvent *event)
{
    // A failure inside a save is handled by guarded. The event always goes on to the base filter.
    if (event->type() == QEvent::FocusOut) {
        if (watched == gimmemo1)
            guarded([this] { saveMemo(); });
        else if (watched == imsn1 || watched == imsn2)
            guarded([this] { saveRates(); });
    }
    return LedgerWindow::eventFilter(watched, event);
}

QString TfrmGmInput::reportTitle() const
{
    return reports::TfrmGMQ61010::title(period->year(), period->month());
}

reports::GMQ61010Context TfrmGmInput::reportContext() const
{
    reports::GMQ61010Context c;
    // The site code and name come from the selector as it stands now, and the manager is looked up
    // for that code.
    c.siteCode = site->siteCode();
    c.siteName = site->siteName();
    c.memo = gimmemo1->toPlainText();
    // The site's manager for the header, as the site window keeps it.
    RecordSet manager(QStringLiteral("cdstSql"));
    Sql sql(QStringLiteral("select si.smanager from site si left outer join sitenote sn "
                           "on sn.member_mid = si.member_mid and sn.scode = si.scode "
                           "where si.member_mid = :mid and si.scode = :site"));
    sql.bind(QStringLiteral("mid"), session().memberId);
    sql.bind(QStringLiteral("site"), c.siteCode);
    data::OpenRemote(connection(), manager, QStringLiteral("dstpGmBuDemFind1"), sql);
    if (manager.isActive() && !manager.isEmpty())
        c.manager = manager.fieldByName(QStringLiteral("smanager")).asString();
    // Figures are copied as the boxes show them, masks and rate texts included.
    for (auto it = m_figures.cbegin(); it != m_figures.cend(); ++it)
        c.figures.insert(it.key(), it.value()->text());
    c.rows = ReportRowsOf(*cdsGmInptD);
    return c;
}

} // namespace qx::modules
