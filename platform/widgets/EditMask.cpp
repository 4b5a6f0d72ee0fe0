/*
 * Converts a mask pattern into a QLineEdit input mask plus two strings, literalPositions and
 * literals. Both hold one entry per displayed character, with case switches excluded.
 * valueFromText and format walk those strings to go between what the edit shows and what the field
 * stores, so fromPattern must fill them first.
 */
#include "platform/widgets/EditMask.h"

#include <QStringList>

EditMask EditMask::fromPattern(const QString &pattern)
{
    EditMask m;
    // An empty pattern leaves inputMask empty, so isEmpty() is true and format returns values
    // unchanged.
    if (pattern.isEmpty())
        return m;
    // Split off ";save;blank" (a '\;' inside the pattern is a literal).
    QString body = pattern;
    QStringList sections;
    {
        QString cur;
        for (int i = 0; i < pattern.size(); ++i) {
            // A backslash and the character after it are copied together, so an escaped ';' does
            // not split the pattern. The escape stays in place for the translation loop.
            if (pattern[i] == u'\\' && i + 1 < pattern.size()) {
                cur += pattern[i];
                cur += pattern[++i];
            } else if (pattern[i] == u';') {
                sections << cur;
                cur.clear();
            } else {
                cur += pattern[i];
            }
        }
        sections << cur;
        body = sections.value(0);
    }
    if (sections.size() > 1)
        m.saveLiterals = sections.at(1).trimmed() != QLatin1String("0");
    if (sections.size() > 2 && !sections.at(2).isEmpty())
        m.blank = sections.at(2).at(0);

    // Characters that Qt reads as mask codes; a literal that equals one of them gets escaped in
    // the output.
    static const QString qtSpecial = QStringLiteral("AaNnXx90Dd#HhBb><!{}[]\\");
    QString out;
    for (int i = 0; i < body.size(); ++i) {
        const QChar ch = body[i];
        QString q;
        bool literal = false;
        switch (ch.unicode()) {
        // Maps onto Qt codes: required digit '0' becomes '9' and optional '9' becomes '0'. Letters
        // L/l become A/a, alphanumerics A/a become N/n, and any-character C/c become X/x.
        case '0': q = "9"; break;
        case '9': q = "0"; break;
        case '#': q = "#"; break;
        case 'L': q = "A"; break;
        case 'l': q = "a"; break;
        case 'A': q = "N"; break;
        case 'a': q = "n"; break;
        case 'C': q = "X"; break;
        case 'c': q = "x"; break;
        case '>': out += u'>'; continue;
        // '<>' becomes Qt's '!', which turns case conversion off. Like '>' and '<' it adds no
        // position, and a lone '!' is dropped.
        case '<':
            if (i + 1 < body.size() && body[i + 1] == u'>') {
                out += u'!';
                ++i;
            } else {
                out += u'<';
            }
            continue;
        case '!': continue;
        case '\\':
            if (i + 1 < body.size()) {
                const QChar lit = body[++i];
                q = qtSpecial.contains(lit) ? QString(u'\\') + lit : QString(lit);
                literal = true;
            }
            break;
        default:
            q = qtSpecial.contains(ch) ? QString(u'\\') + ch : QString(ch);
            literal = true;
        }
        out += q;
        // "00\.0" gives positions "__L_" and literals "  . ".
        m.literalPositions += literal ? u'L' : u'_';
        m.literals += literal ? q.back() : u' ';
    }
    // The text after ';' is Qt's blank character, so ">LL;0; " becomes ">AA; ".
    m.inputMask = out + u';' + m.blank;
    return m;
}

// Characters past the mask count as input, and blanks or spaces at input positions are dropped.
// Without saved literals, "12.3__.___/____-__" stores "123".
QString EditMask::valueFromText(const QString &text) const
{
    QString v;
    for (int i = 0; i < text.size(); ++i) {
        const bool literal = i < literalPositions.size() && literalPositions[i] == u'L';
        const QChar ch = text[i];
        if (literal) {
            if (saveLiterals)
                v += ch;
        } else if (ch != blank && ch != u' ') {
            v += ch;
        }
    }
    return v.trimmed();
}

// Fills input positions from value in order and pads with spaces when value runs out; the later
// literals are still printed. Characters of value beyond the mask are dropped.
QString EditMask::format(const QString &value) const
{
    if (isEmpty() || saveLiterals)
        return value;
    QString out;
    int next = 0;
    for (int i = 0; i < literalPositions.size(); ++i) {
        if (literalPositions[i] == u'L')
            out += literals[i];
        else
            out += next < value.size() ? value[next++] : u' ';
    }
    return out.trimmed();
}
