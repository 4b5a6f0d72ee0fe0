/*
 * Answers one client connection's requests and keeps its state between them. handle() runs
 * dispatch() and turns any ServerError or std::exception into an answer with Ok false, keeping the
 * message for lastFailure(). dispatch() checks three things in turn: the protocol version, that
 * the session has a login (only the Login method may come first), and that the attachment opened.
 * It then sends Prepare and Call to the server methods, and Open, FetchParams, Execute and Apply
 * to the provider service. A transaction the client starts stays open across requests, tracked by
 * m_inTransaction, until Commit, Rollback or end().
 */
#include "server/Session.h"

#include "platform/remote/Protocol.h"
#include "platform/remote/WireValues.h"
#include "server/ProviderService.h"
#include "server/ServerError.h"
#include "server/ServerMethods.h"

#include <QRegularExpression>
#include <QSqlError>

namespace {

// Compared with methodName(method) so that Login may be prepared and called before the session has
// a login.
const QString LoginMethod = QStringLiteral("Login");

// Every failed answer has this shape: Ok false and the message. Only handle() builds it, after
// catching.
QCborMap errorAnswer(const QString &message)
{
    QCborMap answer;
    answer.insert(Protocol::Key::Ok, false);
    answer.insert(Protocol::Key::Error, message);
    return answer;
}

} // namespace

Session::Session(const ServerSettings &settings, const ProviderCatalog &catalog, const QString &attachmentName)
    : m_settings(settings), m_catalog(catalog), m_attachment(settings, attachmentName),
      m_attachmentName(attachmentName)
{
}

QSqlDatabase &Session::lookupDb()
{
    // Opened on first use only, under the session's attachment name plus a suffix so that it is a
    // second attachment beside m_attachment. It is kept until end() drops it.
    if (!m_lookup)
        m_lookup = std::make_unique<Attachment>(m_settings, m_attachmentName + QStringLiteral("_consulta"));
    // A failed open is not retried. The object stays, so every later call throws the same error
    // text until end() resets it.
    if (!m_lookup->isOpen())
        throw ServerError(m_lookup->errorText());
    return m_lookup->db();
}

Session::~Session()
{
    end();
}

void Session::end()
{
    if (m_inTransaction && m_attachment.isOpen())
        m_attachment.db().rollback();
    m_inTransaction = false;
    m_lookup.reset();
}

QString Session::describe() const
{
    if (!m_loggedIn)
        return QStringLiteral("(sem login)");
    return m_login;
}

void Session::setLogin(const QString &login, const QString &role, bool admin, bool restricted)
{
    m_loggedIn = true;
    m_login = login;
    m_role = role;
    m_admin = admin;
    m_restricted = restricted;
}

void Session::clearLogin()
{
    m_loggedIn = false;
    m_admin = false;
    m_restricted = false;
    m_login.clear();
    m_role.clear();
}

void Session::startTransaction()
{
    // A save that failed half-way may leave one open; the next save joins it.
    if (m_inTransaction)
        return;
    if (!db().transaction())
        throw ServerError(databaseMessage(db().lastError()));
    m_inTransaction = true;
}

void Session::commit()
{
    if (!m_inTransaction)
        return;
    // Cleared before the commit, so a failed commit, which is rolled back below, does not leave
    // the session counting a transaction it no longer holds.
    m_inTransaction = false;
    if (!db().commit()) {
        // The message is read before the rollback, which would otherwise become the last error
        // that db() reports.
        const QString message = databaseMessage(db().lastError());
        db().rollback();
        throw ServerError(message);
    }
}

void Session::rollback()
{
    if (!m_inTransaction)
        return;
    m_inTransaction = false;
    if (!db().rollback())
        throw ServerError(databaseMessage(db().lastError()));
}

