/*
 * Turns each provider operation into one request map, sends it through the RemoteConnection set on
 * the object, and reads the answer's fields back into packets, parameters, counts or reconcile
 * errors. Every public method reaches the server through requireConnection, so the first call may
 * pay for a connect and may throw RemoteError. providerRequest builds the op, provider and
 * command-text fields that every request shares, and the WireValues helpers convert values in both
 * directions.
 */
#include "platform/remote/ProviderConnection.h"

#include "platform/dataset/DataSetError.h"
#include "platform/remote/Protocol.h"
#include "platform/remote/RemoteConnection.h"
#include "platform/remote/RemoteError.h"
#include "platform/remote/WireValues.h"

#include <QCborArray>

ProviderConnection::ProviderConnection(QObject *parent) : QObject(parent) {}

// Throws when no connection is set; otherwise opens a closed one, which throws when the server
// cannot be reached, so callers always receive a connected RemoteConnection.
RemoteConnection &ProviderConnection::requireConnection() const
{
    if (!m_connection)
        throw RemoteError(QStringLiteral("Conexão de provedores sem conexão ao servidor."));
    if (!m_connection->connected())
        m_connection->open();
    return *m_connection;
}

namespace {

// An empty commandText leaves the key out of the request entirely rather than sending an empty
// string.
QCborMap providerRequest(QLatin1StringView op, const QString &provider, const QString &commandText)
{
    QCborMap request;
    request.insert(Protocol::Key::Op, op);
    request.insert(Protocol::Key::Provider, provider);
    if (!commandText.isEmpty())
        request.insert(Protocol::Key::CommandText, commandText);
    return request;
}

} // namespace

DataPacket ProviderConnection::open(const QString &providerName, Params &params, const QString &commandText)
{
    QCborMap request = providerRequest(Protocol::Op::Open, providerName, commandText);
    request.insert(Protocol::Key::Params, paramsToWire(params));
    const QCborMap answer = requireConnection().request(request);
    // The server built it: no need to check the document twice.
    return packetFromWire(answer.value(Protocol::Key::Packet), true);
}

// Sends the same request as open but returns the packet undecoded; an answer whose packet is not a
// byte string throws DataSetError rather than RemoteError.
QByteArray ProviderConnection::openCbor(const QString &providerName, Params &params, const QString &commandText)
{
    QCborMap request = providerRequest(Protocol::Op::Open, providerName, commandText);
    request.insert(Protocol::Key::Params, paramsToWire(params));
    const QCborValue packet = requireConnection().request(request).value(Protocol::Key::Packet);
    if (!packet.isByteArray())
        throw DataSetError(QStringLiteral("Pacote de dados ausente na mensagem."));
    return packet.toByteArray();
}

Params ProviderConnection::fetchParams(const QString &providerName, const QString &commandText)
{
    const QCborMap answer =
        requireConnection().request(providerRequest(Protocol::Op::FetchParams, providerName, commandText));
    return paramsFromWire(answer.value(Protocol::Key::Params));
}

int ProviderConnection::execute(const QString &providerName, const Params &params, const QString &commandText)
{
    QCborMap request = providerRequest(Protocol::Op::Execute, providerName, commandText);
    request.insert(Protocol::Key::Params, paramsToWire(params));
    const QCborMap answer = requireConnection().request(request);
    return int(wireInteger(answer.value(Protocol::Key::RowsAffected)));
}

std::vector<ReconcileError> ProviderConnection::applyUpdates(const QString &providerName, const DataPacket &delta,
                                                             int maxErrors, const Numbering &numbering,
                                                             std::vector<Assigned> *assigned,
                                                             const QString &commandText)
{
    QCborMap request = providerRequest(Protocol::Op::Apply, providerName, commandText);
    request.insert(Protocol::Key::Delta, packetToWire(delta));
    request.insert(QLatin1String("maxErrors"), maxErrors);
    if (!numbering.field.isEmpty()) {
        QCborMap rule;
        rule.insert(Protocol::Key::Field, numbering.field);
        rule.insert(Protocol::Key::Where, QCborArray::fromStringList(numbering.where));
        request.insert(Protocol::Key::Numbering, rule);
    }
    const QCborMap answer = requireConnection().request(request);

    std::vector<ReconcileError> errors;
    // Each error item carries its message, a "path" of row indexes (one per level) and a "detail"
    // array of detail-table indexes; missing arrays read as empty, leaving the error without a
    // row.
    for (const QCborValue &item : answer.value(Protocol::Key::Errors).toArray()) {
        const QCborMap m = item.toMap();
        ReconcileError error;
        error.message = m.value(Protocol::Key::Error).toString();
        const QCborArray path = m.value(Protocol::Key::Path).toArray();
        const QCborArray detail = m.value(QLatin1String("detail")).toArray();
        // Walk the delta down to the refused row.
        const DataPacket *packet = &delta;
        const PacketRow *row = nullptr;
        for (qsizetype level = 0; level < path.size(); ++level) {
            const qint64 r = wireInteger(path.at(level), -1);
            error.path.push_back(int(r));
            // An out-of-range index, or a bad detail index at the previous level, ends the walk
            // with no row, yet error.path keeps every index read, including the bad one.
            if (!packet || r < 0 || r >= qint64(packet->rows.size())) {
                row = nullptr;
                break;
            }
            row = &packet->rows[size_t(r)];
            if (level < detail.size()) {
                const qint64 d = wireInteger(detail.at(level), -1);
                packet = (d >= 0 && d < qint64(row->details.size())) ? &row->details[size_t(d)] : nullptr;
            }
        }
        if (row)
            error.row = *row;
        errors.push_back(std::move(error));
    }
    // Cleared only after a successful answer, so on a throw it keeps the previous apply's numbers;
    // an answer without the key leaves it empty.
    if (assigned) {
        assigned->clear();
        for (const QCborValue &item : answer.value(Protocol::Key::Assigned).toArray()) {
            const QCborMap m = item.toMap();
            assigned->push_back({int(wireInteger(m.value(Protocol::Key::Row))), m.value(Protocol::Key::Field).toString(),
                                 wireInteger(m.value(Protocol::Key::Value))});
        }
    }
    return errors;
}
