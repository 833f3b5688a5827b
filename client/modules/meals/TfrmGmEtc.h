#pragma once

// "식대표 작성": the monthly meal table of one site, one restaurant and one crew (a
// partial-responsibility subcontractor of the site, or the site's management staff grouped into
// the crews Z001 … Z009). Per worker three meal lines (named by the member's meal configuration)
// of 31 day flags with count, unit price and amount; for the table the restaurant's total and
// VAT and the extra meal costs (회식, 간식, 식대) by how they were paid.
//
// The table is made by the aggregation from the month's timesheets: a worker gets a meal on
// every day he worked, for every meal kind ticked that applies to him. The aggregation and the
// deletion of a whole table are each one request: a refusal (a closed month, another site)
// leaves the table as it was. A closed month of GMETC makes the window read-only for a
// site-bound user.
//
// Worker rows are written as change sets located by their key (the server matches a resident
// number it showed masked), never by a command that searches the number.

#include "Decimal.h"
#include "WorkWindow.h"
#include "meals/GMQ41011.h"

#include <QString>
#include <QStringList>

class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QRadioButton;
class QTableWidget;
class QToolButton;

namespace qx {
class PrintPanel;
}

namespace qx::data {
class RecordSet;
class Sql;
} // namespace qx::data

namespace qx::modules {

class MonthLockGuard;
class PrintAction;
class PeriodSelector;
class SiteSelector;

class TfrmGmEtc : public WorkWindow
{
    Q_OBJECT

public:
    static inline const QString kCaption = QStringLiteral("식대표 작성");
    // Ctrl+Delete on a worker's lines.
    static inline const QString kDeleteWorkerQuestion = QStringLiteral("삭제하시겠습니까?");
    static inline const QString kChooseSite = QStringLiteral("현장을 선택하세요.");
    static inline const QString kChooseCrew = QStringLiteral("팀을 선택하세요.");
    static inline const QString kChooseRestaurant = QStringLiteral("식당을 선택하세요.");
    static inline const QString kTickAMeal =
        QStringLiteral("조식/중식/석식 중 한개이상 항목을 체크하세요");
    static inline const QString kChooseTable = QStringLiteral("자료를 선택 후 작업을 진행하세요.");
    static inline const QString kNothingToWrite = QStringLiteral("작업할 내용이 없습니다.");
    static inline const QString kSearchFirst = QStringLiteral("자료 조회후 작업을 진행하세요.");
    static inline const QString kAggregateQuestion =
        QStringLiteral("기존 자료 삭제후 집계하시겠습니까?");
    static inline const QString kAggregateCaption = QStringLiteral("삭제후 집계");
    static inline const QString kAggregated = QStringLiteral("집계가 완료되었습니다.");
    static inline const QString kDeleteAllQuestion =
        QStringLiteral("식대표의 모든 근로자와 금액을 삭제하시겠습니까?");
    static inline const QString kDayNote =
        QStringLiteral("날짜에서 DoubleClick 으로   1 또는 0 으로 변경가능 ");
    static inline const QString kVatNote =
        QStringLiteral("＊ 소계의 부가세를 \"0\"으로 편집하면 자동집계가 안됩니다.(부가세 > 0 일때 "
                       "자동집계)");
    // The management crews, by management group 1 … 5, 8, 9.
    static inline const QStringList kManagementCrews{QStringLiteral("Z001"), QStringLiteral("Z002"),
                                                     QStringLiteral("Z003"), QStringLiteral("Z004"),
                                                     QStringLiteral("Z005"), QStringLiteral("Z008"),
                                                     QStringLiteral("Z009")};

    enum class Mode
    {
        Crew,      // "부분책임"
        Management // "관리(소장+공무+공사+소방)"
    };

    explicit TfrmGmEtc(WorkContext &context, QWidget *parent = nullptr);

    // ---- the selection ---------------------------------------------------------------------
    Mode mode() const;
    void setMode(Mode mode);
    void setCrew(const QString &code, const QString &name);
    void setRestaurant(const QString &code, const QString &name);
    bool chooseCrew();
    bool chooseRestaurant();
    // The crew code of the table: the chosen crew, or "Z001" for the management table.
    QString tableCrew() const;

