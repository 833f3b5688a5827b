/*
 * Builds the register frame: on the left a search combo, a nearest-match box and the scope grid,
 * on the right the rows grid, and a close button below. setScope and setRows make the record sets
 * and grids from the window's definitions, and start expects both to have run, because it reads
 * the scopes and then the rows of the current scope. Each move of the scope cursor reads the rows
 * again, but only after postPending has sent the waiting edits through the ChangeSetWriter;
 * m_reading keeps those reads off while the scope list itself is opened and ordered. A new row
 * takes the scope's greatest number plus one, through m_seq, once when it is made and again when
 * it is posted.
 */
#include "RegisterWindow.h"

#include "ChangeSetWriter.h"
#include "CommonProcs.h"
#include "DataErrors.h"
#include "GridKeys.h"
#include "RecordSet.h"
#include "RecordSetGrid.h"
#include "Remote.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QVBoxLayout>

namespace qx::modules {

using data::RecordSet;
using data::Sql;

RegisterWindow::RegisterWindow(WorkContext &context, const QString &windowClass, QWidget *parent)
    : WorkWindow(context, windowClass, parent)
{
    auto *layout = new QVBoxLayout(this);
    auto *sides = new QHBoxLayout;
    // Stretch 1 gives the two panels all the height the button row does not take.
    layout->addLayout(sides, 1);

    pnlLeft = new QWidget(this);
    pnlLeft->setObjectName(QStringLiteral("pnlLeft"));
    auto *left = new QVBoxLayout(pnlLeft);
    left->setContentsMargins(0, 0, 0, 0);
    auto *search = new QHBoxLayout;
    search->addWidget(new QLabel(QStringLiteral("검    색"), pnlLeft));
    cbSearch = new QComboBox(pnlLeft);
    cbSearch->setObjectName(QStringLiteral("cbSearch"));
    cbSearch->addItems({QStringLiteral("코드"), QStringLiteral("명칭")});
    search->addWidget(cbSearch);
    edtSearch = new QLineEdit(pnlLeft);
    edtSearch->setObjectName(QStringLiteral("edtSearch"));
    search->addWidget(edtSearch, 1);
    left->addLayout(search);
    sides->addWidget(pnlLeft);

    pnlRight = new QWidget(this);
    pnlRight->setObjectName(QStringLiteral("pnlRight"));
    // A layout made with pnlRight as its parent becomes its layout; setRows adds the rows grid to
    // it.
    new QVBoxLayout(pnlRight);
    pnlRight->layout()->setContentsMargins(0, 0, 0, 0);
    sides->addWidget(pnlRight, 1);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    btnClose = new QPushButton(QStringLiteral("작업종료"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    buttons->addWidget(btnClose);
    layout->addLayout(buttons);
    connect(btnClose, &QPushButton::clicked, this, [this] {
        if (auto *sub = qobject_cast<QMdiSubWindow *>(parentWidget()))
            sub->close();
        else
            close();
    });
    connect(cbSearch, &QComboBox::currentIndexChanged, this,
            [this](int index) { guarded([this, index] { orderScopes(index); }); });
    // textEdited fires only on the user's typing, not on setText, so setting the box in code moves
    // no cursor.
    connect(edtSearch, &QLineEdit::textEdited, this,
            [this](const QString &text) { guarded([this, text] { searchScopes(text); }); });
    // A record set of its own for the number reads, so reading the greatest number never moves the
    // rows' cursor.
    m_seq = new RecordSet(QStringLiteral("cdstSql"), this);
}

RegisterWindow::~RegisterWindow() = default;

void RegisterWindow::setScope(const RegisterScope &scope)
{
    m_scope = scope;
    scopeSet = new RecordSet(scope.recordSet, this);
    scopeSet->setProviderName(scope.provider);
    scopeGrid = new RecordSetGrid(pnlLeft);
    scopeGrid->setObjectName(scope.grid);
    scopeGrid->setColumns(scope.columns);
    scopeGrid->setRecordSet(scopeSet);
    scopeGrid->setReadOnly(true);
    scopeGrid->setMinimumWidth(scopeGrid->widthForColumns());
    static_cast<QVBoxLayout *>(pnlLeft->layout())->addWidget(scopeGrid, 1);
    connect(scopeSet, &RecordSet::afterScroll, this, [this] {
        // While readScopes opens and orders the list, each scroll is ignored; readScopes reads the
        // rows once at its end.
        if (!m_reading)
            guarded([this] { readRows(); });
    });
}

void RegisterWindow::setRows(const RegisterRows &definition)
{
    m_rows = definition;
    rows = new RecordSet(definition.recordSet, this);
    rows->setProviderName(definition.provider);
    rows->setConnection(&connection());
    if (definition.calculate)
        rows->setOnCalcFields(definition.calculate);
    grid = new RecordSetGrid(pnlRight);
    grid->setObjectName(definition.grid);
    grid->setColumns(definition.columns);
    grid->setRecordSet(rows);
    grid->setMinimumWidth(grid->widthForColumns());
    grid->setEditAfterEnter(true);
    pnlRight->layout()->addWidget(grid);
    // A read-only right: the rows cannot change, and the right side takes no input.
    bindEditable(grid);
    // The argument is ignored: only a read-only right disables the panel, and a locked but
    // writable right keeps it enabled.
    bindEditable([this](bool) { pnlRight->setEnabled(!hasReadOnlyRight()); });

    writer = new ChangeSetWriter(this, rows, definition.table, definition.keys, grid);
    writer->setReread([this] { readRows(); });
    rows->setOnNewRecord([this](RecordSet &rs) { onNewRow(rs); });
    rows->setBeforePost([this](RecordSet &rs) { beforePost(rs); });

    keys = new GridKeys(grid);
    keys->setInsert([this] { appendRow(); });
    keys->setDelete([this] { deleteRow(); });
    // Enter on the last cell posts and adds a row through the same checks as the Insert key.
    grid->setEnterPastLastCell([this] { guarded([this] { appendRow(); }); });
}

void RegisterWindow::setNumbering(const QString &field, Sql maxCommand)
{
    m_numberField = field;
    m_maxCommand = std::move(maxCommand);
}

void RegisterWindow::start()
{
    // The captions are set here because the window sets its title only after the constructor of
    // this frame.
    if (writer)
        writer->setCaption(windowTitle());
    if (grid)
        grid->setMessageCaption(windowTitle());
    guarded([this] { readScopes(); });
}

// ---- scopes
// ---------------------------------------------------------------------------------------

QString RegisterWindow::scopeCode() const
{
    // "" when there is no scope set, it is closed or it has no rows.
    return scopeSet && scopeSet->isActive() && !scopeSet->isEmpty()
               ? scopeSet->fieldByName(m_scope.codeField).asString()
               : QString();
}

Sql RegisterWindow::bound(Sql command) const
{
    const QStringList names = command.placeholderNames();
    if (names.contains(QStringLiteral("mid"), Qt::CaseInsensitive))
        command.bind(QStringLiteral("mid"), session().memberId);
    if (names.contains(QStringLiteral("scope"), Qt::CaseInsensitive))
        command.bind(QStringLiteral("scope"), m_readFor.isEmpty() ? scopeCode() : m_readFor);
    return command;
}

void RegisterWindow::readScopes()
{
    // If the waiting rows cannot be sent, the scopes are not read again and nothing is lost.
    if (!postPending())
        return;
    m_reading = true;
    data::OpenRemote(connection(), *scopeSet, m_scope.provider, m_scope.read());
    orderScopes(cbSearch->currentIndex());
    m_reading = false;
    readRows();
}

void RegisterWindow::orderScopes(int index)
{
    // Index 1 sorts by name and then code, any other index by code and then name.
    const bool byName = index == 1;
    if (scopeSet->isActive())
        scopeSet->setIndexFieldNames(byName ? m_scope.nameField + u';' + m_scope.codeField
                                            : m_scope.codeField + u';' + m_scope.nameField);
    SetHangulInput(byName ? 1 : 0, edtSearch);
}

void RegisterWindow::searchScopes(const QString &text)
{
    if (!scopeSet->isActive() || scopeSet->isEmpty())
        return;
    const QString field = cbSearch->currentIndex() == 1 ? m_scope.nameField : m_scope.codeField;
    // Nearest match: the first row whose field compares >= the text, or the last row when none
    // does; with codes "A10", "B20", "C30", typing "B" lands on "B20" and "Z" on "C30".
    int row = scopeSet->recordCount() - 1;
    for (int r = 0; r < scopeSet->recordCount(); ++r) {
        if (scopeSet->record(r).value(field).toString() >= text) {
            row = r;
            break;
        }
    }
    // setRecNo counts from 1, hence row + 1.
    scopeSet->setRecNo(row + 1);
}

// ---- rows
// -----------------------------------------------------------------------------------------

bool RegisterWindow::postPending()
{
    // With no rows read there is nothing to send, so the caller may go on.
    if (!rows || !rows->isActive())
        return true;
    return writer->postAndSend();
}

void RegisterWindow::readRows()
{
    // What was typed for the scope before goes out before another scope is read.
    if (!postPending())
        return;
    m_readFor = scopeCode();
    // Without a scope the rows are closed, and an empty m_readFor makes onNewRow refuse new rows.
    if (m_readFor.isEmpty()) {
        rows->close();
        return;
    }
    data::OpenRemote(connection(), *rows, m_rows.provider, m_rows.read());
    if (!rows->isActive())
        return;
    // A format is set only on fields this read brought, so a column the query lacks is skipped.
    for (auto it = m_rows.formats.cbegin(); it != m_rows.formats.cend(); ++it)
        if (rows->findField(it.key()).isValid())
            rows->fieldByName(it.key()).setDisplayFormat(it.value());
    afterRead();
}

qint64 RegisterWindow::nextNumber()
{
    // Closed and set up again each time, since the command depends on the scope bound at that
    // moment.
    m_seq->close();
    m_seq->setConnection(&connection());
    m_seq->setProviderName(m_rows.provider);
    m_seq->setCommandText(bound(m_maxCommand));
    // A failed read stops the row: a guessed number could take another row's place.
    m_seq->open();
    // An empty result counts as 0, so the first row gets 1; a greatest of 7 gives 8.
    const qint64 greatest =
        m_seq->isEmpty() ? 0 : m_seq->fieldByName(QStringLiteral("seq")).asInteger();
    m_seq->close();
    return greatest + 1;
}

void RegisterWindow::onNewRow(RecordSet &rs)
{
    // Abort stops the append; appendRow catches it and returns false.
    if (!isEditable() || m_readFor.isEmpty())
        throw data::Abort();
    if (!m_numberField.isEmpty())
        rs.fieldByName(m_numberField).setAsInteger(nextNumber());
    if (m_rows.defaults)
        m_rows.defaults(rs);
}

void RegisterWindow::beforePost(RecordSet &rs)
{
    // A new row takes the next number at the moment it is saved: rows others added since it
    // was made keep theirs.
    if (!m_numberField.isEmpty() &&
        (rs.state() == RecordSet::State::Insert || rs.rowStatus() == data::RowStatus::Inserted))
        rs.fieldByName(m_numberField).setAsInteger(nextNumber());
}

bool RegisterWindow::appendRow()
{
    if (!rows || !rows->isActive() || !isEditable() || !grid->postPending())
        return false;
    try {
        rows->append();
    } catch (const data::Abort &) {
        return false;
    }
    // When the first field is not a shown column the cursor stays where the append left it.
    const int column = grid->modelColumnOf(m_rows.firstField);
    if (column >= 0)
        grid->setCurrentIndex(grid->model()->index(rows->currentRow(), column));
    grid->setFocus();
    return true;
}

bool RegisterWindow::deleteRow()
{
    if (!rows || !rows->isActive() || rows->isEmpty() || !isEditable())
        return false;
    // A new row the server has never seen is simply given up.
    if (rows->state() == RecordSet::State::Insert) {
        keys->withViewHeld([this] { rows->cancel(); });
        return true;
    }
    if (MsgBox(kDeleteQuestion, kDeleteCaption, mbYesNo | mbIconQuestion) != idYes)
        return false;
    // An open edit is dropped first, so the deletion acts on the stored row.
    if (rows->state() == RecordSet::State::Edit)
        rows->cancel();
    keys->withViewHeld([this] { rows->deleteRecord(); });
    return true;
}

} // namespace qx::modules
