#pragma once

#include "ReportListWindow.h"

namespace qx::modules {

// 거래처별 자재비 청구: the material claims of the month summed per supplier, printed through
// GMQ52010 and written to a spreadsheet with a total row made here from the rows on screen.
class TfrmGmJJInDemInq : public ReportListWindow
{
    Q_OBJECT

public:
    static inline const QString kCaption = QStringLiteral("거래처별 자재비 청구");
    static inline const QString kNothing = QStringLiteral("작업할 내용이 없습니다.");
    static const QStringList kAmountFields;

    explicit TfrmGmJJInDemInq(WorkContext &context, QWidget *parent = nullptr);

    data::Sql listCommand() const;
    QString reportTitle() const;
    QString excelBaseName() const;
    // The rows on screen and one total row ("합계", code 'ZZZZ', type 'ZZ') in the order chosen.
    void fillExcelRows();
    // "엑셀저장": the stale check, then the rows with their total row.
    bool saveExcel();

    data::RecordSet *cdsGmJJInDemInq;
    data::RecordSet *cdsGmJJInDemInqExcell;
    RecordSetGrid *dgrdExcell;
};

} // namespace qx::modules
