#pragma once

#include "automation/PCSWSceneModel.h"
#include "automation/SceneJobListModel.h"
#include "controls/EasyRefreshController.h"
#include "devices/common/SensorController.h"

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QStringList>
#include <QVariantList>
#include <functional>

// What sets the job controllers of the device kinds apart; everything else is one implementation.
struct SceneKind
{
    // The device route the job screens sit under ("/sensor/pcsw").
    QString routeBase;
    // Translation keys of the commands a job can send, in the order of the add screen.
    QStringList actionKeys;
    // The command's member ("s" or "on") and its value for each command index.
    QString payloadKey;
    QList<int> payloadValues;
    // The payload carries "job": 1 (the card tells a timed command from a user's).
    bool payloadJobFlag = false;
    // "job/list" names the device by "clientId" as well as "token".
    bool listWithClientId = false;
    // "job/cancel" carries "productName", "clientId" and "token" besides "status" and "jobId".
    bool cancelWithDevice = false;
    // Jobs made for another token of the device are marked and re-targeted when switched on.
    bool staleToken = false;
    // The list asks for a signed-in user before it asks the job service.
    bool signInCheck = false;
    // The job record carries "token".
    bool recordToken = true;

    static SceneKind pcSwitch();
    static SceneKind wallSwitch();
    static SceneKind outlet();
};

// The timed jobs of one device: the list (store copy first, then the job service), adding a job
// from the chosen schedule kind, time and command, switching a job on or off and deleting it. The
// job list screen creates it; the add screen of the same device kind finds the same instance in
// the registry, so the choices stay while the list is open.
//
// Schedules become six-field cron texts (seconds, minutes, hours, day of month, month, day of
// week with 1 = Sunday), a one-off date a seventh field, the year. The clock is injectable so that
// every rule can be checked at a fixed time.
class SceneController : public SensorController
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the job routes")
    Q_PROPERTY(EasyRefreshController *refreshController READ refreshController CONSTANT)
    Q_PROPERTY(int listStatus READ listStatus NOTIFY listStatusChanged)
    Q_PROPERTY(QString listMessage READ listMessage NOTIFY listStatusChanged)
    Q_PROPERTY(SceneJobListModel *jobs READ jobs CONSTANT)
    Q_PROPERTY(QDateTime createdAt READ createdAt NOTIFY createdAtChanged)
    Q_PROPERTY(QStringList wantNames READ wantNames CONSTANT)
    Q_PROPERTY(QStringList cronTypeNames READ cronTypeNames CONSTANT)
    Q_PROPERTY(QStringList actionNames READ actionNames CONSTANT)
    Q_PROPERTY(QStringList weekdayNames READ weekdayNames CONSTANT)
    Q_PROPERTY(int wantIndex READ wantIndex WRITE setWantIndex NOTIFY wantIndexChanged)
    Q_PROPERTY(int actionIndex READ actionIndex WRITE setActionIndex NOTIFY actionIndexChanged)
    Q_PROPERTY(QString pickedTime READ pickedTime WRITE setPickedTime NOTIFY pickedTimeChanged)
    // Seven flags, index 0 = Sunday.
    Q_PROPERTY(QVariantList weekdays READ weekdays NOTIFY weekdaysChanged)
    Q_PROPERTY(QString jobDescription READ jobDescription NOTIFY jobDescriptionChanged)
    Q_PROPERTY(QString cronTypeLabel READ cronTypeLabel NOTIFY cronTypeLabelChanged)
    Q_PROPERTY(QString routeBase READ routeBase CONSTANT)
    // The row marks jobs made for another token of the device.
    Q_PROPERTY(bool marksStaleJobs READ marksStaleJobs CONSTANT)
