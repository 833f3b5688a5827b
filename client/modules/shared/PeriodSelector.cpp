/*
 * Holds a work month in two spin boxes, a year limited to kFirstYear..kLastYear and a month of
 * 1..12, and turns it into the text keys that monthly and yearly queries use. The constructor lays
 * the spinners and their labels in one row without margins and sets them from the session's date
 * before it connects them, so the starting value emits no periodChanged. setPeriod writes the year
 * and then the month, so changing both can emit periodChanged twice, the first time with the new
 * year and the old month. Each key getter reads the spinners at the moment it is called.
 */
#include "PeriodSelector.h"

#include "CommonProcs.h"
#include "Remote.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QSpinBox>

namespace qx::modules {

QString YyyymmOf(int year, int month)
{
    // Both parts are zero-padded, e.g. YyyymmOf(2024, 3) gives "2024" + "03" = "202403".
    return PadLeft(QString::number(year), 4, QStringLiteral("0")) +
           PadLeft(QString::number(month), 2, QStringLiteral("0"));
}

QString MonthKeyOf(int year, int month)
{
    // The first day of the month, e.g. (2024, 3) gives "20240301".
    return YyyymmOf(year, month) + QStringLiteral("01");
}

PeriodSelector::PeriodSelector(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("pnlPeriod"));
    speYear = new QSpinBox(this);
    speYear->setObjectName(QStringLiteral("spedYY"));
    speYear->setRange(kFirstYear, kLastYear);
    lblYear = new QLabel(QStringLiteral("년"), this);
    speMonth = new QSpinBox(this);
    speMonth->setObjectName(QStringLiteral("spedMM"));
    speMonth->setRange(1, 12);
    lblMonth = new QLabel(QStringLiteral("월"), this);

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(speYear);
    layout->addWidget(lblYear);
    layout->addWidget(speMonth);
    layout->addWidget(lblMonth);
    layout->addStretch();

    // Runs before the connects below, so filling in the start period emits nothing.
    setFromSessionToday();
    connect(speYear, &QSpinBox::valueChanged, this, &PeriodSelector::periodChanged);
    connect(speMonth, &QSpinBox::valueChanged, this, &PeriodSelector::periodChanged);
}

void PeriodSelector::setSpinnerNames(const QString &yearName, const QString &monthName)
{
    speYear->setObjectName(yearName);
    speMonth->setObjectName(monthName);
}

void PeriodSelector::setFromSessionToday(const QString &today)
{
    QDate day = YmdToDate(today);
    // An empty or unreadable text gives an invalid date, so the shell's SessionToday() is used
    // instead.
    if (!day.isValid())
        day = SessionToday();
    setPeriod(day.year(), day.month());
}

void PeriodSelector::setFromServerToday(data::Connection &connection)
{
    const QDate today = YmdToDate(data::ServerToday(connection));
    // On an invalid server date the spinners keep the period they already show.
    if (today.isValid())
        setPeriod(today.year(), today.month());
}

void PeriodSelector::setPeriod(int year, int month)
{
    // QSpinBox clamps to its range, so a year outside 1990..2999 shows as the nearest limit.
    speYear->setValue(year);
    speMonth->setValue(month);
}

int PeriodSelector::year() const
{
    return speYear->value();
}

int PeriodSelector::month() const
{
    return speMonth->value();
}

QString PeriodSelector::monthKey() const
{
    return MonthKeyOf(year(), month());
}

QString PeriodSelector::yyyymm() const
{
    return YyyymmOf(year(), month());
}

QString PeriodSelector::yearKey() const
{
    // The year with "0000", e.g. 2024 gives "20240000".
    return PadLeft(QString::number(year()), 4, QStringLiteral("0")) + QStringLiteral("0000");
}

} // namespace qx::modules
