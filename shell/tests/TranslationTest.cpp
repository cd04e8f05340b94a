#include "shell/tests/TestApplication.h"

#include "calculator/TextToNumber.h"

#include <QLineEdit>
#include <QMenu>
#include <QProxyStyle>
#include <QStringList>

#include <gtest/gtest.h>

#include <memory>

// Under a Japanese locale, Qt's own texts, in the field's context menu and on the error box's
// button, read Japanese.
namespace {

// The locale is the user's before the application object exists, as it is for the program.
const bool JapaneseLocale = qputenv("LC_ALL", "ja_JP.UTF-8");

TEST_F(TShownForm1, ContextMenuOfFieldReadsJapanese)
{
    auto* edit = Form.findChild<QLineEdit*>("Edit1");
    ASSERT_NE(edit, nullptr);
    const std::unique_ptr<QMenu> menu(edit->createStandardContextMenu());
    QStringList texts;
    for (const QAction* action : menu->actions())
        if (!action->isSeparator())
            texts.append(action->text());
    ASSERT_TRUE(JapaneseLocale);
    EXPECT_EQ(
        "元に戻す(&U)\tCtrl+Z|やり直す(&R)\tCtrl+Y|切り取り(&T)\tCtrl+X|コピー(&C)\tCtrl+C|貼り付け(&P)\tCtrl+V|削除|"
        "すべてを選択\tCtrl+A",
        texts.join('|').toStdString());
}

// The names that assistive technology speaks are Japanese; what the window shows is unchanged.
TEST_F(TShownForm1, AccessibleNamesReadJapanese)
{
    struct Row {
        const char* control;
        const char* caption;
        const char* name;
    };
    const Row rows[] = {
        // clang-format off
        {"Button1", "＋", "足す"},
        {"Button2", "－", "引く"},
        {"Button3", "×", "掛ける"},
        {"Button4", "÷", "割る"},
        {"Button5", "＝", "イコール"},
        {"Button6", "C", "クリア"},
        {"Edit1", "", "入力欄"},
        // clang-format on
    };
    ASSERT_TRUE(JapaneseLocale);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.control);
        const auto* control = Form.findChild<QWidget*>(QString::fromLatin1(row.control));
        ASSERT_NE(control, nullptr);
        EXPECT_EQ(row.name, control->accessibleName().toStdString());
        EXPECT_EQ(row.caption, control->property("text").toString().toStdString());
    }
    EXPECT_EQ("Form1", Form.windowTitle().toStdString());
}

// A style whose dialog buttons show icons, as some desktops' do.
class TButtonIconStyle : public QProxyStyle {
public:
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* data) const override
    {
        if (hint == SH_DialogButtonBox_ButtonsHaveIcons)
            return 1;
        return QProxyStyle::styleHint(hint, option, widget, data);
    }
};

TEST_F(TShownForm1, ErrorBoxButtonShowsNoIcon)
{
    QApplication::setStyle(new TButtonIconStyle);
    const TSeenBox seen = SeeErrorBox([] { TestApp().HandleException(EConvertError(ConvertErrorMessage("x"), "x")); });
    ASSERT_TRUE(seen.Shown);
    EXPECT_EQ("OK", seen.ButtonText.toStdString());  // Japanese too
    EXPECT_FALSE(seen.ButtonHasIcon);
}

}  // namespace