public:
    enum ListStatus { Loading, Content, Empty, Error };
    Q_ENUM(ListStatus)
    using Clock = std::function<QDateTime()>;
    using CodeCallback = std::function<void(int code)>;

    explicit SceneController(const SceneKind &kind, QObject *parent = nullptr);

    void onInit() override;
    void onReady() override;

    // The controller's clock (local time); createdAt follows a new clock.
    void setClock(Clock clock);
    Q_INVOKABLE QDateTime now() const { return m_clock(); }

    EasyRefreshController *refreshController() const { return m_refresh; }
    int listStatus() const { return m_listStatus; }
    QString listMessage() const { return m_listMessage; }
    SceneJobListModel *jobs() const { return m_jobs; }
    const QList<PCSWSceneModel> &jobList() const { return m_jobs->jobs(); }
    QDateTime createdAt() const { return m_createdAt; }
    QStringList wantNames() const { return m_wantNames; }
    QStringList cronTypeNames() const { return m_cronTypeNames; }
    QStringList actionNames() const { return m_actionNames; }
    QStringList weekdayNames() const { return m_weekdayNames; }
    int wantIndex() const { return m_wantIndex; }
    void setWantIndex(int index);
    int actionIndex() const { return m_actionIndex; }
    void setActionIndex(int index);
    QString pickedTime() const { return m_pickedTime; }
    void setPickedTime(const QString &text);
    QVariantList weekdays() const;
    Q_INVOKABLE void setWeekday(int day, bool chosen);
    Q_INVOKABLE void toggleWeekday(int day);
    bool weekday(int day) const { return day >= 0 && day < 7 && m_weekdays[day]; }
    QString jobDescription() const { return m_jobDescription; }
    QString cronTypeLabel() const { return m_cronTypeLabel; }
    QString routeBase() const { return m_kind.routeBase; }
    bool marksStaleJobs() const { return m_kind.staleToken; }
    const SceneKind &kind() const { return m_kind; }
    QString cacheKey() const;

    // Recomputes jobDescription and cronTypeLabel from the choices.
    Q_INVOKABLE void jobParse();

    // The schedule of the choices: the cron text and "once"/"loop"; an empty cron when the
    // choices give no schedule (countdown of 0:00, custom without weekdays), with the key of the
    // toast that says why.
    struct Schedule
    {
        QString cron;
        QString cronType;
        QString refusalKey;
    };
    Schedule schedule() const;
    // The add-job body of the choices (Schedule must have a cron).
    QJsonObject addJobBody(const Schedule &schedule) const;
    // Sends the chosen job; refuses (toast) a schedule without a time or weekday.
    Q_INVOKABLE void addJob();
    // The command payload of a command index; an index outside the table sends the value 0.
    QJsonObject _payload(int index) const;

    Q_INVOKABLE void getDataList(bool refresh = false);
    void getDataList(bool refresh, const std::function<void()> &done);
    Q_INVOKABLE void getCacheData(bool fromRefresh = false);
    void getNetData(const CodeCallback &done);
    Q_INVOKABLE void cancelScene(qint64 jobId, bool on) { cancelScene(jobId, on, {}); }
    void cancelScene(qint64 jobId, bool on, const CodeCallback &done);
    Q_INVOKABLE void deleteScene(qint64 jobId) { deleteScene(jobId, {}); }
    void deleteScene(qint64 jobId, const CodeCallback &done);

    Q_INVOKABLE QString getSelectWeekdayName() const;
    Q_INVOKABLE QString getSelectWeekdayIndex() const;

    // The picked time as a date-time (the picker writes "yyyy-MM-dd HH:mm", the start value
    // "yyyy-MM-dd HH:mm:ss"); createdAt when the text reads as neither.
    Q_INVOKABLE QDateTime pickedDateTime() const;
    // Where the date-time sheet of a schedule kind opens: the countdown at 0 hours 10 minutes
    // (taken as the picked time at once, so that the job is what the wheels show), every other
    // kind at the picked time, or at the current time when the picked one was a countdown's length.
    Q_INVOKABLE QDateTime beginPicking(int mode);

Q_SIGNALS:
    void listStatusChanged();
    void createdAtChanged();
    void wantIndexChanged();
    void actionIndexChanged();
    void pickedTimeChanged();
    void weekdaysChanged();
    void jobDescriptionChanged();
    void cronTypeLabelChanged();
    // The job service accepted a new job.
    void jobAdded();

private:
    void setListStatus(ListStatus status, const QString &message = {});
    void setJobs(const QList<PCSWSceneModel> &jobs);
    void storeJobs();
    void setJobDescription(const QString &text);
    void setCronTypeLabel(const QString &text);
    QString staleSuffix() const;

    SceneKind m_kind;
    Clock m_clock;
    EasyRefreshController *m_refresh = nullptr;
    SceneJobListModel *m_jobs = nullptr;
    int m_listStatus = Loading;
    QString m_listMessage;
    QDateTime m_createdAt;
    bool m_pickedIsDuration = false; // the picked time is a countdown's length, not a time of day
    QStringList m_wantNames;
    QStringList m_cronTypeNames;
    QStringList m_actionNames;
    QStringList m_weekdayNames;
    int m_wantIndex = 0;
    int m_actionIndex = 0;
    QString m_pickedTime;
    bool m_weekdays[7] = {true, true, true, true, true, true, true};
    QString m_jobDescription;
    QString m_cronTypeLabel;
};

// The PC power-switch card's jobs: power on, shut down, force off, restart.
class PCSWSceneController : public SceneController
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the job routes")
public:
    explicit PCSWSceneController(QObject *parent = nullptr)
        : SceneController(SceneKind::pcSwitch(), parent)
    {}
};

// The wall switch's jobs: power on, power off.
class SwitchSceneController : public SceneController
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the job routes")
public:
    explicit SwitchSceneController(QObject *parent = nullptr)
        : SceneController(SceneKind::wallSwitch(), parent)
    {}
};

// The outlet's jobs: power on, power off.
class PowerSwitchSceneController : public SceneController
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the job routes")
public:
    explicit PowerSwitchSceneController(QObject *parent = nullptr)
        : SceneController(SceneKind::outlet(), parent)
    {}
};
