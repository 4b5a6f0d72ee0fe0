// The data-form base against a real zelm_svr: the index register (nested
// values per period) with the price sources as a second dataset.

#include "framework/DBFrm.h"
#include "framework/MainFormServices.h"
#include "framework/MensagensInterceptadas.h"
#include "platform/dataset/Field.h"
#include "server/tests/ServerProcess.h"
#include "server/tests/TestClient.h"

#include <QtTest>

namespace {

// The client's proxy with a hook run once just before the next Commit, so
// that another user's whole save fits between our applies and our commit.
class ProxyComGancho : public ZELMServerMethods
{
public:
    // Keeps a reference to the client, so the TestClient must outlive this proxy.
    explicit ProxyComGancho(TestClient &c) : m_c(c) {}
    std::function<void()> antesDoCommit;

    // Every method except Commit forwards to the client's proxy unchanged.
    void StartTransaction() override { p().StartTransaction(); }
    void Commit() override
    {
        // std::exchange takes the hook and leaves it empty before it runs. The hook therefore
        // fires for one Commit only, and any Commit reached from inside the hook finds no hook.
        if (auto gancho = std::exchange(antesDoCommit, nullptr))
            gancho();
        p().Commit();
    }
    void Rollback() override { p().Rollback(); }
    QString Login(const QString &u, const QString &s, const QString &c, const QString &ip, const QString &v) override
    {
        return p().Login(u, s, c, ip, v);
    }
    QString ExecuteScript(const QString &s) override { return p().ExecuteScript(s); }
    DataPacket Select(const QString &sql) override { return p().Select(sql); }
    int MaxValue(const QString &t, const QString &f, const QString &w) override { return p().MaxValue(t, f, w); }
    QString DuplicateInsumo(const QString &f, int c, int a, int m, int o, int a2, int m2, int o2) override
    {
        return p().DuplicateInsumo(f, c, a, m, o, a2, m2, o2);
    }
    QString DuplicateServico(const QString &f, int c, int a, int m, int o, int a2, int m2, int o2) override
    {
        return p().DuplicateServico(f, c, a, m, o, a2, m2, o2);
    }
    void DuplicateEmpreendimento(int e, int &n) override { p().DuplicateEmpreendimento(e, n); }
    void DeleteEmpreendimento(int e) override { p().DeleteEmpreendimento(e); }
    void DeleteObra(int e, int o) override { p().DeleteObra(e, o); }
    void SubstituiInsumoComposicao(const QString &fo, int io, const QString &fn, int in, int a, int m, int o,
                                   const QString &u, const QString &mq) override
    {
        p().SubstituiInsumoComposicao(fo, io, fn, in, a, m, o, u, mq);
    }
    void RenomeiaFonte(int e, const QString &fo, const QString &fn, const QString &i, const QString &s) override
    {
        p().RenomeiaFonte(e, fo, fn, i, s);
    }

private:
    // Requires the client's proxy to be non-null; Servicos hands this wrapper out only when it is.
    ZELMServerMethods &p() { return *m_c.proxy; }
    TestClient &m_c;
};

// Services handed to the forms through TMainFormServices::SetInstance. The broker and the server
// methods come from one TestClient, form lookup finds nothing, and showing a child does nothing.
class Servicos : public TMainFormServices
{
public:
    explicit Servicos(TestClient &c) : proxy(c), m_c(c) {}
    DataBroker *ConnectionBroker() const override { return &m_c.broker; }
    ZELMServerMethods *ZELMConn() const override
    {
        // const_cast is needed because the override is const but returns a mutable pointer to the
        // member wrapper. It returns null when the client has no proxy.
        return m_c.proxy ? const_cast<ProxyComGancho *>(&proxy) : nullptr;
    }
    QWidget *FormExists(const QString &) const override { return nullptr; }
    void MostraFilho(QWidget *) override {}

