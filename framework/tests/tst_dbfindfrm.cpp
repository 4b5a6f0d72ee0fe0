/*
 * Drives TDBFindForm, a search dialog, against ServidorFalso, which records every SELECT and open
 * call and answers with the Empresas rows. init opens a base ClientDataSet through the provider
 * dspEmpresa and gives the dialog that base, the query text, the field to search and the hidden
 * fields before Inicializa. cleanup deletes the objects and resets the static ExibeModal hook.
 * Escolhe stands in for a user picking a field, an operator and an argument, and Criterios lists
 * the criterion rows. The tests check the WHERE clause that is built, the readable TextoFiltro,
 * ContadorEnter and Find's result when the dialog is confirmed or cancelled.
 */
#include "ServidorFalso.h"
#include "framework/DBFindFrm.h"
#include "framework/MensagensInterceptadas.h"
#include "framework/Rotinas.h"
#include "platform/dataset/Field.h"

#include <QHeaderView>
#include <QtTest>

namespace {

FieldDefs CamposEmpresa()
{
    return {Chave(FieldDef("empr_nr_codigo", FieldType::SmallInt)), FieldDef("empr_tx_nome", FieldType::String, 50),
            FieldDef("empr_dt_cadastro", FieldType::DateTime),
            FieldDef::decimal("empr_vl_capital", FieldType::BCD, 18, 2)};
}

// Without rows the packet carries only the field definitions and stands for an empty result. The
// second name has an apostrophe to test quoting, and the last row has a null date and a null
// capital.
DataPacket Empresas(bool comLinhas)
{
    DataPacket p;
    p.fields = CamposEmpresa();
    if (comLinhas) {
        p.appendRow({1, "Alfa Construções", QDateTime(QDate(2024, 3, 5), QTime(0, 0)), 1000});
        p.appendRow({2, "d'água Engenharia", QVariant(), 1234.56});
        p.appendRow({3, "Beta", QVariant(), QVariant()});
    }
    return p;
}

// The SELECT and FROM lines come first; the dialog adds WHERE lines, and the expected statements
// join all lines with '\n'.
const QStringList kSQL{"SELECT a.empr_nr_codigo, a.empr_tx_nome, a.empr_dt_cadastro, a.empr_vl_capital",
                       "FROM tb_empresa a"};

} // namespace

class TestDBFindFrm : public QObject
{
    Q_OBJECT

    ServidorFalso *srv = nullptr;
    MensagensInterceptadas *msgs = nullptr;
    ClientDataSet *base = nullptr;
    TDBFindForm *dlg = nullptr;

    // The order copies the UI: cboCampoChange decides whether the text or the numeric operator
    // combo applies, and cboOperChange may disable the argument. Items are found by their data,
    // the field name or operator code, and not by the text shown.
    void Escolhe(const QString &campo, const QString &operador, const QString &argumento)
    {
        dlg->cboCampo->setCurrentIndex(dlg->cboCampo->findData(campo));
        dlg->cboCampoChange();
        QComboBox *ops = dlg->OperadorDeTexto() ? dlg->cboOperString : dlg->cboOperNumerico;
        ops->setCurrentIndex(ops->findData(operador));
        dlg->cboOperChange();
        dlg->edtArgumento->setText(argumento);
    }

    QStringList Criterios()
    {
        QStringList r;
        ClientDataSet *c = dlg->cdsCriterio;
        // Walks cdsCriterio from its first row, so the cursor ends at eof; each row becomes
        // Campo|Operador|Argumento, and a blank row is "||".
        for (c->first(); !c->eof(); c->next())
            r << c->fieldByName(u"Campo")->asString() + "|" + c->fieldByName(u"Operador")->asString() + "|"
                     + c->fieldByName(u"Argumento")->asString();
        return r;
    }

private slots:
    void init()
    {
        // The expected SQL uses STARTING WITH and CONTAINING, which depend on this database type.
        TipoBancoDados = "FIREBIRD";
        msgs = new MensagensInterceptadas;
        srv = new ServidorFalso;
        srv->provedores["dspEmpresa"] = {"tb_empresa", Empresas(true)};
        // The dialog's structure query contains 0>0 and gets no rows; every other query gets all
        // three.
        srv->aoSelecionar = [](const QString &sql) { return Empresas(!sql.contains("0>0")); };
        base = new ClientDataSet;
        base->setProviderName("dspEmpresa");
        base->setBroker(srv);
        base->open();
        // The dialog is expected to take the label and display format from the base fields: the
        // label shows in the field combo, and the format shows in the result grid.
        base->fieldByName(u"empr_tx_nome")->setDisplayLabel("Nome da Empresa");
        base->fieldByName(u"empr_vl_capital")->setDisplayFormat("#,##0.00");
        dlg = TChildForm::Cria<TDBFindForm>();
        dlg->BaseClient = base;
        dlg->SQLFind = kSQL;
        // The spaces and upper case here still select "Nome da Empresa", so the name is trimmed
        // and matched ignoring case.
        dlg->FieldSearch = " EMPR_TX_NOME ";
        dlg->InvisibleFields = {"empr_dt_cadastro"};
        dlg->Inicializa();
    }
    void cleanup()
    {
        delete dlg;
        delete base;
        delete srv;
        delete msgs;
        // ExibeModal is static, so a hook set by one test would otherwise remain in place for the
        // next.
        TDBFindForm::ExibeModal = nullptr;
    }

