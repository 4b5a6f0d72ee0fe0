/*
 * Compiles filter text once into a tree of Node objects and then evaluates that tree against rows
 * of QVariant. A private Parser tokenizes the whole text at construction and then descends by
 * precedence through OR, AND, NOT and comparison. While parsing, it resolves field names to column
 * numbers through the caller's Resolver and converts literals to the compared field's type.
 * matches walks the tree for each row, indexing the row array by those column numbers.
 */
#include "platform/dataset/FilterExpression.h"

#include "platform/dataset/DataSetError.h"
#include "platform/dataset/ValueCompare.h"

#include <vector>

// And and Or use left and right, Not uses only left, IsNull and IsNotNull use only operand a, and
// Compare uses a and b. The def pointers stay in the tree after parsing, so the resolver's
// definitions must outlive the expression.
struct FilterExpression::Node
{
    enum Kind { And, Or, Not, Compare, IsNull, IsNotNull, Constant };
    enum Op { Eq, Ne, Lt, Gt, Le, Ge };
    struct Operand
    {
        int column = -1;               // a field, or -1 for a literal
        const FieldDef *def = nullptr; // the field's definition
        QVariant literal;              // converted to the other side's type when it is a field
        bool prefix = false;           // 'abc*'
    };

    Kind kind = Constant;
    Op op = Eq;
    bool constant = false;
    std::unique_ptr<Node> left, right;
    Operand a, b;

    // ci and partial are the arguments of matches, passed unchanged down the tree; And and Or
    // short-circuit, so the right side is skipped once the left side decides.
    bool eval(const QVariant *row, bool ci, bool partial) const
    {
        switch (kind) {
        case And:
            return left->eval(row, ci, partial) && right->eval(row, ci, partial);
        case Or:
            return left->eval(row, ci, partial) || right->eval(row, ci, partial);
        case Not:
            return !left->eval(row, ci, partial);
        case IsNull:
            return value(a, row).isNull();
        case IsNotNull:
            return !value(a, row).isNull();
        case Constant:
            return constant;
        case Compare:
            break;
        }
        const QVariant &va = value(a, row);
        const QVariant &vb = value(b, row);
        // A null on either side makes every comparison false, Ne included, so X <> 1 also drops
        // rows where X is null; IS NULL is needed to find those.
        if (va.isNull() || vb.isNull())
            return false;
        // The comparison type comes from whichever side is a field, the left side first; only a
        // comparison of two literals falls back on the left literal's QVariant type.
        FieldType type = a.def ? a.def->type : (b.def ? b.def->type : literalType(va));
        bool isText = type == FieldType::String || type == FieldType::FixedChar || type == FieldType::Memo;
        if (isText && (op == Eq || op == Ne)) {
            bool eq;
            // A prefix literal acts as one only when partial compare is on; otherwise its '*' is
            // compared as an ordinary character.
            if (partial && (a.prefix || b.prefix)) {
                // 'abc*': the field's text begins with abc
                QString key = (a.prefix ? va : vb).toString();
                // Drops the trailing '*', so 'abc*' matches any text that starts with abc.
                key.chop(1);
                eq = textMatches((a.prefix ? vb : va).toString(), key, ci, true);
            } else {
                eq = textMatches(va.toString(), vb.toString(), ci, false);
            }
            return op == Eq ? eq : !eq;
        }
        int c;
        // Ordering of text ignores prefixes and uses plain QString comparison, folding case only
        // when ci is set.
        if (isText) {
            Qt::CaseSensitivity cs = ci ? Qt::CaseInsensitive : Qt::CaseSensitive;
            c = QString::compare(va.toString(), vb.toString(), cs);
        } else {
            c = compareFieldValues(type, va, vb, ci);
        }
        switch (op) {
        case Eq: return c == 0;
        case Ne: return c != 0;
        case Lt: return c < 0;
        case Gt: return c > 0;
        case Le: return c <= 0;
        case Ge: return c >= 0;
        }
        return false;
    }

    static const QVariant &value(const Operand &o, const QVariant *row)
    {
        // row must hold an entry for every column the resolver returned; no bounds check is made.
        return o.column >= 0 ? row[o.column] : o.literal;
    }

    static FieldType literalType(const QVariant &v)
    {
        // Only reached when both sides are literals; unmapped types are compared as text.
        switch (v.metaType().id()) {
        case QMetaType::QString: return FieldType::String;
        case QMetaType::Double: return FieldType::Float;
        case QMetaType::LongLong: return FieldType::LargeInt;
        default: return FieldType::String;
        }
    }
};

