#pragma once

#include "platform/dataset/DataPacket.h"
#include "platform/dataset/Params.h"

#include <QCborArray>
#include <QCborValue>
#include <QVariant>

// Values and parameters as they travel in requests and answers. Decimals,
// dates and times keep their exact form (tagged CBOR), blobs stay bytes.
QCborValue variantToWire(const QVariant &value);

// A whole number of a message, or `otherwise` when it holds anything else
// (a float too big for an integer among them).
qint64 wireInteger(const QCborValue &value, qint64 otherwise = 0);
QVariant variantFromWire(const QCborValue &value);

QCborArray paramsToWire(const Params &params);
Params paramsFromWire(const QCborValue &value);

// A packet travels as one byte string holding its CBOR document, so that big
// packets are not taken apart into a tree of CBOR values on the way.
QCborValue packetToWire(const DataPacket &packet);
// Throws DataSetError. Unless told the sender is trusted, the bytes must first
// be one whole, well-formed CBOR document: the packet reader is not meant for
// hostile input.
DataPacket packetFromWire(const QCborValue &value, bool trustedSender = false);
