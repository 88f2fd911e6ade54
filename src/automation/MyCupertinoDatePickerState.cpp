/*
 * Keeps the wheel picker's chosen fields as plain integers, seeded from initial, and derives each
 * wheel's entries from them. QML asks columns() for the wheels, then entryCount, entryText and
 * currentIndex per wheel, and calls choose() when a wheel settles. A change of year or month
 * recomputes the month length and may move the chosen day back, reported through dayWheelMoved.
 * Unit words and month names fall back to built-in English defaults unless a map was given.
 */
#include "automation/MyCupertinoDatePickerState.h"

namespace {

// Default month names, looked up by month minus one.
const char *const kMonthDefaults[12] = {"January", "February", "March",     "April",   "May",      "June",
                                        "July",    "August",   "September", "October", "November", "December"};

// Case matters: 'M' is the month wheel and 'm' the minute wheel.
QString wheelOfLetter(QChar letter)
{
    switch (letter.unicode()) {
    case 'y':
        return QStringLiteral("year");
    case 'M':
        return QStringLiteral("month");
    case 'd':
        return QStringLiteral("day");
    case 'H':
        return QStringLiteral("hours");
    case 'm':
        return QStringLiteral("min");
    case 's':
        return QStringLiteral("sec");
    default:
        return {};
    }
}

} // namespace

MyCupertinoDatePickerState::MyCupertinoDatePickerState(QObject *parent)
    : QObject(parent)
{
    setInitial(QDateTime::currentDateTime());
}

int MyCupertinoDatePickerState::_getLeapYear(int year, int month)
{
    switch (month) {
    case 4:
    case 6:
    case 9:
    case 11:
        return 30;
    case 2:
        return ((year % 4 == 0 && year % 100 != 0) || year % 400 == 0) ? 29 : 28;
    default:
        return 31;
    }
}

void MyCupertinoDatePickerState::setInitial(const QDateTime &initial)
{
    // The default QDateTime is invalid, so the first call from the constructor always gets past
    // this check.
    if (m_initial == initial && m_initial.isValid())
        return;
    // An invalid value falls back to the current time instead of being stored.
    m_initial = initial.isValid() ? initial : QDateTime::currentDateTime();
    m_year = m_initial.date().year();
    m_month = m_initial.date().month();
    m_day = m_initial.date().day();
    m_hour = m_initial.time().hour();
    m_minute = m_initial.time().minute();
    m_second = m_initial.time().second();
    // Example: moving from the default length 31 to 2024-02-10 gives 29, so daysInMonthChanged
    // fires as well.
    const int length = _getLeapYear(m_year, m_month);
    const bool lengthChanged = length != m_daysInMonth;
    m_daysInMonth = length;
    Q_EMIT initialChanged();
    Q_EMIT chosenChanged();
    if (lengthChanged)
        Q_EMIT daysInMonthChanged();
}

void MyCupertinoDatePickerState::setMinYear(int year)
{
    if (m_minYear == year)
        return;
    m_minYear = year;
    // The chosen year is not clamped here; currentIndex clamps where the wheel stands instead.
    Q_EMIT yearsChanged();
}

void MyCupertinoDatePickerState::setMaxYear(int year)
{
    if (m_maxYear == year)
        return;
    m_maxYear = year;
    Q_EMIT yearsChanged();
}

void MyCupertinoDatePickerState::setColumnFormat(const QString &format)
{
    if (m_columnFormat == format)
        return;
    m_columnFormat = format;
    Q_EMIT columnsChanged();
}

void MyCupertinoDatePickerState::setUnitLabels(const QVariantMap &labels)
{
    m_unitLabels = labels;
    // The flag stays set, so a later empty map still means no unit words rather than the defaults.
    m_unitLabelsGiven = true;
    Q_EMIT labelsChanged();
}

void MyCupertinoDatePickerState::setMonthNames(const QVariantMap &names)
{
    m_monthNames = names;
    m_monthNamesGiven = true;
    Q_EMIT labelsChanged();
}

QStringList MyCupertinoDatePickerState::columns() const
{
    QStringList out;
    // Each matching letter adds a wheel, repeats included: "y-M-d H:m" gives year, month, day,
    // hours and min.
    for (const QChar ch : m_columnFormat) {
        const QString wheel = wheelOfLetter(ch);
        if (!wheel.isEmpty())
            out << wheel;
    }
    return out;
}

QString MyCupertinoDatePickerState::unitWord(const QString &wheel) const
{
    // Given but empty: no unit words at all.
    if (m_unitLabelsGiven && m_unitLabels.isEmpty())
        return {};
    // A given map that lacks the wheel still falls back to the defaults below.
    if (m_unitLabels.contains(wheel))
        return m_unitLabels.value(wheel).toString();
    if (wheel == QLatin1String("hours"))
        return QStringLiteral("hours");
    if (wheel == QLatin1String("min"))
        return QStringLiteral("min.");
    if (wheel == QLatin1String("sec"))
        return QStringLiteral("sec.");
    // Year, month and day have no default unit word.
    return {};
}

