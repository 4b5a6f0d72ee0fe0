/*
 * Helpers the dataset tests share. makeItems builds a four-field price list from the given rows
 * and leaves the change log empty. sampleItems supplies five rows for it. column reads one field
 * over all rows and then puts the cursor back where it was.
 */
#pragma once

#include "platform/dataset/ClientDataSet.h"

#include <QStringList>

// A small price list: code, description, price (BCD 18,2), unit.
inline void makeItems(ClientDataSet &ds, const QList<QVariantList> &rows)
{
    // The true on codigo makes it the required field; the required-fields test posts without it
    // and expects an error.
    ds.fieldDefs() = {FieldDef(QStringLiteral("codigo"), FieldType::Integer, 0, true),
                      FieldDef(QStringLiteral("descricao"), FieldType::String, 40),
                      FieldDef::decimal(QStringLiteral("preco"), FieldType::BCD, 18, 2),
                      FieldDef(QStringLiteral("unidade"), FieldType::String, 4)};
    ds.createDataSet();
    for (const QVariantList &r : rows)
        ds.appendRecord(r);
    // Merging turns the appended rows into originals, so a freshly built dataset reports
    // changeCount 0 and its first edit is the first logged change.
    ds.mergeChangeLog();
    ds.first();
}

inline QList<QVariantList> sampleItems()
{
    // Codes come unsorted as 3, 1, 2, 5, 4, so record order and code order differ. Row 2 has a
    // null price, and two descriptions start with the same word in different case.
    return {{3, QStringLiteral("Cimento"), 32.5, QStringLiteral("SC")},
            {1, QStringLiteral("Areia média"), 80.0, QStringLiteral("M3")},
            {2, QStringLiteral("AÇÃO de limpeza"), QVariant(), QStringLiteral("H")},
            {5, QStringLiteral("ação corretiva"), 10.0, QStringLiteral("H")},
            {4, QStringLiteral("Brita"), 95.25, QStringLiteral("M3")}};
}

// The values of one field over every row, in the dataset's order.
inline QStringList column(ClientDataSet &ds, const QString &field)
{
    QStringList out;
    // The bookmark is restored only while it is still valid; otherwise the cursor stays past the
    // last row.
    Bookmark b = ds.bookmark();
    ds.first();
    while (!ds.eof()) {
        QVariant v = ds.fieldByName(field)->value();
        // Nulls show as <null>, so they can be told apart from empty text when comparing lists.
        out << (v.isNull() ? QStringLiteral("<null>") : ds.fieldByName(field)->asString());
        ds.next();
    }
    if (ds.bookmarkValid(b))
        ds.gotoBookmark(b);
    return out;
}
