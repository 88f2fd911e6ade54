// The PC switch's operation log, PC client and HomeKit screens' controllers against the local
// stack: the demo user's card over the real broker and the local cloud over HTTPS. Power commands
// sent from the application become log entries; the log pages back through 45 of them newest
// first with no entry twice and none missing, also when new ones arrive between pages; the store
// copy shows before the cloud answers; clearing empties the log, and a copy that outlived the
// clearing gives the empty page. Unbinding the PC client signs the client off; the HomeKit mode set
// at the card shows and is cleared from the application. The demo PC and its client are left as
// the stack starts them.
#include "AppStack.h"
#include "TestSupport.h"

#include "account/UserController.h"
#include "app/MyApp.h"
#include "core/CacheUtils.h"
#include "core/Config.h"
#include "core/ControllerRegistry.h"
#include "core/LocaleState.h"
#include "devices/pcswitch/PCSWController.h"
#include "devices/pcswitch/client/PCSWClientController.h"
#include "devices/pcswitch/homekit/PCSWHomeKitController.h"
#include "devices/pcswitch/log/PCSWLogController.h"
#include "home/HomeController.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QSet>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using namespace stacktest;

class TestPcswSettingsStack : public QObject
{
    Q_OBJECT

    Stack m_stack;
    QTemporaryDir m_dir;
    UserController *m_user = nullptr;
    HomeController *m_home = nullptr;
    DeviceModel m_card;
    QString m_token; // the demo user's session
    QString m_brokerUser, m_brokerPass;
    int m_press = 0;

    template<typename T>
    T *open()
    {
        ControllerRegistry::instance().remove<T>();
        auto *c = new T;
        c->setRouteArgument(QVariant::fromValue(m_card));
        return ControllerRegistry::instance().put<T>(c);
    }

    // The stack's control of the card, as "stack control DIR CHIPID JSON" writes it.
    bool control(const QByteArray &settings)
    {
        const QString folder = m_stack.dir + QStringLiteral("/devices/control");
        if (!QDir().mkpath(folder))
            return false;
        const QString temp = folder + QStringLiteral("/.") + m_card.chipId + QStringLiteral(".json.tmp");
        QFile f(temp);
        if (!f.open(QIODevice::WriteOnly) || f.write(settings + '\n') < 0)
            return false;
        f.close();
        const QString target = folder + QLatin1Char('/') + m_card.chipId + QStringLiteral(".json");
        QFile::remove(target);
        return QFile::rename(temp, target);
    }

    // The whole log as the cloud pages it out, newest first (at most 20 pages).
    QList<qint64> cloudLog()
    {
        QList<qint64> ids;
        qint64 cursor = 0;
        for (int page = 0; page < 20; ++page) {
            const Reply r = call(
                m_stack, "device/device_log_history",
                {{"deviceToken", m_card.token}, {"product", m_card.productName}, {"direction", "load"}, {"id", cursor}},
                m_token);
            if (r.code() != 200)
                return ids;
            const QJsonArray list = r.body().toObject().value("list").toArray();
            for (const QJsonValue &v : list)
                ids << v.toObject().value("id").toInteger();
            if (list.isEmpty() || !r.body().toObject().value("more").toBool())
                return ids;
            cursor = ids.constLast();
        }
        return ids;
    }

    // Runs getDataList and waits until its status is settled.
    static void run(PCSWLogController *c, const QString &direction, bool force)
    {
        bool done = false;
        c->getDataList(direction, force, [&done] { done = true; });
        QTRY_VERIFY_WITH_TIMEOUT(done, 15000);
    }

    static QList<qint64> ids(const QList<PCSWLogModel> &log)
    {
        QList<qint64> out;
        for (const PCSWLogModel &e : log)
            out << e.id;
        return out;
    }

    // Newest first, each id once.
    static bool strictlyFalling(const QList<qint64> &ids)
    {
        for (qsizetype i = 1; i < ids.size(); ++i)
            if (ids.at(i) >= ids.at(i - 1))
                return false;
        return true;
    }

    // Restarts sent from the application; answers once the cloud holds `total` entries.
    bool restarts(PCSWController *pc, int n, int total)
    {
        for (int i = 0; i < n; ++i)
            pc->computerAction(3);
        return QTest::qWaitFor([this, total] { return cloudLog().size() >= total; }, 30000)
            && cloudLog().size() == total;
    }

