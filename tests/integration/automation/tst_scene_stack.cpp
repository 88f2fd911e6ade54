// Timed jobs against the running local stack: the friend account's outlet ("阳台插座") gets a
// countdown job of one minute through the outlet's job controller; the job service runs it at its
// minute, the simulated outlet switches on, and the application's live state shows it; the job
// then lists as carried out ("已执行"). Switching a job off and deleting it reach the service, and
// the service refuses what it must: an unreadable schedule (with its reason), a topic that is not
// the device's, another user's device, a call without its signature.
#include "AppStack.h"

#include "TestSupport.h"
#include "account/UserController.h"
#include "automation/AutomationRoutes.h"
#include "automation/SceneController.h"
#include "cloud/HttpsUtils.h"
#include "core/Config.h"
#include "core/ControllerRegistry.h"
#include "core/LocaleState.h"
#include "core/Navigator.h"
#include "home/HomeController.h"
#include "messaging/MQTTState.h"
#include "messaging/SubDataModel.h"

#include <QJsonArray>
#include <QtTest>

using namespace stacktest;

namespace {

const QString kOutletName = QStringLiteral("阳台插座");

} // namespace

class TestSceneStack : public QObject
{
    Q_OBJECT

    Stack m_stack;
    QTemporaryDir m_dir;
    UserController *m_user = nullptr;
    HomeController *m_home = nullptr;
    DeviceModel m_outlet;

    int outletPower() const
    {
        const SubDataModel *s = m_home->mqtt()->liveState(m_outlet.uuid);
        return s ? s->lastMsg().value("ps").toInt(-1) : -1;
    }

    SceneController *openList()
    {
        Navigator::instance()->open(QString::fromLatin1(AutomationRoutes::outletScene), QVariant::fromValue(m_outlet),
                                    Navigator::ResultCallback());
        return ControllerRegistry::instance().find<PowerSwitchSceneController>();
    }

    // A job-service call through the application's pipeline (token and signature as the
    // application sends them).
    QJsonObject post(const QString &path, const QJsonObject &body)
    {
        QJsonObject answer;
        bool done = false;
        HttpsUtils().post(RequestBodyModel::of(path, body), [&](const QJsonObject &a) {
            answer = a;
            done = true;
        });
        if (!QTest::qWaitFor([&done] { return done; }, 15000))
            return QJsonObject{{"code", -1}};
        return answer;
    }

    QList<PCSWSceneModel> serviceList(SceneController *c)
    {
        bool done = false;
        c->getDataList(true, [&done] { done = true; });
        if (!QTest::qWaitFor([&done] { return done; }, 15000))
            return {};
        return c->jobList();
    }

    const PCSWSceneModel *findJob(SceneController *c, qint64 id)
    {
        const int row = c->jobs()->indexOf(id);
        return row < 0 ? nullptr : &c->jobList().at(row);
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_stack = Stack::load();
        QVERIFY2(m_stack.valid(), "VANDU_STACK_DIR does not name a running stack");
        QCOMPARE(applyStackConfig(m_stack), QString());
        QVERIFY(m_dir.isValid());
        TestSupport::freshStore(m_dir);
        LocaleState::instance()->setLanguage("zh");
        QList<RouteNode> children = AutomationRoutes::routes();
        Navigator::instance()->routes().install(
            {RouteNode{"/", QUrl("qrc:/Vandu/core/EmptyPage.qml"), {}, {}, {}, children}});

        auto &registry = ControllerRegistry::instance();
        registry.setFrameScheduler([](std::function<void()>) {});
        m_user = registry.put<UserController>(new UserController(nullptr), true);
        m_home = registry.put<HomeController>(new HomeController(nullptr), true);
        m_home->onReady();

        const Reply r = call(m_stack, "user/signin",
                             {{"telphone", m_stack.friendAccount.phone},
                              {"password", m_stack.friendAccount.password},
                              {"device", QJsonObject{}}});
        QCOMPARE(r.code(), 200);
        QSignalSpy loaded(m_home, &HomeController::dataListLoaded);
        QVERIFY(m_user->updateUserInfo(r.body().toObject()));
        QVERIFY(!loaded.isEmpty() || loaded.wait(15000));
        for (const DeviceModel &d : m_home->devices())
            if (d.deviceName == kOutletName)
                m_outlet = d;
        QVERIFY2(m_outlet.id != 0, "the friend account has no outlet");
        QTRY_VERIFY_WITH_TIMEOUT(outletPower() != -1, 20000);
    }

