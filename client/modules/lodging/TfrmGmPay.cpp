/*
 * Lists and edits one site's monthly payment lines in gmpayment: worker wages (kind '0') on the
 * inherited list and every other kind on a second record set shown on its own tab. Each tab posts
 * through its own ChangeSetWriter, whose reread refreshes that tab and the footer totals, and
 * afterRead keeps the second tab in step with every read of the first. The aggregation boxes each
 * return a delete of their kinds followed by inserts built from the labour, lodging, restaurant
 * and claim tables. Printing, the transfer-list export and the monitoring workbook read gmpayment
 * afresh once pending edits are posted.
 */
#include "TfrmGmPay.h"

#include "AggregationPanel.h"
#include "ChangeSetWriter.h"
#include "CommonProcs.h"
#include "DataErrors.h"
#include "ExcelExport.h"
#include "FindCode.h"
#include "GridKeys.h"
#include "OutputActions.h"
#include "PeriodSelector.h"
#include "RecordSet.h"
#include "RecordSetGrid.h"
#include "Remote.h"
#include "ReportRows.h"
#include "SiteSelector.h"
#include "lodging/GMQ43010.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QVBoxLayout>

#include <xlsxwriter.h>

namespace qx::modules {

using data::RecordSet;
using data::Sql;

namespace {

// Amounts show with thousands separators but are edited as bare digits (kEditFormat), so a typed
// 1500000 displays as 1,500,000.
const QString kAmountFormat = QStringLiteral("###,###,###,###");
const QString kEditFormat = QStringLiteral("############");
// Provider the aggregation panel runs its commands through; writeTransferList opens cdstWork
// through the same name.
const QString kExecProvider = QStringLiteral("dstpGmPayF1");

// The kind name as every list, export and print shows it.
const char *const kKindName =
    "(case g.gpgubn when '1' then '시공도' when '2' then '숙소임차료' when '3' then '숙소관리비' "
    " when '4' then '식당' when '5' then '지게차' when '6' then '코아' when '7' then '렌탈' "
    " when '8' then '숙소임차료' when '9' then '숙소관리비' when 'X' then '기타' "
    " when 'Z' then '전도금' else '' end)::varchar(20)";

// Shared by the worker query and readOthers so both record sets carry the same fields; null
// amounts read as 0, and gpvat keeps one decimal place while the other amounts are whole.
const char *const kColumns =
    "g.member_mid, g.gpdate, g.gpscode, g.gpgubn, g.gpseq, g.gpcode, g.gpname, g.gpcname, "
    "g.gpbankname, g.gprelation, g.gpbank, g.gpbname, g.gpbankno, "
    "coalesce(g.gptotal, 0)::numeric(15, 0) as gptotal, coalesce(g.gpgong, 0)::numeric(15, 0) as gpgong, "
    "coalesce(g.gpkumk, 0)::numeric(15, 0) as gpkumk, coalesce(g.gpvat, 0)::numeric(15, 1) as gpvat, "
    "g.gpbigo, g.gpregdate, g.gptel ";

// The pick list of the kinds.
class KindDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // Offers the kind names in the order of kinds(). Only the name goes back to the model;
    // checkOther turns it into gpgubn when the row posts.
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &,
                          const QModelIndex &) const override
    {
        auto *box = new QComboBox(parent);
        for (const auto &k : TfrmGmPay::kinds())
            if (k.second != u"8" && k.second != u"9")
                box->addItem(k.first);
        return box;
    }
    // A name missing from the list, such as a blank cell, gives findText -1, which std::max turns
    // into index 0, the first kind.
    void setEditorData(QWidget *editor, const QModelIndex &index) const override
    {
        auto *box = static_cast<QComboBox *>(editor);
        box->setCurrentIndex(std::max(0, box->findText(index.data(Qt::EditRole).toString())));
    }
    // Writes the caption only; gpgubn is left as it was until the before-post hook maps the name
    // to a code.
    void setModelData(QWidget *editor, QAbstractItemModel *model,
                      const QModelIndex &index) const override
    {
        model->setData(index, static_cast<QComboBox *>(editor)->currentText(), Qt::EditRole);
    }
};

} // namespace

// Name/code pairs in a fixed order, built once on first use. checkOther reads entries 1 and 2 by
// position as the rent and management names, so an entry inserted ahead of them changes that
// mapping. Codes 8 and 9 have no entry; they share the names of 2 and 3.
const QList<QPair<QString, QString>> &TfrmGmPay::kinds()
{
    static const QList<QPair<QString, QString>> list{
        {QStringLiteral("시공도"), QStringLiteral("1")},   {QStringLiteral("숙소임차료"), QStringLiteral("2")},
        {QStringLiteral("숙소관리비"), QStringLiteral("3")}, {QStringLiteral("식당"), QStringLiteral("4")},
        {QStringLiteral("지게차"), QStringLiteral("5")},   {QStringLiteral("코아"), QStringLiteral("6")},
        {QStringLiteral("렌탈"), QStringLiteral("7")},     {QStringLiteral("기타"), QStringLiteral("X")},
        {QStringLiteral("전도금"), QStringLiteral("Z")}};
    return list;
}

// Compares the trimmed name with each entry and returns the first matching code, or empty text
// when none matches. Because 8 and 9 are absent, '숙소임차료' yields '2' here.
QString TfrmGmPay::kindCode(const QString &name)
{
    for (const auto &k : kinds())
        if (k.first == name.trimmed())
            return k.second;
    return {};
}

// Builds a yyyy/mm/dd birth date: dashes are dropped, the seventh digit picks the century and the
// first six give year, month and day. For "800101-1234567" the digits become "8001011234567", the
// seventh is '1', so the result is "1980/01/01". Fewer than seven characters, or a non-digit in
// seventh place, returns empty, which writeMonitoringWorkbook takes as a row to skip. Month and
// day are not range-checked.
QString TfrmGmPay::birthDate(const QString &residentNo)
{
    QString n = residentNo;
    n.remove(u'-');
    if (n.size() < 7)
        return {};
    QString century;
    switch (n.at(6).unicode()) {
    case '1': case '2': case '5': case '6':
        century = QStringLiteral("19");
        break;
    case '3': case '4': case '7': case '8':
        century = QStringLiteral("20");
        break;
    case '9': case '0':
        century = QStringLiteral("18");
        break;
    default:
        return {};
    }
    return century + n.left(2) + u'/' + n.mid(2, 2) + u'/' + n.mid(4, 2);
}

