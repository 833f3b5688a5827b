/*
 * Keeps one site's lodging costs for the searched month in gmworkroom. Each read joins the lodging
 * master (roomadmin), the member's account settings (roomitem) and the assigned team (customer),
 * and adds the earlier months' running total. Users edit the four item amounts and their VAT per
 * lodging, pick the lodging and team from lookups, and see per-row and site totals. The copy panel
 * rebuilds the month's rows from the lodging master or from the previous month. The generate panel
 * turns the rows into cash-book payments in gmdkumk, each tied back to its lodging and month
 * through gmworkroomdkumk so that rerunning, or deleting the row, can find and remove them.
 * m_itemNames, read after each search, feeds the column titles, the print and the payment
 * descriptions.
 */
#include "TfrmGmWorkRoom.h"

#include "AggregationPanel.h"
#include "ChangeSetWriter.h"
#include "CommonProcs.h"
#include "DataErrors.h"
#include "FindCode.h"
#include "GridKeys.h"
#include "PeriodSelector.h"
#include "RecordSet.h"
#include "RecordSetGrid.h"
#include "Remote.h"
#include "ReportRows.h"
#include "SiteSelector.h"
#include "lodging/GMQ42010.h"

#include <QAction>
#include <QCheckBox>
#include <QDateEdit>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace qx::modules {

using data::RecordSet;
using data::Sql;

namespace {

// Shown amounts are grouped by thousands; while editing, the same fields take plain digits of up
// to twelve places.
const QString kAmountFormat = QStringLiteral("###,###,###,###");
const QString kEditFormat = QStringLiteral("############");
// Passed to setLock; kCashBookMenu is the menu whose month closing runGenerate checks before it
// writes any payment.
const QString kLockMenu = QStringLiteral("GMWORKROOM");
const QString kCashBookMenu = QStringLiteral("GMJUNINOUT");
// Reads go through kFindProvider; every batch of changes goes to ExecRemote through kExecProvider.
const QString kFindProvider = QStringLiteral("dstpGmWorkRoomF1");
const QString kExecProvider = QStringLiteral("dstpGmdemexeFind1");

// yy.mm.dd of a "yyyymmdd" text, in SQL.
QString shortDate(const QString &column)
{
    // substr is 1-based, so positions 3–4, 5–6 and 7–8 are taken: "20240315" becomes "24.03.15".
    return QStringLiteral("(substr(%1, 3, 2) || '.' || substr(%1, 5, 2) || '.' || substr(%1, 7, 2))")
        .arg(column);
}

QString period(const QString &from, const QString &to)
{
    // A NULL or empty start gives an empty text. Otherwise the result is the short start, a tilde,
    // and the short end, with a NULL end coalesced to an empty string first.
    return QStringLiteral("(case when coalesce(%1, '') = '' then '' else %2 || '~' || %3 end)")
        .arg(from, shortDate(from), shortDate(QStringLiteral("coalesce(%1, '')").arg(to)));
}

// The month's rows with what the lodging master and its settings add. gmworkroom's own columns
// are read as stored, NULL included, so that an edit is compared with what the server holds.
QString listCommand()
{
    // presum adds pay and VAT of items 2 to 5 over the same lodging's rows in every earlier month
    // (p.rdate < w.rdate), giving the total carried into this month. The account codes come from
    // roomitem, matched by member alone. Only rows holding the two fixed rsucode and rccode
    // literals are read. runCopy writes these same literals and deleteSavedRow deletes by them.
    return QStringLiteral(
               "select w.member_mid, w.rdate, w.rscode, w.rrcode, w.rsucode, w.rccode, "
               "       w.rdate1, w.rdate2, w.rinwon, w.ruser, w.rpay1, "
               "       w.rpay2, w.rvat2, w.rpay3, w.rvat3, w.rpay4, w.rvat4, w.rpay5, w.rvat5, "
               "       w.rvat, w.ruserccode, w.rbigo, "
               "       r.rname, r.rowner, coalesce(r.rpay1, 0)::numeric(15, 0) as rdeposit, "
               "       (select coalesce(sum(coalesce(p.rpay2, 0) + coalesce(p.rpay3, 0) + "
               "                            coalesce(p.rpay4, 0) + coalesce(p.rpay5, 0) + "
               "                            coalesce(p.rvat2, 0) + coalesce(p.rvat3, 0) + "
               "                            coalesce(p.rvat4, 0) + coalesce(p.rvat5, 0)), 0) "
               "          from gmworkroom p "
               "         where p.member_mid = w.member_mid and p.rscode = w.rscode "
               "           and p.rrcode = w.rrcode and p.rsucode = w.rsucode "
               "           and p.rccode = w.rccode and p.rdate < w.rdate)::numeric(17, 0) "
               "           as presum, "
               "       r.rgubnsum, (%1)::varchar(20) as rrdate1, (%2)::varchar(20) as rrdate2, "
               "       r.rcdate1 as rcstart, "
               "       i.rpay1acode, i.rpay2acode, i.rpay3acode, i.rpay4acode, i.rpay5acode, "
               "       i.rpaysacode, i.rpaytacode, "
               "       (coalesce(r.raddr1, '') || ' ' || coalesce(r.raddr2, ''))::varchar(101) "
               "           as raddr, "
               "       r.rtype, r.ragrman, c.cname::varchar(40) as rusername, "
               "       (case when coalesce(w.rinwon, 0) = 0 then '유' else '무' end)::varchar(2) "
               "           as rinwonname "
               "  from gmworkroom w "
               "  left outer join roomadmin r on r.member_mid = w.member_mid "
               "                             and r.rscode = w.rscode and r.rrcode = w.rrcode "
               "  left outer join roomitem i on i.member_mid = w.member_mid "
               "  left outer join customer c on c.member_mid = w.member_mid "
               "                            and c.ccode = w.ruserccode "
               " where w.member_mid = :mid and w.rdate = :month and w.rscode = :site "
               "   and w.rccode = '####' and w.rsucode = '##########' "
               " order by w.rrcode ")
        .arg(period(QStringLiteral("r.rdate1"), QStringLiteral("r.rdate2")),
             period(QStringLiteral("r.rcdate1"), QStringLiteral("r.rcdate2")));
}

// These columns do not belong to gmworkroom: they come from joins, subqueries or calculated
// fields. Listing them as notWritten keeps them out of what the writer sends back.
const QStringList kJoined = {
    "rname",      "rowner",     "rdeposit",   "presum",     "rgubnsum",   "rrdate1",
    "rrdate2",    "rcstart",    "rpay1acode", "rpay2acode", "rpay3acode", "rpay4acode",
    "rpay5acode", "rpaysacode", "rpaytacode", "raddr",      "rtype",      "ragrman",
    "rusername",  "rinwonname", "calcsumpay", "calcsumvat", "calctotal"};

// Builds a hidden, raised panel with a bold heading over a QVBoxLayout. The callers cast the
// layout back to QVBoxLayout to add their controls, which only holds because it is created here.
QFrame *panelFrame(QWidget *parent, const QString &name, const QString &title)
{
    auto *frame = new QFrame(parent);
    frame->setObjectName(name);
    frame->setFrameShape(QFrame::Panel);
    frame->setFrameShadow(QFrame::Raised);
    frame->setAutoFillBackground(true);
    auto *layout = new QVBoxLayout(frame);
    auto *heading = new QLabel(title, frame);
    QFont f = heading->font();
    f.setBold(true);
    heading->setFont(f);
    layout->addWidget(heading);
    frame->hide();
    return frame;
}

} // namespace

