/*
 * Keeps, per site, the contract amounts of four items (안전관리비, 국민연금, 건강/장기, 퇴직공제) and their monthly
 * claims, in two tabs over the tables gmnmsafeagr and gmnmsafedem. A search first posts and sends
 * both grids. For a user who may write, it then has a claim row of the month made for each
 * contract. After that it reads the contracts and builds each claim line from the contract
 * amounts, the earlier months' claims and the month's own. Calculated fields give each line's
 * remainders and totals, and a panel sums them by row and item. Edits and deletions go through one
 * change-set writer per table; a site can be removed with all its months, and the month's claims
 * print as GMQ66010.
 */
#include "TfrmGmSafeAgr.h"

#include "BillingPrint.h"
#include "ChangeSetWriter.h"
#include "OutputActions.h"
#include "PrintPanel.h"
#include "CommonProcs.h"
#include "DataErrors.h"
#include "FindCode.h"
#include "GridKeys.h"
#include "KeyRowCompleter.h"
#include "PeriodSelector.h"
#include "RecordSet.h"
#include "RecordSetGrid.h"
#include "Remote.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace qx::modules {

using data::FieldKind;
using data::FieldType;
using data::RecordSet;
using data::Sql;

namespace {

// Display mask of every amount field and of the totals panel: the digits grouped by thousands.
const QString kAmount = QStringLiteral("###,###,###,###");
const QString kAmountEdit = QStringLiteral("############");
const int kAmountWidth = 96;
// The caption at index i-1 belongs to the fields whose names end in i, in both tables and in the
// totals panel's item columns.
const QStringList kItems = {QStringLiteral("안전관리비"), QStringLiteral("국민연금"),
                            QStringLiteral("건강/장기"), QStringLiteral("퇴직공제")};

// Reads a field of the current row as a Decimal; the calculation handlers read every amount
// through it.
Decimal dec(const RecordSet &rs, const QString &name)
{
    return rs.fieldByName(name).asDecimal();
}

// Adds a "구  분" label and two radio buttons: id 0 "전체", checked at start, and id 1 "진행".
// readContracts and readClaims read the checked id; on 1 they leave out the sites whose seuse is
// '1'. Each button's object name is the prefix plus its id.
QButtonGroup *stateButtons(QWidget *owner, QHBoxLayout *row, const QString &prefix)
{
    row->addWidget(new QLabel(QStringLiteral("구  분")));
    auto *group = new QButtonGroup(owner);
    int id = 0;
    for (const QString &caption : {QStringLiteral("전체"), QStringLiteral("진행")}) {
        auto *rb = new QRadioButton(caption);
        rb->setObjectName(prefix + QString::number(id));
        group->addButton(rb, id++);
        row->addWidget(rb);
    }
    group->button(0)->setChecked(true);
    return group;
}

// Columns are read-only unless stated; only the month's claims, the contract amounts and the two
// remarks are left editable.
GridColumn column(const QString &field, const QString &title, int width, bool readOnly = true)
{
    return GridColumn::of(field, title, width, readOnly);
}

} // namespace

