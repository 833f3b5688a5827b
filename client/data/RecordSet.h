#pragma once

#include "Decimal.h"
#include "FieldValue.h"
#include "Sql.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <vector>

namespace qx::data {

class Connection;
class RecordSet;
class RemoteReader;
class StreamDecoder;

enum class FieldKind {
    Data,       // a column of the read
    Calculated, // computed on the client (onCalcFields); never sent to the server
    Lookup      // filled on the client from another list; never sent to the server
};

struct FieldDef
{
    QString name;
    FieldType type = FieldType::Text;
    FieldKind kind = FieldKind::Data;
    int length = -1;     // varchar(n)
    int precision = -1;  // numeric(p, s)
    int scale = -1;
    QString sourceTable; // the table a plain column comes from, as the server reports it

    // Presentation, set by the windows and kept when the record set is read again.
    QString displayLabel;  // the column title; the field name when empty
    int displayWidth = 0;  // grid column width in pixels; 0 lets the grid decide
    bool visible = true;
    bool readOnly = false;
    QString displayFormat; // a number pattern (formatNumber) or a QDate/QDateTime pattern
    QString editFormat;    // the number pattern of the text a cell editor starts with
    bool inUpdate = true;  // whether a change set writes this column
};

// How dates show where a field names no format of its own; set once at start ("yyyy.MM.dd" in
// this program). Empty: the value's text, "yyyy-MM-dd".
void setDateDisplayFormat(const QString &format);
QString dateDisplayFormat();

enum class RowStatus { Unchanged, Inserted, Modified };
enum class ChangeKind { Insert, Modify, Delete };

// Why the server refused a row of a change set.
struct RowError
{
    bool failed = false;
    bool conflict = false; // the row was changed or deleted by someone else meanwhile
    QString message, detail, sqlstate;

    bool isDuplicateKey() const;
    // The database's message followed by its detail line, as a window shows it.
    QString text() const;
};

// One entry of the change log.
struct Change
{
    ChangeKind kind = ChangeKind::Modify;
    quint64 bookmark = 0;
    QVariantMap original; // Modify, Delete: every data field as it was read
    QVariantMap current;  // Insert: the non-null data fields; Modify: the fields really changed
    RowError error;       // set after a refused apply
};

struct ApplyRowResult
{
    ChangeKind kind = ChangeKind::Modify;
    quint64 bookmark = 0;
    bool ok = false;
    RowError error;
};

struct ApplyResult
{
    QList<ApplyRowResult> rows; // one per change sent, in the order sent
    int applied = 0;
    int failed = 0;
    bool ok() const { return failed == 0; }
    // The first refusal, or nullptr.
    const ApplyRowResult *firstFailure() const;
};

struct LocateOptions
{
    bool caseInsensitive = false;
    bool partialKey = false; // a text field matches when it starts with the value
};

// A handle on one field of a record set: of the current row, or of one given row when it comes
// from a Record. It stays usable while the record set keeps its fields.
class Field
{
public:
    Field() = default;
    bool isValid() const { return m_set != nullptr && m_index >= 0; }
    int index() const { return m_index; }

    const FieldDef &def() const;
    const QString &name() const { return def().name; }
    FieldType type() const { return def().type; }
    FieldKind kind() const { return def().kind; }

    QString displayLabel() const;
    Field &setDisplayLabel(const QString &label);
    Field &setDisplayWidth(int pixels);
    Field &setVisible(bool visible);
    Field &setReadOnly(bool readOnly);
    Field &setDisplayFormat(const QString &pattern);
    Field &setEditFormat(const QString &pattern);
    Field &setInUpdate(bool inUpdate);

    bool isNull() const;
    QVariant value() const;
    // The value as it was read (before this row's changes); the current value for a new row.
    QVariant oldValue() const;

    // With the defaults of a NULL: "" / 0 / false / invalid date. Throw ConversionError for a
    // text that is not a number where a number is asked for.
    QString asString() const;
    Decimal asDecimal() const;
    qint64 asInteger() const;
    double asFloat() const;
    bool asBoolean() const;
    QDate asDate() const;
    QDateTime asDateTime() const;
    QByteArray asBytes() const;
    // The value by the field's display format, as a grid cell shows it. A date field without a
    // format of its own shows in the program's date format (setDateDisplayFormat).
    QString displayText() const;
    // The value by the field's edit format ("############.##": no separators, at most two
    // decimals), as a cell editor starts with it; asString() without one.
    QString editText() const;

