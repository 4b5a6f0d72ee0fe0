/*
 * Builds a small input register window and the fake server data it reads, for the data-form tests.
 * PreencheServidor loads three providers into a ServidorFalso: dspInsumo has three inputs under
 * two sources, each with an empty nested price packet; dspDetalhe has one detail row for input
 * ZELM/1; dspOutro has one row. FormInsumoTeste binds cdsCadastro to dspInsumo and numbers
 * insu_nr_codigo within font_sg_fonte. It reaches the prices through cdsPreco and opens cdsDetalhe
 * and cdsOutro over the master's broker. Field lists come from functions, so the window's fields
 * and the server's packets share one definition.
 */
#pragma once

// A small register for the data-form tests: inputs numbered within their
// price source, with nested prices and a detail dataset of its own provider.

#include "ServidorFalso.h"
#include "framework/DBFrm.h"
#include "platform/dataset/Field.h"

// The nested dataset field. Its children describe the price rows, keyed by pr_nr_item, and also
// serve as the fields of the empty nested packets in PreencheServidor.
inline FieldDef CampoAninhado()
{
    FieldDef d(QStringLiteral("qryPreco"), FieldType::DataSet);
    d.children = {FieldDef(QStringLiteral("font_sg_fonte"), FieldType::String, 8),
                  FieldDef(QStringLiteral("insu_nr_codigo"), FieldType::Integer),
                  Chave(FieldDef(QStringLiteral("pr_nr_item"), FieldType::Integer)),
                  FieldDef(QStringLiteral("pr_vl"), FieldType::Integer)};
    return d;
}

// The key flags on source and code let the fake server find rows for updates and deletes and
// reject duplicate inserts.
inline FieldDefs CamposInsumo()
{
    return {Chave(FieldDef(QStringLiteral("font_sg_fonte"), FieldType::String, 8)),
            Chave(FieldDef(QStringLiteral("insu_nr_codigo"), FieldType::Integer)),
            FieldDef(QStringLiteral("insu_tx_descricao"), FieldType::String, 50, true), CampoAninhado()};
}

inline FieldDefs CamposDetalhe()
{
    return {Chave(FieldDef(QStringLiteral("font_sg_fonte"), FieldType::String, 8)),
            Chave(FieldDef(QStringLiteral("insu_nr_codigo"), FieldType::Integer)),
            Chave(FieldDef(QStringLiteral("deta_nr_item"), FieldType::Integer)),
            FieldDef(QStringLiteral("deta_tx"), FieldType::String, 20)};
}

// Each input row's nested column is null. Its nested content goes in row.details instead, as one
// empty price packet, so every input starts with no prices.
inline void PreencheServidor(ServidorFalso &s)
{
    DataPacket insumos;
    insumos.fields = CamposInsumo();
    DataPacket vazio;
    vazio.fields = CampoAninhado().children;
    for (const auto &r : QList<QVariantList>{{"ZELM", 1, "Cimento"}, {"ZELM", 7, "Areia"}, {"OUTRA", 20, "Brita"}}) {
        PacketRow &row = insumos.appendRow({r[0], r[1], r[2], QVariant()});
        row.details = {vazio};
    }
    // The table name tb_insumo matches kvFormIntegrator->TableName. MaxValue for a new ZELM input
    // therefore scans this table and finds 7, so the new input is numbered 8.
    s.provedores["dspInsumo"] = {"tb_insumo", insumos};
    DataPacket detalhe;
    detalhe.fields = CamposDetalhe();
    detalhe.appendRow({"ZELM", 1, 1, "um"});
    // A detail table with a separate provider, so the window's detail dataset reads through its
    // own open call.
    s.provedores["dspDetalhe"] = {"tb_detalhe", detalhe};
    DataPacket outro;
    outro.fields = {Chave(FieldDef(QStringLiteral("codigo"), FieldType::Integer)),
                    FieldDef(QStringLiteral("nome"), FieldType::String, 20)};
    outro.appendRow({1, "x"});
    s.provedores["dspOutro"] = {"tb_outro", outro};
}

class FormInsumoTeste : public TDBForm
{
public:
    FormInsumoTeste()
    {
        setObjectName(QStringLiteral("InsumoForm"));
        kvFormIntegrator->Titulo = QStringLiteral("Insumo");
        kvFormIntegrator->TableName = QStringLiteral("tb_insumo");
        kvFormIntegrator->FieldIndex = QStringLiteral("insu_nr_codigo");
        kvFormIntegrator->FieldsWhere = {QStringLiteral("font_sg_fonte")};
        cdsCadastro->setProviderName(QStringLiteral("dspInsumo"));
        for (const FieldDef &d : CamposInsumo())
            cdsCadastro->addField(d);
        // cdsPreco has no provider; it reads and writes its rows through the master's qryPreco
        // nested field.
        cdsPreco = new ClientDataSet(this);
        cdsPreco->setObjectName(QStringLiteral("cdsPreco"));
        cdsPreco->setDataSetField(cdsCadastro->findField(u"qryPreco"));
        cdsDetalhe = new ClientDataSet(this);
        cdsDetalhe->setObjectName(QStringLiteral("cdsDetalhe"));
        cdsDetalhe->setProviderName(QStringLiteral("dspDetalhe"));
        // Sharing the master's broker sends this dataset's opens and applies to the same fake
        // server.
        cdsDetalhe->setBroker(cdsCadastro->broker());
        // Opened by the window itself on the current input's rows.
        cdsDetalhe->setTag(1);
        // The parameter names equal detail columns, so ServidorFalso::open filters the detail rows
        // by them; a null value leaves that column unfiltered.
        cdsDetalhe->params().add(QStringLiteral("font_sg_fonte"), FieldType::String);
        cdsDetalhe->params().add(QStringLiteral("insu_nr_codigo"), FieldType::Integer);
        cdsOutro = new ClientDataSet(this);
        cdsOutro->setObjectName(QStringLiteral("cdsOutro"));
        cdsOutro->setProviderName(QStringLiteral("dspOutro"));
        cdsOutro->setBroker(cdsCadastro->broker());
        cdsOutro->setTag(99);
    }
    // The detail rows of the given input.
    void AbreDetalhe(const QString &fonte, int codigo)
    {
        // Closing first makes the reopen use the new values. For example, AbreDetalhe("ZELM", 1)
        // gives the single row "um", and any other input gives none.
        cdsDetalhe->close();
        cdsDetalhe->params().paramByName(u"font_sg_fonte").value = fonte;
        cdsDetalhe->params().paramByName(u"insu_nr_codigo").value = codigo;
        cdsDetalhe->open();
    }
    ClientDataSet *cdsPreco, *cdsDetalhe, *cdsOutro;
};