TfrmGmSafeAgr::TfrmGmSafeAgr(WorkContext &context, QWidget *parent)
    : WorkWindow(context, QStringLiteral("TfrmGmSafeAgr"), parent)
{
    setWindowTitle(kCaption);
    auto *layout = new QVBoxLayout(this);
    auto *top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("작업년월")));
    period = new PeriodSelector(this);
    period->setFromSessionToday(session().today);
    top->addWidget(period);
    btnExe = new QPushButton(QStringLiteral("조 회"));
    btnExe->setObjectName(QStringLiteral("btnExe"));
    top->addWidget(btnExe);
    top->addWidget(new QLabel(QStringLiteral("순 서")));
    cbOrder = new QComboBox;
    cbOrder->setObjectName(QStringLiteral("cbOrder"));
    cbOrder->addItems({QStringLiteral("코드순"), QStringLiteral("명칭순")});
    top->addWidget(cbOrder);
    top->addStretch();
    layout->addLayout(top);

    tabs = new QTabWidget;
    tabs->setObjectName(QStringLiteral("PageControl1"));
    layout->addWidget(tabs, 1);

    // ---- claims of the month
    auto *claimsPage = new QWidget;
    auto *claimsLayout = new QVBoxLayout(claimsPage);
    auto *claimsBar = new QHBoxLayout;
    rgDem = stateButtons(this, claimsBar, QStringLiteral("rgDem"));
    claimsBar->addStretch();
    claimsLayout->addLayout(claimsBar);
    cdstGMnmsafedem = new RecordSet(QStringLiteral("cdstGMnmsafedem"), this);
    dgrdDem = new RecordSetGrid;
    dgrdDem->setObjectName(QStringLiteral("dgrdDem"));
    QList<GridColumn> claimColumns = {column("nsdscode", "현장코드", 70),
                                      column("sname", "현장명", 170),
                                      column("smanager", "소장", 60)};
    // Per item, four columns follow the site: contract, earlier months, this month's claim and
    // remainder. Only the claim can be typed.
    for (int i = 1; i <= 4; ++i) {
        const QString n = kItems.at(i - 1);
        claimColumns << column(QStringLiteral("nsakumk%1").arg(i), n + QStringLiteral(" 계약"),
                               kAmountWidth)
                     << column(QStringLiteral("prekumk%1").arg(i), n + QStringLiteral(" 전월"),
                               kAmountWidth)
                     << column(QStringLiteral("nsdkumk%1").arg(i), n + QStringLiteral(" 청구"),
                               kAmountWidth, false)
                     << column(QStringLiteral("jan%1").arg(i), n + QStringLiteral(" 잔액"),
                               kAmountWidth);
    }
    // The line's figures over all four items, then the month's remark.
    claimColumns << column("con5", "계약 계약", kAmountWidth)
                 << column("pre5", "계약 전월", kAmountWidth)
                 << column("che5", "계약 청구", kAmountWidth)
                 << column("jan5", "계약 잔액", kAmountWidth)
                 << column("nsdbigo", "비고", 120, false);
    dgrdDem->setColumns(claimColumns);
    dgrdDem->setEditAfterEnter(true);
    dgrdDem->setRecordSet(cdstGMnmsafedem);
    claimsLayout->addWidget(dgrdDem, 1);
    tabs->addTab(claimsPage, QStringLiteral("기성청구"));

    // ---- contracts
    auto *contractPage = new QWidget;
    auto *contractLayout = new QVBoxLayout(contractPage);
    auto *contractBar = new QHBoxLayout;
    rgAgr = stateButtons(this, contractBar, QStringLiteral("rgAgr"));
    contractBar->addStretch();
    contractLayout->addLayout(contractBar);
    cdstGmnmsafeagr = new RecordSet(QStringLiteral("cdstGmnmsafeagr"), this);
    dgrdAgr = new RecordSetGrid;
    dgrdAgr->setObjectName(QStringLiteral("dgrdAgr"));
    dgrdAgr->setColumns({column("nsascode", "현장코드", 70), column("sname", "현장명", 170),
                         column("smanager", "소장", 60),
                         column("nsakumk1", "안전관리비", kAmountWidth, false),
                         column("nsakumk2", "국민연금", kAmountWidth, false),
                         column("nsakumk3", "건강보험/장기요양", kAmountWidth, false),
                         column("nsakumk4", "퇴직공제", kAmountWidth, false),
                         column("hap1", "계약", kAmountWidth), column("nsabigo", "비고", 120, false)});
    dgrdAgr->setEditAfterEnter(true);
    dgrdAgr->setRecordSet(cdstGmnmsafeagr);
    contractLayout->addWidget(dgrdAgr, 1);
    tabs->addTab(contractPage, QStringLiteral("계 약"));

    // ---- totals of the claims: contract, earlier, claimed, remaining per item and in all
    auto *totalsBox = new QWidget;
    totalsBox->setObjectName(QStringLiteral("pnlTotal"));
    // A grid of read-only boxes named tot<row>_<column>. Rows 1 to 4 are contract, earlier,
    // claimed and remaining; columns 1 to 4 are the items and 5 their sum. showTotals finds each
    // box by that name.
    auto *grid = new QGridLayout(totalsBox);
    grid->setContentsMargins(0, 0, 0, 0);
    const QStringList rows = {QStringLiteral("계약"), QStringLiteral("전월"),
                              QStringLiteral("청구"), QStringLiteral("잔액")};
    QStringList heads = kItems;
    heads << QStringLiteral("합계");
    for (int c = 0; c < heads.size(); ++c)
        grid->addWidget(new QLabel(heads.at(c)), 0, c + 1, Qt::AlignCenter);
    for (int r = 0; r < rows.size(); ++r) {
        grid->addWidget(new QLabel(rows.at(r)), r + 1, 0);
        for (int c = 0; c < heads.size(); ++c) {
            auto *box = new QLineEdit;
            const QString name = QStringLiteral("tot%1_%2").arg(r + 1).arg(c + 1);
            box->setObjectName(name);
            box->setReadOnly(true);
            box->setAlignment(Qt::AlignRight);
            box->setMinimumWidth(110);
            totals.insert(name, box);
            grid->addWidget(box, r + 1, c + 1);
        }
    }
    // "총계" fills the empty top-left cell above the row captions.
    grid->addWidget(new QLabel(QStringLiteral("총계")), 0, 0);
    layout->addWidget(totalsBox);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    btnDelete = new QPushButton(QStringLiteral("삭제"));
    btnDelete->setObjectName(QStringLiteral("btnDelete"));
    buttons->addWidget(btnDelete);
    btnPrint = new QPushButton(QStringLiteral("출력"));
    btnPrint->setObjectName(QStringLiteral("btnPrint"));
    buttons->addWidget(btnPrint);
    btnClose = new QPushButton(QStringLiteral("작업종료"));
    btnClose->setObjectName(QStringLiteral("btnClose"));
    buttons->addWidget(btnClose);
    layout->addLayout(buttons);

    // Calculated figures of a claim line.
    for (int i = 1; i <= 4; ++i)
        cdstGMnmsafedem->addField(QStringLiteral("jan%1").arg(i), FieldType::Numeric,
                                  FieldKind::Calculated);
    for (const char *f : {"con5", "pre5", "che5", "jan5"})
        cdstGMnmsafedem->addField(QString::fromLatin1(f), FieldType::Numeric,
                                  FieldKind::Calculated);
    // Per item i, jan<i> is contract minus earlier minus this month; con5, pre5, che5 and jan5 add
    // the same figures over the four items. Example: contract 1,000,000, earlier 500,000 and month
    // 100,000 give jan 400,000.
    cdstGMnmsafedem->setOnCalcFields([](RecordSet &r) {
        Decimal con, pre, che;
        for (int i = 1; i <= 4; ++i) {
            const Decimal c = dec(r, QStringLiteral("nsakumk%1").arg(i));
            const Decimal p = dec(r, QStringLiteral("prekumk%1").arg(i));
            const Decimal m = dec(r, QStringLiteral("nsdkumk%1").arg(i));
            r.fieldByName(QStringLiteral("jan%1").arg(i)).setAsDecimal(c - p - m);
            con += c;
            pre += p;
            che += m;
        }
        r.fieldByName(QStringLiteral("con5")).setAsDecimal(con);
        r.fieldByName(QStringLiteral("pre5")).setAsDecimal(pre);
        r.fieldByName(QStringLiteral("che5")).setAsDecimal(che);
        r.fieldByName(QStringLiteral("jan5")).setAsDecimal(con - pre - che);
    });
    // hap1 is the contract's sum over its four item amounts.
    cdstGmnmsafeagr->addField(QStringLiteral("hap1"), FieldType::Numeric, FieldKind::Calculated);
    cdstGmnmsafeagr->setOnCalcFields([](RecordSet &r) {
        Decimal sum;
        for (int i = 1; i <= 4; ++i)
            sum += dec(r, QStringLiteral("nsakumk%1").arg(i));
        r.fieldByName(QStringLiteral("hap1")).setAsDecimal(sum);
    });

    // Writing: each posted or deleted line at once.
    demWriter = new ChangeSetWriter(this, cdstGMnmsafedem, QStringLiteral("gmnmsafedem"),
                                    {QStringLiteral("member_mid"), QStringLiteral("nsdscode"),
                                     QStringLiteral("nsddate")},
                                    dgrdDem);
    // Each writer finds its table's row by the listed key columns: a claim by member, site and the
    // month key it carries in nsddate, a contract by member and site.
    agrWriter = new ChangeSetWriter(this, cdstGmnmsafeagr, QStringLiteral("gmnmsafeagr"),
                                    {QStringLiteral("member_mid"), QStringLiteral("nsascode")},
                                    dgrdAgr);
    // After each claim is sent, the panel is summed again so it follows the edited amounts.
    demWriter->setAfterSend([this] { showTotals(); });
    // Month amounts left empty are posted as zero.
    cdstGMnmsafedem->setBeforePost([](RecordSet &r) {
        for (int i = 1; i <= 4; ++i)
            if (r.fieldByName(QStringLiteral("nsdkumk%1").arg(i)).isNull())
                r.fieldByName(QStringLiteral("nsdkumk%1").arg(i)).setAsDecimal(Decimal());
    });
    // A contract needs a site code. A new one is also refused when the server already holds a
    // contract of the member for that code. Either refusal throws data::Abort, so the post stops
    // before anything is sent.
    cdstGmnmsafeagr->setBeforePost([this](RecordSet &r) {
        const QString code = r.fieldByName(QStringLiteral("nsascode")).asString().trimmed();
        if (code.isEmpty()) {
            MsgBox(kChooseSite, windowTitle(), mbOk);
            throw data::Abort();
        }
        // Only new rows are checked against the server.
        if (r.state() == RecordSet::State::Insert) {
            RecordSet found(QStringLiteral("cdstSql"));
            data::OpenRemote(connection(), found, QStringLiteral("dstpFind3"),
                             bound(QStringLiteral("select nsascode from gmnmsafeagr where "
                                                  "member_mid = :mid and nsascode = :code"))
                                 .bind(QStringLiteral("code"), code));
            if (found.isActive() && !found.isEmpty()) {
                MsgBox(kDuplicate, kDuplicateCaption, mbOk | mbIconError);
                throw data::Abort();
            }
        }
        for (int i = 1; i <= 4; ++i)
            if (r.fieldByName(QStringLiteral("nsakumk%1").arg(i)).isNull())
                r.fieldByName(QStringLiteral("nsakumk%1").arg(i)).setAsDecimal(Decimal());
    });

    // On the contracts grid, insert and delete run appendContract and deleteContract, and the
    // action on the code or name cell opens the site lookup, each inside guarded.
    agrKeys = new GridKeys(dgrdAgr);
    agrKeys->setInsert([this] { guarded([this] { appendContract(); }); });
    agrKeys->setDelete([this] { guarded([this] { deleteContract(); }); });
    agrKeys->setCellAction(QStringLiteral("nsascode"), [this] { guarded([this] { chooseSite(); }); });
    agrKeys->setCellAction(QStringLiteral("sname"), [this] { guarded([this] { chooseSite(); }); });
    demKeys = new GridKeys(dgrdDem);
    demKeys->setInsert([] {}); // the claim lines are the month's, made by the query
    // Appending is blocked for the same reason as inserting.
    demKeys->setAppend([] {});
    demKeys->setDelete([this] { guarded([this] { deleteClaim(); }); });

    bindEditable(dgrdAgr);
    bindEditable(dgrdDem);
    bindEditable(btnDelete);

    // Print: the claims of the month searched, as the grid shows them.
    auto *panel = new PrintPanel(this);
    // The panel stays hidden until opened. It is then sized, placed at the window's right edge
    // just above the close button, and raised over the grids.
    panel->hide();
    connect(panel, &PrintPanel::opened, this, [this, panel] {
        panel->adjustSize();
        panel->move(width() - panel->width() - 20, btnClose->y() - panel->height());
        panel->raise();
    });
    // The stale check gets the selected month and search as its re-read; search calls remember
    // after each read.
    stale = new StaleFilterCheck(
        this, [this] { return period->yyyymm(); }, [this] { search(); });
    print = new PrintAction(this, panel);
    print->setReport(QStringLiteral("66010"), kCaption, QStringLiteral("GMQ66010"));
    print->setTitle([this] { return reportTitle(); });
    print->setArguments([this] { return reportArguments(); });
    print->setStaleCheck(stale, StaleFilterCheck::kPrintTextSpaced);
    // Printing first posts and sends both grids; if a write is refused, nothing prints.
    connect(btnPrint, &QPushButton::clicked, this, [this] {
        guarded([this] {
            if (postAll())
                print->run();
        });
    });

    connect(btnExe, &QPushButton::clicked, this, [this] { guarded([this] { search(); }); });
    connect(btnDelete, &QPushButton::clicked, this, [this] { guarded([this] { deleteSite(); }); });
    connect(btnClose, &QPushButton::clicked, this, [this] {
        if (auto *sub = qobject_cast<QMdiSubWindow *>(parentWidget()))
            sub->close();
        else
            close();
    });
    // Changing either state filter searches again, which posts pending edits first.
    connect(rgDem, &QButtonGroup::idClicked, this, [this] { guarded([this] { search(); }); });
    connect(rgAgr, &QButtonGroup::idClicked, this, [this] { guarded([this] { search(); }); });
    // The order box only re-sorts the rows already read; it runs no query.
    connect(cbOrder, &QComboBox::currentIndexChanged, this, [this](int i) { setOrder(i); });
    resize(1280, 680);
}

