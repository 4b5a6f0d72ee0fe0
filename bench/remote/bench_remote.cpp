// Time to fetch 100,000 rows of a 10-column table through zelm_svr into a
// client dataset, beside the time isql-fb takes to fetch the same rows from
// the same data base in the same run. Target: within 1.5 times isql-fb.
#include "framework/EncryptIt.h"
#include "framework/Windows1252.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/remote/ProviderConnection.h"
#include "platform/remote/Protocol.h"
#include "platform/remote/RemoteBroker.h"
#include "platform/remote/RemoteConnection.h"
#include "platform/remote/ServerMethodCommand.h"
#include "server/SenhaSuporte.h"

#include "zelm_version.h"

#include <QCborMap>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>

namespace {

// Must equal the loop bound in the script's EXECUTE BLOCK, which inserts 100,000 rows; the dataset
// check fails otherwise.
constexpr int Rows = 100000;
// Each of the three measurements keeps its fastest of this many runs.
constexpr int Runs = 3;

QString supportPassword()
{
    return DecifraSenhaUsuario(
        DeWindows1252(QByteArray(reinterpret_cast<const char *>(SenhaSuporteCifrada), sizeof SenhaSuporteCifrada)));
}

bool startServer(QProcess &server, const QString &folder, quint16 &port)
{
    server.setProgram(QStringLiteral(ZELM_SVR_PATH));
    server.setArguments({QStringLiteral("--data"), folder, QStringLiteral("--port"), QStringLiteral("0"),
                         QStringLiteral("--listen"), QStringLiteral("127.0.0.1")});
    server.start();
    QByteArray out;
    // Output can arrive in pieces, so reading goes on until a newline is in the buffer.
    while (!out.contains('\n')) {
        if (!server.waitForReadyRead(60000))
            return false;
        out += server.readAllStandardOutput();
    }
    // The port is the first line from its sixth character on, trimmed; text that is not a number
    // gives 0 from toUInt and so failure.
    port = quint16(out.mid(5, out.indexOf('\n') - 5).trimmed().toUInt());
    return port != 0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    QProcess server;
    // The server's errors go to this program's stderr while its stdout stays readable for the port
    // line.
    server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    quint16 port = 0;
    if (!startServer(server, dir.path(), port)) {
        std::fprintf(stderr, "zelm_svr did not start\n");
        return 1;
    }

    RemoteConnection connection;
    connection.setHostName(QStringLiteral("127.0.0.1"));
    connection.setPort(port);
    ProviderConnection providers;
    providers.setConnection(&connection);
    RemoteBroker broker;
    broker.setProviderConnection(&providers);
    // The connection is configured and chained to the providers and broker before it opens; the
    // login then runs first on the open connection.
    connection.open();
    ServerMethodCommand login(connection, QStringLiteral("TZELMServerMethods.Login"));
    login.prepare();
    login.setParam(0, QStringLiteral("suporte"));
    login.setParam(1, supportPassword());
    login.setParam(4, QStringLiteral(ZELM_VERSION));
    login.execute();
    ServerMethodCommand script(connection, QStringLiteral("TZELMServerMethods.ExecuteScript"));
    script.prepare();
    // Creates tb_bench with ten columns and fills it in one block from 1 to 100000; SET TERM
    // switches the statement end to ^ so the block's inner semicolons stay inside it.
    script.setParam(0, QStringLiteral(
        "CREATE TABLE tb_bench (benc_nr_codigo INTEGER NOT NULL PRIMARY KEY, benc_tx_nome VARCHAR(50),"
        " benc_tx_descricao VARCHAR(100), benc_sg_unidade VARCHAR(6), benc_vl_preco NUMERIC(18,2),"
        " benc_vl_custo NUMERIC(18,2), benc_qn_quantidade NUMERIC(18,4), benc_dt_revisao TIMESTAMP,"
        " benc_dt_base DATE, benc_nr_nivel SMALLINT);\n"
        "SET TERM ^ ;\n"
        "EXECUTE BLOCK AS DECLARE i INTEGER = 1; BEGIN\n"
        "  WHILE (i <= 100000) DO BEGIN\n"
        "    INSERT INTO tb_bench VALUES (:i, 'Insumo ' || :i, 'Descrição do insumo número ' || :i, 'UN',\n"
        "      :i * 1.25, :i * 0.75, :i / 3.0, CURRENT_TIMESTAMP, CURRENT_DATE, MOD(:i, 16));\n"
        "    i = i + 1;\n"
        "  END\n"
        "END^\n"
        "SET TERM ; ^\n"));
    script.execute();

    // The answer alone (the server's reading and packing, and the transfer),
    // without loading it into a dataset.
    qint64 answerBest = -1;
    // Raw Open request with the same provider and SELECT as the dataset runs; the time covers the
    // server's reading and packing and the transfer, but not loading.
    for (int run = 0; run < Runs; ++run) {
        QCborMap request;
        request.insert(Protocol::Key::Op, Protocol::Op::Open);
        request.insert(Protocol::Key::Provider, QStringLiteral("dspSQL"));
        request.insert(Protocol::Key::CommandText, QStringLiteral("SELECT * FROM tb_bench"));
        QElapsedTimer timer;
        timer.start();
        const QCborMap answer = connection.request(request);
        const qint64 ms = timer.elapsed();
        // Without a byte-array packet the program stops with exit 1 rather than timing an error.
        if (!answer.value(Protocol::Key::Packet).isByteArray()) {
            std::fprintf(stderr, "no packet in the answer\n");
            return 1;
        }
        if (answerBest < 0 || ms < answerBest)
            answerBest = ms;
    }

    qint64 best = -1;
    for (int run = 0; run < Runs; ++run) {
        QElapsedTimer timer;
        timer.start();
        // The dataset is created inside the timed span, so setup, open and loading all count; it
        // is destroyed at the end of each run.
        ClientDataSet cds;
        cds.setBroker(&broker);
        cds.setProviderName(QStringLiteral("dspSQL"));
        cds.setCommandText(QStringLiteral("SELECT * FROM tb_bench"));
        cds.open();
        const qint64 ms = timer.elapsed();
        // Any run with other than 100,000 rows and 10 fields ends the program with exit 1.
        if (cds.recordCount() != Rows || cds.fieldCount() != 10) {
            std::fprintf(stderr, "unexpected result: %d rows, %d fields\n", cds.recordCount(), cds.fieldCount());
            return 1;
        }
        if (best < 0 || ms < best)
            best = ms;
    }
    // Closing and waiting for the server to end releases the database file before isql-fb opens
    // it.
    connection.close();
    server.terminate();
    server.waitForFinished(60000);

    // The embedded engine opens the file exclusively: isql-fb goes after the
    // server has let it go.
    qint64 isqlBest = -1;
    for (int run = 0; run < Runs; ++run) {
        QProcess isql;
        isql.setProgram(QStringLiteral("isql-fb"));
        // Opens zelm.fdb, the file the server created in the temporary folder, directly as SYSDBA.
        isql.setArguments({QStringLiteral("-q"), QStringLiteral("-user"), QStringLiteral("SYSDBA"),
                           dir.filePath(QStringLiteral("zelm.fdb"))});
        // Rows go to the null device, so writing them to a terminal or file is not counted.
        isql.setStandardOutputFile(QProcess::nullDevice());
        QElapsedTimer timer;
        timer.start();
        isql.start();
        isql.write("SELECT * FROM tb_bench;\nQUIT;\n");
        isql.closeWriteChannel();
        // Up to 300 s per run; a timeout or a nonzero exit prints isql-fb's stderr and exits 1.
        if (!isql.waitForFinished(300000) || isql.exitCode() != 0) {
            std::fprintf(stderr, "isql-fb failed: %s\n", isql.readAllStandardError().constData());
            return 1;
        }
        const qint64 ms = timer.elapsed();
        if (isqlBest < 0 || ms < isqlBest)
            isqlBest = ms;
    }

    std::printf("fetch of %d rows x 10 columns, best of %d runs\n", Rows, Runs);
    std::printf("  zelm_svr into a client dataset: %6lld ms\n", static_cast<long long>(best));
    std::printf("    of which the answer's arrival: %6lld ms (server and transfer; the rest is loading)\n",
                static_cast<long long>(answerBest));
    std::printf("  isql-fb, same data base:        %6lld ms\n", static_cast<long long>(isqlBest));
    // Dataset time over isql-fb's, with qMax keeping the divisor at least 1 ms: 900 ms against 700
    // ms prints 1.29. The 1.50 target is only printed, not enforced.
    std::printf("  ratio: %.2f (target: at most 1.50)\n", double(best) / double(qMax<qint64>(1, isqlBest)));
    return 0;
}
