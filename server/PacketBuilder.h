#pragma once

#include "platform/dataset/DataPacket.h"

#include <QSqlRecord>

class QSqlQuery;

// Field definitions of a result set as the client datasets know them:
// Firebird's types mapped to field types, string sizes in characters,
// NUMERIC/DECIMAL as exact decimals with their scale, NOT NULL as required.
FieldDefs fieldDefsFromRecord(const QSqlRecord &record);

// The value of column `i` of the current row, converted for its definition.
QVariant fieldValueFromQuery(const QSqlQuery &query, int i, const FieldDef &def);

// Reads every remaining row of a forward-only query into `rows`, with the
// first `defs.size()` columns (dataset fields, which the query lacks, stay
// null).
void readRows(QSqlQuery &query, const FieldDefs &defs, std::vector<PacketRow> &rows);
