/*
 * Drives the timed-job screens of one device. The add screen's choices (schedule kind, command,
 * picked time, weekdays) feed jobParse for the description shown and schedule() for the cron text
 * that addJob sends. The list is read from the store under cacheKey first, then from the job
 * service through getNetData. Cancel and delete edit the held list in place after a 200 answer and
 * write it back through storeJobs. SceneKind carries each device kind's differences, which are
 * read at the payload, list, cancel and stale-token steps, and the injected clock supplies every
 * "now".
 */
#include "automation/SceneController.h"

#include "account/UserController.h"
#include "cloud/HttpsUtils.h"
#include "cloud/RequestBodyModel.h"
#include "controls/Utils.h"
#include "core/CacheUtils.h"
#include "core/LocaleState.h"
#include "core/Navigator.h"

#include <QJsonArray>
#include <QPointer>
#include <QTimer>

namespace {

QString text(const char *key)
{
    return LocaleState::tr(QString::fromUtf8(key));
}

QStringList trList(const QStringList &keys)
{
    QStringList out;
    for (const QString &key : keys)
        out << LocaleState::tr(key);
    return out;
}

// A missing or non-numeric code reads as 0, so it never matches 200 or 400.
int answerCode(const QJsonObject &answer)
{
    return answer.value(QStringLiteral("code")).toInt();
}

// Hours without a leading zero, minutes with two digits ("7:05"), so a time never reads as another.
QString clock(int hour, int minute)
{
    return QStringLiteral("%1:%2").arg(hour).arg(minute, 2, 10, QLatin1Char('0'));
}

// Format of the start value and of clock-derived picked times; pickedDateTime also accepts it
// without seconds.
constexpr const char *kTimeFormat = "yyyy-MM-dd HH:mm:ss";

} // namespace

// The only kind that turns on every flag: job marker in the payload, clientId in the list request,
// device fields on cancel, stale-token handling and the sign-in check. Command indexes 0 to 3 send
// s values 2, 1, 4, 3.
SceneKind SceneKind::pcSwitch()
{
    SceneKind k;
    k.routeBase = QStringLiteral("/sensor/pcsw");
    k.actionKeys = {QStringLiteral("开机"), QStringLiteral("关机"), QStringLiteral("强制关机"), QStringLiteral("重启")};
    k.payloadKey = QStringLiteral("s");
    k.payloadValues = {2, 1, 4, 3};
    k.payloadJobFlag = true;
    k.listWithClientId = true;
    k.cancelWithDevice = true;
    k.staleToken = true;
    k.signInCheck = true;
    k.recordToken = true;
    return k;
}

// Leaves every flag at its default, so recordToken is the only one set; index 0 sends s=2, index 1
// sends s=1.
SceneKind SceneKind::wallSwitch()
{
    SceneKind k;
    k.routeBase = QStringLiteral("/sensor/switch");
    k.actionKeys = {QStringLiteral("开电源"), QStringLiteral("关电源")};
    k.payloadKey = QStringLiteral("s");
    k.payloadValues = {2, 1};
    return k;
}

// Differs from the wall switch by the payload member "on" (1 for index 0, 0 for index 1) and by
// storing records without token.
SceneKind SceneKind::outlet()
{
    SceneKind k;
    k.routeBase = QStringLiteral("/sensor/outlet");
    k.actionKeys = {QStringLiteral("开电源"), QStringLiteral("关电源")};
    k.payloadKey = QStringLiteral("on");
    k.payloadValues = {1, 0};
    k.recordToken = false;
    return k;
}

