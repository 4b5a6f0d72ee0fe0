// The login road: first-run set-up or login, the Login answer, the menus
// by role, and the data-base scripts waiting beside the program.

#include "admin/DlgDefinirSenhaFrm.h"
#include "app/ArquivosPrograma.h"
#include "app/AreaFilhos.h"
#include "app/Identificacao2Frm.h"
#include "app/IdentificacaoFrm.h"
#include "app/InitSystemFrm.h"
#include "app/MainFrm.h"
#include "app/RespostaLogin.h"
#include "app/ScriptAtualizacao.h"
#include "app/ZELMServerMethodsClient.h"
#include "framework/Configuracao.h"
#include "framework/DlgEsperaFrm.h"
#include "framework/EncryptIt.h"
#include "framework/Rotinas.h"
#include "framework/Windows1252.h"
#include "platform/dataset/ClientDataSet.h"

#include <QApplication>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QTimer>
#include <exception>
#include <stdexcept>

#include "server/SenhaSuporte.h"

namespace {

// Same helpers as in the window file: they do nothing until actLogoutExecute has created the wait
// dialog.
void MostraEspera()
{
  if (DlgEsperaForm)
    DlgEsperaForm->Mostra();
}

void FechaEspera()
{
  if (DlgEsperaForm)
    DlgEsperaForm->close();
}

// Rebuilt on every call from the table in SenhaSuporte.h. It is deciphered with DecifraTresPassos
// and ChavesSenhaUsuario and read as Windows-1252 text, then used as SenhaUsuario for the support
// login.
QString SenhaSuporte()
{
  const QByteArray cifrada(reinterpret_cast<const char*>(SenhaSuporteCifrada),
                           sizeof SenhaSuporteCifrada);
  return DeWindows1252(DecifraTresPassos(cifrada, ChavesSenhaUsuario));
}

// what() is read as UTF-8, so text in another encoding shows garbled.
QString Texto(const std::exception& e)
{
  return QString::fromUtf8(e.what());
}

}  // namespace

// quit is queued rather than called, so the current handler returns to the event loop first; the
// program ends there.
void TMainForm::EncerraPrograma()
{
  // Every dialog the road still has to show is taken as cancelled.
  FEncerrando = true;
  QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
}

// Wraps every dialog of the road. Once closing has begun, it returns Rejected without showing
// anything.
int TMainForm::Dialogo(QDialog& dialogo)
{
  if (FEncerrando)
    return QDialog::Rejected;
  return ExecutaDialogo(dialogo);
}

