#include "platform/dataset/DataPacket.h"

#include "platform/dataset/DataSetError.h"
#include "platform/dataset/Decimal.h"
#include "platform/dataset/PacketBinary.h"
#include "platform/dataset/PacketXml.h"

#include <QBuffer>
#include <QCborStreamReader>
#include <QCborStreamWriter>
#include <QFile>
#include <QSaveFile>

namespace {

const QVariant kNull;
// The CBOR document's own version, first item of the top array.
constexpr int kCborVersion = 1;
constexpr qint64 kMsPerDay = 86400000;

[[noreturn]] void corrupt(const char *what)
{
    throw DataSetError(QStringLiteral("Pacote de dados inválido (%1).").arg(QLatin1String(what)));
}

int decimalScale(const FieldDef &def)
{
    return def.type == FieldType::Currency ? 4 : def.scale;
}

bool storedAs(const FieldDef &def, const QVariant &v)
{
    switch (def.type) {
    case FieldType::SmallInt:
    case FieldType::Integer:
    case FieldType::AutoInc:
        return v.metaType().id() == QMetaType::Int;
    case FieldType::LargeInt:
        return v.metaType().id() == QMetaType::LongLong;
    case FieldType::Boolean:
        return v.metaType().id() == QMetaType::Bool;
    case FieldType::Float:
        return v.metaType().id() == QMetaType::Double;
    case FieldType::Currency:
    case FieldType::BCD:
    case FieldType::FMTBCD:
        return v.metaType() == QMetaType::fromType<Decimal>();
    case FieldType::String:
    case FieldType::FixedChar:
    case FieldType::Memo:
        return v.metaType().id() == QMetaType::QString;
    case FieldType::Blob:
    case FieldType::Graphic:
        return v.metaType().id() == QMetaType::QByteArray;
    case FieldType::Date:
        return v.metaType().id() == QMetaType::QDate;
    case FieldType::Time:
        return v.metaType().id() == QMetaType::QTime;
    case FieldType::DateTime:
        return v.metaType().id() == QMetaType::QDateTime;
    default:
        return true;
    }
}

// ---------------------------------------------------------------- writing

class Writer
{
public:
    // Appends to `out` (QCborStreamWriter on a QByteArray would overwrite it).
    explicit Writer(QByteArray *out) : buffer(out), w(&buffer)
    {
        buffer.open(QIODevice::WriteOnly | QIODevice::Append);
    }

    void packet(const DataPacket &p)
    {
        w.startArray(3);
        w.append(kCborVersion);
        fields(p.fields);
        rows(p.fields, p.rows);
        w.endArray();
    }

    void fields(const FieldDefs &defs)
    {
        w.startArray(defs.size());
        for (const FieldDef &f : defs) {
            bool nested = !f.children.empty();
            w.startArray(nested ? 9 : 8);
            w.append(f.name);
            w.append(int(f.type));
            w.append(f.size);
            w.append(f.precision);
            w.append(f.scale);
            w.append(int(f.attributes));
            w.append(int(f.providerFlags));
            w.append(int(f.kind));
            if (nested)
                fields(f.children);
            w.endArray();
        }
        w.endArray();
    }

    void rows(const FieldDefs &defs, const std::vector<PacketRow> &list)
    {
        const size_t n = defs.size();
        size_t details = 0;
        for (const FieldDef &f : defs)
            details += f.type == FieldType::DataSet;
        w.startArray(list.size());
        for (const PacketRow &r : list) {
            bool hasOriginal = r.status == RowStatus::Modified || r.status == RowStatus::Deleted;
            w.startArray(1 + n + (hasOriginal ? 1 : 0) + (details ? 1 : 0));
            w.append(int(r.status));
            values(defs, r.values);
            if (hasOriginal) {
                if (r.original.empty()) {
                    w.appendNull();
                } else {
                    w.startArray(n);
                    values(defs, r.original);
                    w.endArray();
                }
            }
            if (details) {
                if (r.details.empty()) {
                    w.appendNull();
                } else {
                    if (r.details.size() != details)
                        corrupt("detalhes");
                    w.startArray(details);
                    size_t k = 0;
                    for (const FieldDef &f : defs)
                        if (f.type == FieldType::DataSet)
                            rows(f.children, r.details[k++].rows);
                    w.endArray();
                }
            }
            w.endArray();
        }
        w.endArray();
    }

    void values(const FieldDefs &defs, const std::vector<QVariant> &vals)
    {
        const size_t n = defs.size();
        if (vals.size() != n)
            corrupt("número de valores");
        for (size_t i = 0; i < n; ++i)
            value(defs[i], vals[i]);
    }

