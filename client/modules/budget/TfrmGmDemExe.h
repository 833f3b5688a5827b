#pragma once

// "전체실행": the execution budget of a whole site. For every work-type line of the site's
// breakdown the planned quantity, unit price and amount, and the direct or partial-responsibility
// quantity, unit price and amount, with a remark (gmdemexe). The lines are made by the window
// from the breakdown each time a site is read, and the lines of work types that are gone are
// removed. Subtotal rows ("소계", desucode2 "ZZZZZZ") follow each level-1 type ("공종순") or each
// team ("부분책임순"); they are read with the list, kept current after each saved line, and
// cannot be edited. The contracted figures of the teams can be pulled in from gmbucon.
//
// Beyond the old window: a line the server refuses is shown with the server's message and kept,
// instead of being dropped silently.

#include "LedgerWindow.h"
#include "budget/GMQ11010.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace qx::modules {

class TfrmGmDemExe : public LedgerWindow
{
    Q_OBJECT

public:
    static inline const QString kSubtotalCode = QStringLiteral("ZZZZZZ");
    static inline const QString kSubtotalRefused = QStringLiteral("소계는 수정할수 없습니다.");
    static inline const QString kNoList = QStringLiteral("자료을 선택후 작업을 진행하세요.");
    static inline const QString kOnlyByWorkType = QStringLiteral("공종순일때만 적용 가능합니다.");
    static inline const QString kPullQuestion =
        QStringLiteral("부분책임공사의 계약 수량/단가/금액을 끌어오시겠습니까?");
    static inline const QString kPullCaption = QStringLiteral("자료가져오기");
    static inline const QString kDone = QStringLiteral("작업완료.");
    static inline const QString kSumShow = QStringLiteral("   부분책임    소계보기");
    static inline const QString kSumClose = QStringLiteral("   부분책임    소계닫기");
    static inline const QString kIndirect = QStringLiteral("간접비");

    enum Order
    {
        ByWorkType, // "공종순"
        ByTeam      // "부분책임순"
    };

    explicit TfrmGmDemExe(WorkContext &context, QWidget *parent = nullptr);

    Order order() const;
    void setOrder(Order order);

    // "   부분책임    계약집계": the teams' contracted figures into the partial columns.
    void btnExeClick();
    // The team summary toggle.
    void btnSumClick();

    reports::GMQ11010Context reportContext() const;
    QString excelBaseName() const;

    // The commands of the window, with the session's member and the site bound.
    data::Sql listCommand(Order order) const;
    data::Sql groupSubtotalCommand(Order order) const; // for the current row
    data::Sql teamSummaryCommand() const;
    data::Sql contractPullCommand() const;

    // The frame's parts under the names the window has always had.
    QLineEdit *Edit1;
    QRadioButton *rbsucode;
    QRadioButton *rbBubun;
    RecordSetGrid *dgrdGmDemExe;
    RecordSetGrid *dgrdGmDemSum;
    QLineEdit *aggexesum;
    QLineEdit *aggsum;
    QPushButton *bbtnClose, *btnExe, *btnSum, *btnExcel, *btnPrt;
    data::RecordSet *cdsGmDemExe;
    data::RecordSet *cdsGmDemExeSum;

protected:
    void afterRead() override;
    void showTotals() override;

private:
    void readTeamSummary();
    void beforePost(data::RecordSet &rs);
    void onFieldEdited(int row);

    bool m_suspended = false;
    bool m_calculating = false;
    // Quantity and unit price as the amount last followed them in the edit under way.
    struct SeenFigures
    {
        bool set = false;
        QVariant qty, price;
    };
    SeenFigures m_seenExecution, m_seenDirect;
};

} // namespace qx::modules
