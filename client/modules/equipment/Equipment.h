#pragma once

// What the equipment and outsourcing windows share: the kind of a contract, the formats, the
// site lookup of these windows, the earlier months' sums of a claim line and the figures the
// windows derive from them, and the right the windows follow.

#include "SiteSelector.h"

#include <QString>
#include <QStringList>

namespace qx {
struct GridCellStyle;
namespace data {
class Record;
class RecordSet;
} // namespace data
} // namespace qx

namespace qx::modules {

class WorkWindow;

namespace equipment {

// The kind of a contract (jagubn, jdgubn): '0' outsourced work, '1' equipment.
inline const QString kOutsourced = QStringLiteral("외주공사비");
inline const QString kEquipment = QStringLiteral("장비비");
// The kind's text, empty for any other code.
QString kindName(const QString &kind);
// The code of a kind's text, empty for any other text.
QString kindCode(const QString &name);

inline const QString kAmount = QStringLiteral("###,###,###,###");
inline const QString kContractAmount = QStringLiteral("###,###,###,###,###");
inline const QString kAmountEdit = QStringLiteral("############");
inline const QString kNothingToSave = QStringLiteral("작업할 내용이 없습니다.");
inline const QString kLineGone =
    QStringLiteral("기성청구 내역이 없습니다. 다시 조회하십시오.");
inline const QString kNothingToPrint = QStringLiteral("출력할 데이터가 없습니다.");

// The sites in use ("scuse" = '0'), by name, titled "현장명;현장코드" (160, 70).
SiteSelector::Lookup siteLookup();

// The earlier months' sums of the claim lines of a member, grouped by site, kind, supplier and
// work name (or without the work name): prejddemkumk, prejdtaxkumk and prekumk, the payments
// of those months (direct payment, payments 1 to 10 and the amount paid otherwise, and with
// `withDeduction` the deduction too). :mid and :month are bound by the caller; `site`, when not
// empty, is a further condition ("and jdscode = :site").
QString earlierSums(bool withWorkName, bool withDeduction, const QString &site = {});
// The amounts of a claim line the statements sum, in order: jakumk, the stored amounts,
// payments 1 to 10 and the three earlier sums.
QStringList statementAmounts();
// The month's claim lines of every site of the member (:mid, :month), each with its contract
// amount and the earlier months' sums, every amount a number (nulls as 0): jdmid, jdddate,
// jdscode, jdgubn, jdccode, jdgong, jdbigo and statementAmounts().
QString claimLinesOfMonth(bool withDeduction);
// The sums of statementAmounts() over `alias`, each under its own name.
QString statementSums(const QString &alias);
// Writes the changed fields among `fields` of a statement row to its claim line (by member,
// month, site, kind, supplier and work name); false, after telling the user, when the server
// refused it or the line is not there.
bool writeClaimLine(WorkWindow &window, const data::RecordSet &row, const QStringList &fields,
                    const QString &caption);

// The sum of payments 1 to 10 of a claim line (alias `alias`), nulls as 0.
QString paymentsSum(const QString &alias, int upTo = 10);

// Declares the figures the windows derive per claim line (calcdem "기성누계", calcdemjan
// "기성잔액", calcjdtax "계산서 누계", calcpremi "전회 미지급액", calcgong "공제합계", calcjan
// "잔액합계") and computes them on every row; a row without one of the stored amounts counts
// it as 0.
void deriveClaimFigures(data::RecordSet &rows);
void computeClaimFigures(data::RecordSet &rows);

// The rows of the statements: claim lines and the total rows marked by codes that sort last
// (site "ZZZZZZZZZZ", kind "Z", supplier "ZZZZ").
enum class RowKind
{
    Line,
    Subtotal,  // a site and kind, supplier "ZZZZ"
    SiteTotal, // a site, kind "Z", supplier "ZZZZ"
    GrandTotal // all three codes
};
inline const QString kTotalSite = QStringLiteral("ZZZZZZZZZZ");
RowKind rowKindOf(const data::Record &row);
RowKind rowKindOf(const data::RecordSet &rows);
// Declares and computes the statements' texts: calcsname "현장명" (cleared on subtotal and
// site-total rows, "합계" on the grand total), calccname "업체명" ("소계" on subtotal rows,
// cleared on the other totals) and calcname "업체구분" ("현장계" on site totals, cleared on
// subtotal and grand-total rows), with the claim figures.
void deriveStatementFigures(data::RecordSet &rows);
// Grand total silver, site total in the button-face colour, subtotal light blue, black text;
// total rows are never edited.
void paintStatementRow(const data::Record &row, GridCellStyle &style);

// The claim and statement windows follow the right of "자재비 청구" as the material claims do,
// and never allow more than their own menu item gives (the server holds writes to that item).
void followClaimRight(WorkWindow &window);

} // namespace equipment
} // namespace qx::modules
