/*
 * Builds the monthly claim window of a site: the SQL for its lines, the totals per kind and the
 * workbook, and the filter, payment panel, list, totals and workbook grids. Reading goes through
 * LedgerWindow and two key-row passes: one makes the month's missing lines from the contracts, the
 * other removes lines whose contract is gone. After a read, afterRead reapplies the chosen order
 * and loads the first line's schedule into the panel. showTotals opens the totals and hides
 * payment columns that have no date. "적용/조회" checks the panel, posts pending edits and asks; it
 * then sends the schedule update and the optional balance fill in one ExecRemote call and reads
 * again.
 */
#include "TfrmGmJangDem.h"

#include "ChangeSetWriter.h"
#include "CommonProcs.h"
#include "Equipment.h"
#include "GridEditors.h"
#include "GridKeys.h"
#include "KeyRowCompleter.h"
#include "PeriodSelector.h"
#include "RecordSet.h"
#include "RecordSetGrid.h"
#include "Remote.h"
#include "SiteSelector.h"

#include <QComboBox>
#include <QDate>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace qx::modules {

using data::RecordSet;
using data::Sql;
using namespace equipment;

namespace {

// One provider name is shared by cdstSql, by both key-row passes in setKeyRows and by the apply
// ExecRemote, so all of them must use this same value.
const QString kFind = QStringLiteral("dstpGmJangDemF1");
// These strings are index-aligned with cbOrder's three items and with kSearchFields; setOrder
// passes the chosen one to setIndexFieldNames as ';'-separated fields.
const QStringList kOrders = {QStringLiteral("jdgubn;jdccode;cname"),
                             QStringLiteral("jdccode;cname"), QStringLiteral("cname;jdccode")};
// The field searchNearest compares the typed text against, per order; order 0 uses calcname, the
// kind's text, which follows jdgubn's order.
const QStringList kSearchFields = {QStringLiteral("calcname"), QStringLiteral("jdccode"),
                                   QStringLiteral("cname")};

// Builds a numbered field name; for example, ("jdkumk", 3) gives "jdkumk3".
QString slotField(const char *stem, int slot)
{
    return QString::fromLatin1(stem) + QString::number(slot);
}

// The amounts summed in the totals: stored, contracted and earlier.
QStringList amountFields()
{
    // Order matters: excelCommand takes the last three entries as the earlier sums and everything
    // before them as the stored amounts. The list has 7 + kSlots + 3 = 20 fields.
    QStringList f{QStringLiteral("jakumk"),     QStringLiteral("jddemkumk"),
                  QStringLiteral("jdtaxkumk"),  QStringLiteral("jdprekumk"),
                  QStringLiteral("jdgongkumk"), QStringLiteral("jdyoukumk"),
                  QStringLiteral("jdkumk0")};
    for (int i = 1; i <= TfrmGmJangDem::kSlots; ++i)
        f << slotField("jdkumk", i);
    f << QStringLiteral("prejddemkumk") << QStringLiteral("prejdtaxkumk")
      << QStringLiteral("prekumk");
    return f;
}

// The month's lines of the site with their contract amount, the earlier months' sums and the
// supplier's name.
QString linesSelect()
{
    // The slot columns come in three blocks (all amounts, then all dates, then all kinds); the
    // totals rows in excelCommand must list their columns in this same order.
    QString slotColumns;
    for (int i = 1; i <= TfrmGmJangDem::kSlots; ++i)
        slotColumns += QStringLiteral(", j.jdkumk%1").arg(i);
    for (int i = 1; i <= TfrmGmJangDem::kSlots; ++i)
        slotColumns += QStringLiteral(", j.jddate%1").arg(i);
    for (int i = 1; i <= TfrmGmJangDem::kSlots; ++i)
        slotColumns += QStringLiteral(", j.jdgubn%1").arg(i);
    // jakumk comes from the contract with the same member, site, kind, supplier and work name; it
    // is null when the contract is gone. calcname turns kind '0' or '1' into its text, and any
    // other kind into ''.
    return QStringLiteral(
               "select j.jdmid, j.jdddate, j.jdscode, j.jdgubn, j.jdccode, j.jdgong, a.jakumk, "
               "       j.jddemkumk, j.jdtaxkumk, j.jdprekumk, j.jdgongkumk, j.jdyoukumk, "
               "       j.jdkumk0") +
           slotColumns +
           QStringLiteral(", j.jdbigo, pr.prejddemkumk, pr.prejdtaxkumk, pr.prekumk, c.cname, "
                          "       (case j.jdgubn when '0' then '외주공사비' when '1' then "
                          "'장비비' else '' end)::varchar(20) calcname "
                          "  from gmjangdem j "
                          "  left outer join gmjangagr a on a.jamid = j.jdmid "
                          "   and a.jascode = j.jdscode and a.jagubn = j.jdgubn "
                          "   and a.jaccode = j.jdccode and a.jagong = j.jdgong "
                          "  left outer join ") +
           earlierSums(true, false, QStringLiteral(" and p.jdscode = :site ")) +
           QStringLiteral(" pr on pr.jdmid = j.jdmid and pr.jdscode = j.jdscode "
                          "   and pr.jdgubn = j.jdgubn and pr.jdccode = j.jdccode "
                          "   and pr.jdgong = j.jdgong "
                          "  left outer join customer c on c.member_mid = j.jdmid "
                          "   and c.ccode = j.jdccode "
                          " where j.jdmid = :mid and j.jdddate = :month and j.jdscode = :site ");
}

// The lines once under their kind and once more under 'Z', grouped.
QString groupedByKind(const QString &head)
{
    // coalesce makes a null amount count as zero, so a group's sum is never null.
    QString sums;
    for (const QString &f : amountFields())
        sums += QStringLiteral(", sum(coalesce(x.%1, 0))::numeric %1").arg(f);
    // union all repeats each line under 'Z', so grouping by member and g gives one row per kind
    // plus a grand-total row. For example, lines of kinds 0, 0 and 1 give groups '0' (two lines),
    // '1' (one) and 'Z' (three).
    return head + sums +
           QStringLiteral(" from (select l.*, l.jdgubn::varchar(1) g from l "
                          "        union all select l.*, 'Z'::varchar(1) from l) x "
                          " group by x.jdmid, x.g ");
}

GridColumn amountColumn(const char *field, const char *title, bool readOnly = false)
{
    // Every amount column is 90 wide; only readOnly differs between columns.
    return GridColumn::of(QString::fromLatin1(field), QString::fromUtf8(title), 90, readOnly);
}

} // namespace

