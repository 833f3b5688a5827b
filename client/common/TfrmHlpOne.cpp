/*
 * A single-choice lookup dialog over one provider's rows. The caller sets the columns
 * (setColumns), the receivers (setReceivers) and, optionally, an input window, then reads the rows
 * with openList. The command of the first read after construction is kept in m_firstCommand, and
 * string searches and the alternative-list box are built on it. With "문자열 검색" unchecked, typing
 * only moves to the nearest row in the order of the first column. With it checked, Enter reads the
 * rows containing the text again, or, for masked resident numbers, filters them on the client.
 * applySelection copies the current row's result fields into receivers found by name.
 * s_openInstance points at the first instance created while no other is registered.
 */
#include "TfrmHlpOne.h"

#include "CommonProcs.h"
#include "DataErrors.h"
#include "FieldValue.h"
#include "FindCode.h"
#include "MultiLineGrid.h"
#include "Prompter.h"
#include "RecordSet.h"
#include "RecordSetModel.h"
#include "Remote.h"

#include <QApplication>
#include <QCheckBox>
#include <QFont>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QStatusBar>
#include <QVBoxLayout>

namespace qx {

namespace {

// Every read of the list, including searches and refreshes, goes through this provider.
const QString kProvider = QStringLiteral("dstpHOne");
// The placeholder name to which containsCommand binds the like pattern.
const QString kPatternName = QStringLiteral("qx_lookup_text");
// Compared with key() results, so it is kept lower-case.
const QString kResidentNoField = QStringLiteral("ljuno");

// Set by a constructor only when empty, and cleared only by the destructor of that same instance.
TfrmHlpOne *s_openInstance = nullptr;

// Normalises field names so that comparisons ignore case and surrounding spaces: " LJUNO " gives
// "ljuno".
QString key(const QString &field)
{
    return field.trimmed().toLower();
}

// The rows of `first` whose `field` contains `text`, with the user's % and _ taken as they are.
// The caller's command is read as a derived table, so that commands ending in "order by" filter
// as well as those ending in a where condition. A command with "?" values cannot be rebuilt
// around (their values are not reachable by name); it gets the condition appended, as the
// lookups were first written.
data::Sql containsCommand(const data::Sql &first, const QString &field, const QString &text)
{
    // A name that is not a plain identifier is double-quoted, with inner quotes doubled: cust"no
    // becomes "cust""no".
    static const QRegularExpression plainName(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    QString column = field.trimmed();
    if (!plainName.match(column).hasMatch())
        column = '"' + QString(column).replace('"', QStringLiteral("\"\"")) + '"';
    const QString pattern = data::Sql::likeContains(text);

    // More compiled values than named placeholders means the command also holds "?" values. For
    // example, one named value and two "?" give 3 against 1.
    const QStringList names = first.placeholderNames();
    const int values = int(first.compile().params.size());
    if (values > int(names.size())) {
        data::Sql appended = first;
        // The appended condition compares the column as it is, with no ::text cast. The trailing
        // space keeps later appended text apart.
        appended.append(QStringLiteral(" and ") + column + QStringLiteral(" like :") +
                        kPatternName + ' ');
        appended.bind(kPatternName, pattern);
        return appended;
    }

    // The ::text cast lets numeric and date columns be searched as text. The caller's named values
    // are copied one by one into the new command.
    data::Sql wrapped(QStringLiteral("select * from (\n") + first.text() +
                      QStringLiteral("\n) qx_lookup\n where qx_lookup.") + column +
                      QStringLiteral("::text like :") + kPatternName);
    for (const QString &name : names)
        wrapped.bind(name, first.boundValue(name));
    wrapped.bind(kPatternName, pattern);
    return wrapped;
}

} // namespace

// The list's table model: the lookup's own titles, bold and centred on the button face, and
// resident numbers masked for users who may not see them whole.
class LookupModel : public data::RecordSetModel
{
public:
    using data::RecordSetModel::RecordSetModel;

    // Filled by setColumns with key()-normalised names. Fields without an entry keep the base
    // model's header.
    QHash<QString, QString> titles; // lower-case field → title
    // Set by setColumns from its showFullResidentNo argument, inverted.
    bool maskResidentNo = false;

    // Gives an empty string for a column not backed by a field.
    QString fieldOfColumn(int column) const
    {
        const int f = fieldIndexOfColumn(column);
        return f < 0 ? QString() : recordSet()->fieldDef(f).name;
    }

