#pragma once

// The work month of the monthly windows: a year spinner (1990 to 2999) with "년" and a month
// spinner (1 to 12) with "월", started at the session's today (or the server's date).
//
//     period = new PeriodSelector(pnlTop);                 // spedYY / spedMM by default
//     period->setSpinnerNames("spedYYf", "spedMMf");      // the window's own names
//     period->monthKey();   // "yyyymm01", the key of monthly ledgers
//     period->yyyymm();     // "yyyymm", the cash book and the month lock
//
// The filter a window searched with is remembered by StaleFilterCheck (OutputActions.h), which
// takes the period's text as part of the window's filter.

#include <QString>
#include <QWidget>

class QLabel;
class QSpinBox;

namespace qx::data {
class Connection;
}

namespace qx::modules {

class PeriodSelector : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kFirstYear = 1990;
    static constexpr int kLastYear = 2999;

    explicit PeriodSelector(QWidget *parent = nullptr);

    void setSpinnerNames(const QString &yearName, const QString &monthName);

    // Year and month of the session's today (the server's date after login): the one given
    // ("yyyymmdd", a window passes its session's), else the shell's SessionToday().
    void setFromSessionToday(const QString &today = {});
    // Year and month of the server's date (ServerToday), for the windows that ask the server.
    void setFromServerToday(data::Connection &connection);
    void setPeriod(int year, int month);

    int year() const;
    int month() const;
    // "yyyymm01": year padded to 4 digits, month to 2, and "01".
    QString monthKey() const;
    // "yyyymm".
    QString yyyymm() const;
    // "yyyy" + "0000", the key of yearly plans.
    QString yearKey() const;

    QSpinBox *speYear;
    QSpinBox *speMonth;
    QLabel *lblYear;
    QLabel *lblMonth;

signals:
    void periodChanged();
};

// The month texts of a year and month, for windows without spinners.
QString MonthKeyOf(int year, int month);
QString YyyymmOf(int year, int month);

} // namespace qx::modules
