// Route table, navigator and controller registry: the rules every screen relies on.
#include "TestSupport.h"
#include "app/AppRoutes.h"
#include "app/StartController.h"
#include "controls/ToastLayer.h"
#include "core/CommonController.h"
#include "core/ControllerRegistry.h"
#include "core/Navigator.h"
#include "core/RouteTable.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// A controller that records its lifecycle steps.
class ProbeController : public CommonController
{
    Q_OBJECT
public:
    // The log is not owned and must outlive the controller; the tag prefixes each entry so that
    // several instances can be told apart.
    explicit ProbeController(QStringList *log, const QString &tag = QStringLiteral("probe"))
        : m_log(log)
        , m_tag(tag)
    {}
    void onInit() override
    {
        // The base step runs before the entry is logged, here and in the two overrides below.
        CommonController::onInit();
        *m_log << m_tag + ":init";
    }
    void onReady() override
    {
        CommonController::onReady();
        *m_log << m_tag + ":ready";
    }
    void onClose() override
    {
        CommonController::onClose();
        *m_log << m_tag + ":close";
    }

private:
    QStringList *m_log;
    QString m_tag;
};

// Same behaviour under a different type, so the registry's lookups by type can be checked as
// separate from ProbeController.
class OtherController : public ProbeController
{
    Q_OBJECT
public:
    using ProbeController::ProbeController;
};

// One page URL shared by every test route; the tests only need it to be non-empty.
const QUrl kPage(QStringLiteral("qrc:/Vandu/core/EmptyPage.qml"));

} // namespace

