// The operation log of a PC power-switch card: decoding the cloud's entries (bad ones are left out,
// the others kept), the merge rules of the two paging directions, and the log controller against a
// scripted HTTPS cloud on loopback: the cursors it sends, the store copy shown before the cloud
// answers, 400 and other failures, the "more" hint, signing out and clearing.
#include "HomeTestKit.h"
#include "LoopbackCloud.h"

#include "account/UserController.h"
#include "controls/ToastLayer.h"
#include "core/CacheUtils.h"
#include "core/ControllerRegistry.h"
#include "core/LocaleState.h"
#include "core/Navigator.h"
#include "devices/pcswitch/log/PCSWLogController.h"

#include <QJsonArray>
#include <QSignalSpy>
#include <QtTest>

using namespace homekit;

namespace {

// Builds the card for device id 31; the id gives the store key "pcswLogList__31", and token tok31
// and product pcSw3 are what the cloud calls must carry in their bodies. The trailing .value()
// assumes fromJson accepts this object.
DeviceModel card()
{
    return DeviceModel::fromJson(QJsonObject{{"id", 31},
                                             {"productName", "pcSw3"},
                                             {"type", "BOOT_SWITCH"},
                                             {"token", "tok31"},
                                             {"chipId", "A4CF12B0C031"},
                                             {"deviceName", "pc"}})
        .value();
}

// One entry in the cloud's form, with sw "op<id>", s 2 and a text time by default. Every member
// has the type the decoder wants, so PCSWLogModel::fromJson keeps it.
QJsonObject entry(qint64 id, int s = 2, const QString &when = QStringLiteral("2026-12-01 08:00:00"))
{
    return QJsonObject{{"id", id}, {"s", s}, {"sw", QStringLiteral("op%1").arg(id)}, {"createTime", when}};
}

// Entries from newest to oldest id.
QJsonArray entries(qint64 newest, qint64 oldest)
{
    // Descends from newest to oldest inclusive, so entries(50, 31) gives 20 entries, 50 down to
    // 31. A newest below oldest gives an empty array.
    QJsonArray out;
    for (qint64 id = newest; id >= oldest; --id)
        out.append(entry(id));
    return out;
}

QList<qint64> ids(const QList<PCSWLogModel> &log)
{
    // Keeps list order, so comparing against a list checks order as well as which ids are present.
    QList<qint64> out;
    for (const PCSWLogModel &e : log)
        out << e.id;
    return out;
}

QList<qint64> range(qint64 newest, qint64 oldest)
{
    // The id-only twin of entries(): range(50, 31) is {50, 49, …, 31}, twenty ids.
    QList<qint64> out;
    for (qint64 id = newest; id >= oldest; --id)
        out << id;
    return out;
}

QList<PCSWLogModel> models(const QList<qint64> &list, const QString &tag = {})
{
    // Each model's sw is the tag followed by its id, e.g. tag "new" and id 7 give "new7". The
    // merge test reads that prefix to tell which copy of a repeated id survived.
    QList<PCSWLogModel> out;
    for (qint64 id : list)
        out << PCSWLogModel{id, 1, tag + QString::number(id), QStringLiteral("t")};
    return out;
}

LoopbackCloud::Reply page(const QJsonArray &list, bool more = false, int code = 200, const QString &msg = "ok")
{
    // Wraps a list and the "more" flag as the data of a reply carrying the given code and message;
    // the message is what statusAfterAnswer later expects in the toast.
    return LoopbackCloud::answer(code, msg, QJsonObject{{"list", list}, {"more", more}});
}

} // namespace