// Builds the filter, the payment panel, the list, the key-row passes, the totals grid and the
// workbook grid, and calls start() only after all of them exist.
TfrmGmJangDem::TfrmGmJangDem(WorkContext &context, QWidget *parent)
    : LedgerWindow(context, QStringLiteral("TfrmGmJangDem"), Scope::SiteMonth, parent)
{
    setWindowTitle(kCaption);
    equipment::followClaimRight(*this);
    site->setLookup(siteLookup());

    addFilterLabel(QStringLiteral("순서"));
    cbOrder = new QComboBox;
    cbOrder->setObjectName(QStringLiteral("cbOrder"));
    cbOrder->addItems({QStringLiteral("업체구분순"), QStringLiteral("코드순"),
                       QStringLiteral("명칭순")});
    addFilter(cbOrder);
    edtSearch = new QLineEdit;
    edtSearch->setObjectName(QStringLiteral("edtSearch"));
    addFilter(edtSearch);
    btnExe = setSearchButton(QStringLiteral("btnExe"), QStringLiteral("조회"));

    // The payment panel: ten dates with their kinds.
    auto *panel = new QGroupBox(this);
    panel->setObjectName(QStringLiteral("pnlPay"));
    auto *layout = new QGridLayout(panel);
    layout->addWidget(new QLabel(QStringLiteral("지급일자"), panel), 0, 0);
    layout->addWidget(new QLabel(QStringLiteral("구분"), panel), 1, 0);
    for (int i = 1; i <= kSlots; ++i) {
        auto *date = new QLineEdit(panel);
        date->setObjectName(slotField("edtDate", i));
        date->setInputMask(QStringLiteral("0000/00/00;_"));
        // The width fits the masked text "0000/00/00" plus 16 pixels of margin.
        date->setFixedWidth(date->fontMetrics().horizontalAdvance(QStringLiteral("0000/00/00")) +
                            16);
        WorkWindow::setCodeInput(date);
        auto *kind = new QComboBox(panel);
        kind->setObjectName(slotField("cbGubn", i));
        kind->addItems({QStringLiteral("현금"), QStringLiteral("어음")});
        // Slots 4 and up get a third, empty item. Every box starts with no selection, which
        // slotKind reads as "".
        if (i >= 4)
            kind->addItem(QString());
        kind->setCurrentIndex(-1);
        layout->addWidget(date, 0, i);
        layout->addWidget(kind, 1, i);
        edtDates << date;
        cbKinds << kind;
    }
    btnApply = new QPushButton(QStringLiteral("적용/조회"), panel);
    btnApply->setObjectName(QStringLiteral("btnApply"));
    layout->addWidget(btnApply, 0, kSlots + 1, 2, 1);
    layout->setColumnStretch(kSlots + 2, 1);
    connect(btnApply, &QPushButton::clicked, this, [this] { guarded([this] { btnApplyClick(); }); });
    bindEditable(btnApply);
    addBelowGrid(panel);

    LedgerList lines;
    lines.recordSet = QStringLiteral("cdsGmJangDem");
    lines.provider = QStringLiteral("dstpGmJangDem");
    lines.grid = QStringLiteral("dgrdGmJangDem");
    lines.table = QStringLiteral("gmjangdem");
    // The six keys of a line: member, month, site, kind, supplier code and work name.
    lines.keys = {QStringLiteral("jdmid"),  QStringLiteral("jdddate"), QStringLiteral("jdscode"),
                  QStringLiteral("jdgubn"), QStringLiteral("jdccode"), QStringLiteral("jdgong")};
    lines.columns = {LedgerColumn("calcname", "업체구분", 80, true),
                     LedgerColumn("jdccode", "코드", 50, true),
                     LedgerColumn("cname", "업체명", 130, true),
                     LedgerColumn("jdgong", "공종명", 160, true),
                     amountColumn("jakumk", "계약금액", true),
                     amountColumn("prejddemkumk", "전회기성", true),
                     amountColumn("jddemkumk", "금회기성"),
                     amountColumn("calcdem", "기성누계", true),
                     amountColumn("calcdemjan", "기성잔액", true),
                     amountColumn("jdtaxkumk", "금회 계산서"),
                     amountColumn("calcjdtax", "계산서 누계", true),
                     amountColumn("prekumk", "전회 지급누계", true),
                     amountColumn("calcpremi", "전회 미지급액", true),
                     amountColumn("jdprekumk", "기지급액"),
                     amountColumn("jdgongkumk", "공제금액"),
                     amountColumn("jdyoukumk", "유보금액"),
                     amountColumn("jdkumk0", "직불금액"),
                     amountColumn("calcgong", "공제합계", true)};
    for (int i = 1; i <= kSlots; ++i)
        lines.columns << GridColumn::of(slotField("jdkumk", i), QStringLiteral("지급금액%1").arg(i),
                                        90);
    lines.columns << amountColumn("calcjan", "잔액합계", true)
                  << LedgerColumn("jdbigo", "비고", 160);
    // The calc* fields get the amount formats too, so derived figures show like stored ones.
    for (const QString &f : amountFields() + QStringList{QStringLiteral("calcdem"),
                                                         QStringLiteral("calcdemjan"),
                                                         QStringLiteral("calcjdtax"),
                                                         QStringLiteral("calcpremi"),
                                                         QStringLiteral("calcgong"),
                                                         QStringLiteral("calcjan")}) {
        lines.formats.insert(f, kAmount);
        lines.editFormats.insert(f, kAmountEdit);
    }
    // These columns come from the joins and are not columns of gmjangdem, so they are left out of
    // writes.
    lines.notWritten = {QStringLiteral("jakumk"),       QStringLiteral("prejddemkumk"),
                        QStringLiteral("prejdtaxkumk"), QStringLiteral("prekumk"),
                        QStringLiteral("cname"),        QStringLiteral("calcname")};
    lines.command = [this] { return listCommand(); };
    dgrdGmJangDem = setList(lines);
    cdsGmJangDem = list;
    deriveClaimFigures(*list);
    setRowsMadeByWindow();
    auto *editors = new GridEditors(grid);
    editors->setColumn({QStringLiteral("jdbigo"), 255, false});

    // The month's lines from the contracts (with the month's payment dates of another site),
    // and the lines of contracts no longer there, in every month.
    cdstSql = new RecordSet(QStringLiteral("cdstSql"), this);
    cdstSql->setProviderName(kFind);
    // Month pass: the keys wanted are every contract of the site stamped with the bound month,
    // compared with the site's lines of that month.
    KeyRowCompleter::Pass month;
    month.table = QStringLiteral("gmjangdem");
    month.keyColumns = lines.keys;
    month.wanted = QStringLiteral("select jamid, :month::varchar(8), jascode, jagubn, jaccode, "
                                  "jagong from gmjangagr where jamid = :mid and jascode = :site");
    month.existing = QStringLiteral("select jdmid, jdddate, jdscode, jdgubn, jdccode, jdgong "
                                    "  from gmjangdem where jdmid = :mid and jdddate = :month "
                                    "   and jdscode = :site");
    // Sets every slot's date and kind on all of the site's lines of the month from one other
    // site's line of the same member and month, the one with the lowest jdscode. When no other
    // site has a line, the subquery is empty and nothing changes.
    QString copy = QStringLiteral("update gmjangdem m set ");
    for (int i = 1; i <= kSlots; ++i)
        copy += QStringLiteral("jddate%1 = o.jddate%1, jdgubn%1 = o.jdgubn%1%2")
                    .arg(i)
                    .arg(i < kSlots ? QStringLiteral(", ") : QString());
    copy += QStringLiteral(" from (select * from gmjangdem where jdmid = :mid and jdddate = :month "
                           "        and jdscode <> :site order by jdscode limit 1) o "
                           " where m.jdmid = :mid and m.jdddate = :month and m.jdscode = :site");
    month.afterInsert = {copy};
    // Orphans pass: the keys have no month, and the existing lines are grouped to one key per
    // contract over all months. With insertMissing false and removeOrphans true, it only removes
    // lines, in any month, whose contract is no longer in gmjangagr.
    KeyRowCompleter::Pass orphans;
    orphans.table = QStringLiteral("gmjangdem");
    orphans.keyColumns = {QStringLiteral("jdmid"), QStringLiteral("jdscode"),
                          QStringLiteral("jdgubn"), QStringLiteral("jdccode"),
                          QStringLiteral("jdgong")};
    orphans.wanted = QStringLiteral("select jamid, jascode, jagubn, jaccode, jagong from gmjangagr "
                                    " where jamid = :mid and jascode = :site");
    orphans.existing = QStringLiteral("select jdmid, jdscode, jdgubn, jdccode, jdgong "
                                      "  from gmjangdem where jdmid = :mid and jdscode = :site "
                                      " group by jdmid, jdscode, jdgubn, jdccode, jdgong");
    orphans.insertMissing = false;
    orphans.removeOrphans = true;
    // The month pass is listed before the orphans pass.
    setKeyRows(kFind, {month, orphans});

    // The totals per kind under the list, in the list's amount columns.
    cdsGmJangDemT = new RecordSet(QStringLiteral("cdsGmJangDemT"), this);
    cdsGmJangDemT->setProviderName(QStringLiteral("dstpGmJangDemT"));
    deriveClaimFigures(*cdsGmJangDemT);
    dgrdGmJangDemT = new RecordSetGrid(this);
    dgrdGmJangDemT->setObjectName(QStringLiteral("dgrdGmJangDemT"));
    // The first totals column is as wide as the list's four text columns together (80 + 50 + 130 +
    // 160 = 420), so the amounts line up under the list's.
    QList<GridColumn> totals{LedgerColumn("calcname", "구분", 80 + 50 + 130 + 160, true)};
    // Copies from column 4 (jakumk) up to, but not including, the last column (jdbigo), and makes
    // each copy read-only.
    for (int c = 4; c < lines.columns.size() - 1; ++c) {
        GridColumn column = lines.columns.at(c);
        column.readOnly = true;
        totals << column;
    }
    dgrdGmJangDemT->setColumns(totals);
    dgrdGmJangDemT->setRecordSet(cdsGmJangDemT);
    dgrdGmJangDemT->setReadOnly(true);
    // Three rows: kind '0', kind '1' and the 'Z' total.
    dgrdGmJangDemT->setRowsHint(3);
    dgrdGmJangDemT->setMaximumHeight(dgrdGmJangDemT->sizeHint().height());
    addBelowGrid(dgrdGmJangDemT);

    // The workbook from its own read: the lines and the totals after them.
    cdsGmJangDemExcell = new RecordSet(QStringLiteral("cdsGmJangDemExcell"), this);
    cdsGmJangDemExcell->setProviderName(QStringLiteral("dstpGmJangDemExcell"));
    deriveClaimFigures(*cdsGmJangDemExcell);
    dgrdExcel = new RecordSetGrid(this);
    dgrdExcel->setObjectName(QStringLiteral("dgrdExcel"));
    // The workbook grid copies the list's columns 20 wider each and stays hidden; it serves only
    // as the grid that excel writes out.
    QList<GridColumn> wider = lines.columns;
    for (GridColumn &c : wider)
        c.width += 20;
    dgrdExcel->setColumns(wider);
    dgrdExcel->setRecordSet(cdsGmJangDemExcell);
    dgrdExcel->hide();
    setExcel([this] { return excelBaseName(); });
    excel->setGrid(dgrdExcel);
    btnExcel = addButton(QStringLiteral("btnExcel"), QStringLiteral("엑셀저장"),
                         [this] { btnExcelClick(); });

    // Clearing the box fires textChanged, but searchNearest returns at once on empty text, so the
    // cursor does not move.
    connect(cbOrder, &QComboBox::currentIndexChanged, this, [this](int i) {
        setOrder(i);
        edtSearch->clear();
        edtSearch->setFocus();
    });
    connect(edtSearch, &QLineEdit::textChanged, this,
            [this](const QString &text) { guarded([this, text] { searchNearest(text); }); });
    resize(1200, 640);
    start();
}

