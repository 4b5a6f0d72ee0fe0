/*
 * Tests MesclaDataSet, which appends to a keyed destination the source records whose key the
 * destination lacks. prices() builds a three-field price table, optionally with a nested dataset
 * field. The tests cover key matching after upper-casing, keeping existing prices, restoring the
 * source position with controls re-enabled, a second merge changing nothing, and a source missing
 * a key field throwing while both sets stay as they were.
 */
#include "framework/MesclaDataSet.h"

#include "platform/dataset/ClientDataSet.h"

#include <QtTest>

namespace {

// Fills ds with a code, item and two-place BCD price, each QVariantList in that column order.
void prices(ClientDataSet &ds, const QList<QVariantList> &rows, bool withNested = false)
{
    ds.fieldDefs() = {FieldDef(QStringLiteral("FONT_SG_FONTE"), FieldType::String, 8),
                      FieldDef(QStringLiteral("INSU_NR_CODIGO"), FieldType::Integer),
                      FieldDef::decimal(QStringLiteral("INPR_VL_PRECO"), FieldType::BCD, 18, 2)};
    if (withNested) {
        FieldDef nested(QStringLiteral("qryDetalhe"), FieldType::DataSet);
        nested.children = {FieldDef(QStringLiteral("x"), FieldType::Integer)};
        ds.fieldDefs().push_back(nested);
    }
    ds.createDataSet();
    for (const QVariantList &r : rows)
        ds.appendRecord(r);
}

} // namespace

class TestMesclaDataSet : public QObject
{
    Q_OBJECT

private slots:
    void appendsOnlyAbsentKeys()
    {
        ClientDataSet cache;
        // The destination's index fields are the key the merge matches on.
        prices(cache, {{QStringLiteral("ZELM"), 1, 10.0}, {QStringLiteral("ZELM"), 2, 20.0}}, true);
        cache.setIndexFieldNames(QStringLiteral("FONT_SG_FONTE;INSU_NR_CODIGO"));
        ClientDataSet lidos;
        // Of three source rows only ZELM 3 and SINAPI 1 are new: 2 + 2 = 4 records.
        prices(lidos, {{QStringLiteral("zelm"), 2, 99.0}, // same key once upper-cased: price kept
                       {QStringLiteral("ZELM"), 3, 30.0},
                       {QStringLiteral("SINAPI"), 1, 11.0}});
        lidos.setRecNo(2);
        MesclaDataSet(lidos, cache);
        QCOMPARE(cache.recordCount(), 4);
        QVERIFY(cache.findKey({QStringLiteral("ZELM"), 2}));
        // The existing price 20 stays; the source's 99 for the same key is ignored.
        QCOMPARE(cache.fieldByName(u"INPR_VL_PRECO")->asString(), QStringLiteral("20"));
        QVERIFY(cache.findKey({QStringLiteral("SINAPI"), 1}));
        QCOMPARE(cache.fieldByName(u"INPR_VL_PRECO")->asString(), QStringLiteral("11"));
        // The merge leaves the source on record 2, where it started.
        QCOMPARE(lidos.recNo(), 2);           // back where it was
        QVERIFY(!lidos.controlsDisabled());
        MesclaDataSet(lidos, cache);          // twice changes nothing
        QCOMPARE(cache.recordCount(), 4);
    }

    void missingLastKeyFieldRaises()
    {
        ClientDataSet destino;
        prices(destino, {});
        destino.setIndexFieldNames(QStringLiteral("FONT_SG_FONTE;INSU_NR_CODIGO"));
        ClientDataSet origem;
        origem.fieldDefs() = {FieldDef(QStringLiteral("FONT_SG_FONTE"), FieldType::String, 8)};
        origem.createDataSet();
        origem.appendRecord({QStringLiteral("ZELM")});
        // The source lacks INSU_NR_CODIGO, the last index field, so the merge throws.
        QVERIFY_THROWS_EXCEPTION(DataSetError, MesclaDataSet(origem, destino));
        QVERIFY(!origem.controlsDisabled());
        // The destination is left browsing with no half-appended record.
        QCOMPARE(destino.state(), ClientDataSet::State::Browse);
        QVERIFY(destino.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestMesclaDataSet)
#include "tst_mescladataset.moc"
