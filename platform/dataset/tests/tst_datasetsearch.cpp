/*
 * Tests ClientDataSet searching over the fixture items: indexes and their ordering options,
 * locate, lookup and key searches, text filters and the filter callback, ranges, master-detail
 * links and lookup fields. Each test fills a fresh dataset with makeItems and reads the visible
 * order through column, comparing codes against the expected order. Several tests rely on the call
 * sequences the dataset requires, such as setKey before gotoKey, setRangeStart and setRangeEnd
 * before applyRange, and setFilter taking effect only while Filtered is on.
 */
#include "platform/dataset/ClientDataSet.h"

#include "DataSetFixtures.h"

#include <QtTest>

class TestDataSetSearch : public QObject
{
    Q_OBJECT

private slots:
    // ---------------------------------------------------- indexes
    void indexes_data()
    {
        // fields and descFields are semicolon-separated field lists; options holds IndexDef flags;
        // codes is the codigo column expected in index order. Every row leaves caseInsFields
        // empty.
        QTest::addColumn<QString>("fields");
        QTest::addColumn<int>("options");
        QTest::addColumn<QString>("descFields");
        QTest::addColumn<QString>("caseInsFields");
        QTest::addColumn<QStringList>("codes");

        QTest::newRow("code") << "codigo" << 0 << "" << "" << QStringList{"1", "2", "3", "4", "5"};
        QTest::newRow("code desc") << "codigo" << int(IndexDef::Descending) << "" << ""
                                   << QStringList{"5", "4", "3", "2", "1"};
        // accents sort with their letters; upper case before lower case
        QTest::newRow("text") << "descricao" << 0 << "" << "" << QStringList{"2", "1", "4", "3", "5"};
        // Under a case-insensitive index, the description of item 5 moves ahead of the others.
        QTest::newRow("text ci") << "descricao" << int(IndexDef::CaseInsensitive) << "" << ""
                                 << QStringList{"5", "2", "1", "4", "3"};
        // Item 2's null price sorts ahead of every value.
        QTest::newRow("nulls first") << "preco" << 0 << "" << "" << QStringList{"2", "5", "3", "1", "4"};
        // Only preco is descending, so units ascend and prices descend within each unit.
        QTest::newRow("two fields, one desc") << "unidade;preco" << 0 << "preco" << ""
                                              << QStringList{"5", "2", "4", "1", "3"};
    }

    void indexes()
    {
        QFETCH(QString, fields);
        QFETCH(int, options);
        QFETCH(QString, descFields);
        QFETCH(QString, caseInsFields);
        QFETCH(QStringList, codes);
        ClientDataSet ds;
        makeItems(ds, sampleItems());
        ds.addIndex(QStringLiteral("idx"), fields, uint8_t(options), descFields, caseInsFields);
        ds.setIndexName(QStringLiteral("idx"));
        QCOMPARE(column(ds, QStringLiteral("codigo")), codes);
        // a posted row goes to its place in the order
        ds.last();
        // The last record in index order is given a new code. After post the cursor stays on that
        // record, wherever the index puts it.
        ds.edit();
        ds.fieldByName(u"codigo")->setValue(6);
        ds.post();
        QCOMPARE(ds.fieldByName(u"codigo")->asInteger(), 6);
        // Changing a key moves the record but does not add one.
        QCOMPARE(ds.recordCount(), 5);
        QVERIFY(ds.locate(QStringLiteral("codigo"), 6));
        // An empty index name drops the index and returns to the natural order, still with five
        // records.
        ds.setIndexName(QString());
        QCOMPARE(column(ds, QStringLiteral("codigo")).size(), 5);
    }

