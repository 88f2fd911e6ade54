/*
 * A relay controller set up with the wall switch's relay kind.
 */
#include "devices/switch/SwitchController.h"

SwitchController::SwitchController(QObject *parent)
    : RelayController(RelayKind::wallSwitch(), parent)
{}
