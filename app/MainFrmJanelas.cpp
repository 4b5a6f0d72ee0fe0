// Opening the child windows from the menus: one window of each kind, found
// by name; a second use brings the open window forward.

#include "app/AreaFilhos.h"
#include "app/MainFrm.h"

#include "admin/AtualizacaoBaseDadosFrm.h"
#include "admin/ExportacaoBaseDadosFrm.h"
#include "admin/PreferenciasFrm.h"
#include "admin/PublicacaoInternetFrm.h"
#include "admin/UsuarioFrm.h"
#include "catalogreports/RptFolhetoColetaFrm.h"
#include "catalogreports/RptInsumosNaoColetadosEletronicamenteFrm.h"
#include "catalogreports/RptInsumosNaoColetadosFrm.h"
#include "catalogreports/RptRelacaoComposicoesFonteFrm.h"
#include "catalogreports/RptRelacaoEmpreendedoresFrm.h"
#include "catalogreports/RptRelacaoGrupoInsumosFrm.h"
#include "catalogreports/RptRelacaoGrupoServicosFrm.h"
#include "catalogreports/RptRelatorioFontesFrm.h"
#include "catalogreports/RptRelatorioFornecedoresFrm.h"
#include "catalogreports/RptTabelaPrecosInsumoFrm.h"
#include "catalogreports/RptTabelaPrecosServicosFrm.h"
#include "collection/AberturaColetaFrm.h"
#include "collection/AlocInsumoFornecedorFrm.h"
#include "collection/ColetaPrecoFornecedorFrm.h"
#include "collection/FechamentoColetaFrm.h"
#include "collection/FornecedorFrm.h"
#include "collection/RelFornInsuFrm.h"
#include "costmodels/AdminLocal01Frm.h"
#include "costmodels/AdminLocal02Frm.h"
#include "costmodels/AdminLocal03Frm.h"
#include "costmodels/FreteFrm.h"
#include "costmodels/ModeloBDIFrm.h"
#include "costmodels/ModeloEncargoSocial2Frm.h"
#include "costmodels/ModeloEncargoSocialFrm.h"
#include "costmodels/RptPlanilhaAdmLocalFrm.h"
#include "costmodels/RptPlanilhaBaseBDIFrm.h"
#include "costmodels/RptPlanilhaBaseEncargoSocialFrm.h"
#include "costmodels/RptPlanilhaBaseEncargoSocialMensalistaFrm.h"
#include "output/RptEmpreendimentoFrm.h"
#include "pricebase/AlocInsumoGrupoFrm.h"
#include "pricebase/EmpresaFrm.h"
#include "pricebase/EspecificacaoFrm.h"
#include "pricebase/FonteFrm.h"
#include "pricebase/GrupoInsumoFrm.h"
#include "pricebase/GrupoServicoFrm.h"
#include "pricebase/IndiceFrm.h"
#include "pricebase/InsumoFrm.h"
#include "pricebase/ReabilitacaoInsumoFrm.h"
#include "pricebase/ReabilitacaoServicoFrm.h"
#include "pricebase/ReorganizacaoServicosFrm.h"
#include "pricebase/ServicoFrm.h"
#include "project/EmpreendimentoFrm.h"

#include "framework/ChildFrm.h"
#include "framework/DlgEsperaFrm.h"

#include <QAction>
#include <QApplication>
#include <QMdiSubWindow>
#include <type_traits>

namespace {

// Window names compare without regard to the case of the letters a to z.
bool MesmoNome(const QString& a, const QString& b)
{
  // Names of different lengths can never match, because folding maps one letter to one letter.
  // "InsumoForm" and "insumoform" pass this test and then compare equal letter by letter.
  if (a.size() != b.size())
    return false;
  for (qsizetype i = 0; i < a.size(); ++i) {
    QChar x = a[i], y = b[i];
    // Equal characters skip the folding, so accented letters and other non-ASCII characters match
    // only when they are identical.
    if (x == y)
      continue;
    // Only A to Z are lowered, by adding 32 to the code: 'I' (73) becomes 'i' (105). 'Ç' stays as
    // it is, so "AÇÃO" and "ação" differ.
    const auto minuscula = [](QChar c) {
      return (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) ? QChar(c.unicode() + 32) : c;
    };
    if (minuscula(x) != minuscula(y))
      return false;
  }
  // Reaching the end means every position matched, so two empty names also count as the same.
  return true;
}

// Every '&' is removed, not only the mnemonic one: "&Fonte" gives "Fonte" and "A&&B" gives "AB".
QString SemAtalho(QString texto)
{
  return texto.remove(QLatin1Char('&'));
}

}  // namespace