    void value(const FieldDef &def, const QVariant &v)
    {
        if (v.isNull()) {
            w.appendNull();
            return;
        }
        if (!storedAs(def, v)) {
            value(def, toFieldValue(def, v));
            return;
        }
        switch (def.type) {
        case FieldType::SmallInt:
        case FieldType::Integer:
        case FieldType::AutoInc:
            w.append(qint64(*static_cast<const int *>(v.constData())));
            return;
        case FieldType::LargeInt:
            w.append(qint64(*static_cast<const qlonglong *>(v.constData())));
            return;
        case FieldType::Boolean:
            w.append(*static_cast<const bool *>(v.constData()));
            return;
        case FieldType::Float:
            w.append(*static_cast<const double *>(v.constData()));
            return;
        case FieldType::Currency:
        case FieldType::BCD:
        case FieldType::FMTBCD: {
            const Decimal &d = *static_cast<const Decimal *>(v.constData());
            if (d.scale() == decimalScale(def)) {
                w.append(qint64(d.units()));
            } else {
                // A decimal fraction keeps a value stored at another scale.
                w.append(QCborTag(4));
                w.startArray(2);
                w.append(-d.scale());
                w.append(qint64(d.units()));
                w.endArray();
            }
            return;
        }
        case FieldType::String:
        case FieldType::FixedChar:
        case FieldType::Memo:
            w.append(*static_cast<const QString *>(v.constData()));
            return;
        case FieldType::Blob:
        case FieldType::Graphic:
            w.append(*static_cast<const QByteArray *>(v.constData()));
            return;
        case FieldType::Date:
            w.append(static_cast<const QDate *>(v.constData())->toJulianDay());
            return;
        case FieldType::Time:
            w.append(qint64(static_cast<const QTime *>(v.constData())->msecsSinceStartOfDay()));
            return;
        case FieldType::DateTime: {
            const QDateTime &dt = *static_cast<const QDateTime *>(v.constData());
            w.append(dt.date().toJulianDay() * kMsPerDay + dt.time().msecsSinceStartOfDay());
            return;
        }
        default:
            QCborValue::fromVariant(v).toCbor(w);
            return;
        }
    }

    QBuffer buffer;
    QCborStreamWriter w;
};

// ---------------------------------------------------------------- reading

class Reader
{
public:
    explicit Reader(const QByteArray &in) : r(in) {}

    DataPacket packet()
    {
        DataPacket p;
        qint64 n = enterArray();
        if (n != 3)
            corrupt("cabeçalho");
        if (integer() != kCborVersion)
            corrupt("versão");
        p.fields = fields();
        p.rows = rows(p.fields);
        leaveArray();
        if (r.lastError() != QCborError::NoError)
            corrupt("CBOR");
        return p;
    }

private:
    qint64 enterArray()
    {
        if (!r.isArray() || !r.isLengthKnown())
            corrupt("lista");
        qint64 n = qint64(r.length());
        r.enterContainer();
        return n;
    }

    void leaveArray()
    {
        if (r.hasNext())
            corrupt("itens a mais");
        r.leaveContainer();
    }

    qint64 integer()
    {
        if (!r.isInteger())
            corrupt("inteiro esperado");
        qint64 v = r.toInteger();
        r.next();
        return v;
    }

    QString text()
    {
        if (!r.isString())
            corrupt("texto esperado");
        QString s;
        auto chunk = r.readString();
        while (chunk.status == QCborStreamReader::Ok) {
            s += chunk.data;
            chunk = r.readString();
        }
        if (chunk.status == QCborStreamReader::Error)
            corrupt("texto");
        return s;
    }

    QByteArray bytes()
    {
        if (!r.isByteArray())
            corrupt("bytes esperados");
        QByteArray b;
        auto chunk = r.readByteArray();
        while (chunk.status == QCborStreamReader::Ok) {
            b += chunk.data;
            chunk = r.readByteArray();
        }
        if (chunk.status == QCborStreamReader::Error)
            corrupt("bytes");
        return b;
    }

    FieldDefs fields()
    {
        FieldDefs defs;
        qint64 n = enterArray();
        defs.reserve(size_t(n));
        for (qint64 i = 0; i < n; ++i) {
            qint64 items = enterArray();
            if (items != 8 && items != 9)
                corrupt("campo");
            FieldDef f;
            f.name = text();
            f.type = FieldType(integer());
            f.size = int(integer());
            f.precision = int(integer());
            f.scale = int(integer());
            f.attributes = uint8_t(integer());
            f.providerFlags = uint8_t(integer());
            f.kind = FieldKind(integer());
            if (items == 9)
                f.children = fields();
            leaveArray();
            if (f.isDecimal() && (f.scale < 0 || f.scale > Decimal::MaxScale))
                corrupt("escala");
            defs.push_back(std::move(f));
        }
        leaveArray();
        return defs;
    }