void Session::inWriteTransaction(const std::function<void()> &work)
{
    // Inside the client's transaction the work neither commits nor rolls back. On a throw that
    // transaction stays open, and the next save joins it, as startTransaction() allows.
    if (m_inTransaction) {
        work();
        return;
    }
    if (!db().transaction())
        throw ServerError(databaseMessage(db().lastError()));
    try {
        work();
    } catch (...) {
        // Any exception undoes the transaction opened here and reaches the caller unchanged.
        db().rollback();
        throw;
    }
    if (!db().commit()) {
        const QString message = databaseMessage(db().lastError());
        db().rollback();
        throw ServerError(message);
    }
}

void Session::checkNotRestricted() const
{
    if (m_restricted)
        throw ServerError(QStringLiteral(
            "O login de suporte só pode ler as configurações e os usuários depois que o sistema foi configurado."));
}

void Session::checkFreeSql(const QString &sql) const
{
    checkNotRestricted();
    // The order matters: a restricted session is refused whatever its text, and only then do
    // administrators pass with any text.
    if (isAdministrator())
        return;
    // Password scrambles stay with administrators: free SQL may not name the
    // users table, nor build statements at run time.
    static const QRegularExpression forbidden(QStringLiteral("TB_USUARIO|EXECUTE\\s+STATEMENT"),
                                              QRegularExpression::CaseInsensitiveOption);
    // A case-insensitive substring match. "select * from tb_usuario" is refused, and so is any
    // text that contains TB_USUARIO inside a longer name or a comment.
    if (forbidden.match(sql).hasMatch())
        throw ServerError(QStringLiteral("Acesso negado: somente o administrador pode consultar os usuários."));
}

QCborMap Session::handle(const QCborMap &request)
{
    try {
        QCborMap answer = dispatch(request);
        answer.insert(Protocol::Key::Ok, true);
        // Cleared on success, so lastFailure() reports only the error of the latest request.
        m_lastFailure.clear();
        return answer;
    } catch (const ServerError &e) {
        m_lastFailure = e.message();
    } catch (const std::exception &e) {
        m_lastFailure = QString::fromUtf8(e.what());
    }
    return errorAnswer(m_lastFailure);
}

QCborMap Session::dispatch(const QCborMap &request)
{
    // Checked before the login, so a client of another protocol version gets this message rather
    // than the login refusal.
    if (wireInteger(request.value(Protocol::Key::Version), -1) != Protocol::Version)
        throw ServerError(QStringLiteral("Versão de protocolo não suportada (o servidor usa a versão %1).")
                              .arg(Protocol::Version));
    const QString op = request.value(Protocol::Key::Op).toString();
    const QString method = request.value(Protocol::Key::Method).toString();

    const bool isLogin = (op == Protocol::Op::Prepare || op == Protocol::Op::Call)
                         && methodName(method) == LoginMethod;
    // Every other request before a login is refused, providers included.
    if (!m_loggedIn && !isLogin)
        throw ServerError(QStringLiteral("Conexão sem login: faça o login antes de qualquer outra chamada."));
    if (!m_attachment.isOpen())
        throw ServerError(QStringLiteral("O servidor não conseguiu abrir o banco de dados: %1")
                              .arg(m_attachment.errorText()));

    QCborMap answer;
    if (op == Protocol::Op::Prepare) {
        const int count = methodParamCount(method);
        if (count < 0)
            throw ServerError(QStringLiteral("Método desconhecido: %1").arg(method));
        answer.insert(Protocol::Key::ParamCount, count);
    } else if (op == Protocol::Op::Call) {
        // The arguments go to the method as one array. Its output parameters and its result come
        // back under separate keys.
        const MethodAnswer result = callMethod(*this, method, request.value(Protocol::Key::Args).toArray());
        answer.insert(Protocol::Key::Params, result.params);
        answer.insert(Protocol::Key::Result, result.result);
    } else if (op == Protocol::Op::Open || op == Protocol::Op::FetchParams || op == Protocol::Op::Execute
               || op == Protocol::Op::Apply) {
        answer = handleProviderRequest(*this, op, request);
    } else {
        throw ServerError(QStringLiteral("Operação desconhecida: %1").arg(op));
    }
    return answer;
}