    void preparacao()
    {
        // Inicializa reads the structure with WHERE 0>0 and builds FieldList as name=alias.column
        // pairs. Its defaults are the search field with the "Todas as palavras" operator, three
        // result columns with the date hidden, and three blank criterion rows.
        QCOMPARE(srv->selects.first(), (kSQL + QStringList{"WHERE 0>0 "}).join('\n'));
        QCOMPARE(dlg->FieldList, (QStringList{"empr_nr_codigo=a.empr_nr_codigo", "empr_tx_nome=a.empr_tx_nome",
                                              "empr_dt_cadastro=a.empr_dt_cadastro",
                                              "empr_vl_capital=a.empr_vl_capital"}));
        QCOMPARE(dlg->cboCampo->currentText(), QString("Nome da Empresa"));
        QVERIFY(dlg->OperadorDeTexto());
        QCOMPARE(dlg->cboOperString->currentText(), QString("Todas as palavras"));
        QCOMPARE(dlg->GridFind->gridModel()->columnCount(), 3); // the date is invisible
        QCOMPARE(Criterios(), (QStringList{"||", "||", "||"}));
        Escolhe("empr_vl_capital", "=", "");
        QVERIFY(!dlg->OperadorDeTexto());
        Escolhe("empr_vl_capital", "IS NULL", "");
        QVERIFY(!dlg->edtArgumento->isEnabled());
    }

    void pesquisaComOCriterioDoEditor()
    {
        // With no criterion added, the editor's values drive the search. BEGIN becomes STARTING
        // WITH, and the apostrophe is doubled in the SQL but kept single in TextoFiltro, which
        // shows the label and the phrase "Começa com".
        Escolhe("empr_tx_nome", "BEGIN", "d'á");
        dlg->btnLocalizarClick();
        QCOMPARE(srv->selects.last(),
                 (kSQL + QStringList{"WHERE (a.empr_tx_nome STARTING WITH 'd''á') "}).join('\n'));
        QCOMPARE(TextoFiltro, QString("([Nome da Empresa] Começa com 'd'á')"));
        QCOMPARE(Criterios(), (QStringList{"||", "||", "||"})); // as before the search
        QCOMPARE(dlg->edtArgumento->text(), QString("d'á"));
        QCOMPARE(ContadorEnter, 1);
        QCOMPARE(dlg->lblTotReg->text(), QString("Total de registros: 3"));
        QCOMPARE(dlg->SQLInit.join('\n'), srv->selects.last());
        // The base field lends its format.
        QCOMPARE(dlg->GridFind->model()->index(1, 2).data().toString(), QString("1.234,56"));
    }

    void criteriosColetados()
    {
        // The two words of an any-word search become one CONTAINING per word joined by OR. The
        // typed "1.234,56" becomes 1234.56 in the SQL, and IS NULL needs no argument. Criteria are
        // joined by AND, while TextoFiltro keeps the raw argument with both spaces and names
        // unlabelled fields by name.
        Escolhe("empr_tx_nome", "CONTANING ANY", "tubo  aço");
        QVERIFY(dlg->btnAdicionarClick());
        Escolhe("empr_vl_capital", ">=", "1.234,56");
        QVERIFY(dlg->btnAdicionarClick());
        Escolhe("empr_dt_cadastro", "IS NULL", "");
        QVERIFY(dlg->btnAdicionarClick()); // "Em branco" needs no argument
        const QStringList antes = Criterios();
        QCOMPARE(antes.size(), 3);
        dlg->edtArgumento->clear();
        dlg->btnLocalizarClick();
        QCOMPARE(srv->selects.last(),
                 (kSQL
                  + QStringList{"WHERE ( ", "(a.empr_tx_nome CONTAINING 'tubo') OR ",
                                "(a.empr_tx_nome CONTAINING 'aço')", ") ", "AND (a.empr_vl_capital >= 1234.56) ",
                                "AND (a.empr_dt_cadastro IS NULL) "})
                     .join('\n'));
        QCOMPARE(Criterios(), antes);
        QCOMPARE(TextoFiltro, QString("([Nome da Empresa] Contém qualquer das palavras 'tubo  aço') e "
                                      "([empr_vl_capital] >= '1.234,56') e ([empr_dt_cadastro] IS NULL '')"));
        // Removing the first criterion still leaves three rows, the last one blank, so the grid is
        // padded back to three.
        dlg->gridCriterio->setCurrentIndex(dlg->gridCriterio->model()->index(0, 0));
        dlg->cdsCriterio->first();
        dlg->btnRemoverClick();
        QCOMPARE(Criterios().size(), 3); // at least three rows stay
        QCOMPARE(Criterios().last(), QString("||"));
    }

