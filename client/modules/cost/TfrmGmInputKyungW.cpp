/*
 * Edits the month's own-site site-expense lines of gminpd, one per site and item; only the amount
 * idkumkr is written back. aggregate fills the amounts of payroll-linked items: for each chosen
 * site it builds four update commands from workmon sums, sends them in one call, and then reads
 * the list again. The order combo sets the list's index fields, and the search box moves to the
 * nearest row. The print turns the list's rows into the GMQ61020 cross table through
 * ExpenseCrossTable.
 */
#include "TfrmGmInputKyungW.h"

#include "AggregationPanel.h"
#include "CommonProcs.h"
#include "ExpenseReport.h"
#include "PeriodSelector.h"
#include "RecordSet.h"
#include "RecordSetGrid.h"
#include "Remote.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

namespace qx::modules {

using data::RecordSet;
using data::Sql;

namespace {

const QString kAmount = QStringLiteral("###,###,###,###");
const QString kOwnSite = QStringLiteral("##########");

// The month's site-expense lines of every site, with what the comparison of 현장 투입관리 keeps
// beside them (contract and execution are not the lines', the amounts of other months are 0).
const char *const kLines =
    "select b.ibrcode, b.ibcode, coalesce(b.ibname, '')::varchar(20) ibname, s.iscode, s.isname, "
    "       sc.sname, sc.smanager, d.idmid, d.idscode, d.idsucode, d.iddate, d.idiscode, "
    "       sum(coalesce(d.cdconkumk, 0))::numeric cdconkumk, "
    "       sum(coalesce(d.cdexekumk, 0))::numeric cdexekumk, "
    "       sum(coalesce(d.prekumk, 0))::numeric prekumk, "
    "       sum(coalesce(d.idkumkr, 0))::numeric idkumkr "
    "  from (select idmid, idscode, idsucode, iddate, idiscode, 0 cdconkumk, 0 cdexekumk, "
    "               (case when iddate <> :month then idkumkr else 0 end) prekumk, "
    "               (case when iddate = :month then idkumkr else 0 end) idkumkr "
    "          from gminpd "
    "         where idmid = :mid and idsucode = '##########' and iddate = :month) d "
    "  left outer join site sc on sc.member_mid = d.idmid and sc.scode = d.idscode "
    "  join gmitems s on s.ismid = d.idmid and s.iscode = d.idiscode "
    "  join gmitemb b on b.ibmid = s.ismid and b.ibcode = s.ircode "
    " where s.ispcode in ('99') "
    " group by b.ibrcode, b.ibcode, b.ibname, s.iscode, s.isname, sc.sname, sc.smanager, "
    "          d.idmid, d.idscode, d.idsucode, d.iddate, d.idiscode "
    " order by idscode, ibrcode, iscode";

// The month's payroll sums of one site, set into the lines of the items linked to `link`.
QString insuranceUpdate(const QString &sum, const QString &from)
{
    // Builds an update that sums one site's payroll for the month into a single row and writes it
    // into that site's lines whose item has ispcode = :link. `sum` is the aggregate expression and
    // `from` is the FROM clause with the alias w. Lines with no payroll row for the site and month
    // are left unchanged.
    return QStringLiteral(" update gminpd d set idkumkr = a.kumk "
                          "   from (select w.member_mid, w.wmnal, w.wmscode, ") +
           sum + QStringLiteral("::numeric kumk from ") + from +
           QStringLiteral("  where w.member_mid = :mid and w.wmnal = :month "
                          "    and w.wmscode = :site "
                          "  group by w.member_mid, w.wmnal, w.wmscode) a "
                          "  where d.idmid = :mid and d.idscode = :site "
                          "    and d.idsucode = '##########' and d.iddate = :month "
                          "    and d.idmid = a.member_mid and d.idscode = a.wmscode "
                          "    and d.iddate = a.wmnal "
                          "    and d.idiscode in (select iscode from gmitems "
                          "                        where ismid = :mid and ispcode = :link)");
}

GridColumn column(const char *field, const QString &title, int width, bool readOnly = true)
{
    // Columns are read-only unless false is passed; only the month's amount is editable.
    return LedgerColumn(QString::fromLatin1(field), title, width, readOnly);
}

} // namespace

TfrmGmInputKyungW::TfrmGmInputKyungW(WorkContext &context, QWidget *parent)
    : LedgerWindow(context, QStringLiteral("TfrmGmInputKyungW"), Scope::Month, parent)
{
    setWindowTitle(kCaption);
    btnExe = setSearchButton(QStringLiteral("btnExe"), QStringLiteral("조회"));
    addFilterLabel(QStringLiteral("순서"));
    cbOrder = new QComboBox;
    cbOrder->setObjectName(QStringLiteral("cbOrder"));
    cbOrder->addItems({QStringLiteral("현장코드순"), QStringLiteral("현장명칭순")});
    addFilter(cbOrder);
    edtSearch = new QLineEdit;
    edtSearch->setObjectName(QStringLiteral("edtSearch"));
    addFilter(edtSearch);

    LedgerList lines;
    lines.recordSet = QStringLiteral("cdsGmInptW");
    lines.provider = QStringLiteral("dstpGmInptW");
    lines.grid = QStringLiteral("dgrdInptW");
    lines.table = QStringLiteral("gminpd");
    // A line is identified by member, site, sucode, month and item, which matches the group-by of
    // kLines, so each row read back maps to one gminpd row.
    lines.keys = {QStringLiteral("idmid"), QStringLiteral("idscode"), QStringLiteral("idsucode"),
                  QStringLiteral("iddate"), QStringLiteral("idiscode")};
    lines.columns = {column("idscode", QStringLiteral("현장코드"), 70),
                     column("sname", QStringLiteral("현장명"), 240),
                     column("isname", QStringLiteral("상세항목"), 110),
                     column("idkumkr", QStringLiteral("당월 투입금액"), 120, false)};
    lines.formats = {{QStringLiteral("idkumkr"), kAmount}};
    // Only the month's amount is the line's own; the rest is shown beside it.
    lines.notWritten = {QStringLiteral("ibrcode"),   QStringLiteral("ibcode"),
                        QStringLiteral("ibname"),    QStringLiteral("iscode"),
                        QStringLiteral("isname"),    QStringLiteral("sname"),
                        QStringLiteral("smanager"),  QStringLiteral("cdconkumk"),
                        QStringLiteral("cdexekumk"), QStringLiteral("prekumk")};
    lines.command = [this] { return bound(Sql(kLines)); };
    dgrdInptW = setList(lines);
    cdsGmInptW = list;
    setRowsMadeByWindow();
    // A cleared amount is posted as the default Decimal rather than null.
    list->setBeforePost([](RecordSet &rs) {
        if (rs.fieldByName(QStringLiteral("idkumkr")).isNull())
            rs.fieldByName(QStringLiteral("idkumkr")).setAsDecimal(Decimal());
    });

    setPrint(
        QStringLiteral("61020"), QStringLiteral("현장별 현장경비 투입현황"),
        reports::TfrmGMQ61020::code, [this] { return reportTitle(); },
        [this] { return reportContext().arguments(); });
    setExcel([this] { return excelBaseName(); });
    btnAgg = addButton(
        QStringLiteral("btnAgg"), QStringLiteral("집계작업"), [this] { aggregate(); }, true);
    btnExcel =
        addButton(QStringLiteral("btnExcel"), QStringLiteral("엑셀저장"), [this] { excelList(); });
    btnPrint =
        addButton(QStringLiteral("btnPrint"), QStringLiteral("출력"), [this] { printList(); });
    // The panel uses the same provider that aggregate sends its updates through.
    aggregationPanel()->setProvider(QStringLiteral("dstpGmBuDemFind1"));

    connect(cbOrder, &QComboBox::currentIndexChanged, this, [this](int i) { setOrder(i); });
    connect(edtSearch, &QLineEdit::textEdited, this,
            [this](const QString &text) { guarded([this, text] { searchNearest(text); }); });
    resize(640, 560);
    start();
}

void TfrmGmInputKyungW::afterRead()
{
    // The sheet is read by name.
    setOrder(1);
}

void TfrmGmInputKyungW::setOrder(int index)
{
    // Setting the combo makes currentIndexChanged call setOrder again. On that nested call the
    // index already matches, so the combo is not set a second time.
    if (cbOrder->currentIndex() != index)
        cbOrder->setCurrentIndex(index);
    // Index 1 sorts by name, then code; any other index sorts by code, then name. The sort is
    // applied only while the list is open; afterRead applies it again after each read.
    if (list->isActive())
        list->setIndexFieldNames(index == 1 ? QStringLiteral("sname;idscode")
                                            : QStringLiteral("idscode;sname"));
    SetHangulInput(index == 1 ? 1 : 0, edtSearch);
}

void TfrmGmInputKyungW::searchNearest(const QString &text)
{
    if (!list->isActive() || list->isEmpty() || !postPending())
        return;
    const QString field =
        cbOrder->currentIndex() == 1 ? QStringLiteral("sname") : QStringLiteral("idscode");
    // Finds the first row whose field compares >= the typed text as a string, and falls back to
    // the last row. With codes "A01", "B02", "C03", typing "B" lands on "B02" and typing "Z" lands
    // on "C03". setRecNo counts from 1, hence row + 1.
    int row = list->recordCount() - 1;
    for (int r = 0; r < list->recordCount(); ++r) {
        if (list->record(r).value(field).toString() >= text) {
            row = r;
            break;
        }
    }
    list->setRecNo(row + 1);
}

QList<Sql> TfrmGmInputKyungW::insuranceCommands(const QString &siteCode) const
{
    const QString workmon = QStringLiteral("workmon w ");
    // 장기요양 is the deduction the member's labour configuration marks as "3".
    const QString care =
        QStringLiteral("sum(case when n.ncgj1kum = '3' then coalesce(w.wmgj1, 0) "
                       "         when n.ncgj2kum = '3' then coalesce(w.wmgj2, 0) "
                       "         when n.ncgj3kum = '3' then coalesce(w.wmgj3, 0) else 0 end)");
    const QString withConfig =
        QStringLiteral("workmon w left outer join nmconf n on n.member_mid = w.member_mid ");
    // Each pair holds a payroll sum and the ispcode of the items it fills. Only "08" joins nmconf,
    // because its sum reads the configuration's columns.
    const QList<std::pair<QString, QString>> sums{
        {QStringLiteral("sum(coalesce(w.wmykum, 0))"), QStringLiteral("06")},
        {QStringLiteral("sum(coalesce(w.wmbkum, 0))"), QStringLiteral("07")},
        {care, QStringLiteral("08")},
        {QStringLiteral("sum(coalesce(w.wmgkum, 0))"), QStringLiteral("09")}};
    QList<Sql> commands;
    // Every site gets four commands, one per linked item class.
    for (const auto &[sum, link] : sums)
        commands << bound(Sql(insuranceUpdate(sum, link == u"08" ? withConfig : workmon)))
                        .bind("site", siteCode)
                        .bind("link", link);
    return commands;
}

void TfrmGmInputKyungW::aggregate()
{
    if (!postPending())
        return;
    const int answer =
        MsgBox(kAggregateQuestion, kAggregateCaption, mbYesNoCancel | mbIconQuestion);
    // Yes covers every site, No covers only the current row's site, and Cancel or closing the box
    // stops here.
    if (answer != idYes && answer != idNo)
        return;
    // Every site with site-expense lines this month, or the current row's.
    QString own;
    if (answer == idNo)
        own = list->isActive() && !list->isEmpty()
                  ? list->fieldByName(QStringLiteral("idscode")).asString()
                  : QString();
    // Reads the distinct sites that have own-site lines this month, so sites without lines get no
    // updates.
    RecordSet sites(QStringLiteral("cdsGmInptW1"));
    Sql read(QStringLiteral("select idscode, idsucode from gminpd where idmid = :mid "
                            "and idsucode = '##########' and iddate = :month") +
             (answer == idNo ? QStringLiteral(" and idscode = :site") : QString()) +
             QStringLiteral(" group by idscode, idsucode"));
    read = bound(read);
    if (answer == idNo)
        read.bind("site", own);
    // If the site list cannot be read, nothing is sent and the list is not read again.
    if (!data::OpenRemote(connection(), sites, QStringLiteral("dstpGmInptW1"), read))
        return;
    QList<Sql> commands;
    for (int r = 0; r < sites.recordCount(); ++r)
        commands << insuranceCommands(sites.record(r).value(QStringLiteral("idscode")).toString());
    // All sites together or none: a refused update leaves every site as it was.
    if (!commands.isEmpty())
        data::ExecRemote(connection(), commands, QStringLiteral("dstpGmBuDemFind1"));
    // The message and the new read follow even when there was no site to update.
    MsgBox(kAggregated, QString(), mbOk);
    search();
}

QString TfrmGmInputKyungW::reportTitle() const
{
    return reports::TfrmGMQ61020::title(period->year(), period->month());
}

QString TfrmGmInputKyungW::excelBaseName() const
{
    return QString::number(period->year()) + QStringLiteral("년 ") + period->yyyymm().mid(4, 2) +
           QStringLiteral("월_현장별 현장경비투입현황");
}

reports::GMQ61020Context TfrmGmInputKyungW::reportContext() const
{
    // The cross table is built from every line in the list, in the list's order.
    return ExpenseCrossTable(*list);
}

} // namespace qx::modules
