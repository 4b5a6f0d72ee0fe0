#pragma once

#include "platform/dataset/DataPacket.h"

#include <memory>

struct RecordTable;

// The compact binary form of a packet: "ZDPK", a version byte, then field
// definitions and rows (see docs/ARCHITECTURE.md, "Client dataset"). The
// same bytes come from a DataPacket and from the rows of a dataset, so a
// file saved by either reads back into either.
namespace PacketBinary {

constexpr uint8_t Version = 1;

bool isBinary(const QByteArray &bytes);
QByteArray encode(const DataPacket &packet);
QByteArray encode(const RecordTable &table);
void encode(const RecordTable &table, QIODevice &out); // throws DataSetError when a write fails
DataPacket decode(const QByteArray &bytes);                      // throws DataSetError
std::unique_ptr<RecordTable> decodeTable(const QByteArray &bytes); // throws DataSetError

} // namespace PacketBinary
