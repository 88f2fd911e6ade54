#pragma once

#include "devices/common/SensorController.h"
#include "devices/pcswitch/details/PcswDetailModel.h"

#include <QHash>
#include <QImage>
#include <QJsonArray>
#include <QJsonObject>
#include <QPointer>
#include <QVariantList>
#include <QVariantMap>
#include <functional>

class EasyRefreshController;

// The controller of the PC power-switch card's screen and of its detail screen (one instance
// shared between them), and of the PC monitor's screen. It sends the power commands, asks the PC
// client to push telemetry, and folds the card's live-state record into display fields whenever a
// message for the card arrives: the power state, the state line, the case temperature and signal,
// the telemetry summary, the panels to show, and the detail rows of every hardware area.
//
// Figures that are missing, -99 (not available) or of the wrong shape leave the previous value in
// place. The fields change in groups (state, telemetry, panels, items); each group signals once per
// fold, so one message redraws the screen once.
class PCSWController : public SensorController
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Created by the route")
    Q_PROPERTY(EasyRefreshController *refreshController READ refreshController CONSTANT)

    // --- card and PC state ---
    Q_PROPERTY(bool otaStatus READ otaStatus NOTIFY stateChanged)
    Q_PROPERTY(bool sleeping READ sleeping NOTIFY stateChanged)
    Q_PROPERTY(bool online READ online NOTIFY stateChanged)
    Q_PROPERTY(bool autoPowerOn READ autoPowerOn NOTIFY stateChanged)
    Q_PROPERTY(bool pcOn READ pcOn NOTIFY stateChanged)
    Q_PROPERTY(int lockState READ lockState NOTIFY stateChanged)
    Q_PROPERTY(int rssi READ rssi NOTIFY stateChanged)
    Q_PROPERTY(QString boxTemp READ boxTemp NOTIFY stateChanged)
    Q_PROPERTY(QString stateText READ stateText NOTIFY stateChanged)
    // "grey", "red" (the shutdown seems stuck) or "orange" (the shutdown state is about to reset).
    Q_PROPERTY(QString stateColor READ stateColor NOTIFY stateChanged)
    Q_PROPERTY(qint64 upSeconds READ upSeconds NOTIFY stateChanged)
    // The line as shown: stateText, then ": " and the running time when there is one.
    Q_PROPERTY(QString stateLine READ stateLine NOTIFY stateChanged)
    Q_PROPERTY(qint64 uptimeSeenAt READ uptimeSeenAt NOTIFY stateChanged)
    Q_PROPERTY(bool clientOnline READ clientOnline NOTIFY stateChanged)
    Q_PROPERTY(bool clientOutdated READ clientOutdated NOTIFY stateChanged)
    Q_PROPERTY(QString requiredVersion READ requiredVersion NOTIFY stateChanged)
    Q_PROPERTY(QVariantMap minClientVersions READ minClientVersionsMap CONSTANT)

    // --- the screen thumbnail ---
    Q_PROPERTY(QString screenImage READ screenImage NOTIFY screenImageChanged)
    // The decoded thumbnail; null until a thumbnail decodes (the device icon stands in).
    Q_PROPERTY(QImage screenPicture READ screenPicture NOTIFY screenPictureChanged)
    Q_PROPERTY(bool hasScreenPicture READ hasScreenPicture NOTIFY screenPictureChanged)

    // --- telemetry summary ---
    Q_PROPERTY(double cpuLoad READ cpuLoad NOTIFY telemetryChanged)
    Q_PROPERTY(double gpuLoad READ gpuLoad NOTIFY telemetryChanged)
    Q_PROPERTY(double ramLoad READ ramLoad NOTIFY telemetryChanged)
    Q_PROPERTY(double hddLoad READ hddLoad NOTIFY telemetryChanged)
    Q_PROPERTY(QString cpuTemp READ cpuTemp NOTIFY telemetryChanged)
    Q_PROPERTY(QString gpuTemp READ gpuTemp NOTIFY telemetryChanged)
    Q_PROPERTY(QString hddTemp READ hddTemp NOTIFY telemetryChanged)
    Q_PROPERTY(QString boardTemp READ boardTemp NOTIFY telemetryChanged)
    Q_PROPERTY(QString cpuPower READ cpuPower NOTIFY telemetryChanged)
    Q_PROPERTY(QString ramTotal READ ramTotal NOTIFY telemetryChanged)
    Q_PROPERTY(QString ramFree READ ramFree NOTIFY telemetryChanged)
    Q_PROPERTY(QString hddTotal READ hddTotal NOTIFY telemetryChanged)
    Q_PROPERTY(QString hddFree READ hddFree NOTIFY telemetryChanged)
    Q_PROPERTY(int hddWarn READ hddWarn NOTIFY telemetryChanged)
    Q_PROPERTY(QString uploadSpeed READ uploadSpeed NOTIFY telemetryChanged)
    Q_PROPERTY(QString downloadSpeed READ downloadSpeed NOTIFY telemetryChanged)
    Q_PROPERTY(bool charging READ charging NOTIFY telemetryChanged)
    Q_PROPERTY(int batteryPercent READ batteryPercent NOTIFY telemetryChanged)
    Q_PROPERTY(QString loadAverage READ loadAverage NOTIFY telemetryChanged)

    // --- panels ---
    Q_PROPERTY(bool showCpu READ showCpu NOTIFY panelsChanged)
    Q_PROPERTY(bool showGpu READ showGpu NOTIFY panelsChanged)
    Q_PROPERTY(bool showRam READ showRam NOTIFY panelsChanged)
    Q_PROPERTY(bool showHdd READ showHdd NOTIFY panelsChanged)
    Q_PROPERTY(bool showNet READ showNet NOTIFY panelsChanged)
    Q_PROPERTY(bool showBattery READ showBattery NOTIFY panelsChanged)
    Q_PROPERTY(bool showBoard READ showBoard NOTIFY panelsChanged)
    Q_PROPERTY(bool showOs READ showOs NOTIFY panelsChanged)

    // --- detailed telemetry ---
    Q_PROPERTY(QVariantList cpuItems READ cpuItems NOTIFY itemsChanged)
    Q_PROPERTY(QVariantList gpuItems READ gpuItems NOTIFY itemsChanged)
    Q_PROPERTY(QVariantList hddItems READ hddItems NOTIFY itemsChanged)
    Q_PROPERTY(QVariantList netItems READ netItems NOTIFY itemsChanged)
    Q_PROPERTY(QVariantList battItems READ battItems NOTIFY itemsChanged)
    Q_PROPERTY(QVariantMap boardItem READ boardItem NOTIFY itemsChanged)

