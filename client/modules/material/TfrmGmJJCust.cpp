/*
 * Edits one month's material costs in three linked grids: the month's suppliers, grouped from
 * gmjjinput; the current supplier's sites, one gmjjinput row each; and the current site's invoices
 * in gmjjinputd. Moving in a grid cascades search, readSites, readInvoices and showTotals, and
 * m_reading stops the scroll handlers from reloading while a set is being opened. Site and invoice
 * edits reach the server through two ChangeSetWriter objects that are flushed before every reload,
 * while supplier rows are written by explicit SQL in their post and delete hooks. All SQL is
 * filled by bound() from the session, the period and the current rows, and the month's closed
 * state is a gmmagam row switched by closeMonth and confirmReopen.
 */
#include "TfrmGmJJCust.h"

#include "ChangeSetWriter.h"
#include "CommonProcs.h"
#include "DataErrors.h"
#include "FindCode.h"
#include "GridKeys.h"
#include "PeriodSelector.h"
#include "RecordSet.h"
#include "RecordSetGrid.h"
#include "Remote.h"

#include <QApplication>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QVBoxLayout>

namespace qx::modules {

using data::RecordSet;
using data::Sql;

namespace {

// Display and edit formats for the amount fields, applied each time a set opens.
const QString kAmount = QStringLiteral("###,###,###,###");
const QString kAmountEdit = QStringLiteral("############");
// Bound as :all, the gmscode of the month's closing row in gmmagam.
const QString kAllSites = QStringLiteral("##########");

QPushButton *button(const QString &name, const QString &text, QWidget *parent)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(name);
    return b;
}

QLineEdit *totalBox(const QString &name, QWidget *parent)
{
    auto *box = new QLineEdit(parent);
    box->setObjectName(name);
    box->setReadOnly(true);
    box->setAlignment(Qt::AlignRight);
    // Wide enough for the widest negative amount the display format can show, plus a margin for
    // the frame.
    box->setMinimumWidth(box->fontMetrics().horizontalAdvance(QStringLiteral("-999,999,999,999")) +
                         12);
    return box;
}

// Whether `widget` is `grid` or inside it (its cell editors).
bool within(const QWidget *widget, const QWidget *grid)
{
    // Walks up the parent chain, so a cell editor parented under the grid counts as the grid; a
    // null widget gives false.
    for (const QWidget *w = widget; w; w = w->parentWidget())
        if (w == grid)
            return true;
    return false;
}

} // namespace

