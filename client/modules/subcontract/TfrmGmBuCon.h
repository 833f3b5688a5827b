#pragma once

// "부분책임계약": the partial-responsibility contract of one team at one site. One line per
// work-type line of the site's breakdown that the team holds, made by the window (quantity,
// price and amount 0) the first time the pair is opened and whenever the breakdown gives the
// team more work types; the user types quantity, unit price (the amount follows, cut toward
// zero) or the amount, and a remark. Lines of work types another team holds now stay, grey,
// refuse typing and count in no total.

#include "LedgerWindow.h"
#include "SubcontractCommon.h"

class QLabel;
class QLineEdit;

namespace qx::modules {

class SubtotalRows;
class TeamSelector;

class TfrmGmBuCon : public LedgerWindow
{
    Q_OBJECT

public:
    static inline const QString kNote =
        QStringLiteral("※ 부분책임 팀이 바뀐경우(회색표시)는 합계에 포함되지 않습니다.");

    explicit TfrmGmBuCon(WorkContext &context, QWidget *parent = nullptr);

    // Whether a line belongs to a work type another team holds now.
    static bool isGrey(const data::Record &row);
    // "현장계": the amounts of the lines that are not grey.
    Decimal siteTotal() const;

    TeamSelector *team;
    RecordSetGrid *dgrdConhd;
    data::RecordSet *cdsGmBuCon;
    QLineEdit *aggsum;
    SubtotalRows *greyRows;

protected:
    bool canSearch() override;
    QVariantHash extraFilterValues() const override;
    QString filterText() const override;
    void showTotals() override;

private:
    subcontract::FollowingAmount m_amount{QStringLiteral("bcqty"), QStringLiteral("bcupr"),
                                          QStringLiteral("bckumk")};
};

} // namespace qx::modules
