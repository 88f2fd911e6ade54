#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <memory>

class CommonController;
class QQmlEngine;
class QJSEngine;

// One registry of controllers keyed by type. A put of a type that is already registered keeps the
// registered instance; onInit runs on first use, onReady after the next frame, onClose when the
// route that created the controller is removed (permanent controllers have no owning route).
class ControllerRegistry : public QObject
{
    Q_OBJECT
    QML_NAMED_ELEMENT(Registry)
    QML_SINGLETON
public:
    using Factory = std::function<CommonController *()>;
    using FrameScheduler = std::function<void(std::function<void()>)>;

    static ControllerRegistry &instance();
    static ControllerRegistry *create(QQmlEngine *, QJSEngine *);

    // Type keys are the controllers' class names.
    template<typename T>
    static QString keyOf()
    {
        return QString::fromLatin1(T::staticMetaObject.className());
    }

    template<typename T>
    T *put(T *controller, bool permanent = false)
    {
        return static_cast<T *>(putObject(keyOf<T>(), controller, permanent));
    }
    template<typename T>
    void lazyPut(std::function<T *()> factory)
    {
        lazyPutObject(keyOf<T>(), [factory] { return static_cast<CommonController *>(factory()); });
    }
    template<typename T>
    T *find()
    {
        return static_cast<T *>(findObject(keyOf<T>()));
    }
    template<typename T>
    bool isRegistered() const
    {
        return isRegistered(keyOf<T>());
    }
    template<typename T>
    bool remove()
    {
        return remove(keyOf<T>());
    }

    CommonController *putObject(const QString &key, CommonController *controller, bool permanent = false);
    void lazyPutObject(const QString &key, Factory factory);
    Q_INVOKABLE QObject *find(const QString &key) { return findObjectAsQObject(key); }
    CommonController *findObject(const QString &key);
    QObject *findObjectAsQObject(const QString &key);
    Q_INVOKABLE bool isRegistered(const QString &key) const;
    bool remove(const QString &key);

    // Route ownership: registrations made while a route is being built belong to it.
    void setCurrentRoute(int routeId) { m_currentRoute = routeId; }
    int currentRoute() const { return m_currentRoute; }
    void removeRoute(int routeId);

    // How "after the first frame" is reached; the application frame sets a window-driven one.
    void setFrameScheduler(FrameScheduler scheduler) { m_frameScheduler = std::move(scheduler); }

    // Removes everything (tests and application exit).
    void reset();

private:
    ControllerRegistry() = default;
    struct Entry
    {
        QPointer<CommonController> instance;
        Factory factory;
        int ownerRoute = 0; // 0: permanent
        bool initialised = false;
    };
    void startLifecycle(const QString &key, Entry &entry);
    void dispose(Entry &entry);

    QHash<QString, Entry> m_entries;
    int m_currentRoute = 0;
    FrameScheduler m_frameScheduler;
};
