#pragma once
// The main window: the frame of the child windows, their menus and tool bar,
// the server connection, the login road and the version check.

#include "app/DireitosMenu.h"

#include <QMainWindow>
#include <QPointer>
#include <QStringList>
#include <exception>
#include <functional>

class QAction;
class QDialog;
class QMenu;
class QMdiSubWindow;
class QTimer;
class QToolBar;
class QToolButton;
class TAreaFilhos;
class TInitSystemForm;
class ClientDataSet;
class TZELMServerMethodsClient;
class TMainFormServices;
class RemoteConnection;
class ProviderConnection;
class RemoteBroker;

class TMainForm : public QMainWindow {
  Q_OBJECT
public:
  // iniciar false builds the window without its start-up steps (file swaps,
  // pictures, version check, login road): tests drive those themselves.
  explicit TMainForm(bool iniciar = true, QWidget* parent = nullptr);
  ~TMainForm() override;

  // "%d.%d.%d.%d" of a program file of this system, or the failure text.
  QString GetVersionInfo(const QString& FileName) const;

  // Called after every accepted login: menus by role and installation.
  void HabilitaMenus();
  // Steps of HabilitaMenus that set the actions from the rights.
  void AplicaDireitos(const TDireitosMenu& direitos);

  // True when an open child window has this name (letters a-z in any case).
  bool FormExists(const QString& FormStr) const;
  // The open child window of that name, the most recently added first.
  QWidget* ProcuraFilha(const QString& FormStr) const;
  // Puts a window into the client area (once) and brings it to the front.
  QMdiSubWindow* MostraFilha(QWidget* janela);

  // Menu of the active child window shown in the menu bar before "&Janela";
  // nullptr takes the current one away. Qt has no menu merging of its own.
  void TrocaMenuFilho(QMenu* menu);

  TAreaFilhos* AreaFilhos = nullptr;

  // The folder the program runs from (with its trailing '/'): the server
  // program beside it, the scripts in "../scripts/". Tests point it elsewhere.
  QString PastaAplicacao;

  // The server: connection, provider connection, the broker every client
  // dataset that reads from the server names, and the server-method proxy
  // of the current connection (null while disconnected).
  RemoteConnection* ZELMConnection = nullptr;
  ProviderConnection* ZELMProviderConnection = nullptr;
  RemoteBroker* ConnectionBroker = nullptr;
  TZELMServerMethodsClient* ZELMConn = nullptr;

  // Datasets of the login road (through the broker).
  ClientDataSet* cdsUsuario = nullptr;
  ClientDataSet* cdsFonte = nullptr;
  ClientDataSet* cdsConfig = nullptr;
  ClientDataSet* cdsAtualizacao = nullptr;

  void ZELMConnectionAfterConnect();
  void ZELMConnectionAfterDisconnect();

  // Ends the program once the message loop runs; the road's dialogs still
  // to come count as cancelled.
  void EncerraPrograma();
  bool Encerrando() const { return FEncerrando; }

  // Hooks the tests replace: how a modal dialog of the login road runs (its
  // result), the screen height used for placement, and how the help file is
  // opened (false when no viewer took it).
  std::function<int(QDialog&)> ExecutaDialogo;
  std::function<int()> AlturaTela;
  std::function<bool(const QString& arquivo)> AbreArquivo;

  // Menus, tool bar and actions.
  QMenu* mmiAcesso = nullptr;
  QMenu* mmiCadastro = nullptr;
  QMenu* mmiColeta = nullptr;
  QMenu* mmiOrcamento = nullptr;
  QMenu* mmiRelatorios = nullptr;
  QMenu* mmiFerramentas = nullptr;
  QMenu* mmiJanela = nullptr;
  QMenu* mmiAjuda = nullptr;
  QMenu* RelatriosdaColeta1 = nullptr;
  QMenu* mnuRelatoriosCadastrais = nullptr;
  QMenu* mnuRelatoriosMovimentacao = nullptr;
  QToolBar* ToolBar1 = nullptr;
  QToolButton* tbtRelatoriosCadastrais = nullptr;
  QToolButton* tbtRelatoriosMovimentacao = nullptr;
  QAction* tbtPreferencias = nullptr;  // the tool button of "&Preferências"
  QAction* Contedo1 = nullptr;         // "Manual On-Line"
  QAction* Crditos1 = nullptr;         // "Créditos"
  QTimer* Timer = nullptr;