// Builds the three grid panels left to right, the totals row, the hidden admin panel and the
// command buttons, then wires formats, writers, row hooks, keys and buttons. No data is read until
// 조회 runs search().
TfrmGmJJCust::TfrmGmJJCust(WorkContext &context, QWidget *parent)
    : WorkWindow(context, QStringLiteral("TfrmGmJJCust"), parent)
{
    setWindowTitle(kCaption);
    auto *layout = new QVBoxLayout(this);

    auto *top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("작업년월"), this));
    period = new PeriodSelector(this);
    period->setFromSessionToday(session().today);
    top->addWidget(period);
    btnExe = button(QStringLiteral("btnExe"), QStringLiteral("조회"), this);
    top->addWidget(btnExe);
    top->addStretch();
    layout->addLayout(top);

    auto *grids = new QHBoxLayout;
    layout->addLayout(grids, 1);

    // ---- suppliers -----------------------------------------------------------------------------
    auto *custBox = new QGroupBox(this);
    auto *custLayout = new QVBoxLayout(custBox);
    auto *custOrder = new QHBoxLayout;
    custOrder->addWidget(new QLabel(QStringLiteral("순서"), custBox));
    cbCustOrder = new QComboBox(custBox);
    cbCustOrder->setObjectName(QStringLiteral("cbCustOrder"));
    cbCustOrder->addItems(
        {QStringLiteral("분류순"), QStringLiteral("코드순"), QStringLiteral("명칭순")});
    edtCustSearch = new QLineEdit(custBox);
    edtCustSearch->setObjectName(QStringLiteral("edtCustSearch"));
    custOrder->addWidget(cbCustOrder);
    custOrder->addWidget(edtCustSearch);
    custLayout->addLayout(custOrder);
    // search() passes this provider name together with its own SQL when it opens the set.
    cdsSelect = new RecordSet(QStringLiteral("cdsSelect"), this);
    cdsSelect->setProviderName(QStringLiteral("dstpGmjjcust1"));
    cdsSelect->setConnection(&connection());
    dgrdSelect = new RecordSetGrid(custBox);
    dgrdSelect->setObjectName(QStringLiteral("dgrdSelect"));
    dgrdSelect->setRecordSet(cdsSelect);
    dgrdSelect->setColumns(
        {GridColumn::of(QStringLiteral("cjtype"), QStringLiteral("분류"), 40, true),
         GridColumn::of(QStringLiteral("cjccode"), QStringLiteral("코드"), 56, true),
         GridColumn::of(QStringLiteral("cname"), QStringLiteral("업체명"), 122, true),
         GridColumn::of(QStringLiteral("cno"), QStringLiteral("사업자번호"), 95, true)});
    custLayout->addWidget(dgrdSelect, 1);
    // Stretch factors 3, 4 and 2 share the width among suppliers, sites and invoices.
    grids->addWidget(custBox, 3);

    // ---- sites of the supplier -----------------------------------------------------------------
    auto *siteBox = new QGroupBox(this);
    auto *siteLayout = new QVBoxLayout(siteBox);
    auto *siteOrder = new QHBoxLayout;
    siteOrder->addWidget(new QLabel(QStringLiteral("순서"), siteBox));
    cbSiteOrder = new QComboBox(siteBox);
    cbSiteOrder->setObjectName(QStringLiteral("cbSiteOrder"));
    cbSiteOrder->addItems({QStringLiteral("코드순"), QStringLiteral("명칭순")});
    edtSiteSearch = new QLineEdit(siteBox);
    edtSiteSearch->setObjectName(QStringLiteral("edtSiteSearch"));
    siteOrder->addWidget(cbSiteOrder);
    siteOrder->addWidget(edtSiteSearch);
    siteLayout->addLayout(siteOrder);
    cdsGmJJCust = new RecordSet(QStringLiteral("cdsGmJJCust"), this);
    cdsGmJJCust->setProviderName(QStringLiteral("dstpGmjjcust"));
    cdsGmJJCust->setConnection(&connection());
    dgrdGmJJCust = new RecordSetGrid(siteBox);
    dgrdGmJJCust->setObjectName(QStringLiteral("dgrdGmJJCust"));
    dgrdGmJJCust->setRecordSet(cdsGmJJCust);
    dgrdGmJJCust->setEditAfterEnter(true);
    dgrdGmJJCust->setColumns(
        {GridColumn::of(QStringLiteral("cjscode"), QStringLiteral("코드"), 70, true),
         GridColumn::of(QStringLiteral("sname"), QStringLiteral("현장명칭"), 124, true),
         GridColumn::of(QStringLiteral("cjkumk"), QStringLiteral("자재비"), 102),
         GridColumn::of(QStringLiteral("cjkumk1"), QStringLiteral("자재비외"), 93),
         GridColumn::of(QStringLiteral("cjbigo"), QStringLiteral("비고"), 65)});
    siteLayout->addWidget(dgrdGmJJCust, 1);
    grids->addWidget(siteBox, 4);

    // ---- invoices of the site ------------------------------------------------------------------
    auto *invBox = new QGroupBox(this);
    auto *invLayout = new QVBoxLayout(invBox);
    invLayout->addWidget(
        new QLabel(QStringLiteral("★거래처/현장별              계산서가 여러장일 경우"), invBox));
    cdsGmJJCustD = new RecordSet(QStringLiteral("cdsGmJJCustD"), this);
    cdsGmJJCustD->setProviderName(QStringLiteral("dstpGmjjcustD"));
    cdsGmJJCustD->setConnection(&connection());
    dgrdGmJJCustD = new RecordSetGrid(invBox);
    dgrdGmJJCustD->setObjectName(QStringLiteral("dgrdGmJJCustD"));
    dgrdGmJJCustD->setRecordSet(cdsGmJJCustD);
    dgrdGmJJCustD->setEditAfterEnter(true);
    dgrdGmJJCustD->setColumns(
        {GridColumn::of(QStringLiteral("cjtdate"), QStringLiteral("순서"), 43, true),
         GridColumn::of(QStringLiteral("cjkumk"), QStringLiteral("자재비"), 108)});
    invLayout->addWidget(dgrdGmJJCustD, 1);
    grids->addWidget(invBox, 2);

    // ---- totals and buttons --------------------------------------------------------------------
    auto *totals = new QHBoxLayout;
    totals->addWidget(new QLabel(QStringLiteral("계"), this));
    edtAggSum = totalBox(QStringLiteral("edtAggSum"), this);
    edtAggKum = totalBox(QStringLiteral("edtAggKum"), this);
    edtAggKum1 = totalBox(QStringLiteral("edtAggKum1"), this);
    edtAggKumD = totalBox(QStringLiteral("edtAggKumD"), this);
    btnAgg = button(QStringLiteral("btnAgg"), QStringLiteral("집계"), this);
    // Added in a different order from their creation: the two site totals come first, then the
    // month total, then the invoice total.
    for (QWidget *w :
         std::initializer_list<QWidget *>{edtAggKum, edtAggKum1, edtAggSum, edtAggKumD, btnAgg})
        totals->addWidget(w);
    totals->addStretch();
    layout->addLayout(totals);

    pnlAdmin = new QFrame(this);
    pnlAdmin->setObjectName(QStringLiteral("pnlAdmin"));
    pnlAdmin->setFrameShape(QFrame::Panel);
    auto *admin = new QHBoxLayout(pnlAdmin);
    admin->addWidget(new QLabel(QStringLiteral("관리자 ID"), pnlAdmin));
    edtAdminId = new QLineEdit(pnlAdmin);
    edtAdminId->setObjectName(QStringLiteral("edtAdminId"));
    admin->addWidget(edtAdminId);
    admin->addWidget(new QLabel(QStringLiteral("관리자 암호"), pnlAdmin));
    edtAdminPw = new QLineEdit(pnlAdmin);
    edtAdminPw->setObjectName(QStringLiteral("edtAdminPw"));
    edtAdminPw->setEchoMode(QLineEdit::Password);
    admin->addWidget(edtAdminPw);
    btnAdminOk = button(QStringLiteral("btnAdminOk"), QStringLiteral("확 인"), pnlAdmin);
    btnAdminCancel = button(QStringLiteral("btnAdminCancel"), QStringLiteral("종 료"), pnlAdmin);
    admin->addWidget(btnAdminOk);
    admin->addWidget(btnAdminCancel);
    // Hidden until 마감 해제 asks for it; search() hides it again.
    pnlAdmin->hide();
    layout->addWidget(pnlAdmin);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    btnOrder = button(QStringLiteral("btnOrder"), QStringLiteral("발주 집계"), this);
    btnMagam = button(QStringLiteral("btnMagam"), QStringLiteral("마감"), this);
    btnMagamClear = button(QStringLiteral("btnMagamClear"), QStringLiteral("마감 해제"), this);
    btnClose = button(QStringLiteral("btnClose"), QStringLiteral("작업종료"), this);
    for (QPushButton *b : {btnOrder, btnMagam, btnMagamClear, btnClose})
        buttons->addWidget(b);
    layout->addLayout(buttons);

    // ---- formats and writing -------------------------------------------------------------------
    for (RecordSet *set : {cdsSelect, cdsGmJJCust, cdsGmJJCustD})
        connect(set, &RecordSet::afterOpen, this, [set] {
            // Runs on every open. Fields a set lacks, such as cjekumk in the invoices, fail
            // isValid and are skipped.
            for (const char *f : {"cjekumk", "cjkumk", "cjkumk1", "cjkumk2", "cjkumk3"}) {
                data::Field field = set->findField(QString::fromLatin1(f));
                if (field.isValid())
                    field.setDisplayFormat(kAmount).setEditFormat(kAmountEdit);
            }
        });
    // Writes the site grid back to gmjjinput, finding each row by member, month, site and
    // supplier.
    m_siteWriter = new ChangeSetWriter(this, cdsGmJJCust, QStringLiteral("gmjjinput"),
                                       {QStringLiteral("cjmid"), QStringLiteral("cjdate"),
                                        QStringLiteral("cjscode"), QStringLiteral("cjccode")},
                                       dgrdGmJJCust);
    m_siteWriter->setCaption(kCaption);
    // Reports whether beforeSiteDelete already removed the row on the server, and resets the flag
    // so one delete is reported only once.
    m_siteWriter->setWrittenByWindow([this] { return std::exchange(m_siteWritten, false); });
    m_siteWriter->setReread([this] { readSites(); });
    // The invoice writer also keys on cjtdate, the running number within a site.
    m_invoiceWriter = new ChangeSetWriter(this, cdsGmJJCustD, QStringLiteral("gmjjinputd"),
                                          {QStringLiteral("cjmid"), QStringLiteral("cjdate"),
                                           QStringLiteral("cjscode"), QStringLiteral("cjccode"),
                                           QStringLiteral("cjtdate")},
                                          dgrdGmJJCustD);
    m_invoiceWriter->setCaption(kCaption);
    // After writing, only the invoices are reread, not the sites.
    m_invoiceWriter->setReread([this] { readInvoices(); });

    // Throwing Abort cancels the append. The blank cjscode matches the placeholder row that
    // beforeSupplierPost writes.
    cdsSelect->setOnNewRecord([this](RecordSet &s) {
        if (!isEditable())
            throw data::Abort();
        s.fieldByName(QStringLiteral("cjmid")).setAsString(session().memberId);
        s.fieldByName(QStringLiteral("cjdate")).setAsString(month());
        s.fieldByName(QStringLiteral("cjscode")).setAsString(QString());
    });
    cdsSelect->setBeforePost([this](RecordSet &) { beforeSupplierPost(); });
    // The supplier rows are written by the window's own commands: what was posted or deleted is
    // on the server already.
    connect(cdsSelect, &RecordSet::afterPost, this, [this] { cdsSelect->mergeChangeLog(); });
    connect(cdsSelect, &RecordSet::afterDelete, this, [this] { cdsSelect->mergeChangeLog(); });
    cdsSelect->setBeforeDelete([this](RecordSet &) { beforeSupplierDelete(); });
    // A site row needs a current supplier and takes its code; otherwise it is refused with a
    // message.
    cdsGmJJCust->setOnNewRecord([this](RecordSet &s) {
        if (!isEditable())
            throw data::Abort();
        if (IsBlank(supplier())) {
            MsgBox(kSupplierFirst, kCaption);
            throw data::Abort();
        }
        s.fieldByName(QStringLiteral("cjmid")).setAsString(session().memberId);
        s.fieldByName(QStringLiteral("cjdate")).setAsString(month());
        s.fieldByName(QStringLiteral("cjccode")).setAsString(supplier());
    });
    // A site row without a code cannot post; lookupSite or addSite fills it.
    cdsGmJJCust->setBeforePost([this](RecordSet &s) {
        if (IsBlank(s.fieldByName(QStringLiteral("cjscode")).asString())) {
            MsgBox(kSiteFirst, kCaption);
            throw data::Abort();
        }
    });
    cdsGmJJCust->setBeforeDelete([this](RecordSet &) { beforeSiteDelete(); });
    cdsGmJJCustD->setOnNewRecord([this](RecordSet &s) {
        if (!isEditable())
            throw data::Abort();
        if (IsBlank(supplier()) || IsBlank(siteOfRow())) {
            MsgBox(kSiteFirst, kCaption);
            throw data::Abort();
        }
        // Numbers the new invoice after the highest cjtdate already stored for this site and
        // supplier. Stored numbers 1, 2 and 3 give 4; a result below 1, or no result, starts at 1.
        // Only rows already on the server are counted.
        RecordSet seq(QStringLiteral("cdstSql"));
        data::OpenRemote(connection(), seq, QStringLiteral("dstpGmjjCustFind1"),
                         bound(Sql("select max(coalesce(cjtdate, 0))::numeric seq from gmjjinputd "
                                   " where cjmid = :mid and cjdate = :month "
                                   "   and cjscode = :site and cjccode = :supplier")));
        const int last = seq.isActive() && !seq.isEmpty()
                             ? int(seq.fieldByName(QStringLiteral("seq")).asInteger())
                             : 0;
        s.fieldByName(QStringLiteral("cjmid")).setAsString(session().memberId);
        s.fieldByName(QStringLiteral("cjdate")).setAsString(month());
        s.fieldByName(QStringLiteral("cjccode")).setAsString(supplier());
        s.fieldByName(QStringLiteral("cjscode")).setAsString(siteOfRow());
        s.fieldByName(QStringLiteral("cjtdate")).setAsInteger(last >= 1 ? last + 1 : 1);
    });
    // Invoice and site changes alter the totals shown under the grids.
    connect(cdsGmJJCustD, &RecordSet::afterPost, this, [this] { showTotals(); });
    connect(cdsGmJJCustD, &RecordSet::afterDelete, this, [this] { showTotals(); });
    connect(cdsGmJJCust, &RecordSet::afterPost, this, [this] { showTotals(); });

    // Moving in a list shows what belongs to its current row.
    connect(cdsSelect, &RecordSet::afterScroll, this, [this] {
        // Only in Browse: while a supplier row is being inserted or edited, scrolling does not
        // reload its sites.
        if (!m_reading && cdsSelect->state() == RecordSet::State::Browse)
            guarded([this] { readSites(); });
    });
    connect(cdsGmJJCust, &RecordSet::afterScroll, this, [this] {
        // Each site move reloads that site's invoices, after readInvoices has sent pending invoice
        // edits.
        if (!m_reading)
            guarded([this] { readInvoices(); });
    });

    // ---- keys ---------------------------------------------------------------------------------
    auto *custKeys = new GridKeys(dgrdSelect);
    // Appends a row and opens the customer lookup at once. An Abort from the new-row hook leaves
    // the grid as it was.
    custKeys->setInsert([this] {
        guarded([this] {
            try {
                cdsSelect->append();
                lookupSupplier();
            } catch (const data::Abort &) {
            }
        });
    });
    // Re-runs the lookup from the code cell; lookupSupplier ignores it unless the row is still
    // being inserted.
    custKeys->setCellAction(QStringLiteral("cjccode"),
                            [this] { guarded([this] { lookupSupplier(); }); });
    auto *siteKeys = new GridKeys(dgrdGmJJCust);
    siteKeys->setInsert([this] {
        guarded([this] {
            // The message appears only when the window is editable; a read-only window's append
            // aborts silently in the new-row hook instead.
            if (isEditable() && IsBlank(supplier())) {
                MsgBox(kSupplierFirst, kCaption);
                return;
            }
            try {
                cdsGmJJCust->append();
                lookupSite();
            } catch (const data::Abort &) {
            }
        });
    });
    siteKeys->setCellAction(QStringLiteral("cjscode"),
                            [this] { guarded([this] { lookupSite(); }); });
    auto *invKeys = new GridKeys(dgrdGmJJCustD);
    // Insert on the invoice grid goes through addInvoice, which sends site edits first.
    invKeys->setInsert([this] { guarded([this] { addInvoice(); }); });
    // Ctrl+Delete asks, then deletes with the level's rules.
    const QList<QPair<GridKeys *, RecordSet *>> deletable{
        {custKeys, cdsSelect}, {siteKeys, cdsGmJJCust}, {invKeys, cdsGmJJCustD}};
    // One handler per level. The level's beforeDelete hook may refuse with Abort, and the totals
    // are refreshed either way.
    for (const auto &[keys, set] : deletable)
        keys->setDelete([this, set] {
            guarded([this, set] {
                if (!isEditable() || !set->isActive() || set->isEmpty())
                    return;
                if (MsgBox(QStringLiteral("삭제하시겠습니까?"), QStringLiteral("삭제"),
                           mbYesNo | mbIconQuestion) != idYes)
                    return;
                try {
                    set->deleteRecord();
                } catch (const data::Abort &) {
                }
                showTotals();
            });
        });
    for (RecordSetGrid *g : {dgrdSelect, dgrdGmJJCust, dgrdGmJJCustD})
        bindEditable(g);
    for (QPushButton *b : {btnAgg, btnOrder, btnMagam})
        bindEditable(b);

    // A row typed and left behind is posted with its checks, never dropped.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *old, QWidget *now) {
        for (RecordSetGrid *g : {dgrdSelect, dgrdGmJJCust, dgrdGmJJCustD}) {
            // Acts only when focus leaves a grid for somewhere outside it; moving between the
            // grid's own cell editors posts nothing.
            if (!old || !within(old, g) || (now && within(now, g)))
                continue;
            RecordSet *set = g->recordSet();
            if (set && set->isActive() &&
                (set->state() == RecordSet::State::Edit ||
                 set->state() == RecordSet::State::Insert))
                guarded([g] { g->postPending(); });
        }
    });

    connect(btnExe, &QPushButton::clicked, this, [this] { guarded([this] { search(); }); });
    connect(btnAgg, &QPushButton::clicked, this, [this] { guarded([this] { sumInvoices(); }); });
    connect(btnOrder, &QPushButton::clicked, this,
            [this] { guarded([this] { seedFromOrders(); }); });
    connect(btnMagam, &QPushButton::clicked, this, [this] { guarded([this] { closeMonth(); }); });
    // Not guarded, because showing the panel runs no query.
    connect(btnMagamClear, &QPushButton::clicked, this, [this] { showReopen(); });
    connect(btnAdminOk, &QPushButton::clicked, this,
            [this] { guarded([this] { confirmReopen(); }); });
    connect(btnAdminCancel, &QPushButton::clicked, this, [this] { pnlAdmin->hide(); });
    // When hosted in an MDI subwindow, the subwindow is closed so its frame goes too.
    connect(btnClose, &QPushButton::clicked, this, [this] {
        if (auto *sub = qobject_cast<QMdiSubWindow *>(parentWidget()))
            sub->close();
        else
            close();
    });
    // Indexes 0 to 2 match the combo's three entries. The search text is cleared because
    // findNearest matches on the first key of the new order.
    connect(cbCustOrder, &QComboBox::currentIndexChanged, this, [this](int i) {
        static const QStringList keys{QStringLiteral("cjtype;cjccode;cname"),
                                      QStringLiteral("cjccode;cname"),
                                      QStringLiteral("cname;cjccode")};
        if (cdsSelect->isActive())
            cdsSelect->setIndexFieldNames(keys.value(i));
        edtCustSearch->clear();
        edtCustSearch->setFocus();
    });
    connect(cbSiteOrder, &QComboBox::currentIndexChanged, this, [this](int i) {
        if (cdsGmJJCust->isActive())
            cdsGmJJCust->setIndexFieldNames(i == 0 ? QStringLiteral("cjscode;sname")
                                                   : QStringLiteral("sname;cjscode"));
        edtSiteSearch->clear();
        edtSiteSearch->setFocus();
    });
    connect(edtCustSearch, &QLineEdit::textEdited, this,
            [this](const QString &t) { findNearest(cdsSelect, cbCustOrder, t); });
    connect(edtSiteSearch, &QLineEdit::textEdited, this,
            [this](const QString &t) { findNearest(cdsGmJJCust, cbSiteOrder, t); });

    // Stays disabled until showClosing finds the month closed.
    btnMagamClear->setEnabled(false);
    // Every title whole: no grid is narrower than its columns.
    for (RecordSetGrid *g : {dgrdSelect, dgrdGmJJCust, dgrdGmJJCustD})
        g->setMinimumWidth(g->widthForColumns());
    resize(1250, 560);
}

