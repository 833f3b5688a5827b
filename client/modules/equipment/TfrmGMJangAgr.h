#pragma once

// "장비/외주공사비 계약": the equipment and outsourcing contracts of a site (gmjangagr), one line
// per contract: kind ("외주공사비" / "장비비"), supplier, work name, contract amount and remark,
// with the site's totals per kind. The monthly claim lines of the contracts are kept by
// "장비/외주공사비 기성청구".
//
// Beyond the old window: a line being typed is posted with its checks when the window closes
// (it was dropped), a line refused by the server is shown with its message and kept, and a
// contract whose claims carry amounts can be neither deleted nor given another kind, supplier
// or work name (the claim window would have deleted its claims and payments of every month as
// orphans): the server refuses it, and the user reads why.

#include "LedgerWindow.h"

class QComboBox;
class QLineEdit;
class QPushButton;

namespace qx::modules {

class TfrmGMJangAgr : public LedgerWindow
{
    Q_OBJECT

public:
    static inline const QString kCaption = QStringLiteral("장비/외주공사비 계약");
    static inline const QString kChooseKind = QStringLiteral("업체구분를 선택해주십시오.");
    static inline const QString kDeleteQuestion = QStringLiteral("삭제하시겠습니까?");
    static inline const QString kDeleteCaption = QStringLiteral("삭제");

    explicit TfrmGMJangAgr(WorkContext &context, QWidget *parent = nullptr);

    data::Sql listCommand() const;
    data::Sql totalsCommand() const;
    data::Sql excelCommand() const;
    QString excelBaseName() const;

    // The supplier lookup of the current line.
    void chooseSupplier();
    // "순서": 0 업체구분순, 1 코드순, 2 명칭순; the box moves to the nearest line.
    void setOrder(int index);
    void searchNearest(const QString &text);
    // "엑셀저장": the lines and the three total lines of the site.
    void btnExcelClick();

    QComboBox *cbOrder;
    QLineEdit *edtSearch;
    QLineEdit *sumy, *sumj, *sumt;
    QPushButton *btnExe, *btnExcel, *btnClose2;
    RecordSetGrid *dgrdGmjangagr;
    RecordSetGrid *dgrdExcel;
    data::RecordSet *cdstGmjangagr;
    data::RecordSet *cdstGmjangagrt;
    data::RecordSet *cdstGmjangagrExcell;

protected:
    void afterRead() override;
    void showTotals() override;

private:
    void checkLine(data::RecordSet &rs);
};

} // namespace qx::modules
