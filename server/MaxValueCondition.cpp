/*
 * Splits text such as "CODE = 'A''B' AND N = 12" into column and value terms, one per loop pass.
 * Each pass matches head for the column, then either quotedEnd or bareValue for the value. Any
 * part that does not match returns valid false with the terms read so far. Empty text gives a
 * valid condition with no terms.
 */
#include "server/MaxValueCondition.h"

#include <QRegularExpression>

MaxValueCondition parseMaxValueCondition(const QString &text)
{
    MaxValueCondition result;
    static const QRegularExpression head(QStringLiteral("^\\s*([A-Za-z][A-Za-z0-9_$]*)\\s*=\\s*"));
    // Where a quoted value ends: a quote followed by AND and the next term,
    // or by the end of the text.
    static const QRegularExpression quotedEnd(
        QStringLiteral("'\\s*(?:$|AND\\s+(?=[A-Za-z][A-Za-z0-9_$]*\\s*=))"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression bareValue(
        QStringLiteral("^([-+]?[0-9]+(?:\\.[0-9]+)?)\\s*(?:$|AND\\s+)"), QRegularExpression::CaseInsensitiveOption);

    QString rest = text.trimmed();
    while (!rest.isEmpty()) {
        const auto h = head.match(rest);
        if (!h.hasMatch()) {
            result.valid = false;
            return result;
        }
        MaxValueCondition::Term term;
        term.column = h.captured(1);
        rest = rest.mid(h.capturedLength(0));
        if (rest.startsWith(u'\'')) {
            // Searching from index 1 skips the opening quote. The value ends at the first quote
            // followed by the end or by AND and another term, so "'O'Brien' AND X = 1" gives
            // O'Brien. Doubled quotes are then collapsed, so 'A''B' gives A'B.
            const auto e = quotedEnd.match(rest, 1);
            if (!e.hasMatch()) {
                result.valid = false;
                return result;
            }
            QString value = rest.mid(1, e.capturedStart(0) - 1);
            value.replace(QLatin1String("''"), QLatin1String("'"));
            term.value = value;
            rest = rest.mid(e.capturedEnd(0)).trimmed();
        } else {
            const auto b = bareValue.match(rest);
            if (!b.hasMatch()) {
                result.valid = false;
                return result;
            }
            const QString number = b.captured(1);
            // "12.50" stays text, while "-7" becomes the 64-bit integer -7.
            if (number.contains(u'.'))
                term.value = number; // bound as text; the data base converts it exactly
            else
                term.value = number.toLongLong();
            rest = rest.mid(b.capturedLength(0)).trimmed();
        }
        result.terms.append(term);
    }
    return result;
}
