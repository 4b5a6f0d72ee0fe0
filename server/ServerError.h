#pragma once

#include <QString>

#include <stdexcept>

// A refused or failed request; the text goes back to the client, which
// raises it as an exception with that text.
class ServerError : public std::runtime_error
{
public:
    explicit ServerError(const QString &message)
        : std::runtime_error(message.toStdString()), m_message(message) {}
    const QString &message() const { return m_message; }

private:
    QString m_message;
};