// Binds mid, month and yyyymm only where the text has that placeholder, so a query may use any
// subset of them. month is the period's month key. yyyymm is the year and month that the claim
// queries compare with the first six characters of nsddate.
Sql TfrmGmSafeAgr::bound(const QString &text) const
{
    Sql sql(text);
    const QStringList names = sql.placeholderNames();
    if (names.contains(QStringLiteral("mid")))
        sql.bind(QStringLiteral("mid"), session().memberId);
    if (names.contains(QStringLiteral("month")))
        sql.bind(QStringLiteral("month"), period->monthKey());
    if (names.contains(QStringLiteral("yyyymm")))
        sql.bind(QStringLiteral("yyyymm"), period->yyyymm());
    return sql;
}

// Contracts are sent before claims. When the contracts are refused, the claims are not tried, and
// false tells the caller to stop.
bool TfrmGmSafeAgr::postAll()
{
    return agrWriter->postAndSend() && demWriter->postAndSend();
}

// Nothing is read while pending edits cannot be saved. Afterwards both grids, the order and the
// totals are rebuilt for the selected month.
void TfrmGmSafeAgr::search()
{
    if (!postAll())
        return;
    // Every contract has its claim row of the month (none for a view-only user: the server
    // would refuse them).
    if (!hasReadOnlyRight()) {
        // The pass compares one wanted row per contract with the claim rows stored for the month.
        // Both selects put the month key and zeros in the same nine columns, so only member and
        // site can tell them apart, and a contract without a row of the month gets one.
        KeyRowCompleter keys(connection(), QStringLiteral("dstpFind7"));
        KeyRowCompleter::Pass pass;
        pass.table = QStringLiteral("gmnmsafedem");
        pass.keyColumns = {QStringLiteral("member_mid"), QStringLiteral("nsdscode"),
                           QStringLiteral("nsddate"),    QStringLiteral("nsdkumk1"),
                           QStringLiteral("nsdkumk2"),   QStringLiteral("nsdkumk3"),
                           QStringLiteral("nsdkumk4"),   QStringLiteral("nsdkumk5"),
                           QStringLiteral("nsdkumk6")};
        pass.wanted = QStringLiteral("select member_mid, nsascode, cast(:month as varchar(8)), "
                                     "0::numeric, 0::numeric, 0::numeric, 0::numeric, 0::numeric, "
                                     "0::numeric from gmnmsafeagr where member_mid = :mid");
        pass.existing = QStringLiteral("select member_mid, nsdscode, cast(:month as varchar(8)), "
                                       "0::numeric, 0::numeric, 0::numeric, 0::numeric, "
                                       "0::numeric, 0::numeric from gmnmsafedem "
                                       "where member_mid = :mid and substr(nsddate, 1, 6) = :yyyymm");
        keys.addPass(pass);
        keys.run({{QStringLiteral("mid"), session().memberId},
                  {QStringLiteral("month"), period->monthKey()},
                  {QStringLiteral("yyyymm"), period->yyyymm()}});
    }
    // Contracts are read before claims, then the period is remembered for the stale check, and
    // sorting and totals follow on the fresh data.
    readContracts();
    readClaims();
    m_searched = period->yyyymm();
    stale->remember();
    setOrder(cbOrder->currentIndex());
    showTotals();
}

