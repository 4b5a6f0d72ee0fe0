// The main window's actions, menu bar and tool bar.

#include "app/MainFrm.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPixmap>
#include <QToolBar>
#include <QToolButton>

namespace {

// Tool-bar pictures: two letters on a coloured tile, drawn once.
QIcon IconeLetras(const QString& letras, const QColor& cor)
{
  // A 32 by 32 transparent pixmap holds a tile inset by 1.5 pixels, so its border, a darker shade
  // of the fill, is not cut at the edges. The letters are bold white, 13 pixels high and centred.
  QPixmap pix(32, 32);
  pix.fill(Qt::transparent);
  QPainter p(&pix);
  p.setRenderHint(QPainter::Antialiasing);
  p.setBrush(cor);
  p.setPen(cor.darker(140));
  p.drawRoundedRect(QRectF(1.5, 1.5, 29, 29), 6, 6);
  QFont f = p.font();
  f.setBold(true);
  f.setPixelSize(13);
  p.setFont(f);
  p.setPen(Qt::white);
  p.drawText(pix.rect(), Qt::AlignCenter, letras);
  // Each call paints a new pixmap; the tool bar shows it scaled to its 28-pixel icon size.
  return QIcon(pix);
}

}  // namespace

// Builds every action with this window as parent and sets its object name, first enabled state and
// tips. It then hides the ones only the publishing installation shows, gives the tool-bar actions
// their icons and connects each to its handler. It must run before CriaMenus and
// CriaBarraFerramentas, which place these pointers.
void TMainForm::CriaAcoes()
{
  // The action is written through a reference to its member pointer, so each call fills the field
  // it is given.
  auto acao = [this](QAction*& a, const QString& texto, const char* nome, bool habilitada,
                     const QString& dica = QString()) {
    a = new QAction(texto, this);
    a->setObjectName(QString::fromLatin1(nome));
    a->setEnabled(habilitada);
    // Without a hint, the tip is the text with every '&' removed: "G&rupo de Serviço" gives "Grupo
    // de Serviço". The status-bar tip repeats the tool tip.
    a->setToolTip(dica.isEmpty() ? QString(texto).remove(QLatin1Char('&')) : dica);
    a->setStatusTip(a->toolTip());
  };
  // Named flags keep the long list readable. The state set here holds only until AplicaDireitos
  // runs after a login.
  const bool Desabilitada = false;
  const bool Habilitada = true;

  acao(actLogout, QStringLiteral("&Desconectar-se"), "actLogout", Habilitada,
       QStringLiteral("Desconecta-se do sistema"));
  acao(actSair, QStringLiteral("&Sair do ZELM"), "actSair", Habilitada,
       QStringLiteral("Sair do sistema"));
  // The cadastre actions start disabled, and the rights of an accepted login decide them.
  acao(actInsumoMIRGAPLOX, QStringLiteral("Fonte MIRGA e PLOX até Jun/2008"), "actInsumoMIRGAPLOX",
       Desabilitada);
  acao(actInsumo, QStringLiteral("Fonte ZELM e outras"), "actInsumo", Desabilitada,
       QStringLiteral("Insumos"));
  acao(actInsumoDesativado, QStringLiteral("Desabilitados"), "actInsumoDesativado", Desabilitada);
  acao(actServicoMIRGAPLOX, QStringLiteral("Fonte MIRGA e PLOX até Jun/2008"),
       "actServicoMIRGAPLOX", Desabilitada);
  acao(actServico, QStringLiteral("Fonte ZELM e outras"), "actServico", Desabilitada,
       QStringLiteral("Serviços"));
  acao(actServicoDesativado, QStringLiteral("Desabilitados"), "actServicoDesativado", Desabilitada);
  acao(actEmpreendedor, QStringLiteral("&Empreendedor"), "actEmpreendedor", Desabilitada);
  acao(actFonte, QStringLiteral("&Fonte"), "actFonte", Desabilitada);
  acao(actIndice, QStringLiteral("&Indice"), "actIndice", Desabilitada);
  acao(actGrupoInsumo, QStringLiteral("&Grupo de Insumo"), "actGrupoInsumo", Desabilitada);
  acao(actGrupoServico, QStringLiteral("G&rupo de Serviço"), "actGrupoServico", Desabilitada);
  acao(actEspecificacao, QStringLiteral("&Especificação"), "actEspecificacao", Desabilitada);
  acao(actUsuario, QStringLiteral("Usuários"), "actUsuario", Desabilitada);
  acao(actModeloBDI, QStringLiteral("Modelo de B.D.I."), "actModeloBDI", Desabilitada);
  acao(actAdminLocal01, QStringLiteral("Modelo de Planilha da Equipe Dirigente"), "actAdminLocal01",
       Desabilitada);
  acao(actAdminLocal02, QStringLiteral("Manutenção do Canteiro"), "actAdminLocal02", Desabilitada);
  acao(actAdminLocal03, QStringLiteral("Equipamentos de Apoio à Produção"), "actAdminLocal03",
       Desabilitada);
  acao(actModeloEncargoSocial, QStringLiteral("Modelo de Encargo Social Horista"),
       "actModeloEncargoSocial", Desabilitada);
  acao(actModeloEncargoSocial2, QStringLiteral("Modelo de Encargo Social Mensalista"),
       "actModeloEncargoSocial2", Desabilitada);
  acao(actFrete, QStringLiteral("Planilha de Cálculo do Frete"), "actFrete", Desabilitada);

  // The collection actions start enabled, but their menu stays hidden until the rights show it.
  acao(actFornecedor, QStringLiteral("&Fornecedor"), "actFornecedor", Habilitada);
  acao(actRelacaoFornecedorInsumo, QStringLiteral("&Relação Fornecedor/Insumo"),
       "actRelacaoFornecedorInsumo", Habilitada);
  acao(actAlocInsumoFornecedor, QStringLiteral("Alocação Múltipla de Insumos/Fornecedores"),
       "actAlocInsumoFornecedor", Habilitada);
  acao(actColetarPrecoFornecedor, QStringLiteral("&Coleta de Preços por Fornecedor (Manual)"),
       "actColetarPrecoFornecedor", Habilitada);
  acao(actAberturaColeta, QStringLiteral("&Abertura"), "actAberturaColeta", Habilitada);
  acao(actFechamentoColeta, QStringLiteral("&Análise da Coleta"), "actFechamentoColeta",
       Habilitada);

  // Orçamento starts disabled and is enabled for every accepted login.
  acao(actEmpreendimento, QStringLiteral("&Empreendimento"), "actEmpreendimento", Desabilitada);

  // The reports start enabled, though their collection submenu is hidden until the rights show it.
  acao(actRelatorioInsumo, QStringLiteral("Tabela de Preço de Insumos"), "actRelatorioInsumo",
       Habilitada);
  acao(actRelatorioSinteticoServico, QStringLiteral("Tabela de Preço de Serviços"),
       "actRelatorioSinteticoServico", Habilitada);
  acao(actRelatorioAnaliticoServico, QStringLiteral("Relatório de Composições"),
       "actRelatorioAnaliticoServico", Habilitada);
  acao(actRelatorioEmpreendedor, QStringLiteral("Relatório de Empreendedores"),
       "actRelatorioEmpreendedor", Habilitada);
  acao(actRelatorioFonte, QStringLiteral("Relatório de Fontes"), "actRelatorioFonte", Habilitada);
  acao(actRelatorioGrupoInsumo, QStringLiteral("Relatório de Grupo de Insumo"),
       "actRelatorioGrupoInsumo", Habilitada);
  acao(actRelatorioGrupoServico, QStringLiteral("Relatório de Grupo de Serviço"),
       "actRelatorioGrupoServico", Habilitada);
  acao(actRelatorioPlanilhaBaseBDI, QStringLiteral("Modelo de B.D.I."),
       "actRelatorioPlanilhaBaseBDI", Habilitada);
  acao(actRelatorioPlanilhaBaseEncargo, QStringLiteral("Modelo de Encargos Sociais Horistas"),
       "actRelatorioPlanilhaBaseEncargo", Habilitada);
  acao(actRelatorioPlanilhaBaseEncargo2, QStringLiteral("Modelo de Encargos Sociais Mensalistas"),
       "actRelatorioPlanilhaBaseEncargo2", Habilitada);
  acao(actRelatorioAdminLocal, QStringLiteral("Modelo de Administração Local"),
       "actRelatorioAdminLocal", Habilitada);
  acao(actRelatorioFornecedores, QStringLiteral("Relatório de Fornecedores"),
       "actRelatorioFornecedores", Habilitada);
  acao(actFolhetoParaColetadePrecos, QStringLiteral("Folheto p/ Coleta de Preços"),
       "actFolhetoParaColetadePrecos", Habilitada);
  acao(actInsumosNaoColetadosEletronicamente, QStringLiteral("Insumos não Alocados Eletronicamente"),
       "actInsumosNaoColetadosEletronicamente", Habilitada);
  acao(actInsumosNaoColetados, QStringLiteral("Insumos não Coletados"), "actInsumosNaoColetados",
       Habilitada);
  acao(actRelatorioEmpreendimento, QStringLiteral("Relatórios do Empreendimento"),
       "actRelatorioEmpreendimento", Habilitada);

  // The tools start disabled, apart from the update check, publishing and the two rehabilitation
  // actions. AplicaDireitos later sets all of them except the update check.
  acao(actPreferencias, QStringLiteral("&Preferências"), "actPreferencias", Desabilitada);
  acao(actReorganizacaoServico, QStringLiteral("&Cálculo de Composições de Preço"),
       "actReorganizacaoServico", Desabilitada);
  acao(actAutoUpdate, QStringLiteral("Verificar atualizações de versão"), "actAutoUpdate",
       Habilitada);
  acao(actAtualizacaoBaseDados, QStringLiteral("Atualização da Base de Dados"),
       "actAtualizacaoBaseDados", Desabilitada);
  acao(actExportacaoBaseDados, QStringLiteral("Exportação da Base de Dados"),
       "actExportacaoBaseDados", Desabilitada);
  acao(actPublicaInternet, QStringLiteral("Publicar Preços p/ Internet"), "actPublicaInternet",
       Habilitada);
  acao(actAlocInsumoGrupo, QStringLiteral("Alocação de Insumos em Grupos"), "actAlocInsumoGrupo",
       Desabilitada);
  acao(actReabilitacaoInsumo, QStringLiteral("Reabilitação de Insumos"), "actReabilitacaoInsumo",
       Habilitada);
  acao(actReabilitacaoServico, QStringLiteral("Reabilitação de Serviços"),
       "actReabilitacaoServico", Habilitada);
  // Password change and the connection monitor wait for a login.
  acao(actAlterarSenha, QStringLiteral("Alterar Senha..."), "actAlterarSenha", Desabilitada);
  acao(actMonitorConexao, QStringLiteral("Monitor de Conexões"), "actMonitorConexao", Desabilitada);

  // What only the publishing installation shows stays out of sight until a
  // login allows it.
  actInsumoDesativado->setVisible(false);
  actServicoDesativado->setVisible(false);
  actPublicaInternet->setVisible(false);

  // Icons go on the actions the tool bar shows. They must be set before CriaBarraFerramentas
  // copies the Preferências icon to its own button.
  actLogout->setIcon(IconeLetras(QStringLiteral("Dc"), QColor(0x55, 0x6b, 0x8d)));
  actSair->setIcon(IconeLetras(QStringLiteral("Sa"), QColor(0xa0, 0x3a, 0x3a)));
  actInsumo->setIcon(IconeLetras(QStringLiteral("In"), QColor(0x2e, 0x7d, 0x32)));
  actServico->setIcon(IconeLetras(QStringLiteral("Sv"), QColor(0x1b, 0x5e, 0x20)));
  actEmpreendedor->setIcon(IconeLetras(QStringLiteral("Em"), QColor(0x6a, 0x4c, 0x93)));
  actEspecificacao->setIcon(IconeLetras(QStringLiteral("Es"), QColor(0x45, 0x5a, 0x64)));
  actUsuario->setIcon(IconeLetras(QStringLiteral("Us"), QColor(0x8d, 0x6e, 0x63)));
  actModeloBDI->setIcon(IconeLetras(QStringLiteral("BD"), QColor(0xc6, 0x72, 0x17)));
  actModeloEncargoSocial->setIcon(IconeLetras(QStringLiteral("ES"), QColor(0xad, 0x5d, 0x10)));
  actEmpreendimento->setIcon(IconeLetras(QStringLiteral("Or"), QColor(0x15, 0x65, 0xc0)));
  actReorganizacaoServico->setIcon(IconeLetras(QStringLiteral("Cc"), QColor(0x00, 0x83, 0x8f)));
  actPreferencias->setIcon(IconeLetras(QStringLiteral("Pr"), QColor(0x60, 0x7d, 0x8b)));
  actAtualizacaoBaseDados->setIcon(IconeLetras(QStringLiteral("At"), QColor(0x7b, 0x1f, 0xa2)));
  actMonitorConexao->setIcon(IconeLetras(QStringLiteral("Mc"), QColor(0x42, 0x42, 0x42)));

  // These five are connected directly; the window openers come from the table below.
  connect(actLogout, &QAction::triggered, this, &TMainForm::actLogoutExecute);
  connect(actSair, &QAction::triggered, this, &TMainForm::actSairExecute);
  connect(actMonitorConexao, &QAction::triggered, this, &TMainForm::actMonitorConexaoExecute);
  connect(actAutoUpdate, &QAction::triggered, this, &TMainForm::actAutoUpdateExecute);
  connect(actAlterarSenha, &QAction::triggered, this, &TMainForm::actAlterarSenhaExecute);

  // Each row pairs an action with the member that opens its window. A new window needs its action,
  // its handler and a row here.
  const std::pair<QAction*, void (TMainForm::*)()> abrir[] = {
      {actInsumoMIRGAPLOX, &TMainForm::actInsumoMIRGAPLOXExecute},
      {actInsumo, &TMainForm::actInsumoExecute},
      {actInsumoDesativado, &TMainForm::actInsumoDesativadoExecute},
      {actServicoMIRGAPLOX, &TMainForm::actServicoMIRGAPLOXExecute},
      {actServico, &TMainForm::actServicoExecute},
      {actServicoDesativado, &TMainForm::actServicoDesativadoExecute},
      {actEmpreendedor, &TMainForm::actEmpreendedorExecute},
      {actFonte, &TMainForm::actFonteExecute},
      {actIndice, &TMainForm::actIndiceExecute},
      {actGrupoInsumo, &TMainForm::actGrupoInsumoExecute},
      {actGrupoServico, &TMainForm::actGrupoServicoExecute},
      {actEspecificacao, &TMainForm::actEspecificacaoExecute},
      {actUsuario, &TMainForm::actUsuarioExecute},
      {actModeloBDI, &TMainForm::actModeloBDIExecute},
      {actModeloEncargoSocial, &TMainForm::actModeloEncargoSocialExecute},
      {actModeloEncargoSocial2, &TMainForm::actModeloEncargoSocial2Execute},
      {actAdminLocal01, &TMainForm::actAdminLocal01Execute},
      {actAdminLocal02, &TMainForm::actAdminLocal02Execute},
      {actAdminLocal03, &TMainForm::actAdminLocal03Execute},
      {actFrete, &TMainForm::actFreteExecute},
      {actFornecedor, &TMainForm::actFornecedorExecute},
      {actRelacaoFornecedorInsumo, &TMainForm::actRelacaoFornecedorInsumoExecute},
      {actAlocInsumoFornecedor, &TMainForm::actAlocInsumoFornecedorExecute},
      {actColetarPrecoFornecedor, &TMainForm::actColetarPrecoFornecedorExecute},
      {actAberturaColeta, &TMainForm::actAberturaColetaExecute},
      {actFechamentoColeta, &TMainForm::actFechamentoColetaExecute},
      {actEmpreendimento, &TMainForm::actEmpreendimentoExecute},
      {actReorganizacaoServico, &TMainForm::actReorganizacaoServicoExecute},
      {actPreferencias, &TMainForm::actPreferenciasExecute},
      {actAlocInsumoGrupo, &TMainForm::actAlocInsumoGrupoExecute},
      {actAtualizacaoBaseDados, &TMainForm::actAtualizacaoBaseDadosExecute},
      {actExportacaoBaseDados, &TMainForm::actExportacaoBaseDadosExecute},
      {actPublicaInternet, &TMainForm::actPublicaInternetExecute},
      {actReabilitacaoInsumo, &TMainForm::actReabilitacaoInsumoExecute},
      {actReabilitacaoServico, &TMainForm::actReabilitacaoServicoExecute},
      {actRelatorioInsumo, &TMainForm::actRelatorioInsumoExecute},
      {actRelatorioSinteticoServico, &TMainForm::actRelatorioSinteticoServicoExecute},
      {actRelatorioAnaliticoServico, &TMainForm::actRelatorioAnaliticoServicoExecute},
      {actRelatorioEmpreendedor, &TMainForm::actRelatorioEmpreendedorExecute},
      {actRelatorioFonte, &TMainForm::actRelatorioFonteExecute},
      {actRelatorioFornecedores, &TMainForm::actRelatorioFornecedoresExecute},
      {actRelatorioGrupoInsumo, &TMainForm::actRelatorioGrupoInsumoExecute},
      {actRelatorioGrupoServico, &TMainForm::actRelatorioGrupoServicoExecute},
      {actRelatorioPlanilhaBaseBDI, &TMainForm::actRelatorioPlanilhaBaseBDIExecute},
      {actRelatorioPlanilhaBaseEncargo, &TMainForm::actRelatorioPlanilhaBaseEncargoExecute},
      {actRelatorioPlanilhaBaseEncargo2, &TMainForm::actRelatorioPlanilhaBaseEncargo2Execute},
      {actRelatorioAdminLocal, &TMainForm::actRelatorioAdminLocalExecute},
      {actFolhetoParaColetadePrecos, &TMainForm::actFolhetoParaColetadePrecosExecute},
      {actInsumosNaoColetadosEletronicamente,
       &TMainForm::actInsumosNaoColetadosEletronicamenteExecute},
      {actInsumosNaoColetados, &TMainForm::actInsumosNaoColetadosExecute},
      {actRelatorioEmpreendimento, &TMainForm::actRelatorioEmpreendimentoExecute},
  };
  // triggered carries a checked flag that these no-argument members drop, which Qt allows for
  // member connections.
  for (const auto& [a, handler] : abrir)
    connect(a, &QAction::triggered, this, handler);
}

