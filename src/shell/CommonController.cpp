/*
 * Base for screen controllers. Each one takes the shared settings store from
 * CacheUtils::instance() at construction, tracks a tab index and follows the lifecycle onInit,
 * onReady, onClose, where onInit creates its MQTTState. getTK derives a hex digest from three
 * strings.
 */
#include "CommonController.h"

#include "CacheUtils.h"
#include "MQTTState.h"

#include <QCryptographicHash>

CommonController::CommonController(QObject *parent)
    : QObject(parent)
    , m_cache(CacheUtils::instance())
{
}

CommonController::~CommonController() = default;

void CommonController::setTabIndex(int index)
{
    // Setting the same index again emits nothing, so a binding that writes back does not loop.
    if (m_tabIndex == index)
        return;
    m_tabIndex = index;
    Q_EMIT tabIndexChanged();
}

MQTTState *CommonController::ensureMqttState()
{
    // Cheap: no broker client exists until the state is asked to connect.
    if (!m_mqttState) {
        // The controller is the parent, so the state is deleted with it; mqttStateChanged fires
        // only on this first creation.
        m_mqttState = new MQTTState(this);
        Q_EMIT mqttStateChanged();
    }
    return m_mqttState;
}

void CommonController::onInit()
{
    ensureMqttState();
}

void CommonController::onReady()
{
    // One-shot: readyChanged fires only on the first call.
    if (m_ready)
        return;
    m_ready = true;
    Q_EMIT readyChanged();
}

void CommonController::onClose()
{
    m_closed = true;
    Q_EMIT closed();
}

QString CommonController::getTK(const QString &token, const QString &productName, const QString &code)
{
    // The three strings are joined with no separator, encoded as UTF-8 and hashed with MD5, giving
    // 32 lowercase hex characters.
    const QByteArray joined = (token + productName + code).toUtf8();
    return QString::fromLatin1(QCryptographicHash::hash(joined, QCryptographicHash::Md5).toHex());
}
