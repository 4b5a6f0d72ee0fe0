#pragma once

#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <map>
#include <memory>
#include <vector>

// A named provider as the server declares it (providers/*.json): the SELECT
// it opens (with :named parameters), the table its updates go to, the key
// fields that find a row, nested detail providers with their link fields.
struct ProviderDef
{
    QString name;
    bool generic = false;       // "dspSQL": opens and executes the client's SQL
    QString sql;
    QString table;              // empty: read-only
    QStringList key;
    bool readOnly = false;
    bool singleRow = false;     // a table of one row: updates need no key
    QStringList readOnlyFields; // shown, never written
    QStringList secretFields;   // sent to administrators only
    // Who may use it besides ordinary logins: "setup" (the settings row) and
    // "users" (the users table) are what support reads on a configured
    // installation.
    QString access;
    // Nested details: their field in the master is "qry" + name... as declared.
    QStringList link;           // detail fields equal to the master's fields of the same name
    std::vector<ProviderDef> details;

    // Parameter names of the SELECT, in order of first appearance.
    QStringList paramNames() const;
    bool isSecret(const QString &field) const;
    bool isKey(const QString &field) const;
};

class ProviderCatalog
{
public:
    // Reads the declarations built into the server.
    bool loadBuiltIn(QString *error);
    bool loadJson(const QByteArray &json, QString *error);

    const ProviderDef *find(const QString &name) const;
    // The named provider that writes `table` (its rules hold whoever writes
    // the table), or null.
    const ProviderDef *findByTable(const QString &table) const;
    std::vector<QString> names() const;

private:
    std::map<QString, ProviderDef> m_providers; // by upper-case name
};

// ":name" placeholders of a statement, outside literals and quoted names.
QStringList sqlParameterNames(const QString &sql);
