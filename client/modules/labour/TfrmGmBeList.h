#pragma once

// "관리일일출퇴근": for one day, the management staff of every site (site managers, office and
// construction staff and the other management groups) employed through the member's
// outsourcing company, with their leaving on the previous day and their arrival on the day,
// each judged against the member's standard working times of that kind of day: "조퇴" or
// "정상퇴근", "지각" or "정상출근". The company is a member-wide setting kept here ("외주설정").
// Printed as GMQ47010 and written to a spreadsheet with an empty "비고" column to fill in.

#include "ReportListWindow.h"
#include "labour/GMQ47010.h"

#include <QPair>

#include <optional>

class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace qx::modules {

class TfrmGmBeList : public ReportListWindow
{
    Q_OBJECT

public:
    static inline const QString kCaption = QStringLiteral("관리일일출퇴근");
    static inline const QString kSaved = QStringLiteral("저장되었습니다");

    explicit TfrmGmBeList(WorkContext &context, QWidget *parent = nullptr);

    // The kind of day D ("yyyymmdd") as the member's calendar makes it: 1 Sunday or holiday,
    // 7 Saturday, 0 any other day (with no calendar of the month, the weekday 1 ... 7).
    int dayKind(const QString &day);
    // The standard-times table of that kind: betime3 for holidays, betime2 for Saturdays,
    // betime for the rest.
    static QString timesTable(int kind);
    // "yyyymmddhhmm": arrivals at or after it are late. D + "0000" when the day's kind has no
    // standard times.
    QString arrivalLimit(const QString &day);
    // "yyyymmddhhmm" of the first standard leaving time at which the credits reach a whole
    // man-day; P alone when they never do or there are no standard times (then no leaving on P
    // is early).
    QString leavingLimit(const QString &previousDay);

    // The setting: the outsourcing company's code and name (empty when none is set).
    QPair<QString, QString> readSetting();
    // "설정": stores the company as the member's setting, adding the member's setting row when
    // there is none, and searches again.
    void saveSetting();

    data::Sql listCommand() const;
    QString excelBaseName() const;
    reports::GMQ47010Context reportContext() const;
    QString searchedDay() const { return m_day; }
    QString searchedPreviousDay() const { return m_previousDay; }

    // The setting panel "외주 설정".
    QPushButton *btnSetting;
    QFrame *pnlSetting;
    QLineEdit *edtCompany;
    QToolButton *sbCompany;
    QLabel *lblCompanyName;
    QPushButton *btnSave, *btnCancel;

protected:
    bool prepareSearch() override;
    void afterRead() override;

private:
    void showSetting();
    bool chooseCompany();
    std::optional<QVariantHash> standardTimes(const QString &day);
    void setDateTitles();

    QString m_day, m_previousDay, m_arrival, m_leaving, m_company;
};

} // namespace qx::modules
