// The main window without a server: rights by role and installation, one
// window of each kind, placement on small screens, the wallpaper switch,
// help and the version check.

#include "app/AreaFilhos.h"
#include "app/DireitosMenu.h"
#include "app/MainFrm.h"
#include "framework/ChildFrm.h"
#include "framework/Configuracao.h"
#include "framework/MensagensInterceptadas.h"

#include <QDialog>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

namespace {

// Keeps only the text of each intercepted message, in arrival order, so a test can check every
// message with one list comparison; no messages give an empty list.
QStringList Textos(const MensagensInterceptadas& m)
{
  QStringList t;
  for (const auto& x : m.mensagens)
    t << x.texto;
  return t;
}

// Replaces the file's content; QVERIFY returns from this helper only, so a failed open marks the
// test failed while the caller goes on.
void Grava(const QString& arquivo, const QByteArray& conteudo)
{
  QFile f(arquivo);
  QVERIFY(f.open(QIODevice::WriteOnly));
  f.write(conteudo);
}

}  // namespace

// Every slot gets a new main window from init and loses it in cleanup, so rights applied or
// windows opened in one test never carry over to the next.
class TstMainFrm : public QObject {
  Q_OBJECT
private slots:
  void init();
  void cleanup();

  void publicadora_data();
  void publicadora();
  void habilitaMenus_data();
  void habilitaMenus();
  void segundoLoginTiraDireitos();
  void antesDoLogin();

  void formExistsSemCaixa();
  void segundoCliqueTrazAJanela();
  void janelaFechadaCriaOutra();
  void legendaDoInsumoNaoCresce();
  void colocacaoEmTelaPequena_data();
  void colocacaoEmTelaPequena();
  void menuDaFilhaNaBarra();
  void listaDeJanelas();

  void papelDeParedeSegueDialogos();
  void ajudaAbreOArquivo();
  void ajudaSemArquivo();

  void versaoSemAutoUpdate();
  void versaoNovaRecusada();
  void versaoManualSemNovidade();
  void versaoArquivoIlegivel();

private:
  // Owned here: created in init, deleted in cleanup.
  TMainForm* FForm = nullptr;
  // Holds the zelm.ini used as configuration while a test runs.
  QTemporaryDir* FDir = nullptr;
  // Screen height the window reads through AlturaTela; tests change it between triggers to stand
  // for a small screen.
  int FAltura = 768;
};

// Configuration is pointed at a file in a new temporary folder before the window is built, so
// settings written by any test land in a file thrown away afterwards.
void TstMainFrm::init()
{
  FDir = new QTemporaryDir;
  Configuracao::DefineArquivo(FDir->filePath("zelm.ini"));
  FAltura = 768;
  FForm = new TMainForm(false);
  // The window asks this lambda, not the real screen, for its height, so placement depends only on
  // FAltura.
  FForm->AlturaTela = [this] { return FAltura; };
  // The fixed width is what the centring check in colocacaoEmTelaPequena uses; showing the window
  // is needed because a child widget's isVisible stays false while its parent is hidden.
  FForm->resize(1000, 700);
  FForm->show();
}

// The window goes first; configuration is detached from the temporary file before the folder
// holding it is deleted.
void TstMainFrm::cleanup()
{
  delete FForm;
  FForm = nullptr;
  Configuracao::DefineArquivo(QString());
  delete FDir;
}

// Only the first row is true; the lower-case source in the last row fails, so the comparison is
// case-sensitive.
void TstMainFrm::publicadora_data()
{
  QTest::addColumn<QString>("fonte");
  QTest::addColumn<QString>("indice");
  QTest::addColumn<bool>("publicadora");
  QTest::newRow("publishing") << "ZELM" << "MIRGA" << true;
  QTest::newRow("other first index") << "ZELM" << "SINAPI" << false;
  QTest::newRow("other source") << "SINAPI" << "MIRGA" << false;
  QTest::newRow("exact comparison") << "zelm" << "MIRGA" << false;
}

void TstMainFrm::publicadora()
{
  QFETCH(QString, fonte);
  QFETCH(QString, indice);
  QTEST(InstalacaoPublicadora(fonte, indice), "publicadora");
}