Sql TfrmGmJangDem::listCommand() const
{
    // The site is fixed by the filter, so the rows come out by kind; afterRead then applies the
    // chosen order on the client.
    return bound(Sql(linesSelect() + QStringLiteral(" order by j.jdgubn, j.jdscode")));
}

Sql TfrmGmJangDem::totalsCommand() const
{
    // The lines become the CTE l; ordering by g puts the rows as '0', '1', then 'Z'.
    return bound(Sql(QStringLiteral("with l as (") + linesSelect() + QStringLiteral(") ") +
                     groupedByKind(QStringLiteral(
                         "select x.jdmid, x.g jdgubn, (case x.g when '0' then '외주공사비계' "
                         "when '1' then '장비비 계' else '합계' end)::varchar(20) calcname")) +
                     QStringLiteral(" order by x.g")));
}

Sql TfrmGmJangDem::excelCommand() const
{
    // The totals rows are unioned onto l, so they must match linesSelect column by column: member,
    // empty month, site 'ZZZZZZZZZZ', kind 'Z', empty code and work name, the 17 stored sums, null
    // dates and kinds, an empty remark, the three earlier sums, the label where cname goes, and an
    // empty calcname.
    QString slotColumns;
    for (int i = 1; i <= kSlots; ++i)
        slotColumns += QStringLiteral(", null::varchar(8) jddate%1").arg(i);
    for (int i = 1; i <= kSlots; ++i)
        slotColumns += QStringLiteral(", null::varchar(1) jdgubn%1").arg(i);
    // The totals rows: the same columns, their sums in the amounts and their label in the
    // supplier's name; they sort after every line (kind 'Z').
    QString sums;
    const QStringList amounts = amountFields();
    auto sumOf = [](const QString &f) {
        return QStringLiteral(", sum(coalesce(x.%1, 0))::numeric %1").arg(f);
    };
    // size() - 3 separates the 17 stored amounts, which come before the slot columns, from the
    // three earlier sums, which come after the remark, as in linesSelect.
    for (int i = 0; i < amounts.size() - 3; ++i)
        sums += sumOf(amounts.at(i));
    QString earlier;
    for (int i = amounts.size() - 3; i < amounts.size(); ++i)
        earlier += sumOf(amounts.at(i));
    return bound(Sql(
        QStringLiteral("with l as (") + linesSelect() +
        QStringLiteral(") select * from l union all "
                       "select x.jdmid, ''::varchar(8), 'ZZZZZZZZZZ'::varchar(10), "
                       "'Z'::varchar(1), ''::varchar(4), ''::varchar(100)") +
        sums +
        slotColumns + QStringLiteral(", ''::varchar(255)") + earlier +
        QStringLiteral(", (case x.g when '0' then '외주공사비계' when '1' then '장비비 계' "
                       "else '합계' end)::varchar(40), ''::varchar(20) "
                       "  from (select l.*, l.jdgubn::varchar(1) g from l "
                       "        union all select l.*, 'Z'::varchar(1) from l) x "
                       " group by x.jdmid, x.g")));
}

