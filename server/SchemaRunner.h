#pragma once

#include <QSqlDatabase>
#include <QString>

// The schema lives in numbered SQL files ("001_....sql") built into the
// server. Each file is one schema version, applied once, in order, and
// recorded in tb_versao_esquema.
int latestSchemaVersion();
int currentSchemaVersion(QSqlDatabase &db);
bool applySchema(QSqlDatabase &db, QString *error);

// Runs one statement in a transaction of its own (DDL must be committed
// before the next statement can use what it made).
bool executeCommitted(QSqlDatabase &db, const QString &statement, QString *error);

// Statements of isql's own (COMMIT between statements, SET TERM, SET NAMES,
// SET SQL DIALECT...) that the server does not send to the data base.
bool isClientOnlyStatement(const QString &statement);