// Twelve rows: each profile once in a publishing and once in an ordinary installation.
void TstMainFrm::habilitaMenus_data()
{
  QTest::addColumn<QString>("perfil");
  QTest::addColumn<bool>("publicadora");
  QTest::addColumn<bool>("usuario");
  QTest::addColumn<bool>("coleta");
  QTest::addColumn<bool>("calculo");
  QTest::addColumn<bool>("admin");  // preferences and data-base update
  const struct {
    const char* perfil;
    bool usuario, coleta, calculo, admin;
  } papeis[] = {
      {"ro_admin", true, true, true, true},
      {"ro_servico", false, true, true, false},
      {"ro_coleta", false, true, false, false},
      {"ro_orcamento", false, false, false, false},
      {"ro_consulta", false, false, false, false},
      {"suporte", false, false, false, false},
  };
  // Collection is expected only when the role allows it and the installation publishes, e.g.
  // ro_servico ordinary: true && false gives false; user, calculation and admin rights ignore the
  // installation.
  for (const auto& p : papeis)
    for (bool pub : {true, false})
      QTest::addRow("%s %s", p.perfil, pub ? "publishing" : "ordinary")
          << QString::fromLatin1(p.perfil) << pub << p.usuario << (p.coleta && pub) << p.calculo
          << p.admin;
}

// Three groups are checked: actions every role gets, rights that follow the role alone, and
// collection features that also need a publishing installation.
void TstMainFrm::habilitaMenus()
{
  QFETCH(QString, perfil);
  QFETCH(bool, publicadora);
  QFETCH(bool, usuario);
  QFETCH(bool, coleta);
  QFETCH(bool, calculo);
  QFETCH(bool, admin);
  TMainForm& f = *FForm;
  f.AplicaDireitos(DireitosMenu(perfil, publicadora));

  // Enabled for every profile, in both kinds of installation.
  for (QAction* a : {f.actInsumo, f.actInsumoMIRGAPLOX, f.actServico, f.actServicoMIRGAPLOX,
                     f.actEmpreendedor, f.actFonte, f.actIndice, f.actGrupoInsumo,
                     f.actGrupoServico, f.actEspecificacao, f.actModeloBDI, f.actAdminLocal01,
                     f.actAdminLocal02, f.actAdminLocal03, f.actFrete, f.actModeloEncargoSocial,
                     f.actModeloEncargoSocial2, f.actAlterarSenha, f.actMonitorConexao,
                     f.actEmpreendimento, f.actExportacaoBaseDados, f.actRelatorioInsumo,
                     f.actRelatorioGrupoServico})
    QVERIFY2(a->isEnabled(), qPrintable(a->objectName()));

  QCOMPARE(f.actUsuario->isEnabled(), usuario);
  QCOMPARE(f.actReorganizacaoServico->isEnabled(), calculo);
  QCOMPARE(f.actPreferencias->isEnabled(), admin);
  QCOMPARE(f.actAtualizacaoBaseDados->isEnabled(), admin);

  // Collection menus, the preferences button and three actions are hidden, not merely disabled;
  // the last three are checked with isEnabled instead.
  QCOMPARE(f.mmiColeta->menuAction()->isVisible(), coleta);
  QCOMPARE(f.RelatriosdaColeta1->menuAction()->isVisible(), coleta);
  QCOMPARE(f.tbtPreferencias->isVisible(), coleta);
  QCOMPARE(f.actInsumoDesativado->isVisible(), coleta);
  QCOMPARE(f.actServicoDesativado->isVisible(), coleta);
  QCOMPARE(f.actPublicaInternet->isVisible(), coleta);
  QCOMPARE(f.actReabilitacaoInsumo->isEnabled(), coleta);
  QCOMPARE(f.actReabilitacaoServico->isEnabled(), coleta);
  QCOMPARE(f.actAlocInsumoGrupo->isEnabled(), coleta);
}

