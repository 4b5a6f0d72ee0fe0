#pragma once

#include <QCborMap>
#include <QCborValue>
#include <QString>

class Session;

// Provider operations of one request: open, fetchParams, execute, apply.
// Throws ServerError.
QCborMap handleProviderRequest(Session &session, const QString &op, const QCborMap &request);

// The rows of a SELECT as a data packet in its CBOR form (field definitions
// even when there are no rows). Throws ServerError.
QCborValue selectPacket(Session &session, const QString &sql);
