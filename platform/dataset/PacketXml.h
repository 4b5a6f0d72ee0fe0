#pragma once

#include "platform/dataset/DataPacket.h"

// The XML data-packet form of a packet:
// <DATAPACKET Version="2.0"><METADATA><FIELDS><FIELD .../></FIELDS></METADATA>
// <ROWDATA><ROW RowState=".." FIELD="value" ...>[<ORIGINAL .../>][<NESTED><ROW/></NESTED>]</ROW></ROWDATA>
// A null value is an absent attribute.
QByteArray packetToXml(const DataPacket &packet);
DataPacket packetFromXml(const QByteArray &xml); // throws DataSetError
