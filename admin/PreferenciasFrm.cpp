/*
 * Builds the Preferências window, which mixes two stores. Geral and Encargos Complementares hold
 * data-aware controls on the settings row in cdsCadastro. Atualizações, Pastas de Trabalho and
 * Configuração de Impressora hold plain widgets that CarregaArquivo fills from the configuration
 * file and ValoresDasPaginas collects for GravaPreferenciasArquivo. The Atualizações and Pastas
 * tabs are disabled outside Alterar, Desfazer reloads them, and the file is written only after the
 * base class saves the row. The eight input descriptions are calculated fields filled by
 * FDescricoes, and read-only boxes copy them on each data-source change.
 */
#include "admin/PreferenciasFrm.h"

#include "admin/RegrasPreferencias.h"
#include "framework/Rotinas.h"
#include "framework/ZELMServerMethods.h"
#include "platform/dataset/DataSetError.h"
#include "platform/dataset/Field.h"
#include "platform/widgets/DBEdit.h"
#include "platform/widgets/DBLookupCombo.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

ClientDataSet *Consulta(QObject *dono, const char *nome, const QString &provedor)
{
    // The dataset is owned by dono and bound to a provider name. It is not opened here.
    auto *ds = new ClientDataSet(dono);
    ds->setObjectName(QLatin1String(nome));
    ds->setProviderName(provedor);
    return ds;
}

DBEdit *Edit(QWidget *pai, DataSource *fonte, const QString &campo, int largura)
{
    auto *e = new DBEdit(pai);
    // The object name is "edt_" plus the field, for example edt_conf_pr_tributacao.
    e->setObjectName(QStringLiteral("edt_") + campo);
    e->setDataSource(fonte);
    e->setDataField(campo);
    e->setMaximumWidth(largura);
    return e;
}

DBLookupCombo *Lookup(QWidget *pai, DataSource *fonte, const QString &campo, ClientDataSet *lista,
                      const QString &chave, const QString &mostrados, int largura)
{
    auto *c = new DBLookupCombo(pai);
    c->setObjectName(QStringLiteral("cbx_") + campo);
    c->setDataSource(fonte);
    c->setDataField(campo);
    // The combo stores the key column of lista in the field and shows the ';'-separated columns
    // listed in mostrados.
    c->setLookup(lista, chave, mostrados);
    c->setMinimumWidth(largura);
    return c;
}

QLineEdit *Linha(QWidget *pai, const char *nome)
{
    // These edits are unbound. Their text comes only from CarregaArquivo and leaves only through
    // ValoresDasPaginas.
    auto *e = new QLineEdit(pai);
    e->setObjectName(QLatin1String(nome));
    return e;
}

// Top, left, right and bottom spins of one margin group.
QGroupBox *GrupoMargens(QWidget *pai, const QString &titulo, std::array<QDoubleSpinBox *, 4> &spins,
                        const QString &prefixo)
{
    auto *grupo = new QGroupBox(titulo, pai);
    auto *form = new QFormLayout(grupo);
    const char *const nomes[] = {"Topo", "Esquerda", "Direita", "Base"};
    for (int i = 0; i < 4; ++i) {
        auto *s = new QDoubleSpinBox(grupo);
        // For example, spnRetratoTopo.
        s->setObjectName(QStringLiteral("spn") + prefixo + QLatin1String(nomes[i]));
        s->setDecimals(2);
        s->setSingleStep(0.1);
        // Margins range from 0 to 100, with two decimals and steps of 0.1.
        s->setRange(0, 100);
        form->addRow(QString::fromLatin1(nomes[i]) + u':', s);
        // The slots are filled in the order top, left, right, bottom. MostraMargens and Margens
        // rely on indices 0 to 3 meaning the same thing.
        spins[size_t(i)] = s;
    }
    return grupo;
}

