/*
 * Checks Decimal, a fixed-point number held as a 64-bit integer count of units at a scale, as the
 * fromUnits case shows. Floating-point values convert at a requested scale under a chosen
 * Rounding. Text parses from a QString or from Latin-1 bytes, with a chosen separator. Arithmetic
 * and negation throw std::overflow_error when the result leaves int64, while conversion and
 * rescaling return an empty optional instead.
 */
#include "platform/dataset/Decimal.h"

#include <QtTest>

#include <limits>

using R = Decimal::Rounding;
// Registers the enum with Qt's meta-type system so it can be a QTest data column and be read back
// with QFETCH.
Q_DECLARE_METATYPE(Decimal::Rounding)

class TestDecimal : public QObject
{
    Q_OBJECT

private slots:
    void fromLongDouble_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("scale");
        QTest::addColumn<Decimal::Rounding>("rounding");
        QTest::addColumn<QString>("expected");

        // 12.525 at scale 4 needs no rounding and is padded to four places; the requested scale is
        // kept even when the last digits are zero.
        QTest::newRow("scale4 keeps 12.525") << 12.525 << 4 << R::HalfEven << "12.5250";
        // 0.125 and 0.375 are exact binary fractions, so these rows are true ties: 0.125 keeps the
        // even 2 and gives 0.12, while 0.375 moves the odd 7 up to 8.
        QTest::newRow("half even down") << 0.125 << 2 << R::HalfEven << "0.12";
        QTest::newRow("half even up") << 0.375 << 2 << R::HalfEven << "0.38";
        QTest::newRow("half even negative") << -0.125 << 2 << R::HalfEven << "-0.12";
        QTest::newRow("half away") << 0.125 << 2 << R::HalfAwayFromZero << "0.13";
        QTest::newRow("half away negative") << -0.125 << 2 << R::HalfAwayFromZero << "-0.13";
        QTest::newRow("toward zero") << -1.999 << 2 << R::TowardZero << "-1.99";
        // 2.5 at scale 0 is a tie between 2 and 3, and half-even picks the even 2.
        QTest::newRow("scale 0") << 2.5 << 0 << R::HalfEven << "2";
        // The digits past the eighth place are 51, so half-away rounds 0.12345678 up to
        // 0.12345679.
        QTest::newRow("scale 8") << 0.1234567851 << 8 << R::HalfAwayFromZero << "0.12345679";
        // -0.00004 is -0.4 units at scale 4 and rounds to zero, which prints with no minus sign.
        QTest::newRow("small negative") << -0.00004 << 4 << R::HalfEven << "0.0000";
    }

    void fromLongDouble()
    {
        QFETCH(double, value);
        QFETCH(int, scale);
        QFETCH(Decimal::Rounding, rounding);
        QFETCH(QString, expected);
        auto d = Decimal::fromLongDouble(value, scale, rounding);
        QVERIFY(d.has_value());
        QCOMPARE(d->toString(), expected);
        QCOMPARE(d->scale(), scale);
    }

    void fromLongDoubleRefusesWhatDoesNotFit()
    {
        QVERIFY(!Decimal::fromLongDouble(std::numeric_limits<long double>::quiet_NaN(), 2));
        QVERIFY(!Decimal::fromLongDouble(std::numeric_limits<long double>::infinity(), 2));
        // At scale 4, 1e17 would need 1e21 units, past the int64 maximum of about 9.22e18, so the
        // result is empty; 1e14 needs 1e18 units and fits.
        QVERIFY(!Decimal::fromLongDouble(1e17L, 4));
        QVERIFY(Decimal::fromLongDouble(1e14L, 4).has_value());
    }

    void moneyProductRoundsToTheCent()
    {
        // 10.02 x 1.25 = 12.525: held exactly at scale 4, then rounded to cents.
        long double product = 10.02L * 1.25L;
        auto stored = Decimal::fromLongDouble(product, 4);
        QVERIFY(stored);
        QCOMPARE(stored->toString(), QStringLiteral("12.5250"));
        // 12.5250 is an exact tie at two places, and rounded() with its default rounding goes up
        // to 12.53 where HalfEven would give 12.52.
        QCOMPARE(stored->rounded(2).toString(), QStringLiteral("12.53"));

        // The same product from parsed text, with no floating point involved, lands on the same
        // digits.
        Decimal exact = Decimal::multiply(*Decimal::parse(u"10.02"), *Decimal::parse(u"1.25"), 4);
        QCOMPARE(exact.toString(), QStringLiteral("12.5250"));
    }

    void parse_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("separator");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("expected");

        QTest::newRow("plain") << "12.525" << "." << true << "12.525";
        QTest::newRow("comma") << "-0,5" << "," << true << "-0.5";
        QTest::newRow("leading plus") << "+7" << "." << true << "7";
        QTest::newRow("trailing separator") << "3." << "." << true << "3";
        QTest::newRow("only fraction") << ".25" << "." << true << "0.25";
        QTest::newRow("spaces trimmed") << " 1.5 " << "." << true << "1.5";
        QTest::newRow("empty") << "" << "." << false << "";
        QTest::newRow("sign only") << "-" << "." << false << "";
        QTest::newRow("letters") << "1a" << "." << false << "";
        QTest::newRow("two separators") << "1.2.3" << "." << false << "";
        // Nineteen digits after the separator are refused, while nineteen split ten and nine
        // around it are accepted; leading zeros, even past nineteen, do not count.
        QTest::newRow("too many places") << "0.1234567890123456789" << "." << false << "";
        QTest::newRow("too large") << "99999999999999999999" << "." << false << "";
        // int64 max is accepted as a whole number and the next value up is refused, so parsing
        // rejects instead of wrapping.
        QTest::newRow("int64 max") << "9223372036854775807" << "." << true << "9223372036854775807";
        QTest::newRow("int64 max + 1") << "9223372036854775808" << "." << false << "";
        QTest::newRow("negative int64 max") << "-9223372036854775807" << "." << true << "-9223372036854775807";
        QTest::newRow("nineteen digits") << "1234567890.123456789" << "." << true << "1234567890.123456789";
        QTest::newRow("leading zeros past 19 digits") << "000000000000000000000001.5" << "." << true << "1.5";
        // U+00A0 maps to the single Latin-1 byte 0xA0, so the byte path below must trim it too for
        // both results to agree.
        QTest::newRow("no-break spaces trimmed") << "\u00a02.5\u00a0" << "." << true << "2.5";
    }

    void parse()
    {
        QFETCH(QString, text);
        QFETCH(QString, separator);
        QFETCH(bool, ok);
        QFETCH(QString, expected);
        // The separator column is a one-character string, and only its first character is passed.
        auto d = Decimal::parse(text, separator.at(0));
        QCOMPARE(d.has_value(), ok);
        if (ok)
            QCOMPARE(d->toString(), expected);
        // the same text as Latin-1 bytes (packets read from files)
        const QByteArray bytes = text.toLatin1();
        // The byte overload takes a std::string_view and a char separator, and must accept and
        // refuse exactly the same rows as the QString overload.
        auto b = Decimal::parse(std::string_view(bytes.constData(), size_t(bytes.size())), separator.at(0).toLatin1());
        QCOMPARE(b.has_value(), ok);
        if (ok)
            QVERIFY(b->identical(*d));
    }

    void arithmeticAndComparison()
    {
        Decimal a = *Decimal::parse(u"1.5");
        Decimal b = *Decimal::parse(u"0.25");
        // A sum keeps the larger scale and a product adds the scales: 1.5 times 0.25 gives 0.375
        // at scale 3.
        QCOMPARE((a + b).toString(), QStringLiteral("1.75"));
        QCOMPARE((b - a).toString(), QStringLiteral("-1.25"));
        QCOMPARE((a * b).toString(), QStringLiteral("0.375"));
        QVERIFY(a > b);
        // == compares values, so 1.50 equals 1.5, while identical also compares scale and tells
        // them apart.
        QVERIFY(*Decimal::parse(u"1.50") == a);
        QVERIFY(!Decimal::parse(u"1.50")->identical(a));
        // fromUnits takes the raw integer: int64 min at scale 4 prints with the point four digits
        // from the right.
        QCOMPARE(Decimal::fromUnits(std::numeric_limits<int64_t>::min(), 4).toString(),
                 QStringLiteral("-922337203685477.5808"));
        // int64 max units at scale 0 plus one would wrap, so the sum throws.
        QVERIFY_THROWS_EXCEPTION(std::overflow_error,
                                 Decimal::fromUnits(std::numeric_limits<int64_t>::max(), 0) + Decimal::fromInt(1));
        // int64 min has no positive counterpart in int64, so unary minus throws.
        QVERIFY_THROWS_EXCEPTION(std::overflow_error, -Decimal::fromUnits(std::numeric_limits<int64_t>::min(), 0));
    }

    void rescale()
    {
        Decimal d = *Decimal::parse(u"2.345");
        // 2.345 to two places is a tie: half-even keeps the even 4, half-away goes up to 2.35.
        QCOMPARE(d.rescaled(2, R::HalfEven)->toString(), QStringLiteral("2.34"));
        QCOMPARE(d.rescaled(2, R::HalfAwayFromZero)->toString(), QStringLiteral("2.35"));
        // Raising the scale pads with zeros and still returns an optional, while rounded returns a
        // Decimal directly.
        QCOMPARE(d.rescaled(5)->toString(), QStringLiteral("2.34500"));
        QCOMPARE(d.rounded(8).toString(), QStringLiteral("2.34500000"));
        // 1e10 at scale 10 needs 1e20 units, past int64, so rescaled returns empty.
        QVERIFY(!Decimal::fromInt(10000000000LL).rescaled(10));
    }
};

QTEST_GUILESS_MAIN(TestDecimal)
#include "tst_decimal.moc"
