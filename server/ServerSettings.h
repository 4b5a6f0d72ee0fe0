#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>

// What zelm_svr is told on its command line.
struct ServerSettings
{
    QString listenAddress;   // empty: every interface
    uint16_t port = 1211;    // 0: a free port, printed on standard output
    QString dataFolder;
    // Empty: the embedded data base file "zelm.fdb" in the data folder.
    // Otherwise a Firebird connection string, e.g. "host:/path/file.fdb".
    QString database;
    QString user = QStringLiteral("SYSDBA");
    QString password;
    int64_t frameLimit = 0;  // 0: the protocol's default

    // Whether the data base is a local file that this server may create.
    bool isEmbedded() const;
    // The Firebird connection string for the data base.
    QString databasePath() const;

    // Parses the arguments after the program name; on a mistake returns
    // false and fills `error`.
    bool parse(const QStringList &arguments, QString *error);
    static QString usage();
};
