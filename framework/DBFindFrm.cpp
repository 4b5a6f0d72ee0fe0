/*
 * Runs the Localizar search dialog over a SQL query. The user picks a field, an operator and an
 * argument and can collect criteria in cdsCriterio; Localizar turns them into SQL, the server runs
 * it, and the rows go into cdsFind, which GridFind shows. Find shows the dialog modally, and on OK
 * Confirma reopens BaseClient with the chosen row's values as parameters and moves to that row by
 * key. Inicializa runs the base query once to learn the result columns, which fill FieldList and
 * cboCampo. Enter searches first and, once a search has found rows, confirms.
 */
#include "framework/DBFindFrm.h"

#include "framework/DBFrm.h"
#include "framework/DlgEsperaFrm.h"
#include "framework/OrdemGrade.h"
#include "framework/Rotinas.h"
#include "framework/ZELMServerMethods.h"
#include "platform/dataset/DataSetError.h"
#include "platform/dataset/Field.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QRegularExpressionValidator>
#include <QScrollBar>

namespace {

// Pairs a caption shown in the combo boxes with the operator code that cdsCriterio stores and
// MontaPesquisaSQL receives.
struct Operador
{
    const char *legenda;
    QString codigo;
};

// The order matters: the constructor selects index 3, Todas as palavras, as the starting text
// operator.
const QList<Operador> &OperadoresTexto()
{
    static const QList<Operador> ops{
        {"Começando com", OperadorPesquisa::Comeca},
        {"Em qualquer parte", OperadorPesquisa::Contem},
        {"Terminando com", OperadorPesquisa::Termina},
        {"Todas as palavras", OperadorPesquisa::TodasPalavras},
        {"Qualquer palavra", OperadorPesquisa::QualquerPalavra},
        {"Igual a", OperadorPesquisa::Igual},
        {"Em branco", OperadorPesquisa::EmBranco},
    };
    return ops;
}

const QList<Operador> &OperadoresNumericos()
{
    // The codes are the comparison symbols themselves; Em branco uses the same code as in the text
    // list, so cboOperChange and btnAdicionarClick treat it alike in both lists.
    static const QList<Operador> ops{
        {"Igual a", "="},   {"Maior que", ">"}, {"Maior ou igual a", ">="}, {"Menor que", "<"},
        {"Menor ou igual a", "<="}, {"Diferente", "<>"}, {"Em branco", OperadorPesquisa::EmBranco},
    };
    return ops;
}

bool CampoDeTexto(const Field *f)
{
    return f && f->def().isString();
}

// Unlike CampoDeTexto, this does not test for null, so callers must pass a field.
bool CampoNumerico(const Field *f)
{
    return f->def().isNumeric();
}

} // namespace

