#pragma once

#include <QSqlDatabase>
#include <QString>

struct ServerSettings;

// Creates an empty Firebird data base file (UTF8, dialect 3) through the
// client library: the SQL driver cannot create data bases.
bool createDatabaseFile(const QString &path, const QString &user, const QString &password,
                        QString *error);

// One attachment to the data base, opened in the calling thread and closed
// (and unregistered) when this object dies. Qt's SQL connections belong to
// the thread that made them, so every connection thread owns one of these.
class Attachment
{
public:
    Attachment(const ServerSettings &settings, const QString &name);
    ~Attachment();
    Attachment(const Attachment &) = delete;
    Attachment &operator=(const Attachment &) = delete;

    bool isOpen() const { return m_db.isOpen(); }
    QString errorText() const { return m_error; }
    QSqlDatabase &db() { return m_db; }

private:
    QString m_name;
    QSqlDatabase m_db;
    QString m_error;
};

// Creates the embedded data base on first start and brings its schema up to
// date. Returns false with a message when the server cannot run.
bool prepareDatabase(const ServerSettings &settings, QString *error);

// The data base's message for a failed statement, without the driver's suffix.
QString databaseMessage(const class QSqlError &error);
