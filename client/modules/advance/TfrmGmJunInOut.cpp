/*
 * Builds the advance-fund cash book on top of LedgerWindow: the constructor declares the gmdkumk
 * grid, its filters, totals, receipt pane and malformed-date panel, then hooks their signals back
 * into this class. A search reads the lines through kLinesCommand, and afterRead installs the pick
 * lists, reads the balance row through kBalanceCommand and re-applies the order and kind the user
 * last chose. Each post runs checkLine, which rejects bad lines by throwing and numbers new ones
 * through nextSeq. Changing the order or the kind posts the pending line first, and scope guards
 * set the controls back to m_order and m_kind, which only change once that post succeeds. Deleting
 * a saved line sends the line and its receipt in one remote call, then refreshes the balance.
 */
#include "TfrmGmJunInOut.h"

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

#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QEvent>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QSignalBlocker>
#include <QStyledItemDelegate>
#include <QTimer>

namespace qx::modules {

using data::RecordSet;
using data::Sql;

namespace {

// Shared by the grid's amount columns and by every total and balance that showTotals formats.
const QString kAmountFormat = QStringLiteral("###,###,###,##0");
// Caption of every message box this window shows, and also passed to the receipt pane and the date
// panel.
const QString kCaption = QStringLiteral("전도금 입력");
// The lock key, given both to setLock and to the malformed-date panel, so both check the same
// month lock.
const QString kLockMenu = QStringLiteral("GMJUNINOUT");

// The columns of the cash book's lines; the joined account and sub-site names and the card
// receipt dkinput2 are shown, never written (the server writes only gmdkumk's own columns).
// gmdkumk's own columns are read as they are stored, NULL included: a changed field is sent
// with the value it was read with, and the server compares that with the stored one, so a
// NULL read as '' or 0 would make every edit of an old line a conflict with nobody.
const char *const kLinesCommand =
    "select k.dkmid, k.dkscode, k.dksucode, k.dkdate, k.dkseq, k.dkiacode, "
    "       k.dkjukyo, k.dkinput, k.dkoutpt, "
    "       k.dkuser, k.dksang, k.dkgubun1, k.dkgubun, "
    "       k.dkcard, k.dkrem, a.iacode, a.ianame, s.suname::varchar(40) as suname, "
    "       (case when k.dkgubun = '2' then coalesce(k.dkoutpt, 0) else 0 end)::numeric(15, 0) "
    "           as dkinput2 "
    "  from gmdkumk k "
    "  left outer join gmitema a on a.iamid = k.dkmid and a.iacode = k.dkiacode "
    "  left outer join subconst s on s.site_member_mid = k.dkmid and s.site_scode = k.dkscode "
    "                            and s.sucode = k.dksucode "
    " where k.dkmid = :mid and k.dkscode = :site and k.dksucode = '##########' "
    "   and substr(k.dkdate, 1, 6) = :yyyymm "
    " order by k.dkdate, k.dkseq, k.dkiacode ";

// Receipts of a line: dkinput, and a corporate-card payment once more as a receipt.
const char *const kBalanceCommand =
    "select (t.binkk - t.boutkk)::numeric(17, 0) as prekumk, "
    "       t.minkk::numeric(17, 0) as minkk, t.moutkk::numeric(17, 0) as moutkk, "
    "       (t.binkk - t.boutkk + t.minkk - t.moutkk)::numeric(17, 0) as jkumk "
    "  from (select coalesce(sum(case when m < :yyyymm then rin end), 0) as binkk, "
    "               coalesce(sum(case when m < :yyyymm then rout end), 0) as boutkk, "
    "               coalesce(sum(case when m = :yyyymm then rin end), 0) as minkk, "
    "               coalesce(sum(case when m = :yyyymm then rout end), 0) as moutkk "
    "          from (select substr(dkdate, 1, 6) as m, "
    "                       coalesce(dkinput, 0) + "
    "                       case when dkgubun = '2' then coalesce(dkoutpt, 0) else 0 end as rin, "
    "                       coalesce(dkoutpt, 0) as rout "
    "                  from gmdkumk "
    "                 where dkmid = :mid and dkscode = :site and dksucode = '##########' "
    "                   and substr(dkdate, 1, 6) <= :yyyymm) l) t ";

// Builds the "yyyymmdd" of a month's last day; any input that is not six characters gives an empty
// string. The DaysInMonth value is padded to two digits, so 30 appends "30" and a 9 would append
// "09".
QString lastDayOf(const QString &yyyymm)
{
    if (yyyymm.size() != 6)
        return {};
    const int year = yyyymm.left(4).toInt();
    const int month = yyyymm.mid(4, 2).toInt();
    return yyyymm + QString::number(DaysInMonth(year, month)).rightJustified(2, u'0');
}

// The pick lists of the proof and payment kinds: the entry's first character is the code.
class PickListDelegate : public QStyledItemDelegate
{
public:
    // The entries are copied; each one's first character is the code stored in the field and the
    // rest is only a label.
    PickListDelegate(const QStringList &entries, QObject *parent)
        : QStyledItemDelegate(parent), m_entries(entries)
    {
    }

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &,
                          const QModelIndex &) const override
    {
        // The combo is parented to the grid's editor parent, so Qt owns and deletes it when
        // editing ends.
        auto *box = new QComboBox(parent);
        box->addItems(m_entries);
        return box;
    }
    // A blank stored code is looked up as " ", which matches the "  : 없음" entry. When nothing
    // matches, the combo stays on the index addItems gave it, the first entry.
    void setEditorData(QWidget *editor, const QModelIndex &index) const override
    {
        auto *box = static_cast<QComboBox *>(editor);
        const QString code = index.data(Qt::EditRole).toString().left(1);
        for (int i = 0; i < m_entries.size(); ++i) {
            if (m_entries.at(i).left(1) == (code.isEmpty() ? QStringLiteral(" ") : code))
                box->setCurrentIndex(i);
        }
    }
    // Only the first character is written back, so "2 : 법인카드" stores "2" and "  : 없음" stores " ".
    void setModelData(QWidget *editor, QAbstractItemModel *model,
                      const QModelIndex &index) const override
    {
        auto *box = static_cast<QComboBox *>(editor);
        model->setData(index, box->currentText().left(1), Qt::EditRole);
    }

private:
    QStringList m_entries;
};

} // namespace

