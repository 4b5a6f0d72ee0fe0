/*
 * Writes a client's delta packet under a provider declaration. applyPacket walks rows depth-first,
 * runs the optional row check and calls writeRow, which builds an INSERT, UPDATE or DELETE from
 * the row's status, the table's writable columns and its key fields. Failures are recorded as
 * ResolveError entries with the row path, and the walk stops once they exceed maxErrors. Under a
 * numbering rule, top-level inserts take numbers from reserveNumber, which keeps a counter row in
 * tb_numeracao on the session's lookup connection; each number then flows into linked detail rows
 * before they are written.
 */
#include "server/Resolver.h"

#include "platform/dataset/Decimal.h"
#include "server/Database.h"
#include "server/ProviderCatalog.h"
#include "server/ServerError.h"
#include "server/Session.h"

#include <QHash>
#include <QMutex>
#include <QSqlError>
#include <QSqlQuery>

namespace {

// Firebird's SQL codes of a key already taken and of a lock conflict: the
// numbering tries the next number.
bool isKeyConflict(const QString &code)
{
    // A failure with one of these codes sends numbering on to the next number. Any other failure
    // becomes the row's error.
    return code == QLatin1String("-803") || code == QLatin1String("-913") || code == QLatin1String("-901");
}

// Bounds both the counter's retries and the insert's skips past numbers already taken.
constexpr int MaxNumberingAttempts = 1000;

QString quoted(const QString &identifier)
{
    return identifier; // names come from declarations and the table's columns
}

} // namespace

// Decimal values are bound as their text; every other type passes unchanged.
QVariant bindableValue(const QVariant &value)
{
    if (value.metaType() == QMetaType::fromType<Decimal>())
        return value.value<Decimal>().toString();
    return value;
}

Resolver::Resolver(Session &session, int maxErrors, NumberingRule numbering, RowCheck check)
    : m_session(session), m_maxErrors(maxErrors), m_numbering(std::move(numbering)), m_check(std::move(check))
{
}

void Resolver::apply(const ProviderDef &provider, DataPacket &delta)
{
    std::vector<int> path, detailFields;
    applyPacket(provider, delta, path, detailFields, nullptr, nullptr);
}

// The limit counts errors beyond maxErrors. With maxErrors 2, the third error sets stopped; with
// -1, nothing ever stops the walk.
void Resolver::fail(const std::vector<int> &path, const std::vector<int> &detailFields, const QString &message)
{
    m_errors.push_back({path, detailFields, message});
    if (m_maxErrors >= 0 && int(m_errors.size()) > m_maxErrors)
        m_stopped = true;
}

const QSet<QString> &Resolver::tableColumns(const QString &table)
{
    // Cached per thread under the upper-cased table name and never cleared here, so columns added
    // later are not seen by this thread.
    static thread_local QHash<QString, QSet<QString>> cache;
    const QString key = table.toUpper();
    auto it = cache.find(key);
    if (it != cache.end())
        return *it;
    QSet<QString> columns;
    QSqlQuery q(m_session.db());
    // Computed columns are left out, so writeRow never tries to write them.
    q.prepare(QStringLiteral("SELECT TRIM(rf.RDB$FIELD_NAME) FROM RDB$RELATION_FIELDS rf"
                             " JOIN RDB$FIELDS f ON f.RDB$FIELD_NAME = rf.RDB$FIELD_SOURCE"
                             " WHERE rf.RDB$RELATION_NAME = ? AND f.RDB$COMPUTED_BLR IS NULL"));
    q.addBindValue(key);
    if (!q.exec())
        throw ServerError(databaseMessage(q.lastError()));
    while (q.next())
        columns.insert(q.value(0).toString().toUpper());
    q.finish();
    // An unknown table throws and is not cached, so a later call queries again.
    if (columns.isEmpty())
        throw ServerError(QStringLiteral("Tabela %1 não encontrada no banco de dados.").arg(table));
    return *cache.insert(key, columns);
}

