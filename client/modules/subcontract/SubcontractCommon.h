#pragma once

// What the partial-responsibility windows share: the team's work-type breakdown at a site, the
// whole site's breakdown with names and orders, the colours, the texts and the rule that an
// amount follows quantity × unit price.

#include "Decimal.h"

#include <QColor>
#include <QString>
#include <QVariant>

namespace qx::data {
class RecordSet;
}

namespace qx::modules::subcontract {

inline const QString kTeamDiffers =
    QStringLiteral("실행입력의 부분책임팀과 다릅니다.\r금액을 입력하실수 없습니다.");
// A line whose work type another team holds now.
inline const QColor kGrey = QColor(0xF4, 0xF4, 0xF4);
// A billed line past its contract ($8000FF in the toolkit's blue-green-red order).
inline const QColor kOverContract = QColor(0xFF, 0x00, 0x80);

inline const QString kAmountFormat = QStringLiteral("###,###,###,###");
inline const QString kAmountEditFormat = QStringLiteral("############");

// The team's (level 1, level 2 or "#", level 3 or "#") combinations at the site: one row per
// level-2 type the team holds and per level-3 type under it. Binds :mid, :site, :team.
// Columns: member_mid, gsuscode, gslsucodeup, gsusucode, gssucode, gsusucode3.
QString teamBreakdown();
// The whole site's breakdown with names and orders (binds :mid, :site): gsusucode1,
// gsusucode2, gsusucode3, gslsucodeup, suname1..3, seq1..3 (texts), gsunit.
QString siteBreakdown();

// The amount of the current row follows quantity × price, cut toward zero, whenever one of the
// two changed in this edit; an amount typed by hand stays until then.
class FollowingAmount
{
public:
    FollowingAmount(QString qty, QString price, QString amount)
        : m_qty(std::move(qty)), m_price(std::move(price)), m_amount(std::move(amount))
    {
    }
    // Call on every change of the current row while it is edited.
    void follow(data::RecordSet &rs);
    // Call when an edit starts or ends.
    void reset() { m_seen = false; }

private:
    QString m_qty, m_price, m_amount;
    bool m_seen = false;
    QVariant m_lastQty, m_lastPrice;
    bool m_busy = false;
};

// The percentage of `part` in `whole` as the windows show it: cut to one decimal, "#,##0.##"
// and "%"; empty when zero or without a whole.
QString BillPercentText(const Decimal &part, const Decimal &whole);
Decimal BillPercent(const Decimal &part, const Decimal &whole);

} // namespace qx::modules::subcontract
