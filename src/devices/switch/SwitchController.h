#pragma once

#include "devices/outlet/RelayController.h"

// The wall switch ("LED_SWITCH"): the outlet's status and screens, switched with {"c": "SW", "s": 2
// to switch on, 1 to switch off}; its screen is green whenever the relay is on, online or not.
class SwitchController : public RelayController
{
    Q_OBJECT
    QML_ELEMENT
    // The home card makes one for switching (the base's "uncreatable" would be inherited).
    Q_CLASSINFO("QML.Creatable", "true")
public:
    explicit SwitchController(QObject *parent = nullptr);
};