// m_createdAt is read from m_clock, so m_clock must be initialised first, as the header's member
// order ensures. The want and cron-type lists run in parallel by index: 0 and 1 are one-off kinds,
// 2 to 4 looping, matching the case splits in jobParse and schedule.
SceneController::SceneController(const SceneKind &kind, QObject *parent)
    : SensorController(parent)
    , m_kind(kind)
    , m_clock([] { return QDateTime::currentDateTime(); })
    , m_refresh(new EasyRefreshController(this))
    , m_jobs(new SceneJobListModel(this))
    , m_createdAt(m_clock())
    , m_wantNames(trList({QStringLiteral("倒计时"), QStringLiteral("指定时间"), QStringLiteral("每天"),
                          QStringLiteral("工作日"), QStringLiteral("自定义")}))
    , m_cronTypeNames(trList({QStringLiteral("执行一次"), QStringLiteral("执行一次"), QStringLiteral("循环任务"),
                              QStringLiteral("循环任务"), QStringLiteral("循环任务")}))
    , m_actionNames(trList(kind.actionKeys))
    , m_weekdayNames(
          trList({QStringLiteral("周日"), QStringLiteral("周一"), QStringLiteral("周二"), QStringLiteral("周三"),
                  QStringLiteral("周四"), QStringLiteral("周五"), QStringLiteral("周六")}))
    , m_cronTypeLabel(text("执行一次"))
{}

void SceneController::setClock(Clock clock)
{
    // An empty function falls back to the system clock, so m_clock is never left uncallable.
    m_clock = clock ? std::move(clock) : Clock([] { return QDateTime::currentDateTime(); });
    m_createdAt = m_clock();
    Q_EMIT createdAtChanged();
}

void SceneController::onInit()
{
    SensorController::onInit();
    // Loads stored jobs early; onReady fetches only when this leaves the list empty.
    getCacheData();
}

void SceneController::onReady()
{
    SensorController::onReady();
    // The picked time restarts at the clock's now each time the screen is ready, and the
    // description is rebuilt from it.
    setPickedTime(m_clock().toString(QLatin1String(kTimeFormat)));
    jobParse();
    // With no stored jobs, getDataList(false) reads the store once more and then asks the service.
    if (jobList().isEmpty())
        getDataList(false);
}

QString SceneController::cacheKey() const
{
    // The prefix ends with "_" and one more joins it to the id: two underscores before the id.
    return QStringLiteral("pcswSceneList_") + QLatin1Char('_') + QString::number(m_device.id);
}

// ---- choices ---------------------------------------------------------------------------------

void SceneController::setWantIndex(int index)
{
    // Out-of-range and unchanged indexes are ignored and the old choice kept; this setter does not
    // rerun jobParse.
    if (index < 0 || index >= m_wantNames.size() || index == m_wantIndex)
        return;
    m_wantIndex = index;
    Q_EMIT wantIndexChanged();
}

void SceneController::setActionIndex(int index)
{
    if (index < 0 || index >= m_actionNames.size() || index == m_actionIndex)
        return;
    m_actionIndex = index;
    Q_EMIT actionIndexChanged();
}

void SceneController::setPickedTime(const QString &text)
{
    if (m_pickedTime == text)
        return;
    m_pickedTime = text;
    Q_EMIT pickedTimeChanged();
}

QVariantList SceneController::weekdays() const
{
    QVariantList out;
    for (bool chosen : m_weekdays)
        out << chosen;
    return out;
}

void SceneController::setWeekday(int day, bool chosen)
{
    // Indexes outside 0..6 are ignored; 0 is Sunday.
    if (day < 0 || day > 6 || m_weekdays[day] == chosen)
        return;
    m_weekdays[day] = chosen;
    Q_EMIT weekdaysChanged();
}

void SceneController::toggleWeekday(int day)
{
    if (day < 0 || day > 6)
        return;
    setWeekday(day, !m_weekdays[day]);
    // Unlike setWeekday, toggling rebuilds the description at once.
    jobParse();
}

QDateTime SceneController::pickedDateTime() const
{
    QDateTime t = QDateTime::fromString(m_pickedTime, QLatin1String(kTimeFormat));
    if (!t.isValid())
        t = QDateTime::fromString(m_pickedTime, QStringLiteral("yyyy-MM-dd HH:mm"));
    // A text matching neither format falls back to m_createdAt, the clock's time at construction
    // or at the last setClock.
    return t.isValid() ? t : m_createdAt;
}