namespace {

struct Token
{
    enum Type { End, Name, String, Number, Op, LParen, RParen } type = End;
    QString text;
    int pos = 0;
};

class Parser
{
public:
    // Tokenizing runs in the constructor, so lexical errors such as an unterminated string throw
    // before any parsing. m_resolve is held by reference and must outlive the parser.
    Parser(const QString &text, const FilterExpression::Resolver &resolve) : m_text(text), m_resolve(resolve)
    {
        tokenize();
    }

    std::unique_ptr<FilterExpression::Node> parse()
    {
        // The whole text must be consumed; leftover tokens, such as a second comparison without
        // AND, are an error.
        auto n = orExpr();
        if (peek().type != Token::End)
            fail(QStringLiteral("'%1' inesperado").arg(peek().text));
        return n;
    }

private:
    using Node = FilterExpression::Node;

    [[noreturn]] void fail(const QString &what) const
    {
        throw DataSetError(QStringLiteral("Expressão de filtro inválida: %1 em \"%2\".").arg(what, m_text));
    }

    void tokenize()
    {
        int i = 0;
        const int n = int(m_text.size());
        while (i < n) {
            QChar c = m_text[i];
            if (c.isSpace()) {
                ++i;
                continue;
            }
            Token t;
            t.pos = i;
            // A doubled apostrophe inside a string stands for one: 'd''agua' gives d'agua.
            if (c == u'\'') {
                t.type = Token::String;
                ++i;
                bool closed = false;
                while (i < n) {
                    if (m_text[i] == u'\'') {
                        if (i + 1 < n && m_text[i + 1] == u'\'') {
                            t.text += u'\'';
                            i += 2;
                            continue;
                        }
                        closed = true;
                        ++i;
                        break;
                    }
                    t.text += m_text[i++];
                }
                if (!closed)
                    fail(QStringLiteral("texto sem fim"));
            } else if (c == u'(' || c == u')') {
                t.type = c == u'(' ? Token::LParen : Token::RParen;
                t.text = c;
                ++i;
            } else if (c == u'=' || c == u'<' || c == u'>') {
                t.type = Token::Op;
                t.text = c;
                ++i;
                // The two-character operators are <>, <= and >=; =< or => splits into two
                // operators and fails later.
                if (i < n && ((c == u'<' && (m_text[i] == u'>' || m_text[i] == u'=')) || (c == u'>' && m_text[i] == u'=')))
                    t.text += m_text[i++];
            } else if (c.isDigit() || ((c == u'-' || c == u'.') && i + 1 < n && m_text[i + 1].isDigit())) {
                t.type = Token::Number;
                t.text += m_text[i++];
                while (i < n && (m_text[i].isDigit() || m_text[i] == u'.'))
                    t.text += m_text[i++];
            } else if (c == u'[') {
                t.type = Token::Name;
                int end = int(m_text.indexOf(u']', i));
                if (end < 0)
                    fail(QStringLiteral("'[' sem ']'"));
                t.text = m_text.mid(i + 1, end - i - 1);
                i = end + 1;
            } else if (c.isLetter() || c == u'_') {
                t.type = Token::Name;
                while (i < n && (m_text[i].isLetterOrNumber() || m_text[i] == u'_'))
                    t.text += m_text[i++];
            } else {
                fail(QStringLiteral("caractere '%1'").arg(c));
            }
            m_tokens.push_back(t);
        }
        // The End sentinel lets peek look one past the last real token, and its text fills error
        // messages that quote an unexpected token at the end of input.
        m_tokens.push_back(Token{Token::End, QStringLiteral("fim"), n});
    }

    const Token &peek() const { return m_tokens[m_pos]; }
    Token take() { return m_tokens[m_pos++]; }
    // Consumes the next token only when it is a name equal to word in any case; bracketed names
    // are Name tokens too, so [and] is also taken as the keyword.
    bool keyword(const char *word)
    {
        if (peek().type == Token::Name && peek().text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0) {
            ++m_pos;
            return true;
        }
        return false;
    }

    std::unique_ptr<Node> binary(Node::Kind kind, std::unique_ptr<Node> l, std::unique_ptr<Node> r)
    {
        auto n = std::make_unique<Node>();
        n->kind = kind;
        n->left = std::move(l);
        n->right = std::move(r);
        return n;
    }

    std::unique_ptr<Node> orExpr()
    {
        auto n = andExpr();
        // The loop builds a left-leaning tree, so a OR b OR c becomes (a OR b) OR c; AND binds
        // tighter, so a OR b AND c is a OR (b AND c).
        while (keyword("OR"))
            n = binary(Node::Or, std::move(n), andExpr());
        return n;
    }

