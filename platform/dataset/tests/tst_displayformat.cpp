/*
 * Checks the text DisplayFormat produces for numbers, exact decimals, dates and edit masks, and
 * which of these formatValue picks from a QVariant's type. The expected strings fix the output
 * conventions: a dot between thousands, a comma before decimals and day-first dates. Number
 * patterns use 0 for forced digits, # for optional ones, a comma for grouping, and
 * semicolon-separated sections for positive, negative and zero values. Date patterns are accepted
 * with the value in either argument position.
 */
#include "platform/dataset/Decimal.h"
#include "platform/dataset/DisplayFormat.h"

#include <QtTest>

class TestDisplayFormat : public QObject
{
    Q_OBJECT
private slots:
    void numbers_data();
    void numbers();
    void decimals_data();
    void decimals();
    void dates_data();
    void dates();
    void masks_data();
    void masks();
    void values();
};

void TestDisplayFormat::numbers_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("expected");

    // In the pattern ',' and '.' only mark grouping and the decimal point; the output writes '.'
    // between groups and ',' before decimals.
    QTest::newRow("money") << "#,##0.00" << 1234567.891 << "1.234.567,89";
    QTest::newRow("money small") << "#,##0.00" << 0.5 << "0,50";
    QTest::newRow("money negative") << "#,##0.00" << -1234.5 << "-1.234,50";
    // The nearest double to 2.675 lies just below it, yet the expected text rounds up as if it
    // were an exact half.
    QTest::newRow("half away from zero") << "#,##0.00" << 2.675 << "2,68";
    QTest::newRow("half away negative") << "#,##0.00" << -2.675 << "-2,68";
    // 999.999 to two places carries through every digit to 1000.00, which then gains a group
    // separator.
    QTest::newRow("round carries") << "#,##0.00" << 999.999 << "1.000,00";
    QTest::newRow("four places") << "0.0000" << 3.14159 << "3,1416";
    // 0.00## forces two places and allows two more: 1.5 keeps its forced zero, 1.23456 rounds at
    // the fourth place, and 1.234 leaves the unused optional place out.
    QTest::newRow("optional places") << "##,##0.00##" << 1.5 << "1,50";
    QTest::newRow("optional places used") << "##,##0.00##" << 1.23456 << "1,2346";
    QTest::newRow("optional places partly") << "##,##0.00##" << 1.234 << "1,234";
    QTest::newRow("code") << "00000" << 42.0 << "00042";
    // Forced zeros set a minimum width only, and a longer value is not cut.
    QTest::newRow("code longer") << "00" << 1234.0 << "1234";
    // The % is copied as text, and the value is not multiplied by 100.
    QTest::newRow("percent is literal") << "##,##0.0000%" << 12.5 << "12,5000%";
    QTest::newRow("two forced integers") << "##,#00.00" << 5.0 << "05,00";
    // With only optional digits, zero prints as an empty string.
    QTest::newRow("hash only zero") << "#,##" << 0.0 << "";
    QTest::newRow("sections negative") << "#,0.00;-#,0.00" << -1500.0 << "-1.500,00";
    // A negative section supplies its own sign or parentheses and formats the absolute value.
    QTest::newRow("sections parentheses") << "#,##0.00;(#,##0.00)" << -3.0 << "(3,00)";
    QTest::newRow("zero section") << "#,##0.00;-#,##0.00;zero" << 0.0 << "zero";
    // -0.001 rounds to zero and prints without a minus sign.
    QTest::newRow("negative rounding to zero") << "#,##0.00" << -0.001 << "0,00";
    // Double-quoted text is copied into the output as it stands.
    QTest::newRow("quoted literal") << "\"R$ \"#,##0.00" << 10.0 << "R$ 10,00";
    QTest::newRow("million grouping") << "#,0" << 1000000.0 << "1.000.000";
    // An empty pattern gives the shortest text for the value, still with a decimal comma.
    QTest::newRow("no format") << "" << 2.5 << "2,5";
    QTest::newRow("many optional") << "##,##0.0000####" << 0.12345678 << "0,12345678";
}

void TestDisplayFormat::numbers()
{
    QFETCH(QString, format);
    QFETCH(double, value);
    QFETCH(QString, expected);
    QCOMPARE(DisplayFormat::formatNumber(format, value), expected);
}

void TestDisplayFormat::decimals_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("expected");
    // A Decimal holds 1.005 exactly, so this is a true tie, and it rounds away from zero.
    QTest::newRow("exact half") << "#,##0.00" << "1.005" << "1,01";
    QTest::newRow("exact half negative") << "#,##0.00" << "-1.005" << "-1,01";
    // Seventeen significant digits, more than a double holds exactly, so the Decimal itself must
    // be formatted.
    QTest::newRow("large") << "#,##0.00" << "123456789012345.67" << "123.456.789.012.345,67";
    // The empty pattern drops trailing zeros even though the Decimal holds scale 4.
    QTest::newRow("scale kept") << "" << "12.5000" << "12,5";
    QTest::newRow("integer") << "0" << "7" << "7";
}