// Strips dashes and closing parentheses, then regroups 11 digits as 3-4-4 and 10 digits as 3-3-4:
// "01012345678" becomes "010-1234-5678" and "0311234567" becomes "031-123-4567". Any other length
// comes back stripped but ungrouped.
QString TfrmGmPay::phoneText(const QString &phone)
{
    QString d = phone;
    d.remove(u'-');
    d.remove(u')');
    if (d.size() == 11)
        return d.left(3) + u'-' + d.mid(3, 4) + u'-' + d.mid(7);
    if (d.size() == 10)
        return d.left(3) + u'-' + d.mid(3, 3) + u'-' + d.mid(6);
    return d;
}

// The list member is used right after setList, so every hook attached to it comes after that call;
// start() runs last, once all widgets and hooks are in place.
TfrmGmPay::TfrmGmPay(WorkContext &context, QWidget *parent)
    : LedgerWindow(context, QStringLiteral("TfrmGmPay"), Scope::SiteMonth, parent)
{
    setWindowTitle(kCaption);
    setLock(QStringLiteral("GMPAY"));
    site->setLookup(SiteSelector::standardLookupNamed());

    // The worker tab is the inherited list: kind '0' lines keyed by member, month, site, kind and
    // sequence, the same five keys the second writer uses.
    LedgerList workers;
    workers.recordSet = QStringLiteral("cdstGmPay1");
    workers.provider = QStringLiteral("dstpGmPay1");
    workers.grid = QStringLiteral("dgrdPay1");
    workers.table = QStringLiteral("gmpayment");
    workers.keys = {QStringLiteral("member_mid"), QStringLiteral("gpdate"), QStringLiteral("gpscode"),
                    QStringLiteral("gpgubn"), QStringLiteral("gpseq")};
    workers.columns = {LedgerColumn("gpcode", "주민등록번호", 110), LedgerColumn("gpname", "성명", 70),
                       LedgerColumn("gptel", "전화번호", 100),     LedgerColumn("gpcname", "외주", 100),
                       LedgerColumn("gpbankname", "예금주", 70),  LedgerColumn("gprelation", "관계", 45),
                       LedgerColumn("gpbname", "은행명", 80),     LedgerColumn("gpbankno", "계좌번호", 130),
                       LedgerColumn("gpkumk", "금액", 95),        LedgerColumn("gpbigo", "비고", 120)};
    // Display and edit masks are registered under each amount field name.
    for (const char *f : {"gpkumk", "gpvat", "gptotal", "gpgong", "gptkumk"}) {
        workers.formats.insert(QString::fromLatin1(f), kAmountFormat);
        workers.editFormats.insert(QString::fromLatin1(f), kEditFormat);
    }
    // gpgubnname and gptkumk are computed by queries, so the writer leaves them out of its
    // statements.
    workers.notWritten = {QStringLiteral("gpgubnname"), QStringLiteral("gptkumk")};
    // The :mid, :month and :site markers are left to bound(); only kind '0' lines are read,
    // ordered by sequence and code.
    workers.command = [this] {
        return bound(Sql(QStringLiteral("select %1 from gmpayment g where g.member_mid = :mid "
                                        "   and g.gpdate = :month and g.gpscode = :site "
                                        "   and g.gpgubn = '0' order by g.gpgubn, g.gpseq, g.gpcode")
                             .arg(QString::fromLatin1(kColumns))));
    };
    dgrdPay1 = setList(workers);
    cdstGmPay1 = list;
    // checkWorker runs before each post and stops it with a message when the input is refused.
    list->setBeforePost([this](RecordSet &rs) { checkWorker(rs); });
    // New worker rows are filled by defaults with kind '0'; the two texts are the delete question
    // and its caption.
    setUserLines([this](RecordSet &rs) { defaults(rs, QStringLiteral("0")); },
                 QStringLiteral("삭제하시겠습니까?"), QStringLiteral("삭제"));
    // After the writer sends, the worker rows are read again and the totals recomputed so the
    // footer matches what was stored.
    writer->setReread([this] { readList(); showTotals(); });
    // The cell action on the code or the name column opens the labour lookup for the current row.
    keys->setCellAction(QStringLiteral("gpcode"), [this] { chooseWorker(); });
    keys->setCellAction(QStringLiteral("gpname"), [this] { chooseWorker(); });

    // The other payees, on their own tab.
    cdstGmPay2 = new RecordSet(QStringLiteral("cdstGmPay2"), this);
    dgrdPay2 = new RecordSetGrid(this);
    dgrdPay2->setObjectName(QStringLiteral("dgrdPay2"));
    dgrdPay2->setColumns({LedgerColumn("gpgubnname", "구분", 80), LedgerColumn("gpcode", "코드", 80),
                          LedgerColumn("gpname", "성명", 100), LedgerColumn("gpbankname", "예금주", 70),
                          LedgerColumn("gprelation", "관계", 45), LedgerColumn("gpbname", "은행명", 80),
                          LedgerColumn("gpbankno", "계좌번호", 130), LedgerColumn("gpkumk", "금액", 95),
                          LedgerColumn("gpvat", "부가세", 85), LedgerColumn("gptkumk", "합계", 95, true),
                          LedgerColumn("gpbigo", "비고", 120)});
    dgrdPay2->setRecordSet(cdstGmPay2);
    // Column 0 is gpgubnname, so the kind is picked by name through KindDelegate rather than typed
    // as a code.
    dgrdPay2->setItemDelegateForColumn(0, new KindDelegate(dgrdPay2));
    // Lodgings through the advance fund stand out.
    dgrdPay2->setRowPainter([](const data::Record &row, const GridColumn &, GridCellStyle &style) {
        const QString kind = row.value(QStringLiteral("gpgubn")).toString();
        if (kind == u"8" || kind == u"9")
            style.text = QColor(255, 0, 128);
    });
    bindEditable(dgrdPay2);
    // A second writer sends this tab to the same table with the same keys, so each tab posts on
    // its own; callers needing both saved call postPending and then writer2->postAndSend.
    writer2 = new ChangeSetWriter(this, cdstGmPay2, QStringLiteral("gmpayment"), workers.keys,
                                  dgrdPay2);
    writer2->setCaption(kCaption);
    // After this tab is sent, only its own rows are read again, then the footer is recomputed.
    writer2->setReread([this] { readOthers(); showTotals(); });
    cdstGmPay2->setBeforePost([this](RecordSet &rs) { checkOther(rs); });
    keys2 = new GridKeys(dgrdPay2);
    // New rows on this tab start as kind '6' with the name '코아', the matching pair in kinds().
    cdstGmPay2->setOnNewRecord([this](RecordSet &rs) { defaults(rs, QStringLiteral("6")); });
    // Append and Insert both add the row at the end; rows are ordered by kind and sequence when
    // reread. Both do nothing when the window is read-only or the set is closed.
    keys2->setAppend([this] {
        if (isEditable() && cdstGmPay2->isActive())
            cdstGmPay2->append();
    });
    keys2->setInsert([this] {
        if (isEditable() && cdstGmPay2->isActive())
            cdstGmPay2->append();
    });
    // Deleting needs an open, non-empty set and a Yes to the question.
    keys2->setDelete([this] {
        if (isEditable() && cdstGmPay2->isActive() && !cdstGmPay2->isEmpty() &&
            MsgBox(QStringLiteral("삭제하시겠습니까?"), QStringLiteral("삭제"), mbYesNo) == idYes)
            cdstGmPay2->deleteRecord();
    });
    // The cell action on code or name opens the customer lookup for this tab.
    keys2->setCellAction(QStringLiteral("gpcode"), [this] { chooseCustomer(); });
    keys2->setCellAction(QStringLiteral("gpname"), [this] { chooseCustomer(); });

    // The tab widget takes the inherited grid's place in its parent's layout before the grid
    // becomes the first tab, so the tabs sit where the grid was.
    tabs = new QTabWidget(this);
    tabs->setObjectName(QStringLiteral("tabs"));
    grid->parentWidget()->layout()->replaceWidget(grid, tabs);
    tabs->addTab(grid, QStringLiteral("근로자 노임"));
    tabs->addTab(dgrdPay2, QStringLiteral("기타"));

    // Footer boxes filled by showTotals: each captioned box starts a group, and the uncaptioned
    // boxes after it hold that group's VAT and sum.
    edtWorkerKumk = addTotal(QStringLiteral("edtWorkerKumk"), QStringLiteral("근로자노임 계"));
    edtWorkerTotal = addTotal(QStringLiteral("edtWorkerTotal"), {});
    edtOtherKumk = addTotal(QStringLiteral("edtOtherKumk"), QStringLiteral("노임 계"));
    edtOtherVat = addTotal(QStringLiteral("edtOtherVat"), {});
    edtOtherTotal = addTotal(QStringLiteral("edtOtherTotal"), {});
    edtFundKumk = addTotal(QStringLiteral("edtFundKumk"), QStringLiteral("전도금 계"));
    edtFundVat = addTotal(QStringLiteral("edtFundVat"), {});
    edtFundTotal = addTotal(QStringLiteral("edtFundTotal"), {});
    edtSiteKumk = addTotal(QStringLiteral("edtSiteKumk"), QStringLiteral("현장계"));
    edtSiteVat = addTotal(QStringLiteral("edtSiteVat"), {});
    edtSiteTotal = addTotal(QStringLiteral("edtSiteTotal"), {});

    // Each checked box adds its command list when the panel runs; all four boxes start checked.
    AggregationPanel *agg = aggregationPanel();
    agg->setProvider(kExecProvider);
    agg->setHeading(QStringLiteral("집계작업"),
                    QStringLiteral("구분별로 삭제후 집계합니다. \n집계작업을 하시겠습니까?"));
    agg->setRunQuestion(kAggregateQuestion, QStringLiteral("집계작업"));
    agg->setDoneText(kAggregateDone);
    // The command lists are built only when a box's lambda is called, so they bind the site and
    // month current at run time.
    cbWorkers = agg->addBox(QStringLiteral("근로자 노임"), [this] { return workerCommands(); });
    cbRooms = agg->addBox(QStringLiteral("숙소임차료, 숙소관리비"), [this] { return roomCommands(); });
    cbMeals = agg->addBox(QStringLiteral("식당"), [this] { return mealCommands(); });
    cbClaims = agg->addBox(QStringLiteral("노임청구(코아/렌탈)"), [this] { return claimCommands(); });
    for (QCheckBox *b : {cbWorkers, cbRooms, cbMeals, cbClaims})
        b->setChecked(true);
    cbWorkers->setObjectName(QStringLiteral("cbWorkers"));
    cbRooms->setObjectName(QStringLiteral("cbRooms"));
    cbMeals->setObjectName(QStringLiteral("cbMeals"));
    cbClaims->setObjectName(QStringLiteral("cbClaims"));
    // Both tabs are posted and sent first, so no pending edit is lost when aggregation deletes and
    // reinserts lines; if either step fails the panel does not open.
    btnAggregate = addButton(
        QStringLiteral("btnAggregate"), QStringLiteral("집계작업"),
        [this] {
            if (postPending() && writer2->postAndSend())
                aggregation->open();
        },
        true);

    // The report title takes the selected month, and its arguments come from printArguments, which
    // reads the lines afresh.
    setPrint(
        QStringLiteral("43010"), QStringLiteral("통장계좌번호"), reports::TfrmGMQ43010::code,
        [this] { return reports::TfrmGMQ43010::title(period->month()); },
        [this] { return printArguments(); });
    btnPrint = addButton(QStringLiteral("btnPrint"), QStringLiteral("출력"), [this] { printList(); });
    // The transfer list is written from its own rows, through a grid never shown.
    cdstWork = new RecordSet(QStringLiteral("cdstWork"), this);
    dgrdWork = new RecordSetGrid(this);
    dgrdWork->setObjectName(QStringLiteral("dgrdWork"));
    dgrdWork->hide();
    dgrdWork->setColumns({LedgerColumn("gpgubnname", "번호", 60), LedgerColumn("gpname", "성명", 80),
                          LedgerColumn("gpbankname", "예금주", 80), LedgerColumn("gprelation", "관계", 44),
                          LedgerColumn("gpbname", "은행", 80), LedgerColumn("gpbankno", "계좌번호", 130),
                          LedgerColumn("amount", "금액", 80), LedgerColumn("gpbigo", "비고", 120)});
    dgrdWork->setRecordSet(cdstWork);
    // Writes whatever cdstWork holds through the hidden grid's columns, titled by
    // transferListTitle; writeTransferList fills the rows first.
    transferExcel = new ExcelAction(this, dgrdWork, [this] { return transferListTitle(); });
    btnExcel = addButton(QStringLiteral("btnExcel"), QStringLiteral("엑셀저장"),
                         [this] { writeTransferList(); });
    btnMonitoring = addButton(QStringLiteral("btnMonitoring"), QStringLiteral("하도급지킴이"),
                              [this] { writeMonitoringWorkbook(); });

    // A new site or period triggers a search only once a site is chosen; the search runs inside
    // guarded().
    connect(site, &SiteSelector::siteChanged, this, [this] {
        if (site->hasSite())
            guarded([this] { search(); });
    });
    connect(period, &PeriodSelector::periodChanged, this, [this] {
        if (site->hasSite())
            guarded([this] { search(); });
    });
    // On close the second tab is posted and sent; a false result from that step is passed back as
    // the step's result.
    addCloseStep([this] { return writer2->postAndSend(); });
    resize(1100, 620);
    start();
}