    std::vector<PacketRow> rows(const FieldDefs &defs)
    {
        const size_t n = defs.size();
        std::vector<int> detailFields;
        for (size_t i = 0; i < n; ++i)
            if (defs[i].type == FieldType::DataSet)
                detailFields.push_back(int(i));
        std::vector<PacketRow> out;
        qint64 count = enterArray();
        out.reserve(size_t(count));
        for (qint64 k = 0; k < count; ++k) {
            PacketRow row;
            qint64 items = enterArray();
            qint64 status = integer();
            if (status < 0 || status > 3)
                corrupt("estado");
            row.status = RowStatus(status);
            bool hasOriginal = row.status == RowStatus::Modified || row.status == RowStatus::Deleted;
            if (items != qint64(1 + n + (hasOriginal ? 1 : 0) + (detailFields.empty() ? 0 : 1)))
                corrupt("linha");
            row.values.resize(n);
            for (size_t i = 0; i < n; ++i)
                row.values[i] = value(defs[i]);
            if (hasOriginal) {
                if (r.isNull()) {
                    r.next();
                } else {
                    if (enterArray() != qint64(n))
                        corrupt("original");
                    row.original.resize(n);
                    for (size_t i = 0; i < n; ++i)
                        row.original[i] = value(defs[i]);
                    leaveArray();
                }
            }
            if (!detailFields.empty()) {
                if (r.isNull()) {
                    r.next();
                } else {
                    if (enterArray() != qint64(detailFields.size()))
                        corrupt("detalhes");
                    row.details.resize(detailFields.size());
                    for (size_t d = 0; d < detailFields.size(); ++d) {
                        const FieldDef &f = defs[size_t(detailFields[d])];
                        row.details[d].fields = f.children;
                        row.details[d].rows = rows(f.children);
                    }
                    leaveArray();
                }
            }
            leaveArray();
            out.push_back(std::move(row));
        }
        leaveArray();
        return out;
    }

    QVariant value(const FieldDef &def)
    {
        if (r.isNull()) {
            r.next();
            return QVariant();
        }
        switch (def.type) {
        case FieldType::SmallInt:
        case FieldType::Integer:
        case FieldType::AutoInc:
            return QVariant(int(integer()));
        case FieldType::LargeInt:
            return QVariant(qlonglong(integer()));
        case FieldType::Boolean: {
            if (!r.isBool())
                corrupt("lógico esperado");
            bool b = r.toBool();
            r.next();
            return QVariant(b);
        }
        case FieldType::Float: {
            double d;
            if (r.isDouble())
                d = r.toDouble();
            else if (r.isFloat())
                d = r.toFloat();
            else if (r.isInteger())
                d = double(r.toInteger());
            else
                corrupt("número esperado");
            r.next();
            return QVariant(d);
        }
        case FieldType::Currency:
        case FieldType::BCD:
        case FieldType::FMTBCD: {
            if (r.isInteger())
                return QVariant::fromValue(Decimal::fromUnits(integer(), decimalScale(def)));
            if (!r.isTag() || r.toTag() != QCborTag(4))
                corrupt("decimal esperado");
            r.next();
            if (enterArray() != 2)
                corrupt("decimal");
            qint64 exponent = integer();
            qint64 units = integer();
            leaveArray();
            if (exponent > 0 || exponent < -Decimal::MaxScale)
                corrupt("escala");
            return QVariant::fromValue(Decimal::fromUnits(units, int(-exponent)));
        }
        case FieldType::String:
        case FieldType::FixedChar:
        case FieldType::Memo:
            return QVariant(text());
        case FieldType::Blob:
        case FieldType::Graphic:
            return QVariant(bytes());
        case FieldType::Date:
            return QVariant(QDate::fromJulianDay(integer()));
        case FieldType::Time:
            return QVariant(QTime::fromMSecsSinceStartOfDay(int(integer())));
        case FieldType::DateTime: {
            qint64 v = integer();
            qint64 day = v >= 0 ? v / kMsPerDay : -((-v + kMsPerDay - 1) / kMsPerDay);
            return QVariant(QDateTime(QDate::fromJulianDay(day),
                                      QTime::fromMSecsSinceStartOfDay(int(v - day * kMsPerDay))));
        }
        default: {
            // A value cut short must not reach toVariant(): Qt reads past it.
            QCborValue v = QCborValue::fromCbor(r);
            if (r.lastError() != QCborError::NoError)
                corrupt("valor");
            return v.toVariant();
        }
        }
    }

