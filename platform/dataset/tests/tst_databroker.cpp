/*
 * Tests how ClientDataSet works with a provider through a DataBroker. FakeBroker keeps a table in
 * memory and records the last provider name, command text and parameters, plus every delta
 * applied. Each data-driven case runs twice, once with sendsCbor off and once with the rows sent
 * in wire form through openCbor. The cases check that parameters go out and output values come
 * back. They also check that applyUpdates sends only pending changes and keeps them when the
 * reconcile handler aborts, and that a dataset with no broker refuses to open or apply.
 */
#include "platform/dataset/ClientDataSet.h"
#include "platform/dataset/DataBroker.h"

#include <QtTest>

namespace {

// A provider in memory: what the remote layer does over the connection.
class FakeBroker : public DataBroker
{
public:
    // The rows open returns; tests change them to simulate edits made on the server.
    DataPacket table;
    std::vector<DataPacket> applied;
    // Returned from each applyUpdates call; a single entry made the dataset's applyUpdates return
    // 1.
    std::vector<ReconcileError> errorsToReturn;
    QString lastProvider, lastCommand;
    Params lastParams;
    bool sendsCbor = false; // rows in their wire form, as the remote layer receives them

    DataPacket open(const QString &provider, Params &params, const QString &commandText) override
    {
        lastProvider = provider;
        lastCommand = commandText;
        lastParams = params;
        // An output parameter named total gets the row count, so the test can check that values
        // written here reach the dataset's params.
        if (Param *out = params.findParam(u"total"))
            out->value = int(table.rows.size());
        return table;
    }

    QByteArray openCbor(const QString &provider, Params &params, const QString &commandText) override
    {
        // Returns an empty array when sendsCbor is off; the packet case then sees lastProvider set
        // only if the dataset calls open.
        if (!sendsCbor)
            return {};
        return open(provider, params, commandText).toCbor();
    }

    // Always returns one parameter, whatever the dataset asks for.
    Params fetchParams(const QString &, const QString &) override
    {
        Params p;
        p.add(QStringLiteral("empr_nr_codigo"), FieldType::Integer);
        return p;
    }

    void execute(const QString &provider, Params &params, const QString &commandText) override
    {
        lastProvider = provider;
        lastCommand = commandText;
        lastParams = params;
    }

    std::vector<ReconcileError> applyUpdates(const QString &provider, const DataPacket &delta, int,
                                             const QString &commandText) override
    {
        lastProvider = provider;
        lastCommand = commandText;
        applied.push_back(delta);
        // Records each delta, then returns the errors set for this call.
        return errorsToReturn;
    }
};

DataPacket companies()
{
    DataPacket p;
    p.fields = {FieldDef(QStringLiteral("empr_nr_codigo"), FieldType::Integer, 0, true),
                FieldDef(QStringLiteral("empr_nm_empresa"), FieldType::String, 60)};
    // InKey must reach the dataset's field definitions, which the inKey check after open confirms.
    p.fields[0].providerFlags |= InKey;
    p.appendRow({1, QStringLiteral("Alfa")});
    p.appendRow({2, QStringLiteral("Beta")});
    return p;
}

} // namespace

class TestDataBroker : public QObject
{
    Q_OBJECT

private slots:
    void opensThroughTheProvider_data()
    {
        QTest::addColumn<bool>("cbor");
        QTest::newRow("packet") << false;
        QTest::newRow("cbor") << true;
    }

    void opensThroughTheProvider()
    {
        QFETCH(bool, cbor);
        FakeBroker broker;
        broker.sendsCbor = cbor;
        broker.table = companies();
        ClientDataSet ds;
        ds.setBroker(&broker);
        ds.setProviderName(QStringLiteral("dspEmpresa"));
        ds.setCommandText(QStringLiteral("SELECT * FROM tb_empresa"));
        ds.params().add(QStringLiteral("empr_nr_codigo"), FieldType::Integer, 1);
        ds.params().add(QStringLiteral("total"), FieldType::Integer, QVariant(), Param::Direction::Output);
        ds.open();
        QCOMPARE(broker.lastProvider, QStringLiteral("dspEmpresa"));
        QCOMPARE(broker.lastCommand, QStringLiteral("SELECT * FROM tb_empresa"));
        // paramByName ignores case, since EMPR_NR_CODIGO finds the lower-case parameter.
        QCOMPARE(broker.lastParams.paramByName(u"EMPR_NR_CODIGO").value.toInt(), 1);
        QCOMPARE(ds.params().paramByName(u"total").value.toInt(), 2); // out parameters come back
        QCOMPARE(ds.recordCount(), 2);
        QCOMPARE(ds.fieldByName(u"empr_nm_empresa")->asString(), QStringLiteral("Alfa"));
        QVERIFY(ds.fieldByName(u"empr_nr_codigo")->def().inKey()); // definitions come along

        ds.fetchParams();
        // fetchParams replaces both parameters with the one the broker supplies.
        QCOMPARE(ds.params().count(), 1);
        ds.execute();
        // An unknown parameter name throws.
        QVERIFY_THROWS_EXCEPTION(DataSetError, ds.params().paramByName(u"nada"));
    }

