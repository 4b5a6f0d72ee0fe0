// The login road against a real zelm_svr on a fresh embedded data base:
// the first run on the server machine and on a client machine, refused
// logins, the administrator's "ERROR-02" and the scripts after a login.

#include "app/AreaFilhos.h"
#include "app/IdentificacaoFrm.h"
#include "app/Identificacao2Frm.h"
#include "app/InitSystemFrm.h"
#include "app/MainFrm.h"
#include "app/ZELMServerMethodsClient.h"
#include "framework/Configuracao.h"
#include "framework/EncryptIt.h"
#include "framework/MensagensInterceptadas.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/remote/RemoteConnection.h"

#include <QLineEdit>
#include <QProcess>
#include <QTcpServer>
#include <QPushButton>
#include <QtTest>
#include <functional>
#include <memory>

#include "zelm_version.h"

namespace {

// A zelm_svr of its own on a fresh data folder and a free port.
class Servidor {
public:
  // Starts zelm_svr from the test program's folder with its own data folder, then scans standard
  // output line by line for "PORT n". Returns false if the process fails to start, stops running
  // first, or reports a port that reads as 0.
  bool Inicia()
  {
    FProcesso.setProgram(QCoreApplication::applicationDirPath() + "/zelm_svr");
    FProcesso.setArguments({"--data", FDados.path(), "--port", "0", "--listen", "127.0.0.1"});
    // Error output is discarded; only standard output is scanned for the port line.
    FProcesso.setStandardErrorFile(QProcess::nullDevice());
    FProcesso.start();
    if (!FProcesso.waitForStarted())
      return false;
    // The server prints its port once the data base is ready.
    while (FProcesso.state() == QProcess::Running) {
      while (FProcesso.canReadLine()) {
        const QByteArray linha = FProcesso.readLine().trimmed();
        if (linha.startsWith("PORT ")) {
          Porta = linha.mid(5).toInt();
          return Porta > 0;
        }
      }
      // Waits with no time limit for more output. The loop ends only when a port line arrives or
      // the process stops running.
      FProcesso.waitForReadyRead(-1);
    }
    return false;
  }
  // Stops the server when the Servidor goes away and waits for the process to finish.
  ~Servidor()
  {
    FProcesso.terminate();
    FProcesso.waitForFinished();
  }
  // Stays 0 until Inicia reads the port line.
  int Porta = 0;

private:
  QTemporaryDir FDados;
  QProcess FProcesso;
};

using Passo = std::function<int(QDialog&)>;

// Casts the dialog the road opened to the type the step expects. Any other dialog aborts the run
// with its class name, so a step can never answer the wrong dialog.
template <class T>
T& Como(QDialog& d)
{
  T* t = qobject_cast<T*>(&d);
  if (!t)
    qFatal("diálogo inesperado: %s", d.metaObject()->className());
  return *t;
}

Passo Login(const QString& usuario, const QString& senha)
{
  return [=](QDialog& d) {
    auto& dlg = Como<TIdentificacaoForm>(d);
    dlg.edtServer->setText("127.0.0.1");
    dlg.edtUser->setText(usuario);
    dlg.edtPassword->setText(senha);
    dlg.btnOKClick();
    return dlg.result();
  };
}

// Step for the init dialog: the password and confirmation get the same text, and the description
// is built from the source, for example "Fonte da OBRAS".
Passo Inicializacao(const QString& sigla, const QString& senha)
{
  return [=](QDialog& d) {
    auto& dlg = Como<TInitSystemForm>(d);
    dlg.edtSigla->setText(sigla);
    dlg.edtDescricao->setText("Fonte da " + sigla);
    dlg.edtSenha->setText(senha);
    dlg.edtNovaSenha->setText(senha);
    dlg.btnOKClick();
    return dlg.result();
  };
}

Passo DlgServidor(const QString& host)
{
  return [=](QDialog& d) {
    auto& dlg = Como<TIdentificacao2Form>(d);
    dlg.edtServer->setText(host);
    dlg.btnOKClick();
    return dlg.result();
  };
}

// Rejects whatever dialog is open, which ends the road at that point.
Passo Cancela()
{
  return [](QDialog& d) {
    d.reject();
    return int(QDialog::Rejected);
  };
}

QStringList Textos(const MensagensInterceptadas& m)
{
  QStringList t;
  for (const auto& x : m.mensagens)
    t << x.texto;
  return t;
}

// Creates missing parent folders first, for example the scripts folder beside bin.
void Grava(const QString& arquivo, const QByteArray& conteudo)
{
  QVERIFY(QDir().mkpath(QFileInfo(arquivo).path()));
  QFile f(arquivo);
  QVERIFY(f.open(QIODevice::WriteOnly));
  f.write(conteudo);
}

// The window title expected after logging in as the administrator; it carries the build's
// ZELM_VERSION.
QString LegendaAdministrador()
{
  return QStringLiteral("ZELM " ZELM_VERSION
                        " - Usuário: Administrador do Sistema ZELM (zelm - admin) - Firebird");
}

}  // namespace