QString TfrmGmJangDem::excelBaseName() const
{
    // Characters five and six of yyyymm are the two-digit month, kept with its leading zero.
    return QString::number(period->year()) + QStringLiteral("년 ") + period->yyyymm().mid(4, 2) +
           QStringLiteral("월_장비외주공사비 기성청구");
}

void TfrmGmJangDem::afterRead()
{
    // The list arrives in SQL order, so the combo's order is set again after each read before the
    // schedule is shown.
    setOrder(cbOrder->currentIndex());
    showSchedule();
}

void TfrmGmJangDem::showTotals()
{
    if (!list->isActive()) {
        cdsGmJangDemT->close();
        return;
    }
    data::OpenRemote(connection(), *cdsGmJangDemT, cdsGmJangDemT->providerName(),
                     totalsCommand());
    if (!cdsGmJangDemT->isActive())
        return;
    for (const GridColumn &c : dgrdGmJangDemT->columns())
        if (c.fieldName != u"calcname")
            cdsGmJangDemT->fieldByName(c.fieldName).setDisplayFormat(kAmount);
    showPaymentColumns();
}

void TfrmGmJangDem::showSchedule()
{
    // The month's schedule as the first line holds it.
    const bool has = list->isActive() && !list->isEmpty();
    for (int i = 1; i <= kSlots; ++i) {
        const QString date =
            has ? list->record(0).value(slotField("jddate", i)).toString().trimmed() : QString();
        const QString kind =
            has ? list->record(0).value(slotField("jdgubn", i)).toString().trimmed() : QString();
        QLineEdit *box = edtDates.at(i - 1);
        // Only a stored value of exactly eight characters is shown, split four/two/two with
        // slashes; any other length leaves the box empty.
        box->setText(date.size() == 8 ? date.left(4) + u'/' + date.mid(4, 2) + u'/' + date.mid(6)
                                      : QString());
        // Kind "0" selects item 0 and "1" selects item 1; anything else clears the selection.
        cbKinds.at(i - 1)->setCurrentIndex(kind == u"0" ? 0 : kind == u"1" ? 1 : -1);
    }
    showPaymentColumns();
}