    void appliesAndReconciles_data() { opensThroughTheProvider_data(); }

    void appliesAndReconciles()
    {
        QFETCH(bool, cbor);
        FakeBroker broker;
        broker.sendsCbor = cbor;
        broker.table = companies();
        ClientDataSet ds;
        ds.setBroker(&broker);
        ds.setProviderName(QStringLiteral("dspEmpresa"));
        ds.setCommandText(QStringLiteral("SELECT * FROM tb_empresa"));
        ds.open();
        // With no pending changes, applyUpdates returns 0 without calling the broker.
        QCOMPARE(ds.applyUpdates(0), 0);
        QVERIFY(broker.applied.empty()); // nothing to send

        ds.edit();
        ds.fieldByName(u"empr_nm_empresa")->setValue(QStringLiteral("Alfa Ltda"));
        ds.post();
        ds.appendRecord({3, QStringLiteral("Gama")});

        // a refused apply keeps every change for another try
        ReconcileError e;
        e.message = QStringLiteral("violation of PRIMARY or UNIQUE KEY");
        broker.errorsToReturn = {e};
        QStringList seen;
        ds.onReconcileError = [&seen](ClientDataSet &, const ReconcileError &err) {
            seen << err.message;
            return ReconcileAction::Abort;
        };
        // One error came back and Abort was chosen, so the count is 1 and both changes stay
        // logged.
        QCOMPARE(ds.applyUpdates(0), 1);
        QCOMPARE(seen, QStringList{e.message});
        QCOMPARE(ds.changeCount(), 2);
        // refresh refuses while changes are pending.
        QVERIFY_THROWS_EXCEPTION(DataSetError, ds.refresh()); // pending changes

        broker.errorsToReturn.clear();
        broker.lastCommand.clear();
        QCOMPARE(ds.applyUpdates(0), 0);
        // a generic provider writes to the table of the SELECT the rows came from
        QCOMPARE(broker.lastCommand, QStringLiteral("SELECT * FROM tb_empresa"));
        // A clean apply merges the log, so nothing is left pending.
        QCOMPARE(ds.changeCount(), 0);
        const DataPacket &delta = broker.applied.back();
        QCOMPARE(delta.rows.size(), size_t(2));
        QCOMPARE(delta.rows[0].status, RowStatus::Modified);
        // The modified row carries its original key value, 1.
        QCOMPARE(delta.rows[0].originalValue(0).toInt(), 1);
        QCOMPARE(delta.rows[1].status, RowStatus::Inserted);

        // refresh reads again and stays on the same key
        broker.table.rows[1].values[1] = QStringLiteral("Beta S.A.");
        // Positioning on code 2 shows that the refresh stays on that key and picks up the new
        // name.
        ds.locate(QStringLiteral("empr_nr_codigo"), 2);
        ds.refresh();
        QCOMPARE(ds.fieldByName(u"empr_nm_empresa")->asString(), QStringLiteral("Beta S.A."));
    }

    void withoutBroker()
    {
        ClientDataSet ds;
        ds.setProviderName(QStringLiteral("dspEmpresa"));
        // A provider name without a broker cannot open.
        QVERIFY_THROWS_EXCEPTION(DataSetError, ds.open());
        ds.setData(companies());
        ds.edit();
        ds.fieldByName(u"empr_nm_empresa")->setValue(QStringLiteral("x"));
        ds.post();
        // applyUpdates without a broker throws and keeps the logged edit.
        QVERIFY_THROWS_EXCEPTION(DataSetError, ds.applyUpdates(0));
        QCOMPARE(ds.changeCount(), 1);
    }
};

QTEST_GUILESS_MAIN(TestDataBroker)
#include "tst_databroker.moc"