// Scope::SiteMonth makes the window work on one site and one month, and everything below reads
// those through searchedSite and searchedYyyymm.
TfrmGmJunInOut::TfrmGmJunInOut(WorkContext &context, QWidget *parent)
    : LedgerWindow(context, QStringLiteral("TfrmGmJunInOut"), Scope::SiteMonth, parent)
{
    setWindowTitle(kCaption);
    setLock(kLockMenu);
    site->setLookup(SiteSelector::advanceLookup());
    // Lets eventFilter see the site box lose focus, which is where an empty site opens the
    // chooser.
    site->edtScode->installEventFilter(this);

    addFilterLabel(QStringLiteral("순 서"));
    cbOrder = new QComboBox;
    cbOrder->setObjectName(QStringLiteral("cbOrder"));
    cbOrder->addItems(
        {QStringLiteral("입력순"), QStringLiteral("날짜순"), QStringLiteral("전도금코드순")});
    addFilter(cbOrder);
    btnExe = setSearchButton(QStringLiteral("btnExe"), QStringLiteral("조 회"));
    auto *kinds = new QButtonGroup(this);
    rbAll = new QRadioButton(QStringLiteral("전체"));
    rbCash = new QRadioButton(QStringLiteral("현금"));
    rbPersonal = new QRadioButton(QStringLiteral("개인카드"));
    rbCorporate = new QRadioButton(QStringLiteral("법인카드"));
    rbCards = new QRadioButton(QStringLiteral("카드(전체)"));
    // The button ids run from 0 to 4 in the same order as KindFilter, so setKindFilter,
    // applyKindFilter and newLineDefaults can index their arrays by the enum value.
    int id = 0;
    for (QRadioButton *rb : {rbAll, rbCash, rbPersonal, rbCorporate, rbCards}) {
        kinds->addButton(rb, id++);
        addFilter(rb);
    }
    rbAll->setChecked(true);
    btnDateError = new QPushButton(QStringLiteral("날짜오류조회"));
    btnDateError->setObjectName(QStringLiteral("btnDateError"));
    addFilter(btnDateError);

    // The key is the five columns dkmid, dkscode, dksucode, dkdate and dkseq. A line's identity
    // therefore changes with its date or number, which is why savedKey reads the old values.
    LedgerList lines;
    lines.recordSet = QStringLiteral("cdstGmJunInOut");
    lines.provider = QStringLiteral("dstpGmJunInOut");
    lines.grid = QStringLiteral("dgrdList");
    lines.table = QStringLiteral("gmdkumk");
    lines.keys = {QStringLiteral("dkmid"), QStringLiteral("dkscode"), QStringLiteral("dksucode"),
                  QStringLiteral("dkdate"), QStringLiteral("dkseq")};
    lines.columns = {
        LedgerColumn("dkdate", "날짜", 70),         LedgerColumn("dkjukyo", "적요", 200),
        LedgerColumn("dkiacode", "코드", 40, true), LedgerColumn("ianame", "전도금계정", 100, true),
        LedgerColumn("dkinput", "수입금액", 90),    LedgerColumn("dkoutpt", "지출금액", 90),
        LedgerColumn("dkuser", "지출자", 70),       LedgerColumn("dksang", "상호", 110),
        LedgerColumn("dkgubun1", "영수증", 80),     LedgerColumn("dkgubun", "구분", 80),
        LedgerColumn("dkcard", "카드번호", 130),    LedgerColumn("dkrem", "비고", 150)};
    for (const char *name : {"dkinput", "dkoutpt", "dkinput2"})
        lines.formats.insert(QString::fromLatin1(name), kAmountFormat);
    // The joined account and sub-site names and the card receipt dkinput2 are shown, never
    // written (the server writes only gmdkumk's own columns).
    lines.notWritten = {QStringLiteral("iacode"), QStringLiteral("ianame"),
                        QStringLiteral("suname"), QStringLiteral("dkinput2")};
    lines.hidden = {QStringLiteral("iacode"), QStringLiteral("suname"),  QStringLiteral("dkinput2"),
                    QStringLiteral("dkmid"),  QStringLiteral("dkscode"), QStringLiteral("dksucode"),
                    QStringLiteral("dkseq")};
    // The command is rebuilt on every search, so it binds whatever site and month are on screen at
    // that moment.
    lines.command = [this] { return bound(Sql(kLinesCommand)); };
    dgrdList = setList(lines);
    cdstGmJunInOut = list;
    dgrdList->setMessageCaption(kCaption);
    // checkLine throws data::Abort to stop the post, so a refused line stays in edit with its
    // values.
    list->setBeforePost([this](RecordSet &rs) { checkLine(rs); });
    // New lines get newLineDefaults. Deleting asks kDeleteQuestion and then runs deleteSavedLine
    // on the server.
    setUserLines([this](RecordSet &rs) { newLineDefaults(rs); }, kDeleteQuestion, kDeleteCaption,
                 [this] { deleteSavedLine(); });
    // A taken sequence number comes back as the database's duplicate key.
    writer->setRefusalText(
        [](const data::RowError &e) { return e.isDuplicateKey() ? kDuplicate : e.text(); });
    // After lines are sent, the balance row is read again, so the brought-forward and month labels
    // include what was just written.
    writer->setAfterSend([this] { readBalance(); });
    // Both the code cell and the name cell open the same account lookup.
    keys->setCellAction(QStringLiteral("dkiacode"), [this] { chooseAccount(); });
    keys->setCellAction(QStringLiteral("ianame"), [this] { chooseAccount(); });

    // cdstGmdsum holds the single balance row from kBalanceCommand. cdstGmdseq holds the
    // max-sequence read of nextSeq.
    cdstGmdsum = new RecordSet(QStringLiteral("cdstGmdsum"), this);
    cdstGmdseq = new RecordSet(QStringLiteral("cdstGmdseq"), this);

    photoPane = new ReceiptImagePane(this, kCaption);
    // The pane only gets a key for a line the server already holds, and it can post the pending
    // line before it acts.
    photoPane->setCurrentLine([this](ReceiptKey &key) { return savedKey(key); });
    photoPane->setPostPending([this] { return postPending(); });
    addBesideGrid(photoPane);
    // The pane's parts are also kept under the window's older member names, so code that uses
    // those names still reaches the same objects.
    imgPhoto = photoPane;
    pnlZoom = photoPane->pnlZoom;
    pmPhoto = photoPane->pmPhoto;
    actAttach = photoPane->actAttach;
    actDeletePhoto = photoPane->actDeletePhoto;
    actShowPhoto = photoPane->actShowPhoto;
    dgrdList->setContextMenuPolicy(Qt::CustomContextMenu);
    // The grid reports positions in its viewport's coordinates, so they are mapped to global ones
    // before the menu pops up there.
    connect(dgrdList, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { pmPhoto->popup(dgrdList->viewport()->mapToGlobal(pos)); });
    // An open receipt pane follows the current line. guarded is used so a failed image read is
    // handled there instead of escaping the scroll signal.
    connect(list, &RecordSet::afterScroll, this, [this] {
        if (isPhotoPaneOpen())
            guarded([this] { photoPane->load(); });
    });
    // One rule decides whether lines and receipts may change. A read-only right still lets the
    // person choose a site and a month to look at: reading is what that right is for.
    bindEditable(actAttach);
    bindEditable(actDeletePhoto);

    lblPreKumk = addTotalLabel(QStringLiteral("lblPreKumk"), QStringLiteral("전월이월"));
    lblMInkk = addTotalLabel(QStringLiteral("lblMInkk"), QStringLiteral("당월수입"));
    lblMoutkk = addTotalLabel(QStringLiteral("lblMoutkk"), QStringLiteral("당월지출"));
    lblJkumk = addTotalLabel(QStringLiteral("lblJkumk"), QStringLiteral("월말잔액"));
    edtTotalIn = addTotal(QStringLiteral("edtTotalIn"), QStringLiteral("수입"));
    edtTotalOut = addTotal(QStringLiteral("edtTotalOut"), QStringLiteral("당월출금"));
    edtTotalMargin = addTotal(QStringLiteral("edtTotalMargin"), QStringLiteral("잔액"));

    setPrint(
        QStringLiteral("33010"), QStringLiteral("전도금출납장"), reports::TfrmGMQ31010::code,
        [this] { return reports::TfrmGMQ31010::title(period->year(), period->month()); },
        [this] { return reportContext().arguments(); });
    setExcel([this] { return excelBaseName(); });
    btnExcel =
        addButton(QStringLiteral("btnExcel"), QStringLiteral("엑셀저장"), [this] { excelList(); });
    btnPrint =
        addButton(QStringLiteral("btnPrint"), QStringLiteral("출력"), [this] { printList(); });
    addStatusLine(kStatusText);

    // The panel is given the top bar, grid and button bar together with the caption and lock key.
    datePanel = new MalformedDatePanel(this, kCaption, kLockMenu, {pnlTop, grid, pnlButtons});
    pnlError = datePanel;
    dgrdError = datePanel->dgrdError;
    cdstGmJunInOuterror = datePanel->cdstGmJunInOuterror;
    actErrorDelete = datePanel->actErrorDelete;
    btnErrorClose = datePanel->btnErrorClose;
    // Only a deletion in the site on screen, after a search has run, triggers a re-read. The
    // re-read repeats the search's tail so lines, pick lists, balance and totals all agree.
    connect(datePanel, &MalformedDatePanel::linesDeleted, this, [this](const QString &siteCode) {
        // A malformed date may still begin with the month on screen.
        if (!searchedYyyymm().isEmpty() && siteCode == searchedSite())
            guarded([this] {
                readList();
                afterRead();
                showTotals();
            });
    });

    // The order and the kind apply to the lines on screen, after the pending line has gone;
    // a line its checks or the server refuse keeps the order and kind that were in force.
    connect(cbOrder, &QComboBox::currentIndexChanged, this,
            [this](int i) { guarded([this, i] { setOrder(i); }); });
    connect(kinds, &QButtonGroup::idClicked, this,
            [this](int) { guarded([this] { applyKindFilter(); }); });
    connect(btnDateError, &QPushButton::clicked, this,
            [this] { guarded([this] { showDateErrors(); }); });
    // Only a move to another column of the same row counts as leaving a cell; the previous column
    // tells which cell was left.
    connect(dgrdList->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex &current, const QModelIndex &previous) {
                if (previous.isValid() && current.row() == previous.row() &&
                    current.column() != previous.column())
                    onCurrentCellChanged(previous.column());
            });
    // Called last, once every list, total and signal it may use has been set up.
    start();
}

