/*
 * Tests DataSetModel as an item model over a ClientDataSet: column headers, display formats,
 * hidden fields, and how it follows the dataset's index, filter, edit buffer and inserted or
 * removed rows. Each test attaches a QAbstractItemModelTester, which fails the test if the model's
 * signals and counts disagree. A further test edits through setData and checks that each edit
 * posts, parses localised text, and gives up on bad or read-only input.
 */
#include "platform/dataset/ClientDataSet.h"
#include "platform/dataset/DataSetModel.h"

#include "DataSetFixtures.h"

#include <QAbstractItemModelTester>
#include <QtTest>

class TestDataSetModel : public QObject
{
    Q_OBJECT

private slots:
    void showsRowsInTheDataSetsOrder()
    {
        ClientDataSet ds;
        makeItems(ds, sampleItems());
        ds.fieldByName(u"preco")->setDisplayFormat(QStringLiteral("#,##0.00"));
        ds.fieldByName(u"preco")->setDisplayLabel(QStringLiteral("Preço"));
        // Hiding this field removes it from the model, which leaves three columns for the four
        // fields, with preco at column 2.
        ds.fieldByName(u"unidade")->setVisible(false);
        DataSetModel model(&ds);
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.reset();
        QCOMPARE(model.rowCount(), 5);
        QCOMPARE(model.columnCount(), 3);
        QCOMPARE(model.headerData(2, Qt::Horizontal).toString(), QStringLiteral("Preço"));
        // The display format uses the comma as decimal separator, so 32.5 shows as "32,50". A null
        // shows as an empty string.
        QCOMPARE(model.data(model.index(0, 2)).toString(), QStringLiteral("32,50"));
        QCOMPARE(model.data(model.index(2, 2)).toString(), QString()); // null
        // The model's rows follow the new index order straight away, without another reset.
        ds.setIndexFieldNames(QStringLiteral("codigo"));
        QCOMPARE(model.data(model.index(0, 1)).toString(), QStringLiteral("Areia média"));
        ds.setFilter(QStringLiteral("unidade = 'H'"));
        ds.setFiltered(true);
        QCOMPARE(model.rowCount(), 2);
        ds.setFiltered(false);

        // editing: the row being edited shows the edit buffer
        ds.setRecNo(4);
        // This edits the fourth record in codigo order, which the model shows as row 3; only that
        // row reflects the unposted edit buffer.
        ds.edit();
        ds.fieldByName(u"descricao")->setValue(QStringLiteral("Brita 1"));
        QCOMPARE(model.data(model.index(3, 1)).toString(), QStringLiteral("Brita 1"));
        QCOMPARE(model.data(model.index(2, 1)).toString(), QStringLiteral("Cimento"));
        ds.post();

        // rows come and go with the dataset (the tester checks the signals)
        ds.appendRecord({0, QStringLiteral("Primeiro")});
        QCOMPARE(model.rowCount(), 6);
        QCOMPARE(model.data(model.index(0, 1)).toString(), QStringLiteral("Primeiro"));
        ds.last();
        ds.remove();
        QCOMPARE(model.rowCount(), 5);
        ds.edit();
        // The new code sorts after the others, so posting moves the record to the last model row.
        ds.fieldByName(u"codigo")->setValue(99); // moves to the end
        ds.post();
        QCOMPARE(model.data(model.index(4, 0)).toString(), QStringLiteral("99"));
    }

    void editsThroughTheModel()
    {
        ClientDataSet ds;
        makeItems(ds, sampleItems());
        DataSetModel model(&ds);
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QVERIFY(model.flags(model.index(0, 2)) & Qt::ItemIsEditable);
        // The text uses a thousands dot and a decimal comma. setData positions on record 2, edits
        // and posts in one step, so the dataset is back in Browse with one pending change.
        QVERIFY(model.setData(model.index(1, 2), QStringLiteral("1.234,5")));
        QCOMPARE(ds.state(), ClientDataSet::State::Browse);
        QCOMPARE(ds.recNo(), 2);
        QCOMPARE(ds.fieldByName(u"preco")->asString(), QStringLiteral("1234,5"));
        QCOMPARE(ds.changeCount(), 1);
        // Unparsable text is not reported through the return value; the DataSetError escapes
        // setData, and the edit is dropped, leaving Browse.
        QVERIFY_THROWS_EXCEPTION(DataSetError, model.setData(model.index(0, 2), QStringLiteral("caro")));
        QCOMPARE(ds.state(), ClientDataSet::State::Browse);
        ds.fieldByName(u"preco")->setReadOnly(true);
        // A read-only field makes setData return false without throwing.
        QVERIFY(!model.setData(model.index(0, 2), QStringLiteral("1")));
    }
};

QTEST_GUILESS_MAIN(TestDataSetModel)
#include "tst_datasetmodel.moc"