// ---- reading -------------------------------------------------------------------------------

Sql TfrmGmPay::withFilter(Sql s) const
{
    // Only binds the common markers; no further condition is added to the list query.
    return bound(std::move(s));
}

// Every read of the worker list is followed by a read of the other tab, so both show the same site
// and month.
void TfrmGmPay::afterRead()
{
    readOthers();
}

void TfrmGmPay::readOthers()
{
    // Closed first so OpenRemote reopens it with the fresh query and its computed fields.
    cdstGmPay2->close();
    // The roomadmin join is limited to lodging kinds 2, 3, 8 and 9, so rgubnsum is null on every
    // other line; showTotals and the exports read rgubnsum '1' as a lodging charged through the
    // advance fund.
    OpenRemote(connection(), *cdstGmPay2, QStringLiteral("dstpGmPay2"),
               bound(Sql(QStringLiteral("select %1, r.rgubnsum, %2 as gpgubnname, "
                                        "  (coalesce(g.gpkumk, 0) + coalesce(g.gpvat, 0))::numeric(17, 1) "
                                        "      as gptkumk "
                                        "  from gmpayment g left outer join roomadmin r "
                                        "    on r.member_mid = g.member_mid and r.rscode = g.gpscode "
                                        "   and r.rrcode = g.gpcode and g.gpgubn in ('2', '3', '8', '9') "
                                        " where g.member_mid = :mid and g.gpdate = :month "
                                        "   and g.gpscode = :site and g.gpgubn <> '0' "
                                        " order by g.gpgubn, g.gpseq, g.gpcode")
                             .arg(QString::fromLatin1(kColumns), QString::fromUtf8(kKindName)))));
    // The room's charging, the kind name and the line total are shown, never written.
    if (cdstGmPay2->isActive())
        for (const char *f : {"rgubnsum", "gpgubnname", "gptkumk"})
            cdstGmPay2->fieldByName(QString::fromLatin1(f)).setInUpdate(false);
}