// ---- search ------------------------------------------------------------------------------

void TfrmGmJunInOut::afterRead()
{
    // The delegates are created only when a column has none yet, so repeated searches do not stack
    // delegates. The grid owns them.
    if (list->isActive()) {
        // The pick lists of the two kinds, on the columns the grid shows them in.
        const QStringList proofs{QStringLiteral("  : 없음"), QStringLiteral("1 : 영수증"),
                                 QStringLiteral("2 : 세금계산서"), QStringLiteral("3 : 계산서")};
        const QStringList kinds{QStringLiteral("0 : 현금"), QStringLiteral("1 : 개인카드"),
                                QStringLiteral("2 : 법인카드")};
        const int proofColumn = dgrdList->modelColumnOf(QStringLiteral("dkgubun1"));
        const int kindColumn = dgrdList->modelColumnOf(QStringLiteral("dkgubun"));
        if (proofColumn >= 0 && !dgrdList->itemDelegateForColumn(proofColumn))
            dgrdList->setItemDelegateForColumn(proofColumn, new PickListDelegate(proofs, dgrdList));
        if (kindColumn >= 0 && !dgrdList->itemDelegateForColumn(kindColumn))
            dgrdList->setItemDelegateForColumn(kindColumn, new PickListDelegate(kinds, dgrdList));
    }
    // Order and kind are applied again after each read, so a new search keeps the user's choices.
    readBalance();
    setOrder(cbOrder->currentIndex());
    applyKindFilter();
    if (isPhotoPaneOpen())
        photoPane->load();
}

