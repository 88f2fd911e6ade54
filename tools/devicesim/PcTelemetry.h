#pragma once

#include <QElapsedTimer>
#include <QJsonObject>
#include <QObject>
#include <QTimer>

#include <functional>

// A computer's changing figures as its PC client reports them, and the PC client's side of the
// "M2PC" conversation: after "start" it pushes the asked kind (the summary, with a screen thumbnail
// now and then, or one detail kind) 0.5 to 1.8 s apart, as a real client on a busy computer does,
// until "stop"; after "unbind" it signs off and unbinds itself.
namespace devicesim {

class PcTelemetry
{
public:
    explicit PcTelemetry(bool laptop);
    bool laptop() const { return m_laptop; }

    void step(); // one second of change
    double cpuLoad() const { return m_cpu; }
    double ramLoad() const { return m_ram; }
    QJsonArray homeDisk() const; // [load percent, total MB, warnings] for the card's status

    QJsonObject summary(const QString &version, const QString &platform, qint64 uptimeSeconds) const;
    QJsonObject detail(const QString &kind) const; // "cpu", "gpu", "hdd", "net", "batt", "mbd"
    QJsonObject thumbnail(int frame) const;        // {"t": "PCSCR", "img": base64 PNG}

private:
    bool m_laptop;
    double m_cpu = 18;
    double m_gpu = 6;
    double m_ram = 41;
    double m_cpuTemp = 46;
    double m_gpuTemp = 39;
    double m_boardTemp = 36;
    int m_battery = 87;
    qint64 m_up = 1200;
    qint64 m_down = 48000;
};

class PcClientAgent : public QObject
{
    Q_OBJECT
public:
    using Publish = std::function<bool(const QJsonObject &)>;
    PcClientAgent(PcTelemetry *telemetry, QString version, QString platform, Publish publish,
                  std::function<qint64()> uptime, QObject *parent = nullptr);

    // The version the client reports (an outdated one brings the application's update hint).
    void setVersion(const QString &version) { m_version = version; }
    QString version() const { return m_version; }
    // Called after "unbind": the owner takes the client off the broker for good.
    void setOnUnbind(std::function<void()> onUnbind) { m_onUnbind = std::move(onUnbind); }
    QString kind() const { return m_kind; }

    // An "M2PC" request whose command token has been checked.
    void handle(const QJsonObject &request);
    void stopPushing();
    // The computer goes off: "PCOFF" and silence.
    void signOff();
    bool pushing() const { return m_push.isActive(); }

private:
    void push();

    PcTelemetry *m_telemetry;
    QString m_version;
    QString m_platform;
    Publish m_publish;
    std::function<qint64()> m_uptime;
    void scheduleNext();

    QTimer m_push;
    std::function<void()> m_onUnbind;
    QString m_kind = QStringLiteral("all");
    int m_frame = 0;
};

} // namespace devicesim