// Workers are summed by the record set; the other tab is summed row by row because each line goes
// either to the advance-fund group or to the other group. The site totals add workers and the
// other group when the worker list has rows, otherwise the advance-fund group and the other group.
// With workers 100, others 50 and fund 30, the site amount is 150 with worker rows and 80 without.
void TfrmGmPay::showTotals()
{
    auto show = [](QLineEdit *box, const Decimal &v) { box->setText(FormatMask(v, kAmountFormat)); };
    Decimal wk, wv;
    if (list->isActive()) {
        wk = list->sum(QStringLiteral("gpkumk"));
        wv = list->sum(QStringLiteral("gpvat"));
    }
    show(edtWorkerKumk, wk);
    show(edtWorkerTotal, wk + wv);
    // The advance-fund group: lines of lodgings charged through the advance fund, and kind 'Z'.
    Decimal fk, fv, ok, ov;
    if (cdstGmPay2->isActive()) {
        for (int i = 0; i < cdstGmPay2->recordCount(); ++i) {
            const data::Record r = cdstGmPay2->record(i);
            // Kind 'Z' always counts as advance fund; lodging lines count when their lodging has
            // rgubnsum '1', and every other kind has a null rgubnsum and falls to the other group.
            const bool fund = r.value(QStringLiteral("rgubnsum")).toString() == u"1" ||
                              r.value(QStringLiteral("gpgubn")).toString() == u"Z";
            (fund ? fk : ok) += r.fieldByName(QStringLiteral("gpkumk")).asDecimal();
            (fund ? fv : ov) += r.fieldByName(QStringLiteral("gpvat")).asDecimal();
        }
    }
    show(edtFundKumk, fk);
    show(edtFundVat, fv);
    show(edtFundTotal, fk + fv);
    show(edtOtherKumk, ok);
    show(edtOtherVat, ov);
    show(edtOtherTotal, ok + ov);
    if (list->isActive() && !list->isEmpty()) {
        show(edtSiteKumk, wk + ok);
        show(edtSiteVat, wv + ov);
        show(edtSiteTotal, wk + wv + ok + ov);
    } else {
        show(edtSiteKumk, fk + ok);
        show(edtSiteVat, fv + ov);
        show(edtSiteTotal, fk + fv + ok + ov);
    }
}

// ---- lines ---------------------------------------------------------------------------------

void TfrmGmPay::defaults(RecordSet &rs, const QString &kind)
{
    // gpdate holds the first day of the searched month (yyyymm plus "01"); the account holder is
    // cleared, relation defaults to '본인' and every amount starts at zero.
    rs.fieldByName("member_mid").setAsString(session().memberId);
    rs.fieldByName("gpdate").setAsString(searchedYyyymm() + QStringLiteral("01"));
    rs.fieldByName("gpscode").setAsString(searchedSite());
    rs.fieldByName("gpgubn").setAsString(kind);
    rs.fieldByName("gpbankname").setAsString(QString());
    rs.fieldByName("gprelation").setAsString(QStringLiteral("본인"));
    for (const char *f : {"gptotal", "gpgong", "gpkumk", "gpvat"})
        rs.fieldByName(QString::fromLatin1(f)).setAsDecimal(Decimal());
    // Only non-worker lines get a kind name, '코아', which pairs with the code '6' that the second
    // tab passes in.
    if (kind != u"0")
        rs.fieldByName("gpgubnname").setAsString(QStringLiteral("코아"));
}

// A row being edited may not change its resident number from the value read; code and name may not
// be blank. Throwing data::Abort after the message stops the post.
void TfrmGmPay::checkWorker(RecordSet &rs)
{
    if (rs.state() == RecordSet::State::Edit &&
        rs.fieldByName("gpcode").asString() != rs.fieldByName("gpcode").oldValue().toString()) {
        MsgBox(kCodeLocked, kInputError, mbOk);
        throw data::Abort();
    }
    if (IsBlank(rs.fieldByName("gpcode").asString())) {
        MsgBox(kNoJuno, kCaption, mbOk);
        throw data::Abort();
    }
    if (IsBlank(rs.fieldByName("gpname").asString())) {
        MsgBox(kNoWorkerName, kCaption, mbOk);
        throw data::Abort();
    }
}

