/*
 * Builds the printed list of a find dialog's results: a landscape report whose header carries the
 * default company's logo, name and address, the search criteria, a title and the print time, with
 * one column per visible grid column and striped detail rows. TReportColumn pairs a header caption
 * with a detail text or memo and pushes each property change into both through AtualizaColuna.
 * TImpressaoResultado lays out the fixed bands in its constructor, adds the columns on its first
 * print only, and on each print reopens the company dataset when it has a provider.
 * InstalaImpressaoResultado sets TDBFindForm::ImprimeResultado so that each dialog creates, on its
 * first print, one ImpressaoDoDialogo child holding the company dataset and the report. The
 * service-composition output prints nothing itself: it sends code/source/description lines to a
 * callback registered through RegistraRelacaoComposicoes.
 */
#include "framework/DBFindFrmImpressao.h"

#include "framework/DBFindFrm.h"
#include "framework/DBFindSQL.h"
#include "framework/MainFormServices.h"
#include "framework/Rotinas.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/dataset/DisplayFormat.h"

namespace {

// Also the width of the page header's bar and of the footer strip, and the base for centring the
// page number.
constexpr double LarguraImpressa = 270.4; // mm: the header's furniture ends here
const QColor CorBarra(190, 205, 194);
const QColor CorZebra(238, 242, 239);
// Set on the company's CNPJ field at each print, and used by cdsEmpresaCalcFields when that field
// has no edit mask.
const QString MascaraCnpj = QStringLiteral("00\\.000\\.000/0000-00;0;_");

QFont Tahoma8(bool negrito = false)
{
    QFont f(QStringLiteral("Tahoma"), 8);
    f.setBold(negrito);
    return f;
}

QFont CourierNew(int pontos)
{
    return QFont(QStringLiteral("Courier New"), pontos);
}

// Adds an item of type T to the band and sets its geometry in one call, in the same millimetre
// units as the layout numbers passed to it.
template <class T>
T *Item(ReportBand *band, double left, double top, double width, double height)
{
    T *item = band->add<T>();
    item->left = left;
    item->top = top;
    item->width = width;
    item->height = height;
    return item;
}

// A function-local static, so the callback exists on first use whatever the order of static
// initialisation; it stays empty until RegistraRelacaoComposicoes is called.
AbreRelacaoComposicoesFn &RelacaoComposicoes()
{
    static AbreRelacaoComposicoesFn abre;
    return abre;
}

} // namespace

// ---- TReportColumn ----

TReportColumn::TReportColumn(QObject *)
    : FFontTitle(Tahoma8()), FFontDetail(CourierNew(8))
{
}

// Makes the header caption and the detail item, then applies whatever properties the setters
// stored before creation. Memo columns stretch and word-wrap, so long text makes the row taller
// instead of being cut.
void TReportColumn::CreateColumn(ReportBand *HeaderBand, ReportBand *DetailBand, TTextType TextType)
{
    FTextType = TextType;
    FTitle = HeaderBand->add<ReportLabel>();
    FTitle->transparent = true;
    FTitle->visible = true;
    if (TextType == ttMemo) {
        FDetailMemo = DetailBand->add<ReportDBMemo>();
        FDetailMemo->transparent = true;
        FDetailMemo->keepTogether = true;
        FDetailMemo->stretch = true;
        FDetailMemo->wordWrap = true;
    } else {
        FDetailText = DetailBand->add<ReportDBText>();
        FDetailText->transparent = true;
    }
    AtualizaColuna();
}

// Each setter stores the value and re-applies the column only when the value changes.
void TReportColumn::setCaption(const QString &value)
{
    if (value != FCaption) {
        FCaption = value;
        AtualizaColuna();
    }
}

void TReportColumn::setAlignment(ReportAlign value)
{
    if (value != FAlignment) {
        FAlignment = value;
        AtualizaColuna();
    }
}

void TReportColumn::setLeft(int value)
{
    if (value != FLeft) {
        FLeft = value;
        AtualizaColuna();
    }
}

void TReportColumn::setTopTitle(int value)
{
    if (value != FTopTitle) {
        FTopTitle = value;
        AtualizaColuna();
    }
}

void TReportColumn::setTopDetail(int value)
{
    if (value != FTopDetail) {
        FTopDetail = value;
        AtualizaColuna();
    }
}