// Builds the list, its calculated fields, the totals row, print and workbook settings, the four
// buttons and the two hidden panels. It then wires site and period changes to a fresh read before
// calling start().
TfrmGmWorkRoom::TfrmGmWorkRoom(WorkContext &context, QWidget *parent)
    : LedgerWindow(context, QStringLiteral("TfrmGmWorkRoom"), Scope::SiteMonth, parent)
{
    setWindowTitle(kCaption);
    setLock(kLockMenu);
    site->setLookup(SiteSelector::standardLookupNamed());

    LedgerList rows;
    rows.recordSet = QStringLiteral("cdsGmWorkRoom");
    rows.provider = QStringLiteral("dstpGmWorkRoom");
    rows.grid = QStringLiteral("dgrdGmWorkRoom");
    rows.table = QStringLiteral("gmworkroom");
    // The six-column key matches gmworkroom's identity. deleteSavedRow and runCopy delete by the
    // same columns.
    rows.keys = {QStringLiteral("member_mid"), QStringLiteral("rdate"), QStringLiteral("rscode"),
                 QStringLiteral("rrcode"), QStringLiteral("rsucode"), QStringLiteral("rccode")};
    // Amount formats apply to the stored item columns and to the joined and calculated amounts
    // alike.
    for (const char *f : {"rdeposit", "presum", "rpay2", "rvat2", "rpay3", "rvat3", "rpay4",
                          "rvat4", "rpay5", "rvat5", "calcsumpay", "calcsumvat", "calctotal"}) {
        rows.formats.insert(QString::fromLatin1(f), kAmountFormat);
        rows.editFormats.insert(QString::fromLatin1(f), kEditFormat);
    }
    rows.notWritten = kJoined;
    // The command is a lambda, so each read builds the query again through bound() rather than
    // reusing one fixed at construction.
    rows.command = [this] { return bound(Sql(listCommand())); };
    dgrdGmWorkRoom = setList(rows);
    cdsGmWorkRoom = list;
    applyTitles();
    // The calculated fields are added after setList has created the record set. The callback below
    // fills them.
    for (const char *f : {"calcsumpay", "calcsumvat", "calctotal"})
        list->addField(QString::fromLatin1(f), data::FieldType::Numeric,
                       data::FieldKind::Calculated);
    // Per row, calcsumpay adds rpay2..rpay5, calcsumvat adds rvat2..rvat5, and calctotal adds
    // presum to both. For example, presum 300,000, pays 100,000 and 50,000, and VATs 10,000 and
    // 5,000 give 150,000, 15,000 and 465,000.
    list->setOnCalcFields([](RecordSet &rs) {
        Decimal pay, vat;
        for (int k = 2; k <= 5; ++k) {
            pay += rs.fieldByName(QStringLiteral("rpay%1").arg(k)).asDecimal();
            vat += rs.fieldByName(QStringLiteral("rvat%1").arg(k)).asDecimal();
        }
        rs.fieldByName(QStringLiteral("calcsumpay")).setAsDecimal(pay);
        rs.fieldByName(QStringLiteral("calcsumvat")).setAsDecimal(vat);
        rs.fieldByName(QStringLiteral("calctotal"))
            .setAsDecimal(rs.fieldByName(QStringLiteral("presum")).asDecimal() + pay + vat);
    });
    // New lines get newRowDefaults. A delete asks the given question and then goes through
    // deleteSavedRow, which removes the row on the server.
    setUserLines([this](RecordSet &rs) { newRowDefaults(rs); },
                 QStringLiteral("삭제하시겠습니까?"), QStringLiteral("삭제"),
                 [this] { deleteSavedRow(); });
    // Entering the code cell opens the lodging lookup; the team name cell opens the team lookup.
    keys->setCellAction(QStringLiteral("rrcode"), [this] { chooseRoom(); });
    keys->setCellAction(QStringLiteral("rusername"), [this] { chooseCrew(); });

    // bindEditable ties the action to the window's editable state, so the context menu cannot
    // clear the team of a locked month.
    actClearCrew = new QAction(QStringLiteral("사용자 삭제"), this);
    actClearCrew->setObjectName(QStringLiteral("actClearCrew"));
    bindEditable(actClearCrew);
    connect(actClearCrew, &QAction::triggered, this, [this] { guarded([this] { clearCrew(); }); });
    dgrdGmWorkRoom->setContextMenuPolicy(Qt::CustomContextMenu);
    // A new menu is built at each request and shown at the clicked point, mapped from the grid's
    // viewport.
    connect(dgrdGmWorkRoom, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        QMenu menu(this);
        menu.addAction(actClearCrew);
        menu.exec(dgrdGmWorkRoom->viewport()->mapToGlobal(pos));
    });

    // Each total box mirrors a grid column; showTotals fills them from the list's sums.
    addTotalLabel(QStringLiteral("lblSiteTotal"), {})->setText(QStringLiteral("현장계"));
    aggdeposit = addTotal(QStringLiteral("aggdeposit"), QStringLiteral("보증금"));
    aggpresum = addTotal(QStringLiteral("aggpresum"), QStringLiteral("전월누계"));
    aggpay2 = addTotal(QStringLiteral("aggpay2"), {});
    aggvat2 = addTotal(QStringLiteral("aggvat2"), {});
    aggpay3 = addTotal(QStringLiteral("aggpay3"), {});
    aggvat3 = addTotal(QStringLiteral("aggvat3"), {});
    aggpay4 = addTotal(QStringLiteral("aggpay4"), {});
    aggvat4 = addTotal(QStringLiteral("aggvat4"), {});
    aggpay5 = addTotal(QStringLiteral("aggpay5"), {});
    aggvat5 = addTotal(QStringLiteral("aggvat5"), {});
    calcaggsumpay = addTotal(QStringLiteral("calcaggsumpay"), QStringLiteral("소계"));
    calcaggsumvat = addTotal(QStringLiteral("calcaggsumvat"), QStringLiteral("부가세 소계"));
    calcaggtotal = addTotal(QStringLiteral("calcaggtotal"), QStringLiteral("합계 총누계"));

    setPrint(
        QStringLiteral("42010"), kCaption, reports::TfrmGMQ42010::code,
        [this] { return reports::TfrmGMQ42010::title(period->year(), period->month()); },
        [this] {
            // The report receives the site, the item titles and the list's current rows, unsaved
            // edits included as they stand in the record set.
            reports::GMQ42010Context c;
            c.siteCode = site->siteCode().trimmed();
            c.siteName = site->siteName();
            // The four item titles as the grid shows them (its columns 7, 9, 11 and 13).
            for (int k = 2; k <= 5; ++k)
                c.itemTitles << m_itemNames.value(k - 2);
            c.rows = ReportRowsOf(*list);
            return c.arguments();
        });
    // The workbook name is built at save time, so it follows the site and month being shown.
    setExcel([this] { return excelBaseName(); });

    btnCopy = addButton(QStringLiteral("btnCopy"), QStringLiteral("복사작업"),
                        [this] { openCopy(); }, true);
    btnGenerate = addButton(QStringLiteral("btnGenerate"), QStringLiteral("전도금 생성"),
                            [this] { openGenerate(); }, true);
    btnPrint = addButton(QStringLiteral("btnPrint"), QStringLiteral("출력"), [this] { printList(); });
    btnExcel =
        addButton(QStringLiteral("btnExcel"), QStringLiteral("엑셀저장"), [this] { excelList(); });

    // ---- "복사작업" ----
    pnlCopy = panelFrame(this, QStringLiteral("pnlCopy"), QStringLiteral("복사작업"));
    // These two choices select which insert runCopy issues after it has emptied the month.
    rbCopyRoom = new QRadioButton(QStringLiteral("숙소정보 복사"), pnlCopy);
    rbCopyRoom->setObjectName(QStringLiteral("rbCopyRoom"));
    rbCopyPrev = new QRadioButton(QStringLiteral("현장숙소현황 전월 복사"), pnlCopy);
    rbCopyPrev->setObjectName(QStringLiteral("rbCopyPrev"));
    rbCopyRoom->setChecked(true);
    btnCopyRun = new QPushButton(QStringLiteral("작업실행"), pnlCopy);
    btnCopyRun->setObjectName(QStringLiteral("btnCopyRun"));
    btnCopyClose = new QPushButton(QStringLiteral("닫기"), pnlCopy);
    btnCopyClose->setObjectName(QStringLiteral("btnCopyClose"));
    {
        // panelFrame always installs a QVBoxLayout, so this cast holds.
        auto *l = static_cast<QVBoxLayout *>(pnlCopy->layout());
        l->addWidget(rbCopyRoom);
        l->addWidget(rbCopyPrev);
        auto *b = new QHBoxLayout;
        b->addWidget(btnCopyRun);
        b->addWidget(btnCopyClose);
        l->addLayout(b);
    }
    // guarded wraps the run, as it does for every other action started from the window.
    connect(btnCopyRun, &QPushButton::clicked, this, [this] { guarded([this] { runCopy(); }); });
    connect(btnCopyClose, &QPushButton::clicked, this, [this] { closePanel(pnlCopy); });

    // ---- "전도금 생성" ----
    pnlGenerate = panelFrame(this, QStringLiteral("pnlGenerate"), QStringLiteral("전도금 생성"));
    {
        auto *l = static_cast<QVBoxLayout *>(pnlGenerate->layout());
        // These notes warn that payments already applied in the cash book must be removed there
        // first. They also say that deposit and commission are written only when the billing
        // period starts in the month worked.
        auto *note1 = new QLabel(
            QStringLiteral("※ 이미 전도금 출납관리에 적용되어 있을 경우     전도금 출납관리에서 "
                           "자료 삭제후 작업을 진     행하시기 바랍니다."),
            pnlGenerate);
        note1->setWordWrap(true);
        auto *note2 = new QLabel(QStringLiteral("※ 청구 시작월과 현장숙소현황 작업된 월이 같을    "
                                                "경우 보증금, 중계수수료 작성"),
                                 pnlGenerate);
        note2->setWordWrap(true);
        l->addWidget(note1);
        l->addWidget(note2);
        auto *dateRow = new QHBoxLayout;
        dateRow->addWidget(new QLabel(QStringLiteral("전도금 날짜"), pnlGenerate));
        // openGenerate resets the date to the session's today each time the panel opens.
        dtpDate = new QDateEdit(pnlGenerate);
        dtpDate->setObjectName(QStringLiteral("dtpDate"));
        dtpDate->setDisplayFormat(QStringLiteral("yyyy.MM.dd"));
        dtpDate->setCalendarPopup(true);
        dateRow->addWidget(dtpDate);
        l->addLayout(dateRow);
        cbDeposit = new QCheckBox(QStringLiteral("보증금"), pnlGenerate);
        cbDeposit->setObjectName(QStringLiteral("cbDeposit"));
        cbCommission = new QCheckBox(QStringLiteral("중개수수료"), pnlGenerate);
        cbCommission->setObjectName(QStringLiteral("cbCommission"));
        cbItems = new QCheckBox(QStringLiteral("관리비"), pnlGenerate);
        cbItems->setObjectName(QStringLiteral("cbItems"));
        // All three kinds of payment start ticked. cbItems can be disabled later by readItemNames
        // when the site has no item names.
        for (QCheckBox *box : {cbDeposit, cbCommission, cbItems}) {
            box->setChecked(true);
            l->addWidget(box);
        }
        // This choice decides in payments() whether the commission is split into net and VAT.
        rbCashReceipt = new QRadioButton(QStringLiteral("현금영수증"), pnlGenerate);
        rbCashReceipt->setObjectName(QStringLiteral("rbCashReceipt"));
        rbTaxInvoice =
            new QRadioButton(QStringLiteral("세금계산서(/1.1 부가세 별도 발행)"), pnlGenerate);
        rbTaxInvoice->setObjectName(QStringLiteral("rbTaxInvoice"));
        rbCashReceipt->setChecked(true);
        l->addWidget(rbCashReceipt);
        l->addWidget(rbTaxInvoice);
        btnGenerateRun = new QPushButton(QStringLiteral("작업실행"), pnlGenerate);
        btnGenerateRun->setObjectName(QStringLiteral("btnGenerateRun"));
        btnGenerateClose = new QPushButton(QStringLiteral("닫기"), pnlGenerate);
        btnGenerateClose->setObjectName(QStringLiteral("btnGenerateClose"));
        auto *b = new QHBoxLayout;
        b->addWidget(btnGenerateRun);
        b->addWidget(btnGenerateClose);
        l->addLayout(b);
    }
    connect(btnGenerateRun, &QPushButton::clicked, this,
            [this] { guarded([this] { runGenerate(); }); });
    connect(btnGenerateClose, &QPushButton::clicked, this, [this] { closePanel(pnlGenerate); });

    // There is no search button: the month is read as soon as site, year and month are set.
    connect(site, &SiteSelector::siteChanged, this, [this] {
        // Without a chosen site nothing is read, so a half-filled selector never queries.
        if (site->hasSite())
            guarded([this] { search(); });
    });
    connect(period, &PeriodSelector::periodChanged, this, [this] {
        if (site->hasSite())
            guarded([this] { search(); });
    });
    // start() comes last, after every widget and connection it may rely on exists.
    resize(1100, 600);
    start();
}