// A weaker role applied after ro_admin must take rights away, so AplicaDireitos has to set each
// flag both ways rather than only turning them on.
void TstMainFrm::segundoLoginTiraDireitos()
{
  TMainForm& f = *FForm;
  f.AplicaDireitos(DireitosMenu("ro_admin", true));
  f.AplicaDireitos(DireitosMenu("ro_consulta", true));
  QVERIFY(!f.actUsuario->isEnabled());
  QVERIFY(!f.actPreferencias->isEnabled());
  QVERIFY(!f.actAtualizacaoBaseDados->isEnabled());
  QVERIFY(!f.actReorganizacaoServico->isEnabled());
  QVERIFY(!f.mmiColeta->menuAction()->isVisible());
  QVERIFY(f.actInsumo->isEnabled());
  QVERIFY(f.actEmpreendimento->isEnabled());
}

// No AplicaDireitos call: this is the state straight after construction, where only logout, exit,
// the update check and the project report are usable.
void TstMainFrm::antesDoLogin()
{
  TMainForm& f = *FForm;
  for (QAction* a : {f.actInsumo, f.actServico, f.actUsuario, f.actEmpreendimento,
                     f.actPreferencias, f.actAlterarSenha, f.actMonitorConexao,
                     f.actExportacaoBaseDados})
    QVERIFY2(!a->isEnabled(), qPrintable(a->objectName()));
  for (QAction* a : {f.actLogout, f.actSair, f.actAutoUpdate, f.actRelatorioEmpreendimento})
    QVERIFY2(a->isEnabled(), qPrintable(a->objectName()));
  QVERIFY(!f.mmiColeta->menuAction()->isVisible());
  // The menu bar in order, and the tool bar's drop-down menus.
  QStringList menus;
  // Eight menus; menuDaFilhaNaBarra checks the bar returns to this count after a child window
  // closes.
  for (QAction* a : f.menuBar()->actions())
    menus << a->text();
  QCOMPARE(menus, (QStringList{"&Acesso", "&Cadastro", "&Coleta de Preços", "&Orçamento",
                               "&Relatórios", "&Ferramentas", "&Janela", "A&juda"}));
  // The registration reports drop-down has nine entries ending with the base-charges sheet; the
  // movement drop-down holds the project report alone.
  QCOMPARE(f.tbtRelatoriosCadastrais->menu()->actions().size(), 9);
  QCOMPARE(f.tbtRelatoriosCadastrais->menu()->actions().last(), f.actRelatorioPlanilhaBaseEncargo);
  QCOMPARE(f.tbtRelatoriosMovimentacao->menu()->actions(),
           QList<QAction*>{f.actRelatorioEmpreendimento});
}

// Lookup ignores case but needs the whole object name: a longer name or a prefix fails. The
// ordinary installation is enough to enable the action.
void TstMainFrm::formExistsSemCaixa()
{
  TMainForm& f = *FForm;
  f.AplicaDireitos(DireitosMenu("ro_admin", false));
  QVERIFY(!f.FormExists("EmpreendimentoForm"));
  f.actEmpreendimento->trigger();
  QVERIFY(f.FormExists("EmpreendimentoForm"));
  QVERIFY(f.FormExists("empreendimentoform"));
  QVERIFY(f.FormExists("EMPREENDIMENTOFORM"));
  QVERIFY(!f.FormExists("EmpreendimentoForm2"));
  QVERIFY(!f.FormExists("Empreendimento"));
  QVERIFY(f.ProcuraFilha("empreendimentoFORM")->inherits("TEmpreendimentoForm"));
}

// Triggering the action of a window already open activates it instead of building another: three
// triggers, still two subwindows, the first one active again.
void TstMainFrm::segundoCliqueTrazAJanela()
{
  TMainForm& f = *FForm;
  f.actRelatorioGrupoServico->trigger();
  QWidget* primeira = f.ProcuraFilha("RptRelacaoGrupoServicosForm");
  QVERIFY(primeira);
  f.actRelatorioFonte->trigger();
  QCOMPARE(f.AreaFilhos->activeSubWindow()->widget()->objectName(),
           QStringLiteral("RptRelatorioFontesForm"));
  f.actRelatorioGrupoServico->trigger();
  QCOMPARE(f.AreaFilhos->subWindowList().size(), 2);
  QCOMPARE(f.AreaFilhos->activeSubWindow()->widget(), primeira);
}

