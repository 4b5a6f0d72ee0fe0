/*
 * Exercises the data-entry form base through FormInsumoTeste against an in-process ServidorFalso.
 * The fake server logs each call it receives as text in chamadas, keeps each provider's rows in
 * provedores and the applied deltas in deltas, and takes optional failures and hooks. Each test
 * starts from init with a new message interceptor, a filled server and an opened form, and cleanup
 * deletes them in reverse order. Tests mark the call count, drive the form through its actions
 * (Inserir, Salvar, Alterar, Desfazer, Excluir, close) and compare the calls since the mark, the
 * server rows and the form's state and enabled actions. MensagensInterceptadas records each
 * message the form shows and answers it from the queued respostas.
 */
#include "FormInsumoTeste.h"
#include "framework/DBDetalheFrm.h"
#include "framework/MensagensInterceptadas.h"
#include "platform/widgets/DBEdit.h"

#include <QPointer>
#include <QtTest>

class TestDBFrm : public QObject
{
    Q_OBJECT

    ServidorFalso *srv = nullptr;
    MensagensInterceptadas *m = nullptr;
    // Owned by the test. Tests that end with the form closed and destroyed set it to nullptr so
    // cleanup does not delete it a second time.
    FormInsumoTeste *form = nullptr;

    // show() followed by processEvents lets the first display run, after which Started() must
    // hold. A failed QVERIFY here only returns from Abre, not from init.
    void Abre()
    {
        form = TChildForm::Cria<FormInsumoTeste>();
        form->show();
        QCoreApplication::processEvents();
        QVERIFY(form->Started());
    }

    // A new input of ZELM with one nested price and one detail row.
    void PreparaNovo(const QString &descricao = QStringLiteral("Areia D'água"))
    {
        form->actInserir->trigger();
        QCOMPARE(form->DBFormStatus(), dbfInsert);
        form->cdsCadastro->fieldByName(u"font_sg_fonte")->setAsString("ZELM");
        // An empty descricao leaves the required description unset, so the save that follows is
        // refused; falhaDepoisDoInicioDaTransacaoDesfazNoServidor relies on this.
        if (!descricao.isEmpty())
            form->cdsCadastro->fieldByName(u"insu_tx_descricao")->setAsString(descricao);
        // The price row gets only its item and value here. The source and code it is expected to
        // carry are filled in by the save, as novoRegistroNumeradoNumaTransacao checks.
        form->cdsPreco->append();
        form->cdsPreco->fieldByName(u"pr_nr_item")->setAsInteger(1);
        form->cdsPreco->fieldByName(u"pr_vl")->setAsInteger(10);
        form->cdsPreco->post();
        // cdsDetalhe stays closed when the form first shows (see primeiraExibicaoAbreUmaVez), so
        // it has to be opened here before a row can be appended.
        form->AbreDetalhe("ZELM", 0);
        form->cdsDetalhe->append();
        form->cdsDetalhe->fieldByName(u"deta_nr_item")->setAsInteger(1);
        form->cdsDetalhe->fieldByName(u"deta_tx")->setAsString("novo");
        form->cdsDetalhe->post();
    }

    // Returns the calls recorded from index i on. Tests store chamadas.size() before an action, so
    // with only the startup call "open dspInsumo" logged, ChamadasDesde(1) lists just what the
    // action sent.
    QStringList ChamadasDesde(int i) const { return srv->chamadas.mid(i); }

private slots:
    // The server is filled before Abre so the form's first open reads PreencheServidor's rows. As
    // a result, each test starts with the single startup call already logged.
    void init()
    {
        m = new MensagensInterceptadas;
        srv = new ServidorFalso;
        PreencheServidor(*srv);
        Abre();
    }
    void cleanup()
    {
        // delete on nullptr does nothing, which covers tests that already let the form close and
        // be destroyed.
        delete form;
        form = nullptr;
        delete srv;
        srv = nullptr;
        delete m;
        m = nullptr;
    }