    std::unique_ptr<Node> andExpr()
    {
        auto n = notExpr();
        while (keyword("AND"))
            n = binary(Node::And, std::move(n), notExpr());
        return n;
    }

    std::unique_ptr<Node> notExpr()
    {
        // NOT recurses into itself, so NOT NOT x nests two Not nodes, each with only left set.
        if (keyword("NOT"))
            return binary(Node::Not, notExpr(), nullptr);
        return comparison();
    }

    std::unique_ptr<Node> comparison()
    {
        if (peek().type == Token::LParen) {
            // A parenthesis opens a sub-expression.
            take();
            auto n = orExpr();
            if (take().type != Token::RParen)
                fail(QStringLiteral("')' esperado"));
            return n;
        }
        auto n = std::make_unique<Node>();
        n->a = operand();
        if (keyword("IS")) {
            bool negate = keyword("NOT");
            if (!keyword("NULL"))
                fail(QStringLiteral("NULL esperado"));
            n->kind = negate ? Node::IsNotNull : Node::IsNull;
            return n;
        }
        Token op = take();
        if (op.type != Token::Op)
            fail(QStringLiteral("operador esperado depois de '%1'").arg(m_tokens[m_pos - 2].text));
        n->kind = Node::Compare;
        // Any Op token not matched earlier is >=, the only form left.
        n->op = op.text == u"=" ? Node::Eq : op.text == u"<>" ? Node::Ne : op.text == u"<" ? Node::Lt
              : op.text == u">" ? Node::Gt : op.text == u"<=" ? Node::Le : Node::Ge;
        n->b = operand();
        // Both directions are tried so the literal can stand on either side: in both Valor > 10
        // and 10 < Valor, the 10 takes Valor's type. A literal the field cannot take, such as
        // 'abc' against an integer field, throws here, at parse time.
        convert(n->a, n->b);
        convert(n->b, n->a);
        return n;
    }

    Node::Operand operand()
    {
        Token t = take();
        Node::Operand o;
        switch (t.type) {
        case Token::String:
            o.prefix = t.text.endsWith(u'*');
            o.literal = t.text;
            return o;
        case Token::Number: {
            bool ok = false;
            // The number is parsed only to check it; the text is kept so that convert can apply
            // the field's own rules.
            if (t.text.contains(u'.'))
                o.literal = t.text.toDouble(&ok);
            else
                o.literal = t.text.toLongLong(&ok);
            if (!ok)
                fail(QStringLiteral("número '%1'").arg(t.text));
            o.literal = t.text; // converted to the field's type later
            return o;
        }
        case Token::Name: {
            // NULL is a null literal even in brackets, since both forms give Name tokens.
            if (t.text.compare(u"NULL", Qt::CaseInsensitive) == 0)
                return o; // null literal
            const FieldDef *def = nullptr;
            int col = m_resolve(t.text, &def);
            if (col < 0)
                fail(QStringLiteral("campo '%1' não encontrado").arg(t.text));
            o.column = col;
            o.def = def;
            return o;
        }
        default:
            fail(QStringLiteral("'%1' inesperado").arg(t.text));
        }
    }

    // A literal compared with a field takes the field's type.
    void convert(Node::Operand &literal, const Node::Operand &field)
    {
        if (literal.column >= 0 || literal.literal.isNull())
            return;
        if (!field.def) {
            // Between two literals, numeric text becomes a double only when the other literal is
            // not text. Number tokens are kept as text, so 1 = 1.0 compares two strings and is
            // false.
            if (literal.literal.metaType().id() == QMetaType::QString && !literal.prefix) {
                bool ok = false;
                double d = literal.literal.toString().toDouble(&ok);
                if (ok && field.literal.metaType().id() != QMetaType::QString)
                    literal.literal = d;
            }
            return;
        }
        // String fields keep the literal as typed, including the trailing '*' that prefix matching
        // needs.
        if (field.def->isString())
            return;
        literal.literal = toFieldValue(*field.def, literal.literal);
    }

    QString m_text;
    const FilterExpression::Resolver &m_resolve;
    std::vector<Token> m_tokens;
    size_t m_pos = 0;
};

} // namespace

std::unique_ptr<FilterExpression> FilterExpression::parse(const QString &text, const Resolver &resolve)
{
    // Uses new rather than make_unique because the constructor is private.
    std::unique_ptr<FilterExpression> f(new FilterExpression);
    Parser p(text, resolve);
    f->m_root = p.parse();
    return f;
}

FilterExpression::~FilterExpression() = default;

bool FilterExpression::matches(const QVariant *row, bool caseInsensitive, bool partialCompare) const
{
    return m_root->eval(row, caseInsensitive, partialCompare);
}
