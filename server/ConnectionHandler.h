#pragma once

#include "platform/remote/Frame.h"

#include <QObject>
#include <QPointer>

#include <memory>

class QTcpSocket;
class Session;
struct ServerSettings;
class ProviderCatalog;

// Serves one client connection inside its own thread: reads frames, lets the
// session answer them, writes the answers back. A malformed or oversized
// frame ends this connection only.
class ConnectionHandler : public QObject
{
    Q_OBJECT
public:
    ConnectionHandler(qintptr socketDescriptor, int id, const ServerSettings &settings,
                      const ProviderCatalog &catalog);
    ~ConnectionHandler() override;

public slots:
    void start();
    // Clean shutdown: roll back, close the socket, end the thread.
    void stop();

signals:
    void finished();

private:
    void onReadyRead();
    void onDisconnected();
    void refuse(const QString &message);
    void log(const QString &text) const;

    qintptr m_descriptor;
    int m_id;
    const ServerSettings &m_settings;
    const ProviderCatalog &m_catalog;
    QTcpSocket *m_socket = nullptr;
    std::unique_ptr<Session> m_session;
    FrameDecoder m_decoder;
    QString m_peer;
    bool m_done = false;
};