void TReportColumn::setWidth(int value)
{
    if (value != FWidth) {
        FWidth = value;
        AtualizaColuna();
    }
}

// The font setters re-apply every time, with no comparison.
void TReportColumn::setFontTitle(const QFont &value)
{
    FFontTitle = value;
    AtualizaColuna();
}

void TReportColumn::setFontDetail(const QFont &value)
{
    FFontDetail = value;
    AtualizaColuna();
}

void TReportColumn::setDisplayFormat(const QString &value)
{
    if (value != FDisplayFormat) {
        FDisplayFormat = value;
        AtualizaColuna();
    }
}

void TReportColumn::setDataPipeline(ReportPipeline *value)
{
    if (value != FDataPipeLine) {
        FDataPipeLine = value;
        AtualizaColuna();
    }
}

void TReportColumn::setDataField(const QString &value)
{
    if (value != FDataField) {
        FDataField = value;
        AtualizaColuna();
    }
}

// Positions and widths are kept in the column's own units and converted with EmMilimetros. Items
// not yet created are skipped, so setters may run before CreateColumn.
void TReportColumn::AtualizaColuna()
{
    if (FTitle) {
        FTitle->alignment = FAlignment;
        FTitle->caption = FCaption;
        FTitle->font = FFontTitle;
        FTitle->top = EmMilimetros(FTopTitle);
        FTitle->left = EmMilimetros(FLeft);
        FTitle->width = EmMilimetros(FWidth);
    }
    // CreateColumn makes only one of the two detail items, so whichever is set is the one to
    // update.
    ReportTextItem *detalhe = FDetailMemo ? static_cast<ReportTextItem *>(FDetailMemo) : FDetailText;
    if (!detalhe)
        return;
    detalhe->alignment = FAlignment;
    detalhe->font = FFontDetail;
    detalhe->top = EmMilimetros(FTopDetail);
    detalhe->left = EmMilimetros(FLeft);
    detalhe->width = EmMilimetros(FWidth);
    if (FDetailMemo) {
        FDetailMemo->pipeline = FDataPipeLine;
        FDetailMemo->dataField = FDataField;
        FDetailMemo->height = 3.2; // one line: more lines stretch the row
    } else {
        FDetailText->pipeline = FDataPipeLine;
        FDetailText->dataField = FDataField;
        FDetailText->displayFormat = FDisplayFormat;
        FDetailText->height = 3.5;
    }
}

// ---- TImpressaoResultado ----

TImpressaoResultado::TImpressaoResultado(ClientDataSet *resultado, ClientDataSet *empresa)
    : FResultado(resultado), FEmpresa(empresa), FPipelineResultado(resultado), FPipelineEmpresa(empresa)
{
    // Only the fixed bands are built here; columns depend on the grid and are added by CriaColunas
    // at print time.
    MontaLayout();
}

TImpressaoResultado::~TImpressaoResultado() = default;

