/*
 * Shows the member's audit trail from the auditlog table, filtered by user, table and period, in a
 * read-only grid. buildWindow creates the trail record set and its calculated columns, the filter
 * bar, the grid, the stale-filter check and the spreadsheet action. The constructor then fills the
 * user and table lists. btnExeClick turns the filter into a query with optional clauses, opens the
 * trail and records the filter in the stale check. The spreadsheet export goes through
 * ExcelAction, which consults that check. filterText is the key by which the check tells whether
 * the grid still matches the filter on screen.
 */
#include "TfrmBaseAudit.h"

#include "CommonProcs.h"
#include "OutputActions.h"
#include "RecordSet.h"
#include "RecordSetGrid.h"
#include "Remote.h"
#include "Sql.h"

#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

namespace qx::modules {

using data::RecordSet;
using data::Sql;

namespace {

// The same provider serves the trail and the list of tables offered in the table box.
const QString kProvider = QStringLiteral("dstpBaseAudit");
const QString kDateFormat = QStringLiteral("yyyy.MM.dd");

// The alignment is left at its default unless given; only the operation column asks for centring.
GridColumn column(const QString &field, const QString &title, int width,
                  Qt::Alignment alignment = {})
{
    GridColumn c = GridColumn::of(field, title, width, true);
    c.alignment = alignment;
    return c;
}

// Turns one JSON value of a row image into the text of a "column=value" pair: null and undefined
// give "null", booleans give "true" or "false", strings are given as they are.
QString valueText(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::Null:
    case QJsonValue::Undefined:
        return QStringLiteral("null");
    case QJsonValue::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Double: {
        // Amounts are whole numbers: shown without an exponent.
        const double number = value.toDouble();
        // Whole numbers below 1e15 in size are exact as doubles and fit a qint64, so 1500000.0
        // prints as "1500000" rather than "1.5e+06"; any other number uses 15 significant digits.
        if (std::floor(number) == number && std::fabs(number) < 1e15)
            return QString::number(qint64(number));
        return QString::number(number, 'g', 15);
    }
    case QJsonValue::String:
        return value.toString();
    case QJsonValue::Array:
    case QJsonValue::Object:
        break;
    }
    // Arrays and objects leave the switch and come out as compact JSON, for example [1,2] as
    // "[1,2]".
    return QString::fromUtf8(value.isArray()
                                 ? QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact)
                                 : QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
}

// Fails on a syntax error and on valid JSON that is not an object, such as an array; on failure
// *object is left unchanged.
bool parseObject(const QString &json, QJsonObject *object)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return false;
    *object = document.object();
    return true;
}

// When the session's date cannot be read as a date, the window's period starts from the computer's
// today.
QDate dateOf(const QString &ymd)
{
    const QDate day = YmdToDate(ymd);
    return day.isValid() ? day : QDate::currentDate();
}

} // namespace

// Case and surrounding blanks are ignored, so " u" shows as 수정; any other code is returned exactly
// as passed, blanks included.
QString TfrmBaseAudit::operationText(const QString &operation)
{
    const QString op = operation.trimmed().toUpper();
    if (op == QLatin1String("I"))
        return QStringLiteral("입력");
    if (op == QLatin1String("U"))
        return QStringLiteral("수정");
    if (op == QLatin1String("D"))
        return QStringLiteral("삭제");
    return operation;
}

QString TfrmBaseAudit::readableValues(const QString &json, const QString &other, bool changedOnly)
{
    // A blank image, as an insert has for its old values, shows as an empty cell.
    if (json.trimmed().isEmpty())
        return {};
    QJsonObject image;
    if (!parseObject(json, &image))
        return json;
    QJsonObject otherImage;
    // Comparison happens only for an update whose other image also parses; otherwise every column
    // is listed.
    const bool compare = changedOnly && parseObject(other, &otherImage);
    QStringList changed, all;
    for (auto it = image.constBegin(); it != image.constEnd(); ++it) {
        const QString pair = it.key() + u'=' + valueText(it.value());
        all << pair;
        // A key missing from the other image reads as undefined there, so it counts as changed.
        // With before {"a":1,"b":2} and after {"a":1,"b":3}, the old side shows "b=2" and the new
        // side "b=3".
        if (compare && otherImage.value(it.key()) != it.value())
            changed << pair;
    }
    // When no column differs, the whole image is shown rather than an empty cell.
    return (changed.isEmpty() ? all : changed).join(QStringLiteral(", "));
}

