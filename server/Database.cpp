/*
 * Prepares the Firebird data base for the server. createDatabaseFile runs CREATE DATABASE through
 * the client library, and Attachment holds a named Qt SQL connection for as long as it lives.
 * prepareDatabase creates a missing embedded file, then applies the schema through a temporary
 * attachment. databaseMessage picks the server's own text out of a QSqlError.
 */
#include "server/Database.h"

#include "server/SchemaRunner.h"
#include "server/ServerSettings.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlError>

#include <ibase.h>

bool createDatabaseFile(const QString &path, const QString &user, const QString &password,
                        QString *error)
{
    // Single quotes are doubled so each value stays inside its literal; for example O'Brien
    // becomes 'O''Brien'.
    QString sql = QStringLiteral("CREATE DATABASE '%1' USER '%2'")
                      .arg(QString(path).replace(u'\'', QLatin1String("''")),
                           QString(user).replace(u'\'', QLatin1String("''")));
    if (!password.isEmpty())
        sql += QStringLiteral(" PASSWORD '%1'").arg(QString(password).replace(u'\'', QLatin1String("''")));
    sql += QStringLiteral(" PAGE_SIZE 8192 DEFAULT CHARACTER SET UTF8");
    const QByteArray utf8 = sql.toUtf8();

    ISC_STATUS_ARRAY status{};
    isc_db_handle db = 0;
    isc_tr_handle tr = 0;
    // With zero handles, execute_immediate creates the file and leaves db attached to it; it is
    // detached right after success.
    if (isc_dsql_execute_immediate(status, &db, &tr, 0, utf8.constData(), SQL_DIALECT_V6, nullptr)) {
        char buffer[512];
        const ISC_STATUS *vector = status;
        QString message;
        // fb_interpret advances `vector` one message at a time; the messages are joined with
        // spaces.
        while (fb_interpret(buffer, sizeof buffer, &vector)) {
            if (!message.isEmpty())
                message += u' ';
            message += QString::fromLocal8Bit(buffer);
        }
        *error = message;
        return false;
    }
    isc_detach_database(status, &db);
    return true;
}

Attachment::Attachment(const ServerSettings &settings, const QString &name) : m_name(name)
{
    m_db = QSqlDatabase::addDatabase(QStringLiteral("QIBASE"), name);
    m_db.setDatabaseName(settings.databasePath());
    m_db.setUserName(settings.user);
    m_db.setPassword(settings.password);
    m_db.setConnectOptions(QStringLiteral("ISC_DPB_LC_CTYPE=UTF8"));
    if (!m_db.open())
        m_error = databaseMessage(m_db.lastError());
}

Attachment::~Attachment()
{
    m_db.close();
    // Dropping this handle before removeDatabase leaves no copy of the connection alive when Qt
    // removes it.
    m_db = QSqlDatabase();
    QSqlDatabase::removeDatabase(m_name);
}

bool prepareDatabase(const ServerSettings &settings, QString *error)
{
    if (settings.isEmbedded()) {
        const QString path = settings.databasePath();
        if (!QFileInfo::exists(path)) {
            QDir().mkpath(QFileInfo(path).absolutePath());
            if (!createDatabaseFile(path, settings.user, settings.password, error))
                return false;
        }
    }
    // The attachment closes and unregisters itself when this function returns, after the schema
    // has been applied.
    Attachment attachment(settings, QStringLiteral("zelm_schema"));
    if (!attachment.isOpen()) {
        *error = attachment.errorText();
        return false;
    }
    return applySchema(attachment.db(), error);
}

QString databaseMessage(const QSqlError &error)
{
    // The server's text is preferred; the driver's text is the fallback when it is empty.
    QString text = error.databaseText().trimmed();
    if (text.isEmpty())
        text = error.text().trimmed();
    return text;
}
