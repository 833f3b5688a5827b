#pragma once

// "현장별 기성 청구현황": the progress billing claimed from the clients, one line per site for a
// month (the month's line of every site in progress is made by the window), with the contract,
// the billing of earlier months, the month's billing (typed here), the cumulative and remaining
// billing, the billing of the year and the rates against the contract; one line for the other
// works (kept in 기타공사 기성 청구관리) and the total line below.

#include "Decimal.h"
#include "LedgerWindow.h"

class QButtonGroup;
class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace qx::modules {

class TfrmGmDem : public LedgerWindow
{
    Q_OBJECT

public:
    static inline const QString kCaption = QStringLiteral("현장별 기성 청구현황");
    static inline const QString kOtherWorks = QStringLiteral("ZZZZZZZZZY");
    static inline const QString kOtherRefused = QStringLiteral(
        "기타/종료공사의 금액은 입력할 수 없습니다.\r기타/종료공사 기성 청구관리에서 작업하세요");

    explicit TfrmGmDem(WorkContext &context, QWidget *parent = nullptr);

    // The lines of the month (sites, then the other works) and their total line.
    data::Sql linesCommand() const;
    data::Sql totalCommand() const;
    // "진행" 0, "마감" 1, "전체" 2.
    int state() const;
    void setState(int state);
    // "합계" (true) hides the per-part columns; "상세" shows them.
    void setSumView(bool sum);
    void setOrder(int index);

    static QString rateText(const Decimal &value, const Decimal &contract);
    QString excelBaseName() const;
    QString reportTitle() const;
    // The rows and columns the report prints: the grid as it is on screen.
    reports::ReportArguments reportArguments() const;

    data::RecordSet *cdsGmDem;
    data::RecordSet *cdsGmDemSum;
    RecordSetGrid *dgrdGmDem;
    RecordSetGrid *dgrdGmDemSum;
    QComboBox *cbOrder;
    QLineEdit *edtSearch;
    QRadioButton *rbSum, *rbDetail;
    QRadioButton *rbIng, *rbEnd, *rbAll;
    QPushButton *btnExe, *btnExcel, *btnPrint;

protected:
    void afterRead() override;
    void showTotals() override;
    QString filterText() const override;

private:
    QString linesText() const;
    QButtonGroup *m_state;
};

} // namespace qx::modules
