/*
 * Finds the single table that a SELECT reads, so that its rows can be written back. tokens()
 * splits the text into upper-cased words, quoted names, literals and punctuation, each tagged with
 * how many parentheses enclose it. updatableTableOf() then walks that list at depth 0. The text
 * must start with SELECT, and the token after the first FROM must be a plain word. At most an AS
 * and an alias may follow it, and after that only a clause from endsTableReference() or the end of
 * the text.
 */
#include "server/UpdatableTable.h"

#include <QStringList>

#include <vector>

namespace {

struct Token
{
    enum Kind { Word, Quoted, Literal, Punct } kind;
    QString text; // words upper-cased
    // In "F(x)", F and ( get 0, x gets 1, and ) gets 0 again, because ) lowers the depth before it
    // is stored and ( raises it after.
    int depth;    // parentheses around it
};

bool isWordStart(QChar c) { return c.isLetter() || c == u'_'; }
bool isWordPart(QChar c) { return c.isLetterOrNumber() || c == u'_' || c == u'$'; }

// Words, quoted names, literals and punctuation, comments dropped.
std::vector<Token> tokens(const QString &sql)
{
    std::vector<Token> out;
    const qsizetype n = sql.size();
    int depth = 0;
    for (qsizetype i = 0; i < n;) {
        const QChar c = sql.at(i);
        if (c.isSpace()) {
            ++i;
        } else if (c == u'-' && i + 1 < n && sql.at(i + 1) == u'-') {
            while (i < n && sql.at(i) != u'\n')
                ++i;
        } else if (c == u'/' && i + 1 < n && sql.at(i + 1) == u'*') {
            // An unclosed block comment hides the rest of the text.
            const qsizetype end = sql.indexOf(QStringLiteral("*/"), i + 2);
            i = end < 0 ? n : end + 2;
        } else if (c == u'\'' || c == u'"') {
            // A quote doubled inside a quoted run belongs to it; an unclosed quote takes the rest
            // of the text.
            qsizetype j = i + 1;
            for (; j < n; ++j) {
                if (sql.at(j) == c) {
                    if (j + 1 < n && sql.at(j + 1) == c) {
                        ++j; // doubled: part of the text
                        continue;
                    }
                    break;
                }
            }
            out.push_back({c == u'"' ? Token::Quoted : Token::Literal, sql.mid(i, j - i + 1), depth});
            i = j + 1;
        } else if (isWordStart(c)) {
            qsizetype j = i + 1;
            while (j < n && isWordPart(sql.at(j)))
                ++j;
            out.push_back({Token::Word, sql.mid(i, j - i).toUpper(), depth});
            i = j;
        } else {
            // qMax keeps a stray closing parenthesis from taking the depth below 0.
            if (c == u')')
                depth = qMax(0, depth - 1);
            out.push_back({Token::Punct, QString(c), depth});
            if (c == u'(')
                ++depth;
            ++i;
        }
    }
    return out;
}

// What may follow the table (and its alias) in a statement of one table.
bool endsTableReference(const Token &t)
{
    static const QStringList clauses{QStringLiteral("WHERE"), QStringLiteral("ORDER"), QStringLiteral("ROWS"),
                                     QStringLiteral("PLAN"), QStringLiteral("FOR"), QStringLiteral("WITH")};
    return (t.kind == Token::Word && clauses.contains(t.text)) || (t.kind == Token::Punct && t.text == u";");
}

} // namespace

// "SELECT a.x FROM tb_fonte a WHERE a.y = 1" gives TB_FONTE: FROM is found, the alias A is skipped
// and WHERE ends the reference. "FROM tb_config a, tb_empresa b" gives empty, because a comma
// follows the alias.
QString updatableTableOf(const QString &select)
{
    const std::vector<Token> t = tokens(select);
    const size_t n = t.size();
    if (n == 0 || t[0].kind != Token::Word || t[0].text != u"SELECT")
        return {};
    size_t from = 0;
    for (size_t i = 1; i < n; ++i) {
        // Words inside parentheses, such as the FROM of a subquery, are skipped.
        if (t[i].depth != 0 || t[i].kind != Token::Word)
            continue;
        if (t[i].text == u"DISTINCT")
            return {};
        if (t[i].text == u"FROM") {
            from = i;
            break;
        }
    }
    // A quoted table name, or nothing after FROM, gives empty.
    if (from == 0 || from + 1 >= n || t[from + 1].kind != Token::Word)
        return {};
    const QString table = t[from + 1].text;
    size_t next = from + 2;
    if (next < n && t[next].kind == Token::Word && t[next].text == u"AS")
        ++next;
    if (next < n && t[next].kind == Token::Word && !endsTableReference(t[next]))
        ++next; // the alias
    // For example the ( of "FROM sp_x(21)", or a JOIN word after the alias.
    if (next < n && !endsTableReference(t[next]))
        return {}; // a join, a second table, a procedure's arguments
    for (size_t i = next; i < n; ++i) {
        if (t[i].depth != 0 || t[i].kind != Token::Word)
            continue;
        if (t[i].text == u"UNION" || t[i].text == u"GROUP" || t[i].text == u"HAVING")
            return {};
    }
    return table;
}