// Runs the whole login road. It closes every child window, resets the title, then takes one of
// three branches: server machine on first run, client machine on first run, or ordinary login.
// After an accepted login it applies pending data-base scripts. Refusals come back through
// ZELMConnectionAfterConnect, which restarts this road later.
void TMainForm::actLogoutExecute()
{
  // Once quitting has begun, a logout does nothing, so a queued restart cannot reopen the login
  // dialog.
  if (FEncerrando)
    return;
  try {
    AreaFilhos->closeAllSubWindows();
    setWindowTitle(QStringLiteral("ZELM ") + GetVersionInfo(ArquivoPrograma()));
    // The wait dialog is created on the first pass and reused afterwards.
    if (!DlgEsperaForm) {
      DlgEsperaForm = new TDlgEsperaForm();
      DlgEsperaForm->setObjectName(QStringLiteral("DlgEsperaForm"));
    }
    const QString servidor = Configuracao::LeServidor();
    const bool primeiraExecucao = Configuracao::LePrimeiraExecucao();

    // On first run, a server program beside the client in PastaAplicacao marks this as the server
    // machine.
    if (primeiraExecucao && QFileInfo::exists(PastaAplicacao + NomeServidor())) {
      // First run on the server machine.
      DefineServidor(servidor);
      // The stored server name is compared, as stored, with the upper-case computer name, so a
      // lower-case entry does not start the local server.
      if (servidor == NomeComputador().toUpper())
        IniciaServidorLocal();
      // The first run logs in with the support login, since no administrator has been written yet.
      LoginUsuario = QLatin1String(LoginSuporteAscii);
      SenhaUsuario = SenhaSuporte();
      if (!Reconecta())
        return;
      // Cancelling the set-up ends the program.
      if (!ExecutaInicializacao())
        EncerraPrograma();
      return;
    }

    if (primeiraExecucao) {
      // First run on a client machine: which server, and is it set up?
      TIdentificacao2Form dlgServidor;
      if (Dialogo(dlgServidor) != QDialog::Accepted) {
        EncerraPrograma();
        return;
      }
      MostraEspera();
      DefineServidor(dlgServidor.edtServer->text().trimmed());
      LoginUsuario = QLatin1String(LoginSuporteAscii);
      SenhaUsuario = SenhaSuporte();
      if (!Reconecta())
        return;
      // Stores the server the connection actually reached, not the text typed in the dialog.
      Configuracao::GravaServidor(ServidorConectado());
      // An already set-up server clears the first-run flag and falls through to the ordinary login
      // below. Otherwise the set-up runs and the road ends there.
      if (ServidorJaConfigurado()) {
        Configuracao::ApagaPrimeiraExecucao();
        FechaEspera();
      } else {
        FechaEspera();
        if (!ExecutaInicializacao())
          EncerraPrograma();
        return;
      }
    }

    // Ordinary login.
    TIdentificacaoForm dlgLogin;
    if (Dialogo(dlgLogin) != QDialog::Accepted) {
      EncerraPrograma();
      return;
    }
    MostraEspera();
    DefineServidor(dlgLogin.edtServer->text().trimmed());
    LoginUsuario = dlgLogin.edtUser->text();
    SenhaUsuario = dlgLogin.edtPassword->text();
    const bool aceito = Reconecta();
    // The wait dialog closes before the result is tested, so a refusal never leaves it showing.
    FechaEspera();
    if (!aceito)
      return;
    // Scripts run only after an accepted login, over that login's connection.
    ExecutaScripts();
  } catch (const std::exception& e) {
    // The server could not be reached, or a read failed: the road stops
    // here and "Desconectar-se" starts it again.
    ExibeMensagem(this, Texto(e), mtError, mbOK);
  }
}

// A server counts as set up when a "zelm" login exists, in any case of letters, or when the
// default source is filled and differs from "ZELM". For example, no "zelm" user with default
// "ZELM" gives false, default "ABC" gives true, and an empty config gives "" and so false.
bool TMainForm::ServidorJaConfigurado()
{
  ReabreDataSet(*cdsConfig);
  ReabreDataSet(*cdsUsuario);
  const QString fontePadrao = cdsConfig->isEmpty()
      ? QString()
      : cdsConfig->fieldByName(u"conf_sg_fonte_padrao")->asString().trimmed();
  return cdsUsuario->locate(QStringLiteral("user_tx_login"), QStringLiteral("zelm"),
                            CaseInsensitive)
      || (fontePadrao != QLatin1String("ZELM") && !fontePadrao.isEmpty());
}

// Closing and opening again refetches the rows, so checks see what is on the server now.
void TMainForm::ReabreDataSet(ClientDataSet& cds)
{
  cds.close();
  cds.open();
}

// Started detached, with PastaAplicacao as working folder, so the server keeps running when the
// client quits.
void TMainForm::IniciaServidorLocal()
{
  QProcess::startDetached(PastaAplicacao + NomeServidor(), {}, PastaAplicacao);
  // The server needs a moment to listen; give it a few tries.
  AguardaServidor();
}

// The same dialog object is shown again after a failed write, so the values typed stay in it. Only
// a cancel leaves the loop with false.
bool TMainForm::ExecutaInicializacao()
{
  TInitSystemForm dlg(this);
  // A set-up the server refused is shown and asked again: logging in as an
  // administrator that was not written cannot succeed.
  while (Dialogo(dlg) == QDialog::Accepted) {
    if (GravaInicializacao(dlg))
      return true;
  }
  return false;
}

