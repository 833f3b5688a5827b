#pragma once

// "변경이력": the member's audit trail, read only, for the administrator. Every write to the
// member's data lands in an append-only trail in the database; this window looks it up by user,
// table and period and shows who changed what when: the time, the user, the table, the
// operation (입력/수정/삭제), the row's key and its values before and after. An update shows only
// the columns it changed. The list goes to a spreadsheet like every other list.
//
// The trail is readable only by the administrator's database role, and only the
// administrator's login opens the window.

#include "WorkWindow.h"

#include <QString>

class QComboBox;
class QDate;
class QDateEdit;
class QPushButton;

namespace qx {
class RecordSetGrid;
namespace data {
class RecordSet;
}
} // namespace qx

namespace qx::modules {

class ExcelAction;
class StaleFilterCheck;

class TfrmBaseAudit : public WorkWindow
{
    Q_OBJECT

public:
    static inline const QString kAll = QStringLiteral("전체");
    static inline const QString kBadPeriod = QStringLiteral("조회 기간을 확인해 주세요.");
    static inline const QString kBadPeriodCaption = QStringLiteral("입력 값 확인");

    explicit TfrmBaseAudit(WorkContext &context, QWidget *parent = nullptr);
    ~TfrmBaseAudit() override;

    // "I", "U", "D" as the list shows them: "입력", "수정", "삭제".
    static QString operationText(const QString &operation);
    // A row image of the trail (a JSON object) as "column=value, ..." in column-name order.
    // With `other`, the image on the other side of an update, only the columns whose values
    // differ are shown (all of them when none does). A text that is no JSON object is shown as
    // it stands.
    static QString readableValues(const QString &json, const QString &other = {},
                                  bool changedOnly = false);

    // "조회": reads the trail of the filter on screen.
    void btnExeClick();
    // "엑셀저장"; true when the file was written.
    bool btnExcelClick();
    QString excelBaseName() const;

private:
    void buildWindow();
    void readUsers();
    void readTables();
    QString userFilter() const;
    QString tableFilter() const;
    QString filterText() const;

    QComboBox *m_user = nullptr;
    QComboBox *m_table = nullptr;
    QDateEdit *m_from = nullptr;
    QDateEdit *m_to = nullptr;
    QPushButton *m_search = nullptr;
    QPushButton *m_excelButton = nullptr;
    QPushButton *m_close = nullptr;
    RecordSetGrid *m_grid = nullptr;
    data::RecordSet *m_trail = nullptr;
    StaleFilterCheck *m_stale = nullptr;
    ExcelAction *m_excel = nullptr;
};

} // namespace qx::modules