  QAction* actLogout = nullptr;
  QAction* actSair = nullptr;
  QAction* actInsumoMIRGAPLOX = nullptr;
  QAction* actInsumo = nullptr;
  QAction* actInsumoDesativado = nullptr;
  QAction* actServicoMIRGAPLOX = nullptr;
  QAction* actServico = nullptr;
  QAction* actServicoDesativado = nullptr;
  QAction* actEmpreendedor = nullptr;
  QAction* actFonte = nullptr;
  QAction* actIndice = nullptr;
  QAction* actGrupoInsumo = nullptr;
  QAction* actGrupoServico = nullptr;
  QAction* actEspecificacao = nullptr;
  QAction* actUsuario = nullptr;
  QAction* actModeloBDI = nullptr;
  QAction* actAdminLocal01 = nullptr;
  QAction* actAdminLocal02 = nullptr;
  QAction* actAdminLocal03 = nullptr;
  QAction* actModeloEncargoSocial = nullptr;
  QAction* actModeloEncargoSocial2 = nullptr;
  QAction* actFrete = nullptr;
  QAction* actFornecedor = nullptr;
  QAction* actRelacaoFornecedorInsumo = nullptr;
  QAction* actAlocInsumoFornecedor = nullptr;
  QAction* actColetarPrecoFornecedor = nullptr;
  QAction* actAberturaColeta = nullptr;
  QAction* actFechamentoColeta = nullptr;
  QAction* actEmpreendimento = nullptr;
  QAction* actRelatorioInsumo = nullptr;
  QAction* actRelatorioSinteticoServico = nullptr;
  QAction* actRelatorioAnaliticoServico = nullptr;
  QAction* actRelatorioEmpreendedor = nullptr;
  QAction* actRelatorioFonte = nullptr;
  QAction* actRelatorioGrupoInsumo = nullptr;
  QAction* actRelatorioGrupoServico = nullptr;
  QAction* actRelatorioPlanilhaBaseBDI = nullptr;
  QAction* actRelatorioPlanilhaBaseEncargo = nullptr;
  QAction* actRelatorioPlanilhaBaseEncargo2 = nullptr;
  QAction* actRelatorioAdminLocal = nullptr;
  QAction* actRelatorioFornecedores = nullptr;
  QAction* actFolhetoParaColetadePrecos = nullptr;
  QAction* actInsumosNaoColetadosEletronicamente = nullptr;
  QAction* actInsumosNaoColetados = nullptr;
  QAction* actRelatorioEmpreendimento = nullptr;
  QAction* actPreferencias = nullptr;
  QAction* actReorganizacaoServico = nullptr;
  QAction* actAutoUpdate = nullptr;
  QAction* actAtualizacaoBaseDados = nullptr;
  QAction* actExportacaoBaseDados = nullptr;
  QAction* actPublicaInternet = nullptr;
  QAction* actAlocInsumoGrupo = nullptr;
  QAction* actReabilitacaoInsumo = nullptr;
  QAction* actReabilitacaoServico = nullptr;
  QAction* actAlterarSenha = nullptr;
  QAction* actMonitorConexao = nullptr;

public slots:
  void actLogoutExecute();
  void actSairExecute();
  void TimerTimer();
  void actAutoUpdateExecute();
  void actMonitorConexaoExecute();
  void Contedo1Click();
  void Crditos1Click();

