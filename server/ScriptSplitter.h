#pragma once

#include <QString>
#include <QStringList>

// Cuts a Firebird script into statements the way isql does: each statement
// ends at the current terminator (";" at first); "SET TERM <t> <current>"
// changes the terminator so that PSQL bodies can hold ";". Terminators inside
// string literals, quoted names and comments do not count. The SET TERM lines
// themselves are not statements; empty statements are dropped.
QStringList splitScript(const QString &script);
