/*
 * Shows and edits one code table from a CodeTableDefinition in a RecordSetGrid. The definition
 * decides which extra widgets appear: an administrator unlock, a site selector, a search row and a
 * note. The record set's hooks (onNewRecord, beforePost, beforeDelete) enforce the definition's
 * rules and refuse a row by throwing data::Abort. The key handlers and the window's methods catch
 * that Abort. Rows reach the server either through a ChangeSetWriter or through the definition's
 * own saveRow, after which the change log is merged. The constructor must call buildWindow()
 * before start(), because start() uses the record set and grid built there and may read at once.
 */
#include "CodeTableWindow.h"

#include "AdminUnlock.h"
#include "ChangeSetWriter.h"
#include "CommonProcs.h"
#include "DataErrors.h"
#include "FindCode.h"
#include "GridEditors.h"
#include "GridKeys.h"
#include "RecordSet.h"
#include "RecordSetGrid.h"
#include "RecordSetModel.h"
#include "Remote.h"
#include "SiteSelector.h"

#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace qx::modules {

using data::RecordSet;

// ---- checks ----------------------------------------------------------------------------------

CodeTableCheck CodeTableCheck::required(const QString &field, const QString &message)
{
    CodeTableCheck check;
    check.kind = Kind::Required;
    check.field = field;
    check.message = message;
    return check;
}

// An allowed-codes check compares the trimmed value exactly against `codes`. `allowBlank` lets an
// empty trimmed value pass, and `storeTrimmed` writes the trimmed value back into the field.
CodeTableCheck CodeTableCheck::allowedCodes(const QString &field, const QStringList &codes,
                                            bool allowBlank, const QString &message,
                                            bool storeTrimmed)
{
    CodeTableCheck check;
    check.kind = Kind::Allowed;
    check.field = field;
    check.allowed = codes;
    check.allowBlank = allowBlank;
    check.message = message;
    check.storeTrimmed = storeTrimmed;
    return check;
}

// `lookup` is an index into the definition's lookups; beforePost() reads it with at(), so it must
// be in range.
CodeTableCheck CodeTableCheck::lookupIfBlank(int lookup)
{
    CodeTableCheck check;
    check.kind = Kind::LookupIfBlank;
    check.lookup = lookup;
    return check;
}

namespace {

// The program's plain message: its caption is the application's name.
void plainMessage(const QString &text)
{
    // The Required checks use this caption; the other input checks use kInputErrorCaption.
    MsgBox(text, QApplication::applicationDisplayName(), mbOk);
}

// Insert counts as editing too, so cancelRow() also drops a new row.
bool isEditing(const RecordSet &set)
{
    return set.state() == RecordSet::State::Edit || set.state() == RecordSet::State::Insert;
}

} // namespace

// ---- the window ------------------------------------------------------------------------------

CodeTableWindow::CodeTableWindow(WorkContext &context, const CodeTableDefinition &definition,
                                 QWidget *parent)
    : WorkWindow(context, definition.windowClass, parent), m_definition(definition)
{
    buildWindow();
    start();
}

CodeTableWindow::~CodeTableWindow() = default;

