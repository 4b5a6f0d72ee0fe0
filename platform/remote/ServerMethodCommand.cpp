/*
 * Runs one named server method through a RemoteConnection. prepare fetches the parameter count
 * once and fills m_params with that many null values; setParam fills them in, and execute sends
 * them and takes back the updated parameters and the result. execute prepares first, so callers
 * may skip prepare.
 */
#include "platform/remote/ServerMethodCommand.h"

#include "platform/remote/Protocol.h"
#include "platform/remote/WireValues.h"
#include "platform/remote/RemoteConnection.h"
#include "platform/remote/RemoteError.h"

ServerMethodCommand::ServerMethodCommand(RemoteConnection &connection, const QString &text)
    : m_connection(connection), m_text(text)
{
}

void ServerMethodCommand::prepare()
{
    if (m_prepared)
        return;
    QCborMap request;
    request.insert(Protocol::Key::Op, Protocol::Op::Prepare);
    request.insert(Protocol::Key::Method, m_text);
    const QCborMap answer = m_connection.request(request);
    // A count outside 0..64, including the -1 fallback, is refused and leaves the command
    // unprepared.
    const qint64 count = wireInteger(answer.value(Protocol::Key::ParamCount), -1);
    if (count < 0 || count > 64)
        throw RemoteError(QStringLiteral("Resposta inválida ao preparar %1.").arg(m_text));
    m_params = QCborArray();
    for (qint64 i = 0; i < count; ++i)
        m_params.append(QCborValue());
    // Set only after a valid answer, so a failed prepare is retried on the next call and each
    // success is counted once on the connection.
    m_prepared = true;
    m_connection.notePrepared();
}

void ServerMethodCommand::setParam(int ordinal, const QCborValue &value)
{
    if (ordinal < 0 || ordinal >= m_params.size())
        throw RemoteError(QStringLiteral("%1: parâmetro %2 inexistente.").arg(m_text).arg(ordinal));
    m_params[ordinal] = value;
}

QCborValue ServerMethodCommand::param(int ordinal) const
{
    // Example: with 3 parameters, param(3) returns the last result, while 0..2 return parameters.
    if (ordinal == m_params.size())
        return m_result;
    if (ordinal < 0 || ordinal > m_params.size())
        throw RemoteError(QStringLiteral("%1: parâmetro %2 inexistente.").arg(m_text).arg(ordinal));
    return m_params.at(ordinal);
}

void ServerMethodCommand::execute()
{
    prepare();
    QCborMap request;
    request.insert(Protocol::Key::Op, Protocol::Op::Call);
    request.insert(Protocol::Key::Method, m_text);
    request.insert(Protocol::Key::Args, m_params);
    const QCborMap answer = m_connection.request(request);
    const QCborArray back = answer.value(Protocol::Key::Params).toArray();
    // Server values replace the local ones only when the counts match; the result is taken either
    // way.
    if (back.size() == m_params.size())
        m_params = back;
    m_result = answer.value(Protocol::Key::Result);
}
