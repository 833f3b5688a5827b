#pragma once

#include "ReportRegistry.h"

#include <QString>

namespace qx::reports {

// What the management attendance list (TfrmGmBeList) hands to its layout: the day searched and
// the day before it ("yyyymmdd"), and the list's rows as they are on screen.
struct GMQ47010Context
{
    QString day;
    QString previousDay;
    DataSourcePtr rows;

    ReportArguments arguments() const;
};

// "관리출퇴근리스트", A4 portrait:
//   qrbHeader          the decoration
//   ColumnHeaderBand1  담당PM 현장명 소장 및 공무, "전일퇴근" over "(yyyy년mm월dd일)" of the day
//                      before, "금일출근" over that of the day, 비고
//   DetailBand1        puname sname lname predt nowdt, an empty remark to write in
//   SummaryBand1       the number of "조퇴", of "지각" and of both
class TfrmGMQ47010
{
public:
    static inline const QString code = QStringLiteral("GMQ47010");
    static inline const QString className = QStringLiteral("TfrmGMQ47010");

    static ReportLayout create(const ReportArguments &arguments);
};

} // namespace qx::reports
