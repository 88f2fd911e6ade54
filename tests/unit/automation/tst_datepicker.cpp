// The wheel picker's state: wheels from the column format, entries and unit words, month lengths
// with leap years, the day that follows a shorter month, and what it reports.
#include "automation/MyCupertinoDatePickerState.h"

#include <QSignalSpy>
#include <QtTest>

class TestDatePicker : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The February rows cover the Gregorian rule: 2100 is divisible by 100 and has 28 days, 2000
    // is divisible by 400 and has 29.
    void monthLength_data()
    {
        QTest::addColumn<int>("year");
        QTest::addColumn<int>("month");
        QTest::addColumn<int>("days");
        QTest::newRow("february 2024") << 2024 << 2 << 29;
        QTest::newRow("february 2028") << 2028 << 2 << 29;
        QTest::newRow("february 2025") << 2025 << 2 << 28;
        QTest::newRow("february 2026") << 2026 << 2 << 28;
        QTest::newRow("february 2100") << 2100 << 2 << 28;
        QTest::newRow("february 2000") << 2000 << 2 << 29;
        QTest::newRow("april") << 2026 << 4 << 30;
        QTest::newRow("november") << 2026 << 11 << 30;
        QTest::newRow("january") << 2026 << 1 << 31;
        QTest::newRow("december") << 2026 << 12 << 31;
    }

    void monthLength()
    {
        QFETCH(int, year);
        QFETCH(int, month);
        QFETCH(int, days);
        // _getLeapYear is compared against the number of days, so it returns the month's length
        // for the given year and month.
        QCOMPARE(MyCupertinoDatePickerState::_getLeapYear(year, month), days);
        MyCupertinoDatePickerState s;
        // The state is started on the first of the month, so its month length and the number of
        // entries on the day wheel must both follow the table.
        s.setInitial(QDateTime(QDate(year, month, 1), QTime(8, 0)));
        QCOMPARE(s.daysInMonth(), days);
        QCOMPARE(s.entryCount("day"), days);
    }

    void columns_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QStringList>("wheels");
        // Each letter the format knows becomes a wheel in the order it appears in the format: y,
        // M, d, H, m and s.
        QTest::newRow("date and time") << "y-M-d H:m" << QStringList{"year", "month", "day", "hours", "min"};
        QTest::newRow("time") << "H:m" << QStringList{"hours", "min"};
        QTest::newRow("seconds too, other order") << "s m H" << QStringList{"sec", "min", "hours"};
        // The letters are case-sensitive: upper-case Y and D, like x, give no wheel, so the list
        // is empty.
        QTest::newRow("nothing known") << "x-Y-D" << QStringList{};
    }

    void columns()
    {
        QFETCH(QString, format);
        QFETCH(QStringList, wheels);
        MyCupertinoDatePickerState s;
        s.setColumnFormat(format);
        QCOMPARE(s.columns(), wheels);
    }

    // Choosing a month (or year) whose length is below the chosen day moves the day wheel to the
    // month's last day; otherwise the day stays.
    void dayFollowsTheMonth_data()
    {
        QTest::addColumn<QDate>("start");
        QTest::addColumn<QString>("wheel");
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("day");
        QTest::addColumn<bool>("moved");
        QTest::addColumn<QString>("reported");
        // Wheel indices are zero-based: month index 3 is April, and day 31 does not fit April's 30
        // days, so the day moves to 30 and the wheel is told index 29.
        QTest::newRow("31 march to april") << QDate(2026, 3, 31) << "month" << 3 << 30 << true << "2026-04-30 07:05";
        QTest::newRow("15 march to april") << QDate(2026, 3, 15) << "month" << 3 << 15 << false << "2026-04-15 07:05";
        QTest::newRow("30 january to february")
            << QDate(2026, 1, 30) << "month" << 1 << 28 << true << "2026-02-28 07:05";
        // The year wheel starts at the minimum year set in the test, so year index 0 is 2026, and
        // 29 February has to become the 28th.
        QTest::newRow("29 february 2028 to 2026")
            << QDate(2028, 2, 29) << "year" << 0 << 28 << true << "2026-02-28 07:05";
        QTest::newRow("30 april to may") << QDate(2026, 4, 30) << "month" << 4 << 30 << false << "2026-05-30 07:05";
        // Choosing on the day wheel itself moves the day to index + 1 and never counts as a forced
        // move.
        QTest::newRow("a day") << QDate(2026, 4, 30) << "day" << 0 << 1 << false << "2026-04-01 07:05";
        QTest::newRow("an hour") << QDate(2026, 4, 30) << "hours" << 23 << 30 << false << "2026-04-30 23:05";
        QTest::newRow("a minute") << QDate(2026, 4, 30) << "min" << 59 << 30 << false << "2026-04-30 07:59";
        // Choosing seconds still reports once, but the report has minutes only, so it equals the
        // start time.
        QTest::newRow("seconds are not reported")
            << QDate(2026, 4, 30) << "sec" << 42 << 30 << false << "2026-04-30 07:05";
    }

    void dayFollowsTheMonth()
    {
        QFETCH(QDate, start);
        QFETCH(QString, wheel);
        QFETCH(int, index);
        QFETCH(int, day);
        QFETCH(bool, moved);
        QFETCH(QString, reported);
        MyCupertinoDatePickerState s;
        // The years 2026 to 2029 bound the year wheel; the initial time carries 9 seconds, which
        // never appears in a report.
        s.setMinYear(2026);
        s.setMaxYear(2029);
        s.setInitial(QDateTime(start, QTime(7, 5, 9)));
        QSignalSpy wheelMoved(&s, &MyCupertinoDatePickerState::dayWheelMoved);
        QSignalSpy report(&s, &MyCupertinoDatePickerState::dateTimeChanged);
        s.choose(wheel, index);
        QCOMPARE(s.day(), day);
        QCOMPARE(s.daysInMonth(), MyCupertinoDatePickerState::_getLeapYear(s.year(), s.month()));
        // dayWheelMoved is emitted only when the chosen day had to be clamped, and it carries the
        // zero-based wheel index, day - 1.
        QCOMPARE(wheelMoved.size(), moved ? 1 : 0);
        if (moved)
            QCOMPARE(wheelMoved.first().first().toInt(), day - 1);
        // Every valid choice reports exactly once, whether or not the day moved.
        QCOMPARE(report.size(), 1);
        QCOMPARE(report.first().first().toString(), reported);
    }

    void entries()
    {
        MyCupertinoDatePickerState s;
        s.setMinYear(2026);
        s.setMaxYear(2028);
        s.setInitial(QDateTime(QDate(2027, 4, 9), QTime(6, 7)));
        // With 2026 to 2028 there are only two years, 2026 at index 0 and 2027 at index 1, so the
        // maximum year is not on the wheel.
        QCOMPARE(s.yeardi(), 2);
        QCOMPARE(s.entryCount("year"), 2);
        QCOMPARE(s.entryText("year", 1), QStringLiteral("2027"));
        QCOMPARE(s.currentIndex("year"), 1);
        QCOMPARE(s.entryText("month", 0), QStringLiteral("January"));
        // Default unit words: "hours" for hours, "min." for minutes and "sec." for seconds, after
        // the number.
        QCOMPARE(s.entryText("hours", 6), QStringLiteral("6 hours"));
        QCOMPARE(s.entryText("min", 7), QStringLiteral("7 min."));
        QCOMPARE(s.entryText("sec", 0), QStringLiteral("0 sec."));
        // The day and month wheels are zero-based as well: the 9th is at index 8 and April at
        // index 3.
        QCOMPARE(s.entryText("day", 8), QStringLiteral("9"));
        QCOMPARE(s.currentIndex("day"), 8);
        QCOMPARE(s.currentIndex("month"), 3);
        QCOMPARE(s.dateTimeToString(), QStringLiteral("2027-04-09 06:07"));

        // Given words replace the defaults one by one.
        s.setUnitLabels({{"day", "日"}, {"hours", "时"}, {"min", "分"}});
        // Month names are keyed by the one-based month number as text, so index 3 reads key "4",
        // while index 4 has no key and keeps the default "May".
        s.setMonthNames({{"1", "一月"}, {"4", "四月"}});
        QCOMPARE(s.entryText("day", 0), QStringLiteral("1 日"));
        QCOMPARE(s.entryText("hours", 0), QStringLiteral("0 时"));
        // Seconds were given no word, so their default stays.
        QCOMPARE(s.entryText("sec", 0), QStringLiteral("0 sec."));
        QCOMPARE(s.entryText("month", 3), QStringLiteral("四月"));
        QCOMPARE(s.entryText("month", 4), QStringLiteral("May"));

        // Empty maps: no unit words and month numbers.
        s.setUnitLabels({});
        s.setMonthNames({});
        // Empty maps drop the unit word altogether and show the month as its one-based number:
        // index 4 reads "5".
        QCOMPARE(s.entryText("hours", 5), QStringLiteral("5"));
        QCOMPARE(s.entryText("month", 4), QStringLiteral("5"));
        // Out of range choices change nothing.
        QSignalSpy report(&s, &MyCupertinoDatePickerState::dateTimeChanged);
        // There are two years, so index 2 is out of range; minute 60 lies beyond 0 to 59; and
        // "weeks" is no wheel, so none of the three reports.
        s.choose("year", 2);
        s.choose("min", 60);
        s.choose("weeks", 1);
        QCOMPARE(report.size(), 0);
    }
};

QTEST_GUILESS_MAIN(TestDatePicker)
#include "tst_datepicker.moc"
