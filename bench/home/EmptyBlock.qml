import QtQuick
import Vandu

// A card block that draws nothing: with VANDU_BENCH_BLOCK set to this file the start-up figure is
// the card frame's own.
Item {
    required property deviceModel device
    required property SubDataModel liveState
}