class TstLogin : public QObject {
  Q_OBJECT
private slots:
  void init();
  void cleanup();

  void primeiraExecucaoNoServidor();
  void senhaErrada();
  void usuarioDesconhecido();
  void primeiraExecucaoNoClienteServidorPronto();
  void scriptsAposLogin();
  void primeiraExecucaoNoCliente();
  void administradorAusenteAbreInicializacao();
  void servidorInalcancavel();

private:
  // The main window on the given server, its program folder in pasta.
  void CriaJanela(int porta);
  // Runs the road with the dialogs answered in order; waits for what the
  // road leaves to the event loop (a refused login starts it again).
  void Percorre(QList<Passo> passos);
  QString Valor(const QString& sql);

  // A new program folder for each test, with bin/ holding the configuration file.
  std::unique_ptr<QTemporaryDir> FPasta;
  std::unique_ptr<TMainForm> FForm;
  // Object names of the dialogs in the order the road opened them.
  QStringList FDialogos;
  // Steps still to answer; each dialog that opens takes the first one.
  QList<Passo> FPassos;
  // Whether the connection was open when the second dialog appeared; stays true when fewer than
  // two dialogs open.
  bool FConectadoNoSegundoDialogo = true;

  static inline std::unique_ptr<Servidor> S1;  // set up by the first test, used by the next ones
};

// Each test starts with a new folder and configuration file, so the server S1 is the only state
// carried from one test to the next.
void TstLogin::init()
{
  FPasta = std::make_unique<QTemporaryDir>();
  QDir().mkpath(FPasta->filePath("bin"));
  Configuracao::DefineArquivo(FPasta->filePath("bin/zelm.ini"));
  FDialogos.clear();
}

void TstLogin::cleanup()
{
  // The window, which was given this folder as its program folder, is freed before the
  // configuration is cleared and the folder removed.
  FForm.reset();
  Configuracao::DefineArquivo(QString());
  FPasta.reset();
}

// Replaces the window's dialog runner. Each opened dialog is recorded by object name, the
// connection state is sampled at the second dialog, and the next step answers it; with no steps
// left, the dialog is rejected. The program folder ends in "bin/", so scripts are looked for in
// the "scripts" folder beside it.
void TstLogin::CriaJanela(int porta)
{
  FForm = std::make_unique<TMainForm>(false);
  FForm->PastaAplicacao = FPasta->filePath("bin") + "/";
  FForm->ZELMConnection->setPort(porta);
  FForm->ExecutaDialogo = [this](QDialog& d) {
    FDialogos << d.objectName();
    if (FDialogos.size() == 2)
      FConectadoNoSegundoDialogo = FForm->ZELMConnection->connected();
    if (FPassos.isEmpty())
      return int(QDialog::Rejected);
    return FPassos.takeFirst()(d);
  };
}