    void argumentoInvalidoNaoVaiAoServidor()
    {
        // 31/02 is not a date, so no SELECT is sent; one intercepted message starting "Data
        // inválida" appears, and the criteria stay blank.
        Escolhe("empr_dt_cadastro", ">", "31/02/2024");
        const int antes = srv->selects.size();
        dlg->btnLocalizarClick();
        QCOMPARE(srv->selects.size(), antes);
        QCOMPARE(msgs->mensagens.size(), 1);
        QVERIFY(msgs->mensagens[0].texto.startsWith("Data inválida"));
        QCOMPARE(Criterios(), (QStringList{"||", "||", "||"}));
    }

    // Return in the argument box searches. An empty result leaves ContadorEnter at 0, so the next
    // Return searches again; after a search that finds rows, one more Return confirms and hides
    // the dialog.
    void enterPesquisaDepoisConfirma()
    {
        dlg->show();
        Escolhe("empr_tx_nome", "LIKE", "zzz");
        srv->aoSelecionar = [](const QString &) { return Empresas(false); };
        QTest::keyClick(dlg->edtArgumento, Qt::Key_Return);
        QCOMPARE(ContadorEnter, 0); // nothing found: the next Enter searches again
        srv->aoSelecionar = [](const QString &) { return Empresas(true); };
        QTest::keyClick(dlg->edtArgumento, Qt::Key_Return);
        QCOMPARE(ContadorEnter, 1);
        QVERIFY(dlg->isVisible());
        QTest::keyClick(dlg->edtArgumento, Qt::Key_Return);
        QVERIFY(!dlg->isVisible()); // confirmed
    }

    // With BEGIN selected, typing "BE" after a search moves cdsFind to code 3, "Beta", and
    // ContadorEnter is back to 0 after the edit.
    void digitarLocalizaParcial()
    {
        dlg->btnLocalizarClick();
        Escolhe("empr_tx_nome", "BEGIN", "");
        QTest::keyClicks(dlg->edtArgumento, "BE");
        QCOMPARE(dlg->cdsFind->fieldByName(u"empr_nr_codigo")->asInteger(), 3);
        QCOMPARE(ContadorEnter, 0);
    }

    void ordemMantidaNaNovaPesquisa()
    {
        dlg->btnLocalizarClick();
        // Clicking the same title twice switches the index from ASC_ to DES_ with the field name
        // in upper case; a new search keeps the descending order, and column 1's header gets an
        // icon.
        dlg->GridFind->onTitleButtonClick(*dlg->GridFind, "empr_tx_nome");
        QCOMPARE(dlg->cdsFind->indexName(), QString("ASC_EMPR_TX_NOME"));
        dlg->GridFind->onTitleButtonClick(*dlg->GridFind, "empr_tx_nome");
        QCOMPARE(dlg->cdsFind->indexName(), QString("DES_EMPR_TX_NOME"));
        dlg->btnLocalizarClick();
        QCOMPARE(dlg->cdsFind->indexName(), QString("DES_EMPR_TX_NOME"));
        dlg->cdsFind->first();
        QCOMPARE(dlg->cdsFind->fieldByName(u"empr_tx_nome")->asString(), QString("d'água Engenharia"));
        const QIcon icone = dlg->GridFind->model()->headerData(1, Qt::Horizontal, Qt::DecorationRole).value<QIcon>();
        QVERIFY(!icone.isNull());
    }

    void cancelarNaoMexeNaBase()
    {
        // The hook replaces the modal run; returning false means cancel, so the base keeps record
        // 2 and is not opened again.
        TDBFindForm::ExibeModal = [](TDBFindForm &) { return false; };
        base->setRecNo(2);
        const int abertos = srv->chamadas.count("open dspEmpresa");
        QVERIFY(!dlg->Find());
        QCOMPARE(base->recNo(), 2);
        QCOMPARE(srv->chamadas.count("open dspEmpresa"), abertos);
    }

    void okReabreABaseNaLinhaEscolhida()
    {
        // Confirming after locating code 3 must leave the base active and positioned on that code.
        TDBFindForm::ExibeModal = [](TDBFindForm &d) {
            d.btnLocalizarClick();
            d.cdsFind->locate("empr_nr_codigo", 3);
            return true;
        };
        QVERIFY(dlg->Find());
        QVERIFY(base->active());
        QCOMPARE(base->fieldByName(u"empr_nr_codigo")->asInteger(), 3);
    }
};

QTEST_MAIN(TestDBFindFrm)
#include "tst_dbfindfrm.moc"
