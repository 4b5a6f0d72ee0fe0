#pragma once

#include <QString>

#include <stdexcept>

// A failure reported by the server (its message text) or by the transport
// (connection refused, lost, broken answer).
class RemoteError : public std::runtime_error
{
public:
    explicit RemoteError(const QString &message)
        : std::runtime_error(message.toStdString()), m_message(message) {}
    const QString &message() const { return m_message; }

private:
    QString m_message;
};
