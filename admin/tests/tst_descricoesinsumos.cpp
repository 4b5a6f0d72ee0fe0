/*
 * Tests the loading of the eight calculated input descriptions of the settings row. Configuracao
 * builds an in-memory dataset with the closed period, the eight source/code pairs and one
 * calculated field per pair. It routes the loader's queries to responde, which records each SQL
 * text and either answers from a small catalogue or throws. The slots check the SQL text, the
 * mapping of a result packet, and one query for all pairs on open. They also check queries for
 * only the changed pair on edits, a new read after a period change, no read without a period, and
 * no retry after a query fails.
 */
#include "admin/DescricoesInsumos.h"
#include "platform/dataset/ClientDataSet.h"

#include <QtTest>

#include <stdexcept>

namespace {

// The settings row with its eight pairs, the closed period and the eight
// calculated descriptions, filled by the loader.
struct Configuracao
{
    ClientDataSet cds;
    // Every SQL text the loader sent, in order. The tests count these entries to show how many
    // queries ran.
    QStringList consultas;
    QHash<ChaveInsumo, QString> catalogo; // inputs priced in the period
    // When set, responde throws as a server without the price table would.
    bool falha = false;
    // The query callback is responde of this same object, so every query is recorded and answered
    // here.
    CarregadorDescricoes carregador{[this](const QString &sql) { return responde(sql); }};

    Configuracao()
    {
        FieldDefs &defs = cds.fieldDefs();
        defs.push_back(FieldDef(QStringLiteral("CONF_NR_CODIGO"), FieldType::SmallInt));
        for (const QString &n : {QStringLiteral("CONF_NR_ANO_FECHADO"), QStringLiteral("CONF_NR_MES_FECHADO"),
                                QStringLiteral("CONF_NR_ORDEM_FECHADO")})
            defs.push_back(FieldDef(n, FieldType::SmallInt));
        for (const ParInsumoComplementar &p : InsumosComplementares) {
            // The field names are upper-cased, and each pair adds one source column and one code
            // column, in the order of InsumosComplementares.
            defs.push_back(FieldDef(p.campoFonte.toUpper(), FieldType::String, 8));
            defs.push_back(FieldDef(p.campoCodigo.toUpper(), FieldType::Integer));
        }
        for (const ParInsumoComplementar &p : InsumosComplementares)
            cds.addCalculatedField(p.campoDescricao, FieldType::String, 200);
        // Every calculation of the row calls the loader's Preenche with the whole dataset.
        cds.onCalcFields = [this](ClientDataSet &ds) { carregador.Preenche(ds); };
    }

    // The row as the server sends it.
    void abre(QVariantList linha)
    {
        DataPacket p;
        p.fields = cds.fieldDefs();
        // Missing trailing values become nulls, so a test can give only the leading values. For
        // example, the six values in outroPeriodoLeDeNovo fill the code, the period and the first
        // pair only.
        while (linha.size() < int(p.fields.size()))
            linha << QVariant();
        p.appendRow(std::vector<QVariant>(linha.begin(), linha.end()));
        cds.setData(p);
    }

    DataPacket responde(const QString &sql)
    {
        consultas << sql;
        if (falha)
            throw std::runtime_error("Table unknown TB_INSUMO_PRECO");
        DataPacket p;
        p.fields.push_back(FieldDef(QStringLiteral("FONT_SG_FONTE"), FieldType::String, 8));
        p.fields.push_back(FieldDef(QStringLiteral("INSU_NR_CODIGO"), FieldType::Integer));
        p.fields.push_back(FieldDef(QStringLiteral("INSU_TX_DESCRICAO"), FieldType::String, 250));
        // A catalogue entry is returned only when the SQL holds its exact condition text. An input
        // left out of the query therefore gets no row back.
        for (auto it = catalogo.cbegin(); it != catalogo.cend(); ++it)
            if (sql.contains(QStringLiteral("'%1' AND i.insu_nr_codigo = %2)").arg(it.key().fonte).arg(it.key().codigo)))
                p.appendRow({it.key().fonte, it.key().codigo, it.value()});
        return p;
    }

    QString descricao(const char *campo) const { return cds.fieldByName(QString::fromLatin1(campo))->asString(); }
    void par(const char *fonte, const char *codigo, const QVariant &f, const QVariant &c)
    {
        cds.fieldByName(QString::fromLatin1(fonte))->setValue(f);
        cds.fieldByName(QString::fromLatin1(codigo))->setValue(c);
    }
};

} // namespace

