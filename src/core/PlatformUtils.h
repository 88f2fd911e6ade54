/*
 * Answers at compile time which operating system the build targets, through static constexpr
 * predicates chosen by Qt's Q_OS_ macros, and offers each answer to QML as a constant property of
 * a singleton. isDesktop and isMobile combine the single-system answers, and platformName turns
 * them into one lowercase name by testing them in a fixed order.
 */
#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

// Which system this is. The name is sent as the "platform" header and prefixes the broker client id.
class PlatformUtils : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool isDesktop READ isDesktop CONSTANT)
    Q_PROPERTY(bool isMobile READ isMobile CONSTANT)
    Q_PROPERTY(bool isAndroid READ isAndroid CONSTANT)
    Q_PROPERTY(bool isIOS READ isIOS CONSTANT)
    Q_PROPERTY(bool isMacOS READ isMacOS CONSTANT)
    Q_PROPERTY(bool isLinux READ isLinux CONSTANT)
    Q_PROPERTY(bool isWindows READ isWindows CONSTANT)
    Q_PROPERTY(bool isFuchsia READ isFuchsia CONSTANT)
    Q_PROPERTY(QString platformName READ platformName CONSTANT)
public:
    using QObject::QObject;

    static constexpr bool isAndroid()
    {
#if defined(Q_OS_ANDROID)
        return true;
#else
        return false;
#endif
    }
    static constexpr bool isIOS()
    {
#if defined(Q_OS_IOS)
        return true;
#else
        return false;
#endif
    }
    static constexpr bool isMacOS()
    {
#if defined(Q_OS_MACOS)
        return true;
#else
        return false;
#endif
    }
    static constexpr bool isWindows()
    {
#if defined(Q_OS_WIN)
        return true;
#else
        return false;
#endif
    }
    static constexpr bool isLinux()
    {
#if defined(Q_OS_LINUX) && !defined(Q_OS_ANDROID)
        return true;
#else
        return false;
#endif
    }
    static constexpr bool isFuchsia()
    {
        // No macro is tested, so this is false on every build and platformName never returns
        // "fuchsia".
        return false;
    }
    static constexpr bool isDesktop()
    {
        // A system that none of the tests recognise is neither desktop nor mobile.
        return isWindows() || isLinux() || isMacOS();
    }
    static constexpr bool isMobile()
    {
        return isAndroid() || isIOS();
    }

    // "android", "ios", "macos", "windows", "fuchsia", "linux" tested in that order, else "unkown".
    static QString platformName()
    {
        if (isAndroid())
            return QStringLiteral("android");
        if (isIOS())
            return QStringLiteral("ios");
        if (isMacOS())
            return QStringLiteral("macos");
        if (isWindows())
            return QStringLiteral("windows");
        if (isFuchsia())
            return QStringLiteral("fuchsia");
        if (isLinux())
            return QStringLiteral("linux");
        return QStringLiteral("unkown");
    }
};