    ProxyComGancho proxy;

private:
    TestClient &m_c;
};

// Index form whose master is numbered on indi_nr_codigo. cdsIndicePeriodo shows the periods nested
// in each index, and cdsFonte is a second provider on the same broker, saved together with the
// master.
class FormIndiceTeste : public TDBForm
{
public:
    FormIndiceTeste()
    {
        kvFormIntegrator->Titulo = QStringLiteral("Índice");
        kvFormIntegrator->TableName = QStringLiteral("tb_indice");
        kvFormIntegrator->FieldIndex = QStringLiteral("indi_nr_codigo");
        cdsCadastro->setProviderName(QStringLiteral("dspIndice"));
        cdsIndicePeriodo = new ClientDataSet(this);
        cdsFonte = new ClientDataSet(this);
        cdsFonte->setProviderName(QStringLiteral("dspFonte"));
        cdsFonte->setBroker(cdsCadastro->broker());
    }
    void WMIniciar() override
    {
        // The nested dataset is bound after the base start has run. The check keeps a second
        // WMIniciar from binding it again.
        TDBForm::WMIniciar();
        if (!cdsIndicePeriodo->dataSetField())
            cdsIndicePeriodo->setDataSetField(cdsCadastro->fieldByName(u"qryIndicePeriodo"));
    }
    ClientDataSet *cdsIndicePeriodo;
    ClientDataSet *cdsFonte;
};

} // namespace

// One server and its data are shared by the whole run, and QtTest runs the slots in declaration
// order, so later tests depend on earlier ones. salvaNumeradoNumaTransacao takes code 1 and saves
// source TST, which erroNoSegundoDatasetDeixaOServidorComoEstava expects to find.
class TestDBFrmServidor : public QObject
{
    Q_OBJECT

    ServerProcess server;
    // Created once the server is listening, and released before the server stops.
    std::unique_ptr<TestClient> client;
    std::unique_ptr<Servicos> servicos;
    MensagensInterceptadas *msgs = nullptr;
    FormIndiceTeste *form = nullptr;

    // What the server holds now, read on a dataset of its own.
    QStringList Linhas(const QString &provedor, const QString &campos)
    {
        // A separate dataset on our broker, so the rows come from the server and not from the
        // form's unsaved data.
        ClientDataSet ds;
        ds.setBroker(&client->broker);
        ds.setProviderName(provedor);
        ds.open();
        QStringList r;
        // Each row becomes its fields joined by '|', with the wanted fields listed in campos
        // separated by ';'. With "indi_nr_codigo;indi_tx_descricao", the first saved index reads
        // "1|INCC D'água".
        for (ds.first(); !ds.eof(); ds.next()) {
            QStringList v;
            for (const QString &c : campos.split(';'))
                v << ds.fieldByName(c)->asString();
            r << v.join('|');
        }
        return r;
    }

