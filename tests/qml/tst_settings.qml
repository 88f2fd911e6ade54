import QtQuick
import QtQuick.Controls
import QtTest
import Vandu

// The settings screen: choosing a language or a theme changes every text and colour at once and
// is stored for the next start.
Item {
    id: host
    width: 414
    height: 700

    Component { id: settingsComp; SettingsView { anchors.fill: parent } }

    TestCase {
        name: "Settings"
        when: windowShown

        property LocaleController localeController: LocaleController
        property ThemeController themeController: ThemeController

        function init() {
            localeController.changeLocale("zh")
            themeController.changeThemeMode("light")
        }
        function cleanup() {
            localeController.changeLocale("zh")
            themeController.changeThemeMode("light")
        }

        function test_language_choice_changes_every_text_and_is_stored() {
            var view = createTemporaryObject(settingsComp, host)
            waitForRendering(view)
            var languageRow = findChild(view, "settingsLanguage")
            compare(findChild(languageRow, "listTitle").text, "语言")
            compare(findChild(view, "appBarLargeTitle").text, "设置")
            compare(findChild(languageRow, "listSubtitle").text, "当前语言是 中文（简体）")

            var sheet = view.openLanguageSheet()
            sheet.destroyOnClose = false
            tryCompare(sheet, "opened", true)
            compare(sheet.titleBar, "miniBar")
            compare(sheet.height, 300)
            compare(sheet.title, "选择语言")
            var zhRow = findChild(sheet.contentItem, "localeRow_zh")
            var enRow = findChild(sheet.contentItem, "localeRow_en")
            verify(zhRow.selected)
            verify(!enRow.selected)
            compare(zhRow.color, ThemeState.primaryColor)

            mouseClick(enRow)
            tryCompare(sheet, "visible", false)
            compare(LocaleState.language, "en")
            compare(LocaleController.localeString, "en")
            // every visible text at once
            compare(findChild(languageRow, "listTitle").text, "Language")
            compare(findChild(languageRow, "listSubtitle").text, "Currently language is English")
            compare(findChild(languageRow, "listTrailingText").text, "English")
            compare(findChild(view, "appBarLargeTitle").text, "Settings")
            compare(findChild(findChild(view, "settingsTheme"), "listTitle").text, "Themes")
            compare(findChild(findChild(view, "settingsTheme"), "listTrailingText").text, "Light")
        }

        function test_auto_language_follows_the_system() {
            var view = createTemporaryObject(settingsComp, host)
            var sheet = view.openLanguageSheet()
            sheet.destroyOnClose = false
            tryCompare(sheet, "opened", true)
            mouseClick(findChild(sheet.contentItem, "localeRow_auto"))
            tryCompare(sheet, "visible", false)
            compare(LocaleState.localeString, "auto")
            compare(findChild(findChild(view, "settingsLanguage"), "listTrailingText").text, qsTr("自动"))
            var reopened = view.openLanguageSheet()
            tryCompare(reopened, "opened", true)
            verify(findChild(reopened.contentItem, "localeRow_auto").selected)
            reopened.close()
        }

        function test_theme_choice_changes_every_colour_and_is_stored() {
            var view = createTemporaryObject(settingsComp, host)
            waitForRendering(view)
            var lightBackground = "" + view.background.color
            var titleLabel = findChild(findChild(view, "settingsLanguage"), "listTitle")
            var lightText = "" + titleLabel.color
            verify(!ThemeState.isDark)

            var sheet = view.openThemeSheet()
            sheet.destroyOnClose = false
            tryCompare(sheet, "opened", true)
            compare(sheet.titleBar, "miniBar")
            compare(sheet.title, "选择主题")
            var lightRow = findChild(sheet.contentItem, "themeRow_light")
            var darkRow = findChild(sheet.contentItem, "themeRow_dark")
            verify(lightRow.selected)
            mouseClick(darkRow)
            tryCompare(sheet, "visible", false)          // the controller closed the sheet

            verify(ThemeState.isDark)
            compare(ThemeState.themeModeCode, "dark")
            verify("" + view.background.color !== lightBackground)
            compare(view.background.color, ThemeState.backgroundColor)
            compare(titleLabel.color, ThemeState.textColor)
            verify("" + titleLabel.color !== lightText)
            compare(findChild(findChild(view, "settingsTheme"), "listTrailingText").text, "夜间模式")

            var again = view.openThemeSheet()
            tryCompare(again, "opened", true)
            verify(findChild(again.contentItem, "themeRow_dark").selected)
            verify(!findChild(again.contentItem, "themeRow_light").selected)
            again.close()
        }

        function test_permission_row_only_on_android() {
            var view = createTemporaryObject(settingsComp, host)
            compare(findChild(view, "settingsPermission").visible, PlatformUtils.isAndroid)
            view.showPermissionRow = true
            var row = findChild(view, "settingsPermission")
            verify(row.visible)
            compare(findChild(row, "listTitle").text, "手机权限")
            compare(findChild(row, "listSubtitle").text, "系统正常运行必须权限")
        }

        function test_route_opens_the_settings_screen() {
            compare(Navigator.depth, 1)
            Navigator.open("/common/settings")
            compare(Navigator.currentRoute, "/common/settings")
            Navigator.back()
            compare(Navigator.depth, 1)
        }
    }
}