void CodeTableWindow::buildWindow()
{
    setWindowTitle(m_definition.caption);
    resize(520, 480);

    m_set = new RecordSet(m_definition.recordSetName, this);
    m_set->setConnection(&connection());
    m_set->setProviderName(m_definition.provider);
    // cdstSql exists only with a sqlProvider, and beforeDelete() runs its use check only when
    // cdstSql exists.
    if (!m_definition.sqlProvider.isEmpty()) {
        cdstSql = new RecordSet(QStringLiteral("cdstSql"), this);
        cdstSql->setConnection(&connection());
        cdstSql->setProviderName(m_definition.sqlProvider);
    }

    auto *layout = new QVBoxLayout(this);
    auto *top = new QWidget(this);
    top->setObjectName(QStringLiteral("pnlTop"));
    auto *topLayout = new QVBoxLayout(top);
    topLayout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(top);

    btnClose = new QPushButton(QStringLiteral("작업종료"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    connect(btnClose, &QPushButton::clicked, this, &QWidget::close);

    // With ReadWhen::AfterUnlock, the unlocked signal is what first reads the grid.
    if (m_definition.adminUnlock) {
        adminUnlock = new AdminUnlock(this, top);
        adminUnlock->setCloseButton(btnClose);
        topLayout->addWidget(adminUnlock);
        connect(adminUnlock, &AdminUnlock::unlocked, this,
                [this] { guarded([this] { readGrid(); }); });
    }
    if (m_definition.readWhen == CodeTableDefinition::ReadWhen::OnSite) {
        siteSelector = new SiteSelector(this, top);
        topLayout->addWidget(siteSelector);
        connect(siteSelector, &SiteSelector::siteChanged, this,
                [this] { guarded([this] { readGrid(); }); });
        // What was typed for the site on screen goes out before another site is chosen; a
        // refused row keeps the site, so that the grid and the site box never differ.
        siteSelector->setBeforeChange([this] {
            // If the write does not complete inside guarded(), `written` stays false and the site
            // selector keeps the old site.
            bool written = false;
            guarded([this, &written] { written = writePending(); });
            return written;
        });
    }
    if (!m_definition.searchCodeField.isEmpty()) {
        auto *row = new QWidget(top);
        auto *rowLayout = new QHBoxLayout(row);
        rowLayout->setContentsMargins(0, 0, 0, 0);
        rowLayout->addWidget(new QLabel(QStringLiteral("검    색"), row));
        cbSearch = new QComboBox(row);
        cbSearch->setObjectName(QStringLiteral("cbSearch"));
        // Index 0 sorts and searches by code and index 1 by name; orderBy() and searchNearest()
        // both test for 1.
        cbSearch->addItems({QStringLiteral("코드"), QStringLiteral("명칭")});
        rowLayout->addWidget(cbSearch);
        edtSearch = new QLineEdit(row);
        edtSearch->setObjectName(QStringLiteral("edtSearch"));
        rowLayout->addWidget(edtSearch, 1);
        topLayout->addWidget(row);
        connect(cbSearch, &QComboBox::currentIndexChanged, this,
                [this](int index) { guarded([this, index] { orderBy(index); }); });
        // textEdited fires only for typing, so clearing the box in orderBy() starts no search.
        connect(edtSearch, &QLineEdit::textEdited, this,
                [this](const QString &text) { guarded([this, text] { searchNearest(text); }); });
    }

    m_grid = new RecordSetGrid(this);
    m_grid->setObjectName(m_definition.gridName);
    m_grid->setMessageCaption(m_definition.caption);
    m_grid->setRecordSet(m_set);
    QList<GridColumn> columns;
    for (const CodeTableColumn &c : std::as_const(m_definition.columns)) {
        GridColumn column;
        column.fieldName = c.field;
        column.title = c.title;
        column.width = c.width;
        column.readOnly = c.readOnly;
        columns.append(column);
    }
    m_grid->setColumns(columns);
    layout->addWidget(m_grid, 1);

    m_editors = new GridEditors(m_grid);
    // Each column's size, code input, pick list and drop-down rows are taken from the definition.
    for (const CodeTableColumn &c : std::as_const(m_definition.columns))
        m_editors->setColumn({c.field, c.size, c.codeInput, c.pickList, c.dropDownRows});
    // Opening an editor may tell the user why a cell is locked. The typing check passes false and
    // refuses without a message.
    m_editors->setCanEdit(
        [this](int row, const QString &field) { return canEditCell(row, field); });
    m_editors->setTypable(
        [this](int row, const QString &field) { return canEditCell(row, field, false); });
    // checkCell() may rewrite `value` (the code in upper case) before it is stored.
    m_editors->setCheckValue([this](int row, const QString &field, QString &value) {
        return checkCell(row, field, value);
    });
    if (!m_definition.lookups.isEmpty()) {
        // A double-click opens the lookup rather than the cell editor.
        m_grid->setEditTriggers(m_grid->editTriggers() & ~QAbstractItemView::DoubleClicked);
        connect(m_grid, &QAbstractItemView::doubleClicked, this,
                [this] { guarded([this] { gridDoubleClick(); }); });
    }
    // The input method follows the column: codes alphanumeric, everything else Hangul.
    connect(m_grid->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex &current) {
                // A column with no field gives a negative index, so `code` stays false and the
                // input switches to Hangul.
                const int field = m_grid->recordSetModel()->fieldIndexOfColumn(current.column());
                bool code = false;
                if (field >= 0) {
                    const QString name = m_set->fieldDef(field).name;
                    for (const CodeTableColumn &c : std::as_const(m_definition.columns))
                        code = code ||
                               (c.codeInput && c.field.compare(name, Qt::CaseInsensitive) == 0);
                }
                // The argument is 0 for code input and 1 for Hangul.
                SetHangulInput(code ? 0 : 1, m_grid);
            });
    m_keys = new GridKeys(m_grid);
    // Enter goes on with the next cell's editor open, and past the last cell of the last row
    // starts a new row, so that a table is typed from the keyboard alone.
    m_grid->setEditAfterEnter(true);
    // Enter past the last cell appends a row only when the definition allows inserting.
    if (m_definition.insert == CodeTableDefinition::Policy::Allowed)
        m_grid->setEnterPastLastCell([this] { guarded([this] { appendRow(); }); });
    m_keys->setInsert([this] { insertRow(); });
    m_keys->setAppend([this] { appendRow(); });
    m_keys->setDelete([this] { deleteRow(); });
    m_keys->setPost([this] { postRow(); });
    m_keys->setCancel([this] { cancelRow(); });
    bindEditable(m_grid);

    if (!m_definition.note.isEmpty()) {
        lblNote = new QLabel(m_definition.note, this);
        lblNote->setObjectName(QStringLiteral("lblNote"));
        layout->addWidget(lblNote);
    }
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnClose);
    layout->addLayout(buttons);

    // Each hook refuses by throwing data::Abort, and the insert, post or delete that called it
    // fails.
    m_set->setBeforePost([this](RecordSet &) { beforePost(); });
    m_set->setBeforeDelete([this](RecordSet &) { beforeDelete(); });
    m_set->setOnNewRecord([this](RecordSet &) { onNewRecord(); });

    // The open cell editor's text belongs to the row the window posts when it closes.
    addCloseStep([this] { return m_editors->commitOpenEditor(); });
}

