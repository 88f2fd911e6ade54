/*
 * Reads a device's seeded record and applies incoming messages to its values, publishing them
 * through one object per device. fromJson checks each member's type and stops at the first bad
 * one. apply changes a caller's copy of Values by message code and product name. setValues then
 * swaps that copy in, signals each member that differs and finally updated().
 */
#include "messaging/SubDataModel.h"

#include <QJsonValue>

#include <cmath>
#include <optional>

namespace {

// Product name whose topics also follow the PCOFF, PC2M and PCSCR rules in apply().
const QString kPcHealth = QStringLiteral("pcHealth1");

// An integer member: a whole number or a boolean; missing or null gives the fallback.
std::optional<qint64> integerMember(const QJsonObject &map, QLatin1String key, qint64 fallback)
{
    // Absent or null gives the fallback, while nullopt means a wrong type, so callers can tell a
    // missing member from a bad one.
    const QJsonValue v = map.value(key);
    if (v.isUndefined() || v.isNull())
        return fallback;
    if (v.isBool())
        return v.toBool() ? 1 : 0;
    if (v.isDouble()) {
        const double d = v.toDouble();
        // Only finite whole numbers below 9e15 in magnitude convert, a range where doubles hold
        // integers exactly; 2.5 or 1e16 give nullopt.
        if (std::isfinite(d) && std::trunc(d) == d && std::fabs(d) < 9.0e15)
            return qint64(d);
    }
    return std::nullopt;
}

} // namespace

SubDataModel::SubDataModel(const QString &uuid, QObject *parent)
    : QObject(parent)
    , m_uuid(uuid)
{}

Result<SubDataModel::Values> SubDataModel::fromJson(const QJsonObject &map)
{
    Values out;
    // This tests whether a value came back, not the value itself, so an "init" of 0 passes; the
    // number is then discarded.
    if (!integerMember(map, QLatin1String("init"), 0))
        return Result<Values>::failure(QStringLiteral("init: expected an integer"));
    const struct
    {
        QLatin1String key;
        int *target;
    } ints[] = {
        {QLatin1String("onStatus"), &out.onStatus},
        {QLatin1String("otaStatus"), &out.otaStatus},
        {QLatin1String("sleepStatus"), &out.sleepStatus},
    };
    // Each member fails on a wrong type or on a value outside int, such as 3000000000.
    for (const auto &member : ints) {
        const auto v = integerMember(map, member.key, 0);
        if (!v || *v < INT_MIN || *v > INT_MAX)
            return Result<Values>::failure(QString(member.key) + QStringLiteral(": expected an integer"));
        *member.target = int(*v);
    }
    // A map sets both lastMsg and latestMsg; absent or null leaves both empty.
    const QJsonValue last = map.value(QLatin1String("lastMsg"));
    if (last.isObject()) {
        out.lastMsg = last.toObject();
        out.latestMsg = out.lastMsg;
    } else if (!last.isUndefined() && !last.isNull()) {
        return Result<Values>::failure(QStringLiteral("lastMsg: expected a map"));
    }
    const auto time = integerMember(map, QLatin1String("lastTime"), 0);
    if (!time)
        return Result<Values>::failure(QStringLiteral("lastTime: expected an integer"));
    out.lastTime = *time;
    return out;
}

void SubDataModel::apply(Values &values, const QString &productName, const OfficeMQTTModel &message, qint64 nowMs)
{
    const QString &t = message.t;
    const QJsonObject &payload = message.payload;
    // The rules are independent checks run in order, so one code can meet several of them.
    if (t == QLatin1String("OF") || t == QLatin1String("DVOFF"))
        values.onStatus = 0;
    if (productName == kPcHealth) {
        if (t == QLatin1String("PCOFF"))
            values.onStatus = 0;
        else if (t == QLatin1String("PC2M") || t == QLatin1String("PCSCR"))
            values.lastTime = nowMs;
    }
    if (t == QLatin1String("O")) {
        const QJsonValue s = payload.value(QLatin1String("s"));
        // A non-text "s" matches neither value and leaves otaStatus unchanged.
        if (s == QLatin1String("st"))
            values.otaStatus = 1;
        else if (s == QLatin1String("fin"))
            values.otaStatus = 0;
    }
    if (t == QLatin1String("SP")) {
        const QJsonValue m = payload.value(QLatin1String("m"));
        // Only a numeric "m" of 3 sets sleep; here only an "M" message clears it.
        if (m.isDouble() && m.toDouble() == 3.0)
            values.sleepStatus = 1;
    }
    // A status message marks the device online, awake and not updating, and stamps its time.
    if (t == QLatin1String("M")) {
        values.onStatus = 1;
        values.otaStatus = 0;
        values.sleepStatus = 0;
        values.lastMsg = payload;
        values.lastTime = nowMs;
    }
    // Every code, "M" or not, becomes the latest message.
    values.latestMsg = payload;
}

void SubDataModel::setValues(const Values &v)
{
    // The old values are kept to compare member by member; updated() fires even when nothing
    // differed.
    Values old = std::exchange(m_values, v);
    if (old.onStatus != v.onStatus)
        Q_EMIT onStatusChanged();
    if (old.otaStatus != v.otaStatus)
        Q_EMIT otaStatusChanged();
    if (old.sleepStatus != v.sleepStatus)
        Q_EMIT sleepStatusChanged();
    if (old.lastMsg != v.lastMsg)
        Q_EMIT lastMsgChanged();
    if (old.lastTime != v.lastTime)
        Q_EMIT lastTimeChanged();
    if (old.latestMsg != v.latestMsg)
        Q_EMIT latestMsgChanged();
    Q_EMIT updated();
}

void SubDataModel::setOnStatus(int onStatus)
{
    // Only onStatus changes here, and updated() is not emitted.
    if (m_values.onStatus == onStatus)
        return;
    m_values.onStatus = onStatus;
    Q_EMIT onStatusChanged();
}