class TestPcswLog : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // Started once in initTestCase; each test installs its own handler, and init clears the
    // recorded requests and the previous handler.
    LoopbackCloud m_cloud;
    // Replaced in init by a freshly signed-in user for each test; signedOut signs this one out
    // before opening the page.
    UserController *m_user = nullptr;

    PCSWLogController *open()
    {
        // The card is passed as the route argument, which is where the controller's cacheKey()
        // gets device id 31 (checked in cursorsAndStore).
        auto *c = new PCSWLogController;
        c->setRouteArgument(QVariant::fromValue(card()));
        return ControllerRegistry::instance().put<PCSWLogController>(c);
    }

    // Runs getDataList and waits until its status is settled.
    static void run(PCSWLogController *c, const QString &direction, bool force)
    {
        // The completion callback only flips done. QTRY_VERIFY_WITH_TIMEOUT keeps the event loop
        // spinning so the loopback reply can arrive, and fails the test after 10000 ms.
        bool done = false;
        c->getDataList(direction, force, [&done] { done = true; });
        QTRY_VERIFY_WITH_TIMEOUT(done, 10000);
    }

    // The controller's store key for device 31; tests write it before opening to seed a stored
    // copy and read it afterwards to see what was kept.
    static QString storeKey() { return QStringLiteral("pcswLogList__31"); }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // The store lives in the temporary directory, so stored logs from this run start empty.
        TestSupport::freshStore(m_dir);
        // start() returns an error text, empty on success; the cloud then serves every test of
        // this class.
        const QString err = m_cloud.start();
        QVERIFY2(err.isEmpty(), qPrintable(err));
        // Chinese is chosen so messages such as "请登录" and "网络异常" come out in the language the
        // tests compare against.
        LocaleState::instance()->setLanguage("zh");
    }

    void init()
    {
        m_cloud.clearRequests();
        // An empty handler drops the previous test's script, so no earlier answer can leak into
        // this test.
        m_cloud.setHandler({});
        m_user = freshSignedInUser();
        QVERIFY(m_user);
    }

    void cleanup()
    {
        // Both singletons are reset so the next test's open() builds a new controller instead of
        // finding this one.
        Navigator::instance()->reset();
        ControllerRegistry::instance().reset();
    }

    // ---- decoding ------------------------------------------------------------------------------

    void decode_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<qint64>("id");
        QTest::addColumn<int>("s");
        QTest::addColumn<QString>("sw");
        QTest::addColumn<QString>("createTime");

        // Numeric times are expected as local time in this format, so the expected text is
        // computed rather than written out. That keeps the rows valid in any time zone. The
        // 13-digit value is read as milliseconds and shown to the second.
        const QString secondsShown =
            QDateTime::fromSecsSinceEpoch(1764547200).toLocalTime().toString("yyyy-MM-dd HH:mm:ss");
        const QString msShown =
            QDateTime::fromMSecsSinceEpoch(1764547200123).toLocalTime().toString("yyyy-MM-dd HH:mm:ss");

        // Accepted rows give the decoded fields; rejected rows carry placeholder values that
        // decode() never reads.
        QTest::newRow("full, time as text")
            << QByteArray(R"({"id":7,"s":3,"sw":"重启","createTime":"2026-12-01 08:00:00"})") << true << qint64(7) << 3
            << "重启"
            << "2026-12-01 08:00:00";
        QTest::newRow("time text shown unchanged")
            << QByteArray(R"({"id":7,"s":3,"sw":"x","createTime":"yesterday"})") << true << qint64(7) << 3 << "x"
            << "yesterday";
        QTest::newRow("10 digits are seconds") << QByteArray(R"({"id":8,"s":2,"sw":"x","createTime":1764547200})")
                                               << true << qint64(8) << 2 << "x" << secondsShown;
        QTest::newRow("13 digits are milliseconds")
            << QByteArray(R"({"id":8,"s":2,"sw":"x","createTime":1764547200123})") << true << qint64(8) << 2 << "x"
            << msShown;
        // A missing or null s decodes as 0, and a missing or null sw as an empty string; the entry
        // is still kept.
        QTest::newRow("s and sw absent") << QByteArray(R"({"id":9,"createTime":"t"})") << true << qint64(9) << 0 << ""
                                         << "t";
        QTest::newRow("s and sw null") << QByteArray(R"({"id":9,"s":null,"sw":null,"createTime":"t"})") << true
                                       << qint64(9) << 0 << ""
                                       << "t";
        // 9007199254740991 is 2^53 − 1, the largest integer a double holds exactly, so it must
        // survive as a qint64. 1e300 further down is rejected.
        QTest::newRow("large id") << QByteArray(R"({"id":9007199254740991,"createTime":"t"})") << true
                                  << qint64(9007199254740991LL) << 0 << ""
                                  << "t";
        // The id must be a positive whole JSON number. Text, zero, negative, fractional or
        // out-of-range ids all reject the entry.
        QTest::newRow("no id") << QByteArray(R"({"s":1,"sw":"x","createTime":"t"})") << false << qint64(0) << 0 << ""
                               << "";
        QTest::newRow("id as text") << QByteArray(R"({"id":"7","createTime":"t"})") << false << qint64(0) << 0 << ""
                                    << "";
        QTest::newRow("id zero") << QByteArray(R"({"id":0,"createTime":"t"})") << false << qint64(0) << 0 << ""
                                 << "";
        QTest::newRow("id negative") << QByteArray(R"({"id":-4,"createTime":"t"})") << false << qint64(0) << 0 << ""
                                     << "";
        QTest::newRow("id not whole") << QByteArray(R"({"id":4.5,"createTime":"t"})") << false << qint64(0) << 0 << ""
                                      << "";
        QTest::newRow("id beyond exact numbers")
            << QByteArray(R"({"id":1e300,"createTime":"t"})") << false << qint64(0) << 0 << ""
            << "";
        // s must be a JSON number within int range, sw text when present, and createTime text or a
        // non-negative number. Anything else rejects the whole entry.
        QTest::newRow("s as text") << QByteArray(R"({"id":7,"s":"3","createTime":"t"})") << false << qint64(0) << 0
                                   << ""
                                   << "";
        QTest::newRow("s too large") << QByteArray(R"({"id":7,"s":1e12,"createTime":"t"})") << false << qint64(0) << 0
                                     << ""
                                     << "";
        QTest::newRow("sw as number") << QByteArray(R"({"id":7,"sw":3,"createTime":"t"})") << false << qint64(0) << 0
                                      << ""
                                      << "";
        QTest::newRow("no time") << QByteArray(R"({"id":7,"s":1})") << false << qint64(0) << 0 << ""
                                 << "";
        QTest::newRow("time as bool") << QByteArray(R"({"id":7,"createTime":true})") << false << qint64(0) << 0 << ""
                                      << "";
        QTest::newRow("time as object") << QByteArray(R"({"id":7,"createTime":{}})") << false << qint64(0) << 0 << ""
                                        << "";
        QTest::newRow("time negative") << QByteArray(R"({"id":7,"createTime":-5})") << false << qint64(0) << 0 << ""
                                       << "";
        // fromJson takes a QJsonValue; an array is rejected rather than read as its first element.
        QTest::newRow("a list") << QByteArray(R"([{"id":7,"createTime":"t"}])") << false << qint64(0) << 0 << ""
                                << "";
    }

    void decode()
    {
        QFETCH(QByteArray, json);
        QFETCH(bool, accepted);
        const QJsonDocument doc = QJsonDocument::fromJson(json);
        // The array case is kept as an array so the "a list" row reaches fromJson in that form.
        const QJsonValue value = doc.isArray() ? QJsonValue(doc.array()) : QJsonValue(doc.object());
        const auto e = PCSWLogModel::fromJson(value);
        QCOMPARE(e.has_value(), accepted);
        if (!accepted)
            return;
        // Each QTEST compares against the data column of the same name.
        QTEST(e->id, "id");
        QTEST(e->s, "s");
        QTEST(e->sw, "sw");
        QTEST(e->createTime, "createTime");
        // The store form reads back as the same entry.
        QCOMPARE(PCSWLogModel::fromJson(e->toJson()), e);
    }

    // A page with bad entries keeps the good ones in their order.
    void pageWithBadEntries()
    {
        QFile f(TestSupport::fixture(QStringLiteral("pcswitch/log_page_mixed.json")));
        QVERIFY(f.open(QIODevice::ReadOnly));
        // The fixture's list yields three kept entries in page order and ten skipped ones. The
        // middle one, id 84, has s 0 and an empty sw, so it lacks both or has them null.
        const PcswLog::Page p = PcswLog::parse(QJsonDocument::fromJson(f.readAll()).object().value("list"));
        QVERIFY(p.isList);
        QCOMPARE(ids(p.entries), (QList<qint64>{90, 84, 82}));
        QCOMPARE(p.skipped, 10);
        QCOMPARE(p.entries.at(1).s, 0);
        QCOMPARE(p.entries.at(1).sw, QString());
        // A string holding "[]" is not a list: only a real JSON array counts. An undefined value
        // gives no entries.
        QVERIFY(!PcswLog::parse(QJsonValue(QStringLiteral("[]"))).isList);
        QVERIFY(PcswLog::parse(QJsonValue()).entries.isEmpty());
    }

    // ---- merging -------------------------------------------------------------------------------

    void merge_data()
    {
        QTest::addColumn<QString>("direction");
        QTest::addColumn<QList<qint64>>("old");
        QTest::addColumn<QList<qint64>>("fresh");
        QTest::addColumn<QList<qint64>>("expected");
        QTest::addColumn<QList<qint64>>("freshCopies"); // ids whose entry must be the new copy

        // Refresh puts the page's newer ids on top. An id already known is replaced in place by
        // the new copy. An id repeated inside the page appears once.
        QTest::newRow("refresh: newer on top") << "refresh" << QList<qint64>{5, 4, 3} << QList<qint64>{7, 6}
                                               << QList<qint64>{7, 6, 5, 4, 3} << QList<qint64>{7, 6};
        QTest::newRow("refresh: repeated entries replaced, order kept")
            << "refresh" << QList<qint64>{5, 4, 3} << QList<qint64>{6, 5, 4} << QList<qint64>{6, 5, 4, 3}
            << QList<qint64>{6, 5, 4};
        QTest::newRow("refresh: same page again")
            << "refresh" << QList<qint64>{5, 4} << QList<qint64>{5, 4} << QList<qint64>{5, 4} << QList<qint64>{5, 4};
        QTest::newRow("refresh: duplicate inside the page")
            << "refresh" << QList<qint64>{3} << QList<qint64>{5, 5, 4} << QList<qint64>{5, 4, 3} << QList<qint64>{5, 4};
        // Load appends the page below the old log and keeps the old copy of any id already shown:
        // in "known entries not twice", id 8 stays "old8".
        QTest::newRow("load: older below")
            << "load" << QList<qint64>{9, 8} << QList<qint64>{7, 6} << QList<qint64>{9, 8, 7, 6} << QList<qint64>{7, 6};
        QTest::newRow("load: known entries not twice")
            << "load" << QList<qint64>{9, 8} << QList<qint64>{8, 7} << QList<qint64>{9, 8, 7} << QList<qint64>{7};
        QTest::newRow("load: into an empty log")
            << "load" << QList<qint64>{} << QList<qint64>{3, 2} << QList<qint64>{3, 2} << QList<qint64>{3, 2};
    }

    void merge()
    {
        QFETCH(QString, direction);
        QFETCH(QList<qint64>, old);
        QFETCH(QList<qint64>, fresh);
        QFETCH(QList<qint64>, expected);
        QFETCH(QList<qint64>, freshCopies);
        const QList<PCSWLogModel> before = models(old, "old");
        const QList<PCSWLogModel> page = models(fresh, "new");
        // The direction picks which merge function is tested; any text other than "refresh" means
        // load.
        const QList<PCSWLogModel> after =
            direction == "refresh" ? PcswLog::mergeRefresh(before, page) : PcswLog::appendOlder(before, page);
        QCOMPARE(ids(after), expected);
        // An id listed in freshCopies must carry the page's "new" copy, and every other id must
        // keep its "old" one.
        for (const PCSWLogModel &e : after)
            QCOMPARE(e.sw.startsWith("new"), freshCopies.contains(e.id));
    }

    // ---- the controller against the scripted cloud ---------------------------------------------

    // The first page asks from cursor 0; "load" continues from the oldest entry, "refresh" from
    // the newest; every page replaces the store copy.
    void cursorsAndStore()
    {
        // Cursor 0 gets ids 50..31 with more. A load from id gets up to 20 ids below it, clipped
        // at 1, with more while id − 20 > 1: id 31 gives 30..11 with more, and id 11 gives 10..1
        // without. Any other refresh gets 52 and 51.
        m_cloud.setHandler([](const LoopbackCloud::Request &r) {
            const qint64 id = r.body.value("id").toInteger();
            const QString dir = r.body.value("direction").toString();
            if (id == 0)
                return page(entries(50, 31), true);
            if (dir == "load")
                return page(entries(id - 1, id - 20 < 1 ? 1 : id - 20), id - 20 > 1);
            return page(entries(52, 51));
        });
        PCSWLogController *c = open();
        QCOMPARE(c->cacheKey(), storeKey());
        // A freshly opened controller with an empty store reports Content before any call.
        QCOMPARE(c->listStatus(), int(PCSWLogController::Content));
        run(c, "refresh", false);
        QCOMPARE(ids(c->entries()), range(50, 31));
        QCOMPARE(c->listStatus(), int(PCSWLogController::Content));
        QCOMPARE(c->refreshController()->lastSuccess(), true);

        run(c, "load", true);
        QCOMPARE(ids(c->entries()), range(50, 11));
        // lastNoMore tracks the last page's "more" flag inverted. It is false here after 30..11
        // came with more, and true below once 10..1 came without.
        QCOMPARE(c->lastNoMore(), false);
        run(c, "load", true);
        QCOMPARE(ids(c->entries()), range(50, 1));
        QCOMPARE(c->lastNoMore(), true);
        // The refresh cursor is the newest id shown, 50, so the answer 52, 51 goes on top and
        // gives 52..1.
        run(c, "refresh", true);
        QCOMPARE(ids(c->entries()), range(52, 1));

        const QList<LoopbackCloud::Request> calls = m_cloud.requestsTo("device/device_log_history");
        // Four calls, one per run. The cursors are 0 at first, the oldest shown id for each load
        // (31, then 11) and the newest for the refresh (50).
        QCOMPARE(calls.size(), 4);
        const QList<QJsonObject> expected{
            {{"deviceToken", "tok31"}, {"product", "pcSw3"}, {"direction", "refresh"}, {"id", 0}},
            {{"deviceToken", "tok31"}, {"product", "pcSw3"}, {"direction", "load"}, {"id", 31}},
            {{"deviceToken", "tok31"}, {"product", "pcSw3"}, {"direction", "load"}, {"id", 11}},
            {{"deviceToken", "tok31"}, {"product", "pcSw3"}, {"direction", "refresh"}, {"id", 50}},
        };
        for (int i = 0; i < calls.size(); ++i)
            QCOMPARE(calls.at(i).body, expected.at(i));
        // The signed-in session's token travels as the "token" header.
        QCOMPARE(calls.first().headers.value("token"), QByteArray("session-token"));

        // The store holds the whole log: a new screen shows it at once, before any call.
        QCOMPARE(ids(PcswLog::parse(CacheUtils::instance()->readJson(storeKey())).entries), range(52, 1));
        // The controller is dropped and the request log cleared, so the reopened page can only
        // show what the store holds.
        ControllerRegistry::instance().remove<PCSWLogController>();
        m_cloud.clearRequests();
        PCSWLogController *again = open();
        QCOMPARE(ids(again->entries()), range(52, 1));
        QCOMPARE(again->listStatus(), int(PCSWLogController::Content));
        // With entries shown, opening asks nothing of the cloud.
        again->onReady();
        QTest::qWait(200);
        QVERIFY(m_cloud.requestsTo("device/device_log_history").isEmpty());
    }

    // A refresh whose newest page does not reach back to the cursor replaces the log (no gap).
    void refreshWithMoreReplaces()
    {
        // The first refresh, from cursor 0, shows 10..1. The second refresh answers 80..61 with
        // more set, which leaves ids between 60 and 11 unknown. The controller must then drop the
        // old entries rather than merge across the gap.
        m_cloud.setHandler([](const LoopbackCloud::Request &r) {
            if (r.body.value("id").toInteger() == 0)
                return page(entries(10, 1));
            return page(entries(80, 61), true);
        });
        PCSWLogController *c = open();
        run(c, "refresh", true);
        run(c, "refresh", true);
        QCOMPARE(ids(c->entries()), range(80, 61));
    }

    // Bad entries of a page are left out, the others shown.
    void badEntriesSkipped()
    {
        m_cloud.setHandler([](const LoopbackCloud::Request &) {
            // Of the five entries, 3 has a text id and 2 lacks createTime, so only 5, 4 and 1
            // should show.
            QJsonArray list = entries(5, 4);
            list.append(QJsonObject{{"id", "3"}, {"createTime", "t"}});
            list.append(QJsonObject{{"id", 2}});
            list.append(entry(1));
            return page(list);
        });
        PCSWLogController *c = open();
        run(c, "refresh", true);
        QCOMPARE(ids(c->entries()), (QList<qint64>{5, 4, 1}));
    }

    // What the page shows after the cloud's answer.
    void statusAfterAnswer_data()
    {
        QTest::addColumn<bool>("cached");
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("shown");
        QTest::addColumn<bool>("storeKept");

        // With a stored copy of entries 9 and 8: a 400 clears both the list and the store, and a
        // 500 leaves both. Without a copy, a 500 is an Error with "网络异常", and a 200 empty list or
        // a 400 gives Empty.
        QTest::newRow("200 empty, nothing kept")
            << false << 200 << int(PCSWLogController::Empty) << QString() << 0 << false;
        QTest::newRow("400 unknown cursor drops the copy")
            << true << 400 << int(PCSWLogController::Empty) << QString() << 0 << false;
        QTest::newRow("400 without a copy") << false << 400 << int(PCSWLogController::Empty) << QString() << 0 << false;
        QTest::newRow("500 keeps the copy") << true << 500 << int(PCSWLogController::Content) << QString() << 2 << true;
        QTest::newRow("500 without a copy")
            << false << 500 << int(PCSWLogController::Error) << QStringLiteral("网络异常") << 0 << false;
    }

    void statusAfterAnswer()
    {
        QFETCH(bool, cached);
        QFETCH(int, code);
        if (cached)
            CacheUtils::instance()->writeJson(storeKey(), QJsonArray{entry(9), entry(8)});
        m_cloud.setHandler([code](const LoopbackCloud::Request &) {
            // An empty list in every case. The message is what the toast should show after a
            // failure.
            return page(QJsonArray{}, false, code, code == 200 ? "ok" : "refused");
        });
        PCSWLogController *c = open();
        QCOMPARE(c->entries().size(), cached ? 2 : 0);
        run(c, "refresh", true);
        QTEST(c->listStatus(), "status");
        QTEST(c->listMessage(), "message");
        QTEST(int(c->entries().size()), "shown");
        // The store copy counts as kept only while reading the key still gives an array.
        QTEST(CacheUtils::instance()->readJson(storeKey()).isArray(), "storeKept");
        QCOMPARE(c->refreshController()->lastSuccess(), code == 200);
        if (code != 200)
            QCOMPARE(ToastLayer::instance()->toastText(), QStringLiteral("refused"));
    }

    // Signed out: no call, the page asks to sign in.
    void signedOut()
    {
        // Signing out before open() shows the page asks nothing of the cloud, while run() still
        // sees its callback.
        m_user->signOut();
        PCSWLogController *c = open();
        run(c, "refresh", true);
        QCOMPARE(c->listStatus(), int(PCSWLogController::Error));
        QCOMPARE(c->listMessage(), QStringLiteral("signIn"));
        QCOMPARE(ToastLayer::instance()->toastText(), QStringLiteral("请登录"));
        // The refresh controller must finish exactly once. QTRY allows that to happen after the
        // callback.
        QTRY_COMPARE(c->refreshController()->finishCount(), 1);
        QVERIFY(m_cloud.requests().isEmpty());
    }

    void clean_data()
    {
        QTest::addColumn<int>("code");
        QTest::newRow("cleared") << 200;
        QTest::newRow("refused") << 400;
    }

    void clean()
    {
        QFETCH(int, code);
        // Two stored entries, so a refused clean can be seen to leave them shown.
        CacheUtils::instance()->writeJson(storeKey(), QJsonArray{entry(9), entry(8)});
        m_cloud.setHandler([code](const LoopbackCloud::Request &) {
            // The answer has no data, only a code and message; a refusal's message must reach the
            // toast.
            return LoopbackCloud::answer(code, code == 200 ? "操作历史已清空" : "无权操作该设备");
        });
        PCSWLogController *c = open();
        int answered = 0;
        // answered starts at 0, so the QTRY waits until the callback has passed the cloud's code.
        c->cleanHistoryData([&answered](int got) { answered = got; });
        QTRY_COMPARE_WITH_TIMEOUT(answered, code, 10000);
        const auto calls = m_cloud.requestsTo("device/device_clean_log_history");
        QCOMPARE(calls.size(), 1);
        // Only the card's token and product go in the body, and the call must carry a non-empty
        // "sign" header.
        QCOMPARE(calls.first().body, (QJsonObject{{"deviceToken", "tok31"}, {"product", "pcSw3"}}));
        QVERIFY(!calls.first().headers.value("sign").isEmpty());
        // After a 200 the list, the status and the store are all emptied. Otherwise the two
        // entries stay and the cloud's message is toasted.
        if (code == 200) {
            QVERIFY(c->entries().isEmpty());
            QCOMPARE(c->listStatus(), int(PCSWLogController::Empty));
            QVERIFY(!CacheUtils::instance()->readJson(storeKey()).isArray());
        } else {
            QCOMPARE(c->entries().size(), 2);
            QCOMPARE(ToastLayer::instance()->toastText(), QStringLiteral("无权操作该设备"));
        }
    }
};

QTEST_MAIN(TestPcswLog)
#include "tst_pcswlog.moc"
