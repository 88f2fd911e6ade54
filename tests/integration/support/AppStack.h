#pragma once

#include "StackClient.h"
#include "TestSupport.h"
#include "account/UserController.h"
#include "app/MyApp.h"
#include "core/Config.h"
#include "core/ControllerRegistry.h"
#include "core/LocaleState.h"
#include "home/HomeController.h"

#include <QSignalSpy>
#include <QTemporaryDir>

namespace stacktest {

// Points the application at the running stack: its generated configuration, and its CA as the
// one extra certificate to trust. Answers an error text, empty on success.
inline QString applyStackConfig(const Stack &s)
{
    const QString error = Config::load(s.dir + QStringLiteral("/app/config.json"));
    return error.isEmpty() ? Config::installTrust() : error;
}

// The application's session and home, registered as the application registers them.
struct AppSession
{
    UserController *user = nullptr;
    HomeController *home = nullptr;
    QJsonObject record; // the sign-in answer's user record (token, broker account, …)
};

// Registers the session and the home, signs the account in over the cloud and waits for the
// home's device list. Answers an error text, empty on success.
inline QString signInApplication(const Stack &s, const Account &a, AppSession &app)
{
    auto &registry = ControllerRegistry::instance();
    registry.setFrameScheduler([](std::function<void()>) {});
    app.user = registry.put<UserController>(new UserController(nullptr), true);
    app.home = registry.put<HomeController>(new HomeController(nullptr), true);
    app.home->onReady();
    if (signInToken(s, a, &app.record).isEmpty())
        return QStringLiteral("the cloud refused the sign-in");
    QSignalSpy loaded(app.home, &HomeController::dataListLoaded);
    if (!app.user->updateUserInfo(app.record))
        return QStringLiteral("the session refused the user record");
    if (loaded.isEmpty() && !loaded.wait(15000))
        return QStringLiteral("the device list did not load");
    const int code = loaded.first().first().toInt();
    return code == 200 ? QString() : QStringLiteral("the device list answered %1").arg(code);
}

// The common start of a device test on the stack: the running stack and its configuration, a
// fresh store in dir, Chinese texts, the application's routes, and the demo account signed in with
// its device list loaded. Answers an error text, empty on success.
inline QString startSignedIn(Stack &s, QTemporaryDir &dir, AppSession &app)
{
    s = Stack::load();
    if (!s.valid())
        return QStringLiteral("VANDU_STACK_DIR does not name a running stack");
    if (const QString error = applyStackConfig(s); !error.isEmpty())
        return error;
    if (!dir.isValid())
        return QStringLiteral("no folder for the store");
    TestSupport::freshStore(dir);
    LocaleState::instance()->setLanguage(QStringLiteral("zh"));
    MyApp::installRoutes();
    return signInApplication(s, s.demo, app);
}

} // namespace stacktest
