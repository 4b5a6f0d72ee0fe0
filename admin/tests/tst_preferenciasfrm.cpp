/*
 * Tests the preferences window against a fake server and a temporary ini file. Config builds the
 * one settings row, and PreencheServidor adds the source and company lookups and answers the
 * description query. Each test opens a new form in the admin role unless it sets another, and
 * intercepted messages let the tests read what the window would show. The slots cover the defaults
 * shown, which roles may alter, refusal of reserved default sources, and saving the row in a
 * transaction before writing the file. They also cover a failing save, margins left unsaved, undo,
 * the update group and the single description query.
 */
#include "admin/PreferenciasFrm.h"
#include "admin/RegrasPreferencias.h"
#include "framework/IniFile.h"
#include "framework/MensagensInterceptadas.h"
#include "framework/Rotinas.h"
#include "framework/tests/ServidorFalso.h"
#include "platform/widgets/DBEdit.h"
#include "platform/widgets/DBLookupCombo.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QtTest>

using namespace Configuracao;

namespace {

DataPacket Config()
{
    DataPacket p;
    // Only the code field is wrapped in Chave; every other field is plain.
    p.fields.push_back(Chave(FieldDef(QStringLiteral("CONF_NR_CODIGO"), FieldType::SmallInt)));
    auto texto = [&](const char *n, int t) { p.fields.push_back(FieldDef(QLatin1String(n), FieldType::String, t)); };
    auto inteiro = [&](const char *n) { p.fields.push_back(FieldDef(QLatin1String(n), FieldType::Integer)); };
    auto bcd = [&](const char *n, int e) { p.fields.push_back(FieldDef::decimal(QLatin1String(n), FieldType::BCD, 18, e)); };
    texto("CONF_SG_FONTE_PADRAO", 8);
    texto("CONF_SG_INDICE_1", 30);
    texto("CONF_SG_INDICE_2", 30);
    inteiro("CONF_NR_EMPRESA_PADRAO");
    for (const char *n : {"CONF_NR_ANO_FECHADO", "CONF_NR_MES_FECHADO", "CONF_NR_ORDEM_FECHADO"})
        p.fields.push_back(FieldDef(QLatin1String(n), FieldType::SmallInt));
    bcd("CONF_PR_SUBITEM_MAIOR", 2);
    bcd("CONF_PR_SUBITEM_MENOR", 2);
    bcd("CONF_PR_TRIBUTACAO", 4);
    for (const ParInsumoComplementar &par : InsumosComplementares) {
        texto(par.campoFonte.toUpper().toLatin1().constData(), 8);
        inteiro(par.campoCodigo.toUpper().toLatin1().constData());
    }
    // The values follow field order: code 1, default source, first index, null second index,
    // company 1, period 2024/3/1 and three null percentages. Three filled pairs follow, and every
    // later field is padded with null.
    QVariantList linha{1, "ZELM", "MIRGA", QVariant(), 1, 2024, 3, 1, QVariant(), QVariant(), QVariant()};
    linha << "ZELM" << 10 << "ZELM" << 11 << "SINAPI" << 12;
    while (linha.size() < int(p.fields.size()))
        linha << QVariant();
    p.appendRow(std::vector<QVariant>(linha.begin(), linha.end()));
    return p;
}

void PreencheServidor(ServidorFalso &s)
{
    s.provedores["dspConfig"] = {"tb_config", Config()};
    DataPacket fontes;
    fontes.fields = {Chave(FieldDef(QStringLiteral("FONT_SG_FONTE"), FieldType::String, 8)),
                     FieldDef(QStringLiteral("FONT_TX_DESCRICAO"), FieldType::String, 50)};
    for (const char *f : {"MIRGA", "PLOX", "SINAPI", "ZELM"})
        fontes.appendRow({QLatin1String(f), QStringLiteral("Fonte ") + QLatin1String(f)});
    s.provedores["dspFonte"] = {"tb_fonte", fontes};
    DataPacket empresas;
    empresas.fields = {Chave(FieldDef(QStringLiteral("EMPR_NR_CODIGO"), FieldType::SmallInt)),
                       FieldDef(QStringLiteral("EMPR_TX_NOME"), FieldType::String, 50)};
    empresas.appendRow({1, "Prefeitura"});
    s.provedores["dspEmpresa"] = {"tb_empresa", empresas};
    // Only the first and third pairs get an answer. The second pair therefore has no price in the
    // period, and its description stays empty.
    s.aoSelecionar = [](const QString &sql) {
        DataPacket p;
        p.fields = {FieldDef(QStringLiteral("FONT_SG_FONTE"), FieldType::String, 8),
                    FieldDef(QStringLiteral("INSU_NR_CODIGO"), FieldType::Integer),
                    FieldDef(QStringLiteral("INSU_TX_DESCRICAO"), FieldType::String, 250)};
        if (sql.contains(QLatin1String("'ZELM' AND i.insu_nr_codigo = 10)")))
            p.appendRow({"ZELM", 10, "Vale-transporte urbano"});
        if (sql.contains(QLatin1String("'SINAPI' AND i.insu_nr_codigo = 12)")))
            p.appendRow({"SINAPI", 12, "Servente"});
        return p;
    };
}

} // namespace

