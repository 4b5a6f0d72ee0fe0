#pragma once

#include "platform/dataset/FieldDef.h"

#include <QString>
#include <QVariant>

// Orders two values of one field: null first, numbers by value, texts by
// their letters without accents (case folded when caseInsensitive), then
// by their exact characters so that the order is total.
int compareFieldValues(FieldType type, const QVariant &a, const QVariant &b, bool caseInsensitive);

// The text that orders a string: Latin-1 accents dropped, upper-cased when
// caseInsensitive. Shares `s` when nothing changes.
QString sortText(const QString &s, bool caseInsensitive);

// Whether `text` begins with `prefix` (or equals it when !partial).
bool textMatches(const QString &text, const QString &key, bool caseInsensitive, bool partial);
