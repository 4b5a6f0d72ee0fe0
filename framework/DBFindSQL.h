#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The search dialog's SQL: criteria turned into a WHERE clause in the dialect
// of the database kind, the never-true structure query, the column
// expressions of a SELECT and the readable criteria text. Pure functions, so
// every case can be checked without a window or a server.

// Operator codes kept in the criteria rows (the stored spelling is the
// system's own and must not be "corrected").
namespace OperadorPesquisa {
inline const QString Comeca = QStringLiteral("BEGIN");
inline const QString Contem = QStringLiteral("LIKE");
inline const QString Termina = QStringLiteral("END");
inline const QString TodasPalavras = QStringLiteral("CONTANING ALL");
inline const QString QualquerPalavra = QStringLiteral("CONTANING ANY");
inline const QString Igual = QStringLiteral("=");
inline const QString EmBranco = QStringLiteral("IS NULL");
} // namespace OperadorPesquisa

// How the search treats a result field.
enum class TipoCampoPesquisa {
    Texto, // string fields
    Memo,  // memo fields
    Data,  // date and date-time fields
    Outro  // numbers and everything else
};

struct CampoPesquisa
{
    QString nome;      // field name in the result
    QString expressao; // its column expression in the SELECT
    QString legenda;   // caption shown in the field list
    TipoCampoPesquisa tipo = TipoCampoPesquisa::Texto;
    int tamanho = 0; // size of a string field
};

struct CriterioPesquisa
{
    QString campo;
    QString operador;
    QString argumento;
};

struct PesquisaSQL
{
    QStringList linhas;  // the whole statement, one clause per line
    QString textoFiltro; // the readable criteria
    QString erro;        // set when a criterion cannot be turned into SQL
};

// True for "FIREBIRD"; every other kind is SQL Server.
bool EhFirebird(const QString &tipoBancoDados);

// `texto` between apostrophes, its own apostrophes doubled.
QString LiteralSQL(const QString &texto);

// The SELECT plus the criteria, in the order given. Rows without a field
// are skipped; a criterion whose argument does not fit its field sets `erro`.
PesquisaSQL MontaPesquisaSQL(const QStringList &sqlFind, const QList<CriterioPesquisa> &criterios,
                             const QList<CampoPesquisa> &campos, const QString &tipoBancoDados);

// The query that only brings the result's fields: `sqlInit` as it stands
// when it has lines, otherwise `sqlFind` with a condition no row meets.
QString SQLEstruturaPesquisa(const QStringList &sqlFind, const QStringList &sqlInit,
                             const QString &tipoBancoDados);

// The column expressions of the select list of `sqlFind`, one per result
// field in order (aliases removed); fields beyond the list get "".
QStringList ExpressoesColunas(const QString &sqlFind, int quantidadeCampos);

// 1.234,56 -> 1234.56; 1,5 -> 1.5: the right-most separator is the decimal one.
QString NormalizaDecimal(const QString &texto);
// The text after its first "."; the whole text when it has none.
QString RetiraPrefixo(const QString &texto);
// `texto` padded with `c` to `n` characters, then one more `c`.
QString PreencheEsquerda(const QString &texto, int n, QChar c);
QString PreencheDireita(const QString &texto, int n, QChar c);