void TImpressaoResultado::MontaLayout()
{
    Report &r = FRelatorio;
    r.documentName = QStringLiteral("Resultado da Pesquisa");
    // A4-sized sheet given in portrait dimensions; the landscape flag turns it so the long side
    // runs across.
    r.page.paperWidth = 210.080;
    r.page.paperHeight = 297.128;
    r.page.landscape = true;
    r.page.marginTop = r.page.marginBottom = r.page.marginLeft = r.page.marginRight = 6.35;
    // The report runs over the result dataset, printing one detail band per row.
    r.pipeline = &FPipelineResultado;

    ReportBand *cabecalho = r.pageHeader();
    cabecalho->height = 26.7;
    // The logo is stretched to fill its box, ignoring its aspect ratio.
    auto *logo = Item<ReportDBImage>(cabecalho, 0, 0, 34.4, 10.6);
    logo->pipeline = &FPipelineEmpresa;
    logo->dataField = QStringLiteral("empr_im_logotipo");
    logo->stretch = true;
    logo->keepAspect = false;
    logo->center = true;
    auto *nome = Item<ReportDBText>(cabecalho, 0, 11.1, 82.6, 3.5);
    nome->pipeline = &FPipelineEmpresa;
    nome->dataField = QStringLiteral("empr_tx_nome");
    nome->font = Tahoma8(true);
    auto *endereco = Item<ReportDBMemo>(cabecalho, 0, 15.1, 69.3, 6.9);
    endereco->pipeline = &FPipelineEmpresa;
    endereco->dataField = QStringLiteral("Endereco_Empresa");
    endereco->font = Tahoma8();
    endereco->stretch = false;
    // Centred over the criteria.
    auto *argumento = Item<ReportLabel>(cabecalho, 89.2, 4.8, 123.6, 3.5);
    argumento->caption = QStringLiteral("ARGUMENTO DE PESQUISA");
    argumento->font = Tahoma8();
    argumento->alignment = ReportAlign::Center;
    FCriterio = Item<ReportMemo>(cabecalho, 89.2, 8.5, 123.6, 11.9);
    FCriterio->font = Tahoma8();
    FCriterio->alignment = ReportAlign::Center;
    FCriterio->stretch = false;
    // Left is LarguraImpressa - 150 = 120.4 with width 150, so the right-aligned title ends
    // exactly at LarguraImpressa.
    FTitulo = Item<ReportLabel>(cabecalho, LarguraImpressa - 150, 4.0, 150, 3.5);
    FTitulo->font = Tahoma8();
    FTitulo->alignment = ReportAlign::Right;
    // Left 210.1 with width 60: the print time ends at 270.1.
    auto *impresso = Item<ReportSystemValue>(cabecalho, 270.1 - 60, 18.3, 60, 3.5);
    impresso->kind = ReportSystemValue::PrintDateTime;
    impresso->displayFormat = QStringLiteral("dd/mm/yyyy hh:nn:ss");
    impresso->font = Tahoma8();
    impresso->alignment = ReportAlign::Right;
    auto *barra = Item<ReportShape>(cabecalho, 0, 22.0, LarguraImpressa, 4.8);
    barra->brush = CorBarra;
    barra->pen = CorBarra;

    ReportBand *detalhe = r.detail();
    detalhe->height = 4.5;
    // Fills the whole detail band behind the columns; its onPrint recolours it before each row to
    // stripe the list.
    ppsDetalhe = detalhe->add<ReportShape>();
    ppsDetalhe->parentWidth = true;
    ppsDetalhe->parentHeight = true;
    ppsDetalhe->onPrint = [this] { ppsDetalhePrint(); };

    ReportBand *rodape = r.pageFooter();
    rodape->height = 4.8;
    auto *faixa = Item<ReportShape>(rodape, 0, 0, LarguraImpressa, 4.8);
    faixa->parentWidth = true;
    faixa->brush = CorBarra;
    faixa->pen = CorBarra;
    auto *produto = Item<ReportLabel>(rodape, 0, 1.0, 100, 3.5);
    produto->caption = QStringLiteral("ZELM - Orçamento de Obras de Tarvena");
    produto->font = CourierNew(7);
    // Left 105.2 with width 60 centres the page number on 135.2, half of LarguraImpressa.
    auto *pagina = Item<ReportSystemValue>(rodape, LarguraImpressa / 2 - 30, 0.8, 60, 3.5);
    pagina->kind = ReportSystemValue::PageNoOfCount;
    pagina->displayFormat = QStringLiteral("Página %1 de %2");
    pagina->font = Tahoma8();
    pagina->alignment = ReportAlign::Center;
    auto *nomeRelatorio = Item<ReportLabel>(rodape, 269 - 60, 1.0, 60, 3.5);
    nomeRelatorio->caption = QStringLiteral("DBFindFrm");
    nomeRelatorio->font = CourierNew(7);
    nomeRelatorio->alignment = ReportAlign::Right;
}

