/*
 * Drives the log screen. On init it shows the store copy; once ready, it asks the cloud only if
 * nothing is shown yet. getDataList chooses between the store copy and the cloud and settles
 * listStatus. getNetData fetches one page at the cursor, merges it into the list model, writes the
 * result back to the store and ends the pull-down or pull-up indicator. cleanHistoryData clears
 * the log on the cloud first and only then locally. Each cloud answer is checked through a
 * QPointer, so a reply that arrives after the controller is gone does nothing.
 */
#include "devices/pcswitch/log/PCSWLogController.h"

#include "account/UserController.h"
#include "cloud/HttpsUtils.h"
#include "cloud/RequestBodyModel.h"
#include "controls/Utils.h"
#include "core/CacheUtils.h"
#include "core/LocaleState.h"

#include <QPointer>
#include <QTimer>

namespace {

// Translates a key into the current language through LocaleState.
QString text(const char *key)
{
    return LocaleState::tr(QString::fromUtf8(key));
}

// Any direction other than "load" is handled as a refresh.
bool isLoad(const QString &direction)
{
    return direction == QLatin1String("load");
}

} // namespace

PCSWLogController::PCSWLogController(QObject *parent)
    : SensorController(parent)
    , m_refresh(new EasyRefreshController(this))
    , m_logs(new PCSWLogListModel(this))
{}

void PCSWLogController::onInit()
{
    SensorController::onInit();
    getCacheData();
}

void PCSWLogController::onReady()
{
    SensorController::onReady();
    // A log already filled from the store copy at init is not fetched again here.
    if (entries().isEmpty())
        getDataList(QStringLiteral("refresh"));
}

QString PCSWLogController::cacheKey() const
{
    // The prefix ends with "_" and one more joins it to the id: two underscores before the id.
    return QStringLiteral("pcswLogList_") + QLatin1Char('_') + QString::number(m_device.id);
}

qint64 PCSWLogController::cursor(const QString &direction) const
{
    if (entries().isEmpty())
        return 0;
    // Entries are newest first, so the last one is the oldest: for ids [30, 29, 12], refresh
    // starts at 30 and load at 12.
    return isLoad(direction) ? entries().constLast().id : entries().constFirst().id;
}

void PCSWLogController::setListStatus(ListStatus status, const QString &message)
{
    // An unchanged status and message emit nothing.
    if (m_listStatus == status && m_listMessage == message)
        return;
    m_listStatus = status;
    m_listMessage = message;
    Q_EMIT listStatusChanged();
}

void PCSWLogController::setEntries(const QList<PCSWLogModel> &entries)
{
    m_logs->setEntries(entries);
}

// Clearing both the model and the store copy keeps a stale log from coming back when the screen is
// opened again.
void PCSWLogController::dropLog()
{
    setEntries({});
    m_cache->remove(cacheKey());
}

void PCSWLogController::finishLoad(bool success, bool noMore)
{
    // The count rises on every finished load, so two results with equal success and noMore still
    // differ.
    ++m_loadCount;
    m_lastLoadSuccess = success;
    m_lastNoMore = noMore;
    Q_EMIT loadFinished(success, noMore);
}

void PCSWLogController::getCacheData(bool reload)
{
    const QJsonValue stored = m_cache->readJson(cacheKey());
    const PcswLog::Page page = PcswLog::parse(stored);
    // An empty or unreadable copy leaves the rows and the status untouched.
    if (page.entries.isEmpty())
        return;
    setEntries(page.entries);
    setListStatus(Content);
    // reload is true after a failed cloud answer; getNetData has already ended the pull-down
    // there, so it is not ended twice.
    if (!reload)
        m_refresh->finishRefresh(true);
}