TDBFindForm::TDBFindForm(QWidget *parent) : TChildForm(parent)
{
    // The dialog stays alive when hidden, so the next Find reuses its criteria and results;
    // closeEvent only hides it.
    setAttribute(Qt::WA_DeleteOnClose, false);
    setWindowFlags(Qt::Dialog | Qt::WindowCloseButtonHint | Qt::WindowTitleHint);
    kvFormIntegrator->Titulo = QStringLiteral("Localizar");
    resize(894, 550);

    cdsCriterio = new ClientDataSet(this);
    cdsCriterio->setObjectName(QStringLiteral("cdsCriterio"));
    cdsCriterio->fieldDefs() = {FieldDef(QStringLiteral("Campo"), FieldType::String, 255),
                                FieldDef(QStringLiteral("Operador"), FieldType::String, 30),
                                FieldDef(QStringLiteral("Argumento"), FieldType::String, 500)};
    cdsCriterio->addCalculatedField(QStringLiteral("CalcCampo"), FieldType::String, 255)
        ->setDisplayLabel(QStringLiteral("Procurar por"));
    cdsCriterio->addCalculatedField(QStringLiteral("CalcOperador"), FieldType::String, 255)
        ->setDisplayLabel(QStringLiteral("Operador"));
    // Turns the stored field name and operator code into captions for gridCriterio. A field
    // missing from cboCampo, or an operator code found in neither list, shows blank; the text list
    // is searched before the numeric one.
    cdsCriterio->onCalcFields = [this](ClientDataSet &ds) {
        const QString campo = ds.fieldByName(u"Campo")->asString();
        // MatchFixedString without MatchCaseSensitive makes the lookup ignore case.
        const int i = cboCampo->findData(campo, Qt::UserRole, Qt::MatchFixedString);
        ds.fieldByName(u"CalcCampo")->setAsString(i >= 0 ? cboCampo->itemText(i) : QString());
        const QString op = ds.fieldByName(u"Operador")->asString();
        QString legenda;
        for (const auto &o : OperadoresTexto())
            if (o.codigo == op)
                legenda = QString::fromUtf8(o.legenda);
        if (legenda.isEmpty())
            for (const auto &o : OperadoresNumericos())
                if (o.codigo == op)
                    legenda = QString::fromUtf8(o.legenda);
        ds.fieldByName(u"CalcOperador")->setAsString(legenda);
    };
    cdsFind = new ClientDataSet(this);
    cdsFind->setObjectName(QStringLiteral("cdsFind"));
    dtsCriterio = new DataSource(this);
    dtsCriterio->setDataSet(cdsCriterio);
    dtsFind = new DataSource(this);
    // AutoEdit off means that moving through the results never puts cdsFind into edit mode.
    dtsFind->setAutoEdit(false);
    dtsFind->setDataSet(cdsFind);

    auto *lay = new QGridLayout(Conteudo);
    cboCampo = new QComboBox(Conteudo);
    cboCampo->setObjectName(QStringLiteral("cboCampo"));
    cboOperString = new QComboBox(Conteudo);
    cboOperString->setObjectName(QStringLiteral("cboOperString"));
    for (const auto &o : OperadoresTexto())
        cboOperString->addItem(QString::fromUtf8(o.legenda), o.codigo);
    cboOperString->setCurrentIndex(3);
    cboOperNumerico = new QComboBox(Conteudo);
    cboOperNumerico->setObjectName(QStringLiteral("cboOperNumerico"));
    for (const auto &o : OperadoresNumericos())
        cboOperNumerico->addItem(QString::fromUtf8(o.legenda), o.codigo);
    // Only one operator box is visible at a time, and OperadorDeTexto uses that visibility to
    // decide which box holds the choice.
    cboOperNumerico->setVisible(false);
    edtArgumento = new QLineEdit(Conteudo);
    edtArgumento->setObjectName(QStringLiteral("edtArgumento"));
    btnLocalizar = new QPushButton(QStringLiteral("&Localizar"), Conteudo);
    // The buddies let the & mnemonics in the labels move focus to their controls.
    auto rotulo = [this](const QString &t, QWidget *buddy) {
        auto *l = new QLabel(t, Conteudo);
        l->setBuddy(buddy);
        return l;
    };
    lay->addWidget(rotulo(QStringLiteral("&Procurar por"), cboCampo), 0, 0);
    lay->addWidget(rotulo(QStringLiteral("&Operador"), cboOperString), 0, 1);
    lay->addWidget(rotulo(QStringLiteral("&Argumento de pesquisa"), edtArgumento), 0, 2);
    lay->addWidget(cboCampo, 1, 0);
    auto *ops = new QWidget(Conteudo);
    auto *opsLay = new QHBoxLayout(ops);
    opsLay->setContentsMargins(0, 0, 0, 0);
    opsLay->addWidget(cboOperString);
    opsLay->addWidget(cboOperNumerico);
    lay->addWidget(ops, 1, 1);
    lay->addWidget(edtArgumento, 1, 2);
    lay->addWidget(btnLocalizar, 1, 3);

    gridCriterio = new DBGrid(Conteudo);
    gridCriterio->setObjectName(QStringLiteral("gridCriterio"));
    gridCriterio->setDataSource(dtsCriterio);
    gridCriterio->setGridReadOnly(true);
    gridCriterio->horizontalHeader()->setVisible(false);
    gridCriterio->verticalHeader()->setVisible(false);
    gridCriterio->setColumns({{QStringLiteral("CalcCampo"), QStringLiteral("Procurar por"), 35 * 7, true},
                              {QStringLiteral("CalcOperador"), QStringLiteral("Operador"), 32 * 7, true},
                              {QStringLiteral("Argumento"), QStringLiteral("Argumento de Pesquisa"), 59 * 7, true}});
    gridCriterio->setMaximumHeight(90);
    btnAdicionar = new QPushButton(QStringLiteral("&Adicionar"), Conteudo);
    btnRemover = new QPushButton(QStringLiteral("&Remover"), Conteudo);
    lay->addWidget(new QLabel(QStringLiteral("Critérios de busca"), Conteudo), 2, 0, 1, 3);
    lay->addWidget(gridCriterio, 3, 0, 2, 3);
    lay->addWidget(btnAdicionar, 3, 3);
    lay->addWidget(btnRemover, 4, 3);

    GridFind = new DBGrid(Conteudo);
    GridFind->setObjectName(QStringLiteral("GridFind"));
    GridFind->setDataSource(dtsFind);
    GridFind->setGridReadOnly(true);
    GridFind->setAlternateRowColor(QColor(238, 242, 239));
    GridFind->setTitleImage([this](Field *f) { return IconeDoTitulo(cdsFind, f); });
    GridFind->onTitleButtonClick = [this](DBGrid &, const QString &campo) { OrdenaPorTitulo(cdsFind, campo); };
    lay->addWidget(GridFind, 5, 0, 1, 4);
    lay->setRowStretch(5, 1);

    auto *rodape = new QHBoxLayout;
    lblTotReg = new QLabel(QStringLiteral("Total de Registros: 0"), Conteudo);
    lblTotReg->setObjectName(QStringLiteral("lblTotReg"));
    lblTotReg->setAutoFillBackground(true);
    lblTotReg->setStyleSheet(QStringLiteral("background: rgb(190, 205, 194); padding: 3px;"));
    dxButton2 = new QPushButton(QStringLiteral("&Visualizar"), Conteudo);
    dxButton2->setToolTip(QStringLiteral("Visualiza um relatório com os dados exibidos na tela"));
    btnImprimir = new QPushButton(QStringLiteral("&Imprimir"), Conteudo);
    btnImprimir->setToolTip(QStringLiteral("Imprime um relatório com os dados exibidos"));
    btnSalvar = new QPushButton(QStringLiteral("&Salvar"), Conteudo);
    btnSalvar->setToolTip(QStringLiteral("Salva uma cópia de um relatório com os dados exibidos"));
    btnCustom = new QPushButton(QStringLiteral("Custom"), Conteudo);
    btnCustom->setVisible(false);
    btnOK = new QPushButton(QStringLiteral("&OK"), Conteudo);
    btnCancela = new QPushButton(QStringLiteral("&Cancelar"), Conteudo);
    // Escape triggers Cancelar.
    btnCancela->setShortcut(QKeySequence(Qt::Key_Escape));
    rodape->addWidget(lblTotReg, 1);
    for (QPushButton *b : {dxButton2, btnImprimir, btnSalvar, btnCustom, btnOK, btnCancela}) {
        // With autoDefault off, no button becomes the target of Enter, and eventFilter decides
        // what Enter does.
        b->setAutoDefault(false);
        rodape->addWidget(b);
    }
    lay->addLayout(rodape, 6, 0, 1, 4);
    pupServico = new QMenu(this);
    QAction *relacao = pupServico->addAction(QStringLiteral("Imprimir relação de serviços"));
    QAction *composicoes = pupServico->addAction(QStringLiteral("Imprimir composições dos serviços"));

    // Localizar is the only button handler wrapped in Executa: a failing query shows a message and
    // leaves the dialog open.
    connect(btnLocalizar, &QPushButton::clicked, this, [this] { Executa([this] { btnLocalizarClick(); }); });
    connect(btnAdicionar, &QPushButton::clicked, this, [this] { btnAdicionarClick(); });
    connect(btnRemover, &QPushButton::clicked, this, [this] { btnRemoverClick(); });
    connect(btnOK, &QPushButton::clicked, this, [this] { BtnOKClick(); });
    connect(btnCancela, &QPushButton::clicked, this, [this] { BtnCancelaClick(); });
    connect(cboCampo, &QComboBox::activated, this, [this] { cboCampoChange(); });
    connect(cboOperString, &QComboBox::activated, this, [this] { cboOperChange(); });
    connect(cboOperNumerico, &QComboBox::activated, this, [this] { cboOperChange(); });
    connect(edtArgumento, &QLineEdit::textEdited, this, [this] { edtArgumentoChange(); });
    connect(GridFind, &QAbstractItemView::doubleClicked, this, [this] { GridFindDblClick(); });
    connect(dxButton2, &QPushButton::clicked, this, [this] { Imprime(SaidaImpressao::Tela); });
    connect(btnSalvar, &QPushButton::clicked, this, [this] { Imprime(SaidaImpressao::PDF); });
    // A pupServicoTag above zero offers a choice between the service list and the service
    // compositions instead of printing at once.
    connect(btnImprimir, &QPushButton::clicked, this, [this] {
        if (pupServicoTag <= 0)
            Imprime(SaidaImpressao::Impressora);
        else
            pupServico->popup(btnImprimir->mapToGlobal(QPoint(0, btnImprimir->height())));
    });
    connect(relacao, &QAction::triggered, this, [this] { Imprime(SaidaImpressao::Impressora); });
    connect(composicoes, &QAction::triggered, this, [this] { Imprime(SaidaImpressao::ComposicoesServicos); });
}

