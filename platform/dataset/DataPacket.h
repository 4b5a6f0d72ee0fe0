#pragma once

#include "platform/dataset/FieldDef.h"

#include <QByteArray>
#include <QCborValue>
#include <QIODevice>
#include <QVariant>

#include <cstdint>
#include <vector>

struct DataPacket;

// Change-log state of a row. The numbers are written into packets.
enum class RowStatus : uint8_t {
    Unmodified = 0,
    Inserted = 1,
    Modified = 2,
    Deleted = 3
};

// One row of a packet.
//  - values: one per field, in field order (dataset fields hold null).
//    For a deleted row, the values it had when it was deleted.
//  - original: Modified and Deleted rows of a change log: the values the row
//    had when it was read (before its first change); empty otherwise.
//  - details: one packet per dataset field, in field order, holding the
//    nested rows of this row (in a delta: only the nested rows that changed).
struct PacketRow
{
    RowStatus status = RowStatus::Unmodified;
    std::vector<QVariant> values;
    std::vector<QVariant> original;
    std::vector<DataPacket> details;

    // Whether field `i` differs from its original (always true for an
    // inserted row, false for unmodified or deleted rows).
    bool changed(size_t i) const;
    // The value the row had when read: original for Modified/Deleted rows,
    // values otherwise. What the server's WHERE uses.
    const QVariant &originalValue(size_t i) const;
};

// A whole dataset as plain data: definitions, rows, nested rows and the
// change log. What the server builds from a result set, what travels over
// the wire, what is saved to files, and what a delta is.
struct DataPacket
{
    FieldDefs fields;
    std::vector<PacketRow> rows;

    // Positions of the dataset fields in `fields`, in order; `details` of a
    // row follow this order.
    std::vector<int> detailFieldIndexes() const;
    int fieldIndex(QStringView name) const { return indexOfField(fields, name); }

    // Appends a row of values (converted with toFieldValue) and returns it.
    // Rows may also be built directly: values of another type than the
    // field's own are converted when the packet is encoded.
    PacketRow &appendRow(std::vector<QVariant> values, RowStatus status = RowStatus::Unmodified);

    bool operator==(const DataPacket &o) const;
    bool operator!=(const DataPacket &o) const { return !(*this == o); }

    // CBOR: what travels in the wire protocol (blobs stay byte strings).
    QByteArray toCbor() const;
    static DataPacket fromCbor(const QByteArray &cbor); // throws DataSetError
    QCborValue toCborValue() const;
    static DataPacket fromCborValue(const QCborValue &value); // throws DataSetError

    // Files and streams. Binary: "ZDPK", a format version byte, then the
    // definitions and rows in our compact form (PacketBinary.h). XML: the
    // data-packet form
    // <DATAPACKET Version="2.0"><METADATA><FIELDS>...<ROWDATA><ROW .../>.
    enum class Format { Binary, Xml };
    QByteArray toBinary() const;
    QByteArray toXml() const;
    static DataPacket fromBytes(const QByteArray &bytes); // either form; throws DataSetError
    void save(QIODevice &device, Format format = Format::Binary) const;
    void saveToFile(const QString &path, Format format = Format::Binary) const;
    static DataPacket load(QIODevice &device);
    static DataPacket loadFromFile(const QString &path);

};