// QPointer because the first window may be destroyed after closing; FormExists must already be
// false right after close, and the next trigger must build a new widget.
void TstMainFrm::janelaFechadaCriaOutra()
{
  TMainForm& f = *FForm;
  f.actRelatorioFonte->trigger();
  QPointer<QWidget> primeira = f.ProcuraFilha("RptRelatorioFontesForm");
  f.AreaFilhos->activeSubWindow()->close();
  QVERIFY(!f.FormExists("RptRelatorioFontesForm"));
  f.actRelatorioFonte->trigger();
  QWidget* segunda = f.ProcuraFilha("RptRelatorioFontesForm");
  QVERIFY(segunda);
  QVERIFY(segunda != primeira);
}

// The normal inputs action reuses the window opened as the disabled view; the title must stay
// exactly as first set, with no suffix added again.
void TstMainFrm::legendaDoInsumoNaoCresce()
{
  TMainForm& f = *FForm;
  f.AplicaDireitos(DireitosMenu("ro_admin", true));
  f.actInsumoDesativado->trigger();
  QWidget* janela = f.ProcuraFilha("InsumoForm");
  QCOMPARE(janela->windowTitle(), QStringLiteral("Insumos - Desabilitados"));
  f.actInsumo->trigger();
  QCOMPARE(f.ProcuraFilha("InsumoForm"), janela);
  QCOMPARE(janela->windowTitle(), QStringLiteral("Insumos - Desabilitados"));
}

// Heights of 600 or less count as small: at 600 EmpreendimentoForm goes to (1,1), at 601 it keeps
// its place. Inputs are centred at top 4, services at top 10; freight is never moved.
void TstMainFrm::colocacaoEmTelaPequena_data()
{
  QTest::addColumn<int>("altura");
  QTest::addColumn<QString>("acao");
  QTest::addColumn<QString>("janela");
  QTest::addColumn<bool>("centraliza");
  QTest::addColumn<QPoint>("posicao");  // x ignored when centred; (-1,-1): unchanged
  QTest::newRow("600: corner") << 600 << "actEmpreendimento" << "EmpreendimentoForm" << false
                               << QPoint(1, 1);
  QTest::newRow("601: own place") << 601 << "actEmpreendimento" << "EmpreendimentoForm" << false
                                  << QPoint(-1, -1);
  QTest::newRow("inputs centred, top 4") << 600 << "actInsumo" << "InsumoForm" << true
                                         << QPoint(0, 4);
  QTest::newRow("services centred, top 10") << 480 << "actServico" << "ServicoForm" << true
                                            << QPoint(0, 10);
  // x of -2 means only the top changes and x stays where the window was.
  QTest::newRow("price entry: top only") << 600 << "actColetarPrecoFornecedor"
                                         << "ColetaPrecoFornecedorForm" << false << QPoint(-2, 10);
  QTest::newRow("no placement") << 600 << "actFrete" << "FreteForm" << false << QPoint(-1, -1);
}

// The first trigger opens the window at full height; it is then moved to a known place so any
// later change comes from placement done by the second trigger at the small height.
void TstMainFrm::colocacaoEmTelaPequena()
{
  QFETCH(int, altura);
  QFETCH(QString, acao);
  QFETCH(QString, janela);
  QFETCH(bool, centraliza);
  QFETCH(QPoint, posicao);
  TMainForm& f = *FForm;
  f.AplicaDireitos(DireitosMenu("ro_admin", true));
  // Where the window would stand on a large screen.
  FAltura = 768;
  f.findChild<QAction*>(acao)->trigger();
  QMdiSubWindow* sub = f.AreaFilhos->activeSubWindow();
  QCOMPARE(sub->widget()->objectName(), janela);
  // A point matching none of the expected results.
  const QPoint propria(37, 23);
  sub->move(propria);
  FAltura = altura;
  f.findChild<QAction*>(acao)->trigger();  // placement also when already open
  if (centraliza) {
    // E.g. with the window at 1000 wide and a 600-wide subwindow, x must be (1000 - 600) / 2 =
    // 200.
    QCOMPARE(sub->pos(), QPoint((f.width() - sub->width()) / 2, posicao.y()));
  } else if (posicao == QPoint(-1, -1)) {
    QCOMPARE(sub->pos(), propria);
  } else if (posicao.x() == -2) {
    QCOMPARE(sub->pos(), QPoint(propria.x(), posicao.y()));
  } else {
    QCOMPARE(sub->pos(), posicao);
  }
}