// The value of every :month: the period's yyyymm with 01 appended, the form compared with cjdate
// and gmnal.
QString TfrmGmJJCust::month() const
{
    return period->yyyymm() + QStringLiteral("01");
}

// Binds only the names the command uses, compared without case; callers bind :code themselves
// afterwards. supplier() and siteOfRow() are read at call time, so the command takes whatever rows
// are current when bound() runs.
Sql TfrmGmJJCust::bound(Sql command) const
{
    const QStringList names = command.placeholderNames();
    const QVariantHash values{{QStringLiteral("mid"), session().memberId},
                              {QStringLiteral("uid"), session().userId},
                              {QStringLiteral("month"), month()},
                              {QStringLiteral("yyyymm"), period->yyyymm()},
                              {QStringLiteral("supplier"), supplier()},
                              {QStringLiteral("site"), siteOfRow()},
                              {QStringLiteral("menu"), kMenu},
                              {QStringLiteral("all"), kAllSites}};
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        if (names.contains(it.key(), Qt::CaseInsensitive))
            command.bind(it.key(), it.value());
    return command;
}

// Empty when the set is closed or has no rows; callers test this with IsBlank before writing.
QString TfrmGmJJCust::supplier() const
{
    return cdsSelect->isActive() && !cdsSelect->isEmpty()
               ? cdsSelect->fieldByName(QStringLiteral("cjccode")).asString()
               : QString();
}