void TfrmGmJunInOut::readBalance()
{
    cdstGmdsum->close();
    if (searchedSite().isEmpty())
        return;
    // The row is derived, never stored. Earlier months with 100,000 in and 30,000 out give prekumk
    // 70,000; this month with 50,000 in and 20,000 out gives jkumk 100,000. A corporate-card
    // payment of 10,000 adds 10,000 to both in and out, so the balance does not move.
    OpenRemote(connection(), *cdstGmdsum, QStringLiteral("dstpGmJunInOutFind2"),
               bound(Sql(kBalanceCommand)));
    showTotals();
}

// With no lines open, only the choice is kept, and afterRead applies it after the next read.
void TfrmGmJunInOut::setOrder(int index)
{
    // Whatever happens below, the box shows the order the lines are in.
    const auto showApplied = qScopeGuard([this] {
        // The blocker stops the reset of the box from firing currentIndexChanged and calling
        // setOrder again.
        const QSignalBlocker blocker(cbOrder);
        cbOrder->setCurrentIndex(m_order);
    });
    // Index 0 "입력순" sorts by date, number and code; 1 by date; 2 by code. An index outside 0 to 2
    // falls back to the first order.
    static const QStringList orders{QStringLiteral("dkdate;dkseq;dkiacode"),
                                    QStringLiteral("dkdate"), QStringLiteral("dkiacode")};
    if (list->isActive()) {
        // Reordering posts the pending line; its refusal has been shown and keeps the order.
        if (!postPending())
            return;
        list->setIndexFieldNames(orders.value(index, orders.first()));
    }
    m_order = index;
}

