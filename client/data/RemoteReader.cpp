/*
 * Streams the result of a read from the server into a RecordSet. RemoteReader::read sends the
 * compiled command text and its ordered parameters, then hands each ReadResponse batch to a
 * StreamDecoder. On the first batch the decoder turns the column descriptions into FieldDefs,
 * calls beginLoad, and keeps one ColumnDecoder per column. Each row's values are then converted in
 * column order and passed to loadRow. finish calls endLoad, after first calling beginLoad with no
 * columns if no batch arrived. A value that cannot be converted throws RemoteError, which cancels
 * the stream.
 */
#include "RemoteReader.h"
#include "StreamDecoder.h"

#include "ConnectionImpl.h"
#include "DataErrors.h"
#include "RecordSet.h"

#include <charconv>
#include <optional>
#include <cstdlib>
#include <limits>

namespace qx::data {

namespace pb = qorvanex::v1;

namespace {

// The common form of numeric text ("-1234.50") read without building a QString first; anything
// else (exponents, more digits than fit) goes through Decimal::fromString.
std::optional<Decimal> parsePlainNumeric(const char *p, size_t n)
{
    size_t i = 0;
    bool negative = false;
    // An optional leading sign; only '-' makes the result negative.
    if (i < n && (p[i] == '-' || p[i] == '+')) {
        negative = p[i] == '-';
        ++i;
    }
    __int128 mantissa = 0;
    // Leading zeros are not counted as significant, so "000123" has 3; a limit of 37 keeps
    // mantissa * 10 + digit within __int128.
    int scale = 0, significant = 0;
    bool anyDigit = false, seenPoint = false;
    for (; i < n; ++i) {
        const char c = p[i];
        if (c >= '0' && c <= '9') {
            anyDigit = true;
            if (mantissa != 0 || c != '0')
                ++significant;
            if (significant > 37)
                return std::nullopt;
            mantissa = mantissa * 10 + (c - '0');
            // scale counts the digits after the point: "-1234.50" gives mantissa 123450, scale 2,
            // negative.
            if (seenPoint)
                ++scale;
        } else if (c == '.' && !seenPoint) {
            seenPoint = true;
        } else {
            // A second point or any other character ("1e5", "1,5") sends the text to
            // Decimal::fromString.
            return std::nullopt;
        }
    }
    // A text with no digit ("", "-", ".") or more decimals than kMaxScale is also left to the
    // fallback.
    if (!anyDigit || scale > Decimal::kMaxScale)
        return std::nullopt;
    return Decimal::fromMantissa(negative ? -mantissa : mantissa, scale);
}

// Converts the values of one column. Key columns repeat the same text row after row (member,
// site, account codes), so the last text and its converted value are kept and shared; a
// column whose values rarely repeat (descriptions) stops keeping them.
struct ColumnDecoder
{
    FieldType type = FieldType::Text;
    QString name;
    // The cache holds one entry: the last text seen and its converted value.
    std::string lastText;
    QVariant lastValue;
    bool hasLast = false;
    bool repeats = true;
    // seen counts the texts looked up in the cache, hits those that matched the last one.
    int seen = 0, hits = 0;

    // Being noreturn, it lets a case end with this call and no return statement.
    [[noreturn]] void unreadable(const std::string &text) const
    {
        throw RemoteError(QStringLiteral("column %1: '%2' is not a %3 value")
                              .arg(name, QString::fromStdString(text), fieldTypeName(type)));
    }

    QVariant convertText(const std::string &text) const
    {
        const char *p = text.data();
        const qsizetype n = qsizetype(text.size());
        switch (type) {
        case FieldType::Text:
            return QString::fromUtf8(p, n);
        case FieldType::Integer: {
            qint64 v = 0;
            auto [end, ec] = std::from_chars(p, p + n, v);
            // from_chars must consume the whole text, so "12a", an empty text or a value outside
            // qint64 is unreadable.
            if (ec != std::errc() || end != p + n)
                unreadable(text);
            return QVariant::fromValue<qint64>(v);
        }
        case FieldType::Numeric: {
            auto d = parsePlainNumeric(p, size_t(n));
            // Texts the plain parser left alone, such as exponents or more than 37 digits, get a
            // second try here.
            if (!d)
                d = Decimal::fromString(QString::fromLatin1(p, n));
            if (!d) // NaN and out-of-range values have no exact form here
                unreadable(text);
            return QVariant::fromValue(*d);
        }
        case FieldType::Float: {
            // The server's spelled-out special values are matched exactly before strtod sees the
            // text.
            if (text == "NaN")
                return std::numeric_limits<double>::quiet_NaN();
            if (text == "Infinity")
                return std::numeric_limits<double>::infinity();
            if (text == "-Infinity")
                return -std::numeric_limits<double>::infinity();
            char *end = nullptr;
            double v = std::strtod(text.c_str(), &end);
            // strtod must reach the end of the text; trailing characters or an empty text throw.
            if (end != text.c_str() + text.size())
                unreadable(text);
            return v;
        }
        case FieldType::Boolean:
            if (text == "t" || text == "true")
                return true;
            if (text == "f" || text == "false")
                return false;
            // Any other spelling throws; because unreadable never returns, control cannot fall
            // into the Date case.
            unreadable(text);
        case FieldType::Date: {
            QDate d = values::parseDate(p, n);
            if (!d.isValid()) // 'infinity' and dates before the common era
                unreadable(text);
            return d;
        }
        case FieldType::Timestamp: {
            QDateTime d = values::parseTimestamp(p, n);
            if (!d.isValid())
                unreadable(text);
            return d;
        }
        case FieldType::Time: {
            QTime t = values::parseTime(p, n);
            if (!t.isValid())
                unreadable(text);
            return t;
        }
        case FieldType::Bytes:
            return QByteArray(p, n);
        }
        // Reached only for a type the switch does not list, which is then read as text.
        return QString::fromUtf8(p, n);
    }

