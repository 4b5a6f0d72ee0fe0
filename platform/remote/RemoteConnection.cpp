/*
 * Holds one blocking TCP socket to the server and runs each request as a write-then-wait round
 * trip on the calling thread. open makes a fresh socket and close aborts and deletes it. Any
 * transport failure in request goes through transportFailure, which closes before throwing, so the
 * next request needs a reopen. A server-reported error throws but keeps the connection open.
 */
#include "platform/remote/RemoteConnection.h"

#include "platform/remote/Protocol.h"
#include "platform/remote/RemoteError.h"

#include <QTcpSocket>

RemoteConnection::RemoteConnection(QObject *parent)
    : QObject(parent), m_answerLimit(Protocol::DefaultAnswerLimit)
{
}

RemoteConnection::~RemoteConnection()
{
    if (m_socket) {
        m_socket->abort();
        delete m_socket;
    }
}

bool RemoteConnection::connected() const
{
    return m_socket && m_socket->state() == QAbstractSocket::ConnectedState;
}

void RemoteConnection::open()
{
    if (connected())
        return;
    // A socket left from a dropped session is discarded before a new one is made; deleting null
    // does nothing.
    delete m_socket;
    m_socket = new QTcpSocket;
    m_socket->connectToHost(m_hostName, m_port);
    // On timeout or refusal the socket is discarded, so connected() is false again and
    // afterConnect is not emitted.
    if (!m_socket->waitForConnected(m_connectTimeoutMs)) {
        const QString reason = m_socket->errorString();
        delete m_socket;
        m_socket = nullptr;
        throw RemoteError(QStringLiteral("Não foi possível conectar ao servidor %1:%2 (%3).")
                              .arg(m_hostName)
                              .arg(m_port)
                              .arg(reason));
    }
    m_socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    m_prepared = 0;
    emit afterConnect();
}

void RemoteConnection::close()
{
    if (!m_socket)
        return;
    m_socket->abort();
    delete m_socket;
    m_socket = nullptr;
    // Fires even when the peer had already dropped, as long as a socket was still held.
    emit afterDisconnect();
}

void RemoteConnection::transportFailure(const QString &message)
{
    close();
    throw RemoteError(message);
}

QCborMap RemoteConnection::request(QCborMap request)
{
    if (!connected())
        throw RemoteError(QStringLiteral("Não há conexão com o servidor de aplicações."));
    // The version is added here to every request, so callers never set it.
    request.insert(Protocol::Key::Version, Protocol::Version);
    const QByteArray frame = encodeFrame(request);
    if (m_socket->write(frame) != frame.size())
        transportFailure(QStringLiteral("Falha ao enviar ao servidor: %1").arg(m_socket->errorString()));
    // Waits with no timeout until the whole frame has left the buffer, so a stalled server blocks
    // the calling thread.
    while (m_socket->bytesToWrite() > 0) {
        if (!m_socket->waitForBytesWritten(-1))
            transportFailure(QStringLiteral("Falha ao enviar ao servidor: %1").arg(m_socket->errorString()));
    }

    FrameDecoder decoder(m_answerLimit);
    QCborValue answer;
    for (;;) {
        const auto status = decoder.next(answer);
        if (status == FrameDecoder::Status::Frame)
            break;
        if (status == FrameDecoder::Status::TooLarge)
            transportFailure(QStringLiteral("Resposta do servidor maior que o limite."));
        if (status == FrameDecoder::Status::Malformed)
            transportFailure(QStringLiteral("Resposta malformada do servidor."));
        // Waits only when nothing is buffered, again without a timeout; a lost peer makes the wait
        // fail and closes the connection.
        if (m_socket->bytesAvailable() == 0 && !m_socket->waitForReadyRead(-1))
            transportFailure(QStringLiteral("A conexão com o servidor de aplicações foi perdida."));
        if (decoder.readFrom(*m_socket) < 0)
            transportFailure(QStringLiteral("A conexão com o servidor de aplicações foi perdida."));
    }
    const QCborMap map = answer.toMap();
    // A missing "ok" reads as false, so such an answer throws with whatever error text it holds.
    if (!map.value(Protocol::Key::Ok).toBool())
        throw RemoteError(map.value(Protocol::Key::Error).toString());
    return map;
}