// Returns the kind actually applied to the lines, which can differ from the checked button while a
// post is refused.
TfrmGmJunInOut::KindFilter TfrmGmJunInOut::kindFilter() const
{
    return m_kind;
}

TfrmGmJunInOut::KindFilter TfrmGmJunInOut::checkedKind() const
{
    if (rbCash->isChecked())
        return Cash;
    if (rbPersonal->isChecked())
        return PersonalCard;
    if (rbCorporate->isChecked())
        return CorporateCard;
    if (rbCards->isChecked())
        return AnyCard;
    return AllKinds;
}

// filter indexes the buttons directly, so it must be one of the five enum values. The buttons are
// exclusive, so checking one unchecks the rest.
void TfrmGmJunInOut::setKindFilter(KindFilter filter)
{
    QRadioButton *buttons[] = {rbAll, rbCash, rbPersonal, rbCorporate, rbCards};
    buttons[filter]->setChecked(true);
    applyKindFilter();
}

// The wanted kind is taken from the buttons before the guard runs. The guard then puts the buttons
// back on m_kind, which only becomes wanted after the post has succeeded.
void TfrmGmJunInOut::applyKindFilter()
{
    const KindFilter wanted = checkedKind();
    // Whatever happens below, the buttons show the kind the lines are filtered by.
    const auto showApplied = qScopeGuard([this] {
        QRadioButton *buttons[] = {rbAll, rbCash, rbPersonal, rbCorporate, rbCards};
        buttons[m_kind]->setChecked(true);
    });
    // Without lines there is nothing to filter or post, so the choice is taken at once and applied
    // by afterRead.
    if (!list->isActive()) {
        m_kind = wanted;
        return;
    }
    // Filtering posts the pending line; its refusal has been shown and keeps the filter.
    if (!postPending())
        return;
    // dkgubun holds the payment kind: "0" cash, "1" personal card, "2" corporate card. AnyCard
    // lets both card codes through.
    const QString field = QStringLiteral("dkgubun");
    switch (wanted) {
    case AllKinds:
        list->clearFilter();
        break;
    case Cash:
        list->setFilter(QList<RecordSet::FieldFilter>{{field, {QStringLiteral("0")}}});
        break;
    case PersonalCard:
        list->setFilter(QList<RecordSet::FieldFilter>{{field, {QStringLiteral("1")}}});
        break;
    case CorporateCard:
        list->setFilter(QList<RecordSet::FieldFilter>{{field, {QStringLiteral("2")}}});
        break;
    case AnyCard:
        list->setFilter(
            QList<RecordSet::FieldFilter>{{field, {QStringLiteral("1"), QStringLiteral("2")}}});
        break;
    }
    m_kind = wanted;
    // Totals are recomputed after the filter changes.
    showTotals();
}

