#pragma once

#include "framework/ChildFrm.h"
#include "framework/DBFindSQL.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/widgets/DBGrid.h"
#include "platform/widgets/DataSource.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

#include <functional>

// Shared by every search dialog: searches that found rows since the last
// edit of the criteria, and the readable criteria of the latest search.
inline int ContadorEnter = 0;
inline QString TextoFiltro;

// The search dialog: the user collects criteria (field, operator,
// argument), the dialog turns them into a WHERE clause in the database
// kind's dialect, runs it through Select and lists the rows; OK reopens the
// caller's BaseClient on the chosen row. Hidden, not freed, on close: the
// next Find shows it again with its criteria, rows and sort.
class TDBFindForm : public TChildForm
{
    Q_OBJECT
public:
    explicit TDBFindForm(QWidget *parent = nullptr);
    ~TDBFindForm() override;

    // Set-up (by the caller, before Find)
    QString FieldSearch;
    ClientDataSet *BaseClient = nullptr;
    QStringList SQLFind;
    QStringList SQLInit;
    QStringList FieldList; // filled by the set-up: "field=expression"
    QStringList FieldsTitleWidth;
    QStringList TitleList; // "field=caption" overriding captions
    QStringList InvisibleFields;
    int RowHeightPercent = 100;
    bool InitializeQuery = true;
    int pupServicoTag = 0; // > 0: "Imprimir" offers the service prints

    // Controls
    QComboBox *cboCampo = nullptr;
    QComboBox *cboOperString = nullptr;
    QComboBox *cboOperNumerico = nullptr;
    QLineEdit *edtArgumento = nullptr;
    QPushButton *btnLocalizar = nullptr, *btnAdicionar = nullptr, *btnRemover = nullptr;
    DBGrid *gridCriterio = nullptr;
    DBGrid *GridFind = nullptr;
    QLabel *lblTotReg = nullptr;
    QPushButton *dxButton2 = nullptr, *btnImprimir = nullptr, *btnSalvar = nullptr, *btnCustom = nullptr;
    QPushButton *btnOK = nullptr, *btnCancela = nullptr;
    QMenu *pupServico = nullptr;
    ClientDataSet *cdsCriterio = nullptr;
    ClientDataSet *cdsFind = nullptr;
    DataSource *dtsCriterio = nullptr;
    DataSource *dtsFind = nullptr;

    // Sets up when needed, shows the dialog modally; OK reopens BaseClient
    // on the chosen row and returns true.
    bool Find();

    // The steps of Find, for callers and tests.
    void Inicializa();
    void Confirma();
    // The result fields as the SQL builder sees them.
    QList<CampoPesquisa> CamposPesquisa() const;

    // Replaces the modal loop (tests); returns true for OK.
    static inline std::function<bool(TDBFindForm &)> ExibeModal;
    // Printing of the rows found; the report side installs it.
    enum class SaidaImpressao { Tela, Impressora, PDF, ComposicoesServicos };
    static inline std::function<void(TDBFindForm &, SaidaImpressao)> ImprimeResultado;

    void FormCreate() override;
    void FormShow() override;
    void FormClose() override {}
    virtual void btnLocalizarClick();
    virtual void BtnOKClick();
    virtual void BtnCancelaClick();
    virtual bool btnAdicionarClick();
    virtual void btnRemoverClick();
    virtual void cboCampoChange();
    virtual void cboOperChange();
    virtual void edtArgumentoChange();
    virtual void GridFindDblClick();
    void MontaColunas();

    // The chosen field and operator of the editor.
    QString CampoEscolhido() const;
    QString OperadorEscolhido() const;
    bool OperadorDeTexto() const;

protected:
    bool eventFilter(QObject *watched, QEvent *e) override;
    void closeEvent(QCloseEvent *e) override;

private:
    void ConfiguraCamposResultado();
    void CarregaResultado(const DataPacket &packet);
    void Imprime(SaidaImpressao saida);
    bool FResultadoOK = false;
    bool FModal = false;
};