TfrmBaseAudit::TfrmBaseAudit(WorkContext &context, QWidget *parent)
    : WorkWindow(context, QStringLiteral("TfrmBaseAudit"), parent)
{
    buildWindow();
    // A failure while reading the users is reported through guarded without stopping the window
    // from opening; readTables handles its own failure by keeping only the 전체 entry.
    guarded([this] { readUsers(); });
    readTables();
}

TfrmBaseAudit::~TfrmBaseAudit() = default;

void TfrmBaseAudit::buildWindow()
{
    setWindowTitle(QStringLiteral("변경이력"));
    resize(1100, 560);

    m_trail = new RecordSet(QStringLiteral("cdstAuditLog"), this);
    m_trail->setConnection(&connection());
    m_trail->setProviderName(kProvider);
    data::FieldDef time;
    // The time column is declared with its display format, so the grid shows seconds.
    time.name = QStringLiteral("altime");
    time.type = data::FieldType::Timestamp;
    time.displayFormat = QStringLiteral("yyyy.MM.dd hh:mm:ss");
    m_trail->addField(time);
    // These four columns hold no stored data; the callback below fills them for each row.
    for (const char *name : {"calop", "calkey", "calold", "calnew"})
        m_trail->addField(QString::fromLatin1(name), data::FieldType::Text,
                          data::FieldKind::Calculated);
    m_trail->setOnCalcFields([](RecordSet &s) {
        const QString op = s.fieldByName(QStringLiteral("alop")).asString().trimmed();
        const QString before = s.fieldByName(QStringLiteral("alold")).asString();
        const QString after = s.fieldByName(QStringLiteral("alnew")).asString();
        // Only an update compares its two images; an insert or a delete lists all of its columns.
        const bool update = op.compare(QStringLiteral("U"), Qt::CaseInsensitive) == 0;
        s.fieldByName(QStringLiteral("calop")).setAsString(operationText(op));
        s.fieldByName(QStringLiteral("calkey"))
            .setAsString(readableValues(s.fieldByName(QStringLiteral("alkey")).asString()));
        s.fieldByName(QStringLiteral("calold")).setAsString(readableValues(before, after, update));
        // Before and after swap places for the new column, so each side lists its own values of
        // the changed columns.
        s.fieldByName(QStringLiteral("calnew")).setAsString(readableValues(after, before, update));
    });

    auto *layout = new QVBoxLayout(this);
    auto *top = new QWidget(this);
    top->setObjectName(QStringLiteral("pnlTop"));
    auto *filter = new QHBoxLayout(top);
    filter->setContentsMargins(0, 0, 0, 0);

    m_user = new QComboBox(top);
    m_user->setObjectName(QStringLiteral("cbUser"));
    m_user->setMinimumContentsLength(14);
    m_user->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    m_table = new QComboBox(top);
    m_table->setObjectName(QStringLiteral("cbTable"));
    // A table the list does not offer yet can be typed.
    m_table->setEditable(true);
    m_table->setInsertPolicy(QComboBox::NoInsert);
    m_table->setMinimumContentsLength(16);
    setCodeInput(m_table);

    const QDate today = dateOf(session().today);
    auto dateBox = [top](const QString &name, const QDate &day) {
        auto *box = new QDateEdit(day, top);
        box->setObjectName(name);
        box->setDisplayFormat(kDateFormat);
        box->setCalendarPopup(true);
        return box;
    };
    // The period defaults to the first of the current month through today; on the 17th, for
    // example, it starts on the 1st of the same month.
    m_from = dateBox(QStringLiteral("dtpFrom"), QDate(today.year(), today.month(), 1));
    m_to = dateBox(QStringLiteral("dtpTo"), today);

    m_search = new QPushButton(QStringLiteral("조회"), top);
    m_search->setObjectName(QStringLiteral("btnExe"));
    m_excelButton = new QPushButton(QStringLiteral("엑셀저장"), top);
    m_excelButton->setObjectName(QStringLiteral("btnExcel"));
    m_close = new QPushButton(QStringLiteral("작업종료"), top);
    m_close->setObjectName(QStringLiteral("btnClose"));

    auto label = [top](const QString &text, QWidget *buddy) {
        auto *l = new QLabel(text, top);
        l->setBuddy(buddy);
        return l;
    };
    filter->addWidget(label(QStringLiteral("사용자"), m_user));
    filter->addWidget(m_user);
    filter->addSpacing(8);
    filter->addWidget(label(QStringLiteral("테이블"), m_table));
    filter->addWidget(m_table);
    filter->addSpacing(8);
    filter->addWidget(label(QStringLiteral("기간"), m_from));
    filter->addWidget(m_from);
    filter->addWidget(new QLabel(QStringLiteral("~"), top));
    filter->addWidget(m_to);
    filter->addStretch();
    filter->addWidget(m_search);
    filter->addWidget(m_excelButton);
    filter->addWidget(m_close);
    layout->addWidget(top);

    m_grid = new RecordSetGrid(this);
    m_grid->setObjectName(QStringLiteral("dgrdAudit"));
    m_grid->setRecordSet(m_trail);
    m_grid->setColumns({
        column(QStringLiteral("altime"), QStringLiteral("시간"), 140),
        column(QStringLiteral("aluser"), QStringLiteral("사용자"), 80),
        column(QStringLiteral("altable"), QStringLiteral("테이블"), 100),
        column(QStringLiteral("calop"), QStringLiteral("작업"), 44, Qt::AlignHCenter),
        column(QStringLiteral("calkey"), QStringLiteral("키"), 180),
        column(QStringLiteral("calold"), QStringLiteral("이전 값"), 240),
        column(QStringLiteral("calnew"), QStringLiteral("새 값"), 240),
    });
    m_grid->setReadOnly(true);
    layout->addWidget(m_grid, 1);

    // The stale check gets filterText as the key of the filter on screen and btnExeClick as the
    // way to search again.
    m_stale = new StaleFilterCheck(
        this, [this] { return filterText(); }, [this] { btnExeClick(); });
    m_excel = new ExcelAction(this, m_grid, [this] { return excelBaseName(); });
    // The spreadsheet action is given the stale check.
    m_excel->setStaleCheck(m_stale);

    connect(m_search, &QPushButton::clicked, this, [this] { guarded([this] { btnExeClick(); }); });
    connect(m_excelButton, &QPushButton::clicked, this,
            [this] { guarded([this] { btnExcelClick(); }); });
    connect(m_close, &QPushButton::clicked, this, &QWidget::close);
    ClearImeNames(this);
}