QDateTime SceneController::beginPicking(int mode)
{
    // Any mode other than 0 is a time-of-day kind; one already picked is kept as it is.
    if (mode != 0) {
        if (!m_pickedIsDuration)
            return pickedDateTime();
        // The picked time held a countdown's hours and minutes: a time of day starts from now.
        m_pickedIsDuration = false;
        const QDateTime now = m_clock();
        setPickedTime(now.toString(QLatin1String(kTimeFormat)));
        jobParse();
        return now;
    }
    // Countdown: today's date at 00:10, which jobParse and schedule read as a length of 0 h 10
    // min, not as a time of day.
    const QDateTime start(m_clock().date(), QTime(0, 10));
    m_pickedIsDuration = true;
    setPickedTime(start.toString(QLatin1String(kTimeFormat)));
    jobParse();
    return start;
}

QString SceneController::getSelectWeekdayName() const
{
    QStringList names;
    // Names come in Sunday-first order whatever the click order; all seven collapse to the
    // every-day label, and none gives an empty string, which jobParse takes as no choice.
    for (int day = 0; day < 7; ++day)
        if (m_weekdays[day])
            names << m_weekdayNames.value(day);
    if (names.isEmpty())
        return {};
    if (names.size() == 7)
        return text("每天");
    return names.join(QLatin1Char(','));
}

QString SceneController::getSelectWeekdayIndex() const
{
    QStringList numbers;
    // Cron day-of-week numbers are day + 1, so Sunday is 1 and Saturday 7; e.g. Monday and Friday
    // give "2,6".
    for (int day = 0; day < 7; ++day)
        if (m_weekdays[day])
            numbers << QString::number(day + 1);
    return numbers.join(QLatin1Char(','));
}

void SceneController::setJobDescription(const QString &text)
{
    if (m_jobDescription == text)
        return;
    m_jobDescription = text;
    Q_EMIT jobDescriptionChanged();
}

void SceneController::setCronTypeLabel(const QString &text)
{
    if (m_cronTypeLabel == text)
        return;
    m_cronTypeLabel = text;
    Q_EMIT cronTypeLabelChanged();
}

// Builds the visible summary; its case split mirrors schedule() case by case.
void SceneController::jobParse()
{
    const QDateTime t = pickedDateTime();
    const int h = t.time().hour();
    const int m = t.time().minute();
    setCronTypeLabel(m_wantIndex <= 1 ? text("执行一次") : text("循环任务"));

    QString want;
    QString when;
    switch (m_wantIndex) {
    case 0: {
        // A countdown of 0:00 describes no job, and schedule() refuses it the same way.
        if (h == 0 && m == 0)
            return setJobDescription(text("未设置"));
        const QDateTime now = m_clock();
        const QDateTime r = now.addSecs(qint64(h) * 3600 + qint64(m) * 60);
        // Only times of day are compared: e.g. now 23:50 plus 0:20 gives 00:10, earlier than
        // 23:50, so tomorrow; now 9:00 plus 1:30 gives 10:30, so today.
        const bool today = now.time().hour() < r.time().hour()
            || (now.time().hour() == r.time().hour() && now.time().minute() < r.time().minute());
        want = today ? text("今天") : text("明天");
        when = clock(r.time().hour(), r.time().minute()) + QStringLiteral(":00");
        break;
    }
    case 1:
        want = text("指定时间");
        // Seconds are written as a literal 00, since the cron text fires at second 0.
        when = t.toString(QStringLiteral("yyyy-MM-dd HH:mm:00"));
        break;
    case 2:
    case 3:
        want = m_wantNames.value(m_wantIndex);
        when = clock(h, m);
        break;
    // Custom weekdays (index 4); with no day chosen the description asks for one instead.
    default: {
        const QString days = getSelectWeekdayName();
        if (days.isEmpty())
            return setJobDescription(text("请选择星期"));
        want = days;
        when = clock(h, m) + QStringLiteral(":00");
        break;
    }
    }
    // The translation key takes the want, datetime and doit placeholders; doit is the command name
    // at m_actionIndex.
    setJobDescription(LocaleState::tr(QStringLiteral("定时任务描述"),
                                      {{QStringLiteral("want"), want},
                                       {QStringLiteral("datetime"), when},
                                       {QStringLiteral("doit"), m_actionNames.value(m_actionIndex)}}));
}

