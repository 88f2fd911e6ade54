// The device message protocol without a broker: payload reading, the live-state record and its
// seeding, the receive rules as the state applies them, per-device notification, and the client id.
#include "TestSupport.h"
#include "core/CacheUtils.h"
#include "core/PlatformUtils.h"
#include "messaging/MQTTState.h"
#include "messaging/OfficeMQTTModel.h"
#include "messaging/SubDataModel.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Parses a JSON text into an object. QJsonDocument gives a null document for text it cannot parse,
// and object() on that, or on an array, returns an empty object, so a bad literal becomes {}
// instead of failing.
QJsonObject obj(const char *json)
{
    return QJsonDocument::fromJson(QByteArray(json)).object();
}

} // namespace

// Drives MQTTState, OfficeMQTTModel and SubDataModel directly, with no broker. Every test but
// installationId builds its own MQTTState, so records never leak between rows; installationId goes
// through the shared CacheUtils instance.
class TestMqttRecords : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // QVERIFY ends the whole case if the temporary directory could not be created, before
    // freshStore is handed it.
    void initTestCase()
    {
        QVERIFY(m_storeDir.isValid());
        TestSupport::freshStore(m_storeDir);
    }

    // Each row gives the raw bytes, the code fromPayload should report in t, and whether the
    // message is ignored. Only a top-level object whose "t" is a string keeps its code, even an
    // empty one; every other shape reports "none" and is ignored. M2PC keeps its code but is still
    // ignored.
    void payload_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("ignored");

        QTest::newRow("status") << QByteArray(R"({"t":"M","on":1})") << "M" << false;
        QTest::newRow("other code kept") << QByteArray(R"({"t":"DEVOFF"})") << "DEVOFF" << false;
        QTest::newRow("empty code is a code") << QByteArray(R"({"t":""})") << "" << false;
        QTest::newRow("own PC message heard back") << QByteArray(R"({"t":"M2PC","s":"start"})") << "M2PC" << true;
        QTest::newRow("no code") << QByteArray(R"({"on":1})") << "none" << true;
        QTest::newRow("null code") << QByteArray(R"({"t":null})") << "none" << true;
        QTest::newRow("numeric code") << QByteArray(R"({"t":5})") << "none" << true;
        QTest::newRow("object code") << QByteArray(R"({"t":{"x":1}})") << "none" << true;
        QTest::newRow("plain text") << QByteArray("hello device") << "none" << true;
        QTest::newRow("empty") << QByteArray() << "none" << true;
        // The same object as the status row but for one leading space, and it must still report
        // "none".
        QTest::newRow("leading space") << QByteArray(R"( {"t":"M"})") << "none" << true;
        QTest::newRow("JSON array") << QByteArray(R"([{"t":"M"}])") << "none" << true;
        QTest::newRow("broken JSON") << QByteArray(R"({"t":"M")") << "none" << true;
        QTest::newRow("trailing garbage") << QByteArray(R"({"t":"M"}x)") << "none" << true;
        // The two bytes inside the quotes are not valid UTF-8, so the text is rejected even though
        // its shape is right.
        QTest::newRow("bad UTF-8") << QByteArray("{\"t\":\"\xff\xfe\"}") << "none" << true;
        // The explicit length 14 keeps the bytes after the NUL: 9 for the object, 1 NUL, 4 for
        // "junk". Without the length the array would stop at the NUL and parse as a good status.
        QTest::newRow("NUL inside") << QByteArray("{\"t\":\"M\"}\0junk", 14) << "none" << true;
    }

    // For a kept message the stored payload must equal the whole object QJsonDocument makes of the
    // same bytes, so fields beside t survive. Ignored rows compare only the code and the flag.
    void payload()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, code);
        QFETCH(bool, ignored);
        const OfficeMQTTModel m = OfficeMQTTModel::fromPayload(bytes);
        QCOMPARE(m.t, code);
        QCOMPARE(m.ignored(), ignored);
        if (!ignored)
            QCOMPARE(m.payload, QJsonDocument::fromJson(bytes).object());
    }

    // Each row seeds a record from a JSON map and lists the fields expected afterwards. Missing
    // and null fields fall to 0 or {}, and booleans count as 1 and 0. Text, fractions, lists and
    // out-of-range numbers refuse the whole map; the field columns of refused rows go unread.
    void seed_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<int>("onStatus");
        QTest::addColumn<int>("otaStatus");
        QTest::addColumn<int>("sleepStatus");
        QTest::addColumn<qint64>("lastTime");
        QTest::addColumn<QByteArray>("lastMsg");

        // 1700000000123 ms is far above the 32-bit range, which is why the lastTime column is
        // qint64.
        QTest::newRow("full") << QByteArray(
            R"({"init":0,"onStatus":1,"otaStatus":1,"sleepStatus":1,"lastMsg":{"t":"M","x":2},"lastTime":1700000000123})")
                              << true << 1 << 1 << 1 << qint64(1700000000123) << QByteArray(R"({"t":"M","x":2})");
        QTest::newRow("empty map") << QByteArray("{}") << true << 0 << 0 << 0 << qint64(0) << QByteArray("{}");
        QTest::newRow("nulls") << QByteArray(R"({"onStatus":null,"lastMsg":null,"lastTime":null})") << true << 0 << 0
                               << 0 << qint64(0) << QByteArray("{}");
        QTest::newRow("booleans") << QByteArray(R"({"onStatus":true,"otaStatus":false})") << true << 1 << 0 << 0
                                  << qint64(0) << QByteArray("{}");
        QTest::newRow("text status") << QByteArray(R"({"onStatus":"1"})") << false << 0 << 0 << 0 << qint64(0)
                                     << QByteArray("{}");
        QTest::newRow("fraction") << QByteArray(R"({"otaStatus":0.5})") << false << 0 << 0 << 0 << qint64(0)
                                  << QByteArray("{}");
        QTest::newRow("text lastMsg") << QByteArray(R"({"lastMsg":"{}"})") << false << 0 << 0 << 0 << qint64(0)
                                      << QByteArray("{}");
        QTest::newRow("list lastMsg") << QByteArray(R"({"lastMsg":[]})") << false << 0 << 0 << 0 << qint64(0)
                                      << QByteArray("{}");
        QTest::newRow("text time") << QByteArray(R"({"lastTime":"now"})") << false << 0 << 0 << 0 << qint64(0)
                                   << QByteArray("{}");
        QTest::newRow("text init") << QByteArray(R"({"init":"x"})") << false << 0 << 0 << 0 << qint64(0)
                                   << QByteArray("{}");
        // 1e12 is a whole number, but it is too large for an int status, so the map is refused,
        // not truncated.
        QTest::newRow("huge status") << QByteArray(R"({"onStatus":1e12})") << false << 0 << 0 << 0 << qint64(0)
                                     << QByteArray("{}");
    }

    // Every row starts from a record holding onStatus 1, lastTime 5 and a lastMsg of {"t":"M"}, so
    // a refused seed can be told apart from one that wrote zeros.
    void seed()
    {
        QFETCH(QByteArray, json);
        QFETCH(bool, ok);
        MQTTState state;
        const QString uuid = QStringLiteral("pcHealth1_tok");
        // A record that a malformed seed must leave as it is.
        state.storeLiveState(uuid, SubDataModel::Values{1, 0, 0, obj(R"({"t":"M"})"), 5, obj(R"({"t":"M"})")});
        // A copy of the values taken before the seed; a refusal must leave the record equal to it.
        const SubDataModel::Values before = state.liveState(uuid)->values();

        // putLiveState returns a Result: on success its value is the record, on refusal a
        // non-empty error.
        const Result<SubDataModel *> r = state.putLiveState(uuid, QJsonDocument::fromJson(json).object());
        QCOMPARE(r.ok(), ok);
        SubDataModel *record = state.liveState(uuid);
        QVERIFY(record);
        if (!ok) {
            QVERIFY(!r.error().isEmpty());
            // All or nothing. A refused map such as {"onStatus":"1"} must not reset the fields it
            // did not name either.
            QCOMPARE(record->values(), before);
            return;
        }
        // The returned pointer is the very record liveState hands out, not a copy.
        QCOMPARE(r.value(), record);
        QFETCH(int, onStatus);
        QFETCH(int, otaStatus);
        QFETCH(int, sleepStatus);
        QFETCH(qint64, lastTime);
        QFETCH(QByteArray, lastMsg);
        QCOMPARE(record->onStatus(), onStatus);
        QCOMPARE(record->otaStatus(), otaStatus);
        QCOMPARE(record->sleepStatus(), sleepStatus);
        QCOMPARE(record->lastTime(), lastTime);
        QCOMPARE(record->lastMsg(), QJsonDocument::fromJson(lastMsg).object());
        // A seed fills latestMsg with the same object as lastMsg.
        QCOMPARE(record->latestMsg(), record->lastMsg());
    }

    // The receive rules, message by message, as the state applies them to one record.
    void receive_data()
    {
        QTest::addColumn<QString>("topic");
        QTest::addColumn<QByteArray>("seed"); // empty: no record before
        QTest::addColumn<QList<QByteArray>>("messages");
        QTest::addColumn<QByteArray>("expect"); // onStatus/otaStatus/sleepStatus/lastMsg; empty: no record
        QTest::addColumn<int>("time");          // 0 lastTime kept, 1 set to now

        using L = QList<QByteArray>;
        // A topic splits on '/' into su, product, token and server, and the record key is
        // product_token: "su/outlet1/tokO/server" gives "outlet1_tokO". The pcHealth1 product has
        // rules of its own for PC2M, PCSCR and PCOFF.
        const QString pc = QStringLiteral("su/pcHealth1/tokP/server");
        const QString outlet = QStringLiteral("su/outlet1/tokO/server");
        // Every flag that an M message should clear is set here, so the first row shows each one
        // reset.
        const QByteArray asleepUpdating =
            R"({"onStatus":0,"otaStatus":1,"sleepStatus":1,"lastMsg":{"t":"M","old":1},"lastTime":42})";
        const QByteArray online = R"({"onStatus":1,"lastMsg":{"t":"M","old":1},"lastTime":42})";

        // M marks the device online, awake and not updating, replaces lastMsg with the message,
        // and refreshes the time.
        QTest::newRow("M: online, awake, not updating, replaced")
            << outlet << asleepUpdating << L{R"({"t":"M","on":1})"}
            << QByteArray(R"({"onStatus":1,"otaStatus":0,"sleepStatus":0,"lastMsg":{"t":"M","on":1}})") << 1;
        QTest::newRow("O st then M ends not updating")
            << outlet << QByteArray("{}") << L{R"({"t":"O","s":"st"})", R"({"t":"M"})"}
            << QByteArray(R"({"onStatus":1,"otaStatus":0,"sleepStatus":0,"lastMsg":{"t":"M"}})") << 1;
        // O with s "st" sets otaStatus alone. lastMsg stays {} and the time stays unchanged.
        QTest::newRow("O st") << outlet << QByteArray("{}") << L{R"({"t":"O","s":"st"})"}
                              << QByteArray(R"({"onStatus":0,"otaStatus":1,"sleepStatus":0,"lastMsg":{}})") << 0;
        QTest::newRow("O st then fin") << outlet << QByteArray("{}")
                                       << L{R"({"t":"O","s":"st"})", R"({"t":"O","s":"fin"})"}
                                       << QByteArray(R"({"onStatus":0,"otaStatus":0,"sleepStatus":0,"lastMsg":{}})")
                                       << 0;
        // An O whose step is neither "st" nor "fin", or that has no step, leaves the update flag
        // as seeded.
        QTest::newRow("O with another step keeps it")
            << outlet << asleepUpdating << L{R"({"t":"O","s":"50%"})", R"({"t":"O"})"}
            << QByteArray(R"({"onStatus":0,"otaStatus":1,"sleepStatus":1,"lastMsg":{"t":"M","old":1}})") << 0;
        QTest::newRow("SP mode 3 sleeps")
            << outlet << online << L{R"({"t":"SP","m":3})"}
            << QByteArray(R"({"onStatus":1,"otaStatus":0,"sleepStatus":1,"lastMsg":{"t":"M","old":1}})") << 0;
        // Only the number 3 in m means sleep; m 1 or the text "3" leave sleepStatus 0.
        QTest::newRow("SP other mode or text 3")
            << outlet << online << L{R"({"t":"SP","m":1})", R"({"t":"SP","m":"3"})"}
            << QByteArray(R"({"onStatus":1,"otaStatus":0,"sleepStatus":0,"lastMsg":{"t":"M","old":1}})") << 0;
        // Going offline sets onStatus 0 but keeps the last stored status message in lastMsg.
        QTest::newRow("OF goes offline, keeps last status")
            << outlet << online << L{R"({"t":"OF"})"}
            << QByteArray(R"({"onStatus":0,"otaStatus":0,"sleepStatus":0,"lastMsg":{"t":"M","old":1}})") << 0;
        QTest::newRow("DVOFF goes offline")
            << pc << online << L{R"({"t":"DVOFF"})"}
            << QByteArray(R"({"onStatus":0,"otaStatus":0,"sleepStatus":0,"lastMsg":{"t":"M","old":1}})") << 0;
        // On pcHealth1, PC2M and PCSCR change no flag and only refresh the time. The same PC2M on
        // an outlet refreshes nothing.
        QTest::newRow("PC2M on pcHealth1 refreshes the time")
            << pc << online << L{R"({"t":"PC2M","cpu":3})"}
            << QByteArray(R"({"onStatus":1,"otaStatus":0,"sleepStatus":0,"lastMsg":{"t":"M","old":1}})") << 1;
        QTest::newRow("PCSCR on pcHealth1 refreshes the time")
            << pc << online << L{R"({"t":"PCSCR"})"}
            << QByteArray(R"({"onStatus":1,"otaStatus":0,"sleepStatus":0,"lastMsg":{"t":"M","old":1}})") << 1;
        QTest::newRow("PC2M on another product: latest only")
            << outlet << online << L{R"({"t":"PC2M","cpu":3})"}
            << QByteArray(R"({"onStatus":1,"otaStatus":0,"sleepStatus":0,"lastMsg":{"t":"M","old":1}})") << 0;
        QTest::newRow("PCOFF on pcHealth1")
            << pc << online << L{R"({"t":"PCOFF"})"}
            << QByteArray(R"({"onStatus":0,"otaStatus":0,"sleepStatus":0,"lastMsg":{"t":"M","old":1}})") << 0;
        // PCOFF takes a device offline only on pcHealth1. Elsewhere it only becomes latestMsg.
        QTest::newRow("PCOFF on another product: latest only")
            << outlet << online << L{R"({"t":"PCOFF"})"}
            << QByteArray(R"({"onStatus":1,"otaStatus":0,"sleepStatus":0,"lastMsg":{"t":"M","old":1}})") << 0;
        QTest::newRow("N, S, DEVOFF, APPOFF: latest only")
            << outlet << online << L{R"({"t":"N","ip":"1"})", R"({"t":"S"})", R"({"t":"APPOFF"})", R"({"t":"DEVOFF"})"}
            << QByteArray(R"({"onStatus":1,"otaStatus":0,"sleepStatus":0,"lastMsg":{"t":"M","old":1}})") << 0;
        QTest::newRow("unknown device gets a record")
            << QStringLiteral("su/plant1/newtok/server") << QByteArray() << L{R"({"t":"M","h":5})"}
            << QByteArray(R"({"onStatus":1,"otaStatus":0,"sleepStatus":0,"lastMsg":{"t":"M","h":5}})") << 1;
        // A user topic keys as "7_client". MSG sets no flag and leaves lastMsg {}, while latestMsg
        // takes the message.
        QTest::newRow("user topic keys uid_client")
            << QStringLiteral("user/7/client") << QByteArray() << L{R"({"t":"MSG","n":1})"}
            << QByteArray(R"({"onStatus":0,"otaStatus":0,"sleepStatus":0,"lastMsg":{}})") << 0;
        // Not one ignored payload may create a record, M2PC included, although it carries a string
        // code.
        QTest::newRow("ignored payloads make no record")
            << QStringLiteral("su/plant1/quiet/server") << QByteArray()
            << L{"plain text", R"([{"t":"M"}])", R"({"on":1})", R"({"t":"M2PC","s":"start"})", R"({"t":5})", "{broken"}
            << QByteArray() << 0;
        QTest::newRow("ignored payloads change nothing")
            << outlet << online << L{"plain text", R"([{"t":"OF"}])", R"({"s":"st"})", R"({"t":"M2PC","s":"stop"})", ""}
            << QByteArray(R"({"onStatus":1,"otaStatus":0,"sleepStatus":0,"lastMsg":{"t":"M","old":1}})") << 0;
        // With only two segments the key is empty and no record may appear.
        QTest::newRow("topic too short is ignored")
            << QStringLiteral("su/plant1") << QByteArray() << L{R"({"t":"M"})"} << QByteArray() << 0;
    }

    void receive()
    {
        QFETCH(QString, topic);
        QFETCH(QByteArray, seed);
        QFETCH(QList<QByteArray>, messages);
        QFETCH(QByteArray, expect);
        QFETCH(int, time);

        MQTTState state;
        const QStringList parts = topic.split(QLatin1Char('/'));
        // Builds the key the same way the state is expected to, so seeding and lookups hit the
        // record that receive touches.
        const QString key = parts.size() >= 3 ? parts.at(1) + QLatin1Char('_') + parts.at(2) : QString();
        if (!seed.isEmpty())
            QVERIFY(state.putLiveState(key, QJsonDocument::fromJson(seed).object()).ok());
        // Without a seed the comparison base is a default Values, so a latestMsg or time left
        // unchanged is checked against the defaults.
        const SubDataModel::Values before = seed.isEmpty() ? SubDataModel::Values{} : state.liveState(key)->values();
        // Taken before any message is received, so a refreshed lastTime must be at least this.
        const qint64 t0 = QDateTime::currentMSecsSinceEpoch();
        QSignalSpy connectState(&state, &MQTTClass::mqttConnectStateChanged);

        QByteArray lastStored;
        for (const QByteArray &m : messages) {
            state.receive(topic, m);
            // Tracks the last message that is not ignored; latestMsg must end equal to it,
            // whatever its code.
            if (!OfficeMQTTModel::fromPayload(m).ignored())
                lastStored = m;
        }

        if (expect.isEmpty()) {
            // With no record expected, the record count stays at what the seed made (0 or 1), and
            // ignored input never touches the connection state.
            QCOMPARE(state.records().size(), seed.isEmpty() ? 0 : 1);
            QCOMPARE(connectState.count(), 0);
            return;
        }
        SubDataModel *record = state.liveState(key);
        QVERIFY(record);
        const QJsonObject want = QJsonDocument::fromJson(expect).object();
        QCOMPARE(record->onStatus(), want.value("onStatus").toInt());
        QCOMPARE(record->otaStatus(), want.value("otaStatus").toInt());
        QCOMPARE(record->sleepStatus(), want.value("sleepStatus").toInt());
        QCOMPARE(record->lastMsg(), want.value("lastMsg").toObject());
        if (lastStored.isEmpty()) {
            QCOMPARE(record->latestMsg(), before.latestMsg);
        } else {
            QCOMPARE(record->latestMsg(), QJsonDocument::fromJson(lastStored).object());
            // Every stored message marks the session as connected.
            QCOMPARE(state.mqttConnectState(), int(MQTTClass::Connected));
        }
        // A time of 1 means some message refreshed lastTime; 0 means it must equal the value
        // before.
        if (time)
            QVERIFY(record->lastTime() >= t0);
        else
            QCOMPARE(record->lastTime(), before.lastTime);
    }

    // A message for one device notifies that device's observers and the map's, nobody else's.
    void notifiesPerDevice()
    {
        MQTTState state;
        // Two records of one product, so a message for one can be checked against the other.
        QVERIFY(state.putLiveState("outlet1_a", obj(R"({"onStatus":0})")).ok());
        QVERIFY(state.putLiveState("outlet1_b", obj(R"({"onStatus":0})")).ok());
        SubDataModel *a = state.liveState("outlet1_a");
        SubDataModel *b = state.liveState("outlet1_b");

        QSignalSpy aOn(a, &SubDataModel::onStatusChanged), aUpdated(a, &SubDataModel::updated),
            aOta(a, &SubDataModel::otaStatusChanged), aLatest(a, &SubDataModel::latestMsgChanged);
        QSignalSpy bOn(b, &SubDataModel::onStatusChanged), bUpdated(b, &SubDataModel::updated),
            bLatest(b, &SubDataModel::latestMsgChanged);
        // liveStateChanged carries the key of the device that changed; liveStatesChanged fires
        // only when the set of devices changes.
        QSignalSpy one(&state, &MQTTClass::liveStateChanged), map(&state, &MQTTClass::liveStatesChanged);

        state.receive("su/outlet1/a/server", R"({"t":"M","on":1})");
        QCOMPARE(aOn.count(), 1);
        QCOMPARE(aUpdated.count(), 1);
        QCOMPARE(aLatest.count(), 1);
        // otaStatus was 0 and stays 0, so its signal must not fire.
        QCOMPARE(aOta.count(), 0); // unchanged members stay quiet
        QCOMPARE(bOn.count() + bUpdated.count() + bLatest.count(), 0);
        QCOMPARE(one.count(), 1);
        QCOMPARE(one.at(0).at(0).toString(), QStringLiteral("outlet1_a"));
        QCOMPARE(map.count(), 0); // no device added: the map itself did not change

        // The same status again: stored (updated), but nothing a screen shows has changed except time.
        state.receive("su/outlet1/a/server", R"({"t":"M","on":1})");
        QCOMPARE(aOn.count(), 1);
        // updated fires for each stored message even when no value changed, while onStatusChanged
        // stays at one.
        QCOMPARE(aUpdated.count(), 2);

        // A new device adds to the map.
        state.receive("su/outlet1/c/server", R"({"t":"M"})");
        QCOMPARE(map.count(), 1);
        QVERIFY(state.liveStates().contains("outlet1_c"));
        // The message for c left b untouched.
        QCOMPARE(b->values().onStatus, 0);

        // Seeding again refills the same object, so screens holding it keep it.
        QVERIFY(state.putLiveState("outlet1_a", obj(R"({"onStatus":0})")).ok());
        QCOMPARE(state.liveState("outlet1_a"), a);
        // The refill replaced the values in place: onStatus fell back to 0 on the same object.
        QCOMPARE(a->onStatus(), 0);
    }

    // What a screen binds to redraws from the device's own object.
    void qmlBinding()
    {
        QQmlEngine engine;
        MQTTState state;
        // The record exists before the view is built, so liveStates[uuid] resolves on first
        // evaluation and "on" reads 0, not the -9 shown when live is null.
        SubDataModel *record = state.ensureLiveState("outlet1_q");
        QQmlComponent component(&engine);
        component.setData(R"(import QtQuick
Item {
    property var state
    property string uuid
    readonly property var live: state ? state.liveStates[uuid] : null
    readonly property int on: live ? live.onStatus : -9
    readonly property string latest: live ? (live.latestMsg.t || "") : ""
})",
                          QUrl(QStringLiteral("qrc:/probe/LiveProbe.qml")));
        QVERIFY2(component.isReady(), qPrintable(component.errorString()));
        // Declared after the engine and the state, the view is destroyed first, so its bindings
        // never outlive what they read.
        std::unique_ptr<QObject> view(
            component.createWithInitialProperties({{"state", QVariant::fromValue(&state)}, {"uuid", "outlet1_q"}}));
        QVERIFY2(view, qPrintable(component.errorString()));
        QCOMPARE(view->property("on").toInt(), 0);
        state.receive("su/outlet1/q/server", R"({"t":"M"})");
        // The binding follows the record's own change signal: one M moves "on" from 0 to 1 with no
        // re-lookup of the map.
        QCOMPARE(view->property("on").toInt(), 1);
        state.receive("su/outlet1/q/server", R"({"t":"DEVOFF"})");
        // DEVOFF changes only latestMsg, yet "latest" still redraws to its code.
        QCOMPARE(view->property("latest").toString(), QStringLiteral("DEVOFF"));
        // CppOwnership keeps the QML garbage collector from deleting a record the state still
        // holds.
        QCOMPARE(QQmlEngine::objectOwnership(record), QQmlEngine::CppOwnership);
    }

    // The silence check without a broker: who goes offline, once.
    void silence()
    {
        MQTTState state;
        // With a limit of 10000 ms, outlet1_old, last heard 11000 ms ago, is past it;
        // outlet1_fresh, at 2000 ms, is not; outlet1_off is already offline.
        state.setSilenceLimit(10000);
        const qint64 now = QDateTime::currentMSecsSinceEpoch();
        state.storeLiveState("outlet1_old", {1, 0, 0, {}, now - 11000, {}});
        state.storeLiveState("outlet1_fresh", {1, 0, 0, {}, now - 2000, {}});
        state.storeLiveState("outlet1_off", {0, 0, 0, {}, now - 60000, {}});
        QSignalSpy oldOn(state.liveState("outlet1_old"), &SubDataModel::onStatusChanged);
        // pong runs the silence check against the current time.
        state.pong();
        QCOMPARE(state.liveState("outlet1_old")->onStatus(), 0);
        QCOMPARE(oldOn.count(), 1);
        QCOMPARE(state.liveState("outlet1_fresh")->onStatus(), 1);
        QCOMPARE(state.liveState("outlet1_off")->onStatus(), 0);
        state.pong();
        // A second check finds outlet1_old already at 0 and does not signal again.
        QCOMPARE(oldOn.count(), 1);
    }

    // The expected id is the brand with everything but ASCII letters and digits dropped, cut to
    // 10, then "_" and the installation id. "ASUSTeK COMPUTER INC." becomes "ASUSTeKCOMPUTERINC"
    // and then "ASUSTeKCOM". The deviceId never appears. An empty brand, "unkown", or a brand with
    // nothing left after stripping falls back to the platform name.
    void clientId_data()
    {
        QTest::addColumn<QString>("brand");
        QTest::addColumn<QString>("deviceId");
        QTest::addColumn<QString>("expected"); // "*" stands for the installation id

        QTest::newRow("windows board") << "ASUSTeK COMPUTER INC."
                                       << "MB-1234-5678"
                                       << "ASUSTeKCOM_*";
        QTest::newRow("short") << "Dell Inc"
                               << "ab-cd"
                               << "DellInc_*";
        QTest::newRow("linux") << "Debian GNU/Linux 12 (bookworm)"
                               << "0123456789abcdef"
                               << "DebianGNUL_*";
        QTest::newRow("exactly 10") << "abcdefghij"
                                    << "klmnopqrstuv"
                                    << "abcdefghij_*";
        QTest::newRow("no brand") << ""
                                  << "serial-1" << (PlatformUtils::platformName() + "_*");
        QTest::newRow("board query failed") << ""
                                            << "" << (PlatformUtils::platformName() + "_*");
        QTest::newRow("unknown system") << "unkown"
                                        << "unkown" << (PlatformUtils::platformName() + "_*");
        QTest::newRow("brand but no id") << "Gigabyte"
                                         << ""
                                         << "Gigabyte_*";
        QTest::newRow("only hyphens") << "Acer"
                                      << "---"
                                      << "Acer_*";
        QTest::newRow("long brand, no id") << "A Very Long Maker Name Ltd"
                                           << ""
                                           << "AVeryLongM_*";
        // The non-ASCII characters and the space are dropped, leaving "Lenovo".
        QTest::newRow("not ascii") << "联想 Lenovo"
                                   << "x"
                                   << "Lenovo_*";
        QTest::newRow("only punctuation") << "(-/-)"
                                          << "x" << (PlatformUtils::platformName() + "_*");
    }

    // The lambda supplies the installation id, so no store is read. The longest possible id is 10
    // + 1 + 12 = 23 characters, which is the bound checked here.
    void clientId()
    {
        QFETCH(QString, brand);
        QFETCH(QString, deviceId);
        QFETCH(QString, expected);
        const QString installation = QStringLiteral("0123456789ab");
        const QVariantMap info{
            {"appVersion", "1.0.0"}, {"osVersion", "1"}, {"brand", brand}, {"model", "m"}, {"deviceId", deviceId}};
        const QString id = MQTTState::clientIdFromInfo(info, [&] { return installation; });
        QCOMPARE(id, QString(expected).replace(QLatin1Char('*'), installation));
        QVERIFY(id.size() <= 23);
    }

    // A non-empty id passed in is returned as is; an empty one makes the state derive an id and
    // return that same id on later calls.
    void clientIdKeepsAGivenOne()
    {
        MQTTState state;
        QCOMPARE(state.getClientId("given-id"), QStringLiteral("given-id"));
        const QString derived = state.getClientId(QString());
        QVERIFY(!derived.isEmpty());
        QVERIFY(derived.size() <= 23);
        QCOMPARE(state.getClientId(QString()), derived); // stable between calls
    }

    // Removing the key first forces a new id to be generated. That id must be 12 characters long,
    // written to the store, and returned again by the next call.
    void installationId()
    {
        CacheUtils *store = CacheUtils::instance();
        store->remove(MQTTState::kInstallationIdKey);
        const QString first = MQTTState::installationId(store);
        QCOMPARE(first.size(), 12);
        QCOMPARE(store->read(MQTTState::kInstallationIdKey).toString(), first);
        QCOMPARE(MQTTState::installationId(store), first);

        // A damaged entry is replaced, not used.
        store->write(MQTTState::kInstallationIdKey, QStringLiteral("x y"));
        const QString second = MQTTState::installationId(store);
        QVERIFY(second != QStringLiteral("x y"));
        QCOMPARE(second.size(), 12);
        QCOMPARE(store->read(MQTTState::kInstallationIdKey).toString(), second);
        QVERIFY(second != first);
    }

private:
    // Kept for the whole case so the directory given to freshStore lasts until every test,
    // installationId included, is done.
    QTemporaryDir m_storeDir;
};

// Builds main around a QCoreApplication; the moc include is needed because the Q_OBJECT class is
// defined in this .cpp.
QTEST_GUILESS_MAIN(TestMqttRecords)
#include "tst_mqtt_records.moc"