    // ---- actions ---------------------------------------------------------------------------
    // "조회". False when the selection is not complete (the user was told).
    bool search();
    // "집계작업" with the meals ticked (조식, 중식, 석식). False when nothing was aggregated.
    bool aggregate(bool breakfast, bool lunch, bool dinner);
    // Double-click on a day cell: meal 1 … 3 of worker row `worker`, day 1 … 31.
    bool toggleDay(int worker, int meal, int day);
    // "삭제하기" (the current worker) and "전체삭제하기" (the whole table, after the question).
    bool deleteWorker(int worker);
    bool deleteAll();
    // An extra cost typed into the block (row 1 회식, 2 간식, 3 식대; column 1 식당 … 4 현금, or
    // the VAT of the restaurant with column 0) or the subtotal VAT (row 0).
    bool setExtra(const QString &field, const QString &text);

    // "출력": the print panel (options "41010"), whose preview shows GMQ41011 of the table on
    // screen. False when no table is loaded.
    bool printTable();
    reports::GMQ41011Context reportContext() const;
    // "2026년 03월 식대명세".
    QString reportTitle() const;
    // "엑셀저장": the worker lines, then the subtotal, the extra costs and the total. False when
    // nothing was written.
    bool saveExcel();
    // site name + "_" + yyyy + "년 " + mm + "월_식대관리" + "(crew)" or " (관리)" + " - " +
    // restaurant.
    QString excelBaseName() const;
    // The rows the spreadsheet is written from (made by saveExcel).
    data::RecordSet *cdsExcell;

    // ---- what the screen shows ---------------------------------------------------------------
    int workerCount() const;
    // "1" / "" of a day cell as shown.
    QString dayCell(int worker, int meal, int day) const;
    bool dayHasAttendance(int worker, int day) const;
    // The 31 day labels ("1 月", …; empty beyond the month's last day).
    QStringList dayLabels() const;
    Decimal total() const;    // "합계" amount
    Decimal totalVat() const; // "합계" VAT

    SiteSelector *site;
    PeriodSelector *period;
    QRadioButton *rbCrew, *rbManagement;
    QLineEdit *edtCrew, *edtRest;
    QLabel *lblCrewName, *lblRestName;
    QToolButton *sbCrew, *sbRest;
    QPushButton *btnExe;
    QLineEdit *edtNameSearch;
    QLabel *lblMonthClosed;
    QTableWidget *dgrdEtc;
    QMenu *pmEtc;
    QAction *actDelete, *actDeleteAll;
    QLineEdit *edtAggCnt, *edtEmKumk, *edtEmVat;
    QLineEdit *edtExtra[3][5];    // 식당, 부가세, 법인카드, 개인카드, 현금
    QLineEdit *edtExtraSum[3][2]; // 금액계, 부가세계
    QLineEdit *edtBigo[3];
    QLineEdit *edtTotal, *edtTotalVat;
    QPushButton *btnAgg, *btnExcel, *btnPrint, *btnClose;
    PrintPanel *pnlPrint;
    PrintAction *print;
    QFrame *pnlAgg;
    QCheckBox *chkMeal[3];
    QPushButton *btnAggOk, *btnAggCancel;
    data::RecordSet *cdsGmEtcMast;
    data::RecordSet *cdsGmEtcDetail;
    MonthLockGuard *lock;

private:
    QVariantHash values() const;
    data::Sql bound(const QString &command) const;
    QString crewCondition(const QString &column) const;
    void readTable();
    void showTable();
    void showMaster();
    void showDayHeader();
    bool sendWorker();
    // emkumk from the worker rows; emvat too while it is above 0.
    void updateMasterTotals();
    void onCellDoubleClicked(int row, int column);
    void fillExcelRows();

protected:
    // The table from the keyboard: Space or F2 marks or clears the current day as a double-click
    // does, Ctrl+Delete takes the current worker out as "삭제하기" does.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QString m_crewCode, m_crewName, m_restCode, m_restName;
    QString m_searched; // site|month|mode|crew|rest of the table on screen
    bool m_showing = false;
};

} // namespace qx::modules
