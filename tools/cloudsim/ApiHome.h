#pragma once

#include "Handler.h"

namespace cloudsim {

// Rooms of a user's home: add, rename, delete, order.
class ApiHome : public Handler
{
public:
    using Handler::Handler;

    QList<Endpoint> endpoints() override;

private:
    Answer roomAdd(Call &c);
    Answer roomUpdate(Call &c);
    Answer roomDelete(Call &c);
    Answer roomSort(Call &c);
};

} // namespace cloudsim
