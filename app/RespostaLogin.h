#pragma once
// The answer of the server method Login ("status;kind;role;full name") and
// what the main window shows for it.

#include <QString>

struct TRespostaLogin {
  bool Vazia = true;       // an empty answer leaves the login state as it was
  QString Status;
  QString TipoBancoDados;  // "FIREBIRD" or "MSSQL"
  QString Perfil;          // lower-cased role
  QString Nome;            // the whole fourth field, blanks included
};

TRespostaLogin InterpretaRespostaLogin(const QString& resposta);

// Caption after an accepted login: version, user's full name, login, the role
// without its "ro_" prefix and the data base kind.
QString LegendaLogin(const QString& versao, const QString& nome, const QString& login,
                     const QString& perfil, const QString& tipoBancoDados);

// The message of a refused login; kind tells whether it is shown as an error
// (true) or as a warning (false). Not for "OK" nor for the administrator's
// "ERROR-02", which opens the first-run set-up instead.
struct TRecusaLogin {
  QString Mensagem;
  bool Erro = true;
};
TRecusaLogin MensagemRecusaLogin(const QString& status);

// "ERROR-02" for the administrator login means the server has no
// administrator yet: the set-up dialog runs instead of a message.
bool AdministradorAusente(const QString& status, const QString& login);
