#pragma once

// The frame of the linked grids: two or three levels of one site (or one supplier), each level a
// record set in a grid of its own, the rows of a level being those of the current row of the
// level before it (실행입력's work types, the material windows' supplier → site → invoice, the
// users and their rights). A window states each level's SQL, columns, editors, code and name
// fields and the new row's keys, and its messages; the frame does the rest:
//  - moving in a parent grid reads its child grid again (what waits in the child is sent
//    first), a parent row not yet saved has no children, and a saved row may be a new parent;
//  - every posted row and deletion of a level is sent at once as that level's change set;
//  - a code is letters and digits, upper-cased, and fixed once saved; a row needs its code and
//    its name; the window's messages say so;
//  - deleting runs the window's rules first: refused while children exist, or done with the
//    rows that depend on it after the window's question, all in one transaction;
//  - the keys of every grid: Insert adds, Ctrl+Delete deletes (also from an open cell editor),
//    Enter moves on with the next cell's editor open, Esc gives the stored row back.
//
// How a window uses it:
//
//     TfrmBaseGiSubC::TfrmBaseGiSubC(WorkContext &context, QWidget *parent)
//         : LinkedGridsWindow(context, "TfrmBaseGiSubC", parent)
//     {
//         setWindowTitle("실행입력");
//         LinkedLevel types;
//         types.caption = "1단계"; types.recordSet = "cdstGmSub1"; types.grid = "dgrdsub1";
//         types.table = "gmsubconstup"; types.keys = {...}; types.columns = {...};
//         types.codeField = "gsusucode"; types.nameField = "gsusuname";
//         types.read = [this] { return bound(Sql("select ... where gsuscode = :site ...")); };
//         types.defaults = [this](RecordSet &rs) { ...keys of a new row... };
//         addLevel(types);
//         ... the levels below, each reading with :l1, :l2 of the rows above ...
//         setCodeMessages(...);
//         start();
//     }
//
// The window answers the rules it has in the virtual functions below (deleteRule, writeRow, ...).

#include "GridEditors.h"
#include "Sql.h"
#include "WorkWindow.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class QGroupBox;
class QHBoxLayout;
class QLayout;
class QLabel;
class QPushButton;
class QVBoxLayout;

namespace qx {
class RecordSetGrid;
struct GridColumn;
namespace data {
class RecordSet;
}
} // namespace qx

namespace qx::modules {

class ChangeSetWriter;
class GridKeys;
class SiteSelector;

struct LinkedLevel
{
    QString caption;   // "1단계": the title of its box and the caption of its messages
    QString recordSet; // "cdstGmSub1"
    QString provider;  // "dstpGmSub1"
    QString grid;      // "dgrdsub1"
    QString table;     // written by the level's change set
    QStringList keys;
    QList<GridColumn> columns;
    QList<ColumnEditor> editors;
    QString codeField;
    QString nameField;
    // Whether a saved row's code is fixed (the finest level of some windows lets it be fixed
    // later).
    bool codeFixedOnceSaved = true;
    int stretch = 1;
    // The rows of the level (bound with the site and the codes of the rows above it).
    std::function<data::Sql()> read;
    // The keys of a new row (member, site and the parent's code are the frame's).
    std::function<void(data::RecordSet &)> defaults;
};

// What deleting a row needs besides its own deletion: refused with a message (children exist),
// or the rows that depend on it deleted with it after a question, in one transaction.
struct DeleteRule
{
    QString refusal; // not empty: the row stays, and the user is told this
    QString refusalCaption;
    QList<data::Sql> cascade; // the dependent rows and the row itself, in order
    QString question;
    QString questionCaption;
    QString failure; // shown before the server's message when the cascade is refused
};

class LinkedGridsWindow : public WorkWindow
{
    Q_OBJECT

public:
    LinkedGridsWindow(WorkContext &context, const QString &windowClass, QWidget *parent = nullptr);
    ~LinkedGridsWindow() override;

    SiteSelector *site = nullptr;
    QWidget *pnlTop = nullptr;
    QPushButton *btnClose = nullptr;

    int levelCount() const { return int(m_levels.size()); }
    data::RecordSet *levelSet(int level) const;
    RecordSetGrid *levelGrid(int level) const;
    GridEditors *levelEditors(int level) const;
    QGroupBox *levelBox(int level) const;
    // The code of the current row of a level; empty without one.
    QString code(int level) const;
    // The parent code the rows of a level were read for (empty for the first level).
    QString readFor(int level) const;

    // The actions of the grids, as the keys and the mouse reach them (levels from 1).
    bool insertRow(int level);
    bool deleteRow(int level);
    bool postRow(int level);
    // Reads a level again (what waits there and below goes first), and the levels below it.
    void readLevel(int level);

    // A widget of a level's box, above its grid (a caption of the parent row, a setting).
    void addAboveGrid(int level, QWidget *widget);
    void addAboveGrid(int level, QLayout *layout);

    // The site, :l1 ... :lN (the current codes) and whatever the window binds in bindMore().
    data::Sql bound(data::Sql command) const;

protected:
    // ---- what a window states, in its constructor ----------------------------------------------
    int addLevel(const LinkedLevel &level);
    void addFilter(QWidget *control);
    void addFilterLabel(const QString &text);
    // Messages of the code and name rules; a caption of (level) gives the level's caption.
    struct Messages
    {
        QString codeFormat;
        std::function<QString(int level)> codeFormatCaption;
        QString codeChange;
        QString codeChangeCaption;
        std::function<QString(int level)> codeRequired;
        std::function<QString(int level)> nameRequired;
        QString requiredCaption;
    };
    void setMessages(const Messages &messages) { m_messages = messages; }
    // Called once the window has stated everything: a site-bound user's site is read.
    void start();

    // ---- what a window answers
    // --------------------------------------------------------------------- After the frame's code
    // and name rules, still in edit: more checks (throw Abort to refuse). True when the window has
    // written the row itself (nothing is sent for it).
    virtual bool writeRow(int level) { return false; }
    // What deleting the current row of a level needs.
    virtual DeleteRule deleteRule(int level) { return {}; }
    // More placeholders of the window's commands.
    virtual void bindMore(data::Sql &command) const {}
    // After a level was read, before the levels below it are (an order of the rows).
    virtual void afterLevelRead(int level) {}
    // After a level was read or its current row moved (captions showing the parents).
    virtual void levelsChanged() {}

private:
    struct Level;

    Level &level(int number) const;
    void onNewRecord(int number);
    // `tell`: a refusal is explained (an edit tried) or only answered (Enter looking ahead).
    bool canEditCell(int number, int row, const QString &field, bool tell = true);
    bool checkCell(int number, const QString &field, QString &value);
    void beforePost(int number);
    void beforeDelete(int number);
    void focusField(int number, const QString &field);
    bool sendPending(int fromLevel);

    QVBoxLayout *m_layout = nullptr;
    QHBoxLayout *m_filterLayout = nullptr;
    QHBoxLayout *m_gridsLayout = nullptr;
    QList<Level *> m_levels;
    Messages m_messages;
    bool m_reading = false;
};

} // namespace qx::modules
