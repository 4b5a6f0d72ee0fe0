#pragma once

#include <QString>

// The one table a client's SELECT reads, when its rows are the table's own
// rows and can be written back: "SELECT ... FROM table [alias] [WHERE ...]
// [ORDER BY ...]". Upper-cased; empty when the statement joins, reads more
// than one table, a procedure or a derived table, groups, unions or removes
// duplicates, or is not a SELECT.
QString updatableTableOf(const QString &select);