// Writes, in one transaction, the administrator "zelm" with the password typed, the source named
// by the sigla, and that sigla as default source; then it logs in as "zelm". On a write failure
// every pending change is dropped, the error is shown and false is returned.
bool TMainForm::GravaInicializacao(TInitSystemForm& dlg)
{
  const QString sigla = dlg.edtSigla->text().trimmed();
  MostraEspera();
  try {
    ReabreDataSet(*cdsUsuario);
    ReabreDataSet(*cdsFonte);
    if (!cdsConfig->active())
      cdsConfig->open();

    // An existing "zelm" keeps its name and role, and only the password is replaced. A new one
    // also gets the full name and the ro_admin role.
    if (cdsUsuario->locate(QStringLiteral("user_tx_login"), QStringLiteral("zelm"),
                           CaseInsensitive)) {
      cdsUsuario->edit();
    } else {
      cdsUsuario->append();
      cdsUsuario->fieldByName(u"user_tx_login")->setAsString(QStringLiteral("zelm"));
      cdsUsuario->fieldByName(u"user_nm_completo")
          ->setAsString(QStringLiteral("Administrador do Sistema ZELM"));
      cdsUsuario->fieldByName(u"user_tx_role")->setAsString(QStringLiteral("ro_admin"));
    }
    cdsUsuario->fieldByName(u"user_tx_password")->setAsString(CifraSenhaUsuario(dlg.edtSenha->text()));
    cdsUsuario->post();

    // This search passes no CaseInsensitive option, unlike the login searches.
    if (cdsFonte->locate(QStringLiteral("font_sg_fonte"), sigla))
      cdsFonte->edit();
    else
      cdsFonte->append();
    cdsFonte->fieldByName(u"font_sg_fonte")->setAsString(sigla);
    cdsFonte->fieldByName(u"font_tx_descricao")->setAsString(dlg.edtDescricao->text().trimmed());
    cdsFonte->fieldByName(u"font_in_referencia")->setAsString(QStringLiteral("N"));
    cdsFonte->post();

    // Config is treated as one row: the first row is edited, and a row is appended only when the
    // table is empty.
    if (cdsConfig->isEmpty())
      cdsConfig->append();
    else
      cdsConfig->edit();
    cdsConfig->fieldByName(u"conf_sg_fonte_padrao")->setAsString(sigla);
    cdsConfig->post();

    // The administrator, the source and the default source go together.
    ZELMConn->StartTransaction();
    try {
      // Applied in this order: users, sources, config. The first failure throws, and the rest are
      // not sent.
      for (ClientDataSet* cds : {cdsUsuario, cdsFonte, cdsConfig})
        AplicaOuFalha(*cds);
      ZELMConn->Commit();
    } catch (...) {
      ZELMConn->Rollback();
      throw;
    }
  } catch (const std::exception& e) {
    // cancel drops an edit still open, and cancelUpdates drops posted changes that never reached
    // the server. Inactive sets are left alone.
    for (ClientDataSet* cds : {cdsUsuario, cdsFonte, cdsConfig}) {
      if (cds->active()) {
        cds->cancel();
        cds->cancelUpdates();
      }
    }
    ExibeMensagem(this, Texto(e), mtError, mbOK);
    return false;
  }

  LoginUsuario = QStringLiteral("zelm");
  SenhaUsuario = dlg.edtSenha->text();
  const bool aceito = Reconecta();
  // The first-run flag is cleared once the data is written, even when the new login is refused.
  Configuracao::ApagaPrimeiraExecucao();
  FechaEspera();
  return aceito;
}

// applyUpdates reports failures through the reconcile handler. This keeps the first message,
// aborts at each error, and turns any error into a runtime_error. With errors but no message, the
// exception text is empty.
void TMainForm::AplicaOuFalha(ClientDataSet& cds)
{
  QString mensagem;
  cds.onReconcileError = [&mensagem](ClientDataSet&, const ReconcileError& erro) {
    if (mensagem.isEmpty())
      mensagem = erro.message;
    return ReconcileAction::Abort;
  };
  const int erros = cds.applyUpdates(0);
  // The handler captures the local mensagem by reference, so it must be removed before this
  // function returns.
  cds.onReconcileError = nullptr;
  if (erros > 0 || !mensagem.isEmpty())
    throw std::runtime_error(mensagem.toStdString());
}

