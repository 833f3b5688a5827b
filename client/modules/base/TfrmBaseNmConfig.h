#pragma once

// "노무 환경설정 추가": the member's additional labour settings (gmnmconfig): the months after
// which a worker counts for severance, and for each of the three allowances of the member's labour
// configuration (nmconf) the income-tax rate of its tax. Opens locked: nothing is read until the
// member's administrator ID and password are typed, and a member without settings gets its row
// then.
//
// Beyond the old window: "저장" is usable only once the settings were read after the unlock (it
// used to write 10 months and rates of 0 over the settings before anything was read); a rate
// outside 0 ~ 100 is refused before it is sent; and a settings row removed meanwhile is written
// anew instead of the save changing nothing and saying it saved.

#include "RecordFormWindow.h"

class QLabel;
class QLineEdit;
class QRadioButton;
class QSpinBox;

namespace qx::modules::base {

class TfrmBaseNmConfig : public RecordFormWindow
{
    Q_OBJECT

public:
    static inline const QString kCaption = QStringLiteral("노무 환경설정 추가");
    static inline const QString kSaved = QStringLiteral("노무 환경설정 저장되었습니다.");
    static inline const QString kRateOutOfRange =
        QStringLiteral("소득세율은 0 ~ 100 사이의 값을 입력하세요.");
    static inline const QString kInputError = QStringLiteral("입력오류");

    explicit TfrmBaseNmConfig(WorkContext &context, QWidget *parent = nullptr);

    QSpinBox *spnCMon;
    QLabel *PanelT1, *PanelT2, *PanelT3;
    QLineEdit *edtNcsdGTax1, *edtNcsdGTax2, *edtNcsdGTax3;
    QLineEdit *edtNcsd1Jtax, *edtNcsd2Jtax, *edtNcsd3Jtax;
    QRadioButton *rbJi, *rbNoJi;
    QPushButton *SaveBtn;

protected:
    void readForm() override;
    bool checkForm() override;
    void writeForm() override;
};

} // namespace qx::modules::base
