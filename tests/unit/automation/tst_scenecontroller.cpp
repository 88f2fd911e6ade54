// The job controllers of the three device kinds: schedules turned into cron texts and descriptions
// at fixed times, the command payloads, and the list, add, switch and delete calls against a
// scripted HTTPS job service on loopback.
#include "HomeTestKit.h"
#include "LoopbackCloud.h"

#include "account/UserController.h"
#include "automation/SceneController.h"
#include "controls/ToastLayer.h"
#include "core/CacheUtils.h"
#include "core/ControllerRegistry.h"
#include "core/LocaleState.h"
#include "core/Navigator.h"

#include <QJsonArray>
#include <QSignalSpy>
#include <QtTest>

using namespace homekit;

namespace {

// The three device kinds; each maps to a controller subclass in make() and to a product name and
// type in device().
enum Kind { Pc, Wall, Outlet };

DeviceModel device(Kind kind)
{
    // The product name reaches the requests: it forms the payload's tk, the client id
    // "outlet1_A4CF12B0C003" and the topic.
    const char *pn = kind == Pc ? "pcsw1" : (kind == Wall ? "switch1" : "outlet1");
    const char *type = kind == Pc ? "BOOT_SWITCH" : (kind == Wall ? "SWITCH" : "POWER_SWITCH");
    // The fields set here are the ones the tests later find in request bodies: id 12, token
    // "tok12" and the chip id.
    return DeviceModel::fromJson(QJsonObject{{"id", 12},
                                             {"productName", pn},
                                             {"type", type},
                                             {"token", "tok12"},
                                             {"chipId", "A4CF12B0C003"},
                                             {"deviceName", "d"}})
        .value();
}

// Returns a new controller that the caller owns; the tests either wrap it in a unique_ptr or hand
// it to the registry.
SceneController *make(Kind kind)
{
    SceneController *c = nullptr;
    if (kind == Pc)
        c = new PCSWSceneController;
    else if (kind == Wall)
        c = new SwitchSceneController;
    else
        c = new PowerSwitchSceneController;
    c->setDevice(device(kind));
    return c;
}

QDateTime at(const QString &text)
{
    // The format has no seconds, so a text that carries seconds does not parse.
    return QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd HH:mm"));
}

// Wraps a body in the service's envelope; the code in the envelope is separate from the HTTP
// status, which the tests keep at 200 while they vary this code.
QByteArray listReply(const QJsonValue &body, int code = 200)
{
    return QJsonDocument(QJsonObject{{"code", code}, {"msg", code == 200 ? "ok" : "无数据"}, {"body", body}})
        .toJson(QJsonDocument::Compact);
}

QJsonObject job(qint64 id, int status, const QString &token = QStringLiteral("tok12"))
{
    // The default token equals the device's token, so a job made with it is not stale on the PC
    // switch's list.
    return QJsonObject{{"id", id},           {"name", QStringLiteral("n%1").arg(id)},
                       {"description", "d"}, {"cron", "0 0 8 * * *"},
                       {"status", status},   {"token", token}};
}

} // namespace

