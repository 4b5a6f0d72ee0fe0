#pragma once

#include "platform/dataset/DataPacket.h"

#include <memory>

// The XML data-packet form of a packet:
// <DATAPACKET Version="2.0"><METADATA><FIELDS><FIELD .../></FIELDS></METADATA>
// <ROWDATA><ROW RowState=".." FIELD="value" ...>[<ORIGINAL .../>][<NESTED><ROW/></NESTED>]</ROW></ROWDATA>
// A null value is an absent attribute.
QByteArray packetToXml(const DataPacket &packet);
DataPacket packetFromXml(const QByteArray &xml); // throws DataSetError

struct RecordTable;
// The rows of a table written straight from its storage to `out`: the same
// bytes as packetToXml of the table's data(). Throws DataSetError when a
// write fails.
void tableToXml(const RecordTable &table, QIODevice &out);
// The rows straight into a table (its columns: the packet's fields); null
// when a field is not a Data field (the packet has to go through
// packetFromXml). Throws DataSetError.
std::unique_ptr<RecordTable> tableFromXml(const QByteArray &xml);
