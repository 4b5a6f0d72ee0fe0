/*
 * Tests the list-based forms over an in-process ServidorFalso whose dspEmpresa provider holds
 * three companies. One form has a list tab and a detail tab, with pgcDefault switching between
 * tabTodos and tabDetalhe; the other is edited in the grid itself. Each test gets a new message
 * interceptor, a new server and a list-and-detail form with quick search. The tests check
 * title-click sorting, quick search, the return to the list after a save, and that the current row
 * cannot change while changes are pending.
 */
#include "ServidorFalso.h"
#include "framework/DBGridDetalheFrm.h"
#include "framework/DBGridFrm.h"
#include "framework/MensagensInterceptadas.h"
#include "platform/dataset/Field.h"

#include <QtTest>

namespace {

// Three rows with codes 1 to 3. "beta mínima" is lower case with an accent for the quick-search
// test, and the name is the field salvarRecusadoFicaNoDetalhe leaves empty.
DataPacket Empresas()
{
    DataPacket p;
    p.fields = {Chave(FieldDef("empr_nr_codigo", FieldType::SmallInt)),
                FieldDef("empr_tx_nome", FieldType::String, 50, true), FieldDef("empr_in_tipo", FieldType::FixedChar, 1)};
    p.appendRow({1, "Alfa", "J"});
    p.appendRow({2, "Beta Engenharia", "J"});
    p.appendRow({3, "beta mínima", "F"});
    return p;
}

// Declares the same three fields as Empresas plus a calculated one, which title sorting must
// ignore. comBusca decides whether a quick search over empr_tx_nome is added.
class FormEmpresaTeste : public TDBGridDetalheForm
{
public:
    explicit FormEmpresaTeste(bool comBusca)
    {
        kvFormIntegrator->Titulo = "Empresa";
        kvFormIntegrator->TableName = "tb_empresa";
        kvFormIntegrator->FieldIndex = "empr_nr_codigo";
        cdsCadastro->setProviderName("dspEmpresa");
        cdsCadastro->addField(Chave(FieldDef("empr_nr_codigo", FieldType::SmallInt)));
        cdsCadastro->addField(FieldDef("empr_tx_nome", FieldType::String, 50, true));
        cdsCadastro->addField(FieldDef("empr_in_tipo", FieldType::FixedChar, 1));
        cdsCadastro->addCalculatedField("Calculado", FieldType::String, 10);
        if (comBusca)
            AdicionaBusca("Nome\tempr_tx_nome");
    }
};

// Grid-only form on the same provider, with no table, numbered field, declared fields or search.
class FormFonteTeste : public TDBGridForm
{
public:
    FormFonteTeste()
    {
        kvFormIntegrator->Titulo = "Fonte";
        cdsCadastro->setProviderName("dspEmpresa");
    }
};

} // namespace

class TestDBGridFrm : public QObject
{
    Q_OBJECT

    ServidorFalso *srv = nullptr;
    MensagensInterceptadas *msgs = nullptr;
    FormEmpresaTeste *form = nullptr;

private slots:
    void init()
    {
        msgs = new MensagensInterceptadas;
        srv = new ServidorFalso;
        srv->provedores["dspEmpresa"] = {"tb_empresa", Empresas()};
        form = TChildForm::Cria<FormEmpresaTeste>(true);
        form->show();
        QCoreApplication::processEvents();
    }
    void cleanup()
    {
        delete form;
        delete srv;
        delete msgs;
    }

    void tituloOrdena()
    {
        auto *grid = form->gridTodos;
        // Returns a column's header icon, which is empty when that column carries no sort mark.
        auto icone = [&](int coluna) {
            return grid->model()->headerData(coluna, Qt::Horizontal, Qt::DecorationRole).value<QIcon>();
        };
        const int nome = 1;
        // Clicking a title sorts by an index named after the field in upper case: ASC_ on the
        // first click, DES_ on the second, ASC_ again on the third. Clicking another column starts
        // it at ASC_ and removes the mark from the first. Clicking a calculated field leaves the
        // order as it was.
        form->gridTodosTitleButtonClick("empr_tx_nome");
        QCOMPARE(form->cdsCadastro->indexName(), QString("ASC_EMPR_TX_NOME"));
        QVERIFY(!icone(nome).isNull());
        QVERIFY(icone(0).isNull());
        form->gridTodosTitleButtonClick("empr_tx_nome");
        QCOMPARE(form->cdsCadastro->indexName(), QString("DES_EMPR_TX_NOME"));
        form->gridTodosTitleButtonClick("empr_tx_nome");
        QCOMPARE(form->cdsCadastro->indexName(), QString("ASC_EMPR_TX_NOME"));
        form->gridTodosTitleButtonClick("empr_nr_codigo");
        QCOMPARE(form->cdsCadastro->indexName(), QString("ASC_EMPR_NR_CODIGO"));
        QVERIFY(icone(nome).isNull());
        form->gridTodosTitleButtonClick("Calculado");
        QCOMPARE(form->cdsCadastro->indexName(), QString("ASC_EMPR_NR_CODIGO"));
    }