public:
    // The fold of the card's screen, or the PC monitor's (no card status, "RAM" instead of
    // "Uptime", the "newWindows" platform key).
    enum class Fold { PowerSwitch, PcMonitor };
    Q_ENUM(Fold)

    using Clock = std::function<qint64()>; // milliseconds since 1970

    explicit PCSWController(QObject *parent = nullptr);
    ~PCSWController() override;

    void onInit() override;
    void onClose() override;

    void setFold(Fold fold) { m_fold = fold; }
    Fold fold() const { return m_fold; }
    // Where "now" comes from (tests drive simulated time); the default is the system clock.
    void setClock(Clock clock);
    qint64 nowMs() const { return m_clock(); }
    // The minimum PC client version per platform, in the table's order.
    static const QList<QPair<QString, QString>> &minClientVersions();
    static QVariantMap minClientVersionsMap();

    // --- operations ---
    // Asks the PC client to push telemetry of one kind ("all", "cpu", "gpu", "hdd", "net", "batt", "mbd").
    Q_INVOKABLE void pcPush(const QString &kind);
    // Asks the PC client to stop pushing (at least once).
    Q_INVOKABLE void pcStop();
    Q_INVOKABLE void pcDataClear();
    // The fold, run with the device's live-state record at every message; answers the record.
    Q_INVOKABLE SubDataModel *pullData(SubDataModel *record);
    void pullValues(const SubDataModel::Values &values);
    void updateFlowMsg(const QJsonObject &message);
    void updateBox(const QJsonObject &payload);
    void blockIsShow();
    void showCpuItem(const QJsonArray &list);
    void showGpuItem(const QJsonArray &list);
    void showHDDItem(const QJsonArray &list);
    void showNetworkItem(const QJsonArray &list);
    void showBattItem(const QJsonArray &list);
    void showMBDItem(const QJsonObject &payload);

    // The rows of one detail kind ("os", "cpu", "gpu", "hdd", "net", "batt", "mbd"); kept with the
    // controller so that a page keeps its rows while messages of other kinds arrive.
    Q_INVOKABLE PcswDetailModel *detailModel(const QString &kind);
    // Opening a detail page switches the PC client to that kind; "os" needs no switch.
    Q_INVOKABLE void openDetail(const QString &kind, const QString &title);
    // Leaving a detail page (its back button or the system back action) switches back to "all".
    Q_INVOKABLE void leaveDetail();

    // Opens the card's settings screen with the device record.
    Q_INVOKABLE void openSettings() const;
    // Opens the maker's PC client update page in the browser (the update hint).
    Q_INVOKABLE void openClientUpdatePage() const;
    // Opens the history chart of one summary figure (PcTelemetryHistory::Figure).
    Q_INVOKABLE void openHistory(int figure);

    // The thermometer of the header: a whole number below 61 is green (other texts count as 0).
    Q_INVOKABLE static bool boxTempHot(const QString &boxTemp);

    // --- read access ---
    EasyRefreshController *refreshController() const { return m_refresh; }
    bool otaStatus() const { return m_otaStatus; }
    bool sleeping() const { return m_sleeping; }
    bool online() const { return m_online; }
    bool autoPowerOn() const { return m_autoPowerOn; }
    bool pcOn() const { return m_pcOn; }
    int lockState() const { return m_lockState; }
    int rssi() const { return m_rssi; }
    QString boxTemp() const { return m_boxTemp; }
    QString stateText() const { return m_stateText; }
    QString stateColor() const { return m_stateColor; }
    qint64 upSeconds() const { return m_upSeconds; }
    QString stateLine() const;
    qint64 uptimeSeenAt() const { return m_uptimeSeenAt; }
    bool clientOnline() const { return m_clientOnline; }
    bool clientOutdated() const { return m_clientOutdated; }
    QString requiredVersion() const { return m_requiredVersion; }
    QString screenImage() const { return m_screenImage; }
    QImage screenPicture() const { return m_screenPicture; }
    bool hasScreenPicture() const { return !m_screenPicture.isNull(); }
    double cpuLoad() const { return m_cpuLoad; }
    double gpuLoad() const { return m_gpuLoad; }
    double ramLoad() const { return m_ramLoad; }
    double hddLoad() const { return m_hddLoad; }
    QString cpuTemp() const { return m_cpuTemp; }
    QString gpuTemp() const { return m_gpuTemp; }
    QString hddTemp() const { return m_hddTemp; }
    QString boardTemp() const { return m_boardTemp; }
    QString cpuPower() const { return m_cpuPower; }
    QString ramTotal() const { return m_ramTotal; }
    QString ramFree() const { return m_ramFree; }
    QString hddTotal() const { return m_hddTotal; }
    QString hddFree() const { return m_hddFree; }
    int hddWarn() const { return m_hddWarn; }
    QString uploadSpeed() const { return m_uploadSpeed; }
    QString downloadSpeed() const { return m_downloadSpeed; }
    bool charging() const { return m_charging; }
    int batteryPercent() const { return m_batteryPercent; }
    QString loadAverage() const { return m_loadAverage; }
    bool showCpu() const { return m_showCpu; }
    bool showGpu() const { return m_showGpu; }
    bool showRam() const { return m_showRam; }
    bool showHdd() const { return m_showHdd; }
    bool showNet() const { return m_showNet; }
    bool showBattery() const { return m_showBattery; }
    bool showBoard() const { return m_showBoard; }
    bool showOs() const { return m_showOs; }
    QVariantList cpuItems() const { return m_cpuItems; }
    QVariantList gpuItems() const { return m_gpuItems; }
    QVariantList hddItems() const { return m_hddItems; }
    QVariantList netItems() const { return m_netItems; }
    QVariantList battItems() const { return m_battItems; }
    QVariantMap boardItem() const { return m_boardItem; }