QString TfrmGmJJCust::siteOfRow() const
{
    return cdsGmJJCust->isActive() && !cdsGmJJCust->isEmpty()
               ? cdsGmJJCust->fieldByName(QStringLiteral("cjscode")).asString()
               : QString();
}

// ---- reading -----------------------------------------------------------------------------------

void TfrmGmJJCust::search()
{
    // The month counts as closed when gmmagam holds this menu's row with gmgubn '1'. showClosing
    // then enables or disables the reopen button to match.
    pnlAdmin->hide();
    RecordSet mark(QStringLiteral("cdstSql"));
    data::OpenRemote(connection(), mark, QStringLiteral("dstpGmjjCustFind1"),
                     bound(Sql("select gmgubn from gmmagam "
                               " where member_mid = :mid and gmmenu = :menu and gmscode = :all "
                               "   and gmno = '00' and gmnal = :month and gmgubn = '1'")));
    setMonthClosed(mark.isActive() && !mark.isEmpty());
    showClosing();
    // Suppresses the afterScroll reload while the supplier set opens and is re-sorted; readSites
    // is called once at the end instead.
    m_reading = true;
    // One row per supplier, with cjscode forced to '' so it has the same key fields as the
    // placeholder row. The sums cover every row of the supplier, and the placeholder's nulls count
    // as 0.
    data::OpenRemote(
        connection(), *cdsSelect, cdsSelect->providerName(),
        bound(Sql("select j.cjmid, j.cjdate, ''::varchar(10) cjscode, j.cjccode, "
                  "       p.dumy3::varchar(2) cjtype, "
                  "       sum(coalesce(j.cjekumk, 0))::numeric cjekumk, "
                  "       sum(coalesce(j.cjkumk, 0))::numeric cjkumk, "
                  "       sum(coalesce(j.cjkumk1, 0))::numeric cjkumk1, "
                  "       sum(coalesce(j.cjkumk2, 0))::numeric cjkumk2, "
                  "       sum(coalesce(j.cjkumk3, 0))::numeric cjkumk3, "
                  "       max(j.cjbigo)::varchar(255) cjbigo, c.cname, c.cno "
                  "  from gmjjinput j "
                  "  left outer join customer c on c.member_mid = j.cjmid and c.ccode = j.cjccode "
                  "  left outer join customeroption p "
                  "    on p.member_mid = j.cjmid and p.ccode = j.cjccode "
                  " where j.cjmid = :mid and j.cjdate = :month "
                  " group by j.cjmid, j.cjdate, j.cjccode, p.dumy3, c.cname, c.cno "
                  " order by p.dumy3")));
    if (cdsSelect->isActive()) {
        static const QStringList keys{QStringLiteral("cjtype;cjccode;cname"),
                                      QStringLiteral("cjccode;cname"),
                                      QStringLiteral("cname;cjccode")};
        // Reapplies the order chosen in the combo after the reopen, then moves to its first row.
        cdsSelect->setIndexFieldNames(keys.value(cbCustOrder->currentIndex()));
        cdsSelect->first();
    }
    m_reading = false;
    readSites();
}

