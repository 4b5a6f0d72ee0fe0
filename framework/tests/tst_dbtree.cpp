/*
 * Exercises the data-bound tree form and its TDBTreeView against a fake server that serves the
 * Grupos() rows through the provider "dspGrupoInsumo". init() builds a fresh message interceptor,
 * server and form for each test, and cleanup() deletes them. The form's constructor names the key,
 * parent and display fields, and the tree is read only after the form has been shown and pending
 * events have run. Tests drive the tree through keys, actions and label edits, then check both the
 * tree items and the rows and calls the fake server recorded. The last tests build a bare
 * TDBTreeView over a local dataset, or call its setters, to cover cycles, emptying and refused
 * field choices.
 */
#include "ServidorFalso.h"
#include "framework/DBTreeFrm.h"
#include "framework/MensagensInterceptadas.h"
#include "platform/dataset/Field.h"

#include <QtTest>

namespace {

// Groups: three levels under the root 0, and a group elsewhere (parent 99)
// whose number is higher than every group the tree shows.
DataPacket Grupos()
{
    DataPacket p;
    // Values in appendRow follow this column order (code, parent, description), so values[2] of a
    // stored row is its description.
    p.fields = {Chave(FieldDef("gpin_nr_codigo", FieldType::Integer)), FieldDef("gpin_nr_pai", FieldType::Integer),
                FieldDef("gpin_tx_descricao", FieldType::String, 50)};
    p.appendRow({1, 0, "Materiais"});
    p.appendRow({2, 1, "Cimentos"});
    p.appendRow({3, 2, "Cimento CP-II"});
    p.appendRow({4, 2, "Cimento CP-IV"});
    p.appendRow({5, 0, "Equipamentos"});
    p.appendRow({40, 99, "Fora da árvore"});
    return p;
}

// Names the three columns the tree reads, all in lower case as Grupos() declares them.
class FormGrupoTeste : public TDBTreeForm
{
public:
    FormGrupoTeste()
    {
        kvFormIntegrator->Titulo = "Grupo de Insumo";
        kvFormIntegrator->TableName = "tb_grupo_insumo";
        cdsCadastro->setProviderName("dspGrupoInsumo");
        treeTodos->SetIDField("gpin_nr_codigo");
        treeTodos->SetParentIDField("gpin_nr_pai");
        treeTodos->SetDisplayField("gpin_tx_descricao");
    }
};

// Collects the labels of the direct children only, in tree order; grandchildren are not included.
QStringList Textos(QTreeWidgetItem *it)
{
    QStringList r;
    for (int i = 0; i < it->childCount(); ++i)
        r << it->child(i)->text(0);
    return r;
}

} // namespace

class TestDBTree : public QObject
{
    Q_OBJECT

    ServidorFalso *srv = nullptr;
    MensagensInterceptadas *msgs = nullptr;
    // Recreated by init() for every test, so no test sees another's edits.
    FormGrupoTeste *form = nullptr;
    TDBTreeView *tree = nullptr;

private slots:
    // The provider is registered before the form is created, so whatever the form loads comes from
    // Grupos(); processEvents lets pending events run before the tree is read.
    void init()
    {
        msgs = new MensagensInterceptadas;
        srv = new ServidorFalso;
        srv->provedores["dspGrupoInsumo"] = {"tb_grupo_insumo", Grupos()};
        form = TChildForm::Cria<FormGrupoTeste>();
        form->show();
        QCoreApplication::processEvents();
        tree = form->treeTodos;
    }
    void cleanup()
    {
        // Deleted in the reverse order of creation.
        delete form;
        delete srv;
        delete msgs;
    }

