#pragma once
// Screens offscreen in a real window, made as the navigator makes them: the route's page with its
// controller and argument, or a home card block with its properties. Items are found by object
// name in the visual tree as well as among QObject children, since the delegates a list view
// makes are only its content item's child items.
#include "HomeTestKit.h"

#include "account/UserController.h"
#include "core/ControllerRegistry.h"
#include "core/Navigator.h"
#include "home/HomeController.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtTest>
#include <memory>

namespace homekit {

class ScreenTestKit
{
public:
    static constexpr QSize kScreen{414, 760};

    ~ScreenTestKit() { delete m_window; }

    bool start(QObject *owner)
    {
        m_engine = new QQmlEngine(owner);
        m_engine->addImportPath(QStringLiteral("qrc:/"));
        m_window = new QQuickWindow;
        m_window->resize(kScreen);
        m_window->show();
        return QTest::qWaitForWindowExposed(m_window);
    }

    // A fresh registry with a signed-in user and the home controller, as after sign-in.
    HomeController *resetControllers()
    {
        Navigator::instance()->reset();
        auto &registry = ControllerRegistry::instance();
        registry.reset();
        registry.setFrameScheduler([](std::function<void()>) {});
        auto *user = registry.put<UserController>(new UserController(nullptr), true);
        if (!user->updateUserInfo(userBody(7)))
            return nullptr;
        return registry.put<HomeController>(new HomeController(nullptr), true);
    }

    static void clearControllers()
    {
        Navigator::instance()->reset();
        ControllerRegistry::instance().reset();
    }

    // The screen the navigator opens for the route, in the window.
    std::unique_ptr<QQuickItem> page(const QString &route, const QVariant &argument)
    {
        QUrl url;
        QVariantMap properties;
        const auto c = QObject::connect(Navigator::instance(), &Navigator::pushRequested, m_engine,
                                        [&](const QUrl &u, const QVariantMap &p) {
                                            url = u;
                                            properties = p;
                                        });
        Navigator::instance()->open(route, argument, Navigator::ResultCallback());
        QObject::disconnect(c);
        if (url.isEmpty())
            return nullptr;
        return make(url, properties, QSizeF(kScreen));
    }

    // Any QML item from its file with initial properties, in the window.
    std::unique_ptr<QQuickItem> make(const QUrl &url, const QVariantMap &properties, QSizeF size)
    {
        QQmlComponent component(m_engine, url);
        auto *item = qobject_cast<QQuickItem *>(component.createWithInitialProperties(properties));
        if (!item) {
            qWarning() << component.errorString();
            return nullptr;
        }
        item->setParentItem(m_window->contentItem());
        item->setSize(size);
        return std::unique_ptr<QQuickItem>(item);
    }

    template<typename T = QQuickItem>
    static T *child(QObject *root, const char *name)
    {
        const QList<T *> found = children<T>(root, name, true);
        return found.isEmpty() ? nullptr : found.first();
    }

    template<typename T = QQuickItem>
    static QList<T *> children(QObject *root, const char *name, bool firstOnly = false)
    {
        QList<T *> found;
        QSet<QObject *> seen;
        collect<T>(root, QString::fromLatin1(name), firstOnly, found, seen);
        return found;
    }

    static bool shown(QObject *root, const char *name)
    {
        auto *item = child(root, name);
        return item && item->isVisible();
    }

    QQuickWindow *window() const { return m_window; }
    QQmlEngine *engine() const { return m_engine; }

private:
    template<typename T>
    static void collect(QObject *node, const QString &name, bool firstOnly, QList<T *> &found, QSet<QObject *> &seen)
    {
        if (!node || seen.contains(node) || (firstOnly && !found.isEmpty()))
            return;
        seen.insert(node);
        if (node->objectName() == name)
            if (auto *typed = qobject_cast<T *>(node))
                found.append(typed);
        for (QObject *kid : node->children())
            collect<T>(kid, name, firstOnly, found, seen);
        if (auto *item = qobject_cast<QQuickItem *>(node))
            for (QQuickItem *kid : item->childItems())
                collect<T>(kid, name, firstOnly, found, seen);
    }

    QQmlEngine *m_engine = nullptr;
    QQuickWindow *m_window = nullptr;
};

} // namespace homekit