// Each new connection gets a new methods client, and the old one is deleted. FLoginAceito stays
// false until the server answers OK.
void TMainForm::ZELMConnectionAfterConnect()
{
  delete ZELMConn;
  ZELMConn = new TZELMServerMethodsClient(ZELMConnection);
  FLoginAceito = false;
  const TRespostaLogin r = InterpretaRespostaLogin(
      ZELMConn->Login(LoginUsuario, SenhaUsuario, NomeComputador(), EnderecoIP(),
                      GetVersionInfo(ArquivoPrograma())));
  // An empty answer leaves the database type, profile and name from the previous login in place.
  if (!r.Vazia) {
    TipoBancoDados = r.TipoBancoDados;
    PerfilUsuario = r.Perfil;
    NomeUsuario = r.Nome;
  }
  if (r.Status == QLatin1String("OK")) {
    FLoginAceito = true;
    setWindowTitle(LegendaLogin(GetVersionInfo(ArquivoPrograma()), NomeUsuario, LoginUsuario,
                                PerfilUsuario, TipoBancoDados));
    HabilitaMenus();
    return;
  }
  // Refused: the connection is closed and the road starts again once this
  // event has returned, never from inside it.
  if (AdministradorAusente(r.Status, LoginUsuario)) {
    QTimer::singleShot(0, this, [this] { InicializaSemAdministrador(); });
    return;
  }
  // The refusal is captured by value, since the queued lambda runs after r and this call are gone.
  const TRecusaLogin recusa = MensagemRecusaLogin(r.Status);
  QTimer::singleShot(0, this, [this, recusa] {
    FechaConexao();
    // The message is shown as an error or a warning, as MensagemRecusaLogin marks it; the road
    // then starts again with a new login dialog.
    ExibeMensagem(this, recusa.Mensagem, recusa.Erro ? mtError : mtWarning, mbOK);
    actLogoutExecute();
  });
}

// A refused support login or a cancelled set-up closes the connection and restarts the road. An
// exception only shows its message.
void TMainForm::InicializaSemAdministrador()
{
  // No administrator yet: the set-up is written through the support login,
  // the only one a server without users accepts.
  FechaConexao();
  try {
    LoginUsuario = QLatin1String(LoginSuporteAscii);
    SenhaUsuario = SenhaSuporte();
    if (Reconecta() && ExecutaInicializacao())
      return;
  } catch (const std::exception& e) {
    ExibeMensagem(this, Texto(e), mtError, mbOK);
    return;
  }
  FechaConexao();
  actLogoutExecute();
}

// ZELMConn stays null until the next connection builds a new client.
void TMainForm::ZELMConnectionAfterDisconnect()
{
  delete ZELMConn;
  ZELMConn = nullptr;
}

// Only logins other than the support login store the last user and server. The installation counts
// as publishing only when a config row exists and InstalacaoPublicadora accepts its default source
// and first index.
TDireitosMenu TMainForm::DireitosDoLogin()
{
  if (!cdsConfig->active())
    cdsConfig->open();
  if (LoginUsuario != QLatin1String(LoginSuporteAscii)) {
    Configuracao::GravaUltimoAcesso(LoginUsuario);
    Configuracao::GravaServidor(ServidorConectado());
  }
  const bool publicadora = !cdsConfig->isEmpty()
      && InstalacaoPublicadora(cdsConfig->fieldByName(u"conf_sg_fonte_padrao")->asString(),
                               cdsConfig->fieldByName(u"conf_sg_indice_1")->asString());
  return DireitosMenu(PerfilUsuario, publicadora);
}

void TMainForm::HabilitaMenus()
{
  AplicaDireitos(DireitosDoLogin());
}

