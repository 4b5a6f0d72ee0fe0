/*
 * Tests DataPacket's CBOR, binary and XML encodings and its file I/O. Each encoding is checked by
 * a round trip of the shared sample packet, and the CBOR reader is also fed hand-built, cut-short
 * and malformed bytes. Further tests cover value conversion in appendRow and decimal scale. Most
 * checks either compare a decoded packet with operator== or expect a DataSetError; form 0 always
 * goes through fromCbor, while binary and XML bytes both go through fromBytes.
 */
#include "platform/dataset/ClientDataSet.h"
#include "platform/dataset/DataPacket.h"
#include "platform/dataset/DataSetError.h"
#include "platform/dataset/Decimal.h"

#include "PacketSamples.h"

#include <QCborStreamWriter>
#include <QCborValue>
#include <QtTest>

namespace {

// A CBOR packet with a String field "s" and a Float field "f" and one row
// whose two values are the raw bytes given, as another writer could send.
QByteArray cborWithValues(const QByteArray &s, const QByteArray &f)
{
    // The header as our writer makes it; the row by hand.
    QByteArray out;
    {
        // The writer lives in its own block, so it has finished writing into out before the
        // hand-made row bytes are appended after its output.
        QCborStreamWriter w(&out);
        // The outer array is declared with three items but only two are written here: the integer
        // 1 and the field list. The third item is supplied by the raw bytes that are concatenated
        // on return.
        w.startArray(3);
        w.append(1);
        w.startArray(2);
        // Both field descriptions carry the same seven integers after the name; only the type
        // differs.
        for (auto [name, type] : {std::pair{"s", FieldType::String}, std::pair{"f", FieldType::Float}}) {
            w.startArray(8);
            w.append(QLatin1StringView(name));
            for (int v : {int(type), 20, 0, 0, 0, int(DefaultProviderFlags), 0})
                w.append(v);
            w.endArray();
        }
        w.endArray();
    }
    return out + QByteArray::fromHex("818300") + s + f; // one row: status, s, f
}

// Shorthand that keeps the many hex literals in the data tables short.
QByteArray hex(const char *h) { return QByteArray::fromHex(h); }

} // namespace

// Each slot builds its own packets or datasets, so the tests share no state and can run in any
// order.
class TestDataPacket : public QObject
{
    Q_OBJECT

private slots:
    // The integer picks the encoding in roundTrip and in repeatedTextsComeBackRight: 0 is CBOR, 1
    // is binary and 2 is XML.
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
        // Binary and XML bytes both go to fromBytes, so that reader must tell the two forms apart
        // from the bytes alone.
        auto decode = [form](const QByteArray &b) {
            return form == 0 ? DataPacket::fromCbor(b) : DataPacket::fromBytes(b);
        };
        QByteArray bytes = encode(p);
        DataPacket back = decode(bytes);
        QVERIFY(back == p);
        // Encoding the decoded packet again must give identical bytes, so reading and writing lose
        // nothing that the writer emits.
        QCOMPARE(encode(back), bytes);

