/*
 * Fills the eight calculated description fields of the settings row from the price base of its
 * closed period. Preenche reads the period and the eight (source, code) pairs from the row. It
 * sends one SELECT from SQLDescricoesInsumos for the pairs it has not cached yet, maps the answer
 * with MapeiaDescricoes, and then writes or clears each description field. The cache in
 * CarregadorDescricoes belongs to a single period: a change of period empties it, and so does
 * Esquece.
 */
#include "admin/DescricoesInsumos.h"

#include "platform/dataset/ClientDataSet.h"
#include "platform/dataset/DataPacket.h"

#include <QStringList>

// The eight slots are indexed by position, and the Encargos Complementares tab builds its widget
// arrays in this same order. Each entry gives the calculated field, the source field, the code
// field and the caption, in that order.
const std::array<ParInsumoComplementar, 8> InsumosComplementares{{
    {QStringLiteral("InsumoValeTransporte"), QStringLiteral("conf_sg_fonte_transporte"),
     QStringLiteral("conf_nr_codigo_transporte"), QStringLiteral("Insumo de Vale-Transporte")},
    {QStringLiteral("InsumoValeAlimentacao"), QStringLiteral("conf_sg_fonte_refeicao"),
     QStringLiteral("conf_nr_codigo_refeicao"), QStringLiteral("Insumo de Vale-Alimentacao")},
    {QStringLiteral("InsumoServente"), QStringLiteral("conf_sg_fonte_sal_servente"),
     QStringLiteral("conf_nr_codigo_sal_servente"), QStringLiteral("Insumo do Salário do Servente")},
    {QStringLiteral("InsumoProfissional"), QStringLiteral("conf_sg_fonte_sal_profissional"),
     QStringLiteral("conf_nr_codigo_sal_profissional"), QStringLiteral("Insumo do Salário do Profissional")},
    {QStringLiteral("InsumoSeguro"), QStringLiteral("conf_sg_fonte_seguro"),
     QStringLiteral("conf_nr_codigo_seguro"), QStringLiteral("Insumo do Seguro de Vida")},
    {QStringLiteral("InsumoExameAdmissionais"), QStringLiteral("conf_sg_fonte_admissionais"),
     QStringLiteral("conf_nr_codigo_admissionais"), QStringLiteral("Insumo dos Exames Admissionais")},
    {QStringLiteral("InsumoEpi"), QStringLiteral("conf_sg_fonte_epi"), QStringLiteral("conf_nr_codigo_epi"),
     QStringLiteral("Insumo do Epi")},
    {QStringLiteral("InsumoCesta"), QStringLiteral("conf_sg_fonte_cesta"), QStringLiteral("conf_nr_codigo_cesta"),
     QStringLiteral("Insumo da Cesta Básica")},
}};

size_t qHash(const ChaveInsumo &c, size_t seed)
{
    // The hash combines both members, the same two that the defaulted operator== compares, so
    // equal keys always hash alike.
    return qHashMulti(seed, c.fonte, c.codigo);
}

namespace {

QString Aspas(const QString &texto)
{
    // The text is copied because QString::replace changes its object in place. For example, A'B
    // becomes 'A''B'.
    QString t = texto;
    return QLatin1Char('\'') + t.replace(QLatin1Char('\''), QLatin1String("''")) + QLatin1Char('\'');
}

// The pair of the row, when it names an input: a source and a code above 0.
std::optional<ChaveInsumo> ParDoRegistro(ClientDataSet &config, const ParInsumoComplementar &par)
{
    // A missing field, in either the table or the dataset, means this slot names no input.
    const Field *fonte = config.findField(par.campoFonte);
    const Field *codigo = config.findField(par.campoCodigo);
    if (!fonte || !codigo)
        return std::nullopt;
    // The source is trimmed so that it matches the keys MapeiaDescricoes builds. A null code
    // becomes 0, which the test below turns away.
    ChaveInsumo chave{fonte->asString().trimmed(), codigo->isNull() ? 0 : codigo->asInteger()};
    if (chave.fonte.isEmpty() || chave.codigo <= 0)
        return std::nullopt;
    return chave;
}

std::optional<PeriodoReferencia> PeriodoFechado(ClientDataSet &config)
{
    // The three fields describe the closed period and must all be present and non-null. Otherwise
    // there is no period, and Preenche clears every description.
    const Field *ano = config.findField(u"conf_nr_ano_fechado");
    const Field *mes = config.findField(u"conf_nr_mes_fechado");
    const Field *ordem = config.findField(u"conf_nr_ordem_fechado");
    if (!ano || !mes || !ordem || ano->isNull() || mes->isNull() || ordem->isNull())
        return std::nullopt;
    return PeriodoReferencia{ano->asInteger(), mes->asInteger(), ordem->asInteger()};
}

} // namespace