// The child's Editar menu is merged into the main bar just before Janela and taken out when the
// child goes.
void TstMainFrm::menuDaFilhaNaBarra()
{
  TMainForm& f = *FForm;
  f.actRelatorioFonte->trigger();
  auto* filha = qobject_cast<TChildForm*>(f.ProcuraFilha("RptRelatorioFontesForm"));
  QVERIFY(filha);
  QVERIFY(f.menuBar()->actions().contains(filha->mmiEditar->menuAction()));
  // Before "&Janela".
  const QList<QAction*> barra = f.menuBar()->actions();
  QCOMPARE(barra.indexOf(filha->mmiEditar->menuAction()) + 1,
           barra.indexOf(f.mmiJanela->menuAction()));
  f.AreaFilhos->activeSubWindow()->close();
  // Runs pending deferred deletions so the closed child is really destroyed before the menus are
  // counted.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  QCOMPARE(f.menuBar()->actions().size(), 8);
}

// The Window menu is filled on aboutToShow, raised by hand since no menu is shown; entries follow
// opening order and only the active (last opened) one is checked.
void TstMainFrm::listaDeJanelas()
{
  TMainForm& f = *FForm;
  f.actRelatorioFonte->trigger();
  f.actRelatorioEmpreendimento->trigger();
  emit f.mmiJanela->aboutToShow();
  QStringList itens;
  for (QAction* a : f.mmiJanela->actions())
    if (!a->isSeparator())
      itens << a->text() + (a->isChecked() ? "*" : "");
  QCOMPARE(itens, (QStringList{"Relatório de Fontes", "Relatórios do Empreendimento*"}));
}

// PapelDeParede2 is true while an ordinary dialog is a child of the main window and false once it
// is deleted; a dialog named DlgEsperaForm and a popup menu do not count.
void TstMainFrm::papelDeParedeSegueDialogos()
{
  TMainForm& f = *FForm;
  QVERIFY(!f.AreaFilhos->PapelDeParede2());
  auto* dialogo = new QDialog(&f);
  QVERIFY(f.AreaFilhos->PapelDeParede2());
  delete dialogo;
  QVERIFY(!f.AreaFilhos->PapelDeParede2());
  // The wait dialog does not count, nor do menus.
  auto* espera = new QDialog;
  // Named before setParent, so the dialog already carries the name when it becomes the window's
  // child.
  espera->setObjectName("DlgEsperaForm");
  espera->setParent(&f, Qt::Dialog);
  QVERIFY(!f.AreaFilhos->PapelDeParede2());
  delete espera;
  auto* menu = new QMenu(&f);
  QVERIFY(!f.AreaFilhos->PapelDeParede2());
  delete menu;
}

// A file is created only when none is installed, and only a file made here is removed; AbreArquivo
// is replaced so the path is recorded instead of launched.
void TstMainFrm::ajudaAbreOArquivo()
{
  // The help file in the program folder's parent.
  const QString ajuda =
      QDir::cleanPath(QCoreApplication::applicationDirPath() + "/../help/ZELM.chm");
  QDir().mkpath(QFileInfo(ajuda).path());
  const bool criado = !QFile::exists(ajuda);
  if (criado)
    Grava(ajuda, "ajuda");
  QStringList abertos;
  FForm->AbreArquivo = [&](const QString& a) {
    abertos << a;
    return true;
  };
  MensagensInterceptadas msg;
  FForm->Contedo1->trigger();
  QTest::keyClick(FForm->windowHandle(), Qt::Key_F1);
  // Removed before the comparisons, so a failing check cannot leave the file behind.
  if (criado) {
    QFile::remove(ajuda);
    QDir().rmdir(QFileInfo(ajuda).path());
  }
  // The Contents menu and F1 must both open the same path, without any message.
  QCOMPARE(abertos, (QStringList{ajuda, ajuda}));
  QVERIFY(msg.mensagens.isEmpty());
}