    void NovoIndice(const QString &descricao, const QString &fonte) { NovoIndice(form, descricao, fonte); }
    // Static so the same steps can also fill the second user's form in
    // doisUsuariosSalvamAoMesmoTempo.
    static void NovoIndice(FormIndiceTeste *form, const QString &descricao, const QString &fonte)
    {
        form->actInserir->trigger();
        form->cdsCadastro->fieldByName(u"indi_tx_descricao")->setAsString(descricao);
        form->cdsIndicePeriodo->append();
        // The save replaces it by the new index's number.
        form->cdsIndicePeriodo->fieldByName(u"indi_nr_codigo")->setAsInteger(0);
        // Period 2024/1/1 is the one initTestCase creates on the server.
        form->cdsIndicePeriodo->fieldByName(u"peri_nr_ano")->setAsInteger(2024);
        form->cdsIndicePeriodo->fieldByName(u"peri_nr_mes")->setAsInteger(1);
        form->cdsIndicePeriodo->fieldByName(u"peri_nr_ordem")->setAsInteger(1);
        // Set as text with a decimal comma; salvaNumeradoNumaTransacao expects it stored as
        // 1.5000.
        form->cdsIndicePeriodo->fieldByName(u"idpr_vl_indice")->setAsString("1,5");
        form->cdsIndicePeriodo->post();
        form->cdsFonte->append();
        // The source is what can make the second provider's apply fail, as a repeated TST does.
        form->cdsFonte->fieldByName(u"font_sg_fonte")->setAsString(fonte);
        form->cdsFonte->fieldByName(u"font_tx_descricao")->setAsString("Fonte " + fonte);
        form->cdsFonte->post();
    }

private slots:
    void initTestCase()
    {
        // If the server does not start, its log becomes the failure message.
        QVERIFY2(server.start(), server.log().constData());
        client = std::make_unique<TestClient>(server.port());
        QVERIFY(client->login(QStringLiteral("suporte"), supportPassword()).startsWith(QLatin1String("OK;")));
        servicos = std::make_unique<Servicos>(*client);
        TMainFormServices::SetInstance(servicos.get());
        // Creates period 2024/1 order 1. The nested index values point to it, and
        // numeraDentroDoPrefixo counts from it.
        ClientDataSet periodo;
        periodo.setBroker(&client->broker);
        periodo.setProviderName(QStringLiteral("dspPeriodo"));
        periodo.open();
        periodo.append();
        periodo.fieldByName(u"peri_nr_ano")->setAsInteger(2024);
        periodo.fieldByName(u"peri_nr_mes")->setAsInteger(1);
        periodo.fieldByName(u"peri_nr_ordem")->setAsInteger(1);
        periodo.post();
        QCOMPARE(periodo.applyUpdates(0), 0);
    }
    void cleanupTestCase()
    {
        // The global instance is cleared first, then the client is released, then the server is
        // stopped.
        TMainFormServices::SetInstance(nullptr);
        client.reset();
        server.stop();
    }
    void init()
    {
        msgs = new MensagensInterceptadas;
        form = TChildForm::Cria<FormIndiceTeste>();
        form->show();
        QCoreApplication::processEvents();
        // Showing the form must open both the master and the second provider.
        QVERIFY(form->cdsCadastro->active() && form->cdsFonte->active());
    }
    void cleanup()
    {
        // The form is deleted before the interceptor that records its messages.
        delete form;
        delete msgs;
    }

    void salvaNumeradoNumaTransacao()
    {
        NovoIndice(QStringLiteral("INCC D'água"), QStringLiteral("TST"));
        QVERIFY2(form->actSalvarExecute(), qPrintable(msgs->mensagens.isEmpty() ? QString() : msgs->mensagens.last().texto));
        // This is the first index saved on this server, so the numbering gives 1.
        QCOMPARE(form->cdsCadastro->fieldByName(u"indi_nr_codigo")->asInteger(), 1);
        QCOMPARE(Linhas("dspIndice", "indi_nr_codigo;indi_tx_descricao"), QStringList{"1|INCC D'água"});
        QCOMPARE(form->DBFormStatus(), dbfBrowse);
        QCOMPARE(form->cdsCadastro->changeCount() + form->cdsFonte->changeCount(), 0);
        QVERIFY(Linhas("dspFonte", "font_sg_fonte").contains("TST"));
        // The nested value received the new key.
        ClientDataSet ds;
        ds.setBroker(&client->broker);
        ds.setProviderName("dspIndice");
        ds.open();
        ClientDataSet valores;
        valores.setDataSetField(ds.fieldByName(u"qryIndicePeriodo"));
        QCOMPARE(valores.recordCount(), 1);
        QCOMPARE(valores.fieldByName(u"indi_nr_codigo")->asInteger(), 1);
        // Read through a dataset of our own: the nested row carries key 1, and its value reads
        // back with four decimals.
        QCOMPARE(valores.fieldByName(u"idpr_vl_indice")->asDecimal().toString(), QString("1.5000"));
    }

