/*
 * Serves one client connection on the thread the handler was moved to. start adopts the socket
 * descriptor, opens a Session and wires the socket signals. Each read feeds the FrameDecoder, and
 * each complete frame goes to Session::handle, whose answer is written back as a frame. An
 * oversized or malformed frame gets an error answer and the connection is closed. onDisconnected
 * is the one way out: guarded by m_done, it ends the session, logs whether a transaction was open
 * and emits finished, which quits the thread.
 */
#include "server/ConnectionHandler.h"

#include "platform/remote/Protocol.h"
#include "server/ServerSettings.h"
#include "server/Session.h"

#include <QCborMap>
#include <QTcpSocket>
#include <QThread>

#include <cstdio>

ConnectionHandler::ConnectionHandler(qintptr socketDescriptor, int id, const ServerSettings &settings,
                                     const ProviderCatalog &catalog)
    : m_descriptor(socketDescriptor), m_id(id), m_settings(settings), m_catalog(catalog),
      m_decoder(settings.frameLimit)
{
}

ConnectionHandler::~ConnectionHandler() = default;

// Writes one line to stderr tagged with the connection id and the peer as "address:port" (empty
// until start sets it), flushing so the line shows at once.
void ConnectionHandler::log(const QString &text) const
{
    const QByteArray line = QStringLiteral("zelm_svr [%1] %2 %3\n")
                                .arg(m_id)
                                .arg(m_peer, text)
                                .toLocal8Bit();
    std::fwrite(line.constData(), 1, line.size(), stderr);
    std::fflush(stderr);
}

void ConnectionHandler::start()
{
    // start runs in the connection's thread, so the socket is created there; parenting it to the
    // handler deletes it with the handler.
    m_socket = new QTcpSocket(this);
    // A descriptor that cannot be adopted ends the thread at once, with no session and no log
    // line.
    if (!m_socket->setSocketDescriptor(m_descriptor)) {
        emit finished();
        return;
    }
    m_socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    m_peer = m_socket->peerAddress().toString() + u':' + QString::number(m_socket->peerPort());
    // A session that failed to attach keeps the connection open; the failure is only logged.
    m_session = std::make_unique<Session>(m_settings, m_catalog, QStringLiteral("zelm_conexao_%1").arg(m_id));
    if (m_session->attached())
        log(QStringLiteral("conectado"));
    else
        log(QStringLiteral("conectado, sem banco de dados: %1").arg(m_session->attachError()));
    connect(m_socket, &QTcpSocket::readyRead, this, &ConnectionHandler::onReadyRead);
    connect(m_socket, &QTcpSocket::disconnected, this, &ConnectionHandler::onDisconnected);
    // errorOccurred can fire while still connected, so only a socket that has left ConnectedState
    // is treated as gone; m_done makes a later disconnected signal harmless.
    connect(m_socket, &QTcpSocket::errorOccurred, this, [this](QAbstractSocket::SocketError) {
        if (m_socket->state() != QAbstractSocket::ConnectedState)
            onDisconnected();
    });
    // Bytes that arrived before readyRead was connected would otherwise wait for the next
    // readyRead.
    if (m_socket->bytesAvailable() > 0)
        onReadyRead();
}

void ConnectionHandler::onReadyRead()
{
    if (m_done)
        return;
    m_decoder.feed(m_socket->readAll());
    QCborValue request;
    // Drains every complete frame in the buffer, so two requests arriving in one read are both
    // answered before returning.
    for (;;) {
        switch (m_decoder.next(request)) {
        case FrameDecoder::Status::NeedMore:
            return;
        case FrameDecoder::Status::TooLarge:
            refuse(QStringLiteral("Mensagem maior que o limite de %1 bytes.").arg(m_decoder.limit()));
            return;
        case FrameDecoder::Status::Malformed:
            refuse(QStringLiteral("Mensagem malformada."));
            return;
        case FrameDecoder::Status::Frame: {
            const QCborMap map = request.toMap();
            const QCborMap answer = m_session->handle(map);
            // A failed answer is logged with the session, operation, method plus provider and the
            // session's last failure, and is still sent to the client.
            if (!answer.value(Protocol::Key::Ok).toBool()) {
                const QString what = map.value(Protocol::Key::Method).toString()
                                     + map.value(Protocol::Key::Provider).toString();
                log(QStringLiteral("%1: %2 %3 falhou: %4")
                        .arg(m_session->describe(), map.value(Protocol::Key::Op).toString(), what,
                             m_session->lastFailure()));
            }
            m_socket->write(encodeFrame(answer));
            break;
        }
        }
    }
}

// Sends the error answer and flushes it before closing, so the client can read why it was cut off.
void ConnectionHandler::refuse(const QString &message)
{
    log(QStringLiteral("recusada: %1").arg(message));
    QCborMap answer;
    answer.insert(Protocol::Key::Ok, false);
    answer.insert(Protocol::Key::Error, message);
    m_socket->write(encodeFrame(answer));
    m_socket->flush();
    m_socket->disconnectFromHost();
    // If the socket closed at once, onDisconnected is called here; m_done absorbs a second call
    // from the disconnected signal.
    if (m_socket->state() == QAbstractSocket::UnconnectedState)
        onDisconnected();
}

void ConnectionHandler::onDisconnected()
{
    if (m_done)
        return;
    m_done = true;
    // Read before end() and reset(), which discard the session's state.
    const bool hadTransaction = m_session && m_session->inTransaction();
    if (m_session)
        m_session->end();
    log(QStringLiteral("desconectado%1").arg(hadTransaction ? QStringLiteral(" (transação desfeita)") : QString()));
    // The session is destroyed on this thread, before finished lets the thread quit.
    m_session.reset();
    emit finished();
}

// Queued in from Listener::shutdown. When already done, finished is emitted again so a waiting
// shutdown still sees the thread quit.
void ConnectionHandler::stop()
{
    if (m_done) {
        emit finished();
        return;
    }
    if (m_socket) {
        // Unhooking the socket first keeps abort() from reaching onDisconnected through its
        // signals, so the direct call below runs once.
        m_socket->disconnect(this);
        m_socket->abort();
    }
    onDisconnected();
}
