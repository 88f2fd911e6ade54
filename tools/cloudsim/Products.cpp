/*
 * Holds the product and category catalogue as static tables. findProduct searches the products one
 * by one by product code. productTree groups products under categories in table order and picks
 * the Chinese or English strings for the caller's language.
 */
#include "Products.h"

#include <QJsonObject>

namespace cloudsim {

namespace {

// clang-format off
const Product kProducts[] = {
    {1, 1, "pcSw3",     "BOOT_SWITCH",  "pcsw",      "开机卡",     "PC power card",
     "长按开机卡按键5秒，指示灯快闪后进入配网模式", "Hold the card's button for 5 seconds until the light flashes quickly"},
    {2, 1, "pcHealth1", "PC_MONITOR",   "pcmonitor", "PC监控",     "PC monitor",
     "在电脑上安装并登录PC客户端",               "Install the PC client on the computer and sign in"},
    {3, 2, "outlet1",   "POWER_SWITCH", "outlet",    "智能插座",   "Smart outlet",
     "长按插座按键5秒，指示灯快闪后进入配网模式",   "Hold the outlet's button for 5 seconds until the light flashes quickly"},
    {4, 2, "switch1",   "LED_SWITCH",   "switch",    "智能开关",   "Wall switch",
     "长按开关5秒，指示灯快闪后进入配网模式",       "Hold the switch for 5 seconds until the light flashes quickly"},
    {5, 3, "plant1",    "PLANT",        "plant",     "植物传感器", "Plant sensor",
     "按下传感器按键，指示灯快闪后进入配网模式",     "Press the sensor's button until the light flashes quickly"},
};

// A category's id is the cateId value that products carry.
struct Category { int id; const char *zh; const char *en; };
const Category kCategories[] = {
    {1, "电脑控制", "PC control"},
    {2, "智能电工", "Electrical"},
    {3, "环境传感", "Sensors"},
};
// clang-format on

} // namespace

// The comparison is exact and case-sensitive. The returned pointer points into the static table,
// so it stays valid for the program's lifetime; an unknown code gives nullptr.
const Product *findProduct(const QString &productName)
{
    for (const Product &p : kProducts) {
        if (productName == QLatin1String(p.productName))
            return &p;
    }
    return nullptr;
}

QString productType(const QString &productName)
{
    const Product *p = findProduct(productName);
    // An unknown product code gives an empty string.
    return p ? QString::fromLatin1(p->type) : QString();
}

QJsonArray productTree(Lang lang, const QString &publicBase)
{
    // Any language other than En gets the Chinese strings.
    const bool en = lang == Lang::En;
    QJsonArray out;
    for (const Category &c : kCategories) {
        QJsonArray list;
        for (const Product &p : kProducts) {
            if (p.cateId != c.id)
                continue;
            // brandId is always 1, and bindImg and desc are always empty. docUrl joins publicBase,
            // "/site/" and the code, so a base "X" gives "X/site/outlet1".
            list.append(QJsonObject{
                {"id", p.id},
                {"cateId", p.cateId},
                {"brandId", 1},
                {"name", QString::fromUtf8(en ? p.nameEn : p.nameZh)},
                {"productName", QString::fromLatin1(p.productName)},
                {"type", QString::fromLatin1(p.type)},
                {"icon", QString::fromLatin1(p.icon)},
                {"docUrl", publicBase + QStringLiteral("/site/") + QString::fromLatin1(p.productName)},
                {"bindDesc", QString::fromUtf8(en ? p.bindDescEn : p.bindDescZh)},
                {"bindImg", QString()},
                {"desc", QString()},
            });
        }
        // A category is listed even when no product falls under it, with an empty productList.
        out.append(QJsonObject{{"id", c.id}, {"name", QString::fromUtf8(en ? c.en : c.zh)}, {"productList", list}});
    }
    return out;
}

} // namespace cloudsim