    // Bold font, button background and centring apply to every horizontal header. Only the text
    // depends on the lookup's titles.
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation == Qt::Horizontal) {
            switch (role) {
            case Qt::DisplayRole: {
                const QString field = fieldOfColumn(section);
                auto it = titles.constFind(key(field));
                if (it != titles.constEnd())
                    return *it;
                break;
            }
            case Qt::FontRole: {
                QFont font = QApplication::font();
                font.setBold(true);
                return font;
            }
            case Qt::BackgroundRole:
                return QApplication::palette().button();
            case Qt::TextAlignmentRole:
                return QVariant::fromValue(Qt::Alignment(Qt::AlignCenter));
            default:
                break;
            }
        }
        return data::RecordSetModel::headerData(section, orientation, role);
    }

    QVariant data(const QModelIndex &index, int role) const override
    {
        // Masking applies to the display and edit roles only. Other roles and other fields pass
        // through unchanged.
        QVariant value = data::RecordSetModel::data(index, role);
        if (maskResidentNo && (role == Qt::DisplayRole || role == Qt::EditRole) &&
            key(fieldOfColumn(index.column())) == kResidentNoField)
            return MaskResidentNo(value.toString());
        return value;
    }
};

TfrmHlpOne::TfrmHlpOne(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmHlpOne"));
    setWindowTitle(QStringLiteral("조회"));
    resize(kWidth, kHeight);

    lblSearch = new QLabel(QStringLiteral("찾아보기"), this);
    lblSearch->setFrameShape(QFrame::Panel);
    lblSearch->setFrameShadow(QFrame::Raised);
    lblSearch->setAlignment(Qt::AlignCenter);
    edtSearch = new QLineEdit(this);
    edtSearch->setObjectName(QStringLiteral("edtSearch"));
    cblike = new QCheckBox(QStringLiteral("문자열 검색"), this);
    cblike->setObjectName(QStringLiteral("cblike"));
    cbBlack = new QCheckBox(QStringLiteral("작업된 식당 보기"), this);
    cbBlack->setObjectName(QStringLiteral("cbBlack"));

    cdstOne = new data::RecordSet(QStringLiteral("cdstOne"), this);
    cdstOne->setProviderName(kProvider);
    dgrdOne = new TMultiLineGrid(this);
    dgrdOne->setObjectName(QStringLiteral("dgrdOne"));
    m_model = new LookupModel(cdstOne, this);
    m_model->setReadOnly(true);
    dgrdOne->setModel(m_model);
    m_model->attachSelectionModel(dgrdOne->selectionModel());
    dgrdOne->setSelectionBehavior(QAbstractItemView::SelectRows);
    dgrdOne->setSelectionMode(QAbstractItemView::SingleSelection);
    dgrdOne->setEditTriggers(QAbstractItemView::NoEditTriggers);
    dgrdOne->verticalHeader()->setDefaultSectionSize(20);
    // A header click reorders the list by that column, through onTitleClicked.
    dgrdOne->horizontalHeader()->setSectionsClickable(true);

    sbtnInput = new QPushButton(QStringLiteral("추 가"), this);
    sbtnInput->setObjectName(QStringLiteral("sbtnInput"));
    sbtnSelect = new QPushButton(QStringLiteral("선 택"), this);
    sbtnSelect->setObjectName(QStringLiteral("sbtnSelect"));
    sbtnExit = new QPushButton(QStringLiteral("취 소"), this);
    sbtnExit->setObjectName(QStringLiteral("sbtnExit"));
    // Enter is the lookup's own key (select or search), never a default button's.
    for (QPushButton *b : {sbtnInput, sbtnSelect, sbtnExit}) {
        b->setAutoDefault(false);
        b->setDefault(false);
    }
    // Stays hidden until setInputWindow gives a non-empty name.
    sbtnInput->setVisible(false);

    stbHelp = new QStatusBar(this);
    stbHelp->setSizeGripEnabled(false);

    auto *searchRow = new QHBoxLayout;
    searchRow->addWidget(lblSearch);
    searchRow->addWidget(edtSearch, 1);
    auto *optionRow = new QHBoxLayout;
    optionRow->addWidget(cblike);
    optionRow->addWidget(cbBlack);
    optionRow->addStretch(1);
    auto *buttonRow = new QHBoxLayout;
    buttonRow->addWidget(sbtnInput);
    buttonRow->addStretch(1);
    buttonRow->addWidget(sbtnSelect);
    buttonRow->addWidget(sbtnExit);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 0);
    layout->setSpacing(3);
    layout->addLayout(searchRow);
    layout->addLayout(optionRow);
    layout->addWidget(dgrdOne, 1);
    layout->addLayout(buttonRow);
    layout->addWidget(stbHelp);

    ClearImeNames(this);
    stbHelp->clearMessage();
    // The alternative-list box is shown only when LookupAltCommand is not empty.
    cbBlack->setVisible(!LookupAltCommand.isEmpty());
    // Emptied so that the command of the next read becomes the base for searches.
    m_firstCommand = data::Sql();

    // Only the first read after m_firstCommand is emptied is recorded. Later reads, such as search
    // commands, do not replace it.
    connect(cdstOne, &data::RecordSet::afterOpen, this, [this] {
        if (m_firstCommand.isEmpty())
            m_firstCommand = cdstOne->commandText();
    });
    // textEdited is not emitted by setText, so programmatic text does not search here.
    connect(edtSearch, &QLineEdit::textEdited, this, [this] {
        if (!cblike->isChecked())
            search();
    });
    connect(cblike, &QCheckBox::toggled, this, &TfrmHlpOne::onLikeToggled);
    connect(cbBlack, &QCheckBox::toggled, this, &TfrmHlpOne::onAltToggled);
    connect(dgrdOne->horizontalHeader(), &QHeaderView::sectionClicked, this,
            &TfrmHlpOne::onTitleClicked);
    connect(dgrdOne, &QAbstractItemView::doubleClicked, this, [this] { selectRow(); });
    connect(sbtnSelect, &QPushButton::clicked, this, &TfrmHlpOne::selectRow);
    connect(sbtnExit, &QPushButton::clicked, this, &TfrmHlpOne::cancel);
    connect(sbtnInput, &QPushButton::clicked, this, &TfrmHlpOne::addNew);

    edtSearch->installEventFilter(this);
    dgrdOne->installEventFilter(this);

    // A second lookup opened while the first lives does not replace it.
    if (!s_openInstance)
        s_openInstance = this;
}

