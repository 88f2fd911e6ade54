#pragma once

#include <QList>
#include <QString>
#include <QStringView>

// The endpoint register: every call the application makes to the cloud API service, the cloud job
// service and a device's own access point, with the flags that go with it. Callers build their
// request with RequestBodyModel::of(path, body), which takes the flags from here, and HttpsUtils::post
// takes the service and the worker from here, so no call site repeats them.
//
// What the application relies on from the services (they are outside parties):
//  1. The service accepts an HTTPS POST whose body is the request document {"path", "body"} (the path
//     a second time, inside the body) and checks the "token" and "sign" headers; a token that is not
//     (or no longer) valid is answered with HTTP status 401.
//  2. Every answer with an HTTP status from 200 to 299 is a JSON object with "code", "msg" and
//     "body"; "code" 200 means done, and "msg" is a text fit to show the user in either language.
//  3. A list query with nothing to list answers "code" 400 (list screens show their empty state).
//  4. Sign-in, sign-up and recovery answer the user record (UserInfoModel) with its session token and
//     the user's broker credentials; SMS codes are sent by the service to the given phone number.
//  5. "device/device_list_v2" answers the devices, rooms, homes and counters of the signed-in user,
//     devices shared to the user included.
//  6. "device/device_connect" answers 200 once the device with the given client id has registered
//     with the service; "device/device_bind" binds it to the user.
//  7. The job service keeps each job and, at the times its cron expression names, publishes the
//     job's payload on the job's topic with the job's quality of service; a job that will not run
//     again is reported with a "status" of 2 or more.
//  8. The service may publish on the user's topic "user/" + uid + "/client".
// The inner working of both services and their addresses are theirs (the addresses are settings).
class CloudApi
{
public:
    enum class Service {
        Api,         // Config::apiUrl()
        Job,         // Config::jobUrl()
        AccessPoint, // plain HTTP to the device's access point, "http://" + Config::apHost()
    };
    enum class Worker {
        Never,     // the exchange runs on the UI loop with the 10-second limit
        OnRequest, // on a background worker when the caller passes thread = true
        Always,    // always on a background worker (no time limit)
    };

    struct Endpoint
    {
        const char *path;
        bool tokenRequired;
        bool signRequired;
        Service service;
        Worker worker;
    };

    // The entry of a path, nullptr when the path is not registered. Full addresses are looked up by
    // their access-point path ("/getWifiList" …).
    static const Endpoint *find(QStringView path);
    static const QList<Endpoint> &all();

    // The address of an access-point path: "http://" + host (+ ":" + port when not 80) + path.
    static QString accessPointAddress(QStringView path);
};
