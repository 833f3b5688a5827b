/*
 * Keeps the year's other-works billing lines, each storing an amount and a VAT for every month,
 * and shows only one month's pair beside figures worked out from the earlier months. canSearch
 * fixes the month and year before each read. The calculated fields use that month, afterRead swaps
 * the two month columns to it, and showTotals sums the same fields into the total boxes. A new
 * line gets the member, the year of the last search and a number read from the server, and the
 * number is read again just before the line is saved.
 */
#include "TfrmGmDemEtc.h"

#include "CommonProcs.h"
#include "PeriodSelector.h"
#include "RecordSet.h"
#include "RecordSetGrid.h"
#include "Remote.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace qx::modules {

using data::FieldKind;
using data::FieldType;
using data::RecordSet;
using data::Sql;

namespace {

const QString kAmount = QStringLiteral("###,###,###,###");
const QString kAmountEdit = QStringLiteral("############");
const int kAmountWidth = 104;

// Fields filled only by the OnCalcFields handler below; none is stored, and each gets the amount
// mask.
const QStringList kCalculated = {QStringLiteral("calcprekumk"), QStringLiteral("calcprevat"),
                                 QStringLiteral("calcpresum"),  QStringLiteral("calcsum"),
                                 QStringLiteral("calcsumkumk"), QStringLiteral("calcsumvat"),
                                 QStringLiteral("calcsumsum")};

// Reads one month of a series, e.g. prefix "gdekumk" with month 3 reads gdekumk3.
Decimal monthValue(const RecordSet &rs, const char *prefix, int month)
{
    return rs.fieldByName(QString::fromLatin1(prefix) + QString::number(month)).asDecimal();
}

} // namespace

TfrmGmDemEtc::TfrmGmDemEtc(WorkContext &context, QWidget *parent)
    : LedgerWindow(context, QStringLiteral("TfrmGmDemEtc"), Scope::Month, parent)
{
    setWindowTitle(kCaption);
    btnExe = setSearchButton(QStringLiteral("btnExe"), QStringLiteral("조회"));
    // Taken here as well as in canSearch, so the first columns, calculations and new lines have a
    // month and year before any search.
    m_month = period->month();
    m_year = QString::number(period->year());

    LedgerList lines;
    lines.recordSet = QStringLiteral("cdsGmDemEtc");
    lines.provider = QStringLiteral("dstpGmDemEtc");
    lines.grid = QStringLiteral("dgrdGmDemEtc");
    lines.table = QStringLiteral("gmdemetc");
    lines.keys = {QStringLiteral("member_mid"), QStringLiteral("gdeyear"),
                  QStringLiteral("gdeseq")};
    lines.columns = columnsFor(m_month);
    lines.titleHeight = 30;
    // Every month's pair gets its masks, not only the shown month's, because afterRead can switch
    // the two month columns to any month.
    for (int m = 1; m <= 12; ++m)
        for (const QString &f : {QStringLiteral("gdekumk%1").arg(m), QStringLiteral("gdevat%1").arg(m)}) {
            lines.formats.insert(f, kAmount);
            lines.editFormats.insert(f, kAmountEdit);
        }
    for (const QString &f : kCalculated)
        lines.formats.insert(f, kAmount);
    // The year is bound from the period when the command is built, so a search reads the year on
    // screen; lines come back in number order.
    lines.command = [this] {
        Sql sql(QStringLiteral("select * from gmdemetc where member_mid = :mid "
                               "and gdeyear = :year order by gdeseq"));
        sql = bound(sql);
        sql.bind(QStringLiteral("year"), QString::number(period->year()));
        return sql;
    };
    dgrdGmDemEtc = setList(lines);
    cdsGmDemEtc = list;
    for (const QString &f : kCalculated)
        list->addField(f, FieldType::Numeric, FieldKind::Calculated);
    // Earlier months run from 1 to m_month - 1, so in January the earlier sums are 0. E.g. m_month
    // 3, amounts 100 and 200 with VAT 10 and 20 in months 1 and 2, and 50 with 5 in month 3:
    // calcprekumk 300, calcprevat 30, calcpresum 330, calcsum 55, calcsumkumk 350, calcsumvat 35,
    // calcsumsum 385.
    list->setOnCalcFields([this](RecordSet &rs) {
        Decimal pre, preVat;
        for (int m = 1; m < m_month; ++m) {
            pre += monthValue(rs, "gdekumk", m);
            preVat += monthValue(rs, "gdevat", m);
        }
        const Decimal a = monthValue(rs, "gdekumk", m_month);
        const Decimal v = monthValue(rs, "gdevat", m_month);
        const auto set = [&rs](const char *name, const Decimal &value) {
            rs.fieldByName(QString::fromLatin1(name)).setAsDecimal(value);
        };
        set("calcprekumk", pre);
        set("calcprevat", preVat);
        set("calcpresum", pre + preVat);
        set("calcsum", a + v);
        set("calcsumkumk", pre + a);
        set("calcsumvat", preVat + v);
        set("calcsumsum", pre + a + preVat + v);
    });
    // The number given here is provisional; the before-post handler replaces it when the line is
    // saved.
    setUserLines(
        [this](RecordSet &rs) {
            rs.fieldByName(QStringLiteral("member_mid")).setAsString(session().memberId);
            rs.fieldByName(QStringLiteral("gdeyear")).setAsString(m_year);
            rs.fieldByName(QStringLiteral("gdeseq")).setAsInteger(nextNumber());
        },
        kDeleteQuestion, kDeleteCaption);
    list->setBeforePost([this](RecordSet &rs) {
        // A new line takes the number at the moment it is saved: lines others added since it
        // was made keep theirs.
        if (rs.state() == RecordSet::State::Insert ||
            rs.rowStatus() == data::RowStatus::Inserted)
            rs.fieldByName(QStringLiteral("gdeseq")).setAsInteger(nextNumber());
    });

    addTotalLabel(QStringLiteral("lblTotal"), {})->setText(QStringLiteral("합계"));
    aggprekumk = addTotal(QStringLiteral("aggprekumk"), {});
    aggprevat = addTotal(QStringLiteral("aggprevat"), {});
    aggpresum = addTotal(QStringLiteral("aggpresum"), {});
    aggkumk = addTotal(QStringLiteral("aggkumk"), {});
    aggvat = addTotal(QStringLiteral("aggvat"), {});
    aggsum = addTotal(QStringLiteral("aggsum"), {});
    aggsumkumk = addTotal(QStringLiteral("aggsumkumk"), {});
    aggsumvat = addTotal(QStringLiteral("aggsumvat"), {});
    aggsumsum = addTotal(QStringLiteral("aggsumsum"), {});
    resize(1100, 520);
    start();
}

