/*
 * Tests the SQL-building routines behind the search dialog. MontaPesquisaSQL turns (field,
 * operator, argument) criteria into extra WHERE/AND lines after the given SELECT. It looks each
 * field up in a field list and also returns a readable filter text, or an error message for bad
 * input. The expected lines differ for the FIREBIRD and MSSQL dialects in substring searches,
 * escaping and date literals. SQLEstruturaPesquisa appends a dialect-specific no-match clause,
 * ExpressoesColunas splits a select list into column expressions, and the small helpers are
 * checked directly.
 */
#include "framework/DBFindSQL.h"

#include <QtTest>

namespace {

// The columns of this SELECT match campos(). The WHERE variant makes new criteria continue with
// AND instead of opening a WHERE.
const QStringList kSelect{"SELECT a.insu_tx_descricao, a.insu_tx_obs, a.insu_dt_cadastro, b.inpr_vl_preco AS preco",
                          "FROM tb_insumo a"};
const QStringList kSelectComWhere{kSelect.at(0), kSelect.at(1), "WHERE a.font_sg_fonte = 'ZELM'"};

// Each entry pairs a result field name with the expression written into the SQL and the caption
// used in the filter text. The type decides how the argument is quoted or converted.
QList<CampoPesquisa> campos()
{
    return {
        {"insu_tx_descricao", "a.insu_tx_descricao", "Descrição", TipoCampoPesquisa::Texto, 10},
        {"insu_tx_obs", "a.insu_tx_obs", "Observação", TipoCampoPesquisa::Memo, 0},
        {"insu_dt_cadastro", "a.insu_dt_cadastro", "Cadastro", TipoCampoPesquisa::Data, 0},
        {"preco", "b.inpr_vl_preco", "Preço", TipoCampoPesquisa::Outro, 0},
    };
}

// "campo|operador|argumento" per criterion
QList<CriterioPesquisa> criterios(const QStringList &linhas)
{
    QList<CriterioPesquisa> r;
    for (const auto &l : linhas) {
        // QStringList::value returns an empty string for a missing part, so "||" becomes three
        // empty values and "IS NULL|" gets an empty argument.
        const auto p = l.split('|');
        r.append({p.value(0), p.value(1), p.value(2)});
    }
    return r;
}

} // namespace