void TfrmGmJangDem::showPaymentColumns()
{
    // A payment's column shows only when its date is set.
    for (int i = 1; i <= kSlots; ++i) {
        // A column shows only when both the panel box and the first line's stored date are filled,
        // so a date typed but not yet applied does not show its column.
        const bool shown = !edtDates.at(i - 1)->text().remove(u'/').trimmed().isEmpty() &&
                           list->isActive() && !list->isEmpty() &&
                           !list->record(0).value(slotField("jddate", i)).toString().trimmed()
                                .isEmpty();
        // The same visibility goes to each of the three record sets that is open and has the
        // field.
        for (RecordSet *rs : {cdsGmJangDem, cdsGmJangDemT, cdsGmJangDemExcell})
            if (rs->isActive() && rs->findField(slotField("jdkumk", i)).isValid())
                rs->fieldByName(slotField("jdkumk", i)).setVisible(shown);
    }
}

QString TfrmGmJangDem::slotDate(int slot, bool *ok) const
{
    // ok is true for an empty box or for eight digits that form a real date; a day that does not
    // exist in its month fails the QDate check.
    const QString digits = edtDates.at(slot - 1)->text().remove(u'/').remove(u'_').trimmed();
    if (ok)
        *ok = digits.isEmpty() ||
              (digits.size() == 8 && QDate::fromString(digits, QStringLiteral("yyyyMMdd")).isValid());
    return digits;
}