    // Asks the cloud once more; answers whether a client is bound.
    static bool boundNow(PCSWClientController *client)
    {
        int got = 0;
        client->getNetData([&got](int c) { got = c; });
        return QTest::qWaitFor([&got] { return got != 0; }, 10000) && client->bound();
    }

private Q_SLOTS:
    void initTestCase()
    {
        AppSession app;
        QCOMPARE(startSignedIn(m_stack, m_dir, app), QString());
        m_user = app.user;
        m_home = app.home;
        m_token = app.record.value("token").toString();
        m_brokerUser = app.record.value("auth").toObject().value("user").toString();
        m_brokerPass = app.record.value("auth").toObject().value("pass").toString();
        for (const DeviceModel &d : m_home->devices()) {
            if (d.type == QLatin1String("BOOT_SWITCH") && d.share == 0)
                m_card = d;
        }
        QVERIFY(!m_card.token.isEmpty());
        QTRY_COMPARE_WITH_TIMEOUT(m_home->mqtt()->mqttConnectState(), 1, 15000);
    }

    void cleanupTestCase()
    {
        control("{}");
        ControllerRegistry::instance().remove<PCSWController>();
        m_home->mqtt()->stopOfficeServer();
        ControllerRegistry::instance().reset();
        releaseNetwork();
    }

    // 45 restarts from the application, paged back newest first; three more arrive between the
    // pages and neither repeat nor hide an entry; the store copy shows before the cloud answers.
    void pagingThroughTheLog()
    {
        PCSWLogController *log = open<PCSWLogController>();
        int cleaned = 0;
        log->cleanHistoryData([&cleaned](int code) { cleaned = code; });
        QTRY_COMPARE_WITH_TIMEOUT(cleaned, 200, 15000);
        QVERIFY(cloudLog().isEmpty());

        PCSWController *pc = open<PCSWController>();
        QTRY_VERIFY_WITH_TIMEOUT(pc->online(), 15000);
        QVERIFY(restarts(pc, 45, 45));
        const QList<qint64> first45 = cloudLog();

        run(log, "refresh", true);
        QCOMPARE(ids(log->entries()), first45.mid(0, 20));
        QCOMPARE(log->entries().first().s, 3);
        QCOMPARE(log->entries().first().sw, QStringLiteral("重启（APP）"));
        QVERIFY(!log->entries().first().createTime.isEmpty());

        // New entries between the pages.
        QVERIFY(restarts(pc, 3, 48));
        run(log, "load", true);
        QCOMPARE(ids(log->entries()), first45.mid(0, 40));
        QVERIFY(!log->lastNoMore());
        run(log, "load", true);
        QCOMPARE(ids(log->entries()), first45);
        QVERIFY(log->lastNoMore());
        run(log, "refresh", true);
        const QList<qint64> all = cloudLog();
        QCOMPARE(all.size(), 48);
        QCOMPARE(ids(log->entries()), all);
        QVERIFY(strictlyFalling(ids(log->entries())));
        QCOMPARE(log->listStatus(), int(PCSWLogController::Content));

        // Opened again: the store copy at once, before any answer.
        ControllerRegistry::instance().remove<PCSWLogController>();
        auto *again = new PCSWLogController;
        again->setRouteArgument(QVariant::fromValue(m_card));
        ControllerRegistry::instance().put<PCSWLogController>(again);
        QCOMPARE(ids(again->entries()), all);
    }

    // Clearing empties the log here and in the cloud; a copy that outlived the clearing (another
    // phone cleared it) gives the empty page, not an error.
    void clearing()
    {
        const QJsonValue staleCopy = CacheUtils::instance()->readJson(QStringLiteral("pcswLogList__%1").arg(m_card.id));
        PCSWLogController *log = open<PCSWLogController>();
        QVERIFY(!log->entries().isEmpty());
        int cleaned = 0;
        log->cleanHistoryData([&cleaned](int code) { cleaned = code; });
        QTRY_COMPARE_WITH_TIMEOUT(cleaned, 200, 15000);
        QVERIFY(log->entries().isEmpty());
        QCOMPARE(log->listStatus(), int(PCSWLogController::Empty));
        QVERIFY(cloudLog().isEmpty());
        run(log, "refresh", true);
        QCOMPARE(log->listStatus(), int(PCSWLogController::Empty));

        QVERIFY(staleCopy.isArray() && !staleCopy.toArray().isEmpty());
        CacheUtils::instance()->writeJson(QStringLiteral("pcswLogList__%1").arg(m_card.id), staleCopy);
        PCSWLogController *stale = open<PCSWLogController>();
        QVERIFY(!stale->entries().isEmpty());
        run(stale, "refresh", true);
        QVERIFY(stale->entries().isEmpty());
        QCOMPARE(stale->listStatus(), int(PCSWLogController::Empty));
        QVERIFY(!CacheUtils::instance()->readJson(QStringLiteral("pcswLogList__%1").arg(m_card.id)).isArray());
    }

