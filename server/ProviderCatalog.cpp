/*
 * Loads provider definitions from JSON into a map keyed by upper-cased name and answers lookups by
 * name or by table. parseProvider checks each object and recurses into its details. loadJson
 * rejects a name declared twice across all loads. loadBuiltIn feeds each .json resource to
 * loadJson in name order. sqlParameterNames lists the :name placeholders of a SELECT.
 */
#include "server/ProviderCatalog.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>

namespace {

// A missing or non-array value gives an empty list.
QStringList stringList(const QJsonValue &value)
{
    QStringList list;
    for (const QJsonValue &v : value.toArray())
        list.append(v.toString());
    return list;
}

bool parseProvider(const QJsonObject &o, ProviderDef &def, QString *error)
{
    def.name = o.value(QLatin1String("name")).toString();
    if (def.name.isEmpty()) {
        *error = QStringLiteral("provedor sem nome");
        return false;
    }
    def.generic = o.value(QLatin1String("generic")).toBool();
    def.sql = o.value(QLatin1String("sql")).toString();
    def.table = o.value(QLatin1String("table")).toString();
    def.key = stringList(o.value(QLatin1String("key")));
    // A provider with no table that is not generic is read-only whatever its readOnly flag says.
    def.readOnly = o.value(QLatin1String("readOnly")).toBool() || (def.table.isEmpty() && !def.generic);
    def.singleRow = o.value(QLatin1String("singleRow")).toBool();
    def.readOnlyFields = stringList(o.value(QLatin1String("readOnlyFields")));
    def.secretFields = stringList(o.value(QLatin1String("secretFields")));
    def.access = o.value(QLatin1String("access")).toString();
    def.link = stringList(o.value(QLatin1String("link")));
    // Generic providers may lack both the SELECT and key fields.
    if (!def.generic && def.sql.isEmpty()) {
        *error = QStringLiteral("%1: falta o SELECT").arg(def.name);
        return false;
    }
    // A writable provider needs key fields unless it is single-row.
    if (!def.generic && !def.readOnly && !def.singleRow && def.key.isEmpty()) {
        *error = QStringLiteral("%1: provedor gravável sem campos-chave").arg(def.name);
        return false;
    }
    // Details follow the same rules and must also have link fields; they stay inside their master
    // and are not entered in the catalog by name.
    for (const QJsonValue &d : o.value(QLatin1String("details")).toArray()) {
        ProviderDef detail;
        if (!parseProvider(d.toObject(), detail, error))
            return false;
        if (detail.link.isEmpty()) {
            *error = QStringLiteral("%1: detalhe sem campos de ligação").arg(detail.name);
            return false;
        }
        def.details.push_back(std::move(detail));
    }
    return true;
}

} // namespace

QStringList sqlParameterNames(const QString &sql)
{
    QStringList names;
    const qsizetype n = sql.size();
    // Text between single or double quotes is skipped. For example "A = :Cod AND B = ':x' AND C =
    // :cod" gives only Cod: ':x' is a literal, and :cod repeats Cod ignoring case.
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = sql.at(i);
        if (c == u'\'' || c == u'"') {
            for (++i; i < n && sql.at(i) != c; ++i) {
            }
            continue;
        }
        // The colon must be followed by a letter or underscore, so ":1" is not a parameter.
        if (c == u':' && i + 1 < n && (sql.at(i + 1).isLetter() || sql.at(i + 1) == u'_')) {
            qsizetype j = i + 1;
            while (j < n && (sql.at(j).isLetterOrNumber() || sql.at(j) == u'_'))
                ++j;
            const QString name = sql.mid(i + 1, j - i - 1);
            if (!names.contains(name, Qt::CaseInsensitive))
                names.append(name);
            // Set one short because the loop's ++i moves on to j.
            i = j - 1;
        }
    }
    return names;
}

QStringList ProviderDef::paramNames() const
{
    return sqlParameterNames(sql);
}

bool ProviderDef::isSecret(const QString &field) const
{
    return secretFields.contains(field, Qt::CaseInsensitive);
}

bool ProviderDef::isKey(const QString &field) const
{
    return key.contains(field, Qt::CaseInsensitive);
}

bool ProviderCatalog::loadJson(const QByteArray &json, QString *error)
{
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &parseError);
    // A document without a "providers" array loads nothing and still succeeds.
    if (doc.isNull()) {
        *error = parseError.errorString();
        return false;
    }
    for (const QJsonValue &v : doc.object().value(QLatin1String("providers")).toArray()) {
        ProviderDef def;
        // On failure, providers added earlier in the same call stay in the map.
        if (!parseProvider(v.toObject(), def, error))
            return false;
        const QString key = def.name.toUpper();
        if (m_providers.count(key)) {
            *error = QStringLiteral("provedor declarado duas vezes: %1").arg(def.name);
            return false;
        }
        m_providers.emplace(key, std::move(def));
    }
    return true;
}

bool ProviderCatalog::loadBuiltIn(QString *error)
{
    const QDir folder(QStringLiteral(":/zelm/providers"));
    // Sorting by name fixes the load order, and with it which file reports a duplicate.
    for (const QString &name : folder.entryList({QStringLiteral("*.json")}, QDir::Files, QDir::Name)) {
        QFile file(folder.filePath(name));
        if (!file.open(QIODevice::ReadOnly)) {
            *error = name;
            return false;
        }
        QString message;
        if (!loadJson(file.readAll(), &message)) {
            *error = name + QStringLiteral(": ") + message;
            return false;
        }
    }
    return true;
}

const ProviderDef *ProviderCatalog::find(const QString &name) const
{
    // Names match ignoring case because the keys were stored upper-cased.
    const auto it = m_providers.find(name.toUpper());
    return it == m_providers.end() ? nullptr : &it->second;
}

const ProviderDef *ProviderCatalog::findByTable(const QString &table) const
{
    // Only writable, non-generic providers match; if several share the table, the first met while
    // iterating the map is returned.
    for (const auto &[key, def] : m_providers)
        if (!def.generic && !def.readOnly && def.table.compare(table, Qt::CaseInsensitive) == 0)
            return &def;
    return nullptr;
}

std::vector<QString> ProviderCatalog::names() const
{
    std::vector<QString> list;
    for (const auto &[key, def] : m_providers)
        list.push_back(def.name);
    return list;
}
