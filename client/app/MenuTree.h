#pragma once

#include <QList>
#include <QString>

namespace qx::app {

// One row of the main menu: a top menu or an item under the last top menu.
struct MenuEntry
{
    enum class Kind { Top, Item, Separator };
    Kind kind = Kind::Item;
    QString name;          // component name: "mitmGmJunInOut", "N37", ...
    QString caption;       // as shown, blanks included
    QString shortcut;      // "Alt+X" or empty
    QString windowClass;   // "TfrmGmJunInOut"; empty for items that open no work window
    QString componentName; // the child window's object name: "frmGmJunInOut"
    QString progressText;  // shown as progressText + ".. 실행중..." while the window opens
    bool onlyWhenNotAdmin = false; // the click does nothing for an administrator login
    bool onlyWhenEnabled = false;  // the click re-checks that the item is enabled

    // The code that menu rights (menulimit.mncode) and month locks use: the name without
    // its "mitm" prefix; month locks use it in capitals.
    QString menuCode() const;
};

// The whole menu of the main window, in display order, separators included.
const QList<MenuEntry> &mainMenuEntries();

// Finds an item by component name; nullptr when there is none.
const MenuEntry *findMenuEntry(const QString &name);

} // namespace qx::app
