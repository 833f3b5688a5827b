#include "RemoteReader.h"

#include "ConnectionImpl.h"
#include "DataErrors.h"
#include "RecordSet.h"

#include <charconv>
#include <cstdlib>
#include <limits>

namespace qx::data {

namespace pb = qorvanex::v1;

namespace {

// Converts the values of one column. Key columns repeat the same text row after row (member,
// site, account codes), so the last text and its converted value are kept and shared.
struct ColumnDecoder
{
    FieldType type = FieldType::Text;
    QString name;
    std::string lastText;
    QVariant lastValue;
    bool hasLast = false;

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
            if (ec != std::errc() || end != p + n)
                unreadable(text);
            return QVariant::fromValue<qint64>(v);
        }
        case FieldType::Numeric: {
            auto d = Decimal::fromString(QString::fromLatin1(p, n));
            if (!d) // NaN and out-of-range values have no exact form here
                unreadable(text);
            return QVariant::fromValue(*d);
        }
        case FieldType::Float: {
            if (text == "NaN")
                return std::numeric_limits<double>::quiet_NaN();
            if (text == "Infinity")
                return std::numeric_limits<double>::infinity();
            if (text == "-Infinity")
                return -std::numeric_limits<double>::infinity();
            char *end = nullptr;
            double v = std::strtod(text.c_str(), &end);
            if (end != text.c_str() + text.size())
                unreadable(text);
            return v;
        }
        case FieldType::Boolean:
            if (text == "t" || text == "true")
                return true;
            if (text == "f" || text == "false")
                return false;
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
        return QString::fromUtf8(p, n);
    }

    QVariant decode(const pb::Value &value)
    {
        switch (value.kind_case()) {
        case pb::Value::kText: {
            const std::string &text = value.text();
            if (type == FieldType::Integer || type == FieldType::Float ||
                type == FieldType::Boolean)
                return convertText(text);
            if (hasLast && text == lastText)
                return lastValue;
            lastValue = convertText(text);
            lastText = text;
            hasLast = true;
            return lastValue;
        }
        case pb::Value::kBinary: {
            const std::string &bytes = value.binary();
            if (type == FieldType::Bytes)
                return QByteArray(bytes.data(), qsizetype(bytes.size()));
            return convertText(bytes);
        }
        default:
            return {}; // is_null, or nothing set
        }
    }
};

} // namespace

void RemoteReader::read(Connection &connection, const QString &provider,
                        const Sql::Compiled &command, RecordSet &target)
{
    Connection::Impl &impl = connection.impl();
    grpc::ClientContext context;
    wire::prepare(connection, context);
    pb::ReadRequest request;
    request.set_provider(provider.toStdString());
    request.set_command_text(command.text.toStdString());
    for (const QVariant &p : command.params)
        wire::toValue(p, request.add_params());

    std::unique_ptr<grpc::ClientReader<pb::ReadResponse>> reader =
        impl.provider->Read(&context, request);
    pb::ReadResponse message; // reused: its rows keep their storage from batch to batch
    std::vector<ColumnDecoder> decoders;
    bool first = true;
    try {
        while (reader->Read(&message)) {
            if (first) {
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
                    decoders.push_back(std::move(decoder));
                }
                target.beginLoad(columns);
                first = false;
            }
            for (const pb::Row &row : message.rows()) {
                if (row.values_size() != int(decoders.size()))
                    throw RemoteError(QStringLiteral("a row of %1 values for %2 columns")
                                          .arg(row.values_size())
                                          .arg(decoders.size()));
                std::vector<QVariant> values;
                values.reserve(size_t(target.fieldCount()));
                for (int i = 0; i < row.values_size(); ++i)
                    values.push_back(decoders[size_t(i)].decode(row.values(i)));
                target.loadRow(std::move(values));
            }
        }
    } catch (...) {
        context.TryCancel();
        reader->Finish();
        throw;
    }
    grpc::Status status = reader->Finish();
    if (!status.ok())
        wire::raise(connection, status);
    if (first)
        target.beginLoad({});
    target.endLoad();
}

} // namespace qx::data