QString TfrmGmJangDem::slotKind(int slot) const
{
    const int index = cbKinds.at(slot - 1)->currentIndex();
    return index == 0 ? QStringLiteral("0") : index == 1 ? QStringLiteral("1") : QString();
}

int TfrmGmJangDem::newSlot() const
{
    // Compares with the current record's stored dates and returns the first qualifying slot only,
    // so when several boxes are newly filled, only the lowest slot is filled with a balance.
    if (!list->isActive() || list->isEmpty())
        return 0;
    for (int i = 1; i <= kSlots; ++i)
        if (!slotDate(i).isEmpty() &&
            list->fieldByName(slotField("jddate", i)).asString().trimmed().isEmpty())
            return i;
    return 0;
}

QList<Sql> TfrmGmJangDem::applyCommands(int newSlot) const
{
    QStringList sets;
    // Every slot's date and kind is rewritten on all lines of the site and month, and a slot whose
    // box is empty has its payment set to null.
    for (int i = 1; i <= kSlots; ++i) {
        sets << QStringLiteral("jddate%1 = :d%1").arg(i) << QStringLiteral("jdgubn%1 = :g%1").arg(i);
        if (slotDate(i).isEmpty())
            sets << QStringLiteral("jdkumk%1 = null").arg(i);
    }
    Sql schedule(QStringLiteral("update gmjangdem set ") + sets.join(QStringLiteral(", ")) +
                 QStringLiteral(" where jdmid = :mid and jdddate = :month and jdscode = :site"));
    for (int i = 1; i <= kSlots; ++i) {
        schedule.bind(QStringLiteral("d%1").arg(i), slotDate(i));
        schedule.bind(QStringLiteral("g%1").arg(i), slotKind(i));
    }
    QList<Sql> commands{bound(schedule)};
    // New payment = this month's claim + the earlier balance − (prepaid + deduction + retention +
    // direct) − paymentsSum("m", newSlot). For example, a claim of 1,000, an earlier balance of
    // 200, deductions of 50, retention of 30 and 300 from paymentsSum give 820. The outer coalesce
    // makes the earlier balance 0 when there is no earlier month.
    if (newSlot > 0) {
        // The new payment pays out each line's open balance: the claim and what was left
        // unpaid before, less the deductions and the payments up to this one.
        const QString earlier = QStringLiteral(
            "coalesce((select sum(coalesce(p.jddemkumk, 0)) - sum(coalesce(p.jdkumk0, 0) + ") +
            paymentsSum(QStringLiteral("p")) +
            QStringLiteral(" + coalesce(p.jdprekumk, 0)) from gmjangdem p "
                           " where p.jdmid = m.jdmid and p.jdscode = m.jdscode "
                           "   and p.jdgubn = m.jdgubn and p.jdccode = m.jdccode "
                           "   and p.jdgong = m.jdgong and p.jdddate < m.jdddate), 0)");
        commands << bound(Sql(
            QStringLiteral("update gmjangdem m set jdkumk%1 = coalesce(m.jddemkumk, 0) + ")
                .arg(newSlot) +
            earlier +
            QStringLiteral(" - (coalesce(m.jdprekumk, 0) + coalesce(m.jdgongkumk, 0) + "
                           "coalesce(m.jdyoukumk, 0) + coalesce(m.jdkumk0, 0)) - ") +
            paymentsSum(QStringLiteral("m"), newSlot) +
            QStringLiteral(" where m.jdmid = :mid and m.jdddate = :month and m.jdscode = :site")));
    }
    return commands;
}

