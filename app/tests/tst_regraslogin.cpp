// The answer of Login, the caption after it and the refusal messages.

#include "app/RespostaLogin.h"

#include <QtTest>

// Pure functions only, so no application object is created.
class TstRegrasLogin : public QObject {
  Q_OBJECT
private slots:
  void resposta_data();
  void resposta();
  void legenda_data();
  void legenda();
  void recusa_data();
  void recusa();
  void administradorAusente_data();
  void administradorAusente();
};

// Fields are separated by ';' as status, database type, role and name: the role is lower-cased,
// the name kept with its blanks; a lone status leaves the rest empty and only the empty answer
// sets Vazia.
void TstRegrasLogin::resposta_data()
{
  QTest::addColumn<QString>("resposta");
  QTest::addColumn<bool>("vazia");
  QTest::addColumn<QString>("status");
  QTest::addColumn<QString>("tipo");
  QTest::addColumn<QString>("perfil");
  QTest::addColumn<QString>("nome");
  QTest::newRow("role lower-cased, name kept whole")
      << "OK;FIREBIRD;RO_ADMIN;Maria da Silva" << false << "OK" << "FIREBIRD" << "ro_admin"
      << "Maria da Silva";
  QTest::newRow("blanks of the name kept") << "OK;MSSQL;ro_coleta;  Ana  " << false << "OK"
                                           << "MSSQL" << "ro_coleta" << "  Ana  ";
  QTest::newRow("refusal without the other fields")
      << "ERROR-03" << false << "ERROR-03" << "" << "" << "";
  QTest::newRow("empty answer") << "" << true << "" << "" << "" << "";
}

void TstRegrasLogin::resposta()
{
  QFETCH(QString, resposta);
  const TRespostaLogin r = InterpretaRespostaLogin(resposta);
  QTEST(r.Vazia, "vazia");
  QTEST(r.Status, "status");
  QTEST(r.TipoBancoDados, "tipo");
  QTEST(r.Perfil, "perfil");
  QTEST(r.Nome, "nome");
}

// The role appears without its ro_ prefix; FIREBIRD shows as Firebird and every other type as SQL
// Server.
void TstRegrasLogin::legenda_data()
{
  QTest::addColumn<QString>("perfil");
  QTest::addColumn<QString>("tipo");
  QTest::addColumn<QString>("esperada");
  QTest::newRow("firebird") << "ro_admin" << "FIREBIRD"
                            << "ZELM 2.0.18.5 - Usuário: Maria da Silva (maria - admin) - Firebird";
  QTest::newRow("any other kind is SQL Server")
      << "ro_orcamento" << "MSSQL"
      << "ZELM 2.0.18.5 - Usuário: Maria da Silva (maria - orcamento) - SQL Server";
}

void TstRegrasLogin::legenda()
{
  QFETCH(QString, perfil);
  QFETCH(QString, tipo);
  QFETCH(QString, esperada);
  QCOMPARE(LegendaLogin("2.0.18.5", "Maria da Silva", "maria", perfil, tipo), esperada);
}

// Erro is true for ERROR-01, an unknown status and the empty one; the other three are plain
// refusals. Only the start of the message is compared.
void TstRegrasLogin::recusa_data()
{
  QTest::addColumn<QString>("status");
  QTest::addColumn<bool>("erro");
  QTest::addColumn<QString>("inicio");
  QTest::newRow("01") << "ERROR-01" << true << "O ZELM não está totalmente configurado";
  QTest::newRow("02") << "ERROR-02" << false << "Usuário não cadastrado";
  QTest::newRow("03") << "ERROR-03" << false << "Senha inválida";
  QTest::newRow("04") << "ERROR-04" << false << "A versão do módulo servidor";
  QTest::newRow("unknown") << "XYZ" << true << "Erro inesperado pelo sistema";
  QTest::newRow("empty") << "" << true << "Erro inesperado pelo sistema";
}

void TstRegrasLogin::recusa()
{
  QFETCH(QString, status);
  const TRecusaLogin r = MensagemRecusaLogin(status);
  QTEST(r.Erro, "erro");
  QFETCH(QString, inicio);
  QVERIFY2(r.Mensagem.startsWith(inicio), qPrintable(r.Mensagem));
}

// True only for ERROR-02 with the login of the first row, in any letter case.
void TstRegrasLogin::administradorAusente_data()
{
  QTest::addColumn<QString>("status");
  QTest::addColumn<QString>("login");
  QTest::addColumn<bool>("ausente");
  QTest::newRow("zelm") << "ERROR-02" << "zelm" << true;
  QTest::newRow("any case") << "ERROR-02" << "Zelm" << true;
  QTest::newRow("other login") << "ERROR-02" << "maria" << false;
  QTest::newRow("other status") << "ERROR-03" << "zelm" << false;
}

void TstRegrasLogin::administradorAusente()
{
  QFETCH(QString, status);
  QFETCH(QString, login);
  QTEST(AdministradorAusente(status, login), "ausente");
}

QTEST_APPLESS_MAIN(TstRegrasLogin)
#include "tst_regraslogin.moc"
