#pragma once

#include "platform/dataset/DataPacket.h"

#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

class Session;
struct ProviderDef;

// How new rows of the top level are numbered when the client asks for it:
// the number field gets MAX + 1 among the rows with the same values in the
// `where` fields, inside the apply's transaction; a key conflict with a row
// saved meanwhile is retried with the next number.
struct NumberingRule
{
    QString field;
    QStringList where;
    bool active() const { return !field.isEmpty(); }
};

// A row the data base refused. `path` holds the row positions from the top
// packet down; `detailFields` the position (among the dataset fields) of the
// nested packet taken at each level below the top.
struct ResolveError
{
    std::vector<int> path;
    std::vector<int> detailFields;
    QString message;
};

// A number the server gave to a new top-level row.
struct AssignedNumber
{
    int row;
    QString field;
    qint64 value;
};

// Turns a delta into INSERT, UPDATE and DELETE statements on the provider's
// table with bound parameters; nested deltas go to the detail providers
// (details deleted before their master, inserted after it). Runs inside the
// caller's transaction.
class Resolver
{
public:
    // May refuse a row (returns the message) before it is written.
    using RowCheck = std::function<QString(const ProviderDef &, const DataPacket &, const PacketRow &)>;

    Resolver(Session &session, int maxErrors, NumberingRule numbering, RowCheck check);

    void apply(const ProviderDef &provider, DataPacket &delta);

    const std::vector<ResolveError> &errors() const { return m_errors; }
    const std::vector<AssignedNumber> &assigned() const { return m_assigned; }
    bool stopped() const { return m_stopped; }

    // The primary-key columns of a table, in key order (empty without one).
    QStringList primaryKey(const QString &table);

private:
    void applyPacket(const ProviderDef &def, DataPacket &packet, std::vector<int> &path,
                     std::vector<int> &detailFields, const DataPacket *master, const PacketRow *masterRow);
    // Writes one row; returns the data base's message on failure.
    QString writeRow(const ProviderDef &def, const DataPacket &packet, PacketRow &row, bool numbered);
    QString execute(const QString &sql, const std::vector<QVariant> &values, int *rowsAffected,
                    QString *nativeCode = nullptr);
    const QSet<QString> &tableColumns(const QString &table);
    qint64 reserveNumber(const QString &key, const QString &maxSql, const std::vector<QVariant> &whereValues,
                         qint64 floor);
    void fail(const std::vector<int> &path, const std::vector<int> &detailFields, const QString &message);

    Session &m_session;
    int m_maxErrors;
    NumberingRule m_numbering;
    RowCheck m_check;
    std::vector<ResolveError> m_errors;
    std::vector<AssignedNumber> m_assigned;
    bool m_stopped = false;
};

// A value as the SQL driver binds it (decimals as exact text).
QVariant bindableValue(const QVariant &value);