    // Opening the window must read only the main provider, while the Tag 99 and Tag 1 datasets
    // stay closed. Hiding and showing the form again must not send a second open.
    void primeiraExibicaoAbreUmaVez()
    {
        QCOMPARE(srv->chamadas, (QStringList{"open dspInsumo"}));
        QVERIFY(!form->cdsOutro->active()); // Tag 99
        QVERIFY(!form->cdsDetalhe->active()); // Tag 1: the window opens it
        form->hide();
        form->show();
        QCoreApplication::processEvents();
        QCOMPARE(srv->chamadas.size(), 1);
        QCOMPARE(form->DBFormStatus(), dbfBrowse);
        QVERIFY(form->actAlterar->isEnabled());
        QVERIFY(!form->actSalvar->isEnabled());
    }

    void novoRegistroNumeradoNumaTransacao()
    {
        auto &msgs = *m;
        PreparaNovo();
        const int antes = srv->chamadas.size();
        QVERIFY(form->actSalvarExecute());
        // Saving a new record is one transaction. It fetches the highest code under the same
        // source, applies the master and then the detail, and commits.
        QCOMPARE(ChamadasDesde(antes),
                 (QStringList{"StartTransaction", "MaxValue(tb_insumo,insu_nr_codigo,font_sg_fonte = 'ZELM' )",
                              "apply dspInsumo", "apply dspDetalhe", "Commit"}));
        // Row 0 of dspDetalhe belongs to an existing input and keeps its code 1.
        QCOMPARE(srv->provedores["dspDetalhe"].dados.rows[0].values[1].toInt(), 1); // other inputs untouched
        // The new code, 8, is written back to the form's master record.
        QCOMPARE(form->cdsCadastro->fieldByName(u"insu_nr_codigo")->asInteger(), 8);
        // The nested price travelled inside the master's delta with its key.
        const DataPacket &delta = srv->deltas.at(0);
        // deltas.at(0) is the first delta sent, the master's. It holds one new row, and that row's
        // first nested packet holds the price, now with source ZELM and code 8 in its first two
        // columns.
        QCOMPARE(delta.rows.size(), size_t(1));
        const DataPacket &precos = delta.rows[0].details.at(0);
        QCOMPARE(precos.rows.size(), size_t(1));
        QCOMPARE(precos.rows[0].values[0].toString(), QString("ZELM"));
        QCOMPARE(precos.rows[0].values[1].toInt(), 8);
        // The detail rows of their own provider got the key too.
        const DataPacket &det = srv->provedores["dspDetalhe"].dados;
        // The detail provider goes from one row to two, and the new row at index 1 carries the
        // same key.
        QCOMPARE(det.rows.size(), size_t(2));
        QCOMPARE(det.rows[1].values[1].toInt(), 8);
        QCOMPARE(det.rows[1].values[0].toString(), QString("ZELM"));
        // The master provider grows to four rows. The description, which has an apostrophe and an
        // accented letter, arrives exactly as typed.
        QCOMPARE(srv->provedores["dspInsumo"].dados.rows.size(), size_t(4));
        QCOMPARE(srv->provedores["dspInsumo"].dados.rows[3].values[2].toString(), QString("Areia D'água"));
        QCOMPARE(form->DBFormStatus(), dbfBrowse);
        // After a successful save the form is back in browse, with no pending changes and no
        // message shown.
        QVERIFY(!form->actSalvar->isEnabled() && !form->actDesfazer->isEnabled());
        QVERIFY(form->actAlterar->isEnabled() && form->actExcluir->isEnabled());
        QCOMPARE(form->cdsCadastro->changeCount(), 0);
        QCOMPARE(form->cdsDetalhe->changeCount(), 0);
        QVERIFY(msgs.mensagens.isEmpty());
    }

