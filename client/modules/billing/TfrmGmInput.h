#pragma once

// "현장 투입관리": the monthly cost input of one site per detail item of the member's input-item
// catalogue, against the site's contract and execution amounts, with the input of the earlier
// months, the cumulative figures, remainders and rates; subtotals per subtotal class, the
// detail total, the change contracts, their total and the grand total. A panel of header
// figures compares the site's progress billing with its input. The month's amounts are typed
// per item or pulled in by "집계작업" from the labour claims, the material costs, the equipment
// and outsourcing claims and the payroll's social insurance. Two progress rates and a remark
// are kept per site and month. Printed as GMQ61010.
//
// Beyond the old window:
//  - the progress rates are numbers: a text that is not one is refused at once (the old window
//    stored it, and its next read failed on the text);
//  - the item rows of the month, the removal of items gone from the catalogue and the month's
//    header row are made in one transaction before the read;
//  - the aggregation runs its updates in one transaction: a refused one leaves every amount.

#include "Decimal.h"
#include "LedgerWindow.h"
#include "billing/GMQ61010.h"

class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QCheckBox;

namespace qx::modules {

class TfrmGmInput : public LedgerWindow
{
    Q_OBJECT

public:
    static inline const QString kCaption = QStringLiteral("현장 투입관리");
    static inline const QString kTotalRefused =
        QStringLiteral("변경및 계는 수정할 수 없습니다.");
    static inline const QString kRateNotNumber = QStringLiteral("공정율은 숫자로 입력하세요.");
    static inline const QString kAggregationTitle = QStringLiteral("당월 투입 집계작업");
    // The grand total's paint.
    static inline const QColor kGrandTotal = QColor(95, 158, 92);

    explicit TfrmGmInput(WorkContext &context, QWidget *parent = nullptr);

    // The commands of the window, with member, site and month bound.
    data::Sql listCommand() const;
    data::Sql siteTotalsCommand() const;
    data::Sql headerCommand() const;
    // The subtotal row of `subtotalClass`, the detail total and the grand total, as the list
    // shows them.
    data::Sql totalsOfClassCommand(const QString &subtotalClass) const;
    // The aggregation's updates of one box (1 to 6).
    QList<data::Sql> aggregationCommands(int box) const;

    // The rate texts as the window shows them.
    static QString rateText(const Decimal &value, const Decimal &base);
    // "공정율 합계": trunc((rate1 + rate2) / 2 * 100) / 100.
    static Decimal rateSum(const Decimal &rate1, const Decimal &rate2);

    // Saves the two progress rates of the month (after the number check).
    bool saveRates();
    // Saves the remark of the month when it changed.
    bool saveMemo();

    QString reportTitle() const;
    reports::GMQ61010Context reportContext() const;

    RecordSetGrid *dgrdGmInptD;
    data::RecordSet *cdsGmInptD;
    data::RecordSet *cdsGmInptM;
    data::RecordSet *cdsGmInptTot;
    QPlainTextEdit *gimmemo1;
    QLineEdit *imsn1, *imsn2;
    QPushButton *btnExe, *btnAgg, *btnPrint;
    QList<QCheckBox *> aggBoxes;

    // The header figures by field name ("cdconkumk", "calcdpperstr", ...).
    QLineEdit *figure(const QString &name) const { return m_figures.value(name); }

protected:
    bool canSearch() override;
    void afterRead() override;
    void showTotals() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *buildFigures();
    void readHeader();
    void readMemo();
    void showHeader();
    QLineEdit *addFigure(const QString &name, bool editable = false);

    QHash<QString, QLineEdit *> m_figures;
    QString m_memoSite, m_memoMonth, m_memoStored;
    QString m_ratesStored1, m_ratesStored2;
};

} // namespace qx::modules
