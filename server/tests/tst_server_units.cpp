// Script splitting, the MaxValue condition and the table a client's SELECT
// writes back to, without a data base.
#include "server/MaxValueCondition.h"
#include "server/ScriptSplitter.h"
#include "server/UpdatableTable.h"

class TestServerUnits : public QObject
{
    Q_OBJECT
private slots:
    // Each script maps to its statements with terminators dropped, surrounding whitespace trimmed
    // and comments kept inside the text; a terminator counts only outside literals and comments.
    void splitScript_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<QStringList>("statements");
        QTest::newRow("two statements") << "SELECT 1 FROM a;\nSELECT 2 FROM b;"
                                        << QStringList{"SELECT 1 FROM a", "SELECT 2 FROM b"};
        QTest::newRow("last without terminator") << "A;B" << QStringList{"A", "B"};
        // The doubled quote in 'it''s;' stays inside the literal, so neither semicolon there ends
        // the statement.
        QTest::newRow("terminator in literal") << "INSERT INTO t VALUES ('a;b', 'it''s;');"
                                               << QStringList{"INSERT INTO t VALUES ('a;b', 'it''s;')"};
        QTest::newRow("terminator in comments") << "A /* ; */ -- ;\n B;" << QStringList{"A /* ; */ -- ;\n B"};
        // SET TERM changes the terminator, so the semicolons inside the procedure body do not
        // split it; the SET TERM lines themselves yield no statement, and "SET TERM ; ^", ended by
        // the old terminator, restores the semicolon.
        QTest::newRow("set term") << "SET TERM ^ ;\nCREATE PROCEDURE p AS BEGIN x; y; END^\nSET TERM ; ^\nC;"
                                  << QStringList{"CREATE PROCEDURE p AS BEGIN x; y; END", "C"};
        // The keywords match in lower case, and the terminator may be more than one character.
        QTest::newRow("set term lower case") << "set term !! ;\nA; B!!\nset term ; !!\nC;"
                                             << QStringList{"A; B", "C"};
        // Pieces that are empty or hold only a comment produce no statement.
        QTest::newRow("empty and comment-only") << ";;\n-- nothing\n;" << QStringList{};
    }
    void splitScript()
    {
        QFETCH(QString, script);
        QFETCH(QStringList, statements);
        // The global scope operator reaches the free splitScript function rather than this slot of
        // the same name.
        QCOMPARE(::splitScript(script), statements);
    }

    // A valid condition is a list of column = value terms joined by AND; text values lose their
    // quotes, and numbers become qlonglong, which is why 2020LL is expected.
    void maxValueCondition_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<QStringList>("columns");
        QTest::addColumn<QVariantList>("values");
        // Empty text is valid and yields no terms.
        QTest::newRow("empty") << "" << true << QStringList{} << QVariantList{};
        QTest::newRow("text, trailing blank") << "font_sg_fonte = 'ZELM' " << true << QStringList{"font_sg_fonte"}
                                              << QVariantList{"ZELM"};
        QTest::newRow("two terms") << "font_sg_fonte = 'A' AND peri_nr_ano = 2020 " << true
                                   << QStringList{"font_sg_fonte", "peri_nr_ano"} << QVariantList{"A", 2020LL};
        // A lone quote followed by letters stays part of the value, so 'O'Neil' still yields
        // O'Neil, and the next term is parsed normally.
        QTest::newRow("undoubled quote") << "a = 'O'Neil' AND b = 'x' " << true << QStringList{"a", "b"}
                                         << QVariantList{"O'Neil", "x"};
        QTest::newRow("doubled quote") << "a = 'O''Neil' " << true << QStringList{"a"} << QVariantList{"O'Neil"};
        // AND inside a quoted value does not split the term.
        QTest::newRow("value holding AND") << "a = 'P AND Q' " << true << QStringList{"a"} << QVariantList{"P AND Q"};
        // A statement separator or a subquery makes the whole condition invalid.
        QTest::newRow("injection") << "a = 1; DROP TABLE x" << false << QStringList{} << QVariantList{};
        QTest::newRow("subquery") << "a = (SELECT 1)" << false << QStringList{} << QVariantList{};
    }
    void maxValueCondition()
    {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        QFETCH(QStringList, columns);
        QFETCH(QVariantList, values);
        const MaxValueCondition c = parseMaxValueCondition(text);
        QCOMPARE(c.valid, valid);
        // For invalid text only the flag is checked, so the rows leave columns and values empty.
        if (!valid)
            return;
        QCOMPARE(c.terms.size(), columns.size());
        for (qsizetype i = 0; i < columns.size(); ++i) {
            QCOMPARE(c.terms[i].column, columns[i]);
            // QVariant comparison also compares types, so 2020 must be parsed as qlonglong, not
            // int.
            QCOMPARE(c.terms[i].value, values[i]);
        }
    }

    // updatableTableOf returns the upper-cased name of the one plain table a SELECT reads, or an
    // empty string when it reads anything else.
    void updatableTable_data()
    {
        QTest::addColumn<QString>("select");
        QTest::addColumn<QString>("table");
        QTest::newRow("all columns") << "SELECT * FROM tb_atualizacao" << "TB_ATUALIZACAO";
        // Aliases, WHERE and ORDER BY do not matter, and a FROM inside a string literal is not
        // taken as a table list.
        QTest::newRow("alias, where, order") << "select a.x, a.y from Tb_Fonte a where a.x = 'FROM b, c' order by 1"
                                             << "TB_FONTE";
        QTest::newRow("AS alias and terminator") << "SELECT * FROM tb_fonte AS f;" << "TB_FONTE";
        // Subqueries in the select list and in WHERE are passed over; only the top-level FROM,
        // here a, counts.
        QTest::newRow("subqueries beside the table")
            << "SELECT (SELECT MAX(y) FROM b), x FROM a WHERE x IN (SELECT x FROM c UNION SELECT x FROM d)" << "A";
        QTest::newRow("comments") << "SELECT /* FROM x, y */ * -- FROM z\n FROM tb_periodo" << "TB_PERIODO";
        // The FIRST and ROWS clauses do not hide the table.
        QTest::newRow("first rows") << "SELECT FIRST 10 * FROM tb_indice ROWS 5" << "TB_INDICE";
        // Every case below reads something other than one plain table or is not a plain SELECT,
        // and yields an empty name.
        QTest::newRow("two tables") << "SELECT B.* FROM TB_CONFIG A, TB_EMPRESA B WHERE A.X = B.X" << "";
        QTest::newRow("join") << "SELECT * FROM a JOIN b ON a.x = b.x" << "";
        QTest::newRow("alias then join") << "SELECT * FROM a x LEFT JOIN b y ON x.k = y.k" << "";
        QTest::newRow("procedure") << "SELECT * FROM sp_relacao(1, 2)" << "";
        QTest::newRow("derived table") << "SELECT * FROM (SELECT * FROM a)" << "";
        QTest::newRow("group") << "SELECT x, COUNT(*) FROM a GROUP BY x" << "";
        QTest::newRow("union") << "SELECT x FROM a UNION SELECT x FROM b" << "";
        QTest::newRow("distinct") << "SELECT DISTINCT x FROM a" << "";
        QTest::newRow("quoted name") << "SELECT * FROM \"a b\"" << "";
        QTest::newRow("not a select") << "DELETE FROM a" << "";
        QTest::newRow("no table") << "SELECT 1 FROM" << "";
    }
    void updatableTable()
    {
        QFETCH(QString, select);
        QFETCH(QString, table);
        QCOMPARE(updatableTableOf(select), table);
    }
};

QTEST_GUILESS_MAIN(TestServerUnits)
#include "tst_server_units.moc"