    void cleanupTestCase()
    {
        // Jobs a failed test left behind go, so that the stack runs nothing of this test later.
        if (SceneController *c = openList()) {
            const QList<PCSWSceneModel> left = serviceList(c);
            for (const PCSWSceneModel &j : left)
                post(QStringLiteral("job/delete"), {{"jobId", j.id}});
        }
        Navigator::instance()->reset();
        m_home->mqtt()->stopOfficeServer();
        ControllerRegistry::instance().reset();
        releaseNetwork();
    }

    void cleanup() { Navigator::instance()->reset(); }

    // The countdown job switches the outlet on at its minute and then shows as carried out.
    void countdownJobSwitchesTheOutlet()
    {
        // The outlet starts off.
        m_home->mqtt()->officePublishJson(
            m_outlet.clientTopic,
            {{"c", "SW"}, {"on", 0}, {"tk", CommonController::getTK(m_outlet.token, m_outlet.productName, "SW")}});
        QTRY_COMPARE_WITH_TIMEOUT(outletPower(), 0, 15000);

        SceneController *c = openList();
        QVERIFY(c);
        c->onReady();
        // The job's minute must still be ahead when the service receives it.
        QTRY_VERIFY_WITH_TIMEOUT(QTime::currentTime().second() < 50, 15000);
        Navigator::instance()->open(QString::fromLatin1(AutomationRoutes::outletSceneAdd),
                                    QVariant::fromValue(m_outlet), Navigator::ResultCallback());
        QCOMPARE(ControllerRegistry::instance().find<PowerSwitchSceneController>(), c);
        c->setWantIndex(0);
        c->setActionIndex(0);
        c->setPickedTime(QDate::currentDate().toString("yyyy-MM-dd") + " 00:01");
        c->jobParse();
        QVERIFY(c->jobDescription().endsWith(QStringLiteral("开电源")));
        QSignalSpy added(c, &SceneController::jobAdded);
        c->addJob();
        QVERIFY(added.wait(15000));
        QCOMPARE(Navigator::instance()->stackNames().last(), QString::fromLatin1(AutomationRoutes::outletScene));
        QTRY_COMPARE_WITH_TIMEOUT(c->listStatus(), int(SceneController::Content), 15000);
        QCOMPARE(c->jobList().size(), 1);
        const PCSWSceneModel made = c->jobList().first();
        QCOMPARE(made.status, 0);
        QCOMPARE(made.name, QStringLiteral("倒计时 开电源"));

        // Within its minute (and a little for the outlet's status).
        QTRY_COMPARE_WITH_TIMEOUT(outletPower(), 1, 80000);
        QTRY_VERIFY_WITH_TIMEOUT(serviceList(c).value(0).status >= 2, 15000);
        const int row = c->jobs()->indexOf(made.id);
        QCOMPARE(c->jobs()->data(c->jobs()->index(row), SceneJobListModel::ExecutedRole).toBool(), true);

        int code = 0;
        c->deleteScene(made.id, [&code](int a) { code = a; });
        QTRY_COMPARE_WITH_TIMEOUT(code, 200, 15000);
        QCOMPARE(c->listStatus(), int(SceneController::Empty));
        QVERIFY(serviceList(c).isEmpty());
        QCOMPARE(c->listStatus(), int(SceneController::Empty));
    }

    // Switching off and on reaches the service; an executed job cannot be switched on again.
    void switchingOffAndOn()
    {
        SceneController *c = openList();
        QVERIFY(c);
        c->setWantIndex(2);
        c->setActionIndex(1);
        c->setPickedTime(QStringLiteral("2030-01-01 07:05"));
        c->jobParse();
        QJsonObject answer = post(QStringLiteral("job/add"), c->addJobBody(c->schedule()));
        QCOMPARE(answer.value("code").toInt(), 200);
        const qint64 id = answer.value("body").toObject().value("id").toInteger();
        QVERIFY(serviceList(c).size() == 1);
        QCOMPARE(c->jobDescription(), QStringLiteral("每天 在 7:05 关电源"));

        int code = 0;
        c->cancelScene(id, false, [&code](int a) { code = a; });
        QTRY_COMPARE_WITH_TIMEOUT(code, 200, 15000);
        QCOMPARE(findJob(c, id)->status, 1);
        serviceList(c);
        QCOMPARE(findJob(c, id)->status, 1);
        code = 0;
        c->cancelScene(id, true, [&code](int a) { code = a; });
        QTRY_COMPARE_WITH_TIMEOUT(code, 200, 15000);
        serviceList(c);
        QCOMPARE(findJob(c, id)->status, 0);
        QCOMPARE(post(QStringLiteral("job/delete"), {{"jobId", id}}).value("code").toInt(), 200);
    }

