#pragma once

#include "devices/common/SensorController.h"

#include <functional>

// Whether a PC client is bound to a device (the power-switch card, or a PC monitor, whose device
// is the PC client itself), and unbinding it. Only the device record's client id and topics are
// used, so any device record will do.
class PCSWClientController : public SensorController
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the PC client route")
    Q_PROPERTY(bool bound READ bound NOTIFY boundChanged)
    Q_PROPERTY(QString clientVersion READ clientVersion NOTIFY clientVersionChanged)
public:
    using CodeCallback = std::function<void(int code)>;
    using DoneCallback = std::function<void(bool unbound)>;

    explicit PCSWClientController(QObject *parent = nullptr);

    void onReady() override;

    bool bound() const { return m_bound; }
    QString clientVersion() const { return m_clientVersion; }

    // Asks the cloud whether a client is bound; done gets the answer's code. Any code but 200
    // leaves the screen's not-bound form with the default version.
    Q_INVOKABLE void getNetData() { getNetData({}); }
    void getNetData(const CodeCallback &done);
    // Unbinds the client through the cloud and, when the cloud agrees, tells the client itself
    // (it drops its binding). The screen shows the not-bound form afterwards either way.
    Q_INVOKABLE void clientUnbind() { clientUnbind({}); }
    void clientUnbind(const DoneCallback &done);

    // What a check-bind answer's body means: {"bind": true or 1, "pcVersion": text}.
    struct Binding
    {
        bool bound = false;
        QString version;
    };
    static Binding readBinding(const QJsonValue &body);

Q_SIGNALS:
    void boundChanged();
    void clientVersionChanged();
    void unbindFinished(bool unbound);

private:
    void setBound(bool bound);
    void setClientVersion(const QString &version);

    bool m_bound = false;
    QString m_clientVersion = QStringLiteral("1.0.0");
};