// Only the two stored month columns depend on the month; the rest are the line's name and the
// calculated fields.
QList<GridColumn> TfrmGmDemEtc::columnsFor(int month) const
{
    return {LedgerColumn("gdename", "기타공사", 220),
            LedgerColumn("calcprekumk", "전월 기성    금액 누계", kAmountWidth, true),
            LedgerColumn("calcprevat", "전월 기성   부가세 누계", kAmountWidth, true),
            LedgerColumn("calcpresum", "전월 기성  합계", kAmountWidth, true),
            LedgerColumn(QStringLiteral("gdekumk%1").arg(month), QStringLiteral("당월 기성    금액 "),
                         kAmountWidth),
            LedgerColumn(QStringLiteral("gdevat%1").arg(month), QStringLiteral("당월 기성  부가세"),
                         kAmountWidth),
            LedgerColumn("calcsum", "당월 기성  합계", kAmountWidth, true),
            LedgerColumn("calcsumkumk", "합계          금액", kAmountWidth, true),
            LedgerColumn("calcsumvat", "합계  부가세", kAmountWidth, true),
            LedgerColumn("calcsumsum", "합계", kAmountWidth, true)};
}

// coalesce makes a year with no lines give 0, so its first line gets 1. The year is m_year, the
// year of the last search, not the one on screen.
int TfrmGmDemEtc::nextNumber()
{
    RecordSet seq(QStringLiteral("cdsGmDemEtcF1"));
    Sql sql(QStringLiteral("select coalesce(max(gdeseq), 0) seq from gmdemetc "
                           "where member_mid = :mid and gdeyear = :year"));
    sql.bind(QStringLiteral("mid"), session().memberId);
    sql.bind(QStringLiteral("year"), m_year);
    seq.setConnection(&connection());
    seq.setProviderName(QStringLiteral("dstpGmDemEtcF1"));
    seq.setCommandText(sql);
    // A failed read stops the line: a guessed number could take another line's place.
    seq.open();
    return int(seq.fieldByName(QStringLiteral("seq")).asInteger()) + 1;
}

bool TfrmGmDemEtc::canSearch()
{
    // The lines are calculated for the month searched, from the moment they are read.
    m_month = period->month();
    m_year = QString::number(period->year());
    return true;
}

void TfrmGmDemEtc::afterRead()
{
    // The two month columns show the month searched.
    dgrdGmDemEtc->setColumns(columnsFor(m_month));
}

void TfrmGmDemEtc::showTotals()
{
    // With no open list every box is cleared rather than showing 0.
    const bool open = list && list->isActive();
    const auto total = [&](QLineEdit *box, const QString &field) {
        box->setText(open ? FormatMask(list->sum(field), kAmount) : QString());
    };
    total(aggprekumk, QStringLiteral("calcprekumk"));
    total(aggprevat, QStringLiteral("calcprevat"));
    total(aggpresum, QStringLiteral("calcpresum"));
    // The month pair is summed under the searched month's names, e.g. gdekumk3 and gdevat3 for
    // month 3.
    total(aggkumk, QStringLiteral("gdekumk%1").arg(m_month));
    total(aggvat, QStringLiteral("gdevat%1").arg(m_month));
    total(aggsum, QStringLiteral("calcsum"));
    total(aggsumkumk, QStringLiteral("calcsumkumk"));
    total(aggsumvat, QStringLiteral("calcsumvat"));
    total(aggsumsum, QStringLiteral("calcsumsum"));
}

} // namespace qx::modules
