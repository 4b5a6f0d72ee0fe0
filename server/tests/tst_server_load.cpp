// Many clients numbering new rows of one table at once: no number is given
// twice and no save is lost. Bounded and on 127.0.0.1 only.
#include "ServerProcess.h"
#include "TestClient.h"

#include "platform/remote/RemoteError.h"

#include <QThread>

#include <atomic>

namespace {

// Zero falls back to 20 clients, whether the variable is unset, not a number or set to 0; the
// final checks use whatever count results.
const int Clients = qEnvironmentVariableIntValue("ZELM_LOAD_CLIENTS") ? qEnvironmentVariableIntValue("ZELM_LOAD_CLIENTS") : 20;
// With the default 20 clients this makes 20 × 200 = 4000 saves, the figure each final count must
// reach.
constexpr int RowsPerClient = 200;
const QString AdminPassword = QStringLiteral("carga");

} // namespace

class TestServerLoad : public QObject
{
    Q_OBJECT
private slots:
    void numberedSavesFromManyClientsAtOnce()
    {
        ServerProcess server;
        QVERIFY(server.start());
        {
            TestClient support(server.port());
            QVERIFY(support.login(QStringLiteral("suporte"), supportPassword()).startsWith(QLatin1String("OK;")));
            Params none;
            // The packet is opened only to learn the field layout of dspUsuario; its rows are not
            // used.
            const DataPacket users = support.broker.open(QStringLiteral("dspUsuario"), none, QString());
            DataPacket delta;
            delta.fields = users.fields;
            PacketRow row;
            row.status = RowStatus::Inserted;
            // Sizing the values to the field count leaves every column not set below
            // default-constructed.
            row.values.resize(users.fields.size());
            row.values[users.fieldIndex(u"USER_TX_LOGIN")] = QStringLiteral("zelm");
            row.values[users.fieldIndex(u"USER_TX_ROLE")] = QStringLiteral("ro_admin");
            // The password goes through CifraSenhaUsuario before it is stored, and the load
            // threads then log in with the plain AdminPassword.
            row.values[users.fieldIndex(u"USER_TX_PASSWORD")] = CifraSenhaUsuario(AdminPassword);
            delta.rows.push_back(row);
            // An empty error list means the insert was accepted; otherwise the test stops here.
            QVERIFY(support.broker.applyUpdates(QStringLiteral("dspUsuario"), delta, 0).empty());
        }

        // The counters are atomic because every thread bumps them, while problems is a plain list
        // guarded by problemsLock.
        std::atomic<int> saved{0};
        std::atomic<int> failures{0};
        QStringList problems;
        QMutex problemsLock;
        std::vector<std::unique_ptr<QThread>> threads;
        for (int t = 0; t < Clients; ++t) {
            // The lambda captures the locals by reference, which is valid because every thread is
            // waited for below; t is copied so each thread writes its own descriptions.
            threads.emplace_back(QThread::create([&, t] {
                try {
                    TestClient c(server.port());
                    // A refused login is thrown so that it counts as a failure like any save
                    // error.
                    if (!c.login(QStringLiteral("zelm"), AdminPassword).startsWith(QLatin1String("OK;")))
                        throw RemoteError(QStringLiteral("login recusado"));
                    Params none;
                    const DataPacket shape = c.broker.open(QStringLiteral("dspIndice"), none, QString());
                    DataPacket delta;
                    delta.fields = shape.fields;
                    // Both indexes are looked up once, because every row of this thread reuses the
                    // same delta layout.
                    const int code = delta.fieldIndex(u"INDI_NR_CODIGO");
                    const int text = delta.fieldIndex(u"INDI_TX_DESCRICAO");
                    for (int i = 0; i < RowsPerClient; ++i) {
                        // What the data-form save does: ask a number, then
                        // save inside a transaction, numbered by the server.
                        const int guess = c.proxy->MaxValue(QStringLiteral("tb_indice"),
                                                            QStringLiteral("indi_nr_codigo"), QString()) + 1;
                        c.proxy->StartTransaction();
                        delta.rows.clear();
                        PacketRow row;
                        row.status = RowStatus::Inserted;
                        row.values.resize(delta.fields.size());
                        // Concurrent clients can read the same maximum, e.g. two both reading 41
                        // and guessing 42, so the guess alone would repeat codes; the
                        // distinct-code check at the end depends on the server numbering.
                        row.values[code] = guess;
                        // The text is unique per thread and row, e.g. "cliente 3 linha 17", so the
                        // distinct-description count shows whether any save was lost or
                        // overwritten.
                        row.values[text] = QStringLiteral("cliente %1 linha %2").arg(t).arg(i);
                        // Each detail gets the child field layout of its detail field but no rows.
                        row.details.resize(delta.detailFieldIndexes().size());
                        for (size_t k = 0; k < row.details.size(); ++k)
                            row.details[k].fields = delta.fields[delta.detailFieldIndexes()[k]].children;
                        delta.rows.push_back(row);
                        // The numbering is set again on every iteration, just before applyUpdates.
                        c.broker.setNextApplyNumbering({QStringLiteral("indi_nr_codigo"), {}});
                        const auto errors = c.broker.applyUpdates(QStringLiteral("dspIndice"), delta, 0);
                        if (!errors.empty()) {
                            // Rolling back before throwing keeps the server transaction from
                            // staying open; the thread then stops at its first error.
                            c.proxy->Rollback();
                            throw RemoteError(errors.front().message);
                        }
                        // A save counts only if exactly one assigned number is reported.
                        if (c.broker.lastAssigned().size() != 1)
                            throw RemoteError(QStringLiteral("número não informado"));
                        c.proxy->Commit();
                        // saved grows only after Commit, so it counts committed rows.
                        ++saved;
                    }
                } catch (const std::exception &e) {
                    // The message is kept so that the failing assertion below can print every
                    // thread's reason.
                    ++failures;
                    QMutexLocker lock(&problemsLock);
                    problems << QString::fromUtf8(e.what());
                }
            }));
        }
        // All threads are created before any is started, so they begin close together and contend
        // for numbers.
        for (auto &thread : threads)
            thread->start();
        for (auto &thread : threads)
            QVERIFY(thread->wait(240000));
        QVERIFY2(failures == 0, qPrintable(problems.join(QLatin1String("\n"))));
        QCOMPARE(saved.load(), Clients * RowsPerClient);

        // A fresh client counts the rows after every load connection is finished.
        TestClient check(server.port());
        check.login(QStringLiteral("zelm"), AdminPassword);
        const DataPacket counts = check.proxy->Select(QStringLiteral(
            "SELECT COUNT(*), COUNT(DISTINCT indi_nr_codigo), COUNT(DISTINCT indi_tx_descricao) FROM tb_indice"));
        // Total rows, distinct codes and distinct descriptions must each equal Clients ×
        // RowsPerClient, e.g. 4000: a repeated code lowers the second count and a lost save lowers
        // the first and third.
        QCOMPARE(counts.rows[0].values[0].toInt(), Clients * RowsPerClient);
        QCOMPARE(counts.rows[0].values[1].toInt(), Clients * RowsPerClient);
        QCOMPARE(counts.rows[0].values[2].toInt(), Clients * RowsPerClient);
    }
};

QTEST_GUILESS_MAIN(TestServerLoad)
#include "tst_server_load.moc"
