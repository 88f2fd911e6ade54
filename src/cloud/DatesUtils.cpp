/*
 * Formats times for QML through one shared instance. time() reads the clock, date() turns a text,
 * a number or a date-time into local time and formats it, and humFormat() measures the distance
 * from now and picks one translated unit.
 */
#include "cloud/DatesUtils.h"

#include "core/LocaleState.h"

#include <QDateTime>
#include <QJSEngine>
#include <QQmlEngine>
#include <cmath>

DatesUtils *DatesUtils::create(QQmlEngine *, QJSEngine *)
{
    // Built on first use and returned to every engine that asks.
    static DatesUtils *utils = new DatesUtils;
    // C++ ownership keeps a QML engine from deleting the shared instance.
    QJSEngine::setObjectOwnership(utils, QJSEngine::CppOwnership);
    return utils;
}

qint64 DatesUtils::time(int len)
{
    const qint64 ms = QDateTime::currentMSecsSinceEpoch();
    return len == 10 ? ms / 1000 : ms;
}

QString DatesUtils::date(const QVariant &value, const QString &dateformat)
{
    QDateTime when;
    switch (value.typeId()) {
    case QMetaType::UnknownType:
        when = QDateTime::currentDateTime();
        break;
    case QMetaType::QString: {
        const QString text = value.toString().trimmed();
        if (text.isEmpty()) {
            when = QDateTime::currentDateTime();
            break;
        }
        QString iso = text;
        // A space at position 10 becomes "T", so text in the form yyyy-MM-dd HH:mm:ss parses as
        // ISO; the millisecond form is tried first.
        if (iso.size() > 10 && iso.at(10) == QLatin1Char(' '))
            iso[10] = QLatin1Char('T');
        when = QDateTime::fromString(iso, Qt::ISODateWithMs);
        if (!when.isValid())
            when = QDateTime::fromString(iso, Qt::ISODate);
        if (when.isValid())
            when = when.toLocalTime();
        break;
    }
    case QMetaType::QDateTime:
        when = value.toDateTime().toLocalTime();
        break;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double: {
        // Numbers from QML arrive as doubles; only whole numbers are times.
        const double d = value.toDouble();
        // Fractions, infinities, NaN and magnitudes over 9e15 give ""; 9e15 is below 2^53, so
        // every accepted double converts exactly.
        if (!std::isfinite(d) || std::floor(d) != d || std::abs(d) > 9e15)
            break;
        const qint64 n = qint64(d);
        // Counts digits of the absolute value: 1700000000 (10 digits) is seconds, 170000000 (9)
        // milliseconds.
        const bool seconds = QString::number(n < 0 ? -n : n).size() == 10;
        when = QDateTime::fromMSecsSinceEpoch(seconds ? n * 1000 : n);
        break;
    }
    default:
        break;
    }
    if (!when.isValid())
        return {};
    return when.toString(dateformat);
}

QString DatesUtils::humFormat(qint64 ms)
{
    return humFormat(ms, QDateTime::currentMSecsSinceEpoch());
}

QString DatesUtils::humFormat(qint64 ms, qint64 nowMs)
{
    const qint64 d = nowMs - ms;
    const qint64 s = d / 1000;
    auto unit = [](qint64 n, const char *key) { return QString::number(n) + LocaleState::tr(QString::fromUtf8(key)); };
    // 31103999 is one second short of 360 days; each branch divides the milliseconds by its unit,
    // so 45 days gives 1 month. Future times give a negative s and fall through to "刚刚", and 30 to
    // 59 seconds give seconds.
    if (s > 31103999)
        return unit(d / 31104000000LL, "年前");
    if (s > 2591999)
        return unit(d / 2592000000LL, "月前");
    if (s > 86399)
        return unit(d / 86400000LL, "天前");
    if (s > 3599)
        return unit(d / 3600000LL, "小时前");
    if (s > 59)
        return unit(d / 60000LL, "分钟前");
    if (s < 30)
        return LocaleState::tr(QStringLiteral("刚刚"));
    return unit(s, "秒前");
}