// Only runs where no help file is installed; the expected single message must name the full path,
// and AbreArquivo is never called.
void TstMainFrm::ajudaSemArquivo()
{
  const QString ajuda =
      QDir::cleanPath(QCoreApplication::applicationDirPath() + "/../help/ZELM.chm");
  if (QFile::exists(ajuda))
    QSKIP("a help file is installed here");
  QStringList abertos;
  FForm->AbreArquivo = [&](const QString& a) {
    abertos << a;
    return true;
  };
  MensagensInterceptadas msg;
  FForm->Contedo1->trigger();
  QVERIFY(abertos.isEmpty());
  QCOMPARE(msg.mensagens.size(), 1);
  QVERIFY(msg.mensagens[0].texto.contains(ajuda));
}

// The fresh ini has automatic updates off: a manual check then shows nothing and still stops the
// timer.
void TstMainFrm::versaoSemAutoUpdate()
{
  MensagensInterceptadas msg;
  FForm->Timer->start();
  FForm->actAutoUpdate->trigger();  // manual, but automatic updates are off
  QVERIFY(msg.mensagens.isEmpty());
  QVERIFY(!FForm->Timer->isActive());
}

// Local source: the version file is LocalDir plus FileInf, and its #version line may follow other
// lines. The version given is high enough to be newer than the running one.
void TstMainFrm::versaoNovaRecusada()
{
  Grava(FDir->filePath("versao.txt"), "notas\n#version 99.0.0.1\n");
  Configuracao::GravaAutoUpdate(true);
  Configuracao::GravaUpdateType("Local");
  Configuracao::GravaLocalDir(FDir->path() + "/");
  Configuracao::GravaFileInf("versao.txt");
  MensagensInterceptadas msg;
  // The interceptor answers the upcoming question with No.
  msg.respostas << mrNo;
  FForm->Timer->start();
  FForm->TimerTimer();
  QCOMPARE(Textos(msg), QStringList{"Existe uma nova versão do ZELM para ser atualizada, deseja "
                                    "atualizar agora?"});
  QVERIFY(!FForm->Timer->isActive());
  // Declining must stop the timer without starting to shut the window down.
  QVERIFY(!FForm->Encerrando());
}

// The version file carries the running executable's own version, so nothing is new; a timer tick
// stays silent and keeps the timer running, while the manual action reports it and stops the
// timer.
void TstMainFrm::versaoManualSemNovidade()
{
  Grava(FDir->filePath("versao.txt"), "#version " + FForm->GetVersionInfo(
                                                       QCoreApplication::applicationFilePath())
                                                       .toUtf8());
  Configuracao::GravaAutoUpdate(true);
  Configuracao::GravaUpdateType("Local");
  Configuracao::GravaLocalDir(FDir->path() + "/");
  Configuracao::GravaFileInf("versao.txt");
  MensagensInterceptadas msg;
  FForm->Timer->start();
  FForm->TimerTimer();  // automatic: nothing to say
  QVERIFY(msg.mensagens.isEmpty());
  QVERIFY(FForm->Timer->isActive());
  FForm->actAutoUpdate->trigger();
  QCOMPARE(Textos(msg), QStringList{"Não existe uma nova versão do ZELM para ser atualizada!"});
  QVERIFY(!FForm->Timer->isActive());
}

// The folder does not exist: the tick shows nothing and the timer keeps running.
void TstMainFrm::versaoArquivoIlegivel()
{
  Configuracao::GravaAutoUpdate(true);
  Configuracao::GravaUpdateType("Local");
  Configuracao::GravaLocalDir(FDir->path() + "/nao-existe/");
  Configuracao::GravaFileInf("versao.txt");
  MensagensInterceptadas msg;
  FForm->Timer->start();
  FForm->TimerTimer();
  QVERIFY(msg.mensagens.isEmpty());
  QVERIFY(FForm->Timer->isActive());
}

QTEST_MAIN(TstMainFrm)
#include "tst_mainfrm.moc"