    QCborStreamReader r;
};

bool sameValue(const QVariant &a, const QVariant &b)
{
    if (a.isNull() || b.isNull())
        return a.isNull() == b.isNull();
    if (a.metaType() == QMetaType::fromType<Decimal>() && b.metaType() == a.metaType())
        return a.value<Decimal>().identical(b.value<Decimal>());
    return a.metaType() == b.metaType() && a == b;
}

bool sameValues(const std::vector<QVariant> &a, const std::vector<QVariant> &b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (!sameValue(a[i], b[i]))
            return false;
    return true;
}

} // namespace

bool PacketRow::changed(size_t i) const
{
    switch (status) {
    case RowStatus::Inserted:
        return true;
    case RowStatus::Modified:
        if (original.empty())
            return true;
        return !sameValue(values.at(i), original.at(i));
    default:
        return false;
    }
}

const QVariant &PacketRow::originalValue(size_t i) const
{
    if (!original.empty() && (status == RowStatus::Modified || status == RowStatus::Deleted))
        return original.at(i);
    return i < values.size() ? values[i] : kNull;
}

std::vector<int> DataPacket::detailFieldIndexes() const
{
    std::vector<int> out;
    for (size_t i = 0; i < fields.size(); ++i)
        if (fields[i].type == FieldType::DataSet)
            out.push_back(int(i));
    return out;
}

PacketRow &DataPacket::appendRow(std::vector<QVariant> values, RowStatus status)
{
    if (values.size() != fields.size())
        throw DataSetError(QStringLiteral("A linha tem %1 valores e o pacote %2 campos.")
                               .arg(values.size())
                               .arg(fields.size()));
    for (size_t i = 0; i < values.size(); ++i)
        if (!values[i].isNull())
            values[i] = toFieldValue(fields[i], values[i]);
    PacketRow row;
    row.status = status;
    row.values = std::move(values);
    rows.push_back(std::move(row));
    return rows.back();
}

bool DataPacket::operator==(const DataPacket &o) const
{
    if (fields != o.fields || rows.size() != o.rows.size())
        return false;
    for (size_t i = 0; i < rows.size(); ++i) {
        const PacketRow &a = rows[i];
        const PacketRow &b = o.rows[i];
        if (a.status != b.status || !sameValues(a.values, b.values) || !sameValues(a.original, b.original)
)
            return false;
        // A row without detail packets equals one whose detail packets are empty.
        for (size_t k = 0; k < std::max(a.details.size(), b.details.size()); ++k) {
            if (k >= a.details.size() || k >= b.details.size()) {
                if ((k < a.details.size() ? a.details[k] : b.details[k]).rows.size())
                    return false;
                continue;
            }
            if (!(a.details[k] == b.details[k]))
                return false;
        }
    }
    return true;
}

QByteArray DataPacket::toCbor() const
{
    QByteArray out;
    Writer w(&out);
    w.packet(*this);
    return out;
}

DataPacket DataPacket::fromCbor(const QByteArray &cbor)
{
    Reader r(cbor);
    return r.packet();
}

QCborValue DataPacket::toCborValue() const
{
    return QCborValue::fromCbor(toCbor());
}

DataPacket DataPacket::fromCborValue(const QCborValue &value)
{
    return fromCbor(value.toCbor());
}

QByteArray DataPacket::toBinary() const
{
    return PacketBinary::encode(*this);
}

QByteArray DataPacket::toXml() const
{
    return packetToXml(*this);
}

DataPacket DataPacket::fromBytes(const QByteArray &bytes)
{
    if (PacketBinary::isBinary(bytes))
        return PacketBinary::decode(bytes);
    return packetFromXml(bytes);
}

void DataPacket::save(QIODevice &device, Format format) const
{
    QByteArray bytes = format == Format::Xml ? toXml() : toBinary();
    if (device.write(bytes) != bytes.size())
        throw DataSetError(QStringLiteral("Não foi possível gravar os dados: %1").arg(device.errorString()));
}

void DataPacket::saveToFile(const QString &path, Format format) const
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw DataSetError(QStringLiteral("Não foi possível criar o arquivo %1: %2").arg(path, file.errorString()));
    save(file, format);
    if (!file.commit())
        throw DataSetError(QStringLiteral("Não foi possível gravar o arquivo %1: %2").arg(path, file.errorString()));
}

DataPacket DataPacket::load(QIODevice &device)
{
    return fromBytes(device.readAll());
}

DataPacket DataPacket::loadFromFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw DataSetError(QStringLiteral("Não foi possível abrir o arquivo %1: %2").arg(path, file.errorString()));
    return load(file);
}
