#pragma once

// The frame of the registers: a scope chosen in a list on the left (a site, a supplier) and, on
// the right, the rows of that scope that the user adds and deletes (change contracts, other
// works, equipment contracts). A window states the scope list, the rows' SQL, columns, new-row
// defaults, the numbering of new rows and its messages; the frame gives:
//  - the scope list with "검    색" (order by code or name) and the nearest-match box; moving in
//    it sends what waits on the right and reads the chosen scope's rows;
//  - the rows: every posted row and deletion sent at once (ChangeSetWriter); a refused row is
//    shown with the server's message and kept in edit;
//  - the numbering of a new row (the greatest number of the scope + 1): shown when the row is
//    made and taken again from the server when it is saved, so that rows others added
//    meanwhile are not overwritten and a number taken at the very same moment is a refusal the
//    user sees (saving again takes the next number);
//  - the keys: Insert adds with the cursor on the window's first column, Enter moves on with
//    the next cell's editor open and past the last cell starts a new row, Ctrl+Delete asks
//    "삭제하시겠습니까?" ("삭제") and deletes (also from an open editor), Esc gives the stored
//    row back;
//  - a read-only right: the rows cannot change and the right side is disabled.
//
// How a window uses it:
//
//     TfrmGmAgrChg::TfrmGmAgrChg(WorkContext &context, QWidget *parent)
//         : RegisterWindow(context, "TfrmGmAgrChg", parent)
//     {
//         setWindowTitle("현장 변경계약관리");
//         RegisterScope sites; ... "cdstGmSite", columns, code and name fields, its read ...
//         setScope(sites);
//         RegisterRows rows; ... "cdstGmAgrChg", table, keys, columns, read, defaults ...
//         setRows(rows);
//         setNumbering("chno", Sql("select max(chno) ... where chscode = :scope"));
//         start();
//     }

#include "Sql.h"
#include "WorkWindow.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class QComboBox;
class QLineEdit;
class QPushButton;
class QWidget;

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

struct RegisterScope
{
    QString recordSet; // "cdstGmSite"
    QString provider;
    QString grid;
    QList<GridColumn> columns;
    QString codeField; // "scode": the scope's key, bound as :scope
    QString nameField; // "sname"
    std::function<data::Sql()> read;
};

struct RegisterRows
{
    QString recordSet; // "cdstGmAgrChg"
    QString provider;
    QString grid;
    QString table;
    QStringList keys;
    QList<GridColumn> columns;
    QHash<QString, QString> formats;
    QString firstField;                               // where the cursor goes in a new row
    std::function<data::Sql()> read;                  // :scope is the chosen scope
    std::function<void(data::RecordSet &)> defaults;  // the new row's other values
    std::function<void(data::RecordSet &)> calculate; // calculated fields of a row
};

class RegisterWindow : public WorkWindow
{
    Q_OBJECT

public:
    static inline const QString kDeleteQuestion = QStringLiteral("삭제하시겠습니까?");
    static inline const QString kDeleteCaption = QStringLiteral("삭제");

    RegisterWindow(WorkContext &context, const QString &windowClass, QWidget *parent = nullptr);
    ~RegisterWindow() override;

    QWidget *pnlLeft = nullptr;
    QComboBox *cbSearch = nullptr;
    QLineEdit *edtSearch = nullptr;
    RecordSetGrid *scopeGrid = nullptr;
    data::RecordSet *scopeSet = nullptr;
    QWidget *pnlRight = nullptr;
    RecordSetGrid *grid = nullptr;
    data::RecordSet *rows = nullptr;
    ChangeSetWriter *writer = nullptr;
    GridKeys *keys = nullptr;
    QPushButton *btnClose = nullptr;

    // The chosen scope's code ("" without one) and the one the rows were read for.
    QString scopeCode() const;
    QString readFor() const { return m_readFor; }
    // :mid, :scope (the scope the rows belong to).
    data::Sql bound(data::Sql command) const;

    // ---- actions
    // ---------------------------------------------------------------------------------
    void readScopes();
    void readRows();
    bool appendRow();
    bool deleteRow();
    bool postPending();
    // The next number of the scope, from the server.
    qint64 nextNumber();
    // "검    색": 0 by code, 1 by name; the box moves to the nearest row.
    void orderScopes(int index);
    void searchScopes(const QString &text);

protected:
    void setScope(const RegisterScope &scope);
    void setRows(const RegisterRows &definition);
    // The field numbered per scope, and the read of the scope's greatest number (as "seq").
    void setNumbering(const QString &field, data::Sql maxCommand);
    void start();
    // After the rows of a scope were read (delegates of columns the read brought).
    virtual void afterRead() {}

private:
    void onNewRow(data::RecordSet &rs);
    void beforePost(data::RecordSet &rs);

    RegisterScope m_scope;
    RegisterRows m_rows;
    QString m_numberField;
    data::Sql m_maxCommand;
    QString m_readFor;
    data::RecordSet *m_seq = nullptr;
    bool m_reading = false;
};

} // namespace qx::modules