TDBFindForm::~TDBFindForm() = default;

void TDBFindForm::FormCreate()
{
    // Three empty rows give gridCriterio blank lines to show; btnAdicionarClick fills the first
    // blank row before it appends a new one.
    TChildForm::FormCreate();
    cdsCriterio->createDataSet();
    for (int i = 0; i < 3; ++i) {
        cdsCriterio->append();
        cdsCriterio->post();
    }
    cdsCriterio->first();
    // Turns off the base Enter-as-Tab, because this dialog's eventFilter gives Enter its own
    // meaning.
    ControlKey = false;
    ContadorEnter = 0;
    // Makes the first Find run Inicializa, which loads the columns.
    InitializeQuery = true;
}

void TDBFindForm::FormShow()
{
    TChildForm::FormShow();
    // Skipped when Em branco has disabled the argument field.
    if (edtArgumento->isEnabled()) {
        edtArgumento->setFocus();
        edtArgumento->selectAll();
    }
}

bool TDBFindForm::Find()
{
    // Find may be the first call on a new dialog, so creation is forced here instead of waiting
    // for showEvent.
    Criar();
    if (InitializeQuery)
        Inicializa();
    gridCriterio->viewport()->update();
    FResultadoOK = false;
    bool ok = false;
    // When ExibeModal is supplied, it replaces the built-in modal loop and its return decides the
    // outcome.
    if (ExibeModal) {
        ok = ExibeModal(*this);
    } else {
        setWindowModality(Qt::ApplicationModal);
        FModal = true;
        show();
        QEventLoop loop;
        connect(this, &QObject::destroyed, &loop, &QEventLoop::quit);
        // WaitForMoreEvents blocks until an event arrives; the loop ends when OK, Cancelar or
        // closing clears FModal or hides the window.
        while (FModal && isVisible())
            loop.processEvents(QEventLoop::WaitForMoreEvents);
        FModal = false;
        ok = FResultadoOK;
    }
    if (!ok)
        return false;
    // Confirma runs only after OK and works from the current cdsFind row.
    Confirma();
    return true;
}

