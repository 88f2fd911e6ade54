#pragma once

#include "StackClient.h"
#include "core/Config.h"

namespace stacktest {

// Points the application at the running stack: its generated configuration, and its CA as the
// one extra certificate to trust. Answers an error text, empty on success.
inline QString applyStackConfig(const Stack &s)
{
    const QString error = Config::load(s.dir + QStringLiteral("/app/config.json"));
    return error.isEmpty() ? Config::installTrust() : error;
}

} // namespace stacktest
