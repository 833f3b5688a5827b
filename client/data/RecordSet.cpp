/*
 * Holds rows read from the server in memory, with a cursor, edit states and a change log that is
 * written back as change requests. m_rows and m_deleted own the rows, while m_view holds raw
 * pointers to the rows that pass the filter, in sort order, and m_cursor indexes m_view. Field and
 * Record are handles: a Field without its own row follows the current row, which during a
 * calculation callback is m_calcRow. Editing runs edit, append or insert, then setFieldValue, then
 * post or cancel; each change stamps the row's changedAt from m_changeClock, and changes() and
 * applyUpdates replay rows in that order. beginLoad, loadRow and endLoad fill the rows, and open
 * hands the set to RemoteReader::read.
 */
#include "RecordSet.h"

#include "Connection.h"
#include "DataErrors.h"
#include "DisplayFormat.h"
#include "RemoteReader.h"

#include <algorithm>

namespace qx::data {

// values is indexed like m_fields. original is filled only while the row is Modified. id comes
// from m_nextId, which only grows, and it serves as the bookmark across sorting and filtering.
// changedAt stays 0 until the row is first posted or deleted.
struct RecordSet::Row
{
    std::vector<QVariant> values;
    std::vector<QVariant> original; // the row as read, kept while it is Modified
    RowStatus status = RowStatus::Unchanged;
    quint64 id = 0;
    quint64 changedAt = 0; // orders the change log
    RowError error;
};

// ---- RowError, ApplyResult ----------------------------------------------------------------

bool RowError::isDuplicateKey() const
{
    // 23505 is PostgreSQL's unique_violation SQLSTATE. A server text starting with "Key " is also
    // taken as a key conflict when no SQLSTATE came with it.
    return failed && (sqlstate == QLatin1String("23505") ||
                      detail.startsWith(QLatin1String("Key ")) ||
                      message.startsWith(QLatin1String("Key ")));
}

QString RowError::text() const
{
    return ServerText(message, detail, sqlstate);
}

// The pointer refers into rows and stays valid only while this ApplyResult lives unchanged.
const ApplyRowResult *ApplyResult::firstFailure() const
{
    for (const ApplyRowResult &r : rows) {
        if (!r.ok)
            return &r;
    }
    return nullptr;
}

// ---- Field ---------------------------------------------------------------------------------

const FieldDef &Field::def() const
{
    // A default-constructed handle has no set. The setters and value accessors call def() first
    // only for this check.
    if (!isValid())
        throw DataError(QStringLiteral("the field handle is not bound to a field"));
    return m_set->m_fields.at(m_index);
}

QString Field::displayLabel() const
{
    const FieldDef &d = def();
    return d.displayLabel.isEmpty() ? d.name : d.displayLabel;
}

namespace {
// Matches names case-insensitively and appends a copy when the name is absent. Presentation set on
// an open set is stored here so that beginLoad applies it again after the next read. The reference
// is valid until the list changes.
FieldDef &declaredCopy(QList<FieldDef> &declared, const FieldDef &def)
{
    for (FieldDef &d : declared) {
        if (d.name.compare(def.name, Qt::CaseInsensitive) == 0)
            return d;
    }
    declared.append(def);
    return declared.last();
}
} // namespace

// Writes the live field and its declared copy, then emits fieldsChanged. The macro contains
// `return *this`, so it must end each setter.
#define QX_SET_PRESENTATION(member, value)                                                     \
    do {                                                                                       \
        FieldDef &d = m_set->m_fields[m_index];                                                \
        d.member = value;                                                                      \
        declaredCopy(m_set->m_declared, d).member = value;                                     \
        emit m_set->fieldsChanged();                                                           \
        return *this;                                                                          \
    } while (false)

Field &Field::setDisplayLabel(const QString &label)
{
    def();
    QX_SET_PRESENTATION(displayLabel, label);
}

Field &Field::setDisplayWidth(int pixels)
{
    def();
    QX_SET_PRESENTATION(displayWidth, pixels);
}

Field &Field::setVisible(bool visible)
{
    def();
    QX_SET_PRESENTATION(visible, visible);
}

Field &Field::setReadOnly(bool readOnly)
{
    def();
    QX_SET_PRESENTATION(readOnly, readOnly);
}

Field &Field::setDisplayFormat(const QString &pattern)
{
    def();
    QX_SET_PRESENTATION(displayFormat, pattern);
}

Field &Field::setEditFormat(const QString &pattern)
{
    def();
    QX_SET_PRESENTATION(editFormat, pattern);
}

Field &Field::setInUpdate(bool inUpdate)
{
    def();
    QX_SET_PRESENTATION(inUpdate, inUpdate);
}

#undef QX_SET_PRESENTATION

QVariant Field::value() const
{
    def();
    // A handle with its own row reads that row, and any other handle reads the current row. With
    // no current row the value is NULL.
    const RecordSet::Row *row = m_set->rowFor(*this);
    if (!row)
        return {};
    return row->values[m_index];
}

bool Field::isNull() const { return !value().isValid(); }

QVariant Field::oldValue() const
{
    def();
    const RecordSet::Row *row = m_set->rowFor(*this);
    if (!row)
        return {};
    // The checks run in this order so that a Modified row gives the value as read even while it is
    // edited again. A posted new row has no old value. Only an unposted edit of the current row
    // uses the snapshot that edit() took.
    if (row->status == RowStatus::Modified)
        return row->original[m_index];
    if (row->status == RowStatus::Inserted)
        return {};
    if (row == m_set->currentRowPtr() && m_set->m_state == RecordSet::State::Edit &&
        !m_set->m_saved.empty())
        return m_set->m_saved[m_index];
    return row->values[m_index];
}

QString Field::asString() const { return values::asString(value(), type()); }
Decimal Field::asDecimal() const { return values::asDecimal(value(), type()); }
qint64 Field::asInteger() const { return values::asInteger(value(), type()); }
double Field::asFloat() const { return values::asFloat(value(), type()); }
bool Field::asBoolean() const { return values::asBoolean(value(), type()); }
QDate Field::asDate() const { return values::asDate(value(), type()); }
QDateTime Field::asDateTime() const { return values::asDateTime(value(), type()); }

QByteArray Field::asBytes() const
{
    QVariant v = value();
    if (!v.isValid())
        return {};
    // Fields that are not Bytes give the UTF-8 of their text.
    if (type() == FieldType::Bytes)
        return v.toByteArray();
    return asString().toUtf8();
}

namespace {

QString &dateDisplayFormatSetting()
{
    // There is one process-wide setting, and displayText reads it on each call. Empty means Date
    // fields without their own pattern show their plain text.
    static QString format;
    return format;
}

} // namespace

void setDateDisplayFormat(const QString &format)
{
    dateDisplayFormatSetting() = format;
}

QString dateDisplayFormat()
{
    return dateDisplayFormatSetting();
}

QString Field::editText() const
{
    // Example: 1234.5 with "#,##0.00" gives plain "1234.5" with 1 decimal, allowed is 2, and the
    // result is "1,234.50". For 1.125, 3 decimals exceed 2, so the unformatted "1.125" is used.
    // allowed counts every character after the pattern's first ".", suffix text included.
    const FieldDef &d = def();
    const QVariant v = value();
    if (!v.isValid() || d.editFormat.isEmpty())
        return asString();
    switch (d.type) {
    case FieldType::Integer:
    case FieldType::Numeric:
    case FieldType::Float: {
        // The editor starts with the whole value: a pattern that would drop a digit (a third
        // decimal) or show zero as nothing is not used, so that Enter through a cell never
        // changes what it holds.
        const Decimal number = values::asDecimal(v, d.type);
        QString plain = number.toPlainString();
        if (plain.contains(u'.')) {
            while (plain.endsWith(u'0'))
                plain.chop(1);
            if (plain.endsWith(u'.'))
                plain.chop(1);
        }
        const qsizetype point = plain.indexOf(u'.');
        const qsizetype decimals = point < 0 ? 0 : plain.size() - point - 1;
        const qsizetype patternPoint = d.editFormat.indexOf(u'.');
        const qsizetype allowed = patternPoint < 0 ? 0 : d.editFormat.size() - patternPoint - 1;
        const QString text = formatNumber(number, d.editFormat);
        if (decimals > allowed || text.trimmed().isEmpty())
            return asString();
        // "#" before the point shows 0.5 as ".5": the editor starts with the leading zero.
        if (text.startsWith(u'.'))
            return u'0' + text;
        if (text.startsWith(QLatin1String("-.")))
            return QStringLiteral("-0") + text.mid(1);
        return text;
    }
    default:
        return asString();
    }
}

QString Field::displayText() const
{
    const FieldDef &d = def();
    QVariant v = value();
    if (!v.isValid())
        return {};
    // The order is NULL first, then the global date format for Date fields without their own
    // pattern, then the field's pattern for numbers and temporal kinds. Text, Boolean and Bytes
    // ignore displayFormat.
    if (d.displayFormat.isEmpty() && d.type == FieldType::Date && !dateDisplayFormat().isEmpty())
        return v.toDate().toString(dateDisplayFormat());
    if (!d.displayFormat.isEmpty()) {
        switch (d.type) {
        case FieldType::Integer:
        case FieldType::Numeric:
        case FieldType::Float:
            return formatNumber(values::asDecimal(v, d.type), d.displayFormat);
        case FieldType::Date:
            return v.toDate().toString(d.displayFormat);
        case FieldType::Timestamp:
            return v.toDateTime().toString(d.displayFormat);
        case FieldType::Time:
            return v.toTime().toString(d.displayFormat);
        default:
            break;
        }
    }
    return values::asString(v, d.type);
}

void Field::setValue(const QVariant &value)
{
    def();
    // Handles made by const accessors and by Record are created non-writable, so writing through
    // them throws.
    if (!m_writable)
        throw DataError(QStringLiteral("field %1 is read here, not written").arg(name()));
    m_set->setFieldValue(*this, value);
}

// ---- Record --------------------------------------------------------------------------------

Field Record::fieldByName(const QString &name) const
{
    int index = m_set->fieldIndex(name);
    if (index < 0)
        throw DataError(QStringLiteral("%1: field '%2' not found").arg(m_set->objectName(), name));
    // The handle is tied to this record's row and is read-only.
    return Field(m_set, index, m_row, false);
}

Field Record::field(int index) const
{
    if (index < 0 || index >= m_set->fieldCount())
        throw DataError(QStringLiteral("%1: no field %2").arg(m_set->objectName()).arg(index));
    return Field(m_set, index, m_row, false);
}

// m_row is stored as an untyped pointer; it always points at a RecordSet::Row.
quint64 Record::bookmark() const { return static_cast<const RecordSet::Row *>(m_row)->id; }

RowStatus Record::status() const { return static_cast<const RecordSet::Row *>(m_row)->status; }

// ---- RecordSet: set-up ---------------------------------------------------------------------

RecordSet::RecordSet(QObject *parent) : QObject(parent) {}

RecordSet::RecordSet(const QString &name, QObject *parent) : QObject(parent)
{
    setObjectName(name);
}

RecordSet::~RecordSet() = default;

RecordSet::Param &RecordSet::addParam(const QString &name, FieldType type)
{
    // Names are compared case-insensitively. An existing parameter keeps its value and only takes
    // the new type, and a new one starts without a value.
    if (Param *p = findParam(name)) {
        p->type = type;
        return *p;
    }
    m_params.append(Param{name, type, QVariant(), false});
    return m_params.last();
}

RecordSet::Param *RecordSet::findParam(const QString &name)
{
    for (Param &p : m_params) {
        if (p.name.compare(name, Qt::CaseInsensitive) == 0)
            return &p;
    }
    return nullptr;
}

void RecordSet::open()
{
    if (!m_connection)
        throw DataError(QStringLiteral("%1: no connection to read from").arg(objectName()));
    close();
    // Only parameters that exist and have a value set are given to compile; any other name is
    // passed as nullopt.
    Sql::Compiled compiled = m_command.compile([this](const QString &name) {
        std::optional<QVariant> out;
        if (Param *p = findParam(name); p && p->hasValue)
            out = p->value;
        return out;
    });
    emit aboutToReset();
    // On a failed read the rows are dropped and the set goes Inactive. Views are told by wasReset
    // before the exception continues, so no model keeps row pointers into freed rows.
    try {
        RemoteReader::read(*m_connection, m_providerName, compiled, *this);
    } catch (...) {
        resetContent();
        emit wasReset();
        throw;
    }
    emit wasReset();
    emit currentRowChanged(m_cursor);
    emit afterOpen();
    emit afterScroll();
}

void RecordSet::close()
{
    // Closing an inactive set emits nothing.
    if (m_state == State::Inactive)
        return;
    emit aboutToReset();
    resetContent();
    emit wasReset();
    emit afterClose();
}

void RecordSet::resetContent()
{
    // Fields, sort keys, filter and parameters survive; only the content and the cursor are reset.
    m_rows.clear();
    m_deleted.clear();
    m_view.clear();
    m_saved.clear();
    m_cursor = -1;
    m_eof = m_bof = true;
    m_calcRow = nullptr;
    setState(State::Inactive);
}

void RecordSet::refresh()
{
    requireBrowsable();
    if (hasChanges())
        throw DataError(QStringLiteral("%1: apply or cancel the changes before reading again")
                            .arg(objectName()));
    // m_cursor is 0-based and setRecNo is 1-based, hence the +1. Row 0 needs no move because open
    // leaves the cursor on the first row. If fewer rows come back, the cursor also stays on the
    // first row.
    const int keepRow = m_cursor;
    open();
    if (keepRow > 0 && keepRow < recordCount())
        setRecNo(keepRow + 1);
}

void RecordSet::createDataSet()
{
    // Makes a set with no server read: the fields are exactly the declared ones and there are no
    // rows. endLoad puts it in Browse. close emits its own reset pair before this one.
    close();
    emit aboutToReset();
    m_fields = m_declared;
    m_fieldIndex.clear();
    for (int i = 0; i < m_fields.size(); ++i)
        m_fieldIndex.insert(m_fields[i].name.toLower(), i);
    endLoad();
    emit wasReset();
    emit afterOpen();
}

void RecordSet::beginLoad(const QList<FieldDef> &columns)
{
    QList<FieldDef> fields;
    QHash<QString, int> index;
    auto addUnique = [&](FieldDef def) {
        QString base = def.name;
        // A repeated name gets a numbered suffix: two "id" columns become "id" and "id_1". The
        // index is keyed in lowercase.
        for (int n = 1; index.contains(def.name.toLower()); ++n)
            def.name = base + '_' + QString::number(n); // a join bringing the same name twice
        index.insert(def.name.toLower(), int(fields.size()));
        fields.append(def);
    };
    // A server column takes the presentation of a declared Data field with the same name, compared
    // case-insensitively; editFormat is not among the copied members. The type comes from the
    // server.
    for (FieldDef column : columns) {
        for (const FieldDef &declared : std::as_const(m_declared)) {
            if (declared.kind == FieldKind::Data &&
                declared.name.compare(column.name, Qt::CaseInsensitive) == 0) {
                column.displayLabel = declared.displayLabel;
                column.displayWidth = declared.displayWidth;
                column.visible = declared.visible;
                column.readOnly = declared.readOnly;
                column.displayFormat = declared.displayFormat;
                column.inUpdate = declared.inUpdate;
                break;
            }
        }
        addUnique(column);
    }
    // Declared fields that are not Data fields follow the server columns, unless a column already
    // has the name.
    for (const FieldDef &declared : std::as_const(m_declared)) {
        if (declared.kind != FieldKind::Data && !index.contains(declared.name.toLower()))
            addUnique(declared);
    }
    m_fields = fields;
    m_fieldIndex = index;
    m_rows.clear();
    m_deleted.clear();
}

void RecordSet::loadRow(std::vector<QVariant> &&values)
{
    auto row = std::make_unique<Row>();
    // The declared non-Data fields beyond the server columns start as NULL, and any extra values
    // are cut off, so each row always matches m_fields.
    values.resize(m_fields.size());
    row->values = std::move(values);
    row->id = m_nextId++;
    m_rows.push_back(std::move(row));
}

void RecordSet::endLoad()
{
    // Calculated values are filled before the view is built, so filters and sort keys can use
    // them.
    if (m_onCalcFields) {
        for (auto &row : m_rows)
            calculate(*row);
    }
    m_sortFields.clear();
    QList<SortKey> keys;
    // Sort keys naming fields the read no longer has are dropped from m_sort itself. m_sortFields
    // stays parallel to m_sort, as lessThan pairs them by position.
    for (const SortKey &k : std::as_const(m_sort)) {
        int i = fieldIndex(k.field);
        if (i >= 0) {
            keys.append(k);
            m_sortFields.push_back(i);
        }
    }
    m_sort = keys;
    setState(State::Browse);
    rebuildView(nullptr);
}

Field RecordSet::addField(const FieldDef &def)
{
    if (def.name.isEmpty())
        throw DataError(QStringLiteral("a field needs a name"));
    // Data fields only come from a read, so they can be declared only while closed. Other kinds
    // may be added to an open set.
    if (isActive() && def.kind == FieldKind::Data)
        throw DataError(QStringLiteral("%1: data field %2 can only be declared while closed")
                            .arg(objectName(), def.name));
    FieldDef &declared = declaredCopy(m_declared, def);
    declared = def;
    const int existing = fieldIndex(def.name);
    // While closed, redeclaring a name replaces the field in place, and the handle is usable
    // before open.
    if (!isActive()) {
        // Declared ahead of the read: handles work now, the read keeps the presentation.
        if (existing >= 0) {
            m_fields[existing] = def;
            return Field(this, existing, nullptr, true);
        }
        m_fields.append(def);
        m_fieldIndex.insert(def.name.toLower(), int(m_fields.size() - 1));
        return Field(this, int(m_fields.size() - 1), nullptr, true);
    }
    if (existing >= 0)
        throw DataError(QStringLiteral("%1: field %2 exists already").arg(objectName(), def.name));
    // Every live row, deleted row and edit snapshot gets a NULL slot so that all value vectors
    // stay aligned with m_fields.
    emit aboutToReset();
    m_fields.append(def);
    m_fieldIndex.insert(def.name.toLower(), int(m_fields.size() - 1));
    for (auto &row : m_rows)
        row->values.emplace_back();
    for (auto &row : m_deleted)
        row->values.emplace_back();
    if (!m_saved.empty())
        m_saved.emplace_back();
    emit wasReset();
    return Field(this, int(m_fields.size() - 1), nullptr, true);
}

Field RecordSet::addField(const QString &name, FieldType type, FieldKind kind)
{
    FieldDef def;
    def.name = name;
    def.type = type;
    def.kind = kind;
    return addField(def);
}

QStringList RecordSet::fieldNames() const
{
    QStringList names;
    for (const FieldDef &d : m_fields)
        names.append(d.name);
    return names;
}

int RecordSet::fieldIndex(const QString &name) const
{
    // The index keys are lowercase, so a lowercase name is found by the first lookup and any other
    // case by the second.
    auto it = m_fieldIndex.constFind(name);
    if (it != m_fieldIndex.constEnd())
        return *it;
    it = m_fieldIndex.constFind(name.toLower());
    return it == m_fieldIndex.constEnd() ? -1 : *it;
}

Field RecordSet::field(int index)
{
    if (index < 0 || index >= fieldCount())
        throw DataError(QStringLiteral("%1: no field number %2").arg(objectName()).arg(index));
    return Field(this, index, nullptr, true);
}

Field RecordSet::fieldByName(const QString &name)
{
    int index = fieldIndex(name);
    if (index < 0)
        throw DataError(QStringLiteral("%1: field '%2' not found").arg(objectName(), name));
    return Field(this, index, nullptr, true);
}

Field RecordSet::fieldByName(const QString &name) const
{
    int index = fieldIndex(name);
    if (index < 0)
        throw DataError(QStringLiteral("%1: field '%2' not found").arg(objectName(), name));
    return Field(this, index, nullptr, false);
}

Field RecordSet::findField(const QString &name)
{
    int index = fieldIndex(name);
    return index < 0 ? Field() : Field(this, index, nullptr, true);
}

// ---- rows and navigation -------------------------------------------------------------------

RecordSet::Row *RecordSet::currentRowPtr() const
{
    // While calculate runs, the row being calculated counts as current, so Field handles in the
    // callback read and write that row even if it is not in the view.
    if (m_calcRow)
        return m_calcRow;
    if (m_cursor < 0 || m_cursor >= int(m_view.size()))
        return nullptr;
    return m_view[m_cursor];
}

int RecordSet::viewIndexOf(const Row *row) const
{
    // Almost always the current row (typing, appending): found without a walk over the view,
    // which made filling a record set row by row quadratic.
    if (m_cursor >= 0 && m_cursor < int(m_view.size()) && m_view[size_t(m_cursor)] == row)
        return m_cursor;
    // Returns m_view.size() when the row is not in the view (it is filtered out); callers test
    // against the size.
    return int(std::find(m_view.begin(), m_view.end(), row) - m_view.begin());
}

RecordSet::Row *RecordSet::rowFor(const Field &field) const
{
    return field.m_row ? static_cast<Row *>(const_cast<void *>(field.m_row)) : currentRowPtr();
}

void RecordSet::setState(State state)
{
    if (m_state == state)
        return;
    m_state = state;
    emit stateChanged(state);
}

void RecordSet::requireActive() const
{
    if (m_state == State::Inactive)
        throw DataError(QStringLiteral("%1: the record set is closed").arg(objectName()));
}

void RecordSet::requireBrowsable()
{
    requireActive();
    checkBrowseMode();
}

void RecordSet::moveTo(int row, bool forceSignal)
{
    // afterScroll is emitted on every forced call, while currentRowChanged is emitted only on a
    // real move and only while controls are enabled.
    if (row == m_cursor && !forceSignal)
        return;
    const bool moved = row != m_cursor;
    m_cursor = row;
    if (moved && !controlsDisabled())
        emit currentRowChanged(row);
    emit afterScroll();
}

Record RecordSet::record(int row) const
{
    if (row < 0 || row >= int(m_view.size()))
        throw DataError(QStringLiteral("%1: no row %2").arg(objectName()).arg(row));
    return Record(this, m_view[row]);
}

Record RecordSet::currentRecord() const
{
    Row *row = currentRowPtr();
    if (!row)
        throw DataError(QStringLiteral("%1: no current row").arg(objectName()));
    return Record(this, row);
}

void RecordSet::first()
{
    requireBrowsable();
    // moveTo never touches m_bof or m_eof; every navigation call sets them itself afterwards. On
    // an empty view the cursor stays at -1 and both flags are true.
    if (!m_view.empty())
        moveTo(0, true);
    m_bof = true;
    m_eof = m_view.empty();
}

void RecordSet::last()
{
    requireBrowsable();
    if (!m_view.empty())
        moveTo(int(m_view.size()) - 1, true);
    m_eof = true;
    m_bof = m_view.empty();
}

void RecordSet::next()
{
    requireBrowsable();
    // At the last row the cursor stays where it is and only m_eof becomes true, so a `while (!eof)
    // next()` loop ends on the last row. prior mirrors this at the first row.
    if (m_cursor + 1 < int(m_view.size())) {
        moveTo(m_cursor + 1);
        m_bof = m_eof = false;
    } else {
        m_eof = true;
    }
}

void RecordSet::prior()
{
    requireBrowsable();
    if (m_cursor > 0) {
        moveTo(m_cursor - 1);
        m_bof = m_eof = false;
    } else {
        m_bof = true;
    }
}

void RecordSet::setRecNo(int recNo)
{
    requireBrowsable();
    if (recNo < 1 || recNo > int(m_view.size()))
        throw DataError(QStringLiteral("%1: no record number %2").arg(objectName()).arg(recNo));
    moveTo(recNo - 1);
    m_bof = m_eof = false;
}

quint64 RecordSet::bookmark() const
{
    Row *row = currentRowPtr();
    return row ? row->id : 0;
}

int RecordSet::rowOfBookmark(quint64 bookmark) const
{
    // This is a linear search of the view. A row hidden by the filter is not found and gives -1.
    for (size_t i = 0; i < m_view.size(); ++i) {
        if (m_view[i]->id == bookmark)
            return int(i);
    }
    return -1;
}

bool RecordSet::gotoBookmark(quint64 bookmark)
{
    requireBrowsable();
    int row = rowOfBookmark(bookmark);
    if (row < 0)
        return false;
    moveTo(row);
    m_bof = m_eof = false;
    return true;
}

// ---- order and filter ----------------------------------------------------------------------

bool RecordSet::passesFilter(const Row &row) const
{
    return !m_filter || m_filter(Record(this, &row));
}

bool RecordSet::lessThan(const Row &a, const Row &b) const
{
    // Keys are compared in order; the first one that differs decides, reversed for descending
    // keys. Rows equal on every key give false, so stable_sort keeps their read order.
    for (int k = 0; k < int(m_sortFields.size()); ++k) {
        const int f = m_sortFields[k];
        const SortKey &key = m_sort[k];
        int c = values::compare(a.values[f], b.values[f], m_fields[f].type, key.caseInsensitive);
        if (c != 0)
            return key.descending ? c > 0 : c < 0;
    }
    return false;
}

void RecordSet::rebuildView(const Row *keep)
{
    m_view.clear();
    m_view.reserve(m_rows.size());
    // The view lists the rows of m_rows that pass the filter, in m_rows order, then stable-sorted.
    // The cursor returns to `keep` if it is still visible and otherwise goes to the first row.
    for (auto &row : m_rows) {
        if (passesFilter(*row))
            m_view.push_back(row.get());
    }
    if (!m_sortFields.empty()) {
        std::stable_sort(m_view.begin(), m_view.end(),
                         [this](const Row *a, const Row *b) { return lessThan(*a, *b); });
    }
    m_cursor = m_view.empty() ? -1 : 0;
    if (keep) {
        auto it = std::find(m_view.begin(), m_view.end(), keep);
        if (it != m_view.end())
            m_cursor = int(it - m_view.begin());
    }
    m_eof = m_view.empty();
    m_bof = m_cursor <= 0;
}

int RecordSet::sortedPosition(const Row &row, const Row *skip) const
{
    // Upper bound over the view without `skip`: a changed row goes after its equals.
    const int skipAt = skip ? viewIndexOf(skip) : int(m_view.size());
    const int size = int(m_view.size()) - (skipAt < int(m_view.size()) ? 1 : 0);
    auto at = [&](int i) { return m_view[i < skipAt ? i : i + 1]; };
    int lo = 0, hi = size;
    while (lo < hi) {
        int mid = (lo + hi) / 2;
        if (lessThan(row, *at(mid)))
            hi = mid;
        else
            lo = mid + 1;
    }
    return lo;
}

void RecordSet::setIndexFieldNames(const QString &fields)
{
    QList<SortKey> keys;
    // "name;date" gives two ascending, case-sensitive keys.
    for (const QString &name : fields.split(';', Qt::SkipEmptyParts))
        keys.append(SortKey{name.trimmed(), false, false});
    setSort(keys);
}

QString RecordSet::indexFieldNames() const
{
    QStringList names;
    for (const SortKey &k : m_sort)
        names.append(k.field);
    return names.join(';');
}

void RecordSet::setSort(const QList<SortKey> &keys)
{
    std::vector<int> fields;
    // On an open set a pending edit is posted first, which may throw from the beforePost hook. An
    // unknown field throws before anything changes. On a closed set the keys are stored unchecked
    // and resolved at endLoad.
    if (isActive()) {
        checkBrowseMode();
        for (const SortKey &k : keys) {
            int i = fieldIndex(k.field);
            if (i < 0)
                throw DataError(
                    QStringLiteral("%1: field '%2' not found").arg(objectName(), k.field));
            fields.push_back(i);
        }
    }
    m_sort = keys;
    m_sortFields = fields;
    if (!isActive())
        return;
    Row *keep = currentRowPtr();
    emit aboutToReset();
    rebuildView(keep);
    emit wasReset();
    emit currentRowChanged(m_cursor);
    emit afterScroll();
}

void RecordSet::setFilter(Filter filter)
{
    // As with setSort, a pending edit is posted first, and a closed set only stores the filter.
    if (isActive())
        checkBrowseMode();
    m_filter = std::move(filter);
    if (!isActive())
        return;
    Row *keep = currentRowPtr();
    emit aboutToReset();
    rebuildView(keep);
    emit wasReset();
    emit currentRowChanged(m_cursor);
    emit afterScroll();
}

void RecordSet::setFilter(const QList<FieldFilter> &filters)
{
    if (filters.isEmpty()) {
        setFilter(Filter());
        return;
    }
    // Fields are ANDed and the values of one field are ORed. An empty anyOf lets no row through.
    // Candidates are coerced to the field type for each row tested, and an unknown field name
    // throws while filtering.
    setFilter([filters](const Record &record) {
        for (const FieldFilter &f : filters) {
            Field field = record.fieldByName(f.field);
            const QVariant value = field.value();
            bool any = false;
            for (const QVariant &candidate : f.anyOf) {
                if (values::equals(value, values::coerce(candidate, field.type()),
                                   field.type())) {
                    any = true;
                    break;
                }
            }
            if (!any)
                return false;
        }
        return true;
    });
}

// ---- search and sums -----------------------------------------------------------------------

std::vector<int> RecordSet::resolveFields(const QString &fields) const
{
    std::vector<int> out;
    // The names are ";"-separated and each is trimmed. An unknown name throws.
    for (const QString &name : fields.split(';', Qt::SkipEmptyParts)) {
        int i = fieldIndex(name.trimmed());
        if (i < 0)
            throw DataError(QStringLiteral("%1: field '%2' not found").arg(objectName(), name));
        out.push_back(i);
    }
    return out;
}

bool RecordSet::matches(const Row &row, const std::vector<int> &fields,
                        const QVariantList &wanted, LocateOptions options) const
{
    for (size_t k = 0; k < fields.size(); ++k) {
        const int f = fields[k];
        const FieldType type = m_fields[f].type;
        const QVariant &have = row.values[f];
        const QVariant &want = wanted[int(k)];
        // A NULL matches only a NULL. Text is compared on the payload, with the options deciding
        // case and whether a prefix (partialKey) is enough. Other kinds compare through equals, so
        // 1.10 matches 1.1.
        if (!want.isValid() || !have.isValid()) {
            if (want.isValid() != have.isValid())
                return false;
            continue;
        }
        if (type == FieldType::Text) {
            const QString &h = *static_cast<const QString *>(have.constData());
            const QString &w = *static_cast<const QString *>(want.constData());
            const auto cs = options.caseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive;
            if (options.partialKey ? !h.startsWith(w, cs) : h.compare(w, cs) != 0)
                return false;
        } else if (!values::equals(have, want, type)) {
            return false;
        }
    }
    return true;
}

bool RecordSet::locate(const QString &fields, const QVariant &value, LocateOptions options)
{
    return locate(fields, QVariantList{value}, options);
}

bool RecordSet::locate(const QString &fields, const QVariantList &wanted, LocateOptions options)
{
    // A pending edit is posted first. The wanted values are coerced once, up front, and a value
    // that cannot convert throws. The first match in view order becomes current; with no match the
    // cursor and flags are left as they were.
    requireBrowsable();
    const std::vector<int> f = resolveFields(fields);
    if (int(f.size()) != wanted.size())
        throw DataError(QStringLiteral("%1: %2 fields but %3 values to locate")
                            .arg(objectName())
                            .arg(f.size())
                            .arg(wanted.size()));
    QVariantList coerced;
    for (size_t k = 0; k < f.size(); ++k)
        coerced.append(values::coerce(wanted[int(k)], m_fields[f[k]].type));
    for (size_t i = 0; i < m_view.size(); ++i) {
        if (matches(*m_view[i], f, coerced, options)) {
            moveTo(int(i), true);
            m_bof = m_eof = false;
            return true;
        }
    }
    return false;
}

QVariant RecordSet::lookup(const QString &keyFields, const QVariantList &keyValues,
                           const QString &resultField) const
{
    // Does not move the cursor or post an edit. The match is exact, with default options, and the
    // first hit in view order wins. No match gives NULL, the same as a matching row whose result
    // field is NULL.
    requireActive();
    const std::vector<int> f = resolveFields(keyFields);
    const int result = fieldIndex(resultField);
    if (result < 0)
        throw DataError(
            QStringLiteral("%1: field '%2' not found").arg(objectName(), resultField));
    if (int(f.size()) != keyValues.size())
        throw DataError(QStringLiteral("%1: %2 fields but %3 values to look up")
                            .arg(objectName())
                            .arg(f.size())
                            .arg(keyValues.size()));
    QVariantList coerced;
    for (size_t k = 0; k < f.size(); ++k)
        coerced.append(values::coerce(keyValues[int(k)], m_fields[f[k]].type));
    for (const Row *row : m_view) {
        if (matches(*row, f, coerced, {}))
            return row->values[result];
    }
    return {};
}

// Sums only the rows in the view, so the filter applies, and NULLs are skipped. Numeric values are
// added from their payload, and other kinds convert through asDecimal.
Decimal RecordSet::sum(const QString &field) const
{
    requireActive();
    const int f = fieldIndex(field);
    if (f < 0)
        throw DataError(QStringLiteral("%1: field '%2' not found").arg(objectName(), field));
    const FieldType type = m_fields[f].type;
    Decimal total;
    for (const Row *row : m_view) {
        const QVariant &v = row->values[f];
        if (!v.isValid())
            continue;
        if (type == FieldType::Numeric)
            total += *static_cast<const Decimal *>(v.constData());
        else
            total += values::asDecimal(v, type);
    }
    return total;
}

// ---- editing -------------------------------------------------------------------------------

void RecordSet::setFieldValue(const Field &field, const QVariant &value)
{
    const FieldDef &def = m_fields[field.m_index];
    Row *row = rowFor(field);
    if (!row)
        throw DataError(QStringLiteral("%1: no current row to set %2 in")
                            .arg(objectName(), def.name));
    // Conversion comes first, so a value that cannot convert throws and leaves the row untouched.
    QVariant converted = values::coerce(value, def.type);
    // Data fields may change only on the current row in Edit or Insert state and never inside a
    // calculation. Other kinds, such as calculated fields, may be set on any row in any state,
    // which the calc callback relies on.
    if (def.kind == FieldKind::Data) {
        if (m_calcRow)
            throw DataError(QStringLiteral("%1: data field %2 set while calculating")
                                .arg(objectName(), def.name));
        if (m_state != State::Edit && m_state != State::Insert)
            throw DataError(QStringLiteral("%1: not in edit or insert mode (setting %2)")
                                .arg(objectName(), def.name));
        if (row != currentRowPtr())
            throw DataError(QStringLiteral("%1: only the current row can be edited")
                                .arg(objectName()));
    }
    row->values[field.m_index] = std::move(converted);
    // Views are not told during a calculation; otherwise they are told only when the row is
    // visible.
    if (!m_calcRow) {
        const int at = viewIndexOf(row);
        if (at < int(m_view.size()))
            emit rowChanged(at);
    }
}

void RecordSet::checkBrowseMode()
{
    if (m_state == State::Edit || m_state == State::Insert)
        post();
}

// On an empty view, edit starts a new row instead. The snapshot of all values is what cancel
// restores, what post compares against, what oldValue shows and what deleteRecord falls back to.
void RecordSet::edit()
{
    requireActive();
    if (m_state == State::Edit || m_state == State::Insert)
        return;
    if (m_view.empty()) {
        append();
        return;
    }
    m_saved = currentRowPtr()->values;
    setState(State::Edit);
}

void RecordSet::append() { startNewRow(true); }

void RecordSet::insert() { startNewRow(false); }

void RecordSet::startNewRow(bool atEnd)
{
    // A pending edit is posted first. insert() puts the new row before the current one in both
    // m_rows and the view, and append() puts it at the end of both. m_returnTo keeps the row that
    // cancel goes back to.
    requireBrowsable();
    auto owned = std::make_unique<Row>();
    Row *row = owned.get();
    row->values.resize(m_fields.size());
    row->status = RowStatus::Inserted;
    row->id = m_nextId++;
    Row *before = atEnd ? nullptr : currentRowPtr();
    m_saved.clear();
    m_returnTo = before ? before->id : bookmark();
    if (before) {
        auto it = std::find_if(m_rows.begin(), m_rows.end(),
                               [&](const auto &r) { return r.get() == before; });
        m_rows.insert(it, std::move(owned));
    } else {
        m_rows.push_back(std::move(owned));
    }
    const int at = before ? m_cursor : int(m_view.size());
    // The about-to signal goes out before the view changes, and the done signal after it, as item
    // models expect.
    emit rowAboutToBeInserted(at);
    m_view.insert(m_view.begin() + at, row);
    emit rowInserted(at);
    m_cursor = at;
    m_bof = m_eof = false;
    setState(State::Insert);
    if (m_onNewRecord) {
        // If the new-record hook throws, the unposted row is removed again before the exception
        // continues.
        try {
            m_onNewRecord(*this);
        } catch (...) {
            cancel();
            throw;
        }
    }
    if (!controlsDisabled())
        emit currentRowChanged(m_cursor);
    emit afterScroll();
}

bool RecordSet::rowDiffers(const Row &row, const std::vector<QVariant> &against) const
{
    // Only Data fields count, so a change in a calculated value alone does not make a row
    // Modified.
    for (int i = 0; i < int(m_fields.size()); ++i) {
        if (m_fields[i].kind != FieldKind::Data)
            continue;
        if (!values::equals(row.values[i], against[i], m_fields[i].type))
            return true;
    }
    return false;
}

void RecordSet::post()
{
    if (m_state != State::Edit && m_state != State::Insert)
        return;
    Row *row = currentRowPtr();
    if (m_beforePost)
        m_beforePost(*this); // a refusal leaves the row in edit with the user's values
    // A new row is stamped on each post. An edited row becomes Modified only if it differs from
    // the snapshot, taking the snapshot as its values as read. A Modified row typed back to its
    // read values returns to Unchanged.
    if (m_state == State::Insert) {
        row->status = RowStatus::Inserted;
        row->changedAt = ++m_changeClock;
    } else {
        const bool changedNow = rowDiffers(*row, m_saved);
        switch (row->status) {
        case RowStatus::Inserted:
            break;
        case RowStatus::Unchanged:
            if (changedNow) {
                row->original = m_saved;
                row->status = RowStatus::Modified;
            }
            break;
        case RowStatus::Modified:
            if (!rowDiffers(*row, row->original)) {
                row->status = RowStatus::Unchanged; // typed back to what was read
                row->original.clear();
            }
            break;
        }
        // Only a real change moves the row to the end of the log order and clears its last server
        // error.
        if (changedNow) {
            row->changedAt = ++m_changeClock;
            row->error = RowError();
        }
    }
    // If the beforePost hook throws, nothing has changed yet. If the afterPost hook throws, the
    // row is already posted and the state is Browse.
    m_saved.clear();
    setState(State::Browse);
    calculate(*row);
    placeAfterChange(row);
    // The writer sends the row here; its refusal (Abort) is the post's, so that whoever posted
    // learns of it where the call is, not in a signal handler that cannot carry it.
    if (m_afterPost)
        m_afterPost(*this);
    emit afterPost();
}

void RecordSet::placeAfterChange(Row *row)
{
    const int from = viewIndexOf(row);
    if (from >= int(m_view.size()))
        return;
    // A row that no longer passes the filter leaves the view but stays in m_rows and in the change
    // log. The cursor keeps its index, clamped to the new last row.
    if (!passesFilter(*row)) {
        emit rowAboutToBeRemoved(from);
        m_view.erase(m_view.begin() + from);
        emit rowRemoved(from);
        m_cursor = std::min(from, int(m_view.size()) - 1);
        m_eof = m_view.empty();
        emit currentRowChanged(m_cursor);
        emit afterScroll();
        return;
    }
    emit rowChanged(from);
    if (m_sortFields.empty())
        return;
    const int to = sortedPosition(*row, row);
    // With sort keys, the row moves to its sorted place and the cursor follows it if it was
    // current.
    if (to == from)
        return;
    emit rowAboutToBeMoved(from, to);
    m_view.erase(m_view.begin() + from);
    m_view.insert(m_view.begin() + to, row);
    emit rowMoved(from, to);
    if (m_cursor == from) {
        m_cursor = to;
        emit currentRowChanged(m_cursor);
    }
}

void RecordSet::cancel()
{
    // Cancelling an edit restores the snapshot. The status is untouched, since nothing was posted.
    if (m_state == State::Edit) {
        Row *row = currentRowPtr();
        row->values = m_saved;
        m_saved.clear();
        setState(State::Browse);
        emit rowChanged(m_cursor);
        emit afterCancel();
        return;
    }
    if (m_state != State::Insert)
        return;
    // Cancelling an insert assumes the new row is the current one. The row is deleted outright,
    // and the cursor returns to the m_returnTo row if visible, otherwise to the same index clamped
    // to the view.
    Row *row = currentRowPtr();
    const quint64 back = m_returnTo;
    const int at = m_cursor;
    emit rowAboutToBeRemoved(at);
    m_view.erase(m_view.begin() + at);
    m_rows.erase(std::find_if(m_rows.begin(), m_rows.end(),
                              [&](const auto &r) { return r.get() == row; }));
    emit rowRemoved(at);
    setState(State::Browse);
    int target = rowOfBookmark(back);
    m_cursor = target >= 0 ? target : std::min(at, int(m_view.size()) - 1);
    m_eof = m_bof = m_view.empty();
    emit currentRowChanged(m_cursor);
    emit afterCancel();
    emit afterScroll();
}

void RecordSet::deleteRecord()
{
    requireActive();
    // Deleting an unposted new row is the same as cancelling it.
    if (m_state == State::Insert) {
        cancel();
        return;
    }
    if (m_view.empty())
        throw DataError(QStringLiteral("%1: no row to delete").arg(objectName()));
    // The beforeDelete hook runs before anything changes, so it can refuse by throwing.
    if (m_beforeDelete)
        m_beforeDelete(*this);
    if (m_state == State::Edit) {
        currentRowPtr()->values = m_saved; // what is deleted is the row as it was
        m_saved.clear();
        setState(State::Browse);
    }
    Row *row = currentRowPtr();
    const int at = m_cursor;
    emit rowAboutToBeRemoved(at);
    m_view.erase(m_view.begin() + at);
    auto it = std::find_if(m_rows.begin(), m_rows.end(),
                           [&](const auto &r) { return r.get() == row; });
    // A new row that was posted but never applied simply disappears. Any other row moves to
    // m_deleted with its values as read, so the delete request carries the server's key values.
    if (row->status == RowStatus::Inserted) {
        m_rows.erase(it); // never reached the server: nothing to send
    } else {
        if (row->status == RowStatus::Modified)
            row->values = row->original;
        row->original.clear();
        row->changedAt = ++m_changeClock;
        row->error = RowError();
        m_deleted.push_back(std::move(*it));
        m_rows.erase(it);
    }
    emit rowRemoved(at);
    m_cursor = std::min(at, int(m_view.size()) - 1);
    m_eof = m_bof = m_view.empty();
    emit currentRowChanged(m_cursor);
    if (m_afterDelete)
        m_afterDelete(*this);
    emit afterDelete();
    emit afterScroll();
}

RowStatus RecordSet::rowStatus() const
{
    Row *row = currentRowPtr();
    return row ? row->status : RowStatus::Unchanged;
}

RowError RecordSet::rowError() const
{
    Row *row = currentRowPtr();
    return row ? row->error : RowError();
}

// m_calcRow is restored on both exit paths, so a throwing callback does not leave handles pointing
// at the row it was calculating.
void RecordSet::calculate(Row &row)
{
    if (!m_onCalcFields)
        return;
    Row *previous = m_calcRow;
    m_calcRow = &row;
    try {
        m_onCalcFields(*this);
    } catch (...) {
        m_calcRow = previous;
        throw;
    }
    m_calcRow = previous;
}

void RecordSet::enableControls()
{
    // Disabling is counted, and extra enable calls at zero are ignored. The one currentRowChanged
    // signal goes out when the last disable ends.
    if (m_controlsDisabled > 0 && --m_controlsDisabled == 0)
        emit currentRowChanged(m_cursor);
}

// ---- change log ----------------------------------------------------------------------------

int RecordSet::changeCount() const
{
    // startNewRow marks the new row Inserted at once, so while it is unposted it is subtracted
    // here.
    int count = int(m_deleted.size());
    for (const auto &row : m_rows) {
        if (row->status != RowStatus::Unchanged)
            ++count;
    }
    // A new row not yet posted is not in the log.
    if (m_state == State::Insert)
        --count;
    return count;
}

// Values are keyed by field name, and only Data fields are included. Inserts skip NULLs.
QVariantMap RecordSet::dataValues(const std::vector<QVariant> &values, bool skipNulls) const
{
    QVariantMap out;
    for (int i = 0; i < int(m_fields.size()); ++i) {
        if (m_fields[i].kind != FieldKind::Data || (skipNulls && !values[i].isValid()))
            continue;
        out.insert(m_fields[i].name, values[i]);
    }
    return out;
}

QList<Change> RecordSet::changes() const
{
    std::vector<std::pair<quint64, Change>> entries;
    // An insert carries only its non-NULL data values. A modify carries all original data values
    // but only the changed current ones. A delete carries the values as read. Entries come out in
    // changedAt order, the order in which the changes were posted or deleted.
    const Row *pending = m_state == State::Insert ? currentRowPtr() : nullptr;
    for (const auto &row : m_rows) {
        if (row->status == RowStatus::Unchanged || row.get() == pending)
            continue;
        Change c;
        c.bookmark = row->id;
        c.error = row->error;
        if (row->status == RowStatus::Inserted) {
            c.kind = ChangeKind::Insert;
            c.current = dataValues(row->values, true);
        } else {
            c.kind = ChangeKind::Modify;
            c.original = dataValues(row->original, false);
            for (int i = 0; i < int(m_fields.size()); ++i) {
                if (m_fields[i].kind == FieldKind::Data &&
                    !values::equals(row->values[i], row->original[i], m_fields[i].type))
                    c.current.insert(m_fields[i].name, row->values[i]);
            }
        }
        entries.emplace_back(row->changedAt, std::move(c));
    }
    for (const auto &row : m_deleted) {
        Change c;
        c.kind = ChangeKind::Delete;
        c.bookmark = row->id;
        c.error = row->error;
        c.original = dataValues(row->values, false);
        entries.emplace_back(row->changedAt, std::move(c));
    }
    std::stable_sort(entries.begin(), entries.end(),
                     [](const auto &a, const auto &b) { return a.first < b.first; });
    QList<Change> out;
    for (auto &e : entries)
        out.append(std::move(e.second));
    return out;
}

// Clears the change state of one row while keeping its current values.
void RecordSet::acceptRow(Row &row)
{
    row.status = RowStatus::Unchanged;
    row.original.clear();
    row.error = RowError();
}

void RecordSet::cancelUpdates()
{
    // Cancels a pending edit, drops posted new rows, restores modified rows and brings deleted
    // rows back. Sorting by id restores read order, so a deleted row returns to its place. If the
    // current row was a dropped new row, the cursor goes to the first row.
    requireActive();
    if (m_state == State::Edit || m_state == State::Insert)
        cancel();
    Row *keep = currentRowPtr();
    emit aboutToReset();
    std::vector<std::unique_ptr<Row>> kept;
    for (auto &row : m_rows) {
        if (row->status == RowStatus::Inserted) {
            if (row.get() == keep)
                keep = nullptr;
            continue;
        }
        if (row->status == RowStatus::Modified)
            row->values = row->original;
        acceptRow(*row);
        kept.push_back(std::move(row));
    }
    for (auto &row : m_deleted) {
        acceptRow(*row);
        kept.push_back(std::move(row));
    }
    m_deleted.clear();
    std::stable_sort(kept.begin(), kept.end(),
                     [](const auto &a, const auto &b) { return a->id < b->id; });
    m_rows = std::move(kept);
    for (auto &row : m_rows)
        calculate(*row);
    rebuildView(keep);
    emit wasReset();
    emit currentRowChanged(m_cursor);
    emit afterScroll();
}

// Works on the current row only. A posted new row is removed, and a Modified row takes back its
// values as read and is resorted and refiltered by placeAfterChange.
void RecordSet::revertRecord()
{
    requireActive();
    if (m_state == State::Insert) {
        cancel(); // never posted: nothing in the log
        return;
    }
    if (m_state == State::Edit)
        cancel();
    Row *row = currentRowPtr();
    if (!row || row->status == RowStatus::Unchanged)
        return;
    const int at = m_cursor;
    if (row->status == RowStatus::Inserted) {
        emit rowAboutToBeRemoved(at);
        m_view.erase(m_view.begin() + at);
        m_rows.erase(std::find_if(m_rows.begin(), m_rows.end(),
                                  [&](const auto &r) { return r.get() == row; }));
        emit rowRemoved(at);
        m_cursor = std::min(at, int(m_view.size()) - 1);
        m_eof = m_bof = m_view.empty();
        emit currentRowChanged(m_cursor);
        emit afterCancel();
        emit afterScroll();
        return;
    }
    row->values = row->original;
    acceptRow(*row);
    calculate(*row);
    placeAfterChange(row);
    emit afterCancel();
}

// Accepts all changes locally without sending them: the log empties and rows keep their present
// values.
void RecordSet::mergeChangeLog()
{
    requireActive();
    checkBrowseMode();
    for (auto &row : m_rows)
        acceptRow(*row);
    m_deleted.clear();
}

bool RecordSet::isSendable(const FieldDef &def, const QString &table) const
{
    // Only Data fields marked inUpdate whose source table is this table (or unknown) are written.
    if (def.kind != FieldKind::Data || !def.inUpdate)
        return false;
    // A column the server traced to another table of a join (an account name beside the
    // lines) is shown, not written.
    return def.sourceTable.isEmpty() || def.sourceTable.compare(table, Qt::CaseInsensitive) == 0;
}

ApplyResult RecordSet::applyUpdates(const QString &table, const QStringList &keyColumns)
{
    if (!m_connection)
        throw DataError(QStringLiteral("%1: no connection to apply to").arg(objectName()));
    return applyUpdates(*m_connection, table, keyColumns);
}

ApplyResult RecordSet::applyUpdates(Connection &connection, const QString &table,
                                    const QStringList &keyColumns)
{
    // Key columns must be Data fields of the read. Pending rows are sorted by changedAt, so the
    // server sees changes in the order they were made, for example a delete before a new row with
    // the same key.
    requireActive();
    checkBrowseMode();
    if (table.isEmpty() || keyColumns.isEmpty())
        throw DataError(QStringLiteral("%1: a change set needs its table and key columns")
                            .arg(objectName()));
    std::vector<int> keys;
    for (const QString &k : keyColumns) {
        int i = fieldIndex(k);
        if (i < 0 || m_fields[i].kind != FieldKind::Data)
            throw DataError(QStringLiteral("%1: key column '%2' is not a field of the read")
                                .arg(objectName(), k));
        keys.push_back(i);
    }

    struct Pending
    {
        Row *row;
        bool deleted;
    };
    std::vector<Pending> pending;
    for (auto &row : m_rows) {
        if (row->status != RowStatus::Unchanged)
            pending.push_back({row.get(), false});
    }
    for (auto &row : m_deleted)
        pending.push_back({row.get(), true});
    std::stable_sort(pending.begin(), pending.end(), [](const Pending &a, const Pending &b) {
        return a.row->changedAt < b.row->changedAt;
    });

    ApplyResult result;
    QList<ChangeRequest> requests;
    std::vector<Pending> sent;
    for (const Pending &p : pending) {
        ChangeRequest request;
        const Row &row = *p.row;
        if (p.deleted) {
            request.kind = ChangeKind::Delete;
            for (int k : keys)
                request.original.append({m_fields[k].name, row.values[k]});
        } else if (row.status == RowStatus::Inserted) {
            request.kind = ChangeKind::Insert;
            for (int i = 0; i < int(m_fields.size()); ++i) {
                if (isSendable(m_fields[i], table) && row.values[i].isValid())
                    request.current.append({m_fields[i].name, row.values[i]});
            }
        } else {
            // A modify identifies the row by its original key values, so a changed key is sent as
            // an old key in original and a new key in current. Each changed non-key column also
            // sends its original value beside the new one.
            request.kind = ChangeKind::Modify;
            for (int k : keys)
                request.original.append({m_fields[k].name, row.original[k]});
            for (int i = 0; i < int(m_fields.size()); ++i) {
                if (!isSendable(m_fields[i], table) ||
                    values::equals(row.values[i], row.original[i], m_fields[i].type))
                    continue;
                request.current.append({m_fields[i].name, row.values[i]});
                if (std::find(keys.begin(), keys.end(), i) == keys.end())
                    request.original.append({m_fields[i].name, row.original[i]});
            }
            if (request.current.isEmpty()) {
                // Only shown columns changed (a looked-up name): nothing to write.
                acceptRow(*p.row);
                result.rows.append(ApplyRowResult{ChangeKind::Modify, row.id, true, {}});
                ++result.applied;
                continue;
            }
        }
        requests.append(request);
        sent.push_back(p);
    }

    if (!requests.isEmpty()) {
        const QString provider = m_providerName.isEmpty() ? QStringLiteral("dstpFind")
                                                           : m_providerName;
        const QList<RowError> answers =
            connection.applyUpdates(provider, table, keyColumns, requests);
        // The answers are matched to `sent` by position. A count mismatch throws before any row is
        // touched, so the whole log stays pending.
        if (answers.size() != requests.size())
            throw RemoteError(QStringLiteral("the server answered %1 rows of %2")
                                  .arg(answers.size())
                                  .arg(requests.size()));
        std::vector<Row *> accepted;
        for (int i = 0; i < answers.size(); ++i) {
            Row *row = sent[i].row;
            ApplyRowResult r{requests[i].kind, row->id, !answers[i].failed, answers[i]};
            // An accepted row leaves the log, and accepted deletes leave m_deleted. A refused row
            // keeps its status and gets the server's error, so it stays in the log for another
            // attempt.
            if (r.ok) {
                ++result.applied;
                if (sent[i].deleted)
                    accepted.push_back(row);
                else
                    acceptRow(*row);
            } else {
                ++result.failed;
                row->error = answers[i];
            }
            result.rows.append(r);
        }
        if (!accepted.empty()) {
            std::erase_if(m_deleted, [&](const auto &r) {
                return std::find(accepted.begin(), accepted.end(), r.get()) != accepted.end();
            });
        }
    }
    return result;
}

} // namespace qx::data