// Same checks as checkWorker for code and name, then maps the typed kind name back to gpgubn.
void TfrmGmPay::checkOther(RecordSet &rs)
{
    if (rs.state() == RecordSet::State::Edit &&
        rs.fieldByName("gpcode").asString() != rs.fieldByName("gpcode").oldValue().toString()) {
        MsgBox(kCodeLocked, kInputError, mbOk);
        throw data::Abort();
    }
    if (IsBlank(rs.fieldByName("gpcode").asString())) {
        MsgBox(kNoCode, kCaption, mbOk);
        throw data::Abort();
    }
    if (IsBlank(rs.fieldByName("gpname").asString())) {
        MsgBox(kNoName, kCaption, mbOk);
        throw data::Abort();
    }
    const QString current = rs.fieldByName("gpgubn").asString();
    const QString name = rs.fieldByName("gpgubnname").asString().trimmed();
    // A line stored as '8' named '숙소임차료' gets '2' from kindCode, but the test below keeps it '8';
    // renamed to '식당' it becomes '4'.
    QString code = kindCode(name);
    // The advance-fund lodging kinds keep their code under their shared names.
    if ((current == u"8" || current == u"9") &&
        name == kinds().value(current == u"8" ? 1 : 2).first)
        code = current;
    // Empty means the name matches no kind, so the post is refused.
    if (code.isEmpty()) {
        MsgBox(kUnknownKind, kInputError, mbOk);
        throw data::Abort();
    }
    // gpgubn is only written when the mapped code differs from the stored one.
    if (code != current)
        rs.fieldByName("gpgubn").setAsString(code);
}

// Offers this company's workers at the searched site whose laboruse is not '1', with the depositor
// falling back to the worker's name when blank. The chosen row fills code, name and bank fields of
// the current line; false means read-only, closed, or the lookup was cancelled.
bool TfrmGmPay::chooseWorker()
{
    if (!isEditable() || !list->isActive())
        return false;
    const auto row =
        CodeLookup(Sql("select l.ljuno, l.lname, coalesce(nullif(l.ldepositor, ''), l.lname) as holder, "
                       "       l.lbank, l.lbankno, b.bname "
                       "  from labor l left outer join bank b on b.member_mid = l.member_mid "
                       "   and b.bcode = l.lbank "
                       " where l.member_mid = :mid and l.lcomcode = :company and l.lscode = :site "
                       "   and coalesce(l.laboruse, '') <> '1' order by l.lname, l.ljuno")
                       .bind("mid", session().memberId)
                       .bind("company", session().businessUnitCode)
                       .bind("site", searchedSite()))
            .show(QStringLiteral("lname"), QStringLiteral("이름"), 130)
            .show(QStringLiteral("ljuno"), QStringLiteral("주민등록번호"), 100)
            .choose();
    if (!row)
        return false;
    // Puts the current row into edit unless it is already being inserted or edited; an empty set
    // is also sent to edit().
    if (list->isEmpty() || list->state() == RecordSet::State::Browse)
        list->edit();
    list->fieldByName("gpcode").setAsString(row->value("ljuno").toString());
    list->fieldByName("gpname").setAsString(row->value("lname").toString());
    list->fieldByName("gpbankname").setAsString(row->value("holder").toString());
    list->fieldByName("gpbank").setAsString(row->value("lbank").toString());
    list->fieldByName("gpbname").setAsString(row->value("bname").toString());
    list->fieldByName("gpbankno").setAsString(row->value("lbankno").toString());
    return true;
}

// Only customers with cchk '1' are offered; the customer name becomes gpname and its bank data
// fills the transfer fields.
bool TfrmGmPay::chooseCustomer()
{
    if (!isEditable() || !cdstGmPay2->isActive())
        return false;
    const auto row = CodeLookup(Sql("select c.ccode, c.cname, c.cbankname, c.cbank, c.cbankno, b.bname "
                                    "  from customer c left outer join bank b "
                                    "    on b.member_mid = c.member_mid and b.bcode = c.cbank "
                                    " where c.member_mid = :mid and c.cchk = '1' order by c.ccode")
                                    .bind("mid", session().memberId))
                         .show(QStringLiteral("ccode"), QStringLiteral("코드"), 80)
                         .show(QStringLiteral("cname"), QStringLiteral("거래처명"), 150)
                         .choose();
    if (!row)
        return false;
    RecordSet *rs = cdstGmPay2;
    if (rs->isEmpty() || rs->state() == RecordSet::State::Browse)
        rs->edit();
    rs->fieldByName("gpcode").setAsString(row->value("ccode").toString());
    rs->fieldByName("gpname").setAsString(row->value("cname").toString());
    rs->fieldByName("gpbankname").setAsString(row->value("cbankname").toString());
    rs->fieldByName("gpbank").setAsString(row->value("cbank").toString());
    rs->fieldByName("gpbname").setAsString(row->value("bname").toString());
    rs->fieldByName("gpbankno").setAsString(row->value("cbankno").toString());
    return true;
}

// ---- aggregation ---------------------------------------------------------------------------

namespace {

// Column list shared by every aggregation insert; each select must return these 19 columns in this
// order. gpseq is not among them.
const char *const kInsert =
    "insert into gmpayment (member_mid, gpdate, gpscode, gpgubn, gpcode, gpname, gpcname, "
    "  gpbankname, gprelation, gpbank, gpbname, gpbankno, gptotal, gpgong, gpkumk, gpvat, gpbigo, "
    "  gpregdate, gptel) ";

// Builds one marker per kind and binds it, so {"2", "3", "8", "9"} gives "gpgubn in
// (:k0,:k1,:k2,:k3)" with :k0 = '2' and so on; site, month and member are left to bound().
Sql deleteKinds(const QStringList &kinds)
{
    QStringList marks;
    for (int i = 0; i < kinds.size(); ++i)
        marks << QStringLiteral(":k%1").arg(i);
    Sql s(QStringLiteral("delete from gmpayment where member_mid = :mid and gpdate = :month "
                         "   and gpscode = :site and gpgubn in (%1)")
              .arg(marks.join(u',')));
    for (int i = 0; i < kinds.size(); ++i)
        s.bind(QStringLiteral("k%1").arg(i), kinds[i]);
    return s;
}

} // namespace