// Replaces the base close, so the dialog is never vetoed or destroyed; closing from the title bar
// counts as cancel, because FResultadoOK stays false.
void TDBFindForm::closeEvent(QCloseEvent *e)
{
    FModal = false;
    e->accept();
    hide();
}

void TDBFindForm::BtnOKClick()
{
    FResultadoOK = true;
    FModal = false;
    hide();
}

void TDBFindForm::BtnCancelaClick()
{
    FResultadoOK = false;
    FModal = false;
    hide();
}

// Describes each result column for MontaPesquisaSQL: name, SQL expression (the FieldList text
// after '=', matched by name ignoring case), caption, kind and size. The list is empty until a
// query has loaded cdsFind.
QList<CampoPesquisa> TDBFindForm::CamposPesquisa() const
{
    QList<CampoPesquisa> campos;
    if (!cdsFind->active())
        return campos;
    for (Field *f : cdsFind->fields()) {
        CampoPesquisa c;
        c.nome = f->fieldName();
        for (const QString &l : FieldList)
            if (l.section(u'=', 0, 0).compare(c.nome, Qt::CaseInsensitive) == 0)
                c.expressao = l.section(u'=', 1);
        c.legenda = f->displayLabel();
        switch (f->dataType()) {
        case FieldType::String:
        case FieldType::FixedChar: c.tipo = TipoCampoPesquisa::Texto; break;
        case FieldType::Memo: c.tipo = TipoCampoPesquisa::Memo; break;
        case FieldType::Date:
        case FieldType::DateTime: c.tipo = TipoCampoPesquisa::Data; break;
        default: c.tipo = TipoCampoPesquisa::Outro;
        }
        c.tamanho = f->size();
        campos << c;
    }
    return campos;
}

