// Every device icon the local cloud names (the products' icons in the catalogue and the icons of
// the demo accounts' devices) is one the application draws itself, in both themes.
#include "StackClient.h"

#include "controls/ImageUtils.h"

#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QSet>
#include <QtTest>

using namespace stacktest;

class TestIconsStack : public QObject
{
    Q_OBJECT

    Stack m_stack;

    QString signIn(const Account &a) { return signInToken(m_stack, a); }

    // A built-in picture the application can draw: a device icon for either theme, or a
    // built-in PNG that exists and decodes.
    static bool drawable(const QString &name)
    {
        for (bool dark : {false, true}) {
            const QString svg = ImageUtils::builtInIcon(name, dark);
            if (!svg.isEmpty()) {
                if (QImage(svg.mid(3)).isNull()) // "qrc:/…" → ":/…"
                    return false;
                continue;
            }
            const QString png = ImageUtils::iconSource(name);
            if (!png.startsWith(QLatin1String("qrc:")) || QImage(png.mid(3)).isNull())
                return false;
        }
        return true;
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_stack = Stack::load();
        QVERIFY2(m_stack.valid(), "VANDU_STACK_DIR does not name a running stack");
    }

    void cloudIconsAreDrawn()
    {
        QSet<QString> names;
        for (const Account &a : {m_stack.demo, m_stack.friendAccount}) {
            const QString token = signIn(a);
            QVERIFY(!token.isEmpty());
            const Reply list = call(m_stack, "device/device_list_v2", {}, token);
            QCOMPARE(list.code(), 200);
            for (const QJsonValue &d : list.body().toObject().value("deviceList").toArray())
                names.insert(d.toObject().value("myIcon").toString());
            const Reply tree = call(m_stack, "product/product_tree_list", {}, token);
            QCOMPARE(tree.code(), 200);
            for (const QJsonValue &c : tree.body().toArray())
                for (const QJsonValue &p : c.toObject().value("productList").toArray())
                    names.insert(p.toObject().value("icon").toString());
        }
        QVERIFY(names.contains("pcsw"));
        QVERIFY(names.size() >= 5);
        for (const QString &name : std::as_const(names))
            QVERIFY2(drawable(name), qPrintable(name));
    }
};

QTEST_MAIN(TestIconsStack)
#include "tst_icons_stack.moc"
