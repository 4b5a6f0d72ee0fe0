#pragma once

#include "platform/dataset/DataPacket.h"
#include "platform/dataset/Params.h"

#include <QString>

#include <vector>

// A row that the server could not apply.
struct ReconcileError
{
    QString message;   // the data base's message
    PacketRow row;     // the delta row that failed (status, values, originals)
    std::vector<int> path; // row positions from the top packet down to the row
};

// What a client dataset reaches the server through. The remote layer
// implements it over the connection; a dataset without a broker is a plain
// in-memory table.
class DataBroker
{
public:
    virtual ~DataBroker() = default;

    // Rows of the named provider for the given parameters (the packet has
    // field definitions even when empty). Output parameters come back in
    // `params`. commandText is used by providers that run client SQL.
    virtual DataPacket open(const QString &providerName, Params &params, const QString &commandText) = 0;

    // The same rows in the CBOR form of a packet (DataPacket::toCbor), for
    // brokers that receive them so: a dataset opens by decoding them straight
    // into its rows, with no packet in between (much less memory and time
    // for big results). A null array, the default, makes it call open().
    virtual QByteArray openCbor(const QString &providerName, Params &params, const QString &commandText)
    {
        Q_UNUSED(providerName);
        Q_UNUSED(params);
        Q_UNUSED(commandText);
        return {};
    }

    // Parameter definitions of the provider's command.
    virtual Params fetchParams(const QString &providerName, const QString &commandText) = 0;

    // Runs the provider's command without rows (the generic SQL provider).
    virtual void execute(const QString &providerName, Params &params, const QString &commandText) = 0;

    // Applies a delta; returns the rows that failed (at most maxErrors
    // before the server stops; maxErrors < 0 means no limit). commandText is
    // the SELECT the rows came from, for providers that run client SQL.
    virtual std::vector<ReconcileError> applyUpdates(const QString &providerName, const DataPacket &delta,
                                                     int maxErrors, const QString &commandText) = 0;
};