void TfrmGmJangDem::btnApplyClick()
{
    // Does nothing for a read-only user, before a site is searched, or when the list is closed.
    if (!isEditable() || searchedSite().isEmpty() || !list->isActive())
        return;
    for (int i = 1; i <= kSlots; ++i) {
        bool ok = true;
        slotDate(i, &ok);
        if (!ok) {
            MsgBox(kBadDate, kCaption, mbOk);
            edtDates.at(i - 1)->setFocus();
            return;
        }
    }
    // Posts the line being typed before asking, so the update does not run over an unsaved edit;
    // if posting fails, nothing is written.
    if (!postPending())
        return;
    if (MsgBox(kApplyQuestion, kApplyCaption, mbYesNo | mbIconQuestion) != idYes)
        return;
    // newSlot() is evaluated before the update runs, so it compares the panel with the dates
    // stored until now.
    data::ExecRemote(connection(), applyCommands(newSlot()), kFind);
    // The read again reloads the lines, the panel and the column visibility from what was written.
    search();
}

void TfrmGmJangDem::btnExcelClick()
{
    if (!postPending())
        return;
    // Stops when the filter no longer matches the last search and ensureFresh does not bring it up
    // to date.
    if (stale && !stale->ensureFresh(StaleFilterCheck::kExcelText))
        return;
    if (!searchedSite().isEmpty())
        data::OpenRemote(connection(), *cdsGmJangDemExcell, cdsGmJangDemExcell->providerName(),
                         excelCommand());
    if (searchedSite().isEmpty() || !cdsGmJangDemExcell->isActive() ||
        cdsGmJangDemExcell->isEmpty()) {
        MsgBox(kNothingToSave, kCaption, mbOk);
        return;
    }
    // Gives the amount display format to every payment, derived and stored amount column except
    // the calcname label.
    for (const GridColumn &c : dgrdExcel->columns())
        if (c.fieldName.startsWith(u"jdkumk") || c.fieldName.startsWith(u"calc") ||
            amountFields().contains(c.fieldName))
            if (c.fieldName != u"calcname")
                cdsGmJangDemExcell->fieldByName(c.fieldName).setDisplayFormat(kAmount);
    showPaymentColumns();
    // Sorting by kind puts each kind's lines together and the 'Z' total rows after all lines.
    cdsGmJangDemExcell->setIndexFieldNames(QStringLiteral("jdgubn;jdccode;cname"));
    // The list is read again only when the workbook was written.
    if (excel->run())
        search();
}