// ---- reading -------------------------------------------------------------------------------

void TfrmGmWorkRoom::readItemNames()
{
    // The list is cleared first, so a site with no lodging rows ends with no names. Only the first
    // lodging in rrcode order supplies the titles, rpname2 to rpname5 in that order, trimmed.
    m_itemNames.clear();
    RecordSet names(QStringLiteral("cdstSql"));
    OpenRemote(connection(), names, kFindProvider,
               bound(Sql(" select rpname1, rpname2, rpname3, rpname4, rpname5 "
                         "  from roomadmin "
                         " where member_mid = :mid "
                         "   and rscode = :site "
                         " order by rrcode ")));
    if (names.isActive() && !names.isEmpty()) {
        names.first();
        for (int k = 2; k <= 5; ++k)
            m_itemNames << names.fieldByName(QStringLiteral("rpname%1").arg(k)).asString().trimmed();
    }
    QStringList nonEmpty;
    for (const QString &n : std::as_const(m_itemNames))
        nonEmpty << n;
    // Joined with '+', the names label the item box. With no names the box is disabled, and
    // payments() then skips the items even if the box is ticked.
    cbItems->setText(m_itemNames.isEmpty() ? QString() : nonEmpty.join(u'+'));
    cbItems->setEnabled(!m_itemNames.isEmpty());
}

