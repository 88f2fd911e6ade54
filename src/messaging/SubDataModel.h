#pragma once

#include "cloud/Result.h"
#include "messaging/OfficeMQTTModel.h"

#include <QJsonObject>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

// The live state of one device, kept under its uuid for as long as the application runs. One
// object per device, so that a message for one device redraws only what shows that device: each
// member has its own change signal, and updated() tells that a message (or a seed) was stored.
class SubDataModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Live states belong to the device message state")
    Q_PROPERTY(QString uuid READ uuid CONSTANT)
    Q_PROPERTY(int onStatus READ onStatus NOTIFY onStatusChanged)
    Q_PROPERTY(int otaStatus READ otaStatus NOTIFY otaStatusChanged)
    Q_PROPERTY(int sleepStatus READ sleepStatus NOTIFY sleepStatusChanged)
    Q_PROPERTY(QJsonObject lastMsg READ lastMsg NOTIFY lastMsgChanged)
    Q_PROPERTY(qint64 lastTime READ lastTime NOTIFY lastTimeChanged)
    Q_PROPERTY(QJsonObject latestMsg READ latestMsg NOTIFY latestMsgChanged)
public:
    // The record's members, in their order: online, updating, asleep, last status and its time (ms
    // since 1970), latest message of any code.
    struct Values
    {
        int onStatus = 0;
        int otaStatus = 0;
        int sleepStatus = 0;
        QJsonObject lastMsg;
        qint64 lastTime = 0;
        QJsonObject latestMsg;

        bool operator==(const Values &) const = default;
    };

    explicit SubDataModel(const QString &uuid, QObject *parent = nullptr);

    // Reads "init" (not kept), "onStatus", "otaStatus", "sleepStatus" (integers; booleans count as
    // 1 and 0), "lastMsg" (a map; it sets both lastMsg and latestMsg) and "lastTime". Missing or
    // null members take 0 or the empty map; a member of another type fails the whole record.
    static Result<Values> fromJson(const QJsonObject &map);

    // The receive rules for one message on a topic of the given product (the topic's second part).
    static void apply(Values &values, const QString &productName, const OfficeMQTTModel &message, qint64 nowMs);

    QString uuid() const { return m_uuid; }
    const Values &values() const { return m_values; }
    int onStatus() const { return m_values.onStatus; }
    int otaStatus() const { return m_values.otaStatus; }
    int sleepStatus() const { return m_values.sleepStatus; }
    QJsonObject lastMsg() const { return m_values.lastMsg; }
    qint64 lastTime() const { return m_values.lastTime; }
    QJsonObject latestMsg() const { return m_values.latestMsg; }

    // Replaces every member; each changed member signals, then updated() once.
    void setValues(const Values &values);
    void setOnStatus(int onStatus);

Q_SIGNALS:
    void onStatusChanged();
    void otaStatusChanged();
    void sleepStatusChanged();
    void lastMsgChanged();
    void lastTimeChanged();
    void latestMsgChanged();
    void updated();

private:
    const QString m_uuid;
    Values m_values;
};
