#pragma once

#include <QByteArray>
#include <QString>

// The "msg" texts the cloud answers, in the caller's language (the "locale" header: "en..." gives
// English, everything else Chinese). Each is fit to show a user as it stands.
namespace cloudsim {

enum class Lang { Zh, En };

Lang langFromLocale(const QByteArray &localeHeader);

// The text for a message id; an unknown id answers the id itself.
QString text(Lang lang, const char *id);

} // namespace cloudsim
