/*
 * Asks the cloud whether a PC client is bound to the device's client id, and unbinds it. onReady
 * starts the check; a 200 answer's body goes through readBinding into the bound and clientVersion
 * properties, each of which signals only on a real change. clientUnbind posts the unbind, tells
 * the client over the device's server topic when the cloud agrees, then clears bound and emits
 * unbindFinished. Both answer handlers hold the controller through a QPointer and stop once it is
 * gone.
 */
#include "devices/pcswitch/client/PCSWClientController.h"

#include "cloud/HttpsUtils.h"
#include "cloud/RequestBodyModel.h"
#include "controls/Utils.h"
#include "messaging/MQTTState.h"

#include <QPointer>

PCSWClientController::PCSWClientController(QObject *parent)
    : SensorController(parent)
{}

void PCSWClientController::onReady()
{
    // The base setup runs first, so the check starts from a ready controller.
    SensorController::onReady();
    getNetData();
}

void PCSWClientController::setBound(bool bound)
{
    // Emits only on a real change, so repeated checks do not redraw the screen.
    if (m_bound == bound)
        return;
    m_bound = bound;
    Q_EMIT boundChanged();
}

void PCSWClientController::setClientVersion(const QString &version)
{
    if (m_clientVersion == version)
        return;
    m_clientVersion = version;
    Q_EMIT clientVersionChanged();
}

PCSWClientController::Binding PCSWClientController::readBinding(const QJsonValue &body)
{
    Binding b;
    const QJsonObject o = body.toObject();
    const QJsonValue bind = o.value(QStringLiteral("bind"));
    // Example: true or 1 count as bound; false, 0, the text "1" or a missing key count as not
    // bound.
    b.bound = bind.isBool() ? bind.toBool() : (bind.isDouble() && bind.toDouble() != 0);
    const QJsonValue version = o.value(QStringLiteral("pcVersion"));
    // A 200 answer without a text pcVersion sets the version to an empty text, replacing the
    // default "1.0.0".
    b.version = version.isString() ? version.toString() : QString();
    return b;
}

void PCSWClientController::getNetData(const CodeCallback &done)
{
    QPointer<PCSWClientController> self = this;
    HttpsUtils().post(RequestBodyModel::of(QStringLiteral("device/device_pcclient_checkbind"),
                                           QJsonObject{{"clientId", m_device.clientId}}),
                      [self, done](const QJsonObject &answer) {
                          // Once the controller is gone, done is not called either.
                          if (!self)
                              return;
                          const int code = answer.value(QStringLiteral("code")).toInt();
                          if (code == 200) {
                              const Binding b = readBinding(answer.value(QStringLiteral("body")));
                              self->setBound(b.bound);
                              self->setClientVersion(b.version);
                          }
                          if (done)
                              done(code);
                      },
                      {.context = this});
}

void PCSWClientController::clientUnbind(const DoneCallback &done)
{
    QPointer<PCSWClientController> self = this;
    HttpsUtils().post(
        RequestBodyModel::of(QStringLiteral("device/device_pc_health_unbind"),
                             QJsonObject{{"clientId", m_device.clientId}}),
        [self, done](const QJsonObject &answer) {
            // The loading indicator and the cloud's message are handled before the controller
            // check, so both happen even after the screen is gone.
            Utils::closeAllLoading();
            Utils::toast(answer.value(QStringLiteral("msg")).toString());
            if (!self)
                return;
            const bool unbound = answer.value(QStringLiteral("code")).toInt() == 200;
            // The client is told only when the cloud reported 200 and the device has a server
            // topic.
            if (unbound && !self->m_device.serverTopic.isEmpty()) {
                // The PC client listens on the device's server topic and drops its binding.
                const QJsonObject message{
                    {"t", "M2PC"},
                    {"s", "unbind"},
                    {"tk", getTK(self->m_device.token, self->m_device.productName, QStringLiteral("M2PC"))}};
                self->mqtt()->officePublishJson(self->m_device.serverTopic, message, 1);
            }
            // Cleared whatever the answer, so the screen shows the not-bound form after every
            // attempt.
            self->setBound(false);
            Q_EMIT self->unbindFinished(unbound);
            if (done)
                done(unbound);
        },
        {.sendCallback = [] { Utils::showLoading(); }, .context = this});
}
