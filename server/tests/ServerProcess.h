#pragma once

#include <QByteArray>
#include <QDir>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

// A real zelm_svr on a free port of 127.0.0.1 with an embedded data base in
// a temporary folder (in memory-backed /dev/shm where there is one, so that
// commits do not wait for the disk).
class ServerProcess
{
public:
    ~ServerProcess() { stop(); }

    bool start(const QStringList &extraArguments = {})
    {
        // QTemporaryDir replaces the XXXXXX with a unique name.
        const QString base = QDir(QStringLiteral("/dev/shm")).exists() ? QStringLiteral("/dev/shm/zelm-XXXXXX")
                                                                         : QDir::tempPath() + QStringLiteral("/zelm-XXXXXX");
        m_dir = std::make_unique<QTemporaryDir>(base);
        if (!m_dir->isValid())
            return false;
        m_process = std::make_unique<QProcess>();
        m_process->setProgram(QStringLiteral(ZELM_SVR_PATH));
        // With ZELM_TEST_SERVER_LOG set, the server's standard error goes straight to the test's
        // own, and log() then has nothing to read.
        if (qEnvironmentVariableIsSet("ZELM_TEST_SERVER_LOG"))
            m_process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process->setArguments(QStringList{QStringLiteral("--data"), m_dir->path(), QStringLiteral("--port"),
                                            QStringLiteral("0"), QStringLiteral("--listen"),
                                            QStringLiteral("127.0.0.1")}
                                + extraArguments);
        m_process->start();
        if (!m_process->waitForStarted(10000))
            return false;
        // The server prints "PORT <n>" once it listens.
        QByteArray out;
        // Output may arrive in pieces, so reading goes on until a whole line is in. Each wait
        // allows 60 seconds.
        while (!out.contains('\n')) {
            if (!m_process->waitForReadyRead(60000))
                return false;
            out += m_process->readAllStandardOutput();
        }
        const QByteArray line = out.left(out.indexOf('\n')).trimmed();
        if (!line.startsWith("PORT "))
            return false;
        // A line that does not parse gives 0, which start() reports as failure.
        m_port = quint16(line.mid(5).toUInt());
        return m_port != 0;
    }

    void stop()
    {
        if (!m_process || m_process->state() == QProcess::NotRunning)
            return;
        m_process->terminate();
        // A server that has not exited 30 seconds after the terminate request is killed.
        if (!m_process->waitForFinished(30000))
            m_process->kill();
        m_process->waitForFinished();
    }

    int exitCode() const { return m_process ? m_process->exitCode() : -1; }
    QByteArray log() { return m_process ? m_process->readAllStandardError() : QByteArray(); }
    quint16 port() const { return m_port; }
    QString dataFolder() const { return m_dir ? m_dir->path() : QString(); }

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<QProcess> m_process;
    quint16 m_port = 0;
};