class TestNavigation : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Both singletons are reset before each test. The frame scheduler runs its callback at once,
    // so onReady follows onInit within the same call unless a test installs another scheduler.
    void init()
    {
        m_log.clear();
        ControllerRegistry::instance().reset();
        ControllerRegistry::instance().setFrameScheduler([](std::function<void()> f) { f(); });
        Navigator::instance()->reset();
    }
    void cleanup()
    {
        Navigator::instance()->reset();
        ControllerRegistry::instance().reset();
        // An empty scheduler is put back so that no test's lambda, or the variables it captured,
        // stays installed.
        ControllerRegistry::instance().setFrameScheduler({});
    }

    // Example rows: an empty parent with "/" gives "/"; a child of "/" is not prefixed again;
    // trailing or repeated slashes on the parent collapse, so "/user//" and "/profile" give
    // "/user/profile".
    void joinNames_data()
    {
        QTest::addColumn<QString>("parent");
        QTest::addColumn<QString>("child");
        QTest::addColumn<QString>("full");
        QTest::newRow("top") << ""
                             << "/"
                             << "/";
        QTest::newRow("child of root") << "/"
                                       << "/sensor/pcsw"
                                       << "/sensor/pcsw";
        QTest::newRow("grandchild") << "/sensor/pcsw"
                                    << "/scene/add"
                                    << "/sensor/pcsw/scene/add";
        QTest::newRow("trailing slash") << "/common/"
                                        << "/404"
                                        << "/common/404";
        QTest::newRow("triple") << "/user//"
                                << "/profile"
                                << "/user/profile";
    }
    void joinNames()
    {
        QFETCH(QString, parent);
        QFETCH(QString, child);
        QFETCH(QString, full);
        QCOMPARE(RouteTable::join(parent, child), full);
    }

    // RouteNode fields, as used in this file, are: name, page, binding, controller factory,
    // properties, children.
    void lookupIsExactAndBindingsAreNotInherited()
    {
        int parentBinding = 0;
        RouteTable table;
        table.install({RouteNode{"/",
                                 kPage,
                                 [&] { ++parentBinding; },
                                 {},
                                 {},
                                 {RouteNode{"/sensor/pcsw", kPage, {}, {}, {}, {RouteNode{"/scene", kPage}}}}},
                       RouteNode{"/common", kPage, {}, {}, {}, {RouteNode{"/404", kPage}}}});
        // Names come out depth-first in install order, each child joined under its parent;
        // children of "/" keep their own name.
        QCOMPARE(table.names(), (QStringList{"/", "/sensor/pcsw", "/sensor/pcsw/scene", "/common", "/common/404"}));
        QVERIFY(table.find("/sensor/pcsw/scene"));
        // Lookup is exact: no trimming of trailing slashes, no query strings, and no prefix
        // matches.
        QVERIFY(!table.find("/sensor/pcsw/"));
        QVERIFY(!table.find("/sensor/pcsw/scene?x=1"));
        QVERIFY(!table.find("/sensor"));
        // Only the node that was given a binding has one; children do not inherit it.
        QVERIFY(table.find("/")->binding);
        QVERIFY(!table.find("/sensor/pcsw")->binding);
        QVERIFY(!table.find("/sensor/pcsw/scene")->binding);
    }

    // Runs against the real application tree: each name must start with '/', contain no "//", and
    // have a page.
    void applicationTreeHasItsTopLevelAndNotFoundPage()
    {
        RouteTable table;
        table.install(appRoutes());
        const QStringList names = table.names();
        QVERIFY(names.size() >= 3);
        QCOMPARE(names.first(), QStringLiteral("/"));
        QVERIFY(table.contains("/common/404"));
        QVERIFY(table.contains("/common"));
        QVERIFY(table.contains("/user"));
        for (const QString &name : names) {
            QVERIFY2(name.startsWith('/') && !name.contains("//"), qPrintable(name));
            QVERIFY2(!table.find(name)->page.isEmpty(), qPrintable(name));
        }
    }

    // put returns the instance already registered for the type, not the one offered. The log shows
    // that the second instance never ran init, and QTRY waits for it to be deleted, since the
    // deletion may come later.
    void putKeepsTheRegisteredInstance()
    {
        QStringList &log = m_log;
        auto &reg = ControllerRegistry::instance();
        auto *first = reg.put(new ProbeController(&log), true);
        QPointer<ProbeController> second = new ProbeController(&log, "second");
        QCOMPARE(reg.put(second.data(), true), first);
        QCOMPARE(reg.find<ProbeController>(), first);
        QCOMPARE(log, (QStringList{"probe:init", "probe:ready"}));
        QTRY_VERIFY(second.isNull()); // the offered duplicate is discarded
        QVERIFY(reg.isRegistered<ProbeController>());
        // Registration is by exact type: OtherController derives from ProbeController but is not
        // registered by it.
        QVERIFY(!reg.isRegistered<OtherController>());
    }

    // The factory runs only on the first find, and a second lazyPut for a registered type is
    // ignored: made stays 1 and the log shows "probe", not "late". remove runs onClose and
    // unregisters the type, after which find gives null.
    void lazyPutCreatesOnFirstUse()
    {
        QStringList &log = m_log;
        int made = 0;
        auto &reg = ControllerRegistry::instance();
        reg.lazyPut<ProbeController>([&] {
            ++made;
            return new ProbeController(&log);
        });
        reg.lazyPut<ProbeController>([&] {
            ++made;
            return new ProbeController(&log, "late");
        });
        QVERIFY(reg.isRegistered<ProbeController>());
        QCOMPARE(made, 0);
        QVERIFY(log.isEmpty());
        auto *c = reg.find<ProbeController>();
        QVERIFY(c);
        QCOMPARE(reg.find<ProbeController>(), c);
        QCOMPARE(made, 1);
        QCOMPARE(log, (QStringList{"probe:init", "probe:ready"}));
        QVERIFY(reg.remove<ProbeController>());
        QCOMPARE(log.last(), QStringLiteral("probe:close"));
        QVERIFY(!reg.isRegistered<ProbeController>());
        QCOMPARE(reg.find<ProbeController>(), nullptr);
    }

    // With a scheduler that only stores the callback, put runs onInit at once, but onReady and
    // isReady wait until the stored frame callback is run.
    void readyWaitsForTheFrame()
    {
        QStringList &log = m_log;
        std::function<void()> pending;
        auto &reg = ControllerRegistry::instance();
        reg.setFrameScheduler([&](std::function<void()> f) { pending = std::move(f); });
        auto *c = reg.put(new ProbeController(&log));
        QCOMPARE(log, QStringList{"probe:init"});
        QVERIFY(!c->isReady());
        QVERIFY(pending);
        pending();
        QCOMPARE(log, (QStringList{"probe:init", "probe:ready"}));
        QVERIFY(c->isReady());
    }

    void navigatorOpenReplaceBackWithResult()
    {
        QStringList &log = m_log;
        auto *nav = Navigator::instance();
        int bindingRuns = 0;
        nav->routes().install({
            RouteNode{"/",
                      kPage,
                      {},
                      {},
                      {},
                      {RouteNode{"/a", kPage, [&] { ++bindingRuns; }, [&] { return new ProbeController(&log, "a"); }},
                       RouteNode{"/b", kPage, {}, [&] { return new OtherController(&log, "b"); }, {{"mode", "x"}}}}},
            RouteNode{"/common", kPage, {}, {}, {}, {RouteNode{"/404", kPage}}},
        });
        // In each of these signals, argument 1 carries the property map handed to the page.
        QSignalSpy pushes(nav, &Navigator::pushRequested);
        QSignalSpy replaces(nav, &Navigator::replaceRequested);
        QSignalSpy pops(nav, &Navigator::popRequested);

        QVariant result;
        bool resulted = false;
        nav->open("/a", QVariantMap{{"id", 7}}, [&](const QVariant &r) {
            result = r;
            resulted = true;
        });
        QCOMPARE(nav->stackNames(), (QStringList{"/", "/a"}));
        QCOMPARE(bindingRuns, 1);
        QCOMPARE(pushes.size(), 1);
        // The pushed properties carry routeName, the open() argument under "argument", and the
        // controller made by the route's factory.
        const QVariantMap props = pushes.at(0).at(1).toMap();
        QCOMPARE(props.value("routeName").toString(), QStringLiteral("/a"));
        QCOMPARE(props.value("argument").toMap().value("id").toInt(), 7);
        QVERIFY(props.value("controller").value<QObject *>());
        // Opening a route with a factory registers its controller in the registry.
        QVERIFY(ControllerRegistry::instance().isRegistered<ProbeController>());

        // Replacing hands the wait for a result to the new screen and closes the old one's controller.
        nav->replace("/b");
        // replace swaps the top screen and keeps the depth; the new screen's properties come from
        // the route's own map.
        QCOMPARE(nav->stackNames(), (QStringList{"/", "/b"}));
        QCOMPARE(replaces.size(), 1);
        QCOMPARE(replaces.at(0).at(1).toMap().value("mode").toString(), QStringLiteral("x"));
        // The replaced controller is closed and unregistered, while the result callback given to
        // open stays pending and moves to /b.
        QVERIFY(log.contains("a:close"));
        QVERIFY(!ControllerRegistry::instance().isRegistered<ProbeController>());
        QVERIFY(!resulted);

        // back with a value pops /b, passes "done" to the callback from the first open, and closes
        // b's controller.
        nav->back(QStringLiteral("done"));
        QCOMPARE(nav->depth(), 1);
        QCOMPARE(pops.size(), 1);
        QVERIFY(resulted);
        QCOMPARE(result.toString(), QStringLiteral("done"));
        QVERIFY(log.contains("b:close"));
        QVERIFY(!ControllerRegistry::instance().isRegistered<OtherController>());

        // Back on the start screen does nothing.
        nav->back();
        // With only the start screen left, back changes nothing and emits no pop.
        QCOMPARE(nav->depth(), 1);
        QCOMPARE(pops.size(), 1);
    }

    // replace("/") clears the stack down to the start screen with one popToStart signal and closes
    // a's controller. replaceAll keeps "/" under the new screen, and open("/") returns to the
    // start screen instead of pushing a second "/".
    void rootNameAlwaysShowsTheStartScreen()
    {
        QStringList &log = m_log;
        auto *nav = Navigator::instance();
        nav->routes().install({RouteNode{"/",
                                         kPage,
                                         {},
                                         {},
                                         {},
                                         {RouteNode{"/a", kPage, {}, [&] { return new ProbeController(&log, "a"); }},
                                          RouteNode{"/b", kPage}}},
                               RouteNode{"/common", kPage, {}, {}, {}, {RouteNode{"/404", kPage}}}});
        QSignalSpy toStart(nav, &Navigator::popToStartRequested);
        nav->open("/a");
        nav->open("/b");
        nav->replace("/");
        QCOMPARE(nav->stackNames(), QStringList{"/"});
        QCOMPARE(toStart.size(), 1);
        QVERIFY(log.contains("a:close"));

        nav->open("/b");
        nav->replaceAll("/a");
        QCOMPARE(nav->stackNames(), (QStringList{"/", "/a"}));
        nav->open("/");
        QCOMPARE(nav->stackNames(), QStringList{"/"});
    }

    void unknownNameOpensNotFound()
    {
        auto *nav = Navigator::instance();
        nav->routes().install(appRoutes());
        nav->open("/no/such/screen");
        // A name that is not in the table leads to the not-found page.
        QCOMPARE(nav->currentRoute(), QStringLiteral("/common/404"));
    }

    // The first press returns false and shows a toast; a press inside the exit window returns
    // true, calls the exit handler once, and clears readyExit.
    void backKeyNeedsTwoPressesWithinTheWindow()
    {
        QTemporaryDir dir;
        TestSupport::freshStore(dir);
        StartController start{nullptr};
        int exits = 0;
        start.setExitHandler([&] { ++exits; });
        start.setExitWindow(150);
        auto *toasts = ToastLayer::instance();

        // First press: toast, stay.
        QVERIFY(!start.onWillPop());
        QVERIFY(toasts->toastVisible());
        QVERIFY(!toasts->toastText().isEmpty());
        QCOMPARE(exits, 0);

        // After the window has passed, a press starts over.
        QTRY_VERIFY_WITH_TIMEOUT(!start.readyExit(), 2000);
        // The toast is hidden so that the next check sees it shown again by the second press.
        toasts->hideToast();
        QVERIFY(!start.onWillPop());
        QVERIFY(toasts->toastVisible());
        QCOMPARE(exits, 0);

        // Within the window: exit, closing every loading indicator first.
        toasts->showLoading();
        // Two loading indicators show that all of them are closed, not just one.
        toasts->showLoading();
        QVERIFY(start.onWillPop());
        QCOMPARE(exits, 1);
        QCOMPARE(toasts->loadingCount(), 0);
        QVERIFY(!start.readyExit());
    }

    void commandTokenIsMd5OfTheJoinedTexts()
    {
        // echo -n "tok123pcHealth1SW" | md5sum
        QCOMPARE(CommonController::getTK("tok123", "pcHealth1", "SW"),
                 QStringLiteral("2e638b278267e9c22750e5929fb55e84"));
        // Even empty inputs give a 32-character hex digest.
        QCOMPARE(CommonController::getTK("", "", "").size(), 32);
    }

private:
    // Outlives the controllers, which are closed in cleanup().
    QStringList m_log;
};

// QTEST_MAIN, unlike the GUI-less main of the other tests, builds the application object that the
// linked Qt modules call for.
QTEST_MAIN(TestNavigation)
#include "tst_navigation.moc"
