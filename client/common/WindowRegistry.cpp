/*
 * Keeps one registry for the process that maps window class names to factories: modules fill it,
 * and the main window lists the names and creates windows from it.
 */
#include "WindowRegistry.h"

#include <QWidget>

namespace qx {

WindowRegistry &WindowRegistry::instance()
{
    // A function-local static is built on the first call, so every caller shares one map.
    static WindowRegistry registry;
    return registry;
}

void WindowRegistry::add(const QString &windowClass, Factory factory)
{
    // An empty name or an empty factory is dropped here, so create() never calls an empty
    // std::function.
    if (windowClass.isEmpty() || !factory)
        return;
    m_factories.insert(windowClass, std::move(factory));
}

void WindowRegistry::remove(const QString &windowClass)
{
    m_factories.remove(windowClass);
}

bool WindowRegistry::contains(const QString &windowClass) const
{
    return m_factories.contains(windowClass);
}

QStringList WindowRegistry::windowClasses() const
{
    QStringList names = m_factories.keys();
    // Hash keys come in no fixed order; sorting gives callers a stable list.
    names.sort();
    return names;
}

QWidget *WindowRegistry::create(const QString &windowClass, WorkContext &context,
                                QWidget *parent) const
{
    const auto it = m_factories.constFind(windowClass);
    return it == m_factories.cend() ? nullptr : (*it)(context, parent);
}

} // namespace qx
