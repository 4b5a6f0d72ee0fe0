// The application server against a real embedded Firebird data base.
#include "ServerProcess.h"
#include "TestClient.h"

#include "platform/dataset/ClientDataSet.h"
#include "platform/dataset/Decimal.h"
#include "platform/remote/Frame.h"
#include "platform/remote/Protocol.h"
#include "platform/remote/RemoteError.h"

#include <QCborMap>
#include <QTcpSocket>
#include <QtEndian>

namespace {

// It contains an apostrophe, so every login with it and every scramble of it carries a quote
// through the protocol and the data base.
const QString AdminPassword = QStringLiteral("s3gr3d'o");

// Builds a delta row for `shape`. Fields not named in `values` stay null, and an unknown name
// stops the test with qFatal. Each nested-dataset field gets an empty detail packet with that
// field's children, so details[k] follows the order of detailFieldIndexes(); for dspIndice,
// details[0] holds the qryIndicePeriodo rows.
PacketRow rowOf(const DataPacket &shape, RowStatus status, const QVariantMap &values)
{
    PacketRow row;
    row.status = status;
    row.values.resize(shape.fields.size());
    for (auto it = values.begin(); it != values.end(); ++it) {
        const int i = shape.fieldIndex(it.key());
        if (i < 0)
            qFatal("no field %s", qPrintable(it.key()));
        row.values[i] = toFieldValue(shape.fields[i], it.value());
    }
    const auto nested = shape.detailFieldIndexes();
    for (int fi : nested) {
        DataPacket detail;
        detail.fields = shape.fields[fi].children;
        row.details.push_back(detail);
    }
    return row;
}

// An empty delta shaped like the provider's packet.
DataPacket deltaOf(const DataPacket &shape)
{
    // Only the field definitions are copied; each test adds its own rows.
    DataPacket delta;
    delta.fields = shape.fields;
    return delta;
}

// `sql` stays empty for the named providers and carries the SELECT for dspSQL.
DataPacket openProvider(TestClient &c, const QString &provider, Params params = {}, const QString &sql = {})
{
    return c.broker.open(provider, params, sql);
}

int countRows(TestClient &c, const QString &sql)
{
    // Reads the first column of the first row, so it suits statements such as SELECT COUNT(*) that
    // return exactly one row.
    const DataPacket p = c.proxy->Select(sql);
    return p.rows.at(0).values.at(0).toInt();
}

} // namespace

// QTest runs the private slots in the order they are written, all against the one server started
// in initTestCase. Later tests therefore rely on what earlier ones leave behind: the users from
// setUpAsSupport, maria's password changed to "nova" in passwordScramblesOnlyForAdministrators,
// and the companies 4 and 9 from maxValue.
class TestServer : public QObject
{
    Q_OBJECT

private:
    ServerProcess server;

    void insertUser(TestClient &admin, const QString &login, const QString &name, const QString &role,
                    const QString &password)
    {
        // Opened only for the packet's shape; its rows are not used.
        const DataPacket shape = openProvider(admin, QStringLiteral("dspUsuario"));
        DataPacket delta = deltaOf(shape);
        delta.rows.push_back(rowOf(shape, RowStatus::Inserted,
                                   {{QStringLiteral("USER_TX_LOGIN"), login},
                                    {QStringLiteral("USER_NM_COMPLETO"), name},
                                    {QStringLiteral("USER_TX_ROLE"), role},
                                    {QStringLiteral("USER_TX_PASSWORD"), CifraSenhaUsuario(password)}}));
        // The password goes in already scrambled by CifraSenhaUsuario.
        // passwordScramblesOnlyForAdministrators later reads it back with DecifraSenhaUsuario. An
        // error limit of 0 and an empty error list mean the row went in.
        const auto errors = admin.broker.applyUpdates(QStringLiteral("dspUsuario"), delta, 0);
        QVERIFY2(errors.empty(), errors.empty() ? "" : qPrintable(errors.front().message));
    }

private slots:
    // Every test talks to this one server process.
    void initTestCase() { QVERIFY(server.start()); }
    void cleanupTestCase()
    {
        server.stop();
        // Exit code 0 after stop() shows that the server's signal path left through the event loop
        // instead of the process dying on the signal.
        QCOMPARE(server.exitCode(), 0);
    }

