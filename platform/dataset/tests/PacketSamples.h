/*
 * Builds one data packet with every field type, nulls, a pending change log and nested detail
 * packets, for tests that serialize and compare packets. The top level has fifteen columns. The
 * last is a DataSet field, and its rows sit in each row's details while its slot in values is
 * null. That field in turn holds another DataSet field, which gives three levels of rows. Row
 * statuses and originals are set by hand, so the packet carries Modified, Inserted and Deleted
 * rows at different levels.
 */
#pragma once

#include "platform/dataset/DataPacket.h"
#include "platform/dataset/Decimal.h"

#include <QDateTime>

// A packet with every kind of value, nulls, a pending change log and two
// levels of nested rows below the top one.
inline DataPacket samplePacket()
{
    // Scale 8 at precision 18 lets a quantity such as 1.23456789 (123456789 units) be held
    // exactly.
    FieldDef line = FieldDef::decimal(QStringLiteral("ORCA_QN_QUANTIDADE"), FieldType::FMTBCD, 18, 8);
    FieldDef lines(QStringLiteral("qryOrcamento"), FieldType::DataSet);
    lines.children = {FieldDef(QStringLiteral("orca_nr_codigo"), FieldType::Integer, 0, true),
                      FieldDef(QStringLiteral("orca_tx_descricao"), FieldType::String, 30), line};
    FieldDef works(QStringLiteral("qryObra"), FieldType::DataSet);
    works.children = {FieldDef(QStringLiteral("obra_nr_codigo"), FieldType::Integer), lines};

    DataPacket p;
    p.fields = {
        FieldDef(QStringLiteral("empr_nr_codigo"), FieldType::Integer, 0, true),
        FieldDef(QStringLiteral("empr_tx_descricao"), FieldType::String, 120),
        FieldDef(QStringLiteral("peri_nr_ano"), FieldType::SmallInt),
        FieldDef(QStringLiteral("big"), FieldType::LargeInt),
        FieldDef(QStringLiteral("flag"), FieldType::Boolean),
        FieldDef(QStringLiteral("ratio"), FieldType::Float),
        FieldDef(QStringLiteral("money"), FieldType::Currency),
        FieldDef::decimal(QStringLiteral("empr_vl_custo_direto"), FieldType::BCD, 18, 2),
        FieldDef(QStringLiteral("sigla"), FieldType::FixedChar, 8),
        FieldDef(QStringLiteral("empr_tx_observacao"), FieldType::Memo),
        FieldDef(QStringLiteral("foto"), FieldType::Blob),
        FieldDef(QStringLiteral("dia"), FieldType::Date),
        FieldDef(QStringLiteral("hora"), FieldType::Time),
        FieldDef(QStringLiteral("empr_dt_cadastro"), FieldType::DateTime),
        works,
    };
    // Marks the first column as part of the key, in addition to its required flag.
    p.fields[0].providerFlags |= InKey;

    // dec(u, s) makes a Decimal of u units at scale s: dec(125250, 4) is 12.5250 and dec(-1999, 2)
    // is -19.99.
    auto dec = [](int64_t u, int s) { return QVariant::fromValue(Decimal::fromUnits(u, s)); };
    // The explicit length 9 keeps the embedded zero byte, where the char-pointer constructor alone
    // would stop at it.
    QByteArray blob("\x00\x01\xff<&>\"\n", 9);

    // Row 1 packs quotes, markup characters, line breaks, a leap day, milliseconds and 1 << 40 =
    // 1099511627776, all values a text format must escape or keep exactly.
    p.appendRow({1, QStringLiteral("Obra de \"ação\" <é> & 'x'"), 2024, qlonglong(1) << 40, true,
                                 0.1, dec(125250, 4), dec(-1999, 2), QStringLiteral("ZELM"),
                                 QStringLiteral("linha 1\nlinha 2\r\n\tfim"), blob, QDate(2024, 2, 29),
                                 QTime(23, 59, 58, 7), QDateTime(QDate(1999, 12, 31), QTime(0, 0, 1, 500)),
                                 QVariant()});
    // Row 2 is all nulls except false, an empty but non-null string and an empty byte array, so
    // null and empty must stay distinct.
    PacketRow &r2 = p.appendRow({2, QVariant(), QVariant(), QVariant(), false, QVariant(), QVariant(), QVariant(),
                                 QString(""), QVariant(), QByteArray(), QVariant(), QVariant(), QVariant(),
                                 QVariant()},
                                RowStatus::Modified);
    // Originals start as a copy, so only columns 1 and 7 differ: the description was antes and the
    // cost 1.00 (100 units at scale 2).
    r2.original = r2.values;
    r2.original[1] = QStringLiteral("antes");
    r2.original[7] = dec(100, 2);

    // works of row 1: one unchanged with lines, one inserted
    DataPacket w;
    w.fields = works.children;
    DataPacket l;
    l.fields = lines.children;
    l.appendRow({10, QStringLiteral("Escavação"), dec(123456789, 8)});
    l.appendRow({11, QStringLiteral("Aterro"), dec(-1, 8)}, RowStatus::Inserted);
    // A deleted row keeps originals equal to its values.
    PacketRow &del = l.appendRow({12, QStringLiteral("Removida"), QVariant()}, RowStatus::Deleted);
    del.original = del.values;
    // The work's second column is the nested lines field: null in values, with its rows in
    // details.
    w.appendRow({1, QVariant()}).details = {l};
    DataPacket empty;
    empty.fields = lines.children;
    // An inserted work with an empty lines packet, so a nested packet with no rows still carries
    // its field definitions.
    w.appendRow({2, QVariant()}, RowStatus::Inserted).details = {empty};
    p.rows[0].details = {w};
    DataPacket noWorks;
    noWorks.fields = works.children;
    // Row 2 gets a works packet with definitions but no rows.
    p.rows[1].details = {noWorks};
    return p;
}
