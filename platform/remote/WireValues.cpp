/*
 * Converts values and parameter lists between QVariant/Params and the CBOR forms carried in
 * messages, and checks incoming data packets. variantToWire and variantFromWire mirror each other:
 * decimals, dates, times and date-times go out as tagged items and come back as the same QVariant
 * type, while other kinds map to plain CBOR types. paramsToWire and paramsFromWire wrap each
 * parameter in a map of name, type, direction and value, and use the value functions for the
 * value. Unknown or malformed input ends in a DataSetError rather than a guess.
 */
#include "platform/remote/WireValues.h"

#include "platform/dataset/DataSetError.h"
#include "platform/dataset/Decimal.h"

#include <QCborMap>
#include <QDate>
#include <QDateTime>
#include <QTime>

namespace {

// RFC 4 decimal fraction is [exponent, mantissa]; the others are ours
// (full-date per RFC 8943, time and date-time as ISO text).
constexpr QCborTag DecimalTag{4};
constexpr QCborTag DateTag{1004};
constexpr QCborTag TimeTag{32001};
constexpr QCborTag DateTimeTag{32002};

} // namespace

// A CBOR double is not an integer here, even one with a whole value such as 7.0, so it yields
// `otherwise`.
qint64 wireInteger(const QCborValue &value, qint64 otherwise)
{
    return value.isInteger() ? value.toInteger() : otherwise;
}

