#pragma once

// "노임서류 갑지 실행분 기초": the labour execution basis of a site (gmnoimexe), without a month.
// One row per labour billing account of the site class ("#"), and one per pair of a
// partial-responsibility account (kind "00") and a team of the site's work types; the rows are
// made by the window whenever a site is read, never typed. The execution and executed amounts
// are typed, or pulled in from the site's overall execution by "실행/집행 집계".
//
// A row whose team no longer works on any of the site's work types is drawn grey; "금액정리(회색)"
// clears those rows out of the basis and out of every month of the cover sheet where they hold
// nothing. The clean-up is one request: every statement of it lands, or none (a closed month of
// the cover sheet, a site the user may not write), and the server's refusal is shown.

#include "LedgerWindow.h"

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace qx::modules {

class TfrmGmNoimExe : public LedgerWindow
{
    Q_OBJECT

public:
    static inline const QString kNoList = QStringLiteral("자료를 선택 후 작업을 진행하세요.");
    static inline const QString kDone = QStringLiteral("작업완료.");
    static inline const QString kCleanCaption = QStringLiteral("정리");
    static inline const QString kCleanQuestion = QStringLiteral(
        "부분책임(회색) 정리합니다.\n실행분 기초및 노임서류갑지의 항목들도 삭제됩니다.\n"
        "삭제후 복구 할수 없습니다.\n진행하시겠습니까?");

    explicit TfrmGmNoimExe(WorkContext &context, QWidget *parent = nullptr);

    // A grey row: a team's row whose team left the site's work types.
    static bool isGrey(const data::Record &row);

    // "금액정리(회색)": true when it ran.
    bool cleanUp();
    // The statements of the clean-up, in order, with member and site bound.
    QList<data::Sql> cleanUpCommands() const;

    data::Sql listCommand() const;
    data::Sql partialCommand() const;  // "부분책임 집계"
    data::Sql claimCommand() const;    // "노임청구 집계(간접공사비)"
    data::Sql advanceCommand() const;  // "전도금 집계(간접공사비)"

    QLineEdit *Edit1;
    RecordSetGrid *dgrdGmNoimExe;
    data::RecordSet *cdsGmNoimExe;
    QLineEdit *aggsumee, *aggsumea;
    QPushButton *btnClean, *btnAgr, *bbtnClose;
    QCheckBox *cbPartial, *cbClaim, *cbAdvance;

protected:
    void showTotals() override;
};

} // namespace qx::modules