// Replaces the worker lines of the month: the delete of kind '0' comes before the insert, so
// running the aggregation again does not add the lines twice.
QList<Sql> TfrmGmPay::workerCommands() const
{
    // d, the sum of eight workmon columns with nulls as zero, is what a line subtracts as gpgong.
    const QString d = QStringLiteral(
        "(coalesce(w.wmgab, 0) + coalesce(w.wmju, 0) + coalesce(w.wmgj1, 0) + "
        " coalesce(w.wmgj2, 0) + coalesce(w.wmgj3, 0) + coalesce(w.wmbkum, 0) + "
        " coalesce(w.wmykum, 0) + coalesce(w.wmgkum, 0))");
    Sql insert(QString::fromLatin1(kInsert) + QStringLiteral(
        "select cast(:mid as varchar(10)), cast(:month as varchar(8)), cast(:site as varchar(10)), '0', x.ljuno, x.lname, x.cname, x.holder, '본인', x.lbank, "
        "       x.bname, x.lbankno, x.base, x.gong, x.base - x.gong, 0, x.bigo, current_timestamp, "
        "       x.lctel "
        "  from (select l.ljuno, l.lname, c.cname::varchar(40) as cname, "
        "               coalesce(nullif(l.ldepositor, ''), l.lname) as holder, l.lbank, "
        "               b.bname, l.lbankno, l.lctel, w.wmsucode, w.wmccode, w.wmocode, "
        "               v.ord, v.base, v.gong, v.bigo "
        "          from labor l "
        "          join workmon w on w.member_mid = l.member_mid and w.wmcomcode = l.lcomcode "
        "                        and w.wmjuno = l.ljuno "
        "          left outer join customer c on c.member_mid = w.member_mid and c.ccode = w.wmccode "
        "          left outer join bank b on b.member_mid = l.member_mid and b.bcode = l.lbank "
        "          cross join lateral (values "
        "              (1, coalesce(w.wmkum, 0), %1, ''), "
        "              (2, coalesce(w.wmsd1, 0), %1, '성과급'), "
        "              (3, coalesce(w.wmsd2, 0), "
        "                  case when coalesce(w.wmsd1, 0) = 0 then %1 else 0 end, '경비'), "
        "              (4, coalesce(w.wmsd3, 0), "
        "                  case when coalesce(w.wmsd1, 0) + coalesce(w.wmsd2, 0) = 0 then %1 "
        "                       else 0 end, '기타')) v(ord, base, gong, bigo) "
        "         where l.member_mid = :mid and l.lcomcode = :company and w.wmscode = :site "
        "           and w.wmnal = :month and v.base <> 0) x "
        " order by x.wmsucode, x.wmccode, x.wmocode, x.lname, x.ljuno, x.ord").arg(d));
    // :company is bound here from the session's business unit; the delete needs no such marker.
    insert.bind("company", session().businessUnitCode);
    return {bound(deleteKinds({QStringLiteral("0")})), bound(insert)};
}

// %1 is kindFund and %2 kindNormal (note the argument order), so a lodging with rgubnsum '1' gets
// the advance-fund kind and any other the normal one. Lines are grouped per lodging and its bank
// data.
QList<Sql> TfrmGmPay::roomCommands() const
{
    auto rooms = [](const QString &kindNormal, const QString &kindFund, const QString &pay,
                    const QString &vat, bool bank) {
        return Sql(QString::fromLatin1(kInsert) +
                   QStringLiteral(
                       "select cast(:mid as varchar(10)), cast(:month as varchar(8)), cast(:site as varchar(10)), "
                       "       case when c.rgubnsum = '1' then '%1' else '%2' end, l.rrcode, "
                       "       max(c.rname), null, %5, '본인', %6, %7, %8, 0, 0, sum(%3), sum(%4), "
                       "       null, current_timestamp, max(c.rhp) "
                       "  from gmworkroom l "
                       "  join roomadmin c on c.member_mid = l.member_mid and c.rscode = l.rscode "
                       "                  and c.rrcode = l.rrcode "
                       "  left outer join bank b on b.member_mid = c.member_mid and b.bcode = c.rbank "
                       " where l.member_mid = :mid and l.rscode = :site and l.rdate = :month "
                       " group by l.rrcode, c.rgubnsum, c.rbankname, c.rbank, b.bname, c.rbankno "
                       "having sum(%3) <> 0 or sum(%4) <> 0 "
                       " order by l.rrcode")
                       .arg(kindFund, kindNormal, pay, vat,
                            bank ? QStringLiteral("max(c.rbankname)") : QStringLiteral("null"),
                            bank ? QStringLiteral("max(c.rbank)") : QStringLiteral("null"),
                            bank ? QStringLiteral("max(b.bname)") : QStringLiteral("null"),
                            bank ? QStringLiteral("max(c.rbankno)") : QStringLiteral("null")));
    };
    // Rent (rpay2/rvat2) goes to kind 2 or 8 with the lodging's bank data; management (rpay3 to
    // rpay5 and their VAT) goes to kind 3 or 9 with null bank fields. A lodging whose pay and VAT
    // sums are both zero gets no line.
    return {bound(deleteKinds({"2", "3", "8", "9"})),
            bound(rooms("2", "8", "coalesce(l.rpay2, 0)", "coalesce(l.rvat2, 0)", true)),
            bound(rooms("3", "9",
                        "coalesce(l.rpay3, 0) + coalesce(l.rpay4, 0) + coalesce(l.rpay5, 0)",
                        "coalesce(l.rvat3, 0) + coalesce(l.rvat4, 0) + coalesce(l.rvat5, 0)", false))};
}

// Restaurant lines are all kind '4'; named lines carry the restaurant's code and name, unnamed
// ones an empty code and name plus a note in gpbigo.
QList<Sql> TfrmGmPay::mealCommands() const
{
    auto meals = [](bool named, const QString &kumk, const QString &vat, const QString &bigo) {
        return Sql(QString::fromLatin1(kInsert) +
                   QStringLiteral(
                       "select cast(:mid as varchar(10)), cast(:month as varchar(8)), cast(:site as varchar(10)), '4', %1, %2, null, max(c.cbankname), '본인', "
                       "       max(c.cbank), max(b.bname), max(c.cbankno), 0, 0, sum(%3), sum(%4), "
                       "       %5, current_timestamp, max(c.csmshp) "
                       "  from gmetcmast l "
                       "  left outer join customer c on c.member_mid = l.member_mid "
                       "                            and c.ccode = l.emrest "
                       "  left outer join bank b on b.member_mid = c.member_mid and b.bcode = c.cbank "
                       " where l.member_mid = :mid and l.emscode = :site and l.emdate = :month "
                       " group by l.emrest "
                       "having sum(%3) <> 0 or sum(%4) <> 0 "
                       " order by l.emrest")
                       .arg(named ? QStringLiteral("l.emrest") : QStringLiteral("''"),
                            named ? QStringLiteral("max(c.cname)") : QStringLiteral("''"), kumk,
                            vat, bigo));
    };
    // Builds a null-safe sum of three or four gmetcmast columns: z("emkumk13", "emkumk23",
    // "emkumk33") gives "coalesce(l.emkumk13, 0) + coalesce(l.emkumk23, 0) + coalesce(l.emkumk33,
    // 0)".
    auto z = [](const char *a, const char *b, const char *c, const char *d = nullptr) {
        QString s = QStringLiteral("coalesce(l.%1, 0) + coalesce(l.%2, 0) + coalesce(l.%3, 0)")
                        .arg(QString::fromLatin1(a), QString::fromLatin1(b), QString::fromLatin1(c));
        if (d)
            s += QStringLiteral(" + coalesce(l.%1, 0)").arg(QString::fromLatin1(d));
        return s;
    };
    // Per restaurant: one line for the main amounts with VAT, one for the '개인카드' amounts and one
    // for the '현금' amounts, the last two with VAT 0.
    return {bound(deleteKinds({"4"})),
            bound(meals(true, z("emkumk", "emkumk11", "emkumk21", "emkumk31"),
                        z("emvat", "emvat11", "emvat21", "emvat31"), QStringLiteral("null"))),
            bound(meals(false, z("emkumk13", "emkumk23", "emkumk33"), QStringLiteral("0"),
                        QStringLiteral("'개인카드'"))),
            bound(meals(false, z("emkumk14", "emkumk24", "emkumk34"), QStringLiteral("0"),
                        QStringLiteral("'현금'")))};
}

