/*
 * Plays the data broker, the server methods and the main window's services in one object. It
 * registers itself as the TMainFormServices instance while it exists, so windows reach it without
 * a real connection. provedores holds each provider's committed table. Between StartTransaction
 * and Commit or Rollback, Atual returns a copy in m_pendente, made the first time a provider is
 * used, so opens, applies and MaxValue see uncommitted work while the committed rows stay as they
 * were. Commit copies the pending tables back and Rollback drops them. chamadas records opens,
 * applies, transaction calls, Selects and MaxValue calls in order.
 */
#pragma once

// An application server in memory for the form tests: named providers over
// tables, one transaction per "connection", MaxValue, Select, and failures
// on demand. Every call is logged in order.

#include "framework/MainFormServices.h"
#include "framework/ZELMServerMethods.h"
#include "platform/dataset/DataBroker.h"
#include "platform/dataset/DataSetError.h"

#include <QHash>
#include <QStringList>

#include <functional>

class ServidorFalso : public DataBroker, public ZELMServerMethods, public TMainFormServices
{
public:
    struct Tabela
    {
        QString nome;     // table name for MaxValue
        DataPacket dados; // committed rows (fields carry the key flags)
    };

    QHash<QString, Tabela> provedores; // by provider name
    QStringList chamadas;
    // Every delta given to applyUpdates, kept even when that apply fails.
    QList<DataPacket> deltas;
    // provider -> message: its next apply fails with that message
    QHash<QString, QString> falhaNoApply;
    std::function<void()> antesDoApply; // runs before each apply
    // Answers Select when set; without it, Select returns an empty packet.
    std::function<DataPacket(const QString &sql)> aoSelecionar;
    QStringList selects;
    // Counts StartTransaction calls and is never decreased.
    int transacoes = 0;

    // Construction registers this object as the services instance, and destruction sets the
    // instance to null.
    ServidorFalso() { TMainFormServices::SetInstance(this); }
    ~ServidorFalso() override { TMainFormServices::SetInstance(nullptr); }

    // The table the callers see (the pending one inside a transaction).
    DataPacket &Atual(const QString &provedor)
    {
        // The copy is made on first use inside a transaction, so a provider never touched has no
        // pending entry and Commit leaves it as it is.
        if (m_emTransacao) {
            if (!m_pendente.contains(provedor))
                m_pendente.insert(provedor, provedores[provedor].dados);
            return m_pendente[provedor];
        }
        // operator[] inserts an empty Tabela for an unknown name.
        return provedores[provedor].dados;
    }

    // ---- TMainFormServices
    DataBroker *ConnectionBroker() const override { return const_cast<ServidorFalso *>(this); }
    // All roles return this same object, so the broker, the server methods and the services share
    // one state.
    ZELMServerMethods *ZELMConn() const override { return const_cast<ServidorFalso *>(this); }
    QWidget *FormExists(const QString &) const override { return nullptr; }
    void MostraFilho(QWidget *) override {}

    // ---- DataBroker
    DataPacket open(const QString &providerName, Params &params, const QString &) override
    {
        chamadas << "open " + providerName;
        if (!provedores.contains(providerName))
            throw DataSetError("provedor desconhecido: " + providerName);
        // The rows are filtered on a copy, so the stored table never changes.
        DataPacket p = Atual(providerName);
        // Parameters named after fields filter the rows.
        for (const Param &par : params) {
            const int fi = p.fieldIndex(par.name);
            // A parameter with no matching column or with a null value is skipped. Several
            // parameters act as AND, since each one filters the result of the previous one.
            if (fi < 0 || par.value.isNull())
                continue;
            std::vector<PacketRow> filtradas;
            for (const auto &r : p.rows)
                if (r.values[fi].toString() == par.value.toString())
                    filtradas.push_back(r);
            p.rows = filtradas;
        }
        return p;
    }
    Params fetchParams(const QString &, const QString &) override { return {}; }
    void execute(const QString &, Params &, const QString &) override {}

