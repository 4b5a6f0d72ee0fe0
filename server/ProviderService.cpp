/*
 * Serves a session's provider requests: it opens a provider's SELECT as a data packet with nested
 * detail packets, lists a statement's parameters, executes the generic provider's SQL, and applies
 * a client's delta through a Resolver. Every request first resolves its declaration with
 * providerFor, which also applies the restricted-session rule. For the generic provider, sqlOf
 * takes the statement from the request. PacketReader builds packets recursively: definitions come
 * from the result record, catalog marks from markFields, then one nested packet per detail for
 * each row. applyDelta opens its own transaction unless the session already holds one, and answers
 * with the resolver's errors and assigned numbers.
 */
#include "server/ProviderService.h"

#include "platform/remote/Protocol.h"
#include "platform/remote/WireValues.h"
#include "platform/dataset/DataSetError.h"
#include "server/Database.h"
#include "server/PacketBuilder.h"
#include "server/ProviderCatalog.h"
#include "server/Resolver.h"
#include "server/SenhaSuporte.h"
#include "server/ServerError.h"
#include "server/Session.h"
#include "server/UpdatableTable.h"

#include <QCborArray>
#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>
#include <limits>

namespace {

// A parameter the client did not send comes back as a null QVariant, which binds as SQL NULL.
QVariant paramValue(const Params &params, const QString &name)
{
    const Param *p = params.findParam(name);
    return p ? p->value : QVariant();
}

// Prepares and runs a statement with its :named parameters taken from
// `params` (an absent parameter is NULL).
void runQuery(QSqlQuery &q, const QString &sql, const Params &params)
{
    // Set before prepare, as QSqlQuery requires, so the driver need not keep rows for scrolling
    // back.
    q.setForwardOnly(true);
    if (!q.prepare(sql))
        throw ServerError(databaseMessage(q.lastError()));
    // Each name found in the statement is bound by name. Decimal values pass through bindableValue
    // and are sent as text.
    for (const QString &name : sqlParameterNames(sql))
        q.bindValue(u':' + name, bindableValue(paramValue(params, name)));
    if (!q.exec())
        throw ServerError(databaseMessage(q.lastError()));
}

// Applies the catalog's rules to definitions read from the database: declared key fields get
// InKey, and read-only fields become ReadOnly and lose InUpdate. A null def, as for the generic
// provider or selectPacket, leaves the definitions as the driver reported them.
void markFields(FieldDefs &defs, const ProviderDef *def)
{
    if (!def)
        return;
    for (FieldDef &f : defs) {
        if (def->isKey(f.name))
            f.providerFlags |= InKey;
        if (def->readOnlyFields.contains(f.name, Qt::CaseInsensitive)) {
            f.attributes |= ReadOnly;
            f.providerFlags &= ~InUpdate;
        }
    }
}

class PacketReader
{
public:
    // Whether secrets are hidden is decided once, from the session, when the reader is built.
    PacketReader(Session &session) : m_session(session), m_hideSecrets(!session.isAdministrator()) {}

    // Field definitions of a provider (with its nested details), read from
    // the result of its SELECT with every parameter NULL.
    FieldDefs definitions(const ProviderDef &def)
    {
        // The query runs only for its record's shape. finish releases the cursor before the
        // recursion into deeper details.
        QSqlQuery q(m_session.db());
        runQuery(q, def.sql, Params());
        FieldDefs defs = fieldDefsFromRecord(q.record());
        q.finish();
        markFields(defs, &def);
        // Each detail becomes a DataSet field appended after the data columns, and its children
        // are the detail's own definitions, built recursively.
        for (const ProviderDef &detail : def.details) {
            FieldDef field(detail.name, FieldType::DataSet);
            field.children = definitions(detail);
            defs.push_back(std::move(field));
        }
        return defs;
    }