// Claim lines for kinds 6 and 7 from gmnoimdem rows whose ndccode is '#'.
QList<Sql> TfrmGmPay::claimCommands() const
{
    // There is no group by, so each insert writes exactly one line even when nothing matches, with
    // sums coalesced to 0 and code and name possibly null. gpkumk sums claims whose item group is
    // the given one; gpvat sums group '11' claims whose site setting incvgubn equals vatSetting.
    auto claim = [](const QString &kind, const QString &group, const QString &vatSetting) {
        return Sql(QString::fromLatin1(kInsert) +
                   QStringLiteral(
                       "select cast(:mid as varchar(10)), cast(:month as varchar(8)), cast(:site as varchar(10)), '%1', "
                       "       max(case when i.incbgubn1 = '%2' then n.ndbcode end), "
                       "       max(case when i.incbgubn1 = '%2' then i.incbname end), null, null, "
                       "       '본인', null, null, null, 0, 0, "
                       "       coalesce(sum(case when i.incbgubn1 = '%2' then n.ndkumk end), 0), "
                       "       coalesce(sum(case when i.incbgubn1 = '11' and v.incvgubn = '%3' "
                       "                         then n.ndkumk end), 0), "
                       "       null, current_timestamp, null "
                       "  from (select 1) one "
                       "  left outer join (gmnoimdem n "
                       "       join gmitemncb i on i.member_mid = n.member_mid and i.incbcode = n.ndbcode "
                       "       left outer join gmitemncv v on v.member_mid = n.member_mid "
                       "             and v.incvscode = n.ndscode and v.incvbcode = n.ndbcode) "
                       "    on n.member_mid = :mid and n.ndscode = :site and n.nddate = :month "
                       "   and n.ndccode = '#'")
                       .arg(kind, group, vatSetting));
    };
    // Kinds 6 and 7 are deleted together before their two single-line inserts.
    return {bound(deleteKinds({"6", "7"})), bound(claim("6", "06", "2")),
            bound(claim("7", "07", "3"))};
}

// ---- output --------------------------------------------------------------------------------

reports::ReportArguments TfrmGmPay::printArguments()
{
    // Reads straight from gmpayment, so the printout shows what is stored, not unsent edits.
    // Workers are numbered by row_number; other lines show their kind name, and lines of lodgings
    // charged through the advance fund print an amount of 0.
    RecordSet rows(QStringLiteral("cdstWork"));
    OpenRemote(connection(), rows, QStringLiteral("dstpGmPayF2"),
               bound(Sql(QStringLiteral(
                   "select * from ("
                   " select '0'::varchar(1) as grp, g.gpgubn, g.gpseq, g.gpcode, "
                   "        (row_number() over (order by g.gpgubn, g.gpseq))::varchar(20) as gpgubnname, "
                   "        g.gpname, g.gpbankname, g.gprelation, g.gpbname, g.gpbankno, "
                   "        (coalesce(g.gpkumk, 0) + coalesce(g.gpvat, 0))::numeric(17, 1) as noimtot, "
                   "        g.gpbigo "
                   "   from gmpayment g where g.member_mid = :mid and g.gpdate = :month "
                   "    and g.gpscode = :site and g.gpgubn = '0' "
                   " union all "
                   " select '1', g.gpgubn, g.gpseq, g.gpcode, %1, g.gpname, g.gpbankname, "
                   "        g.gprelation, g.gpbname, g.gpbankno, "
                   "        (case when r.rgubnsum = '1' then 0 "
                   "              else coalesce(g.gpkumk, 0) + coalesce(g.gpvat, 0) end)::numeric(17, 1), "
                   "        g.gpbigo "
                   "   from gmpayment g left outer join roomadmin r on r.member_mid = g.member_mid "
                   "    and r.rscode = g.gpscode and r.rrcode = g.gpcode "
                   "    and g.gpgubn in ('2', '3', '8', '9') "
                   "  where g.member_mid = :mid and g.gpdate = :month and g.gpscode = :site "
                   "    and g.gpgubn <> '0') t "
                   " order by grp, gpgubn, gpseq, gpcode")
                             .arg(QString::fromUtf8(kKindName)))));
    // The report context takes the site code trimmed, the site name and the rows read above.
    reports::GMQ43010Context c;
    c.siteCode = site->siteCode().trimmed();
    c.siteName = site->siteName();
    c.rows = ReportRowsOf(rows);
    return c.arguments();
}

// Month is padded to two digits, so March appears as "03".
QString TfrmGmPay::transferListTitle() const
{
    return site->siteName() + u'_' + QString::number(period->year()) + QStringLiteral("년 ") +
           QString::number(period->month()).rightJustified(2, u'0') + QStringLiteral("월_통장결제번호");
}

