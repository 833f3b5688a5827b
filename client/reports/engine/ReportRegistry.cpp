/*
 * Keeps a process-wide table that maps each report code to a class name and a layout factory.
 * create looks a code up, runs its factory with the arguments, and fills in the layout's code and
 * class name when the factory left them empty.
 */
#include "ReportRegistry.h"

#include <stdexcept>

namespace qx::reports {

ReportRegistry &ReportRegistry::instance()
{
    static ReportRegistry registry;
    return registry;
}

void ReportRegistry::add(const QString &code, const QString &className, LayoutFactory factory)
{
    // Adding a code that is already present replaces the earlier entry.
    m_entries.insert(code, Entry{className, std::move(factory)});
}

bool ReportRegistry::contains(const QString &code) const
{
    return m_entries.contains(code);
}

QStringList ReportRegistry::codes() const
{
    // The codes are sorted because QHash iteration order is unspecified.
    QStringList codes = m_entries.keys();
    codes.sort();
    return codes;
}

QString ReportRegistry::className(const QString &code) const
{
    // An unknown code gives an empty class name.
    return m_entries.value(code).className;
}

ReportLayout ReportRegistry::create(const QString &code, const ReportArguments &arguments) const
{
    const auto it = m_entries.constFind(code);
    // A missing code and an empty factory both throw.
    if (it == m_entries.constEnd() || !it->factory)
        throw std::runtime_error("No report layout is registered for the code \"" +
                                 code.toStdString() + "\".");
    ReportLayout layout = it->factory(arguments);
    if (layout.code.isEmpty())
        layout.code = code;
    if (layout.className.isEmpty())
        layout.className = it->className;
    return layout;
}

} // namespace qx::reports
