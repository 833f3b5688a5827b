/*
 * Contract window for a team's lines at a site. Each gmbucon line is shown with names and orders
 * joined from the site breakdown, and missing lines are added from the team breakdown with zero
 * amounts. Lines whose work type another team now holds are greyed and left out of the site total.
 * Choosing a team reruns the search, and while a row is edited its amount follows quantity × unit
 * price through m_amount.
 */
#include "TfrmGmBuCon.h"

#include "ChangeSetWriter.h"
#include "CommonProcs.h"
#include "RecordSet.h"
#include "RecordSetGrid.h"
#include "SiteSelector.h"
#include "SubtotalRows.h"
#include "TeamSelector.h"

#include <QLabel>
#include <QLineEdit>

namespace qx::modules {

using data::RecordSet;
using data::Sql;
using namespace subcontract;

namespace {

// The six columns that identify a line; they are both the list's keys and the key columns used to
// add missing lines.
const QStringList kKeys = {QStringLiteral("member_mid"), QStringLiteral("bcscode"),
                           QStringLiteral("bccode"),     QStringLiteral("bcsucode1"),
                           QStringLiteral("bcsucode2"),  QStringLiteral("bcsucode3")};

} // namespace

TfrmGmBuCon::TfrmGmBuCon(WorkContext &context, QWidget *parent)
    : LedgerWindow(context, QStringLiteral("TfrmGmBuCon"), Scope::Site, parent)
{
    setWindowTitle(QStringLiteral("부분책임계약"));
    team = new TeamSelector(this, [this] { return site->siteCode(); });
    addFilter(team);

    LedgerList lines;
    lines.recordSet = QStringLiteral("cdsGmBuCon");
    lines.provider = QStringLiteral("dstpGmBuCon");
    lines.grid = QStringLiteral("dgrdConhd");
    lines.table = QStringLiteral("gmbucon");
    lines.keys = kKeys;
    lines.columns = {LedgerColumn("suname1", "공종명", 114, true),
                     LedgerColumn("suname2", "세부공종", 150, true),
                     LedgerColumn("suname3", "상세공종", 161, true),
                     LedgerColumn("gsunit", "단위", 50, true),
                     LedgerColumn("bcqty", "계약수량", 73),
                     LedgerColumn("bcupr", "계약단가", 95),
                     LedgerColumn("bckumk", "계약금액", 128),
                     LedgerColumn("bcbigo1", "비고", 113)};
    lines.formats = {{QStringLiteral("bcqty"), QStringLiteral("###,###,###,##0.##")},
                     {QStringLiteral("bcupr"), kAmountFormat},
                     {QStringLiteral("bckumk"), kAmountFormat}};
    lines.editFormats = {{QStringLiteral("bcqty"), QStringLiteral("############.##")},
                         {QStringLiteral("bcupr"), kAmountEditFormat},
                         {QStringLiteral("bckumk"), kAmountEditFormat}};
    lines.hidden = {QStringLiteral("member_mid"), QStringLiteral("bcscode"),
                    QStringLiteral("bccode"),     QStringLiteral("bcsucode1"),
                    QStringLiteral("bcsucode2"),  QStringLiteral("bcsucode3"),
                    QStringLiteral("bcbigo2"),    QStringLiteral("bcbigo3"),
                    QStringLiteral("gslsucodeup"), QStringLiteral("seq1"),
                    QStringLiteral("seq2"),       QStringLiteral("seq3")};
    // These come from the breakdown join and are only shown, so they are left out when changes are
    // written to gmbucon.
    lines.notWritten = {QStringLiteral("gslsucodeup"), QStringLiteral("suname1"),
                        QStringLiteral("suname2"),     QStringLiteral("suname3"),
                        QStringLiteral("seq1"),        QStringLiteral("seq2"),
                        QStringLiteral("seq3"),        QStringLiteral("gsunit")};
    // Left join, so a line whose combination left the breakdown still shows, with empty names and
    // orders; the text orders are sorted as numbers, with the codes breaking ties.
    lines.command = [this] {
        return bound(Sql(
            QStringLiteral(
                "select d.member_mid, d.bcscode, d.bccode, d.bcsucode1, d.bcsucode2, "
                "d.bcsucode3, d.bcqty, d.bcupr, d.bckumk, d.bcbigo1, d.bcbigo2, d.bcbigo3, "
                "n.gslsucodeup, n.suname1::varchar(40) suname1, n.suname2::varchar(40) suname2, "
                "n.suname3::varchar(40) suname3, n.seq1, n.seq2, n.seq3, "
                "n.gsunit::varchar(10) gsunit from gmbucon d left outer join (") +
            siteBreakdown() +
            QStringLiteral(") n on d.member_mid = n.member_mid and d.bcscode = n.gsuscode and "
                           "d.bcsucode1 = n.gsusucode1 and d.bcsucode2 = n.gsusucode2 and "
                           "d.bcsucode3 = n.gsusucode3 where d.member_mid = :mid and "
                           "d.bcscode = :site and d.bccode = :team order by n.seq1::numeric, "
                           "n.seq2::numeric, n.seq3::numeric, d.bcsucode1, d.bcsucode2, "
                           "d.bcsucode3")));
    };
    dgrdConhd = setList(lines);
    cdsGmBuCon = list;
    setRowsMadeByWindow();

    // Lines come only from the breakdown: every combination of the team without a line gets one
    // with quantity, price and amount 0. Lines are never removed here.
    KeyRowCompleter::Pass pass;
    pass.table = QStringLiteral("gmbucon");
    pass.keyColumns = kKeys;
    // The wanted keys put the chosen team as bccode beside each combination of the team breakdown;
    // those not found by existing become new lines.
    pass.wanted = QStringLiteral("select b.member_mid, b.gsuscode, :team::varchar(4), "
                                 "b.gsusucode, b.gssucode, b.gsusucode3 from (") +
                  teamBreakdown() + QStringLiteral(") b");
    pass.existing = QStringLiteral("select member_mid, bcscode, bccode, bcsucode1, bcsucode2, "
                                   "bcsucode3 from gmbucon where member_mid = :mid and "
                                   "bcscode = :site and bccode = :team");
    pass.zeroColumns = {QStringLiteral("bcqty"), QStringLiteral("bcupr"), QStringLiteral("bckumk")};
    setKeyRows(QStringLiteral("dstpGmBuConFind1"), {pass});

    // Grey rows are picked by isGrey and coloured kGrey; kTeamDiffers goes to the same helper.
    greyRows = new SubtotalRows(dgrdConhd, QStringLiteral("bccode"), QString(), kTeamDiffers);
    greyRows->setTest([](const data::Record &row) { return isGrey(row); });
    greyRows->setColor(kGrey);

    // An empty quantity, price or amount is stored as 0 when a row is posted.
    cdsGmBuCon->setBeforePost([](RecordSet &rs) {
        for (const QString &f : {QStringLiteral("bcqty"), QStringLiteral("bcupr"),
                                 QStringLiteral("bckumk")})
            if (rs.fieldByName(f).isNull())
                rs.fieldByName(f).setAsDecimal(Decimal());
    });
    // Only changes of the current row feed the amount rule, so changes to other rows do not
    // recompute it.
    connect(cdsGmBuCon, &RecordSet::rowChanged, this, [this](int row) {
        if (row == cdsGmBuCon->currentRow())
            m_amount.follow(*cdsGmBuCon);
    });
    // Any state change, such as an edit starting or ending, makes the next follow() take the row's
    // old values again.
    connect(cdsGmBuCon, &RecordSet::stateChanged, this, [this] { m_amount.reset(); });

    auto *note = new QLabel(kNote, this);
    note->setObjectName(QStringLiteral("lblNote"));
    addBelowGrid(note);
    addTotalLabel(QStringLiteral("lblTotal"), {})->setText(QStringLiteral("현장계"));
    aggsum = addTotal(QStringLiteral("aggsum"), {});

    setCloseButton(QStringLiteral("bbtnClose"), QStringLiteral("작업종료"));
    // Choosing a team reruns the search, even when the same team is chosen again.
    connect(team, &TeamSelector::teamChanged, this, [this] { guarded([this] { search(); }); });
    // start() comes last, after the list, completer, colours and totals are set up.
    start();
}

// A line is grey when its team code differs from the level-2 team of its breakdown row, both
// trimmed.
bool TfrmGmBuCon::isGrey(const data::Record &row)
{
    return row.fieldByName(QStringLiteral("bccode")).asString().trimmed() !=
           row.fieldByName(QStringLiteral("gslsucodeup")).asString().trimmed();
}

bool TfrmGmBuCon::canSearch()
{
    return site->hasSite() && team->hasTeam();
}

QVariantHash TfrmGmBuCon::extraFilterValues() const
{
    return {{QStringLiteral("team"), team->teamCode()}};
}

QString TfrmGmBuCon::filterText() const
{
    // The team code is part of the filter text, so changing the team counts as a different filter.
    return LedgerWindow::filterText() + u'|' + team->teamCode();
}

// Sums the contract amounts of lines that are not grey; an inactive set gives 0. With lines of
// 1,000 and 500 where the second is grey, the total is 1,000.
Decimal TfrmGmBuCon::siteTotal() const
{
    Decimal total;
    if (!cdsGmBuCon->isActive())
        return total;
    for (int r = 0; r < cdsGmBuCon->recordCount(); ++r) {
        const data::Record row = cdsGmBuCon->record(r);
        if (!isGrey(row))
            total += row.fieldByName(QStringLiteral("bckumk")).asDecimal();
    }
    return total;
}

void TfrmGmBuCon::showTotals()
{
    // An inactive set shows an empty total rather than 0.
    aggsum->setText(cdsGmBuCon->isActive() ? FormatMask(siteTotal(), kAmountFormat) : QString());
}

} // namespace qx::modules