    void gridTitleIndexes()
    {
        // the grids name their title-click indexes ASC_/DES_ + field
        ClientDataSet ds;
        makeItems(ds, sampleItems());
        // The index names its field in upper case, so field names in index definitions must match
        // the lower-case field regardless of case.
        ds.addIndex(QStringLiteral("DES_PRECO"), QStringLiteral("PRECO"), IndexDef::Descending);
        ds.setIndexName(QStringLiteral("DES_PRECO"));
        QCOMPARE(column(ds, QStringLiteral("preco")).first(), QStringLiteral("95,25"));
        // Adding under an existing name replaces that definition. It is still the current index,
        // so the order changes to ascending with the null price first.
        ds.addIndex(QStringLiteral("DES_PRECO"), QStringLiteral("PRECO"), 0); // replaced in place
        QCOMPARE(column(ds, QStringLiteral("preco")).first(), QStringLiteral("<null>"));
        ds.deleteIndex(QStringLiteral("DES_PRECO"));
        // Deleting the current index also clears indexName.
        QCOMPARE(ds.indexName(), QString());
        QVERIFY_THROWS_EXCEPTION(DataSetError, ds.setIndexName(QStringLiteral("ASC_NADA")));
        // Both failed calls throw and leave no index field names behind.
        QVERIFY_THROWS_EXCEPTION(DataSetError, ds.setIndexFieldNames(QStringLiteral("nada")));
        QCOMPARE(ds.indexFieldNames(), QString());
    }

    // ---------------------------------------------------- locate, look-up, keys
    void locate_data()
    {
        QTest::addColumn<QString>("fields");
        QTest::addColumn<QVariant>("values");
        QTest::addColumn<int>("options");
        // Each row gives semicolon-separated field names, the value or list of values to search
        // for, locate options and the codigo expected under the cursor.
        QTest::addColumn<int>("found"); // codigo, 0 = not found

        QTest::newRow("exact") << "descricao" << QVariant(QStringLiteral("Brita")) << 0 << 4;
        QTest::newRow("exact is case sensitive") << "descricao" << QVariant(QStringLiteral("brita")) << 0 << 0;
        QTest::newRow("case insensitive") << "descricao" << QVariant(QStringLiteral("brita"))
                                          << int(CaseInsensitive) << 4;
        QTest::newRow("partial") << "descricao" << QVariant(QStringLiteral("Are")) << int(PartialKey) << 1;
        QTest::newRow("accented ci") << "descricao" << QVariant(QStringLiteral("ação"))
                                     << int(CaseInsensitive | PartialKey) << 2;
        QTest::newRow("accented exact") << "descricao" << QVariant(QStringLiteral("ação corretiva")) << 0 << 5;
        // Case folding does not strip accents, so "acao" matches neither "ação" nor any prefix of
        // it.
        QTest::newRow("accents matter") << "descricao" << QVariant(QStringLiteral("acao"))
                                        << int(CaseInsensitive | PartialKey) << 0;
        // Several fields take a QVariantList with one value per field, in the same order.
        QTest::newRow("two fields") << "unidade;preco" << QVariant(QVariantList{QStringLiteral("H"), 10}) << 0 << 5;
        // A null search value finds the record whose price is null.
        QTest::newRow("null") << "preco" << QVariant() << 0 << 2;
        // The text is converted to the field's decimal type using the comma separator before
        // comparing.
        QTest::newRow("decimal from text") << "preco" << QVariant(QStringLiteral("95,25")) << 0 << 4;
    }

    void locate()
    {
        QFETCH(QString, fields);
        QFETCH(QVariant, values);
        QFETCH(int, options);
        QFETCH(int, found);
        ClientDataSet ds;
        makeItems(ds, sampleItems());
        // The search starts from the last record, code 4, so a failed locate is seen to leave the
        // cursor there.
        ds.last();
        QCOMPARE(ds.locate(fields, values, uint8_t(options)), found != 0);
        QCOMPARE(ds.fieldByName(u"codigo")->asInteger(), found ? found : 4); // not found: stays
    }

