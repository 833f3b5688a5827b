/*
 * Implements the code lookups by keeping process-wide registries (the session's lookup
 * environment, input-window factories by class name, and data modules held through QPointer) and
 * by resolving "window.component" receive targets against open widgets and those modules. FindCode
 * and CodeLookup::choose both refuse to start while another TfrmHlpOne is open. Each sets the
 * dialog's columns, opens its list over the command through the environment's connection, runs it
 * modally through Prompter, and closes the dialog's record set afterwards. FindCode leaves writing
 * the chosen values to the dialog's applySelection, while choose copies the current record into a
 * hash.
 */
#include "FindCode.h"

#include "Prompter.h"
#include "RecordSet.h"
#include "TfrmHlpOne.h"

#include <QApplication>
#include <QHash>
#include <QList>
#include <QPointer>

namespace qx {

data::Sql LookupAltCommand;

namespace {

// Function-local statics are built on first use, so registrations made from other translation
// units' start-up code do not depend on static initialisation order.
LookupEnvironment &environment()
{
    static LookupEnvironment env;
    return env;
}

QHash<QString, InputWindowFactory> &inputWindows()
{
    static QHash<QString, InputWindowFactory> factories;
    return factories;
}

QList<QPointer<QObject>> &dataModules()
{
    static QList<QPointer<QObject>> modules;
    return modules;
}

// Splitting skips empty parts and then drops parts that were only blanks, so " a ; ;b" gives
// ["a","b"].
QStringList splitList(const QString &text)
{
    QStringList parts = text.split(';', Qt::SkipEmptyParts);
    for (QString &p : parts)
        p = p.trimmed();
    parts.removeAll(QString());
    return parts;
}

// An empty name matches nothing. Top-level object names are searched first, then descendants of
// each top-level widget (the first hit in that order wins), and registered data modules last.
QObject *findWindow(const QString &name)
{
    if (name.isEmpty())
        return nullptr;
    const QWidgetList tops = QApplication::topLevelWidgets();
    for (QWidget *w : tops) {
        if (w->objectName() == name)
            return w;
    }
    // Work windows live inside the main window's workspace, not at the top.
    for (QWidget *w : tops) {
        if (QWidget *inner = w->findChild<QWidget *>(name))
            return inner;
    }
    for (const QPointer<QObject> &module : dataModules()) {
        if (module && module->objectName() == name)
            return module;
    }
    return nullptr;
}

} // namespace

void SetLookupEnvironment(const LookupEnvironment &env)
{
    environment() = env;
}

const LookupEnvironment &CurrentLookupEnvironment()
{
    return environment();
}

void RegisterInputWindow(const QString &className, InputWindowFactory factory)
{
    inputWindows().insert(className, std::move(factory));
}

void UnregisterInputWindow(const QString &className)
{
    inputWindows().remove(className);
}

bool HasInputWindow(const QString &className)
{
    return !className.isEmpty() && inputWindows().contains(className);
}

std::unique_ptr<QWidget> CreateInputWindow(const QString &className)
{
    auto it = inputWindows().constFind(className);
    if (className.isEmpty() || it == inputWindows().constEnd() || !*it)
        return nullptr;
    return std::unique_ptr<QWidget>((*it)());
}

void RegisterDataModule(QObject *module)
{
    if (!module)
        return;
    QList<QPointer<QObject>> &modules = dataModules();
    // Destroyed modules (null QPointers) and an earlier registration of the same module are
    // removed first, so registering again moves a module to the end without leaving a duplicate.
    modules.removeIf([module](const QPointer<QObject> &m) { return !m || m == module; });
    modules.append(module);
}

QObject *FindReceiveObject(const QString &receiveObject)
{
    // Only the first '.' splits the name, so "frm.a.b" looks in window "frm" for a component named
    // "a.b". Both halves are trimmed before the search.
    const qsizetype dot = receiveObject.indexOf('.');
    const QString windowName = dot < 0 ? receiveObject : receiveObject.left(dot);
    const QString componentName = dot < 0 ? QString() : receiveObject.mid(dot + 1);
    QObject *window = findWindow(windowName.trimmed());
    if (!window || componentName.trimmed().isEmpty())
        return nullptr;
    return window->findChild<QObject *>(componentName.trimmed());
}

// Hyphens anywhere are removed before the check: "640110-1109137" becomes "6401101109137", and the
// result is "640110-1******". Input with fewer than seven characters, or with a non-digit among
// the first seven, comes back unchanged.
QString MaskResidentNo(const QString &residentNo)
{
    QString digits = residentNo.trimmed();
    digits.remove('-');
    if (digits.size() < 7)
        return residentNo;
    for (int i = 0; i < 7; ++i) {
        if (!digits[i].isDigit())
            return residentNo;
    }
    return digits.left(6) + '-' + digits.mid(6, 1) + QStringLiteral("******");
}

bool FindCode(const data::Sql &command, const QString &columnFields, const QString &columnTitles,
              QPointer<QWidget> *inputWindowInstance, const QString &inputWindowClass,
              const QString &inputWindowCaption, const QString &inputWindowName,
              const QString &searchText, const QString &receiveObjects,
              const QString &receiveFields, const QString &resultFields,
              const QString &columnWidths)
{
    if (TfrmHlpOne::openInstance())
        return false;

    TfrmHlpOne dialog(QApplication::activeWindow());
    const LookupEnvironment &env = CurrentLookupEnvironment();

    // "code;name;..." or "code;...;/name;...".
    QStringList codeFields, nameFields;
    // Without a '/', the first field is the only code field and the rest are names: "sname;scode"
    // gives code ["sname"] and names ["scode"].
    const qsizetype slash = columnFields.indexOf('/');
    if (slash >= 0) {
        codeFields = splitList(columnFields.left(slash));
        nameFields = splitList(columnFields.mid(slash + 1));
    } else {
        const QStringList all = splitList(columnFields);
        if (!all.isEmpty()) {
            codeFields = all.mid(0, 1);
            nameFields = all.mid(1);
        }
    }
    QList<int> widths;
    // Empty parts are skipped and a part that does not parse as an integer becomes 100 pixels, so
    // "160;;x" gives [160, 100].
    for (const QString &w : columnWidths.split(';', Qt::SkipEmptyParts)) {
        bool ok = false;
        const int pixels = w.trimmed().toInt(&ok);
        widths.append(ok ? pixels : 100);
    }
    dialog.setColumns(codeFields, nameFields, columnTitles.split(';'), widths,
                      env.showFullResidentNo);

    if (!dialog.openList(env.connection, command))
        return false;

    dialog.setReceivers(receiveObjects.split(';', Qt::SkipEmptyParts), receiveFields.split(';'),
                        resultFields.split(';'));
    dialog.setInputWindow(inputWindowInstance, inputWindowClass, inputWindowCaption,
                          inputWindowName);
    if (inputWindowCaption == TfrmHlpOne::kCustomerCaption)
        dialog.resize(dialog.width() + TfrmHlpOne::kCustomerExtraWidth, dialog.height());
    dialog.setSearchText(searchText);

    const int result = Prompter::instance().runDialog(dialog);
    // A row counts as chosen only when the dialog was accepted and its record set is active and
    // not empty; only then are the targets written.
    const bool chosen =
        result == QDialog::Accepted && dialog.cdstOne->isActive() && !dialog.cdstOne->isEmpty();
    if (chosen)
        dialog.applySelection();
    // The record set is closed whether or not a row was chosen.
    dialog.cdstOne->close();
    return chosen;
}

CodeLookup &CodeLookup::show(const QString &field, const QString &title, int width)
{
    m_columns.append({field, title, width});
    return *this;
}

CodeLookup &CodeLookup::searchFor(const QString &text)
{
    m_searchText = text;
    return *this;
}

std::optional<QVariantHash> CodeLookup::choose() const
{
    // With no columns there is no code column for the search box, so nothing is opened.
    if (TfrmHlpOne::openInstance() || m_columns.isEmpty())
        return std::nullopt;
    TfrmHlpOne dialog(QApplication::activeWindow());
    const LookupEnvironment &env = CurrentLookupEnvironment();
    QStringList names, titles;
    QList<int> widths;
    for (const Column &c : m_columns) {
        names << c.field;
        titles << c.title;
        widths << c.width;
    }
    // The first column becomes the code column and the rest become name columns; titles and widths
    // stay in the same order.
    dialog.setColumns(names.mid(0, 1), names.mid(1), titles, widths, env.showFullResidentNo);
    if (!dialog.openList(env.connection, m_command))
        return std::nullopt;
    dialog.setSearchText(m_searchText);
    const int result = Prompter::instance().runDialog(dialog);
    std::optional<QVariantHash> chosen;
    if (result == QDialog::Accepted && dialog.cdstOne->isActive() && !dialog.cdstOne->isEmpty()) {
        QVariantHash row;
        const data::Record record = dialog.cdstOne->currentRecord();
        // Fields the dialog masks take the text it shows instead of the raw value, so a hidden
        // resident number leaves the hash as "999999-9******".
        for (const QString &field : dialog.cdstOne->fieldNames())
            row.insert(field, dialog.isMasked(field) ? QVariant(dialog.shownValue(field))
                                                     : record.value(field));
        chosen = row;
    }
    dialog.cdstOne->close();
    return chosen;
}

} // namespace qx