// Picks each column's kind from the result field's type. A column with no matching field is
// treated as a plain string with no format. Strings over 110 characters, blobs, memos and graphics
// print as stretching memos, and numeric types are right-aligned. Columns are placed left to right
// from 1, with a gap of 10 units between them.
void TImpressaoResultado::CriaColunas(const QList<TColunaGrade> &colunas)
{
    ReportBand *cabecalho = FRelatorio.pageHeader();
    ReportBand *detalhe = FRelatorio.detail();
    int L = 1;
    TReportColumn *maisLarga = nullptr;
    for (const TColunaGrade &c : colunas) {
        const Field *campo = FResultado ? FResultado->findField(c.FieldName) : nullptr;
        const FieldType tipo = campo ? campo->dataType() : FieldType::String;
        const bool texto = tipo == FieldType::String || tipo == FieldType::FixedChar;
        const bool memo = tipo == FieldType::Blob || tipo == FieldType::Memo || tipo == FieldType::Graphic
            || (texto && campo && campo->size() > 110);
        const bool numero = tipo == FieldType::SmallInt || tipo == FieldType::Integer || tipo == FieldType::LargeInt
            || tipo == FieldType::AutoInc || tipo == FieldType::Float || tipo == FieldType::Currency
            || tipo == FieldType::BCD || tipo == FieldType::FMTBCD;

        auto coluna = std::make_unique<TReportColumn>();
        coluna->CreateColumn(cabecalho, detalhe, memo ? ttMemo : ttString);
        coluna->setCaption(c.Caption.toUpper());
        coluna->setAlignment(numero ? ReportAlign::Right : ReportAlign::Left);
        coluna->setDataPipeline(&FPipelineResultado);
        coluna->setDataField(c.FieldName);
        coluna->setTopTitle(85);
        coluna->setTopDetail(2);
        coluna->setLeft(L);
        coluna->setWidth(c.Width);
        // Text fields print through their edit mask; numeric fields through their display format.
        if (campo && texto)
            coluna->setDisplayFormat(campo->editMask());
        else if (campo && numero)
            coluna->setDisplayFormat(campo->displayFormat());
        // Widths 300 and 200 give lefts 1 and 311, so the last column ends at 511.
        L += c.Width + 10;
        // The comparison is strict, so on a tie the first of the widest columns is chosen.
        if (!maisLarga || coluna->Width() > maisLarga->Width())
            maisLarga = coluna.get();
        FColunas.push_back(std::move(coluna));
    }
    if (FColunas.empty())
        return;
    // The columns fill the printable width: the widest one takes the
    // difference, and those from it to the last one move to end at 1020.
    TReportColumn *ultima = FColunas.back().get();
    // Tracing widths 300 and 200: the end is 511, so the widest, the first, grows by 509 to 809.
    // Walking back, the second column gets left 820 and P becomes 810, and the first gets left 810
    // - 809 = 1. Columns before the widest keep their lefts. An end beyond 1020 shrinks the widest
    // by the excess.
    const int fim = ultima->Left() + ultima->Width();
    if (fim != 1020) {
        maisLarga->setWidth(maisLarga->Width() + 1020 - fim);
        int P = 1020;
        for (auto it = FColunas.rbegin(); it != FColunas.rend(); ++it) {
            TReportColumn *c = it->get();
            c->setLeft(P - c->Width());
            P -= c->Width() + 10;
            if (c == maisLarga)
                break;
        }
    }
}

// Columns are created only when none exist, so later prints reuse the columns of the first, even
// after the grid's columns change.
void TImpressaoResultado::PreparaRelatorio(const QList<TColunaGrade> &colunas, const QString &textoFiltro,
                                           const QString &tituloDialogo)
{
    if (FColunas.empty())
        CriaColunas(colunas);
    FCriterio->text = textoFiltro;
    // mid(15) drops the first 15 characters of the dialog's title; a title of 15 characters or
    // fewer leaves only the fixed prefix.
    FTitulo->caption = QStringLiteral("RESULTADO DA PESQUISA DE ") + tituloDialogo.mid(15).toUpper();
    // Every print starts its stripes on a white row.
    FLinhaBranca = true;
}

// When the company dataset has a provider it is closed and reopened, and the CNPJ mask is set on
// the field as reopened. The print dialog is always shown, and the PDF file name is cleared first.
// Returns the report's own print result.
bool TImpressaoResultado::ImprimeResultado(const QList<TColunaGrade> &colunas, const QString &textoFiltro,
                                           const QString &tituloDialogo, ReportDevice dispositivo,
                                           bool permiteArquivo, QWidget *pai)
{
    if (FEmpresa && !FEmpresa->providerName().isEmpty()) {
        FEmpresa->close();
        FEmpresa->open();
        if (Field *cnpj = FEmpresa->findField(u"empr_nr_cnpj_cpf"))
            cnpj->setEditMask(MascaraCnpj);
    }
    PreparaRelatorio(colunas, textoFiltro, tituloDialogo);
    FRelatorio.device = dispositivo;
    FRelatorio.allowPrintToFile = permiteArquivo;
    FRelatorio.showPrintDialog = true;
    FRelatorio.pdfFileName.clear();
    return FRelatorio.print(pai);
}

