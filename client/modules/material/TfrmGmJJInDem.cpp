/*
 * Edits a member's monthly payment lines in table gmjjindem, one row per supplier and site, with
 * ten dated payment slots that the whole month shares. search reads one row per supplier into
 * cdsSelect, grouping the lines and taking the max of each slot's date and kind. Scrolling that
 * set fills the slot boxes and reads the supplier's site lines into cdsGmJJInDem, plus a one-row
 * total into cdsGmJJInDemSum. Line edits go out through m_writer, and each reading or month-wide
 * action first calls postAndSend, stopping if that fails. Month-wide actions run SQL on the server
 * and then call search again; a supplier is kept in the month by its own row with an empty site
 * code.
 */
#include "TfrmGmJJInDem.h"

#include "ChangeSetWriter.h"
#include "CommonProcs.h"
#include "DataErrors.h"
#include "FindCode.h"
#include "GridKeys.h"
#include "MaterialSql.h"
#include "PeriodSelector.h"
#include "RecordSet.h"
#include "RecordSetGrid.h"
#include "Remote.h"

#include <QComboBox>
#include <QDate>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QVBoxLayout>

namespace qx::modules {

using data::FieldKind;
using data::FieldType;
using data::RecordSet;
using data::Sql;

namespace {

// prepareLines gives this display format and the edit format below to every numeric field and
// every "calc" field of both line sets.
const QString kAmount = QStringLiteral("###,###,###,###");
const QString kAmountEdit = QStringLiteral("############");
// prepareLines turns off setInUpdate for these fields. They come from the joins or the server's
// line query, so they are not gmjjindem values to write back.
const QStringList kDerived = {QStringLiteral("cjkumk"), QStringLiteral("cjkumk1"),
                              QStringLiteral("cjsum"),  QStringLiteral("sname"),
                              QStringLiteral("cname"),  QStringLiteral("cno"),
                              QStringLiteral("cjtype")};

// Builds the amount columns shared by the line grid and the total grid. With lines true, the
// amounts a user types take false as the fourth GridColumn::of argument, while the derived amounts
// take true. With lines false, every column takes true.
QList<GridColumn> amountColumns(bool lines)
{
    QList<GridColumn> c{
        GridColumn::of(QStringLiteral("cjkumk"), QStringLiteral("전월미지급"), 95, true),
        GridColumn::of(QStringLiteral("cjkumk1"), QStringLiteral("금회금액"), 95, true),
        GridColumn::of(QStringLiteral("cjsum"), QStringLiteral("합계"), 95, true),
        GridColumn::of(QStringLiteral("cjdprekumk"), QStringLiteral("기지급액"), 90, !lines),
        GridColumn::of(QStringLiteral("cjdgongkumk"), QStringLiteral("공제금액"), 85, !lines),
        GridColumn::of(QStringLiteral("cjdyoukumk"), QStringLiteral("유보금액"), 85, !lines),
        GridColumn::of(QStringLiteral("calcjan"), QStringLiteral("잔액"), 95, true),
        GridColumn::of(QStringLiteral("cjdkumk0"), QStringLiteral("직불금액"), 85, !lines)};
    // Ten payment columns cjdkumk1..cjdkumk10, one per schedule slot. showPaymentColumns hides
    // each one whose slot has neither a date nor a kind.
    for (int i = 1; i <= 10; ++i)
        c << GridColumn::of(QStringLiteral("cjdkumk%1").arg(i), QStringLiteral("지급금액%1").arg(i),
                            90, !lines);
    // The actual-payment column comes last, after every payment it subtracts.
    c << GridColumn::of(QStringLiteral("calcsil"), QStringLiteral("실지급액"), 95, true);
    return c;
}

// For "cjsum" this yields "sum(coalesce(l.cjsum, 0))::numeric cjsum". Nulls count as zero, and the
// sum keeps the field's name so the total grid's columns find it.
QString sumExpression(const QString &field)
{
    return QStringLiteral("sum(coalesce(l.%1, 0))::numeric %1").arg(field);
}

} // namespace

// Builds the period row, the ten-slot schedule, the supplier grid and the line and total grids,
// then wires hooks, keys and buttons. The constructor itself opens no record set; data appears
// once search runs.
TfrmGmJJInDem::TfrmGmJJInDem(WorkContext &context, QWidget *parent)
    : WorkWindow(context, QStringLiteral("TfrmGmJJInDem"), parent)
{
    setWindowTitle(kCaption);
    auto *layout = new QVBoxLayout(this);
    auto *top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("작업년월"), this));
    period = new PeriodSelector(this);
    // The period starts at the session's today, so month() and previous() have a value before the
    // first search.
    period->setFromSessionToday(session().today);
    top->addWidget(period);
    btnExe = new QPushButton(QStringLiteral("조회"), this);
    btnExe->setObjectName(QStringLiteral("btnExe"));
    top->addWidget(btnExe);
    top->addStretch();
    layout->addLayout(top);

    // The payment schedule of the month.
    auto *schedule = new QGroupBox(this);
    auto *grid = new QGridLayout(schedule);
    grid->addWidget(new QLabel(QStringLiteral("지급일자"), schedule), 0, 0);
    grid->addWidget(new QLabel(QStringLiteral("구분"), schedule), 1, 0);
    // Each slot pairs a masked date box with a kind combo. Both lists are indexed by slot minus
    // one in scheduleDate, scheduleKind and showSchedule.
    for (int i = 1; i <= 10; ++i) {
        auto *date = new QLineEdit(schedule);
        date->setObjectName(QStringLiteral("edtDate%1").arg(i));
        // Blank positions show as '_'. scheduleDate strips those and the slashes, so an untouched
        // box reads as empty.
        date->setInputMask(QStringLiteral("9999/99/99;_"));
        // Wide enough for a full masked date plus padding.
        date->setFixedWidth(date->fontMetrics().horizontalAdvance(QStringLiteral("0000/00/00")) +
                            14);
        auto *kind = new QComboBox(schedule);
        kind->setObjectName(QStringLiteral("cbKind%1").arg(i));
        // scheduleKind stores index 0 as "0" and index 1 as "1". The empty third item and "no
        // selection" (-1) both store an empty kind.
        kind->addItems({QStringLiteral("현금"), QStringLiteral("어음"), QString()});
        kind->setCurrentIndex(-1);
        grid->addWidget(date, 0, i);
        grid->addWidget(kind, 1, i);
        edtDates << date;
        cbKinds << kind;
    }
    btnApply = new QPushButton(QStringLiteral("적용/조회"), schedule);
    btnApply->setObjectName(QStringLiteral("btnApply"));
    // The apply button spans both rows in the column after the ten slots.
    grid->addWidget(btnApply, 0, 11, 2, 1);
    layout->addWidget(schedule);

    auto *grids = new QHBoxLayout;
    // Stretch 1 gives the grids all spare height.
    layout->addLayout(grids, 1);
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
    cdsSelect = new RecordSet(QStringLiteral("cdsSelect"), this);
    cdsSelect->setProviderName(QStringLiteral("dstpGmjjInDemSelect"));
    cdsSelect->setConnection(&connection());
    dgrdSelect = new RecordSetGrid(custBox);
    dgrdSelect->setObjectName(QStringLiteral("dgrdSelect"));
    dgrdSelect->setRecordSet(cdsSelect);
    dgrdSelect->setColumns(
        {GridColumn::of(QStringLiteral("cjtype"), QStringLiteral("분류"), 35, true),
         GridColumn::of(QStringLiteral("cjdccode"), QStringLiteral("코드"), 50, true),
         GridColumn::of(QStringLiteral("cname"), QStringLiteral("업체명"), 110, true),
         GridColumn::of(QStringLiteral("cno"), QStringLiteral("사업자번호"), 90, true)});
    custLayout->addWidget(dgrdSelect, 1);
    // Stretch 2 against the line box's 7 gives the supplier list about two ninths of the width.
    grids->addWidget(custBox, 2);

    auto *lineBox = new QGroupBox(this);
    auto *lineLayout = new QVBoxLayout(lineBox);
    auto *siteOrder = new QHBoxLayout;
    siteOrder->addWidget(new QLabel(QStringLiteral("순서"), lineBox));
    cbSiteOrder = new QComboBox(lineBox);
    cbSiteOrder->setObjectName(QStringLiteral("cbSiteOrder"));
    cbSiteOrder->addItems({QStringLiteral("코드순"), QStringLiteral("명칭순")});
    edtSiteSearch = new QLineEdit(lineBox);
    edtSiteSearch->setObjectName(QStringLiteral("edtSiteSearch"));
    siteOrder->addWidget(cbSiteOrder);
    siteOrder->addWidget(edtSiteSearch);
    siteOrder->addStretch();
    lineLayout->addLayout(siteOrder);
    cdsGmJJInDem = new RecordSet(QStringLiteral("cdsGmJJInDem"), this);
    cdsGmJJInDem->setProviderName(QStringLiteral("dstpGmJJInDem"));
    cdsGmJJInDem->setConnection(&connection());
    dgrdGmJJInDem = new RecordSetGrid(lineBox);
    dgrdGmJJInDem->setObjectName(QStringLiteral("dgrdGmJJInDem"));
    dgrdGmJJInDem->setRecordSet(cdsGmJJInDem);
    // setEditAfterEnter(true) is set on the line grid only; the supplier grid and the read-only
    // total grid don't get it.
    dgrdGmJJInDem->setEditAfterEnter(true);
    dgrdGmJJInDem->setColumns(
        QList<GridColumn>{
            GridColumn::of(QStringLiteral("cjdscode"), QStringLiteral("코드"), 60, true),
            GridColumn::of(QStringLiteral("sname"), QStringLiteral("현장명칭"), 130, true)} +
        amountColumns(true) +
        QList<GridColumn>{GridColumn::of(QStringLiteral("cjdbigo"), QStringLiteral("비고"), 100)});
    lineLayout->addWidget(dgrdGmJJInDem, 1);
    // Holds the single total row that readTotal opens for the selected supplier.
    cdsGmJJInDemSum = new RecordSet(QStringLiteral("cdsGmJJInDemSum"), this);
    cdsGmJJInDemSum->setProviderName(QStringLiteral("dstpGmJJInDemSum"));
    cdsGmJJInDemSum->setConnection(&connection());
    dgrdGmJJInDemSum = new RecordSetGrid(lineBox);
    dgrdGmJJInDemSum->setObjectName(QStringLiteral("dgrdGmJJInDemSum"));
    dgrdGmJJInDemSum->setRecordSet(cdsGmJJInDemSum);
    dgrdGmJJInDemSum->setReadOnly(true);
    // The label column reads "sname", which readTotal fills with a constant caption.
    dgrdGmJJInDemSum->setColumns(QList<GridColumn>{GridColumn::of(
                                     QStringLiteral("sname"), QStringLiteral("구분"), 190, true)} +
                                 amountColumns(false));
    // One row plus header needs little height.
    dgrdGmJJInDemSum->setMaximumHeight(70);
    lineLayout->addWidget(dgrdGmJJInDemSum);
    grids->addWidget(lineBox, 7);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    btnPull = new QPushButton(QStringLiteral("전월잔액/당월업체  끌어오기"), this);
    btnPull->setObjectName(QStringLiteral("btnPull"));
    btnDeleteAll = new QPushButton(QStringLiteral("전체 삭제"), this);
    btnDeleteAll->setObjectName(QStringLiteral("btnDeleteAll"));
    btnBalance = new QPushButton(QStringLiteral("잔액->지급금액1 집계"), this);
    btnBalance->setObjectName(QStringLiteral("btnBalance"));
    btnClose = new QPushButton(QStringLiteral("작업종료"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    // Every action button sits right-aligned after the stretch.
    for (QPushButton *b : {btnPull, btnDeleteAll, btnBalance, btnClose})
        buttons->addWidget(b);
    layout->addLayout(buttons);

    // The balances of a line and of the total, as the amounts typed change them.
    for (RecordSet *set : {cdsGmJJInDem, cdsGmJJInDemSum}) {
        // Both sets get the same calculated fields, so a line and the total show balances the same
        // way. Example: cjsum 1000, cjdprekumk 200, cjdgongkumk 50, cjdyoukumk 100 gives calcjan
        // 650. With cjdkumk0 100 and cjdkumk1 300, calcsil is 650 - 400 = 250.
        set->addField(QStringLiteral("calcjan"), FieldType::Numeric, FieldKind::Calculated);
        set->addField(QStringLiteral("calcsil"), FieldType::Numeric, FieldKind::Calculated);
        set->setOnCalcFields([](RecordSet &rs) {
            auto v = [&rs](const QString &f) { return rs.fieldByName(f).asDecimal(); };
            const Decimal jan = v(QStringLiteral("cjsum")) - v(QStringLiteral("cjdprekumk")) -
                                v(QStringLiteral("cjdgongkumk")) - v(QStringLiteral("cjdyoukumk"));
            Decimal paid = v(QStringLiteral("cjdkumk0"));
            for (int i = 1; i <= 10; ++i)
                paid += v(QStringLiteral("cjdkumk%1").arg(i));
            rs.fieldByName(QStringLiteral("calcjan")).setAsDecimal(jan);
            rs.fieldByName(QStringLiteral("calcsil")).setAsDecimal(jan - paid);
        });
        // prepareLines runs after every open, because formats and update flags belong to the
        // fields of that open.
        connect(set, &RecordSet::afterOpen, this, [this, set] { prepareLines(*set); });
    }

    // The four key fields name one gmjjindem row: member, month, supplier, site. The writer sends
    // cdsGmJJInDem's edits by them.
    m_writer = new ChangeSetWriter(this, cdsGmJJInDem, QStringLiteral("gmjjindem"),
                                   {QStringLiteral("cjmid"), QStringLiteral("cjddate"),
                                    QStringLiteral("cjdccode"), QStringLiteral("cjdscode")},
                                   dgrdGmJJInDem);
    m_writer->setCaption(kCaption);
    // After the writer sends changes, the lines are read again from the server.
    m_writer->setReread([this] { readLines(); });
    // The total grid follows each posted or deleted line.
    connect(cdsGmJJInDem, &RecordSet::afterPost, this,
            [this] { guarded([this] { readTotal(); }); });
    connect(cdsGmJJInDem, &RecordSet::afterDelete, this,
            [this] { guarded([this] { readTotal(); }); });

    // A new supplier row is refused unless the window is editable. It gets the member, the month
    // and an empty site, which is the supplier-only row form.
    cdsSelect->setOnNewRecord([this](RecordSet &s) {
        if (!isEditable())
            throw data::Abort();
        s.fieldByName(QStringLiteral("cjmid")).setAsString(session().memberId);
        s.fieldByName(QStringLiteral("cjddate")).setAsString(month());
        s.fieldByName(QStringLiteral("cjdscode")).setAsString(QString());
    });
    // cdsSelect has no writer. Its changes are folded in with mergeChangeLog, while addSupplier
    // and the delete hook below do the server side.
    connect(cdsSelect, &RecordSet::afterPost, this, [this] { cdsSelect->mergeChangeLog(); });
    connect(cdsSelect, &RecordSet::afterDelete, this, [this] { cdsSelect->mergeChangeLog(); });
    // Refuses unless editable. A row still marked Inserted was never on the server and deletes
    // locally only. Otherwise the supplier may go only if its lone row is the blank-site one,
    // which is then deleted on the server. A server error is shown and the delete aborts.
    cdsSelect->setBeforeDelete([this](RecordSet &) {
        if (!isEditable())
            throw data::Abort();
        if (cdsSelect->rowStatus() == data::RowStatus::Inserted)
            return;
        RecordSet rows(QStringLiteral("cdstSql"));
        data::OpenRemote(connection(), rows, QStringLiteral("dstpGmjjInDemFind1"),
                         bound(Sql("select cjdscode from gmjjindem where cjmid = :mid "
                                   "   and cjddate = :month and cjdccode = :supplier")));
        // Example: n == 1 with a blank cjdscode is just the supplier's own row, so the delete goes
        // on. n == 2, or one row with a site, shows kHasSites.
        const int n = rows.isActive() ? rows.recordCount() : 0;
        if (n > 1 ||
            (n == 1 && !IsBlank(rows.fieldByName(QStringLiteral("cjdscode")).asString()))) {
            MsgBox(kHasSites, kCaption);
            throw data::Abort();
        }
        try {
            data::ExecRemote(
                connection(),
                bound(Sql("delete from gmjjindem where cjmid = :mid and "
                          "cjddate = :month and cjdccode = :supplier and cjdscode = ''")),
                cdsSelect->providerName());
        } catch (const data::RemoteError &e) {
            MsgBox(e.text(), kCaption);
            throw data::Abort();
        }
    });
    // A new line needs an editable window and a selected supplier. Its ten slots are copied from
    // the boxes on screen, which may differ from what is stored until applySchedule runs.
    cdsGmJJInDem->setOnNewRecord([this](RecordSet &s) {
        if (!isEditable() || IsBlank(supplier()))
            throw data::Abort();
        s.fieldByName(QStringLiteral("cjmid")).setAsString(session().memberId);
        s.fieldByName(QStringLiteral("cjddate")).setAsString(month());
        s.fieldByName(QStringLiteral("cjdccode")).setAsString(supplier());
        for (int i = 1; i <= 10; ++i) {
            s.fieldByName(QStringLiteral("cjddate%1").arg(i)).setAsString(scheduleDate(i));
            s.fieldByName(QStringLiteral("cjdgubn%1").arg(i)).setAsString(scheduleKind(i));
        }
    });

    // search sets m_reading while it reopens cdsSelect, so the scrolls of that open do not each
    // reread lines. Rows being edited or inserted (not Browse) are skipped too.
    connect(cdsSelect, &RecordSet::afterScroll, this, [this] {
        if (!m_reading && cdsSelect->state() == RecordSet::State::Browse)
            guarded([this] {
                showSchedule();
                readLines();
            });
    });

    // Insert, or the action on the code cell, opens the supplier lookup. The site grid gets the
    // same for sites.
    auto *custKeys = new GridKeys(dgrdSelect);
    custKeys->setInsert([this] { guarded([this] { lookupSupplier(); }); });
    custKeys->setCellAction(QStringLiteral("cjdccode"),
                            [this] { guarded([this] { lookupSupplier(); }); });
    auto *lineKeys = new GridKeys(dgrdGmJJInDem);
    lineKeys->setInsert([this] { guarded([this] { lookupSite(); }); });
    lineKeys->setCellAction(QStringLiteral("cjdscode"),
                            [this] { guarded([this] { lookupSite(); }); });
    // Ctrl+Delete asks, then deletes (a supplier only without its site lines).
    const QList<QPair<GridKeys *, RecordSet *>> deletable{{custKeys, cdsSelect},
                                                          {lineKeys, cdsGmJJInDem}};
    for (const auto &[keys, set] : deletable)
        keys->setDelete([this, set] {
            guarded([this, set] {
                if (!isEditable() || !set->isActive() || set->isEmpty())
                    return;
                if (MsgBox(QStringLiteral("삭제하시겠습니까?"), QStringLiteral("삭제"),
                           mbYesNo | mbIconQuestion) != idYes)
                    return;
                // The hooks raise Abort after showing their message or when not editable; here
                // that only means the row stays.
                try {
                    set->deleteRecord();
                } catch (const data::Abort &) {
                }
            });
        });

    for (RecordSetGrid *g : {dgrdSelect, dgrdGmJJInDem})
        bindEditable(g);
    for (QPushButton *b : {btnPull, btnDeleteAll, btnBalance, btnApply})
        bindEditable(b);

    connect(btnExe, &QPushButton::clicked, this, [this] { guarded([this] { search(); }); });
    connect(btnApply, &QPushButton::clicked, this,
            [this] { guarded([this] { applySchedule(); }); });
    connect(btnPull, &QPushButton::clicked, this, [this] { guarded([this] { pullLines(); }); });
    connect(btnDeleteAll, &QPushButton::clicked, this,
            [this] { guarded([this] { deleteMonth(); }); });
    connect(btnBalance, &QPushButton::clicked, this,
            [this] { guarded([this] { balanceToPayment(); }); });
    // Inside an MDI area the subwindow closes; otherwise the widget closes itself.
    connect(btnClose, &QPushButton::clicked, this, [this] {
        if (auto *sub = qobject_cast<QMdiSubWindow *>(parentWidget()))
            sub->close();
        else
            close();
    });
    // The three key lists follow the combo's item order, and search uses the same lists.
    // keys.value returns an empty string for an index outside them, such as -1.
    connect(cbCustOrder, &QComboBox::currentIndexChanged, this, [this](int i) {
        static const QStringList keys{QStringLiteral("cjtype;cjdccode;cname"),
                                      QStringLiteral("cjdccode;cname"),
                                      QStringLiteral("cname;cjdccode")};
        if (cdsSelect->isActive())
            cdsSelect->setIndexFieldNames(keys.value(i));
        edtCustSearch->clear();
        edtCustSearch->setFocus();
    });
    // Code order needs no index because readLines already orders by cjdscode; name order needs
    // one.
    connect(cbSiteOrder, &QComboBox::currentIndexChanged, this, [this](int i) {
        if (cdsGmJJInDem->isActive())
            cdsGmJJInDem->setIndexFieldNames(i == 0 ? QStringLiteral("cjdscode;sname")
                                                    : QStringLiteral("sname;cjdscode"));
        edtSiteSearch->clear();
        edtSiteSearch->setFocus();
    });
    // Jumps to the first row whose first index field starts with the typed text, ignoring case.
    // Failing that, it goes to the first row that sorts after the text, or else to the last row.
    // Example: names "Alpha", "Beta", "Delta" and text "c": no prefix match, "Delta" is the first
    // greater value (r = 2), so setRecNo(3). Record numbers are 1-based.
    auto nearest = [](RecordSet *set, const QString &fallback, const QString &text) {
        if (!set->isActive() || set->isEmpty() || text.isEmpty())
            return;
        // The first field of the active index is the search key. With no index, the caller's code
        // field is used.
        QString key = set->indexFieldNames().section(u';', 0, 0);
        if (key.isEmpty())
            key = fallback;
        int after = -1;
        for (int r = 0; r < set->recordCount(); ++r) {
            const QString value = set->record(r).value(key).toString();
            if (value.startsWith(text, Qt::CaseInsensitive)) {
                set->setRecNo(r + 1);
                return;
            }
            if (after < 0 && value.compare(text, Qt::CaseInsensitive) > 0)
                after = r;
        }
        set->setRecNo((after < 0 ? set->recordCount() - 1 : after) + 1);
    };
    connect(edtCustSearch, &QLineEdit::textEdited, this, [this, nearest](const QString &t) {
        nearest(cdsSelect, QStringLiteral("cjdccode"), t);
    });
    connect(edtSiteSearch, &QLineEdit::textEdited, this, [this, nearest](const QString &t) {
        nearest(cdsGmJJInDem, QStringLiteral("cjdscode"), t);
    });
    // The supplier grid never shrinks below its four columns.
    dgrdSelect->setMinimumWidth(dgrdSelect->widthForColumns());
    resize(1250, 620);
}

// Gives the period's year and month followed by "01", the form every cjddate holds.
QString TfrmGmJJInDem::month() const
{
    return period->yyyymm() + QStringLiteral("01");
}

// Gives the month before in the same form. QDate::addMonths rolls January back to December of the
// year before.
QString TfrmGmJJInDem::previous() const
{
    return QDate(period->year(), period->month(), 1)
               .addMonths(-1)
               .toString(QStringLiteral("yyyyMM")) +
           QStringLiteral("01");
}

// Binds only the names the command actually uses, compared without case. A statement without
// :prev, for instance, is never given that value. Callers bind their own names (code, d1..k10) on
// the same Sql.
Sql TfrmGmJJInDem::bound(Sql command) const
{
    const QStringList names = command.placeholderNames();
    const QVariantHash values{{QStringLiteral("mid"), session().memberId},
                              {QStringLiteral("month"), month()},
                              {QStringLiteral("prev"), previous()},
                              {QStringLiteral("supplier"), supplier()}};
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        if (names.contains(it.key(), Qt::CaseInsensitive))
            command.bind(it.key(), it.value());
    return command;
}

// Empty when cdsSelect is closed or empty. Callers treat a blank supplier as "nothing selected".
QString TfrmGmJJInDem::supplier() const
{
    return cdsSelect->isActive() && !cdsSelect->isEmpty()
               ? cdsSelect->fieldByName(QStringLiteral("cjdccode")).asString()
               : QString();
}

// Runs on every open of either line set, since field objects are replaced by each open.
void TfrmGmJJInDem::prepareLines(RecordSet &set)
{
    for (int f = 0; f < set.fieldCount(); ++f) {
        const QString name = set.fieldDef(f).name;
        data::Field field = set.field(f);
        if (set.fieldDef(f).type == FieldType::Numeric || name.startsWith(QStringLiteral("calc")))
            field.setDisplayFormat(kAmount).setEditFormat(kAmountEdit);
        // What the server derives is read, never written.
        if (kDerived.contains(name, Qt::CaseInsensitive))
            field.setInUpdate(false);
    }
}

// Slot numbers are 1-based. A fully typed mask gives eight digits, and an untouched one gives an
// empty string.
QString TfrmGmJJInDem::scheduleDate(int slot) const
{
    QString digits = edtDates.at(slot - 1)->text();
    digits.remove(u'/');
    digits.remove(u'_');
    return digits.trimmed();
}

// Reverses showSchedule's mapping: index 0 gives "0", index 1 gives "1", anything else gives an
// empty kind.
QString TfrmGmJJInDem::scheduleKind(int slot) const
{
    const int i = cbKinds.at(slot - 1)->currentIndex();
    return i == 0 ? QStringLiteral("0") : i == 1 ? QStringLiteral("1") : QString();
}

// ---- reading -----------------------------------------------------------------------------------

void TfrmGmJJInDem::search()
{
    // Pending line edits are sent first. If that fails, the search does not run, so nothing typed
    // is lost.
    if (!m_writer->postAndSend())
        return;
    QString slotList;
    // For slot 3, this adds ", max(j.cjddate3)::varchar(8) cjddate3, max(j.cjdgubn3)::varchar(1)
    // cjdgubn3". max picks one value when a supplier's lines disagree.
    for (int i = 1; i <= 10; ++i)
        slotList += QStringLiteral(", max(j.cjddate%1)::varchar(8) cjddate%1, "
                                   "max(j.cjdgubn%1)::varchar(1) cjdgubn%1")
                        .arg(i);
    m_reading = true;
    data::OpenRemote(
        connection(), *cdsSelect, cdsSelect->providerName(),
        bound(
            Sql(QStringLiteral("select j.cjmid, j.cjddate, ''::varchar(10) cjdscode, j.cjdccode, "
                               "       p.dumy3::varchar(2) cjtype, c.cname, c.cno") +
                slotList +
                QStringLiteral("  from gmjjindem j "
                               "  left outer join customer c "
                               "    on c.member_mid = j.cjmid and c.ccode = j.cjdccode "
                               "  left outer join customeroption p "
                               "    on p.member_mid = j.cjmid and p.ccode = j.cjdccode "
                               " where j.cjmid = :mid and j.cjddate = :month "
                               " group by j.cjmid, j.cjddate, j.cjdccode, p.dumy3, c.cname, c.cno "
                               " order by p.dumy3"))));
    // The sort the user chose is reapplied, and the cursor starts on the first supplier.
    if (cdsSelect->isActive()) {
        static const QStringList keys{QStringLiteral("cjtype;cjdccode;cname"),
                                      QStringLiteral("cjdccode;cname"),
                                      QStringLiteral("cname;cjdccode")};
        cdsSelect->setIndexFieldNames(keys.value(cbCustOrder->currentIndex()));
        cdsSelect->first();
    }
    m_reading = false;
    // These run directly because the scroll handler was muted during the open.
    showSchedule();
    readLines();
}

// Copies the selected supplier's stored slots into the boxes, or clears them when there is no
// supplier. A kind other than "0" or "1" shows no selection.
void TfrmGmJJInDem::showSchedule()
{
    const bool any = cdsSelect->isActive() && !cdsSelect->isEmpty();
    for (int i = 1; i <= 10; ++i) {
        const QString date =
            any ? cdsSelect->fieldByName(QStringLiteral("cjddate%1").arg(i)).asString().trimmed()
                : QString();
        const QString kind =
            any ? cdsSelect->fieldByName(QStringLiteral("cjdgubn%1").arg(i)).asString().trimmed()
                : QString();
        edtDates.at(i - 1)->setText(date);
        cbKinds.at(i - 1)->setCurrentIndex(kind == u"0" ? 0 : kind == u"1" ? 1 : -1);
    }
    showPaymentColumns();
}

// Column i shows only when slot i has a date or a kind in the boxes, not in the stored rows.
// modelColumnOf gives -1 when a grid lacks the column.
void TfrmGmJJInDem::showPaymentColumns()
{
    for (int i = 1; i <= 10; ++i) {
        const bool shown = !scheduleDate(i).isEmpty() || !scheduleKind(i).isEmpty();
        for (RecordSetGrid *g : {dgrdGmJJInDem, dgrdGmJJInDemSum}) {
            const int c = g->modelColumnOf(QStringLiteral("cjdkumk%1").arg(i));
            if (c >= 0)
                g->setColumnHidden(c, !shown);
        }
    }
}

void TfrmGmJJInDem::readLines()
{
    if (!m_writer->postAndSend())
        return;
    // With no supplier, both line sets close, so the grids show no stale supplier's lines.
    if (IsBlank(supplier())) {
        cdsGmJJInDem->close();
        cdsGmJJInDemSum->close();
        return;
    }
    // Reads the supplier's lines with their site names, in site-code order.
    data::OpenRemote(
        connection(), *cdsGmJJInDem, cdsGmJJInDem->providerName(),
        bound(Sql(QStringLiteral("select l.*, s.sname from ") +
                  material::claimLines(QStringLiteral(" and j.cjdccode = :supplier ")) +
                  QStringLiteral(" l left outer join site s "
                                 "    on s.member_mid = l.cjmid and s.scode = l.cjdscode "
                                 " order by l.cjdscode"))));
    if (cdsGmJJInDem->isActive() && cbSiteOrder->currentIndex() == 1)
        cdsGmJJInDem->setIndexFieldNames(QStringLiteral("sname;cjdscode"));
    // The total and the payment columns are refreshed to match the lines just read.
    readTotal();
    showPaymentColumns();
}

// Opens one row summing every amount of the selected supplier's lines. Calculated balances then
// follow from those sums through the same calc hook.
void TfrmGmJJInDem::readTotal()
{
    if (IsBlank(supplier())) {
        cdsGmJJInDemSum->close();
        return;
    }
    QStringList sums;
    for (const char *f :
         {"cjdprekumk", "cjdgongkumk", "cjdyoukumk", "cjdkumk0", "cjkumk", "cjkumk1", "cjsum"})
        sums << sumExpression(QString::fromLatin1(f));
    for (int i = 1; i <= 10; ++i)
        sums << sumExpression(QStringLiteral("cjdkumk%1").arg(i));
    data::OpenRemote(
        connection(), *cdsGmJJInDemSum, cdsGmJJInDemSum->providerName(),
        bound(Sql(QStringLiteral("select '합계'::varchar(50) sname, ") +
                  sums.join(QStringLiteral(", ")) + QStringLiteral(" from ") +
                  material::claimLines(QStringLiteral(" and j.cjdccode = :supplier ")) +
                  QStringLiteral(" l"))));
}

// ---- suppliers and sites -----------------------------------------------------------------------

bool TfrmGmJJInDem::lookupSupplier()
{
    if (!isEditable() || !cdsSelect->isActive())
        return false;
    // Offers every customer of the member; only a row the user picks goes on to addSupplier.
    const auto row = CodeLookup(bound(Sql("select ccode, cname, cno from customer "
                                          " where member_mid = :mid")))
                         .show(QStringLiteral("cname"), QStringLiteral("명칭"), 155)
                         .show(QStringLiteral("ccode"), QStringLiteral("코드"), 55)
                         .show(QStringLiteral("cno"), QStringLiteral("사업자번호"), 100)
                         .choose();
    return row && addSupplier(row->value(QStringLiteral("ccode")).toString());
}

// Refuses a supplier that already has any row in the month. Otherwise it inserts the supplier's
// own blank-site row on the server, searches again and moves to it. That scroll then reads its
// lines.
bool TfrmGmJJInDem::addSupplier(const QString &code)
{
    if (!isEditable() || !cdsSelect->isActive())
        return false;
    RecordSet there(QStringLiteral("cdstSql"));
    data::OpenRemote(connection(), there, QStringLiteral("dstpGmjjInDemFind1"),
                     bound(Sql("select cjdccode from gmjjindem where cjmid = :mid "
                               "   and cjddate = :month and cjdccode = :code"))
                         .bind(QStringLiteral("code"), code));
    if (there.isActive() && !there.isEmpty()) {
        MsgBox(kSupplierExists, kCaption);
        return false;
    }
    // The supplier's own line (no site) carries it into the month.
    data::ExecRemote(connection(),
                     bound(Sql("insert into gmjjindem (cjmid, cjddate, cjdccode, cjdscode) "
                               "values (:mid, :month, :code, '')"))
                         .bind(QStringLiteral("code"), code),
                     cdsSelect->providerName());
    search();
    cdsSelect->locate(QStringLiteral("cjdccode"), code);
    return true;
}

bool TfrmGmJJInDem::lookupSite()
{
    // Sites can only be added under a selected supplier.
    if (!isEditable() || IsBlank(supplier()))
        return false;
    // Only sites with scuse '0' are offered.
    const auto row = CodeLookup(bound(Sql("select scode, sname from site "
                                          " where member_mid = :mid and scuse = '0'")))
                         .show(QStringLiteral("sname"), QStringLiteral("명칭"), 155)
                         .show(QStringLiteral("scode"), QStringLiteral("코드"), 55)
                         .choose();
    return row && addSite(row->value(QStringLiteral("scode")).toString());
}

// Sends pending edits first, then refuses a site the supplier already has in the month. The new
// line is appended locally, where onNewRecord fills its keys, and m_writer sends it later. The
// cursor then moves to the first amount column for typing.
bool TfrmGmJJInDem::addSite(const QString &code)
{
    if (!isEditable() || IsBlank(supplier()) || !m_writer->postAndSend())
        return false;
    RecordSet there(QStringLiteral("cdstSql"));
    data::OpenRemote(connection(), there, QStringLiteral("dstpGmjjInDemFind1"),
                     bound(Sql("Select * from gmjjindem where cjmid = :mid and cjddate = :month "
                               "   and cjdccode = :supplier and cjdscode = :code"))
                         .bind(QStringLiteral("code"), code));
    if (there.isActive() && !there.isEmpty()) {
        MsgBox(kSiteExists, kCaption);
        return false;
    }
    // append needs an open line set.
    if (!cdsGmJJInDem->isActive())
        readLines();
    try {
        // onNewRecord raises Abort when the window is not editable or no supplier is selected.
        cdsGmJJInDem->append();
    } catch (const data::Abort &) {
        return false;
    }
    cdsGmJJInDem->fieldByName(QStringLiteral("cjdscode")).setAsString(code);
    RecordSet site(QStringLiteral("cdstSql"));
    data::OpenRemote(connection(), site, QStringLiteral("dstpGmjjInDemFind1"),
                     bound(Sql("select sname from site where member_mid = :mid and scode = :code"))
                         .bind(QStringLiteral("code"), code));
    if (site.isActive() && !site.isEmpty())
        cdsGmJJInDem->fieldByName(QStringLiteral("sname"))
            .setAsString(site.fieldByName(QStringLiteral("sname")).asString());
    // If the column exists, focus moves to the new row's already-paid amount.
    const int column = dgrdGmJJInDem->modelColumnOf(QStringLiteral("cjdprekumk"));
    if (column >= 0)
        dgrdGmJJInDem->setCurrentIndex(
            dgrdGmJJInDem->model()->index(cdsGmJJInDem->currentRow(), column));
    return true;
}

// ---- the month ---------------------------------------------------------------------------------

bool TfrmGmJJInDem::pullLines()
{
    if (!isEditable() || !m_writer->postAndSend())
        return false;
    RecordSet rows(QStringLiteral("cdstSql"));
    data::OpenRemote(connection(), rows, QStringLiteral("dstpGmjjInDemFind1"),
                     bound(Sql("select cjmid, cjddate, cjdccode, cjdscode from gmjjindem "
                               " where cjmid = :mid and cjddate = :month "
                               " group by cjmid, cjddate, cjdccode, cjdscode")));
    // An empty month is pulled without asking.
    if (rows.isActive() && !rows.isEmpty() &&
        MsgBox(kReseed, QStringLiteral("삭제후 집계"), mbYesNo | mbIconQuestion) != idYes)
        return false;
    // This month's material costs, and what was still owed on a line of the month before.
    const Sql insert = bound(Sql(
        QStringLiteral("insert into gmjjindem (cjmid, cjddate, cjdscode, cjdccode) "
                       "select :mid, :month, u.site, u.supplier "
                       "  from (select coalesce(cjscode, '') site, coalesce(cjccode, '') supplier "
                       "          from gmjjinput where cjmid = :mid and cjdate = :month "
                       "        union "
                       "        select coalesce(l.cjdscode, ''), coalesce(l.cjdccode, '') from ") +
        material::claimLinesOf(QStringLiteral(":prev")) +
        QStringLiteral(
            " l "
            "         group by l.cjmid, l.cjddate, l.cjdscode, l.cjdccode "
            "        having sum(coalesce(l.cjkumk, 0) + coalesce(l.cjkumk1, 0) "
            "                   - coalesce(l.cjdprekumk, 0) - coalesce(l.cjdgongkumk, 0) "
            "                   - coalesce(l.cjdyoukumk, 0)) > 0) u "
            " group by u.site, u.supplier")));
    try {
        // The delete and the insert go in one call. On a server error the message is shown and
        // nothing is re-read.
        data::ExecRemote(
            connection(),
            {bound(Sql("delete from gmjjindem where cjmid = :mid and cjddate = :month")), insert},
            QStringLiteral("dstpGmJJInDemFind"));
    } catch (const data::RemoteError &e) {
        MsgBox(QStringLiteral("끌어오기를 하지 못했습니다. 바뀐 자료는 없습니다.\r\n\r\n") +
                   e.text(),
               kCaption);
        return false;
    }
    search();
    return true;
}

// Deletes every line of the month for this member after asking. Unsent local line edits are
// cancelled first, so the writer has nothing to send for deleted rows.
bool TfrmGmJJInDem::deleteMonth()
{
    if (!isEditable())
        return false;
    if (MsgBox(kDeleteAll, QStringLiteral("전체삭제"), mbYesNo | mbIconQuestion) != idYes)
        return false;
    cdsGmJJInDem->cancelUpdates();
    data::ExecRemote(connection(),
                     bound(Sql("delete from gmjjindem where cjmid = :mid and cjddate = :month")),
                     QStringLiteral("dstpGmJJInDemFind"));
    search();
    return true;
}

// Sends pending edits, asks, then sets payment 1 to each line's balance. Example: cjsum 1000 - 200
// - 50 - 100 gives cjdkumk1 650. The selected supplier is remembered, so it is selected again
// after search.
bool TfrmGmJJInDem::balanceToPayment()
{
    if (!isEditable() || !m_writer->postAndSend())
        return false;
    if (MsgBox(kBalanceToPayment, QStringLiteral("집계"), mbYesNo | mbIconQuestion) != idYes)
        return false;
    // Every line of the month, every supplier: payment 1 becomes the line's balance, at once.
    data::ExecRemote(
        connection(),
        bound(Sql(QStringLiteral("update gmjjindem j set cjdkumk1 = "
                                 "       coalesce(l.cjsum, 0) - coalesce(l.cjdprekumk, 0) "
                                 "       - coalesce(l.cjdgongkumk, 0) - coalesce(l.cjdyoukumk, 0) "
                                 "  from ") +
                  material::claimLines() +
                  QStringLiteral(" l where j.cjmid = l.cjmid and j.cjddate = l.cjddate "
                                 "   and j.cjdccode = l.cjdccode and j.cjdscode = l.cjdscode"))),
        QStringLiteral("dstpGmJJInDemFind"));
    const QString code = supplier();
    search();
    cdsSelect->locate(QStringLiteral("cjdccode"), code);
    return true;
}

// Writes the ten boxes' dates and kinds into every line of the month, for all suppliers, then
// searches again and returns to the same supplier.
bool TfrmGmJJInDem::applySchedule()
{
    if (!isEditable() || !m_writer->postAndSend())
        return false;
    QStringList sets;
    Sql sql;
    for (int i = 1; i <= 10; ++i)
        sets << QStringLiteral("cjddate%1 = :d%1, cjdgubn%1 = :k%1").arg(i);
    sql = Sql(QStringLiteral("update gmjjindem  set ") + sets.join(QStringLiteral(", ")) +
              QStringLiteral(" where cjmid = :mid and cjddate = :month"));
    for (int i = 1; i <= 10; ++i) {
        // Empty boxes bind empty strings, which clears those slots on every line.
        sql.bind(QStringLiteral("d%1").arg(i), scheduleDate(i));
        sql.bind(QStringLiteral("k%1").arg(i), scheduleKind(i));
    }
    // bound adds only :mid and :month, since the slot names are already bound.
    data::ExecRemote(connection(), bound(sql), QStringLiteral("dstpGmJJInDemFind"));
    const QString code = supplier();
    search();
    cdsSelect->locate(QStringLiteral("cjdccode"), code);
    return true;
}

} // namespace qx::modules