void TfrmGmWorkRoom::applyTitles()
{
    // "계약자", "지원" and "형태" are kept in the rows (the print shows them), not on screen.
    // A site without lodgings has no item names: the titles are blank, not the field names.
    auto name = [this](int k) {
        // value() returns an empty string past the end, so a missing name becomes a single space
        // rather than the field name.
        const QString n = m_itemNames.value(k - 2);
        return n.isEmpty() ? QStringLiteral(" ") : n;
    };
    auto vat = [this](int k) {
        const QString n = m_itemNames.value(k - 2);
        return n.isEmpty() ? QStringLiteral(" ") : n + QStringLiteral(" vat");
    };
    // Columns marked true are shown read-only; the rest can be edited.
    QList<GridColumn> columns{
        LedgerColumn("rrcode", "코드", 45),
        LedgerColumn("raddr", "주소", 200, true),
        LedgerColumn("rowner", "건물주", 70, true),
        LedgerColumn("rdeposit", "보증금", 90, true),
        LedgerColumn("presum", "  전월  누계", 95, true)};
    // Each item gets a pay column and a VAT column, in the order 2 to 5, so the grid's layout
    // follows m_itemNames.
    for (int k = 2; k <= 5; ++k) {
        columns << LedgerColumn(QStringLiteral("rpay%1").arg(k), name(k), 85);
        columns << LedgerColumn(QStringLiteral("rvat%1").arg(k), vat(k), 75);
    }
    columns << LedgerColumn("calcsumpay", "소계", 90, true)
            << LedgerColumn("calcsumvat", "부가세 소계", 85, true)
            << LedgerColumn("calctotal", "합계 총누계", 100, true)
            << LedgerColumn("rusername", "사용자", 100, true)
            << LedgerColumn("rrdate1", " 계약 기간", 130, true)
            << LedgerColumn("rbigo", "비고", 150);
    dgrdGmWorkRoom->setColumns(columns);
    // applyTitles first runs in the constructor before addTotal creates these boxes. The null
    // check lets that call skip the tooltips; later calls from afterRead set them.
    QLineEdit *pays[] = {aggpay2, aggpay3, aggpay4, aggpay5};
    QLineEdit *vats[] = {aggvat2, aggvat3, aggvat4, aggvat5};
    for (int k = 2; k <= 5; ++k) {
        if (pays[k - 2]) {
            pays[k - 2]->setToolTip(name(k));
            vats[k - 2]->setToolTip(vat(k));
        }
    }
}

