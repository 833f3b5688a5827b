/*
 * Builds SQL text for the material claim lines as plain strings, for callers to embed and bind.
 * claimLines gives one parenthesised subquery that joins each claim line of :mid and :month to its
 * earlier payments and its material costs, using paymentsSum for the payment slots. claimLinesOf
 * reuses that text under another month placeholder; nothing here runs a query.
 */
#include "MaterialSql.h"

#include <QStringList>

namespace qx::modules::material {

// Loops over slots 1 to 10, so alias "j." yields (coalesce(j.cjdkumk1, 0) + … +
// coalesce(j.cjdkumk10, 0)), and an empty alias leaves the columns unqualified.
QString paymentsSum(const QString &alias)
{
    QStringList parts;
    for (int i = 1; i <= 10; ++i)
        parts << QStringLiteral("coalesce(%1cjdkumk%2, 0)").arg(alias).arg(i);
    return u'(' + parts.join(QStringLiteral(" + ")) + u')';
}

QString claimLines(const QString &supplierCondition)
{
    // The first join sums earlier payments per member, site and supplier; the second splits costs
    // up to :month into before and now. Example: before 500, premi 300 and now 100 give cjkumk
    // 200, cjkumk1 100 and cjsum 300. The condition is pasted after the month filter, so it must
    // begin with "and"; an empty one keeps every supplier.
    return QStringLiteral(
               "(select j.*, "
               "        (coalesce(a.before, 0) - coalesce(jj.premi, 0))::numeric cjkumk, "
               "        a.now::numeric cjkumk1, "
               "        (coalesce(a.before, 0) - coalesce(jj.premi, 0) + a.now)::numeric cjsum "
               "   from gmjjindem j "
               "   left outer join (select cjmid, cjdscode, cjdccode, "
               "                           sum(coalesce(cjdprekumk, 0) + coalesce(cjdgongkumk, 0) "
               "                               + coalesce(cjdkumk0, 0) + ") +
           paymentsSum(QString()) +
           QStringLiteral(") premi "
                          "                      from gmjjindem "
                          "                     where cjmid = :mid and cjddate < :month "
                          "                     group by cjmid, cjdscode, cjdccode) jj "
                          "     on jj.cjmid = j.cjmid and jj.cjdscode = j.cjdscode "
                          "    and jj.cjdccode = j.cjdccode "
                          "   left outer join (select cjmid, cjscode, cjccode, "
                          "                           sum(case when cjdate < :month "
                          "                                    then coalesce(cjkumk, 0) else 0 end) before, "
                          "                           sum(case when cjdate = :month "
                          "                                    then coalesce(cjkumk, 0) else 0 end) now "
                          "                      from gmjjinput "
                          "                     where cjmid = :mid and cjdate <= :month "
                          "                     group by cjmid, cjscode, cjccode) a "
                          "     on a.cjmid = j.cjmid and a.cjscode = j.cjdscode "
                          "    and a.cjccode = j.cjdccode "
                          "  where j.cjmid = :mid and j.cjddate = :month ") +
           supplierCondition + QStringLiteral(")");
}

QString claimLinesOf(const QString &monthParam, const QString &supplierCondition)
{
    QString text = claimLines(supplierCondition);
    // Every :month is rewritten, e.g. to ":prev", and the caller then binds that name.
    text.replace(QStringLiteral(":month"), monthParam);
    return text;
}

} // namespace qx::modules::material