void PCSWLogController::getDataList(const QString &direction, bool force, const std::function<void()> &done)
{
    // Not signed in: the status becomes Error with "signIn", the indicator matching the direction
    // is ended after 200 ms, and done runs at once.
    if (!(user() && user()->signedIn())) {
        setListStatus(Error, QStringLiteral("signIn"));
        Utils::toast(text("请登录"));
        const bool load = isLoad(direction);
        QTimer::singleShot(200, this, [this, load] {
            if (load)
                finishLoad(false, false);
            else
                m_refresh->finishRefresh(false);
        });
        if (done)
            done();
        return;
    }
    // Unless forced, the store copy is shown before anything else.
    if (!force)
        getCacheData();

    // Shown rows win over any code, so a 500 answer over cached rows still settles as Content. An
    // empty log is Empty on 200 or 400 and Error on any other code.
    auto settle = [this, done](int code) {
        if (!entries().isEmpty())
            setListStatus(Content);
        else if (code == 200 || code == 400)
            setListStatus(Empty); // 400: the cloud has no log for this card (or it was cleared)
        else
            setListStatus(Error, text("网络异常"));
        if (done)
            done();
    };
    // Unforced with rows already shown, no request is made.
    if (!force && !entries().isEmpty())
        return settle(200);
    // Loading is set only when nothing is shown, so a forced refresh keeps existing rows visible
    // meanwhile.
    if (entries().isEmpty())
        setListStatus(Loading);
    QPointer<PCSWLogController> self = this;
    getNetData(direction, [self, settle](int code) {
        if (!self)
            return;
        if (code != 200)
            self->getCacheData(true);
        settle(code);
    });
}

void PCSWLogController::getNetData(const QString &direction, const CodeCallback &done)
{
    const QString dir = isLoad(direction) ? QStringLiteral("load") : QStringLiteral("refresh");
    const qint64 from = cursor(dir);
    const QJsonObject body{
        {"deviceToken", m_device.token}, {"product", m_device.productName}, {"direction", dir}, {"id", from}};
    QPointer<PCSWLogController> self = this;
    HttpsUtils().post(RequestBodyModel::of(QStringLiteral("device/device_log_history"), body),
                      [self, dir, from, done](const QJsonObject &answer) {
                          if (!self)
                              return;
                          const int code = answer.value(QStringLiteral("code")).toInt();
                          const QJsonObject answerBody = answer.value(QStringLiteral("body")).toObject();
                          // The cloud says whether it has more than this page: for "refresh" that the newest page
                          // does not reach back to the cursor (so the old entries would leave a gap), for "load"
                          // that older entries remain. Without the hint every loaded page counts as the last.
                          const bool more = answerBody.value(QStringLiteral("more")).toBool(false);
                          if (code == 200) {
                              const PcswLog::Page page = PcswLog::parse(answerBody.value(QStringLiteral("list")));
                              if (!page.entries.isEmpty()) {
                                  QList<PCSWLogModel> next;
                                  // An empty log, or a refresh that reports more, replaces the log
                                  // with the page. For example, if the newest id is 30 and the
                                  // page is 50..41 with more, the old entries are dropped rather
                                  // than left below a gap. Without more, a page of 35..31 goes in
                                  // above 30.
                                  if (from == 0 || (dir == QLatin1String("refresh") && more))
                                      next = PcswLog::mergeRefresh({}, page.entries);
                                  else if (dir == QLatin1String("refresh"))
                                      next = PcswLog::mergeRefresh(self->entries(), page.entries);
                                  else
                                      next = PcswLog::appendOlder(self->entries(), page.entries);
                                  self->setEntries(next);
                                  // The store is written only when the page held good entries.
                                  self->m_cache->writeJson(self->cacheKey(), PcswLog::toJson(next));
                              }
                          } else if (code == 400) {
                              // The cloud knows no log at the cursor: the copy here is out of date (cleared
                              // elsewhere), so it goes rather than being shown again and again.
                              self->dropLog();
                          }
                          // A refresh ends the pull-down; a load ends the pull-up, and noMore is
                          // set only on success without the more hint.
                          if (dir == QLatin1String("refresh"))
                              self->m_refresh->finishRefresh(code == 200);
                          else
                              self->finishLoad(code == 200, code == 200 && !more);
                          if (code != 200)
                              Utils::toast(answer.value(QStringLiteral("msg")).toString());
                          if (done)
                              done(code);
                      },
                      {.context = this});
}

void PCSWLogController::cleanHistoryData(const CodeCallback &done)
{
    const QJsonObject body{{"deviceToken", m_device.token}, {"product", m_device.productName}};
    QPointer<PCSWLogController> self = this;
    HttpsUtils().post(RequestBodyModel::of(QStringLiteral("device/device_clean_log_history"), body),
                      [self, done](const QJsonObject &answer) {
                          if (!self)
                              return;
                          const int code = answer.value(QStringLiteral("code")).toInt();
                          // The local log is cleared only after the cloud confirms; on failure the
                          // rows stay and the cloud's message is shown.
                          if (code == 200) {
                              self->dropLog();
                              self->setListStatus(Empty);
                          } else {
                              Utils::toast(answer.value(QStringLiteral("msg")).toString());
                          }
                          if (done)
                              done(code);
                      },
                      {.context = this});
}
