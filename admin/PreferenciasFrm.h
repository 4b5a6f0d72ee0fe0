#pragma once

#include "admin/DescricoesInsumos.h"
#include "admin/PreferenciasArquivo.h"
#include "framework/DBFrm.h"

#include <QPointer>

#include <array>

class DBEdit;
class DBLookupCombo;
class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QGroupBox;
class QLineEdit;
class QSpinBox;
class QTabWidget;

// "Preferências": the installation's settings row and, saved with it, the
// workstation's update settings, working folders and report margins.
class TPreferenciasForm : public TDBForm
{
    Q_OBJECT
public:
    explicit TPreferenciasForm(QWidget *parent = nullptr);
    ~TPreferenciasForm() override;

    ClientDataSet *cdsFonte = nullptr;
    ClientDataSet *cdsFonteComplemento = nullptr;
    ClientDataSet *cdsEmpreendedor = nullptr;

    QTabWidget *pgcPreferencias = nullptr;
    QWidget *tabGeral = nullptr, *tabAtualizacoes = nullptr, *tabPastas = nullptr, *tabImpressora = nullptr,
            *tabEncargos = nullptr;

    // "Geral"
    DBLookupCombo *cbxFontePadrao = nullptr;
    DBLookupCombo *cbxEmpreendedor = nullptr;
    DBEdit *edtTributacao = nullptr;

    // "Atualizações"
    QCheckBox *chkAutoUpdate = nullptr;
    QGroupBox *grpAtualizacao = nullptr;
    QComboBox *cbxCaminho = nullptr; // "Internet" / "Rede Local"
    QLineEdit *edtLocalDir = nullptr, *edtFileInf = nullptr, *edtUrl = nullptr, *edtProxy = nullptr,
              *edtProxyUsuario = nullptr, *edtProxySenha = nullptr;
    QSpinBox *spnProxyPorta = nullptr;

    // "Pastas de Trabalho"
    QLineEdit *edtDirDic = nullptr, *edtEspecificacao = nullptr, *edtImagens = nullptr;

    // "Configuração de Impressora ": top, left, right, bottom
    std::array<QDoubleSpinBox *, 4> spnRetrato{};
    std::array<QDoubleSpinBox *, 4> spnPaisagem{};

    // "Encargos Complementares", in the order of InsumosComplementares
    std::array<DBLookupCombo *, 8> cbxFonteInsumo{};
    std::array<DBEdit *, 8> edtCodigoInsumo{};
    std::array<QLineEdit *, 8> edtDescricaoInsumo{}; // read-only, from the calculated fields

    void FormCreate() override;
    void dtsCadastroStateChange() override;
    void actAlterarExecute() override;
    bool actSalvarExecute() override;
    void actDesfazerExecute() override;
    void chkAutoUpdateClick();
    void cdsCadastroconf_sg_fonte_padraoValidate(Field &Sender);
    void cdsCadastroCalcFields(ClientDataSet &DataSet);

    // The page controls from and to the configuration file.
    void CarregaArquivo();
    PreferenciasArquivo ValoresDasPaginas() const;

private:
    void HabilitaPaginasArquivo(bool habilita);
    void MostraDescricoes();

    CarregadorDescricoes FDescricoes;
};

inline QPointer<TPreferenciasForm> PreferenciasForm;
