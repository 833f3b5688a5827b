#pragma once

// The code-table pattern: one editable grid over one record set of a short-code master list,
// every posted row and every deletion sent to the server at once. A window states its table,
// key, columns, checks, messages, lookups and use checks in a CodeTableDefinition; the mechanics
// are here:
//  - reading on open, after the administrator unlock, or when a site is chosen (a site-bound
//    user gets the own site, fixed);
//  - a new row (Insert, or Down past the last row) gets the member, the chosen site and the
//    window's defaults, and the focus goes to its code; a window may refuse new rows;
//  - a code typed into a new row must be letters A-Z, a-z and digits only (else the window's
//    format message, caption "입력오류", and the value stays in the cell); it is upper-cased;
//  - a saved row's code cannot be changed (the window's code-change message, "입력오류");
//  - saving a row runs the window's checks in order: required values (plain message), allowed
//    codes (message, "입력오류"; blank allowed where said; optionally stored trimmed), and the
//    lookup a blank lookup column opens; the first failing check keeps the row in edit;
//  - deleting (Ctrl+Delete) runs the use check ("삭제오류"), asks "삭제하시겠습니까?" with the
//    window's caption, and sends the deletion; a window may refuse deletions;
//  - a grid double-click on a lookup column, or on a row whose lookup column is blank, opens
//    the lookup into the row;
//  - the search box moves to the nearest row in the order the search combo chooses;
//  - closing posts the pending row and sends what is left (ChangeSetWriter); refusals keep the
//    row in edit with the server's message.

#include "Sql.h"
#include "WorkWindow.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace qx {
class RecordSetGrid;
namespace data {
class RecordSet;
}
} // namespace qx

namespace qx::modules {

class CodeTableWindow;
class AdminUnlock;
class ChangeSetWriter;
class GridEditors;
class GridKeys;
class SiteSelector;

struct CodeTableColumn
{
    QString field;
    QString title;
    int width = 64;
    int size = 0; // characters of the field (the editor's limit, a pick entry's cut)
    bool readOnly = false;
    bool codeInput = false; // alphanumeric input method; Hangul otherwise
    QStringList pickList;
    int dropDownRows = 0;
};

struct CodeTableCheck
{
    enum class Kind
    {
        Required,
        Allowed,
        LookupIfBlank
    };
    Kind kind = Kind::Required;
    QString field;
    QString message;
    QStringList allowed;       // Allowed: the codes, compared with the trimmed value
    bool allowBlank = false;   // Allowed: a blank value passes
    bool storeTrimmed = false; // Allowed: the trimmed value is written back
    int lookup = 0;            // LookupIfBlank: index into CodeTableDefinition::lookups

    static CodeTableCheck required(const QString &field, const QString &message);
    static CodeTableCheck allowedCodes(const QString &field, const QStringList &codes,
                                       bool allowBlank, const QString &message,
                                       bool storeTrimmed = false);
    static CodeTableCheck lookupIfBlank(int lookup);
};

// A lookup (FindCode) whose chosen row goes into fields of the grid's current row.
struct CodeTableLookup
{
    QString triggerField; // a double-click on this column opens it
    QString blankField;   // ... as does one on a row where this field is blank
    data::Sql command;    // :mid is the member
    QString columns;      // "code;name"
    QString titles;
    QString widths;
    QString searchField;  // the row's field whose value is the initial search text
    QString resultFields; // of the chosen row, ';'-separated
    QString targetFields; // of the grid's row, one per result field
};

// The read that must find no row before a code may be deleted.
struct CodeTableUseCheck
{
    QString provider;
    data::Sql command; // :mid the member, :code the row's code, :site the chosen site
    QString message;
};

struct CodeTableDefinition
{
    enum class ReadWhen
    {
        OnOpen,
        AfterUnlock,
        OnSite
    };
    enum class Policy
    {
        Allowed,
        Refused,
        RefusedSilently
    };

    QString windowClass;
    QString caption;
    QString table;         // written by the change set
    QString provider;      // of the grid's record set
    QString recordSetName; // cdstBaseGongTy
    QString gridName;      // dgrdGongTy
    QString sqlProvider;   // of cdstSql (use checks, composed writes); empty: none
    QString memberField;
    QString codeField;
    QString siteField; // per-site lists only
    QStringList keyFields;
    data::Sql read; // :mid the member, :site the chosen site
    QList<CodeTableColumn> columns;
    ReadWhen readWhen = ReadWhen::OnOpen;
    bool adminUnlock = false;
    QList<QPair<QString, QString>> newRowDefaults;

