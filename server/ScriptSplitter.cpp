/*
 * Splits a script in a single pass. Quoted text and comments are copied whole into the current
 * statement, so a terminator inside them does not end it. When the current terminator is reached,
 * finish either adopts a SET TERM argument as the new terminator or keeps the statement. A second
 * pass drops statements made only of comments.
 */
#include "server/ScriptSplitter.h"

namespace {

bool startsWithAt(const QString &text, qsizetype pos, const QString &what)
{
    return QStringView(text).mid(pos, what.size()) == what;
}

// "SET TERM x" at the start of a statement (case-insensitive): the new
// terminator, or an empty string when the statement is something else.
QString setTermArgument(const QString &statement)
{
    const QString simplified = statement.simplified();
    if (!simplified.startsWith(QLatin1String("SET TERM "), Qt::CaseInsensitive))
        return {};
    // Worked example: the text "SET TERM ^ ;" ends at ";", so the statement is "SET TERM ^" and
    // mid(9) leaves "^". Later "SET TERM ; ^" ends at "^" and gives back ";".
    return simplified.mid(9).trimmed();
}

} // namespace

QStringList splitScript(const QString &script)
{
    QStringList statements;
    QString terminator = QStringLiteral(";");
    QString current;
    qsizetype i = 0;
    const qsizetype n = script.size();

    auto finish = [&]() {
        const QString statement = current.trimmed();
        current.clear();
        if (statement.isEmpty())
            return;
        // A SET TERM statement only changes the terminator for the text after it and is not kept.
        const QString newTerm = setTermArgument(statement);
        if (!newTerm.isEmpty()) {
            terminator = newTerm;
            return;
        }
        statements.append(statement);
    };

    while (i < n) {
        const QChar c = script.at(i);
        // An unclosed quote runs to the end of the script.
        if (c == u'\'' || c == u'"') {
            // Literal or quoted name; a doubled quote stays inside it.
            const qsizetype start = i++;
            while (i < n) {
                if (script.at(i) == c) {
                    // 'it''s' stays one literal because the doubled quote is skipped as a pair.
                    if (i + 1 < n && script.at(i + 1) == c) {
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                ++i;
            }
            current.append(QStringView(script).mid(start, i - start));
            continue;
        }
        if (c == u'-' && i + 1 < n && script.at(i + 1) == u'-') {
            // The newline itself is not consumed; the next pass of the loop appends it as plain
            // text.
            const qsizetype end = script.indexOf(u'\n', i);
            const qsizetype stop = end < 0 ? n : end;
            current.append(QStringView(script).mid(i, stop - i));
            i = stop;
            continue;
        }
        if (c == u'/' && i + 1 < n && script.at(i + 1) == u'*') {
            const qsizetype end = script.indexOf(QLatin1String("*/"), i + 2);
            // An unclosed block comment runs to the end of the script.
            const qsizetype stop = end < 0 ? n : end + 2;
            current.append(QStringView(script).mid(i, stop - i));
            i = stop;
            continue;
        }
        // Checked only after quotes and comments so they take precedence; a terminator of several
        // characters such as "^^" must match as a whole.
        if (startsWithAt(script, i, terminator)) {
            i += terminator.size();
            finish();
            continue;
        }
        current.append(c);
        ++i;
    }
    // Text after the last terminator becomes a statement of its own.
    finish();

    // A leading comment alone is no statement.
    QStringList result;
    // A trailing "-- end" after the final ";" would otherwise be sent as a statement.
    for (const QString &s : std::as_const(statements)) {
        QString stripped = s;
        bool onlyComments = true;
        qsizetype k = 0;
        while (k < stripped.size()) {
            if (stripped.at(k).isSpace()) { ++k; continue; }
            if (startsWithAt(stripped, k, QStringLiteral("--"))) {
                const qsizetype e = stripped.indexOf(u'\n', k);
                k = e < 0 ? stripped.size() : e + 1;
                continue;
            }
            if (startsWithAt(stripped, k, QStringLiteral("/*"))) {
                const qsizetype e = stripped.indexOf(QLatin1String("*/"), k + 2);
                k = e < 0 ? stripped.size() : e + 2;
                continue;
            }
            onlyComments = false;
            break;
        }
        if (!onlyComments)
            result.append(s);
    }
    return result;
}