Q_SIGNALS:
    void stateChanged();
    void telemetryChanged();
    void panelsChanged();
    void itemsChanged();
    void screenImageChanged();
    void screenPictureChanged();
    // A publish to the PC client (tests and the benchmark follow the conversation).
    void pcRequested(const QJsonObject &request);

private:
    enum Group { State = 1, Telemetry = 2, Panels = 4, Items = 8 };
    template<typename T>
    void assign(T &member, const T &value, Group group)
    {
        if (member == value)
            return;
        member = value;
        m_dirty |= group;
    }
    void flush();
    void foldPowerSwitch(const SubDataModel::Values &values);
    void foldPcMonitor(const SubDataModel::Values &values);
    void foldClientMessage(const QJsonObject &latest, bool hasVersionKey);
    void stateLineOf(const SubDataModel::Values &values);
    void buildDetails(const QJsonObject &latest);
    void setScreenImage(const QString &image);
    void followRecord();
    bool publishToClient(const QJsonObject &request, int qualityOfService);

    Fold m_fold = Fold::PowerSwitch;
    Clock m_clock;
    QPointer<EasyRefreshController> m_refresh;
    QPointer<SubDataModel> m_followed;
    int m_dirty = 0;

    bool m_otaStatus = false;
    bool m_sleeping = false;
    bool m_online = false;
    bool m_autoPowerOn = false;
    bool m_pcOn = false;
    int m_lockState = -1;
    int m_rssi = 0;
    QString m_boxTemp = QStringLiteral("0");
    QString m_stateText;
    QString m_stateColor = QStringLiteral("grey");
    qint64 m_upSeconds = 0;
    qint64 m_uptimeSeenAt = 0;
    bool m_clientOnline = false;
    bool m_clientOutdated = false;
    QString m_requiredVersion;
    QString m_screenImage;
    QImage m_screenPicture;
    int m_decodeGeneration = 0;

    double m_cpuLoad = -1;
    double m_gpuLoad = -1;
    double m_ramLoad = -1;
    double m_hddLoad = -1;
    QString m_cpuTemp = QStringLiteral("_");
    QString m_gpuTemp = QStringLiteral("_");
    QString m_hddTemp = QStringLiteral("_");
    QString m_boardTemp = QStringLiteral("_");
    QString m_cpuPower = QStringLiteral("_");
    QString m_ramTotal = QStringLiteral("_");
    QString m_ramFree = QStringLiteral("_");
    QString m_hddTotal = QStringLiteral("_");
    QString m_hddFree = QStringLiteral("_");
    int m_hddWarn = 0;
    QString m_uploadSpeed = QStringLiteral("_");
    QString m_downloadSpeed = QStringLiteral("_");
    bool m_charging = false;
    int m_batteryPercent = -99;
    QString m_loadAverage;

    bool m_showCpu = false;
    bool m_showGpu = false;
    bool m_showRam = false;
    bool m_showHdd = false;
    bool m_showNet = false;
    bool m_showBattery = false;
    bool m_showBoard = false;
    bool m_showOs = false;

    QVariantList m_cpuItems;
    QVariantList m_gpuItems;
    QVariantList m_hddItems;
    QVariantList m_netItems;
    QVariantList m_battItems;
    QVariantMap m_boardItem{{QStringLiteral("name"), QStringLiteral("/")},
                            {QStringLiteral("temp"), QStringLiteral("/")},
                            {QStringLiteral("fan"), QVariantList()}};

    QHash<QString, PcswDetailModel *> m_details;
    QString m_openDetail;
    int m_detailRouteId = -1;
    QMetaObject::Connection m_detailWatch;
};