class TestDBFindSQL : public QObject
{
    Q_OBJECT

private slots:
    // Each row gives the criteria and dialect, the lines expected after the SELECT and the filter
    // text. The filter shows the argument as typed, with apostrophes not doubled.
    void montaPesquisa_data()
    {
        QTest::addColumn<QStringList>("sqlFind");
        QTest::addColumn<QStringList>("crit");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QStringList>("added"); // lines after the SELECT
        QTest::addColumn<QString>("filtro");

        const QString FB = "FIREBIRD", MS = "MSSQL";

        QTest::newRow("begin firebird starting with")
            << kSelect << QStringList{"insu_tx_descricao|BEGIN|ABC"} << FB
            << QStringList{"WHERE (a.insu_tx_descricao STARTING WITH 'ABC') "} << "([Descrição] Começa com 'ABC')";
        // MSSQL has no STARTING WITH, so % and _ are escaped with a backslash, a trailing % is
        // added and an ESCAPE clause is declared.
        QTest::newRow("begin mssql escaped like")
            << kSelect << QStringList{"insu_tx_descricao|BEGIN|50%_x"} << MS
            << QStringList{"WHERE (a.insu_tx_descricao LIKE '50\\%\\_x%' ESCAPE '\\') "}
            << "([Descrição] Começa com '50%_x')";
        QTest::newRow("begin memo") << kSelect << QStringList{"insu_tx_obs|BEGIN|tubo"} << FB
                                    << QStringList{"WHERE (a.insu_tx_obs STARTING WITH 'tubo') "}
                                    << "([Observação] Começa com 'tubo')";
        QTest::newRow("begin apostrophe") << kSelect << QStringList{"insu_tx_descricao|BEGIN|D'água"} << FB
                                          << QStringList{"WHERE (a.insu_tx_descricao STARTING WITH 'D''água') "}
                                          << "([Descrição] Começa com 'D'água')";
        QTest::newRow("like firebird") << kSelect << QStringList{"insu_tx_descricao|LIKE|aço"} << FB
                                       << QStringList{"WHERE (a.insu_tx_descricao CONTAINING 'aço') "}
                                       << "([Descrição] Contém 'aço')";
        QTest::newRow("like mssql") << kSelect << QStringList{"insu_tx_descricao|LIKE|D'água"} << MS
                                    << QStringList{"WHERE (a.insu_tx_descricao LIKE '%D''água%') "}
                                    << "([Descrição] Contém 'D'água')";
        QTest::newRow("end") << kSelect << QStringList{"insu_tx_descricao|END|mm"} << FB
                             << QStringList{"WHERE (a.insu_tx_descricao LIKE '%mm') "} << "([Descrição] Termina com 'mm')";
        // The argument is split on whitespace and the double space yields no empty word. Each word
        // becomes its own line inside "WHERE ( … ) ", joined by AND.
        QTest::newRow("all words firebird")
            << kSelect << QStringList{"insu_tx_descricao|CONTANING ALL|tubo  aço"} << FB
            << QStringList{"WHERE ( ", "(a.insu_tx_descricao CONTAINING 'tubo') AND ",
                           "(a.insu_tx_descricao CONTAINING 'aço') ", ") "}
            << "([Descrição] Contém todas as palavras 'tubo  aço')";
        // Leading and trailing spaces are dropped from the SQL words but stay in the filter text.
        QTest::newRow("any words mssql three words")
            << kSelect << QStringList{"insu_tx_descricao|CONTANING ANY| tubo  aço d'água "} << MS
            << QStringList{"WHERE ( ", "(a.insu_tx_descricao LIKE '%tubo%') OR ", "(a.insu_tx_descricao LIKE '%aço%') OR ",
                           "(a.insu_tx_descricao LIKE '%d''água%')", ") "}
            << "([Descrição] Contém qualquer das palavras ' tubo  aço d'água ')";
        QTest::newRow("any words firebird after where")
            << kSelectComWhere << QStringList{"insu_tx_descricao|CONTANING ANY|tubo aço"} << FB
            << QStringList{"AND ( ", "(a.insu_tx_descricao CONTAINING 'tubo') OR ", "(a.insu_tx_descricao CONTAINING 'aço')",
                           ") "}
            << "([Descrição] Contém qualquer das palavras 'tubo aço')";
        // An argument of only spaces leaves no word, so no SQL is added and the filter is empty.
        QTest::newRow("words without a word left out")
            << kSelect << QStringList{"insu_tx_descricao|CONTANING ALL|   "} << FB << QStringList{} << "";
        QTest::newRow("text equal") << kSelect << QStringList{"insu_tx_descricao|=|O'Brien"} << MS
                                    << QStringList{"WHERE (a.insu_tx_descricao = 'O''Brien') "}
                                    << "([Descrição] = 'O'Brien')";
        // For text, "blank" also matches the empty string. The numeric case below uses plain IS
        // NULL.
        QTest::newRow("text blank") << kSelect << QStringList{"insu_tx_descricao|IS NULL|"} << FB
                                    << QStringList{"WHERE ((a.insu_tx_descricao IS NULL) OR (a.insu_tx_descricao = ''))"}
                                    << "([Descrição] está em branco)";
        // A comma-decimal number like 1.234,56 is written unquoted as 1234.56. Later criteria
        // start with AND, and the filter joins parts with " e ".
        QTest::newRow("number normalised")
            << kSelect << QStringList{"preco|>=|1.234,56", "preco|<|2.000,5"} << FB
            << QStringList{"WHERE (b.inpr_vl_preco >= 1234.56) ", "AND (b.inpr_vl_preco < 2000.5) "}
            << "([Preço] >= '1.234,56') e ([Preço] < '2.000,5')";
        QTest::newRow("number blank") << kSelect << QStringList{"preco|IS NULL|"} << MS
                                      << QStringList{"WHERE (b.inpr_vl_preco IS NULL) "} << "([Preço] IS NULL '')";
        QTest::newRow("number different") << kSelect << QStringList{"preco|<>|0"} << MS
                                          << QStringList{"WHERE (b.inpr_vl_preco <> 0) "} << "([Preço] <> '0')";
        // Dates are read day first: 05/03/2024 is 5 March. It becomes '2024-03-05' on Firebird and
        // '20240305' on MSSQL.
        QTest::newRow("date firebird is day first")
            << kSelect << QStringList{"insu_dt_cadastro|>|05/03/2024"} << FB
            << QStringList{"WHERE (a.insu_dt_cadastro > '2024-03-05') "} << "([Cadastro] > '05/03/2024')";
        QTest::newRow("date mssql unambiguous")
            << kSelect << QStringList{"insu_dt_cadastro|<=|05/03/2024"} << MS
            << QStringList{"WHERE (a.insu_dt_cadastro <= '20240305') "} << "([Cadastro] <= '05/03/2024')";
        QTest::newRow("two criteria on one field")
            << kSelect << QStringList{"insu_tx_descricao|LIKE|tubo", "insu_tx_descricao|END|mm"} << FB
            << QStringList{"WHERE (a.insu_tx_descricao CONTAINING 'tubo') ", "AND (a.insu_tx_descricao LIKE '%mm') "}
            << "([Descrição] Contém 'tubo') e ([Descrição] Termina com 'mm')";
        QTest::newRow("select with where joins with and")
            << kSelectComWhere << QStringList{"insu_tx_descricao|=|X"} << FB
            << QStringList{"AND (a.insu_tx_descricao = 'X') "} << "([Descrição] = 'X')";
        QTest::newRow("blank after a criterion joins")
            << kSelect << QStringList{"preco|=|1", "insu_tx_obs|IS NULL|"} << FB
            << QStringList{"WHERE (b.inpr_vl_preco = 1) ", "AND ((a.insu_tx_obs IS NULL) OR (a.insu_tx_obs = ''))"}
            << "([Preço] = '1') e ([Observação] está em branco)";
        // Rows with an empty field are skipped, so the first real criterion still opens the WHERE.
        QTest::newRow("empty rows skipped") << kSelect << QStringList{"||", "preco|=|2", "||"} << FB
                                            << QStringList{"WHERE (b.inpr_vl_preco = 2) "} << "([Preço] = '2')";
        QTest::newRow("no criteria") << kSelect << QStringList{"||", "||", "||"} << FB << QStringList{} << "";
        // The field name is matched case-insensitively.
        QTest::newRow("field name case ignored")
            << kSelect << QStringList{"INSU_TX_DESCRICAO|=|a"} << FB
            << QStringList{"WHERE (a.insu_tx_descricao = 'a') "} << "([Descrição] = 'a')";
    }