    // The card's own button is logged too, as the button's.
    void buttonIsLogged()
    {
        PCSWController *pc = open<PCSWController>();
        QTRY_VERIFY_WITH_TIMEOUT(pc->online() && pc->pcOn(), 40000);
        QVERIFY(control(QStringLiteral(R"({"button": 3, "press": %1})").arg(++m_press).toUtf8()));
        QTRY_VERIFY_WITH_TIMEOUT(!cloudLog().isEmpty(), 15000);
        PCSWLogController *log = open<PCSWLogController>();
        run(log, "refresh", true);
        QCOMPARE(log->entries().first().sw, QStringLiteral("重启（机箱按键）"));
        QVERIFY(control("{}"));
    }

    // The bound client and its version; unbinding signs the client off; bound again afterwards.
    void clientUnbind()
    {
        PCSWController *pc = open<PCSWController>();
        QTRY_VERIFY_WITH_TIMEOUT(pc->clientOnline(), 60000); // after the restarts, the PC is up again
        PCSWClientController *client = open<PCSWClientController>();
        int code = 0;
        client->getNetData([&code](int got) { code = got; });
        QTRY_COMPARE_WITH_TIMEOUT(code, 200, 15000);
        QVERIFY(client->bound());
        QCOMPARE(client->clientVersion(), QStringLiteral("1.0.0.5"));

        Broker watch(m_stack, m_brokerUser, m_brokerPass, "it-pcsw-unbind-watch");
        QVERIFY2(watch.connected(), qPrintable(watch.error()));
        QCOMPARE(watch.subscribe(m_card.serverTopic), 0);
        QSignalSpy finished(client, &PCSWClientController::unbindFinished);
        client->clientUnbind();
        QVERIFY(finished.wait(15000));
        QCOMPARE(finished.first().first().toBool(), true);
        QVERIFY(!client->bound());
        bool signedOff = false;
        for (int n = 0; n < 60 && !signedOff; ++n) {
            const auto m = watch.next(1000);
            signedOff = m && m->second.value("t").toString() == QLatin1String("PCOFF");
        }
        QVERIFY(signedOff);
        QTRY_VERIFY_WITH_TIMEOUT(!pc->clientOnline(), 15000);
        code = 0;
        client->getNetData([&code](int got) { code = got; });
        QTRY_COMPARE_WITH_TIMEOUT(code, 200, 15000);
        QVERIFY(!client->bound());

        // The client is installed anew: bound and reporting again.
        QVERIFY(control(QStringLiteral(R"({"bindClient": true, "press": %1})").arg(++m_press).toUtf8()));
        QTRY_VERIFY_WITH_TIMEOUT(boundNow(client), 30000);
        QVERIFY(control("{}"));
        QTRY_VERIFY_WITH_TIMEOUT(pc->clientOnline(), 40000);
    }

    // HomeKit mode set at the card shows; the application clears the pairing.
    void homekitClear()
    {
        PCSWHomeKitController *hk = open<PCSWHomeKitController>();
        QTRY_VERIFY_WITH_TIMEOUT(hk->online(), 15000);
        QVERIFY(control(QStringLiteral(R"({"homekit": true, "press": %1})").arg(++m_press).toUtf8()));
        QTRY_COMPARE_WITH_TIMEOUT(hk->hm(), 1, 15000);
        QCOMPARE(hk->enableHomeKit(), QStringLiteral("已经是HomeKit模式"));
        QCOMPARE(hk->unpair(), QStringLiteral("指令已发送"));
        QTRY_COMPARE_WITH_TIMEOUT(hk->hm(), 0, 15000);
        QVERIFY(control("{}"));
    }
};

QTEST_MAIN(TestPcswSettingsStack)
#include "tst_pcsw_settings_stack.moc"
