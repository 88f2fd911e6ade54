#pragma once

#include "messaging/SubDataModel.h" // also Result<>

#include <QHash>
#include <QJsonObject>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

// The device message state's data: the live state of every device, the broker connection state,
// the topics to subscribe and the broker address.
//
// Live states are per-device objects that are never removed. liveStatesChanged() fires only when a
// device is added to the map; a message for one device fires that device's own signals and the
// map-level liveStateChanged(uuid), so nothing that shows other devices is redrawn.
class MQTTClass : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Part of the device message state")
    Q_PROPERTY(QVariantMap liveStates READ liveStates NOTIFY liveStatesChanged)
    Q_PROPERTY(int mqttConnectState READ mqttConnectState WRITE setMqttConnectState NOTIFY mqttConnectStateChanged)
    Q_PROPERTY(QStringList topics READ topics WRITE setTopics NOTIFY topicsChanged)
    Q_PROPERTY(QString host READ host WRITE setHost NOTIFY brokerChanged)
    Q_PROPERTY(int port READ port WRITE setPort NOTIFY brokerChanged)
    Q_PROPERTY(bool secure READ secure WRITE setSecure NOTIFY brokerChanged)
public:
    // Connection states.
    enum : int { Disconnected = -1, Connecting = 0, Connected = 1, Provisioning = -3 };

    // Host, port and TLS come from the configuration.
    explicit MQTTClass(QObject *parent = nullptr);
    ~MQTTClass() override;

    // uuid → SubDataModel object.
    QVariantMap liveStates() const { return m_liveStatesMap; }
    // The record under a uuid, or null when no seed and no message made one yet.
    Q_INVOKABLE SubDataModel *liveState(const QString &uuid) const { return m_records.value(uuid); }
    // The record under a uuid, made empty (offline, nothing received) when missing.
    Q_INVOKABLE SubDataModel *ensureLiveState(const QString &uuid);
    // Seeds a fresh record from a map as SubDataModel::fromJson reads it; an existing object is
    // refilled in place, so whatever shows it keeps showing it. A malformed map changes nothing.
    Result<SubDataModel *> putLiveState(const QString &uuid, const QJsonObject &map);
    // Stores values under a uuid and notifies the record's and the map's observers.
    SubDataModel *storeLiveState(const QString &uuid, const SubDataModel::Values &values);
    const QHash<QString, SubDataModel *> &records() const { return m_records; }

    int mqttConnectState() const { return m_mqttConnectState; }
    Q_INVOKABLE void setMqttConnectState(int state);

    QStringList topics() const { return m_topics; }
    void setTopics(const QStringList &topics);

    QString host() const { return m_host; }
    void setHost(const QString &host);
    int port() const { return m_port; }
    void setPort(int port);
    bool secure() const { return m_secure; }
    void setSecure(bool secure);

Q_SIGNALS:
    void liveStatesChanged();
    void liveStateChanged(const QString &uuid);
    void mqttConnectStateChanged();
    void topicsChanged();
    void brokerChanged();

private:
    SubDataModel *insertRecord(const QString &uuid);

    QHash<QString, SubDataModel *> m_records;
    QVariantMap m_liveStatesMap;
    int m_mqttConnectState = Disconnected;
    QStringList m_topics;
    QString m_host;
    int m_port = 1315;
    bool m_secure = true;
};