// The four balance labels come from cdstGmdsum and stay blank without a balance row. The three
// edits come from the lines and are cleared when no lines are open.
void TfrmGmJunInOut::showTotals()
{
    auto amount = [](const Decimal &value) { return FormatMask(value, kAmountFormat); };
    const bool balance = cdstGmdsum->isActive() && !cdstGmdsum->isEmpty();
    lblPreKumk->setText(balance ? amount(cdstGmdsum->fieldByName("prekumk").asDecimal())
                                : QString());
    lblMInkk->setText(balance ? amount(cdstGmdsum->fieldByName("minkk").asDecimal()) : QString());
    lblMoutkk->setText(balance ? amount(cdstGmdsum->fieldByName("moutkk").asDecimal()) : QString());
    lblJkumk->setText(balance ? amount(cdstGmdsum->fieldByName("jkumk").asDecimal()) : QString());
    if (!list->isActive()) {
        edtTotalIn->clear();
        edtTotalOut->clear();
        edtTotalMargin->clear();
        return;
    }
    const Decimal in = list->sum(QStringLiteral("dkinput"));
    const Decimal out = list->sum(QStringLiteral("dkoutpt"));
    const Decimal card = list->sum(QStringLiteral("dkinput2"));
    edtTotalIn->setText(amount(in));
    edtTotalOut->setText(amount(out));
    // The margin is out minus in minus the card receipts. For 50,000 in and 80,000 out, of which a
    // 10,000 corporate-card payment, it is 80,000 - 50,000 - 10,000 = 20,000.
    edtTotalMargin->setText(FormatAmount((out - in - card).toPlainString(), 19));
}

// ---- lines -------------------------------------------------------------------------------

void TfrmGmJunInOut::newLineDefaults(RecordSet &rs)
{
    // The kind follows the filter on screen, so that a new line stays in view; "카드(전체)"
    // takes the personal card.
    static const QString kinds[] = {QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("1"),
                                    QStringLiteral("2"), QStringLiteral("1")};
    // dksucode takes kSiteOwn, the same marker the line, balance and sequence queries filter on.
    // Without it the new line would not show in them.
    rs.fieldByName("dkmid").setAsString(session().memberId);
    rs.fieldByName("dkscode").setAsString(searchedSite());
    rs.fieldByName("dksucode").setAsString(kSiteOwn);
    rs.fieldByName("suname").setAsString(QString());
    // The last day of the month searched: a line dated there always passes the month check.
    rs.fieldByName("dkdate").setAsString(lastDayOf(searchedYyyymm()));
    // Zero marks the line as unnumbered, so checkLine fetches its number from the server when it
    // posts.
    rs.fieldByName("dkseq").setAsInteger(0);
    rs.fieldByName("dkinput").setAsDecimal(Decimal());
    rs.fieldByName("dkoutpt").setAsDecimal(Decimal());
    rs.fieldByName("dkinput2").setAsDecimal(Decimal());
    rs.fieldByName("dkjukyo").setAsString(QString());
    // A blank proof is stored as " ", which the pick list shows as "  : 없음" and checkLine trims to
    // empty.
    rs.fieldByName("dkgubun1").setAsString(QStringLiteral(" "));
    // Indexed by the applied filter: AllKinds and Cash give "0", PersonalCard "1", CorporateCard
    // "2", AnyCard "1".
    rs.fieldByName("dkgubun").setAsString(kinds[kindFilter()]);
}