// Builds the menu bar from the actions made in CriaAcoes. The same QAction objects appear in menus
// and tool bar, so enabling or hiding one changes every place it is shown. It also builds the two
// drop-down report menus the tool bar uses, so it must run before CriaBarraFerramentas.
void TMainForm::CriaMenus()
{
  QMenuBar* barra = menuBar();
  barra->setObjectName(QStringLiteral("mnuMain"));

  // Each top menu is kept in its member so the rights and the child menus can reach it. Janela's
  // menu action is the anchor before which child menus go.
  mmiAcesso = barra->addMenu(QStringLiteral("&Acesso"));
  mmiAcesso->addAction(actLogout);
  mmiAcesso->addSeparator();
  mmiAcesso->addAction(actSair);

  mmiCadastro = barra->addMenu(QStringLiteral("&Cadastro"));
  // Each submenu lists MIRGA/PLOX first, the ZELM source second and the disabled records last.
  QMenu* insumos = mmiCadastro->addMenu(QStringLiteral("Insumos"));
  insumos->addActions({actInsumoMIRGAPLOX, actInsumo, actInsumoDesativado});
  QMenu* servicos = mmiCadastro->addMenu(QStringLiteral("Serviços"));
  servicos->addActions({actServicoMIRGAPLOX, actServico, actServicoDesativado});
  mmiCadastro->addSeparator();
  mmiCadastro->addActions({actEmpreendedor, actFonte, actIndice, actGrupoInsumo, actGrupoServico,
                           actEspecificacao});
  mmiCadastro->addSeparator();
  mmiCadastro->addActions({actUsuario, actModeloBDI});
  QMenu* adminLocal = mmiCadastro->addMenu(QStringLiteral("Planilhas Modelo da Administração Local"));
  // The menu names the first sheet shorter than its action does.
  QAction* equipe = adminLocal->addAction(QStringLiteral("Equipe Dirigente"));
  equipe->setObjectName(QStringLiteral("mmiAdminLocal01"));
  // The state is copied once here because enabledChanged reports only later changes.
  equipe->setEnabled(actAdminLocal01->isEnabled());
  connect(equipe, &QAction::triggered, actAdminLocal01, &QAction::trigger);
  connect(actAdminLocal01, &QAction::enabledChanged, equipe, &QAction::setEnabled);
  adminLocal->addActions({actAdminLocal02, actAdminLocal03});
  mmiCadastro->addActions({actModeloEncargoSocial, actModeloEncargoSocial2, actFrete});

  mmiColeta = barra->addMenu(QStringLiteral("&Coleta de Preços"));
  mmiColeta->setObjectName(QStringLiteral("mmiColeta"));
  mmiColeta->addActions({actFornecedor, actRelacaoFornecedorInsumo, actAlocInsumoFornecedor,
                         actColetarPrecoFornecedor});
  mmiColeta->addSeparator();
  mmiColeta->addAction(actAberturaColeta);
  // The opening action is hidden, and AplicaDireitos does not show it again.
  actAberturaColeta->setVisible(false);
  mmiColeta->addAction(actFechamentoColeta);
  // The whole collection menu starts hidden; AplicaDireitos shows it when the rights include
  // collection.
  mmiColeta->menuAction()->setVisible(false);

  mmiOrcamento = barra->addMenu(QStringLiteral("&Orçamento"));
  mmiOrcamento->addAction(actEmpreendimento);

  mmiRelatorios = barra->addMenu(QStringLiteral("&Relatórios"));
  QMenu* cadastrais = mmiRelatorios->addMenu(QStringLiteral("Relatórios Cadastrais"));
  // Kept in a list because the tool-bar drop-down below reuses part of it.
  const QList<QAction*> relatoriosCadastrais = {
      actRelatorioInsumo,          actRelatorioSinteticoServico,    actRelatorioAnaliticoServico,
      actRelatorioEmpreendedor,    actRelatorioFonte,               actRelatorioGrupoInsumo,
      actRelatorioGrupoServico,    actRelatorioPlanilhaBaseBDI,     actRelatorioPlanilhaBaseEncargo,
      actRelatorioPlanilhaBaseEncargo2, actRelatorioAdminLocal};
  cadastrais->addActions(relatoriosCadastrais);
  RelatriosdaColeta1 = mmiRelatorios->addMenu(QStringLiteral("Relatórios da Coleta"));
  RelatriosdaColeta1->setObjectName(QStringLiteral("RelatriosdaColeta1"));
  RelatriosdaColeta1->addActions({actRelatorioFornecedores, actFolhetoParaColetadePrecos,
                                  actInsumosNaoColetadosEletronicamente, actInsumosNaoColetados});
  // Hidden like the collection menu, and shown by the same rights.
  RelatriosdaColeta1->menuAction()->setVisible(false);
  mmiRelatorios->addAction(actRelatorioEmpreendimento);

  mmiFerramentas = barra->addMenu(QStringLiteral("&Ferramentas"));
  mmiFerramentas->addAction(actPreferencias);
  mmiFerramentas->addSeparator();
  mmiFerramentas->addActions({actReorganizacaoServico, actAutoUpdate, actAtualizacaoBaseDados,
                              actExportacaoBaseDados, actPublicaInternet});
  mmiFerramentas->addSeparator();
  mmiFerramentas->addActions({actAlocInsumoGrupo, actReabilitacaoInsumo, actReabilitacaoServico});
  mmiFerramentas->addSeparator();
  mmiFerramentas->addAction(actAlterarSenha);

  mmiJanela = barra->addMenu(QStringLiteral("&Janela"));
  mmiJanela->setObjectName(QStringLiteral("mmiJanela"));
  // The window menu is refilled each time before it opens; this first call fills it before any
  // opening.
  connect(mmiJanela, &QMenu::aboutToShow, this, &TMainForm::AtualizaMenuJanela);
  AtualizaMenuJanela();

  mmiAjuda = barra->addMenu(QStringLiteral("A&juda"));
  Contedo1 = mmiAjuda->addAction(QStringLiteral("Manual On-Line"));
  Contedo1->setObjectName(QStringLiteral("Contedo1"));
  mmiAjuda->addSeparator();
  Crditos1 = mmiAjuda->addAction(QStringLiteral("Créditos"));
  Crditos1->setObjectName(QStringLiteral("Crditos1"));
  connect(Contedo1, &QAction::triggered, this, &TMainForm::Contedo1Click);
  connect(Crditos1, &QAction::triggered, this, &TMainForm::Crditos1Click);

  // The two drop-down report menus of the tool bar.
  mnuRelatoriosCadastrais = new QMenu(this);
  // mid(0, 9) takes the first nine, up to the horista charges sheet. The mensalista sheet and the
  // local administration report therefore appear only in the menu bar.
  mnuRelatoriosCadastrais->addActions(relatoriosCadastrais.mid(0, 9));
  mnuRelatoriosMovimentacao = new QMenu(this);
  // The second drop-down holds only the project reports action.
  mnuRelatoriosMovimentacao->addAction(actRelatorioEmpreendimento);
}