    void constroiTresNiveis()
    {
        // Only nodes 1 and 5 hang from root 0; row 40, whose parent is 99, gets no item.
        QCOMPARE(tree->topLevelItemCount(), 2);
        QTreeWidgetItem *materiais = tree->topLevelItem(1); // sorted by text: Equipamentos, Materiais
        QCOMPARE(materiais->text(0), QString("Materiais"));
        QCOMPARE(Textos(materiais->child(0)), (QStringList{"Cimento CP-II", "Cimento CP-IV"}));
        QVERIFY(tree->topLevelItem(0)->isExpanded()); // the first node, after sorting by text
        QVERIFY(tree->currentItem());
        // The selected node and the dataset's current record must name the same key.
        QCOMPARE(form->cdsCadastro->fieldByName(u"gpin_nr_codigo")->asInteger(), TDBTreeView::NodeKey(tree->currentItem()));
        QVERIFY(!tree->FindNode(40)); // not under the root
        // Selecting a node moves the dataset to the matching record, so the description read back
        // is node 3's.
        tree->setCurrentItem(tree->FindNode(3));
        QCOMPARE(form->cdsCadastro->fieldByName(u"gpin_tx_descricao")->asString(), QString("Cimento CP-II"));
    }

    // Insert under node 2: the new key 41 is one above the table-wide maximum 40, not one above 5,
    // the highest key shown, and the server ends with 7 rows and a Commit.
    void insereComNumeroDaTabelaInteira()
    {
        tree->setCurrentItem(tree->FindNode(2));
        tree->setFocus();
        QTest::keyClick(tree, Qt::Key_Insert);
        QTreeWidgetItem *novo = tree->currentItem();
        QVERIFY(novo);
        QCOMPARE(novo->text(0), QString("Novo Item"));
        QCOMPARE(TDBTreeView::NodeKey(novo), 41); // above 40, which the tree does not show
        QCOMPARE(TDBTreeView::NodeKey(novo->parent()), 2);
        // The recorded call names the table and key field, with an empty third argument.
        QVERIFY(srv->chamadas.contains("MaxValue(tb_grupo_insumo,gpin_nr_codigo,)"));
        QCOMPARE(srv->provedores["dspGrupoInsumo"].dados.rows.size(), size_t(7));
        QVERIFY(srv->chamadas.contains("Commit"));
    }

    void renomeiaNoRotulo()
    {
        QTreeWidgetItem *it = tree->FindNode(5);
        // Changing a label writes through to the server; linhas[4] is the fifth row of Grupos(),
        // key 5.
        it->setText(0, "Equipamentos pesados");
        const auto &linhas = srv->provedores["dspGrupoInsumo"].dados.rows;
        QCOMPARE(linhas[4].values[2].toString(), QString("Equipamentos pesados"));
    }

    void espacoEditaPeloEvento()
    {
        int editados = 0;
        // Space runs this handler once; it edits and posts the current record, and the label then
        // follows the new description.
        tree->OnEditNode = [&](TDBTreeView &t) {
            ++editados;
            t.dataSource()->dataSet()->edit();
            t.dataSource()->dataSet()->fieldByName(u"gpin_tx_descricao")->setAsString("Máquinas");
            t.dataSource()->dataSet()->post();
        };
        tree->setCurrentItem(tree->FindNode(5));
        tree->setFocus();
        QTest::keyClick(tree, Qt::Key_Space);
        QCOMPARE(editados, 1);
        QCOMPARE(tree->FindNode(5)->text(0), QString("Máquinas"));
    }

    void alterarSemEventoNaoFazNada()
    {
        tree->setCurrentItem(tree->FindNode(5));
        const int antes = srv->chamadas.size();
        // Without an OnEditNode handler the action only opens and commits a transaction.
        form->actAlterarExecute();
        QCOMPARE(srv->chamadas.mid(antes), (QStringList{"StartTransaction", "Commit"}));
    }