TfrmHlpOne::~TfrmHlpOne()
{
    if (s_openInstance == this)
        s_openInstance = nullptr;
}

TfrmHlpOne *TfrmHlpOne::openInstance()
{
    return s_openInstance;
}

// The list is closed first, so a null connection leaves it closed and returns false.
bool TfrmHlpOne::openList(data::Connection *connection, const data::Sql &command)
{
    cdstOne->close();
    m_connection = connection;
    if (!connection)
        return false;
    return reopen(command);
}

// After a successful read the rows are sorted on the first lookup column, which findNearest relies
// on. applyColumns runs even after a failed read.
bool TfrmHlpOne::reopen(const data::Sql &command)
{
    if (!m_connection)
        return false;
    // A search among masked numbers filtered the rows here; a new read shows them all.
    if (cdstOne->isFiltered())
        cdstOne->clearFilter();
    const bool ok = data::OpenRemote(*m_connection, *cdstOne, kProvider, command);
    if (ok) {
        if (!m_columnOrder.isEmpty() && cdstOne->fieldIndex(m_columnOrder.first()) >= 0)
            cdstOne->setIndexFieldNames(m_columnOrder.first());
        cdstOne->first();
    }
    applyColumns();
    return ok;
}

void TfrmHlpOne::setColumns(const QStringList &codeFields, const QStringList &nameFields,
                            const QStringList &titles, const QList<int> &widths,
                            bool showFullResidentNo)
{
    // m_columnOrder puts the code fields before the name fields. Its first entry is the sort and
    // search column.
    m_codeFields = codeFields;
    m_nameFields = nameFields;
    m_columnOrder = codeFields + nameFields;
    m_titles.clear();
    m_widths.clear();
    for (int i = 0; i < m_columnOrder.size(); ++i) {
        const QString k = key(m_columnOrder[i]);
        // A missing title falls back to the field name. A missing width is left out, and
        // applyColumns then uses 100.
        m_titles.insert(k, i < titles.size() ? titles[i] : m_columnOrder[i]);
        if (i < widths.size())
            m_widths.insert(k, widths[i]);
    }
    m_model->titles = m_titles;
    m_model->maskResidentNo = !showFullResidentNo;
    // A list already read is sorted again at once on the new first column.
    if (!m_columnOrder.isEmpty() && cdstOne->isActive() &&
        cdstOne->fieldIndex(m_columnOrder.first()) >= 0)
        cdstOne->setIndexFieldNames(m_columnOrder.first());
    applyColumns();
}

