/*
 * Tests how TImpressaoResultado turns a search result into a printed report, and how TDBFindForm
 * reaches that report. Pesquisa supplies a three-row services dataset and a one-row company
 * dataset, grade builds grid column descriptions, and posicoes reads back where each report column
 * landed. Each test first calls PreparaRelatorio and only then reads Colunas, Criterio, Titulo or
 * Relatorio().generate(). The cases cover column stretching, the switch from single-line text to
 * memo, striping across repeated prints, PDF text checked with pdftotext, and the whole dialog
 * path through a fake server to a preview window. The composition-list callback and the
 * ImprimeResultado hook are global, so each test that sets them also clears them.
 */
#include "ServidorFalso.h"
#include "framework/DBFindFrm.h"
#include "framework/DBFindFrmImpressao.h"
#include "framework/MensagensInterceptadas.h"
#include "platform/report/ReportPreview.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/report/ReportPainter.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

namespace {

using Posicoes = QList<QPair<int, int>>; // (Left, Width) de cada coluna

// Fixture holding the two datasets every report test reads. tamanhoDescricao sets the size of the
// description field, so the memo threshold can be probed at 110 against 111.
struct Pesquisa
{
    ClientDataSet resultado;
    ClientDataSet empresa;

    // The default of 250 holds the 120-character description of the second row whole.
    explicit Pesquisa(int tamanhoDescricao = 250)
    {
        resultado.fieldDefs() = {FieldDef(QStringLiteral("SERV_NR_CODIGO"), FieldType::Integer),
                                 FieldDef(QStringLiteral("FONT_SG_FONTE"), FieldType::String, 8),
                                 FieldDef(QStringLiteral("SERV_TX_DESCRICAO"), FieldType::String, tamanhoDescricao),
                                 FieldDef(QStringLiteral("SERV_SG_UNIDADE"), FieldType::String, 6),
                                 FieldDef::decimal(QStringLiteral("SVPR_VL_PRECO"), FieldType::BCD, 18, 2),
                                 FieldDef(QStringLiteral("SERV_TX_OBSERVACAO"), FieldType::Memo)};
        resultado.createDataSet();
        // With this format the price 1234.5 prints as 1.234,50, which is what resultadoEmPdf looks
        // for.
        resultado.fieldByName(u"SVPR_VL_PRECO")->setDisplayFormat(QStringLiteral("#,##0.00"));
        resultado.appendRecord({123, "ZELM", "Alvenaria de tijolos", "m2", "1234.5", QVariant()});
        // The 120 'x' characters are the long text that textoLongoImprimeComoMemo counts on the
        // page.
        resultado.appendRecord({45678, "SINAPI", QString(120, u'x'), "m3", "7", QVariant()});
        resultado.appendRecord({9, "ZELM", "Pintura", "m2", "0.5", QVariant()});
        resultado.first();

        empresa.fieldDefs() = {FieldDef(QStringLiteral("empr_nr_codigo"), FieldType::SmallInt),
                               FieldDef(QStringLiteral("empr_tx_nome"), FieldType::String, 50),
                               FieldDef(QStringLiteral("empr_tx_endereco"), FieldType::String, 50),
                               FieldDef(QStringLiteral("empr_tx_complemento"), FieldType::String, 30),
                               FieldDef(QStringLiteral("empr_tx_bairro"), FieldType::String, 30),
                               FieldDef(QStringLiteral("empr_tx_cidade"), FieldType::String, 30),
                               FieldDef(QStringLiteral("empr_sg_estado"), FieldType::FixedChar, 2),
                               FieldDef(QStringLiteral("empr_nr_cnpj_cpf"), FieldType::String, 14),
                               FieldDef(QStringLiteral("empr_im_logotipo"), FieldType::Blob)};
        // The calculated field and its handler are set before createDataSet, and enderecoDaEmpresa
        // checks the value the handler builds.
        empresa.addCalculatedField(QStringLiteral("Endereco_Empresa"), FieldType::String, 255);
        empresa.onCalcFields = [](ClientDataSet &ds) { TImpressaoResultado::cdsEmpresaCalcFields(ds); };
        empresa.createDataSet();
        // The mask turns 12345678000199 into 12.345.678/0001-99 in the address line.
        empresa.fieldByName(u"empr_nr_cnpj_cpf")->setEditMask(QStringLiteral("00\\.000\\.000/0000-00;0;_"));
        // The empty complement shows up as the double space after "Rua A, 10" in the expected
        // address.
        empresa.appendRecord({1, "Construtora Exemplo", "Rua A, 10", "", "Centro", "Cidade", "SE",
                              "12345678000199", QVariant()});
    }
};

// Builds one column per width, captioned "Coluna N" and bound to the field at i % 5. A sixth width
// would wrap back to SERV_NR_CODIGO.
QList<TColunaGrade> grade(const QList<int> &larguras)
{
    static const char *campos[] = {"SERV_NR_CODIGO", "FONT_SG_FONTE", "SERV_TX_DESCRICAO", "SERV_SG_UNIDADE",
                                   "SVPR_VL_PRECO"};
    QList<TColunaGrade> g;
    for (qsizetype i = 0; i < larguras.size(); ++i)
        g.append({QStringLiteral("Coluna %1").arg(i + 1), larguras[i], QString::fromLatin1(campos[i % 5])});
    return g;
}

// Gives each report column's (Left, Width) in order, so a whole layout can be compared in one
// QCOMPARE.
Posicoes posicoes(const TImpressaoResultado &impressao)
{
    Posicoes p;
    for (const auto &c : impressao.Colunas())
        p.append({c->Left(), c->Width()});
    return p;
}

} // namespace

