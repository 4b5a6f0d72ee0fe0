#pragma once

#include <QList>
#include <QMutex>
#include <QTcpServer>

class QThread;
class ConnectionHandler;
struct ServerSettings;
class ProviderCatalog;

// Accepts client connections; each one gets a thread of its own with its own
// data base attachment.
class Listener : public QTcpServer
{
    Q_OBJECT
public:
    Listener(const ServerSettings &settings, const ProviderCatalog &catalog, QObject *parent = nullptr);
    ~Listener() override;

    // Stops accepting, ends every connection (rolling back what is open) and
    // waits for their threads.
    void shutdown();

protected:
    void incomingConnection(qintptr socketDescriptor) override;

private:
    struct Worker
    {
        QThread *thread;
        ConnectionHandler *handler;
    };
    const ServerSettings &m_settings;
    const ProviderCatalog &m_catalog;
    QList<Worker> m_workers;
    int m_nextId = 1;
};
