/*
 * Dispatches remote methods by name. callMethod finds the name, with or without the class prefix,
 * in a static table, checks the argument count and calls the handler. The handler answers the
 * arguments back, with any out values placed in them, plus a result. Most handlers check the
 * session's rights first and run their SQL inside session.inWriteTransaction or the session's open
 * transaction, turning data base failures into ServerError, whose text goes back to the client.
 * Login sets the user and role that later checks read.
 */
#include "server/ServerMethods.h"

#include "framework/EncryptIt.h"
#include "framework/Windows1252.h"
#include "server/MaxValueCondition.h"
#include "server/ProviderService.h"
#include "server/SchemaRunner.h"
#include "server/ScriptSplitter.h"
#include "server/SenhaSuporte.h"
#include "server/ServerError.h"
#include "server/Session.h"

#include "zelm_version.h"

#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>

#include <map>

namespace {

using Handler = MethodAnswer (*)(Session &, const QCborArray &);

QString argString(const QCborArray &args, int i)
{
    // Null or undefined arguments become an empty string and integers their decimal text, so a
    // number sent for a text parameter still reads.
    const QCborValue v = args.at(i);
    if (v.isNull() || v.isUndefined())
        return {};
    if (v.isInteger())
        return QString::number(v.toInteger());
    return v.toString();
}

MethodAnswer echo(const QCborArray &args, const QCborValue &result = QCborValue())
{
    return MethodAnswer{args, result};
}

void execOrThrow(QSqlQuery &q)
{
    if (!q.exec())
        throw ServerError(databaseMessage(q.lastError()));
}

void execOrThrow(QSqlQuery &q, const QString &sql)
{
    if (!q.exec(sql))
        throw ServerError(databaseMessage(q.lastError()));
}

const QString Kind = QStringLiteral("FIREBIRD");

QString loginAnswer(const QString &status, const QString &role = {}, const QString &name = {})
{
    // For example "OK;FIREBIRD;ro_admin;<name>" on success, or "ERROR-03;FIREBIRD;;" on refusal.
    return status + u';' + Kind + u';' + role + u';' + name;
}

// --- Login -----------------------------------------------------------------

QString doLogin(Session &session, const QString &user, const QString &password, const QString &version)
{
    // Cleared first, so any refused attempt leaves the session logged out even if it was logged in
    // before.
    session.clearLogin();
    // The client's version text must equal the server's exactly, otherwise ERROR-04.
    if (version != QLatin1String(ZELM_VERSION))
        return loginAnswer(QStringLiteral("ERROR-04"));

    QString answer;
    session.inWriteTransaction([&] {
        QSqlQuery q(session.db());
        // The settings row makes the data base usable.
        if (!q.exec(QStringLiteral("SELECT COUNT(*) FROM tb_config")) || !q.next() || q.value(0).toInt() != 1) {
            answer = loginAnswer(QStringLiteral("ERROR-01"));
            return;
        }
        q.finish();
        // Whether the login ZELM exists decides which role the support login gets below.
        execOrThrow(q, QStringLiteral("SELECT COUNT(*) FROM tb_usuario WHERE UPPER(user_tx_login) = 'ZELM'"));
        const bool setUp = q.next() && q.value(0).toInt() > 0;
        q.finish();

        q.prepare(QStringLiteral("SELECT user_tx_login, user_nm_completo, user_tx_role, user_tx_password"
                                 " FROM tb_usuario WHERE UPPER(user_tx_login) = UPPER(?)"));
        q.addBindValue(user);
        execOrThrow(q);
        // Passwords are compared in scrambled form: the typed one is scrambled once and compared
        // with the stored or built-in scramble.
        const QString typedScramble = CifraSenhaUsuario(password);
        // With no matching row, only the support login goes on; any other unknown login gets
        // ERROR-02, and a wrong support password gets ERROR-03.
        if (!q.next()) {
            if (user.compare(QLatin1String(LoginSuporteAscii), Qt::CaseInsensitive) != 0) {
                answer = loginAnswer(QStringLiteral("ERROR-02"));
                return;
            }
            const QString supportScramble = DeWindows1252(QByteArray(
                reinterpret_cast<const char *>(SenhaSuporteCifrada), sizeof SenhaSuporteCifrada));
            if (typedScramble != supportScramble) {
                answer = loginAnswer(QStringLiteral("ERROR-03"));
                return;
            }
            // Support sets the installation up; once the administrator
            // exists it may only look at what the first-run road reads.
            const QString role = setUp ? QStringLiteral("ro_consulta") : QStringLiteral("ro_admin");
            session.setLogin(QLatin1String(LoginSuporteAscii), role, !setUp, setUp);
            answer = loginAnswer(QStringLiteral("OK"), role, QStringLiteral("Suporte do Sistema ZELM"));
            return;
        }
        const QString login = q.value(0).toString();
        const QString name = q.value(1).toString();
        const QString role = q.value(2).toString();
        const QVariant stored = q.value(3);
        q.finish();
        // A row with a null password always refuses the login.
        if (stored.isNull() || stored.toString() != typedScramble) {
            answer = loginAnswer(QStringLiteral("ERROR-03"));
            return;
        }
        // The administrator flag is set only for the role ro_admin, ignoring case and surrounding
        // blanks.
        session.setLogin(login, role, role.trimmed().compare(QLatin1String("ro_admin"), Qt::CaseInsensitive) == 0,
                         false);
        answer = loginAnswer(QStringLiteral("OK"), role, name);
    });
    return answer;
}

MethodAnswer mLogin(Session &session, const QCborArray &args)
{
    // Arguments 0, 1 and 4 are user, password and version; arguments 2 and 3 are not read.
    return echo(args, doLogin(session, argString(args, 0), argString(args, 1), argString(args, 4)));
}

// --- Transactions ----------------------------------------------------------

MethodAnswer mStartTransaction(Session &session, const QCborArray &args)
{
    // Only starting a transaction checks the restriction; commit and rollback are always allowed.
    session.checkNotRestricted();
    session.startTransaction();
    return echo(args);
}

MethodAnswer mCommit(Session &session, const QCborArray &args)
{
    session.commit();
    return echo(args);
}

MethodAnswer mRollback(Session &session, const QCborArray &args)
{
    session.rollback();
    return echo(args);
}

// --- Reading ---------------------------------------------------------------

MethodAnswer mSelect(Session &session, const QCborArray &args)
{
    const QString sql = argString(args, 0);
    session.checkFreeSql(sql);
    QCborArray params = args;
    while (params.size() < 2)
        params.append(QCborValue());
    // The packet replaces the second parameter, which is how the client receives the rows; the
    // result stays null.
    session.inWriteTransaction([&] { params[1] = selectPacket(session, sql); });
    return MethodAnswer{params, QCborValue()};
}

bool isIdentifier(const QString &name)
{
    // Table and field are pasted into the SQL text, so only names of this shape are accepted: a
    // letter, then up to 30 letters, digits, "_" or "$". "TB_OBRA" passes; "tb obra" and "1a" do
    // not.
    static const QRegularExpression identifier(QStringLiteral("^[A-Za-z][A-Za-z0-9_$]{0,30}$"));
    return identifier.match(name).hasMatch();
}

MethodAnswer mMaxValue(Session &session, const QCborArray &args)
{
    session.checkNotRestricted();
    const QString table = argString(args, 0).trimmed();
    const QString field = argString(args, 1).trimmed();
    if (!isIdentifier(table) || !isIdentifier(field))
        throw ServerError(QStringLiteral("Nome de tabela ou de campo inválido: %1.%2").arg(table, field));
    session.checkFreeSql(table);
    const MaxValueCondition condition = parseMaxValueCondition(argString(args, 2));
    if (!condition.valid)
        throw ServerError(QStringLiteral("Condição inválida para o maior valor: %1").arg(argString(args, 2)));

    // Names go into the text and condition values are bound. With table tb_obra, field nr and one
    // term emp = 5, the SQL is "SELECT MAX(nr) FROM tb_obra WHERE emp = ?" with 5 bound.
    QString sql = QStringLiteral("SELECT MAX(%1) FROM %2").arg(field, table);
    for (qsizetype i = 0; i < condition.terms.size(); ++i)
        sql += (i == 0 ? QStringLiteral(" WHERE ") : QStringLiteral(" AND "))
               + condition.terms.at(i).column + QStringLiteral(" = ?");
    qint64 max = 0;
    session.inWriteTransaction([&] {
        QSqlQuery q(session.db());
        q.prepare(sql);
        for (const auto &term : condition.terms)
            q.addBindValue(term.value);
        execOrThrow(q);
        // An empty table, or only nulls in the field, gives NULL and the answer stays 0.
        if (q.next() && !q.value(0).isNull())
            max = q.value(0).toLongLong();
        q.finish();
    });
    QCborArray params = args;
    while (params.size() < 4)
        params.append(QCborValue());
    // The maximum goes back in the fourth parameter, not in the result.
    params[3] = max;
    return MethodAnswer{params, QCborValue()};
}

// --- Scripts ---------------------------------------------------------------

MethodAnswer mExecuteScript(Session &session, const QCborArray &args)
{
    const QString script = argString(args, 0);
    session.checkFreeSql(script);
    int executed = 0;
    for (const QString &statement : splitScript(script)) {
        if (isClientOnlyStatement(statement))
            continue;
        // Inside the client's transaction a failure throws and leaves commit or rollback to the
        // client; statements already run stay in that transaction.
        if (session.inTransaction()) {
            QSqlQuery q(session.db());
            execOrThrow(q, statement);
            q.finish();
        } else {
            // Outside a transaction each statement commits on its own, so
            // that a table made by the block can be used by its next lines.
            QString error;
            if (!executeCommitted(session.db(), statement, &error))
                throw ServerError(error);
        }
        // Counts only statements sent to the data base, so the answer "OK;n" leaves out skipped
        // client-only ones.
        ++executed;
    }
    return echo(args, QStringLiteral("OK;%1").arg(executed));
}

// --- Users -----------------------------------------------------------------

void checkAdministrator(Session &session)
{
    if (!session.isAdministrator())
        throw ServerError(QStringLiteral("Somente o administrador pode alterar ou excluir logins."));
}

MethodAnswer mAlteraGrupoLogin(Session &session, const QCborArray &args)
{
    checkAdministrator(session);
    session.inWriteTransaction([&] {
        QSqlQuery q(session.db());
        q.prepare(QStringLiteral("UPDATE tb_usuario SET user_tx_role = ?"
                                 " WHERE UPPER(user_tx_login) = UPPER(?) AND user_tx_role = ?"));
        // Bind order follows the placeholders: new role (argument 2), login (argument 0), old role
        // (argument 1).
        q.addBindValue(argString(args, 2));
        q.addBindValue(argString(args, 0));
        q.addBindValue(argString(args, 1));
        execOrThrow(q);
        // Zero rows means no login with that old group; the login match ignores case.
        if (q.numRowsAffected() != 1)
            throw ServerError(QStringLiteral("Login %1 com o grupo %2 não encontrado.")
                                  .arg(argString(args, 0), argString(args, 1)));
    });
    return echo(args);
}

MethodAnswer mExcluiLogin(Session &session, const QCborArray &args)
{
    checkAdministrator(session);
    const QString login = argString(args, 0);
    const QString lower = login.trimmed().toLower();
    // The built-in logins are compared trimmed and in lower case, so " ZELM " is refused as well.
    if (lower == QLatin1String("zelm") || lower == QLatin1String(LoginSuporteAscii))
        throw ServerError(QStringLiteral("Este usuário é um usuário padrão do sistema, portanto não pode ser excluído."));
    session.inWriteTransaction([&] {
        QSqlQuery q(session.db());
        q.prepare(QStringLiteral("DELETE FROM tb_usuario WHERE UPPER(user_tx_login) = UPPER(?)"));
        q.addBindValue(login);
        execOrThrow(q);
        if (q.numRowsAffected() != 1)
            throw ServerError(QStringLiteral("Login %1 não encontrado.").arg(login));
    });
    return echo(args);
}

// Methods whose tables come with the budget and catalogue schema versions.
MethodAnswer notYet(const char *name)
{
    // Always throws; the return type only lets it fill a handler's place.
    throw ServerError(QStringLiteral("O método %1 ainda não está disponível neste servidor.")
                          .arg(QLatin1String(name)));
}

// Each expands to a handler with the table's signature that ignores its arguments.
#define NOT_YET(name) \
    MethodAnswer m##name(Session &, const QCborArray &) { return notYet(#name); }
NOT_YET(DuplicateInsumo)
NOT_YET(DuplicateServico)
NOT_YET(DuplicateEmpreendimento)
NOT_YET(DeleteEmpreendimento)
NOT_YET(DeleteObra)
NOT_YET(SubstituiInsumoComposicao)
NOT_YET(RenomeiaFonte)
#undef NOT_YET

struct MethodInfo
{
    int paramCount;
    Handler handler;
};

const std::map<QString, MethodInfo> &methods()
{
    // Built once on first use; each count is the exact number of arguments callMethod demands for
    // that method.
    static const std::map<QString, MethodInfo> table{
        {QStringLiteral("StartTransaction"), {0, mStartTransaction}},
        {QStringLiteral("Commit"), {0, mCommit}},
        {QStringLiteral("Rollback"), {0, mRollback}},
        {QStringLiteral("DuplicateInsumo"), {8, mDuplicateInsumo}},
        {QStringLiteral("DuplicateServico"), {8, mDuplicateServico}},
        {QStringLiteral("DuplicateEmpreendimento"), {2, mDuplicateEmpreendimento}},
        {QStringLiteral("Login"), {5, mLogin}},
        {QStringLiteral("AlteraGrupoLogin"), {3, mAlteraGrupoLogin}},
        {QStringLiteral("ExcluiLogin"), {1, mExcluiLogin}},
        {QStringLiteral("ExecuteScript"), {1, mExecuteScript}},
        {QStringLiteral("Select"), {2, mSelect}},
        {QStringLiteral("MaxValue"), {4, mMaxValue}},
        {QStringLiteral("DeleteEmpreendimento"), {1, mDeleteEmpreendimento}},
        {QStringLiteral("DeleteObra"), {2, mDeleteObra}},
        {QStringLiteral("SubstituiInsumoComposicao"), {9, mSubstituiInsumoComposicao}},
        {QStringLiteral("RenomeiaFonte"), {5, mRenomeiaFonte}},
    };
    return table;
}

} // namespace

QString methodName(const QString &commandText)
{
    const QString prefix = QLatin1String(ServerClassName) + u'.';
    // "TZELMServerMethods.Login" gives "Login"; text without the prefix is returned as is.
    return commandText.startsWith(prefix) ? commandText.mid(prefix.size()) : commandText;
}

int methodParamCount(const QString &method)
{
    const auto it = methods().find(methodName(method));
    return it == methods().end() ? -1 : it->second.paramCount;
}

MethodAnswer callMethod(Session &session, const QString &method, const QCborArray &args)
{
    const auto it = methods().find(methodName(method));
    if (it == methods().end())
        throw ServerError(QStringLiteral("Método desconhecido: %1").arg(method));
    // The count must match exactly; both missing and extra arguments are refused.
    if (args.size() != it->second.paramCount)
        throw ServerError(QStringLiteral("O método %1 espera %2 parâmetros e recebeu %3.")
                              .arg(methodName(method))
                              .arg(it->second.paramCount)
                              .arg(args.size()));
    return it->second.handler(session, args);
}