void TestDisplayFormat::decimals()
{
    QFETCH(QString, format);
    QFETCH(QString, value);
    QFETCH(QString, expected);
    const auto d = Decimal::parse(value);
    QVERIFY(d);
    QCOMPARE(DisplayFormat::formatDecimal(format, *d), expected);
}

void TestDisplayFormat::dates_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QDateTime>("value");
    QTest::addColumn<QString>("expected");
    const QDateTime t(QDate(2003, 6, 5), QTime(14, 7, 9));
    QTest::newRow("short date") << "dd/mm/yyyy" << t << "05/06/2003";
    QTest::newRow("unpadded") << "d/m/yy" << t << "5/6/03";
    // mm right after hh is read as minutes, not month.
    QTest::newRow("minutes after hours") << "hh:mm" << t << "14:07";
    // nn is minutes wherever it appears.
    QTest::newRow("nn minutes") << "dd/mm/yyyy hh:nn:ss" << t << "05/06/2003 14:07:09";
    QTest::newRow("month name") << "mmmm/yyyy" << t << "junho/2003";
    QTest::newRow("quoted") << "'dia' d" << t << "dia 5";
    // c gives the date with the time; at midnight the time is left out.
    QTest::newRow("c with time") << "c" << t << "05/06/2003 14:07:09";
    QTest::newRow("c at midnight") << "c" << QDateTime(QDate(2003, 6, 5), QTime(0, 0)) << "05/06/2003";
    // am/pm switches to a 12-hour clock, turning 14 into 2.
    QTest::newRow("twelve hours") << "h:nn am/pm" << t << "2:07 pm";
}

void TestDisplayFormat::dates()
{
    QFETCH(QString, format);
    QFETCH(QDateTime, value);
    QFETCH(QString, expected);
    QCOMPARE(DisplayFormat::formatDateTime(format, value), expected);
    // Fields and grids reach the same patterns with the value first.
    QCOMPARE(DisplayFormat::formatDateTime(value, format), expected);
    // formatDate has no time part, so patterns with hours and the c pattern are checked only
    // through the QDateTime overloads.
    if (!format.contains(u'h') && format != u"c")
        QCOMPARE(DisplayFormat::formatDate(value.date(), format), expected);
}

void TestDisplayFormat::masks_data()
{
    QTest::addColumn<QString>("mask");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("expected");
    // A mask has three ;-separated sections. With 0 in the middle the value is the bare characters
    // and the literals are put in; with 1 the value already contains them. \\. makes the dot a
    // literal.
    QTest::newRow("cnpj") << "00\\.000\\.000/0000-00;0;_" << "12345678000199" << "12.345.678/0001-99";
    // A short value fills the leading positions, and the unfilled ones come out as spaces, not as
    // '_'.
    QTest::newRow("short value") << "00\\.000;0;_" << "12" << "12.   ";
    QTest::newRow("empty value") << "00\\.000;0;_" << "" << "";
    QTest::newRow("value keeps literals") << "00\\.000;1;_" << "12.345" << "12.345";
    // > turns the letters that follow to upper case.
    QTest::newRow("upper") << ">LL;0;_" << "ab" << "AB";
}

void TestDisplayFormat::masks()
{
    QFETCH(QString, mask);
    QFETCH(QString, value);
    QFETCH(QString, expected);
    QCOMPARE(DisplayFormat::formatMaskText(mask, value), expected);
}

void TestDisplayFormat::values()
{
    using DisplayFormat::formatValue;
    // A null QVariant gives an empty string whatever the pattern.
    QCOMPARE(formatValue(QVariant(), "#,##0.00"), QString());
    QCOMPARE(formatValue(QVariant(12), "00000"), QString("00012"));
    // fromUnits(123456, 2) is 1234.56, and a Decimal inside a QVariant goes to the decimal
    // formatter.
    QCOMPARE(formatValue(QVariant::fromValue(Decimal::fromUnits(123456, 2)), "#,##0.00"), QString("1.234,56"));
    // A QDate with no pattern comes out as day/month/year.
    QCOMPARE(formatValue(QVariant(QDate(2024, 1, 31)), ""), QString("31/01/2024"));
    // A string with a mask pattern goes through the mask formatter.
    QCOMPARE(formatValue(QVariant(QString("12345678000199")), "00\\.000\\.000/0000-00;0;_"),
             QString("12.345.678/0001-99"));
    QCOMPARE(formatValue(QVariant(1.5), ""), QString("1,5"));
}

QTEST_GUILESS_MAIN(TestDisplayFormat)
#include "tst_displayformat.moc"