void TfrmGmSafeAgr::readContracts()
{
    // With id 1, sites marked seuse '1' are dropped. A contract without a site row stays, because
    // the coalesce turns the missing seuse into an empty text.
    const QString running = rgAgr->checkedId() == 1
                                ? QStringLiteral(" and coalesce(si.seuse, '') <> '1' ")
                                : QString();
    data::OpenRemote(
        connection(), *cdstGmnmsafeagr, QStringLiteral("dstpGmnmsafeagr"),
        bound(QStringLiteral("select gmf.member_mid, gmf.nsascode, si.sname, si.smanager, "
                             "gmf.nsakumk1, gmf.nsakumk2, gmf.nsakumk3, gmf.nsakumk4, gmf.nsabigo "
                             "from gmnmsafeagr gmf left outer join site si "
                             "on si.member_mid = gmf.member_mid and si.scode = gmf.nsascode "
                             "where gmf.member_mid = :mid") +
              running + QStringLiteral(" order by gmf.nsascode")));
    for (const char *f : {"nsakumk1", "nsakumk2", "nsakumk3", "nsakumk4", "hap1"})
        cdstGmnmsafeagr->fieldByName(QString::fromLatin1(f)).setDisplayFormat(kAmount);
    // sname and smanager come from the joined site table. They are made writable so chooseSite can
    // put the chosen site's name and manager in the row.
    for (const char *f : {"sname", "smanager"})
        cdstGmnmsafeagr->fieldByName(QString::fromLatin1(f)).setReadOnly(false);
}