// ---- adding ----------------------------------------------------------------------------------

SceneController::Schedule SceneController::schedule() const
{
    const QDateTime t = pickedDateTime();
    const QString h = QString::number(t.time().hour());
    const QString m = QString::number(t.time().minute());
    // Seconds come first, so for 7:05 daily reads "0 5 7 * * ", still waiting for the day-of-week
    // field.
    const QString daily = QStringLiteral("0 ") + m + QLatin1Char(' ') + h + QStringLiteral(" * * ");
    switch (m_wantIndex) {
    case 0: {
        if (t.time().hour() == 0 && t.time().minute() == 0)
            return {{}, {}, QStringLiteral("请设置时间")};
        // The countdown becomes a time of day here: e.g. at 14:50 with 1 h 20 min picked the cron
        // is "0 10 16 * * *". Only the hour and minute of the result enter it.
        const QDateTime r = m_clock().addSecs(qint64(t.time().hour()) * 3600 + qint64(t.time().minute()) * 60);
        return {
            QStringLiteral("0 %1 %2 * * *").arg(r.time().minute()).arg(r.time().hour()), QStringLiteral("once"), {}};
    }
    case 1:
        // One-off date with a seventh year field: e.g. 9:30 on day 3 of month 4 gives "0 30 9 3 4
        // * " followed by the year.
        return {QStringLiteral("0 %1 %2 %3 %4 * %5")
                    .arg(t.time().minute())
                    .arg(t.time().hour())
                    .arg(t.date().day())
                    .arg(t.date().month())
                    .arg(t.date().year()),
                QStringLiteral("once"),
                {}};
    case 2:
        return {daily + QLatin1Char('*'), QStringLiteral("loop"), {}};
    case 3:
        // Workdays are cron days 2 to 6, Monday to Friday with Sunday as 1.
        return {daily + QStringLiteral("2-6"), QStringLiteral("loop"), {}};
    default: {
        const QString days = getSelectWeekdayIndex();
        if (days.isEmpty())
            return {{}, {}, QStringLiteral("请选择星期")};
        // Six commas mean all seven days are chosen, which is sent as "*" like the daily kind.
        const bool everyDay = days.count(QLatin1Char(',')) == 6;
        return {daily + (everyDay ? QStringLiteral("*") : days), QStringLiteral("loop"), {}};
    }
    }
}

QJsonObject SceneController::_payload(int index) const
{
    // An index outside payloadValues sends 0; for the outlet that equals index 1's value, and for
    // the switches it matches none of the listed values.
    QJsonObject payload{
        {"c", "SW"},
        {m_kind.payloadKey, index >= 0 && index < m_kind.payloadValues.size() ? m_kind.payloadValues.at(index) : 0},
        {"tk", getTK(m_device.token, m_device.productName, QStringLiteral("SW"))}};
    if (m_kind.payloadJobFlag)
        payload.insert(QStringLiteral("job"), 1);
    return payload;
}

QJsonObject SceneController::addJobBody(const Schedule &schedule) const
{
    // The name joins the schedule kind and the command name with a space; token, deviceId and
    // clientId name the device to the service.
    return QJsonObject{
        {"name", m_wantNames.value(m_wantIndex) + QLatin1Char(' ') + m_actionNames.value(m_actionIndex)},
        {"description", m_jobDescription},
        {"cmdType", "mqtt"},
        {"cronType", schedule.cronType},
        {"cron", schedule.cron},
        {"cmd", QJsonObject{{"topic", m_device.clientTopic}, {"payload", _payload(m_actionIndex)}}},
        {"token", m_device.token},
        {"deviceId", m_device.id},
        {"clientId", m_device.clientId},
    };
}