    void erroNoSegundoDatasetDeixaOServidorComoEstava()
    {
        const QStringList indices = Linhas("dspIndice", "indi_nr_codigo;indi_tx_descricao");
        const QStringList fontes = Linhas("dspFonte", "font_sg_fonte");
        NovoIndice(QStringLiteral("IGP-M"), QStringLiteral("TST")); // TST exists: the server refuses it
        // TST was saved by the earlier test, so the server refuses the second provider's apply.
        // Both server lists must still equal the snapshots, which means the index applied in the
        // same save is undone.
        QVERIFY(!form->actSalvarExecute());
        QCOMPARE(msgs->mensagens.size(), 1);
        QCOMPARE(msgs->mensagens[0].tipo, mtError);
        QVERIFY(!msgs->mensagens[0].texto.isEmpty());
        QCOMPARE(Linhas("dspIndice", "indi_nr_codigo;indi_tx_descricao"), indices);
        QCOMPARE(Linhas("dspFonte", "font_sg_fonte"), fontes);
        // The form keeps everything typed, so the entry can be corrected and saved again.
        QCOMPARE(form->DBFormStatus(), dbfInsert);
        QVERIFY(form->cdsCadastro->changeCount() > 0);
        QVERIFY(form->cdsFonte->changeCount() > 0);
        // Corrected, the same save goes through.
        QVERIFY(form->cdsFonte->locate("font_sg_fonte", "TST"));
        // locate only checks that a TST row is present. last() then moves to the row NovoIndice
        // appended, which is expected to be last and is the one renamed to TS2.
        form->cdsFonte->last();
        form->cdsFonte->edit();
        form->cdsFonte->fieldByName(u"font_sg_fonte")->setAsString("TS2");
        form->cdsFonte->post();
        // mensagens already holds the earlier error, so last() always has an element to show.
        QVERIFY2(form->actSalvarExecute(), qPrintable(msgs->mensagens.last().texto));
        // The refused save may have used a number: a gap, never a repeat.
        const int codigo = form->cdsCadastro->fieldByName(u"indi_nr_codigo")->asInteger();
        QVERIFY(codigo >= 2);
        QCOMPARE(Linhas("dspIndice", "indi_nr_codigo;indi_tx_descricao").last(), QString("%1|IGP-M").arg(codigo));
    }