    // Data fields can be set while the record set is in Edit or Insert state; calculated and
    // lookup fields at any time. The value is converted to the field's type (ConversionError).
    void setValue(const QVariant &value);
    void setAsString(const QString &value) { setValue(QVariant(value)); }
    void setAsDecimal(const Decimal &value) { setValue(QVariant::fromValue(value)); }
    void setAsInteger(qint64 value) { setValue(QVariant(value)); }
    void setAsFloat(double value) { setValue(QVariant(value)); }
    void setAsBoolean(bool value) { setValue(QVariant(value)); }
    void setAsDate(const QDate &value) { setValue(QVariant(value)); }
    void setAsDateTime(const QDateTime &value) { setValue(QVariant(value)); }
    void clear() { setValue(QVariant()); }

private:
    friend class RecordSet;
    friend class Record;
    Field(const RecordSet *set, int index, const void *row, bool writable)
        : m_set(const_cast<RecordSet *>(set)), m_index(index), m_row(row), m_writable(writable)
    {}
    RecordSet *m_set = nullptr;
    int m_index = -1;
    const void *m_row = nullptr; // nullptr: the current row
    bool m_writable = false;
};

// A read-only view of one row, as filters and searches see it.
class Record
{
public:
    Field fieldByName(const QString &name) const;
    // By the set's field index (`RecordSet::fieldIndex`), for loops over many rows.
    Field field(int index) const;
    QVariant value(const QString &name) const { return fieldByName(name).value(); }
    quint64 bookmark() const;
    RowStatus status() const;

private:
    friend class RecordSet;
    Record(const RecordSet *set, const void *row) : m_set(set), m_row(row) {}
    const RecordSet *m_set;
    const void *m_row;
};

// A client-side table of named, typed fields with a current row and a change log: what a work
// window reads from the server, shows, edits and sends back.
//
// Reading: bind a connection, provider and command (or use OpenRemote), then open(). Walking:
// first()/next() until eof(). Editing: edit() or append()/insert(), set fields, post() (the
// before-post hook may refuse by throwing Abort), or cancel(). Writing: applyUpdates() sends the
// change log; rows the server refuses stay in the log with the server's message.
class RecordSet : public QObject
{
    Q_OBJECT

public:
    enum class State { Inactive, Browse, Edit, Insert };

    struct Param
    {
        QString name;
        FieldType type = FieldType::Text;
        QVariant value;
        bool hasValue = false;
    };

    struct SortKey
    {
        QString field;
        bool descending = false;
        bool caseInsensitive = false;
    };

    struct FieldFilter
    {
        QString field;
        QVariantList anyOf; // the row passes when the field equals one of these
    };

    using LocateOptions = qx::data::LocateOptions;

    using Hook = std::function<void(RecordSet &)>;
    using Filter = std::function<bool(const Record &)>;

    explicit RecordSet(QObject *parent = nullptr);
    explicit RecordSet(const QString &name, QObject *parent = nullptr);
    ~RecordSet() override;

    // ---- where the rows come from ----------------------------------------------------------
    void setConnection(Connection *connection) { m_connection = connection; }
    Connection *connection() const { return m_connection; }
    void setProviderName(const QString &name) { m_providerName = name; }
    const QString &providerName() const { return m_providerName; }
    void setCommandText(const Sql &command) { m_command = command; }
    const Sql &commandText() const { return m_command; }

    // Input parameters: values for placeholders the command itself does not bind.
    QList<Param> &params() { return m_params; }
    const QList<Param> &params() const { return m_params; }
    void clearParams() { m_params.clear(); }
    Param &addParam(const QString &name, FieldType type = FieldType::Text);
    Param *findParam(const QString &name);

    // Reads the rows through the connection (the direct read): throws RemoteError,
    // ConnectionLostError or SqlError, and is then closed.
    void open();
    void close();
    // Reads again with the same command, staying on the same row number where it still exists;
    // refused while the change log holds anything (it would be lost).
    void refresh();
    // Opens an empty set with the declared fields, for lists built on the client.
    void createDataSet();
    bool isActive() const { return m_state != State::Inactive; }
    State state() const { return m_state; }

