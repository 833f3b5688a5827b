/*
 * Shared by the partial-responsibility windows: two breakdown queries built on the same
 * three-level join, the rule that keeps an amount equal to quantity × price during an edit, and
 * the bill percentage with its display text.
 */
#include "SubcontractCommon.h"

#include "CommonProcs.h"
#include "RecordSet.h"

#include <QScopeGuard>

namespace qx::modules::subcontract {

QString teamBreakdown()
{
    // Level-1 rows of the site joined to their level-2 and level-3 types; a blank code becomes
    // '#', and the team test on the level-2 row keeps only the team's combinations.
    return QStringLiteral(
        "select m.member_mid, m.gsuscode, s.gslsucodeup, m.gsusucode, "
        "(case when trim(s.gssucode) <> '' then s.gssucode else '#' end)::varchar(10) gssucode, "
        "(case when trim(m3.gsusucode) <> '' then m3.gsusucode else '#' end)::varchar(10) "
        "gsusucode3 from gmsubconstup m left outer join gmsubconst s on m.member_mid = "
        "s.member_mid and m.gsuscode = s.gsscode and m.gsusucode = s.gslsucode left outer join "
        "gmsubconstup m3 on s.member_mid = m3.member_mid and s.gsscode = m3.gsuscode and "
        "s.gssucode = m3.gsusucodeup and m3.gsugubn = '3' where m.member_mid = :mid and "
        "m.gsuscode = :site and m.gsugubn = '1' and trim(s.gslsucodeup) = :team");
}

QString siteBreakdown()
{
    return QStringLiteral(
        "select m.member_mid, m.gsuscode, trim(coalesce(s.gslsucodeup, ''))::varchar(10) "
        "gslsucodeup, m.gsusucode gsusucode1, m.gsusuname suname1, "
        "coalesce(m.gsuorder, 0)::varchar(5) seq1, "
        "(case when trim(s.gssucode) <> '' then s.gssucode else '#' end)::varchar(10) gsusucode2, "
        "s.gssuname suname2, coalesce(s.gsqty, 0)::varchar(5) seq2, s.gsunit, "
        "(case when trim(m3.gsusucode) <> '' then m3.gsusucode else '#' end)::varchar(10) "
        "gsusucode3, m3.gsusuname suname3, coalesce(m3.gsuorder, 0)::varchar(5) seq3 "
        "from gmsubconstup m left outer join gmsubconst s on m.member_mid = s.member_mid and "
        "m.gsuscode = s.gsscode and m.gsusucode = s.gslsucode left outer join gmsubconstup m3 "
        "on s.member_mid = m3.member_mid and s.gsscode = m3.gsuscode and s.gssucode = "
        "m3.gsusucodeup and m3.gsugubn = '3' where m.member_mid = :mid and m.gsuscode = :site "
        "and m.gsugubn = '1'");
}

void FollowingAmount::follow(data::RecordSet &rs)
{
    // m_busy stops the nested call that setting the amount triggers; nothing happens outside an
    // edit.
    if (m_busy || rs.state() == data::RecordSet::State::Browse)
        return;
    m_busy = true;
    auto done = qScopeGuard([this] { m_busy = false; });
    const data::Field q = rs.fieldByName(m_qty);
    const data::Field p = rs.fieldByName(m_price);
    // The first call of an edit stores the row's old values, so a quantity or price already
    // changed from them recomputes the amount.
    if (!m_seen) {
        m_seen = true;
        m_lastQty = q.oldValue();
        m_lastPrice = p.oldValue();
    }
    // Two nulls count as equal, a null and a value as different.
    const auto same = [](const QVariant &a, const QVariant &b) {
        if (a.isNull() || b.isNull())
            return a.isNull() == b.isNull();
        return a == b;
    };
    // Neither quantity nor price changed since the last call, so an amount typed by hand stays.
    if (same(q.value(), m_lastQty) && same(p.value(), m_lastPrice))
        return;
    m_lastQty = q.value();
    m_lastPrice = p.value();
    rs.fieldByName(m_amount).setAsDecimal(TruncNumber(q.asDecimal() * p.asDecimal()));
}

Decimal BillPercent(const Decimal &part, const Decimal &whole)
{
    // A whole of zero or below gives 0 instead of dividing; part 1 of whole 3 gives 33.333333.
    if (!(whole > Decimal()))
        return Decimal();
    return (part * Decimal(100)).divided(whole, 6);
}

QString BillPercentText(const Decimal &part, const Decimal &whole)
{
    // Cut to one decimal: 33.333333 shows as "33.3%", while 0.04 becomes 0 and so an empty text.
    const Decimal p = BillPercent(part, whole).truncated(1);
    if (p.isZero())
        return QString();
    return FormatMask(p, u"#,##0.##") + u'%';
}

} // namespace qx::modules::subcontract