void TfrmGmJJCust::readSites()
{
    // Pending site and invoice edits are sent before anything is reopened. If either writer fails,
    // nothing is reloaded and the typed rows stay.
    if (!m_siteWriter->postAndSend() || !m_invoiceWriter->postAndSend())
        return;
    m_reading = true;
    if (IsBlank(supplier())) {
        // With no supplier the site set is closed, which in turn makes readInvoices close the
        // invoice set.
        cdsGmJJCust->close();
    } else {
        data::OpenRemote(connection(), *cdsGmJJCust, cdsGmJJCust->providerName(),
                         bound(Sql("select j.cjmid, j.cjdate, j.cjscode, j.cjccode, "
                                   "       ''::varchar(2) cjtype, j.cjekumk, j.cjkumk, j.cjkumk1, "
                                   "       j.cjkumk2, j.cjkumk3, j.cjbigo, s.sname "
                                   "  from gmjjinput j left outer join site s "
                                   "    on s.member_mid = j.cjmid and s.scode = j.cjscode "
                                   " where j.cjmid = :mid and j.cjdate = :month "
                                   "   and j.cjccode = :supplier "
                                   " order by j.cjscode")));
        // The server already orders by code, so only the name order needs an index.
        if (cdsGmJJCust->isActive() && cbSiteOrder->currentIndex() == 1)
            cdsGmJJCust->setIndexFieldNames(QStringLiteral("sname;cjscode"));
    }
    m_reading = false;
    readInvoices();
}

void TfrmGmJJCust::readInvoices()
{
    if (!m_invoiceWriter->postAndSend())
        return;
    // A site row that is only inserted has nothing on the server yet, so its invoice set is closed
    // rather than read.
    if (IsBlank(supplier()) || !cdsGmJJCust->isActive() || cdsGmJJCust->isEmpty() ||
        cdsGmJJCust->rowStatus() == data::RowStatus::Inserted) {
        cdsGmJJCustD->close();
    } else {
        data::OpenRemote(connection(), *cdsGmJJCustD, cdsGmJJCustD->providerName(),
                         bound(Sql("select cjmid, cjdate, cjscode, cjccode, cjtdate, cjkumk, "
                                   "       cjkumk1, cjkumk2, cjkumk3, cjbigo from gmjjinputd "
                                   " where cjmid = :mid and cjdate = :month "
                                   "   and cjscode = :site and cjccode = :supplier "
                                   " order by cjtdate")));
    }
    // Runs after either branch, so the totals follow what the grids now hold.
    showTotals();
}

void TfrmGmJJCust::showTotals()
{
    // An inactive set gives empty text; otherwise each listed field is summed over all rows, added
    // together and formatted with kAmount.
    auto total = [](RecordSet *set, std::initializer_list<const char *> fields) {
        if (!set->isActive())
            return QString();
        Decimal sum;
        for (const char *f : fields)
            sum += set->sum(QString::fromLatin1(f));
        return FormatMask(sum, kAmount);
    };
    edtAggKum->setText(total(cdsGmJJCust, {"cjkumk"}));
    edtAggKum1->setText(total(cdsGmJJCust, {"cjkumk1"}));
    // Unlike the two totals above, this one spans every supplier of the month. Rows with cjkumk
    // 100 and cjkumk1 20, and with cjkumk 300 and cjkumk1 0, show 420.
    edtAggSum->setText(total(cdsSelect, {"cjkumk", "cjkumk1"}));
    edtAggKumD->setText(total(cdsGmJJCustD, {"cjkumk"}));
}

void TfrmGmJJCust::showClosing()
{
    // A closed month is read-only (the server refuses its writes too); only re-opening remains.
    btnMagamClear->setEnabled(isMonthClosed() && !hasReadOnlyRight());
}

