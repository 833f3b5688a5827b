#pragma once

#include "ReportLayout.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariantHash>

#include <functional>

namespace qx::reports {

using LayoutFactory = std::function<ReportLayout(const ReportArguments &)>;

// Report code → layout. Layouts register once at program start (registerReportLayouts), so
// that the report frame can create any of them from the code the window passes.
class ReportRegistry
{
public:
    static ReportRegistry &instance();

    void add(const QString &code, const QString &className, LayoutFactory factory);
    bool contains(const QString &code) const;
    QStringList codes() const;
    QString className(const QString &code) const;
    // Throws std::runtime_error for a code nobody registered; the error goes on to the
    // program's error handler like any other failure.
    ReportLayout create(const QString &code, const ReportArguments &arguments) const;

private:
    struct Entry
    {
        QString className;
        LayoutFactory factory;
    };
    QHash<QString, Entry> m_entries;
};

} // namespace qx::reports
