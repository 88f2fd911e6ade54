// Every route name that a screen or a controller opens is in the installed route table, or on the
// short list of routes whose screens are still to come. Names are read from the sources: string
// literals on a line that calls the navigator (QML and C++), and every literal that has the form of
// a route of the application's top-level groups (route constants, device-kind routes, variables
// handed to the navigator later).
#include "TestSupport.h"

#include "app/MyApp.h"
#include "core/Navigator.h"
#include "home/DeviceKind.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Screens that are opened already but not built yet; each is taken off when its screen lands.
const QStringList &routesToCome()
{
    static const QStringList names{
        QStringLiteral("/add_device"),
        QStringLiteral("/common/about"),
        QStringLiteral("/common/feedback"),
        QStringLiteral("/common/message"),
        QStringLiteral("/common/device_share"),
        QStringLiteral("/common/permission_manage"),
        QStringLiteral("/home/room"),
        QStringLiteral("/home/room/device_bind"),
        QStringLiteral("/sensor/setting/device_icons"),
        QStringLiteral("/sensor/setting/netinfo"),
        QStringLiteral("/sensor/setting/ota"),
        QStringLiteral("/sensor/setting/share"),
    };
    return names;
}

struct Use
{
    QString name;
    QString where; // file:line
};

// The route names used in the QML, C++ headers and sources under root.
QList<Use> routeUses(const QString &root)
{
    static const QRegularExpression literal(QStringLiteral("\"((?:[^\"\\\\]|\\\\.)*)\""));
    // A literal that names a route of one of the top-level groups, wherever it stands.
    static const QRegularExpression routeShape(
        QStringLiteral(R"(^/(sensor|home|common|user|add_device)(/[A-Za-z0-9_]+)*$)"));
    // A call of the navigator: every literal on the line that begins with "/" is a route name.
    static const QRegularExpression navigatorCall(QStringLiteral(R"(\bNavigator(\.|::))"));

    QList<Use> uses;
    const QDir base(root);
    QDirIterator it(root, {QStringLiteral("*.qml"), QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QString rel = base.relativeFilePath(path);
        int lineNo = 0;
        while (!file.atEnd()) {
            const QString line = QString::fromUtf8(file.readLine());
            ++lineNo;
            if (line.trimmed().startsWith(QLatin1String("//")))
                continue;
            const bool calls = navigatorCall.match(line).hasMatch();
            auto m = literal.globalMatch(line);
            while (m.hasNext()) {
                const QString text = m.next().captured(1);
                if ((calls && text.startsWith(QLatin1Char('/'))) || routeShape.match(text).hasMatch())
                    uses.append({text, rel + QLatin1Char(':') + QString::number(lineNo)});
            }
        }
    }
    return uses;
}

} // namespace

class TestRouteNames : public QObject
{
    Q_OBJECT

    QStringList m_installed;

private Q_SLOTS:
    void initTestCase()
    {
        MyApp::installRoutes();
        m_installed = Navigator::instance()->routeNames();
        QVERIFY(m_installed.contains(QStringLiteral("/")));
    }

    void openedRouteIsInstalled_data()
    {
        QTest::addColumn<QString>("name");
        const QList<Use> uses = routeUses(QStringLiteral(VANDU_SOURCE_DIR "/src"));
        QVERIFY(!uses.isEmpty());
        for (const Use &u : uses)
            QTest::newRow(qPrintable(u.where + QLatin1Char(' ') + u.name)) << u.name;
        // The device screens that the home opens by product type.
        for (const DeviceKind &kind : DeviceKinds::all())
            QTest::newRow(qPrintable(QLatin1String("kind ") + kind.productType)) << kind.route;
    }

    void openedRouteIsInstalled()
    {
        QFETCH(QString, name);
        QVERIFY2(m_installed.contains(name) || routesToCome().contains(name),
                 qPrintable(name + QLatin1String(" is neither in the route table nor a screen still to come")));
    }

    // A screen that has landed leaves the list, so that the list only holds what is missing.
    void routeToComeIsNotInstalled_data()
    {
        QTest::addColumn<QString>("name");
        for (const QString &name : routesToCome())
            QTest::newRow(qPrintable(name)) << name;
    }

    void routeToComeIsNotInstalled()
    {
        QFETCH(QString, name);
        QVERIFY2(!m_installed.contains(name),
                 qPrintable(name + QLatin1String(" is in the route table now: take it off the routes still to come")));
    }

    // The scan finds what it is for: a misspelt name in a navigator call, a route constant, and
    // nothing in a picture path or a topic.
    void scanFindsRouteNames()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        auto put = [&](const QString &name, const QByteArray &text) {
            QFile f(dir.filePath(name));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(text);
        };
        put(QStringLiteral("A.qml"),
            "Item {\n    onClicked: Navigator.open(\"/sensr/pcsw\", device)\n"
            "    source: \"qrc:/Vandu/assets/images/a.svg\"\n}\n");
        put(QStringLiteral("B.h"),
            "inline constexpr char room[] = \"/home/room/add\";\n"
            "// Navigator.open(\"/commented\")\n"
            "const QString t = QStringLiteral(\"user/7/client\");\n");
        QStringList found;
        for (const Use &u : routeUses(dir.path()))
            found << u.where + QLatin1Char(' ') + u.name;
        found.sort();
        QCOMPARE(found, (QStringList{QStringLiteral("A.qml:2 /sensr/pcsw"), QStringLiteral("B.h:1 /home/room/add")}));
    }
};

QTEST_MAIN(TestRouteNames)
#include "tst_routenames.moc"
