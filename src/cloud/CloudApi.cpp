/*
 * Keeps the endpoint register as one constant table and answers lookups into it. find first
 * compares the path with every registered path. For a full access-point address, it then strips
 * the address built from the current settings and compares the rest with the access-point entries
 * alone. It returns a pointer into the table, which lives for the whole program.
 * accessPointAddress reads Config on each call, so a new host or port changes both the addresses
 * it builds and which full addresses find recognises.
 */
#include "cloud/CloudApi.h"

#include "core/Config.h"

namespace {
using S = CloudApi::Service;
using W = CloudApi::Worker;

// path, tokenRequired, signRequired, service, worker
const QList<CloudApi::Endpoint> kEndpoints = {
    // Sign-in, sign-up, recovery and the session.
    {"user/signin", false, false, S::Api, W::Never},
    {"user/signup", false, false, S::Api, W::Never},
    {"user/recover", false, false, S::Api, W::Never},
    {"sms/signup", false, false, S::Api, W::Never},
    {"sms/recover", false, false, S::Api, W::Never},
    {"user/user_profile", true, false, S::Api, W::Never},
    // Profile and account security.
    {"user/user_update", true, true, S::Api, W::OnRequest},
    {"sms/update_password", true, true, S::Api, W::Never},
    {"user/user_update_password", true, true, S::Api, W::Never},
    {"user/destory_account", true, true, S::Api, W::Never},
    // Device list and common device operations.
    {"device/device_list_v2", true, false, S::Api, W::Never},
    {"device/device_update", true, true, S::Api, W::OnRequest},
    {"device/device_share_update", true, true, S::Api, W::OnRequest},
    {"device/device_unbind", true, true, S::Api, W::Never},
    {"device/share_add", true, true, S::Api, W::Never},
    // Rooms.
    {"device/device_room_bind", true, true, S::Api, W::Never},
    {"home/room_add", true, true, S::Api, W::Never},
    {"home/room_update", true, true, S::Api, W::Never},
    {"home/room_delete", true, true, S::Api, W::Never},
    {"home/room_sort", true, true, S::Api, W::Never},
    // PC client binding and the operation log.
    {"device/device_pcclient_checkbind", true, false, S::Api, W::Never},
    {"device/device_pc_health_unbind", true, true, S::Api, W::Never},
    {"device/device_log_history", true, false, S::Api, W::Never},
    {"device/device_clean_log_history", true, true, S::Api, W::Never},
    {"device/device_pc_health_bind", true, true, S::Api, W::Never},
    // Scheduled jobs, on the job service.
    {"job/list", true, false, S::Job, W::Never},
    {"job/add", true, true, S::Job, W::Never},
    {"job/cancel", true, true, S::Job, W::Never},
    {"job/delete", true, true, S::Job, W::Never},
    // Provisioning: the device's own access point (plain HTTP), then the cloud.
    {"/getWifiList", false, false, S::AccessPoint, W::Never},
    {"/getInfo", false, false, S::AccessPoint, W::Never},
    {"/Config", false, false, S::AccessPoint, W::Never},
    {"/StopConfig", false, false, S::AccessPoint, W::Never},
    {"device/device_connect", false, false, S::Api, W::Always},
    {"device/device_bind", true, true, S::Api, W::Never},
    // Catalogue, firmware, network information, icons.
    {"product/product_tree_list", true, false, S::Api, W::Never},
    {"device/device_sys", true, false, S::Api, W::Never},
    {"device/device_ota_history", true, false, S::Api, W::Never},
    {"device/device_net", true, false, S::Api, W::Never},
    {"product/product_icon_list", true, false, S::Api, W::Never},
    // Sharing.
    {"device/share_list", true, false, S::Api, W::Never},
    {"device/share_agree", true, true, S::Api, W::Never},
    {"device/share_delete", true, true, S::Api, W::Never},
    {"device/share_add_multi", true, true, S::Api, W::Never},
    // Messages, feedback, application update.
    {"public/message_list", true, false, S::Api, W::Never},
    {"public/message_read", true, true, S::Api, W::Never},
    {"public/feedback_list", true, false, S::Api, W::Never},
    {"public/feedback", true, true, S::Api, W::Always},
    {"public/app_update", false, false, S::Api, W::Never},
};
} // namespace

const QList<CloudApi::Endpoint> &CloudApi::all()
{
    // The same constant list on every call, in the order of the table above.
    return kEndpoints;
}

const CloudApi::Endpoint *CloudApi::find(QStringView path)
{
    // A linear scan in table order: the first entry whose path equals the given path is returned.
    for (const Endpoint &e : kEndpoints) {
        if (path == QLatin1String(e.path))
            return &e;
    }
    // A full access-point address is found by its path.
    const QString prefix = accessPointAddress(u"");
    if (path.startsWith(prefix)) {
        const QStringView rest = path.mid(prefix.size());
        for (const Endpoint &e : kEndpoints) {
            // Only access-point entries are tried, so a cloud path placed behind the prefix is not
            // found.
            if (e.service == Service::AccessPoint && rest == QLatin1String(e.path))
                return &e;
        }
    }
    // Neither an exact registered path nor a known access-point address.
    return nullptr;
}

QString CloudApi::accessPointAddress(QStringView path)
{
    const int port = Config::apPort();
    QString address = QStringLiteral("http://") + Config::apHost();
    // Port 80 is left out because it is the HTTP default; any other port follows a colon.
    if (port != 80)
        address += QLatin1Char(':') + QString::number(port);
    // The path is appended unchanged, so it must bring its own leading slash, as the access-point
    // paths in the table do.
    return address.append(path);
}