void TfrmGmJunInOut::checkLine(RecordSet &rs)
{
    // Each refusal shows its message, returns focus to the grid and throws, so no later check and
    // no numbering runs for that post.
    auto refuse = [this](const QString &text, const QString &caption = kCaption) {
        MsgBox(text, caption, mbOk);
        grid->setFocus();
        throw data::Abort();
    };
    const QString date = rs.fieldByName("dkdate").asString();
    if (IsBlank(date))
        refuse(kDateBlank);
    if (!IsValidYmd(date))
        refuse(kDateInvalid);
    // Only the searched month may be posted. With month 03 searched, a line dated in month 02 is
    // refused even though the date itself is valid.
    if (date.left(6) != searchedYyyymm())
        refuse(kDateOtherMonth);
    if (IsBlank(rs.fieldByName("dkiacode").asString()))
        refuse(kCodeBlank);
    // Trimmed where there is something to trim: a NULL stays NULL, so an untouched field of an
    // old line is not written.
    const auto trim = [&rs](const char *name) {
        data::Field f = rs.fieldByName(QString::fromLatin1(name));
        if (!f.isNull() && f.asString() != f.asString().trimmed())
            f.setAsString(f.asString().trimmed());
        return f.asString();
    };
    trim("dksang");
    const QString proof = trim("dkgubun1");
    // Only empty, "1", "2" or "3" pass, after trimming.
    if (!proof.isEmpty() && proof != u"1" && proof != u"2" && proof != u"3")
        refuse(kProofInvalid, kInputError);
    const QString kind = rs.fieldByName("dkgubun").asString();
    if (kind != u"0" && kind != u"1" && kind != u"2")
        refuse(kKindInvalid, kInputError);

    // Numbering comes after every check, so a refused line never costs a server read.
    if (rs.fieldByName("dkseq").asInteger() < 1)
        rs.fieldByName("dkseq").setAsInteger(nextSeq(date));
    // NULL amounts become zero, so the totals and the server get numbers.
    for (const char *name : {"dkinput", "dkoutpt"}) {
        if (rs.fieldByName(QString::fromLatin1(name)).isNull())
            rs.fieldByName(QString::fromLatin1(name)).setAsDecimal(Decimal());
    }
    // Mirrors the dkinput2 expression of kLinesCommand, so a posted line shows the same card
    // receipt as a read one: a corporate-card payment of 10,000 gets dkinput2 10,000, any other
    // kind 0.
    rs.fieldByName("dkinput2")
        .setAsDecimal(kind == u"2" ? rs.fieldByName("dkoutpt").asDecimal() : Decimal());
}

// The number is one past the largest stored one in the month of date. A month whose highest dkseq
// is 7 gives 8; a month with no lines gives a NULL max and so 1.
int TfrmGmJunInOut::nextSeq(const QString &date)
{
    cdstGmdseq->close();
    // The connection, provider and command are set on every call, so each call reads the server's
    // current maximum.
    cdstGmdseq->setConnection(&connection());
    cdstGmdseq->setProviderName(QStringLiteral("dstpGmJunInOutFind1"));
    cdstGmdseq->setCommandText(Sql("select max(dkseq)::numeric as seq from gmdkumk "
                                   " where dkmid    = :mid "
                                   "   and dkscode  = :site "
                                   "   and dksucode  = :sucode "
                                   "   and substr(dkdate,1,6) = :yyyymm ")
                                   .bind("mid", session().memberId)
                                   .bind("site", searchedSite())
                                   .bind("sucode", kSiteOwn)
                                   .bind("yyyymm", date.left(6)));
    // A failed read stops the post: a guessed number could take another line's place.
    cdstGmdseq->open();
    if (cdstGmdseq->isEmpty() || cdstGmdseq->fieldByName("seq").isNull())
        return 1;
    return int(cdstGmdseq->fieldByName("seq").asInteger()) + 1;
}

void TfrmGmJunInOut::renumberNewLine()
{
    RecordSet *rs = cdstGmJunInOut;
    // Only a line being inserted that already has its account is renumbered; stored lines keep
    // their key.
    if (rs->state() != RecordSet::State::Insert || IsBlank(rs->fieldByName("dkiacode").asString()))
        return;
    // Called on every column move within a new line, so the number is fetched again from the
    // latest stored maximum until the line is posted.
    rs->fieldByName("dkseq").setAsInteger(nextSeq(rs->fieldByName("dkdate").asString()));
}

void TfrmGmJunInOut::onCurrentCellChanged(int previousColumn)
{
    // Numbering and the code prompt apply only to a new line, and only when the user may edit.
    if (cdstGmJunInOut->state() != RecordSet::State::Insert || !isEditable())
        return;
    // The column name is lower-cased before it is compared with "dkiacode".
    const QString field = dgrdList->columnAt(previousColumn).fieldName.toLower();
    if (IsBlank(cdstGmJunInOut->fieldByName("dkiacode").asString())) {
        // Leaving the code of a new line without one asks for it.
        if (field == u"dkiacode")
            QTimer::singleShot(0, this, [this] {
                guarded([this] { dgrdList->runDialog([this] { chooseAccount(); }); });
            });
        return;
    }
    guarded([this] { renumberNewLine(); });
}

bool TfrmGmJunInOut::chooseAccount()
{
    // Without the right to edit, or without open lines, no dialog opens and false is returned.
    if (!isEditable() || !list->isActive())
        return false;
    // The destination record set is written once per field listed in "dkiacode;ianame", which
    // receive iacode and ianame of the chosen gmitema row. The current code, trimmed, seeds the
    // lookup.
    const QString target = objectName() + QStringLiteral(".cdstGmJunInOut");
    const QString seed = list->isEmpty() ? QString() : list->fieldByName("dkiacode").asString();
    return FindCode(Sql("select iacode,ianame from gmitema where iamid = :mid ")
                        .bind("mid", session().memberId),
                    QStringLiteral("iacode;ianame"), QStringLiteral("코드;경비항목"), nullptr, {},
                    {}, {}, seed.trimmed(), target + u';' + target,
                    QStringLiteral("dkiacode;ianame"), QStringLiteral("iacode;ianame"),
                    QStringLiteral("55;155"));
}