class TestSceneController : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    LoopbackCloud m_cloud;
    UserController *m_user = nullptr;

    void serve(std::function<LoopbackCloud::Reply(const LoopbackCloud::Request &)> handler)
    {
        // Every request the loopback server gets is answered by this handler until the next call.
        m_cloud.setHandler(std::move(handler));
    }
    bool called(const QString &path, int n = 1)
    {
        // Polls for up to 200 × 25 ms = 5 s until at least n requests to the path have arrived;
        // more than n makes the result false.
        for (int i = 0; i < 200 && m_cloud.requestsTo(path).size() < n; ++i)
            QTest::qWait(25);
        return m_cloud.requestsTo(path).size() == n;
    }
    // Choose a schedule as the add screen does.
    static void choose(SceneController *c, int want, const QString &picked, const QList<int> &days = {})
    {
        // The want index and the picked time are set before the weekdays, and jobParse runs last,
        // after every input is in place.
        c->setWantIndex(want);
        c->setPickedTime(picked);
        // An empty list leaves the weekdays as they were, so a test can set them beforehand, as
        // refusals() does.
        if (!days.isEmpty())
            for (int d = 0; d < 7; ++d)
                c->setWeekday(d, days.contains(d));
        c->jobParse();
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        TestSupport::freshStore(m_dir);
        // start() returns an error text, which is empty when the server is up.
        const QString err = m_cloud.start();
        QVERIFY2(err.isEmpty(), qPrintable(err));
        // The job service sits at its own base address; here the same loopback server.
        Config::set(QStringLiteral("jobUrl"), m_cloud.url() + QStringLiteral("/job"));
        // Only the root and /add exist, so opening /add gives a depth of 2, and closing it after a
        // successful add gives 1.
        Navigator::instance()->routes().install({RouteNode{"/", QUrl("qrc:/Vandu/core/EmptyPage.qml")},
                                                 RouteNode{"/add", QUrl("qrc:/Vandu/core/EmptyPage.qml")}});
    }

    void init()
    {
        // Expectations are in Chinese; the language is set again before each test because
        // descriptionFollowsLanguage switches to English.
        LocaleState::instance()->setLanguage("zh");
        // Recorded requests and the handler are cleared, so request counts and answers belong to
        // the current test only.
        m_cloud.clearRequests();
        m_cloud.setHandler({});
        // A signed-in user is needed by the PC list and by the add request's session token header.
        m_user = freshSignedInUser();
        QVERIFY(m_user);
    }

    void cleanup()
    {
        Navigator::instance()->reset();
        ControllerRegistry::instance().reset();
    }

    // ---- schedules ---------------------------------------------------------------------------

    void schedule_data()
    {
        // now is the fixed clock and want the schedule kind: 0 countdown, 1 specific date, 2 every
        // day, 3 workdays, 4 custom.
        QTest::addColumn<QString>("now");
        QTest::addColumn<int>("want");
        QTest::addColumn<QString>("picked");
        QTest::addColumn<QList<int>>("days");
        QTest::addColumn<QString>("cron");
        QTest::addColumn<QString>("cronType");
        QTest::addColumn<QString>("description");

        const QList<int> all{0, 1, 2, 3, 4, 5, 6};
        // The cron has seconds first: "0 5 7 * * *" is second 0, minute 5, hour 7, every day;
        // times of the daily and workday kinds show no seconds.
        QTest::newRow("every day 7:05") << "2026-06-01 12:00" << 2 << "2026-06-01 07:05" << all << "0 5 7 * * *"
                                        << "loop"
                                        << "每天 在 7:05 开机";
        // Sunday is 1 in the cron's day-of-week field, so 2-6 means Monday to Friday.
        QTest::newRow("workdays 23:00") << "2026-06-01 12:00" << 3 << "2026-06-01 23:00" << all << "0 0 23 * * 2-6"
                                        << "loop"
                                        << "工作日 在 23:00 开机";
        // Weekday indices start at Sunday = 0 and are sent plus one: Monday, Wednesday and Friday,
        // {1,3,5}, become 2,4,6; custom times show seconds.
        QTest::newRow("custom mon wed fri")
            << "2026-06-01 12:00" << 4 << "2026-06-01 08:30" << QList<int>{1, 3, 5} << "0 30 8 * * 2,4,6"
            << "loop"
            << "周一,周三,周五 在 8:30:00 开机";
        // Choosing all seven days collapses to "*" and "每天".
        QTest::newRow("custom all seven") << "2026-06-01 12:00" << 4 << "2026-06-01 08:30" << all << "0 30 8 * * *"
                                          << "loop"
                                          << "每天 在 8:30:00 开机";
        QTest::newRow("custom sunday is 1")
            << "2026-06-01 12:00" << 4 << "2026-06-01 09:00" << QList<int>{0} << "0 0 9 * * 1"
            << "loop"
            << "周日 在 9:00:00 开机";
        // The days come out sorted whatever order they were given in: {6,0} becomes 1,7 and Sunday
        // before Saturday.
        QTest::newRow("custom weekend") << "2026-06-01 12:00" << 4 << "2026-06-01 09:00" << QList<int>{6, 0}
                                        << "0 0 9 * * 1,7"
                                        << "loop"
                                        << "周日,周六 在 9:00:00 开机";
        // A specific date adds day, month and a seventh year field, and is run once.
        QTest::newRow("specific date with year")
            << "2024-03-01 12:00" << 1 << "2024-03-09 06:07" << all << "0 7 6 9 3 * 2024"
            << "once"
            << "指定时间 在 2024-03-09 06:07:00 开机";
        QTest::newRow("specific date 29 february")
            << "2028-01-10 12:00" << 1 << "2028-02-29 00:00" << all << "0 0 0 29 2 * 2028"
            << "once"
            << "指定时间 在 2028-02-29 00:00:00 开机";
        // A countdown adds the picked hour and minute to now and ignores the picked date: 22:45 +
        // 1:30 = 00:15 the next day, hence "明天".
        QTest::newRow("countdown across midnight")
            << "2026-06-01 22:45" << 0 << "2026-06-01 01:30" << all << "0 15 0 * * *"
            << "once"
            << "明天 在 0:15:00 开机";
        QTest::newRow("countdown same day") << "2026-06-01 10:00" << 0 << "2026-06-01 00:10" << all << "0 10 10 * * *"
                                            << "once"
                                            << "今天 在 10:10:00 开机";
        // 23:50 on 29 February 2024 + 0:20 = 00:10 on 1 March; the cron has no date, so only "明天"
        // tells the day.
        QTest::newRow("countdown across a month end")
            << "2024-02-29 23:50" << 0 << "2024-02-29 00:20" << all << "0 10 0 * * *"
            << "once"
            << "明天 在 0:10:00 开机";
        // 10:50 + 0:20 = 11:10: the minute wraps and the hour goes up by one.
        QTest::newRow("countdown ending an hour later, earlier minute")
            << "2026-06-01 10:50" << 0 << "2026-06-01 00:20" << all << "0 10 11 * * *"
            << "once"
            << "今天 在 11:10:00 开机";
        // 10:00 + 23:59 = 09:59 the next day.
        QTest::newRow("countdown of almost a day")
            << "2026-06-01 10:00" << 0 << "2026-06-01 23:59" << all << "0 59 9 * * *"
            << "once"
            << "明天 在 9:59:00 开机";
    }

    void schedule()
    {
        QFETCH(QString, now);
        QFETCH(int, want);
        QFETCH(QString, picked);
        QFETCH(QList<int>, days);
        QFETCH(QString, cron);
        QFETCH(QString, cronType);
        QFETCH(QString, description);
        std::unique_ptr<SceneController> c(make(Pc));
        const QDateTime fixed = at(now);
        // The clock is fixed, so countdown results do not depend on when the test runs.
        c->setClock([fixed] { return fixed; });
        choose(c.get(), want, picked, days);
        const SceneController::Schedule s = c->schedule();
        QCOMPARE(s.cron, cron);
        QCOMPARE(s.cronType, cronType);
        QCOMPARE(c->jobDescription(), description);
        // Countdown and specific date, want 0 and 1, are labelled as run once; every other kind as
        // a repeating job.
        QCOMPARE(c->cronTypeLabel(), want <= 1 ? QStringLiteral("执行一次") : QStringLiteral("循环任务"));
    }

    void descriptionFollowsLanguage()
    {
        LocaleState::instance()->setLanguage("en");
        std::unique_ptr<SceneController> c(make(Outlet));
        const QDateTime fixed = at("2026-06-01 22:45");
        c->setClock([fixed] { return fixed; });
        // On the outlet, action index 1 is power off, as payload() shows with "on" = 0.
        c->setActionIndex(1);
        choose(c.get(), 2, "2026-06-01 07:05");
        QCOMPARE(c->jobDescription(), QStringLiteral("Every day at 7:05 Power off"));
        // The same controller is chosen again; later choices overwrite earlier ones.
        choose(c.get(), 0, "2026-06-01 01:30");
        QCOMPARE(c->jobDescription(), QStringLiteral("Tomorrow at 0:15:00 Power off"));
        choose(c.get(), 4, "2026-06-01 08:30", {1, 3, 5});
        QCOMPARE(c->jobDescription(), QStringLiteral("Mon,Wed,Fri at 8:30:00 Power off"));
        // The job's name is the schedule kind's label followed by the action.
        QCOMPARE(c->addJobBody(c->schedule()).value("name").toString(), QStringLiteral("Custom Power off"));
    }

    void weekdays_data()
    {
        QTest::addColumn<QList<int>>("days");
        QTest::addColumn<QString>("names");
        QTest::addColumn<QString>("numbers");
        // No day gives empty texts, both for the names and for the numbers.
        QTest::newRow("none") << QList<int>{} << ""
                              << "";
        QTest::newRow("all") << QList<int>{0, 1, 2, 3, 4, 5, 6} << "每天"
                             << "1,2,3,4,5,6,7";
        // Names and numbers are ordered from Sunday, whatever the order of the calls.
        QTest::newRow("saturday and sunday") << QList<int>{6, 0} << "周日,周六"
                                             << "1,7";
        QTest::newRow("tuesday") << QList<int>{2} << "周二"
                                 << "3";
    }

    void weekdays()
    {
        QFETCH(QList<int>, days);
        QFETCH(QString, names);
        QFETCH(QString, numbers);
        std::unique_ptr<SceneController> c(make(Wall));
        for (int d = 0; d < 7; ++d)
            c->setWeekday(d, days.contains(d));
        // Names come in the current language; numbers are one-based from Sunday.
        QCOMPARE(c->getSelectWeekdayName(), names);
        QCOMPARE(c->getSelectWeekdayIndex(), numbers);
    }

    // A schedule without a time or a weekday never reaches the service.
    void refusals_data()
    {
        QTest::addColumn<int>("want");
        QTest::addColumn<QString>("picked");
        QTest::addColumn<QList<int>>("days");
        QTest::addColumn<QString>("toast");
        // A countdown of 0:00 is no time at all: the description reads "未设置" and the add is
        // refused.
        QTest::newRow("countdown of 0:00")
            << 0 << "2026-06-01 00:00" << QList<int>{0, 1, 2, 3, 4, 5, 6} << "请设置时间";
        // The custom kind needs at least one weekday.
        QTest::newRow("custom without weekdays") << 4 << "2026-06-01 08:00" << QList<int>{} << "请选择星期";
    }

    void refusals()
    {
        QFETCH(int, want);
        QFETCH(QString, picked);
        QFETCH(QList<int>, days);
        QFETCH(QString, toast);
        // The handler would answer ok, so only the absence of any request proves the refusal.
        serve([](const LoopbackCloud::Request &) { return LoopbackCloud::answer(200, "ok"); });
        std::unique_ptr<SceneController> c(make(Outlet));
        for (int d = 0; d < 7; ++d)
            c->setWeekday(d, days.contains(d));
        choose(c.get(), want, picked);
        QCOMPARE(c->jobDescription(), want == 0 ? QStringLiteral("未设置") : QStringLiteral("请选择星期"));
        c->addJob();
        QCOMPARE(ToastLayer::instance()->toastText(), toast);
        // Gives a stray request 300 ms to arrive before the check for none.
        QTest::qWait(300);
        QVERIFY(m_cloud.requests().isEmpty());
    }

    // The countdown sheet opens at 0:10 and that is what gets scheduled, also when no wheel moves.
    void countdownStartsAtTenMinutes()
    {
        std::unique_ptr<SceneController> c(make(Pc));
        const QDateTime fixed = at("2026-06-01 15:52");
        c->setClock([fixed] { return fixed; });
        // The picked time is set with seconds, the form the controller keeps.
        c->setPickedTime(fixed.toString("yyyy-MM-dd HH:mm:ss"));
        c->setWantIndex(0);
        // The countdown sheet starts at 0:10, and that value becomes the picked time: 15:52 + 0:10
        // = 16:02, hence "0 2 16 * * *".
        const QDateTime start = c->beginPicking(0);
        QCOMPARE(start.time(), QTime(0, 10));
        QCOMPARE(c->schedule().cron, QStringLiteral("0 2 16 * * *"));
        // A time of day after a countdown starts from now, not from the countdown's 0:10.
        QCOMPARE(c->beginPicking(1), fixed);
        QCOMPARE(c->pickedDateTime(), fixed);
        // Once a real date is picked, a later sheet starts from it.
        c->setPickedTime("2026-06-03 08:30:00");
        QCOMPARE(c->beginPicking(2), at("2026-06-03 08:30"));
    }

    // ---- payloads ----------------------------------------------------------------------------

    void payload_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("key");
        QTest::addColumn<int>("value");
        QTest::addColumn<bool>("jobFlag");
        // PC action indices map to "s" values 0→2, 1→1, 2→4, 3→3; an index outside the table sends
        // 0 under the same key, as toInt(-1) returns 0 and not -1.
        QTest::newRow("pc power on") << int(Pc) << 0 << "s" << 2 << true;
        QTest::newRow("pc shut down") << int(Pc) << 1 << "s" << 1 << true;
        QTest::newRow("pc force off") << int(Pc) << 2 << "s" << 4 << true;
        QTest::newRow("pc restart") << int(Pc) << 3 << "s" << 3 << true;
        QTest::newRow("pc outside the table") << int(Pc) << 4 << "s" << 0 << true;
        QTest::newRow("wall switch on") << int(Wall) << 0 << "s" << 2 << false;
        QTest::newRow("wall switch off") << int(Wall) << 1 << "s" << 1 << false;
        // The outlet uses the key "on": 1 to power on, 0 to power off.
        QTest::newRow("outlet on") << int(Outlet) << 0 << "on" << 1 << false;
        QTest::newRow("outlet off") << int(Outlet) << 1 << "on" << 0 << false;
        QTest::newRow("outlet outside the table") << int(Outlet) << -1 << "on" << 0 << false;
    }

    void payload()
    {
        QFETCH(int, kind);
        QFETCH(int, index);
        QFETCH(QString, key);
        QFETCH(int, value);
        QFETCH(bool, jobFlag);
        std::unique_ptr<SceneController> c(make(Kind(kind)));
        // Every payload has "c", the action key and "tk"; only the PC switch adds "job", hence
        // size 4 or 3.
        const QJsonObject p = c->_payload(index);
        QCOMPARE(p.value("c").toString(), QStringLiteral("SW"));
        QCOMPARE(p.value(key).toInt(-1), value);
        QCOMPARE(p.contains("job"), jobFlag);
        // tk is the md5 of the device token, the product name and "SW" joined.
        QCOMPARE(p.value("tk").toString(), md5("tok12" + c->device().productName + "SW"));
        QCOMPARE(p.size(), jobFlag ? 4 : 3);
    }

    // ---- the job service ---------------------------------------------------------------------

    void addJobSendsTheBodyAndReloads()
    {
        // Counts the list calls, to show the list reloads after a successful add.
        int lists = 0;
        serve([&lists](const LoopbackCloud::Request &r) {
            if (r.path == "job/list") {
                ++lists;
                return LoopbackCloud::Reply{200, listReply(QJsonArray{job(9, 0)})};
            }
            // Every other path here, the add, is accepted with id 9.
            return LoopbackCloud::answer(200, "ok", QJsonObject{{"id", 9}});
        });
        // The controller goes into the registry, which cleanup resets; the test does not delete
        // it.
        SceneController *c = ControllerRegistry::instance().put<PowerSwitchSceneController>(
            static_cast<PowerSwitchSceneController *>(make(Outlet)));
        // Opening /add first lets the test see the add screen close on success.
        Navigator::instance()->open("/add");
        QCOMPARE(Navigator::instance()->depth(), 2); // the start screen and the add screen
        c->setActionIndex(1);
        // Every day at 7:05, with action 1, power off.
        choose(c, 2, "2026-06-01 07:05");
        QSignalSpy added(c, &SceneController::jobAdded);
        c->addJob();
        QVERIFY(added.wait(5000));
        const LoopbackCloud::Request sent = m_cloud.requestsTo("job/add").value(0);
        // The name is the schedule label and the action; the description adds the time between
        // them.
        QCOMPARE(sent.body.value("name").toString(), QStringLiteral("每天 关电源"));
        QCOMPARE(sent.body.value("description").toString(), QStringLiteral("每天 在 7:05 关电源"));
        QCOMPARE(sent.body.value("cmdType").toString(), QStringLiteral("mqtt"));
        QCOMPARE(sent.body.value("cronType").toString(), QStringLiteral("loop"));
        QCOMPARE(sent.body.value("cron").toString(), QStringLiteral("0 5 7 * * *"));
        QCOMPARE(sent.body.value("token").toString(), QStringLiteral("tok12"));
        QCOMPARE(sent.body.value("deviceId").toInt(), 12);
        // The client id is the product name and the chip id joined by an underscore.
        QCOMPARE(sent.body.value("clientId").toString(), QStringLiteral("outlet1_A4CF12B0C003"));
        const QJsonObject cmd = sent.body.value("cmd").toObject();
        // The topic is built as "su/<product>/<token>/client".
        QCOMPARE(cmd.value("topic").toString(), QStringLiteral("su/outlet1/tok12/client"));
        QCOMPARE(cmd.value("payload").toObject().value("on").toInt(-1), 0);
        // The add request is signed and carries the session token; the list request has no sign
        // header, as listBodies() checks.
        QVERIFY(!sent.headers.value("sign").isEmpty());
        QCOMPARE(sent.headers.value("token"), QByteArray("session-token"));
        QCOMPARE(Navigator::instance()->depth(), 1); // the add screen closed
        // One list call after the add: the list is reloaded, not patched locally.
        QTRY_COMPARE(lists, 1);
        QTRY_COMPARE(c->listStatus(), int(SceneController::Content));
        QCOMPARE(c->jobList().size(), 1);
    }

    void addJobRefusedKeepsTheScreen()
    {
        // The service refuses with a message of its own, which the toast is expected to show word
        // for word.
        serve([](const LoopbackCloud::Request &) { return LoopbackCloud::answer(400, "无法识别的定时规则"); });
        SceneController *c =
            ControllerRegistry::instance().put<SwitchSceneController>(static_cast<SwitchSceneController *>(make(Wall)));
        Navigator::instance()->open("/add");
        choose(c, 3, "2026-06-01 23:00");
        c->addJob();
        QVERIFY(called("job/add"));
        QTRY_COMPARE(ToastLayer::instance()->toastText(), QStringLiteral("无法识别的定时规则"));
        // On refusal the add screen stays open, the chosen schedule kind is kept, and the list is
        // not reloaded.
        QCOMPARE(Navigator::instance()->depth(), 2);
        QCOMPARE(c->wantIndex(), 3);
        QVERIFY(m_cloud.requestsTo("job/list").isEmpty());
    }

    void listBodies_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QStringList>("keys");
        // QJsonObject keys come out sorted; only the PC switch sends clientId beside the token.
        QTest::newRow("pc") << int(Pc) << QStringList{"clientId", "token"};
        QTest::newRow("wall switch") << int(Wall) << QStringList{"token"};
        QTest::newRow("outlet") << int(Outlet) << QStringList{"token"};
    }

    void listBodies()
    {
        QFETCH(int, kind);
        QFETCH(QStringList, keys);
        serve([](const LoopbackCloud::Request &) {
            return LoopbackCloud::Reply{200, listReply(QJsonArray{job(1, 0)})};
        });
        std::unique_ptr<SceneController> c(make(Kind(kind)));
        c->getDataList(true);
        QVERIFY(called("job/list"));
        QCOMPARE(m_cloud.requestsTo("job/list").value(0).body.keys(), keys);
        // Unlike job/add, the list request carries no sign header.
        QCOMPARE(m_cloud.requestsTo("job/list").value(0).headers.value("sign"), QByteArray());
        QTRY_COMPARE(c->listStatus(), int(SceneController::Content));
    }

    // A list with members of the wrong type keeps its good rows.
    void listKeepsTheGoodRows()
    {
        QFile f(TestSupport::fixture("automation/job_list_mixed.json"));
        QVERIFY(f.open(QIODevice::ReadOnly));
        // The fixture mixes good rows with members of the wrong type; only the ids 1, 3 and 6
        // survive, in their order.
        const QByteArray reply = f.readAll();
        serve([reply](const LoopbackCloud::Request &) { return LoopbackCloud::Reply{200, reply}; });
        std::unique_ptr<SceneController> c(make(Outlet));
        c->getDataList(true);
        QTRY_COMPARE(c->listStatus(), int(SceneController::Content));
        QList<qint64> ids;
        for (const PCSWSceneModel &j : c->jobList())
            ids << j.id;
        QCOMPARE(ids, (QList<qint64>{1, 3, 6}));
        // Roles are read by row in the list of kept rows, not by the fixture's positions.
        QCOMPARE(c->jobs()->data(c->jobs()->index(1), SceneJobListModel::ExecutedRole).toBool(), true);
        QCOMPARE(c->jobs()->data(c->jobs()->index(2), SceneJobListModel::OnRole).toBool(), false);
        // The store holds the good rows, without "token" for the outlet.
        const QJsonArray stored = CacheUtils::instance()->readJson(c->cacheKey()).toArray();
        QCOMPARE(stored.size(), 3);
        QVERIFY(!stored.at(0).toObject().contains("token"));
        // The cache key carries the device id 12, and the same prefix serves the outlet too.
        QCOMPARE(c->cacheKey(), QStringLiteral("pcswSceneList__12"));
    }

    void listStatuses_data()
    {
        QTest::addColumn<bool>("cached");
        QTest::addColumn<int>("code");
        QTest::addColumn<QJsonValue>("body");
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("rows");
        // The envelope code decides: 400 means no data, empty unless cached rows exist; 200 with
        // an empty array counts as an error; 500 falls back to the cache or else to an error.
        QTest::newRow("400 without cache: empty")
            << false << 400 << QJsonValue(QJsonObject{}) << int(SceneController::Empty) << 0;
        QTest::newRow("400 with cache: cached rows")
            << true << 400 << QJsonValue(QJsonObject{}) << int(SceneController::Content) << 2;
        QTest::newRow("200 empty list: error")
            << true << 200 << QJsonValue(QJsonArray{}) << int(SceneController::Error) << 0;
        QTest::newRow("500 with cache: cached rows")
            << true << 500 << QJsonValue(QJsonObject{}) << int(SceneController::Content) << 2;
        QTest::newRow("500 without cache: error")
            << false << 500 << QJsonValue(QJsonObject{}) << int(SceneController::Error) << 0;
    }

    void listStatuses()
    {
        QFETCH(bool, cached);
        QFETCH(int, code);
        QFETCH(QJsonValue, body);
        QFETCH(int, status);
        QFETCH(int, rows);
        serve([code, body](const LoopbackCloud::Request &) {
            return LoopbackCloud::Reply{200, listReply(body, code)};
        });
        std::unique_ptr<SceneController> c(make(Wall));
        // The cache is written before onInit, which shows the cached rows at once, before any
        // request.
        if (cached)
            CacheUtils::instance()->writeJson(c->cacheKey(), QJsonArray{job(1, 0), job(2, 1)});
        c->onInit();
        QCOMPARE(c->jobList().size(), cached ? 2 : 0);
        bool done = false;
        // The callback runs once the reply has been handled, so status and rows are final when
        // done is true.
        c->getDataList(true, [&done] { done = true; });
        QTRY_VERIFY(done);
        QCOMPARE(c->listStatus(), status);
        QCOMPARE(c->jobList().size(), rows);
        // Every error status carries the message "网络异常".
        if (status == SceneController::Error)
            QCOMPARE(c->listMessage(), QStringLiteral("网络异常"));
    }

    void pcListAsksForSignIn()
    {
        // Without sign-in the PC list is refused at once: the checks below run with no wait, no
        // request is sent, and the refresh finishes once.
        m_user->removeSignInInfo();
        serve([](const LoopbackCloud::Request &) {
            return LoopbackCloud::Reply{200, listReply(QJsonArray{job(1, 0)})};
        });
        std::unique_ptr<SceneController> c(make(Pc));
        c->getDataList(true);
        QCOMPARE(c->listStatus(), int(SceneController::Error));
        QCOMPARE(c->listMessage(), QStringLiteral("请登录"));
        QCOMPARE(ToastLayer::instance()->toastText(), QStringLiteral("请登录"));
        QTest::qWait(300);
        QVERIFY(m_cloud.requests().isEmpty());
        QCOMPARE(c->refreshController()->finishCount(), 1);
    }

    // On the PC switch's list a job made for another token shows as off and marked; switching it
    // on gives it the device's token.
    void staleJobs()
    {
        // Job 1 carries a token other than the device's, job 2 the device's own.
        serve([](const LoopbackCloud::Request &r) {
            if (r.path == "job/list")
                return LoopbackCloud::Reply{200, listReply(QJsonArray{job(1, 0, "oldtoken"), job(2, 0)})};
            return LoopbackCloud::answer(200, "ok");
        });
        std::unique_ptr<SceneController> c(make(Pc));
        c->getDataList(true);
        QTRY_COMPARE(c->listStatus(), int(SceneController::Content));
        SceneJobListModel *m = c->jobs();
        // A stale row shows as off even though its status 0 means on, and its description gains
        // "（任务失效）".
        QCOMPARE(m->data(m->index(0), SceneJobListModel::StaleRole).toBool(), true);
        QCOMPARE(m->data(m->index(0), SceneJobListModel::OnRole).toBool(), false);
        QCOMPARE(m->data(m->index(0), SceneJobListModel::DescriptionRole).toString(), QStringLiteral("d（任务失效）"));
        QCOMPARE(m->data(m->index(1), SceneJobListModel::StaleRole).toBool(), false);

        int code = 0;
        // Switching on sends status 0; on the PC switch the body also carries clientId,
        // productName and token.
        c->cancelScene(1, true, [&code](int answer) { code = answer; });
        QTRY_COMPARE(code, 200);
        const LoopbackCloud::Request sent = m_cloud.requestsTo("job/cancel").value(0);
        QCOMPARE(sent.body.keys(), (QStringList{"clientId", "jobId", "productName", "status", "token"}));
        QCOMPARE(sent.body.value("status").toInt(-1), 0);
        // After the service accepts, the row takes the device's token, so it is no longer stale.
        QCOMPARE(c->jobList().at(0).token, QStringLiteral("tok12"));
        QCOMPARE(c->jobList().at(0).status, 0);
        QCOMPARE(m->data(m->index(0), SceneJobListModel::StaleRole).toBool(), false);
    }

    void outletMarksNoStaleJobs()
    {
        serve([](const LoopbackCloud::Request &) {
            return LoopbackCloud::Reply{200, listReply(QJsonArray{job(1, 0, "oldtoken")})};
        });
        std::unique_ptr<SceneController> c(make(Outlet));
        c->getDataList(true);
        QTRY_COMPARE(c->listStatus(), int(SceneController::Content));
        // The outlet keeps a row with another token switched on: its status 0 shows as on.
        QCOMPARE(c->jobs()->data(c->jobs()->index(0), SceneJobListModel::OnRole).toBool(), true);
    }

    void switching_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("on");
        QTest::addColumn<int>("status");
        // Status 1 is off and 0 is on; a refused switch leaves the row at its status of 0.
        QTest::newRow("off accepted") << 200 << false << 1;
        QTest::newRow("on accepted") << 200 << true << 0;
        QTest::newRow("refused: unchanged") << 400 << false << 0;
    }

    void switching()
    {
        QFETCH(int, answer);
        QFETCH(bool, on);
        QFETCH(int, status);
        serve([answer](const LoopbackCloud::Request &r) {
            if (r.path == "job/list")
                return LoopbackCloud::Reply{200, listReply(QJsonArray{job(5, 0)})};
            // Every request except the list gets this code with the message "no".
            return LoopbackCloud::answer(answer, "no");
        });
        std::unique_ptr<SceneController> c(make(Wall));
        c->getDataList(true);
        QTRY_COMPARE(c->jobList().size(), 1);
        int code = 0;
        c->cancelScene(5, on, [&code](int a) { code = a; });
        QTRY_COMPARE(code, answer);
        // The wall switch sends only the job id and the status.
        QCOMPARE(m_cloud.requestsTo("job/cancel").value(0).body.keys(), (QStringList{"jobId", "status"}));
        QCOMPARE(c->jobList().at(0).status, status);
        // The stored list follows the same status as the list in memory.
        QCOMPARE(CacheUtils::instance()->readJson(c->cacheKey()).toArray().at(0).toObject().value("status").toInt(),
                 status);
        // The loading indicator is closed whatever the answer.
        QCOMPARE(ToastLayer::instance()->loadingCount(), 0);
    }

    void deleting()
    {
        // Captured by reference, so the handler's answer changes between the deletes below.
        int answer = 500;
        serve([&answer](const LoopbackCloud::Request &r) {
            if (r.path == "job/list")
                return LoopbackCloud::Reply{200, listReply(QJsonArray{job(5, 0), job(6, 2)})};
            return LoopbackCloud::answer(answer, "x");
        });
        std::unique_ptr<SceneController> c(make(Outlet));
        c->getDataList(true);
        QTRY_COMPARE(c->jobList().size(), 2);
        int code = 0;
        c->deleteScene(5, [&code](int a) { code = a; });
        QTRY_COMPARE(code, 500);
        // A delete the service refuses leaves both rows.
        QCOMPARE(c->jobList().size(), 2);
        answer = 200;
        code = 0;
        c->deleteScene(5, [&code](int a) { code = a; });
        QTRY_COMPARE(code, 200);
        QCOMPARE(c->jobList().size(), 1);
        QCOMPARE(c->listStatus(), int(SceneController::Content));
        code = 0;
        c->deleteScene(6, [&code](int a) { code = a; });
        QTRY_COMPARE(code, 200);
        QCOMPARE(c->jobList().size(), 0);
        // Deleting the last row makes the list Empty and leaves an empty stored list.
        QCOMPARE(c->listStatus(), int(SceneController::Empty));
        QCOMPARE(CacheUtils::instance()->readJson(c->cacheKey()).toArray().size(), 0);
        // The first request, the refused one, shows that the delete body holds only the job id.
        QCOMPARE(m_cloud.requestsTo("job/delete").value(0).body, (QJsonObject{{"jobId", 5}}));
    }
};

QTEST_MAIN(TestSceneController)
#include "tst_scenecontroller.moc"
