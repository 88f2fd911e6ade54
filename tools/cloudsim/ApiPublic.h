#pragma once

#include "Handler.h"

namespace cloudsim {

// Calls without an account: the application update check.
class ApiPublic : public Handler
{
public:
    using Handler::Handler;

    QList<Endpoint> endpoints() override;

private:
    Answer appUpdate(Call &c);
};

} // namespace cloudsim