    std::vector<ReconcileError> applyUpdates(const QString &providerName, const DataPacket &delta, int,
                                             const QString &) override
    {
        chamadas << "apply " + providerName;
        deltas << delta;
        if (antesDoApply)
            antesDoApply();
        // take removes the entry, so only the next apply of that provider fails. The failure comes
        // before any row is touched and reports the delta's first row.
        if (falhaNoApply.contains(providerName)) {
            ReconcileError e;
            e.message = falhaNoApply.take(providerName);
            if (!delta.rows.empty())
                e.row = delta.rows.front();
            return {e};
        }
        DataPacket &t = Atual(providerName);
        std::vector<int> chaves;
        // The key columns are the fields flagged InKey, as set by Chave.
        for (int i = 0; i < int(t.fields.size()); ++i)
            if (t.fields[i].inKey())
                chaves.push_back(i);
        auto achaEm = [&](const DataPacket &tab, const PacketRow &r) -> int {
            for (int i = 0; i < int(tab.rows.size()); ++i) {
                bool igual = true;
                for (int k : chaves)
                    igual = igual && tab.rows[i].values[k].toString() == r.originalValue(k).toString();
                if (igual)
                    return i;
            }
            return -1;
        };
        auto acha = [&](const PacketRow &r) { return achaEm(t, r); };
        // Whole or nothing, like the real server.
        DataPacket copia = t;
        std::vector<ReconcileError> erros;
        for (const PacketRow &r : delta.rows) {
            if (r.status == RowStatus::Inserted) {
                PacketRow n = r;
                n.status = RowStatus::Unmodified;
                n.original.clear();
                PacketRow sonda = n;
                // The unique index sees other users' committed rows too.
                if (acha(sonda) >= 0 || achaEm(provedores[providerName].dados, sonda) >= 0) {
                    ReconcileError e;
                    e.message = "violation of PRIMARY or UNIQUE KEY constraint \"PK\" on table";
                    e.row = r;
                    erros.push_back(e);
                    // The first failing row stops the loop, and the snapshot is restored below.
                    break;
                }
                t.rows.push_back(n);
            } else if (r.status == RowStatus::Modified) {
                const int i = acha(r);
                if (i < 0) {
                    erros.push_back({QStringLiteral("registro não encontrado"), r, {}});
                    break;
                }
                // Only the columns the delta marks as changed are copied onto the stored row.
                for (size_t c = 0; c < r.values.size(); ++c)
                    if (r.changed(c))
                        t.rows[i].values[c] = r.values[c];
            } else if (r.status == RowStatus::Deleted) {
                const int i = acha(r);
                // Deleting a row that is not there is accepted without an error.
                if (i >= 0)
                    t.rows.erase(t.rows.begin() + i);
            }
        }
        if (!erros.empty())
            t = copia;
        return erros;
    }

    // ---- ZELMServerMethods
    void StartTransaction() override
    {
        chamadas << "StartTransaction";
        m_emTransacao = true;
        // A new transaction discards pending copies left by one that was never committed or rolled
        // back.
        m_pendente.clear();
        ++transacoes;
    }
    void Commit() override
    {
        chamadas << "Commit";
        // Each touched provider's pending table replaces its committed table whole.
        for (auto it = m_pendente.begin(); it != m_pendente.end(); ++it)
            provedores[it.key()].dados = it.value();
        m_pendente.clear();
        m_emTransacao = false;
    }
    void Rollback() override
    {
        chamadas << "Rollback";
        m_pendente.clear();
        m_emTransacao = false;
    }
    bool EmTransacao() const { return m_emTransacao; }
    QString Login(const QString &, const QString &, const QString &, const QString &, const QString &) override
    {
        // A fixed reply of semicolon-separated fields; the arguments are ignored.
        return "OK;FIREBIRD;ro_admin;Teste";
    }
    QString ExecuteScript(const QString &) override { return {}; }
    DataPacket Select(const QString &SQL) override
    {
        chamadas << "Select";
        selects << SQL;
        if (aoSelecionar)
            return aoSelecionar(SQL);
        return {};
    }
    int MaxValue(const QString &TableName, const QString &FieldName, const QString &FieldsWhere) override
    {
        chamadas << QStringLiteral("MaxValue(%1,%2,%3)").arg(TableName, FieldName, FieldsWhere);
        // Providers are searched for a Tabela whose name matches, and the first one found answers.
        for (auto it = provedores.begin(); it != provedores.end(); ++it) {
            if (it->nome != TableName)
                continue;
            const DataPacket &t = Atual(it.key());
            const int fi = t.fieldIndex(FieldName);
            int maior = 0;
            for (const auto &r : t.rows) {
                bool atende = true;
                // FieldsWhere is split into "name = value" terms joined by " AND ". A value in
                // single quotes is unquoted, with doubled quotes collapsed. For example,
                // "font_sg_fonte = 'ZELM'" keeps rows ZELM/1 and ZELM/7, which gives 7.
                for (const QString &termo : FieldsWhere.split(" AND ", Qt::SkipEmptyParts)) {
                    const QString nome = termo.section('=', 0, 0).trimmed();
                    QString valor = termo.section('=', 1).trimmed();
                    if (valor.startsWith('\''))
                        valor = valor.mid(1, valor.size() - 2).replace("''", "'");
                    const int ci = t.fieldIndex(nome);
                    // An unknown column makes the term fail for every row, which leaves the result
                    // at 0.
                    atende = atende && ci >= 0 && r.values[ci].toString() == valor;
                }
                if (atende)
                    maior = std::max(maior, r.values[fi].toInt());
            }
            // Gives 0 when no row meets the terms.
            return maior;
        }
        throw DataSetError("tabela desconhecida: " + TableName);
    }
    QString DuplicateInsumo(const QString &, int, int, int, int, int, int, int) override { return {}; }
    QString DuplicateServico(const QString &, int, int, int, int, int, int, int) override { return {}; }
    void DuplicateEmpreendimento(int, int &) override {}
    void DeleteEmpreendimento(int) override {}
    void DeleteObra(int, int) override {}
    void SubstituiInsumoComposicao(const QString &, int, const QString &, int, int, int, int, const QString &,
                                   const QString &) override
    {
    }
    void RenomeiaFonte(int, const QString &, const QString &, const QString &, const QString &) override {}

private:
    bool m_emTransacao = false;
    QHash<QString, DataPacket> m_pendente;
};

// Returns a copy of the field with InKey added to its provider flags; applyUpdates treats such
// fields as the key.
inline FieldDef Chave(FieldDef d)
{
    d.providerFlags |= InKey;
    return d;
}
