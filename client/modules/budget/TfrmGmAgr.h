#pragma once

// "투입갑지 계약/실행": what one site is contracted for and expected to cost, per detail item of
// the member's input-item catalogue (gmconexed), with a subtotal line ("소계", cdiscode 'ZZZ')
// after the items of each representative item and the totals under "합계". The lines are made
// by the window from the catalogue whenever a site is read, and the lines of items that left the
// catalogue are removed. The two amounts of an item line are typed, or pulled in by "집계작업"
// from the labour execution basis and the equipment and outsourcing contracts.
//
// "자재비(계약/실행) " stays on the panel as the users know it but cannot be ticked: the material
// entries hold what was billed month by month, not a contract or an execution budget, so there
// is nothing to pull in for it (ticking it alone used to report a completion that did nothing).

#include "Decimal.h"
#include "LedgerWindow.h"

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace qx::modules {

class TfrmGmAgr : public LedgerWindow
{
    Q_OBJECT

public:
    static inline const QString kSubtotalCode = QStringLiteral("ZZZ");
    static inline const QString kSubtotalRefused = QStringLiteral("소계는 수정할수 없습니다.");
    static inline const QString kNoList = QStringLiteral("자료를 선택 후 작업을 진행하세요.");
    static inline const QString kDone = QStringLiteral("작업이 완료 되었습니다.");

    explicit TfrmGmAgr(WorkContext &context, QWidget *parent = nullptr);

    // The commands of the window, with the session's member and the site bound.
    data::Sql listCommand() const;
    data::Sql groupSubtotalCommand() const; // of the current line's representative item
    data::Sql labourCommand() const;
    data::Sql equipmentCommand() const;
    data::Sql outsourcingCommand() const;

    // "계약대비요율" of a contract and an execution amount ("" without a contract).
    static QString ratioText(const Decimal &contract, const Decimal &execution);

    RecordSetGrid *dgrdGmAgr;
    data::RecordSet *cdstGmAgr;
    QLineEdit *aggcdconkumko;
    QLineEdit *aggcdexekumko;
    QPushButton *btnAgr;
    QPushButton *bbtnClose;
    QCheckBox *cbLabour, *cbMaterial, *cbEquipment, *cbOutsourcing;

protected:
    void showTotals() override;

private:
    void beforePost(data::RecordSet &rs);
    data::Sql contractFromEquipment(const QString &kind, const QString &link) const;
};

} // namespace qx::modules