void TfrmBaseAudit::readUsers()
{
    // The administrator's own writes are in the trail under the administrator ID.
    m_user->clear();
    // The 전체 entry carries an empty user, which userFilter turns into no user clause.
    m_user->addItem(kAll, QString());
    const QString admin = session().adminId.trimmed();
    if (!admin.isEmpty())
        m_user->addItem(admin + QStringLiteral("  관리자"), admin);
    RecordSet users(QStringLiteral("cdsUser"));
    users.setConnection(&connection());
    users.setProviderName(QStringLiteral("dstpGmPuser"));
    users.setCommandText(Sql("select puid, puname from puser where member_mid = :mid order by puid")
                             .bind("mid", session().memberId));
    users.open();
    for (users.first(); !users.eof(); users.next()) {
        // The item data is the trimmed ID, so the filter compares IDs without padding; the shown
        // text is "ID  name".
        const QString id = users.fieldByName(QStringLiteral("puid")).asString().trimmed();
        m_user->addItem(
            id + QStringLiteral("  ") + users.fieldByName(QStringLiteral("puname")).asString(), id);
    }
}

void TfrmBaseAudit::readTables()
{
    m_table->clear();
    // The 전체 entry has no data; tableFilter reads the box's text, so typed and chosen tables are
    // handled the same way.
    m_table->addItem(kAll);
    // Only a help for choosing: without it a table name can still be typed.
    RecordSet tables(QStringLiteral("cdsTable"));
    // When the list cannot be read, the box keeps only 전체 and still accepts a typed name.
    if (!data::OpenRemote(connection(), tables, kProvider,
                          Sql("select distinct altable from auditlog where almid = :mid "
                              "order by altable")
                              .bind("mid", session().memberId)))
        return;
    for (tables.first(); !tables.eof(); tables.next())
        m_table->addItem(tables.fieldByName(QStringLiteral("altable")).asString());
}

