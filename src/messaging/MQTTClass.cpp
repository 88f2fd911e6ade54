/*
 * Keeps the per-device live-state records and the broker settings under the message state. Records
 * are made on first need through insertRecord and filled in place by storeLiveState, and nothing
 * here removes them. Setters drop equal values, so each signal marks a real change.
 */
#include "messaging/MQTTClass.h"

#include "core/Config.h"

#include <QJSEngine>

MQTTClass::MQTTClass(QObject *parent)
    : QObject(parent)
    , m_host(Config::mqttHost())
    , m_port(Config::mqttPort())
    , m_secure(Config::mqttSecure())
{}

MQTTClass::~MQTTClass() = default;

SubDataModel *MQTTClass::insertRecord(const QString &uuid)
{
    auto *record = new SubDataModel(uuid, this);
    // Screens hold these objects; the state owns them, never the QML engine.
    QJSEngine::setObjectOwnership(record, QJSEngine::CppOwnership);
    // The hash and the variant map are filled together, so liveState() and the liveStates property
    // name the same objects.
    m_records.insert(uuid, record);
    m_liveStatesMap.insert(uuid, QVariant::fromValue(record));
    return record;
}

SubDataModel *MQTTClass::ensureLiveState(const QString &uuid)
{
    if (SubDataModel *record = m_records.value(uuid))
        return record;
    SubDataModel *record = insertRecord(uuid);
    // The map signal fires only for a record made here; an existing record is returned without any
    // signal.
    Q_EMIT liveStatesChanged();
    return record;
}

Result<SubDataModel *> MQTTClass::putLiveState(const QString &uuid, const QJsonObject &map)
{
    Result<SubDataModel::Values> values = SubDataModel::fromJson(map);
    if (!values)
        return Result<SubDataModel *>::failure(uuid + QStringLiteral(": ") + values.error());
    return storeLiveState(uuid, values.value());
}

SubDataModel *MQTTClass::storeLiveState(const QString &uuid, const SubDataModel::Values &values)
{
    SubDataModel *record = m_records.value(uuid);
    const bool added = record == nullptr;
    if (added)
        record = insertRecord(uuid);
    // Values go in before liveStatesChanged, so a map observer that picks up the new record
    // already sees it filled.
    record->setValues(values);
    if (added)
        Q_EMIT liveStatesChanged();
    // This fires on every store, for a new record or an old one.
    Q_EMIT liveStateChanged(uuid);
    return record;
}

void MQTTClass::setMqttConnectState(int state)
{
    if (m_mqttConnectState == state)
        return;
    m_mqttConnectState = state;
    Q_EMIT mqttConnectStateChanged();
}

void MQTTClass::setTopics(const QStringList &topics)
{
    if (m_topics == topics)
        return;
    m_topics = topics;
    Q_EMIT topicsChanged();
}

void MQTTClass::setHost(const QString &host)
{
    if (m_host == host)
        return;
    m_host = host;
    // Host, port and TLS share one signal, so a change of any of them reaches the same observers.
    Q_EMIT brokerChanged();
}

void MQTTClass::setPort(int port)
{
    if (m_port == port)
        return;
    m_port = port;
    Q_EMIT brokerChanged();
}

void MQTTClass::setSecure(bool secure)
{
    if (m_secure == secure)
        return;
    m_secure = secure;
    Q_EMIT brokerChanged();
}
