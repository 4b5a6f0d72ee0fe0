// Frames and the values inside them.
#include "platform/dataset/DataSetError.h"
#include "platform/dataset/Decimal.h"
#include "platform/remote/Frame.h"
#include "platform/remote/WireValues.h"

#include <QBuffer>
#include <QCborArray>
#include <QCborMap>
#include <QtEndian>

// Tests the frame decoder and the WireValues conversions through round trips and malformed input.
class TestWire : public QObject
{
    Q_OBJECT
private slots:
    // Two frames, one holding a 100000-byte blob so it spans many pieces, must come out whole
    // whatever the piece size, from 1 byte up to the whole stream at once.
    void framesArriveInAnyPieces()
    {
        QCborMap a;
        a.insert(QLatin1String("op"), QLatin1String("call"));
        QCborMap b;
        b.insert(QLatin1String("blob"), QByteArray(100000, 'x'));
        const QByteArray stream = encodeFrame(a) + encodeFrame(b);
        // Pieces handed over, or read from a device as they arrive.
        for (const bool fromDevice : {false, true})
        for (int piece : {1, 3, 4096, int(stream.size())}) {
            // A 1 MiB limit leaves room for the blob frame.
            FrameDecoder decoder(1 << 20);
            QList<QCborValue> got;
            QCborValue v;
            QByteArray arrived;
            // The buffer grows as pieces are appended, and readFrom must take exactly the bytes
            // that just arrived. The final piece may be shorter than the piece size, hence qMin.
            QBuffer device(&arrived);
            device.open(QIODevice::ReadOnly);
            for (qsizetype at = 0; at < stream.size(); at += piece) {
                if (fromDevice) {
                    arrived.append(stream.mid(at, piece));
                    QCOMPARE(decoder.readFrom(device), qMin<qsizetype>(piece, stream.size() - at));
                } else {
                    decoder.feed(stream.mid(at, piece));
                }
                // Frames are drained after every piece, because a piece may complete several
                // frames or none.
                while (decoder.next(v) == FrameDecoder::Status::Frame)
                    got << v;
            }
            QCOMPARE(got.size(), 2);
            QCOMPARE(got[0], QCborValue(a));
            QCOMPARE(got[1], QCborValue(b));
            // No bytes may remain buffered once both frames are read.
            QCOMPARE(decoder.buffered(), 0);
        }
    }