void TfrmGmSafeAgr::readClaims()
{
    const QString running = rgDem->checkedId() == 1
                                ? QStringLiteral(" and coalesce(si.seuse, '') <> '1' ")
                                : QString();
    // Per item, the contract rows of the union bring the contract amount, and the claim rows bring
    // an amount from an earlier month as "earlier" and the month's own amount as "month".
    QString contracts, earlier, month;
    for (int i = 1; i <= 4; ++i) {
        contracts += QStringLiteral("nsakumk%1, ").arg(i);
        earlier += QStringLiteral("case when substr(nsddate, 1, 6) < :yyyymm then "
                                  "coalesce(nsdkumk%1, 0) else 0 end, ")
                       .arg(i);
        month += QStringLiteral("case when substr(nsddate, 1, 6) = :yyyymm then nsdkumk%1 end, ")
                     .arg(i);
    }
    QString sums;
    for (int i = 1; i <= 4; ++i)
        sums += QStringLiteral("coalesce(sum(a.c%1), 0)::numeric nsakumk%1, "
                               "coalesce(sum(a.p%1), 0)::numeric prekumk%1, "
                               // The month's amount as stored: the change set finds the row by it.
                               "max(a.m%1)::numeric nsdkumk%1, ")
                    .arg(i);
    // The inner select adds two kinds of row. Each contract gives one row: its amounts, zero
    // earlier and a null month amount. Each claim row up to the month gives one: zero contract,
    // its amount as earlier only before the month, and its amount and remark only in the month.
    // Grouping by member and site yields one line per site, also for a site with claims but no
    // contract. Example: contract 1,000,000, claims of 300,000 and 200,000 before the month and
    // 100,000 in it give 1,000,000, 500,000 and 100,000. Claims after the month are left out, and
    // every line carries the month key as nsddate.
    const QString text =
        QStringLiteral("select a.member_mid, a.nsdscode, cast(:month as varchar(8)) nsddate, "
                       "max(si.sname)::varchar(50) sname, max(si.smanager)::varchar(20) smanager, ") +
        sums +
        QStringLiteral("max(a.bigo)::varchar(255) nsdbigo from ("
                       "select member_mid, nsascode nsdscode, ") +
        contracts +
        QStringLiteral("0 p1, 0 p2, 0 p3, 0 p4, null::numeric m1, null::numeric m2, "
                       "null::numeric m3, null::numeric m4, null::varchar(255) bigo "
                       "from gmnmsafeagr where member_mid = :mid "
                       "union all select member_mid, nsdscode, 0, 0, 0, 0, ") +
        earlier + month +
        QStringLiteral("case when substr(nsddate, 1, 6) = :yyyymm then nsdbigo end "
                       "from gmnmsafedem where member_mid = :mid "
                       "and substr(nsddate, 1, 6) <= :yyyymm) "
                       "a(member_mid, nsdscode, c1, c2, c3, c4, p1, p2, p3, p4, m1, m2, m3, m4, "
                       "bigo) "
                       "left outer join site si on si.member_mid = a.member_mid "
                       "and si.scode = a.nsdscode where true ") +
        running +
        QStringLiteral(" group by a.member_mid, a.nsdscode order by a.member_mid, a.nsdscode");
    data::OpenRemote(connection(), *cdstGMnmsafedem, QStringLiteral("dstpGMnmsafedem"),
                     bound(text));
    for (int i = 1; i <= 4; ++i)
        for (const QString &f : {QStringLiteral("nsakumk%1"), QStringLiteral("prekumk%1"),
                                 QStringLiteral("nsdkumk%1"), QStringLiteral("jan%1")})
            cdstGMnmsafedem->fieldByName(f.arg(i)).setDisplayFormat(kAmount);
    for (const char *f : {"con5", "pre5", "che5", "jan5"})
        cdstGMnmsafedem->fieldByName(QString::fromLatin1(f)).setDisplayFormat(kAmount);
}