void TDBFindForm::ConfiguraCamposResultado()
{
    for (Field *f : cdsFind->fields()) {
        // Caption and width come from the same-named BaseClient field when there is one; a BCD
        // result without such a field still gets a two-decimal format. TitleList entries, written
        // as name=caption, override the caption last.
        Field *base = BaseClient ? BaseClient->findField(f->fieldName()) : nullptr;
        if (base) {
            f->setDisplayLabel(base->displayLabel());
            f->setDisplayWidth(base->displayWidth());
            // Masks go only to text fields, and display formats only when both fields are numeric,
            // so a numeric format never lands on a text column.
            if (CampoDeTexto(f))
                f->setEditMask(base->editMask());
            else if (CampoNumerico(f) && CampoNumerico(base))
                f->setDisplayFormat(base->displayFormat());
        } else if (f->dataType() == FieldType::BCD || f->dataType() == FieldType::FMTBCD) {
            f->setDisplayFormat(QStringLiteral("##,##0.00"));
        }
        for (const QString &l : TitleList)
            if (l.section(u'=', 0, 0).compare(f->fieldName(), Qt::CaseInsensitive) == 0)
                f->setDisplayLabel(l.section(u'=', 1));
    }
}

void TDBFindForm::CarregaResultado(const DataPacket &packet)
{
    // The index is cleared before setData so that it does not apply to the new packet. It is
    // restored only when the field named by its text after the first four characters still exists.
    const QString indice = cdsFind->indexName();
    cdsFind->indexDefs().clear();
    cdsFind->setIndexName(QString());
    cdsFind->setData(packet);
    if (!indice.isEmpty() && cdsFind->findField(indice.mid(4)))
        DefineIndiceOrdem(cdsFind, indice);
    cdsFind->first();
    ConfiguraCamposResultado();
    // The grid's columns are emptied here; the callers rebuild them with MontaColunas.
    GridFind->gridModel()->setColumns({});
}

void TDBFindForm::Inicializa()
{
    ContadorEnter = 0;
    InitializeQuery = false;
    // The columns of this first result decide which fields can be searched and how the grid is
    // built.
    const QString sql = SQLEstruturaPesquisa(SQLFind, SQLInit, TipoBancoDados);
    const DataPacket packet = TDBForm::Servidor().Select(sql);
    if (cdsFind->indexDefs().empty())
        cdsFind->setIndexName(QString());
    cdsFind->setData(packet);
    ConfiguraCamposResultado();

    FieldList.clear();
    cboCampo->clear();
    // One expression per result column, stored as name=expression; value(i) gives an empty
    // expression when fewer expressions than columns were found.
    const QStringList expressoes = ExpressoesColunas(SQLFind.join(u'\n'), cdsFind->fieldCount());
    for (int i = 0; i < cdsFind->fieldCount(); ++i) {
        Field *f = cdsFind->field(i);
        FieldList << f->fieldName() + u'=' + expressoes.value(i);
        cboCampo->addItem(f->displayLabel(), f->fieldName());
    }
    cboCampo->setCurrentIndex(cboCampo->count() > 0 ? 0 : -1);
    // When FieldSearch matches a field name, ignoring case and outer spaces, that field is
    // preselected; otherwise the first field stays chosen.
    for (int i = 0; i < cboCampo->count(); ++i)
        if (cboCampo->itemData(i).toString().trimmed().compare(FieldSearch.trimmed(), Qt::CaseInsensitive) == 0) {
            cboCampo->setCurrentIndex(i);
            break;
        }
    // Called directly because setCurrentIndex does not emit activated.
    cboCampoChange();
    edtArgumento->clear();
    MontaColunas();
}

QString TDBFindForm::CampoEscolhido() const
{
    return cboCampo->currentData().toString();
}

bool TDBFindForm::OperadorDeTexto() const
{
    // isHidden rather than isVisible, so the answer is right even before the dialog is shown.
    return !cboOperString->isHidden();
}

QString TDBFindForm::OperadorEscolhido() const
{
    return OperadorDeTexto() ? cboOperString->currentData().toString() : cboOperNumerico->currentData().toString();
}

