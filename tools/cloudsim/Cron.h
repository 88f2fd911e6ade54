#pragma once

#include <QDateTime>
#include <QString>

#include <bitset>
#include <optional>

// The job service's schedules: six space-separated fields, seconds, minutes, hours, day of month,
// month, day of week (1 = Sunday … 7 = Saturday), and an optional seventh, the year. A field is
// "*", a number, a range "a-b", or a list of numbers and ranges joined by ",". A day must match
// both the day of month and the day of week (the application restricts at most one of them).
// Times are read in the time zone of the date-times given, the service's local time.
namespace cloudsim {

class Cron
{
public:
    // The schedule, or nothing with the reason in error.
    static std::optional<Cron> parse(const QString &text, QString *error = nullptr);

    // The first whole second strictly after `after` that the schedule names, in after's time zone;
    // an invalid date-time when there is none (a year gone by, 30 February, a date beyond the
    // search window of 29 years).
    QDateTime next(const QDateTime &after) const;
    bool matches(const QDateTime &t) const;
    bool hasYear() const { return m_yearFrom > 0; }

private:
    bool dayMatches(const QDate &d) const;
    bool yearMatches(int year) const;

    std::bitset<60> m_sec;
    std::bitset<60> m_min;
    std::bitset<24> m_hour;
    std::bitset<32> m_dom;
    std::bitset<13> m_month;
    std::bitset<8> m_dow;
    // The year field as a set over [m_yearFrom, m_yearFrom + 256); m_yearFrom 0: any year.
    int m_yearFrom = 0;
    std::bitset<256> m_years;
};

} // namespace cloudsim