// Starts the road through actLogoutExecute, then lets QTRY_VERIFY poll with the event loop
// running, up to its default timeout, until every step is used. Posted events are delivered
// afterwards so that work queued by the last step finishes before the checks.
void TstLogin::Percorre(QList<Passo> passos)
{
  FPassos = std::move(passos);
  FForm->actLogoutExecute();
  QTRY_VERIFY(FPassos.isEmpty());
  QCoreApplication::sendPostedEvents();
}

// Runs the query through the server: returns the first column of the first row, trimmed, or an
// empty string when no row comes back.
QString TstLogin::Valor(const QString& sql)
{
  ClientDataSet cds;
  cds.setData(FForm->ZELMConn->Select(sql));
  return cds.isEmpty() ? QString() : cds.field(0)->asString().trimmed();
}

// Must run first: it starts the shared server S1 and creates the administrator "zelm" with
// password "segredo", which the later tests log in with.
void TstLogin::primeiraExecucaoNoServidor()
{
  S1 = std::make_unique<Servidor>();
  QVERIFY(S1->Inicia());
  Grava(FPasta->filePath("bin/zelm_svr"), "");  // the server program stands beside the client
  Configuracao::Abre().writeString("ZELM", "PrimeiraExecução", "Sim");
  Configuracao::GravaServidor("127.0.0.1");
  CriaJanela(S1->Porta);

  MensagensInterceptadas msg;
  bool papelDeParede2 = false;
  // The one step answers the init dialog twice: first with a reserved source, which leaves it
  // open, then with SINAPI.
  Percorre({[&](QDialog& d) {
    auto& dlg = Como<TInitSystemForm>(d);
    // The wallpaper state is sampled while the dialog is up and checked as switched off after the
    // login.
    papelDeParede2 = FForm->AreaFilhos->PapelDeParede2();
    // A reserved source is refused and the dialog stays.
    Inicializacao("MIRGA", "segredo")(d);
    if (dlg.result() == QDialog::Accepted)
      return int(QDialog::Accepted);
    return Inicializacao("SINAPI", "segredo")(d);
  }});

  QCOMPARE(FDialogos, QStringList{"InitSystemForm"});
  QCOMPARE(Textos(msg), QStringList{"Favor informar outra sigla para a fonte de dados que você "
                                    "deseja manter, pois esta fonte é reservada ao sistema."});
  QVERIFY(papelDeParede2);
  QVERIFY(!FForm->AreaFilhos->PapelDeParede2());
  QVERIFY(!FForm->Encerrando());
  QCOMPARE(LoginUsuario, QStringLiteral("zelm"));
  QCOMPARE(PerfilUsuario, QStringLiteral("ro_admin"));
  QCOMPARE(FForm->windowTitle(), LegendaAdministrador());
  QVERIFY(FForm->actUsuario->isEnabled());
  // The first-run flag is cleared and the administrator is remembered as the last login.
  QVERIFY(!Configuracao::LePrimeiraExecucao());
  QCOMPARE(Configuracao::LeUltimoAcesso(), QStringLiteral("zelm"));

  QCOMPARE(Valor("SELECT user_tx_role FROM tb_usuario WHERE user_tx_login = 'zelm'"),
           QStringLiteral("ro_admin"));
  QCOMPARE(Valor("SELECT user_nm_completo FROM tb_usuario WHERE user_tx_login = 'zelm'"),
           QStringLiteral("Administrador do Sistema ZELM"));
  // The stored password must equal CifraSenhaUsuario applied to "segredo".
  QCOMPARE(Valor("SELECT user_tx_password FROM tb_usuario WHERE user_tx_login = 'zelm'"),
           CifraSenhaUsuario("segredo"));
  QCOMPARE(Valor("SELECT font_in_referencia FROM tb_fonte WHERE font_sg_fonte = 'SINAPI'"),
           QStringLiteral("N"));
  QCOMPARE(Valor("SELECT conf_sg_fonte_padrao FROM tb_config"), QStringLiteral("SINAPI"));
}

