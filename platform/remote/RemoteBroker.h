#pragma once

#include "platform/dataset/DataBroker.h"
#include "platform/remote/ProviderConnection.h"

#include <QObject>

// The broker client datasets name: it reaches the providers through a
// provider connection, opening the connection first when it is closed.
class RemoteBroker : public QObject, public DataBroker
{
    Q_OBJECT
public:
    explicit RemoteBroker(QObject *parent = nullptr);

    ProviderConnection *providerConnection() const { return m_provider; }
    void setProviderConnection(ProviderConnection *provider) { m_provider = provider; }

    // Opening the broker opens its connection (and runs its after-connect
    // event); closing it closes the connection.
    bool connected() const;
    void setConnected(bool value);

    DataPacket open(const QString &providerName, Params &params, const QString &commandText) override;
    // Datasets decode the server's packet bytes straight into their rows.
    QByteArray openCbor(const QString &providerName, Params &params, const QString &commandText) override;
    Params fetchParams(const QString &providerName, const QString &commandText) override;
    void execute(const QString &providerName, Params &params, const QString &commandText) override;
    // An apply through the generic provider names the SELECT its rows came
    // from: its one table is what the server writes.
    std::vector<ReconcileError> applyUpdates(const QString &providerName, const DataPacket &delta, int maxErrors,
                                             const QString &commandText) override;
    std::vector<ReconcileError> applyUpdates(const QString &providerName, const DataPacket &delta,
                                             int maxErrors);

    // Rows affected by the last execute.
    int lastRowsAffected() const { return m_rowsAffected; }

    // The next applyUpdates asks the server to number its new top-level rows
    // (see ProviderConnection::Numbering); the numbers given are kept in
    // lastAssigned() until the next apply.
    void setNextApplyNumbering(const ProviderConnection::Numbering &numbering) { m_numbering = numbering; }
    const std::vector<ProviderConnection::Assigned> &lastAssigned() const { return m_assigned; }

private:
    ProviderConnection &provider() const;

    ProviderConnection *m_provider = nullptr;
    int m_rowsAffected = 0;
    ProviderConnection::Numbering m_numbering;
    std::vector<ProviderConnection::Assigned> m_assigned;
};