void MostraMargens(const std::array<QDoubleSpinBox *, 4> &s, const Configuracao::Margens &m)
{
    s[0]->setValue(m.topo);
    s[1]->setValue(m.esquerda);
    s[2]->setValue(m.direita);
    s[3]->setValue(m.base);
}

Configuracao::Margens Margens(const std::array<QDoubleSpinBox *, 4> &s)
{
    // The braces follow the member order topo, esquerda, direita, base.
    return {s[0]->value(), s[1]->value(), s[2]->value(), s[3]->value()};
}

} // namespace

TPreferenciasForm::TPreferenciasForm(QWidget *parent)
    : TDBForm(parent), FDescricoes([](const QString &sql) { return Servidor().Select(sql); })
{
    setObjectName(QStringLiteral("PreferenciasForm"));
    kvFormIntegrator->Titulo = QStringLiteral("Preferências");

    // The settings row; fields not declared here come as the server sends them.
    cdsCadastro->setProviderName(QStringLiteral("dspConfig"));
    // An empty caption keeps the field's default label.
    auto campo = [this](const char *nome, FieldType tipo, const QString &rotulo) {
        Field *f = cdsCadastro->addField(FieldDef(QLatin1String(nome), tipo));
        if (!rotulo.isEmpty())
            f->setDisplayLabel(rotulo);
        return f;
    };
    Field *fontePadrao = campo("conf_sg_fonte_padrao", FieldType::String, QStringLiteral("Fonte Padrão"));
    fontePadrao->onValidate = [this](Field &f) { cdsCadastroconf_sg_fonte_padraoValidate(f); };
    campo("conf_sg_indice_1", FieldType::String, QStringLiteral("Índice 1"));
    campo("conf_sg_indice_2", FieldType::String, QStringLiteral("Índice 2"));
    campo("conf_nr_empresa_padrao", FieldType::Integer, QStringLiteral("Empreendedor Padrão"));
    campo("conf_pr_subitem_maior", FieldType::BCD, QStringLiteral("SubItem maior que (%)"))
        ->setDisplayFormat(QStringLiteral("##,##0.00"));
    campo("conf_pr_subitem_menor", FieldType::BCD, QStringLiteral("SubItem menor que (%)"))
        ->setDisplayFormat(QStringLiteral("##,##0.00"));
    campo("conf_pr_tributacao", FieldType::BCD, QStringLiteral("% Tributação NF"));
    // These calculated fields, 200 characters each, exist only on the client and are filled by
    // cdsCadastroCalcFields.
    for (const ParInsumoComplementar &p : InsumosComplementares)
        cdsCadastro->addCalculatedField(p.campoDescricao, FieldType::String, 200);
    cdsCadastro->onCalcFields = [this](ClientDataSet &ds) { cdsCadastroCalcFields(ds); };
    // A row read again may name other inputs or another period.
    cdsCadastro->beforeOpen = [this](ClientDataSet &) { FDescricoes.Esquece(); };

    cdsFonte = Consulta(this, "cdsFonte", QStringLiteral("dspFonte"));
    // These are two separate datasets read from the same provider: one feeds the default-source
    // combo and the other feeds the eight input-source combos.
    cdsFonteComplemento = Consulta(this, "cdsFonteComplemento", QStringLiteral("dspFonte"));
    for (ClientDataSet *ds : {cdsFonte, cdsFonteComplemento})
        ds->addIndex(QStringLiteral("font_sg_fonte"), QStringLiteral("font_sg_fonte"));
    cdsEmpreendedor = Consulta(this, "cdsEmpreendedor", QStringLiteral("dspEmpresa"));
    for (ClientDataSet *ds : {cdsFonte, cdsFonteComplemento, cdsEmpreendedor})
        ds->afterOpen = [](ClientDataSet &d) {
            // The index is selected only when the field exists. The same handler serves
            // cdsEmpreendedor, which then just gets the name label if it has that field.
            if (d.findField(u"font_sg_fonte")) {
                d.setIndexName(QStringLiteral("font_sg_fonte"));
                d.fieldByName(u"font_sg_fonte")->setDisplayLabel(QStringLiteral("Sigla"));
                if (Field *f = d.findField(u"font_tx_descricao"))
                    f->setDisplayLabel(QStringLiteral("Descrição"));
            }
            if (Field *f = d.findField(u"empr_tx_nome"))
                f->setDisplayLabel(QStringLiteral("Nome do Empreendedor"));
        };

    auto *lay = new QVBoxLayout(Conteudo);
    lay->setContentsMargins(4, 4, 4, 4);
    pgcPreferencias = new QTabWidget(Conteudo);
    pgcPreferencias->setObjectName(QStringLiteral("pgcPreferencias"));
    lay->addWidget(pgcPreferencias);

    // "Geral"
    tabGeral = new QWidget;
    tabGeral->setObjectName(QStringLiteral("tabGeral"));
    auto *geral = new QFormLayout(tabGeral);
    // The combo stores the acronym and shows the acronym and the description.
    cbxFontePadrao = Lookup(tabGeral, dtsCadastro, QStringLiteral("conf_sg_fonte_padrao"), cdsFonte,
                            QStringLiteral("font_sg_fonte"), QStringLiteral("font_sg_fonte;font_tx_descricao"), 280);
    cbxEmpreendedor = Lookup(tabGeral, dtsCadastro, QStringLiteral("conf_nr_empresa_padrao"), cdsEmpreendedor,
                             QStringLiteral("empr_nr_codigo"), QStringLiteral("empr_tx_nome"), 320);
    edtTributacao = Edit(tabGeral, dtsCadastro, QStringLiteral("conf_pr_tributacao"), 120);
    geral->addRow(QStringLiteral("Fonte Padrão"), cbxFontePadrao);
    geral->addRow(QStringLiteral("Empreendedor Padrão"), cbxEmpreendedor);
    geral->addRow(QStringLiteral("% Tributação NF"), edtTributacao);
    pgcPreferencias->addTab(tabGeral, QStringLiteral("Geral"));

    // "Atualizações"
    tabAtualizacoes = new QWidget;
    tabAtualizacoes->setObjectName(QStringLiteral("tabAtualizacoes"));
    auto *atualizacoes = new QVBoxLayout(tabAtualizacoes);
    chkAutoUpdate = new QCheckBox(QStringLiteral("Atualização automática"), tabAtualizacoes);
    chkAutoUpdate->setObjectName(QStringLiteral("chkAutoUpdate"));
    // The group of update settings is enabled only while automatic updates are checked.
    connect(chkAutoUpdate, &QCheckBox::toggled, this, [this] { chkAutoUpdateClick(); });
    grpAtualizacao = new QGroupBox(tabAtualizacoes);
    grpAtualizacao->setObjectName(QStringLiteral("grpAtualizacao"));
    auto *grupo = new QFormLayout(grpAtualizacao);
    cbxCaminho = new QComboBox(grpAtualizacao);
    cbxCaminho->setObjectName(QStringLiteral("cbxCaminho"));
    // The item data is the type constant. ValoresDasPaginas reads it back, and CarregaArquivo
    // picks index 1 for Rede Local, so the order of these two items matters.
    cbxCaminho->addItem(QStringLiteral("Internet"), Configuracao::UpdateTypeInternet);
    cbxCaminho->addItem(QStringLiteral("Rede Local"), Configuracao::UpdateTypeLocal);
    edtLocalDir = Linha(grpAtualizacao, "edtLocalDir");
    edtFileInf = Linha(grpAtualizacao, "edtFileInf");
    edtUrl = Linha(grpAtualizacao, "edtUrl");
    edtProxy = Linha(grpAtualizacao, "edtProxy");
    spnProxyPorta = new QSpinBox(grpAtualizacao);
    spnProxyPorta->setObjectName(QStringLiteral("spnProxyPorta"));
    // The range is that of a TCP port.
    spnProxyPorta->setRange(0, 65535);
    edtProxyUsuario = Linha(grpAtualizacao, "edtProxyUsuario");
    edtProxySenha = Linha(grpAtualizacao, "edtProxySenha");
    edtProxySenha->setEchoMode(QLineEdit::Password);
    grupo->addRow(QStringLiteral("Caminho"), cbxCaminho);
    grupo->addRow(QStringLiteral("Pasta de Origem (Caso o caminho seja Rede Local)"), edtLocalDir);
    grupo->addRow(QStringLiteral("Arquivo de Informações"), edtFileInf);
    grupo->addRow(QStringLiteral("URL (Caso o caminho seja Internet)"), edtUrl);
    grupo->addRow(QStringLiteral("Proxy"), edtProxy);
    grupo->addRow(QStringLiteral("Porta"), spnProxyPorta);
    grupo->addRow(QStringLiteral("Usuário"), edtProxyUsuario);
    grupo->addRow(QStringLiteral("Senha"), edtProxySenha);
    atualizacoes->addWidget(chkAutoUpdate);
    atualizacoes->addWidget(grpAtualizacao);
    atualizacoes->addStretch();
    pgcPreferencias->addTab(tabAtualizacoes, QStringLiteral("Atualizações"));

    // "Pastas de Trabalho"
    tabPastas = new QWidget;
    tabPastas->setObjectName(QStringLiteral("tabPastas"));
    auto *pastas = new QFormLayout(tabPastas);
    edtDirDic = Linha(tabPastas, "edtDirDic");
    edtEspecificacao = Linha(tabPastas, "edtEspecificacao");
    edtImagens = Linha(tabPastas, "edtImagens");
    pastas->addRow(QStringLiteral("Pasta dos arquivos do Dicionário"), edtDirDic);
    pastas->addRow(QStringLiteral("Pasta das Especificações"), edtEspecificacao);
    pastas->addRow(QStringLiteral("Pasta das Imagens"), edtImagens);
    pgcPreferencias->addTab(tabPastas, QStringLiteral("Pastas de Trabalho"));

    // "Configuração de Impressora "
    tabImpressora = new QWidget;
    tabImpressora->setObjectName(QStringLiteral("tabImpressora"));
    auto *impressora = new QHBoxLayout(tabImpressora);
    impressora->addWidget(GrupoMargens(tabImpressora, QStringLiteral(" Mergens para Retrato "), spnRetrato,
                                       QStringLiteral("Retrato")));
    impressora->addWidget(GrupoMargens(tabImpressora, QStringLiteral(" Margens para Paisagem "), spnPaisagem,
                                       QStringLiteral("Paisagem")));
    impressora->addStretch();
    pgcPreferencias->addTab(tabImpressora, QStringLiteral("Configuração de Impressora "));

    // "Encargos Complementares"
    tabEncargos = new QWidget;
    tabEncargos->setObjectName(QStringLiteral("tabEncargos"));
    auto *encargos = new QGridLayout(tabEncargos);
    encargos->addWidget(new QLabel(QStringLiteral("Fonte"), tabEncargos), 0, 1);
    encargos->addWidget(new QLabel(QStringLiteral("Código"), tabEncargos), 0, 2);
    // Row 0 holds the column headers, so input i goes on row i + 1. All three widget arrays use
    // the index of InsumosComplementares.
    for (size_t i = 0; i < InsumosComplementares.size(); ++i) {
        const ParInsumoComplementar &p = InsumosComplementares[i];
        const int linha = int(i) + 1;
        cbxFonteInsumo[i] = Lookup(tabEncargos, dtsCadastro, p.campoFonte, cdsFonteComplemento,
                                   QStringLiteral("font_sg_fonte"), QStringLiteral("font_sg_fonte;font_tx_descricao"),
                                   180);
        edtCodigoInsumo[i] = Edit(tabEncargos, dtsCadastro, p.campoCodigo, 90);
        edtDescricaoInsumo[i] = Linha(tabEncargos, "edtDescricaoInsumo");
        // The temporary name is replaced so that each box carries its calculated field's name.
        edtDescricaoInsumo[i]->setObjectName(QStringLiteral("edt_") + p.campoDescricao);
        // Only MostraDescricoes writes here. The user changes a description by changing its source
        // or code.
        edtDescricaoInsumo[i]->setReadOnly(true);
        encargos->addWidget(new QLabel(p.legenda, tabEncargos), linha, 0);
        encargos->addWidget(cbxFonteInsumo[i], linha, 1);
        encargos->addWidget(edtCodigoInsumo[i], linha, 2);
        encargos->addWidget(edtDescricaoInsumo[i], linha, 3);
    }
    encargos->setColumnStretch(3, 1);
    // The empty row after the eighth input (row 9) takes the spare height, so the rows stay packed
    // at the top.
    encargos->setRowStretch(int(InsumosComplementares.size()) + 1, 1);
    pgcPreferencias->addTab(tabEncargos, QStringLiteral("Encargos Complementares"));

    // A description follows its pair, which is another field of the row.
    connect(dtsCadastro, &DataSource::dataChanged, this, [this] { MostraDescricoes(); });
    // A state change, such as opening or closing the dataset, also refills the boxes or empties
    // them.
    connect(dtsCadastro, &DataSource::stateChanged, this, [this] { MostraDescricoes(); });

    kvFormIntegrator->StartControl = cbxFontePadrao;
    resize(760, 460);
}