void CodeTableWindow::start()
{
    // With a writer, every post and deletion goes out as a change set. Otherwise saveRow() has
    // already written the row during beforePost.
    if (writesChangeSet()) {
        m_writer =
            new ChangeSetWriter(this, m_set, m_definition.table, m_definition.keyFields, m_grid);
        m_writer->setCaption(m_definition.caption);
        m_writer->setReread([this] { readGrid(); });
    } else {
        // The window's own commands have written the row in saveRow(): nothing is left for a
        // change set.
        connect(m_set, &RecordSet::afterPost, this, [this] { m_set->mergeChangeLog(); });
        // Without a writer, closing still posts the pending row, and a refused post keeps the
        // window open.
        addCloseStep([this] { return m_grid->postPending(); });
    }
    if (cbSearch) {
        // Blocking the box stops the first order from running orderBy() now; readGrid() applies it
        // once rows are read.
        const QSignalBlocker blocker(cbSearch);
        cbSearch->setCurrentIndex(m_definition.searchByNameFirst ? 1 : 0);
    }
    switch (m_definition.readWhen) {
    case CodeTableDefinition::ReadWhen::OnOpen:
        guarded([this] { readGrid(); });
        break;
    case CodeTableDefinition::ReadWhen::OnSite:
        // A site-bound user's own site is read at once; head office chooses.
        guarded([this] { siteSelector->applySession(); });
        break;
    // Nothing is read until the unlock succeeds.
    case CodeTableDefinition::ReadWhen::AfterUnlock:
        break;
    }
}