// Lays out the tool bar from the actions and drop-down menus made earlier. The order of the add
// calls is the order of the buttons.
void TMainForm::CriaBarraFerramentas()
{
  ToolBar1 = addToolBar(QStringLiteral("Barra de Ferramentas"));
  ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
  // A fixed bar with 28-pixel icons, drawn from the 32-pixel tiles.
  ToolBar1->setMovable(false);
  ToolBar1->setIconSize(QSize(28, 28));
  ToolBar1->addAction(actLogout);
  ToolBar1->addSeparator();
  ToolBar1->addActions({actInsumo, actServico, actEmpreendedor, actEspecificacao, actUsuario,
                        actModeloBDI, actModeloEncargoSocial});
  ToolBar1->addSeparator();
  ToolBar1->addAction(actEmpreendimento);
  ToolBar1->addSeparator();
  ToolBar1->addAction(actReorganizacaoServico);
  // Its own button, so the collection rights can hide the button alone.
  tbtPreferencias = ToolBar1->addAction(actPreferencias->icon(), actPreferencias->text());
  tbtPreferencias->setObjectName(QStringLiteral("tbtPreferencias"));
  tbtPreferencias->setToolTip(actPreferencias->toolTip());
  // The button copies the enabled state now and follows later changes. Only AplicaDireitos sets
  // its visibility.
  tbtPreferencias->setEnabled(actPreferencias->isEnabled());
  // Hidden until a login with collection rights shows it.
  tbtPreferencias->setVisible(false);
  connect(tbtPreferencias, &QAction::triggered, actPreferencias, &QAction::trigger);
  connect(actPreferencias, &QAction::enabledChanged, tbtPreferencias, &QAction::setEnabled);
  ToolBar1->addActions({actAtualizacaoBaseDados, actMonitorConexao});
  ToolBar1->addSeparator();

  // Each drop-down is a tool button owned by the bar. InstantPopup opens its menu on any click,
  // without a separate arrow to press.
  auto botaoMenu = [this](QToolButton*& botao, const char* nome, const QString& dica,
                          const QString& letras, QMenu* menu) {
    botao = new QToolButton(ToolBar1);
    botao->setObjectName(QString::fromLatin1(nome));
    botao->setToolTip(dica);
    botao->setIcon(IconeLetras(letras, QColor(0x37, 0x47, 0x4f)));
    botao->setMenu(menu);
    botao->setPopupMode(QToolButton::InstantPopup);
    ToolBar1->addWidget(botao);
  };
  botaoMenu(tbtRelatoriosCadastrais, "tbtRelatoriosCadastrais",
            QStringLiteral("Relatórios Cadastrais"), QStringLiteral("RC"), mnuRelatoriosCadastrais);
  botaoMenu(tbtRelatoriosMovimentacao, "tbtRelatoriosMovimentacao",
            QStringLiteral("Relatórios do Empreendimento"), QStringLiteral("RE"),
            mnuRelatoriosMovimentacao);
  ToolBar1->addSeparator();
  ToolBar1->addAction(actSair);
}