// Box tot<r>_<c> gets the sum, over every claim line read, of the field for that row and column.
// Example: r 2, c 3 sums prekumk3, and column 5 uses the line totals, so tot4_5 sums jan5. While
// the claims are not open, every box is cleared.
void TfrmGmSafeAgr::showTotals()
{
    const bool open = cdstGMnmsafedem->isActive();
    const QStringList prefixes = {QStringLiteral("nsakumk"), QStringLiteral("prekumk"),
                                  QStringLiteral("nsdkumk"), QStringLiteral("jan")};
    const QStringList all = {QStringLiteral("con5"), QStringLiteral("pre5"),
                             QStringLiteral("che5"), QStringLiteral("jan5")};
    for (int r = 0; r < 4; ++r) {
        for (int c = 1; c <= 5; ++c) {
            const QString field = c <= 4 ? prefixes.at(r) + QString::number(c) : all.at(r);
            totals.value(QStringLiteral("tot%1_%2").arg(r + 1).arg(c))
                ->setText(open ? FormatMask(cdstGMnmsafedem->sum(field), kAmount) : QString());
        }
    }
}

// Index 1 sorts by name and then code, any other index by code alone. Each set is sorted only when
// open.
void TfrmGmSafeAgr::setOrder(int index)
{
    if (cdstGMnmsafedem->isActive())
        cdstGMnmsafedem->setIndexFieldNames(index == 1 ? QStringLiteral("sname;nsdscode")
                                                       : QStringLiteral("nsdscode"));
    if (cdstGmnmsafeagr->isActive())
        cdstGmnmsafeagr->setIndexFieldNames(index == 1 ? QStringLiteral("sname;nsascode")
                                                       : QStringLiteral("nsascode"));
}