    void montaPesquisa()
    {
        QFETCH(QStringList, sqlFind);
        QFETCH(QStringList, crit);
        QFETCH(QString, kind);
        QFETCH(QStringList, added);
        QFETCH(QString, filtro);

        const PesquisaSQL r = MontaPesquisaSQL(sqlFind, criterios(crit), campos(), kind);
        QVERIFY2(r.erro.isEmpty(), qPrintable(r.erro));
        // The original SELECT lines must come through unchanged, followed by exactly the added
        // lines.
        QCOMPARE(r.linhas.mid(0, sqlFind.size()), sqlFind);
        QCOMPARE(r.linhas.mid(sqlFind.size()), added);
        QCOMPARE(r.textoFiltro, filtro);
    }

    // Each case passes when the error contains the expected message fragment. Numbers with
    // letters, impossible or partial dates, unknown operators, text-only operators on numbers and
    // fields missing from the list are all refused.
    void argumentoRecusado_data()
    {
        QTest::addColumn<QString>("crit");
        QTest::addColumn<QString>("mensagem");
        QTest::newRow("letters in a number") << "preco|=|1 OR 1=1" << "Valor numérico inválido";
        QTest::newRow("impossible date") << "insu_dt_cadastro|=|31/02/2024" << "Data inválida";
        QTest::newRow("partial date") << "insu_dt_cadastro|=|05/03/" << "Data inválida";
        QTest::newRow("unknown operator on number") << "preco|; DROP|1" << "Operador";
        QTest::newRow("text operator on number") << "preco|BEGIN|1" << "Operador";
        QTest::newRow("field not in the result") << "xpto|=|1" << "não faz parte";
    }

    void argumentoRecusado()
    {
        QFETCH(QString, crit);
        QFETCH(QString, mensagem);
        const PesquisaSQL r = MontaPesquisaSQL(kSelect, criterios({crit}), campos(), "FIREBIRD");
        QVERIFY2(r.erro.contains(mensagem), qPrintable(r.erro));
    }

    void campoSemExpressaoRecusado()
    {
        auto cs = campos();
        // A field with an empty expression can't be written into SQL, so MontaPesquisaSQL must
        // report an error.
        cs[0].expressao.clear();
        const PesquisaSQL r = MontaPesquisaSQL(kSelect, criterios({"insu_tx_descricao|=|a"}), cs, "FIREBIRD");
        QVERIFY(!r.erro.isEmpty());
    }