class TstDescricoesInsumos : public QObject
{
    Q_OBJECT
private slots:
    void sqlDeUmaConsulta()
    {
        // The apostrophe in the second source must come out doubled, and the pairs are joined by
        // OR in the order given.
        const QString sql = SQLDescricoesInsumos({{QStringLiteral("ZELM"), 10}, {QStringLiteral("O'BRA"), 7}},
                                                 {2024, 3, 1});
        QCOMPARE(sql, QStringLiteral(
                          "SELECT i.font_sg_fonte, i.insu_nr_codigo, i.insu_tx_descricao FROM tb_insumo i "
                          "JOIN tb_insumo_preco p ON p.font_sg_fonte = i.font_sg_fonte "
                          "AND p.insu_nr_codigo = i.insu_nr_codigo "
                          "WHERE p.peri_nr_ano = 2024 AND p.peri_nr_mes = 3 AND p.peri_nr_ordem = 1 "
                          "AND ((i.font_sg_fonte = 'ZELM' AND i.insu_nr_codigo = 10) OR "
                          "(i.font_sg_fonte = 'O''BRA' AND i.insu_nr_codigo = 7))"));
    }

    void mapeiaPorFonteECodigo()
    {
        DataPacket p;
        p.fields.push_back(FieldDef(QStringLiteral("FONT_SG_FONTE"), FieldType::FixedChar, 8));
        p.fields.push_back(FieldDef(QStringLiteral("INSU_NR_CODIGO"), FieldType::Integer));
        p.fields.push_back(FieldDef(QStringLiteral("INSU_TX_DESCRICAO"), FieldType::String, 250));
        // The padded fixed-char source must map under the trimmed key, because the lookup below
        // uses the source without blanks.
        p.appendRow({QStringLiteral("ZELM    "), 10, QStringLiteral("Servente")});
        p.appendRow({QStringLiteral("SINAPI"), 10, QStringLiteral("Pedreiro")});
        const auto m = MapeiaDescricoes(p);
        QCOMPARE(m.size(), 2);
        QCOMPARE(m.value({QStringLiteral("ZELM"), 10}), QStringLiteral("Servente"));
        QCOMPARE(m.value({QStringLiteral("SINAPI"), 10}), QStringLiteral("Pedreiro"));
    }