void TDBFindForm::cboCampoChange()
{
    // Does nothing before the first query, or for a name not in the result.
    Field *f = cdsFind->active() ? cdsFind->findField(CampoEscolhido()) : nullptr;
    if (!f)
        return;
    const bool texto = CampoDeTexto(f);
    cboOperString->setVisible(texto);
    cboOperNumerico->setVisible(!texto);
    // The mask and validator are reset before one of three inputs is set: text up to 255
    // characters, a 99/99/9999 mask for dates, or a number validator.
    edtArgumento->setInputMask(QString());
    edtArgumento->setValidator(nullptr);
    if (texto) {
        edtArgumento->setMaxLength(255);
    } else if (f->dataType() == FieldType::DateTime || f->dataType() == FieldType::Date) {
        edtArgumento->setInputMask(QStringLiteral("99/99/9999;_"));
    } else {
        edtArgumento->setMaxLength(255);
        // Accepts digits and dots, then optionally one comma followed by digits, e.g. 1.234,56;
        // the validator is parented to the edit, which therefore owns it.
        static const QRegularExpression numero(QStringLiteral("[0-9.]*(,[0-9]*)?"));
        edtArgumento->setValidator(new QRegularExpressionValidator(numero, edtArgumento));
    }
    // Indexing by the chosen field is attempted for the incremental locate in edtArgumentoChange;
    // a failure to index is ignored.
    try {
        cdsFind->setIndexFieldNames(f->fieldName());
    } catch (...) {
    }
    cboOperChange();
    ContadorEnter = 0;
}

void TDBFindForm::cboOperChange()
{
    // Any change resets ContadorEnter, so the next Enter searches again instead of confirming.
    ContadorEnter = 0;
    edtArgumento->setEnabled(OperadorEscolhido() != OperadorPesquisa::EmBranco);
    if (edtArgumento->isEnabled() && isVisible())
        edtArgumento->setFocus();
}

// Writes the current choice into the first row with no field, or appends a row when none is blank.
// It returns false and leaves cdsCriterio alone when no field is chosen, or when the operator is
// not Em branco and the argument is empty. E.g. after FormCreate, the first three adds fill the
// three blank rows and a fourth add appends.
bool TDBFindForm::btnAdicionarClick()
{
    ContadorEnter = 0;
    cdsCriterio->first();
    while (!cdsCriterio->eof() && !cdsCriterio->fieldByName(u"Campo")->isNull())
        cdsCriterio->next();
    if (cdsCriterio->eof())
        cdsCriterio->last();
    // With an input mask the argument comes from displayText, which keeps the mask's blank
    // characters; without a mask text() is used.
    const QString argumento = edtArgumento->inputMask().isEmpty() ? edtArgumento->text() : edtArgumento->displayText();
    const bool emBranco = OperadorEscolhido() == OperadorPesquisa::EmBranco;
    // "Em branco" needs no argument.
    if (CampoEscolhido().isEmpty() || (!emBranco && edtArgumento->text().trimmed().isEmpty()))
        return false;
    if (!cdsCriterio->fieldByName(u"Campo")->isNull() || cdsCriterio->isEmpty())
        cdsCriterio->append();
    else
        cdsCriterio->edit();
    cdsCriterio->fieldByName(u"Campo")->setAsString(CampoEscolhido());
    cdsCriterio->fieldByName(u"Operador")->setAsString(OperadorEscolhido());
    cdsCriterio->fieldByName(u"Argumento")->setAsString(emBranco ? QString() : argumento);
    cdsCriterio->post();
    edtArgumento->clear();
    return true;
}

// Deletes the current criterion and, when two rows or fewer remain, appends a blank one so the
// grid keeps at least three lines; e.g. removing one of three rows leaves two, and a blank row is
// added back.
void TDBFindForm::btnRemoverClick()
{
    ContadorEnter = 0;
    if (!cdsCriterio->isEmpty())
        cdsCriterio->remove();
    if (cdsCriterio->recordCount() <= 2) {
        cdsCriterio->append();
        cdsCriterio->post();
    }
}