// A wrong password shows a warning and opens the login again. Cancela then rejects that second
// dialog, which leaves the window closing.
void TstLogin::senhaErrada()
{
  QVERIFY(S1);
  CriaJanela(S1->Porta);
  MensagensInterceptadas msg;
  Percorre({Login("zelm", "errada"), Cancela()});
  QCOMPARE(FDialogos, (QStringList{"IdentificacaoForm", "IdentificacaoForm"}));
  QCOMPARE(Textos(msg), QStringList{"Senha inválida, redigite a senha correta ou contacte o "
                                    "administrador do sistema."});
  QCOMPARE(msg.mensagens[0].tipo, mtWarning);
  // The refused connection was closed before the road started again.
  QVERIFY(!FConectadoNoSegundoDialogo);
  QVERIFY(FForm->Encerrando());
}

void TstLogin::usuarioDesconhecido()
{
  QVERIFY(S1);
  CriaJanela(S1->Porta);
  MensagensInterceptadas msg;
  Percorre({Login("joao", "x"), Cancela()});
  QCOMPARE(Textos(msg),
           QStringList{"Usuário não cadastrado, favor contactar o administrador do sistema."});
  QVERIFY(!FConectadoNoSegundoDialogo);
}

// S1 already has its administrator, so a first run on a client asks only for the server and then
// logs in, with no init dialog.
void TstLogin::primeiraExecucaoNoClienteServidorPronto()
{
  QVERIFY(S1);
  Configuracao::Abre().writeString("ZELM", "PrimeiraExecução", "Sim");
  CriaJanela(S1->Porta);
  MensagensInterceptadas msg;
  Percorre({DlgServidor("127.0.0.1"), Login("zelm", "segredo")});
  QCOMPARE(FDialogos, (QStringList{"Identificacao2Form", "IdentificacaoForm"}));
  QVERIFY(msg.mensagens.isEmpty());
  QVERIFY(!Configuracao::LePrimeiraExecucao());
  QCOMPARE(Configuracao::LeServidor(), QStringLiteral("127.0.0.1"));
  QCOMPARE(FForm->windowTitle(), LegendaAdministrador());
}

void TstLogin::scriptsAposLogin()
{
  QVERIFY(S1);
  // The first script records itself; only its FIREBIRD block may run (the
  // other one is no Firebird SQL at all).
  Grava(FPasta->filePath("scripts/001.sql"),
        "Versao=7.1\r\n"
        "/*FIREBIRD*/\r\n"
        "CREATE TABLE tb_teste_script (x INTEGER);\r\n"
        "INSERT INTO tb_atualizacao (atua_in_atualizacao, atua_nr_versao, atua_dt_versao, "
        "atua_dt_atualizacao) VALUES ('B', '7.1', CURRENT_TIMESTAMP, CURRENT_TIMESTAMP);\r\n"
        "/*MSSQL*/\r\n"
        "EXEC sp_rename 'tb_teste_script', 'tb_outra'\r\n"
        "GO\r\n");
  CriaJanela(S1->Porta);
  {
    MensagensInterceptadas msg;
    Percorre({Login("zelm", "segredo")});
    // The question comes before the run and the success message after it, and the script file is
    // deleted once it has run.
    QCOMPARE(Textos(msg), (QStringList{"Existe atualizações necessárias ao Banco de Dados do ZELM "
                                       "para serem executadas, deseja executá-las agora?",
                                       "A atualização foi executada com sucesso. Bom Trabalho!"}));
    QVERIFY(!QFile::exists(FPasta->filePath("scripts/001.sql")));
    // The table exists and is empty, while the rename from the MSSQL block never ran.
    QCOMPARE(Valor("SELECT COUNT(*) FROM tb_teste_script"), QStringLiteral("0"));
    QCOMPARE(Valor("SELECT COUNT(*) FROM rdb$relations WHERE rdb$relation_name = 'TB_OUTRA'"),
             QStringLiteral("0"));
  }
  // Already recorded: deleted unrun, no question.
  Grava(FPasta->filePath("scripts/002.sql"), "Versao=7.1\n/*FIREBIRD\nDROP TABLE tb_teste_script;\n");
  {
    MensagensInterceptadas msg;
    Percorre({Login("zelm", "segredo")});
    QVERIFY(msg.mensagens.isEmpty());
    QVERIFY(!QFile::exists(FPasta->filePath("scripts/002.sql")));
    QCOMPARE(Valor("SELECT COUNT(*) FROM tb_teste_script"), QStringLiteral("0"));
  }
  // "No" keeps the file.
  Grava(FPasta->filePath("scripts/003.sql"), "Versao=7.2\n/*FIREBIRD\nDROP TABLE tb_teste_script;\n");
  {
    MensagensInterceptadas msg;
    // The queued mrNo answers the one question.
    msg.respostas << mrNo;
    Percorre({Login("zelm", "segredo")});
    QCOMPARE(msg.mensagens.size(), 1);
    QVERIFY(QFile::exists(FPasta->filePath("scripts/003.sql")));
    // The table still exists because the DROP was never sent.
    QCOMPARE(Valor("SELECT COUNT(*) FROM tb_teste_script"), QStringLiteral("0"));
  }
}