    void excluiSubarvore()
    {
        // Queued answer for the confirmation the delete action asks.
        msgs->respostas << mrYes;
        tree->setCurrentItem(tree->FindNode(1));
        form->actExcluir->trigger();
        QCOMPARE(msgs->mensagens[0].texto, QString("Deseja realmente excluir o(a) grupo de insumo selecionado?"));
        // Deleting node 1 removes its whole subtree (2, 3 and 4), leaving rows 5 and 40 on the
        // server.
        QVERIFY(!tree->FindNode(1) && !tree->FindNode(2) && !tree->FindNode(3) && !tree->FindNode(4));
        const auto &linhas = srv->provedores["dspGrupoInsumo"].dados.rows;
        QCOMPARE(linhas.size(), size_t(2)); // 5 and 40 remain
        // Deepest first, all in one transaction.
        QCOMPARE(srv->chamadas.count("StartTransaction"), 1);
        QCOMPARE(srv->chamadas.count("Commit"), 1);
        // The first delta starts with key 3, one of the two deepest nodes.
        QCOMPARE(srv->deltas.first().rows[0].values[0].toInt(), 3);
    }

    void teclaDeleteTambemExclui()
    {
        tree->setCurrentItem(tree->FindNode(2));
        tree->setFocus();
        // Deleting node 2 removes it and its children 3 and 4, leaving rows 1, 5 and 40.
        QTest::keyClick(tree, Qt::Key_Delete);
        QVERIFY(!tree->FindNode(2) && tree->FindNode(1));
        QCOMPARE(srv->provedores["dspGrupoInsumo"].dados.rows.size(), size_t(3));
    }

    void exclusaoRecusadaVoltaComoEstava()
    {
        // Makes the server reject the apply with this message, so the delete must be undone.
        srv->falhaNoApply["dspGrupoInsumo"] = "grupo em uso";
        tree->setCurrentItem(tree->FindNode(5));
        tree->setFocus();
        QTest::keyClick(tree, Qt::Key_Delete);
        QVERIFY(tree->FindNode(5));
        QVERIFY(srv->chamadas.contains("Rollback"));
        // Both the server and the local dataset still hold all 6 rows after the Rollback.
        QCOMPARE(srv->provedores["dspGrupoInsumo"].dados.rows.size(), size_t(6));
        QCOMPARE(form->cdsCadastro->recordCount(), 6);
    }

    void cicloNaoTrava()
    {
        ClientDataSet ds;
        ds.fieldDefs() = {FieldDef("id", FieldType::Integer), FieldDef("pai", FieldType::Integer),
                          FieldDef("nome", FieldType::String, 20)};
        ds.createDataSet();
        // Row 0 is its own parent and rows 3 and 4 are each other's, so following parent links
        // never ends for them.
        ds.appendRecord({0, 0, "raiz que é pai de si"});
        ds.appendRecord({1, 0, "a"});
        ds.appendRecord({2, 1, "b"});
        ds.appendRecord({3, 4, "c, filho de d"}); // c and d: each the other's parent
        ds.appendRecord({4, 3, "d, filho de c"});
        DataSource src;
        src.setDataSet(&ds);
        TDBTreeView t;
        t.SetIDField("id");
        t.SetParentIDField("pai");
        t.SetDisplayField("nome");
        t.SetDataSource(&src);
        // Building must finish despite the cycles; node 2 is reachable through 1 under 0.
        t.RebuildTree(false);
        QVERIFY(t.topLevelItemCount() >= 1);
        QVERIFY(t.FindNode(2));
        // Emptied dataset: the tree empties too.
        ds.emptyDataSet();
        t.RebuildTree(true);
        QCOMPARE(t.topLevelItemCount(), 0);
    }

    void chavesIguaisRecusadas()
    {
        // A parent field equal to the ID field, ignoring case, is refused: the old value stays and
        // a message is recorded.
        tree->SetParentIDField("GPIN_NR_CODIGO");
        QCOMPARE(tree->ParentIDField(), QString("gpin_nr_pai"));
        QVERIFY(msgs->mensagens.last().texto.endsWith(": IDField and ParendIDField cann't refer to the same field!"));
        // A string column is refused as the ID field for its type.
        tree->SetIDField("gpin_tx_descricao");
        QCOMPARE(tree->IDField(), QString("gpin_nr_codigo"));
        QVERIFY(msgs->mensagens.last().texto.endsWith(": Incorrect field type"));
    }
};

// QTEST_MAIN creates an application object, which the widgets need.
QTEST_MAIN(TestDBTree)
#include "tst_dbtree.moc"