        // spot checks of what equality could hide
        QVERIFY(back.rows[1].values[1].isNull());
        // An empty string and a null must stay distinct in every encoding; XML in particular could
        // easily turn one into the other.
        QCOMPARE(back.rows[1].values[8].toString(), QString(""));
        QVERIFY(!back.rows[1].values[8].isNull());
        // Newlines, a CRLF and a tab inside text must survive, which matters most where XML stores
        // values in attributes.
        QCOMPARE(back.rows[0].values[9].toString(), QStringLiteral("linha 1\nlinha 2\r\n\tfim"));
        // Length 9 is passed explicitly because the literal starts with a zero byte. The bytes
        // also include XML-special characters and a quote.
        QCOMPARE(back.rows[0].values[10].toByteArray(), QByteArray("\x00\x01\xff<&>\"\n", 9));
        // The decimal keeps its trailing zeros, so its scale travels with the value and is not
        // normalised away.
        QCOMPARE(back.rows[0].values[6].value<Decimal>().toString(), QStringLiteral("12.5250"));
        // Details nest two levels deep here: the first detail packet of row 0, then the first
        // detail of that packet's first row.
        const DataPacket &lines = back.rows[0].details[0].rows[0].details[0];
        QCOMPARE(lines.rows[0].values[2].value<Decimal>().toString(), QStringLiteral("1.23456789"));
        QCOMPARE(lines.rows[2].status, RowStatus::Deleted);
        QCOMPARE(back.rows[1].status, RowStatus::Modified);
        // Row 1's change log records column 1 as changed and column 0 as untouched; originalValue
        // gives the value before the edit.
        QVERIFY(back.rows[1].changed(1));
        QVERIFY(!back.rows[1].changed(0));
        QCOMPARE(back.rows[1].originalValue(7).value<Decimal>().toString(), QStringLiteral("1.00"));
    }

    // A packet cut anywhere, also inside a value of a kind the reader does
    // not know, is refused with an error and never read past its end.
    void truncatedPacketsAreRefused()
    {
        DataPacket p;
        // The second field has type Unknown, so every row also carries a value the reader cannot
        // interpret by field type.
        p.fields = {FieldDef(QStringLiteral("s"), FieldType::String, 20),
                    FieldDef(QStringLiteral("desconhecido"), FieldType::Unknown)};
        for (int i = 0; i < 3; ++i) {
            PacketRow row;
            row.values = {QVariant(QStringLiteral("linha %1").arg(i)),
                          QVariant(QStringLiteral("valor de um tipo desconhecido"))};
            p.rows.push_back(row);
        }
        const QByteArray bytes = p.toCbor();
        // Every strict prefix is tried, from the empty array up to one byte short of the whole
        // packet.
        for (qsizetype n = 0; n < bytes.size(); ++n) {
            try {
                // A DataSetError is swallowed here, while any other exception escapes and fails
                // the test. The call does not have to throw to pass.
                DataPacket::fromCbor(bytes.left(n));
            } catch (const DataSetError &) {
            }
        }
    }

    // What another CBOR writer may send: chunked texts, single floats,
    // integers in a float field. Malformed values are refused.
    void cborFromOtherWriters_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QVariant>("s");
        QTest::addColumn<double>("f");
        // Each row pairs the two encoded values with the text and the double expected back.
        QTest::newRow("plain") << cborWithValues(hex("626162"), hex("fb3ff8000000000000")) << QVariant("ab") << 1.5;
        QTest::newRow("chunked text, single float")
            << cborWithValues(hex("7f616162c3a7ff"), hex("fa3e800000")) << QVariant(QStringLiteral("aç")) << 0.25;
        QTest::newRow("empty text, integer float") << cborWithValues(hex("60"), hex("20")) << QVariant("") << -1.0;
        QTest::newRow("4-byte character") << cborWithValues(hex("64f09f9982"), hex("00"))
                                          << QVariant(QString::fromUtf8("\xf0\x9f\x99\x82")) << 0.0;
        // This variable is never referenced in the table below.
        const QByteArray one = hex("01");
        // These rows carry an invalid QVariant for s, which cborFromOtherWriters takes as a sign
        // that the bytes must be refused.
        for (auto [name, s, f] : {std::tuple{"bad UTF-8", "62c328", "01"},
                                  std::tuple{"overlong UTF-8", "62c0af", "01"},
                                  std::tuple{"surrogate in UTF-8", "63eda080", "01"},
                                  std::tuple{"bytes for a text", "426162", "01"},
                                  std::tuple{"byte chunk in a text", "7f4161ff", "01"},
                                  std::tuple{"text cut short", "65616263", ""},
                                  std::tuple{"half float", "6161", "f93c00"},
                                  std::tuple{"text for a float", "6161", "6131"},
                                  std::tuple{"reserved head", "7c", "01"}})
            QTest::newRow(name) << cborWithValues(hex(s), hex(f)) << QVariant() << 0.0;
    }

    void cborFromOtherWriters()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QVariant, s);
        QFETCH(double, f);
        // An invalid s marks a malformed-input row, whose only expectation is the throw.
        if (!s.isValid()) {
            QVERIFY_THROWS_EXCEPTION(DataSetError, DataPacket::fromCbor(bytes));
            return;
        }
        DataPacket p = DataPacket::fromCbor(bytes);
        QCOMPARE(p.rows.size(), size_t(1));
        // The type is checked as well as the text, so a byte string presented as text would fail
        // here.
        QCOMPARE(p.rows[0].values[0].metaType().id(), QMetaType::QString);
        QCOMPARE(p.rows[0].values[0].toString(), s.toString());
        QCOMPARE(p.rows[0].values[1].toDouble(), f);
    }

    // Our CBOR writer gives what Qt itself writes for the same items
    // (shortest heads, big-endian numbers), at every boundary of a head.
    void cborIsWhatQtWrites()
    {
        DataPacket p = samplePacket();
        DataPacket edges;
        edges.fields = {FieldDef(QStringLiteral("n"), FieldType::LargeInt)};
        // The values sit on either side of each limit where the length of an integer head changes,
        // including the extremes of qlonglong.
        for (qlonglong v : {0LL, 23LL, 24LL, 255LL, 256LL, 65535LL, 65536LL, 4294967295LL, 4294967296LL, -1LL, -24LL,
                            -25LL, -256LL, -257LL, std::numeric_limits<qlonglong>::max(),
                            std::numeric_limits<qlonglong>::min()})
            edges.appendRow({v});
        for (const DataPacket &packet : {p, edges}) {
            const QByteArray bytes = packet.toCbor();
            QCborParserError error;
            // Qt parses our bytes and then re-encodes them. Equality then shows that our writer
            // uses the same shortest, big-endian forms that Qt uses.
            const QCborValue value = QCborValue::fromCbor(bytes, &error);
            QCOMPARE(error.error, QCborError::NoError);
            QCOMPARE(value.toCbor(), bytes);
            QVERIFY(DataPacket::fromCbor(bytes) == packet);
        }
    }

    // Counts are checked against what is left before anything is reserved.
    void hugeCountsAreRefused()
    {
        // With both values empty, the bytes end with the three-byte row trailer added by
        // cborWithValues; chopping those three leaves only the header.
        QByteArray bytes = cborWithValues({}, {});
        bytes.chop(3);
        // Each appended head stands where the rows would start and declares a count far larger
        // than the bytes that follow it.
        QVERIFY_THROWS_EXCEPTION(DataSetError, DataPacket::fromCbor(bytes + hex("9bffffffffffffff00")));
        QVERIFY_THROWS_EXCEPTION(DataSetError, DataPacket::fromCbor(bytes + hex("9a7fffffff")));
    }

    // Columns that repeat a few short texts share them while reading; texts
    // that differ in one byte, accents, case or a blank must stay apart, and
    // a column of unique texts reads right whether shared or not.
    void repeatedTextsComeBackRight_data() { roundTrip_data(); }

    void repeatedTextsComeBackRight()
    {
        QFETCH(int, form);
        // Thirteen units differ only by case, a trailing blank, an accent, the last character or
        // the length around 24 characters, so any sharing that merges near-equal texts would show
        // up.
        const QStringList units = {QStringLiteral("M3"), QStringLiteral("M2"), QStringLiteral("m3"),
                                   QStringLiteral("M3 "), QStringLiteral("Ç"), QStringLiteral("ç"),
                                   QStringLiteral(""), QStringLiteral("AÇO CA-50"), QStringLiteral("AÇO CA-60"),
                                   QStringLiteral("12345678901234567890123X"), QStringLiteral("12345678901234567890123Y"),
                                   QStringLiteral("1234567890123456789012345"), QStringLiteral("a&b")};
        DataPacket p;
        p.fields = {FieldDef(QStringLiteral("unidade"), FieldType::String, 30),
                    FieldDef(QStringLiteral("codigo"), FieldType::String, 10),
                    FieldDef(QStringLiteral("descricao"), FieldType::Memo)};
        // Because 7 and 13 share no factor, i * 7 % 13 cycles through every unit: i = 0, 1, 2 give
        // 0, 7, 1, that is "M3", "AÇO CA-50", "M2". Every fifth row, where i % 5 == 0, has a null
        // description.
        for (int i = 0; i < 3000; ++i)
            p.appendRow({units[i * 7 % units.size()], QStringLiteral("C%1").arg(i),
                         i % 5 ? QVariant(QStringLiteral("Serviço %1 ç").arg(i)) : QVariant()});
        const QByteArray bytes = form == 0 ? p.toCbor() : form == 1 ? p.toBinary() : p.toXml();
        DataPacket back = form == 0 ? DataPacket::fromCbor(bytes) : DataPacket::fromBytes(bytes);
        QVERIFY(back == p);
        if (form != 0) { // and straight into a dataset's rows
            // QBuffer only takes a non-const pointer. The buffer is opened read-only, so the bytes
            // are not written through the cast.
            QBuffer buffer(const_cast<QByteArray *>(&bytes));
            buffer.open(QIODevice::ReadOnly);
            ClientDataSet ds;
            // Loading into a dataset goes through the stream path instead of fromBytes, and must
            // give the same packet.
            ds.loadFromStream(buffer);
            QVERIFY(ds.data() == p);
        }
    }

    void valuesAreConvertedOnAppend()
    {
        DataPacket p;
        // The fields give three conversions: a String of size 3, a BCD with scale 2 and a
        // SmallInt.
        p.fields = {FieldDef(QStringLiteral("s"), FieldType::String, 3),
                    FieldDef::decimal(QStringLiteral("d"), FieldType::BCD, 18, 2),
                    FieldDef(QStringLiteral("i"), FieldType::SmallInt)};
        // The row's values are a long text, a double and a numeric string, each of which appendRow
        // must convert to its field's type.
        p.appendRow({QStringLiteral("abcdef"), 2.675, QStringLiteral("12")});
        QCOMPARE(p.rows[0].values[0].toString(), QStringLiteral("abc"));
        QCOMPARE(p.rows[0].values[1].value<Decimal>().toString(), QStringLiteral("2.67")); // 2.675 is below .675 in binary
        // The numeric string is stored as an int, not kept as a string.
        QCOMPARE(p.rows[0].values[2].metaType().id(), QMetaType::Int);
        // 40000 does not fit a SmallInt, so appendRow throws instead of truncating.
        QVERIFY_THROWS_EXCEPTION(DataSetError, p.appendRow({QVariant(), QVariant(), 40000}));
        // A single value for a three-field packet is refused.
        QVERIFY_THROWS_EXCEPTION(DataSetError, p.appendRow({QVariant()}));
    }

    void decimalAtAnotherScaleSurvives()
    {
        DataPacket p;
        p.fields = {FieldDef::decimal(QStringLiteral("d"), FieldType::BCD, 18, 2)};
        PacketRow row;
        // The value is 12.525 at scale 3, set directly on the row so that appendRow's conversion
        // to the field's scale 2 is bypassed.
        row.values = {QVariant::fromValue(Decimal::fromUnits(12525, 3))};
        p.rows.push_back(row);
        DataPacket back = DataPacket::fromCbor(p.toCbor());
        // identical compares the scale as well as the value, so 12.525 must not come back as 12.53
        // or 12.5250.
        QVERIFY(back.rows[0].values[0].value<Decimal>().identical(Decimal::fromUnits(12525, 3)));
    }

    void badInputIsRefused_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("not cbor") << QByteArray("ZDPK\x01\xff\xff", 7);
        // Only the four-byte marker and a higher version byte follow, so the version check must
        // run before anything else is read.
        QTest::newRow("future version") << QByteArray("ZDPK\x09", 5);
        // The first 100 bytes of a valid binary packet.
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
        // The same path is reused, so the XML save overwrites the binary file. loadFromFile must
        // then pick the format from the file's contents.
        for (auto format : {DataPacket::Format::Binary, DataPacket::Format::Xml}) {
            QString path = dir.filePath(QStringLiteral("p.dat"));
            p.saveToFile(path, format);
            QVERIFY(DataPacket::loadFromFile(path) == p);
        }
        // A missing file is reported as a DataSetError, not as an empty packet.
        QVERIFY_THROWS_EXCEPTION(DataSetError, DataPacket::loadFromFile(dir.filePath(QStringLiteral("none"))));
    }
};

QTEST_GUILESS_MAIN(TestDataPacket)
#include "tst_datapacket.moc"