QString CodeTableWindow::chosenSite() const
{
    return siteSelector ? siteSelector->siteCode() : QString();
}

// Only the placeholders the command uses are bound, matched without regard to case. A command with
// mid and code but no site gets the member ID and `code`, and no site.
data::Sql CodeTableWindow::bound(data::Sql command, const QString &code) const
{
    const QStringList names = command.placeholderNames();
    auto has = [&](const char *name) {
        return names.contains(QString::fromLatin1(name), Qt::CaseInsensitive);
    };
    if (has("mid"))
        command.bind(QStringLiteral("mid"), session().memberId);
    if (has("site"))
        command.bind(QStringLiteral("site"), chosenSite());
    if (has("code"))
        command.bind(QStringLiteral("code"), code);
    return command;
}

// ---- reading ---------------------------------------------------------------------------------

bool CodeTableWindow::writePending()
{
    // An inactive record set has nothing pending, so the caller may go on.
    if (!m_set->isActive())
        return true;
    // The open editor's text is committed first, so that it is part of the row that is posted.
    if (!m_editors->commitOpenEditor())
        return false;
    return m_writer ? m_writer->postAndSend() : m_grid->postPending();
}

void CodeTableWindow::readGrid()
{
    // What was typed goes out before the rows are read again (another site, a re-read).
    if (!writePending())
        return;
    // This check comes after the write: a locked window writes what is pending but reads nothing.
    if (m_definition.adminUnlock && !isUnlocked())
        return;
    // A per-site table with no site chosen is closed, so the grid shows no rows instead of another
    // site's rows.
    if (m_definition.readWhen == CodeTableDefinition::ReadWhen::OnSite && IsBlank(chosenSite())) {
        m_set->close();
        return;
    }
    if (m_definition.readPrepare)
        m_definition.readPrepare(*this);
    // A read the server refuses leaves the grid empty, and the user is told why.
    data::OpenRemote(connection(), *m_set, m_definition.provider, bound(m_definition.read));
    // The search box's order is applied again, because every read brings fresh rows.
    if (cbSearch)
        orderBy(cbSearch->currentIndex());
}

// ---- new rows --------------------------------------------------------------------------------

bool CodeTableWindow::insertRow()
{
    if (!m_set->isActive() || !isEditable())
        return false;
    if (!m_editors->commitOpenEditor())
        return false;
    // onNewRecord() refuses by throwing Abort, which is caught here, so a refused insert only
    // returns false.
    bool inserted = false;
    guarded([&] {
        try {
            m_set->insert();
            inserted = true;
        } catch (const data::Abort &) {
            // refused: the hook has said why (or refuses silently)
        }
    });
    if (inserted)
        focusCodeColumn();
    return inserted;
}

void CodeTableWindow::onNewRecord()
{
    // The insert policy is checked first; the refused cases throw before any field is filled.
    switch (m_definition.insert) {
    case CodeTableDefinition::Policy::Allowed:
        break;
    case CodeTableDefinition::Policy::Refused:
        MsgBox(m_definition.insertRefusedMessage, m_definition.insertRefusedCaption);
        throw data::Abort();
    case CodeTableDefinition::Policy::RefusedSilently:
        throw data::Abort();
    }
    if (!isEditable())
        throw data::Abort();
    if (!m_definition.siteField.isEmpty() && IsBlank(chosenSite()))
        throw data::Abort(); // a per-site list takes rows only once a site is chosen
    // Every new row gets the session's member ID, and the site when the table is per site. The
    // defaults are set last, so a default for the member or site field overrides them.
    m_set->fieldByName(m_definition.memberField).setAsString(session().memberId);
    if (!m_definition.siteField.isEmpty())
        m_set->fieldByName(m_definition.siteField).setAsString(chosenSite());
    for (const auto &[field, value] : std::as_const(m_definition.newRowDefaults))
        m_set->fieldByName(field).setAsString(value);
}