// Shows the lookup's columns in their order with their widths and hides every other field of
// the read. Run after each read, since a new read starts the view's columns over.
void TfrmHlpOne::applyColumns()
{
    QHeaderView *header = dgrdOne->horizontalHeader();
    const int count = m_model->columnCount();
    // First pass: hide every column whose field has no title and size the rest.
    for (int c = 0; c < count; ++c) {
        const QString field = key(m_model->fieldOfColumn(c));
        const bool shown = m_titles.contains(field);
        dgrdOne->setColumnHidden(c, !shown);
        if (shown)
            header->resizeSection(c, m_widths.value(field, 100));
    }
    // Second pass: move each lookup field, in m_columnOrder, to the next visual position. Fields
    // the read lacks are skipped without taking a position. For example, with order [name, code],
    // code at logical 0 and name at logical 1, name moves to visual 0 and code ends at 1.
    int visual = 0;
    for (const QString &field : m_columnOrder) {
        const int logical = m_model->columnOfField(field);
        if (logical < 0)
            continue;
        const int from = header->visualIndex(logical);
        if (from != visual)
            header->moveSection(from, visual);
        ++visual;
    }
}

// The three lists are matched by index in applySelection. Missing entries at an index give empty
// names.
void TfrmHlpOne::setReceivers(const QStringList &receiveObjects, const QStringList &receiveFields,
                              const QStringList &resultFields)
{
    m_receiveObjects = receiveObjects;
    m_receiveFields = receiveFields;
    m_resultFields = resultFields;
}

// Holds a pointer to the caller's QPointer, so addNew can close the window stored there and store
// the new one.
void TfrmHlpOne::setInputWindow(QPointer<QWidget> *instance, const QString &className,
                                const QString &caption, const QString &name)
{
    m_inputInstance = instance;
    m_inputClass = className;
    m_inputCaption = caption;
    m_inputName = name;
    sbtnInput->setVisible(!name.isEmpty());
}

void TfrmHlpOne::setSearchText(const QString &text)
{
    // setText does not emit textEdited, so the search runs explicitly.
    edtSearch->setText(text);
    search();
}

void TfrmHlpOne::search()
{
    // Without the string search the rows are not read again; the current row only moves.
    if (!cblike->isChecked()) {
        findNearest(edtSearch->text());
        return;
    }
    // Nothing is searched before a first read or without lookup columns.
    if (m_columnOrder.isEmpty() || m_firstCommand.isEmpty())
        return;
    if (isMasked(m_columnOrder.first())) {
        // Resident numbers the user may not see whole are searched as shown, here: a condition
        // on the column would search the hidden digits too.
        reopen(m_firstCommand);
        if (!cdstOne->isActive())
            return;
        const QString field = m_columnOrder.first();
        const QString wanted = edtSearch->text().trimmed();
        // The typed text matches the shown text either as typed or with hyphens removed from both
        // sides.
        const QString wantedDigits = QString(wanted).remove(u'-');
        cdstOne->setFilter([field, wanted, wantedDigits](const data::Record &row) {
            const QString shown = MaskResidentNo(row.value(field).toString());
            return shown.contains(wanted) || QString(shown).remove(u'-').contains(wantedDigits);
        });
        cdstOne->first();
        return;
    }
    reopen(containsCommand(m_firstCommand, m_columnOrder.first(), edtSearch->text()));
}

// True only for the resident-number field, and only when the model masks it.
bool TfrmHlpOne::isMasked(const QString &field) const
{
    return m_model->maskResidentNo && key(field) == kResidentNoField;
}

// The value that applySelection hands on, masked as the list shows it.
QString TfrmHlpOne::shownValue(const QString &field) const
{
    const QString value = cdstOne->fieldByName(field).asString();
    return isMasked(field) ? MaskResidentNo(value) : value;
}