class TstDBFindFrmImpressao : public QObject
{
    Q_OBJECT
private slots:
    void umaColunaOcupaTodaALargura();
    void colunasAjustadasALargura_data();
    void colunasAjustadasALargura();
    void textoLongoImprimeComoMemo_data();
    void textoLongoImprimeComoMemo();
    void criterioETitulo();
    void segundaImpressaoRepeteColunasEZebraBranca();
    void enderecoDaEmpresa();
    void linhasDosServicosParaAsComposicoes();
    void resultadoEmPdf();
    void dialogoImprimeSeuResultado();
};

// A single 60-wide column starting at 1 stretches to width 1019, so it ends at 1020. Its caption
// prints in upper case.
void TstDBFindFrmImpressao::umaColunaOcupaTodaALargura()
{
    Pesquisa p;
    TImpressaoResultado impressao(&p.resultado, &p.empresa);
    impressao.PreparaRelatorio({{QStringLiteral("Unidade"), 60, QStringLiteral("SERV_SG_UNIDADE")}},
                               QStringLiteral("([Unidade] = 'm2')"), QStringLiteral("Localização de Serviços"));
    QCOMPARE(posicoes(impressao), Posicoes({{1, 1019}}));
    const TReportColumn &c = *impressao.Colunas().front();
    QCOMPARE(c.Caption(), QStringLiteral("UNIDADE"));
    QCOMPARE(c.TextType(), ttString);
    QCOMPARE(c.TopTitle(), 85);
    QCOMPARE(c.TopDetail(), 2);
    // In millimetres on the page: from 1 to 1020 screen pixels of the margin.
    QVERIFY(qAbs(c.DetailText()->left - 25.4 / 96) < 1e-9);
    // The right edge, pixel 1020, converts to 1020 × 25.4 / 96 = 269.875 mm.
    QVERIFY(qAbs(c.DetailText()->left + c.DetailText()->width - 1020 * 25.4 / 96) < 1e-9);
    const ReportDocument doc = impressao.Relatorio().generate();
    QCOMPARE(doc.pageCount(), 1);
    QVERIFY(doc.pages[0].texts().contains(QStringLiteral("UNIDADE")));
    // Only rows 1 and 3 have unit m2, so exactly two text items equal "m2".
    QCOMPARE(doc.pages[0].texts().count(QStringLiteral("m2")), 2);
}

// Columns are laid out from 1 with a 10-pixel gap, and the widest column takes up the difference
// so the last one ends at 1020.
void TstDBFindFrmImpressao::colunasAjustadasALargura_data()
{
    QTest::addColumn<QList<int>>("larguras");
    QTest::addColumn<Posicoes>("esperado");
    // For example: 1 + 100 + 10 = 111, then 111 + 849 + 10 = 970, and 970 + 50 = 1020. The
    // 300-wide column grows by 549.
    QTest::newRow("a mais larga cresce") << QList<int>{100, 300, 50} << Posicoes{{1, 100}, {111, 849}, {970, 50}};
    QTest::newRow("empate: a primeira") << QList<int>{100, 100} << Posicoes{{1, 909}, {920, 100}};
    // Here 1 + 800 + 10 + 400 = 1211 overshoots by 191, so the 800 column shrinks to 609 and 620 +
    // 400 = 1020.
    QTest::newRow("largas demais: encolhe") << QList<int>{800, 400} << Posicoes{{1, 609}, {620, 400}};
    QTest::newRow("ja termina em 1020") << QList<int>{1019} << Posicoes{{1, 1019}};
    QTest::newRow("mais larga no fim") << QList<int>{50, 60, 200} << Posicoes{{1, 50}, {61, 60}, {131, 889}};
}