void CodeTableWindow::focusCodeColumn()
{
    const int column = m_grid->modelColumnOf(m_definition.codeField);
    if (column < 0 || m_set->currentRow() < 0)
        return;
    m_grid->setCurrentIndex(m_grid->model()->index(m_set->currentRow(), column));
    m_grid->setFocus(Qt::OtherFocusReason);
}

// ---- editing ---------------------------------------------------------------------------------

bool CodeTableWindow::isValidCode(const QString &code)
{
    // Only ASCII letters and digits pass: "A1b" passes, while "A-1" and any Hangul fail. An empty
    // code passes because the loop never runs.
    for (const QChar ch : code) {
        const char16_t u = ch.unicode();
        const bool ok =
            (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z') || (u >= u'0' && u <= u'9');
        if (!ok)
            return false;
    }
    return true;
}

bool CodeTableWindow::canEditCell(int row, const QString &field, bool tell)
{
    if (!isEditable() || row < 0 || row >= m_set->recordCount())
        return false;
    const data::Record record = m_set->record(row);
    // A row the server does not have yet (new, or refused) may still get its code.
    if (record.status() == data::RowStatus::Inserted || m_definition.codeChangeMessage.isEmpty())
        return true;
    const bool codeColumn = field.compare(m_definition.codeField, Qt::CaseInsensitive) == 0;
    // On a stored row the code column is locked; a stored row with a blank code has every cell
    // locked.
    if (codeColumn || IsBlank(record.value(m_definition.codeField).toString())) {
        if (tell)
            MsgBox(m_definition.codeChangeMessage, kInputErrorCaption);
        return false;
    }
    return true;
}

bool CodeTableWindow::checkCell(int row, const QString &field, QString &value)
{
    Q_UNUSED(row);
    // Only the code column is checked, and only when the definition has a format message.
    if (m_definition.codeFormatMessage.isEmpty() ||
        field.compare(m_definition.codeField, Qt::CaseInsensitive) != 0)
        return true;
    if (!isValidCode(value)) {
        MsgBox(m_definition.codeFormatMessage, kInputErrorCaption);
        return false;
    }
    // The value is changed through the reference, so "ab1" is stored as "AB1".
    value = value.toUpper();
    return true;
}

bool CodeTableWindow::postRow()
{
    if (!m_editors->commitOpenEditor())
        return false;
    return m_grid->postPending();
}

void CodeTableWindow::beforePost()
{
    // Moves the grid's current cell to the field that failed, so the user lands on it.
    auto focusField = [this](const QString &field) {
        const int column = m_grid->modelColumnOf(field);
        if (column >= 0 && m_set->currentRow() >= 0)
            m_grid->setCurrentIndex(m_grid->model()->index(m_set->currentRow(), column));
    };

    // The code of a row the server does not have yet: its format, in upper case.
    if (!m_definition.codeFormatMessage.isEmpty() &&
        m_set->rowStatus() == data::RowStatus::Inserted) {
        data::Field code = m_set->fieldByName(m_definition.codeField);
        // A new row needs its code. Where the window has its own message for a missing code,
        // that check says it below; elsewhere a blank code is no code of letters and digits.
        const bool codeRequiredBelow =
            std::any_of(m_definition.checks.cbegin(), m_definition.checks.cend(),
                        [this](const CodeTableCheck &check) {
                            return check.kind == CodeTableCheck::Kind::Required &&
                                   check.field.compare(m_definition.codeField,
                                                       Qt::CaseInsensitive) == 0;
                        });
        // A blank code with no Required check on the code field shows the format message here.
        // With such a check, a blank code passes here, since isValidCode("") is true, and the
        // Required check below reports it with its own message.
        if ((IsBlank(code.asString()) && !codeRequiredBelow) || !isValidCode(code.asString())) {
            MsgBox(m_definition.codeFormatMessage, kInputErrorCaption);
            focusField(m_definition.codeField);
            throw data::Abort();
        }
        if (!code.isNull() && code.asString() != code.asString().toUpper())
            code.setAsString(code.asString().toUpper());
    }

    // The checks run in the definition's order, and the first one that fails aborts the post.
    for (const CodeTableCheck &check : std::as_const(m_definition.checks)) {
        switch (check.kind) {
        case CodeTableCheck::Kind::Required:
            if (IsBlank(m_set->fieldByName(check.field).asString())) {
                plainMessage(check.message);
                focusField(check.field);
                throw data::Abort();
            }
            break;
        case CodeTableCheck::Kind::Allowed: {
            data::Field f = m_set->fieldByName(check.field);
            const QString value = f.asString().trimmed();
            // With allowed {"Y","N"} and allowBlank, " Y " passes as "Y" and "" passes. Without
            // allowBlank, "" is refused.
            if (!(value.isEmpty() && check.allowBlank) && !check.allowed.contains(value)) {
                MsgBox(check.message, kInputErrorCaption);
                focusField(check.field);
                throw data::Abort();
            }
            if (check.storeTrimmed && !f.isNull() && f.asString() != value)
                f.setAsString(value);
            break;
        }
        case CodeTableCheck::Kind::LookupIfBlank: {
            // The lookup only offers a value: the post goes on whether or not the user picks one.
            const CodeTableLookup &lookup = m_definition.lookups.at(check.lookup);
            // The lookup offers the value; the row is saved whatever the user picks.
            if (IsBlank(m_set->fieldByName(lookup.blankField).asString()))
                openLookup(check.lookup);
            break;
        }
        }
    }
    // saveRow runs last, only after every check has passed.
    if (m_definition.saveRow)
        m_definition.saveRow(*this);
}

// ---- deleting --------------------------------------------------------------------------------

bool CodeTableWindow::deleteRow()
{
    if (!m_set->isActive() || m_set->isEmpty() || !isEditable())
        return false;
    // The open editor is reverted, not committed, so a half-typed value is dropped before the row
    // is deleted.
    if (QWidget *editor = m_editors->openEditor())
        emit m_editors->closeEditor(editor, QAbstractItemDelegate::RevertModelCache);
    bool deleted = false;
    guarded([&] {
        try {
            // beforeDelete() throws Abort when the delete is refused or not confirmed; that Abort
            // is caught below.
            withViewHeld([this] { m_set->deleteRecord(); });
            deleted = true;
        } catch (const data::Abort &) {
            // refused or not confirmed: the row stays
        }
    });
    return deleted;
}

void CodeTableWindow::beforeDelete()
{
    switch (m_definition.remove) {
    case CodeTableDefinition::Policy::Allowed:
        break;
    case CodeTableDefinition::Policy::Refused:
        MsgBox(m_definition.removeRefusedMessage, m_definition.removeRefusedCaption);
        throw data::Abort();
    case CodeTableDefinition::Policy::RefusedSilently:
        throw data::Abort();
    }
    if (!isEditable())
        throw data::Abort();

    const QString code = m_set->fieldByName(m_definition.codeField).asString();
    if (m_definition.useCheck && cdstSql) {
        // The code in use elsewhere: refused before anything is asked.
        cdstSql->close();
        cdstSql->setProviderName(m_definition.useCheck->provider);
        cdstSql->setCommandText(bound(m_definition.useCheck->command, code));
        try {
            cdstSql->open();
        } catch (const data::RemoteError &e) {
            // Unknown use is no permission to delete.
            MsgBox(e.text(), kDeleteErrorCaption, mbOk | mbIconError);
            throw data::Abort();
        }
        // Any returned row means the code is still in use.
        const bool inUse = !cdstSql->isEmpty();
        cdstSql->close();
        if (inUse) {
            MsgBox(m_definition.useCheck->message, kDeleteErrorCaption);
            throw data::Abort();
        }
    }
    // The question comes last, after the use check, so a code in use is refused without being
    // asked about.
    if (m_definition.confirmDelete &&
        MsgBox(kDeleteQuestion, m_definition.deleteCaption, mbYesNo | mbIconQuestion) != idYes)
        throw data::Abort();
}

bool CodeTableWindow::cancelRow()
{
    if (!m_set->isActive() || !isEditing(*m_set))
        return false;
    withViewHeld([this] { m_set->cancel(); });
    return true;
}

void CodeTableWindow::withViewHeld(const std::function<void()> &change)
{
    // The view is held by GridKeys.
    m_keys->withViewHeld(change);
}

// ---- lookups and search ----------------------------------------------------------------------

void CodeTableWindow::gridDoubleClick()
{
    if (!isEditable() || !m_set->isActive() || m_set->isEmpty())
        return;
    const int field = m_grid->recordSetModel()->fieldIndexOfColumn(m_grid->currentIndex().column());
    const QString name = field >= 0 ? m_set->fieldDef(field).name : QString();
    for (int i = 0; i < m_definition.lookups.size(); ++i) {
        const CodeTableLookup &lookup = m_definition.lookups.at(i);
        // The first lookup matches when its trigger field is the current column or its blank field
        // is empty. Lookups earlier in the list therefore win.
        if (name.compare(lookup.triggerField, Qt::CaseInsensitive) == 0 ||
            IsBlank(m_set->fieldByName(lookup.blankField).asString())) {
            openLookup(i);
            return;
        }
    }
}

bool CodeTableWindow::openLookup(int index)
{
    if (index < 0 || index >= m_definition.lookups.size() || !m_set->isActive())
        return false;
    const CodeTableLookup &lookup = m_definition.lookups.at(index);
    // There is one receiver per target field, all naming this window's record set. Targets "a;b"
    // give "<window>.<set>;<window>.<set>".
    const QStringList targets = lookup.targetFields.split(u';');
    QStringList receivers;
    for (int i = 0; i < targets.size(); ++i)
        receivers << objectName() + u'.' + m_definition.recordSetName;
    const QString search = lookup.searchField.isEmpty()
                               ? QString()
                               : m_set->fieldByName(lookup.searchField).asString();
    return FindCode(bound(lookup.command), lookup.columns, lookup.titles, nullptr, {}, {}, {},
                    search, receivers.join(u';'), lookup.targetFields, lookup.resultFields,
                    lookup.widths);
}

void CodeTableWindow::orderBy(int comboIndex)
{
    if (!cbSearch)
        return;
    const bool byName = comboIndex == 1;
    if (m_set->isActive()) {
        // The pending row is posted before the sort changes.
        m_set->checkBrowseMode();
        m_set->setIndexFieldNames(byName ? m_definition.searchNameField
                                         : m_definition.searchCodeField);
    }
    SetHangulInput(byName ? 1 : 0, edtSearch);
    // Some definitions clear the search box and move the focus to it when the order changes.
    if (m_definition.searchClearsOnOrderChange) {
        edtSearch->clear();
        edtSearch->setFocus(Qt::OtherFocusReason);
    }
}

void CodeTableWindow::searchNearest(const QString &text)
{
    if (!cbSearch || !m_set->isActive() || m_set->isEmpty())
        return;
    const QString field =
        cbSearch->currentIndex() == 1 ? m_definition.searchNameField : m_definition.searchCodeField;
    // This finds the first row whose value is at least `text`, comparing strings as QString does;
    // it expects the rows sorted by that field. If no row qualifies, the last row is taken. With
    // codes "A10", "B20", "C30", typing "B" lands on "B20".
    int row = m_set->recordCount() - 1;
    for (int r = 0; r < m_set->recordCount(); ++r) {
        if (m_set->record(r).value(field).toString() >= text) {
            row = r;
            break;
        }
    }
    // setRecNo counts from 1, so row index r becomes r + 1.
    m_set->setRecNo(row + 1);
}

// ---- keys --------------------------------------------------------------------------------------

void CodeTableWindow::appendRow()
{
    // Past the last row a new row starts, as with Insert, but at the end.
    if (!isEditable())
        return;
    // Abort from onNewRecord() is caught here as well, and the focus moves only when a row was
    // added.
    bool appended = false;
    guarded([&] {
        try {
            m_set->append();
            appended = true;
        } catch (const data::Abort &) {
        }
    });
    if (appended)
        focusCodeColumn();
}

} // namespace qx::modules