QString MyCupertinoDatePickerState::monthName(int month) const
{
    if (month < 1 || month > 12)
        return {};
    if (m_monthNamesGiven && m_monthNames.isEmpty())
        return {};
    // Keys are decimal month numbers, so {"2":"Feb"} renames only February and March stays
    // "March".
    const QString key = QString::number(month);
    if (m_monthNames.contains(key))
        return m_monthNames.value(key).toString();
    return QString::fromLatin1(kMonthDefaults[month - 1]);
}

int MyCupertinoDatePickerState::entryCount(const QString &wheel) const
{
    // With the defaults 2000 and 2100 this is 100 entries, 2000 to 2099.
    if (wheel == QLatin1String("year"))
        return yeardi();
    if (wheel == QLatin1String("month"))
        return 12;
    if (wheel == QLatin1String("day"))
        return m_daysInMonth;
    if (wheel == QLatin1String("hours"))
        return 24;
    if (wheel == QLatin1String("min") || wheel == QLatin1String("sec"))
        return 60;
    // An unknown wheel has no entries, which also makes choose() ignore it.
    return 0;
}

QString MyCupertinoDatePickerState::entryText(const QString &wheel, int index) const
{
    auto withUnit = [this, &wheel](const QString &value) {
        const QString unit = unitWord(wheel);
        return unit.isEmpty() ? value : value + QLatin1Char(' ') + unit;
    };
    if (wheel == QLatin1String("year"))
        return withUnit(QString::number(m_minYear + index));
    if (wheel == QLatin1String("month")) {
        const QString name = monthName(index + 1);
        // Without a name, for example when an empty map was given, the month shows as its number.
        return withUnit(name.isEmpty() ? QString::number(index + 1) : name);
    }
    if (wheel == QLatin1String("day"))
        return withUnit(QString::number(index + 1));
    // Hours, minutes and seconds start at zero, so index 5 of "min" reads "5 min." with the
    // defaults.
    return withUnit(QString::number(index));
}

int MyCupertinoDatePickerState::currentIndex(const QString &wheel) const
{
    if (wheel == QLatin1String("year"))
        return qBound(0, m_year - m_minYear, qMax(0, yeardi() - 1));
    if (wheel == QLatin1String("month"))
        return m_month - 1;
    if (wheel == QLatin1String("day"))
        return m_day - 1;
    if (wheel == QLatin1String("hours"))
        return m_hour;
    if (wheel == QLatin1String("min"))
        return m_minute;
    if (wheel == QLatin1String("sec"))
        return m_second;
    return 0;
}

void MyCupertinoDatePickerState::followMonthLength()
{
    const int length = _getLeapYear(m_year, m_month);
    if (length == m_daysInMonth)
        return;
    // Example: 31 January 2023, then February chosen: length 28, so the day becomes 28 and the
    // wheel is told to move to entry 27.
    const bool dayMoves = m_day > length;
    if (dayMoves)
        m_day = length;
    m_daysInMonth = length;
    // The day wheel gets its new entry count before it is told where to stand.
    Q_EMIT daysInMonthChanged();
    if (dayMoves)
        Q_EMIT dayWheelMoved(m_day - 1);
}

void MyCupertinoDatePickerState::choose(const QString &wheel, int index)
{
    // Out-of-range indexes and unknown wheels leave the state and the signals untouched.
    if (index < 0 || index >= entryCount(wheel))
        return;
    if (wheel == QLatin1String("year")) {
        m_year = m_minYear + index;
        // Year and month change the month length; the other wheels cannot, so they skip this.
        followMonthLength();
    } else if (wheel == QLatin1String("month")) {
        m_month = index + 1;
        followMonthLength();
    } else if (wheel == QLatin1String("day")) {
        m_day = index + 1;
    } else if (wheel == QLatin1String("hours")) {
        m_hour = index;
    } else if (wheel == QLatin1String("min")) {
        m_minute = index;
    } else if (wheel == QLatin1String("sec")) {
        m_second = index;
    } else {
        return;
    }
    Q_EMIT chosenChanged();
    Q_EMIT dateTimeChanged(dateTimeToString());
}

QString MyCupertinoDatePickerState::dateTimeToString() const
{
    // Every field is zero-padded: year 2024, month 3, day 5, 7:09 gives "2024-03-05 07:09".
    return QStringLiteral("%1-%2-%3 %4:%5")
        .arg(m_year, 4, 10, QLatin1Char('0'))
        .arg(m_month, 2, 10, QLatin1Char('0'))
        .arg(m_day, 2, 10, QLatin1Char('0'))
        .arg(m_hour, 2, 10, QLatin1Char('0'))
        .arg(m_minute, 2, 10, QLatin1Char('0'));
}
