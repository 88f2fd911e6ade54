import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vandu

// The settings screen ("/common/settings"): language and theme, each chosen in a bottom sheet,
// and on Android the permission screen.
VPage {
    id: root

    // Android only; tests switch it on.
    property bool showPermissionRow: PlatformUtils.isAndroid

    background: Rectangle { color: ThemeState.backgroundColor }

    function languageName() {
        return LocaleState.language === "en" ? "English" : "中文（简体）"
    }
    function choiceTitle() {
        var list = LocaleState.localesList
        for (var i = 0; i < list.length; ++i) {
            if (LocaleState.canonicalString(list[i].locale) === LocaleState.localeString)
                return list[i].titleIsKey ? qsTr(list[i].title) : list[i].title
        }
        return LocaleState.localeString
    }
    function themeTitle() {
        var list = ThemeState.themeList
        for (var i = 0; i < list.length; ++i) {
            if (list[i].mode === ThemeState.themeMode)
                return qsTr(list[i].title)
        }
        return ""
    }

    function openLanguageSheet() {
        return sheetComponent.createObject(root, { title: qsTr("语言标题"), titleBar: "miniBar",
                                                   sheetHeight: 300, content: localeSelectComponent })
    }
    function openThemeSheet() {
        return sheetComponent.createObject(root, { title: qsTr("主题标题"), titleBar: "miniBar",
                                                   sheetHeight: 300, content: themeSelectComponent })
    }

    Component { id: sheetComponent; MyShowModalBottomSheet {} }
    Component { id: localeSelectComponent; LocaleSelect {} }
    Component { id: themeSelectComponent; ThemeSelect {} }

    MySliverAppBarFlexSpace {
        id: appBar
        objectName: "settingsAppBar"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        title: qsTr("设置")
        flickable: body
    }

    Rectangle {
        id: divider
        anchors.top: appBar.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        height: 1
        color: ThemeState.dividerColor
    }

    Flickable {
        id: body
        anchors.top: divider.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        contentHeight: rows.implicitHeight + 24
        clip: true
        MyCustomScrollBehavior { target: body }

        Rectangle {
            x: 12
            y: 12
            width: body.width - 24
            height: rows.implicitHeight
            radius: 10
            color: ThemeState.cardColor

            Column {
                id: rows
                width: parent.width

                MyList {
                    objectName: "settingsLanguage"
                    width: rows.width
                    icon: "文"
                    title: qsTr("语言")
                    subtitle: LocaleState.fill(qsTr("当前语言"), { language: root.languageName() })
                    trailingText: root.choiceTitle()
                    tapHandler: function () { root.openLanguageSheet() }
                }
                Rectangle { x: 16; width: rows.width - 32; height: 1; color: ThemeState.dividerColor }
                MyList {
                    objectName: "settingsTheme"
                    width: rows.width
                    icon: "◐"
                    title: qsTr("主题")
                    trailingText: root.themeTitle()
                    tapHandler: function () { root.openThemeSheet() }
                }
                Rectangle {
                    visible: root.showPermissionRow
                    x: 16; width: rows.width - 32; height: 1; color: ThemeState.dividerColor
                }
                MyList {
                    objectName: "settingsPermission"
                    visible: root.showPermissionRow
                    width: rows.width
                    icon: "⚑"
                    title: qsTr("手机权限")
                    subtitle: qsTr("手机权限副标题")
                    tapHandler: function () { Navigator.open("/common/permission_manage") }
                }
            }
        }
    }
}