void TfrmGmJJCust::findNearest(RecordSet *set, QComboBox *order, const QString &text)
{
    // There is nothing to search without rows or without text.
    if (!set->isActive() || set->isEmpty() || text.isEmpty())
        return;
    // Matches on the first field of the current order, or on the code column when the set has no
    // order.
    const QString key = set->indexFieldNames().section(u';', 0, 0);
    const QString field =
        key.isEmpty() ? (set == cdsSelect ? QStringLiteral("cjccode") : QStringLiteral("cjscode"))
                      : key;
    Q_UNUSED(order);
    int after = -1;
    // The first prefix match wins, otherwise the first row that sorts after the text, otherwise
    // the last row. With codes A10, B20 and C30, typing B selects B20, BZ selects C30, and Z falls
    // back to the last row. setRecNo counts from 1, hence r + 1.
    for (int r = 0; r < set->recordCount(); ++r) {
        const QString value = set->record(r).value(field).toString();
        if (value.startsWith(text, Qt::CaseInsensitive)) {
            set->setRecNo(r + 1);
            return;
        }
        if (after < 0 && value.compare(text, Qt::CaseInsensitive) > 0)
            after = r;
    }
    set->setRecNo((after < 0 ? set->recordCount() - 1 : after) + 1);
}

// ---- suppliers ---------------------------------------------------------------------------------

bool TfrmGmJJCust::lookupSupplier()
{
    // Looking up needs an editable window and a current row.
    if (!isEditable() || !cdsSelect->isActive() || cdsSelect->isEmpty())
        return false;
    // A saved supplier keeps its code: its sites hang on it.
    if (cdsSelect->state() != RecordSet::State::Insert)
        return false;
    // Lists the member's customers, starting the search from the code already typed in the row.
    const auto row = CodeLookup(bound(Sql("select ccode, cname, cno from customer "
                                          " where member_mid = :mid")))
                         .show(QStringLiteral("cname"), QStringLiteral("명칭"), 155)
                         .show(QStringLiteral("ccode"), QStringLiteral("코드"), 55)
                         .show(QStringLiteral("cno"), QStringLiteral("사업자번호"), 100)
                         .searchFor(cdsSelect->fieldByName(QStringLiteral("cjccode")).asString())
                         .choose();
    // A dismissed lookup leaves the new row in insert, for the user to finish or cancel.
    if (!row)
        return false;
    // If addSupplier fails while the row is still inserting, the row is cancelled; the comma
    // expression cancels and still yields false.
    return addSupplier(row->value(QStringLiteral("ccode")).toString()) ||
           (cdsSelect->state() == RecordSet::State::Insert && (cdsSelect->cancel(), false));
}

bool TfrmGmJJCust::addSupplier(const QString &code)
{
    // When called outside an insert, it appends a row first, but only in an editable window.
    if (cdsSelect->state() != RecordSet::State::Insert) {
        if (!isEditable())
            return false;
        cdsSelect->append();
    }
    RecordSet c(QStringLiteral("cdstSql"));
    // Checks the code against the customer table; an unknown code cancels the row.
    data::OpenRemote(connection(), c, QStringLiteral("dstpGmjjCustFind1"),
                     bound(Sql("select ccode, cname, cno from customer "
                               " where member_mid = :mid and ccode = :code"))
                         .bind(QStringLiteral("code"), code));
    if (!c.isActive() || c.isEmpty()) {
        cdsSelect->cancel();
        return false;
    }
    cdsSelect->fieldByName(QStringLiteral("cjccode")).setAsString(code);
    cdsSelect->fieldByName(QStringLiteral("cname"))
        .setAsString(c.fieldByName(QStringLiteral("cname")).asString());
    cdsSelect->fieldByName(QStringLiteral("cno"))
        .setAsString(c.fieldByName(QStringLiteral("cno")).asString());
    try {
        // Posting runs beforeSupplierPost, which writes the placeholder row on the server or
        // throws Abort; an Abort cancels the row.
        cdsSelect->post();
    } catch (const data::Abort &) {
        cdsSelect->cancel();
        return false;
    }
    // Shows the new supplier's sites, which start empty.
    readSites();
    return true;
}

void TfrmGmJJCust::beforeSupplierPost()
{
    const QString code = cdsSelect->fieldByName(QStringLiteral("cjccode")).asString();
    // Only new suppliers reach the server here. Edits to an existing supplier row post locally,
    // and afterPost merges them.
    if (cdsSelect->rowStatus() != data::RowStatus::Inserted)
        return;
    // A blank code is refused without a message.
    if (IsBlank(code))
        throw data::Abort();
    // The same supplier once a month: its rows are found by the code.
    RecordSet there(QStringLiteral("cdstSql"));
    data::OpenRemote(connection(), there, QStringLiteral("dstpGmjjCustFind1"),
                     bound(Sql("select cjccode from gmjjinput where cjmid = :mid "
                               "   and cjdate = :month and cjccode = :code"))
                         .bind(QStringLiteral("code"), code));
    if (there.isActive() && !there.isEmpty()) {
        MsgBox(kSupplierExists, kCaption);
        throw data::Abort();
    }
    // The placeholder row carries the supplier into the month before any site is entered.
    try {
        data::ExecRemote(connection(),
                         bound(Sql("insert into gmjjinput (cjmid, cjdate, cjscode, cjccode) "
                                   "values (:mid, :month, '', :code)"))
                             .bind(QStringLiteral("code"), code),
                         cdsSelect->providerName());
    } catch (const data::RemoteError &e) {
        // A server error is shown and turned into Abort, so the row is not posted.
        MsgBox(e.text(), kCaption);
        throw data::Abort();
    }
}

void TfrmGmJJCust::beforeSupplierDelete()
{
    if (!isEditable())
        throw data::Abort();
    // A row that was never written has nothing to remove on the server.
    if (cdsSelect->rowStatus() == data::RowStatus::Inserted)
        return;
    RecordSet rows(QStringLiteral("cdstSql"));
    data::OpenRemote(connection(), rows, QStringLiteral("dstpGmjjCustFind1"),
                     bound(Sql("select cjscode from gmjjinput where cjmid = :mid "
                               "   and cjdate = :month and cjccode = :supplier")));
    // The supplier may be deleted only when it has no rows, or just its placeholder. Rows '' and
    // S1 give a count of 2, so the delete is refused.
    const bool onlyPlaceholder = !rows.isActive() || rows.isEmpty() ||
                                 (rows.recordCount() == 1 &&
                                  IsBlank(rows.fieldByName(QStringLiteral("cjscode")).asString()));
    if (!onlyPlaceholder) {
        MsgBox(kHasSites, kCaption);
        throw data::Abort();
    }
    try {
        // Removes only the placeholder row; the local row is then deleted and merged by
        // afterDelete.
        data::ExecRemote(connection(),
                         bound(Sql("delete from gmjjinput where cjmid = :mid and cjdate = :month "
                                   "   and cjccode = :supplier and cjscode = ''")),
                         cdsSelect->providerName());
    } catch (const data::RemoteError &e) {
        MsgBox(e.text(), kCaption);
        throw data::Abort();
    }
}