    // Only the detail provider's apply is made to fail, and it runs after the master apply in the
    // same transaction. The snapshots therefore prove that the master's new row is undone too.
    void erroNoSegundoDatasetNaoGravaNada()
    {
        auto &msgs = *m;
        PreparaNovo();
        // These are full copies of both providers' rows, compared after the failed save to show
        // the server holds exactly what it held before.
        const DataPacket insumosAntes = srv->provedores["dspInsumo"].dados;
        const DataPacket detalheAntes = srv->provedores["dspDetalhe"].dados;
        srv->falhaNoApply["dspDetalhe"] = "FOREIGN KEY violada em tb_detalhe";
        const int antes = srv->chamadas.size();
        QVERIFY(!form->actSalvarExecute());
        // The call log must end with a single Rollback and contain no Commit.
        QCOMPARE(ChamadasDesde(antes).last(), QString("Rollback"));
        QVERIFY(!ChamadasDesde(antes).contains("Commit"));
        QCOMPARE(ChamadasDesde(antes).count("Rollback"), 1);
        QVERIFY(srv->provedores["dspInsumo"].dados == insumosAntes);
        QVERIFY(srv->provedores["dspDetalhe"].dados == detalheAntes);
        // The server's error text reaches the user once, unchanged, as an error.
        QCOMPARE(msgs.mensagens.size(), 1);
        QCOMPARE(msgs.mensagens[0].texto, QString("FOREIGN KEY violada em tb_detalhe"));
        QCOMPARE(msgs.mensagens[0].tipo, mtError);
        // Everything typed is still pending.
        QCOMPARE(form->DBFormStatus(), dbfInsert);
        QVERIFY(form->actSalvar->isEnabled());
        QVERIFY(form->cdsCadastro->changeCount() > 0);
        QVERIFY(form->cdsDetalhe->changeCount() > 0);
        QCOMPARE(form->cdsCadastro->fieldByName(u"insu_tx_descricao")->asString(), QString("Areia D'água"));
        // A second save goes through.
        QVERIFY2(form->actSalvarExecute(), qPrintable(m->mensagens.isEmpty() ? QString() : m->mensagens.last().texto));
        QCOMPARE(srv->provedores["dspInsumo"].dados.rows.size(), size_t(4));
        QCOMPARE(srv->provedores["dspDetalhe"].dados.rows.size(), size_t(2));
        // The retried save gets 8 again, because the rolled-back attempt left no row holding that
        // number.
        QCOMPARE(form->cdsCadastro->fieldByName(u"insu_nr_codigo")->asInteger(), 8);
    }

    // A save refused for the missing description must still end any transaction it opened. It
    // sends a Rollback and no Commit, and EmTransacao is false afterwards.
    void falhaDepoisDoInicioDaTransacaoDesfazNoServidor()
    {
        auto &msgs = *m;
        PreparaNovo(QString()); // the required description is missing
        const int antes = srv->chamadas.size();
        QVERIFY(!form->actSalvarExecute());
        QVERIFY(ChamadasDesde(antes).contains("Rollback"));
        QVERIFY(!ChamadasDesde(antes).contains("Commit"));
        QVERIFY(!srv->EmTransacao());
        QCOMPARE(msgs.mensagens.size(), 1);
        QCOMPARE(form->DBFormStatus(), dbfInsert);
    }

