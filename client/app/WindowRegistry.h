#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>

class QWidget;

namespace qx::app {

// The one place where the modules make their work windows known to the main window: a window
// class ("TfrmGmJunInOut") and a factory that creates the window. The main window opens it
// from its menu item through OpenChildForm; a menu item whose class nobody registered stays
// disabled.
//
//     void registerAdvanceWindows(WindowRegistry &registry)
//     {
//         registry.add("TfrmGmJunInOut", [](QWidget *parent) { return new TfrmGmJunInOut(parent);
//         });
//     }
class WindowRegistry
{
public:
    // Creates the window. The parent is the main window's workspace; the window becomes a child
    // window there (a QDialog is run modally instead).
    using Factory = std::function<QWidget *(QWidget *parent)>;

    static WindowRegistry &instance();

    // A second registration of a class replaces the first.
    void add(const QString &windowClass, Factory factory);
    void remove(const QString &windowClass);
    bool contains(const QString &windowClass) const;
    QStringList windowClasses() const;
    // nullptr when the class is not registered.
    QWidget *create(const QString &windowClass, QWidget *parent) const;

private:
    QHash<QString, Factory> m_factories;
};

} // namespace qx::app