// A fresh server with no administrator: the client asks for the server, then goes straight to
// initialization instead of a login.
void TstLogin::primeiraExecucaoNoCliente()
{
  Servidor s;
  QVERIFY(s.Inicia());
  Configuracao::Abre().writeString("ZELM", "PrimeiraExecução", "Sim");
  CriaJanela(s.Porta);
  MensagensInterceptadas msg;
  Percorre({DlgServidor("127.0.0.1"), Inicializacao("OBRAS", "abc")});
  QCOMPARE(FDialogos, (QStringList{"Identificacao2Form", "InitSystemForm"}));
  QVERIFY(msg.mensagens.isEmpty());
  QCOMPARE(FForm->windowTitle(), LegendaAdministrador());
  QVERIFY(!Configuracao::LePrimeiraExecucao());
  QCOMPARE(Configuracao::LeServidor(), QStringLiteral("127.0.0.1"));
  QCOMPARE(Valor("SELECT conf_sg_fonte_padrao FROM tb_config"), QStringLiteral("OBRAS"));
}

// With no administrator yet, logging in as "Zelm" with any password opens the init dialog instead
// of a refusal. Afterwards the login is the lower-case "zelm", with exactly one such row.
void TstLogin::administradorAusenteAbreInicializacao()
{
  Servidor s;
  QVERIFY(s.Inicia());
  CriaJanela(s.Porta);
  MensagensInterceptadas msg;
  Percorre({Login("Zelm", "qualquer"), Inicializacao("SINAPI", "nova")});
  QCOMPARE(FDialogos, (QStringList{"IdentificacaoForm", "InitSystemForm"}));
  QVERIFY(msg.mensagens.isEmpty());
  QCOMPARE(LoginUsuario, QStringLiteral("zelm"));
  QCOMPARE(FForm->windowTitle(), LegendaAdministrador());
  QCOMPARE(Valor("SELECT COUNT(*) FROM tb_usuario WHERE user_tx_login = 'zelm'"),
           QStringLiteral("1"));
}

void TstLogin::servidorInalcancavel()
{
  // Nobody listens on this port: the road stops with the connection's message.
  QTcpServer livre;
  // Takes a free local port, then closes it so nothing listens there.
  QVERIFY(livre.listen(QHostAddress::LocalHost));
  const int porta = livre.serverPort();
  livre.close();
  CriaJanela(porta);
  MensagensInterceptadas msg;
  Percorre({Login("zelm", "x")});
  QCOMPARE(msg.mensagens.size(), 1);
  // The failure comes as an error message, and the window stays open with its work actions
  // disabled.
  QCOMPARE(msg.mensagens[0].tipo, mtError);
  QVERIFY(!FForm->Encerrando());
  QVERIFY(!FForm->actInsumo->isEnabled());
}

QTEST_MAIN(TstLogin)
#include "tst_login.moc"