void TDBFindForm::btnLocalizarClick()
{
    // Lets pending paint and input events run before the server query.
    QCoreApplication::processEvents();
    TextoFiltro.clear();
    const QString texto = edtArgumento->text();
    // A blank test already collected is not added a second time.
    bool repetido = false;
    if (OperadorEscolhido() == OperadorPesquisa::EmBranco)
        for (cdsCriterio->first(); !cdsCriterio->eof(); cdsCriterio->next())
            if (cdsCriterio->fieldByName(u"Campo")->asString() == CampoEscolhido()
                && cdsCriterio->fieldByName(u"Operador")->asString() == OperadorPesquisa::EmBranco)
                repetido = true;
    // The criterion being typed joins the search without being kept: it is added, bookmarked, and
    // removed again after the criteria are read. When adding fails, only the stored rows are
    // searched.
    const bool temporario = !repetido && btnAdicionarClick();
    Bookmark marcaTemporario;
    if (temporario)
        marcaTemporario = cdsCriterio->bookmark();
    // Puts back the argument that btnAdicionarClick cleared, so the user still sees what was
    // searched.
    edtArgumento->setText(texto);

    QList<CriterioPesquisa> criterios;
    const Bookmark atual = cdsCriterio->bookmark();
    cdsCriterio->first();
    while (!cdsCriterio->eof()) {
        if (!cdsCriterio->fieldByName(u"Campo")->isNull())
            criterios.append({cdsCriterio->fieldByName(u"Campo")->asString(),
                              cdsCriterio->fieldByName(u"Operador")->asString(),
                              cdsCriterio->fieldByName(u"Argumento")->asString()});
        cdsCriterio->next();
    }
    // The temporary row is removed through btnRemoverClick so that the three-line minimum is kept.
    if (temporario) {
        cdsCriterio->gotoBookmark(marcaTemporario);
        btnRemoverClick();
    } else if (cdsCriterio->bookmarkValid(atual)) {
        cdsCriterio->gotoBookmark(atual);
    }

    const PesquisaSQL pesquisa = MontaPesquisaSQL(SQLFind, criterios, CamposPesquisa(), TipoBancoDados);
    // TextoFiltro is set even when MontaPesquisaSQL reports an error and no query runs.
    TextoFiltro = pesquisa.textoFiltro;
    if (!pesquisa.erro.isEmpty()) {
        ExibeMensagem(this, pesquisa.erro, mtWarning, mbOK);
        return;
    }
    const QString sql = pesquisa.linhas.join(u'\n');
    const DataPacket packet = TDBForm::Servidor().Select(sql);
    // Assigned only after the server has answered, so a failing query leaves the previous SQL in
    // SQLInit for the next Inicializa.
    SQLInit = pesquisa.linhas;
    CarregaResultado(packet);
    MontaColunas();
    // When rows were found, the next Enter confirms instead of searching again.
    if (cdsFind->recordCount() > 0)
        ++ContadorEnter;
    lblTotReg->setText(QStringLiteral("Total de registros: ") + QString::number(cdsFind->recordCount()));
}

void TDBFindForm::Confirma()
{
    // Without BaseClient, OK only closes the dialog.
    if (!BaseClient)
        return;
    if (DlgEsperaForm)
        DlgEsperaForm->Mostra();
    // The destructor hides the wait dialog on every way out, including an exception from the opens
    // below.
    struct Fecha
    {
        ~Fecha()
        {
            if (DlgEsperaForm)
                DlgEsperaForm->hide();
        }
    } fecha;
    BaseClient->close();
    auto ehTexto = [](FieldType t) {
        return t == FieldType::String || t == FieldType::FixedChar || t == FieldType::Memo
               || t == FieldType::Unknown;
    };
    // Parameters named like a result column first get a placeholder, x for text-like or unknown
    // types and 0 otherwise, and the dataset is opened and closed once before the real values are
    // set.
    for (Param &p : BaseClient->params())
        if (cdsFind->findField(p.name))
            p.value = ehTexto(p.type) ? QVariant(QStringLiteral("x")) : QVariant(0);
    BaseClient->open();
    BaseClient->close();
    for (Param &p : BaseClient->params())
        if (Field *f = cdsFind->findField(p.name))
            p.value = f->value();
    BaseClient->open();
    // A provider without parameters brings every row: go to the chosen one.
    QStringList chaves;
    QVariantList valores;
    // Key fields that are present in the result form the locate; one key passes a single value and
    // several pass a list, e.g. keys A;B with values [1, 2].
    for (Field *f : BaseClient->fields())
        if ((f->providerFlags() & InKey) && cdsFind->findField(f->fieldName())) {
            chaves << f->fieldName();
            valores << cdsFind->findField(f->fieldName())->value();
        }
    if (!chaves.isEmpty())
        BaseClient->locate(chaves.join(u';'), valores.size() == 1 ? valores.first() : QVariant(valores));
}

// Typing moves the result cursor to a row whose chosen field begins with the text, ignoring case,
// without filtering; a failing locate, e.g. text that does not suit the field, is ignored.
void TDBFindForm::edtArgumentoChange()
{
    ContadorEnter = 0;
    const QString texto = edtArgumento->text();
    if (texto.isEmpty() || !cdsFind->active())
        return;
    try {
        cdsFind->locate(CampoEscolhido(), texto, CaseInsensitive | PartialKey);
    } catch (...) {
    }
}

