/*
 * Builds the code-table windows of the base module: each constructor hands its table spec to
 * CodeTableWindow and then calls start(). The occupation window replaces the row save so that only
 * the member's two option values are written to gmocctype, by updating the existing row or
 * inserting a new one. The customer window brings customeroption into step with customer for the
 * session's member before the list is read, adding missing pairs and deleting pairs whose customer
 * is gone. That work uses cdstSql and a second record set on the same connection.
 */
#include "BaseCodeTables.h"

#include "CommonProcs.h"
#include "DataErrors.h"
#include "RecordSet.h"
#include "Remote.h"
#include "Session.h"

namespace qx::modules::base {

TfrmBaseGongTy::TfrmBaseGongTy(QWidget *parent) : CodeTableWindow(gongTySpec(), parent)
{
    start();
}

TfrmBaseNmChTy::TfrmBaseNmChTy(QWidget *parent) : CodeTableWindow(nmChTySpec(), parent)
{
    start();
}

TfrmBaseNmChItem::TfrmBaseNmChItem(QWidget *parent) : CodeTableWindow(nmChItemSpec(), parent)
{
    start();
}

TfrmBaseJunTy::TfrmBaseJunTy(QWidget *parent) : CodeTableWindow(junTySpec(), parent)
{
    start();
}

TfrmBaseJunItem::TfrmBaseJunItem(QWidget *parent) : CodeTableWindow(junItemSpec(), parent)
{
    start();
}

TfrmBaseItemR::TfrmBaseItemR(QWidget *parent) : CodeTableWindow(itemRSpec(), parent)
{
    start();
}

TfrmBaseItemS::TfrmBaseItemS(QWidget *parent) : CodeTableWindow(itemSSpec(), parent)
{
    start();
}

TfrmBaseTaxItem::TfrmBaseTaxItem(QWidget *parent) : CodeTableWindow(taxItemSpec(), parent)
{
    start();
}

TfrmBaseBubun::TfrmBaseBubun(QWidget *parent) : CodeTableWindow(bubunSpec(), parent)
{
    start();
}

TfrmBaseCustTy::TfrmBaseCustTy(QWidget *parent) : CodeTableWindow(custTySpec(), parent)
{
    start();
}

// ---- occupations -------------------------------------------------------------------------------

TfrmBaseOcct::TfrmBaseOcct(QWidget *parent) : CodeTableWindow(occtSpec(), parent)
{
    start();
}

void TfrmBaseOcct::saveRow()
{
    data::RecordSet &set = *recordSet();
    const QString ocode = set.fieldByName(QStringLiteral("ocode")).asString();
    const QString option1 = set.fieldByName(QStringLiteral("ooption1")).asString().trimmed();
    const QString option2 = set.fieldByName(QStringLiteral("ooption2")).asString().trimmed();
    // A blank member_mid means the listed occupation has no gmocctype row for this member yet, so
    // the update is skipped and only the insert runs.
    const bool hasOptionsRow = !IsBlank(set.fieldByName(QStringLiteral("member_mid")).asString());
    const data::Sql insert =
        data::Sql("insert into gmocctype (member_mid, ocode, ooption1, ooption2) "
                  "values (:mid, :ocode, :o1, :o2)")
            .bind("mid", session().memberId)
            .bind("ocode", ocode)
            .bind("o1", option1)
            .bind("o2", option2);
    const data::Sql update = data::Sql("update gmocctype set ooption1 = :o1, ooption2 = :o2 "
                                       "where member_mid = :mid and ocode = :ocode")
                                 .bind("mid", session().memberId)
                                 .bind("ocode", ocode)
                                 .bind("o1", option1)
                                 .bind("o2", option2);
    // ExecRemote's result is compared with zero here, so an update that touches no rows falls
    // through to the insert. For example, a row with member_mid set whose gmocctype row was
    // deleted makes the update return 0, and the insert follows.
    try {
        // An options row removed meanwhile is written anew rather than updated into nothing.
        if (!hasOptionsRow || data::ExecRemote(connection(), update, cdstSql->providerName()) == 0)
            data::ExecRemote(connection(), insert, cdstSql->providerName());
    } catch (const data::RemoteError &e) {
        // The detail, when there is one, follows the message after a carriage return. Abort is
        // thrown after the box is shown, so the field writes below are skipped and the row keeps
        // its old values.
        QString text = e.message();
        if (!e.detail().isEmpty())
            text += u'\r' + e.detail();
        MsgBox(text, definition().caption, mbOk | mbIconError);
        throw data::Abort();
    }
    // The trimmed values and the member id are written back so the row matches what was stored.
    // Its next save then sees a non-blank member_mid and takes the update path.
    set.fieldByName(QStringLiteral("member_mid")).setAsString(session().memberId);
    set.fieldByName(QStringLiteral("ooption1")).setAsString(option1);
    set.fieldByName(QStringLiteral("ooption2")).setAsString(option2);
}

// ---- customers ---------------------------------------------------------------------------------

TfrmBaseCust::TfrmBaseCust(QWidget *parent) : CodeTableWindow(custSpec(), parent)
{
    // The set is created on this window's connection with provider dstpFind7 before start(). This
    // lets the orphan check in readPrepare be opened apart from cdstSql.
    cdstSql2 = new data::RecordSet(QStringLiteral("cdstSql2"), this);
    cdstSql2->setConnection(&connection());
    cdstSql2->setProviderName(QStringLiteral("dstpFind7"));
    start();
}

void TfrmBaseCust::readPrepare()
{
    // Customers come and go in another program: each opening gives the new ones an options row
    // (with no class yet) and drops the rows of the removed ones, so that the list below is the
    // member's customers.
    const QString missing =
        QStringLiteral("select cu.member_mid, cu.ccode from customer cu where cu.member_mid = :mid "
                       "except select cuo.member_mid, cuo.ccode from customeroption cuo "
                       "where cuo.member_mid = :mid");
    // The query is opened first so that the insert runs only when it returns rows. The insert
    // reuses the same select text, so it adds exactly the customer pairs that have no options row.
    if (data::OpenRemote(connection(), *cdstSql, QStringLiteral("dstpFind6"),
                         bound(data::Sql(missing))) &&
        !cdstSql->isEmpty())
        data::ExecRemote(
            connection(),
            bound(data::Sql(QStringLiteral("insert into customeroption (member_mid, ccode) ") +
                            missing)),
            QStringLiteral("dstpFind6"));
    // The set is closed whether or not the open or the insert succeeded, so cdstSql is left free.
    cdstSql->close();

    const QString orphans = QStringLiteral(
        "select cuo.member_mid, cuo.ccode from customeroption cuo where cuo.member_mid = :mid "
        "except select cu.member_mid, cu.ccode from customer cu where cu.member_mid = :mid");
    // The delete matches on the (member_mid, ccode) pair. For example, options rows (m, A) and (m,
    // B) with only customer (m, A) give orphan (m, B), and only that row is deleted.
    if (data::OpenRemote(connection(), *cdstSql2, QStringLiteral("dstpFind7"),
                         bound(data::Sql(orphans))) &&
        !cdstSql2->isEmpty())
        data::ExecRemote(connection(),
                         bound(data::Sql(QStringLiteral("delete from customeroption "
                                                        "where (member_mid, ccode) in (") +
                                         orphans + QStringLiteral(")"))),
                         QStringLiteral("dstpFind7"));
    cdstSql2->close();
}

} // namespace qx::modules::base
