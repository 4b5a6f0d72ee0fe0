/*
 * Accepts TCP connections and gives each one a new QThread running a ConnectionHandler. m_workers
 * holds the live thread and handler pairs, so shutdown can stop them all and wait for them.
 */
#include "server/Listener.h"

#include "server/ConnectionHandler.h"

#include <QThread>

Listener::Listener(const ServerSettings &settings, const ProviderCatalog &catalog, QObject *parent)
    : QTcpServer(parent), m_settings(settings), m_catalog(catalog)
{
}

Listener::~Listener()
{
    shutdown();
}

void Listener::incomingConnection(qintptr socketDescriptor)
{
    auto *thread = new QThread;
    auto *handler = new ConnectionHandler(socketDescriptor, m_nextId++, m_settings, m_catalog);
    handler->moveToThread(thread);
    connect(thread, &QThread::started, handler, &ConnectionHandler::start);
    // Direct: the main thread may be blocked waiting for this thread to end.
    connect(handler, &ConnectionHandler::finished, thread, &QThread::quit, Qt::DirectConnection);
    // When the thread ends, the handler is deleted and, in the listener's thread, the pair is
    // dropped and the thread is deleted.
    connect(thread, &QThread::finished, handler, &QObject::deleteLater);
    connect(thread, &QThread::finished, this, [this, thread] {
        for (qsizetype i = 0; i < m_workers.size(); ++i) {
            if (m_workers.at(i).thread == thread) {
                m_workers.removeAt(i);
                break;
            }
        }
        thread->deleteLater();
    });
    m_workers.append({thread, handler});
    thread->start();
}

void Listener::shutdown()
{
    close();
    // Each stop is queued into its worker thread; wait blocks until that thread quits after the
    // handler emits finished.
    const QList<Worker> workers = m_workers;
    for (const Worker &w : workers)
        QMetaObject::invokeMethod(w.handler, &ConnectionHandler::stop, Qt::QueuedConnection);
    for (const Worker &w : workers)
        w.thread->wait();
    m_workers.clear();
}