void TDBFindForm::GridFindDblClick()
{
    // A double-click confirms only when there is a row to confirm.
    if (cdsFind->active() && cdsFind->recordCount() > 0)
        BtnOKClick();
}

// Builds GridFind's columns from FieldList in order, skipping fields whose expression, after
// RetiraPrefixo, appears in InvisibleFields. The widest column then takes up the slack.
void TDBFindForm::MontaColunas()
{
    GridFind->setRowHeightPercent(RowHeightPercent);
    QList<DBGridColumn> colunas;
    int v = 0;
    for (const QString &linha : FieldList) {
        const QString nome = linha.section(u'=', 0, 0);
        const QString x = RetiraPrefixo(linha.section(u'=', 1));
        bool invisivel = false;
        for (const QString &inv : InvisibleFields)
            if (inv.compare(x, Qt::CaseInsensitive) == 0)
                invisivel = true;
        if (invisivel)
            continue;
        Field *f = cdsFind->findField(nome);
        // v counts only visible columns, so FieldsTitleWidth entries line up with the shown
        // columns and not with FieldList.
        int largura = FieldsTitleWidth.size() > v ? FieldsTitleWidth.at(v).trimmed().toInt() : 0;
        if (largura <= 0 && f)
            largura = std::clamp(f->displayWidth(), 4, 60) * GridFind->fontMetrics().averageCharWidth() + 8;
        colunas.append({nome, f ? f->displayLabel() : nome, largura, true});
        ++v;
    }
    GridFind->setColumns(colunas);
    if (colunas.isEmpty())
        return;
    int total = GridFind->verticalScrollBar()->sizeHint().width() + 1 + GridFind->verticalHeader()->width();
    int maior = 0;
    for (int c = 0; c < colunas.size(); ++c) {
        total += colunas[c].width + 1;
        if (colunas[c].width > colunas[maior].width)
            maior = c;
    }
    const int largura = GridFind->viewport()->width() + GridFind->verticalHeader()->width();
    // The widest column absorbs the difference and never drops below 20 pixels; e.g. with 600
    // available and 520 taken by columns, borders and scroll bar, it grows by 80, and a negative
    // difference shrinks it.
    colunas[maior].width = std::max(20, colunas[maior].width + (largura - total));
    GridFind->setColumns(colunas);
}

void TDBFindForm::Imprime(SaidaImpressao saida)
{
    // Printing is left to ImprimeResultado; after printing the compositions, the dialog closes as
    // cancelled.
    if (ImprimeResultado) {
        ImprimeResultado(*this, saida);
        if (saida == SaidaImpressao::ComposicoesServicos)
            BtnCancelaClick();
    } else {
        ExibeMensagem(this, QStringLiteral("A impressão do resultado da pesquisa não está disponível."),
                      mtInformation, mbOK);
    }
}

bool TDBFindForm::eventFilter(QObject *watched, QEvent *e)
{
    // The base filter runs first, but with ControlKey off it lets Enter through to the handling
    // below.
    if (TChildForm::eventFilter(watched, e))
        return true;
    if (e->type() != QEvent::KeyPress)
        return false;
    auto *w = qobject_cast<QWidget *>(watched);
    if (!w || (w != this && !isAncestorOf(w)))
        return false;
    auto *ke = static_cast<QKeyEvent *>(e);
    // Enter is always consumed here: it searches while ContadorEnter is zero and confirms after a
    // search has found rows.
    if (ke->key() == Qt::Key_Return || ke->key() == Qt::Key_Enter) {
        if (ContadorEnter <= 0)
            Executa([this] { btnLocalizarClick(); });
        else
            BtnOKClick();
        return true;
    }
    // Arrow and page keys in the argument field move through the results by 1 or 10 rows without
    // leaving the field; they are swallowed even before any search.
    if (w == edtArgumento
        && (ke->key() == Qt::Key_Up || ke->key() == Qt::Key_Down || ke->key() == Qt::Key_PageUp
            || ke->key() == Qt::Key_PageDown)) {
        if (cdsFind->active()) {
            const int passo = (ke->key() == Qt::Key_PageUp || ke->key() == Qt::Key_PageDown) ? 10 : 1;
            const bool desce = ke->key() == Qt::Key_Down || ke->key() == Qt::Key_PageDown;
            cdsFind->moveBy(desce ? passo : -passo);
        }
        return true;
    }
    return false;
}
