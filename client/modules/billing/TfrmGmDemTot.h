#pragma once

// "현장별 투입 총괄표": for one month, per site grouped by team, the contract, the progress
// billing (earlier months, the month, cumulative, remaining, rate) and the input of the three
// item classes (earlier months, the month, cumulative, rate), and billing less input; a
// subtotal per team and the grand total. Read only.

#include "Decimal.h"
#include "LedgerWindow.h"

class QButtonGroup;
class QComboBox;
class QPushButton;
class QRadioButton;

namespace qx::modules {

class TfrmGmDemTot : public LedgerWindow
{
    Q_OBJECT

public:
    static inline const QString kCaption = QStringLiteral("현장별 투입 총괄표");
    static inline const QString kSubtotal = QStringLiteral("ZZZZZZZX");
    static inline const QString kTotal = QStringLiteral("ZZZZZZZZ");

    explicit TfrmGmDemTot(WorkContext &context, QWidget *parent = nullptr);

    data::Sql listCommand() const;
    int state() const;
    void setState(int state);
    void setSumView(bool sum);
    void setOrder(int index);
    QString excelBaseName() const;
    QString reportTitle() const;
    // The rows and columns the report prints: the grid as it is on screen.
    reports::ReportArguments reportArguments() const;

    data::RecordSet *cdsGmDemTot;
    RecordSetGrid *dgrdGmDemTot;
    QComboBox *cbOrder;
    QRadioButton *rbSum, *rbDetail;
    QPushButton *btnExe, *btnExcel, *btnPrint;

protected:
    void afterRead() override;
    QString filterText() const override;

private:
    QButtonGroup *m_state;
};

} // namespace qx::modules