void TfrmHlpOne::findNearest(const QString &text)
{
    // Requires a read, non-empty list with lookup columns. A first column missing from the read
    // stops here.
    if (!cdstOne->isActive() || cdstOne->isEmpty() || m_columnOrder.isEmpty())
        return;
    const int f = cdstOne->fieldIndex(m_columnOrder.first());
    if (f < 0)
        return;
    const data::FieldDef &def = cdstOne->fieldDef(f);
    if (isMasked(def.name)) {
        // Only the digits the user sees count: the birth date and the one digit after it.
        const auto visible = [](const QString &text) {
            return QString(text).remove(u'-').trimmed().left(7);
        };
        const QString typed = visible(text);
        int row = cdstOne->recordCount() - 1;
        for (int r = 0; r < cdstOne->recordCount(); ++r) {
            const QString shown = MaskResidentNo(cdstOne->record(r).value(def.name).toString());
            // Each row's visible prefix, as long as the typed text, is compared as a string. The
            // first row not below the typed text is taken, else the last row.
            if (visible(shown).left(typed.size()) >= typed) {
                row = r;
                break;
            }
        }
        // setRecNo counts from 1, hence row + 1.
        cdstOne->setRecNo(row + 1);
        scrollToCurrent();
        return;
    }
    QVariant wanted;
    try {
        // The text is converted to the column's type so the comparison follows that type, for
        // example numbers rather than strings.
        wanted = data::values::coerce(QVariant(text), def.type);
    } catch (const data::DataError &) {
        return; // not a value of this column: nothing is near it
    }
    // The rows stand in the order of this column; the nearest is the first that is not before
    // the text, else the last.
    int row = cdstOne->recordCount() - 1;
    for (int r = 0; r < cdstOne->recordCount(); ++r) {
        if (data::values::compare(cdstOne->record(r).value(def.name), wanted, def.type) >= 0) {
            row = r;
            break;
        }
    }
    cdstOne->setRecNo(row + 1);
    scrollToCurrent();
}

void TfrmHlpOne::scrollToCurrent()
{
    // Without a valid current index the view is not scrolled.
    const QModelIndex current = dgrdOne->currentIndex();
    if (current.isValid())
        dgrdOne->scrollTo(current);
}

void TfrmHlpOne::orderByColumn(const QString &field)
{
    // The index of the field in m_columnOrder, compared through key(). A field that is not a
    // lookup column gives -1 and changes nothing.
    const int at = [&] {
        for (int i = 0; i < m_columnOrder.size(); ++i)
            if (key(m_columnOrder[i]) == key(field))
                return i;
        return -1;
    }();
    if (at < 0)
        return;
    // The clicked field becomes the first column: the sort key, the column searched, and the first
    // visible column after applyColumns.
    m_columnOrder.move(at, 0);
    if (cdstOne->isActive() && cdstOne->fieldIndex(field) >= 0)
        cdstOne->setIndexFieldNames(m_columnOrder.first());
    applyColumns();
    scrollToCurrent();
}

// Clicks on columns not backed by a field are ignored.
void TfrmHlpOne::onTitleClicked(int logicalIndex)
{
    const QString field = m_model->fieldOfColumn(logicalIndex);
    if (!field.isEmpty())
        orderByColumn(field);
}

void TfrmHlpOne::onLikeToggled(bool on)
{
    if (on)
        return; // the rows are read when Enter is pressed in the search box
    // Unchecking brings back the full base list.
    reopen(m_firstCommand);
}

void TfrmHlpOne::onAltToggled(bool on)
{
    // Either list replaces the current rows. m_firstCommand is not changed by this read.
    reopen(on ? LookupAltCommand : m_firstCommand);
}

// Copies the current row's result fields to the receivers, pairing each receiver with the result
// and receive field at the same index.
void TfrmHlpOne::applySelection()
{
    for (int i = 0; i < m_receiveObjects.size(); ++i) {
        QObject *target = FindReceiveObject(m_receiveObjects[i].trimmed());
        // A receiver name that finds no object is skipped; the others are still filled.
        if (!target)
            continue;
        // A result field the row does not have is the caller's error: it throws. The caller
        // gets what the user may see: a resident number masked where the list masks it.
        const QString value =
            shownValue(i < m_resultFields.size() ? m_resultFields[i].trimmed() : QString());
        // A record set is put into editing first, unless it is already editing or inserting.
        if (auto *recordSet = qobject_cast<data::RecordSet *>(target)) {
            if (recordSet->state() != data::RecordSet::State::Edit &&
                recordSet->state() != data::RecordSet::State::Insert)
                recordSet->edit();
            recordSet
                ->fieldByName(i < m_receiveFields.size() ? m_receiveFields[i].trimmed() : QString())
                .setAsString(value);
        } else if (auto *edit = qobject_cast<QLineEdit *>(target)) {
            edit->setText(value);
        } else if (auto *label = qobject_cast<QLabel *>(target)) {
            label->setText(value);
        }
    }
}

