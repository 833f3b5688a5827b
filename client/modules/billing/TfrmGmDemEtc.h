#pragma once

// "기타공사 기성 청구관리": the billing of works that are not sites, kept per year with an
// amount and a VAT for each of the twelve months; 현장별 기성 청구현황 shows them as its
// "기타공사" line. The two "당월" columns are the chosen month's amount and VAT.
//
// A new line takes the year's next number when it is saved, not when it is made, so that two
// users adding lines at once do not take the same one; a line refused all the same is shown
// with the server's message and kept, and saving it again takes the next number.

#include "Decimal.h"
#include "LedgerWindow.h"

class QLineEdit;
class QPushButton;

namespace qx::modules {

class TfrmGmDemEtc : public LedgerWindow
{
    Q_OBJECT

public:
    static inline const QString kCaption = QStringLiteral("기타공사 기성 청구관리");
    static inline const QString kDeleteQuestion =
        QStringLiteral("1년치의 내용을 삭제 하시겠습니까?");
    static inline const QString kDeleteCaption = QStringLiteral("삭제");

    explicit TfrmGmDemEtc(WorkContext &context, QWidget *parent = nullptr);

    // The year's greatest number + 1, from the server.
    int nextNumber();
    // The month the two "당월" columns show (the month of the last search).
    int shownMonth() const { return m_month; }

    data::RecordSet *cdsGmDemEtc;
    RecordSetGrid *dgrdGmDemEtc;
    QPushButton *btnExe;
    QLineEdit *aggprekumk, *aggprevat, *aggpresum, *aggkumk, *aggvat, *aggsum, *aggsumkumk,
        *aggsumvat, *aggsumsum;

protected:
    bool canSearch() override;
    void afterRead() override;
    void showTotals() override;

private:
    QList<GridColumn> columnsFor(int month) const;
    int m_month = 1;
    QString m_year;
};

} // namespace qx::modules