    void lookupAndKeys()
    {
        ClientDataSet ds;
        makeItems(ds, sampleItems());
        QCOMPARE(ds.lookup(QStringLiteral("codigo"), 4, QStringLiteral("descricao")).toString(), QStringLiteral("Brita"));
        QVERIFY(ds.lookup(QStringLiteral("codigo"), 99, QStringLiteral("descricao")).isNull());
        // lookup returns the wanted value without moving the cursor from the first record.
        QCOMPARE(ds.recNo(), 1); // look-up does not move
        // Asking for several result fields gives a list with one value per field.
        QVariantList two = ds.lookup(QStringLiteral("codigo"), 1, QStringLiteral("unidade;preco")).toList();
        QCOMPARE(two[0].toString(), QStringLiteral("M3"));

        // findKey requires an index and throws when there is none.
        QVERIFY_THROWS_EXCEPTION(DataSetError, ds.findKey({1})); // no index
        ds.setIndexFieldNames(QStringLiteral("unidade;codigo"));
        // In SetKey state, assigning to fields fills the key buffer instead of the record. The
        // text "5" is converted to the integer field.
        ds.setKey();
        QCOMPARE(ds.state(), ClientDataSet::State::SetKey);
        ds.fieldByName(u"unidade")->setValue(QStringLiteral("H"));
        ds.fieldByName(u"codigo")->setValue(QStringLiteral("5"));
        QVERIFY(ds.gotoKey());
        QCOMPARE(ds.state(), ClientDataSet::State::Browse);
        QCOMPARE(ds.fieldByName(u"descricao")->asString(), QStringLiteral("ação corretiva"));
        // A failed findKey leaves the cursor on the record found before.
        QVERIFY(!ds.findKey({QStringLiteral("H"), 6}));
        QCOMPARE(ds.fieldByName(u"codigo")->asInteger(), 5);
        QVERIFY(ds.findKey({QStringLiteral("M3")})); // fewer values: a prefix of the index
        QCOMPARE(ds.fieldByName(u"codigo")->asInteger(), 1);
        // findNearest stops at the first key not below the one given: "N" lies between "M3" and
        // "SC".
        ds.findNearest({QStringLiteral("N")});
        QCOMPARE(ds.fieldByName(u"unidade")->asString(), QStringLiteral("SC"));
        ds.findNearest({QStringLiteral("Z")});
        // A key beyond every record leaves the cursor at eof.
        QVERIFY(ds.eof());
    }

    // ---------------------------------------------------- filters
    void filters_data()
    {
        QTest::addColumn<QString>("expression");
        QTest::addColumn<int>("options");
        QTest::addColumn<QStringList>("codes");

        QTest::newRow("equal text") << "unidade = 'H'" << 0 << QStringList{"2", "5"};
        // Item 2 has a null price and fails <> as well as =, so only IS NULL selects nulls.
        QTest::newRow("not equal skips nulls") << "preco <> 10" << 0 << QStringList{"3", "1", "4"};
        QTest::newRow("is null") << "preco IS NULL" << 0 << QStringList{"2"};
        QTest::newRow("is not null and") << "(preco IS NOT NULL) AND (preco < 50)" << 0 << QStringList{"3", "5"};
        // NOT binds tighter than OR here: the expression keeps non-M3 items plus any item with a
        // code of 4 or more.
        QTest::newRow("or not") << "NOT (unidade = 'M3') OR codigo >= 4" << 0 << QStringList{"3", "2", "5", "4"};
        QTest::newRow("decimal literal") << "preco > 32.49" << 0 << QStringList{"3", "1", "4"};
        // A trailing '*' inside the quotes makes a prefix comparison unless FilterNoPartialCompare
        // is set, in which case it is compared as a literal.
        QTest::newRow("prefix") << "descricao = 'A*'" << 0 << QStringList{"1", "2"};
        QTest::newRow("prefix off") << "descricao = 'A*'" << int(FilterNoPartialCompare) << QStringList{};
        QTest::newRow("case insensitive") << "unidade = 'm3'" << int(FilterCaseInsensitive) << QStringList{"1", "4"};
        // A doubled apostrophe inside quotes stands for one apostrophe. No item matches, but the
        // expression must still parse.
        QTest::newRow("apostrophe") << "descricao = 'D''Ávila'" << 0 << QStringList{};
        QTest::newRow("brackets") << "[codigo] <= 2" << 0 << QStringList{"1", "2"};
    }

    void filters()
    {
        QFETCH(QString, expression);
        QFETCH(int, options);
        QFETCH(QStringList, codes);
        ClientDataSet ds;
        makeItems(ds, sampleItems());
        ds.setFilterOptions(uint8_t(options));
        ds.setFilter(expression);
        // Setting the filter text alone does not filter; only setFiltered(true) applies it.
        QCOMPARE(ds.recordCount(), 5); // not filtered yet
        ds.setFiltered(true);
        QCOMPARE(column(ds, QStringLiteral("codigo")), codes);
        ds.setFiltered(false);
        QCOMPARE(ds.recordCount(), 5);
    }

