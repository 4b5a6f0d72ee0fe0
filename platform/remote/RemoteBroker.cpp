/*
 * Forwards each broker operation to the ProviderConnection set on it, throwing RemoteError when
 * none is set. It also keeps the side results of calls: rows affected by the last execute and
 * numbers assigned by the last apply.
 */
#include "platform/remote/RemoteBroker.h"

#include "platform/remote/RemoteConnection.h"
#include "platform/remote/RemoteError.h"

RemoteBroker::RemoteBroker(QObject *parent) : QObject(parent) {}

ProviderConnection &RemoteBroker::provider() const
{
    if (!m_provider)
        throw RemoteError(QStringLiteral("Broker sem conexão de provedores."));
    return *m_provider;
}

// A plain query: a missing provider, a missing connection or a closed socket all give false
// without throwing.
bool RemoteBroker::connected() const
{
    return m_provider && m_provider->connection() && m_provider->connection()->connected();
}

void RemoteBroker::setConnected(bool value)
{
    RemoteConnection *connection = provider().connection();
    if (!connection)
        throw RemoteError(QStringLiteral("Conexão de provedores sem conexão ao servidor."));
    connection->setConnected(value);
}

DataPacket RemoteBroker::open(const QString &providerName, Params &params, const QString &commandText)
{
    return provider().open(providerName, params, commandText);
}

QByteArray RemoteBroker::openCbor(const QString &providerName, Params &params, const QString &commandText)
{
    return provider().openCbor(providerName, params, commandText);
}

Params RemoteBroker::fetchParams(const QString &providerName, const QString &commandText)
{
    return provider().fetchParams(providerName, commandText);
}

// Updated only when execute returns, so a throwing call leaves the previous count in place.
void RemoteBroker::execute(const QString &providerName, Params &params, const QString &commandText)
{
    m_rowsAffected = provider().execute(providerName, params, commandText);
}

// Passes an empty command text, which providerRequest then leaves out of the request.
std::vector<ReconcileError> RemoteBroker::applyUpdates(const QString &providerName, const DataPacket &delta,
                                                       int maxErrors)
{
    return applyUpdates(providerName, delta, maxErrors, QString());
}

std::vector<ReconcileError> RemoteBroker::applyUpdates(const QString &providerName, const DataPacket &delta,
                                                       int maxErrors, const QString &commandText)
{
    // The numbering is reset before provider() is even called, so it is spent by exactly one
    // apply, including one that throws.
    const ProviderConnection::Numbering numbering = std::exchange(m_numbering, {});
    return provider().applyUpdates(providerName, delta, maxErrors, numbering, &m_assigned, commandText);
}
