#pragma once

// The database side of printing: the per-report print options of the member (prtopt), the
// signing line last chosen for the report, and the approvers of the chosen line and of the
// member's fixed second line (signdetail), which the report engine prints in the page header.

#include "RecordSet.h"
#include "Sql.h"

#include <QString>
#include <QStringList>

namespace qx::data {
class Connection;
}

namespace qx {

// Print options of this program are kept under group "61"; other programs of the member keep
// theirs beside them.
inline const QString kPrintOptionGroup = QStringLiteral("61");
// The member's fixed second signing line, printed under the chosen one on every report.
inline const QString kFixedSignLine = QStringLiteral("99999999");
inline const QString noPrintDataText = QStringLiteral("출력할 데이터가 없습니다.");

// Margins of a report printed for the first time. Most reports take 10, 10, 10.
struct PrintOptionDefaults
{
    QString top = QStringLiteral("10");
    QString bottom = QStringLiteral("10");
    QString left = QStringLiteral("10");
};

// What the page header of a printed document carries: the title, the approver titles of the
// chosen signing line and of the fixed line in their order, and today ("yyyymmdd").
struct PrintHeader
{
    QString title;
    QStringList approvers1;
    QStringList approvers2;
    QString today;
};

// Reads the member's print options of the report into `cdstPrtopt` (provider dstpPrtoptFind).
// A report printed for the first time gets its row first: the title, the default margins, no
// picture, zeros. False when the options cannot be read (the set is then closed); a refused
// insert throws RemoteError.
bool LoadPrintOptions(data::Connection &connection, data::RecordSet &cdstPrtopt,
                      const QString &memberId, const QString &reportCode, const QString &title,
                      const PrintOptionDefaults &defaults = PrintOptionDefaults());

// Remembers the signing line in the report's options (posign1) and sends the change at once.
// Without an options row nothing is sent.
data::ApplyResult StorePrintSignLine(data::Connection &connection, data::RecordSet &cdstPrtopt,
                                     const QString &signLine);

// Reads the approvers of a signing line, in the order of sdseq, into `recordSet` and returns
// their titles (trimmed). A line without approvers gives none.
QStringList LoadSignLine(data::Connection &connection, data::RecordSet &recordSet,
                         const QString &provider, const QString &memberId, const QString &signLine);

// The member's signing lines in use, for the lookup beside the signing-line box.
data::Sql SignLineLookupCommand(const QString &memberId);

} // namespace qx