// ---- sites -------------------------------------------------------------------------------------

bool TfrmGmJJCust::lookupSite()
{
    // Unlike the supplier lookup, this also works on a saved row, so its site code can be changed.
    if (!isEditable() || !cdsGmJJCust->isActive() || cdsGmJJCust->isEmpty())
        return false;
    // Offers only sites with scuse '0', starting from the current row's code.
    const auto row = CodeLookup(bound(Sql("select scode, sname from site "
                                          " where member_mid = :mid and scuse = '0'")))
                         .show(QStringLiteral("sname"), QStringLiteral("명칭"), 155)
                         .show(QStringLiteral("scode"), QStringLiteral("코드"), 55)
                         .searchFor(siteOfRow())
                         .choose();
    if (!row)
        return false;
    return addSite(row->value(QStringLiteral("scode")).toString());
}

bool TfrmGmJJCust::addSite(const QString &code)
{
    if (!isEditable())
        return false;
    if (IsBlank(supplier())) {
        MsgBox(kSupplierFirst, kCaption);
        return false;
    }
    // A browsing grid gets a new row; a row already in insert or edit is filled in place.
    if (cdsGmJJCust->state() != RecordSet::State::Insert &&
        cdsGmJJCust->state() != RecordSet::State::Edit) {
        if (!cdsGmJJCust->isActive())
            return false;
        try {
            cdsGmJJCust->append();
        } catch (const data::Abort &) {
            return false;
        }
    }
    const bool inserting = cdsGmJJCust->state() == RecordSet::State::Insert;
    // The code the row had before this edit, compared below to tell a real change from choosing
    // the same site again.
    const QString before =
        cdsGmJJCust->fieldByName(QStringLiteral("cjscode")).oldValue().toString();
    RecordSet there(QStringLiteral("cdstSql"));
    // The first half returns one row for each existing row of this supplier and month with the
    // chosen site. The second returns the site's name with a null cjscode. Both join the same
    // site, so the name read last is the site's name whichever half supplies it, and it is empty
    // when the site is unknown.
    data::OpenRemote(connection(), there, QStringLiteral("dstpGmjjCustFind1"),
                     bound(Sql("select j.cjscode, s.sname from gmjjinput j "
                               "  left outer join site s on s.member_mid = j.cjmid "
                               "   and s.scode = :code "
                               " where j.cjmid = :mid and j.cjdate = :month "
                               "   and j.cjccode = :supplier and j.cjscode = :code "
                               " union all "
                               "select null, sname from site where member_mid = :mid "
                               "   and scode = :code"))
                         .bind(QStringLiteral("code"), code));
    int found = 0;
    QString name;
    for (int r = 0; there.isActive() && r < there.recordCount(); ++r) {
        if (!there.record(r).value(QStringLiteral("cjscode")).isNull())
            ++found;
        name = there.record(r).value(QStringLiteral("sname")).toString();
    }
    // A duplicate is refused for a new row or a changed code. Editing a saved S1 row and choosing
    // S1 again passes with found 1, while choosing an S2 the supplier already has cancels the
    // edit.
    if (found > 0 && (inserting || code != before)) {
        MsgBox(kSiteExists, kCaption);
        cdsGmJJCust->cancel();
        return false;
    }
    cdsGmJJCust->fieldByName(QStringLiteral("cjscode")).setAsString(code);
    cdsGmJJCust->fieldByName(QStringLiteral("sname")).setAsString(name);
    // Moves to the 자재비 cell of the current row, so the amount can be typed next.
    const int column = dgrdGmJJCust->modelColumnOf(QStringLiteral("cjkumk"));
    if (column >= 0 && cdsGmJJCust->currentRow() >= 0) {
        dgrdGmJJCust->setCurrentIndex(
            dgrdGmJJCust->model()->index(cdsGmJJCust->currentRow(), column));
        dgrdGmJJCust->setFocus(Qt::OtherFocusReason);
    }
    return true;
}

void TfrmGmJJCust::beforeSiteDelete()
{
    // Cleared first, so an aborted delete is never reported as written.
    m_siteWritten = false;
    if (!isEditable())
        throw data::Abort();
    // A row that was never sent is left to the writer, with the flag still false.
    if (cdsGmJJCust->rowStatus() == data::RowStatus::Inserted)
        return;
    // The invoices go with their site row, both or neither.
    try {
        // The invoices are deleted before their site row, in the same call.
        data::ExecRemote(
            connection(),
            {bound(Sql("delete from gmjjinputd where cjmid = :mid and "
                       "cjdate = :month and cjscode = :site and cjccode = :supplier")),
             bound(Sql("delete from gmjjinput where cjmid = :mid and "
                       "cjdate = :month and cjscode = :site and cjccode = :supplier"))},
            QStringLiteral("dstpGmjjCustFind1"));
    } catch (const data::RemoteError &e) {
        MsgBox(e.text(), kCaption);
        throw data::Abort();
    }
    // Tells the site writer, through setWrittenByWindow, that this delete is already on the
    // server.
    m_siteWritten = true;
}

// ---- invoices ----------------------------------------------------------------------------------

bool TfrmGmJJCust::addInvoice()
{
    // Site edits are sent first, because an unsent site row keeps the invoice set closed.
    if (!isEditable() || !m_siteWriter->postAndSend())
        return false;
    // A closed invoice set is opened for the current site before appending, provided both codes
    // exist.
    if (!cdsGmJJCustD->isActive()) {
        if (IsBlank(supplier()) || IsBlank(siteOfRow())) {
            MsgBox(kSiteFirst, kCaption);
            return false;
        }
        readInvoices();
    }
    try {
        // The new-row hook may throw Abort, which means no row was added.
        cdsGmJJCustD->append();
    } catch (const data::Abort &) {
        return false;
    }
    const int column = dgrdGmJJCustD->modelColumnOf(QStringLiteral("cjkumk"));
    if (column >= 0)
        dgrdGmJJCustD->setCurrentIndex(
            dgrdGmJJCustD->model()->index(cdsGmJJCustD->currentRow(), column));
    return true;
}

// ---- the month ---------------------------------------------------------------------------------

