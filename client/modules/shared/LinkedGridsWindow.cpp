/*
 * Keeps a chain of grids, each a record set in a group box, where level 1 is read for the chosen
 * site and every level below is read for the code of the current row of the level above. Scrolling
 * or posting in a level rereads the next one, and each read cascades down to the last level.
 * Before rows are reread, what is typed at that level and below is posted and sent, deepest first.
 * Codes must be letters and digits and are stored in upper case. A new row needs a site and, below
 * level 1, a saved parent row. A delete may first run a cascade command after a question, and the
 * level's `written` mark then tells its change-set writer that the change is already done.
 */
#include "LinkedGridsWindow.h"

#include "ChangeSetWriter.h"
#include "CommonProcs.h"
#include "DataErrors.h"
#include "GridKeys.h"
#include "RecordSet.h"
#include "RecordSetGrid.h"
#include "RecordSetModel.h"
#include "Remote.h"
#include "SiteSelector.h"

#include <QApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QVBoxLayout>

#include <utility>

namespace qx::modules {

using data::RecordSet;
using data::Sql;

namespace {

// True only when every character is an ASCII letter or digit: "A1b" passes, while "A-1" and Hangul
// fail. An empty string passes because the loop never runs, so callers check emptiness separately.
bool isValidCode(const QString &code)
{
    for (const QChar ch : code) {
        const char16_t u = ch.unicode();
        if (!((u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z') || (u >= u'0' && u <= u'9')))
            return false;
    }
    return true;
}

} // namespace

// One grid of the chain with everything that belongs to it.
struct LinkedGridsWindow::Level
{
    // One-based position in m_levels; the callbacks and `bound`'s :l1, :l2 … placeholders use it.
    int number = 1;
    LinkedLevel definition;
    QGroupBox *box = nullptr;
    // Parented to the window, so Qt deletes it; the Level struct itself is deleted in the
    // destructor.
    RecordSet *set = nullptr;
    RecordSetGrid *grid = nullptr;
    GridEditors *editors = nullptr;
    GridKeys *keys = nullptr;
    ChangeSetWriter *writer = nullptr;
    // The parent code the rows were read for (levels below the first).
    QString readFor;
    // The window has already written what the post or deletion carries (its own transaction):
    // the change is taken as done instead of being sent.
    bool written = false;
};

LinkedGridsWindow::LinkedGridsWindow(WorkContext &context, const QString &windowClass,
                                     QWidget *parent)
    : WorkWindow(context, windowClass, parent)
{
    m_layout = new QVBoxLayout(this);
    pnlTop = new QWidget(this);
    pnlTop->setObjectName(QStringLiteral("pnlTop"));
    m_filterLayout = new QHBoxLayout(pnlTop);
    m_filterLayout->setContentsMargins(0, 0, 0, 0);
    site = new SiteSelector(this, pnlTop);
    m_filterLayout->addWidget(site);
    m_filterLayout->addSpacing(20);
    // The stretch must stay the last item: addFilter inserts at count() - 1, so filters line up
    // after the site and ahead of the stretch.
    m_filterLayout->addStretch();
    m_layout->addWidget(pnlTop);

    m_gridsLayout = new QHBoxLayout;
    m_layout->addLayout(m_gridsLayout, 1);

    btnClose = new QPushButton(QStringLiteral("작업종료"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    connect(btnClose, &QPushButton::clicked, this, [this] {
        // Hosted in an MDI area, the subwindow is closed so that its frame goes with the content.
        if (auto *sub = qobject_cast<QMdiSubWindow *>(parentWidget()))
            sub->close();
        else
            close();
    });
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnClose);
    m_layout->addLayout(buttons);
}

LinkedGridsWindow::~LinkedGridsWindow()
{
    // Levels are plain structs, not QObjects, so they are freed here; their widgets and record
    // sets belong to the Qt tree.
    qDeleteAll(m_levels);
}

LinkedGridsWindow::Level &LinkedGridsWindow::level(int number) const
{
    // `number` must lie in 1..levelCount().
    return *m_levels.at(number - 1);
}

RecordSet *LinkedGridsWindow::levelSet(int number) const
{
    return level(number).set;
}

RecordSetGrid *LinkedGridsWindow::levelGrid(int number) const
{
    return level(number).grid;
}

GridEditors *LinkedGridsWindow::levelEditors(int number) const
{
    return level(number).editors;
}

QGroupBox *LinkedGridsWindow::levelBox(int number) const
{
    return level(number).box;
}

QString LinkedGridsWindow::readFor(int number) const
{
    // Level 1 has no parent, so it reports no parent code.
    return number > 1 ? level(number).readFor : QString();
}

QString LinkedGridsWindow::code(int number) const
{
    const Level &l = level(number);
    // Empty when the level is closed or has no rows; otherwise the code field of the current row.
    return l.set->isActive() && !l.set->isEmpty()
               ? l.set->fieldByName(l.definition.codeField).asString()
               : QString();
}

void LinkedGridsWindow::addAboveGrid(int number, QWidget *widget)
{
    auto *layout = static_cast<QVBoxLayout *>(level(number).box->layout());
    widget->setParent(level(number).box);
    // Inserting at count() - 1 puts the widget just above the grid, so later calls stack below
    // earlier ones: [grid] becomes [w1, grid], then [w1, w2, grid].
    layout->insertWidget(layout->count() - 1, widget);
}

void LinkedGridsWindow::addAboveGrid(int number, QLayout *above)
{
    auto *layout = static_cast<QVBoxLayout *>(level(number).box->layout());
    layout->insertLayout(layout->count() - 1, above);
}

void LinkedGridsWindow::addFilter(QWidget *control)
{
    control->setParent(pnlTop);
    m_filterLayout->insertWidget(m_filterLayout->count() - 1, control);
}

void LinkedGridsWindow::addFilterLabel(const QString &text)
{
    addFilter(new QLabel(text, pnlTop));
}

Sql LinkedGridsWindow::bound(Sql command) const
{
    // Only placeholders the command names are bound, compared case-insensitively; :l1 … :lN get
    // each level's current code, empty when the level has no row, and bindMore adds the window's
    // own values last.
    const QStringList names = command.placeholderNames();
    auto bindIf = [&](const QString &name, const QString &value) {
        if (names.contains(name, Qt::CaseInsensitive))
            command.bind(name, value);
    };
    bindIf(QStringLiteral("mid"), session().memberId);
    bindIf(QStringLiteral("site"), site->siteCode());
    for (int n = 1; n <= levelCount(); ++n)
        bindIf(QStringLiteral("l%1").arg(n), code(n));
    bindMore(command);
    return command;
}

// ---- building ----------------------------------------------------------------------------------

int LinkedGridsWindow::addLevel(const LinkedLevel &definition)
{
    auto *l = new Level;
    m_levels.append(l);
    // The number is taken after the append, so the first level added is level 1.
    const int number = levelCount();
    l->number = number;
    l->definition = definition;

    l->box = new QGroupBox(definition.caption, this);
    auto *boxLayout = new QVBoxLayout(l->box);
    l->set = new RecordSet(definition.recordSet, this);
    l->set->setProviderName(definition.provider);
    l->set->setConnection(&connection());
    l->grid = new RecordSetGrid(l->box);
    l->grid->setObjectName(definition.grid);
    l->grid->setMessageCaption(definition.caption);
    l->grid->setRecordSet(l->set);
    l->grid->setColumns(definition.columns);
    l->grid->setEditAfterEnter(true);
    boxLayout->addWidget(l->grid, 1);
    m_gridsLayout->addWidget(l->box, definition.stretch);

    l->editors = new GridEditors(l->grid);
    for (const ColumnEditor &editor : definition.editors)
        l->editors->setColumn(editor);
    l->editors->setCanEdit(
        [this, number](int row, const QString &field) { return canEditCell(number, row, field); });
    // The same question as setCanEdit, but with tell false, so no message is shown.
    l->editors->setTypable([this, number](int row, const QString &field) {
        return canEditCell(number, row, field, false);
    });
    l->editors->setCheckValue([this, number](int, const QString &field, QString &value) {
        return checkCell(number, field, value);
    });
    // The input method follows the column: codes alphanumeric, everything else Hangul.
    connect(l->grid->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [l](const QModelIndex &current) {
                // A column with no field gives -1 and counts as not a code column.
                const int field = l->grid->recordSetModel()->fieldIndexOfColumn(current.column());
                const bool isCode =
                    field >= 0 && l->set->fieldDef(field).name.compare(l->definition.codeField,
                                                                       Qt::CaseInsensitive) == 0;
                SetHangulInput(isCode ? 0 : 1, l->grid);
            });
    l->keys = new GridKeys(l->grid);
    l->keys->setInsert([this, number] { insertRow(number); });
    l->keys->setDelete([this, number] { deleteRow(number); });
    l->keys->setPost([this, number] { postRow(number); });
    bindEditable(l->grid);

    // Record-set events go to per-level handlers, which refuse by throwing data::Abort.
    l->set->setOnNewRecord([this, number](RecordSet &) { onNewRecord(number); });
    l->set->setBeforePost([this, number](RecordSet &) { beforePost(number); });
    l->set->setBeforeDelete([this, number](RecordSet &) { beforeDelete(number); });

    // Closing the window first commits the open cell editor of every level.
    addCloseStep([l] { return l->editors->commitOpenEditor(); });
    l->writer = new ChangeSetWriter(this, l->set, definition.table, definition.keys, l->grid);
    l->writer->setCaption(definition.caption);
    // What the window wrote itself (a transfer, a cascade) is not sent again.
    l->writer->setWrittenByWindow([l] { return std::exchange(l->written, false); });
    l->writer->setReread([this, number] { readLevel(number); });
    // After the writer has sent the row: a row just saved may be a new parent. Moving in the
    // level shows the children of the row moved to.
    connect(l->set, &RecordSet::afterPost, this, [this, number] {
        if (number < levelCount())
            guarded([this, number] { readLevel(number + 1); });
    });
    connect(l->set, &RecordSet::afterScroll, this, [this, number] {
        // The last level has no children; it only reports the change.
        if (number < levelCount())
            guarded([this, number] { readLevel(number + 1); });
        else
            levelsChanged();
    });
    return number;
}

void LinkedGridsWindow::start()
{
    // The signal is connected before applySession, so applying a site-bound user's site already
    // reads level 1.
    connect(site, &SiteSelector::siteChanged, this, [this] { guarded([this] { readLevel(1); }); });
    guarded([this] { site->applySession(); });
}

// ---- reading
// -------------------------------------------------------------------------------------

bool LinkedGridsWindow::sendPending(int fromLevel)
{
    // The deepest first: a child row refers to its parent.
    for (int n = levelCount(); n >= fromLevel; --n) {
        Level &l = level(n);
        // Closed levels are skipped; the loop stops at the first editor or row that is refused.
        if (l.set->isActive() && (!l.editors->commitOpenEditor() || !l.writer->postAndSend()))
            return false;
    }
    return true;
}

void LinkedGridsWindow::readLevel(int number)
{
    // m_reading blocks re-entry: opening a level fires afterScroll, whose handler would read the
    // next level mid-read, and the explicit call at the end does that read instead.
    if (m_reading || number < 1 || number > levelCount())
        return;
    Level &l = level(number);
    QString key;
    if (number > 1) {
        const Level &parent = level(number - 1);
        // A parent row not saved yet has no children to show.
        const bool parentSaved = parent.set->isActive() && !parent.set->isEmpty() &&
                                 !IsBlank(code(number - 1)) &&
                                 parent.set->rowStatus() != data::RowStatus::Inserted;
        key = parentSaved ? code(number - 1) : QString();
        // Same saved parent and the level already open: there is nothing new to read, for example
        // after posting a parent row whose code did not change.
        if (l.set->isActive() && key == l.readFor && !key.isEmpty()) {
            levelsChanged();
            return;
        }
    } else if (IsBlank(site->siteCode())) {
        key.clear();
    } else {
        key = site->siteCode();
    }
    // What was typed here or below goes out before other rows are read.
    if (!sendPending(number))
        return;
    // Children are closed and their readFor cleared, so no stale rows show and the next read of
    // each one is not skipped as unchanged.
    for (int n = number + 1; n <= levelCount(); ++n) {
        level(n).set->close();
        level(n).readFor.clear();
    }
    l.readFor = number > 1 ? key : QString();
    // No key, for instance a parent row that is still new: the level stays closed, and onNewRecord
    // then refuses new rows because readFor is blank.
    if (key.isEmpty()) {
        l.set->close();
        levelsChanged();
        return;
    }
    m_reading = true;
    data::OpenRemote(connection(), *l.set, l.definition.provider, l.definition.read());
    afterLevelRead(number);
    m_reading = false;
    levelsChanged();
    // Reading level 1 of three levels reads level 2 for level 1's current row, then level 3 for
    // level 2's.
    if (number < levelCount())
        readLevel(number + 1);
}

// ---- new rows and editing ----------------------------------------------------------------------

bool LinkedGridsWindow::insertRow(int number)
{
    Level &l = level(number);
    if (!l.set->isActive() || !isEditable() || !l.editors->commitOpenEditor())
        return false;
    bool inserted = false;
    // append fires onNewRecord, which may throw data::Abort; the abort is swallowed and inserted
    // stays false.
    guarded([&] {
        try {
            l.set->append();
            inserted = true;
        } catch (const data::Abort &) {
        }
    });
    if (inserted)
        focusField(number, l.definition.codeField);
    return inserted;
}

void LinkedGridsWindow::onNewRecord(int number)
{
    if (!isEditable() || IsBlank(site->siteCode()))
        throw data::Abort();
    // No saved parent row to hang it under.
    if (number > 1 && IsBlank(level(number).readFor))
        throw data::Abort();
    if (level(number).definition.defaults)
        level(number).definition.defaults(*level(number).set);
}

bool LinkedGridsWindow::canEditCell(int number, int row, const QString &field, bool tell)
{
    Level &l = level(number);
    // A row outside the record set is never editable.
    if (!isEditable() || row < 0 || row >= l.set->recordCount())
        return false;
    const data::Record record = l.set->record(row);
    // A row the server does not have yet may still get its code.
    if (!l.definition.codeFixedOnceSaved || record.status() == data::RowStatus::Inserted)
        return true;
    // Once a row is saved, its code column is locked, and so is every field of a saved row whose
    // code is blank.
    if (field.compare(l.definition.codeField, Qt::CaseInsensitive) == 0 ||
        IsBlank(record.value(l.definition.codeField).toString())) {
        if (tell)
            MsgBox(m_messages.codeChange, m_messages.codeChangeCaption);
        return false;
    }
    return true;
}

bool LinkedGridsWindow::checkCell(int number, const QString &field, QString &value)
{
    // Only the code field is checked; other fields pass as typed.
    if (field.compare(level(number).definition.codeField, Qt::CaseInsensitive) != 0)
        return true;
    if (!isValidCode(value)) {
        MsgBox(m_messages.codeFormat, m_messages.codeFormatCaption(number));
        return false;
    }
    // "ab12" is stored as "AB12".
    value = value.toUpper();
    return true;
}

void LinkedGridsWindow::focusField(int number, const QString &field)
{
    Level &l = level(number);
    const int column = l.grid->modelColumnOf(field);
    // Nothing happens when the grid shows no such field or the set has no current row.
    if (column < 0 || l.set->currentRow() < 0)
        return;
    l.grid->setCurrentIndex(l.grid->model()->index(l.set->currentRow(), column));
    l.grid->setFocus(Qt::OtherFocusReason);
}

bool LinkedGridsWindow::postRow(int number)
{
    Level &l = level(number);
    if (!l.editors->commitOpenEditor())
        return false;
    return l.grid->postPending();
}

void LinkedGridsWindow::beforePost(int number)
{
    Level &l = level(number);
    RecordSet &s = *l.set;
    // Cleared first so that a refused post leaves no mark from an earlier change.
    l.written = false;
    data::Field code = s.fieldByName(l.definition.codeField);
    // Format and case are checked only on new rows; a saved row keeps its code.
    if (s.rowStatus() == data::RowStatus::Inserted) {
        if (!isValidCode(code.asString())) {
            MsgBox(m_messages.codeFormat, m_messages.codeFormatCaption(number));
            focusField(number, l.definition.codeField);
            throw data::Abort();
        }
        // A valid code "ab1" is stored as "AB1".
        if (!code.isNull() && code.asString() != code.asString().toUpper())
            code.setAsString(code.asString().toUpper());
    }
    // An empty code reaches this check because isValidCode accepts "".
    if (code.asString().isEmpty()) {
        MsgBox(m_messages.codeRequired(number), m_messages.requiredCaption);
        focusField(number, l.definition.codeField);
        throw data::Abort();
    }
    if (IsBlank(s.fieldByName(l.definition.nameField).asString())) {
        MsgBox(m_messages.nameRequired(number), m_messages.requiredCaption);
        focusField(number, l.definition.nameField);
        throw data::Abort();
    }
    // True when writeRow wrote the row itself, so the writer takes the post as done instead of
    // sending it.
    l.written = writeRow(number);
}

// ---- deleting ----------------------------------------------------------------------------------

bool LinkedGridsWindow::deleteRow(int number)
{
    Level &l = level(number);
    if (!l.set->isActive() || l.set->isEmpty() || !isEditable())
        return false;
    if (QWidget *editor = l.editors->openEditor())
        emit l.editors->closeEditor(editor, QAbstractItemDelegate::RevertModelCache);
    bool deleted = false;
    guarded([&] {
        try {
            // deleteRecord fires beforeDelete, which may throw data::Abort after a refusal or a
            // "No".
            l.set->deleteRecord();
            deleted = true;
        } catch (const data::Abort &) {
        }
    });
    return deleted;
}

void LinkedGridsWindow::beforeDelete(int number)
{
    Level &l = level(number);
    // Cleared so that a refused delete leaves no mark for the writer.
    l.written = false;
    if (!isEditable())
        throw data::Abort();
    // A row the server does not have yet just goes.
    if (l.set->rowStatus() == data::RowStatus::Inserted)
        return;
    // The window decides per row whether it is refused and which cascade command, question and
    // failure text apply.
    const DeleteRule rule = deleteRule(number);
    if (!rule.refusal.isEmpty()) {
        MsgBox(rule.refusal, rule.refusalCaption);
        throw data::Abort();
    }
    if (rule.cascade.isEmpty())
        return; // nothing depends on it: deleted without a question, through the change set
    if (MsgBox(rule.question, rule.questionCaption, mbYesNo | mbIconQuestion) != idYes)
        throw data::Abort();
    // The dependent rows and the row go together or not at all.
    try {
        // The cascade runs through the level's provider; a remote error is shown with the window's
        // failure text and cancels the delete.
        data::ExecRemote(connection(), rule.cascade, l.definition.provider);
    } catch (const data::RemoteError &e) {
        MsgBox(rule.failure + QStringLiteral("\r\n\r\n") + e.text(),
               QApplication::applicationDisplayName(), mbOk);
        throw data::Abort();
    }
    // The cascade already did the work on the server, so the writer does not send the deletion
    // again.
    l.written = true;
}

} // namespace qx::modules
