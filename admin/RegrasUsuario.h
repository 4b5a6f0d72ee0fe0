#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

// The rules of the users register that need no window.

inline const QString LoginAdministrador = QStringLiteral("zelm");
inline const QString LoginSuporte = QStringLiteral("suporte");

// The support login is never listed, whatever the case of its letters.
inline const QString FiltroUsuarios = QStringLiteral("user_tx_login <> 'suporte'");

inline const QString MsgUsuarioPadrao =
    QStringLiteral("Este usuário é um usuário padrão do sistema, portanto não pode ser excluído.");
inline const QString MsgLoginReservado =
    QStringLiteral("O nome de usuário \"suporte\" é reservado ao sistema. Favor escolher outro nome.");

// "zelm" and "suporte", in any case: they can be neither deleted nor renamed.
bool UsuarioPadrao(const QString &login);

// A login a row may not take: "suporte" would hide the row from the list
// and stand in the way of the support login.
bool LoginReservado(const QString &login);

// What user_tx_password stores for a typed password: the three-pass
// scramble, or null for an empty password.
QVariant SenhaGravada(const QString &senha);

// The checks of the password dialog, in order.
enum class ProblemaSenha { Nenhum, FaltaSenha, FaltaRedigitada, NaoConferem };
ProblemaSenha VerificaSenhas(const QString &senha, const QString &redigitada);
QString MensagemSenha(ProblemaSenha problema);

// The roles as the users register offers them ("caption<TAB>code").
inline const QStringList ItensPerfilUsuario{
    QStringLiteral("Administrador\tro_admin"),
    QStringLiteral("Gerenciador de Serviços\tro_servico"),
    QStringLiteral("Gerenciador da Coleta de Preços\tro_coleta"),
    QStringLiteral("Orçamentista\tro_orcamento"),
    QStringLiteral("Consultas\tro_consulta"),
};

// The stored password is a string field of this size and the scramble keeps
// the length, so a longer password could never be typed back.
inline constexpr int TamanhoMaximoSenha = 50;
