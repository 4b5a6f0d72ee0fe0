#pragma once

#include "platform/report/DataSetPipeline.h"
#include "platform/report/Report.h"

#include <QFont>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class ClientDataSet;
class QObject;
class QWidget;

// Printing of the rows a find dialog shows: one report column per visible
// grid column, under a header with the default company, the entity searched
// and the readable criteria.

enum TTextType { ttString, ttMemo };

// Builds, at run time, the title label and the detail item of one report
// column. Positions and widths are in report units (screen pixels, 96 per
// inch); the items get them in millimetres.
class TReportColumn
{
public:
    explicit TReportColumn(QObject *AOwner = nullptr);

    void CreateColumn(ReportBand *HeaderBand, ReportBand *DetailBand, TTextType TextType);

    QString Caption() const { return FCaption; }
    void setCaption(const QString &value);
    ReportAlign Alignment() const { return FAlignment; }
    void setAlignment(ReportAlign value);
    int Left() const { return FLeft; }
    void setLeft(int value);
    int TopTitle() const { return FTopTitle; }
    void setTopTitle(int value);
    int TopDetail() const { return FTopDetail; }
    void setTopDetail(int value);
    int Width() const { return FWidth; }
    void setWidth(int value);
    QFont FontTitle() const { return FFontTitle; }
    void setFontTitle(const QFont &value);
    QFont FontDetail() const { return FFontDetail; }
    void setFontDetail(const QFont &value);
    QString DisplayFormat() const { return FDisplayFormat; }
    void setDisplayFormat(const QString &value);
    ReportPipeline *DataPipeline() const { return FDataPipeLine; }
    void setDataPipeline(ReportPipeline *value);
    QString DataField() const { return FDataField; }
    void setDataField(const QString &value);
    TTextType TextType() const { return FTextType; }

    ReportLabel *Title() const { return FTitle; }
    ReportDBText *DetailText() const { return FDetailText; }
    ReportDBMemo *DetailMemo() const { return FDetailMemo; }

    static double EmMilimetros(int unidades) { return unidades * 25.4 / 96.0; }

private:
    void AtualizaColuna();

    QString FCaption;
    QString FDisplayFormat;
    ReportPipeline *FDataPipeLine = nullptr;
    QString FDataField;
    ReportLabel *FTitle = nullptr;
    TTextType FTextType = ttString;
    ReportDBText *FDetailText = nullptr;
    ReportDBMemo *FDetailMemo = nullptr;
    int FLeft = 1;
    int FTopTitle = 1;
    int FTopDetail = 1;
    int FWidth = 10;
    ReportAlign FAlignment = ReportAlign::Left;
    QFont FFontTitle;
    QFont FFontDetail;
};

// A column of the result grid as the report needs it.
struct TColunaGrade
{
    QString Caption;
    int Width = 64; // pixels
    QString FieldName;
};

// The report "Resultado da Pesquisa" of a find dialog, with its columns made
// on the first print and kept for the later ones.
class TImpressaoResultado
{
public:
    // resultado: the dialog's result rows; empresa: the default company
    // (`cdsEmpresa`), re-read at every print when it has a provider.
    TImpressaoResultado(ClientDataSet *resultado, ClientDataSet *empresa);
    ~TImpressaoResultado();

    // Builds the layout for a print: the columns (first time only), the
    // criteria and the title; the row colours start on white.
    void PreparaRelatorio(const QList<TColunaGrade> &colunas, const QString &textoFiltro,
                          const QString &tituloDialogo);
    // `ImprimeResultado` on the device the button chose.
    bool ImprimeResultado(const QList<TColunaGrade> &colunas, const QString &textoFiltro,
                          const QString &tituloDialogo, ReportDevice dispositivo, bool permiteArquivo,
                          QWidget *pai = nullptr);

    Report &Relatorio() { return FRelatorio; }
    const std::vector<std::unique_ptr<TReportColumn>> &Colunas() const { return FColunas; }
    ReportMemo *Criterio() const { return FCriterio; }
    ReportLabel *Titulo() const { return FTitulo; }

    // Row background of the detail band: white when the flag is set, else
    // RGB (238, 242, 239); the flag flips after each row.
    void ppsDetalhePrint();

    // `Endereco_Empresa` of a company row.
    static void cdsEmpresaCalcFields(ClientDataSet &empresa);

private:
    void MontaLayout();
    void CriaColunas(const QList<TColunaGrade> &colunas);

    ClientDataSet *FResultado;
    ClientDataSet *FEmpresa;
    DataSetPipeline FPipelineResultado;
    DataSetPipeline FPipelineEmpresa;
    Report FRelatorio;
    ReportShape *ppsDetalhe = nullptr;
    ReportMemo *FCriterio = nullptr;
    ReportLabel *FTitulo = nullptr;
    std::vector<std::unique_ptr<TReportColumn>> FColunas;
    bool FLinhaBranca = true;
};

// The composition-list report window takes the services found as lines
// "code/source - description"; the window registers how it opens here.
QStringList LinhasServicosEncontrados(ClientDataSet &resultado);
using AbreRelacaoComposicoesFn = std::function<void(const QStringList &servicos)>;
void RegistraRelacaoComposicoes(AbreRelacaoComposicoesFn abre);
// Hands the lines to the registered window; false when none is registered.
bool EnviaParaRelacaoComposicoes(const QStringList &servicos);

// Installs the printing above as the find dialogs' printing
// (`TDBFindForm::ImprimeResultado`): each dialog gets its report and its
// default company on its first print. Called once when the program starts.
void InstalaImpressaoResultado();