// Returns the primary key columns in their index order, or an empty list when the table has none.
// The result is not cached.
QStringList Resolver::primaryKey(const QString &table)
{
    QSqlQuery q(m_session.db());
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT TRIM(s.RDB$FIELD_NAME) FROM RDB$RELATION_CONSTRAINTS c"
                             " JOIN RDB$INDEX_SEGMENTS s ON s.RDB$INDEX_NAME = c.RDB$INDEX_NAME"
                             " WHERE c.RDB$RELATION_NAME = ? AND c.RDB$CONSTRAINT_TYPE = 'PRIMARY KEY'"
                             " ORDER BY s.RDB$FIELD_POSITION"));
    q.addBindValue(table.toUpper());
    if (!q.exec())
        throw ServerError(databaseMessage(q.lastError()));
    QStringList key;
    while (q.next())
        key << q.value(0).toString();
    return key;
}

// Returns an empty string on success, or the database message on failure. nativeCode is filled
// only on failure, which lets callers recognise key conflicts.
QString Resolver::execute(const QString &sql, const std::vector<QVariant> &values, int *rowsAffected,
                          QString *nativeCode)
{
    QSqlQuery q(m_session.db());
    if (!q.prepare(sql)) {
        if (nativeCode)
            *nativeCode = q.lastError().nativeErrorCode();
        return databaseMessage(q.lastError());
    }
    for (const QVariant &v : values)
        q.addBindValue(bindableValue(v));
    if (!q.exec()) {
        if (nativeCode)
            *nativeCode = q.lastError().nativeErrorCode();
        return databaseMessage(q.lastError());
    }
    *rowsAffected = q.numRowsAffected();
    q.finish();
    return {};
}

qint64 Resolver::reserveNumber(const QString &key, const QString &maxSql, const std::vector<QVariant> &whereValues,
                               qint64 floor)
{
    // On the session's second attachment, in short transactions of its own:
    // the next number above the last one handed out, above what is committed
    // in the table, and at least `floor`. Two sessions updating the counter
    // at once: the later one retries.
    QSqlDatabase &db = m_session.lookupDb();
    // The sessions of this server take numbers one at a time: at once, their
    // counter updates would conflict and all but one start over. Another
    // server on the same data base is still met by the retry.
    static QMutex oneAtATime;
    const QMutexLocker lock(&oneAtATime);
    QString message;
    for (int attempt = 0; attempt < MaxNumberingAttempts; ++attempt) {
        if (!db.transaction())
            throw ServerError(databaseMessage(db.lastError()));
        // next starts at floor and is raised above both the counter's last value and the committed
        // MAX. For example, floor 1, counter 41 and MAX 39 give 42.
        qint64 next = floor;
        bool ok = true;
        {
            QSqlQuery q(db);
            q.prepare(QStringLiteral("SELECT nume_nr_ultimo FROM tb_numeracao WHERE nume_tx_chave = ?"));
            q.addBindValue(key);
            ok = q.exec();
            if (ok && q.next())
                next = std::max(next, q.value(0).toLongLong() + 1);
            q.finish();
        }
        if (ok) {
            QSqlQuery q(db);
            q.prepare(maxSql);
            for (const QVariant &v : whereValues)
                q.addBindValue(bindableValue(v));
            ok = q.exec();
            // MAX over no rows is NULL and leaves next unchanged.
            if (ok && q.next() && !q.value(0).isNull())
                next = std::max(next, q.value(0).toLongLong() + 1);
            q.finish();
        }
        if (ok) {
            QSqlQuery q(db);
            // Creates the counter row on first use and updates it afterwards. The commit is what
            // claims the number for this session.
            q.prepare(QStringLiteral("UPDATE OR INSERT INTO tb_numeracao (nume_tx_chave, nume_nr_ultimo)"
                                     " VALUES (?, ?) MATCHING (nume_tx_chave)"));
            q.addBindValue(key);
            q.addBindValue(next);
            ok = q.exec();
            if (!ok)
                message = databaseMessage(q.lastError());
            q.finish();
        }
        if (ok && db.commit())
            return next;
        // A message from the upsert is kept. Otherwise, when a query or the commit failed, the
        // connection's last error is used.
        if (message.isEmpty())
            message = databaseMessage(db.lastError());
        db.rollback();
    }
    // When every attempt has failed, the last message is thrown rather than returned as a row
    // error.
    throw ServerError(message);
}

