#pragma once

#include <QCborArray>
#include <QCborValue>
#include <QString>

class RemoteConnection;

// A server method called by name ("Class.Method"). Prepared once (the server
// confirms the method and its parameter count), then executed as often as
// needed: parameters set by ordinal, in-out and out values and the result
// read back by ordinal (the result sits after the last parameter).
class ServerMethodCommand
{
public:
    ServerMethodCommand(RemoteConnection &connection, const QString &text);

    const QString &text() const { return m_text; }
    bool prepared() const { return m_prepared; }
    void prepare();                  // throws RemoteError
    int paramCount() const { return int(m_params.size()); }

    void setParam(int ordinal, const QCborValue &value);
    QCborValue param(int ordinal) const; // ordinal == paramCount(): the result

    void execute();                  // throws RemoteError

private:
    RemoteConnection &m_connection;
    QString m_text;
    bool m_prepared = false;
    QCborArray m_params;
    QCborValue m_result;
};