    void doisUsuariosComMesmoNumero()
    {
        auto &msgs = *m;
        PreparaNovo();
        // Another user commits number 8 between our MaxValue and our apply.
        bool primeira = true;
        // The server calls antesDoApply before its applies. The primeira flag, captured by
        // reference, lets only the first call insert row ZELM/8. That row gets an empty nested
        // packet with CampoAninhado's children as fields, so it has the same shape as the master's
        // rows.
        srv->antesDoApply = [&] {
            if (!primeira)
                return;
            primeira = false;
            DataPacket vazio;
            vazio.fields = CampoAninhado().children;
            srv->provedores["dspInsumo"].dados.appendRow({"ZELM", 8, "Outro usuário", QVariant()}).details = {vazio};
        };
        QVERIFY2(form->actSalvarExecute(), qPrintable(m->mensagens.isEmpty() ? QString() : m->mensagens.last().texto));
        QVERIFY(msgs.mensagens.isEmpty());
        // The clash is expected to be handled with no message: a second transaction runs, the
        // record gets 9, and the new detail row follows it.
        QCOMPARE(form->cdsCadastro->fieldByName(u"insu_nr_codigo")->asInteger(), 9);
        QCOMPARE(srv->transacoes, 2);
        const auto &linhas = srv->provedores["dspInsumo"].dados.rows;
        // Five rows: the three loaded at start, the other user's 8 and ours with 9.
        QCOMPARE(linhas.size(), size_t(5));
        QCOMPARE(srv->provedores["dspDetalhe"].dados.rows.back().values[1].toInt(), 9);
    }

    // Saving an edit must not renumber. No MaxValue is sent, and only the master provider is
    // applied.
    void alterarNaoNumera()
    {
        form->actAlterar->trigger();
        QCOMPARE(form->DBFormStatus(), dbfEdit);
        form->cdsCadastro->fieldByName(u"insu_tx_descricao")->setAsString("Cimento CP-II");
        const int antes = srv->chamadas.size();
        QVERIFY2(form->actSalvarExecute(), qPrintable(m->mensagens.isEmpty() ? QString() : m->mensagens.last().texto));
        QCOMPARE(ChamadasDesde(antes), (QStringList{"StartTransaction", "apply dspInsumo", "Commit"}));
        QCOMPARE(srv->provedores["dspInsumo"].dados.rows[0].values[2].toString(), QString("Cimento CP-II"));
    }

    // cdsOutro (Tag 99) is changed and posted before a new record is prepared. Desfazer must then
    // send only a Rollback and clear the pending changes of all three datasets, cdsOutro included,
    // which goes back to "x".
    void desfazerCancelaTodos()
    {
        form->cdsOutro->open();
        form->cdsOutro->edit();
        form->cdsOutro->fieldByName(u"nome")->setAsString("mudou");
        form->cdsOutro->post();
        PreparaNovo();
        const int antes = srv->chamadas.size();
        form->actDesfazer->trigger();
        QCOMPARE(ChamadasDesde(antes), QStringList{"Rollback"});
        for (ClientDataSet *ds : {form->cdsCadastro, form->cdsDetalhe, form->cdsOutro})
            QCOMPARE(ds->changeCount(), 0);
        QCOMPARE(form->cdsOutro->fieldByName(u"nome")->asString(), QString("x"));
        QCOMPARE(form->DBFormStatus(), dbfBrowse);
        QVERIFY(!form->actSalvar->isEnabled());
    }

    // Unlike Desfazer, a save leaves a Tag 99 dataset alone: dspOutro is never applied and its one
    // change stays pending.
    void tag99ForaDoSalvar()
    {
        form->cdsOutro->open();
        form->cdsOutro->edit();
        form->cdsOutro->fieldByName(u"nome")->setAsString("mudou");
        form->cdsOutro->post();
        form->actAlterar->trigger();
        form->cdsCadastro->fieldByName(u"insu_tx_descricao")->setAsString("Cal");
        QVERIFY2(form->actSalvarExecute(), qPrintable(m->mensagens.isEmpty() ? QString() : m->mensagens.last().texto));
        QVERIFY(!srv->chamadas.contains("apply dspOutro"));
        QCOMPARE(form->cdsOutro->changeCount(), 1);
    }

