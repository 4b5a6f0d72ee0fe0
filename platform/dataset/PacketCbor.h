#pragma once

#include "platform/dataset/DataPacket.h"

#include <memory>

struct RecordTable;

// The CBOR form of a packet, what travels in the wire protocol:
// [version, [field...], [row...]]; a field is [name, type, size, precision,
// scale, attributes, provider flags, kind(, [child field...])]; a row is
// [status, value..., (original values or null), ([nested rows...] or null)].
namespace PacketCbor {

QByteArray encode(const DataPacket &packet);
DataPacket decode(const QByteArray &bytes); // throws DataSetError
// The rows straight into a table (its columns: the packet's fields); null
// when a field is not a Data field (decode() then). Throws DataSetError.
std::unique_ptr<RecordTable> decodeTable(const QByteArray &bytes);

} // namespace PacketCbor
