#pragma once

#include "devices/outlet/RelayController.h"

// The outlet ("POWER_SWITCH"): switched with {"c": "SW", "on": 1 or 0}; its screen is green while
// it is online and on. Its home card makes one of its own, which only switches.
class OutletController : public RelayController
{
    Q_OBJECT
    QML_ELEMENT
    // The home card makes one for switching (the base's "uncreatable" would be inherited).
    Q_CLASSINFO("QML.Creatable", "true")
public:
    explicit OutletController(QObject *parent = nullptr);
};