// Returns the inner widget of the newest visible child whose object name matches FormStr, ignoring
// the case of A to Z, or null when none does. Callers then show that widget instead of building
// another.
QWidget* TMainForm::ProcuraFilha(const QString& FormStr) const
{
  // CreationOrder keeps the list order independent of which child is active. Walking it backwards
  // lets the most recently created of two same-named windows win.
  const QList<QMdiSubWindow*> filhas = AreaFilhos->subWindowList(QMdiArea::CreationOrder);
  for (auto it = filhas.crbegin(); it != filhas.crend(); ++it) {
    // A frame may hold no widget, so the null test comes before its name is read.
    QWidget* janela = (*it)->widget();
    // A closed window waits for its deletion hidden: it no longer counts.
    if (janela && !(*it)->isHidden() && MesmoNome(janela->objectName(), FormStr))
      return janela;
  }
  // Null here makes AbreJanela build a new window.
  return nullptr;
}

// Uses the same lookup as ProcuraFilha, so the same case folding and the same skipping of hidden
// frames apply.
bool TMainForm::FormExists(const QString& FormStr) const
{
  return ProcuraFilha(FormStr) != nullptr;
}

// Puts janela in the child area if it is not already in a frame of AreaFilhos. It then shows,
// restores, activates and raises that frame and returns it.
QMdiSubWindow* TMainForm::MostraFilha(QWidget* janela)
{
  auto* sub = qobject_cast<QMdiSubWindow*>(janela->parentWidget());
  // A widget with no parent, a plain parent or a frame of another area gets a new frame here. A
  // widget already framed in AreaFilhos keeps its frame, so a second open does not wrap it twice.
  if (!sub || sub->mdiArea() != AreaFilhos) {
    sub = AreaFilhos->addSubWindow(janela);
    // Closing the frame then destroys it and, as its child, the form it holds, so a later open
    // builds a fresh form.
    sub->setAttribute(Qt::WA_DeleteOnClose);
  }
  // A frame added after the area is visible starts hidden, so both the form and its frame are
  // shown explicitly.
  janela->show();
  sub->show();
  // show() alone keeps a minimized frame as an icon; showNormal brings back its normal size.
  if (sub->isMinimized())
    sub->showNormal();
  // Activating before raising gives the frame focus and the active title, and raise then puts it
  // on top of the others.
  AreaFilhos->setActiveSubWindow(sub);
  sub->raise();
  return sub;
}

// Acts only on screens 600 pixels high or less; taller screens keep the position Qt chose. It
// moves the frame rather than the form inside it.
void TMainForm::Coloca(QWidget* janela, const TColocacao& c)
{
  if (AlturaTela() > 600)
    return;
  // After MostraFilha the parent is the frame. A form with no parent is moved itself.
  QWidget* quadro = janela->parentWidget() ? janela->parentWidget() : janela;
  QPoint pos = quadro->pos();
  // Centraliza wins over Esquerda. With the main window 1000 wide and a frame 640 wide, x becomes
  // (1000 - 640) / 2 = 180. A negative Esquerda or Topo keeps that coordinate as it was.
  if (c.Centraliza)
    pos.setX((width() - quadro->width()) / 2);
  else if (c.Esquerda >= 0)
    pos.setX(c.Esquerda);
  if (c.Topo >= 0)
    pos.setY(c.Topo);
  quadro->move(pos);
}

namespace {

// True for a form type that has an InitFind callable with an int. AbreJanela uses it at compile
// time to decide whether to pass the search mode and retitle the window.
template <class T>
concept TemInitFind = requires(T t) { t.InitFind(1); };

// The wait dialog exists only once the login road has created it; before that, both helpers do
// nothing.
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

}  // namespace

// Opens the single window of type T named nome, or brings forward the one already open. variavel
// receives the window only when a new one is built. acao and modoBusca matter only for types with
// InitFind, and acao is then dereferenced, so such forms need a real action.
template <class T, class V>
void TMainForm::AbreJanela(V& variavel, const QString& nome, TColocacao colocacao, QAction* acao,
                           int modoBusca)
{
  MostraEspera();
  // A window found by name is reused as it is. modoBusca and acao are not applied again, so it
  // keeps the mode and title it was created with.
  QWidget* janela = ProcuraFilha(nome);
  if (!janela) {
    T* nova = nullptr;
    // Types derived from TChildForm go through Cria<T>. Any other type is built with new and no
    // parent, and the child area takes it in MostraFilha.
    if constexpr (std::is_base_of_v<TChildForm, T>)
      nova = TChildForm::Cria<T>();  // runs its creation handler first
    else
      nova = new T();
    variavel = nova;
    // For example, a window opened from actInsumo gets its own title followed by " - Fonte ZELM e
    // outras".
    if constexpr (TemInitFind<T>) {
      nova->InitFind(modoBusca);
      nova->setWindowTitle(nova->windowTitle() + QStringLiteral(" - ") + SemAtalho(acao->text()));
    }
    janela = nova;
  }
  // MostraFilha comes first because Coloca moves the frame that MostraFilha creates. Placed
  // earlier, Coloca would move the bare form instead.
  MostraFilha(janela);
  Coloca(janela, colocacao);
  FechaEspera();
}