// Hands ExecutaScriptsPendentes the scripts folder, the database type and a set of callbacks for
// checking, confirming, running and showing progress.
void TMainForm::ExecutaScripts()
{
  bool registroLegivel = true;
  try {
    cdsAtualizacao->close();
    cdsAtualizacao->open();
  } catch (const std::exception&) {
    registroLegivel = false;  // every script then counts as pending
  }

  TAmbienteScripts amb;
  if (registroLegivel)
    amb.JaAplicado = [this](const QString& versao) {
      // A script version counts as applied when the update log has a row of kind "B" with that
      // version.
      return cdsAtualizacao->locate(QStringLiteral("ATUA_IN_ATUALIZACAO;ATUA_NR_VERSAO"),
                                    QVariantList{QStringLiteral("B"), versao});
    };
  amb.ConfirmaExecucao = [this] {
    return ExibeMensagem(this,
                         QStringLiteral("Existe atualizações necessárias ao Banco de Dados do ZELM "
                                        "para serem executadas, deseja executá-las agora?"),
                         mtConfirmation, mbYesNo)
        == mrYes;
  };
  amb.ExecutaBloco = [this](const QString& bloco) { ZELMConn->ExecuteScript(bloco); };
  // The gauge is zeroed before its maximum is set; the legend and gauge are then shown with the
  // dialog.
  amb.IniciaProgresso = [](const QString& legenda, int maximo) {
    if (!DlgEsperaForm)
      return;
    DlgEsperaForm->Gauge->setValue(0);
    DlgEsperaForm->Legenda->setVisible(true);
    DlgEsperaForm->Gauge->setVisible(true);
    DlgEsperaForm->Legenda->setText(legenda);
    DlgEsperaForm->Gauge->setMaximum(maximo);
    DlgEsperaForm->Mostra();
  };
  amb.Progresso = [](const QString& legenda, bool passo) {
    if (!DlgEsperaForm)
      return;
    DlgEsperaForm->Legenda->setText(legenda);
    if (passo)
      DlgEsperaForm->Gauge->StepIt();
    // Events are processed so the dialog repaints between blocks, but user input is held back so
    // no menu can start while scripts run.
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  };
  amb.TerminaProgresso = [] {
    if (!DlgEsperaForm)
      return;
    DlgEsperaForm->Legenda->setVisible(false);
    DlgEsperaForm->Gauge->setVisible(false);
    DlgEsperaForm->Legenda->clear();
    DlgEsperaForm->Gauge->setMaximum(0);
    DlgEsperaForm->close();
  };
  amb.MostraErro = [this](const QString& mensagem) {
    ExibeMensagem(this, mensagem, mtError, mbOK);
  };
  amb.MostraSucesso = [this](const QString& mensagem) {
    ExibeMensagem(this, mensagem, mtInformation, mbOK);
  };
  ExecutaScriptsPendentes(PastaScripts(PastaAplicacao), TipoBancoDados, amb);
  // Closes the wait dialog once the scripts return.
  FechaEspera();
}

// Changes the password of the logged-in user on the server. A login with no row in the user table
// changes nothing and shows no message.
void TMainForm::actAlterarSenhaExecute()
{
  TDlgDefinirSenhaForm dlg(this);
  if (Dialogo(dlg) != QDialog::Accepted)
    return;
  try {
    ReabreDataSet(*cdsUsuario);
    if (!cdsUsuario->locate(QStringLiteral("user_tx_login"), LoginUsuario, CaseInsensitive))
      return;
    cdsUsuario->edit();
    cdsUsuario->fieldByName(u"user_tx_password")->setAsString(CifraSenhaUsuario(dlg.Password->text()));
    cdsUsuario->post();
    ZELMConn->StartTransaction();
    try {
      AplicaOuFalha(*cdsUsuario);
      ZELMConn->Commit();
    } catch (...) {
      ZELMConn->Rollback();
      throw;
    }
  } catch (const std::exception& e) {
    // Both undo steps are needed, because the edit may still be open or the posted change may be
    // cached but not applied.
    cdsUsuario->cancel();
    cdsUsuario->cancelUpdates();
    ExibeMensagem(this, Texto(e), mtError, mbOK);
  }
}
