#pragma once

#include <QHash>
#include <QList>
#include <QString>

#include <array>
#include <functional>
#include <optional>

class ClientDataSet;
struct DataPacket;

// The eight complementary-charge inputs of the settings row: each is a
// (source, code) pair with a calculated description.
struct ParInsumoComplementar
{
    QString campoDescricao; // the calculated field
    QString campoFonte;
    QString campoCodigo;
    QString legenda;        // caption on the page
};
extern const std::array<ParInsumoComplementar, 8> InsumosComplementares;

struct ChaveInsumo
{
    QString fonte;
    int codigo = 0;
    bool operator==(const ChaveInsumo &) const = default;
};
size_t qHash(const ChaveInsumo &c, size_t seed = 0);

struct PeriodoReferencia
{
    int ano = 0;
    int mes = 0;
    int ordem = 0;
    bool operator==(const PeriodoReferencia &) const = default;
};

// One SELECT for the descriptions of every listed input that has a price
// row in the period; the sources are quoted with apostrophes doubled. The
// same text serves both kinds of data base.
QString SQLDescricoesInsumos(const QList<ChaveInsumo> &insumos, const PeriodoReferencia &periodo);

// The descriptions of the packet that SQLDescricoesInsumos's query returns.
QHash<ChaveInsumo, QString> MapeiaDescricoes(const DataPacket &pacote);

// Fills the eight descriptions of the settings row from one query per
// change: inputs already read for the row's closed period are not read
// again, and the missing ones go in one SELECT. A query that fails (the
// price base may not exist on the server yet) leaves those descriptions
// empty and is not repeated for them.
class CarregadorDescricoes
{
public:
    using Consulta = std::function<DataPacket(const QString &sql)>;
    explicit CarregadorDescricoes(Consulta consulta) : m_consulta(std::move(consulta)) {}

    // For the calculated-fields event of the settings dataset.
    void Preenche(ClientDataSet &config);
    // Forgets what was read (after the row is read again from the server).
    void Esquece() { m_lidos.clear(); }

    int Consultas() const { return m_consultas; }

private:
    Consulta m_consulta;
    std::optional<PeriodoReferencia> m_periodo;
    QHash<ChaveInsumo, QString> m_lidos; // empty text: no price row in the period
    int m_consultas = 0;
};