    void fecharComPendencias_data()
    {
        // The answer is kept as an int and turned back into ResultadoMensagem when queued. Cancel
        // keeps the form open, No closes after a Rollback, and Yes closes after a Commit.
        QTest::addColumn<int>("resposta");
        QTest::addColumn<bool>("fecha");
        QTest::addColumn<QString>("ultima");
        QTest::newRow("cancelar") << int(mrCancel) << false << "";
        QTest::newRow("nao desfaz") << int(mrNo) << true << "Rollback";
        QTest::newRow("sim salva") << int(mrYes) << true << "Commit";
    }

    void fecharComPendencias()
    {
        QFETCH(int, resposta);
        QFETCH(bool, fecha);
        QFETCH(QString, ultima);
        auto &msgs = *m;
        // Queued before close(), so the single question the close asks is answered with this row's
        // choice.
        msgs.respostas << ResultadoMensagem(resposta);
        PreparaNovo();
        // The QPointer turns null once the form is destroyed, which shows whether closing deleted
        // it.
        QPointer<FormInsumoTeste> f = form;
        const bool fechou = form->close();
        QCOMPARE(msgs.mensagens.size(), 1);
        QCOMPARE(msgs.mensagens[0].texto,
                 QString("Foram feitas algumas modificações que ainda não foram salvas, deseja salvá-las antes de sair?"));
        QCOMPARE(msgs.mensagens[0].botoes, mbYesNoCancel);
        QCOMPARE(fechou, fecha);
        if (!ultima.isEmpty())
            QCOMPARE(srv->chamadas.last(), ultima);
        // Runs pending deleteLater requests so a closed form is actually destroyed before the
        // check.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(f.isNull(), fecha);
        if (fecha)
            form = nullptr;
    }

    // With nothing pending, close succeeds without asking anything, and the form is then deleted
    // the same deferred way as in fecharComPendencias.
    void fecharSemPendenciasNaoPergunta()
    {
        auto &msgs = *m;
        QVERIFY(form->close());
        QVERIFY(msgs.mensagens.isEmpty());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        form = nullptr;
    }

    void excluir()
    {
        auto &msgs = *m;
        msgs.respostas << mrYes;
        const int antes = srv->chamadas.size();
        form->actExcluir->trigger();
        QCOMPARE(msgs.mensagens[0].texto, QString("Deseja realmente excluir o(a) insumo atual?"));
        // Deleting is a transaction of its own with one apply of the master provider. The row
        // count drops from three to two on the server and in the dataset.
        QCOMPARE(ChamadasDesde(antes), (QStringList{"StartTransaction", "apply dspInsumo", "Commit"}));
        QCOMPARE(srv->provedores["dspInsumo"].dados.rows.size(), size_t(2));
        QCOMPARE(form->cdsCadastro->recordCount(), 2);
        QCOMPARE(form->DBFormStatus(), dbfBrowse);
    }

    // When the server refuses the delete, the user sees the confirmation and then the server's
    // text. The record stays, and no change is left pending.
    void excluirRecusadoMantemRegistro()
    {
        auto &msgs = *m;
        msgs.respostas << mrYes;
        srv->falhaNoApply["dspInsumo"] = "registro em uso";
        form->actExcluir->trigger();
        QCOMPARE(msgs.mensagens.size(), 2);
        QCOMPARE(msgs.mensagens[1].texto, QString("registro em uso"));
        QVERIFY(srv->chamadas.contains("Rollback"));
        QCOMPARE(form->cdsCadastro->recordCount(), 3);
        QCOMPARE(form->cdsCadastro->changeCount(), 0);
    }

    void checkParam()
    {
        form->actAlterar->trigger();
        form->cdsCadastro->fieldByName(u"font_sg_fonte")->setAsString("O'X");
        // CheckParam builds filter text from the named fields of the current record. The string
        // O'X is quoted with its apostrophe doubled, the integer code 1 is written bare, and xpto
        // adds nothing. Parts are joined by AND and the text ends with a space; an empty list
        // gives an empty string.
        QCOMPARE(form->CheckParam({"font_sg_fonte", "xpto", "insu_nr_codigo"}),
                 QString("font_sg_fonte = 'O''X' AND insu_nr_codigo = 1 "));
        QCOMPARE(form->CheckParam({}), QString());
        form->actDesfazer->trigger();
    }