void SceneController::addJob()
{
    const Schedule s = schedule();
    // An empty cron is schedule()'s refusal signal; refusalKey is a translation key, translated
    // for the toast.
    if (s.cron.isEmpty()) {
        Utils::toast(LocaleState::tr(s.refusalKey));
        return;
    }
    // The QPointer lets the answer callback see whether the controller was destroyed while the
    // request was pending.
    QPointer<SceneController> self = this;
    HttpsUtils().post(RequestBodyModel::of(QStringLiteral("job/add"), addJobBody(s)),
                      [self](const QJsonObject &answer) {
                          // Loading closes before the self check, so it never stays up after the
                          // controller is gone.
                          Utils::closeAllLoading();
                          if (!self)
                              return;
                          if (answerCode(answer) != 200) {
                              Utils::toast(answer.value(QStringLiteral("msg")).toString());
                              return;
                          }
                          // Leaves the add screen, then refetches with refresh=true, so the store
                          // copy is not reread first.
                          Navigator::instance()->back();
                          Q_EMIT self->jobAdded();
                          self->getDataList(true);
                      },
                      {.sendCallback = [] { Utils::showLoading(); }, .context = this});
}

// ---- the list --------------------------------------------------------------------------------

void SceneController::setListStatus(ListStatus status, const QString &message)
{
    // Status and message are compared together, so a changed error text alone still notifies.
    if (m_listStatus == status && m_listMessage == message)
        return;
    m_listStatus = status;
    m_listMessage = message;
    Q_EMIT listStatusChanged();
}

QString SceneController::staleSuffix() const
{
    return text("任务失效");
}

void SceneController::setJobs(const QList<PCSWSceneModel> &jobs)
{
    // Only kinds with staleToken hand the device token to the list model; the others hand it an
    // empty string.
    m_jobs->setJobs(jobs, m_kind.staleToken ? m_device.token : QString(), staleSuffix());
}

void SceneController::storeJobs()
{
    // recordToken decides whether stored records keep "token"; the outlet's do not.
    m_cache->writeJson(cacheKey(), sceneListToJson(jobList(), m_kind.recordToken));
}

void SceneController::getDataList(bool refresh)
{
    getDataList(refresh, {});
}

void SceneController::getDataList(bool refresh, const std::function<void()> &done)
{
    // Sign-in gate: the refresh spinner is finished after 200 ms and done still runs, so a caller
    // waiting on it always gets its callback.
    if (m_kind.signInCheck && !(user() && user()->signedIn())) {
        const QString signIn = text("请登录");
        setListStatus(Error, signIn);
        Utils::toast(signIn);
        QPointer<EasyRefreshController> target = m_refresh;
        QTimer::singleShot(200, this, [target] {
            if (target)
                target->finishRefresh(true);
        });
        if (done)
            done();
        return;
    }
    // A non-refresh call shows the store copy first and stops there when that copy has jobs.
    if (!refresh)
        getCacheData();

    // Status rule: any jobs give Content; no jobs with code 400 give Empty; no jobs with any other
    // code give Error.
    auto finish = [this, done](int code) {
        if (!jobList().isEmpty())
            setListStatus(Content);
        else if (code == 400)
            setListStatus(Empty);
        else
            setListStatus(Error, text("网络异常"));
        if (done)
            done();
    };
    if (!refresh && !jobList().isEmpty())
        return finish(200);
    QPointer<SceneController> self = this;
    getNetData([self, finish](int code) {
        if (!self)
            return;
        // Except on code 400 the store is reread, so a failed request can still show stored jobs;
        // fromRefresh true keeps this reread from finishing the spinner.
        if (code != 400)
            self->getCacheData(true);
        finish(code);
    });
}

void SceneController::getCacheData(bool fromRefresh)
{
    const QJsonValue stored = m_cache->readJson(cacheKey());
    // An empty or non-array store leaves the held list untouched rather than clearing it.
    if (!stored.isArray() || stored.toArray().isEmpty())
        return;
    const SceneListParse parsed = parseSceneList(stored);
    // The same holds when every stored row fails to parse.
    if (parsed.jobs.isEmpty())
        return;
    setJobs(parsed.jobs);
    setListStatus(Content);
    if (!fromRefresh)
        m_refresh->finishRefresh(true);
}