    // ---- fields ----------------------------------------------------------------------------
    // Declares a field before the set is opened (presentation of a column the read will bring,
    // or a calculated field); on an open set only calculated and lookup fields can be added.
    Field addField(const FieldDef &def);
    Field addField(const QString &name, FieldType type, FieldKind kind = FieldKind::Data);
    int fieldCount() const { return int(m_fields.size()); }
    const FieldDef &fieldDef(int index) const { return m_fields.at(index); }
    QStringList fieldNames() const;
    Field field(int index);
    // Case-insensitive, as the columns arrive in lower case; throws DataError when missing.
    Field fieldByName(const QString &name);
    Field fieldByName(const QString &name) const;
    // An invalid handle when missing.
    Field findField(const QString &name);
    int fieldIndex(const QString &name) const;

    // ---- rows and the current row ----------------------------------------------------------
    int recordCount() const { return int(m_view.size()); }
    bool isEmpty() const { return m_view.empty(); }
    int recNo() const { return m_cursor + 1; } // 1-based, 0 when empty
    void setRecNo(int recNo);
    // Row `row` (0-based, in the order and filter in force) as a read-only view.
    Record record(int row) const;
    Record currentRecord() const;
    int currentRow() const { return m_cursor; }

    void first();
    void last();
    void next();
    void prior();
    bool eof() const { return m_eof; }
    bool bof() const { return m_bof; }
    quint64 bookmark() const;
    bool gotoBookmark(quint64 bookmark);
    // The row of a bookmark in the order and filter in force, or -1.
    int rowOfBookmark(quint64 bookmark) const;

    // ---- editing ---------------------------------------------------------------------------
    void edit();    // on an empty set this appends, as the grids expect
    void append();  // a new row at the end
    void insert();  // a new row before the current one
    void post();
    void cancel();
    void deleteRecord();
    // Posts a pending edit; a refusal propagates.
    void checkBrowseMode();
    RowStatus rowStatus() const;
    // The server's refusal of the current row at the last apply (failed is false otherwise).
    RowError rowError() const;

    // ---- order, search, filter, aggregates -------------------------------------------------
    // "dkdate;dkseq": ascending on each field; empty restores the order of arrival.
    void setIndexFieldNames(const QString &fields);
    QString indexFieldNames() const;
    void setSort(const QList<SortKey> &keys);
    const QList<SortKey> &sort() const { return m_sort; }

    // Moves to the first row (in the order in force) whose fields equal the values; the
    // current row stays where it was when none does. `fields` separates names with ';'.
    bool locate(const QString &fields, const QVariant &value, LocateOptions options = {});
    bool locate(const QString &fields, const QVariantList &values, LocateOptions options = {});
    // The value of resultField in the first row whose keyFields equal keyValues, without
    // moving; an invalid QVariant when none does.
    QVariant lookup(const QString &keyFields, const QVariantList &keyValues,
                    const QString &resultField) const;

    void setFilter(Filter filter);
    void setFilter(const QList<FieldFilter> &filters);
    void clearFilter() { setFilter(Filter()); }
    bool isFiltered() const { return bool(m_filter); }

    // Exact sum of a number field over the rows in the filter in force; NULLs count as 0.
    Decimal sum(const QString &field) const;

    // ---- the change log --------------------------------------------------------------------
    int changeCount() const;
    bool hasChanges() const { return changeCount() > 0; }
    // In the order the server receives them: by the time of each row's last change.
    QList<Change> changes() const;
    // Undoes every change since the read (or the last successful apply).
    void cancelUpdates();
    // Undoes the current row's change alone (a pending edit first): a changed row gets the
    // values it was read with, a new row goes. Other rows keep theirs. The way to give up a row
    // the server refused, which would otherwise go again with every send.
    void revertRecord();
    // Takes the changes as the new state without sending them.
    void mergeChangeLog();

    // Sends the change log as one change set for `table`, rows located by `keyColumns`.
    // A pending edit is posted first. Rows the server takes leave the log; refused rows stay,
    // with their RowError, so nothing the user typed is lost. Throws RemoteError or
    // ConnectionLostError when the request as a whole fails (then nothing was applied).
    ApplyResult applyUpdates(Connection &connection, const QString &table,
                             const QStringList &keyColumns);
    ApplyResult applyUpdates(const QString &table, const QStringList &keyColumns);