    // Each row feeds one byte array to a decoder limited to 1024 bytes and expects the status of
    // its first next().
    void badFrames_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("status");
        QByteArray big(4, '\0');
        // A header announcing 1025 bytes exceeds the limit by one, and must be refused before any
        // body arrives.
        qToBigEndian<quint32>(1025, big.data());
        QTest::newRow("over the limit, refused from its header") << big << int(FrameDecoder::Status::TooLarge);
        QByteArray bad(4, '\0');
        qToBigEndian<quint32>(2, bad.data());
        // A header of length 2 followed by two bytes that do not form a CBOR item.
        QTest::newRow("not CBOR") << bad + QByteArray("\xff\xff", 2) << int(FrameDecoder::Status::Malformed);
        // A well-formed frame whose item is an integer, not a map.
        QTest::newRow("not a map") << encodeFrame(QCborValue(1)) << int(FrameDecoder::Status::Malformed);
        QByteArray twoItems(4, '\0');
        qToBigEndian<quint32>(2, twoItems.data());
        // The announced length holds two CBOR items instead of one.
        QTest::newRow("two items in one frame") << twoItems + QByteArray("\xa0\xa0", 2)
                                                << int(FrameDecoder::Status::Malformed);
        // Only the first three bytes of a frame: this is not an error, and the decoder waits for
        // more.
        QTest::newRow("incomplete") << encodeFrame(QCborMap()).left(3) << int(FrameDecoder::Status::NeedMore);
    }
    void badFrames()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, status);
        FrameDecoder decoder(1024);
        decoder.feed(bytes);
        QCborValue v;
        QCOMPARE(int(decoder.next(v)), status);
        // A failure sticks: nothing after it is trusted.
        if (status != int(FrameDecoder::Status::NeedMore)) {
            // After a real failure, a valid frame fed later must still report the same status.
            // NeedMore is skipped because it is not a failure.
            decoder.feed(encodeFrame(QCborMap()));
            QCOMPARE(int(decoder.next(v)), status);
        }
    }

    // Each row round-trips a value and expects the same QVariant type back.
    void valuesKeepTheirKind_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::newRow("null") << QVariant();
        QTest::newRow("int") << QVariant(-7);
        QTest::newRow("large") << QVariant(qint64(1) << 40);
        QTest::newRow("double") << QVariant(0.1);
        QTest::newRow("text") << QVariant(QStringLiteral("ação"));
        QTest::newRow("bytes") << QVariant(QByteArray("\0\xff", 2));
        QTest::newRow("decimal") << QVariant::fromValue(Decimal::fromUnits(-123456789, 4));
        QTest::newRow("date") << QVariant(QDate(2020, 2, 29));
        QTest::newRow("time") << QVariant(QTime(23, 59, 58, 7));
        QTest::newRow("date-time") << QVariant(QDateTime(QDate(1999, 12, 31), QTime(8, 0, 0, 125)));
        QTest::newRow("bool") << QVariant(true);
    }
    void valuesKeepTheirKind()
    {
        QFETCH(QVariant, value);
        // The value passes through real CBOR bytes, not just the QCborValue tree, so tags and
        // integer widths must survive both encoding and parsing.
        const QVariant back = variantFromWire(QCborValue::fromCbor(variantToWire(value).toCbor()));
        QCOMPARE(back.metaType(), value.metaType());
        // Decimals are compared with identical() rather than QCOMPARE on the QVariant.
        if (value.metaType() == QMetaType::fromType<Decimal>())
            QVERIFY(back.value<Decimal>().identical(value.value<Decimal>()));
        else
            QCOMPARE(back, value);
    }

    void packetsFromUntrustedSendersAreCheckedFirst()
    {
        DataPacket p;
        p.fields.push_back(FieldDef(QStringLiteral("A"), FieldType::String, 8));
        p.appendRow({QStringLiteral("abc")});
        // An intact packet round-trips unchanged.
        QCOMPARE(packetFromWire(packetToWire(p)), p);
        // Dropping the last two bytes leaves an incomplete CBOR document, which the check before
        // reading must reject.
        const QByteArray cut = p.toCbor().chopped(2);
        QVERIFY_THROWS_EXCEPTION(DataSetError, packetFromWire(QCborValue(cut)));
        // A value that is not a byte string is refused before any parsing.
        QVERIFY_THROWS_EXCEPTION(DataSetError, packetFromWire(QCborValue(42)));
    }

    // Numbers a hostile message may hold where whole numbers belong: floats
    // beyond any integer are refused or fall back, never converted.
    void floatsWhereWholeNumbersBelong()
    {
        QCborMap param;
        param.insert(QLatin1String("name"), QLatin1String("p"));
        // Type and direction given as huge floats are not integers to wireInteger. The assertions
        // below expect FieldType::Unknown and Input.
        param.insert(QLatin1String("type"), 1e300);
        param.insert(QLatin1String("dir"), 5.8e180);
        const Params params = paramsFromWire(QCborArray{param});
        QCOMPARE(params.count(), 1);
        QCOMPARE(params[0].type, FieldType::Unknown);
        QCOMPARE(params[0].direction, Param::Direction::Input);
        // An exponent given as a float reads as 1 through wireInteger and fails the range check.
        const QCborValue decimal(QCborTag(4), QCborArray{-1e200, 5});
        QVERIFY_THROWS_EXCEPTION(DataSetError, variantFromWire(decimal));
        QCOMPARE(wireInteger(QCborValue(7)), 7);
        // A float with a whole value still counts as not an integer.
        QCOMPARE(wireInteger(QCborValue(7.0), -1), -1);
    }
};

QTEST_GUILESS_MAIN(TestWire)
#include "tst_wire.moc"
