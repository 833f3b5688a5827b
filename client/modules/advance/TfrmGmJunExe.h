#pragma once

// "전도금 실행내역": the advance fund's execution budget of one site, one amount and one remark per
// advance-fund classification of the site group (gmitemp.ipccode "0"). The rows are the
// window's: every classification of the group gets its row when the site is read, and the rows
// of classifications that were deleted or left the group go, amounts included. The amounts are
// typed, or sent in one run from the site's overall execution ("기성현황 실행전송"), which sums
// the execution of the work types that point to each classification. The summary statement
// (전도금 갑지) prints this budget beside the payments.
//
// The sending is one request: either every classification gets its sum, or, when the server
// refuses one update, none does and the user is told.

#include "LedgerWindow.h"

class QLineEdit;

namespace qx::modules {

class TfrmGmJunExe : public LedgerWindow
{
    Q_OBJECT

public:
    static inline const QString kCaption = QStringLiteral("전도금 실행내역");
    static inline const QString kNothingToSend = QStringLiteral("전송할 자료가 없습니다.");
    static inline const QString kSendQuestion =
        QStringLiteral("기성현황보고전송 내용을 전송합니다. \r\n\r\n전송 하시겠습니까?");
    static inline const QString kSent = QStringLiteral("전송 작업완료");
    static inline const QString kSendFailed =
        QStringLiteral("기성현황 실행전송이 거부되어 아무 금액도 바뀌지 않았습니다.");

    explicit TfrmGmJunExe(WorkContext &context, QWidget *parent = nullptr);

    data::Sql listCommand() const;
    // The execution sums per classification of the site's overall execution.
    data::Sql sumsCommand() const;
    // "기성현황 실행전송". False when nothing was sent (nothing to send, not confirmed, refused).
    bool sendExecution();

    QLineEdit *sumdkekumk; // "계"
    QPushButton *btnSend;
    RecordSetGrid *dgrdList;
    data::RecordSet *cdstGmJunExe;

protected:
    void showTotals() override;
};

} // namespace qx::modules