// Alternates white and CorZebra on each printed row; the pen gets the same colour, so the shape
// shows no outline.
void TImpressaoResultado::ppsDetalhePrint()
{
    const QColor cor = FLinhaBranca ? QColor(Qt::white) : CorZebra;
    ppsDetalhe->brush = cor;
    ppsDetalhe->pen = cor;
    FLinhaBranca = !FLinhaBranca;
}

// Fills Endereco_Empresa as address, complement, district and city, a hyphen, the state, then "
// CNPJ : " and the masked CNPJ. A missing field gives empty text but keeps its separator, so an
// absent complement leaves two spaces in a row.
void TImpressaoResultado::cdsEmpresaCalcFields(ClientDataSet &empresa)
{
    auto texto = [&empresa](const char *nome) {
        const Field *f = empresa.findField(QString::fromLatin1(nome));
        return f ? f->displayText() : QString();
    };
    QString cnpj;
    if (const Field *f = empresa.findField(u"empr_nr_cnpj_cpf"))
        cnpj = DisplayFormat::formatMaskText(f->editMask().isEmpty() ? MascaraCnpj : f->editMask(), f->asString());
    const QString endereco = texto("empr_tx_endereco") + u' ' + texto("empr_tx_complemento") + u' '
        + texto("empr_tx_bairro") + u' ' + texto("empr_tx_cidade") + u'-' + texto("empr_sg_estado")
        + QStringLiteral(" CNPJ : ") + cnpj;
    if (Field *destino = empresa.findField(u"Endereco_Empresa"))
        destino->setAsString(endereco);
}

// ---- Services to the composition-list report ----

QStringList LinhasServicosEncontrados(ClientDataSet &resultado)
{
    // An inactive dataset gives an empty list. Otherwise there is one line per row, with the code
    // padded by PreencheEsquerda to 5 and the source by PreencheDireita to 8. Afterwards the
    // cursor is left past the last row.
    QStringList linhas;
    if (!resultado.active())
        return linhas;
    resultado.first();
    while (!resultado.eof()) {
        const Field *codigo = resultado.findField(u"serv_nr_codigo");
        const Field *fonte = resultado.findField(u"font_sg_fonte");
        const Field *descricao = resultado.findField(u"serv_tx_descricao");
        linhas << PreencheEsquerda(codigo ? codigo->asString() : QString(), 5, u' ') + u'/'
                + PreencheDireita(fonte ? fonte->asString() : QString(), 8, u' ') + QStringLiteral(" - ")
                + (descricao ? descricao->asString() : QString());
        resultado.next();
    }
    return linhas;
}

// Replaces any earlier callback; an empty function makes EnviaParaRelacaoComposicoes report
// failure.
void RegistraRelacaoComposicoes(AbreRelacaoComposicoesFn abre)
{
    RelacaoComposicoes() = std::move(abre);
}

// Returns false when no callback is registered, so the caller can tell the user instead of
// silently doing nothing.
bool EnviaParaRelacaoComposicoes(const QStringList &servicos)
{
    if (!RelacaoComposicoes())
        return false;
    RelacaoComposicoes()(servicos);
    return true;
}

// ---- The find dialog's printing ----

namespace {

// Joins the configuration to the company table on the default company's code, yielding the default
// company's row.
const QString SqlEmpresaPadrao = QStringLiteral(
    "SELECT B.* FROM TB_CONFIG A, TB_EMPRESA B WHERE A.CONF_NR_EMPRESA_PADRAO = B.EMPR_NR_CODIGO");

// The report of one dialog, made on its first print and freed with it.
class ImpressaoDoDialogo : public QObject
{
public:
    static inline const QString Nome = QStringLiteral("ImpressaoResultado");

