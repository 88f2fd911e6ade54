// Calls without an account.
#include "ApiPublic.h"

#include "Params.h"

namespace cloudsim {

namespace {

// Compares dot-separated versions part by part; true when a is newer than b.
bool newer(const QString &a, const QString &b)
{
    // Versions are compared as whole numbers part by part, and a missing part counts as 0. For
    // example, "1.10" against "1.9" compares 1 with 1, then 10 with 9, so it is newer. "1.2"
    // against "1.2.0" finds no difference. A part that is not a number reads as 0.
    const QStringList pa = a.split(QLatin1Char('.'));
    const QStringList pb = b.split(QLatin1Char('.'));
    for (qsizetype i = 0; i < qMax(pa.size(), pb.size()); ++i) {
        const int x = i < pa.size() ? pa[i].toInt() : 0;
        const int y = i < pb.size() ? pb[i].toInt() : 0;
        if (x != y)
            return x > y;
    }
    // Equal versions are not newer, so a client already on the configured version gets "latest".
    return false;
}

} // namespace

QList<Endpoint> ApiPublic::endpoints()
{
    return {
        api("public/app_update", false, false, &ApiPublic::appUpdate),
    };
}

Answer ApiPublic::appUpdate(Call &c)
{
    Params p(c.body);
    QString appName, version, platform, package, build;
    if (!p.text("appName", &appName, false) || !p.text("version", &version) || !p.text("platformName", &platform, false)
        || !p.text("packageName", &package, false))
        return badParam(c, p.badKey);
    // The build number may come as text or as a number.
    if (p.has("buildNumber") && !c.body.value("buildNumber").isString() && !c.body.value("buildNumber").isDouble())
        return badParam(c, QStringLiteral("buildNumber"));
    // Example: with latestAppVersion "1.0.0", a client sending "1.0" compares equal and is told it
    // is on the latest version. A client sending "0.9" gets the update offer.
    if (!newer(m_config.latestAppVersion, version))
        return fail(c, "latest");
    // Only English callers get the English changelog; every other language gets the Chinese line.
    const bool en = c.lang == Lang::En;
    return ok(c,
              QJsonObject{
                  {"force", 0},
                  {"forceUrl", 1},
                  {"updateUrl", m_config.publicBase + QStringLiteral("/site/download")},
                  {"title", text(c.lang, "newVersion")},
                  {"version", m_config.latestAppVersion},
                  {"changelog", en ? QStringLiteral("- Improvements and fixes") : QStringLiteral("- 改进与修复")},
              },
              "newVersion");
}


} // namespace cloudsim