    // ---- hooks -----------------------------------------------------------------------------
    // Before post / delete: may refuse by throwing Abort (or any exception), which leaves the
    // record set as it was. New record: fills defaults of a new row. Calc fields: fills the
    // calculated fields of the current row (after a read and after each post).
    void setBeforePost(Hook hook) { m_beforePost = std::move(hook); }
    void setBeforeDelete(Hook hook) { m_beforeDelete = std::move(hook); }
    void setOnNewRecord(Hook hook) { m_onNewRecord = std::move(hook); }
    void setOnCalcFields(Hook hook) { m_onCalcFields = std::move(hook); }
    // After post / delete: the row is stored (or gone) in the set; the hook runs before the
    // afterPost / afterDelete signals. What it throws leaves post() or deleteRecord() to their
    // caller: the change-set writer sends the change here and refuses a post the server did
    // not take, so no exception has to pass through a signal.
    void setAfterPost(Hook hook) { m_afterPost = std::move(hook); }
    void setAfterDelete(Hook hook) { m_afterDelete = std::move(hook); }

    // While disabled, views bound to the set are not told about moves of the current row (a
    // window walking every row); enabling tells them once.
    void disableControls() { ++m_controlsDisabled; }
    void enableControls();
    bool controlsDisabled() const { return m_controlsDisabled > 0; }

signals:
    void afterOpen();
    void afterClose();
    void afterScroll();
    void afterPost();
    void afterCancel();
    void afterDelete();
    void stateChanged(qx::data::RecordSet::State state);

    // For models: changes of the rows in the order and filter in force.
    void aboutToReset();
    void wasReset();
    void rowAboutToBeInserted(int row);
    void rowInserted(int row);
    void rowAboutToBeRemoved(int row);
    void rowRemoved(int row);
    void rowAboutToBeMoved(int from, int to);
    void rowMoved(int from, int to);
    void rowChanged(int row);
    void fieldsChanged();
    void currentRowChanged(int row);

private:
    friend class Field;
    friend class Record;
    friend class RemoteReader;
    friend class StreamDecoder;
    struct Row;

    Row *currentRowPtr() const;
    // The row's place in the view, or the view's size when it is not there.
    int viewIndexOf(const Row *row) const;
    Row *rowFor(const Field &field) const;
    void setFieldValue(const Field &field, const QVariant &value);
    void setState(State state);
    void requireActive() const;
    void requireBrowsable();
    void moveTo(int row, bool forceSignal = false);
    void rebuildView(const Row *keep);
    bool passesFilter(const Row &row) const;
    bool lessThan(const Row &a, const Row &b) const;
    int sortedPosition(const Row &row, const Row *skip) const;
    void placeAfterChange(Row *row);
    void startNewRow(bool atEnd);
    void calculate(Row &row);
    bool isSendable(const FieldDef &def, const QString &table) const;
    bool rowDiffers(const Row &row, const std::vector<QVariant> &against) const;
    std::vector<int> resolveFields(const QString &fields) const;
    bool matches(const Row &row, const std::vector<int> &fields, const QVariantList &values,
                 LocateOptions options) const;
    QVariantMap dataValues(const std::vector<QVariant> &values, bool skipNulls) const;
    void acceptRow(Row &row);

    // Loading, used by the reader of the server's rows.
    void beginLoad(const QList<FieldDef> &columns);
    void loadRow(std::vector<QVariant> &&values);
    void endLoad();
    void resetContent();

    QString m_providerName;
    Sql m_command;
    QList<Param> m_params;
    Connection *m_connection = nullptr;

    QList<FieldDef> m_declared;
    QList<FieldDef> m_fields;
    QHash<QString, int> m_fieldIndex; // lower-case name -> index

    std::vector<std::unique_ptr<Row>> m_rows;    // order of arrival
    std::vector<std::unique_ptr<Row>> m_deleted; // deleted rows as they were read
    std::vector<Row *> m_view;                   // the order and filter in force
    int m_cursor = -1;
    bool m_eof = true, m_bof = true;
    State m_state = State::Inactive;
    std::vector<QVariant> m_saved; // the current row before edit()
    quint64 m_returnTo = 0;        // the row to go back to when a new row is cancelled
    quint64 m_nextId = 1;
    quint64 m_changeClock = 0;
    Row *m_calcRow = nullptr;

    QList<SortKey> m_sort;
    std::vector<int> m_sortFields;
    Filter m_filter;

    Hook m_beforePost, m_beforeDelete, m_onNewRecord, m_onCalcFields, m_afterPost, m_afterDelete;
    int m_controlsDisabled = 0;
};

} // namespace qx::data