// Appends only when the grid's pending edit posts first. The new row gets the member, the
// session's site code and zero amounts, and the cursor moves to its code cell.
void TfrmGmSafeAgr::appendContract()
{
    if (!cdstGmnmsafeagr->isActive() || !isEditable() || !dgrdAgr->postPending())
        return;
    cdstGmnmsafeagr->append();
    cdstGmnmsafeagr->fieldByName(QStringLiteral("member_mid")).setAsString(session().memberId);
    cdstGmnmsafeagr->fieldByName(QStringLiteral("nsascode")).setAsString(session().siteCode);
    for (int i = 1; i <= 4; ++i)
        cdstGmnmsafeagr->fieldByName(QStringLiteral("nsakumk%1").arg(i)).setAsDecimal(Decimal());
    dgrdAgr->setCurrentIndex(dgrdAgr->model()->index(cdstGmnmsafeagr->currentRow(),
                                                     dgrdAgr->modelColumnOf(QStringLiteral("nsascode"))));
    dgrdAgr->setFocus();
}

// The lookup lists only the member's sites whose seuse is not '1', sorted by name.
void TfrmGmSafeAgr::chooseSite()
{
    if (!isEditable() || !cdstGmnmsafeagr->isActive())
        return;
    const auto row =
        CodeLookup(bound(QStringLiteral("select sname, scode, smanager from site where "
                                        "coalesce(seuse, '') <> '1' and member_mid = :mid "
                                        "order by sname, scode")))
            .show(QStringLiteral("sname"), QStringLiteral("현장명"), 120)
            .show(QStringLiteral("scode"), QStringLiteral("현장코드"), 50)
            .show(QStringLiteral("smanager"), QStringLiteral("소장명"), 80)
            .choose();
    if (!row)
        return;
    // On an empty grid the chosen site starts a new row. Otherwise it replaces the site of the
    // current row, which is put into edit when browsing.
    if (cdstGmnmsafeagr->isEmpty())
        appendContract();
    else if (cdstGmnmsafeagr->state() == RecordSet::State::Browse)
        cdstGmnmsafeagr->edit();
    cdstGmnmsafeagr->fieldByName(QStringLiteral("nsascode")).setAsString(row->value("scode").toString());
    cdstGmnmsafeagr->fieldByName(QStringLiteral("sname")).setAsString(row->value("sname").toString());
    cdstGmnmsafeagr->fieldByName(QStringLiteral("smanager"))
        .setAsString(row->value("smanager").toString());
}

