// Script splitting and the MaxValue condition, without a data base.
#include "server/MaxValueCondition.h"
#include "server/ScriptSplitter.h"

class TestServerUnits : public QObject
{
    Q_OBJECT
private slots:
    void splitScript_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<QStringList>("statements");
        QTest::newRow("two statements") << "SELECT 1 FROM a;\nSELECT 2 FROM b;"
                                        << QStringList{"SELECT 1 FROM a", "SELECT 2 FROM b"};
        QTest::newRow("last without terminator") << "A;B" << QStringList{"A", "B"};
        QTest::newRow("terminator in literal") << "INSERT INTO t VALUES ('a;b', 'it''s;');"
                                               << QStringList{"INSERT INTO t VALUES ('a;b', 'it''s;')"};
        QTest::newRow("terminator in comments") << "A /* ; */ -- ;\n B;" << QStringList{"A /* ; */ -- ;\n B"};
        QTest::newRow("set term") << "SET TERM ^ ;\nCREATE PROCEDURE p AS BEGIN x; y; END^\nSET TERM ; ^\nC;"
                                  << QStringList{"CREATE PROCEDURE p AS BEGIN x; y; END", "C"};
        QTest::newRow("set term lower case") << "set term !! ;\nA; B!!\nset term ; !!\nC;"
                                             << QStringList{"A; B", "C"};
        QTest::newRow("empty and comment-only") << ";;\n-- nothing\n;" << QStringList{};
    }
    void splitScript()
    {
        QFETCH(QString, script);
        QFETCH(QStringList, statements);
        QCOMPARE(::splitScript(script), statements);
    }

    void maxValueCondition_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<QStringList>("columns");
        QTest::addColumn<QVariantList>("values");
        QTest::newRow("empty") << "" << true << QStringList{} << QVariantList{};
        QTest::newRow("text, trailing blank") << "font_sg_fonte = 'ZELM' " << true << QStringList{"font_sg_fonte"}
                                              << QVariantList{"ZELM"};
        QTest::newRow("two terms") << "font_sg_fonte = 'A' AND peri_nr_ano = 2020 " << true
                                   << QStringList{"font_sg_fonte", "peri_nr_ano"} << QVariantList{"A", 2020LL};
        QTest::newRow("undoubled quote") << "a = 'O'Neil' AND b = 'x' " << true << QStringList{"a", "b"}
                                         << QVariantList{"O'Neil", "x"};
        QTest::newRow("doubled quote") << "a = 'O''Neil' " << true << QStringList{"a"} << QVariantList{"O'Neil"};
        QTest::newRow("value holding AND") << "a = 'P AND Q' " << true << QStringList{"a"} << QVariantList{"P AND Q"};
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
        if (!valid)
            return;
        QCOMPARE(c.terms.size(), columns.size());
        for (qsizetype i = 0; i < columns.size(); ++i) {
            QCOMPARE(c.terms[i].column, columns[i]);
            QCOMPARE(c.terms[i].value, values[i]);
        }
    }
};

QTEST_GUILESS_MAIN(TestServerUnits)
#include "tst_server_units.moc"
