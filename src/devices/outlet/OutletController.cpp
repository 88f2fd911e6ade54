/*
 * Builds the outlet's controller as a relay controller using the outlet's switching rules.
 */
#include "devices/outlet/OutletController.h"

// RelayKind::outlet switches with "on" 1 or 0, and is green only while online.
OutletController::OutletController(QObject *parent)
    : RelayController(RelayKind::outlet(), parent)
{}
