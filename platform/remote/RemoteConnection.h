#pragma once

#include "platform/remote/Frame.h"

#include <QCborMap>
#include <QObject>
#include <QString>

#include <cstdint>

class QTcpSocket;

// The client's connection to the application server: one TCP session,
// request and answer in turn, from the calling (user-interface) thread.
class RemoteConnection : public QObject
{
    Q_OBJECT
public:
    explicit RemoteConnection(QObject *parent = nullptr);
    ~RemoteConnection() override;

    QString hostName() const { return m_hostName; }
    void setHostName(const QString &host) { m_hostName = host; }
    uint16_t port() const { return m_port; }
    void setPort(uint16_t port) { m_port = port; }
    int connectTimeoutMs() const { return m_connectTimeoutMs; }
    void setConnectTimeoutMs(int ms) { m_connectTimeoutMs = ms; }
    int64_t answerLimit() const { return m_answerLimit; }
    void setAnswerLimit(int64_t bytes) { m_answerLimit = bytes; }

    bool connected() const;
    // Opens the connection (nothing when already open) and then emits
    // afterConnect. Throws RemoteError when the server cannot be reached.
    void open();
    // Closes it (nothing when already closed) and then emits afterDisconnect.
    void close();
    void setConnected(bool value) { value ? open() : close(); }

    // One round trip. Throws RemoteError with the server's message when the
    // answer is an error, and closes the connection when the transport fails.
    QCborMap request(QCborMap request);

    // Commands prepared on this connection so far (each costs a round trip).
    int preparedCommands() const { return m_prepared; }
    void notePrepared() { ++m_prepared; }

signals:
    void afterConnect();
    void afterDisconnect();

private:
    [[noreturn]] void transportFailure(const QString &message);

    QString m_hostName = QStringLiteral("localhost");
    uint16_t m_port = 1211;
    int m_connectTimeoutMs = 15000;
    int64_t m_answerLimit;
    QTcpSocket *m_socket = nullptr;
    int m_prepared = 0;
};
