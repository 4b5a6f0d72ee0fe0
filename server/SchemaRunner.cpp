/*
 * Brings a Firebird data base up to the newest schema built into the server. schemaFiles maps each
 * resource named "NNN_*.sql" by its leading number. applySchema makes the version table when it is
 * missing, then runs every file numbered above the highest recorded version, one statement at a
 * time, each committed on its own through executeCommitted. A file's number is recorded only after
 * all its statements succeed. On failure it stops with the file name, the data base's message and
 * the statement; statements already committed stay, and the next run starts that file again from
 * its first statement.
 */
#include "server/SchemaRunner.h"

#include "server/Database.h"
#include "server/ScriptSplitter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>

#include <map>

namespace {

const QString SchemaFolder = QStringLiteral(":/zelm/schema");

std::map<int, QString> schemaFiles()
{
    // std::map keeps the versions in numeric order, so "10_x.sql" comes after "9_x.sql" whatever
    // the name order; when two files share a number, the one later in name order overwrites the
    // other.
    std::map<int, QString> files;
    const QStringList names = QDir(SchemaFolder).entryList({QStringLiteral("*.sql")}, QDir::Files, QDir::Name);
    static const QRegularExpression number(QStringLiteral("^(\\d+)_"));
    for (const QString &name : names) {
        const auto match = number.match(name);
        // Names without leading digits followed by "_" are not schema files and are ignored.
        if (match.hasMatch())
            files[match.captured(1).toInt()] = SchemaFolder + u'/' + name;
    }
    return files;
}

bool versionTableExists(QSqlDatabase &db)
{
    QSqlQuery q(db);
    // RDB$RELATIONS is Firebird's catalogue of tables; unquoted names are stored in upper case, so
    // the lookup uses the upper-case name.
    q.exec(QStringLiteral("SELECT 1 FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = 'TB_VERSAO_ESQUEMA'"));
    const bool found = q.next();
    q.finish();
    return found;
}

} // namespace

bool executeCommitted(QSqlDatabase &db, const QString &statement, QString *error)
{
    db.transaction();
    QSqlQuery q(db);
    // A failed statement is rolled back so the connection is not left with an open transaction.
    if (!q.exec(statement)) {
        *error = databaseMessage(q.lastError());
        q.finish();
        db.rollback();
        return false;
    }
    q.finish();
    if (!db.commit()) {
        *error = databaseMessage(db.lastError());
        return false;
    }
    return true;
}

bool isClientOnlyStatement(const QString &statement)
{
    static const QRegularExpression clientOnly(
        QStringLiteral("^(COMMIT(\\s+WORK)?|SET\\s+(TERM|NAMES|SQL\\s+DIALECT|AUTODDL|ECHO|LIST|HEADING|"
                       "STATS|PLAN|PLANONLY|COUNT|WARNINGS|BAIL|BLOB|TIME|WIDTH)\\b.*)$"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    // Trimmed first so leading blanks don't hide the command: "  set names WIN1252" is skipped,
    // while "SET GENERATOR g TO 0" is not in the list and reaches the data base; \b keeps "SET
    // TERMX" from matching.
    return clientOnly.match(statement.trimmed()).hasMatch();
}

int latestSchemaVersion()
{
    const auto files = schemaFiles();
    // The map's last key is the highest number; 0 when no schema file is built in.
    return files.empty() ? 0 : files.rbegin()->first;
}

int currentSchemaVersion(QSqlDatabase &db)
{
    if (!versionTableExists(db))
        return 0;
    QSqlQuery q(db);
    // MAX over an empty table gives NULL, which reads as version 0.
    q.exec(QStringLiteral("SELECT MAX(vers_nr_versao) FROM tb_versao_esquema"));
    const int version = q.next() ? q.value(0).toInt() : 0;
    q.finish();
    return version;
}

bool applySchema(QSqlDatabase &db, QString *error)
{
    // The table is made in a committed transaction of its own so that currentSchemaVersion can
    // read it right after.
    if (!versionTableExists(db)
        && !executeCommitted(db,
                             QStringLiteral("CREATE TABLE tb_versao_esquema ("
                                            " vers_nr_versao SMALLINT NOT NULL PRIMARY KEY,"
                                            " vers_tx_arquivo VARCHAR(100) NOT NULL,"
                                            " vers_dt_aplicacao TIMESTAMP NOT NULL)"),
                             error))
        return false;

    const int current = currentSchemaVersion(db);
    // With version 3 recorded and files 1 to 5, only 4 and 5 run, in that order.
    for (const auto &[version, path] : schemaFiles()) {
        if (version <= current)
            continue;
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            *error = QStringLiteral("arquivo de esquema ilegível: %1").arg(path);
            return false;
        }
        const QStringList statements = splitScript(QString::fromUtf8(file.readAll()));
        for (const QString &statement : statements) {
            if (isClientOnlyStatement(statement))
                continue;
            QString message;
            if (!executeCommitted(db, statement, &message)) {
                *error = QStringLiteral("esquema %1: %2\n%3").arg(QFileInfo(path).fileName(), message, statement);
                return false;
            }
        }
        // The version row is written only after every statement of the file has succeeded.
        db.transaction();
        QSqlQuery q(db);
        q.prepare(QStringLiteral("INSERT INTO tb_versao_esquema (vers_nr_versao, vers_tx_arquivo, vers_dt_aplicacao)"
                                 " VALUES (?, ?, CURRENT_TIMESTAMP)"));
        q.addBindValue(version);
        q.addBindValue(QFileInfo(path).fileName());
        if (!q.exec()) {
            *error = databaseMessage(q.lastError());
            q.finish();
            db.rollback();
            return false;
        }
        q.finish();
        db.commit();
    }
    return true;
}