// Both tabs are posted and sent first, and an empty worker list stops the export with a message.
bool TfrmGmPay::writeTransferList()
{
    if (!postPending() || !writer2->postAndSend())
        return false;
    if (!list->isActive() || list->isEmpty()) {
        MsgBox(kNothingToDo, kCaption, mbOk);
        return false;
    }
    // Workers numbered, their 소계; the other lines by kind, the 소계 of those outside the
    // advance-fund group; the 합계 of every line outside the advance-fund lodgings.
    cdstWork->close();
    // Sort key k places the numbered workers ('0') with their subtotal last (s 9999999999), then
    // each other kind ('1' plus its code), then the subtotal of other lines outside kind Z and
    // fund lodgings ('9'), then the grand total ('Z') of every line outside kind Z and fund
    // lodgings. The kind name expression drops its "g." qualifier to refer to the CTE's column
    // unqualified.
    OpenRemote(connection(), *cdstWork, QStringLiteral("dstpGmPayF1"),
               bound(Sql(QStringLiteral(
                   "with g as (select p.*, (r.rgubnsum = '1') as fundroom, "
                   "                  (coalesce(p.gpkumk, 0) + coalesce(p.gpvat, 0)) as amt "
                   "             from gmpayment p left outer join roomadmin r "
                   "               on r.member_mid = p.member_mid and r.rscode = p.gpscode "
                   "              and r.rrcode = p.gpcode and p.gpgubn in ('2', '3', '8', '9') "
                   "            where p.member_mid = :mid and p.gpdate = :month "
                   "              and p.gpscode = :site) "
                   "select * from ("
                   " select '0' as k, gpseq::bigint as s, gpcode as c, "
                   "        (row_number() over (order by gpgubn, gpseq))::varchar(20) as gpgubnname, "
                   "        gpname, gpbankname, gprelation, gpbname, gpbankno, "
                   "        amt::numeric(17, 1) as amount, gpbigo from g where gpgubn = '0' "
                   " union all select '0', 9999999999, '', '소계', null, null, null, null, null, "
                   "        sum(amt)::numeric(17, 1), null from g where gpgubn = '0' "
                   " union all select '1' || gpgubn, gpseq, gpcode, %1, gpname, gpbankname, "
                   "        gprelation, gpbname, gpbankno, amt::numeric(17, 1), gpbigo "
                   "   from g where gpgubn <> '0' "
                   " union all select '9', 9999999999, '', '소계', null, null, null, null, null, "
                   "        coalesce(sum(amt), 0)::numeric(17, 1), null from g "
                   "  where gpgubn <> '0' and gpgubn <> 'Z' and not coalesce(fundroom, false) "
                   " union all select 'Z', 9999999999, '', '합계', null, null, null, null, null, "
                   "        coalesce(sum(amt), 0)::numeric(17, 1), null from g "
                   "  where gpgubn <> 'Z' and not coalesce(fundroom, false)) t "
                   " order by k, s, c")
                             .arg(QString(QString::fromUtf8(kKindName)).replace(
                                 QStringLiteral("g.gpgubn"), QStringLiteral("gpgubn"))))));
    // The query may still come back empty, which stops the export with the same message.
    if (!cdstWork->isActive() || cdstWork->isEmpty()) {
        MsgBox(kNothingToDo, kCaption, mbOk);
        return false;
    }
    // The amount format is set after opening because the field exists only once the query has run.
    cdstWork->fieldByName("amount").setDisplayFormat(kAmountFormat);
    return transferExcel->run();
}

QString TfrmGmPay::monitoringTitle() const
{
    return site->siteName() + u'_' + QString::number(period->year()) + QStringLiteral("년 ") +
           QString::number(period->month()).rightJustified(2, u'0') + QStringLiteral("월_하도급지킴이");
}

// Writes one row per worker line to an .xlsx in the report folder and returns its path, or empty
// when refused, cancelled or failed. Only the worker tab is posted first; the rows come from the
// record set as shown.
QString TfrmGmPay::writeMonitoringWorkbook()
{
    if (!postPending())
        return {};
    if (!list->isActive() || list->isEmpty()) {
        MsgBox(kNothingToDo, kCaption, mbOk);
        return {};
    }
    const QString title = monitoringTitle();
    const QString folder = ReportFolderPath();
    const QString file = folder + u'/' + title + QStringLiteral(".xlsx");
    if (MsgBox(title + QStringLiteral("를 EXCEL 로 저장하시겠습니까?\r\r") +
                   QDir::toNativeSeparators(file) + QStringLiteral(" 로 저장됩니다."),
               QStringLiteral("EXCEL 저장"), mbYesNo) != idYes)
        return {};
    // A folder that cannot be created throws instead of showing a message.
    if (!QDir().mkpath(folder))
        throw std::runtime_error(("Cannot create " + QDir::toNativeSeparators(folder)).toStdString());
    const QByteArray path = file.toUtf8();
    // libxlsxwriter returns NULL when the workbook cannot be created; the path is passed as UTF-8.
    lxw_workbook *book = workbook_new(path.constData());
    if (!book) {
        MsgBox(QStringLiteral("작업 취소!"), kCaption, mbOk);
        return {};
    }
    lxw_worksheet *sheet = workbook_add_worksheet(book, nullptr);
    lxw_format *cell = workbook_add_format(book);
    format_set_align(cell, LXW_ALIGN_CENTER);
    format_set_border(cell, LXW_BORDER_THIN);
    // Widths for the six columns: name, birth date, phone, amount, bank name and account number.
    const double widths[] = {12, 12, 15, 12, 14, 20};
    for (int c = 0; c < 6; ++c)
        worksheet_set_column(sheet, lxw_col_t(c), lxw_col_t(c), widths[c], nullptr);
    QString skipped;
    lxw_row_t row = 0;
    // No header row is written. A line whose resident number gives no birth date is left out and
    // named in the closing message.
    for (int i = 0; i < list->recordCount(); ++i) {
        const data::Record r = list->record(i);
        const QString name = r.value(QStringLiteral("gpname")).toString();
        const QString birth = birthDate(r.value(QStringLiteral("gpcode")).toString());
        if (birth.isEmpty()) {
            skipped += name + QStringLiteral(" : 주민등록번호 확인 \r\r");
            continue;
        }
        auto text = [&](int col, const QString &t) {
            worksheet_write_string(sheet, row, lxw_col_t(col), t.toUtf8().constData(), cell);
        };
        text(0, name);
        text(1, birth);
        text(2, phoneText(r.value(QStringLiteral("gptel")).toString()));
        worksheet_write_number(sheet, row, 3,
                               r.fieldByName(QStringLiteral("gpkumk")).asDecimal().toDouble(), cell);
        text(4, r.value(QStringLiteral("gpbname")).toString());
        text(5, r.value(QStringLiteral("gpbankno")).toString());
        ++row;
    }
    // workbook_close writes the file and frees the workbook; any status other than LXW_NO_ERROR
    // means it was not written.
    if (workbook_close(book) != LXW_NO_ERROR) {
        MsgBox(QStringLiteral("작업 취소!"), kCaption, mbOk);
        return {};
    }
    // The closing message lists every skipped worker when there are any.
    MsgBox(skipped.isEmpty() ? kWorkbookDone : kWorkbookSkipped + skipped, kCaption, mbOk);
    return file;
}

} // namespace qx::modules