    QString codeChangeMessage; // empty: no code-change rule (codes read-only)
    QString codeFormatMessage; // empty: no format rule
    QList<CodeTableCheck> checks;
    std::optional<CodeTableUseCheck> useCheck;
    bool confirmDelete = true;
    QString deleteCaption = QStringLiteral("삭제");

    Policy insert = Policy::Allowed;
    QString insertRefusedMessage, insertRefusedCaption;
    Policy remove = Policy::Allowed;
    QString removeRefusedMessage, removeRefusedCaption;

    QList<CodeTableLookup> lookups;
    // The search combo ("코드"/"명칭") and box; empty fields: none.
    QString searchCodeField, searchNameField;
    bool searchByNameFirst = false;
    bool searchClearsOnOrderChange = false;

    QString note; // a line below the grid

    // Before every read (the customer list completes its options rows here).
    std::function<void(CodeTableWindow &window)> readPrepare;
    // A window whose rows are written by its own commands instead of a change set: called after
    // the checks passed, still in edit (throws Abort to refuse the post).
    std::function<void(CodeTableWindow &window)> saveRow;
};

class CodeTableWindow : public WorkWindow
{
    Q_OBJECT

public:
    static inline const QString kInputErrorCaption = QStringLiteral("입력오류");
    static inline const QString kDeleteErrorCaption = QStringLiteral("삭제오류");
    static inline const QString kDeleteQuestion = QStringLiteral("삭제하시겠습니까?");

    // The window of the definition, read at once where the definition says so. The registry
    // line of a code table is all it needs:
    //     registry.add("TfrmBaseGongTy", [](WorkContext &c, QWidget *p) -> QWidget * {
    //         return new CodeTableWindow(c, gongTyTable(), p); });
    CodeTableWindow(WorkContext &context, const CodeTableDefinition &definition,
                    QWidget *parent = nullptr);
    ~CodeTableWindow() override;

    const CodeTableDefinition &definition() const { return m_definition; }
    data::RecordSet *recordSet() const { return m_set; }
    RecordSetGrid *grid() const { return m_grid; }
    GridEditors *editors() const { return m_editors; }
    ChangeSetWriter *writer() const { return m_writer; }

    // Reads the grid (after the window's own preparation, readPrepare()).
    void readGrid();
    // Writes the open cell editor, posts the row and sends what waits. False when a check or
    // the server refused it (the user has been told); the row then stays in edit.
    bool writePending();
    // The keys of the grid, for the buttons and the tests alike.
    bool insertRow(); // Insert: a new row
    bool deleteRow(); // Ctrl+Delete
    // Writes the open cell editor and posts the row. False when a check refused it.
    bool postRow();
    // Esc: gives up the changes of the row being edited (a new row goes).
    bool cancelRow();
    // A double-click on the grid's current cell.
    void gridDoubleClick();
    // Opens lookup `index` into the current row; true when a row was chosen.
    bool openLookup(int index);
    // Moves to the first row whose ordering column is at or after `text`.
    void searchNearest(const QString &text);

    // True when the code is letters A-Z, a-z and digits 0-9 only (or empty).
    static bool isValidCode(const QString &code);

    // Present where the definition asks for them; nullptr otherwise.
    data::RecordSet *cdstSql = nullptr;
    AdminUnlock *adminUnlock = nullptr;
    SiteSelector *siteSelector = nullptr;
    QComboBox *cbSearch = nullptr;
    QLineEdit *edtSearch = nullptr;
    QLabel *lblNote = nullptr;
    QPushButton *btnClose = nullptr;

    // The member's and the chosen site's values bound to a command of the definition.
    data::Sql bound(data::Sql command, const QString &code = {}) const;
    QString chosenSite() const;

private:
    // Sets up the writing and does the first read (on open, or the site-bound user's site).
    void start();
    // Whether posts and deletions go out as the record set's change set.
    bool writesChangeSet() const { return !m_definition.saveRow; }

    void buildWindow();
    void beforePost();
    void beforeDelete();
    void onNewRecord();
    // `tell`: the refusal is explained to the user (an edit tried), or only answered (Enter
    // asking where to open the next editor).
    bool canEditCell(int row, const QString &field, bool tell = true);
    bool checkCell(int row, const QString &field, QString &value);
    void focusCodeColumn();
    void orderBy(int comboIndex);
    void withViewHeld(const std::function<void()> &change);
    // Down past the last row.
    void appendRow();

    CodeTableDefinition m_definition;
    data::RecordSet *m_set = nullptr;
    RecordSetGrid *m_grid = nullptr;
    GridEditors *m_editors = nullptr;
    GridKeys *m_keys = nullptr;
    ChangeSetWriter *m_writer = nullptr;
};

} // namespace qx::modules