QCborValue variantToWire(const QVariant &value)
{
    // An invalid QVariant and a null one both go out as CBOR null, which variantFromWire turns
    // back into an invalid QVariant.
    if (value.isNull() || !value.isValid())
        return QCborValue(QCborValue::Null);
    const QMetaType type = value.metaType();
    // Decimal is a registered user type, so it is matched through QMetaType before the switch on
    // built-in ids.
    if (type == QMetaType::fromType<Decimal>()) {
        const Decimal d = value.value<Decimal>();
        // Sent as [exponent, mantissa]: Decimal::fromUnits(-123456789, 4) goes out as [-4,
        // -123456789].
        return QCborValue(DecimalTag, QCborArray{-d.scale(), qint64(d.units())});
    }
    switch (type.id()) {
    case QMetaType::Bool:
        return QCborValue(value.toBool());
    // Every integer type listed widens to a 64-bit CBOR integer; on the way back, values within
    // int range return as int.
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::UInt:
    case QMetaType::LongLong:
        return QCborValue(value.toLongLong());
    case QMetaType::Double:
    case QMetaType::Float:
        return QCborValue(value.toDouble());
    case QMetaType::QByteArray:
        return QCborValue(value.toByteArray());
    case QMetaType::QDate:
        return QCborValue(DateTag, value.toDate().toString(Qt::ISODate));
    case QMetaType::QTime:
        return QCborValue(TimeTag, value.toTime().toString(Qt::ISODateWithMs));
    case QMetaType::QDateTime:
        return QCborValue(DateTimeTag, value.toDateTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")));
    // Any other type, QString among them, travels as its text.
    default:
        return QCborValue(value.toString());
    }
}

QVariant variantFromWire(const QCborValue &value)
{
    if (value.isNull() || value.isUndefined())
        return QVariant();
    if (value.isTag()) {
        const QCborTag tag = value.tag();
        const QCborValue content = value.taggedValue();
        if (tag == DecimalTag) {
            const QCborArray parts = content.toArray();
            // A missing exponent, or one that is not a CBOR integer, reads as 1 and so fails the
            // range check below. The mantissa must be an integer, and the resulting scale stays
            // within 0..Decimal::MaxScale.
            const qint64 exponent = wireInteger(parts.at(0), 1);
            if (parts.size() != 2 || exponent > 0 || exponent < -Decimal::MaxScale || !parts.at(1).isInteger())
                throw DataSetError(QStringLiteral("Valor decimal inválido na mensagem."));
            return QVariant::fromValue(Decimal::fromUnits(parts.at(1).toInteger(), int(-exponent)));
        }
        // A text that does not parse gives an invalid QDate, QTime or QDateTime, not an error.
        if (tag == DateTag)
            return QDate::fromString(content.toString(), Qt::ISODate);
        if (tag == TimeTag)
            return QTime::fromString(content.toString(), Qt::ISODateWithMs);
        if (tag == DateTimeTag)
            return QDateTime::fromString(content.toString(), QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
        // Tags other than the four above are refused.
        throw DataSetError(QStringLiteral("Valor de tipo desconhecido na mensagem."));
    }
    if (value.isBool())
        return value.toBool();
    if (value.isInteger()) {
        const qint64 n = value.toInteger();
        // Values inside int range come back as int and others as qint64, so -7 returns as int and
        // 2^40 as a 64-bit integer.
        if (n >= std::numeric_limits<int>::min() && n <= std::numeric_limits<int>::max())
            return int(n);
        return n;
    }
    if (value.isDouble())
        return value.toDouble();
    if (value.isByteArray())
        return value.toByteArray();
    if (value.isString())
        return value.toString();
    // Maps, arrays and simple values other than booleans are refused.
    throw DataSetError(QStringLiteral("Valor de tipo desconhecido na mensagem."));
}

QCborArray paramsToWire(const Params &params)
{
    QCborArray list;
    for (const Param &p : params) {
        QCborMap m;
        m.insert(QLatin1String("name"), p.name);
        m.insert(QLatin1String("type"), int(p.type));
        // Type and direction travel as the integer values of their enums.
        m.insert(QLatin1String("dir"), int(p.direction));
        m.insert(QLatin1String("value"), variantToWire(p.value));
        list.append(m);
    }
    return list;
}

Params paramsFromWire(const QCborValue &value)
{
    Params params;
    // A value that is not an array yields no parameters. An item that is not a map gives a
    // parameter with an empty name, default type and direction, and an invalid value.
    for (const QCborValue &item : value.toArray()) {
        const QCborMap m = item.toMap();
        // A missing or non-integer type reads as 0. A type outside 0..FieldType::DataSet becomes
        // FieldType::Unknown.
        const qint64 type = wireInteger(m.value(QLatin1String("type")));
        // Direction reads as 1 when missing or not an integer, and anything outside 1..4 becomes
        // Input.
        const qint64 dir = wireInteger(m.value(QLatin1String("dir")), 1);
        params.add(m.value(QLatin1String("name")).toString(),
                   type >= 0 && type <= int(FieldType::DataSet) ? FieldType(type) : FieldType::Unknown,
                   variantFromWire(m.value(QLatin1String("value"))),
                   dir >= 1 && dir <= 4 ? Param::Direction(dir) : Param::Direction::Input);
    }
    return params;
}

QCborValue packetToWire(const DataPacket &packet)
{
    // The packet's own CBOR encoding is wrapped as a single byte string.
    return QCborValue(packet.toCbor());
}

DataPacket packetFromWire(const QCborValue &value, bool trustedSender)
{
    // Anything but a byte string, such as an integer, is refused.
    if (!value.isByteArray())
        throw DataSetError(QStringLiteral("Pacote de dados ausente na mensagem."));
    const QByteArray bytes = value.toByteArray();
    // With trustedSender set, the bytes go straight to DataPacket::fromCbor. Otherwise they are
    // first parsed only as a check: parsing must finish without error exactly at the last byte, so
    // no trailing data is allowed, and the top item must be an array.
    if (!trustedSender) {
        QCborParserError error;
        const QCborValue document = QCborValue::fromCbor(bytes, &error);
        if (error.error != QCborError::NoError || error.offset != bytes.size() || !document.isArray())
            throw DataSetError(QStringLiteral("Pacote de dados malformado na mensagem."));
    }
    return DataPacket::fromCbor(bytes);
}