// Runs each layout with no criterion and no title. Only the geometry is compared.
void TstDBFindFrmImpressao::colunasAjustadasALargura()
{
    QFETCH(QList<int>, larguras);
    QFETCH(Posicoes, esperado);
    Pesquisa p;
    TImpressaoResultado impressao(&p.resultado, &p.empresa);
    impressao.PreparaRelatorio(grade(larguras), QString(), QString());
    QCOMPARE(posicoes(impressao), esperado);
}

// The boundary sits between description sizes 110 and 111. At 110 the column prints as one line;
// at 111 it becomes a memo.
void TstDBFindFrmImpressao::textoLongoImprimeComoMemo_data()
{
    QTest::addColumn<int>("tamanho");
    QTest::addColumn<int>("tipo");
    QTest::newRow("110 caracteres: uma linha") << 110 << int(ttString);
    QTest::newRow("111 caracteres: memo") << 111 << int(ttMemo);
}

void TstDBFindFrmImpressao::textoLongoImprimeComoMemo()
{
    QFETCH(int, tamanho);
    QFETCH(int, tipo);
    Pesquisa p(tamanho);
    TImpressaoResultado impressao(&p.resultado, &p.empresa);
    impressao.PreparaRelatorio({{QStringLiteral("Código"), 60, QStringLiteral("SERV_NR_CODIGO")},
                                {QStringLiteral("Descrição"), 200, QStringLiteral("SERV_TX_DESCRICAO")},
                                {QStringLiteral("Observação"), 700, QStringLiteral("SERV_TX_OBSERVACAO")}},
                               QString(), QString());
    QCOMPARE(int(impressao.Colunas()[1]->TextType()), tipo);
    // The Observação column is a Memo field.
    QCOMPARE(impressao.Colunas()[2]->TextType(), ttMemo); // memo fields always
    const ReportDocument doc = impressao.Relatorio().generate();
    const QStringList textos = doc.pages[0].texts();
    // The x's of the second row (120 cut to the field's size): cut to the
    // column on one line, or wrapped whole over several lines of a taller row.
    int xs = 0;
    int linhas = 0;
    for (const QString &t : textos) {
        if (t.startsWith(u'x')) {
            xs += t.size();
            ++linhas;
        }
    }
    if (tipo == ttMemo) {
        QCOMPARE(xs, tamanho);
        QVERIFY(linhas > 1);
    } else {
        QVERIFY(xs < tamanho);
        QCOMPARE(linhas, 1);
    }
    // The short first description fits, so it prints as exactly one text item whichever type the
    // column has.
    QCOMPARE(textos.filter(QStringLiteral("Alvenaria de tijolos")).size(), 1);
}

// The criterion is kept verbatim. The title takes "SERVIÇOS" from the label "Localização de
// Serviços" and prints it in upper case after a fixed prefix. The page also carries the criterion
// header, the page count, the form name and the company name.
void TstDBFindFrmImpressao::criterioETitulo()
{
    Pesquisa p;
    TImpressaoResultado impressao(&p.resultado, &p.empresa);
    const QString filtro = QStringLiteral("([Descrição] contém 'tijolo') e ([Fonte] = 'ZELM')");
    impressao.PreparaRelatorio(grade({100, 60}), filtro, QStringLiteral("Localização de Serviços"));
    QCOMPARE(impressao.Criterio()->text, filtro);
    QCOMPARE(impressao.Titulo()->caption, QStringLiteral("RESULTADO DA PESQUISA DE SERVIÇOS"));
    const QStringList textos = impressao.Relatorio().generate().pages[0].texts();
    QVERIFY(textos.contains(QStringLiteral("ARGUMENTO DE PESQUISA")));
    // The texts are joined before searching, so the check still passes if the criterion is split
    // across several text items.
    QVERIFY(textos.join(u' ').contains(filtro));
    QVERIFY(textos.contains(QStringLiteral("Página 1 de 1")));
    QVERIFY(textos.contains(QStringLiteral("DBFindFrm")));
    QVERIFY(textos.contains(QStringLiteral("Construtora Exemplo")));

    // A dialog whose title label was never set.
    impressao.PreparaRelatorio(grade({100, 60}), filtro, QString());
    QCOMPARE(impressao.Titulo()->caption, QStringLiteral("RESULTADO DA PESQUISA DE "));
}