// Accepting leaves the list open, so the caller can still read the current row.
void TfrmHlpOne::selectRow()
{
    // An empty list has no row to take; the dialog stays for another search or "취 소".
    if (!cdstOne->isActive() || cdstOne->isEmpty() || cdstOne->currentRow() < 0)
        return;
    accept();
}

void TfrmHlpOne::cancel()
{
    // Closing the list before rejecting leaves the caller no current row after a cancel.
    cdstOne->close();
    reject();
}

// Asks for confirmation, opens the configured input window modally over the lookup, then refreshes
// the list.
void TfrmHlpOne::addNew()
{
    if (MsgBox(QStringLiteral("새로운 코드를 추가 하시겠습니까?"),
               QStringLiteral("입력 화면을 실행합니다."), mbYesNo) != idYes)
        return;
    // An input window still open from an earlier call is closed first.
    if (m_inputInstance && *m_inputInstance)
        (*m_inputInstance)->close();
    // When no window is created, only the refresh below runs.
    std::unique_ptr<QWidget> window = CreateInputWindow(m_inputClass);
    if (window) {
        window->setObjectName(m_inputName);
        if (!m_inputCaption.isEmpty())
            window->setWindowTitle(m_inputCaption);
        if (m_inputInstance)
            *m_inputInstance = window.get();
        // The input window runs as a normal window of its own, never as a work window inside
        // the main window, and modally over the lookup.
        window->hide();
        if (auto *dialog = qobject_cast<QDialog *>(window.get())) {
            // A dialog input window is parented to the lookup with the Qt::Dialog flag, so it
            // stays a separate top-level window.
            dialog->setParent(this, Qt::Dialog);
            Prompter::instance().runDialog(*dialog);
        } else {
            // Any other widget is placed in a temporary host dialog that lives only for this run.
            QDialog host(this);
            host.setObjectName(m_inputName);
            host.setWindowTitle(window->windowTitle());
            auto *layout = new QVBoxLayout(&host);
            layout->setContentsMargins(0, 0, 0, 0);
            window->setParent(&host);
            layout->addWidget(window.get());
            window->show();
            host.resize(window->sizeHint());
            Prompter::instance().runDialog(host);
            // The window is unparented before the host is destroyed, so the host does not delete
            // it. unique_ptr deletes it when addNew returns, which also clears the QPointer the
            // caller holds.
            window->setParent(nullptr);
        }
    }
    // Whatever was added shows now.
    if (cdstOne->isActive())
        cdstOne->refresh();
    applyColumns();
}

// Handles keys in the search box and the grid; every other event goes to QDialog unchanged.
bool TfrmHlpOne::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    auto *keyEvent = static_cast<QKeyEvent *>(event);
    const int k = keyEvent->key();
    const bool enter = k == Qt::Key_Return || k == Qt::Key_Enter;
    if (watched == edtSearch) {
        // Up and Down move the current row while focus stays in the search box. The key is
        // consumed even when the list is empty.
        if (k == Qt::Key_Up || k == Qt::Key_Down) {
            if (cdstOne->isActive() && !cdstOne->isEmpty()) {
                if (k == Qt::Key_Up)
                    cdstOne->prior();
                else
                    cdstOne->next();
                scrollToCurrent();
            }
            return true;
        }
        // Enter searches when string search is on, else takes the current row.
        if (enter) {
            if (cblike->isChecked())
                search();
            else
                selectRow();
            return true;
        }
        // Ctrl with Cancel or Pause cancels the lookup from the search box.
        if ((k == Qt::Key_Cancel || k == Qt::Key_Pause) &&
            keyEvent->modifiers().testFlag(Qt::ControlModifier)) {
            cancel();
            return true;
        }
    } else if (watched == dgrdOne && enter) {
        selectRow();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

// Enter that reaches the dialog itself moves focus to the next widget. Escape goes through cancel,
// so the list is closed before rejecting.
void TfrmHlpOne::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        focusNextChild();
        return;
    case Qt::Key_Escape:
        cancel();
        return;
    default:
        QDialog::keyPressEvent(event);
    }
}

} // namespace qx
