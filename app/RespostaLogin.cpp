/*
 * Turns the server's login answer into fields and builds the texts the main window shows for it.
 * InterpretaRespostaLogin splits the answer; its status then goes either to LegendaLogin for the
 * caption of an accepted login or to MensagemRecusaLogin for a refusal. AdministradorAusente picks
 * out the one refusal that is handled without a message. The four functions share no state.
 */
#include "app/RespostaLogin.h"

#include <QStringList>

TRespostaLogin InterpretaRespostaLogin(const QString& resposta)
{
  TRespostaLogin r;
  if (resposta.isEmpty())
    return r;
  r.Vazia = false;
  const QStringList partes = resposta.split(QLatin1Char(';'));
  // QStringList::value gives an empty string for a missing field, so an answer of just "OK" leaves
  // kind, role and name empty.
  r.Status = partes.value(0);
  r.TipoBancoDados = partes.value(1);
  r.Perfil = partes.value(2).toLower();
  // The full name may itself hold a ";": everything after the third one.
  r.Nome = partes.mid(3).join(QLatin1Char(';'));
  return r;
}

QString LegendaLogin(const QString& versao, const QString& nome, const QString& login,
                     const QString& perfil, const QString& tipoBancoDados)
{
  // mid(3) drops the first three characters, so "ro_admin" shows as "admin". Any kind other than
  // "FIREBIRD" is captioned as SQL Server.
  return QStringLiteral("ZELM ") + versao + QStringLiteral(" - Usuário: ") + nome
      + QStringLiteral(" (") + login + QStringLiteral(" - ") + perfil.mid(3)
      + (tipoBancoDados == QLatin1String("FIREBIRD") ? QStringLiteral(") - Firebird")
                                                      : QStringLiteral(") - SQL Server"));
}

TRecusaLogin MensagemRecusaLogin(const QString& status)
{
  if (status == QLatin1String("ERROR-01"))
    return {QStringLiteral("O ZELM não está totalmente configurado, favor infrmar o administrador "
                           "do sistema informando-o do ERROR-01."),
            true};
  if (status == QLatin1String("ERROR-02"))
    return {QStringLiteral("Usuário não cadastrado, favor contactar o administrador do sistema."),
            false};
  if (status == QLatin1String("ERROR-03"))
    return {QStringLiteral("Senha inválida, redigite a senha correta ou contacte o administrador "
                           "do sistema."),
            false};
  if (status == QLatin1String("ERROR-04"))
    return {QStringLiteral("A versão do módulo servidor do ZELM que você está tentando se "
                           "conectar, está diferente da versão do módulo cliente que você está "
                           "executando, favor atualizar os dois para a mesma versão."),
            false};
  // Any status not matched above lands here and is shown as an error.
  return {QStringLiteral("Erro inesperado pelo sistema, favor contactar o administrador do "
                         "sistema."),
          true};
}

bool AdministradorAusente(const QString& status, const QString& login)
{
  // The login is compared ignoring case, so "zelm" also matches.
  return status == QLatin1String("ERROR-02")
      && login.compare(QLatin1String("ZELM"), Qt::CaseInsensitive) == 0;
}
