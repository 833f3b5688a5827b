#pragma once

// "계좌관리": the month's bank transfers of a site. Worker wages (kind '0') on the first tab, the
// other payees (lodgings, restaurants, core and rental claims, manual lines) on the second. The
// aggregation rebuilds the kinds of the ticked boxes from the payroll, the lodging costs, the meal
// tables and the labour claims, in one transaction; the list prints through GMQ43010 and is
// written as the workbook the payment-monitoring service "하도급지킴이" takes.
//
// Where this window differs from the older one:
//  - a kind text that is not in the list is refused, instead of being booked as kind '8' (a
//    lodging through the advance fund), which moved money between groups unseen;
//  - the four boxes of the aggregation run in one transaction: a refusal leaves every kind as it
//    was;
//  - the workbook is written by the program itself; no spreadsheet program is driven;
//  - only lodging lines (kinds 2, 3, 8, 9) are matched to a lodging by their code: a restaurant
//    or claim account whose code happens to equal a lodging's is not counted with the advance
//    fund.

#include "LedgerWindow.h"

#include <QList>
#include <QStringList>

class QCheckBox;
class QComboBox;
class QTabWidget;

namespace qx::modules {

class TfrmGmPay : public LedgerWindow
{
    Q_OBJECT

public:
    static inline const QString kCaption = QStringLiteral("계좌관리");
    static inline const QString kInputError = QStringLiteral("입력오류");
    static inline const QString kCodeLocked =
        QStringLiteral("코드는 수정 불가능 삭제 후 다시 입력하세요.");
    static inline const QString kNoJuno = QStringLiteral("주민등록번호를 입력하세요.");
    static inline const QString kNoWorkerName = QStringLiteral("성명를 입력하세요.");
    static inline const QString kNoCode = QStringLiteral("코드를 입력하세요.");
    static inline const QString kNoName = QStringLiteral("이름을 입력하세요.");
    static inline const QString kUnknownKind = QStringLiteral("구분을 목록에서 선택하세요.");
    static inline const QString kAggregateQuestion = QStringLiteral(
        "현재 작업되어진 내용이 삭제 됩니다. \r\r결제작업을 위한 집계작업을 하시겠습니까?");
    static inline const QString kAggregateDone = QStringLiteral("집계작업을 완료하였습니다.");
    static inline const QString kNothingToDo = QStringLiteral("작업할 내용이 없습니다.");
    static inline const QString kWorkbookDone =
        QStringLiteral("작업완료!\r\n엑셀 프로그램에서 확인 하세요!");
    static inline const QString kWorkbookSkipped =
        QStringLiteral("치환되지 않은 근로자가 존재합니다. 내용을 확인하세요!\r\r");

    // The kinds of the other lines, in the order of the pick list, with their codes.
    static const QList<QPair<QString, QString>> &kinds();
    // The code of a kind text; empty for a text that is not a kind.
    static QString kindCode(const QString &name);
    // Birth date "yyyy/mm/dd" of a resident number; empty when it cannot be told.
    static QString birthDate(const QString &residentNo);
    // A telephone number as the monitoring service takes it.
    static QString phoneText(const QString &phone);

    explicit TfrmGmPay(WorkContext &context, QWidget *parent = nullptr);

    // "하도급지킴이": the workbook of the worker lines; its path, or empty when nothing was written.
    QString writeMonitoringWorkbook();
    QString monitoringTitle() const;
    // "엑셀저장": the transfer list with its subtotals, from its own query; true when written.
    bool writeTransferList();
    QString transferListTitle() const;
    reports::ReportArguments printArguments();

    QTabWidget *tabs;
    RecordSetGrid *dgrdPay1, *dgrdPay2;
    data::RecordSet *cdstGmPay1, *cdstGmPay2;
    ChangeSetWriter *writer2;
    GridKeys *keys2;
    QCheckBox *cbWorkers, *cbRooms, *cbMeals, *cbClaims;
    QPushButton *btnAggregate, *btnPrint, *btnExcel, *btnMonitoring;
    RecordSetGrid *dgrdWork;
    data::RecordSet *cdstWork;
    ExcelAction *transferExcel;
    QLineEdit *edtWorkerKumk, *edtWorkerTotal, *edtOtherKumk, *edtOtherVat, *edtOtherTotal,
        *edtFundKumk, *edtFundVat, *edtFundTotal, *edtSiteKumk, *edtSiteVat, *edtSiteTotal;

protected:
    void afterRead() override;
    void showTotals() override;

private:
    void readOthers();
    void checkWorker(data::RecordSet &rs);
    void checkOther(data::RecordSet &rs);
    void defaults(data::RecordSet &rs, const QString &kind);
    bool chooseWorker();
    bool chooseCustomer();
    QList<data::Sql> workerCommands() const;
    QList<data::Sql> roomCommands() const;
    QList<data::Sql> mealCommands() const;
    QList<data::Sql> claimCommands() const;
    data::Sql withFilter(data::Sql s) const;
};

} // namespace qx::modules
