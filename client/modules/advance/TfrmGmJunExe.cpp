/*
 * Lists and edits the execution amount of each classification of one site, and fills those amounts
 * from the summed execution lines. The constructor configures the LedgerWindow list, a key-row
 * pass that keeps one row per classification, a total label and the send button, then calls start.
 * sendExecution posts pending edits, reads the per-classification sums and asks for confirmation.
 * It then sends one update per sum in a single request and searches again. showTotals adds up the
 * loaded amounts.
 */
#include "TfrmGmJunExe.h"

#include "CommonProcs.h"
#include "DataErrors.h"
#include "RecordSet.h"
#include "RecordSetGrid.h"
#include "Remote.h"
#include "SiteSelector.h"

#include <QLineEdit>
#include <QPushButton>

namespace qx::modules {

using data::RecordSet;
using data::Sql;

namespace {

// The display format of dkekumk and of the total; the edit format has no group separators.
const QString kAmount = QStringLiteral("###,###,###,##0");
const QString kAmountEdit = QStringLiteral("############");
const QString kProvider = QStringLiteral("dstpFind6");

// An inner join, so a row whose dkepcode has no classification in gmitemp is not listed. The site
// sub-code is the same literal that the key-row pass and the update use.
const char *const kRows =
    " select gexe.member_mid, gexe.dkescode, gexe.dkesucode, gexe.dkepcode, gexe.dkekumk, "
    "        gexe.debigo1, gmp.ipcode, gmp.ipname "
    "   from gmdkumkexe gexe join gmitemp gmp "
    "     on gexe.member_mid = gmp.ipmid and gexe.dkepcode = gmp.ipcode "
    "  where gexe.member_mid = :mid and gexe.dkescode = :site "
    "    and gexe.dkesucode = '##########' "
    "  order by gexe.dkescode, gexe.dkepcode ";

// The execution of the site's lines whose level-1 work type points to an existing
// classification, summed per classification.
const char *const kSums =
    " select gmup.gsupcode as gsupcode, sum(coalesce(gmexe.dekumk, 0))::numeric as dekumksum "
    "   from gmdemexe gmexe, gmsubconstup gmup, gmitemp gmp "
    "  where gmexe.member_mid = gmup.member_mid "
    "    and gmexe.descode = gmup.gsuscode "
    "    and gmexe.desucode1 = gmup.gsusucode "
    "    and gmup.member_mid = gmp.ipmid "
    "    and gmup.gsupcode = gmp.ipcode "
    "    and gmexe.member_mid = :mid "
    "    and gmexe.descode = :site "
    "    and gmup.gsugubn = '1' "
    "  group by gmup.gsupcode "
    "  order by gmup.gsupcode ";

// sendExecution binds :kumk and :pcode for each sum row; the other names pass through bound() like
// the list and sum commands.
const char *const kUpdate =
    " update gmdkumkexe set dkekumk = :kumk "
    "  where member_mid = :mid and dkescode = :site and dkesucode = '##########' "
    "    and dkepcode = :pcode ";

} // namespace

TfrmGmJunExe::TfrmGmJunExe(WorkContext &context, QWidget *parent)
    : LedgerWindow(context, QStringLiteral("TfrmGmJunExe"), Scope::Site, parent)
{
    setWindowTitle(kCaption);
    site->setLookup(SiteSelector::advanceLookup());

    LedgerList rows;
    rows.recordSet = QStringLiteral("cdstGmJunExe");
    rows.provider = QStringLiteral("dstpGmJunExe");
    rows.grid = QStringLiteral("dgrdList");
    rows.table = QStringLiteral("gmdkumkexe");
    rows.keys = {QStringLiteral("member_mid"), QStringLiteral("dkescode"),
                 QStringLiteral("dkesucode"), QStringLiteral("dkepcode")};
    rows.columns = {LedgerColumn(QStringLiteral("ipcode"), QStringLiteral("분류코드"), 60, true),
                    LedgerColumn(QStringLiteral("ipname"), QStringLiteral("분류명"), 120, true),
                    LedgerColumn(QStringLiteral("dkekumk"), QStringLiteral("실행금액"), 100),
                    LedgerColumn(QStringLiteral("debigo1"), QStringLiteral("비고"), 130)};
    rows.formats = {{QStringLiteral("dkekumk"), kAmount}};
    rows.editFormats = {{QStringLiteral("dkekumk"), kAmountEdit}};
    // ipcode and ipname come from the joined gmitemp, not from gmdkumkexe, so they are kept out of
    // the writes.
    rows.notWritten = {QStringLiteral("ipcode"), QStringLiteral("ipname")};
    // Built anew for each read.
    rows.command = [this] { return listCommand(); };
    dgrdList = setList(rows);
    cdstGmJunExe = list;
    setRowsMadeByWindow();
    // The remark is typed in Hangul.
    setTextInput(dgrdList);

    // Every classification of the site group has its row; the rows of the others go.
    KeyRowCompleter::Pass pass;
    pass.table = QStringLiteral("gmdkumkexe");
    pass.keyColumns = rows.keys;
    // One wanted key per classification of the member with ipccode '0', paired with the chosen
    // site and the literal sub-code. The casts give those two select items a varchar type.
    pass.wanted = QStringLiteral(
        "select gmp.ipmid, cast(:site as varchar(10)), cast('##########' as varchar(10)), "
        "gmp.ipcode from gmitemp gmp "
        " where gmp.ipmid = :mid and gmp.ipccode = '0'");
    pass.existing = QStringLiteral(
        "select member_mid, dkescode, dkesucode, dkepcode from gmdkumkexe "
        " where member_mid = :mid and dkescode = :site and dkesucode = '##########'");
    pass.removeOrphans = true;
    setKeyRows(kProvider, {pass});

    sumdkekumk = addTotal(QStringLiteral("sumdkekumk"), QStringLiteral("계"));
    btnSend = addButton(
        QStringLiteral("btnSend"), QStringLiteral("기성현황 실행전송"), [this] { sendExecution(); },
        true);
    // Called last, after the list, the pass, the total and the button exist.
    start();
}

Sql TfrmGmJunExe::listCommand() const
{
    return bound(Sql(QString::fromUtf8(kRows)));
}

Sql TfrmGmJunExe::sumsCommand() const
{
    return bound(Sql(QString::fromUtf8(kSums)));
}

void TfrmGmJunExe::showTotals()
{
    // Adds the amount of every loaded row, and a closed list shows zero. For example, rows of
    // 1,200,000 and 350,000 give a total of 1,550,000.
    Decimal total;
    if (list && list->isActive())
        for (int r = 0; r < list->recordCount(); ++r)
            total += list->record(r).fieldByName(QStringLiteral("dkekumk")).asDecimal();
    sumdkekumk->setText(FormatMask(total, kAmount));
}

bool TfrmGmJunExe::sendExecution()
{
    // Each refusal returns false; true is returned only after the amounts were sent.
    if (!isEditable() || !site->hasSite())
        return false;
    // Pending edits are posted first, and a failed post stops the send.
    if (!postPending())
        return false;
    RecordSet sums(QStringLiteral("cdstSql"));
    data::OpenRemote(connection(), sums, kProvider, sumsCommand());
    // No sum rows means there is nothing to send, and nothing is asked.
    if (!sums.isActive() || sums.isEmpty()) {
        MsgBox(kNothingToSend, kCaption, mbOk);
        return false;
    }
    if (MsgBox(kSendQuestion, QString(), mbYesNo | mbIconQuestion) != idYes)
        return false;
    QList<Sql> updates;
    // One update per summed classification. A classification without execution lines gets no
    // update and keeps its amount, and an update whose key has no row changes nothing.
    for (sums.first(); !sums.eof(); sums.next()) {
        Sql update = bound(Sql(QString::fromUtf8(kUpdate)));
        update.bind(QStringLiteral("kumk"),
                    QVariant::fromValue(sums.fieldByName(QStringLiteral("dekumksum")).asDecimal()));
        update.bind(QStringLiteral("pcode"),
                    sums.fieldByName(QStringLiteral("gsupcode")).asString());
        updates << update;
    }
    try {
        // One request: a refused update leaves every amount as it was.
        data::ExecRemote(connection(), updates, kProvider);
    } catch (const data::RemoteError &e) {
        MsgBox(kSendFailed + QStringLiteral("\r\n\r\n") + e.text(), kCaption, mbOk | mbIconError);
        return false;
    }
    MsgBox(kSent, kCaption, mbOk);
    // Reads the list again, so the grid and the total show the sent amounts.
    search();
    return true;
}

} // namespace qx::modules