    void badFilters_data()
    {
        QTest::addColumn<QString>("expression");
        QTest::newRow("unknown field") << "nada = 1";
        QTest::newRow("open text") << "descricao = 'abc";
        QTest::newRow("missing operand") << "codigo = ";
        QTest::newRow("unbalanced") << "(codigo = 1";
        QTest::newRow("trailing") << "codigo = 1 2";
        // A text literal that cannot convert to the integer field is refused when the filter is
        // set, not when records are read.
        QTest::newRow("bad number for field") << "codigo = 'x'";
    }

    void badFilters()
    {
        QFETCH(QString, expression);
        ClientDataSet ds;
        makeItems(ds, sampleItems());
        ds.setFilter(QStringLiteral("codigo = 1"));
        ds.setFiltered(true);
        // A bad expression throws from setFilter itself and leaves the earlier filter in place and
        // still in force.
        QVERIFY_THROWS_EXCEPTION(DataSetError, ds.setFilter(expression));
        QCOMPARE(ds.filter(), QStringLiteral("codigo = 1")); // the old filter stays
        QCOMPARE(ds.recordCount(), 1);
    }

    void projectLineFilter()
    {
        // hidden lines of collapsed groups are filtered out
        ClientDataSet ds;
        // Mixed-case field names are used exactly as the filter text writes them.
        ds.fieldDefs() = {FieldDef(QStringLiteral("orca_nr_item"), FieldType::Integer),
                          FieldDef(QStringLiteral("ORCA_IN_IDENTACAO"), FieldType::FixedChar, 1)};
        ds.createDataSet();
        ds.appendRecord({1, QVariant()});
        ds.appendRecord({2, QStringLiteral("E")});
        ds.appendRecord({3, QStringLiteral("+")});
        ds.appendRecord({4, QStringLiteral("-")});
        ds.appendRecord({5, QStringLiteral("E")});
        ds.setIndexFieldNames(QStringLiteral("orca_nr_item"));
        // The IS NULL term is needed because <> alone drops the null line, item 1.
        ds.setFilter(QStringLiteral("(ORCA_IN_IDENTACAO IS NULL) OR (ORCA_IN_IDENTACAO <> 'E')"));
        ds.setFiltered(true);
        QCOMPARE(column(ds, QStringLiteral("orca_nr_item")), QStringList({"1", "3", "4"}));
        // collapsing a group hides its line at once; expanding shows it again
        ds.setRecNo(2);
        // After setRecNo(2) the cursor is on item 3, the second visible line. Posting 'E' hides it
        // at once, without re-enabling the filter.
        ds.edit();
        ds.fieldByName(u"ORCA_IN_IDENTACAO")->setValue(QStringLiteral("E"));
        ds.post();
        QCOMPARE(column(ds, QStringLiteral("orca_nr_item")), QStringList({"1", "4"}));
        ds.setFiltered(false);
        // With the filter off, item 2 is visible again and can be found and cleared. Turning the
        // filter back on shows it, since its value is now null.
        ds.locate(QStringLiteral("orca_nr_item"), 2);
        ds.edit();
        ds.fieldByName(u"ORCA_IN_IDENTACAO")->clear();
        ds.post();
        ds.setFiltered(true);
        QCOMPARE(column(ds, QStringLiteral("orca_nr_item")), QStringList({"1", "2", "4"}));
    }

    void filterCallback()
    {
        ClientDataSet ds;
        makeItems(ds, sampleItems());
        // The callback works without any filter text; here it keeps odd codes.
        ds.onFilterRecord = [](ClientDataSet &d) { return d.fieldByName(u"codigo")->asInteger() % 2 == 1; };
        ds.setFiltered(true);
        QCOMPARE(column(ds, QStringLiteral("codigo")), QStringList({"3", "1", "5"}));
        // Setting the text while Filtered is on applies it at once, on top of the callback.
        ds.setFilter(QStringLiteral("codigo > 1")); // both apply
        QCOMPARE(column(ds, QStringLiteral("codigo")), QStringList({"3", "5"}));
    }