    void naoSaiDeRegistroAlterado()
    {
        form->actAlterar->trigger();
        QCOMPARE(form->pgcDefault->currentWidget(), form->tabDetalhe);
        form->cdsCadastro->fieldByName(u"empr_tx_nome")->setAsString("Alfa Ltda");
        // While the record is changed, choosing grid row index 2 keeps the cursor on record 1 and
        // shows no message. After Desfazer the list tab returns, and the same choice lands on
        // record 3, since recNo counts from 1.
        form->gridTodos->setCurrentIndex(form->gridTodos->model()->index(2, 0));
        QCOMPARE(form->cdsCadastro->recNo(), 1);
        QVERIFY(msgs->mensagens.isEmpty());
        form->actDesfazer->trigger();
        QCOMPARE(form->pgcDefault->currentWidget(), form->tabTodos);
        form->gridTodos->setCurrentIndex(form->gridTodos->model()->index(2, 0));
        QCOMPARE(form->cdsCadastro->recNo(), 3);
    }

    void buscaRapida()
    {
        QVERIFY(!form->pnlTopTodos->isHidden());
        QCOMPARE(form->lblLocalizar->text(), QString("Localizar Empresa"));
        // The search ignores case: "BETA M" skips "Beta Engenharia" and lands on "beta mínima".
        // Text with no match leaves the cursor where it was.
        form->dbeFind->setText("BETA M");
        QCOMPARE(form->cdsCadastro->fieldByName(u"empr_nr_codigo")->asInteger(), 3);
        form->dbeFind->setText("zzz");
        QCOMPARE(form->cdsCadastro->fieldByName(u"empr_nr_codigo")->asInteger(), 3);
    }

    void semBuscaSemBarra()
    {
        auto *f = TChildForm::Cria<FormEmpresaTeste>(false);
        // Without a search, the search bar is hidden but the menu item stays. The grid-only form
        // hides both the item and its separator.
        QVERIFY(f->pnlTopTodos->isHidden());
        QVERIFY(f->mmiLocalizar->isVisible());
        delete f;
        auto *g = TChildForm::Cria<FormFonteTeste>();
        QVERIFY(!g->mmiLocalizar->isVisible());
        QVERIFY(!g->sep1->isVisible());
        delete g;
    }

    void inserirESalvarVoltaParaALista()
    {
        // Inserir opens the detail tab. The save returns to the list and gives the record code 4,
        // above the three existing codes, leaving the dataset in browse with no new empty record.
        form->actInserir->trigger();
        QCOMPARE(form->pgcDefault->currentWidget(), form->tabDetalhe);
        form->cdsCadastro->fieldByName(u"empr_tx_nome")->setAsString("Gama");
        form->cdsCadastro->fieldByName(u"empr_in_tipo")->setAsString("J");
        form->actSalvar->trigger();
        QCOMPARE(form->pgcDefault->currentWidget(), form->tabTodos);
        QCOMPARE(form->cdsCadastro->fieldByName(u"empr_nr_codigo")->asInteger(), 4);
        QCOMPARE(form->DBFormStatus(), dbfBrowse);
        QCOMPARE(form->cdsCadastro->state(), ClientDataSet::State::Browse); // no new record follows
        QCOMPARE(srv->provedores["dspEmpresa"].dados.rows.size(), size_t(4));
    }

    // A refused save keeps the detail tab and the insert state, with one message shown.
    void salvarRecusadoFicaNoDetalhe()
    {
        form->actInserir->trigger();
        form->actSalvar->trigger(); // the required name is missing
        QCOMPARE(form->pgcDefault->currentWidget(), form->tabDetalhe);
        QCOMPARE(form->DBFormStatus(), dbfInsert);
        QCOMPARE(msgs->mensagens.size(), 1);
    }
    // The grid form (records edited in the grid itself) keeps the current row
    // while it has unsaved changes, whichever way they came, and lets it go
    // after the save or Desfazer.
    void gradeNaoSaiDeLinhaAlterada_data()
    {
        QTest::addColumn<QString>("como");
        QTest::newRow("altered, then saved") << "salvar";
        QTest::newRow("altered, then undone") << "desfazer";
        QTest::newRow("inserted, then undone") << "inserir";
    }

    void gradeNaoSaiDeLinhaAlterada()
    {
        QFETCH(QString, como);
        std::unique_ptr<FormFonteTeste> g(TChildForm::Cria<FormFonteTeste>());
        g->show();
        QCoreApplication::processEvents();
        QAbstractItemModel *modelo = g->gridTodos->model();
        // Each case leaves the current row with a pending change, either an inserted record or an
        // edited name.
        if (como == u"inserir") {
            g->actInserir->trigger();
        } else {
            g->actAlterar->trigger();
            g->cdsCadastro->fieldByName(u"empr_tx_nome")->setAsString("Alfa Ltda");
        }
        const int linha = g->cdsCadastro->recNo();
        // Model row index 2 is the third record; while changes are pending, the cursor must not
        // move to it.
        g->gridTodos->setCurrentIndex(modelo->index(2, 1));
        QCOMPARE(g->cdsCadastro->recNo(), linha);
        QVERIFY(msgs->mensagens.isEmpty());
        if (como == u"salvar") {
            QVERIFY(g->actSalvarExecute());
            QCOMPARE(srv->provedores["dspEmpresa"].dados.rows[0].values[1].toString(), QString("Alfa Ltda"));
        } else {
            g->actDesfazer->trigger();
        }
        // After the save or Desfazer, the same choice reaches record 3. The count of 3 shows that
        // an undone insert left no row behind.
        g->gridTodos->setCurrentIndex(modelo->index(2, 1));
        QCOMPARE(g->cdsCadastro->recNo(), 3);
        QCOMPARE(g->cdsCadastro->recordCount(), 3);
    }
};

QTEST_MAIN(TestDBGridFrm)
#include "tst_dbgridfrm.moc"
