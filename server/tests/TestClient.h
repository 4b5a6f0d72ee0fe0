#pragma once

#include "app/ZELMServerMethodsClient.h"
#include "framework/EncryptIt.h"
#include "framework/Windows1252.h"
#include "platform/remote/ProviderConnection.h"
#include "platform/remote/RemoteBroker.h"
#include "platform/remote/RemoteConnection.h"
#include "server/SenhaSuporte.h"

#include "zelm_version.h"

#include <memory>

// The support password as the client recovers it from its scrambled form.
inline QString supportPassword()
{
    return DecifraSenhaUsuario(
        DeWindows1252(QByteArray(reinterpret_cast<const char *>(SenhaSuporteCifrada), sizeof SenhaSuporteCifrada)));
}

// What the main window wires together: a connection, a provider connection,
// a broker, and a proxy made at each connection and freed at each
// disconnection.
class TestClient
{
public:
    explicit TestClient(quint16 port)
    {
        connection.setHostName(QStringLiteral("127.0.0.1"));
        connection.setPort(port);
        providers.setConnection(&connection);
        providers.setServerClassName(QStringLiteral("TZELMServerMethods"));
        broker.setProviderConnection(&providers);
        QObject::connect(&connection, &RemoteConnection::afterConnect,
                         [this] { proxy = std::make_unique<TZELMServerMethodsClient>(&connection); });
        QObject::connect(&connection, &RemoteConnection::afterDisconnect, [this] { proxy.reset(); });
    }

    // Connects and logs in; returns the login answer.
    QString login(const QString &user, const QString &password, const QString &version = QStringLiteral(ZELM_VERSION))
    {
        connection.open();
        return proxy->Login(user, password, QStringLiteral("MAQUINA"), QStringLiteral("127.0.0.1"), version);
    }

    RemoteConnection connection;
    ProviderConnection providers;
    RemoteBroker broker;
    std::unique_ptr<TZELMServerMethodsClient> proxy;
};