void TfrmGmJangDem::setOrder(int index)
{
    // A negative index, as from an emptied combo, or an index out of range is ignored.
    if (index < 0 || index >= kOrders.size())
        return;
    if (cbOrder->currentIndex() != index)
        cbOrder->setCurrentIndex(index);
    // The index is changed only while the list is browsing.
    if (list->isActive() && list->state() == RecordSet::State::Browse)
        list->setIndexFieldNames(kOrders.at(index));
    // Name order takes text input in the search box; the code orders take code input.
    if (index == 2)
        WorkWindow::setTextInput(edtSearch);
    else
        WorkWindow::setCodeInput(edtSearch);
}

void TfrmGmJangDem::searchNearest(const QString &text)
{
    if (!list->isActive() || list->isEmpty() || text.isEmpty() || !postPending())
        return;
    // Finds the first row whose field compares >= the typed text as a QString, or the last row
    // when none does. This works as a nearest match only while the list is sorted by that field.
    const QString field = kSearchFields.value(cbOrder->currentIndex());
    int row = list->recordCount() - 1;
    for (int r = 0; r < list->recordCount(); ++r) {
        if (list->record(r).value(field).toString() >= text) {
            row = r;
            break;
        }
    }
    // setRecNo counts from 1, hence row + 1.
    list->setRecNo(row + 1);
}

} // namespace qx::modules
