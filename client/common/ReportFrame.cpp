/*
 * Reads and writes a member's print options for one report in the prtopt table through the
 * dstpPrtoptFind provider, and reads sign lines. LoadPrintOptions opens the report's row, and when
 * there is none it inserts one with the given title and margins and reads it again.
 * StorePrintSignLine then writes the sign line into that loaded record set and applies it back, so
 * it needs LoadPrintOptions to have run first. LoadSignLine lists a sign line's names in order,
 * and SignLineLookupCommand builds the query for choosing a sign line.
 */
#include "ReportFrame.h"

#include "Connection.h"
#include "Remote.h"

namespace qx {

namespace {

const QString kPrtoptProvider = QStringLiteral("dstpPrtoptFind");
// The columns that identify a prtopt row when changes are applied; they match the where clause of
// the read and the conflict target of the insert.
const QStringList kPrtoptKey = {QStringLiteral("member_mid"), QStringLiteral("pogubn"),
                                QStringLiteral("popcode")};

data::Sql printOptionsCommand(const QString &memberId, const QString &reportCode)
{
    // One command serves both the first read and the read after the insert, so both select the
    // same row.
    return data::Sql("select * from prtopt where member_mid = :mid "
                     "  and pogubn = :group "
                     "  and popcode = :code "
                     "order by popcode ")
        .bind("mid", memberId)
        .bind("group", kPrintOptionGroup)
        .bind("code", reportCode);
}

} // namespace

bool LoadPrintOptions(data::Connection &connection, data::RecordSet &cdstPrtopt,
                      const QString &memberId, const QString &reportCode, const QString &title,
                      const PrintOptionDefaults &defaults)
{
    const data::Sql read = printOptionsCommand(memberId, reportCode);
    // A failed read returns false at once, and no insert is tried.
    if (!data::OpenRemote(connection, cdstPrtopt, kPrtoptProvider, read))
        return false;
    if (!cdstPrtopt.isEmpty())
        return true;
    // Two users printing the report for the first time at once both get here; the second
    // insert then finds the row and leaves it.
    data::ExecRemote(connection,
                     data::Sql("insert into prtopt (member_mid,pogubn,popcode, potitle, potop,"
                               " pobottom, poleft, popic, poisopos, popaperpos, poofficepos,"
                               " pochk) values ( :mid, :group, :code, :title, :top, :bottom,"
                               " :left, '', 0,0,0,0 )"
                               " on conflict (member_mid, pogubn, popcode) do nothing")
                         .bind("mid", memberId)
                         .bind("group", kPrintOptionGroup)
                         .bind("code", reportCode)
                         .bind("title", title)
                         .bind("top", defaults.top)
                         .bind("bottom", defaults.bottom)
                         .bind("left", defaults.left),
                     kPrtoptProvider);
    // Reading again leaves the record set holding whichever row now exists, this call's insert or
    // another user's, and the result of that read is returned.
    return data::OpenRemote(connection, cdstPrtopt, kPrtoptProvider, read);
}

data::ApplyResult StorePrintSignLine(data::Connection &connection, data::RecordSet &cdstPrtopt,
                                     const QString &signLine)
{
    // With no row loaded, a default ApplyResult comes back and nothing is written.
    if (!cdstPrtopt.isActive() || cdstPrtopt.isEmpty())
        return {};
    // Only the first row gets the sign line.
    cdstPrtopt.first();
    cdstPrtopt.edit();
    cdstPrtopt.fieldByName(QStringLiteral("posign1")).setAsString(signLine);
    cdstPrtopt.post();
    // Changes are applied to prtopt matched by member, group and code.
    return cdstPrtopt.applyUpdates(connection, QStringLiteral("prtopt"), kPrtoptKey);
}

QStringList LoadSignLine(data::Connection &connection, data::RecordSet &recordSet,
                         const QString &provider, const QString &memberId, const QString &signLine)
{
    QStringList names;
    const bool read = data::OpenRemote(connection, recordSet, provider,
                                       data::Sql(" select * from signdetail "
                                                 "  where sign_member_mid = :mid "
                                                 "    and sign_sicode = :line "
                                                 "  order by sdseq ASC ")
                                           .bind("mid", memberId)
                                           .bind("line", signLine));
    // A failed read gives an empty list, the same as a sign line with no names.
    if (!read)
        return names;
    // One trimmed name per row, in ascending sdseq order.
    for (int r = 0; r < recordSet.recordCount(); ++r)
        names.append(recordSet.record(r).value(QStringLiteral("sdname")).toString().trimmed());
    return names;
}

data::Sql SignLineLookupCommand(const QString &memberId)
{
    // Only builds the command; the caller runs it for the lookup, which lists the member's signs
    // whose sinuse is '0'.
    return data::Sql("select sign.sicode, sign.siname   from sign "
                     " where sign.member_mid = :mid and "
                     "       sign.sinuse = '0' ")
        .bind("mid", memberId);
}

} // namespace qx