    // Empty kind behaves like MSSQL. A separate WHERE line makes the clause start with "  AND",
    // but a WHERE sharing the line with FROM still gets a new WHERE.
    void estrutura_data()
    {
        QTest::addColumn<QStringList>("sqlFind");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("ultima");
        QTest::newRow("firebird") << kSelect << "FIREBIRD" << "WHERE 0>0 ";
        QTest::newRow("mssql") << kSelect << "MSSQL" << "WHERE null=null ";
        QTest::newRow("empty kind is mssql") << kSelect << "" << "WHERE null=null ";
        QTest::newRow("firebird with where") << kSelectComWhere << "FIREBIRD" << "  AND 0>0 ";
        QTest::newRow("mssql with where") << kSelectComWhere << "MSSQL" << "  AND null=null ";
        QTest::newRow("where on the FROM line opens a new clause")
            << QStringList{"SELECT a FROM tb WHERE x = 1"} << "FIREBIRD" << "WHERE 0>0 ";
    }

    void estrutura()
    {
        QFETCH(QStringList, sqlFind);
        QFETCH(QString, kind);
        QFETCH(QString, ultima);
        // An empty SQLInit makes the result the SELECT plus one appended line.
        const QString sql = SQLEstruturaPesquisa(sqlFind, {}, kind);
        QCOMPARE(sql, (sqlFind + QStringList{ultima}).join('\n'));
    }

    void estruturaUsaSQLInit()
    {
        // A non-empty SQLInit is returned joined with newlines and the SELECT is ignored.
        QCOMPARE(SQLEstruturaPesquisa(kSelect, {"SELECT 1", "FROM x"}, "FIREBIRD"), QString("SELECT 1\nFROM x"));
    }

    // ExpressoesColunas returns exactly n expressions. It removes AS aliases in any case, skips
    // DISTINCT and doesn't split on commas inside parentheses. Missing entries are padded with
    // empty strings and extras are dropped. An alias without AS, as in "y2", stays.
    void expressoes_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<int>("n");
        QTest::addColumn<QStringList>("esperado");
        QTest::newRow("aliases removed") << kSelect.join('\n') << 4
                                         << QStringList{"a.insu_tx_descricao", "a.insu_tx_obs", "a.insu_dt_cadastro",
                                                        "b.inpr_vl_preco"};
        QTest::newRow("distinct") << "SELECT DISTINCT a.x, a.y FROM t a" << 2 << QStringList{"a.x", "a.y"};
        QTest::newRow("fewer expressions than fields") << "SELECT * FROM t" << 3 << QStringList{"*", "", ""};
        QTest::newRow("commas inside functions")
            << "SELECT COALESCE(a.x, 0) AS x, CAST(a.y AS VARCHAR(10)) y2, a.z as zz\nFROM t a" << 3
            << QStringList{"COALESCE(a.x, 0)", "CAST(a.y AS VARCHAR(10)) y2", "a.z"};
        QTest::newRow("extra expressions ignored") << "SELECT a, b, c FROM t" << 2 << QStringList{"a", "b"};
    }

    void expressoes()
    {
        QFETCH(QString, sql);
        QFETCH(int, n);
        QFETCH(QStringList, esperado);
        QCOMPARE(ExpressoesColunas(sql, n), esperado);
    }

    void rotinas()
    {
        // Dots are read as thousands separators and removed, and the comma becomes the decimal
        // point.
        QCOMPARE(NormalizaDecimal("1.234,56"), QString("1234.56"));
        QCOMPARE(NormalizaDecimal("1,5"), QString("1.5"));
        QCOMPARE(NormalizaDecimal("12"), QString("12"));
        QCOMPARE(RetiraPrefixo("a.insu_nr_codigo"), QString("insu_nr_codigo"));
        QCOMPARE(RetiraPrefixo("codigo"), QString("codigo"));
        QCOMPARE(PreencheEsquerda("123", 5, ' '), QString("   123"));
        QCOMPARE(PreencheDireita("ZELM", 8, ' '), QString("ZELM     "));
        QCOMPARE(LiteralSQL("D'água"), QString("'D''água'"));
        QVERIFY(EhFirebird("FIREBIRD"));
        // The dialect check is case-sensitive.
        QVERIFY(!EhFirebird("firebird"));
    }
};

// Only plain functions are exercised, so no application object is created.
QTEST_APPLESS_MAIN(TestDBFindSQL)
#include "tst_dbfindsql.moc"
