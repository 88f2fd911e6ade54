/*
 * Maps a message id to a text fit for users, in Chinese or English, and picks the language from
 * the caller's locale header. langFromLocale reduces the header to a Lang, and text then scans the
 * constant table kTexts row by row for the id and returns the column for that language, decoded
 * from UTF-8. The table is read-only and the functions keep no state of their own, so calls may
 * come in any order.
 */
#include "Texts.h"

#include <cstring>

namespace cloudsim {

namespace {

// One table row, pointing at string literals that live for the whole program, so nothing here owns
// or frees them.
struct Entry
{
    // Matched exactly and case-sensitively by strcmp; if two rows ever shared an id, the first
    // would win because the scan stops at the first match.
    const char *id;
    // UTF-8 literal, decoded by QString::fromUtf8 when asked for; it is also the answer for every
    // locale that does not start with "en".
    const char *zh;
    // UTF-8 literal, chosen only when the caller's Lang is En.
    const char *en;
};

// clang-format off
const Entry kTexts[] = {
    {"ok",                "操作成功",                       "Done"},
    {"signedIn",          "登录成功",                       "Signed in"},
    {"signedUp",          "注册成功",                       "Account created"},
    {"recovered",         "密码已重置，请登录",               "Password reset, please sign in"},
    {"smsSent",           "验证码已发送",                    "Verification code sent"},
    {"smsWait",           "验证码发送太频繁，请稍后再试",       "Too many codes requested, please try again later"},
    {"smsWrong",          "验证码错误",                      "Wrong verification code"},
    {"smsExpired",        "验证码已失效，请重新获取",           "The verification code has expired, please request a new one"},
    {"phoneBad",          "手机号错误",                      "Invalid phone number"},
    {"phoneTaken",        "该手机号已注册",                   "This phone number is already registered"},
    {"phoneUnknown",      "该手机号未注册",                   "This phone number is not registered"},
    {"passwordShort",     "密码太短",                        "Password too short"},
    {"passwordLong",      "密码太长",                        "Password too long"},
    {"passwordDiffers",   "两次输入的密码不同",                "The two passwords differ"},
    {"passwordChanged",   "密码已修改",                      "Password changed"},
    {"accountDeleted",    "账户已注销",                      "Account deleted"},
    {"signinWrong",       "手机号或密码错误",                  "Wrong phone number or password"},
    {"signinLocked",      "尝试次数过多，请稍后再试",           "Too many attempts, please try again later"},
    {"tokenInvalid",      "登录已失效，请重新登录",             "Your session has expired, please sign in again"},
    {"signInvalid",       "请求签名无效",                     "The request signature is invalid"},
    {"timestampBad",      "请求时间无效，请校准系统时间",        "The request time is invalid, please check the system clock"},
    {"replayed",          "重复的请求，已按第一次处理",          "This request was already received; the first one counts"},
    {"badDocument",       "请求格式错误",                     "Malformed request"},
    {"badParam",          "参数错误",                        "Invalid parameter"},
    {"tooLarge",          "请求内容过大",                     "Request too large"},
    {"notFound",          "接口不存在",                      "No such service"},
    {"notAvailable",      "该功能暂不可用",                   "This function is not available yet"},
    {"methodBad",         "请求方式错误",                     "Wrong request method"},
    {"serverError",       "服务器繁忙，请稍后再试",             "Service busy, please try again later"},
    {"noChange",          "无改变",                          "No change"},
    {"nicknameBad",       "昵称长度应为1到32个字符",            "A nickname has 1 to 32 characters"},
    {"avatarBad",         "头像图片无效",                     "Invalid avatar picture"},
    {"keyBad",            "不支持修改该项",                    "This item cannot be changed"},
    {"deviceUnknown",     "设备不存在",                      "No such device"},
    {"deviceNotYours",    "无权操作该设备",                    "You may not change this device"},
    {"deviceNameBad",     "设备名称长度应为1到32个字符",         "A device name has 1 to 32 characters"},
    {"deviceNameTaken",   "已有同名设备，请换一个名称",          "You already have a device of this name, please choose another"},
    {"deviceNotReg",      "设备尚未注册",                     "The device has not registered yet"},
    {"deviceTaken",       "设备已被其他账号绑定",               "The device is bound to another account"},
    {"productBad",        "产品型号不匹配",                    "The product does not match the device"},
    {"bound",             "绑定成功",                        "Device added"},
    {"unbound",           "解绑成功",                        "Device removed"},
    {"shareSelf",         "不能分享给自己",                    "You cannot share with yourself"},
    {"shareTwice",        "已经分享给该用户",                  "Already shared with this user"},
    {"shareUserUnknown",  "对方尚未注册",                     "The other party has no account"},
    {"shared",            "分享成功，等待对方接受",              "Shared, waiting for the other party to accept"},
    {"roomUnknown",       "房间不存在",                      "No such room"},
    {"roomNameBad",       "房间名称长度应为1到20个字符",         "A room name has 1 to 20 characters"},
    {"roomNameTaken",     "房间名称已存在",                    "A room with this name exists"},
    {"homeUnknown",       "家庭不存在",                      "No such home"},
    {"roomOrderBad",      "房间顺序无效",                     "Invalid room order"},
    {"noData",            "无数据",                          "No data"},
    {"latest",            "已是最新版本",                     "You have the latest version"},
    {"newVersion",        "发现新版本",                      "A new version is available"},
    {"registered",        "设备已注册",                      "Device registered"},
    {"deviceKeyBad",      "设备身份校验失败",                  "Device identity check failed"},
    {"jobUnknown",        "定时任务不存在",                   "No such scheduled task"},
    {"jobCmdBad",         "仅支持设备消息任务",                "Only device message tasks are supported"},
    {"jobTopicBad",       "任务只能发给所选设备",               "A task may only go to its own device"},
    {"jobDone",           "任务已执行，不能再开启",             "The task has already run and cannot be switched on"},
    {"jobLimit",          "该设备的定时任务已达上限",           "This device has the most scheduled tasks allowed"},
    {"cronBad",           "无法识别的定时规则",                 "The schedule cannot be read"},
};
// clang-format on

} // namespace

// Trims and lowercases first, so surrounding spaces and letter case do not change the result.
Lang langFromLocale(const QByteArray &localeHeader)
{
    // For example " EN-us " becomes "en-us" and gives En; "zh-CN", "fr" and an empty header all
    // give Zh.
    return localeHeader.trimmed().toLower().startsWith("en") ? Lang::En : Lang::Zh;
}

// The id must not be null, since strcmp is undefined on a null pointer; each call walks the table
// from the top, so the cost grows with the number of rows.
QString text(Lang lang, const char *id)
{
    for (const Entry &e : kTexts) {
        // Only the first matching row is used; the language is applied after the match, so both
        // columns always come from the same row.
        if (std::strcmp(e.id, id) == 0)
            return QString::fromUtf8(lang == Lang::En ? e.en : e.zh);
    }
    // The fallback ignores the language: text(Lang::En, "fooBar") and text(Lang::Zh, "fooBar")
    // both give "fooBar".
    return QString::fromUtf8(id);
}

} // namespace cloudsim
