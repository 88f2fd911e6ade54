/*
 * Parses a six- or seven-field schedule (seconds, minutes, hours, day of month, month, day of
 * week, optional year) into bitsets, and finds the next moment that matches. parse fills each
 * bitset through readField, stores the year as offsets from the first year named, and refuses a
 * day of month that no chosen month has. next goes day by day from one second after the given
 * time, scans the hours, minutes and seconds of each matching day, and gives up after kSearchDays
 * days or past the last year.
 */
#include "Cron.h"

#include <QStringList>

namespace cloudsim {

namespace {

constexpr int kMinYear = 1970;
constexpr int kMaxYear = 2199;
// Long enough for every weekday to meet 29 February (the calendar repeats after 28 years).
constexpr int kSearchDays = 366 * 29;

bool readNumber(const QString &text, int lo, int hi, int *out)
{
    if (text.isEmpty() || text.size() > 4)
        return false;
    for (const QChar ch : text)
        if (ch < QLatin1Char('0') || ch > QLatin1Char('9'))
            return false;
    const int n = text.toInt();
    if (n < lo || n > hi)
        return false;
    *out = n;
    return true;
}

// Calls add(n) for every value the field names; false (with the reason) when it cannot be read.
template<typename Add>
bool readField(const QString &field, const char *name, int lo, int hi, Add add, QString *error)
{
    auto fail = [&](const QString &why) {
        if (error)
            *error = QStringLiteral("%1: %2").arg(QLatin1String(name), why);
        return false;
    };
    // Otherwise the field is a comma list of single values or a-b ranges. For example "1-3,5" adds
    // 1, 2, 3 and 5. An empty item such as the middle of "1,,2" fails, and a repeated value is
    // just added again.
    if (field == QLatin1String("*")) {
        for (int n = lo; n <= hi; ++n)
            add(n);
        return true;
    }
    const QStringList parts = field.split(QLatin1Char(','));
    for (const QString &part : parts) {
        const qsizetype dash = part.indexOf(QLatin1Char('-'));
        int a = 0, b = 0;
        if (dash < 0) {
            if (!readNumber(part, lo, hi, &a))
                return fail(QStringLiteral("\"%1\" is not a number from %2 to %3").arg(part).arg(lo).arg(hi));
            b = a;
        } else {
            if (!readNumber(part.left(dash), lo, hi, &a) || !readNumber(part.mid(dash + 1), lo, hi, &b))
                return fail(QStringLiteral("\"%1\" is not a range within %2 to %3").arg(part).arg(lo).arg(hi));
            if (b < a)
                return fail(QStringLiteral("\"%1\" runs backwards").arg(part));
        }
        for (int n = a; n <= b; ++n)
            add(n);
    }
    return true;
}

} // namespace

// Runs of spaces are collapsed first. The || chain stops at the first field that fails, leaving
// its reason in error.
std::optional<Cron> Cron::parse(const QString &text, QString *error)
{
    const QStringList f = text.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (f.size() != 6 && f.size() != 7) {
        if (error)
            *error = QStringLiteral("expected 6 or 7 fields, got %1").arg(f.size());
        return std::nullopt;
    }
    Cron c;
    if (!readField(
            f[0], "seconds", 0, 59, [&](int n) { c.m_sec.set(size_t(n)); }, error)
        || !readField(
            f[1], "minutes", 0, 59, [&](int n) { c.m_min.set(size_t(n)); }, error)
        || !readField(
            f[2], "hours", 0, 23, [&](int n) { c.m_hour.set(size_t(n)); }, error)
        || !readField(
            f[3], "day of month", 1, 31, [&](int n) { c.m_dom.set(size_t(n)); }, error)
        || !readField(
            f[4], "month", 1, 12, [&](int n) { c.m_month.set(size_t(n)); }, error)
        || !readField(
            f[5], "day of week", 1, 7, [&](int n) { c.m_dow.set(size_t(n)); }, error))
        return std::nullopt;
    // The first pass finds the lowest and highest year, and the span must fit m_years. For
    // "2030-2032", m_yearFrom becomes 2030 and bits 0 to 2 are set in the second pass, whose
    // result goes unchecked because the same text already passed. A "*" or missing year leaves
    // m_yearFrom at 0, which yearMatches takes as any year.
    if (f.size() == 7 && f[6] != QLatin1String("*")) {
        int first = kMaxYear + 1;
        int last = kMinYear - 1;
        if (!readField(
                f[6], "year", kMinYear, kMaxYear,
                [&](int n) {
                    first = qMin(first, n);
                    last = qMax(last, n);
                },
                error))
            return std::nullopt;
        if (last - first >= int(c.m_years.size())) {
            if (error)
                *error = QStringLiteral("year: spans more than %1 years").arg(c.m_years.size());
            return std::nullopt;
        }
        c.m_yearFrom = first;
        readField(
            f[6], "year", kMinYear, kMaxYear, [&](int n) { c.m_years.set(size_t(n - first)); }, nullptr);
    }
    // A day that can never come (30 February, 31 April) is refused, so that a job is never kept
    // that cannot run.
    bool someDay = false;
    // February counts 29 days so that a 29 February schedule is accepted; other months use their
    // length in 2001. "31" in months 4,6 is refused, while 4,5 passes through May. Day of week is
    // not considered here.
    for (int month = 1; month <= 12 && !someDay; ++month) {
        if (!c.m_month.test(size_t(month)))
            continue;
        const int longest = month == 2 ? 29 : QDate(2001, month, 1).daysInMonth();
        for (int day = 1; day <= longest && !someDay; ++day)
            someDay = c.m_dom.test(size_t(day));
    }
    if (!someDay) {
        if (error)
            *error = QStringLiteral("no month has the day of month given");
        return std::nullopt;
    }
    return c;
}

bool Cron::yearMatches(int year) const
{
    if (m_yearFrom == 0)
        return true;
    const int i = year - m_yearFrom;
    return i >= 0 && i < int(m_years.size()) && m_years.test(size_t(i));
}

bool Cron::dayMatches(const QDate &d) const
{
    // Qt counts 1 = Monday … 7 = Sunday; the schedule 1 = Sunday … 7 = Saturday.
    const int dow = d.dayOfWeek() % 7 + 1;
    // A Sunday is 7 in Qt and gives 7 % 7 + 1 = 1, while a Saturday gives 6 % 7 + 1 = 7. Day of
    // month and day of week must both match.
    return yearMatches(d.year()) && m_month.test(size_t(d.month())) && m_dom.test(size_t(d.day()))
        && m_dow.test(size_t(dow));
}

bool Cron::matches(const QDateTime &t) const
{
    const QTime time = t.time();
    return dayMatches(t.date()) && m_hour.test(size_t(time.hour())) && m_min.test(size_t(time.minute()))
        && m_sec.test(size_t(time.second()));
}

// Gives an invalid QDateTime for invalid input or when nothing matches. The result is always later
// than after, because the search starts a second later with its milliseconds dropped.
QDateTime Cron::next(const QDateTime &after) const
{
    if (!after.isValid())
        return {};
    QDateTime start = after.addSecs(1);
    start.setTime(QTime(start.time().hour(), start.time().minute(), start.time().second()));
    QDate day = start.date();
    for (int i = 0; i < kSearchDays; ++i, day = day.addDays(1)) {
        // Past the last year of the window nothing can match. A year outside the window jumps to
        // 31 December, so the loop's addDays lands on 1 January, though each jump still uses one
        // iteration.
        if (m_yearFrom > 0) {
            if (day.year() >= m_yearFrom + int(m_years.size()))
                return {};
            if (!yearMatches(day.year())) {
                // Straight to the first day of the next year.
                day = QDate(day.year() + 1, 1, 1).addDays(-1);
                continue;
            }
        }
        if (!dayMatches(day))
            continue;
        // Only on the first day does the scan start from the start time; later days start at
        // midnight.
        const QTime from = day == start.date() ? start.time() : QTime(0, 0, 0);
        for (int h = from.hour(); h < 24; ++h) {
            if (!m_hour.test(size_t(h)))
                continue;
            const int m0 = h == from.hour() ? from.minute() : 0;
            for (int m = m0; m < 60; ++m) {
                if (!m_min.test(size_t(m)))
                    continue;
                const int s0 = (h == from.hour() && m == from.minute()) ? from.second() : 0;
                for (int s = s0; s < 60; ++s) {
                    if (!m_sec.test(size_t(s)))
                        continue;
                    // The copy of start keeps its time zone when the date and time are set.
                    QDateTime at = start;
                    at.setDate(day);
                    at.setTime(QTime(h, m, s));
                    // A local time skipped by a clock change is taken at the moment after the gap.
                    if (at.isValid() && at > after)
                        return at;
                }
            }
        }
    }
    return {};
}

} // namespace cloudsim