    QVariant decode(const pb::Value &value)
    {
        switch (value.kind_case()) {
        case pb::Value::kText: {
            const std::string &text = value.text();
            // Integer, Float and Boolean texts are always converted directly and never counted in
            // seen or hits.
            if (!repeats || type == FieldType::Integer || type == FieldType::Float ||
                type == FieldType::Boolean)
                return convertText(text);
            ++seen;
            // A repeat of the last text returns the stored value without converting again.
            if (hasLast && text == lastText) {
                ++hits;
                return lastValue;
            }
            // The check runs once, at the 256th lookup when it misses: with fewer than 64 hits
            // (e.g. 40) caching stops for this column for good; with 100 hits it stays on.
            if (seen == 256 && hits < 64) {
                repeats = false;
                lastText.clear();
                lastValue.clear();
            }
            lastValue = convertText(text);
            // After caching stops, the converted value is still returned but nothing is kept.
            if (repeats) {
                lastText = text;
                hasLast = true;
            }
            return lastValue;
        }
        case pb::Value::kBinary: {
            const std::string &bytes = value.binary();
            // Raw bytes are copied unchanged for a Bytes field; any other type reads them as text.
            if (type == FieldType::Bytes)
                return QByteArray(bytes.data(), qsizetype(bytes.size()));
            return convertText(bytes);
        }
        default:
            // A null value, or one with no kind set, becomes an invalid QVariant.
            return {}; // is_null, or nothing set
        }
    }
};

} // namespace

// Defined here so that ColumnDecoder stays local to this file.
struct StreamDecoder::Columns
{
    std::vector<ColumnDecoder> decoders;
};

StreamDecoder::StreamDecoder(RecordSet &target) : m_target(target) {}

StreamDecoder::~StreamDecoder() = default;

void StreamDecoder::add(const pb::ReadResponse &message)
{
    // A null m_columns means no batch has arrived yet; only the first batch's column list defines
    // the fields, and later batches' column lists are ignored.
    if (!m_columns) {
        m_columns = std::make_unique<Columns>();
        QList<FieldDef> columns;
        for (const pb::Column &c : message.columns()) {
            FieldDef def;
            def.name = QString::fromStdString(c.name());
            def.type = wire::fieldType(c.type());
            def.length = c.length();
            def.precision = c.precision();
            def.scale = c.scale();
            def.sourceTable = QString::fromStdString(c.table());
            columns.append(def);
            ColumnDecoder decoder;
            decoder.type = def.type;
            decoder.name = def.name;
            m_columns->decoders.push_back(std::move(decoder));
        }
        m_target.beginLoad(columns);
    }
    std::vector<ColumnDecoder> &decoders = m_columns->decoders;
    // Read after beginLoad and used only to reserve room in each row.
    const size_t width = size_t(m_target.fieldCount());
    for (const pb::Row &row : message.rows()) {
        // Each row must carry one value per column: 5 values for 6 columns throws.
        if (row.values_size() != int(decoders.size()))
            throw RemoteError(QStringLiteral("a row of %1 values for %2 columns")
                                  .arg(row.values_size())
                                  .arg(decoders.size()));
        std::vector<QVariant> values;
        values.reserve(width);
        for (int i = 0; i < row.values_size(); ++i)
            values.push_back(decoders[size_t(i)].decode(row.values(i)));
        m_target.loadRow(std::move(values));
    }
}

void StreamDecoder::finish()
{
    // An empty result still starts a load with no columns, so endLoad always has a begun load to
    // end.
    if (!m_columns)
        m_target.beginLoad({});
    m_target.endLoad();
}

void RemoteReader::read(Connection &connection, const QString &provider,
                        const Sql::Compiled &command, RecordSet &target)
{
    Connection::Impl &impl = connection.impl();
    grpc::ClientContext context;
    wire::prepare(connection, context);
    pb::ReadRequest request;
    request.set_provider(provider.toStdString());
    request.set_command_text(command.text.toStdString());
    // Parameters go out in the same order as their $1, $2 numbers in the compiled text.
    for (const QVariant &p : command.params)
        wire::toValue(p, request.add_params());

    std::unique_ptr<grpc::ClientReader<pb::ReadResponse>> reader =
        impl.provider->Read(&context, request);
    pb::ReadResponse message; // reused: its rows keep their storage from batch to batch
    StreamDecoder decoder(target);
    try {
        while (reader->Read(&message))
            decoder.add(message);
    } catch (...) {
        context.TryCancel();
        reader->Finish();
        throw;
    }
    // The status is checked only after the stream ends; decoder.finish runs only when the read
    // succeeded, so a failed read never reaches endLoad.
    grpc::Status status = reader->Finish();
    if (!status.ok())
        wire::raise(connection, status);
    decoder.finish();
}

} // namespace qx::data