// After every read the item names are taken from the newly searched site and the titles rebuilt.
// Without this, titles would stay those of the previous site.
void TfrmGmWorkRoom::afterRead()
{
    readItemNames();
    applyTitles();
}

// Fills the totals row from the list's column sums, or clears every box when no list is open.
void TfrmGmWorkRoom::showTotals()
{
    QLineEdit *boxes[] = {aggdeposit, aggpresum, aggpay2,       aggvat2,       aggpay3,
                          aggvat3,    aggpay4,   aggvat4,       aggpay5,       aggvat5,
                          calcaggsumpay, calcaggsumvat, calcaggtotal};
    if (!list->isActive()) {
        for (QLineEdit *b : boxes)
            b->clear();
        return;
    }
    // calcaggtotal uses the same rule as each row's calctotal, so it equals the sum of that
    // column.
    auto show = [](QLineEdit *box, const Decimal &v) { box->setText(FormatMask(v, kAmountFormat)); };
    show(aggdeposit, list->sum(QStringLiteral("rdeposit")));
    const Decimal presum = list->sum(QStringLiteral("presum"));
    show(aggpresum, presum);
    Decimal pay, vat;
    QLineEdit *pays[] = {aggpay2, aggpay3, aggpay4, aggpay5};
    QLineEdit *vats[] = {aggvat2, aggvat3, aggvat4, aggvat5};
    for (int k = 2; k <= 5; ++k) {
        const Decimal p = list->sum(QStringLiteral("rpay%1").arg(k));
        const Decimal v = list->sum(QStringLiteral("rvat%1").arg(k));
        show(pays[k - 2], p);
        show(vats[k - 2], v);
        pay += p;
        vat += v;
    }
    show(calcaggsumpay, pay);
    show(calcaggsumvat, vat);
    show(calcaggtotal, presum + pay + vat);
}

// ---- rows ----------------------------------------------------------------------------------

void TfrmGmWorkRoom::newRowDefaults(RecordSet &rs)
{
    // A new line belongs to the searched site and month, dated the first day of the month, with
    // the same fixed rsucode and rccode the list's query filters on.
    rs.fieldByName("member_mid").setAsString(session().memberId);
    rs.fieldByName("rdate").setAsString(searchedYyyymm() + QStringLiteral("01"));
    rs.fieldByName("rscode").setAsString(searchedSite());
    rs.fieldByName("rsucode").setAsString(kSiteOwn);
    rs.fieldByName("rccode").setAsString(kCrewOwn);
}

// Returns false when the month is not editable, nothing is read, or the lookup is cancelled.
// Otherwise it copies the chosen lodging's details and default team into the current row.
bool TfrmGmWorkRoom::chooseRoom()
{
    if (!isEditable() || !list->isActive())
        return false;
    const auto row =
        CodeLookup(bound(Sql("select rrcode, rname, (raddr1 || ' ' || raddr2)::varchar(100) addr, "
                             "       rowner, rpay1, rusergroup, c.cname "
                             "  from roomadmin r left outer join customer c "
                             "    on r.member_mid = c.member_mid and r.rusergroup = c.ccode "
                             " where r.member_mid = :mid and r.rscode = :site "
                             " order by rrcode")))
            .show(QStringLiteral("rname"), QStringLiteral("숙소명"), 155)
            .show(QStringLiteral("rrcode"), QStringLiteral("숙소코드"), 55)
            .choose();
    if (!row)
        return false;
    // An empty list or a row in browse is put into edit. A row already being inserted or edited
    // keeps its state.
    if (list->isEmpty() || list->state() == RecordSet::State::Browse)
        list->edit();
    auto set = [this](const char *field, const QVariant &v) {
        list->fieldByName(QString::fromLatin1(field)).setAsString(v.toString());
    };
    set("rname", row->value("rname"));
    set("rrcode", row->value("rrcode"));
    set("raddr", row->value("addr"));
    set("rowner", row->value("rowner"));
    // The master's rpay1 is the deposit; a value that does not parse as a number becomes zero.
    list->fieldByName("rdeposit").setAsDecimal(
        Decimal::fromString(row->value("rpay1").toString()).value_or(Decimal()));
    set("ruserccode", row->value("rusergroup"));
    set("rusername", row->value("cname"));
    return true;
}

