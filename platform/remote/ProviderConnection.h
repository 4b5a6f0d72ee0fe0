#pragma once

#include "platform/dataset/DataBroker.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <vector>

class RemoteConnection;

// The provider side of a connection: a server class whose named providers
// client datasets open, execute and apply through.
class ProviderConnection : public QObject
{
    Q_OBJECT
public:
    explicit ProviderConnection(QObject *parent = nullptr);

    RemoteConnection *connection() const { return m_connection; }
    void setConnection(RemoteConnection *connection) { m_connection = connection; }
    QString serverClassName() const { return m_serverClassName; }
    void setServerClassName(const QString &name) { m_serverClassName = name; }

    // Throws RemoteError.
    DataPacket open(const QString &providerName, Params &params, const QString &commandText);
    // The same rows as the CBOR bytes of their packet, as the server sent them.
    QByteArray openCbor(const QString &providerName, Params &params, const QString &commandText);
    Params fetchParams(const QString &providerName, const QString &commandText);
    int execute(const QString &providerName, const Params &params, const QString &commandText);

    // A number the server gave a new row of the delta's top level.
    struct Assigned
    {
        int row;
        QString field;
        qint64 value;
    };
    // Numbering asked of the server for new rows: `field` gets the next free
    // value among the rows equal in `where`, inside the apply's transaction.
    struct Numbering
    {
        QString field;
        QStringList where;
    };
    // The generic provider writes to the one table of `commandText`, the
    // SELECT the rows were read with.
    std::vector<ReconcileError> applyUpdates(const QString &providerName, const DataPacket &delta, int maxErrors,
                                             const Numbering &numbering = {},
                                             std::vector<Assigned> *assigned = nullptr,
                                             const QString &commandText = {});

private:
    RemoteConnection &requireConnection() const;

    RemoteConnection *m_connection = nullptr;
    QString m_serverClassName;
};
