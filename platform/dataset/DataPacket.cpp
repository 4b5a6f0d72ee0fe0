/*
 * Implements the row and packet helpers and routes serialisation: CBOR goes through PacketCbor,
 * the binary form through PacketBinary and XML through the packet XML functions, with file and
 * stream I/O built on those encoders. Value comparison is strict, so two packets compare equal
 * only when their values share metatypes and nullness as well as content. Every failure here
 * surfaces as a DataSetError with a message for the user.
 */
#include "platform/dataset/DataPacket.h"

#include "platform/dataset/DataSetError.h"
#include "platform/dataset/Decimal.h"
#include "platform/dataset/PacketBinary.h"
#include "platform/dataset/PacketCbor.h"
#include "platform/dataset/PacketXml.h"

#include <QFile>
#include <QSaveFile>

namespace {

// Shared null, so originalValue can return a reference for an index past the end of values.
const QVariant kNull;

// Stricter than QVariant ==: a null equals only another null, Decimals must be identical rather
// than merely equal, and other values must also share a metatype, so an int 1 and a qlonglong 1
// differ.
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
    // Different lengths never match, such as an empty original against a filled one.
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
        // A Modified row without originals has nothing to compare against, so every field counts
        // as changed.
        if (original.empty())
            return true;
        return !sameValue(values.at(i), original.at(i));
    default:
        return false;
    }
}

const QVariant &PacketRow::originalValue(size_t i) const
{
    // Only Modified and Deleted rows carry originals; for other statuses the current values are
    // what was read.
    if (!original.empty() && (status == RowStatus::Modified || status == RowStatus::Deleted))
        return original.at(i);
    // An index past the values returns the shared null instead of throwing.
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
    // Rejects a row whose width differs from the field list, e.g. 3 values for 4 fields, before
    // anything is appended.
    if (values.size() != fields.size())
        throw DataSetError(QStringLiteral("A linha tem %1 valores e o pacote %2 campos.")
                               .arg(values.size())
                               .arg(fields.size()));
    // Nulls are kept as they are; only non-null values are converted to the field's type.
    for (size_t i = 0; i < values.size(); ++i)
        if (!values[i].isNull())
            values[i] = toFieldValue(fields[i], values[i]);
    PacketRow row;
    row.status = status;
    row.values = std::move(values);
    rows.push_back(std::move(row));
    // The reference points into rows and becomes invalid on the next append that reallocates the
    // vector.
    return rows.back();
}

bool DataPacket::operator==(const DataPacket &o) const
{
    // Field definitions and row count must match before the rows are compared pairwise in order.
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
            // One side has run out of details here, so the surplus packet on the other side must
            // be empty. Example: a has one empty detail and b has none, so they are equal; if that
            // detail held a row they would differ.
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
    return PacketCbor::encode(*this);
}

DataPacket DataPacket::fromCbor(const QByteArray &cbor)
{
    return PacketCbor::decode(cbor);
}

QCborValue DataPacket::toCborValue() const
{
    // Goes through the encoded bytes, so the value has exactly the wire form.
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
    // The binary form is recognised from the bytes themselves; anything else is parsed as XML.
    if (PacketBinary::isBinary(bytes))
        return PacketBinary::decode(bytes);
    return packetFromXml(bytes);
}

void DataPacket::save(QIODevice &device, Format format) const
{
    QByteArray bytes = format == Format::Xml ? toXml() : toBinary();
    // A short write counts as a failure even when the device reports no error.
    if (device.write(bytes) != bytes.size())
        throw DataSetError(QStringLiteral("Não foi possível gravar os dados: %1").arg(device.errorString()));
}

void DataPacket::saveToFile(const QString &path, Format format) const
{
    // QSaveFile writes to a temporary file and replaces the target only on commit, so if save
    // throws, the existing file is left untouched.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw DataSetError(QStringLiteral("Não foi possível criar o arquivo %1: %2").arg(path, file.errorString()));
    save(file, format);
    if (!file.commit())
        throw DataSetError(QStringLiteral("Não foi possível gravar o arquivo %1: %2").arg(path, file.errorString()));
}

DataPacket DataPacket::load(QIODevice &device)
{
    // Reads the device to its end; the format is detected from the bytes.
    return fromBytes(device.readAll());
}

DataPacket DataPacket::loadFromFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw DataSetError(QStringLiteral("Não foi possível abrir o arquivo %1: %2").arg(path, file.errorString()));
    return load(file);
}