  void actInsumoMIRGAPLOXExecute();
  void actInsumoExecute();
  void actInsumoDesativadoExecute();
  void actServicoMIRGAPLOXExecute();
  void actServicoExecute();
  void actServicoDesativadoExecute();
  void actEmpreendedorExecute();
  void actFonteExecute();
  void actIndiceExecute();
  void actGrupoInsumoExecute();
  void actGrupoServicoExecute();
  void actEspecificacaoExecute();
  void actUsuarioExecute();
  void actModeloBDIExecute();
  void actModeloEncargoSocialExecute();
  void actModeloEncargoSocial2Execute();
  void actAdminLocal01Execute();
  void actAdminLocal02Execute();
  void actAdminLocal03Execute();
  void actFreteExecute();
  void actFornecedorExecute();
  void actRelacaoFornecedorInsumoExecute();
  void actAlocInsumoFornecedorExecute();
  void actColetarPrecoFornecedorExecute();
  void actAberturaColetaExecute();
  void actFechamentoColetaExecute();
  void actEmpreendimentoExecute();
  void actReorganizacaoServicoExecute();
  void actPreferenciasExecute();
  void actAlocInsumoGrupoExecute();
  void actAtualizacaoBaseDadosExecute();
  void actExportacaoBaseDadosExecute();
  void actPublicaInternetExecute();
  void actReabilitacaoInsumoExecute();
  void actReabilitacaoServicoExecute();
  void actRelatorioInsumoExecute();
  void actRelatorioSinteticoServicoExecute();
  void actRelatorioAnaliticoServicoExecute();
  void actRelatorioEmpreendedorExecute();
  void actRelatorioFonteExecute();
  void actRelatorioFornecedoresExecute();
  void actRelatorioGrupoInsumoExecute();
  void actRelatorioGrupoServicoExecute();
  void actRelatorioPlanilhaBaseBDIExecute();
  void actRelatorioPlanilhaBaseEncargoExecute();
  void actRelatorioPlanilhaBaseEncargo2Execute();
  void actRelatorioAdminLocalExecute();
  void actFolhetoParaColetadePrecosExecute();
  void actInsumosNaoColetadosEletronicamenteExecute();
  void actInsumosNaoColetadosExecute();
  void actRelatorioEmpreendimentoExecute();
  void actAlterarSenhaExecute();
  void tbtRelatoriosCadastraisClick();
  void tbtRelatoriosMovimentacaoClick();

protected:
  void childEvent(QChildEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void CriaConexao();
  void DestroiConexao();
  void DefineServidor(const QString& servidor);
  QString ServidorConectado() const;
  // Closes the connection and opens it again as LoginUsuario: true when the
  // server accepted the login.
  bool Reconecta();
  void FechaConexao();
  void AguardaServidor();
  void IniciaServidorLocal();
  int Dialogo(QDialog& dialogo);
  bool ServidorJaConfigurado();
  static void ReabreDataSet(ClientDataSet& cds);
  bool ExecutaInicializacao();
  bool GravaInicializacao(TInitSystemForm& dlg);
  static void AplicaOuFalha(ClientDataSet& cds);
  void InicializaSemAdministrador();
  TDireitosMenu DireitosDoLogin();
  void ExecutaScripts();

  TMainFormServices* FServicos = nullptr;
  std::exception_ptr FErroConexao;
  QPointer<QMenu> FMenuFilho;
  bool FEncerrando = false;
  bool FLoginAceito = false;
  bool FVerificacaoManual = false;
  bool FVerificandoVersao = false;
  QString FVersaoAtual;
  QString FVersaoPublicada;

  // Where a window goes on screens at most 600 pixels high.
  struct TColocacao {
    bool Centraliza = false;  // left = (main width - window width) / 2
    int Esquerda = -1;        // -1 keeps the window's own
    int Topo = -1;
  };
  static TColocacao SemColocacao() { return {}; }
  static TColocacao Canto() { return {false, 1, 1}; }
  static TColocacao Centro(int topo) { return {true, -1, topo}; }
  static TColocacao Topo(int topo) { return {false, -1, topo}; }

  template <class T, class V>
  void AbreJanela(V& variavel, const QString& nome, TColocacao colocacao,
                  QAction* acao = nullptr, int modoBusca = 0);
  void Coloca(QWidget* janela, const TColocacao& colocacao);

  void CriaAcoes();
  void CriaMenus();
  void CriaBarraFerramentas();
  void AtualizaMenuJanela();
  void AtualizaPapelDeParede(QObject* saindo);
  void AbreAjuda();
};

extern TMainForm* MainForm;
