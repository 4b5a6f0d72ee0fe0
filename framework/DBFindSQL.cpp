/*
 * Turns the find dialog's criteria rows into SQL text, one clause per line. MontaPesquisaSQL walks
 * the criteria, finds each one's result field, picks a clause shape from the field kind and
 * operator, and appends it with a WHERE or AND prefix worked out from the lines already there,
 * building the readable filter text alongside. The helpers in the unnamed namespace quote
 * literals, escape LIKE wildcards, split words and turn day-first dates into literals.
 * SQLEstruturaPesquisa and ExpressoesColunas read the same SELECT text to get an empty structure
 * query and each field's column expression. Everything here works on strings; no server is
 * touched.
 */
#include "framework/DBFindSQL.h"

#include <QDate>
#include <QRegularExpression>

namespace {

// The requested name is trimmed and compared without case. The first match wins when names repeat.
// nullptr makes the caller report the field as not part of the result.
const CampoPesquisa *campoPorNome(const QList<CampoPesquisa> &campos, const QString &nome)
{
    for (const auto &c : campos)
        if (c.nome.compare(nome.trimmed(), Qt::CaseInsensitive) == 0)
            return &c;
    return nullptr;
}

// "WHERE (" opens the clause; "AND (" joins a clause already open.
QString prefixo(const QStringList &linhas)
{
    // When the last line holds FROM, a new clause is opened even if WHERE appears in earlier
    // lines. Once the first criterion is appended, the last line is that criterion, so the next
    // one sees "WHERE " in the joined text and gets "AND (".
    if (!linhas.isEmpty() && linhas.last().toUpper().contains(QLatin1String("FROM ")))
        return QStringLiteral("WHERE (");
    if (linhas.join(QLatin1Char('\n')).toUpper().contains(QLatin1String("WHERE ")))
        return QStringLiteral("AND (");
    return QStringLiteral("WHERE (");
}

// Apostrophes doubled, without the surrounding quotes.
QString semAspas(const QString &texto)
{
    QString s = texto;
    // Example: O'Brien becomes O''Brien; the caller adds the enclosing quotes.
    return s.replace(QLatin1Char('\''), QLatin1String("''"));
}

// LIKE wildcards taken literally under ESCAPE '\'.
QString escapaLike(const QString &texto)
{
    QString s;
    for (QChar ch : texto) {
        // Example: 50%_a becomes 50\%\_a. The bracket is escaped too because SQL Server's LIKE
        // reads [ as the start of a character set.
        if (ch == u'\\' || ch == u'%' || ch == u'_' || ch == u'[')
            s += u'\\';
        s += ch;
    }
    return s;
}

QStringList palavras(const QString &argumento)
{
    // Only the space character splits and runs of spaces collapse, so "  rua  sao " gives two
    // words and an all-blank argument gives none.
    return argumento.split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

bool operadorComparacao(const QString &op)
{
    // These six are the only operators accepted for date and numeric fields.
    static const QStringList ops{"=", ">", ">=", "<", "<=", "<>"};
    return ops.contains(op);
}

// A day-first date typed by the user as a literal no server setting can
// read the other way round.
QString literalData(const QString &argumento, bool firebird, bool *ok)
{
    // The two-digit form is tried first and the loose d/M/yyyy form second, so single-digit day
    // and month also parse. dd/MM/yyyy comes out as 'yyyy-MM-dd' on Firebird and as 'yyyyMMdd'
    // with no separators otherwise.
    QDate d = QDate::fromString(argumento.trimmed(), QStringLiteral("dd/MM/yyyy"));
    if (!d.isValid())
        d = QDate::fromString(argumento.trimmed(), QStringLiteral("d/M/yyyy"));
    *ok = d.isValid();
    if (!d.isValid())
        return {};
    return QLatin1Char('\'') + d.toString(firebird ? QStringLiteral("yyyy-MM-dd") : QStringLiteral("yyyyMMdd"))
           + QLatin1Char('\'');
}

// Position of `token` (upper-case) outside parentheses and quotes, or -1.
int procuraForaDeParenteses(const QString &texto, const QRegularExpression &re, int *tamanho)
{
    // nivel counts open parentheses. Each apostrophe flips aspas, so a doubled '' flips twice and
    // the scan stays inside the string. The pattern is tried, anchored at i, only at depth zero,
    // so the first top-level match is returned with its length in *tamanho.
    int nivel = 0;
    bool aspas = false;
    for (int i = 0; i < texto.size(); ++i) {
        const QChar ch = texto.at(i);
        if (ch == u'\'')
            aspas = !aspas;
        if (aspas)
            continue;
        if (ch == u'(')
            ++nivel;
        else if (ch == u')')
            --nivel;
        else if (nivel == 0) {
            auto m = re.match(texto, i, QRegularExpression::NormalMatch,
                              QRegularExpression::AnchorAtOffsetMatchOption);
            if (m.hasMatch()) {
                *tamanho = int(m.capturedLength());
                return i;
            }
        }
    }
    return -1;
}

} // namespace

bool EhFirebird(const QString &tipoBancoDados)
{
    return tipoBancoDados == QLatin1String("FIREBIRD");
}

QString LiteralSQL(const QString &texto)
{
    return QLatin1Char('\'') + semAspas(texto) + QLatin1Char('\'');
}

// Criteria are appended in the order given. The first one that cannot be built returns at once
// with erro set and linhas holding only what was built so far, so callers must check erro before
// running the statement.
PesquisaSQL MontaPesquisaSQL(const QStringList &sqlFind, const QList<CriterioPesquisa> &criterios,
                             const QList<CampoPesquisa> &campos, const QString &tipoBancoDados)
{
    const bool firebird = EhFirebird(tipoBancoDados);
    PesquisaSQL r;
    r.linhas = sqlFind;

    for (const auto &crit : criterios) {
        if (crit.campo.trimmed().isEmpty())
            continue;
        const CampoPesquisa *campo = campoPorNome(campos, crit.campo);
        if (!campo) {
            r.erro = QStringLiteral("O campo \"%1\" não faz parte do resultado da pesquisa.").arg(crit.campo);
            return r;
        }
        if (campo->expressao.trimmed().isEmpty()) {
            r.erro = QStringLiteral("Não é possível pesquisar pelo campo \"%1\".").arg(campo->legenda);
            return r;
        }
        const QString &C = campo->expressao;
        const QString &A = crit.argumento;
        const QString &O = crit.operador;
        const QString &cap = campo->legenda;
        // The prefix is recomputed for each criterion from the lines built so far. juntando tells
        // the shapes that write their own opening whether to use AND or WHERE.
        const QString P = prefixo(r.linhas);
        const bool juntando = P.startsWith(QLatin1String("AND"));
        using namespace OperadorPesquisa;

        // Text and memo fields take the pattern operators and finish here with continue. All other
        // kinds fall through to the comparison branch below.
        if (campo->tipo == TipoCampoPesquisa::Texto || campo->tipo == TipoCampoPesquisa::Memo) {
            // STARTING WITH needs no escaping. The LIKE form escapes the argument's wildcards, so
            // "10%" matches only values beginning with the literal text 10%.
            if (O == Comeca) {
                // Every value that starts with the argument, whatever follows it.
                if (firebird)
                    r.linhas << P + C + " STARTING WITH " + LiteralSQL(A) + ") ";
                else
                    r.linhas << P + C + " LIKE " + LiteralSQL(escapaLike(A) + "%") + " ESCAPE '\\') ";
                r.textoFiltro += "([" + cap + "] Começa com '" + A + "') e ";
            } else if (O == Contem) {
                // Firebird's CONTAINING compares without regard to case. The SQL Server form wraps
                // the argument in % with only its apostrophes doubled.
                if (firebird)
                    r.linhas << P + C + " CONTAINING '" + semAspas(A) + "') ";
                else
                    r.linhas << P + C + " LIKE '%" + semAspas(A) + "%') ";
                r.textoFiltro += "([" + cap + "] Contém '" + A + "') e ";
            } else if (O == Termina) {
                r.linhas << P + C + " LIKE '%" + semAspas(A) + "') ";
                r.textoFiltro += "([" + cap + "] Termina com '" + A + "') e ";
            } else if (O == TodasPalavras || O == QualquerPalavra) {
                // Example: "CONTANING ALL" with "rua sao" on SQL Server gives the lines "WHERE (
                // ", "(C LIKE '%rua%') AND ", "(C LIKE '%sao%') " (after the chop) and ") ".
                const QStringList ws = palavras(A);
                if (ws.isEmpty())
                    continue; // nothing to look for
                const bool todas = O == TodasPalavras;
                r.linhas << (juntando ? QStringLiteral("AND ( ") : QStringLiteral("WHERE ( "));
                for (const auto &w : ws) {
                    const QString juncao = todas ? QStringLiteral("AND ") : QStringLiteral("OR ");
                    if (firebird)
                        r.linhas << "(" + C + " CONTAINING '" + semAspas(w) + "') " + juncao;
                    else
                        r.linhas << "(" + C + " LIKE '%" + semAspas(w) + "%') " + juncao;
                }
                // Removes the joiner after the last word: exactly "AND ", or " OR " together with
                // the space before it.
                r.linhas.last().chop(4);
                r.linhas << QStringLiteral(") ");
                r.textoFiltro += "([" + cap + "] Contém " + (todas ? "todas as palavras" : "qualquer das palavras")
                                 + " '" + A + "') e ";
            } else if (O == Igual) {
                r.linhas << P + C + " = '" + semAspas(A) + "') ";
                r.textoFiltro += "([" + cap + "] = '" + A + "') e ";
            } else if (O == EmBranco) {
                // Blank means NULL or an empty string for text fields. Non-text fields test only
                // IS NULL, in the branch below.
                r.linhas << QString(juntando ? "AND ((" : "WHERE ((") + C + " IS NULL) OR (" + C + " = ''))";
                r.textoFiltro += "([" + cap + "] está em branco) e ";
            } else {
                r.erro = QStringLiteral("Operador \"%1\" inválido para o campo \"%2\".").arg(O, cap);
                return r;
            }
            continue;
        }

        if (O == EmBranco) {
            r.linhas << P + C + " IS NULL) ";
        } else if (!operadorComparacao(O)) {
            r.erro = QStringLiteral("Operador \"%1\" inválido para o campo \"%2\".").arg(O, cap);
            return r;
        } else if (campo->tipo == TipoCampoPesquisa::Data) {
            bool ok = false;
            const QString data = literalData(A, firebird, &ok);
            if (!ok) {
                r.erro = QStringLiteral("Data inválida: \"%1\". Informe a data no formato dd/mm/aaaa.").arg(A);
                return r;
            }
            r.linhas << P + C + " " + O + " " + data + ") ";
        } else {
            // Example: 1.234,56 normalises to 1234.56 and passes. "1e5" or "abc" fail the pattern
            // and set erro. A number that passes goes into the SQL without quotes.
            const QString numero = NormalizaDecimal(A.trimmed());
            static const QRegularExpression reNumero(QStringLiteral("^[+-]?(\\d+\\.?\\d*|\\.\\d+)$"));
            if (!reNumero.match(numero).hasMatch()) {
                r.erro = QStringLiteral("Valor numérico inválido: \"%1\".").arg(A);
                return r;
            }
            r.linhas << P + C + " " + O + " " + numero + ") ";
        }
        // The readable text repeats the argument as the user typed it, not the normalised number
        // or date literal.
        r.textoFiltro += "([" + cap + "] " + O + " '" + A + "') e ";
    }
    // Drops the trailing " e " joiner. With no usable criteria textoFiltro is empty, and the chop
    // leaves it empty.
    r.textoFiltro.chop(3);
    return r;
}

QString SQLEstruturaPesquisa(const QStringList &sqlFind, const QStringList &sqlInit,
                             const QString &tipoBancoDados)
{
    if (!sqlInit.isEmpty())
        return sqlInit.join(QLatin1Char('\n'));
    const bool firebird = EhFirebird(tipoBancoDados);
    QStringList linhas = sqlFind;
    // Follows the same rule as prefixo. The appended condition matches no row: 0>0 on Firebird,
    // and null=null on SQL Server, which is not true under the server's default NULL comparison,
    // so only the column structure comes back.
    const bool juntar = !sqlFind.isEmpty() && !sqlFind.last().toUpper().contains(QLatin1String("FROM"))
                        && sqlFind.join(QLatin1Char('\n')).toUpper().contains(QLatin1String("WHERE"));
    if (firebird)
        linhas << (juntar ? QStringLiteral("  AND 0>0 ") : QStringLiteral("WHERE 0>0 "));
    else
        linhas << (juntar ? QStringLiteral("  AND null=null ") : QStringLiteral("WHERE null=null "));
    return linhas.join(QLatin1Char('\n'));
}

QStringList ExpressoesColunas(const QString &sqlFind, int quantidadeCampos)
{
    QString lista;
    const QString maiusculo = sqlFind.toUpper();
    int inicio = -1;
    // The list starts after DISTINCT when it is present, otherwise after SELECT. Without SELECT it
    // starts at the beginning of the text. It then ends at the first "FROM ".
    if (maiusculo.contains(QLatin1String(" DISTINCT "))) {
        int p = maiusculo.indexOf(QLatin1String("DISTINCT "));
        inicio = p + 9;
    } else {
        int p = maiusculo.indexOf(QLatin1String("SELECT "));
        inicio = p < 0 ? 0 : p + 7;
    }
    lista = sqlFind.mid(inicio);
    const int from = lista.toUpper().indexOf(QLatin1String("FROM "));
    if (from >= 0)
        lista.truncate(from);
    // The added comma lets the last expression end at a top-level comma like the others.
    lista = lista.trimmed() + QLatin1Char(',');

    static const QRegularExpression reVirgula(QStringLiteral(","));
    static const QRegularExpression reAlias(QStringLiteral("\\s+AS\\s"),
                                            QRegularExpression::CaseInsensitiveOption);
    QStringList expressoes;
    // Example: "SELECT a.COD, COALESCE(a.V, 0) AS V FROM T" with 3 fields gives "a.COD",
    // "COALESCE(a.V, 0)" and "". The comma inside the parentheses is skipped, and once the list
    // runs out every remaining field gets "".
    for (int i = 0; i < quantidadeCampos; ++i) {
        int tam = 0;
        const int virgula = procuraForaDeParenteses(lista, reVirgula, &tam);
        if (virgula < 0 || lista.trimmed().isEmpty()) {
            expressoes << QString();
            lista.clear();
            continue;
        }
        QString expr = lista.left(virgula);
        // The added space lets an AS at the very end still match the pattern that needs whitespace
        // after it.
        const int alias = procuraForaDeParenteses(expr + QLatin1Char(' '), reAlias, &tam);
        if (alias >= 0)
            expr.truncate(alias);
        expressoes << expr.trimmed();
        lista = lista.mid(virgula + 1).trimmed();
    }
    return expressoes;
}

QString NormalizaDecimal(const QString &texto)
{
    // Example: in 1.234,56 the last separator is the comma at index 5, which becomes '.'; the
    // earlier '.' is dropped, giving 1234.56. A lone separator is always taken as decimal, so
    // 1.234 stays 1.234.
    const int ultimo = std::max(texto.lastIndexOf(QLatin1Char('.')), texto.lastIndexOf(QLatin1Char(',')));
    QString r;
    for (int i = 0; i < texto.size(); ++i) {
        const QChar ch = texto.at(i);
        if (i == ultimo)
            r += QLatin1Char('.');
        else if (ch != u'.' && ch != u',')
            r += ch;
    }
    return r;
}

QString RetiraPrefixo(const QString &texto)
{
    const int p = texto.indexOf(QLatin1Char('.'));
    // Example: a.NOME gives NOME, and s.t.c gives t.c.
    return p < 0 ? texto : texto.mid(p + 1);
}

QString PreencheEsquerda(const QString &texto, int n, QChar c)
{
    QString r = texto;
    // Example: "7" with n = 3 and '0' pads to "007", then gets one more, giving "0007". A text
    // already n or longer still gets the single extra character.
    while (r.size() < n)
        r.prepend(c);
    return r.prepend(c);
}

QString PreencheDireita(const QString &texto, int n, QChar c)
{
    QString r = texto;
    while (r.size() < n)
        r.append(c);
    return r.append(c);
}