// Disconnecting stops the data source from calling MostraDescricoes on child widgets that are
// being destroyed.
TPreferenciasForm::~TPreferenciasForm()
{
    // The datasets outlive this part of the window.
    disconnect(dtsCadastro, nullptr, this, nullptr);
}

void TPreferenciasForm::FormCreate()
{
    // The base class builds the actions first, so they exist to be hidden.
    TDBForm::FormCreate();
    // One row, always current: nothing to insert, delete or look for.
    for (QAction *a : {actLocalizar, actInserir, actExcluir, mmiLocalizar})
        a->setVisible(false);
    // The casts give the initializer list one element type, since the objects have different
    // classes.
    for (QObject *b : {static_cast<QObject *>(btnLocalizar), static_cast<QObject *>(btnInserir),
                       static_cast<QObject *>(btnExcluir), static_cast<QObject *>(sep1)})
        MostraNaBarra(b, false);
    // The file tabs start read-only and are filled from the file straight away.
    HabilitaPaginasArquivo(false);
    CarregaArquivo();
}

void TPreferenciasForm::dtsCadastroStateChange()
{
    // This runs after the base class, so a profile without permission gets Alterar disabled
    // whatever the base decided.
    TDBForm::dtsCadastroStateChange();
    if (!PodeAlterarPreferencias(PerfilUsuario))
        actAlterar->setEnabled(false);
}