// The three insumo actions share one window name and member, so only one insumo window is open at
// a time. They differ only in the search mode passed to InitFind (2, 1 and 3) and in the action
// whose text ends the title.
void TMainForm::actInsumoMIRGAPLOXExecute()
{
  AbreJanela<TInsumoForm>(InsumoForm, QStringLiteral("InsumoForm"), Centro(4), actInsumoMIRGAPLOX, 2);
}
void TMainForm::actInsumoExecute()
{
  AbreJanela<TInsumoForm>(InsumoForm, QStringLiteral("InsumoForm"), Centro(4), actInsumo, 1);
}
void TMainForm::actInsumoDesativadoExecute()
{
  AbreJanela<TInsumoForm>(InsumoForm, QStringLiteral("InsumoForm"), Centro(4), actInsumoDesativado, 3);
}
// Follows the same pattern as the insumo actions, with Centro(10) as placement.
void TMainForm::actServicoMIRGAPLOXExecute()
{
  AbreJanela<TServicoForm>(ServicoForm, QStringLiteral("ServicoForm"), Centro(10),
                           actServicoMIRGAPLOX, 2);
}
void TMainForm::actServicoExecute()
{
  AbreJanela<TServicoForm>(ServicoForm, QStringLiteral("ServicoForm"), Centro(10), actServico, 1);
}
void TMainForm::actServicoDesativadoExecute()
{
  AbreJanela<TServicoForm>(ServicoForm, QStringLiteral("ServicoForm"), Centro(10),
                           actServicoDesativado, 3);
}
// These calls give only a placement, so acao and modoBusca take the defaults of AbreJanela's
// declaration.
void TMainForm::actEmpreendedorExecute()
{
  AbreJanela<TEmpresaForm>(EmpresaForm, QStringLiteral("EmpresaForm"), SemColocacao());
}
void TMainForm::actFonteExecute()
{
  AbreJanela<TFonteForm>(FonteForm, QStringLiteral("FonteForm"), SemColocacao());
}
void TMainForm::actIndiceExecute()
{
  AbreJanela<TIndiceForm>(IndiceForm, QStringLiteral("IndiceForm"), SemColocacao());
}
void TMainForm::actGrupoInsumoExecute()
{
  AbreJanela<TGrupoInsumoForm>(GrupoInsumoForm, QStringLiteral("GrupoInsumoForm"), SemColocacao());
}
void TMainForm::actGrupoServicoExecute()
{
  AbreJanela<TGrupoServicoForm>(GrupoServicoForm, QStringLiteral("GrupoServicoForm"),
                                SemColocacao());
}
void TMainForm::actEspecificacaoExecute()
{
  AbreJanela<TEspecificacaoForm>(EspecificacaoForm, QStringLiteral("EspecificacaoForm"),
                                 SemColocacao());
}
void TMainForm::actUsuarioExecute()
{
  AbreJanela<TUsuarioForm>(UsuarioForm, QStringLiteral("UsuarioForm"), SemColocacao());
}
void TMainForm::actModeloBDIExecute()
{
  AbreJanela<TBDIForm>(BDIForm, QStringLiteral("BDIForm"), Canto());
}
void TMainForm::actModeloEncargoSocialExecute()
{
  AbreJanela<TEncargoSocialForm>(EncargoSocialForm, QStringLiteral("EncargoSocialForm"), Canto());
}
void TMainForm::actModeloEncargoSocial2Execute()
{
  AbreJanela<TEncargoSocial2Form>(EncargoSocial2Form, QStringLiteral("EncargoSocial2Form"),
                                  Canto());
}
void TMainForm::actAdminLocal01Execute()
{
  AbreJanela<TAdminLocal01Form>(AdminLocal01Form, QStringLiteral("AdminLocal01Form"), Canto());
}
void TMainForm::actAdminLocal02Execute()
{
  AbreJanela<TAdminLocal02Form>(AdminLocal02Form, QStringLiteral("AdminLocal02Form"), Canto());
}
void TMainForm::actAdminLocal03Execute()
{
  AbreJanela<TAdminLocal03Form>(AdminLocal03Form, QStringLiteral("AdminLocal03Form"), Canto());
}
void TMainForm::actFreteExecute()
{
  AbreJanela<TFreteForm>(FreteForm, QStringLiteral("FreteForm"), SemColocacao());
}
void TMainForm::actFornecedorExecute()
{
  AbreJanela<TFornecedorForm>(FornecedorForm, QStringLiteral("FornecedorForm"), SemColocacao());
}
void TMainForm::actRelacaoFornecedorInsumoExecute()
{
  AbreJanela<TRelFornInsuForm>(RelFornInsuForm, QStringLiteral("RelFornInsuForm"), Centro(3));
}
void TMainForm::actAlocInsumoFornecedorExecute()
{
  AbreJanela<TAlocInsumoFornecedorForm>(AlocInsumoFornecedorForm,
                                        QStringLiteral("AlocInsumoFornecedorForm"), Canto());
}
void TMainForm::actColetarPrecoFornecedorExecute()
{
  AbreJanela<TColetaPrecoFornecedorForm>(ColetaPrecoFornecedorForm,
                                         QStringLiteral("ColetaPrecoFornecedorForm"), Topo(10));
}
void TMainForm::actAberturaColetaExecute()
{
  AbreJanela<TAberturaColetaForm>(AberturaColetaForm, QStringLiteral("AberturaColetaForm"),
                                  SemColocacao());
}
void TMainForm::actFechamentoColetaExecute()
{
  AbreJanela<TFechamentoColetaForm>(FechamentoColetaForm, QStringLiteral("FechamentoColetaForm"),
                                    Topo(2));
}
void TMainForm::actEmpreendimentoExecute()
{
  AbreJanela<TEmpreendimentoForm>(EmpreendimentoForm, QStringLiteral("EmpreendimentoForm"),
                                  Canto());
}
void TMainForm::actReorganizacaoServicoExecute()
{
  AbreJanela<TReorganizacaoServicosForm>(ReorganizacaoServicosForm,
                                         QStringLiteral("ReorganizacaoServicosForm"),
                                         SemColocacao());
}
void TMainForm::actPreferenciasExecute()
{
  AbreJanela<TPreferenciasForm>(PreferenciasForm, QStringLiteral("PreferenciasForm"),
                                SemColocacao());
}
void TMainForm::actAlocInsumoGrupoExecute()
{
  AbreJanela<TAlocInsumoGrupoForm>(AlocInsumoGrupoForm, QStringLiteral("AlocInsumoGrupoForm"),
                                   Topo(1));
}
// Unlike the others, this form is not placed in the child area. It is built once, kept in its
// member and reused on every run.
void TMainForm::actAtualizacaoBaseDadosExecute()
{
  // Modal: the wait dialog goes before the window shows.
  MostraEspera();
  // Built only on the first run, so later runs show the same object with whatever state it kept.
  if (!AtualizacaoBaseDadosForm)
    AtualizacaoBaseDadosForm = new TAtualizacaoBaseDadosForm();
  // Closed before ExecutaDialogo so the wait dialog is not left showing over the modal window.
  FechaEspera();
  ExecutaDialogo(*AtualizacaoBaseDadosForm);
}
void TMainForm::actExportacaoBaseDadosExecute()
{
  AbreJanela<TExportacaoBaseDadosForm>(ExportacaoBaseDadosForm,
                                       QStringLiteral("ExportacaoBaseDadosForm"), SemColocacao());
}
void TMainForm::actPublicaInternetExecute()
{
  AbreJanela<TPublicacaoInternetForm>(PublicacaoInternetForm,
                                      QStringLiteral("PublicacaoInternetForm"), SemColocacao());
}
void TMainForm::actReabilitacaoInsumoExecute()
{
  AbreJanela<TReabilitacaoInsumoForm>(ReabilitacaoInsumoForm,
                                      QStringLiteral("ReabilitacaoInsumoForm"), SemColocacao());
}
void TMainForm::actReabilitacaoServicoExecute()
{
  AbreJanela<TReabilitacaoServicoForm>(ReabilitacaoServicoForm,
                                       QStringLiteral("ReabilitacaoServicoForm"), SemColocacao());
}
// The report windows below open like the cadastre ones: one of each, found by object name.
void TMainForm::actRelatorioInsumoExecute()
{
  AbreJanela<TRptTabelaPrecosInsumoForm>(RptTabelaPrecosInsumoForm,
                                         QStringLiteral("RptTabelaPrecosInsumoForm"),
                                         SemColocacao());
}
void TMainForm::actRelatorioSinteticoServicoExecute()
{
  AbreJanela<TRptTabelaPrecosServicosForm>(RptTabelaPrecosServicosForm,
                                           QStringLiteral("RptTabelaPrecosServicosForm"),
                                           SemColocacao());
}
// Among the reports here, only the composition report has a placement, Topo(1).
void TMainForm::actRelatorioAnaliticoServicoExecute()
{
  AbreJanela<TRptRelacaoComposicoesFonteForm>(RptRelacaoComposicoesFonteForm,
                                              QStringLiteral("RptRelacaoComposicoesFonteForm"),
                                              Topo(1));
}
void TMainForm::actRelatorioEmpreendedorExecute()
{
  AbreJanela<TRptRelacaoEmpreendedoresForm>(RptRelacaoEmpreendedoresForm,
                                            QStringLiteral("RptRelacaoEmpreendedoresForm"),
                                            SemColocacao());
}
void TMainForm::actRelatorioFonteExecute()
{
  AbreJanela<TRptRelatorioFontesForm>(RptRelatorioFontesForm,
                                      QStringLiteral("RptRelatorioFontesForm"), SemColocacao());
}
void TMainForm::actRelatorioFornecedoresExecute()
{
  AbreJanela<TRptRelatorioFornecedoresForm>(RptRelatorioFornecedoresForm,
                                            QStringLiteral("RptRelatorioFornecedoresForm"),
                                            SemColocacao());
}
void TMainForm::actRelatorioGrupoInsumoExecute()
{
  AbreJanela<TRptRelacaoGrupoInsumosForm>(RptRelacaoGrupoInsumosForm,
                                          QStringLiteral("RptRelacaoGrupoInsumosForm"),
                                          SemColocacao());
}
void TMainForm::actRelatorioGrupoServicoExecute()
{
  AbreJanela<TRptRelacaoGrupoServicosForm>(RptRelacaoGrupoServicosForm,
                                           QStringLiteral("RptRelacaoGrupoServicosForm"),
                                           SemColocacao());
}
void TMainForm::actRelatorioPlanilhaBaseBDIExecute()
{
  AbreJanela<TRptPlanilhaBaseBDIForm>(RptPlanilhaBaseBDIForm,
                                      QStringLiteral("RptPlanilhaBaseBDIForm"), SemColocacao());
}
void TMainForm::actRelatorioPlanilhaBaseEncargoExecute()
{
  AbreJanela<TRptPlanilhaBaseEncargoSocialForm>(RptPlanilhaBaseEncargoSocialForm,
                                                QStringLiteral("RptPlanilhaBaseEncargoSocialForm"),
                                                SemColocacao());
}
void TMainForm::actRelatorioPlanilhaBaseEncargo2Execute()
{
  AbreJanela<TRptPlanilhaBaseEncargoSocialMensalistaForm>(
      RptPlanilhaBaseEncargoSocialMensalistaForm,
      QStringLiteral("RptPlanilhaBaseEncargoSocialMensalistaForm"), SemColocacao());
}
void TMainForm::actRelatorioAdminLocalExecute()
{
  AbreJanela<TRptPlanilhaAdmLocalForm>(RptPlanilhaAdmLocalForm,
                                       QStringLiteral("RptPlanilhaAdmLocalForm"), SemColocacao());
}
void TMainForm::actFolhetoParaColetadePrecosExecute()
{
  AbreJanela<TRptFolhetoColetaForm>(RptFolhetoColetaForm, QStringLiteral("RptFolhetoColetaForm"),
                                    SemColocacao());
}
void TMainForm::actInsumosNaoColetadosEletronicamenteExecute()
{
  AbreJanela<TRptInsumosNaoColetadosEletronicamenteForm>(
      RptInsumosNaoColetadosEletronicamenteForm,
      QStringLiteral("RptInsumosNaoColetadosEletronicamenteForm"), SemColocacao());
}
void TMainForm::actInsumosNaoColetadosExecute()
{
  AbreJanela<TRptInsumosNaoColetadosForm>(RptInsumosNaoColetadosForm,
                                          QStringLiteral("RptInsumosNaoColetadosForm"),
                                          SemColocacao());
}
void TMainForm::actRelatorioEmpreendimentoExecute()
{
  AbreJanela<TRptEmpreendimentoForm>(RptEmpreendimentoForm, QStringLiteral("RptEmpreendimentoForm"),
                                     SemColocacao());
}