// Offers only customers with cchk '1' and needs a current row. Both the team code and its name are
// written, so they stay paired.
bool TfrmGmWorkRoom::chooseCrew()
{
    if (!isEditable() || !list->isActive() || list->isEmpty())
        return false;
    const auto row = CodeLookup(bound(Sql("select ccode, cname from customer "
                                          " where member_mid = :mid and cchk = '1' "
                                          " order by cname ")))
                         .show(QStringLiteral("cname"), QStringLiteral("팀(거래처)"), 150)
                         .show(QStringLiteral("ccode"), QStringLiteral("코드"), 80)
                         .choose();
    if (!row)
        return false;
    if (list->state() == RecordSet::State::Browse)
        list->edit();
    list->fieldByName("rusername").setAsString(row->value("cname").toString());
    list->fieldByName("ruserccode").setAsString(row->value("ccode").toString());
    return true;
}

// Blanks both team fields and posts at once, so the change is saved without a further step.
void TfrmGmWorkRoom::clearCrew()
{
    if (!isEditable() || !list->isActive() || list->isEmpty())
        return;
    if (list->state() == RecordSet::State::Browse)
        list->edit();
    list->fieldByName("ruserccode").setAsString(QString());
    list->fieldByName("rusername").setAsString(QString());
    postPending();
}

// The key is taken from oldValue, so an edited but unsaved code still deletes the row as the
// server stores it.
void TfrmGmWorkRoom::deleteSavedRow()
{
    const QString room = list->fieldByName("rrcode").oldValue().toString();
    const QString month = list->fieldByName("rdate").oldValue().toString();
    const QString siteCode = list->fieldByName("rscode").oldValue().toString();
    const QString mid = session().memberId;
    RecordSet links(QStringLiteral("cdstSql"));
    // Counts the cash-book links of this lodging and month to decide whether to offer removing the
    // payments too.
    OpenRemote(connection(), links, kFindProvider,
               Sql("select count(*)::integer as n from gmworkroomdkumk "
                   " where dkmid = :mid and dkscode = :site and rdate = :month and rrcode = :room")
                   .bind("mid", mid)
                   .bind("site", siteCode)
                   .bind("month", month)
                   .bind("room", room));
    const bool linked = links.isActive() && !links.isEmpty() && links.fieldByName("n").asInteger() > 0;
    QList<Sql> commands;
    // When the user agrees, the linked payments go first, found through the links, and then the
    // links. Reversing the order would leave nothing to find the payments by. When the user
    // declines, payments and links stay and only the row is deleted.
    if (linked && MsgBox(kDeleteLinked, QStringLiteral("삭제"), mbYesNo) == idYes) {
        commands << Sql("delete from gmdkumk k using gmworkroomdkumk l "
                        " where l.dkmid = :mid and l.dkscode = :site and l.rdate = :month "
                        "   and l.rrcode = :room and k.dkmid = l.dkmid and k.dkscode = l.dkscode "
                        "   and k.dksucode = '##########' and k.dksucode = l.dksucode "
                        "   and k.dkdate = l.dkdate and k.dkiacode = l.dkiacode "
                        "   and k.dkseq = l.dkseq")
                        .bind("mid", mid)
                        .bind("site", siteCode)
                        .bind("month", month)
                        .bind("room", room)
                 << Sql("delete from gmworkroomdkumk where dkmid = :mid and dkscode = :site "
                        "   and rdate = :month and rrcode = :room")
                        .bind("mid", mid)
                        .bind("site", siteCode)
                        .bind("month", month)
                        .bind("room", room);
    }
    commands << Sql("delete from gmworkroom where member_mid = :mid and rdate = :month "
                    "   and rscode = :site and rrcode = :room and rsucode = '##########' "
                    "   and rccode = '####'")
                    .bind("mid", mid)
                    .bind("site", siteCode)
                    .bind("month", month)
                    .bind("room", room);
    try {
        // The row and, when asked, its payments: together or not at all.
        ExecRemote(connection(), commands, kExecProvider);
    } catch (const data::RemoteError &e) {
        MsgBox(e.text(), kCaption, mbOk | mbIconError);
        return;
    }
    // The row is taken out locally only after the server batch succeeded. On an error the grid
    // keeps it.
    takeOutWrittenLine();
    showTotals();
}

// ---- panels --------------------------------------------------------------------------------

void TfrmGmWorkRoom::closePanel(QFrame *panel)
{
    // Hiding the panel and clearing the panel flag together returns the window to normal use.
    panel->hide();
    setPanelOpen(false);
}

// Needs an open list, which may be empty, and first posts any pending edit so the copy does not
// overwrite unsaved work. The panel is centred horizontally, a third of the way down.
void TfrmGmWorkRoom::openCopy()
{
    if (!list->isActive()) {
        MsgBox(kNoData, kCaption, mbOk);
        return;
    }
    if (!postPending())
        return;
    pnlCopy->adjustSize();
    pnlCopy->move((width() - pnlCopy->width()) / 2, (height() - pnlCopy->height()) / 3);
    pnlCopy->show();
    pnlCopy->raise();
    setPanelOpen(true);
    // The panel's own controls stay usable while the window is not editable.
    btnCopyRun->setEnabled(true);
}