QString Resolver::writeRow(const ProviderDef &def, const DataPacket &packet, PacketRow &row, bool numbered)
{
    const QSet<QString> &columns = tableColumns(def.table);
    const FieldDefs &fields = packet.fields;
    // A field is written only if it is plain data rather than a nested packet, flagged for update,
    // a stored column of the table, and not declared read-only.
    auto writable = [&](int i) {
        const FieldDef &f = fields[i];
        return f.kind == FieldKind::Data && f.type != FieldType::DataSet && (f.providerFlags & InUpdate)
               && columns.contains(f.name.toUpper())
               && !def.readOnlyFields.contains(f.name, Qt::CaseInsensitive);
    };
    // Declared key names decide when there are any; otherwise the fields flagged InKey do. Fields
    // that are not stored columns never count.
    auto keyIndexes = [&]() {
        std::vector<int> keys;
        for (int i = 0; i < int(fields.size()); ++i) {
            const bool declared = def.key.isEmpty() ? fields[i].inKey() : def.isKey(fields[i].name);
            if (declared && columns.contains(fields[i].name.toUpper()))
                keys.push_back(i);
        }
        return keys;
    };
    // Keys are matched on original values, so a row another user has changed in the meantime is
    // not found. A null original becomes IS NULL, because = ? never matches NULL.
    auto whereClause = [&](std::vector<QVariant> &values) -> QString {
        if (def.singleRow)
            return {};
        const std::vector<int> keys = keyIndexes();
        if (keys.empty())
            throw ServerError(QStringLiteral("O provedor %1 não tem campos-chave para localizar o registro.")
                                  .arg(def.name));
        QStringList terms;
        for (int i : keys) {
            const QVariant &v = row.originalValue(i);
            if (v.isNull()) {
                terms << quoted(fields[i].name) + QStringLiteral(" IS NULL");
            } else {
                terms << quoted(fields[i].name) + QStringLiteral(" = ?");
                values.push_back(v);
            }
        }
        return QStringLiteral(" WHERE ") + terms.join(QStringLiteral(" AND "));
    };

    int affected = 0;
    std::vector<QVariant> values;
    switch (row.status) {
    case RowStatus::Inserted: {
        if (def.singleRow)
            return QStringLiteral("Esta tabela tem um único registro: não é possível incluir outro.");
        QStringList names, marks;
        for (int i = 0; i < int(fields.size()); ++i) {
            // Null values are left out, so those columns take the table's defaults.
            if (!writable(i) || row.values[i].isNull())
                continue;
            names << quoted(fields[i].name);
            marks << QStringLiteral("?");
            values.push_back(row.values[i]);
        }
        const QString sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                .arg(def.table, names.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
        // Without numbering the row is written once, and the insert's own failure is the row's
        // message.
        if (!numbered)
            return execute(sql, values, &affected);

        // Numbered insert: the number is taken and the row written in the
        // same transaction; a number another session saved first is skipped.
        const int fi = packet.fieldIndex(m_numbering.field);
        // The names go into the statement: only the table's own columns.
        const QStringList named = QStringList(m_numbering.where) << m_numbering.field;
        for (const QString &name : named) {
            const int ni = packet.fieldIndex(name);
            if (ni >= 0 && !columns.contains(fields[ni].name.toUpper()))
                return QStringLiteral("O campo %1 não pertence à tabela %2.").arg(fields[ni].name, def.table);
        }
        // For example, numbering field NR scoped by [SERIE] on table T, with SERIE 'A', gives
        // SELECT MAX(NR) FROM T WHERE SERIE = ? and counter key T.NR|A.
        QString maxSql = QStringLiteral("SELECT MAX(%1) FROM %2").arg(quoted(fields[fi].name), def.table);
        std::vector<QVariant> whereValues;
        QStringList terms;
        for (const QString &w : m_numbering.where) {
            const int wi = packet.fieldIndex(w);
            if (wi < 0)
                continue;
            terms << quoted(fields[wi].name) + QStringLiteral(" = ?");
            // The scope uses the row's new values, so rows with different scope values count
            // separately.
            whereValues.push_back(row.values[wi]);
        }
        if (!terms.isEmpty())
            maxSql += QStringLiteral(" WHERE ") + terms.join(QStringLiteral(" AND "));
        const QString counterKey = (def.table + u'.' + fields[fi].name).toUpper() + u'|'
                                   + [&] {
                                         QStringList parts;
                                         for (const QVariant &v : whereValues)
                                             parts << bindableValue(v).toString();
                                         return parts.join(u'|');
                                     }();
        // The key is cut to 250 characters. A floor of 1 makes the first number on an empty table
        // 1.
        qint64 number = reserveNumber(counterKey.left(250), maxSql, whereValues, 1);
        // Where the number sits among the bound values of the INSERT.
        int position = -1, k = 0;
        // Repeats the INSERT's own filter and order, so k ends up at the number's place among the
        // bound values.
        for (int i = 0; i < int(fields.size()); ++i) {
            if (!writable(i) || row.values[i].isNull())
                continue;
            if (i == fi)
                position = k;
            ++k;
        }
        QString insertSql = sql;
        if (position < 0) {
            // The client left it empty: add the column.
            names << quoted(fields[fi].name);
            marks << QStringLiteral("?");
            // The placeholder appended here is filled in by the loop below.
            values.push_back(QVariant());
            position = int(values.size()) - 1;
            insertSql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                            .arg(def.table, names.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
        }
        QString message;
        // Each attempt advances the number. On a conflict the counter is asked for something above
        // the taken number, and 1 is subtracted because ++number adds it back: 42 taken, counter
        // answers 43, number becomes 42, and the next attempt uses 43.
        for (int attempt = 0; attempt < MaxNumberingAttempts; ++attempt, ++number) {
            // Bound as 64-bit only for LargeInt fields; otherwise the number is narrowed to int.
            values[position] = fields[fi].type == FieldType::LargeInt ? QVariant(number) : QVariant(int(number));
            QString code;
            message = execute(insertSql, values, &affected, &code);

            if (message.isEmpty()) {
                // The number is written back into the row, where applyPacket reports it and copies
                // it into linked details.
                row.values[fi] = values[position];
                return {};
            }
            if (!isKeyConflict(code))
                return message;
            // Taken by a save that did not go through the counter: the next one.
            number = reserveNumber(counterKey.left(250), maxSql, whereValues, number + 1) - 1;
        }
        return message;
    }
    case RowStatus::Modified: {
        QStringList sets;
        for (int i = 0; i < int(fields.size()); ++i) {
            // Only changed, writable fields are set. If none changed, the row is left alone and
            // counts as a success.
            if (!writable(i) || !row.changed(i))
                continue;
            sets << quoted(fields[i].name) + QStringLiteral(" = ?");
            values.push_back(row.values[i]);
        }
        if (sets.isEmpty())
            return {};
        // Key values are appended after the SET values, matching the order of the placeholders.
        const QString where = whereClause(values);
        const QString message = execute(
            QStringLiteral("UPDATE %1 SET %2%3").arg(def.table, sets.join(QStringLiteral(", ")), where), values,
            &affected);
        if (!message.isEmpty())
            return message;
        break;
    }
    case RowStatus::Deleted: {
        if (def.singleRow)
            return QStringLiteral("Esta tabela tem um único registro: ele não pode ser excluído.");
        const QString where = whereClause(values);
        const QString message = execute(QStringLiteral("DELETE FROM %1%2").arg(def.table, where), values, &affected);
        if (!message.isEmpty())
            return message;
        break;
    }
    case RowStatus::Unmodified:
        return {};
    }
    // Zero affected rows on an update or delete means the original key values no longer matched
    // any row.
    if (affected == 0)
        return QStringLiteral("Registro não encontrado: ele foi alterado ou excluído por outro usuário.");
    return {};
}

void Resolver::applyPacket(const ProviderDef &def, DataPacket &packet, std::vector<int> &path,
                           std::vector<int> &detailFields, const DataPacket *master, const PacketRow *masterRow)
{
    // A read-only or table-less detail throws and ends the whole apply, not just one row.
    if (def.readOnly || def.table.isEmpty())
        throw ServerError(QStringLiteral("O provedor %1 é somente leitura.").arg(def.name));

    // Nested packets of each row, matched to the detail declarations by name.
    const std::vector<int> nested = packet.detailFieldIndexes();
    std::vector<const ProviderDef *> detailDefs;
    for (int fi : nested) {
        const ProviderDef *found = nullptr;
        for (const ProviderDef &d : def.details)
            if (d.name.compare(packet.fields[fi].name, Qt::CaseInsensitive) == 0)
                found = &d;
        detailDefs.push_back(found);
    }

    // Numbering applies only to the top-level packet, and only when that packet has the numbering
    // field.
    const bool numbered = master == nullptr && m_numbering.active() && packet.fieldIndex(m_numbering.field) >= 0;

    for (int r = 0; r < int(packet.rows.size()) && !m_stopped; ++r) {
        PacketRow &row = packet.rows[r];
        path.push_back(r);

        // A new detail row takes its link fields from its master.
        if (master && row.status == RowStatus::Inserted) {
            for (const QString &link : def.link) {
                const int di = packet.fieldIndex(link);
                const int mi = master->fieldIndex(link);
                if (di >= 0 && mi >= 0 && row.values[di].isNull())
                    row.values[di] = masterRow->values[mi];
            }
        }

        auto applyDetails = [&]() {
            // Empty detail packets are skipped. detailFields records index k for errors raised
            // during the recursion.
            for (size_t k = 0; k < nested.size() && k < row.details.size() && !m_stopped; ++k) {
                if (row.details[k].rows.empty())
                    continue;
                if (!detailDefs[k])
                    throw ServerError(QStringLiteral("O provedor %1 não declara o detalhe %2.")
                                          .arg(def.name, packet.fields[nested[k]].name));
                detailFields.push_back(int(k));
                applyPacket(*detailDefs[k], row.details[k], path, detailFields, &packet, &row);
                detailFields.pop_back();
            }
        };

        QString message;
        if (row.status != RowStatus::Unmodified && m_check)
            message = m_check(def, packet, row);
        if (row.status == RowStatus::Deleted) {
            // Details go first so that their master can be deleted.
            const size_t before = m_errors.size();
            if (message.isEmpty())
                applyDetails();
            if (message.isEmpty() && m_errors.size() == before && !m_stopped)
                message = writeRow(def, packet, row, false);
            if (!message.isEmpty())
                fail(path, detailFields, message);
        } else {
            // A row refused by the check is never written, and its details are not applied.
            if (message.isEmpty())
                message = writeRow(def, packet, row, numbered && row.status == RowStatus::Inserted);
            if (!message.isEmpty()) {
                fail(path, detailFields, message);
            } else {
                if (numbered && row.status == RowStatus::Inserted) {
                    const int fi = packet.fieldIndex(m_numbering.field);
                    m_assigned.push_back({r, packet.fields[fi].name, row.values[fi].toLongLong()});
                    // The master's number reaches its nested rows.
                    for (size_t k = 0; k < nested.size() && k < row.details.size(); ++k) {
                        // Only details whose link includes the numbering field receive the number,
                        // in every one of their rows, overwriting any value the client sent.
                        if (!detailDefs[k] || !detailDefs[k]->link.contains(m_numbering.field, Qt::CaseInsensitive))
                            continue;
                        DataPacket &detail = row.details[k];
                        const int di = detail.fieldIndex(m_numbering.field);
                        if (di >= 0)
                            for (PacketRow &dr : detail.rows)
                                dr.values[di] = row.values[fi];
                    }
                }
                // Details of an inserted or modified row are written after it, so a new master
                // exists before its details.
                applyDetails();
            }
        }
        // Pops this row's index so the path matches the next row.
        path.pop_back();
    }
}
