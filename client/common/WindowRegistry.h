#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>

class QWidget;

namespace qx {

class WorkContext;

// The one place where the modules make their work windows known to the main window: a window
// class ("TfrmGmJunInOut") and a factory that makes the window over the context the main window
// hands it. The main window opens it from its menu item; a menu item whose class nobody
// registered stays disabled. Each module adds one line per window:
//
//     void registerAdvanceWindows(WindowRegistry &registry)
//     {
//         registry.add<TfrmGmJunInOut>("TfrmGmJunInOut");
//     }
class WindowRegistry
{
public:
    // The parent is the main window's workspace; the window becomes a child window there (a
    // QDialog is run modally instead).
    using Factory = std::function<QWidget *(WorkContext &context, QWidget *parent)>;

    static WindowRegistry &instance();

    // A second registration of a class replaces the first.
    void add(const QString &windowClass, Factory factory);
    // A window class whose constructor takes (WorkContext &, QWidget *parent).
    template <typename Window> void add(const QString &windowClass)
    {
        add(windowClass, [](WorkContext &context, QWidget *parent) -> QWidget * {
            return new Window(context, parent);
        });
    }
    void remove(const QString &windowClass);
    bool contains(const QString &windowClass) const;
    QStringList windowClasses() const;
    // nullptr when the class is not registered.
    QWidget *create(const QString &windowClass, WorkContext &context, QWidget *parent) const;

private:
    QHash<QString, Factory> m_factories;
};

} // namespace qx
