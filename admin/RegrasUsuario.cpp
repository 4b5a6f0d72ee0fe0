/*
 * The users register rules that need no window: which logins are protected or reserved, compared
 * trimmed and without regard to letter case; what the password column stores; and the ordered
 * checks of the password dialog with their messages.
 */
#include "admin/RegrasUsuario.h"

#include "framework/EncryptIt.h"

bool UsuarioPadrao(const QString &login)
{
    const QString l = login.trimmed();
    return l.compare(LoginAdministrador, Qt::CaseInsensitive) == 0
           || l.compare(LoginSuporte, Qt::CaseInsensitive) == 0;
}

bool LoginReservado(const QString &login)
{
    return login.trimmed().compare(LoginSuporte, Qt::CaseInsensitive) == 0;
}

// An empty password gives an invalid QVariant, so the column is written as null. Any other text
// goes through CifraSenhaUsuario.
QVariant SenhaGravada(const QString &senha)
{
    if (senha.isEmpty())
        return QVariant();
    return CifraSenhaUsuario(senha);
}

// The order of the checks decides the message. A missing password is reported before a missing
// retype, and a mismatch is reported only when both are filled. For example, ("a", "") gives
// FaltaRedigitada and ("a", "b") gives NaoConferem.
ProblemaSenha VerificaSenhas(const QString &senha, const QString &redigitada)
{
    if (senha.isEmpty())
        return ProblemaSenha::FaltaSenha;
    if (redigitada.isEmpty())
        return ProblemaSenha::FaltaRedigitada;
    if (senha != redigitada)
        return ProblemaSenha::NaoConferem;
    return ProblemaSenha::Nenhum;
}

QString MensagemSenha(ProblemaSenha problema)
{
    switch (problema) {
    case ProblemaSenha::FaltaSenha:
        return QStringLiteral("Favor digitar a senha!");
    case ProblemaSenha::FaltaRedigitada:
        return QStringLiteral("Favor redigitar a senha!");
    case ProblemaSenha::NaoConferem:
        return QStringLiteral("A senhas não conferem, Favor redigitar a senha correta!");
    case ProblemaSenha::Nenhum:
        break;
    }
    return QString();
}