// Warns about replacement only when rows exist. The delete and the insert go in one batch, so the
// month is rebuilt from a single state.
bool TfrmGmWorkRoom::runCopy()
{
    const bool hasRows = !list->isEmpty();
    const QString question = (hasRows ? kCopyReplace : QString()) + kCopyQuestion;
    if (MsgBox(question, QStringLiteral("복사"), mbYesNo) != idYes)
        return false;
    const QVariantHash f = filterValues();
    const QString mid = session().memberId;
    const QString siteCode = searchedSite();
    const QString month = searchedYyyymm() + QStringLiteral("01");
    QList<Sql> commands;
    commands << Sql("delete from gmworkroom where member_mid = :mid and rdate = :month "
                    "   and rscode = :site and rccode = '####' and rsucode = '##########'")
                    .bind("mid", mid)
                    .bind("month", month)
                    .bind("site", siteCode);
    if (rbCopyRoom->isChecked()) {
        // From the master: item VATs start at zero, rpay1 (the deposit) is not copied, and the
        // team comes from the master's rusergroup.
        commands << Sql("insert into gmworkroom (member_mid, rdate, rscode, rrcode, rsucode, "
                        "   rccode, rdate1, rdate2, rinwon, ruser, rpay2, rpay3, rpay4, rpay5, "
                        "   rvat2, rvat3, rvat4, rvat5, rbigo, rvat, ruserccode) "
                        "select member_mid, :month, rscode, rrcode, '##########', '####', rdate1, "
                        "       rdate2, rinwon, ruser, rpay2, rpay3, rpay4, rpay5, 0, 0, 0, 0, "
                        "       rbigo, rvat, rusergroup "
                        "  from roomadmin where member_mid = :mid and rscode = :site")
                        .bind("mid", mid)
                        .bind("month", month)
                        .bind("site", siteCode);
    } else {
        // From the previous month's rows with the same fixed literals: every amount, VAT included,
        // and the team and remark are carried over unchanged.
        const QString previous = PrevYearMonth(searchedYyyymm()) + QStringLiteral("01");
        commands << Sql("insert into gmworkroom (member_mid, rdate, rscode, rrcode, rsucode, "
                        "   rccode, rdate1, rdate2, rinwon, ruser, rpay1, rpay2, rpay3, rpay4, "
                        "   rpay5, rvat2, rvat3, rvat4, rvat5, rvat, ruserccode, rbigo) "
                        "select member_mid, :month, rscode, rrcode, rsucode, rccode, rdate1, "
                        "       rdate2, rinwon, ruser, rpay1, rpay2, rpay3, rpay4, rpay5, rvat2, "
                        "       rvat3, rvat4, rvat5, rvat, ruserccode, rbigo "
                        "  from gmworkroom where member_mid = :mid and rscode = :site "
                        "   and rdate = :previous and rccode = '####' "
                        "   and rsucode = '##########'")
                        .bind("mid", mid)
                        .bind("month", month)
                        .bind("site", siteCode)
                        .bind("previous", previous);
    }
    Q_UNUSED(f);
    try {
        ExecRemote(connection(), commands, kExecProvider);
    } catch (const data::RemoteError &e) {
        MsgBox(e.text(), kCaption, mbOk | mbIconError);
        return false;
    }
    // The list is read again only after the server accepted the batch, so the grid shows what was
    // written.
    closePanel(pnlCopy);
    search();
    MsgBox(kCopyDone, kCaption, mbOk);
    return true;
}

// Unlike the copy, generating needs at least one row. Pending edits are posted first, so
// payments() works from saved values.
void TfrmGmWorkRoom::openGenerate()
{
    if (!list->isActive() || list->isEmpty()) {
        MsgBox(kNoData, kCaption, mbOk);
        return;
    }
    if (!postPending())
        return;
    dtpDate->setDate(QDate::fromString(session().today, QStringLiteral("yyyyMMdd")));
    pnlGenerate->adjustSize();
    pnlGenerate->move((width() - pnlGenerate->width()) / 2,
                      (height() - pnlGenerate->height()) / 4);
    pnlGenerate->show();
    pnlGenerate->raise();
    setPanelOpen(true);
}

// Builds one payment per item amount, VAT, deposit and commission of every row whose rgubnsum is
// '1'. Rows with any other value are skipped entirely.
QList<TfrmGmWorkRoom::Payment> TfrmGmWorkRoom::payments() const
{
    QList<Payment> out;
    const QString dateMonth = dtpDate->date().toString(QStringLiteral("yyyyMM"));
    for (int i = 0; i < list->recordCount(); ++i) {
        const data::Record r = list->record(i);
        auto text = [&r](const QString &f) { return r.value(f).toString().trimmed(); };
        auto number = [&r](const QString &f) { return r.fieldByName(f).asDecimal(); };
        if (text(QStringLiteral("rgubnsum")) != u"1")
            continue;
        const QString name = text(QStringLiteral("rname"));
        const QString owner = text(QStringLiteral("rowner"));
        // The trade name joins lodging and owner with '/'; with one of them empty the other stands
        // alone.
        const QString trade = name.isEmpty() ? owner
                                             : (owner.isEmpty() ? name : name + u'/' + owner);
        const QString room = text(QStringLiteral("rrcode"));
        const QString vatAccount = text(QStringLiteral("rpaytacode"));
        auto add = [&](const QString &description, const QString &account, const Decimal &amount) {
            out << Payment{room, trade, description, account, amount};
        };
        if (cbItems->isChecked() && cbItems->isEnabled()) {
            for (int k = 2; k <= 5; ++k) {
                const QString account = text(QStringLiteral("rpay%1acode").arg(k));
                const QString title = m_itemNames.value(k - 2);
                const Decimal pay = number(QStringLiteral("rpay%1").arg(k));
                const Decimal vat = number(QStringLiteral("rvat%1").arg(k));
                // An item pays only with a nonzero amount and its own account. Its VAT also needs
                // the row's VAT account, and otherwise is dropped.
                if (!pay.isZero() && !account.isEmpty())
                    add(title, account, pay);
                if (!vat.isZero() && !account.isEmpty() && !vatAccount.isEmpty())
                    add(title + QStringLiteral(" 부가세"), vatAccount, vat);
            }
        }
        // Deposit and commission only in the month the billing period starts.
        if (text(QStringLiteral("rcstart")).left(6) == dateMonth) {
            const QString depositAccount = text(QStringLiteral("rpay1acode"));
            if (cbDeposit->isChecked() && !depositAccount.isEmpty())
                add(QStringLiteral("보증금"), depositAccount, number(QStringLiteral("rdeposit")));
            const QString commissionAccount = text(QStringLiteral("rpaysacode"));
            // The commission is read from rvat and truncated to whole units; a zero commission
            // writes nothing.
            const long long commission = number(QStringLiteral("rvat")).toLongLong();
            if (cbCommission->isChecked() && !commissionAccount.isEmpty() && commission != 0) {
                if (rbTaxInvoice->isChecked()) {
                    // The commission is billed with 10% VAT on top: net = total / 1.1 truncated.
                    const long long net = commission * 10 / 11;
                    add(QStringLiteral("중개수수료"), commissionAccount, Decimal(net));
                    if (commission - net != 0 && !vatAccount.isEmpty())
                        add(QStringLiteral("중개수수료부가세"), vatAccount,
                            Decimal(commission - net));
                } else {
                    // A cash receipt carries no separate VAT: the commission with its VAT.
                    add(QStringLiteral("중개수수료"), commissionAccount, Decimal(commission));
                }
            }
        }
    }
    return out;
}

