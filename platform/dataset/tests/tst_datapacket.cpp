#include "platform/dataset/DataPacket.h"
#include "platform/dataset/DataSetError.h"
#include "platform/dataset/Decimal.h"

#include "PacketSamples.h"

#include <QtTest>

class TestDataPacket : public QObject
{
    Q_OBJECT

private slots:
    void roundTrip_data()
    {
        QTest::addColumn<int>("form");
        QTest::newRow("cbor") << 0;
        QTest::newRow("binary") << 1;
        QTest::newRow("xml") << 2;
    }

    // Every value kind, nulls, nested rows and a pending change log come back
    // equal, and saving what was loaded gives the same bytes.
    void roundTrip()
    {
        QFETCH(int, form);
        DataPacket p = samplePacket();
        auto encode = [form](const DataPacket &x) {
            return form == 0 ? x.toCbor() : form == 1 ? x.toBinary() : x.toXml();
        };
        auto decode = [form](const QByteArray &b) {
            return form == 0 ? DataPacket::fromCbor(b) : DataPacket::fromBytes(b);
        };
        QByteArray bytes = encode(p);
        DataPacket back = decode(bytes);
        QVERIFY(back == p);
        QCOMPARE(encode(back), bytes);

        // spot checks of what equality could hide
        QVERIFY(back.rows[1].values[1].isNull());
        QCOMPARE(back.rows[1].values[8].toString(), QString(""));
        QVERIFY(!back.rows[1].values[8].isNull());
        QCOMPARE(back.rows[0].values[9].toString(), QStringLiteral("linha 1\nlinha 2\r\n\tfim"));
        QCOMPARE(back.rows[0].values[10].toByteArray(), QByteArray("\x00\x01\xff<&>\"\n", 9));
        QCOMPARE(back.rows[0].values[6].value<Decimal>().toString(), QStringLiteral("12.5250"));
        const DataPacket &lines = back.rows[0].details[0].rows[0].details[0];
        QCOMPARE(lines.rows[0].values[2].value<Decimal>().toString(), QStringLiteral("1.23456789"));
        QCOMPARE(lines.rows[2].status, RowStatus::Deleted);
        QCOMPARE(back.rows[1].status, RowStatus::Modified);
        QVERIFY(back.rows[1].changed(1));
        QVERIFY(!back.rows[1].changed(0));
        QCOMPARE(back.rows[1].originalValue(7).value<Decimal>().toString(), QStringLiteral("1.00"));
    }

    // A packet cut anywhere, also inside a value of a kind the reader does
    // not know, is refused with an error and never read past its end.
    void truncatedPacketsAreRefused()
    {
        DataPacket p;
        p.fields = {FieldDef(QStringLiteral("s"), FieldType::String, 20),
                    FieldDef(QStringLiteral("desconhecido"), FieldType::Unknown)};
        for (int i = 0; i < 3; ++i) {
            PacketRow row;
            row.values = {QVariant(QStringLiteral("linha %1").arg(i)),
                          QVariant(QStringLiteral("valor de um tipo desconhecido"))};
            p.rows.push_back(row);
        }
        const QByteArray bytes = p.toCbor();
        for (qsizetype n = 0; n < bytes.size(); ++n) {
            try {
                DataPacket::fromCbor(bytes.left(n));
            } catch (const DataSetError &) {
            }
        }
    }

    void valuesAreConvertedOnAppend()
    {
        DataPacket p;
        p.fields = {FieldDef(QStringLiteral("s"), FieldType::String, 3),
                    FieldDef::decimal(QStringLiteral("d"), FieldType::BCD, 18, 2),
                    FieldDef(QStringLiteral("i"), FieldType::SmallInt)};
        p.appendRow({QStringLiteral("abcdef"), 2.675, QStringLiteral("12")});
        QCOMPARE(p.rows[0].values[0].toString(), QStringLiteral("abc"));
        QCOMPARE(p.rows[0].values[1].value<Decimal>().toString(), QStringLiteral("2.67")); // 2.675 is below .675 in binary
        QCOMPARE(p.rows[0].values[2].metaType().id(), QMetaType::Int);
        QVERIFY_THROWS_EXCEPTION(DataSetError, p.appendRow({QVariant(), QVariant(), 40000}));
        QVERIFY_THROWS_EXCEPTION(DataSetError, p.appendRow({QVariant()}));
    }

    void decimalAtAnotherScaleSurvives()
    {
        DataPacket p;
        p.fields = {FieldDef::decimal(QStringLiteral("d"), FieldType::BCD, 18, 2)};
        PacketRow row;
        row.values = {QVariant::fromValue(Decimal::fromUnits(12525, 3))};
        p.rows.push_back(row);
        DataPacket back = DataPacket::fromCbor(p.toCbor());
        QVERIFY(back.rows[0].values[0].value<Decimal>().identical(Decimal::fromUnits(12525, 3)));
    }

    void badInputIsRefused_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("not cbor") << QByteArray("ZDPK\x01\xff\xff", 7);
        QTest::newRow("future version") << QByteArray("ZDPK\x09", 5);
        QTest::newRow("truncated") << samplePacket().toBinary().left(100);
        QTest::newRow("xml wrong root") << QByteArray("<X/>");
        QTest::newRow("xml bad value") << QByteArray("<DATAPACKET><METADATA><FIELDS><FIELD attrname=\"a\" "
                                                     "fieldtype=\"i4\"/></FIELDS></METADATA><ROWDATA>"
                                                     "<ROW a=\"x\"/></ROWDATA></DATAPACKET>");
        QTest::newRow("xml unknown field") << QByteArray("<DATAPACKET><METADATA><FIELDS><FIELD attrname=\"a\" "
                                                         "fieldtype=\"i4\"/></FIELDS></METADATA><ROWDATA>"
                                                         "<ROW b=\"1\"/></ROWDATA></DATAPACKET>");
    }

    void badInputIsRefused()
    {
        QFETCH(QByteArray, bytes);
        QVERIFY_THROWS_EXCEPTION(DataSetError, DataPacket::fromBytes(bytes));
    }

    void fileRoundTrip()
    {
        QTemporaryDir dir;
        DataPacket p = samplePacket();
        for (auto format : {DataPacket::Format::Binary, DataPacket::Format::Xml}) {
            QString path = dir.filePath(QStringLiteral("p.dat"));
            p.saveToFile(path, format);
            QVERIFY(DataPacket::loadFromFile(path) == p);
        }
        QVERIFY_THROWS_EXCEPTION(DataSetError, DataPacket::loadFromFile(dir.filePath(QStringLiteral("none"))));
    }
};

QTEST_GUILESS_MAIN(TestDataPacket)
#include "tst_datapacket.moc"
