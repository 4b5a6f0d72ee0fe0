#pragma once

#include "server/Database.h"

#include <QCborArray>
#include <QCborMap>
#include <QString>

#include <functional>
#include <memory>

struct ServerSettings;
class ProviderCatalog;

// One client connection's state: its data base attachment, who logged in,
// and the transaction it holds open. Lives in the connection's thread.
class Session
{
public:
    Session(const ServerSettings &settings, const ProviderCatalog &catalog, const QString &attachmentName);
    ~Session();

    bool attached() const { return m_attachment.isOpen(); }
    QString attachError() const { return m_attachment.errorText(); }

    // Answers one request; never throws (errors become error answers).
    QCborMap handle(const QCborMap &request);

    // The connection dropped or the server stops: an open transaction is
    // rolled back.
    void end();

    // Who is logged in, for log lines.
    QString describe() const;
    QString lastFailure() const { return m_lastFailure; }

    // --- used by the server methods and providers ---
    QSqlDatabase &db() { return m_attachment.db(); }
    // A second attachment, opened on first use, for reads that must see what
    // other sessions committed after this session's transaction began.
    QSqlDatabase &lookupDb();
    const ProviderCatalog &catalog() const { return m_catalog; }
    bool loggedIn() const { return m_loggedIn; }
    bool isAdministrator() const { return m_loggedIn && m_admin && !m_restricted; }
    // "suporte" on an installation already set up: reads the settings row and
    // the logins, nothing else.
    bool isRestricted() const { return m_restricted; }
    const QString &login() const { return m_login; }
    bool inTransaction() const { return m_inTransaction; }

    void startTransaction();
    void commit();
    void rollback();
    void setLogin(const QString &login, const QString &role, bool admin, bool restricted);
    void clearLogin();

    // Runs `work` inside the session's transaction, or in one of its own that
    // commits when work succeeds and rolls back when it throws.
    void inWriteTransaction(const std::function<void()> &work);

    // Refuses free SQL text that reads the users table for sessions that may
    // not see password scrambles.
    void checkFreeSql(const QString &sql) const;

    // Refuses everything to a restricted session (the reads it may do are
    // checked where they happen).
    void checkNotRestricted() const;

private:
    QCborMap dispatch(const QCborMap &request);

    const ServerSettings &m_settings;
    const ProviderCatalog &m_catalog;
    Attachment m_attachment;
    QString m_attachmentName;
    std::unique_ptr<Attachment> m_lookup;
    bool m_loggedIn = false;
    bool m_admin = false;
    bool m_restricted = false;
    bool m_inTransaction = false;
    QString m_login;
    QString m_role;
    QString m_lastFailure;
};
