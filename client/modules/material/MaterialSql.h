#pragma once

// The derived amounts of the material claims, shared by the claim window, its per-supplier
// summary and the supplier/site cross table. For a claim line (supplier C, site S, month :month):
//   premi   paid before: the claim lines of C and S in earlier months, 기지급액 + 공제금액 +
//           직불금액 + 지급금액1 … 10 (retention is owed again later, so it is not counted);
//   before  material cost of C and S in earlier months (gmjjinput.cjkumk);
//   now     material cost of C and S in :month; null when C and S have no cost at all;
//   cjkumk  "전월미지급" = before − premi;  cjkumk1 "금회금액" = now;  cjsum "합계" = both.

#include <QString>

namespace qx::modules::material {

// The sum of the ten payment slots of an alias ("j." or ""), nulls as 0.
QString paymentsSum(const QString &alias);

// The claim lines of :mid and :month with cjkumk, cjkumk1 and cjsum; a subquery text
// (alias it). `supplierCondition` narrows the lines (" and j.cjdccode = :supplier ").
QString claimLines(const QString &supplierCondition = QString());
// The same for the month bound as `monthParam` (":prev").
QString claimLinesOf(const QString &monthParam, const QString &supplierCondition = QString());

} // namespace qx::modules::material