    // Parented to the dialog, so it is destroyed with it; the object name is how
    // InstalaImpressaoResultado finds it on later prints.
    explicit ImpressaoDoDialogo(TDBFindForm &dialogo) : QObject(&dialogo)
    {
        setObjectName(Nome);
        cdsEmpresa.setObjectName(QStringLiteral("cdsEmpresa"));
        // The main window's connection, as every window reads through.
        DataBroker *conexao = dialogo.BaseClient ? dialogo.BaseClient->broker() : nullptr;
        // A dialog without a BaseClient, or whose BaseClient has no broker, falls back to the main
        // services' connection, if those exist.
        if (!conexao && TMainFormServices::Instance())
            conexao = TMainFormServices::Instance()->ConnectionBroker();
        cdsEmpresa.setBroker(conexao);
        cdsEmpresa.setProviderName(QStringLiteral("dspSQL"));
        cdsEmpresa.setCommandText(SqlEmpresaPadrao);
        // Computed by cdsEmpresaCalcFields and read by the header's address memo.
        cdsEmpresa.addCalculatedField(QStringLiteral("Endereco_Empresa"), FieldType::String, 255);
        cdsEmpresa.onCalcFields = [](ClientDataSet &ds) { TImpressaoResultado::cdsEmpresaCalcFields(ds); };
        // The report reads the dialog's cdsFind directly, so each print shows the rows as they
        // stand at that moment.
        impressao = std::make_unique<TImpressaoResultado>(dialogo.cdsFind, &cdsEmpresa);
    }
    ClientDataSet cdsEmpresa;
    // Declared after cdsEmpresa, so it is destroyed first, while the company dataset it points to
    // still exists.
    std::unique_ptr<TImpressaoResultado> impressao;
};

// Collects the grid's visible columns in column-index order as caption, width and field name. A
// column without a field gets an empty name, which CriaColunas then treats as a string column.
QList<TColunaGrade> ColunasDaGrade(const DBGrid &grade)
{
    QList<TColunaGrade> colunas;
    const DBGridModel *modelo = grade.gridModel();
    for (int c = 0; c < modelo->columnCount(); ++c) {
        if (grade.isColumnHidden(c))
            continue;
        const Field *campo = modelo->fieldOfColumn(c);
        colunas.append({modelo->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString(), grade.columnWidth(c),
                        campo ? campo->fieldName() : QString()});
    }
    return colunas;
}

} // namespace

// Must run before any dialog prints; until then TDBFindForm::ImprimeResultado stays empty.
void InstalaImpressaoResultado()
{
    TDBFindForm::ImprimeResultado = [](TDBFindForm &dialogo, TDBFindForm::SaidaImpressao saida) {
        if (saida == TDBFindForm::SaidaImpressao::ComposicoesServicos) {
            // This output never builds the report: it only forwards the lines, or tells the user
            // that no receiver is registered.
            if (!EnviaParaRelacaoComposicoes(LinhasServicosEncontrados(*dialogo.cdsFind)))
                ExibeMensagem(&dialogo, QStringLiteral("A relação de composições não está disponível."),
                              mtInformation, mbOK);
            return;
        }
        // Only this class names a child so (it declares no meta-object of its own).
        auto *impressao = static_cast<ImpressaoDoDialogo *>(
            dialogo.findChild<QObject *>(ImpressaoDoDialogo::Nome, Qt::FindDirectChildrenOnly));
        if (!impressao)
            impressao = new ImpressaoDoDialogo(dialogo);
        // Tela, and any output not listed below, goes to the screen preview.
        ReportDevice dispositivo = ReportDevice::Screen;
        if (saida == TDBFindForm::SaidaImpressao::Impressora)
            dispositivo = ReportDevice::Printer;
        else if (saida == TDBFindForm::SaidaImpressao::PDF)
            dispositivo = ReportDevice::Pdf;
        TImpressaoResultado &r = *impressao->impressao;
        // Printing to file is allowed only for PDF output. The criteria text is the shared
        // TextoFiltro from the latest search.
        const bool ok = r.ImprimeResultado(ColunasDaGrade(*dialogo.GridFind), TextoFiltro, dialogo.LblTitulo->text(),
                                           dispositivo, dispositivo == ReportDevice::Pdf, &dialogo);
        // A failed print with no recorded error, such as a cancelled print dialog, shows no
        // message.
        if (!ok && !r.Relatorio().lastError().isEmpty())
            ExibeMensagem(&dialogo, r.Relatorio().lastError(), mtError, mbOK);
    };
}