    DataPacket read(const ProviderDef *def, const QString &sql, const Params &params)
    {
        QSqlQuery q(m_session.db());
        runQuery(q, sql, params);
        DataPacket packet;
        packet.fields = fieldDefsFromRecord(q.record());
        markFields(packet.fields, def);
        // Counts only the database columns, taken before the nested DataSet fields are appended,
        // so the secret blanking below stays within them.
        const int columns = int(packet.fields.size());
        if (def) {
            for (const ProviderDef &detail : def->details) {
                FieldDef field(detail.name, FieldType::DataSet);
                field.children = definitions(detail);
                packet.fields.push_back(std::move(field));
            }
        }
        readRows(q, packet.fields, packet.rows);
        // The master cursor is closed before the per-row detail queries run on the same
        // connection.
        q.finish();

        // Blanking happens in place: the field keeps its definition, and each row carries NULL for
        // it.
        if (def && m_hideSecrets) {
            for (int i = 0; i < columns; ++i)
                if (def->isSecret(packet.fields[i].name))
                    for (PacketRow &row : packet.rows)
                        row.values[i] = QVariant();
        }
        // Each master row runs one query per detail, with the row's link fields as parameters. For
        // example, link [ID] and a row with ID 7 open the detail SELECT with :ID = 7. A link name
        // missing from the master is not added, so it binds NULL.
        if (def && !def->details.empty()) {
            for (PacketRow &row : packet.rows) {
                for (const ProviderDef &detail : def->details) {
                    Params link;
                    for (const QString &name : detail.link) {
                        const int i = packet.fieldIndex(name);
                        if (i >= 0)
                            link.add(name, packet.fields[i].type, row.values[i]);
                    }
                    // A detail's own details are read the same way, one level further down.
                    row.details.push_back(read(&detail, detail.sql, link));
                }
            }
        }
        return packet;
    }

private:
    Session &m_session;
    bool m_hideSecrets;
};

// A restricted session passes freely only to providers with an access tag. For any other provider,
// checkNotRestricted applies the session's restriction.
const ProviderDef &providerFor(Session &session, const QCborMap &request)
{
    const QString name = request.value(Protocol::Key::Provider).toString();
    const ProviderDef *def = session.catalog().find(name);
    if (!def)
        throw ServerError(QStringLiteral("Provedor desconhecido: %1").arg(name));
    if (session.isRestricted() && def->access.isEmpty())
        session.checkNotRestricted();
    return *def;
}

// Only the generic provider takes its SQL from the request, and that SQL must pass checkFreeSql.
// Every other provider ignores the command text.
QString sqlOf(Session &session, const ProviderDef &def, const QCborMap &request)
{
    if (!def.generic)
        return def.sql;
    const QString sql = request.value(Protocol::Key::CommandText).toString();
    if (sql.trimmed().isEmpty())
        throw ServerError(QStringLiteral("O provedor %1 precisa do texto do comando.").arg(def.name));
    session.checkFreeSql(sql);
    return sql;
}

QCborMap openProvider(Session &session, const QCborMap &request)
{
    const ProviderDef &def = providerFor(session, request);
    const QString sql = sqlOf(session, def, request);
    const Params params = paramsFromWire(request.value(Protocol::Key::Params));
    DataPacket packet;
    // The generic provider reads with no declaration, so its packet has no key, read-only or
    // secret marks and no details.
    session.inWriteTransaction([&] { packet = PacketReader(session).read(def.generic ? nullptr : &def, sql, params); });
    QCborMap answer;
    answer.insert(Protocol::Key::Packet, packetToWire(packet));
    return answer;
}

// The statement is not run. The answer lists its parameter names with no values, in the order
// sqlParameterNames gives.
QCborMap fetchParams(Session &session, const QCborMap &request)
{
    const ProviderDef &def = providerFor(session, request);
    const QString sql = sqlOf(session, def, request);
    Params params;
    for (const QString &name : sqlParameterNames(sql))
        params.add(name);
    QCborMap answer;
    answer.insert(Protocol::Key::Params, paramsToWire(params));
    return answer;
}

QCborMap executeCommand(Session &session, const QCborMap &request)
{
    const ProviderDef &def = providerFor(session, request);
    // The rows-affected count is read before finish. Any named, non-generic provider is refused.
    if (!def.generic)
        throw ServerError(QStringLiteral("O provedor %1 não executa comandos.").arg(def.name));
    const QString sql = sqlOf(session, def, request);
    const Params params = paramsFromWire(request.value(Protocol::Key::Params));
    int affected = 0;
    session.inWriteTransaction([&] {
        QSqlQuery q(session.db());
        runQuery(q, sql, params);
        affected = q.numRowsAffected();
        q.finish();
    });
    QCborMap answer;
    answer.insert(Protocol::Key::RowsAffected, affected);
    return answer;
}

// Who may write what beyond the provider's own rules: the users table is the
// administrator's; others may change only their own password.
QString checkRow(Session &session, const ProviderDef &def, const DataPacket &packet, const PacketRow &row)
{
    // "zelm" and "suporte" keep their rows and their names, whoever asks.
    for (int i = 0; def.access == QLatin1String("users") && i < int(packet.fields.size()); ++i) {
        // For the users provider, a key field whose original value is one of the two built-in
        // logins may not be deleted or changed. Inserted rows are not checked here.
        const QString was = row.originalValue(i).toString().trimmed();
        if (def.isKey(packet.fields[i].name) && row.status != RowStatus::Inserted
            && (row.status == RowStatus::Deleted || row.changed(i))
            && (was.compare(QLatin1String("zelm"), Qt::CaseInsensitive) == 0
                || was.compare(QLatin1String(LoginSuporteAscii), Qt::CaseInsensitive) == 0))
            return QStringLiteral("Este usuário é um usuário padrão do sistema, portanto não pode ser excluído.");
    }
    // Beyond that, only the users provider is limited, and an administrator passes.
    if (def.access != QLatin1String("users") || session.isAdministrator())
        return {};
    const QString refused = QStringLiteral("Acesso negado: somente o administrador pode alterar os usuários.");
    // A non-administrator may only modify rows, so inserts and deletes are refused.
    if (row.status != RowStatus::Modified)
        return refused;
    // The row must be the caller's own, meaning each key field's original value equals the login
    // case-insensitively, and only secret fields may change. For example, changing one's own
    // password passes, while renaming oneself is refused.
    for (int i = 0; i < int(packet.fields.size()); ++i) {
        if (def.isKey(packet.fields[i].name)) {
            if (row.originalValue(i).toString().compare(session.login(), Qt::CaseInsensitive) != 0)
                return refused;
        }
        if (row.changed(i) && !def.isSecret(packet.fields[i].name))
            return refused;
    }
    return {};
}

// What the generic provider writes: the one table of the client's SELECT,
// under the rules of the named provider of that table when there is one; the
// rows are found by the fields the client flagged as key, or else by the
// table's primary key.
ProviderDef genericTarget(Session &session, Resolver &resolver, const ProviderDef &generic, const QString &sql,
                          const DataPacket &delta)
{
    // An empty name means the client's SELECT is not a single writable table.
    const QString table = updatableTableOf(sql);
    if (table.isEmpty())
        throw ServerError(QStringLiteral("O provedor %1 só grava o resultado de um SELECT de uma única tabela.")
                              .arg(generic.name));
    ProviderDef target;
    // The rules of a named provider for the same table apply, but its key, details and link do
    // not.
    if (const ProviderDef *named = session.catalog().findByTable(table)) {
        target.access = named->access;
        target.singleRow = named->singleRow;
        target.readOnlyFields = named->readOnlyFields;
        target.secretFields = named->secretFields;
    }
    target.name = generic.name;
    target.table = table;
    // Fields the client flagged as key take precedence. The table's declared primary key is used
    // only when none are flagged.
    for (const FieldDef &f : delta.fields)
        if (f.kind == FieldKind::Data && f.inKey())
            target.key << f.name;
    if (target.key.isEmpty())
        target.key = resolver.primaryKey(table);
    return target;
}

QCborMap applyDelta(Session &session, const QCborMap &request)
{
    const ProviderDef &named = providerFor(session, request);
    // Applying always needs an unrestricted session, whatever the provider's access tag.
    session.checkNotRestricted();
    const QString sql = named.generic ? sqlOf(session, named, request) : QString();
    DataPacket delta;
    try {
        delta = packetFromWire(request.value(Protocol::Key::Delta));
    } catch (const DataSetError &e) {
        // Delta decoding errors surface as ServerError, the one error type this service throws.
        throw ServerError(e.message());
    }
    // An absent maxErrors defaults to -1, which never stops the resolver. Values are clamped into
    // int range, so -7 becomes -1 and 5000000000 becomes INT_MAX.
    const int maxErrors = int(std::clamp<qint64>(wireInteger(request.value(QLatin1String("maxErrors")), -1), -1,
                                                 std::numeric_limits<int>::max()));
    NumberingRule numbering;
    // The numbering rule names the field to number and the fields that scope its counter. With no
    // field, the resolver numbers nothing.
    const QCborMap rule = request.value(Protocol::Key::Numbering).toMap();
    numbering.field = rule.value(Protocol::Key::Field).toString();
    for (const QCborValue &w : rule.value(Protocol::Key::Where).toArray())
        numbering.where << w.toString();

    // The check runs checkRow with this session on every changed row before it is written.
    Resolver resolver(session, maxErrors, numbering,
                      [&session](const ProviderDef &d, const DataPacket &p, const PacketRow &r) {
                          return checkRow(session, d, p, r);
                      });
    ProviderDef generic;
    if (named.generic)
        generic = genericTarget(session, resolver, named, sql, delta);
    // def refers either to the local generic copy or to the catalog entry, and both outlive the
    // apply.
    const ProviderDef &def = named.generic ? generic : named;
    // Inside a transaction the session already holds, the apply joins it and nothing is committed
    // here.
    if (session.inTransaction()) {
        resolver.apply(def, delta);
    } else {
        // On its own the apply is one transaction: kept when the errors stay
        // within the limit, undone when they pass it.
        QSqlDatabase &db = session.db();
        if (!db.transaction())
            throw ServerError(databaseMessage(db.lastError()));
        try {
            resolver.apply(def, delta);
        } catch (...) {
            db.rollback();
            throw;
        }
        // Passing the error limit rolls everything back, although the errors are still reported.
        // Errors within the limit keep the rows that succeeded.
        if (resolver.stopped()) {
            db.rollback();
        } else if (!db.commit()) {
            const QString message = databaseMessage(db.lastError());
            db.rollback();
            throw ServerError(message);
        }
    }

    QCborArray errors;
    // Each error carries its row path, one row index per nesting level, and the detail field
    // positions taken on the way down.
    for (const ResolveError &e : resolver.errors()) {
        QCborArray path, detail;
        for (int p : e.path)
            path.append(p);
        for (int d : e.detailFields)
            detail.append(d);
        QCborMap m;
        m.insert(Protocol::Key::Path, path);
        m.insert(QLatin1String("detail"), detail);
        m.insert(Protocol::Key::Error, e.message);
        errors.append(m);
    }
    QCborArray assigned;
    // Only numbered rows of the top-level packet appear here, indexed by their row in the delta.
    for (const AssignedNumber &a : resolver.assigned()) {
        QCborMap m;
        m.insert(Protocol::Key::Row, a.row);
        m.insert(Protocol::Key::Field, a.field);
        m.insert(Protocol::Key::Value, a.value);
        assigned.append(m);
    }
    QCborMap answer;
    answer.insert(Protocol::Key::Errors, errors);
    answer.insert(Protocol::Key::Assigned, assigned);
    return answer;
}

} // namespace

// Any op other than the three named ones is treated as an apply.
QCborMap handleProviderRequest(Session &session, const QString &op, const QCborMap &request)
{
    if (op == Protocol::Op::Open)
        return openProvider(session, request);
    if (op == Protocol::Op::FetchParams)
        return fetchParams(session, request);
    if (op == Protocol::Op::Execute)
        return executeCommand(session, request);
    return applyDelta(session, request);
}

QCborValue selectPacket(Session &session, const QString &sql)
{
    // Reads with no provider declaration: no key or read-only marks, no details and no secret
    // blanking.
    return packetToWire(PacketReader(session).read(nullptr, sql, Params()));
}