// A second PreparaRelatorio keeps the column layout from the first call, and both prints start the
// stripes with white.
void TstDBFindFrmImpressao::segundaImpressaoRepeteColunasEZebraBranca()
{
    Pesquisa p;
    TImpressaoResultado impressao(&p.resultado, &p.empresa);
    // Returns the brush of the first rectangle whose top matches the detail offset. If none is
    // found it returns an invalid QColor, which then fails the comparison with white.
    auto primeiraCor = [](const ReportDocument &doc) {
        const double topoDetalhe = 6.35 + 26.7;
        for (const ReportPrimitive &pr : doc.pages[0].items) {
            if (pr.kind == ReportPrimitive::Rect && qAbs(pr.rect.top() - topoDetalhe) < 1e-6)
                return pr.brush;
        }
        return QColor();
    };
    impressao.PreparaRelatorio(grade({100, 60, 300}), QString(), QString());
    const ReportDocument primeira = impressao.Relatorio().generate();
    QCOMPARE(primeiraCor(primeira), QColor(Qt::white));
    const Posicoes antes = posicoes(impressao);

    impressao.PreparaRelatorio(grade({70}), QString(), QString()); // the grid changed since
    QCOMPARE(posicoes(impressao), antes);
    const ReportDocument segunda = impressao.Relatorio().generate();
    QCOMPARE(primeiraCor(segunda), QColor(Qt::white));
    // 3 rows: white, grey, white.
    int cinzas = 0;
    for (const ReportPrimitive &pr : segunda.pages[0].items)
        cinzas += pr.kind == ReportPrimitive::Rect && pr.brush == QColor(238, 242, 239);
    QCOMPARE(cinzas, 1);
}

void TstDBFindFrmImpressao::enderecoDaEmpresa()
{
    Pesquisa p;
    // Moves onto the company row before the calculated address is read.
    p.empresa.first();
    QCOMPARE(p.empresa.fieldByName(u"Endereco_Empresa")->asString(),
             QStringLiteral("Rua A, 10  Centro Cidade-SE CNPJ : 12.345.678/0001-99"));
}

// The cursor is left on the last row, yet all three rows come back in dataset order.
void TstDBFindFrmImpressao::linhasDosServicosParaAsComposicoes()
{
    Pesquisa p;
    p.resultado.last();
    const QStringList linhas = LinhasServicosEncontrados(p.resultado);
    QCOMPARE(linhas.size(), 3);
    QCOMPARE(linhas[0], QStringLiteral("   123/ZELM      - Alvenaria de tijolos"));
    // In each line the code is right-aligned in characters 0–5, followed by '/', and the source
    // sits in the following 8 characters. The next two checks slice exactly those ranges.
    QCOMPARE(linhas[1].left(16), QStringLiteral(" 45678/SINAPI   "));
    QCOMPARE(linhas[1].mid(0, 6).trimmed(), QStringLiteral("45678"));
    QCOMPARE(linhas[1].mid(7, 8).trimmed(), QStringLiteral("SINAPI"));

    QVERIFY(!EnviaParaRelacaoComposicoes(linhas)); // no window registered yet
    QStringList recebidas;
    RegistraRelacaoComposicoes([&](const QStringList &s) { recebidas = s; });
    QVERIFY(EnviaParaRelacaoComposicoes(linhas));
    QCOMPARE(recebidas, linhas);
    // The callback is global, so it is cleared here to leave no receiver for later tests.
    RegistraRelacaoComposicoes(nullptr);
}

// Needs pdftotext on the PATH and fails when it is missing. Setting REPORT_KEEP_PDF copies the PDF
// to that path for inspection.
void TstDBFindFrmImpressao::resultadoEmPdf()
{
    Pesquisa p;
    TImpressaoResultado impressao(&p.resultado, &p.empresa);
    impressao.PreparaRelatorio(grade({60, 60, 400, 50, 90}), QStringLiteral("([Fonte] = 'ZELM')"),
                               QStringLiteral("Localização de Serviços"));
    QTemporaryDir dir;
    const QString arquivo = dir.filePath(QStringLiteral("resultado.pdf"));
    QVERIFY(ReportPainter::savePdf(impressao.Relatorio().generate(), arquivo));
    if (qEnvironmentVariableIsSet("REPORT_KEEP_PDF"))
        QFile::copy(arquivo, qEnvironmentVariable("REPORT_KEEP_PDF"));
    const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    QVERIFY(!pdftotext.isEmpty());
    QProcess proc;
    proc.start(pdftotext, {QStringLiteral("-layout"), arquivo, QStringLiteral("-")});
    // Waits up to 60 s for pdftotext to finish.
    QVERIFY(proc.waitForFinished(60000));
    const QString texto = QString::fromUtf8(proc.readAllStandardOutput());
    for (const QString &esperado : {QStringLiteral("RESULTADO DA PESQUISA DE SERVIÇOS"),
                                    QStringLiteral("ARGUMENTO DE PESQUISA"), QStringLiteral("([Fonte] = 'ZELM')"),
                                    QStringLiteral("Alvenaria de tijolos"), QStringLiteral("1.234,50"),
                                    QStringLiteral("Página 1 de 1"), QStringLiteral("COLUNA 3")})
        QVERIFY2(texto.contains(esperado), qPrintable(esperado));
}