// Returns three statements for one payment. bind walks the placeholders each statement actually
// names, so each gets only the values it uses.
QList<Sql> TfrmGmWorkRoom::paymentCommands(const Payment &p, const QString &date) const
{
    const QString mid = session().memberId;
    const QString siteCode = searchedSite();
    const QString month = searchedYyyymm() + QStringLiteral("01");
    auto bind = [&](Sql s) {
        for (const QString &name : s.placeholderNames()) {
            if (name == u"mid")
                s.bind(name, mid);
            else if (name == u"site")
                s.bind(name, siteCode);
            else if (name == u"month")
                s.bind(name, month);
            else if (name == u"room")
                s.bind(name, p.room);
            else if (name == u"desc")
                s.bind(name, p.description);
            else if (name == u"acode")
                s.bind(name, p.account);
            else if (name == u"date")
                s.bind(name, date);
            else if (name == u"yyyymm")
                s.bind(name, date.left(6));
            else if (name == u"sang")
                s.bind(name, p.trade);
            else if (name == u"amount")
                s.bind(name, QVariant::fromValue(p.amount));
        }
        return s;
    };
    // The earlier payment of the same lodging, month, description and account, whatever its
    // date, goes with its link; then the new one and its link.
    return {bind(Sql("delete from gmdkumk k using gmworkroomdkumk l "
                     " where l.dkmid = :mid and l.dkscode = :site and l.dksucode = '##########' "
                     "   and l.rdate = :month and l.rrcode = :room and l.dkjukyo = :desc "
                     "   and l.dkiacode = :acode "
                     "   and k.dkmid = l.dkmid and k.dkscode = l.dkscode "
                     "   and k.dksucode = l.dksucode and k.dkdate = l.dkdate "
                     "   and k.dkseq = l.dkseq and k.dkiacode = l.dkiacode")),
            bind(Sql("delete from gmworkroomdkumk "
                     " where dkmid = :mid and dkscode = :site and dksucode = '##########' "
                     "   and rdate = :month and rrcode = :room and dkjukyo = :desc "
                     "   and dkiacode = :acode")),
            bind(Sql("with n as (select coalesce(max(dkseq), 0) + 1 as seq from gmdkumk "
                     "            where dkmid = :mid and dkscode = :site "
                     "              and dksucode = '##########' "
                     "              and substr(dkdate, 1, 6) = :yyyymm), "
                     "     k as (insert into gmdkumk (dkmid, dkscode, dksucode, dkdate, dkjukyo, "
                     "                                dkseq, dkiacode, dksang, dkgubun, dkoutpt) "
                     "           select :mid, :site, '##########', :date, :desc, n.seq, :acode, "
                     "                  :sang, '0', :amount from n "
                     "           returning dkmid, dkscode, dksucode, dkdate, dkjukyo, dkseq, "
                     "                     dkiacode) "
                     "insert into gmworkroomdkumk (dkmid, dkscode, dksucode, dkdate, dkjukyo, "
                     "                             dkseq, dkiacode, rdate, rrcode) "
                     "select k.dkmid, k.dkscode, k.dksucode, k.dkdate, k.dkjukyo, k.dkseq, "
                     "       k.dkiacode, :month, :room from k"))};
}

// Refuses when the cash book's month of the chosen date is closed. Otherwise it sends every
// payment's three statements as one batch.
bool TfrmGmWorkRoom::runGenerate()
{
    const QString date = dtpDate->date().toString(QStringLiteral("yyyyMMdd"));
    // A closed cash-book month takes no payment, whoever asks.
    if (context().isMonthClosed(searchedSite(), kCashBookMenu, date.left(6))) {
        MsgBox(kCashBookClosed, kCaption, mbOk);
        return false;
    }
    QList<Sql> commands;
    for (const Payment &p : payments())
        commands << paymentCommands(p, date);
    // With no payments to write nothing is sent, yet the panel still closes with the done message.
    if (!commands.isEmpty()) {
        try {
            ExecRemote(connection(), commands, kExecProvider);
        } catch (const data::RemoteError &e) {
            MsgBox(e.text(), kCaption, mbOk | mbIconError);
            return false;
        }
    }
    closePanel(pnlGenerate);
    MsgBox(kGenerated, kCaption, mbOk);
    return true;
}

// Produces names such as "<site>_2024년 03월_현장숙소현황"; the month is padded to two digits.
QString TfrmGmWorkRoom::excelBaseName() const
{
    return site->siteName() + u'_' + QString::number(period->year()) + QStringLiteral("년 ") +
           QString::number(period->month()).rightJustified(2, u'0') +
           QStringLiteral("월_현장숙소현황");
}

} // namespace qx::modules
