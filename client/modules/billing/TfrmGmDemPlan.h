#pragma once

// "현장별 매출현황 집계표": the sales of one year per site, grouped by client, by construction type
// or by progress, with the contract, the sales before the year, of January to November and of
// December, the year's sales, the amount carried over and the next year's expected sales; two
// hand-kept lines (other works, new sites) below the sites. The expected sales are typed on
// every line, December's sales only on the two hand-kept lines (a site's come from its billing).
//
// The year starts at the session's year (the old window started at a fixed year).

#include "Decimal.h"
#include "LedgerWindow.h"

class QButtonGroup;
class QComboBox;
class QLineEdit;
class QPushButton;

namespace qx::modules {

class TfrmGmDemPlan : public LedgerWindow
{
    Q_OBJECT

public:
    static inline const QString kCaption = QStringLiteral("현장별 매출현황 집계표");
    static inline const QString kSubtotalRefused = QStringLiteral("소계는 수정 할 수 없습니다.");
    static inline const QString kSiteRefused =
        QStringLiteral("기타공사/신규공사 금액만 입력하실수 있습니다.\r현장별로 금액을 입력하려면 "
                       "현장별 기성 청구현황에서 입력하시기 바랍니다.");
    static inline const QColor kGrandTotal = QColor(0xC0, 0xDC, 0xC0);

    explicit TfrmGmDemPlan(WorkContext &context, QWidget *parent = nullptr);

    // 0 건설사별, 1 공사유형별, 2 공사진행별.
    int grouping() const;
    void setGrouping(int grouping);
    // 0 진행, 1 마감, 2 전체.
    int state() const;
    void setState(int state);
    void setOrder(int index);

    data::Sql rowsCommand(const QString &onlyGroup = QString(), bool restrict = false) const;
    // Why the cell may not be typed into; empty when it may.
    QString refusalFor(const data::Record &row, const QString &field) const;
    QString reportTitle() const;
    // The rows and columns the report prints: the grid as it is on screen.
    reports::ReportArguments reportArguments() const;
    QString excelBaseName() const;

    data::RecordSet *cdstGmDemPlan;
    RecordSetGrid *dgrdGmDemPlan;
    QComboBox *cbOrder;
    QLineEdit *edtSearch;
    QPushButton *btnExe, *btnExcel, *btnPrint;

protected:
    void afterRead() override;
    QString filterText() const override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void refreshGroup();
    QButtonGroup *m_grouping;
    QButtonGroup *m_state;
};

} // namespace qx::modules