QString TfrmBaseAudit::userFilter() const
{
    // The current item's data: "" for 전체, otherwise a user ID. Text typed into this box plays no
    // part.
    return m_user->currentData().toString();
}

QString TfrmBaseAudit::tableFilter() const
{
    const QString table = m_table->currentText().trimmed();
    // Typed names are trimmed and lower-cased, so "Orders " searches "orders"; 전체 gives "", which
    // means no table clause.
    return table == kAll ? QString() : table.toLower();
}

QString TfrmBaseAudit::filterText() const
{
    // The key has the form user|table|from|to, with both dates in the form DateToYmd gives; any
    // change in one part makes the grid's filter stale.
    return userFilter() + u'|' + tableFilter() + u'|' + DateToYmd(m_from->date()) + u'|' +
           DateToYmd(m_to->date());
}

void TfrmBaseAudit::btnExeClick()
{
    // A period that ends before it starts is refused before anything is read, and the focus
    // returns to the start date.
    if (m_from->date() > m_to->date()) {
        MsgBox(kBadPeriod, kBadPeriodCaption);
        m_from->setFocus(Qt::OtherFocusReason);
        return;
    }
    // The end bound is the day after the chosen end date, exclusive, so every time on the last day
    // is included.
    Sql command("select alid, altime, aluser, altable, alop, alkey, alold, alnew"
                " from auditlog where almid = :mid"
                " and altime >= cast(:from as date) and altime < cast(:to as date) + 1");
    // Clauses are appended and bound under the same two conditions, so every placeholder in the
    // text has its value.
    if (!userFilter().isEmpty())
        command.append(QStringLiteral(" and aluser = :user"));
    if (!tableFilter().isEmpty())
        command.append(QStringLiteral(" and altable = :table"));
    command.append(QStringLiteral(" order by altime desc, alid desc"));
    command.bind(QStringLiteral("mid"), session().memberId);
    command.bind(QStringLiteral("from"), m_from->date().toString(Qt::ISODate));
    command.bind(QStringLiteral("to"), m_to->date().toString(Qt::ISODate));
    if (!userFilter().isEmpty())
        command.bind(QStringLiteral("user"), userFilter());
    if (!tableFilter().isEmpty())
        command.bind(QStringLiteral("table"), tableFilter());
    // The trail is closed before its command changes and then reopened with the new text.
    m_trail->close();
    m_trail->setCommandText(command);
    // A trail that cannot be read is said so, not shown as an empty list.
    m_trail->open();
    // The filter is remembered only after the trail has opened; when open throws, the previous key
    // stays.
    m_stale->remember();
}

bool TfrmBaseAudit::btnExcelClick()
{
    return m_excel->run();
}

QString TfrmBaseAudit::excelBaseName() const
{
    // The file is named "변경이력_", the start date, "_" and the end date, each in the form DateToYmd
    // gives.
    return QStringLiteral("변경이력_") + DateToYmd(m_from->date()) + u'_' + DateToYmd(m_to->date());
}

} // namespace qx::modules