bool TfrmGmJunInOut::savedKey(ReceiptKey &key) const
{
    RecordSet *rs = list;
    // A line that is still being inserted, or inserted but not yet sent, has no stored key, so
    // receipts and deletes refuse it.
    if (!rs->isActive() || rs->isEmpty() || rs->state() == RecordSet::State::Insert ||
        rs->rowStatus() == data::RowStatus::Inserted)
        return false;
    key.site = searchedSite();
    // Old values are used, so a line whose date was edited but not yet sent still names the stored
    // row.
    key.sucode = rs->fieldByName("dksucode").oldValue().toString();
    key.date = rs->fieldByName("dkdate").oldValue().toString();
    key.seq = rs->fieldByName("dkseq").oldValue().toLongLong();
    return true;
}

void TfrmGmJunInOut::deleteSavedLine()
{
    ReceiptKey key;
    if (!savedKey(key))
        return;
    // Both statements go in one ExecRemote call, so the receipt delete and the line delete are
    // sent together.
    const QString mid = session().memberId;
    try {
        // The line and its receipt, together or not at all.
        ExecRemote(connection(),
                   QList<Sql>{ReceiptImagePane::deleteCommand(mid, key),
                              Sql(" delete from gmdkumk where dkmid = :mid "
                                  "   and dkscode = :site and dksucode = :sucode "
                                  "   and dkdate  = :date and dkseq   = :seq ")
                                  .bind("mid", mid)
                                  .bind("site", key.site)
                                  .bind("sucode", key.sucode)
                                  .bind("date", key.date)
                                  .bind("seq", key.seq)},
                   QStringLiteral("dstpGmJunInOutFind7"));
    } catch (const data::RemoteError &e) {
        // A refused delete is reported and the local line is left in place.
        MsgBox(e.text(), kCaption, mbOk | mbIconError);
        return;
    }
    // The line is removed from the local set only after the server delete succeeded. Then the
    // balance and the receipt pane are refreshed.
    takeOutWrittenLine();
    readBalance();
    if (isPhotoPaneOpen())
        photoPane->load();
}

bool TfrmGmJunInOut::eventFilter(QObject *watched, QEvent *event)
{
    // The base filter still gets every event, including this one.
    if (watched == site->edtScode && event->type() == QEvent::FocusOut) {
        // Leaving the empty site box asks for the site, except on the way out of the window.
        if (site->edtScode->isEnabled() && !site->isFixed() && !site->hasSite() &&
            QApplication::focusWidget() != btnClose)
            QTimer::singleShot(0, this, [this] { guarded([this] { site->chooseSite(); }); });
    }
    return LedgerWindow::eventFilter(watched, event);
}

// ---- malformed dates ---------------------------------------------------------------------

void TfrmGmJunInOut::showDateErrors()
{
    // The panel searches one site, so it needs one.
    if (!site->hasSite()) {
        MsgBox(kChooseSite, kCaption, mbOk);
        return;
    }
    // A pending line is posted first; if its post is refused, the panel does not open.
    if (!postPending())
        return;
    datePanel->open(site->siteCode());
}

// ---- output ------------------------------------------------------------------------------

reports::GMQ31010Context TfrmGmJunInOut::reportContext() const
{
    reports::GMQ31010Context c;
    c.siteCode = site->siteCode().trimmed();
    c.siteName = site->siteName();
    c.year = period->year();
    c.month = period->month();
    // Without a balance row the brought-forward amount keeps the context's default.
    if (cdstGmdsum->isActive() && !cdstGmdsum->isEmpty())
        c.broughtForward = cdstGmdsum->fieldByName("prekumk").asDecimal();
    // Tells the report that a kind filter is active.
    c.filtered = kindFilter() != AllKinds;
    // The report takes the lines from the record set as it stands, with the current order and kind
    // filter.
    c.lines = ReportRowsOf(*list);
    return c;
}

QString TfrmGmJunInOut::excelBaseName() const
{
    // The month is padded to two digits: a year yyyy and month 3 give site name + "_yyyy년
    // 03월_전도금출납관리".
    return site->siteName() + u'_' + QString::number(period->year()) + QStringLiteral("년 ") +
           QString::number(period->month()).rightJustified(2, u'0') +
           QStringLiteral("월_전도금출납관리");
}

} // namespace qx::modules