// A row not yet posted is only cancelled. A stored contract is refused when its site has a claim
// row in any month, because the lookup is not limited to the month searched.
void TfrmGmSafeAgr::deleteContract()
{
    RecordSet *rs = cdstGmnmsafeagr;
    if (!isEditable() || !rs->isActive() || rs->isEmpty())
        return;
    if (rs->state() == RecordSet::State::Insert) {
        agrKeys->withViewHeld([rs] { rs->cancel(); });
        return;
    }
    RecordSet used(QStringLiteral("cdstSql"));
    data::OpenRemote(connection(), used, QStringLiteral("dstpFind3"),
                     bound(QStringLiteral("select 1 from gmnmsafedem where member_mid = :mid "
                                          "and nsdscode = :code limit 1"))
                         .bind(QStringLiteral("code"),
                               rs->fieldByName(QStringLiteral("nsascode")).asString()));
    if (used.isActive() && !used.isEmpty()) {
        MsgBox(kInUse, kInUseCaption, mbOk | mbIconError);
        return;
    }
    if (MsgBox(kDeleteQuestion, kDeleteCaption, mbYesNo | mbIconQuestion) != idYes)
        return;
    // An open edit is dropped first, so the deletion applies to the row as read.
    if (rs->state() == RecordSet::State::Edit)
        rs->cancel();
    agrKeys->withViewHeld([rs] { rs->deleteRecord(); });
}

// Deletes the current claim line after confirmation, then sums the panel again.
void TfrmGmSafeAgr::deleteClaim()
{
    RecordSet *rs = cdstGMnmsafedem;
    if (!isEditable() || !rs->isActive() || rs->isEmpty())
        return;
    if (MsgBox(kDeleteQuestion, kDeleteCaption, mbYesNo | mbIconQuestion) != idYes)
        return;
    if (rs->state() == RecordSet::State::Edit)
        rs->cancel();
    demKeys->withViewHeld([rs] { rs->deleteRecord(); });
    showTotals();
}

// Built from the period's year and the fifth and sixth characters of yyyymm, which give the month.
QString TfrmGmSafeAgr::reportTitle() const
{
    return QString::number(period->year()) + QStringLiteral("년 ") + period->yyyymm().mid(4, 2) +
           QStringLiteral("월 현장별 안전관리비 및 보험료 기성 청구현황");
}

// "\r" breaks the lines of the question in the message box.
QString TfrmGmSafeAgr::deleteSiteQuestion(const QString &siteName)
{
    return QStringLiteral("[") + siteName + QStringLiteral("] 현장의 \r") +
           QStringLiteral("계약/기성청구 모든 내용을 삭제 하시겠습니까? \r\r") +
           QStringLiteral("전체 기간내의 내용을 삭제합니다.");
}

void TfrmGmSafeAgr::deleteSite()
{
    // The tab shown decides where the site comes from: the claims tab reads nsdscode, the
    // contracts tab nsascode. Pending edits are sent before anything is asked.
    const bool claimsTab = tabs->currentIndex() == 0;
    RecordSet *rs = claimsTab ? cdstGMnmsafedem : cdstGmnmsafeagr;
    if (!isEditable() || !rs->isActive() || rs->isEmpty() || !postAll())
        return;
    const QString code =
        rs->fieldByName(claimsTab ? QStringLiteral("nsdscode") : QStringLiteral("nsascode"))
            .asString();
    const QString name = rs->fieldByName(QStringLiteral("sname")).asString();
    if (MsgBox(deleteSiteQuestion(name), kDeleteCaption, mbYesNo | mbIconQuestion) != idYes)
        return;
    // The contract and every claim of the site, in all months: both or neither.
    try {
        data::ExecRemote(
            connection(),
            QList<Sql>{bound(QStringLiteral("delete from gmnmsafeagr where member_mid = :mid "
                                            "and nsascode = :code"))
                           .bind(QStringLiteral("code"), code),
                       bound(QStringLiteral("delete from gmnmsafedem where member_mid = :mid "
                                            "and nsdscode = :code"))
                           .bind(QStringLiteral("code"), code)},
            QStringLiteral("dstpFind3"));
    } catch (const data::RemoteError &e) {
        // A refused delete only shows the server's text; the grids are not read again.
        MsgBox(e.text(), kDeleteCaption, mbOk | mbIconError);
        return;
    }
    MsgBox(kDeleted, kDeleteCaption, mbOk);
    // Searching again drops the removed site from both grids and the totals.
    search();
}

reports::ReportArguments TfrmGmSafeAgr::reportArguments() const
{
    // The report prints the claims grid as it shows them, with those four fields passed as they
    // stand, and numbers its rows.
    auto c = GridReport(*dgrdDem, {cdstGMnmsafedem},
                        {QStringLiteral("nsdscode"), QStringLiteral("sname"),
                         QStringLiteral("smanager"), QStringLiteral("nsdbigo")},
                        1);
    c.rowNumbers = true;
    return c.arguments();
}

} // namespace qx::modules