class TstPreferenciasFrm : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> dir;
    ServidorFalso *srv = nullptr;
    MensagensInterceptadas *msgs = nullptr;
    TPreferenciasForm *form = nullptr;

    void Abre()
    {
        // Creates the form through the framework factory and lets events run so start-up can
        // finish before Started is checked.
        form = TChildForm::Cria<TPreferenciasForm>();
        form->show();
        QCoreApplication::processEvents();
        QVERIFY(form->Started());
    }
    QString Arquivo() const { return dir->filePath(QStringLiteral("zelm.ini")); }
    QVariant NoServidor(const char *campo) const
    {
        // Reads a field of the fake server's stored row, which the tests check after saving.
        const DataPacket &p = srv->provedores["dspConfig"].dados;
        return p.rows[0].values[size_t(p.fieldIndex(QString::fromLatin1(campo)))];
    }
    void Escolhe(DBLookupCombo *c, const QString &valor)
    {
        const int i = c->findData(valor);
        QVERIFY(i >= 0);
        c->setCurrentIndex(i);
        // activated is emitted by hand because setCurrentIndex alone does not emit it, and the
        // window reacts to that signal.
        emit c->activated(i);
        QCoreApplication::processEvents();
    }

private slots:
    void init()
    {
        dir = std::make_unique<QTemporaryDir>();
        DefineArquivo(Arquivo());
        msgs = new MensagensInterceptadas;
        srv = new ServidorFalso;
        PreencheServidor(*srv);
        // Each test starts in the admin role, which may alter the settings; alterarPorPerfil sets
        // another.
        PerfilUsuario = QStringLiteral("ro_admin");
    }
    void cleanup()
    {
        // The form is deleted before the fake server it talks to.
        delete form;
        form = nullptr;
        delete srv;
        delete msgs;
        DefineArquivo(QString());
        PerfilUsuario.clear();
    }

    void semArquivoMostraOsPadroes()
    {
        Abre();
        QVERIFY(form->chkAutoUpdate->isChecked());
        QVERIFY(form->grpAtualizacao->isEnabledTo(form->tabAtualizacoes));
        QCOMPARE(form->cbxCaminho->currentText(), QStringLiteral("Internet"));
        for (auto *s : form->spnRetrato)
            QCOMPARE(s->value(), 6.35);
        for (auto *s : form->spnPaisagem)
            QCOMPARE(s->value(), 6.35);
        // Before Alterar the update and folder tabs are locked while the printer tab stays open,
        // and insert, delete and find are hidden.
        QVERIFY(!form->tabAtualizacoes->isEnabled());
        QVERIFY(!form->tabPastas->isEnabled());
        QVERIFY(form->tabImpressora->isEnabled());
        QVERIFY(!form->actInserir->isVisible());
        QVERIFY(!form->actExcluir->isVisible());
        QVERIFY(!form->mmiLocalizar->isVisible());
        QCOMPARE(form->windowTitle(), QStringLiteral("Preferências"));
        QCOMPARE(form->cbxFontePadrao->currentText(), QStringLiteral("ZELM - Fonte ZELM"));
        // Opening the window does not create the ini file.
        QVERIFY(!QFile::exists(Arquivo()));
    }

    void alterarPorPerfil_data()
    {
        QTest::addColumn<QString>("perfil");
        QTest::addColumn<bool>("pode");
        QTest::newRow("ro_admin") << "ro_admin" << true;
        QTest::newRow("ro_servico") << "ro_servico" << true;
        QTest::newRow("ro_coleta") << "ro_coleta" << true;
        QTest::newRow("ro_orcamento") << "ro_orcamento" << false;
        QTest::newRow("ro_consulta") << "ro_consulta" << false;
    }
    void alterarPorPerfil()
    {
        QFETCH(QString, perfil);
        QFETCH(bool, pode);
        PerfilUsuario = perfil;
        Abre();
        QCOMPARE(form->actAlterar->isEnabled(), pode);
        if (pode) {
            form->actAlterar->trigger();
            QVERIFY(form->tabAtualizacoes->isEnabled());
            QVERIFY(form->tabPastas->isEnabled());
            // Still refused after a state change of the row.
            form->actDesfazer->trigger();
            QVERIFY(form->actAlterar->isEnabled());
        }
        // The window and the rule in RegrasPreferencias must agree for each role.
        QCOMPARE(PodeAlterarPreferencias(perfil), pode);
    }

    void fontePadraoReservadaRecusada_data()
    {
        QTest::addColumn<QString>("fonte");
        QTest::addColumn<bool>("recusada");
        QTest::newRow("MIRGA") << "MIRGA" << true;
        QTest::newRow("PLOX") << "PLOX" << true;
        QTest::newRow("SINAPI") << "SINAPI" << false;
    }
    void fontePadraoReservadaRecusada()
    {
        QFETCH(QString, fonte);
        QFETCH(bool, recusada);
        Abre();
        form->actAlterar->trigger();
        // Choosing a reserved source puts the field and the combo back to the previous source and
        // shows exactly one error. Any other source is kept.
        Escolhe(form->cbxFontePadrao, fonte);
        Field *f = form->cdsCadastro->fieldByName(u"conf_sg_fonte_padrao");
        QCOMPARE(f->asString(), recusada ? QStringLiteral("ZELM") : fonte);
        if (recusada) {
            QCOMPARE(msgs->mensagens.size(), 1);
            QCOMPARE(msgs->mensagens[0].texto, QStringLiteral("Não é possível mudar a fonte padrão para MIRGA ou PLOX!"));
            QCOMPARE(msgs->mensagens[0].tipo, mtError);
            QCOMPARE(form->cbxFontePadrao->currentData().toString(), QStringLiteral("ZELM"));
        }
        // Saving succeeds in both cases, and the server row ends with whichever source was kept.
        QVERIFY(form->actSalvarExecute());
        QCOMPARE(NoServidor("CONF_SG_FONTE_PADRAO").toString(), recusada ? QStringLiteral("ZELM") : fonte);
    }

    void salvarGravaLinhaNumaTransacaoEArquivo()
    {
        Abre();
        form->actAlterar->trigger();
        form->cdsCadastro->fieldByName(u"conf_pr_tributacao")->setAsString(QStringLiteral("12.5"));
        form->edtProxySenha->setText(QStringLiteral("p@ss wörd"));
        form->cbxCaminho->setCurrentIndex(1);
        form->spnProxyPorta->setValue(8080);
        form->edtImagens->setText(QStringLiteral("/img"));
        form->spnPaisagem[2]->setValue(9.9);
        const int antes = srv->chamadas.size();
        QVERIFY(form->actSalvarExecute());
        // The row is applied inside a transaction, in the order start, apply, commit, with no
        // other server call.
        QCOMPARE(srv->chamadas.mid(antes), (QStringList{"StartTransaction", "apply dspConfig", "Commit"}));
        const DataPacket &delta = srv->deltas.last();
        QCOMPARE(delta.rows.size(), size_t(1));
        // The delta holds one row, and its tributacao column is marked changed.
        QVERIFY(delta.rows[0].changed(size_t(delta.fieldIndex(u"CONF_PR_TRIBUTACAO"))));
        QCOMPARE(form->cdsCadastro->fieldByName(u"conf_pr_tributacao")->asFloat(), 12.5);
        // After saving, the window locks the update tab again.
        QVERIFY(!form->tabAtualizacoes->isEnabled());

        IniFile ini(Arquivo());
        // Nine update keys, eight margins and three folder keys are written, including defaults
        // that were never changed, such as the portrait top margin.
        QCOMPARE(ini.readSection(SecaoUpdate).size(), 9);
        QCOMPARE(ini.readSection(SecaoMargem).size(), 8);
        QCOMPARE(ini.readSection(SecaoZELM).size(), 3);
        QCOMPARE(LeUpdateType(), QStringLiteral("Local"));
        QCOMPARE(LeProxyPort(), 8080);
        QCOMPARE(LeProxyPassword(), QStringLiteral("p@ss wörd"));
        // Landscape spin box index 2 is the right margin.
        QCOMPARE(LeMargens(Orientacao::Paisagem).direita, 9.9);
        QCOMPARE(LeMargens(Orientacao::Retrato).topo, 6.35);

        // The next window shows what was saved.
        delete form;
        form = nullptr;
        // A new window reads the saved file: the password comes back in clear, and index 1 of the
        // path combo shows as the local network.
        Abre();
        QCOMPARE(form->edtProxySenha->text(), QStringLiteral("p@ss wörd"));
        QCOMPARE(form->cbxCaminho->currentText(), QStringLiteral("Rede Local"));
    }

    void saveQueFalhaNaoGravaArquivo()
    {
        Abre();
        form->actAlterar->trigger();
        form->spnRetrato[0]->setValue(20);
        form->cdsCadastro->fieldByName(u"conf_pr_tributacao")->setAsString(QStringLiteral("3"));
        // The apply fails on the server, so the transaction is rolled back, the file is not
        // written and the form stays in edit.
        srv->falhaNoApply["dspConfig"] = QStringLiteral("conflito");
        QVERIFY(!form->actSalvarExecute());
        QVERIFY(!QFile::exists(Arquivo()));
        QCOMPARE(srv->chamadas.last(), QStringLiteral("Rollback"));
        QCOMPARE(form->DBFormStatus(), dbfEdit);
    }

    void margemSemSalvarNaoGrava()
    {
        Abre();
        QVERIFY(form->tabImpressora->isEnabled());
        // The printer tab is open while browsing, so a margin can change without Alterar. Without
        // saving, nothing is written.
        form->spnRetrato[1]->setValue(15);
        // Closing frees the form later; the deferred deletes are flushed so the close has finished
        // before the file is checked.
        form->close();
        form = nullptr; // closing frees it
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!QFile::exists(Arquivo()));
    }

    void desfazerRecarregaArquivo()
    {
        // The file is written before opening, so the window starts from these values.
        GravaProxyPassword(QStringLiteral("antiga"));
        GravaDirDic(QStringLiteral("/dic"));
        Abre();
        QCOMPARE(form->edtProxySenha->text(), QStringLiteral("antiga"));
        form->actAlterar->trigger();
        form->edtProxySenha->setText(QStringLiteral("nova"));
        form->edtDirDic->setText(QStringLiteral("/outra"));
        form->spnRetrato[3]->setValue(30);
        // Undo reloads the values from the file, drops the margin change and locks the tabs again,
        // and the file keeps the old password.
        form->actDesfazer->trigger();
        QCOMPARE(form->edtProxySenha->text(), QStringLiteral("antiga"));
        QCOMPARE(form->edtDirDic->text(), QStringLiteral("/dic"));
        QCOMPARE(form->spnRetrato[3]->value(), 6.35);
        QVERIFY(!form->tabAtualizacoes->isEnabled());
        QCOMPARE(LeProxyPassword(), QStringLiteral("antiga"));
    }

    void grupoDeAtualizacaoSegueOCheck()
    {
        Abre();
        form->actAlterar->trigger();
        // The update group follows the check box in both directions.
        form->chkAutoUpdate->setChecked(false);
        QVERIFY(!form->grpAtualizacao->isEnabled());
        form->chkAutoUpdate->setChecked(true);
        QVERIFY(form->grpAtualizacao->isEnabled());
    }

    // The eight descriptions come from one query of the closed period.
    void descricoesNumaConsulta()
    {
        Abre();
        // Opening sends exactly one select for all eight pairs, with the closed period in its
        // condition.
        QCOMPARE(srv->selects.size(), 1);
        QVERIFY(srv->selects[0].contains(QLatin1String("p.peri_nr_ano = 2024 AND p.peri_nr_mes = 3")));
        QCOMPARE(form->edtDescricaoInsumo[0]->text(), QStringLiteral("Vale-transporte urbano"));
        QCOMPARE(form->edtDescricaoInsumo[1]->text(), QString()); // no price in the period
        QCOMPARE(form->edtDescricaoInsumo[2]->text(), QStringLiteral("Servente"));
        QCOMPARE(form->edtDescricaoInsumo[7]->text(), QString());
        QVERIFY(form->edtDescricaoInsumo[0]->isReadOnly());
        form->actAlterar->trigger();
        // Code 10 and then the first pair's source make the second pair point at an input already
        // read. Its description appears with no new select.
        form->cdsCadastro->fieldByName(u"conf_nr_codigo_refeicao")->setAsInteger(10);
        Escolhe(form->cbxFonteInsumo[1], QStringLiteral("ZELM"));
        QCOMPARE(form->edtDescricaoInsumo[1]->text(), QStringLiteral("Vale-transporte urbano"));
        QCOMPARE(srv->selects.size(), 1);
    }
};

QTEST_MAIN(TstPreferenciasFrm)
#include "tst_preferenciasfrm.moc"
