// The main window's server connection and what the other windows reach of
// the main window through the framework.

#include "app/AreaFilhos.h"
#include "app/MainFrm.h"
#include "app/ZELMServerMethodsClient.h"
#include "framework/ChildFrm.h"
#include "framework/MainFormServices.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/remote/ProviderConnection.h"
#include "platform/remote/RemoteBroker.h"
#include "platform/remote/RemoteConnection.h"

#include <QMdiSubWindow>
#include <QTcpSocket>
#include <QThread>
#include <exception>

namespace {

// The main window as the framework sees it.
class TServicosMainForm : public TMainFormServices {
public:
  // Holds a reference to the window, so it must be gone before the window is; DestroiConexao
  // unregisters and deletes it.
  explicit TServicosMainForm(TMainForm& janela) : FJanela(janela) {}
  // Reads the window's members on every call, so callers see the current broker and server-method
  // proxy even after a reconnect.
  DataBroker* ConnectionBroker() const override { return FJanela.ConnectionBroker; }
  ZELMServerMethods* ZELMConn() const override { return FJanela.ZELMConn; }
  // Answers with the window itself (null when none is open) rather than a yes or no.
  QWidget* FormExists(const QString& name) const override { return FJanela.ProcuraFilha(name); }
  void MostraFilho(QWidget* form) override { FJanela.MostraFilha(form); }

private:
  TMainForm& FJanela;
};

ClientDataSet* NovoDataSet(QObject* dono, const char* nome, DataBroker* broker,
                           const QString& provedor)
{
  // Owned by dono and deleted with it.
  auto* cds = new ClientDataSet(dono);
  cds->setObjectName(QString::fromLatin1(nome));
  cds->setBroker(broker);
  cds->setProviderName(provedor);
  return cds;
}

}  // namespace

void TMainForm::CriaConexao()
{
  ZELMConnection = new RemoteConnection(this);
  ZELMConnection->setObjectName(QStringLiteral("ZELMConnection"));
  ZELMConnection->setHostName(QStringLiteral("localhost"));
  // The starting address; DefineServidor later replaces only the host, so port 1211 stays.
  ZELMConnection->setPort(1211);
  connect(ZELMConnection, &RemoteConnection::afterConnect, this, [this] {
    // An exception must not cross the signal: kept and raised by Reconecta.
    try {
      ZELMConnectionAfterConnect();
    } catch (...) {
      FErroConexao = std::current_exception();
    }
  });
  connect(ZELMConnection, &RemoteConnection::afterDisconnect, this,
          &TMainForm::ZELMConnectionAfterDisconnect);
  ZELMProviderConnection = new ProviderConnection(this);
  ZELMProviderConnection->setObjectName(QStringLiteral("ZELMProviderConnection"));
  ZELMProviderConnection->setConnection(ZELMConnection);
  ZELMProviderConnection->setServerClassName(QStringLiteral("TZELMServerMethods"));
  ConnectionBroker = new RemoteBroker(this);
  ConnectionBroker->setObjectName(QStringLiteral("ConnectionBroker"));
  ConnectionBroker->setProviderConnection(ZELMProviderConnection);

  cdsUsuario = NovoDataSet(this, "cdsUsuario", ConnectionBroker, QStringLiteral("dspUsuario"));
  cdsFonte = NovoDataSet(this, "cdsFonte", ConnectionBroker, QStringLiteral("dspFonte"));
  cdsConfig = NovoDataSet(this, "cdsConfig", ConnectionBroker, QStringLiteral("dspConfig"));
  // The generic SQL provider: what this dataset reads is set by its command text, not by the
  // provider.
  cdsAtualizacao = NovoDataSet(this, "cdsAtualizacao", ConnectionBroker, QStringLiteral("dspSQL"));
  cdsAtualizacao->setCommandText(QStringLiteral("SELECT * FROM tb_atualizacao"));

  FServicos = new TServicosMainForm(*this);
  // From here on other windows reach the main window through the global instance.
  TMainFormServices::SetInstance(FServicos);

  // The active child's "Editar" menu shows in the menu bar.
  connect(AreaFilhos, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow* sub) {
    auto* filha = sub ? qobject_cast<TChildForm*>(sub->widget()) : nullptr;
    TrocaMenuFilho(filha ? filha->mmiEditar : nullptr);
  });
}

void TMainForm::DestroiConexao()
{
  // Cleared only while it is still ours, so an instance registered later by someone else stays.
  if (TMainFormServices::Instance() == FServicos)
    TMainFormServices::SetInstance(nullptr);
  delete FServicos;
  FServicos = nullptr;
  // Signals are cut before the close, so closing cannot run the disconnect handler on a window
  // being destroyed.
  disconnect(ZELMConnection, nullptr, this, nullptr);
  disconnect(AreaFilhos, nullptr, this, nullptr);
  ZELMConnection->close();
  delete ZELMConn;
  ZELMConn = nullptr;
}

void TMainForm::DefineServidor(const QString& servidor)
{
  ZELMConnection->setHostName(servidor);
}

QString TMainForm::ServidorConectado() const
{
  return ZELMConnection->hostName();
}

// Returns FLoginAceito as the connect handlers left it; an exception kept by the afterConnect
// handler is raised here after the connection is closed again.
bool TMainForm::Reconecta()
{
  ZELMConnection->close();
  FLoginAceito = false;
  // Cleared first so that an error left by an earlier attempt is not raised for this one.
  FErroConexao = nullptr;
  ConnectionBroker->setConnected(true);
  if (FErroConexao) {
    const std::exception_ptr erro = FErroConexao;
    FErroConexao = nullptr;
    ZELMConnection->close();
    std::rethrow_exception(erro);
  }
  return FLoginAceito;
}

void TMainForm::FechaConexao()
{
  ZELMConnection->close();
}

// Up to 20 probes of at most 500 ms each plus a 250 ms pause, about 15 s in all; when the server
// never answers it returns silently and the next connect reports the failure.
void TMainForm::AguardaServidor()
{
  // The server just started takes a moment before it listens.
  for (int tentativa = 0; tentativa < 20; ++tentativa) {
    QTcpSocket s;
    s.connectToHost(ZELMConnection->hostName(), ZELMConnection->port());
    if (s.waitForConnected(500))
      return;
    QThread::msleep(250);
  }
}