    // Opening the row reads all eight inputs with one query; pairs without a
    // source or a code, and inputs without a price in the period, stay empty.
    void umaConsultaParaOsOito()
    {
        Configuracao c;
        c.catalogo = {{{QStringLiteral("ZELM"), 1}, QStringLiteral("Vale-transporte")},
                      {{QStringLiteral("ZELM"), 2}, QStringLiteral("Refeição")},
                      {{QStringLiteral("SINAPI"), 3}, QStringLiteral("Servente")},
                      {{QStringLiteral("SINAPI"), 4}, QStringLiteral("Pedreiro")},
                      {{QStringLiteral("ZELM"), 5}, QStringLiteral("Seguro")},
                      {{QStringLiteral("ZELM"), 6}, QStringLiteral("Exames")}};
        // The values are the code, year, month and order, then the eight pairs. The seventh pair
        // has a zero code and the eighth a null source, so neither may appear in the query.
        QVariantList linha{1, 2024, 3, 1};
        linha << "ZELM" << 1 << "ZELM" << 2 << "SINAPI" << 3 << "SINAPI" << 4 << "ZELM" << 5 << "ZELM" << 6
              << "ZELM" << 0   // no code
              << QVariant() << 9; // no source
        c.abre(linha);
        QCOMPARE(c.consultas.size(), 1);
        QCOMPARE(c.descricao("InsumoValeTransporte"), QStringLiteral("Vale-transporte"));
        QCOMPARE(c.descricao("InsumoValeAlimentacao"), QStringLiteral("Refeição"));
        QCOMPARE(c.descricao("InsumoServente"), QStringLiteral("Servente"));
        QCOMPARE(c.descricao("InsumoProfissional"), QStringLiteral("Pedreiro"));
        QCOMPARE(c.descricao("InsumoSeguro"), QStringLiteral("Seguro"));
        QCOMPARE(c.descricao("InsumoExameAdmissionais"), QStringLiteral("Exames"));
        QCOMPARE(c.descricao("InsumoEpi"), QString());
        QCOMPARE(c.descricao("InsumoCesta"), QString());
        // Each pair's condition ends with "= code)". The absence of "= 0)" and "= 9)" shows both
        // incomplete pairs were left out.
        QVERIFY(!c.consultas[0].contains(QLatin1String("= 0)")));
        QVERIFY(!c.consultas[0].contains(QLatin1String("= 9)")));

        // A change reads only the input that changed.
        c.cds.edit();
        // The epi pair now points at an input that was already read. Its description appears while
        // the query count stays at one.
        c.par("conf_sg_fonte_epi", "conf_nr_codigo_epi", "ZELM", 6);
        QCOMPARE(c.descricao("InsumoEpi"), QStringLiteral("Exames"));
        QCOMPARE(c.consultas.size(), 1);
        // With a code but no source the pair is incomplete, so no query is sent.
        c.cds.fieldByName(u"conf_nr_codigo_cesta")->setValue(77); // no source yet: nothing to read
        QCOMPARE(c.consultas.size(), 1);
        // Completing the pair sends a second query holding only that pair. The catalogue has
        // nothing for code 77, so the description stays empty.
        c.cds.fieldByName(u"conf_sg_fonte_cesta")->setValue("ZELM");
        QCOMPARE(c.consultas.size(), 2);
        QVERIFY(c.consultas[1].contains(QLatin1String("(i.font_sg_fonte = 'ZELM' AND i.insu_nr_codigo = 77)")));
        QVERIFY(!c.consultas[1].contains(QLatin1String(" OR ")));
        QCOMPARE(c.descricao("InsumoCesta"), QString());
        // Posting sends no new query, since no pair changed.
        c.cds.post();
        QCOMPARE(c.consultas.size(), 2);

        // Clearing a code clears its description without a query.
        c.cds.edit();
        // Clearing a code empties its description at once, and the count stays at two.
        c.cds.fieldByName(u"conf_nr_codigo_transporte")->clear();
        QCOMPARE(c.descricao("InsumoValeTransporte"), QString());
        QCOMPARE(c.consultas.size(), 2);
    }

    void outroPeriodoLeDeNovo()
    {
        Configuracao c;
        c.catalogo = {{{QStringLiteral("ZELM"), 1}, QStringLiteral("Vale-transporte")}};
        QVariantList linha{1, 2024, 3, 1, "ZELM", 1};
        c.abre(linha);
        QCOMPARE(c.consultas.size(), 1);
        c.cds.edit();
        // Changing the month changes the period, so the pair is read again with month 4 in the
        // condition.
        c.cds.fieldByName(u"conf_nr_mes_fechado")->setValue(4);
        QCOMPARE(c.consultas.size(), 2);
        QVERIFY(c.consultas[1].contains(QLatin1String("p.peri_nr_mes = 4 ")));
    }

    void semPeriodoFechadoNadaEhLido()
    {
        Configuracao c;
        c.catalogo = {{{QStringLiteral("ZELM"), 1}, QStringLiteral("Vale-transporte")}};
        // Year, month and order are null. With no closed period no query is sent at all.
        c.abre({1, QVariant(), QVariant(), QVariant(), "ZELM", 1});
        QVERIFY(c.consultas.isEmpty());
        QCOMPARE(c.descricao("InsumoValeTransporte"), QString());
    }

    // Until the price base exists the query fails: the descriptions stay
    // empty and the failing query is not repeated on every change.
    void semBaseDePrecosFicamVazias()
    {
        Configuracao c;
        c.falha = true;
        // The failing query is sent once, for both pairs together.
        c.abre({1, 2024, 3, 1, "ZELM", 1, "ZELM", 2});
        QCOMPARE(c.consultas.size(), 1);
        QCOMPARE(c.descricao("InsumoValeTransporte"), QString());
        c.cds.edit();
        c.cds.fieldByName(u"conf_nr_codigo_refeicao")->setValue(2);
        // No query follows the failure, so the count is still one.
        QCOMPARE(c.consultas.size(), 1);
    }
};

QTEST_GUILESS_MAIN(TstDescricoesInsumos)
#include "tst_descricoesinsumos.moc"