    // ---------------------------------------------------- ranges and links
    void ranges()
    {
        ClientDataSet ds;
        makeItems(ds, sampleItems());
        ds.setIndexFieldNames(QStringLiteral("unidade;codigo"));
        // With one value per bound, the range covers every record whose first index field lies
        // from "H" to "M3" inclusive.
        ds.setRange({QStringLiteral("H")}, {QStringLiteral("M3")});
        QCOMPARE(column(ds, QStringLiteral("codigo")), QStringList({"2", "5", "1", "4"}));
        // setRangeStart and setRangeEnd turn field assignments into edits of the range's bound
        // buffers; nothing changes until applyRange.
        ds.setRangeStart();
        ds.fieldByName(u"unidade")->setValue(QStringLiteral("M3"));
        ds.fieldByName(u"codigo")->setValue(2);
        ds.setRangeEnd();
        ds.fieldByName(u"unidade")->setValue(QStringLiteral("SC"));
        // The start (M3, 2) leaves out item 1, whose key is (M3, 1). The end gives only unidade,
        // so every SC item is inside the range.
        ds.applyRange();
        QCOMPARE(column(ds, QStringLiteral("codigo")), QStringList({"4", "3"}));
        ds.cancelRange();
        QCOMPARE(ds.recordCount(), 5);
    }

    void masterDetailLink()
    {
        ClientDataSet units;
        units.fieldDefs() = {FieldDef(QStringLiteral("sigla"), FieldType::String, 4)};
        units.createDataSet();
        for (const char *u : {"H", "M3", "KG"})
            units.appendRecord({QString::fromLatin1(u)});
        ClientDataSet items;
        makeItems(items, sampleItems());
        // The detail must be indexed on its link field; setMasterSource then limits it to records
        // whose unidade equals the master's current sigla.
        items.setIndexFieldNames(QStringLiteral("unidade"));
        items.setMasterSource(&units, QStringLiteral("sigla"));
        units.first();
        QCOMPARE(column(items, QStringLiteral("codigo")), QStringList({"2", "5"}));
        units.next();
        QCOMPARE(column(items, QStringLiteral("codigo")), QStringList({"1", "4"}));
        // append fills the link field from the master's current record, so the new item belongs to
        // M3 and counts among the detail records.
        items.append(); // a new detail takes the master's key
        items.fieldByName(u"codigo")->setValue(8);
        items.post();
        QCOMPARE(items.fieldByName(u"unidade")->asString(), QStringLiteral("M3"));
        QCOMPARE(items.recordCount(), 3);
        // No item uses KG, so the detail becomes empty.
        units.next();
        QVERIFY(items.isEmpty());
        // with the master's controls off the detail waits
        units.disableControls();
        // While the master's controls are disabled, moving it does not refresh the detail.
        // enableControls then catches up with the master's current record.
        units.first();
        QVERIFY(items.isEmpty());
        units.enableControls();
        QCOMPARE(items.recordCount(), 2);
    }

    void lookupFields()
    {
        ClientDataSet units;
        units.fieldDefs() = {FieldDef(QStringLiteral("sigla"), FieldType::String, 4),
                             FieldDef(QStringLiteral("nome"), FieldType::String, 20)};
        units.createDataSet();
        units.appendRecord({QStringLiteral("H"), QStringLiteral("hora")});
        units.appendRecord({QStringLiteral("M3"), QStringLiteral("metro cúbico")});
        ClientDataSet items;
        // The lookup field is declared before makeItems creates the dataset, and must survive that
        // creation. Its value is the nome of the units record whose sigla equals the item's
        // unidade.
        items.addLookupField(QStringLiteral("nome_unidade"), FieldType::String, 20, &units, QStringLiteral("unidade"),
                             QStringLiteral("sigla"), QStringLiteral("nome"));
        makeItems(items, sampleItems());
        items.setRecNo(2);
        QCOMPARE(items.fieldByName(u"nome_unidade")->asString(), QStringLiteral("metro cúbico"));
        items.first();
        // The first record's unit has no match in units, so the lookup value is null.
        QVERIFY(items.fieldByName(u"nome_unidade")->isNull());
        items.edit();
        items.fieldByName(u"unidade")->setValue(QStringLiteral("H"));
        // The lookup value is recalculated as soon as the key field changes in the edit buffer,
        // before post.
        QCOMPARE(items.fieldByName(u"nome_unidade")->asString(), QStringLiteral("hora"));
        items.post();
        // look-up values do not travel
        QCOMPARE(items.data().fields.size(), size_t(4));
    }
};

QTEST_GUILESS_MAIN(TestDataSetSearch)
#include "tst_datasetsearch.moc"