QString SQLDescricoesInsumos(const QList<ChaveInsumo> &insumos, const PeriodoReferencia &periodo)
{
    QStringList pares;
    // Each input adds one parenthesised pair, and the pairs are joined with OR. Preenche calls
    // this only with a non-empty list. With ('A', 5) and ('B', 7) the last condition reads (… =
    // 'A' AND … = 5) OR (… = 'B' AND … = 7).
    for (const ChaveInsumo &c : insumos)
        pares << QStringLiteral("(i.font_sg_fonte = %1 AND i.insu_nr_codigo = %2)").arg(Aspas(c.fonte)).arg(c.codigo);
    return QStringLiteral("SELECT i.font_sg_fonte, i.insu_nr_codigo, i.insu_tx_descricao "
                          "FROM tb_insumo i "
                          "JOIN tb_insumo_preco p ON p.font_sg_fonte = i.font_sg_fonte "
                          "AND p.insu_nr_codigo = i.insu_nr_codigo "
                          "WHERE p.peri_nr_ano = %1 AND p.peri_nr_mes = %2 AND p.peri_nr_ordem = %3 "
                          "AND (%4)")
        .arg(periodo.ano)
        .arg(periodo.mes)
        .arg(periodo.ordem)
        .arg(pares.join(QLatin1String(" OR ")));
}

QHash<ChaveInsumo, QString> MapeiaDescricoes(const DataPacket &pacote)
{
    QHash<ChaveInsumo, QString> descricoes;
    // Columns are found by name. If any of the three is absent, the map stays empty, and every
    // queried input is then cached with no description.
    const int fonte = pacote.fieldIndex(u"font_sg_fonte");
    const int codigo = pacote.fieldIndex(u"insu_nr_codigo");
    const int descricao = pacote.fieldIndex(u"insu_tx_descricao");
    if (fonte < 0 || codigo < 0 || descricao < 0)
        return descricoes;
    for (const PacketRow &r : pacote.rows)
        descricoes.insert({r.values[size_t(fonte)].toString().trimmed(), r.values[size_t(codigo)].toInt()},
                          r.values[size_t(descricao)].toString());
    return descricoes;
}

void CarregadorDescricoes::Preenche(ClientDataSet &config)
{
    const std::optional<PeriodoReferencia> periodo = PeriodoFechado(config);
    // This also covers a change to or from "no period", since descriptions are valid only for the
    // period they were read in.
    if (periodo != m_periodo) {
        m_lidos.clear();
        m_periodo = periodo;
    }
    // The keys are kept per slot so that the second loop does not read the fields again.
    std::array<std::optional<ChaveInsumo>, InsumosComplementares.size()> chaves;
    QList<ChaveInsumo> faltam;
    for (size_t i = 0; i < InsumosComplementares.size(); ++i) {
        chaves[i] = ParDoRegistro(config, InsumosComplementares[i]);
        // Inputs are only queried when there is a period. Two slots naming the same pair add it
        // once: with slots 1 and 2 both ('X', 10), faltam holds a single ('X', 10).
        if (periodo && chaves[i] && !m_lidos.contains(*chaves[i]) && !faltam.contains(*chaves[i]))
            faltam << *chaves[i];
    }
    if (!faltam.isEmpty()) {
        QHash<ChaveInsumo, QString> achados;
        // The counter goes up before the call, so a failed query is counted too.
        ++m_consultas;
        try {
            achados = MapeiaDescricoes(m_consulta(SQLDescricoesInsumos(faltam, *periodo)));
        } catch (const std::exception &) {
            // Without the price base there is nothing to describe.
        }
        // Every missing key is cached, with empty text when it was not found or the query failed.
        // That entry is what keeps the key out of the next faltam.
        for (const ChaveInsumo &c : faltam)
            m_lidos.insert(c, achados.value(c));
    }
    for (size_t i = 0; i < InsumosComplementares.size(); ++i) {
        Field *descricao = config.findField(InsumosComplementares[i].campoDescricao);
        if (!descricao)
            continue;
        const QString texto = periodo && chaves[i] ? m_lidos.value(*chaves[i]) : QString();
        // Empty text clears the field instead of storing an empty string, so the field reads as
        // null.
        if (texto.isEmpty())
            descricao->clear();
        else
            descricao->setValue(texto);
    }
}
