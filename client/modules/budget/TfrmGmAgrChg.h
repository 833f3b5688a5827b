#pragma once

// "현장 변경계약관리": the change contracts of a site (gmconh), numbered 1, 2, ... per site, with
// their period, name, amount, VAT and remark. The sites are listed on the left; the contracts of
// the chosen site are added, changed and deleted on the right. They are the extra contract lines
// of the site's input comparison.
//
// Beyond the old window: a new contract takes its number when it is saved, from the site's
// greatest number then, so that two people adding at once do not write over each other; a number
// taken at that very moment is refused by the server, shown, and the contract stays for another
// try (which takes the next number). "합계" shows the amount and the VAT together.

#include "RegisterWindow.h"

namespace qx::modules {

class TfrmGmAgrChg : public RegisterWindow
{
    Q_OBJECT

public:
    static inline const QString kCaption = QStringLiteral("현장 변경계약관리");
    // A number someone else took at the same moment: the program's words for a taken key.
    static inline const QString kDuplicate =
        QStringLiteral("작업내용이 중복되었습니다. 다시 작업해 주시기 바랍니다.");

    explicit TfrmGmAgrChg(WorkContext &context, QWidget *parent = nullptr);

    data::RecordSet *cdstGmSite;
    data::RecordSet *cdstGmAgrChg;
    RecordSetGrid *dgrdSite;
    RecordSetGrid *dgrdAgrChg;

protected:
    void afterRead() override;
};

} // namespace qx::modules
