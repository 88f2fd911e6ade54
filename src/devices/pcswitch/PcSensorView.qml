pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import Vandu

// The telemetry panel: one row per hardware area the PC client reports (operating system,
// processor, graphics, disk, network, battery, mainboard, memory) with its key figure, a gauge
// and a summary. A tap on a row asks the PC client for that area's details and opens the detail
// screen; a tap on a gauge opens the history chart of its figure.
Column {
    id: panel

    property PCSWController pc: null
    // Numbers in their plain decimal form.
    function plain(n) { return String(Math.round(n * 100) / 100) }

    spacing: 8

    PcswDetailBlock {
        objectName: "row_os"
        width: panel.width
        visible: panel.pc && panel.pc.showOs
        title: qsTr("操作系统")
        subtitle: panel.pc && panel.pc.loadAverage !== "" ? qsTr("负载") + panel.pc.loadAverage : ""
        value: "-"
        tappable: true
        onTapped: panel.pc.openDetail("os", title)
    }
    PcswDetailBlock {
        objectName: "row_cpu"
        width: panel.width
        visible: panel.pc && panel.pc.showCpu
        title: qsTr("中央处理器")
        subtitle: panel.pc ? LocaleState.fill(qsTr("中央处理器副标题"), { power: panel.pc.cpuPower, load: panel.plain(panel.pc.cpuLoad) }) : ""
        value: panel.pc ? panel.pc.cpuTemp : ""
        unit: "℃"
        fraction: panel.pc ? panel.pc.cpuLoad / 100 : 0
        temperatureColouring: true
        tappable: true
        gaugeTappable: true
        onTapped: panel.pc.openDetail("cpu", title)
        onGaugeTapped: panel.pc.openHistory(PcHistory.CpuLoad)
    }
    PcswDetailBlock {
        objectName: "row_gpu"
        width: panel.width
        visible: panel.pc && panel.pc.showGpu
        title: qsTr("显卡")
        subtitle: panel.pc ? LocaleState.fill(qsTr("显卡副标题"), { temp: panel.pc.gpuTemp, load: panel.plain(panel.pc.gpuLoad) }) : ""
        value: panel.pc ? panel.pc.gpuTemp : ""
        unit: "℃"
        fraction: panel.pc ? panel.pc.gpuLoad / 100 : 0
        temperatureColouring: true
        tappable: true
        gaugeTappable: true
        onTapped: panel.pc.openDetail("gpu", title)
        onGaugeTapped: panel.pc.openHistory(PcHistory.GpuLoad)
    }
    PcswDetailBlock {
        objectName: "row_hdd"
        width: panel.width
        visible: panel.pc && panel.pc.showHdd
        title: qsTr("本地磁盘")
        subtitle: panel.pc ? LocaleState.fill(qsTr("本地磁盘副标题"), { free: panel.pc.hddFree, total: panel.pc.hddTotal, load: panel.plain(panel.pc.hddLoad) }) : ""
        value: panel.pc ? panel.pc.hddTemp : ""
        unit: "℃"
        fraction: panel.pc ? panel.pc.hddLoad / 100 : 0
        temperatureColouring: true
        warning: panel.pc && panel.pc.hddWarn > 0
        tappable: true
        gaugeTappable: true
        onTapped: panel.pc.openDetail("hdd", title)
        onGaugeTapped: panel.pc.openHistory(PcHistory.HddLoad)
    }
    PcswDetailBlock {
        objectName: "row_net"
        width: panel.width
        visible: panel.pc && panel.pc.showNet
        title: qsTr("本地网络")
        subtitle: panel.pc ? LocaleState.fill(qsTr("本地网络副标题"), { uploadSpeed: panel.pc.uploadSpeed, downloadSpeed: panel.pc.downloadSpeed }) : ""
        networkStyle: true
        tappable: true
        gaugeTappable: true
        onTapped: panel.pc.openDetail("net", title)
        onGaugeTapped: panel.pc.openHistory(PcHistory.Download)
    }
    PcswDetailBlock {
        objectName: "row_batt"
        width: panel.width
        visible: panel.pc && panel.pc.showBattery
        title: qsTr("电池")
        subtitle: panel.pc ? LocaleState.fill(qsTr("电池副标题"), { isCharging: panel.pc.charging ? qsTr("是") : qsTr("否"), per: String(panel.pc.batteryPercent) }) : ""
        value: panel.pc ? String(panel.pc.batteryPercent) : ""
        unit: "%"
        fraction: panel.pc ? panel.pc.batteryPercent / 100 : 0
        batteryColouring: true
        tappable: true
        onTapped: panel.pc.openDetail("batt", title)
    }
    PcswDetailBlock {
        objectName: "row_mbd"
        width: panel.width
        visible: panel.pc && panel.pc.showBoard
        title: qsTr("主板")
        value: panel.pc ? panel.pc.boardTemp : ""
        unit: "℃"
        temperatureColouring: true
        tappable: true
        gaugeTappable: true
        onTapped: panel.pc.openDetail("mbd", title)
        onGaugeTapped: panel.pc.openHistory(PcHistory.BoardTemp)
    }
    PcswDetailBlock {
        objectName: "row_ram"
        width: panel.width
        visible: panel.pc && panel.pc.showRam
        title: qsTr("内存")
        subtitle: panel.pc ? LocaleState.fill(qsTr("内存副标题"), { total: panel.pc.ramTotal, free: panel.pc.ramFree, load: panel.plain(panel.pc.ramLoad) }) : ""
        value: panel.pc ? panel.pc.ramLoad.toFixed(0) : ""
        unit: "%"
        fraction: panel.pc ? panel.pc.ramLoad / 100 : 0
        gaugeTappable: true
        onGaugeTapped: panel.pc.openHistory(PcHistory.RamLoad)
    }
}
