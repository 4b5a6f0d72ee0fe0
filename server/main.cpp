// zelm_svr: the application server. Owns the data base and answers the
// server methods and providers over TCP.
#include "server/Database.h"
#include "server/Listener.h"
#include "server/ProviderCatalog.h"
#include "server/ServerSettings.h"

#include <QCoreApplication>
#include <QHostAddress>
#include <QSocketNotifier>

#include <csignal>
#include <cstdio>
#include <sys/socket.h>
#include <unistd.h>

namespace {

int signalPipe[2];

void onSignal(int)
{
    const char c = 1;
    [[maybe_unused]] auto n = ::write(signalPipe[1], &c, 1);
}

void say(const QString &text)
{
    const QByteArray line = (QStringLiteral("zelm_svr: ") + text + u'\n').toLocal8Bit();
    std::fwrite(line.constData(), 1, line.size(), stderr);
    std::fflush(stderr);
}

} // namespace

int main(int argc, char **argv)
{
    // Every timestamp read goes through the C library's local time, which
    // looks at the zone file again on each call unless TZ names it.
    if (!qEnvironmentVariableIsSet("TZ"))
        qputenv("TZ", ":/etc/localtime");
    QCoreApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("zelm"));

    ServerSettings settings;
    QString error;
    if (!settings.parse(app.arguments().mid(1), &error)) {
        say(error);
        std::fputs(ServerSettings::usage().toLocal8Bit().constData(), stderr);
        return 2;
    }

    ProviderCatalog catalog;
    if (!catalog.loadBuiltIn(&error)) {
        say(QStringLiteral("provedores inválidos: %1").arg(error));
        return 1;
    }

    if (!prepareDatabase(settings, &error)) {
        say(QStringLiteral("não foi possível preparar o banco de dados %1: %2").arg(settings.databasePath(), error));
        return 1;
    }

    Listener listener(settings, catalog);
    const QHostAddress address = settings.listenAddress.isEmpty() ? QHostAddress(QHostAddress::Any)
                                                                  : QHostAddress(settings.listenAddress);
    if (!listener.listen(address, settings.port)) {
        say(QStringLiteral("não foi possível escutar na porta %1: %2").arg(settings.port).arg(listener.errorString()));
        return 1;
    }

    // Clean shutdown on SIGINT/SIGTERM: open transactions are rolled back.
    ::socketpair(AF_UNIX, SOCK_STREAM, 0, signalPipe);
    QSocketNotifier notifier(signalPipe[0], QSocketNotifier::Read);
    QObject::connect(&notifier, &QSocketNotifier::activated, &app, [&] {
        char c;
        [[maybe_unused]] auto n = ::read(signalPipe[0], &c, 1);
        say(QStringLiteral("encerrando"));
        listener.shutdown();
        app.quit();
    });
    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    std::signal(SIGPIPE, SIG_IGN);

    say(QStringLiteral("banco de dados %1").arg(settings.databasePath()));
    // Tests start the server on port 0 and read the port from this line.
    std::printf("PORT %u\n", unsigned(listener.serverPort()));
    std::fflush(stdout);

    return app.exec();
}
