#pragma once

// The code lookup every work window uses instead of making the user type a code: the caller
// hands over a command, the columns to show and where the chosen row's values must go, and the
// lookup dialog (TfrmHlpOne) writes them straight into the caller's edit fields, labels or
// record-set fields.
//
//     FindCode(Sql("select sname, scode from site where coalesce(seuse, '') <> '1'"
//                  "   and member_mid = :mid order by sname, scode").bind("mid", memberId),
//              "sname;scode", "현장명칭;현장코드", nullptr, {}, {}, {}, lblSname->text(),
//              "frmGmJunInOut.lblSname;frmGmJunInOut.edtScode", {}, "sname;scode", "160;70");

#include "Sql.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <QList>
#include <QVariantHash>

#include <functional>
#include <memory>
#include <optional>

class QObject;

namespace qx::data {
class Connection;
}

namespace qx {

// What the lookups need of the logged-in session. The main window sets it after login; the
// common layer cannot see the Session itself.
struct LookupEnvironment
{
    data::Connection *connection = nullptr; // the member's server (sckiTotal)
    bool showFullResidentNo = false;        // otherwise `ljuno` shows as "999999-9******"
};

void SetLookupEnvironment(const LookupEnvironment &environment);
const LookupEnvironment &CurrentLookupEnvironment();

// A program-wide alternative list for the next lookups: when it is not blank, the dialog
// offers "작업된 식당 보기", which shows this list instead of the caller's. The meal window sets
// it to the restaurants already worked with and clears it again.
extern data::Sql LookupAltCommand;

// Input windows that "추 가" can open, by class name. Modules register theirs at start-up; the
// factory returns a new, parentless window (a QDialog is run as it is, any other widget inside
// a dialog of its own). The lookup owns and frees it.
using InputWindowFactory = std::function<QWidget *()>;
void RegisterInputWindow(const QString &className, InputWindowFactory factory);
void UnregisterInputWindow(const QString &className);
bool HasInputWindow(const QString &className);
// A new input window of the class, or nullptr when no module registered it.
std::unique_ptr<QWidget> CreateInputWindow(const QString &className);

// Objects outside any window whose record sets a lookup can write into (the main window's
// shared record sets, for one). Found by their object name; forgotten when destroyed.
void RegisterDataModule(QObject *module);

// The target a receive object names: "window.component". The window is an open window (a
// top-level one or a work window inside the main window) or a registered data module with that
// object name; the component is found anywhere inside it. nullptr when either is missing; a
// name without "." names a window only and finds no component.
QObject *FindReceiveObject(const QString &receiveObject);

// "640110-1109137" → "640110-1******": a resident number as users without the right to full
// numbers see it. Texts that are not resident numbers stay as they are.
QString MaskResidentNo(const QString &residentNo);

// Opens the lookup dialog modally over `command` (values bound, never spliced):
//  columnFields    "code;name;..." or "code;...;/name;..." (code fields, "/", name fields)
//  columnTitles    one title per column, ';'-separated
//  inputWindowInstance, inputWindowClass, inputWindowCaption, inputWindowName
//                  the input window "추 가" opens; without a name the button is hidden. A
//                  caption of "거래처정보" makes the dialog 70 pixels wider.
//  searchText      the initial search text
//  receiveObjects  "window.component;..." targets
//  receiveFields   field names in the targets that are record sets, one per target
//  resultFields    fields of the chosen row, one per target
//  columnWidths    pixels, ';'-separated
// Nothing happens while another lookup is open, or when the command cannot be read. Returns
// true when the user chose a row (the targets then hold its values).
bool FindCode(const data::Sql &command, const QString &columnFields, const QString &columnTitles,
              QPointer<QWidget> *inputWindowInstance, const QString &inputWindowClass,
              const QString &inputWindowCaption, const QString &inputWindowName,
              const QString &searchText, const QString &receiveObjects,
              const QString &receiveFields, const QString &resultFields,
              const QString &columnWidths);

// The lookup for new code: the columns shown, typed, and the chosen row handed back, so that the
// caller puts its values where they belong itself instead of naming controls by text.
//
//     const auto row = CodeLookup(bound(Sql("select puid, puname from ...")))
//                          .show("puname", "PM명", 160)   // the first column is searched
//                          .show("puid", "PM", 70)
//                          .searchFor(lblPmName->text())
//                          .choose();
//     if (row)
//         setPm(row->value("puid").toString(), row->value("puname").toString());
class CodeLookup
{
public:
    explicit CodeLookup(data::Sql command) : m_command(std::move(command)) {}

    // A column of the dialog, in the order shown; the first one is what the search box matches.
    CodeLookup &show(const QString &field, const QString &title, int width);
    CodeLookup &searchFor(const QString &text);

    // Opens the dialog modally (nothing happens while another lookup is open, or when the
    // command cannot be read). The chosen row's fields by name, or nothing.
    std::optional<QVariantHash> choose() const;

private:
    struct Column
    {
        QString field, title;
        int width;
    };
    data::Sql m_command;
    QList<Column> m_columns;
    QString m_searchText;
};

} // namespace qx
