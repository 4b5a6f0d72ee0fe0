/*
 * Reads the server's command line into ServerSettings. parse takes each option with the next
 * argument as its value and fills in defaults afterwards for what was not given. isEmbedded and
 * databasePath then tell whether the data base is a local file and where it is.
 */
#include "server/ServerSettings.h"

#include "platform/remote/Protocol.h"

#include <QDir>
#include <QStandardPaths>

bool ServerSettings::isEmbedded() const
{
    if (database.isEmpty())
        return true;
    // "host:/path" names a server; a plain path (or "C:..." style is not used here) a file.
    const qsizetype colon = database.indexOf(u':');
    // "srv:/dados/z.fdb" has a colon not at the start and names a server; "/var/z.fdb" and "z.fdb"
    // are files.
    return colon < 0 || database.startsWith(u'/');
}

QString ServerSettings::databasePath() const
{
    if (!database.isEmpty())
        return database;
    // Without --database the file zelm.fdb in the data folder is used, which isEmbedded also
    // treats as local.
    return QDir(dataFolder).absoluteFilePath(QStringLiteral("zelm.fdb"));
}

bool ServerSettings::parse(const QStringList &arguments, QString *error)
{
    // Only the port is reset at each parse; other fields keep what they held before.
    port = Protocol::DefaultPort;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &arg = arguments.at(i);
        // Moves i past the value, so the loop does not read the value as an option; a missing
        // value fails with the option's name.
        auto value = [&](QString *out) {
            if (i + 1 >= arguments.size()) {
                *error = QStringLiteral("falta o valor de %1").arg(arg);
                return false;
            }
            *out = arguments.at(++i);
            return true;
        };
        QString text;
        if (arg == QLatin1String("--port")) {
            if (!value(&text))
                return false;
            bool ok = false;
            const uint p = text.toUInt(&ok);
            // toUInt refuses negative or non-numeric text, and values above 65535 don't fit a
            // port; 0 is accepted.
            if (!ok || p > 65535) {
                *error = QStringLiteral("porta inválida: %1").arg(text);
                return false;
            }
            port = static_cast<uint16_t>(p);
        } else if (arg == QLatin1String("--listen")) {
            if (!value(&listenAddress))
                return false;
        } else if (arg == QLatin1String("--data")) {
            if (!value(&dataFolder))
                return false;
        } else if (arg == QLatin1String("--database")) {
            if (!value(&database))
                return false;
        } else if (arg == QLatin1String("--user")) {
            if (!value(&user))
                return false;
        } else if (arg == QLatin1String("--password")) {
            if (!value(&password))
                return false;
        } else if (arg == QLatin1String("--max-frame")) {
            if (!value(&text))
                return false;
            bool ok = false;
            frameLimit = text.toLongLong(&ok);
            // Limits under 16 bytes are refused, so --max-frame can never leave zero here.
            if (!ok || frameLimit < 16) {
                *error = QStringLiteral("limite de mensagem inválido: %1").arg(text);
                return false;
            }
        } else {
            *error = QStringLiteral("opção desconhecida: %1").arg(arg);
            return false;
        }
    }
    if (dataFolder.isEmpty())
        dataFolder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    // Zero means no limit was given and takes the protocol default.
    if (frameLimit == 0)
        frameLimit = Protocol::DefaultRequestLimit;
    if (password.isEmpty())
        password = qEnvironmentVariable("ZELM_FB_PASSWORD");
    return true;
}

QString ServerSettings::usage()
{
    return QStringLiteral(
        "uso: zelm_svr [--data <pasta>] [--port <porta>] [--listen <endereço>]\n"
        "              [--database <arquivo.fdb | servidor:/caminho.fdb>]\n"
        "              [--user <usuário Firebird>] [--password <senha>] [--max-frame <bytes>]\n"
        "A senha do Firebird também pode vir da variável ZELM_FB_PASSWORD.\n");
}