void TPreferenciasForm::actAlterarExecute()
{
    TDBForm::actAlterarExecute();
    // The file tabs become editable together with the row.
    HabilitaPaginasArquivo(true);
}

bool TPreferenciasForm::actSalvarExecute()
{
    // The file is written only once the row is on the server.
    if (!TDBForm::actSalvarExecute())
        return false;
    // Whether this step succeeded is what the method returns. The pages are locked again either
    // way, and the row is already saved by this point.
    const bool gravou = Executa([this] { GravaPreferenciasArquivo(ValoresDasPaginas()); });
    HabilitaPaginasArquivo(false);
    return gravou;
}

void TPreferenciasForm::actDesfazerExecute()
{
    TDBForm::actDesfazerExecute();
    // Edits on the file tabs are discarded by reading the file again.
    CarregaArquivo();
    HabilitaPaginasArquivo(false);
}

void TPreferenciasForm::chkAutoUpdateClick()
{
    // This is called at the end of CarregaArquivo as well, because setChecked with an unchanged
    // value emits no toggled.
    grpAtualizacao->setEnabled(chkAutoUpdate->isChecked());
}

void TPreferenciasForm::cdsCadastroconf_sg_fonte_padraoValidate(Field &Sender)
{
    // Values that are not refused pass without any message.
    if (!FontePadraoRecusada(Sender.asString()))
        return;
    ExibeMensagem(this, MsgFontePadraoReservada, mtError, mbOK);
    // Once the refused value is gone the combo shows the field's again.
    QMetaObject::invokeMethod(
        cbxFontePadrao, [c = cbxFontePadrao] { c->reloadList(); }, Qt::QueuedConnection);
    abortSilently();
}