void SceneController::getNetData(const CodeCallback &done)
{
    // The token names the device; only kinds with listWithClientId add clientId.
    QJsonObject body{{"token", m_device.token}};
    if (m_kind.listWithClientId)
        body.insert(QStringLiteral("clientId"), m_device.clientId);
    QPointer<SceneController> self = this;
    HttpsUtils().post(RequestBodyModel::of(QStringLiteral("job/list"), body),
                      [self, done](const QJsonObject &answer) {
                          if (!self)
                              return;
                          const int code = answerCode(answer);
                          // Only 200 replaces and stores the list; any other code changes nothing
                          // here and is only passed on to done.
                          if (code == 200) {
                              // Rows of the wrong shape are left out; the good ones stay.
                              self->setJobs(parseSceneList(answer.value(QStringLiteral("body"))).jobs);
                              self->storeJobs();
                              self->m_refresh->finishRefresh(true);
                          }
                          if (done)
                              done(code);
                      },
                      {.context = this});
}

void SceneController::cancelScene(qint64 jobId, bool on, const CodeCallback &done)
{
    // Status 0 switches a job on and 1 off, the same values as the record's status field.
    QJsonObject body{{"status", on ? 0 : 1}, {"jobId", jobId}};
    if (m_kind.cancelWithDevice) {
        body.insert(QStringLiteral("productName"), m_device.productName);
        body.insert(QStringLiteral("clientId"), m_device.clientId);
        body.insert(QStringLiteral("token"), m_device.token);
    }
    QPointer<SceneController> self = this;
    HttpsUtils().post(RequestBodyModel::of(QStringLiteral("job/cancel"), body),
                      [self, jobId, on, done](const QJsonObject &answer) {
                          Utils::closeAllLoading();
                          if (!self)
                              return;
                          const int code = answerCode(answer);
                          if (code == 200) {
                              // Edits a copy of the held list and sets it back whole, then stores
                              // it.
                              QList<PCSWSceneModel> jobs = self->jobList();
                              for (PCSWSceneModel &job : jobs) {
                                  if (job.id != jobId)
                                      continue;
                                  bool nowOn = on;
                                  if (self->m_kind.staleToken) {
                                      // The service moved a job made for an earlier token to the device's
                                      // present one and switched it on.
                                      if (!job.token.isEmpty() && job.token != self->m_device.token)
                                          nowOn = true;
                                      // Each matched job takes the current token, so afterwards it
                                      // no longer differs from the device's.
                                      job.token = self->m_device.token;
                                  }
                                  // E.g. switching off a job whose token differs from the device's
                                  // still stores status 0, because of the re-targeting above.
                                  job.status = nowOn ? 0 : 1;
                              }
                              self->setJobs(jobs);
                              self->storeJobs();
                          }
                          if (done)
                              done(code);
                      },
                      {.sendCallback = [] { Utils::showLoading(); }, .context = this});
}

void SceneController::deleteScene(qint64 jobId, const CodeCallback &done)
{
    QPointer<SceneController> self = this;
    HttpsUtils().post(RequestBodyModel::of(QStringLiteral("job/delete"), QJsonObject{{"jobId", jobId}}),
                      [self, jobId, done](const QJsonObject &answer) {
                          Utils::closeAllLoading();
                          if (!self)
                              return;
                          const int code = answerCode(answer);
                          if (code == 200) {
                              QList<PCSWSceneModel> jobs = self->jobList();
                              // Removes every record with that id.
                              jobs.removeIf([jobId](const PCSWSceneModel &job) { return job.id == jobId; });
                              self->setJobs(jobs);
                              self->storeJobs();
                              // After the last job is deleted the screen turns Empty directly,
                              // without asking the service again.
                              if (jobs.isEmpty())
                                  self->setListStatus(Empty);
                          }
                          if (done)
                              done(code);
                      },
                      {.sendCallback = [] { Utils::showLoading(); }, .context = this});
}
