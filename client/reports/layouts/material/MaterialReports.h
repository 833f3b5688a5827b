#pragma once

// The material sheets: 자재비 청구 per supplier (GMQ52010), per supplier and site with the
// payment dates (GMQ53010, 15 − k site columns a page, k the payment columns shown), and the
// material cost per site (GMQ51010, 17 site columns a page). The windows hand over their own
// rows and, for the two cross tables, their site and payment columns.

#include "ReportRegistry.h"

#include <QString>
#include <QStringList>

namespace qx::reports {

// What a cross table hands to its paged layout.
struct MaterialCrossContext
{
    QStringList siteTitles; // in column order
    QStringList siteFields; // kum1 … kumN
    QStringList paymentTitles; // GMQ53010: the payment columns shown, in slot order
    QStringList paymentFields;
    DataSourcePtr rows;

    ReportArguments arguments() const;
};

// "자재비청구", A4 landscape, over the per-supplier summary's rows:
//   qrbHeader          the decoration
//   ColumnHeaderBand1  "NO" "분류" "업체명" "전월미지급액" "금회금액" "합계" "기지급액" "공제금액"
//                      "유보금액" "잔액" "실지급액" "비고"
//   DetailBand1        row number, cjtype (first of each type), cname, the amounts, cjdbigo
//   QRBand1            "합계" and the sums
class TfrmGMQ52010
{
public:
    static inline const QString code = QStringLiteral("GMQ52010");
    static inline const QString className = QStringLiteral("TfrmGMQ52010");
    static ReportLayout create(const ReportArguments &arguments);
    // "2026년 03월 자재비 청구"
    static QString title(int year, int month);
};

// "자재비청구", A3 landscape: 15 column columnSlots a page; 15 − k of them take the next sites, the k
// on the right of the last page take the payment columns; "잔액" and "비고" close the row.
class TfrmGMQ53010
{
public:
    static inline const QString code = QStringLiteral("GMQ53010");
    static inline const QString className = QStringLiteral("TfrmGMQ53010");
    static constexpr int columnSlots = 15;
    static ReportLayout create(const ReportArguments &arguments);
    static QString title(int year, int month);
    // Pages needed for n sites and k payment columns.
    static int pageCount(int sites, int payments);
};

// "현장별 자재비집계", A3 landscape: 17 site columns a page and the row's total over every site
// ("소계" while further pages follow, "합계" on the last).
class TfrmGMQ51010
{
public:
    static inline const QString code = QStringLiteral("GMQ51010");
    static inline const QString className = QStringLiteral("TfrmGMQ51010");
    static constexpr int columnSlots = 17;
    static ReportLayout create(const ReportArguments &arguments);
    static QString title(int year, int month);
};

void registerMaterialReports(ReportRegistry &registry);

} // namespace qx::reports