void TfrmGmJJCust::sumInvoices()
{
    // Needs an editable window with a current supplier and site.
    if (!isEditable() || IsBlank(supplier()) || IsBlank(siteOfRow()))
        return;
    // Both writers are flushed, so the update sums what the grids show.
    if (!m_invoiceWriter->postAndSend() || !m_siteWriter->postAndSend())
        return;
    // The site's material cost is the sum of its invoices, 0 without any.
    const QString site = siteOfRow();
    // Sets the site's cjkumk to the sum of its invoices: invoices of 100 and 250 give 350, and
    // none give 0.
    data::ExecRemote(connection(),
                     bound(Sql("update gmjjinput set cjkumk = "
                               "  (select coalesce(sum(cjkumk), 0) from gmjjinputd "
                               "    where cjmid = :mid and cjdate = :month "
                               "      and cjscode = :site and cjccode = :supplier) "
                               " where cjmid = :mid and cjdate = :month "
                               "   and cjscode = :site and cjccode = :supplier")),
                     QStringLiteral("dstpGmjjCustFind1"));
    // Both codes are taken before search(), which reopens the sets and moves to the first
    // supplier.
    const QString code = supplier();
    search();
    cdsSelect->locate(QStringLiteral("cjccode"), code);
    // Called explicitly, so the sites follow the located supplier whether or not locating fired a
    // scroll.
    readSites();
    cdsGmJJCust->locate(QStringLiteral("cjscode"), site);
}

bool TfrmGmJJCust::seedFromOrders()
{
    if (!isEditable())
        return false;
    RecordSet rows(QStringLiteral("cdstSql"));
    data::OpenRemote(connection(), rows, QStringLiteral("dstpGmjjCustFind1"),
                     bound(Sql("select cjmid, cjdate, cjscode, cjccode from gmjjinput "
                               " where cjmid = :mid and cjdate = :month")));
    // Asks only when the month already has rows, since the delete below removes them all.
    if (rows.isActive() && !rows.isEmpty() &&
        MsgBox(kReseed, QStringLiteral("삭제후 집계"), mbYesNo | mbIconQuestion) != idYes)
        return false;
    // The month's rows give way to the order sums in one transaction: a failure changes nothing.
    try {
        // The order sums per site and supplier go into cjekumk. Orders match when the first six
        // characters of omdate equal yyyymm. A null site becomes '', the same shape as a
        // supplier's placeholder row.
        data::ExecRemote(
            connection(),
            {bound(Sql("delete from gmjjinput where cjmid = :mid and cjdate = :month")),
             bound(Sql("insert into gmjjinput (cjmid, cjdate, cjscode, cjccode, cjekumk) "
                       "select site_member_mid, :month, coalesce(site_scode, ''), omccode, "
                       "       sum(omkumk) from ordmast "
                       " where site_member_mid = :mid and substr(omdate, 1, 6) = :yyyymm "
                       "   and omccode is not null "
                       " group by site_member_mid, site_scode, omccode"))},
            QStringLiteral("dstpGmjjCustFind1"));
    } catch (const data::RemoteError &e) {
        MsgBox(QStringLiteral("발주 집계를 하지 못했습니다. 바뀐 자료는 없습니다.\r\n\r\n") +
                   e.text(),
               kCaption);
        return false;
    }
    // Reloads so the new rows are shown.
    search();
    return true;
}

bool TfrmGmJJCust::closeMonth()
{
    if (!isEditable())
        return false;
    if (MsgBox(kClose, QStringLiteral("마감"), mbYesNo | mbIconQuestion) != idYes)
        return false;
    bool done = true;
    try {
        // The update turns a reopened row (gmgubn '2') back to closed, and the insert adds a
        // closed row; both are sent in one call.
        data::ExecRemote(
            connection(),
            {bound(Sql("update gmmagam set gmgubn = '1', gmuid = :uid, gmmtime = current_timestamp "
                       " where member_mid = :mid and gmmenu = :menu and gmscode = :all "
                       "   and gmno = '00' and gmnal = :month and gmgubn = '2'")),
             bound(Sql("insert into gmmagam (member_mid, gmmenu, gmscode, gmnal, gmno, gmgubn, "
                       "                     gmuid, gmmtime) "
                       "values (:mid, :menu, :all, :month, '00', '1', :uid, current_timestamp)"))},
            QStringLiteral("dstpGmjjCustFind1"));
    } catch (const data::RemoteError &e) {
        MsgBox(e.text(), kCaption);
        done = false;
    }
    // Runs after success or failure, so the window shows the server's closed state and the
    // matching button state.
    search();
    return done;
}

void TfrmGmJJCust::showReopen()
{
    // The fields are emptied each time, so an earlier entry is not reused.
    edtAdminId->clear();
    edtAdminPw->clear();
    pnlAdmin->show();
    edtAdminId->setFocus();
}

bool TfrmGmJJCust::confirmReopen()
{
    const QString caption = QStringLiteral("입력 값 확인");
    // Checks run in order: ID present, password present, ID equal to the session's admin ID, then
    // the server's check. Each failure focuses the field to correct.
    if (IsBlank(edtAdminId->text())) {
        MsgBox(kIdMissing, kCaption);
        edtAdminId->setFocus();
        return false;
    }
    if (IsBlank(edtAdminPw->text())) {
        MsgBox(kPasswordMissing, kCaption);
        edtAdminPw->setFocus();
        return false;
    }
    if (edtAdminId->text() != session().adminId) {
        MsgBox(kIdWrong, caption);
        edtAdminId->clear();
        edtAdminId->setFocus();
        return false;
    }
    // The server checks the password; it is never compared here.
    if (!connection().checkAdmin(edtAdminId->text(), edtAdminPw->text())) {
        MsgBox(kPasswordWrong, caption);
        edtAdminPw->clear();
        edtAdminPw->setFocus();
        return false;
    }
    // The panel closes once the admin is accepted, even if the next question is declined.
    pnlAdmin->hide();
    if (MsgBox(kReopen, QStringLiteral("해지"), mbYesNo | mbIconQuestion) != idYes)
        return false;
    bool done = true;
    try {
        // Switches the closed row back to gmgubn '2' and records who reopened it and when.
        data::ExecRemote(connection(),
                         bound(Sql("update gmmagam set gmgubn = '2', gmuidclear = :uid, "
                                   "       gmmtimeclear = current_timestamp "
                                   " where member_mid = :mid and gmmenu = :menu "
                                   "   and gmscode = :all and gmno = '00' and gmnal = :month "
                                   "   and gmgubn = '1'")),
                         QStringLiteral("dstpGmjjCustFind1"));
    } catch (const data::RemoteError &e) {
        MsgBox(e.text(), kCaption);
        done = false;
    }
    // Rereads the closed state, which turns the reopen button off again once the month is open.
    search();
    return done;
}

} // namespace qx::modules
