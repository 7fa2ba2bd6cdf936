// SPDX-License-Identifier: MIT
// Reading the numbers players type and files hold.
#include "game/numbers.h"
#include "game/texts.h"

#include <QTest>
#include <cmath>
#include <limits>

using namespace quinzetta;

// Plain functions with fixed inputs. The two number readers and the date run from tables, one row
// per rule; none of the tests shares state with another.
class TestNumbers : public QObject {
    Q_OBJECT
private slots:
    // Together the rows say that spaces and tabs at the start are skipped, one sign is taken, then
    // digits with a point, and that reading stops at the first other character. Nothing readable
    // gives 0.
    void leadingNumberCases_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("value");
        QTest::newRow("with CR LF") << "12\r\n" << 12.0;
        QTest::newRow("empty") << "" << 0.0;
        QTest::newRow("blanks first") << "  \t 7 apples" << 7.0;
        QTest::newRow("only blanks") << "   " << 0.0;
        QTest::newRow("minus") << "-5" << -5.0;
        QTest::newRow("plus") << "+8x" << 8.0;
        QTest::newRow("sign alone") << "-" << 0.0;
        QTest::newRow("letters") << "abc12" << 0.0;
        QTest::newRow("leading zeros") << "045" << 45.0;
        QTest::newRow("fraction") << "2.5kg" << 2.5;
        QTest::newRow("point first") << ".5" << 0.5;
        // The e ends the number, so this is 1 and not 1000.
        QTest::newRow("no exponent") << "1e3" << 1.0;
        // Below 2 to the power of 53, so a double holds it exactly.
        QTest::newRow("huge") << "99999999999999" << 99999999999999.0;
        QTest::newRow("non-ASCII digits") << QString::fromUtf8("٣") << 0.0;
        // A line end is not skipped like a blank: at the start it stops the reading at once.
        QTest::newRow("line end first") << "\r\n12" << 0.0;
    }
    void leadingNumberCases() {
        QFETCH(QString, text);
        QFETCH(double, value);
        // For doubles QCOMPARE allows a tiny relative difference, but where 0 is expected only
        // zero passes.
        QCOMPARE(leadingNumber(text), value);
    }

    void leadingNumberOfEndlessDigits() {
        // Far past double's range: no crash, and the value is out of 16-bit range.
        const double value = quinzetta::leadingNumber(QString(5000, u'9'));
        // Accepts both infinity and a very large finite value.
        QVERIFY(value > 1e300);
        QVERIFY(!toInt16(value));
    }

    // Rounding comes before the range check, with ties going to the even neighbour. So -32768.5
    // becomes -32768 and fits, while 32767.5 becomes 32768 and doesn't.
    void toInt16Cases_data() {
        QTest::addColumn<double>("x");
        QTest::addColumn<bool>("fits");
        QTest::addColumn<int>("value");
        QTest::newRow("half to even down") << 2.5 << true << 2;
        QTest::newRow("half to even up") << 3.5 << true << 4;
        QTest::newRow("negative half") << -2.5 << true << -2;
        QTest::newRow("not a tie") << 2.6 << true << 3;
        QTest::newRow("largest") << 32767.0 << true << 32767;
        QTest::newRow("smallest") << -32768.0 << true << -32768;
        QTest::newRow("rounds to smallest") << -32768.5 << true << -32768;
        // Where fits is false the value is only a filler that is not compared.
        QTest::newRow("rounds past largest") << 32767.5 << false << 0;
        QTest::newRow("just past largest") << 32768.0 << false << 0;
        QTest::newRow("just past smallest") << -32769.0 << false << 0;
        QTest::newRow("huge") << 1e14 << false << 0;
        QTest::newRow("infinite") << std::numeric_limits<double>::infinity() << false << 0;
        QTest::newRow("not a number") << std::nan("") << false << 0;
    }
    void toInt16Cases() {
        QFETCH(double, x);
        QFETCH(bool, fits);
        QFETCH(int, value);
        const auto result = quinzetta::toInt16(x);
        QCOMPARE(result.has_value(), fits);
        if (fits)
            QCOMPARE(int(*result), value);
    }

    void twoDigitsAndIncrement() {
        QCOMPARE(twoDigits(5), QStringLiteral("05"));
        QCOMPARE(twoDigits(0), QStringLiteral("00"));
        QCOMPARE(twoDigits(59), QStringLiteral("59"));
        QCOMPARE(twoDigits(125), QStringLiteral("125"));
        // The sign doesn't count as one of the two digits.
        QCOMPARE(twoDigits(-7), QStringLiteral("-07"));
        QCOMPARE(int(incremented(41)), 42);
        // At the top of the 16-bit range the count stays put instead of wrapping to a negative
        // number.
        QCOMPARE(int(incremented(32767)), 32767);
    }

    // The short date of the locale; without a real one (C, POSIX), the Italian one.
    void todayTextIsTheShortDate_data() {
        // The date is fixed, and its day, 22, can't be taken for a month, so a swapped order
        // shows.
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("text");
        QTest::newRow("C") << "C"
                           << "22/12/26";
        QTest::newRow("POSIX") << "POSIX"
                               << "22/12/26";
        QTest::newRow("it_IT") << "it_IT"
                               << "22/12/26";
        QTest::newRow("en_US") << "en_US"
                               << "12/22/26";
        QTest::newRow("de_DE") << "de_DE"
                               << "22.12.26";
    }
    void todayTextIsTheShortDate() {
        QFETCH(QString, locale);
        QFETCH(QString, text);
        QCOMPARE(texts::today(QDate(2026, 12, 22), QLocale(locale)), text);
    }
};

// No application object is created, as these tests need neither widgets nor an event loop.
QTEST_APPLESS_MAIN(TestNumbers)
#include "tst_numbers.moc"
