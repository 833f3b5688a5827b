/*
 * Builds the monthly labour-cost draft per site. One query adds up four sources per site: workers'
 * payroll, management payroll, labour-charged lodging, and meals with VAT. The grid shows eleven
 * columns with totals for seven, and a box at the end of the total row shows the average unit
 * price from the summed man-days and pay. listCommand binds the business unit, afterRead refreshes
 * the average after each read, and reportContext hands the report the rows and the first two
 * totals as shown.
 */
#include "TfrmGmNmGian.h"

#include "CommonProcs.h"
#include "PeriodSelector.h"
#include "RecordSet.h"
#include "RecordSetGrid.h"
#include "ReportRows.h"

#include <QBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>

#include <algorithm>

namespace qx::modules {

using data::Sql;

namespace {

const QString kAmount = QStringLiteral("###,###,###,###");
// Man-days can be fractional and show up to two decimals.
const QString kManDays = QStringLiteral("###,###,###,###.##");

// Four sources per site, summed: the month's payroll of the workers (man-days, pay, allowances,
// deductions) and of the management staff (all of it outside labour), the lodging charged to
// labour, and the meals with their VAT except the corporate card's. The business unit limits
// the payroll only; lodging and meals have none.
const char *const kList =
    " select s.scode, s.sname, s.smanager, s.spm, "
    "        coalesce(kumk1,0)::numeric kumk1, coalesce(kumk2,0)::numeric kumk2, "
    "        coalesce(kumk3,0)::numeric kumk3, coalesce(kumk4,0)::numeric kumk4, "
    "        (coalesce(kumk2,0) + coalesce(kumk3,0) - coalesce(kumk4,0))::numeric kumk5, "
    "        coalesce(kumk6,0)::numeric kumk6, "
    "        (coalesce(kumk2,0) + coalesce(kumk3,0) - coalesce(kumk4,0) "
    "         + coalesce(kumk6,0))::numeric kumk7, "
    "        (case coalesce(kumk1,0) when 0 then 0 "
    "         else trunc(coalesce(kumk2,0) / kumk1 / 1000) * 1000 end)::numeric kumk8 "
    "   from ( select u.member_mid, u.scode, sum(u.kumk1) kumk1, sum(u.kumk2) kumk2, "
    "                 sum(u.kumk3) kumk3, sum(u.kumk4) kumk4, sum(u.kumk6) kumk6 "
    "            from ( select w.member_mid, w.wmscode scode, "
    "                          coalesce(w.wmtwor1,0) + coalesce(w.wmtwor2,0) "
    "                          + coalesce(w.wmtwor3,0) + coalesce(w.wmtwor4,0) "
    "                          + coalesce(w.wmtwor5,0) + coalesce(w.wmtwor6,0) "
    "                          + coalesce(w.wmtwor7,0) + coalesce(w.wmtwor8,0) kumk1, "
    "                          coalesce(w.wmkum,0) kumk2, "
    "                          coalesce(w.wmsd1,0) + coalesce(w.wmsd2,0) "
    "                          + coalesce(w.wmsd3,0) kumk3, "
    "                          coalesce(w.wmgj1,0) + coalesce(w.wmgj2,0) + coalesce(w.wmgj3,0) "
    "                          + coalesce(w.wmgab,0) + coalesce(w.wmju,0) "
    "                          + coalesce(w.wmbkum,0) + coalesce(w.wmykum,0) "
    "                          + coalesce(w.wmgkum,0) kumk4, "
    "                          0 kumk6 "
    "                     from workmon w "
    "                    where w.member_mid = :mid "
    "                      and w.wmcomcode = :bu "
    "                      and w.wmnal = :month "
    "                      and w.wmocode not in (select ocode from gmocctype "
    "                                             where member_mid = :mid "
    "                                               and coalesce(ooption1,'') <> '') "
    "                   union all "
    "                   select w.member_mid, w.wmscode, 0, 0, "
    "                          coalesce(w.wmkum,0) + coalesce(w.wmsd3,0) + coalesce(w.wmsd1,0) "
    "                          + coalesce(w.wmsd2,0), "
    "                          coalesce(w.wmgj1,0) + coalesce(w.wmgj2,0) + coalesce(w.wmgj3,0) "
    "                          + coalesce(w.wmgab,0) + coalesce(w.wmju,0) "
    "                          + coalesce(w.wmbkum,0) + coalesce(w.wmykum,0) "
    "                          + coalesce(w.wmgkum,0), "
    "                          0 "
    "                     from workmon w "
    "                    where w.member_mid = :mid "
    "                      and w.wmcomcode = :bu "
    "                      and w.wmnal = :month "
    "                      and w.wmocode in (select ocode from gmocctype "
    "                                         where member_mid = :mid "
    "                                           and coalesce(ooption1,'') <> '') "
    "                   union all "
    "                   select r.member_mid, r.rscode, 0, 0, "
    "                          sum(coalesce(r.rpay2,0) + coalesce(r.rpay3,0) "
    "                              + coalesce(r.rpay4,0) + coalesce(r.rpay5,0)), 0, 0 "
    "                     from gmworkroom r "
    "                    where r.member_mid = :mid "
    "                      and r.rdate = :month "
    "                      and r.rccode = '####' "
    "                      and r.rsucode = '##########' "
    "                      and (r.rscode, r.rrcode) in (select a.rscode, a.rrcode "
    "                                                     from roomadmin a "
    "                                                    where a.member_mid = :mid "
    "                                                      and a.rgubnsum = '0') "
    "                    group by r.member_mid, r.rscode "
    "                   union all "
    "                   select m.member_mid, m.emscode, 0, 0, 0, 0, "
    "                          coalesce(m.emkumk,0) + coalesce(m.emkumk11,0) "
    "                          + coalesce(m.emkumk13,0) + coalesce(m.emkumk14,0) "
    "                          + coalesce(m.emkumk21,0) + coalesce(m.emkumk23,0) "
    "                          + coalesce(m.emkumk24,0) + coalesce(m.emkumk31,0) "
    "                          + coalesce(m.emkumk33,0) + coalesce(m.emkumk34,0) "
    "                          + coalesce(m.emvat,0) + coalesce(m.emvat11,0) "
    "                          + coalesce(m.emvat13,0) + coalesce(m.emvat14,0) "
    "                          + coalesce(m.emvat21,0) + coalesce(m.emvat23,0) "
    "                          + coalesce(m.emvat24,0) + coalesce(m.emvat31,0) "
    "                          + coalesce(m.emvat33,0) + coalesce(m.emvat34,0) "
    "                     from gmetcmast m "
    "                    where m.member_mid = :mid "
    "                      and m.emdate = :month ) u "
    "           group by u.member_mid, u.scode ) d, site s ";

GridColumn column(const char *field, const QString &title, int width)
{
    return GridColumn::of(QString::fromLatin1(field), title, width, true);
}

} // namespace

TfrmGmNmGian::TfrmGmNmGian(WorkContext &context, QWidget *parent)
    : ReportListWindow(context, QStringLiteral("TfrmGmNmGian"), parent)
{
    setWindowTitle(kCaption);
    setPmTeamFilter();
    setOrders({{QStringLiteral("PM순"), QStringLiteral("spm"), QStringLiteral(" order by spm ")},
               {QStringLiteral("현장코드순"), QStringLiteral("scode;sname"),
                QStringLiteral(" order by scode, sname ")},
               {QStringLiteral("현장명칭순"), QStringLiteral("sname;scode"),
                QStringLiteral(" order by sname, scode ")}});

    ReportListColumns rows;
    rows.recordSet = QStringLiteral("cdstNmGian");
    rows.provider = QStringLiteral("dstpFind5");
    rows.grid = QStringLiteral("dgrdNmGian");
    // The titles' blanks place their words on two lines of the wrapped titles.
    rows.columns = {column("scode", QStringLiteral("현장코드"), 66),
                    column("sname", QStringLiteral("현장명"), 130),
                    column("smanager", QStringLiteral("소장"), 66),
                    column("kumk1", QStringLiteral("공수"), 42),
                    column("kumk2", QStringLiteral("직영/외주      노임"), 90),
                    column("kumk3", QStringLiteral("      노임외 (장비/성과급)"), 82),
                    column("kumk4", QStringLiteral("공제금액"), 80),
                    column("kumk5", QStringLiteral("지급액"), 90),
                    column("kumk6", QStringLiteral("        식대 (부가세 포함)"), 82),
                    column("kumk7", QStringLiteral("     노임집계 (지급액+식대)"), 90),
                    column("kumk8", QStringLiteral("평균단가  (식대제외)"), 65)};
    // Tall enough for the two-line wrapped titles above.
    rows.titleHeight = 36;
    rows.formats.insert(QStringLiteral("kumk1"), kManDays);
    // The other seven money columns share the whole-number thousands mask.
    for (const char *field : {"kumk2", "kumk3", "kumk4", "kumk5", "kumk6", "kumk7", "kumk8"})
        rows.formats.insert(QString::fromLatin1(field), kAmount);
    rows.textColumns = {QStringLiteral("scode")};
    setList(rows, [this] { return listCommand(); });

    addTotalCaption(QStringLiteral("합계"));
    subkumk1 = addTotal(QStringLiteral("subkumk1"), QStringLiteral("kumk1"));
    subkumk2 = addTotal(QStringLiteral("subkumk2"), QStringLiteral("kumk2"));
    subkumk3 = addTotal(QStringLiteral("subkumk3"), QStringLiteral("kumk3"));
    subkumk4 = addTotal(QStringLiteral("subkumk4"), QStringLiteral("kumk4"));
    subkumk5 = addTotal(QStringLiteral("subkumk5"), QStringLiteral("kumk5"));
    subkumk6 = addTotal(QStringLiteral("subkumk6"), QStringLiteral("kumk6"));
    subkumk7 = addTotal(QStringLiteral("subkumk7"), QStringLiteral("kumk7"));
    // kumk8 gets no total box; this box, added after subkumk7, shows the average worked out from
    // the summed man-days and pay instead.
    edtAverage = new QLineEdit(pnlTotal);
    edtAverage->setObjectName(QStringLiteral("edtAverage"));
    edtAverage->setReadOnly(true);
    edtAverage->setAlignment(Qt::AlignRight);
    // At least 65, the kumk8 column's width, widened when the font needs room for "9,999,000".
    edtAverage->setFixedWidth(
        std::max(65, edtAverage->fontMetrics().horizontalAdvance(QStringLiteral("9,999,000")) + 12));
    pnlTotal->layout()->addWidget(edtAverage);

    // The note's three parts, one a line.
    lblNote = new QLabel(QStringLiteral(" 노임외 : 노임제외직종 금액+\n"
                                        "성과급/경비/기타항목(수당1+수당2+수당3)+\n"
                                        "숙박비(숙소기초정보의 청구기준:노임인것) 집계"),
                         pnlButtons);
    lblNote->setObjectName(QStringLiteral("lblNote"));
    // insertWidget exists only on QBoxLayout; index 0 puts the note ahead of the panel's buttons.
    if (auto *buttons = qobject_cast<QBoxLayout *>(pnlButtons->layout()))
        buttons->insertWidget(0, lblNote);

    setPrint(
        QStringLiteral("45010"), QStringLiteral("노무비 기안지"), reports::TfrmGMQ45010::code,
        [this] { return reportTitle(); }, [this] { return reportContext().arguments(); });
    setExcel([this] { return excelBaseName(); });
    start();
}

// Each union branch fills only its own columns, with zeros elsewhere, and the outer query sums per
// member and site. Workers are the workmon rows whose wmocode is not among the gmocctype codes
// with a non-empty ooption1; they give man-days (wmtwor1..8), pay (wmkum), allowances (wmsd1..3)
// and deductions. Rows whose wmocode is among those codes give no man-days or pay: their pay and
// allowances all go into kumk3 and their deductions into kumk4. Lodging counts only rooms whose
// roomadmin row has rgubnsum "0", summing rpay2..5 into kumk3, and meals add the emkumk and emvat
// fields into kumk6.
Sql TfrmGmNmGian::listCommand() const
{
    // Example: pay 3,000,000, other 500,000 and deductions 200,000 give 지급액 3,300,000, and meals
    // of 100,000 make 노임집계 3,400,000. The average is pay over man-days cut down to whole
    // thousands: 3,000,000 / 22 = 136,363.6 becomes 136,000, and no man-days gives 0.
    Sql command = bound(Sql(QString::fromUtf8(kList) +
                            siteConditions(QStringLiteral("d.member_mid"), QStringLiteral("d.scode"))));
    // Only :bu is bound here, and it limits the two workmon branches alone.
    command.bind(QStringLiteral("bu"), session().businessUnitCode);
    return command;
}

// When the list is not open, both inputs are empty text instead of formatted sums.
void TfrmGmNmGian::afterRead()
{
    // From the totals as their boxes show them (the frame fills the boxes after this).
    const bool read = list->isActive();
    edtAverage->setText(reports::averageUnitPriceText(
        read ? FormatMask(list->sum(QStringLiteral("kumk1")), kManDays) : QString(),
        read ? FormatMask(list->sum(QStringLiteral("kumk2")), kAmount) : QString()));
}

QString TfrmGmNmGian::reportTitle() const
{
    return periodText() + QStringLiteral("월 노무비 기안지") + pmSuffix();
}

QString TfrmGmNmGian::excelBaseName() const
{
    return periodText() + QStringLiteral("월_노무비기안지") + pmSuffix();
}

reports::GMQ45010Context TfrmGmNmGian::reportContext() const
{
    reports::GMQ45010Context c;
    c.drafter = session().userName;
    c.year = searchedYear();
    c.month = searchedMonth();
    // Only the man-day and pay totals go to the report, copied as displayed text with the masks'
    // separators.
    c.subkumk1 = subkumk1->text();
    c.subkumk2 = subkumk2->text();
    c.rows = ReportRowsOf(*list);
    return c;
}

} // namespace qx::modules