void TPreferenciasForm::cdsCadastroCalcFields(ClientDataSet &DataSet)
{
    // Only inputs not yet cached for the row's period cause a query.
    FDescricoes.Preenche(DataSet);
}

void TPreferenciasForm::CarregaArquivo()
{
    const PreferenciasArquivo p = LePreferenciasArquivo();
    edtFileInf->setText(p.fileInf);
    edtUrl->setText(p.url);
    edtLocalDir->setText(p.localDir);
    edtProxy->setText(p.proxyServer);
    spnProxyPorta->setValue(p.proxyPort);
    edtProxyUsuario->setText(p.proxyUsername);
    edtProxySenha->setText(p.proxyPassword);
    // Index 1 is Rede Local, matching the order of addItem.
    cbxCaminho->setCurrentIndex(p.updateLocal ? 1 : 0);
    chkAutoUpdate->setChecked(p.autoUpdate);
    edtDirDic->setText(p.dirDic);
    edtEspecificacao->setText(p.especificacao);
    edtImagens->setText(p.imagens);
    MostraMargens(spnRetrato, p.retrato);
    MostraMargens(spnPaisagem, p.paisagem);
    chkAutoUpdateClick();
}

PreferenciasArquivo TPreferenciasForm::ValoresDasPaginas() const
{
    PreferenciasArquivo p;
    p.autoUpdate = chkAutoUpdate->isChecked();
    // Any data other than UpdateTypeLocal counts as Internet.
    p.updateLocal = cbxCaminho->currentData().toString() == Configuracao::UpdateTypeLocal;
    p.fileInf = edtFileInf->text();
    p.localDir = edtLocalDir->text();
    p.url = edtUrl->text();
    p.proxyServer = edtProxy->text();
    p.proxyPort = spnProxyPorta->value();
    p.proxyUsername = edtProxyUsuario->text();
    p.proxyPassword = edtProxySenha->text();
    p.dirDic = edtDirDic->text();
    p.especificacao = edtEspecificacao->text();
    p.imagens = edtImagens->text();
    p.retrato = Margens(spnRetrato);
    p.paisagem = Margens(spnPaisagem);
    return p;
}

void TPreferenciasForm::MostraDescricoes()
{
    for (size_t i = 0; i < InsumosComplementares.size(); ++i) {
        // With the dataset closed, every box is emptied.
        const Field *f = cdsCadastro->active() ? cdsCadastro->findField(InsumosComplementares[i].campoDescricao)
                                                : nullptr;
        edtDescricaoInsumo[i]->setText(f ? f->asString() : QString());
        // Long descriptions are shown from their start.
        edtDescricaoInsumo[i]->setCursorPosition(0);
    }
}

void TPreferenciasForm::HabilitaPaginasArquivo(bool habilita)
{
    // Only the file-backed Atualizações and Pastas tabs are switched here. The data-aware tabs
    // follow the dataset's state, and Configuração de Impressora is never disabled.
    tabAtualizacoes->setEnabled(habilita);
    tabPastas->setEnabled(habilita);
}