    void desfazerCancelaTudo()
    {
        NovoIndice(QStringLiteral("Descartado"), QStringLiteral("TS3"));
        form->actDesfazer->trigger();
        QCOMPARE(form->cdsCadastro->changeCount() + form->cdsFonte->changeCount(), 0);
        QCOMPARE(form->DBFormStatus(), dbfBrowse);
        QVERIFY(!Linhas("dspFonte", "font_sg_fonte").contains("TS3"));
    }
    // Another user saves a new index while our save's transaction is still
    // open: both saves succeed, with different numbers, each reaching its own
    // nested rows, and each window shows the number it was given.
    void doisUsuariosSalvamAoMesmoTempo()
    {
        // A second connection with its own services stands in for another user.
        TestClient outro(server.port());
        QVERIFY(outro.login(QStringLiteral("suporte"), supportPassword()).startsWith(QLatin1String("OK;")));
        Servicos servicosOutro(outro);
        // The instance is switched for the creation and show of formOutro, and later for its save
        // and deletion, so that form works through the other connection while ours keeps its own.
        TMainFormServices::SetInstance(&servicosOutro);
        std::unique_ptr<FormIndiceTeste> formOutro(TChildForm::Cria<FormIndiceTeste>());
        formOutro->show();
        QCoreApplication::processEvents();
        TMainFormServices::SetInstance(servicos.get());
        QVERIFY(formOutro->cdsCadastro->active());

        NovoIndice(QStringLiteral("Usuário A"), QStringLiteral("UA"));
        NovoIndice(formOutro.get(), QStringLiteral("Usuário B"), QStringLiteral("UB"));
        bool outroSalvou = false;
        // Runs the other user's whole save just before our Commit, while our transaction is still
        // open. The instance is switched for that save and restored afterwards.
        servicos->proxy.antesDoCommit = [&] {
            TMainFormServices::SetInstance(&servicosOutro);
            outroSalvou = formOutro->actSalvarExecute();
            TMainFormServices::SetInstance(servicos.get());
        };
        QVERIFY2(form->actSalvarExecute(), qPrintable(msgs->mensagens.isEmpty() ? QString() : msgs->mensagens.last().texto));
        QVERIFY2(outroSalvou, qPrintable(msgs->mensagens.isEmpty() ? QString() : msgs->mensagens.last().texto));
        const int a = form->cdsCadastro->fieldByName(u"indi_nr_codigo")->asInteger();
        const int b = formOutro->cdsCadastro->fieldByName(u"indi_nr_codigo")->asInteger();
        // Both saves must succeed with different numbers, and the other form's nested row must
        // hold that form's number.
        QVERIFY(a != b);
        QCOMPARE(formOutro->cdsIndicePeriodo->fieldByName(u"indi_nr_codigo")->asInteger(), b);
        QCOMPARE(formOutro->cdsCadastro->changeCount(), 0);
        const QStringList indices = Linhas("dspIndice", "indi_nr_codigo;indi_tx_descricao");
        QVERIFY(indices.contains(QString("%1|Usuário A").arg(a)));
        QVERIFY(indices.contains(QString("%1|Usuário B").arg(b)));
        ClientDataSet ds;
        ds.setBroker(&client->broker);
        ds.setProviderName("dspIndice");
        ds.open();
        ClientDataSet valores;
        valores.setDataSetField(ds.fieldByName(u"qryIndicePeriodo"));
        // For each code, locating the master row moves the nested dataset to that row's values,
        // where exactly one value must carry the same code.
        for (int codigo : {a, b}) {
            QVERIFY(ds.locate("indi_nr_codigo", codigo));
            QCOMPARE(valores.recordCount(), 1);
            QCOMPARE(valores.fieldByName(u"indi_nr_codigo")->asInteger(), codigo);
        }
        TMainFormServices::SetInstance(&servicosOutro);
        // formOutro is deleted while its own services are installed.
        formOutro.reset();
        TMainFormServices::SetInstance(servicos.get());
    }
    // A key numbered within its prefix: the order of a period within its
    // year and month, on the window and on the server.
    void numeraDentroDoPrefixo()
    {
        // Period form numbered on peri_nr_ordem, counting within year and month, the FieldsWhere
        // prefix.
        struct FormPeriodo : TDBForm
        {
            FormPeriodo()
            {
                kvFormIntegrator->Titulo = QStringLiteral("Período");
                kvFormIntegrator->TableName = QStringLiteral("tb_periodo");
                kvFormIntegrator->FieldIndex = QStringLiteral("peri_nr_ordem");
                kvFormIntegrator->FieldsWhere = {QStringLiteral("peri_nr_ano"), QStringLiteral("peri_nr_mes")};
                cdsCadastro->setProviderName(QStringLiteral("dspPeriodo"));
            }
        };
        std::unique_ptr<FormPeriodo> f(TChildForm::Cria<FormPeriodo>());
        f->show();
        QCoreApplication::processEvents();
        // 2024/1 has order 1 already (initTestCase).
        const QList<std::array<int, 3>> casos{{2024, 1, 2}, {2024, 2, 1}, {2024, 1, 3}, {2025, 1, 1}};
        for (const auto &[ano, mes, ordem] : casos) {
            f->actInserir->trigger();
            f->cdsCadastro->fieldByName(u"peri_nr_ano")->setAsInteger(ano);
            f->cdsCadastro->fieldByName(u"peri_nr_mes")->setAsInteger(mes);
            QVERIFY2(f->actSalvarExecute(), qPrintable(msgs->mensagens.isEmpty() ? QString() : msgs->mensagens.last().texto));
            QCOMPARE(f->cdsCadastro->fieldByName(u"peri_nr_ordem")->asInteger(), ordem);
            QVERIFY(Linhas("dspPeriodo", "peri_nr_ano;peri_nr_mes;peri_nr_ordem")
                        .contains(QString("%1|%2|%3").arg(ano).arg(mes).arg(ordem)));
        }
        // Four new periods plus the one from initTestCase make five rows on the server.
        QCOMPARE(Linhas("dspPeriodo", "peri_nr_ano").size(), casos.size() + 1);
    }
};

QTEST_MAIN(TestDBFrmServidor)
#include "tst_dbfrm_servidor.moc"