// Opens the drop-down under its button, the same menu a click on it already shows.
void TMainForm::tbtRelatoriosCadastraisClick()
{
  tbtRelatoriosCadastrais->showMenu();
}

void TMainForm::tbtRelatoriosMovimentacaoClick()
{
  tbtRelatoriosMovimentacao->showMenu();
}

// Keeps at most one menu of the active child in the bar, just before Janela. Passing the menu
// already shown does nothing, and passing null only removes the current one. A removed menu is
// taken out of the bar, not deleted.
void TMainForm::TrocaMenuFilho(QMenu* menu)
{
  if (FMenuFilho == menu)
    return;
  if (FMenuFilho)
    menuBar()->removeAction(FMenuFilho->menuAction());
  FMenuFilho = menu;
  if (menu)
    menuBar()->insertMenu(mmiJanela->menuAction(), menu);
}

// Sets menus and tool bar from the rights of the login. The cadastre list, the project and export
// actions and the first reports are enabled for every login. Users, the calculation of
// compositions, preferences and the data-base update follow their flags, and collection decides a
// whole group.
void TMainForm::AplicaDireitos(const TDireitosMenu& d)
{
  for (QAction* a : {actInsumo, actInsumoMIRGAPLOX, actInsumoDesativado, actServico,
                     actServicoMIRGAPLOX, actServicoDesativado, actEmpreendedor, actFonte,
                     actIndice, actGrupoInsumo, actGrupoServico, actEspecificacao, actModeloBDI,
                     actAdminLocal01, actAdminLocal02, actAdminLocal03, actFrete,
                     actModeloEncargoSocial, actModeloEncargoSocial2, actAlterarSenha,
                     actMonitorConexao})
    a->setEnabled(true);

  // For example, a profile without the Usuario right leaves the user window disabled while the
  // other cadastres open.
  actUsuario->setEnabled(d.Usuario);

  mmiColeta->menuAction()->setVisible(d.Coleta);
  // Read back from the menu action, which equals d.Coleta after the line above. Every collection
  // item below follows this one value.
  const bool coleta = mmiColeta->menuAction()->isVisible();
  actInsumoDesativado->setVisible(coleta);
  actServicoDesativado->setVisible(coleta);
  actReabilitacaoInsumo->setEnabled(coleta);
  actReabilitacaoServico->setEnabled(coleta);
  actAlocInsumoGrupo->setEnabled(coleta);
  // Publishing, the disabled record lists, and the rehabilitation and group tools show or work
  // only with collection rights.
  actPublicaInternet->setVisible(coleta);

  actEmpreendimento->setEnabled(true);
  actReorganizacaoServico->setEnabled(d.ReorganizacaoServico);
  actPreferencias->setEnabled(d.Preferencias);
  actAtualizacaoBaseDados->setEnabled(d.AtualizacaoBaseDados);
  actExportacaoBaseDados->setEnabled(true);

  // The collection reports submenu and the Preferências tool-bar button follow the same flag. The
  // menu action itself follows d.Preferencias.
  RelatriosdaColeta1->menuAction()->setVisible(coleta);
  tbtPreferencias->setVisible(coleta);

  // The other reports are not touched here; they keep the enabled state CriaAcoes gave them.
  for (QAction* a : {actRelatorioInsumo, actRelatorioSinteticoServico, actRelatorioAnaliticoServico,
                     actRelatorioEmpreendedor, actRelatorioFonte, actRelatorioGrupoInsumo,
                     actRelatorioGrupoServico})
    a->setEnabled(true);
}