// Drives the real dialog. The fake server answers every services select with the same two rows,
// whatever SQL it receives, and serves the company row through dspSQL.
void TstDBFindFrmImpressao::dialogoImprimeSeuResultado()
{
    MensagensInterceptadas mensagens;
    ServidorFalso srv;
    DataPacket servicos;
    servicos.fields = {FieldDef("serv_nr_codigo", FieldType::Integer), FieldDef("font_sg_fonte", FieldType::String, 8),
                       FieldDef("serv_tx_descricao", FieldType::String, 250)};
    servicos.appendRow({10, "ZELM", "Escavação manual"});
    servicos.appendRow({20, "SINAPI", "Aterro compactado"});
    srv.provedores["dspServico"] = {"tb_servico", servicos};
    // The SQL argument is ignored, so the search returns both rows regardless of the criterion
    // typed.
    srv.aoSelecionar = [servicos](const QString &) { return servicos; };
    Pesquisa modelo; // the company row as the server keeps it
    srv.provedores["dspSQL"] = {"tb_empresa", modelo.empresa.data()};
    ClientDataSet base;
    base.setProviderName("dspServico");
    base.setBroker(&srv);
    base.open();

    std::unique_ptr<TDBFindForm> dlg(TChildForm::Cria<TDBFindForm>());
    dlg->BaseClient = &base;
    dlg->SQLFind = {"SELECT a.serv_nr_codigo, a.font_sg_fonte, a.serv_tx_descricao", "FROM tb_servico a"};
    dlg->FieldSearch = "serv_tx_descricao";
    dlg->Inicializa();
    dlg->LblTitulo->setText(QStringLiteral("Localização de Serviços"));
    dlg->resize(900, 600);
    dlg->show(); // the grid's columns get their widths
    dlg->btnLocalizarClick();
    QCOMPARE(dlg->cdsFind->recordCount(), 2);

    // InstalaImpressaoResultado and TextoFiltro must be set before the button is clicked, because
    // the preview shows that criterion text.
    InstalaImpressaoResultado();
    TextoFiltro = QStringLiteral("([Descrição] contém 'a')");
    dlg->dxButton2->click(); // "Visualizar"
    ReportPreview *preview = nullptr;
    // The preview is found among the top-level windows. If several exist, the last one listed is
    // used.
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (auto *p = qobject_cast<ReportPreview *>(w))
            preview = p;
    }
    QVERIFY(preview);
    const QStringList textos = preview->document().pages[0].texts();
    QVERIFY(textos.contains(QStringLiteral("RESULTADO DA PESQUISA DE SERVIÇOS")));
    QVERIFY(textos.contains(QStringLiteral("([Descrição] contém 'a')")));
    QVERIFY(textos.contains(QStringLiteral("Construtora Exemplo"))); // the company read through dspSQL
    // The address line wraps in its memo.
    QVERIFY(textos.join(u' ').contains(QStringLiteral("Centro Cidade-SE CNPJ : 12.345.678/0001-99")));
    QVERIFY(textos.contains(QStringLiteral("Escavação manual")));
    QVERIFY(textos.contains(QStringLiteral("Aterro compactado")));
    preview->close();

    // The services found go to the composition list, and the dialog closes.
    QStringList recebidas;
    RegistraRelacaoComposicoes([&](const QStringList &s) { recebidas = s; });
    // The popup menu's second action sends the found rows, formatted like
    // LinhasServicosEncontrados, to the registered receiver.
    dlg->pupServico->actions().at(1)->trigger();
    RegistraRelacaoComposicoes(nullptr);
    QCOMPARE(recebidas, QStringList({"    10/ZELM      - Escavação manual", "    20/SINAPI    - Aterro compactado"}));
    // Resets the static print hook so the dialog no longer reaches this report path.
    TDBFindForm::ImprimeResultado = nullptr;
}

// QTEST_MAIN provides the application object that the shown dialog and preview need.
QTEST_MAIN(TstDBFindFrmImpressao)
#include "tst_dbfindfrmimpressao.moc"
