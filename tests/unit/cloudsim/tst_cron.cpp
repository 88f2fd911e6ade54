// The job service's schedule reader: every field form, day of week 1 = Sunday, the year field,
// 29 February and month ends, and the schedules it refuses. Times are in UTC here so that every
// case is fixed; the service reads them in its local zone the same way.
//
// The local cloud lives under tools/, outside the core library; its schedule reader is compiled
// into this test directly.
#include "../../../tools/cloudsim/Cron.cpp"

#include <QtTest>

using cloudsim::Cron;

namespace {

// Reads the text in the fixed "yyyy-MM-dd HH:mm:ss" form and then pins it to UTC, so each table
// row means the same instant on any machine. A text in any other form gives an invalid QDateTime.
QDateTime utc(const QString &text)
{
    QDateTime t = QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    // Changing the zone after parsing keeps the date and clock digits and only changes how they
    // are read: "2026-06-01 07:05:00" becomes 07:05 UTC, whatever the local zone of the test
    // machine.
    t.setTimeZone(QTimeZone::utc());
    return t;
}

} // namespace

// Data-driven QtTest suite: each slot ending in _data fills a table, and the slot of the same name
// without the suffix runs once per row.
class TestCron : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Fields in order are second, minute, hour, day of month, month, day of week, and an optional
    // seventh field for the year. Each row gives a schedule, the moment to search after, and the
    // first time that should match.
    void next_data()
    {
        QTest::addColumn<QString>("cron");
        QTest::addColumn<QString>("after");
        QTest::addColumn<QString>("expected"); // empty: never

        // Plain numbers and "*".
        QTest::newRow("every day 7:05, later today") << "0 5 7 * * *"
                                                     << "2026-06-01 06:00:00"
                                                     << "2026-06-01 07:05:00";
        // The search is strictly after `after`: at 07:05:00 the same day's 07:05 no longer counts,
        // so the result is the next day.
        QTest::newRow("every day 7:05, tomorrow") << "0 5 7 * * *"
                                                  << "2026-06-01 07:05:00"
                                                  << "2026-06-02 07:05:00";
        // One second earlier, the 07:05 match of the same day is still ahead, so it is returned.
        QTest::newRow("strictly after") << "0 5 7 * * *"
                                        << "2026-06-01 07:04:59"
                                        << "2026-06-01 07:05:00";
        // A "*" in every field matches each second; 07:04:59 carries over to the next minute,
        // giving 07:05:00.
        QTest::newRow("every second") << "* * * * * *"
                                      << "2026-06-01 07:04:59"
                                      << "2026-06-01 07:05:00";
        // At 07:04:31 the 07:04:30 match has already passed, so the search moves to the next
        // minute and finds 07:05:30.
        QTest::newRow("seconds field") << "30 * * * * *"
                                       << "2026-06-01 07:04:31"
                                       << "2026-06-01 07:05:30";
        // Midnight on New Year's Eve has to carry through day, month and year at once.
        QTest::newRow("year end rolls over") << "0 0 0 * * *"
                                             << "2026-12-31 23:59:59"
                                             << "2027-01-01 00:00:00";
        // Lists and ranges.
        QTest::newRow("list of minutes") << "0 0,30 9 * * *"
                                         << "2026-06-01 09:10:00"
                                         << "2026-06-01 09:30:00";
        // 11:30 is past the last hour (11:00) of the 9-11 range, so the search wraps to 09:00 the
        // next day.
        QTest::newRow("range of hours") << "0 0 9-11 * * *"
                                        << "2026-06-01 11:30:00"
                                        << "2026-06-02 09:00:00";
        // After 02:30 the first range is used up, and the first hour of the second range (05:00)
        // is next.
        QTest::newRow("list of ranges") << "0 0 1-2,5-6 * * *"
                                        << "2026-06-01 02:30:00"
                                        << "2026-06-01 05:00:00";
        // Day of week, 1 = Sunday. 2026-06-01 is a Monday.
        QTest::newRow("sunday is 1") << "0 0 9 * * 1"
                                     << "2026-06-01 00:00:00"
                                     << "2026-06-07 09:00:00";
        // With Monday the 1st, Saturday (7) falls five days later, on the 6th.
        QTest::newRow("saturday is 7") << "0 0 9 * * 7"
                                       << "2026-06-01 00:00:00"
                                       << "2026-06-06 09:00:00";
        // Under 1 = Sunday, 2-6 is Monday to Friday. From Friday 23:00 exactly, Saturday and
        // Sunday are skipped, so the result is Monday the 8th.
        QTest::newRow("workdays from friday night") << "0 0 23 * * 2-6"
                                                    << "2026-06-05 23:00:00"
                                                    << "2026-06-08 23:00:00";
        // 2,4,6 is Monday, Wednesday and Friday. Monday 08:30 itself is excluded because the
        // search is strictly after it, so Wednesday the 3rd follows.
        QTest::newRow("mon wed fri") << "0 30 8 * * 2,4,6"
                                     << "2026-06-01 08:30:00"
                                     << "2026-06-03 08:30:00";
        // Months and their ends.
        QTest::newRow("31st skips short months") << "0 0 12 31 * *"
                                                 << "2026-04-01 00:00:00"
                                                 << "2026-05-31 12:00:00";
        // February has no 30th, so the search goes on to 30 March.
        QTest::newRow("30th skips february") << "0 0 12 30 * *"
                                             << "2026-02-01 00:00:00"
                                             << "2026-03-30 12:00:00";
        // March 1 at midnight is the start point, so it is excluded, and months 4 to 8 are not
        // listed, so 1 September comes next.
        QTest::newRow("month list") << "0 0 0 1 3,9 *"
                                    << "2026-03-01 00:00:00"
                                    << "2026-09-01 00:00:00";
        // 2026 and 2027 are common years, so the first 29 February after March 2026 is in 2028.
        QTest::newRow("29 february waits for a leap year") << "0 0 0 29 2 *"
                                                           << "2026-03-01 00:00:00"
                                                           << "2028-02-29 00:00:00";
        // 2100 is divisible by 100 but not by 400, so it has no leap day; the first leap day after
        // 2097 is in 2104.
        QTest::newRow("29 february 2100 is no leap day") << "0 0 0 29 2 *"
                                                         << "2097-01-01 00:00:00"
                                                         << "2104-02-29 00:00:00";
        // When both day fields are set, both must hold. 29 February 2028 is not a Sunday, so the
        // search runs on to 2032. Reading the fields as either/or would have matched a Sunday in
        // January 2026.
        QTest::newRow("29 february on a sunday") << "0 0 0 29 2 1"
                                                 << "2026-01-01 00:00:00"
                                                 << "2032-02-29 00:00:00";
        // The year field.
        QTest::newRow("one-off date") << "0 7 6 9 3 * 2024"
                                      << "2024-03-01 00:00:00"
                                      << "2024-03-09 06:07:00";
        // `after` is the only matching moment, and the year field allows no later year, so next
        // returns an invalid time.
        QTest::newRow("one-off date gone by") << "0 7 6 9 3 * 2024"
                                              << "2024-03-09 06:07:00"
                                              << "";
        // The search reaches years ahead without giving up before the allowed year.
        QTest::newRow("one-off date years ahead") << "0 0 8 1 1 * 2030"
                                                  << "2026-06-01 00:00:00"
                                                  << "2030-01-01 08:00:00";
        // From the 2027 match, the next one is in 2028, still inside the year range.
        QTest::newRow("year range") << "0 0 8 1 1 * 2027-2028"
                                    << "2027-01-01 08:00:00"
                                    << "2028-01-01 08:00:00";
        // "*" in the year field allows every year, the same as leaving the field out.
        QTest::newRow("year any") << "0 0 8 1 1 * *"
                                  << "2027-01-01 08:00:00"
                                  << "2028-01-01 08:00:00";
        // A leap day and a leap year that allows it match normally.
        QTest::newRow("29 february with its year") << "0 0 0 29 2 * 2028"
                                                   << "2026-06-01 00:00:00"
                                                   << "2028-02-29 00:00:00";
        // This schedule parses, because 29 February exists in some years, but 2027 has none and is
        // the only allowed year, so the result is "never".
        QTest::newRow("29 february of a common year") << "0 0 0 29 2 * 2027"
                                                      << "2026-06-01 00:00:00"
                                                      << "";
        // Leading, trailing and doubled spaces between fields are all accepted.
        QTest::newRow("extra spaces") << " 0  5 7 * * * "
                                      << "2026-06-01 06:00:00"
                                      << "2026-06-01 07:05:00";
    }

    // Parsing must succeed first; the parser's error text is the failure message. A found time is
    // then checked three ways: it equals the expected time, matches() agrees with it, and it stays
    // in UTC like `after`.
    void next()
    {
        QFETCH(QString, cron);
        QFETCH(QString, after);
        QFETCH(QString, expected);
        QString error;
        const std::optional<Cron> c = Cron::parse(cron, &error);
        QVERIFY2(c, qPrintable(error));
        const QDateTime got = c->next(utc(after));
        if (expected.isEmpty()) {
            // For "never" rows the result must be an invalid QDateTime; if a time comes back, it
            // is printed as the failure message.
            QVERIFY2(!got.isValid(), qPrintable(got.toString(Qt::ISODate)));
            return;
        }
        QCOMPARE(got, utc(expected));
        QVERIFY(c->matches(got));
        QCOMPARE(got.offsetFromUtc(), 0);
    }

    // Each row is a schedule that parse must reject, plus a piece of text the error message must
    // contain. The check is a substring test, so the error messages must keep these words.
    void refused_data()
    {
        QTest::addColumn<QString>("cron");
        QTest::addColumn<QString>("why");
        // An empty string has no fields at all, so it is reported as a field-count error, like
        // five or eight fields: only six or seven are accepted.
        QTest::newRow("empty") << ""
                               << "fields";
        QTest::newRow("five fields") << "0 5 7 * *"
                                     << "fields";
        QTest::newRow("eight fields") << "0 5 7 * * * 2024 1"
                                      << "fields";
        // The ranges checked at the edges are seconds 0–59, hours 0–23, days of month from 1,
        // months 1–12, and days of week 1–7.
        QTest::newRow("second 60") << "60 5 7 * * *"
                                   << "seconds";
        QTest::newRow("hour 24") << "0 5 24 * * *"
                                 << "hours";
        QTest::newRow("day 0") << "0 5 7 0 * *"
                               << "day of month";
        QTest::newRow("month 13") << "0 5 7 * 13 *"
                                  << "month";
        QTest::newRow("weekday 0") << "0 5 7 * * 0"
                                   << "day of week";
        QTest::newRow("weekday 8") << "0 5 7 * * 8"
                                   << "day of week";
        // A range that runs backwards is refused, not wrapped around the week.
        QTest::newRow("backward range") << "0 5 7 * * 6-2"
                                        << "backwards";
        // A leading minus in the minute field is reported against minutes.
        QTest::newRow("negative") << "0 -5 7 * * *"
                                  << "minutes";
        QTest::newRow("step form") << "*/5 * * * * *"
                                   << "seconds";
        // The space after the comma splits "5," off as the minute field, which then ends in an
        // empty list member.
        QTest::newRow("empty list member") << "0 5, 7 * * *"
                                           << "minutes";
        // Only numbers are accepted; month names are refused.
        QTest::newRow("letters") << "0 5 7 * JAN *"
                                 << "month";
        // A day of month that none of the listed months ever has is refused at parse time. This
        // differs from 31 with any month, which only skips the short months.
        QTest::newRow("30 february") << "0 0 0 30 2 *"
                                     << "no month";
        QTest::newRow("31 april and june") << "0 0 0 31 4,6 *"
                                           << "no month";
        // 1969 and 2300 both fall outside the years the parser accepts.
        QTest::newRow("year before 1970") << "0 0 0 1 1 * 1969"
                                          << "year";
        QTest::newRow("year far ahead") << "0 0 0 1 1 * 2300"
                                        << "year";
    }

    // A refused schedule must give an empty optional and fill `error` with text that contains the
    // row's word.
    void refused()
    {
        QFETCH(QString, cron);
        QFETCH(QString, why);
        QString error;
        QVERIFY(!Cron::parse(cron, &error));
        QVERIFY2(error.contains(why), qPrintable(error));
    }

    // A local time that a clock change skips is taken right after the gap, never before `after`.
    void clockChange()
    {
        // Named zones need the system's time zone data; without it, the zone is invalid and the
        // test is skipped rather than failed.
        const QTimeZone berlin("Europe/Berlin");
        if (!berlin.isValid())
            QSKIP("no time zone data");
        // parse is called here without an error pointer.
        const std::optional<Cron> c = Cron::parse(QStringLiteral("0 30 2 * * *"));
        QVERIFY(c);
        // 2026-03-29 is the last Sunday of March, when Berlin's clocks jump from 02:00 to 03:00,
        // so 02:30 does not exist that day. Starting at 03:00 on the 28th, that day's 02:30 has
        // already passed.
        const QDateTime after(QDate(2026, 3, 28), QTime(3, 0), berlin);
        const QDateTime got = c->next(after);
        QVERIFY(got.isValid());
        QVERIFY(got > after);
        // The checks only bound the result between `after` and 02:30 on the 30th, so any valid
        // time in that span passes.
        QVERIFY(got <= QDateTime(QDate(2026, 3, 30), QTime(2, 30), berlin));
    }
};

// The GUI-less main builds only a core application, which is enough for parsing and date
// arithmetic.
QTEST_GUILESS_MAIN(TestCron)
#include "tst_cron.moc"