    void semNumeracaoGuardaChaveDigitada()
    {
        // With no numbered field, the save sends no MaxValue and keeps the code the user typed,
        // 50. That code also reaches the new detail row.
        form->kvFormIntegrator->FieldIndex.clear();
        PreparaNovo();
        form->cdsCadastro->edit();
        form->cdsCadastro->fieldByName(u"insu_nr_codigo")->setAsInteger(50);
        QVERIFY2(form->actSalvarExecute(), qPrintable(m->mensagens.isEmpty() ? QString() : m->mensagens.last().texto));
        for (const QString &c : srv->chamadas)
            QVERIFY(!c.startsWith("MaxValue"));
        QCOMPARE(srv->provedores["dspDetalhe"].dados.rows.back().values[1].toInt(), 50);
    }
    // The record-view form: one control per field of the main dataset, typing
    // does not start an edit, and what is typed after Inserir is saved.
    void formDetalheEditaPeloPainel()
    {
        // A record-view form set up only through its integrator and provider name, with no
        // controls of its own, so the panel has to supply every editor.
        struct FormDetalhe : TDBDetalheForm
        {
            FormDetalhe()
            {
                kvFormIntegrator->Titulo = QStringLiteral("Insumo");
                kvFormIntegrator->TableName = QStringLiteral("tb_insumo");
                kvFormIntegrator->FieldIndex = QStringLiteral("insu_nr_codigo");
                kvFormIntegrator->FieldsWhere = {QStringLiteral("font_sg_fonte")};
                cdsCadastro->setProviderName(QStringLiteral("dspInsumo"));
            }
        };
        auto *f = TChildForm::Cria<FormDetalhe>();
        f->show();
        QCoreApplication::processEvents();
        // editorOf gives the panel's control for a field. The nested field qryPreco gets no
        // control.
        auto *descricao = qobject_cast<DBEdit *>(f->rvpDetalhe->editorOf("insu_tx_descricao"));
        auto *fonte = qobject_cast<DBEdit *>(f->rvpDetalhe->editorOf("font_sg_fonte"));
        QVERIFY(descricao && fonte);
        QVERIFY(f->rvpDetalhe->editorOf("qryPreco") == nullptr);
        QCOMPARE(descricao->text(), QString("Cimento"));
        // In browse the controls are read-only, and typing into one must not put the dataset into
        // edit.
        QVERIFY(descricao->isReadOnly());
        QTest::keyClicks(descricao, "x");
        QCOMPARE(f->cdsCadastro->state(), ClientDataSet::State::Browse);

        // After Inserir the controls accept input, and what is typed into them is what the save
        // sends. The new row gets code 8, and the panel shows it.
        f->actInserir->trigger();
        QVERIFY(!descricao->isReadOnly());
        QTest::keyClicks(fonte, "ZELM");
        QTest::keyClicks(descricao, "Cal D'agua");
        QVERIFY2(f->actSalvarExecute(), qPrintable(m->mensagens.isEmpty() ? QString() : m->mensagens.last().texto));
        QCOMPARE(f->DBFormStatus(), dbfBrowse);
        const PacketRow &novo = srv->provedores["dspInsumo"].dados.rows.back();
        QCOMPARE(novo.values[0].toString(), QString("ZELM"));
        QCOMPARE(novo.values[1].toInt(), 8);
        QCOMPARE(novo.values[2].toString(), QString("Cal D'agua"));
        QCOMPARE(qobject_cast<DBEdit *>(f->rvpDetalhe->editorOf("insu_nr_codigo"))->text(), QString("8"));
        // f is not the form that cleanup deletes, so it is freed here.
        delete f;
    }
};

QTEST_MAIN(TestDBFrm)
#include "tst_dbfrm.moc"