    void loginBeforeSetUp_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("version");
        QTest::addColumn<QString>("answer");
        // Answers read "status;FIREBIRD;role;full name". The error rows here carry an empty role
        // and name.
        const QString v = QStringLiteral(ZELM_VERSION);
        QTest::newRow("support") << "suporte" << supportPassword() << v
                                 << "OK;FIREBIRD;ro_admin;Suporte do Sistema ZELM";
        // The support login is found whatever the case of its letters.
        QTest::newRow("support, other case") << "Suporte" << supportPassword() << v
                                             << "OK;FIREBIRD;ro_admin;Suporte do Sistema ZELM";
        QTest::newRow("support, wrong password") << "suporte" << "x" << v << "ERROR-03;FIREBIRD;;";
        // Before set-up there is no user row for the administrator, so its login gets the
        // unknown-user answer ERROR-02 whatever the password.
        QTest::newRow("administrator not yet there") << "zelm" << "x" << v << "ERROR-02;FIREBIRD;;";
        // A client version other than the server's is refused with ERROR-04, even with the right
        // password.
        QTest::newRow("other version") << "suporte" << supportPassword() << "0.0.0.1" << "ERROR-04;FIREBIRD;;";
    }
    void loginBeforeSetUp()
    {
        QFETCH(QString, user);
        QFETCH(QString, password);
        QFETCH(QString, version);
        QFETCH(QString, answer);
        TestClient c(server.port());
        QCOMPARE(c.login(user, password, version), answer);
    }

    // The first-run set-up through the providers, as support.
    void setUpAsSupport()
    {
        TestClient support(server.port());
        // Before set-up, support logs in as ro_admin. That is what lets it insert the first users
        // and edit the settings row.
        QVERIFY(support.login(QStringLiteral("suporte"), supportPassword()).startsWith(QLatin1String("OK;")));
        insertUser(support, QStringLiteral("zelm"), QStringLiteral("Administrador do Sistema ZELM"),
                   QStringLiteral("ro_admin"), AdminPassword);
        // The double space in the name is kept, and loginAfterSetUp checks that it comes back
        // whole.
        insertUser(support, QStringLiteral("maria"), QStringLiteral("Maria da  Silva"),
                   QStringLiteral("ro_orcamento"), QStringLiteral("abc"));

        const DataPacket config = openProvider(support, QStringLiteral("dspConfig"));
        // The settings row is already there before any set-up, so the test edits it rather than
        // inserting one.
        QCOMPARE(config.rows.size(), size_t(1));
        DataPacket delta = deltaOf(config);
        PacketRow row = config.rows[0];
        row.status = RowStatus::Modified;
        // A Modified row carries its old values in `original` and its new ones in `values`; here
        // only CONF_SG_FONTE_PADRAO differs.
        row.original = row.values;
        row.values[config.fieldIndex(u"CONF_SG_FONTE_PADRAO")] = QStringLiteral("ORC");
        delta.rows.push_back(row);
        QVERIFY(support.broker.applyUpdates(QStringLiteral("dspConfig"), delta, 0).empty());
        QCOMPARE(openProvider(support, QStringLiteral("dspConfig"))
                     .rows[0].values[config.fieldIndex(u"CONF_SG_FONTE_PADRAO")].toString(),
                 QStringLiteral("ORC"));
    }

    void loginAfterSetUp_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("answer");
        QTest::newRow("administrator") << "zelm" << AdminPassword
                                       << "OK;FIREBIRD;ro_admin;Administrador do Sistema ZELM";
        // Logins compare without case: ZELM finds the zelm row.
        QTest::newRow("administrator, upper case") << "ZELM" << AdminPassword
                                                   << "OK;FIREBIRD;ro_admin;Administrador do Sistema ZELM";
        // The same letters as AdminPassword, upper-cased, are refused, so passwords do compare
        // with case.
        QTest::newRow("wrong password") << "zelm" << "S3GR3D'O" << "ERROR-03;FIREBIRD;;";
        QTest::newRow("ordinary user, name kept whole") << "maria" << "abc"
                                                        << "OK;FIREBIRD;ro_orcamento;Maria da  Silva";
        QTest::newRow("unknown user") << "jose" << "abc" << "ERROR-02;FIREBIRD;;";
        // Once users exist, support is answered with ro_consulta and its session is restricted, as
        // supportOnConfiguredServerOnlyReadsSettingsAndLogins checks.
        QTest::newRow("support, restricted") << "suporte" << supportPassword()
                                             << "OK;FIREBIRD;ro_consulta;Suporte do Sistema ZELM";
    }
    void loginAfterSetUp()
    {
        QFETCH(QString, user);
        QFETCH(QString, password);
        QFETCH(QString, answer);
        TestClient c(server.port());
        QCOMPARE(c.login(user, password), answer);
    }

    void missingSettingsRowIsError01()
    {
        TestClient admin(server.port());
        QVERIFY(admin.login(QStringLiteral("zelm"), AdminPassword).startsWith(QLatin1String("OK;")));
        // The delete runs in a client transaction and is committed, so a new login on another
        // connection sees the table empty.
        admin.proxy->StartTransaction();
        admin.proxy->ExecuteScript(QStringLiteral("DELETE FROM tb_config;"));
        admin.proxy->Commit();
        TestClient c(server.port());
        // ERROR-01 is the answer when the settings row is missing, even with the administrator's
        // right password.
        QCOMPARE(c.login(QStringLiteral("zelm"), AdminPassword), QStringLiteral("ERROR-01;FIREBIRD;;"));
        // Put back after Commit closed the transaction. The next line's successful login shows the
        // row is visible at once, and later tests find it.
        admin.proxy->ExecuteScript(
            QStringLiteral("INSERT INTO tb_config (conf_nr_codigo, conf_sg_fonte_padrao) VALUES (1, 'ORC');"));
        QVERIFY(c.login(QStringLiteral("zelm"), AdminPassword).startsWith(QLatin1String("OK;")));
    }

    void nothingButLoginBeforeLogin()
    {
        TestClient c(server.port());
        // Connecting without Login still builds the proxy through afterConnect, so calls can be
        // tried.
        c.connection.open();
        // Server methods and providers alike are refused before a login.
        QVERIFY_THROWS_EXCEPTION(RemoteError, c.proxy->Select(QStringLiteral("SELECT * FROM tb_fonte")));
        Params none;
        QVERIFY_THROWS_EXCEPTION(RemoteError, c.broker.open(QStringLiteral("dspFonte"), none, QString()));
        // A refused login leaves the connection without one.
        QCOMPARE(c.proxy->Login(QStringLiteral("zelm"), QStringLiteral("nada"), {}, {}, QStringLiteral(ZELM_VERSION)),
                 QStringLiteral("ERROR-03;FIREBIRD;;"));
        try {
            // Checked by its message: the refusal mentions the login, as dispatch's error does.
            c.proxy->MaxValue(QStringLiteral("tb_fonte"), QStringLiteral("font_sg_fonte"), QString());
            QFAIL("MaxValue answered before login");
        } catch (const RemoteError &e) {
            QVERIFY(e.message().contains(QLatin1String("login")));
        }
    }

    void supportOnConfiguredServerOnlyReadsSettingsAndLogins()
    {
        TestClient c(server.port());
        QVERIFY(c.login(QStringLiteral("suporte"), supportPassword()).startsWith(QLatin1String("OK;")));
        // Restricted support still opens dspConfig and dspUsuario. The two user rows are zelm and
        // maria from setUpAsSupport.
        QCOMPARE(openProvider(c, QStringLiteral("dspConfig")).rows.size(), size_t(1));
        const DataPacket users = openProvider(c, QStringLiteral("dspUsuario"));
        QCOMPARE(users.rows.size(), size_t(2));
        const int password = users.fieldIndex(u"USER_TX_PASSWORD");
        // No password scramble reaches a restricted session.
        for (const PacketRow &r : users.rows)
            QVERIFY(r.values[password].isNull());
        QVERIFY_THROWS_EXCEPTION(RemoteError, openProvider(c, QStringLiteral("dspFonte")));
        // Even free SQL on the settings table is refused: the restricted session reads only
        // through the two providers.
        QVERIFY_THROWS_EXCEPTION(RemoteError, c.proxy->Select(QStringLiteral("SELECT * FROM tb_config")));
        QVERIFY_THROWS_EXCEPTION(RemoteError, c.proxy->ExecuteScript(QStringLiteral("DELETE FROM tb_fonte;")));
        QVERIFY_THROWS_EXCEPTION(RemoteError, c.proxy->StartTransaction());
        // Rewriting the administrator is what support may no longer do.
        DataPacket delta = deltaOf(users);
        PacketRow row = users.rows[0];
        row.status = RowStatus::Modified;
        row.original = row.values;
        row.values[password] = CifraSenhaUsuario(QStringLiteral("outra"));
        delta.rows.push_back(row);
        // Changing a user's password through the provider is refused to restricted support as a
        // thrown error for the whole request, not as a row error.
        QVERIFY_THROWS_EXCEPTION(RemoteError, c.broker.applyUpdates(QStringLiteral("dspUsuario"), delta, 0));
    }

    void passwordScramblesOnlyForAdministrators()
    {
        TestClient admin(server.port());
        QVERIFY(admin.login(QStringLiteral("zelm"), AdminPassword).startsWith(QLatin1String("OK;")));
        const DataPacket all = openProvider(admin, QStringLiteral("dspUsuario"));
        const int password = all.fieldIndex(u"USER_TX_PASSWORD");
        const int login = all.fieldIndex(u"USER_TX_LOGIN");
        // For the administrator every scramble decodes to the password insertUser was given:
        // AdminPassword for zelm and "abc" for maria.
        for (const PacketRow &r : all.rows)
            QCOMPARE(DecifraSenhaUsuario(r.values[password].toString()),
                     r.values[login].toString() == QLatin1String("zelm") ? AdminPassword : QStringLiteral("abc"));

        TestClient maria(server.port());
        QVERIFY(maria.login(QStringLiteral("maria"), QStringLiteral("abc")).startsWith(QLatin1String("OK;")));
        const DataPacket seen = openProvider(maria, QStringLiteral("dspUsuario"));
        for (const PacketRow &r : seen.rows)
            QVERIFY(r.values[password].isNull());
        // The users table is refused in either case of its name, through the Select method and
        // through the generic provider.
        QVERIFY_THROWS_EXCEPTION(RemoteError, maria.proxy->Select(QStringLiteral("select * from TB_USUARIO")));
        Params none;
        QVERIFY_THROWS_EXCEPTION(RemoteError, maria.broker.open(QStringLiteral("dspSQL"), none,
                                                                QStringLiteral("SELECT user_tx_password FROM tb_usuario")));

        // Her own password she may change; the administrator's row she may not.
        DataPacket delta = deltaOf(seen);
        // Both rows change to the same new scramble: maria's own row and the administrator's.
        for (const PacketRow &r : seen.rows) {
            PacketRow changed = r;
            changed.status = RowStatus::Modified;
            changed.original = r.values;
            changed.values[password] = CifraSenhaUsuario(QStringLiteral("nova"));
            delta.rows.push_back(changed);
        }
        // Only the administrator's row comes back as an error. maria's change goes through, and
        // from here on her password is "nova".
        const auto errors = maria.broker.applyUpdates(QStringLiteral("dspUsuario"), delta, -1);
        QCOMPARE(errors.size(), size_t(1));
        QCOMPARE(errors[0].row.values[login].toString(), QStringLiteral("zelm"));
        TestClient again(server.port());
        QVERIFY(again.login(QStringLiteral("maria"), QStringLiteral("nova")).startsWith(QLatin1String("OK;")));
        // The administrator's password is left as it was.
        QVERIFY(again.login(QStringLiteral("zelm"), AdminPassword).startsWith(QLatin1String("OK;")));
    }

    // Every other road of free SQL is closed to the users table as well.
    void freeSqlOfOthersMayNotNameTheUsersTable_data()
    {
        // One row per road: 0 is MaxValue over the password column, 1 a script, 2 an UPDATE
        // through dspSQL's execute, and 3 an insert through dspSQL's apply over a SELECT of
        // tb_usuario.
        QTest::addColumn<int>("road");
        QTest::newRow("MaxValue") << 0;
        QTest::newRow("ExecuteScript") << 1;
        QTest::newRow("generic execute") << 2;
        QTest::newRow("generic apply") << 3;
    }
    void freeSqlOfOthersMayNotNameTheUsersTable()
    {
        QFETCH(int, road);
        TestClient maria(server.port());
        QVERIFY(maria.login(QStringLiteral("maria"), QStringLiteral("nova")).startsWith(QLatin1String("OK;")));
        const QString users = QStringLiteral("SELECT * FROM tb_usuario");
        Params none;
        DataPacket delta;
        delta.fields.push_back(FieldDef(QStringLiteral("USER_TX_LOGIN"), FieldType::String, 50));
        delta.fields.push_back(FieldDef(QStringLiteral("USER_TX_ROLE"), FieldType::String, 50));
        // An intruder row with the ro_admin role, which road 3 tries to write.
        delta.appendRow({QStringLiteral("intrusa"), QStringLiteral("ro_admin")}, RowStatus::Inserted);
        try {
            switch (road) {
            case 0:
                maria.proxy->MaxValue(QStringLiteral("tb_usuario"), QStringLiteral("user_tx_password"), QString());
                break;
            case 1:
                maria.proxy->ExecuteScript(QStringLiteral("UPDATE tb_usuario SET user_tx_role = 'ro_admin';"));
                break;
            case 2:
                maria.broker.execute(QStringLiteral("dspSQL"), none,
                                     QStringLiteral("UPDATE TB_USUARIO SET user_tx_role = 'ro_admin'"));
                break;
            default:
                maria.broker.applyUpdates(QStringLiteral("dspSQL"), delta, 0, users);
            }
            // Reached only when a road let the call through.
            QFAIL("the users table was reached");
        } catch (const RemoteError &e) {
            // Each road must be refused with the same "Acesso negado" text that checkFreeSql
            // sends, not fail for some other reason.
            QVERIFY2(e.message().contains(QLatin1String("Acesso negado")), qPrintable(e.message()));
        }
        TestClient again(server.port());
        // maria's role is still ro_orcamento, so neither UPDATE ran, and the next line shows that
        // no intrusa row exists.
        QCOMPARE(again.login(QStringLiteral("maria"), QStringLiteral("nova")),
                 QStringLiteral("OK;FIREBIRD;ro_orcamento;Maria da  Silva"));
        QCOMPARE(again.login(QStringLiteral("intrusa"), QString()), QStringLiteral("ERROR-02;FIREBIRD;;"));
    }

    void systemLoginsKeepTheirRows()
    {
        TestClient admin(server.port());
        QVERIFY(admin.login(QStringLiteral("ZELM"), AdminPassword).startsWith(QLatin1String("OK;")));
        const DataPacket all = openProvider(admin, QStringLiteral("dspUsuario"));
        const int login = all.fieldIndex(u"USER_TX_LOGIN");
        // The row is searched for, so the test does not depend on the order in which dspUsuario
        // returns its rows.
        const auto zelm = std::find_if(all.rows.begin(), all.rows.end(),
                                       [&](const PacketRow &r) { return r.values[login] == QStringLiteral("zelm"); });
        QVERIFY(zelm != all.rows.end());
        DataPacket delta = deltaOf(all);
        PacketRow removed = *zelm;
        removed.status = RowStatus::Deleted;
        removed.original = removed.values;
        delta.rows.push_back(removed);
        PacketRow renamed = *zelm;
        renamed.status = RowStatus::Modified;
        renamed.original = renamed.values;
        renamed.values[login] = QStringLiteral("chefe");
        delta.rows.push_back(renamed);
        // Both changes, the delete and the rename, come back as errors, and the first one's
        // message names the system's default user.
        const auto errors = admin.broker.applyUpdates(QStringLiteral("dspUsuario"), delta, -1);
        QCOMPARE(errors.size(), size_t(2));
        QVERIFY2(errors[0].message.contains(QStringLiteral("usuário padrão do sistema")), qPrintable(errors[0].message));
        TestClient again(server.port());
        // zelm still logs in, so neither change touched its row.
        QVERIFY(again.login(QStringLiteral("zelm"), AdminPassword).startsWith(QLatin1String("OK;")));
    }

    void selectOfEmptyTableHasItsFields()
    {
        TestClient c(server.port());
        c.login(QStringLiteral("zelm"), AdminPassword);
        // A SELECT with no rows still returns every field definition, with type, size and required
        // flag, which a client needs to build an empty dataset.
        const DataPacket p = c.proxy->Select(QStringLiteral("SELECT * FROM tb_empresa"));
        QCOMPARE(p.rows.size(), size_t(0));
        QCOMPARE(p.fields.size(), size_t(12));
        const FieldDef &code = p.fields[p.fieldIndex(u"EMPR_NR_CODIGO")];
        QCOMPARE(code.type, FieldType::SmallInt);
        QVERIFY(code.required());
        const FieldDef &name = p.fields[p.fieldIndex(u"EMPR_TX_NOME")];
        QCOMPARE(name.type, FieldType::String);
        QCOMPARE(name.size, 50);
        const FieldDef &kind = p.fields[p.fieldIndex(u"EMPR_IN_TIPO")];
        QCOMPARE(kind.type, FieldType::FixedChar);
        QCOMPARE(kind.size, 1);
        QCOMPARE(p.fields[p.fieldIndex(u"EMPR_IM_LOGOTIPO")].type, FieldType::Blob);
        const DataPacket periods = c.proxy->Select(QStringLiteral("SELECT * FROM tb_periodo"));
        const FieldDef &rate = periods.fields[periods.fieldIndex(u"PERI_PR_ENCARGO_SOCIAL")];
        // A percentage column arrives as BCD with scale 4, so its decimal places stay exact.
        QCOMPARE(rate.type, FieldType::BCD);
        QCOMPARE(rate.scale, 4);
        QCOMPARE(periods.fields[periods.fieldIndex(u"PERI_DT_FECHAMENTO")].type, FieldType::DateTime);
    }

    void appliesVanishWithRollbackAndStayWithCommit()
    {
        TestClient c(server.port());
        c.login(QStringLiteral("zelm"), AdminPassword);
        TestClient other(server.port());
        other.login(QStringLiteral("zelm"), AdminPassword);
        const DataPacket sources = openProvider(c, QStringLiteral("dspFonte"));
        const DataPacket periods = openProvider(c, QStringLiteral("dspPeriodo"));

        // The rollback pass comes first. If its rows survived, the same key TX inserted again in
        // the commit pass would clash.
        for (const bool commit : {false, true}) {
            c.proxy->StartTransaction();
            DataPacket d1 = deltaOf(sources);
            d1.rows.push_back(rowOf(sources, RowStatus::Inserted,
                                    {{QStringLiteral("FONT_SG_FONTE"), QStringLiteral("TX")},
                                     {QStringLiteral("FONT_TX_DESCRICAO"), QStringLiteral("Transação")},
                                     {QStringLiteral("FONT_IN_REFERENCIA"), QStringLiteral("N")}}));
            QVERIFY(c.broker.applyUpdates(QStringLiteral("dspFonte"), d1, 0).empty());
            DataPacket d2 = deltaOf(periods);
            d2.rows.push_back(rowOf(periods, RowStatus::Inserted,
                                    {{QStringLiteral("PERI_NR_ANO"), 2020},
                                     {QStringLiteral("PERI_NR_MES"), 5},
                                     {QStringLiteral("PERI_NR_ORDEM"), 1},
                                     {QStringLiteral("PERI_PR_ENCARGO_SOCIAL"), QStringLiteral("87.3456")}}));
            // Two providers are applied inside one client transaction, so both rows go or stay
            // together.
            QVERIFY(c.broker.applyUpdates(QStringLiteral("dspPeriodo"), d2, 0).empty());
            // Inside the transaction the session sees its rows, others do not.
            QCOMPARE(countRows(c, QStringLiteral("SELECT COUNT(*) FROM tb_fonte WHERE font_sg_fonte = 'TX'")), 1);
            // The other session does not see rows that are not yet committed.
            QCOMPARE(countRows(other, QStringLiteral("SELECT COUNT(*) FROM tb_fonte WHERE font_sg_fonte = 'TX'")), 0);
            commit ? c.proxy->Commit() : c.proxy->Rollback();
            const int expected = commit ? 1 : 0;
            QCOMPARE(countRows(other, QStringLiteral("SELECT COUNT(*) FROM tb_fonte WHERE font_sg_fonte = 'TX'")),
                     expected);
            // Both tables show the same count, 0 after Rollback and 1 after Commit, so the two
            // applies shared the transaction.
            QCOMPARE(countRows(other, QStringLiteral("SELECT COUNT(*) FROM tb_periodo WHERE peri_nr_ano = 2020")),
                     expected);
        }
        const DataPacket stored = openProvider(other, QStringLiteral("dspPeriodo"));
        // The decimal comes back with all four places exact, 87.3456.
        QCOMPARE(stored.rows[0].values[stored.fieldIndex(u"PERI_PR_ENCARGO_SOCIAL")].value<Decimal>().toString(),
                 QStringLiteral("87.3456"));
        // Rollback or Commit without a transaction are harmless.
        c.proxy->Rollback();
        // Session::rollback and commit return at once when no transaction is open, so these three
        // calls must not throw.
        c.proxy->Rollback();
        c.proxy->Commit();
    }

    void droppedConnectionRollsBack()
    {
        // The shape comes from a client that is gone before the dying one connects.
        const DataPacket shape = [&] {
            TestClient c(server.port());
            c.login(QStringLiteral("zelm"), AdminPassword);
            return openProvider(c, QStringLiteral("dspFonte"));
        }();
        DataPacket delta = deltaOf(shape);
        delta.rows.push_back(rowOf(shape, RowStatus::Inserted,
                                   {{QStringLiteral("FONT_SG_FONTE"), QStringLiteral("MORTA")},
                                    {QStringLiteral("FONT_IN_REFERENCIA"), QStringLiteral("N")}}));
        {
            TestClient dying(server.port());
            dying.login(QStringLiteral("zelm"), AdminPassword);
            dying.proxy->StartTransaction();
            QVERIFY(dying.broker.applyUpdates(QStringLiteral("dspFonte"), delta, 0).empty());
            // When the connection drops, the server side rolls back the open transaction, as
            // Session::end does.
            dying.connection.close(); // the socket is aborted, as when the process dies
        }
        // The same key goes in: the dead session's row is gone, not just hidden.
        TestClient c(server.port());
        c.login(QStringLiteral("zelm"), AdminPassword);
        // This insert of the same MORTA key succeeds only if the dead session's uncommitted row
        // was rolled back, not merely left unseen.
        QVERIFY(c.broker.applyUpdates(QStringLiteral("dspFonte"), delta, 0).empty());
        QCOMPARE(countRows(c, QStringLiteral("SELECT COUNT(*) FROM tb_fonte WHERE font_sg_fonte = 'MORTA'")), 1);
    }

    void duplicateKeyIsReconcileErrorWithTheDataBaseMessage()
    {
        TestClient c(server.port());
        c.login(QStringLiteral("zelm"), AdminPassword);
        const DataPacket shape = openProvider(c, QStringLiteral("dspFonte"));
        DataPacket delta = deltaOf(shape);
        // Rows 0, 1 and 2 are inserted; the second DUP, row 1, is the one that breaks the key.
        for (const char *code : {"DUP", "DUP", "OUTRA"})
            delta.rows.push_back(rowOf(shape, RowStatus::Inserted,
                                       {{QStringLiteral("FONT_SG_FONTE"), QString::fromLatin1(code)}}));
        const auto errors = c.broker.applyUpdates(QStringLiteral("dspFonte"), delta, -1);
        QCOMPARE(errors.size(), size_t(1));
        QVERIFY2(errors[0].message.contains(QLatin1String("violation of PRIMARY or UNIQUE KEY")),
                 qPrintable(errors[0].message));
        // path {1} is the failing row's index in the delta, and the error carries that row back.
        QCOMPARE(errors[0].path, std::vector<int>{1});
        QCOMPARE(errors[0].row.values[0].toString(), QStringLiteral("DUP"));
        // Within the error limit the other rows stay.
        QCOMPARE(countRows(c, QStringLiteral("SELECT COUNT(*) FROM tb_fonte WHERE font_sg_fonte IN ('DUP', 'OUTRA')")), 2);

        // An update of a row someone removed touches nothing: also an error.
        DataPacket gone = deltaOf(shape);
        PacketRow row = rowOf(shape, RowStatus::Modified, {{QStringLiteral("FONT_SG_FONTE"), QStringLiteral("NADA")},
                                                           {QStringLiteral("FONT_TX_DESCRICAO"), QStringLiteral("x")}});
        // The original key names a row that does not exist, so the UPDATE changes nothing, and the
        // server reports that as a row error.
        row.original = rowOf(shape, RowStatus::Unmodified, {{QStringLiteral("FONT_SG_FONTE"), QStringLiteral("NADA")}}).values;
        gone.rows.push_back(row);
        QCOMPARE(c.broker.applyUpdates(QStringLiteral("dspFonte"), gone, 0).size(), size_t(1));
    }

    void nestedIndexValuesRoundTrip()
    {
        TestClient c(server.port());
        c.login(QStringLiteral("zelm"), AdminPassword);
        // Inserted first: the index values below use these same years, months and orders.
        c.proxy->ExecuteScript(QStringLiteral("INSERT INTO tb_periodo (peri_nr_ano, peri_nr_mes, peri_nr_ordem) VALUES (2021, 1, 1);\n"
                                              "INSERT INTO tb_periodo (peri_nr_ano, peri_nr_mes, peri_nr_ordem) VALUES (2021, 2, 1);"));
        const DataPacket shape = openProvider(c, QStringLiteral("dspIndice"));
        const int nested = shape.fieldIndex(u"qryIndicePeriodo");
        QVERIFY(nested >= 0);
        // The nested qryIndicePeriodo arrives as a DataSet field whose children describe the
        // detail rows.
        QCOMPARE(shape.fields[nested].type, FieldType::DataSet);
        DataPacket detailShape;
        detailShape.fields = shape.fields[nested].children;
        QVERIFY(detailShape.fieldIndex(u"IDPR_VL_INDICE") >= 0);

        // A new index with two values.
        DataPacket delta = deltaOf(shape);
        PacketRow master = rowOf(shape, RowStatus::Inserted, {{QStringLiteral("INDI_NR_CODIGO"), 7},
                                                              {QStringLiteral("INDI_TX_DESCRICAO"), QStringLiteral("INCC")}});
        // The detail rows do not set INDI_NR_CODIGO; the read below finds 7 there, the master's
        // code.
        for (int month : {1, 2})
            master.details[0].rows.push_back(rowOf(detailShape, RowStatus::Inserted,
                                                   {{QStringLiteral("PERI_NR_ANO"), 2021},
                                                    {QStringLiteral("PERI_NR_MES"), month},
                                                    {QStringLiteral("PERI_NR_ORDEM"), 1},
                                                    {QStringLiteral("IDPR_VL_INDICE"), QStringLiteral("100.5")}}));
        delta.rows.push_back(master);
        QVERIFY(c.broker.applyUpdates(QStringLiteral("dspIndice"), delta, 0).empty());

        DataPacket read = openProvider(c, QStringLiteral("dspIndice"));
        QCOMPARE(read.rows.size(), size_t(1));
        QCOMPARE(read.rows[0].details.size(), size_t(1));
        QCOMPARE(read.rows[0].details[0].rows.size(), size_t(2));
        const int value = detailShape.fieldIndex(u"IDPR_VL_INDICE");
        const int linked = detailShape.fieldIndex(u"INDI_NR_CODIGO");
        QCOMPARE(read.rows[0].details[0].rows[1].values[linked].toInt(), 7);

        // Change one nested value under an unchanged master.
        DataPacket change = deltaOf(read);
        PacketRow same = read.rows[0];
        // The master goes back with no changes of its own and only the one Modified detail row.
        same.details[0].rows.clear();
        PacketRow detail = read.rows[0].details[0].rows[1];
        detail.status = RowStatus::Modified;
        detail.original = detail.values;
        // fromUnits(1019000, 4) is 1019000 / 10^4 = 101.9000.
        detail.values[value] = QVariant::fromValue(Decimal::fromUnits(1019000, 4));
        same.details[0].rows.push_back(detail);
        change.rows.push_back(same);
        QVERIFY(c.broker.applyUpdates(QStringLiteral("dspIndice"), change, 0).empty());
        read = openProvider(c, QStringLiteral("dspIndice"));
        QCOMPARE(read.rows[0].details[0].rows[1].values[value].value<Decimal>().toString(), QStringLiteral("101.9000"));

        // Deleting the master takes its nested rows first.
        DataPacket removal = deltaOf(read);
        PacketRow gone = read.rows[0];
        gone.status = RowStatus::Deleted;
        gone.original = gone.values;
        // Every detail row is marked Deleted too; after the apply both tables are empty.
        for (PacketRow &d : gone.details[0].rows) {
            d.status = RowStatus::Deleted;
            d.original = d.values;
        }
        removal.rows.push_back(gone);
        QVERIFY(c.broker.applyUpdates(QStringLiteral("dspIndice"), removal, 0).empty());
        QCOMPARE(countRows(c, QStringLiteral("SELECT COUNT(*) FROM tb_indice_periodo")), 0);
        QCOMPARE(countRows(c, QStringLiteral("SELECT COUNT(*) FROM tb_indice")), 0);
    }

    void maxValue()
    {
        TestClient c(server.port());
        c.login(QStringLiteral("zelm"), AdminPassword);
        // An empty table gives 0.
        QCOMPARE(c.proxy->MaxValue(QStringLiteral("tb_empresa"), QStringLiteral("empr_nr_codigo"), QString()), 0);
        // Companies 4 and 9 stay for later tests: badFramesEndOnlyTheirConnection expects a
        // maximum of 9.
        c.proxy->ExecuteScript(QStringLiteral(
            "INSERT INTO tb_empresa (empr_nr_codigo, empr_tx_nome, empr_in_tipo, empr_sg_estado) VALUES (4, 'A', 'J', 'DF');\n"
            "INSERT INTO tb_empresa (empr_nr_codigo, empr_tx_nome, empr_in_tipo, empr_sg_estado) VALUES (9, 'O''Neil', 'F', 'SP');"));
        QCOMPARE(c.proxy->MaxValue(QStringLiteral("tb_empresa"), QStringLiteral("empr_nr_codigo"), QString()), 9);
        // Only the DF row, code 4, meets this condition.
        QCOMPARE(c.proxy->MaxValue(QStringLiteral("tb_empresa"), QStringLiteral("empr_nr_codigo"),
                                   QStringLiteral("empr_sg_estado = 'DF' ")), 4);
        // The condition's values are bound, whether their quotes come doubled or not.
        QCOMPARE(c.proxy->MaxValue(QStringLiteral("tb_empresa"), QStringLiteral("empr_nr_codigo"),
                                   QStringLiteral("empr_tx_nome = 'O'Neil' AND empr_in_tipo = 'F' ")), 9);
        QCOMPARE(c.proxy->MaxValue(QStringLiteral("tb_empresa"), QStringLiteral("empr_nr_codigo"),
                                   QStringLiteral("empr_tx_nome = 'O''Neil' AND empr_nr_codigo = 9 ")), 9);
        // A table name with a semicolon is refused rather than run.
        QVERIFY_THROWS_EXCEPTION(RemoteError, c.proxy->MaxValue(QStringLiteral("tb_empresa; DROP"),
                                                                QStringLiteral("x"), QString()));
    }

    // A numbered save takes the number after the counter and after every
    // committed row, saved through the counter or not, and hands it down to
    // its nested rows.
    void numberedSavesSkipRowsSavedOtherwise()
    {
        TestClient c(server.port());
        c.login(QStringLiteral("zelm"), AdminPassword);
        const DataPacket shape = openProvider(c, QStringLiteral("dspIndice"));
        DataPacket detailShape;
        detailShape.fields = shape.fields[shape.fieldIndex(u"qryIndicePeriodo")].children;
        auto save = [&](const QString &name, bool withValue) {
            DataPacket delta = deltaOf(shape);
            PacketRow row = rowOf(shape, RowStatus::Inserted, {{QStringLiteral("INDI_TX_DESCRICAO"), name}});
            if (withValue)
                row.details[0].rows.push_back(rowOf(detailShape, RowStatus::Inserted,
                                                    {{QStringLiteral("PERI_NR_ANO"), 2021},
                                                     {QStringLiteral("PERI_NR_MES"), 1},
                                                     {QStringLiteral("PERI_NR_ORDEM"), 1},
                                                     {QStringLiteral("IDPR_VL_INDICE"), QStringLiteral("1")}}));
            delta.rows.push_back(row);
            // The numbering is set before each apply and asks for indi_nr_codigo to be assigned;
            // lastAssigned() then holds the one value given.
            c.broker.setNextApplyNumbering({QStringLiteral("indi_nr_codigo"), {}});
            const auto errors = c.broker.applyUpdates(QStringLiteral("dspIndice"), delta, 0);
            if (!errors.empty() || c.broker.lastAssigned().size() != 1)
                return qint64(-1);
            return c.broker.lastAssigned()[0].value;
        };
        const int before = c.proxy->MaxValue(QStringLiteral("tb_indice"), QStringLiteral("indi_nr_codigo"), QString());
        const qint64 first = save(QStringLiteral("primeiro"), false);
        // tb_indice is empty after nestedIndexValuesRoundTrip, so `before` is 0 and the first save
        // gets 1.
        QCOMPARE(first, qint64(before + 1));
        // A row put in directly at first + 1, outside the numbering: 2 when first is 1.
        c.proxy->ExecuteScript(QStringLiteral("INSERT INTO tb_indice (indi_nr_codigo, indi_tx_descricao) VALUES (%1, 'por fora');")
                                   .arg(first + 1));
        const qint64 second = save(QStringLiteral("segundo"), true);
        // The numbering skips the row saved outside it, so second is first + 2, which is 3 in that
        // run.
        QCOMPARE(second, first + 2);
        // The nested value was saved under the number its master got.
        QCOMPARE(countRows(c, QStringLiteral("SELECT COUNT(*) FROM tb_indice_periodo WHERE indi_nr_codigo = %1").arg(second)),
                 1);
    }

    // The numbering's names go into statements: a name that is not a column
    // of the table is refused, not spliced.
    void numberingTakesOnlyColumnsOfTheTable()
    {
        TestClient c(server.port());
        c.login(QStringLiteral("maria"), QStringLiteral("nova"));
        // Not a column of tb_fonte, so the numbering must refuse it.
        const QString hostile = QStringLiteral("user_tx_login) FROM tb_usuario --");
        DataPacket delta;
        delta.fields.push_back(FieldDef(QStringLiteral("FONT_SG_FONTE"), FieldType::String, 8));
        delta.fields.push_back(FieldDef(hostile, FieldType::Integer));
        delta.appendRow({QStringLiteral("NUM"), QVariant()}, RowStatus::Inserted);
        c.broker.setNextApplyNumbering({hostile, {}});
        const auto errors = c.broker.applyUpdates(QStringLiteral("dspFonte"), delta, 0);
        QCOMPARE(errors.size(), size_t(1));
        // The refusal comes back as a row error, and no NUM row is written.
        QVERIFY2(errors[0].message.contains(QStringLiteral("não pertence")), qPrintable(errors[0].message));
        QCOMPARE(countRows(c, QStringLiteral("SELECT COUNT(*) FROM tb_fonte WHERE font_sg_fonte = 'NUM'")), 0);
    }

    void executeScriptWithSetTerm()
    {
        TestClient c(server.port());
        c.login(QStringLiteral("zelm"), AdminPassword);
        // SET TERM ^ makes ^ the terminator, so the semicolons in the procedure body and in its
        // comment stay inside one statement; SET TERM ; ^ brings ; back.
        const QString answer = c.proxy->ExecuteScript(QStringLiteral(
            "CREATE TABLE tb_teste (test_nr_codigo INTEGER NOT NULL PRIMARY KEY);\n"
            "SET TERM ^ ;\n"
            "CREATE PROCEDURE sp_teste_dobro (n INTEGER) RETURNS (r INTEGER) AS\n"
            "BEGIN\n  r = n * 2; /* ; inside a comment */\n  SUSPEND;\nEND^\n"
            "SET TERM ; ^\n"
            "INSERT INTO tb_teste VALUES (1);\n"
            "COMMIT;\n"));
        QCOMPARE(answer, QStringLiteral("OK;3"));
        const DataPacket p = c.proxy->Select(QStringLiteral("SELECT * FROM sp_teste_dobro(21)"));
        // sp_teste_dobro doubles its argument: 21 gives 42.
        QCOMPARE(p.rows.at(0).values.at(0).toInt(), 42);
        QCOMPARE(countRows(c, QStringLiteral("SELECT COUNT(*) FROM tb_teste")), 1);
        try {
            c.proxy->ExecuteScript(QStringLiteral("INSERT INTO tb_inexistente VALUES (1);"));
            QFAIL("a failing script answered OK");
        } catch (const RemoteError &e) {
            // A failing script comes back as a thrown error, not an answer, and its message names
            // the missing table.
            QVERIFY2(e.message().contains(QLatin1String("TB_INEXISTENTE")), qPrintable(e.message()));
        }
    }

    void badFramesEndOnlyTheirConnection_data()
    {
        // The raw rows build the 4-byte big-endian length prefix by hand; the others use
        // encodeFrame.
        QTest::addColumn<QByteArray>("bytes");
        QByteArray oversized(4, '\0');
        // A declared length one byte over the request limit.
        qToBigEndian<quint32>(Protocol::DefaultRequestLimit + 1, oversized.data());
        QTest::newRow("oversized") << oversized;
        QByteArray garbage(4, '\0');
        qToBigEndian<quint32>(5, garbage.data());
        garbage += QByteArray("\xff\xff\xff\xff\xff", 5);
        QTest::newRow("not CBOR") << garbage;
        QTest::newRow("CBOR but no map") << encodeFrame(QCborValue(42));
        // A well-formed empty map followed by 3 extra bytes.
        QTest::newRow("trailing bytes") << encodeFrame(QCborMap()) + QByteArray(3, 'x');
        QCborMap wrongVersion;
        wrongVersion.insert(Protocol::Key::Version, 99);
        // Protocol version 99 is not the server's.
        QTest::newRow("other protocol version") << encodeFrame(wrongVersion);
    }
    void badFramesEndOnlyTheirConnection()
    {
        QFETCH(QByteArray, bytes);
        TestClient good(server.port());
        good.login(QStringLiteral("zelm"), AdminPassword);
        // A transaction is opened on a good session first, to show that the bad connection does
        // not disturb it.
        good.proxy->StartTransaction();

        QTcpSocket raw;
        raw.connectToHost(QStringLiteral("127.0.0.1"), server.port());
        QVERIFY(raw.waitForConnected(10000));
        raw.write(bytes);
        QVERIFY(raw.waitForBytesWritten(10000));
        // Reads until one whole answer frame is decoded, allowing frames of up to 1 << 20 =
        // 1048576 bytes.
        FrameDecoder decoder(1 << 20);
        QCborValue answer;
        while (decoder.next(answer) == FrameDecoder::Status::NeedMore) {
            QVERIFY(raw.waitForReadyRead(10000));
            decoder.feed(raw.readAll());
        }
        // Each bad frame still gets one answer with Ok false and a message.
        QCOMPARE(answer.toMap().value(Protocol::Key::Ok).toBool(), false);
        QVERIFY(!answer.toMap().value(Protocol::Key::Error).toString().isEmpty());

        // The other session and its transaction go on.
        QCOMPARE(good.proxy->MaxValue(QStringLiteral("tb_empresa"), QStringLiteral("empr_nr_codigo"), QString()), 9);
        // Committing shows that the good session's transaction outlived the other connection.
        good.proxy->Commit();
    }

    void preparedCommandsAreReusedUntilReconnection()
    {
        TestClient c(server.port());
        c.login(QStringLiteral("zelm"), AdminPassword);
        // The login itself is the first prepared command.
        QCOMPARE(c.connection.preparedCommands(), 1);
        c.proxy->MaxValue(QStringLiteral("tb_fonte"), QStringLiteral("font_sg_fonte"), QString());
        c.proxy->MaxValue(QStringLiteral("tb_empresa"), QStringLiteral("empr_nr_codigo"), QString());
        // Two MaxValue calls add only one: a method is prepared once per connection.
        QCOMPARE(c.connection.preparedCommands(), 2);
        // Disconnecting twice frees the proxy once; a new connection prepares again.
        c.connection.close();
        c.connection.close();
        // afterDisconnect freed the proxy, and the second close leaves it null.
        QVERIFY(!c.proxy);
        c.login(QStringLiteral("zelm"), AdminPassword);
        c.proxy->MaxValue(QStringLiteral("tb_empresa"), QStringLiteral("empr_nr_codigo"), QString());
        // After reconnecting, the count starts over: Login and MaxValue make 2 again.
        QCOMPARE(c.connection.preparedCommands(), 2);
    }

    void clientDataSetsOpenRefreshExecuteAndApplyThroughTheBroker()
    {
        TestClient c(server.port());
        c.login(QStringLiteral("zelm"), AdminPassword);

        // An empty result loads as an empty dataset with its fields.
        ClientDataSet empty;
        // Loaded from a Select rather than a provider, the dataset is still active, with no rows
        // and its 6 fields.
        empty.setData(c.proxy->Select(QStringLiteral("SELECT * FROM tb_publicacao_internet")));
        QVERIFY(empty.active());
        QVERIFY(empty.isEmpty());
        QCOMPARE(empty.fieldCount(), 6);
        QCOMPARE(empty.field(3)->fieldName().toUpper(), QStringLiteral("PUBI_NR_ANEXO"));

        ClientDataSet indices;
        indices.setBroker(&c.broker);
        indices.setProviderName(QStringLiteral("dspIndice"));
        indices.open();
        ClientDataSet values;
        // values is bound to the nested field, so its rows are the detail rows of the current
        // master.
        values.setDataSetField(indices.fieldByName(u"qryIndicePeriodo"));
        indices.append();
        indices.fieldByName(u"INDI_NR_CODIGO")->setValue(31);
        indices.fieldByName(u"INDI_TX_DESCRICAO")->setValue(QStringLiteral("IGP-M"));
        indices.post();
        values.append();
        values.fieldByName(u"INDI_NR_CODIGO")->setValue(31);
        values.fieldByName(u"PERI_NR_ANO")->setValue(2021);
        values.fieldByName(u"PERI_NR_MES")->setValue(2);
        values.fieldByName(u"PERI_NR_ORDEM")->setValue(1);
        values.fieldByName(u"IDPR_VL_INDICE")->setValue(QStringLiteral("1.2345"));
        values.post();
        // One apply from the master sends the new index and its value. It returns 0 errors and
        // leaves no changes pending.
        QCOMPARE(indices.applyUpdates(0), 0);
        QCOMPARE(indices.changeCount(), 0);

        // The generic provider runs statements and reads them back.
        ClientDataSet sql;
        sql.setBroker(&c.broker);
        sql.setProviderName(QStringLiteral("dspSQL"));
        sql.setCommandText(QStringLiteral("UPDATE tb_indice_periodo SET idpr_vl_indice = :valor WHERE indi_nr_codigo = 31"));
        // fromUnits(25, 1) is 2.5, bound as :valor. After the refresh it reads 2.5000, at the
        // column's scale of 4.
        sql.params().add(QStringLiteral("valor"), FieldType::BCD, QVariant::fromValue(Decimal::fromUnits(25, 1)));
        sql.execute();
        // Exactly the one value row of index 31 was updated.
        QCOMPARE(c.broker.lastRowsAffected(), 1);

        indices.refresh();
        QVERIFY(indices.locate(QStringLiteral("INDI_NR_CODIGO"), 31));
        QCOMPARE(values.recordCount(), 1);
        QCOMPARE(values.fieldByName(u"IDPR_VL_INDICE")->asDecimal().toString(), QStringLiteral("2.5000"));

        // A refused row reaches the reconcile handler with the server's message.
        indices.append();
        indices.fieldByName(u"INDI_NR_CODIGO")->setValue(31);
        // A second index 31 clashes with the first on the primary key.
        indices.post();
        QString message;
        indices.onReconcileError = [&](ClientDataSet &, const ReconcileError &e) {
            message = e.message;
            // Abort stops the apply, and the returned error count is above 0.
            return ReconcileAction::Abort;
        };
        QVERIFY(indices.applyUpdates(0) > 0);
        QVERIFY2(message.contains(QLatin1String("PRIMARY or UNIQUE KEY")), qPrintable(message));
    }

    // The generic provider writes back what it read: the one table of the
    // client's SELECT, rows found by the key fields the client flagged or by
    // the table's primary key, values bound.
    void genericProviderWritesTheTableOfItsSelect()
    {
        TestClient c(server.port());
        c.login(QStringLiteral("zelm"), AdminPassword);
        const QString select = QStringLiteral("SELECT * FROM tb_atualizacao WHERE atua_in_atualizacao = 'B'");
        const DataPacket shape = openProvider(c, QStringLiteral("dspSQL"), {}, select);
        const QDateTime when(QDate(2024, 3, 1), QTime(10, 30));
        DataPacket added = deltaOf(shape);
        // One version holds an apostrophe, so the insert works only if values are bound rather
        // than spliced into the text.
        for (const char *version : {"1.0'1", "1.0.2"})
            added.rows.push_back(rowOf(shape, RowStatus::Inserted,
                                       {{QStringLiteral("ATUA_IN_ATUALIZACAO"), QStringLiteral("B")},
                                        {QStringLiteral("ATUA_NR_VERSAO"), QString::fromLatin1(version)},
                                        {QStringLiteral("ATUA_DT_VERSAO"), when},
                                        {QStringLiteral("ATUA_DT_ATUALIZACAO"), when}}));
        QVERIFY(c.broker.applyUpdates(QStringLiteral("dspSQL"), added, 0, select).empty());
        // ORDER BY is added only for reading; the applies use the plain select.
        DataPacket read = openProvider(c, QStringLiteral("dspSQL"), {}, select + QStringLiteral(" ORDER BY 2"));
        QCOMPARE(read.rows.size(), size_t(2));
        const int version = read.fieldIndex(u"ATUA_NR_VERSAO");
        QCOMPARE(read.rows[0].values[version].toString(), QStringLiteral("1.0'1"));

        // No key flagged: the primary key finds the rows. Only the changed
        // row moves.
        const int updated = read.fieldIndex(u"ATUA_DT_ATUALIZACAO");
        DataPacket changed = deltaOf(read);
        // rows[0] is changed and rows[1] deleted, which leaves one row.
        PacketRow row = read.rows[0];
        row.status = RowStatus::Modified;
        row.original = row.values;
        row.values[updated] = when.addDays(1);
        changed.rows.push_back(row);
        PacketRow removed = read.rows[1];
        removed.status = RowStatus::Deleted;
        removed.original = removed.values;
        changed.rows.push_back(removed);
        QVERIFY(c.broker.applyUpdates(QStringLiteral("dspSQL"), changed, 0, select).empty());
        read = openProvider(c, QStringLiteral("dspSQL"), {}, select);
        QCOMPARE(read.rows.size(), size_t(1));
        QCOMPARE(read.rows[0].values[updated].toDateTime(), when.addDays(1));

        // A client dataset over the generic provider saves its own edits.
        ClientDataSet grid;
        grid.setBroker(&c.broker);
        grid.setProviderName(QStringLiteral("dspSQL"));
        grid.setCommandText(select);
        // The dataset keeps its own delta, and applyUpdates(0) sends it through dspSQL with its
        // command text.
        grid.open();
        grid.edit();
        grid.fieldByName(u"ATUA_DT_ATUALIZACAO")->setValue(when.addDays(2));
        grid.post();
        QCOMPARE(grid.applyUpdates(0), 0);
        read = openProvider(c, QStringLiteral("dspSQL"), {}, select);
        QCOMPARE(read.rows[0].values[updated].toDateTime(), when.addDays(2));

        // A key the client flags is what the WHERE uses, even without the
        // primary key among the columns read.
        const QString partial = QStringLiteral("SELECT atua_nr_versao, atua_dt_versao FROM tb_atualizacao");
        DataPacket flagged = openProvider(c, QStringLiteral("dspSQL"), {}, partial);
        // Only the version is flagged as key. The new date moves the one row a year back, so
        // exactly one date falls before 2024.
        flagged.fields[0].providerFlags |= InKey;
        DataPacket byVersion = deltaOf(flagged);
        row = flagged.rows[0];
        row.status = RowStatus::Modified;
        row.original = row.values;
        row.values[1] = when.addYears(-1);
        byVersion.rows.push_back(row);
        QVERIFY(c.broker.applyUpdates(QStringLiteral("dspSQL"), byVersion, 0, partial).empty());
        QCOMPARE(countRows(c, QStringLiteral("SELECT COUNT(*) FROM tb_atualizacao WHERE atua_dt_versao < '2024-01-01'")),
                 1);

        // The rules of the table's own provider hold here too.
        const QString users = QStringLiteral("SELECT * FROM tb_usuario WHERE user_tx_login = 'zelm'");
        // Deleting zelm comes back as the same row error that dspUsuario gives.
        const DataPacket zelm = openProvider(c, QStringLiteral("dspSQL"), {}, users);
        DataPacket gone = deltaOf(zelm);
        removed = zelm.rows[0];
        removed.status = RowStatus::Deleted;
        removed.original = removed.values;
        gone.rows.push_back(removed);
        const auto errors = c.broker.applyUpdates(QStringLiteral("dspSQL"), gone, 0, users);
        QCOMPARE(errors.size(), size_t(1));
        QVERIFY2(errors[0].message.contains(QStringLiteral("usuário padrão")), qPrintable(errors[0].message));
    }

    void genericProviderRefusesWhatItCannotWrite_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("select");
        QTest::addColumn<QString>("message");
        QTest::newRow("no command text") << "zelm" << AdminPassword << "" << "texto do comando";
        // A comma after the first table's alias makes updatableTableOf() return empty.
        QTest::newRow("two tables")
            << "zelm" << AdminPassword
            << "SELECT B.* FROM TB_CONFIG A, TB_EMPRESA B WHERE A.CONF_NR_EMPRESA_PADRAO = B.EMPR_NR_CODIGO"
            << "única tabela";
        QTest::newRow("users table, not an administrator")
            << "maria" << "nova" << "SELECT * FROM tb_usuario" << "Acesso negado";
        // The unknown table's name appears upper-cased in the message, as updatableTableOf()
        // returns it.
        QTest::newRow("unknown table") << "zelm" << AdminPassword << "SELECT * FROM tb_nada" << "TB_NADA";
    }
    void genericProviderRefusesWhatItCannotWrite()
    {
        QFETCH(QString, user);
        QFETCH(QString, password);
        QFETCH(QString, select);
        QFETCH(QString, message);
        TestClient c(server.port());
        QVERIFY(c.login(user, password).startsWith(QLatin1String("OK;")));
        DataPacket delta;
        delta.fields.push_back(FieldDef(QStringLiteral("EMPR_NR_CODIGO"), FieldType::SmallInt));
        // A single insert of company 77; afterwards no such row may exist.
        delta.appendRow({77}, RowStatus::Inserted);
        try {
            c.broker.applyUpdates(QStringLiteral("dspSQL"), delta, 0, select);
            QFAIL("the apply was taken");
        } catch (const RemoteError &e) {
            QVERIFY2(e.message().contains(message), qPrintable(e.message()));
        }
        QCOMPARE(countRows(c, QStringLiteral("SELECT COUNT(*) FROM tb_empresa WHERE empr_nr_codigo = 77")), 0);
    }

    // The parameter definitions of a provider's SELECT, for the client to
    // fill by name.
    void fetchParams_data()
    {
        QTest::addColumn<QString>("provider");
        QTest::addColumn<QString>("commandText");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<bool>("refused");
        QTest::newRow("named provider, none") << "dspFonte" << "" << QStringList{} << false;
        // dspIndice's own SELECT has no parameters, even though its detail has one.
        QTest::newRow("master whose detail has one") << "dspIndice" << "" << QStringList{} << false;
        // The expected list is ano and mes, in order of first use. :ANO is the same name again,
        // and :falso sits inside a literal.
        QTest::newRow("generic, in order, once each, not in literals")
            << "dspSQL" << "SELECT * FROM tb_periodo WHERE peri_nr_ano = :ano AND peri_nr_mes = :mes"
                           " AND peri_nr_ano <> :ANO AND ':falso' <> ''"
            << QStringList{"ano", "mes"} << false;
        QTest::newRow("generic, none") << "dspSQL" << "SELECT * FROM tb_periodo" << QStringList{} << false;
        // An unknown provider is refused with its name in the message.
        QTest::newRow("unknown provider") << "dspNada" << "" << QStringList{} << true;
        QTest::newRow("generic without text") << "dspSQL" << "" << QStringList{} << true;
    }
    void fetchParams()
    {
        QFETCH(QString, provider);
        QFETCH(QString, commandText);
        QFETCH(QStringList, names);
        QFETCH(bool, refused);
        TestClient c(server.port());
        c.login(QStringLiteral("zelm"), AdminPassword);
        try {
            const Params params = c.broker.fetchParams(provider, commandText);
            QVERIFY(!refused);
            QStringList got;
            for (const Param &p : params)
                got << p.name;
            QCOMPARE(got, names);
        } catch (const RemoteError &e) {
            QVERIFY2(refused, qPrintable(e.message()));
            if (provider == QLatin1String("dspNada"))
                QVERIFY2(e.message().contains(provider), qPrintable(e.message()));
        }
    }

    void methodsOfLaterTablesAnswerAClearError()
    {
        TestClient c(server.port());
        c.login(QStringLiteral("zelm"), AdminPassword);
        try {
            c.proxy->DeleteObra(1, 2);
            QFAIL("DeleteObra answered");
        } catch (const RemoteError &e) {
            // The error names the method that cannot answer.
            QVERIFY(e.message().contains(QLatin1String("DeleteObra")));
        }
    }
};

// Runs the tests under a QCoreApplication, with no GUI.
QTEST_GUILESS_MAIN(TestServer)
#include "tst_server.moc"