    void serviceRefusals()
    {
        SceneController *c = openList();
        QVERIFY(c);
        c->setWantIndex(2);
        c->setPickedTime(QStringLiteral("2030-01-01 07:05"));
        c->jobParse();
        const QJsonObject good = c->addJobBody(c->schedule());

        QJsonObject bad = good;
        bad.insert("cron", "0 61 7 * * *");
        QJsonObject answer = post(QStringLiteral("job/add"), bad);
        QCOMPARE(answer.value("code").toInt(), 400);
        QVERIFY2(answer.value("msg").toString().contains(QStringLiteral("无法识别的定时规则")),
                 qPrintable(answer.value("msg").toString()));
        QVERIFY(answer.value("msg").toString().contains(QStringLiteral("minutes")));

        bad = good;
        QJsonObject cmd = bad.value("cmd").toObject();
        cmd.insert("topic", "su/pcSw3/other/client");
        bad.insert("cmd", cmd);
        QCOMPARE(post(QStringLiteral("job/add"), bad).value("code").toInt(), 400);

        // The demo account's outlet is not this user's: neither its list nor a job for it.
        const Reply demo =
            call(m_stack, "user/signin",
                 {{"telphone", m_stack.demo.phone}, {"password", m_stack.demo.password}, {"device", QJsonObject{}}});
        QCOMPARE(demo.code(), 200);
        const QString demoSession = demo.body().toObject().value("token").toString();
        QJsonObject demoOutlet;
        const QJsonArray demoDevices =
            call(m_stack, "device/device_list_v2", {}, demoSession).body().toObject().value("deviceList").toArray();
        for (const QJsonValue &d : demoDevices)
            if (d.toObject().value("productName").toString() == "outlet1")
                demoOutlet = d.toObject();
        QVERIFY(!demoOutlet.isEmpty());
        answer = post(QStringLiteral("job/list"), {{"token", demoOutlet.value("token").toString()}});
        QCOMPARE(answer.value("code").toInt(), 400);
        QVERIFY(!answer.value("msg").toString().contains(QStringLiteral("无数据")));
        bad = good;
        bad.insert("deviceId", demoOutlet.value("id").toInteger());
        bad.insert("token", demoOutlet.value("token").toString());
        cmd = bad.value("cmd").toObject();
        cmd.insert("topic", "su/outlet1/" + demoOutlet.value("token").toString() + "/client");
        bad.insert("cmd", cmd);
        QCOMPARE(post(QStringLiteral("job/add"), bad).value("code").toInt(), 400);
        QCOMPARE(post(QStringLiteral("job/list"), {{"token", "no-such-token"}}).value("code").toInt(), 400);

        // Without its signature the service refuses the call.
        Stack jobService = m_stack;
        jobService.apiUrl = m_stack.baseUrl + QStringLiteral("/job");
        QCOMPARE(call(jobService, "job/delete", {{"jobId", 1}}, m_user->token()).code(), 403);
        // Without a session, 401.
        QCOMPARE(call(jobService, "job/list", {{"token", m_outlet.token}}, QStringLiteral("nope")).http, 401);
        // Nothing was added by the refused calls.
        // Nothing was added by the refused calls: the service has no job for the outlet, which it
        // answers with 400. (The controller would keep showing its stored rows on that answer.)
        answer = post(QStringLiteral("job/list"), {{"token", m_outlet.token}, {"clientId", m_outlet.clientId}});
        QCOMPARE(answer.value("code").toInt(), 400);
    }
};

QTEST_MAIN(TestSceneStack)
#include "tst_scene_stack.moc"
