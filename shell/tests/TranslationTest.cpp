#include "shell/tests/TestApplication.h"

#include "calculator/Errors.h"
#include "calculator/Texts.h"
#include "shell/Accessibility.h"
#include "shell/ErrorBox.h"

#include <QFileInfo>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QProxyStyle>
#include <QStringList>

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <memory>

// Under a Japanese locale, Qt's own texts, in the field's context menu and on the error box's
// button, read Japanese.
namespace {

// ctest sets the locale (ja_JP.UTF-8) before the application object exists, as the user's is for
// the program.
bool JapaneseLocale() { return QLocale::system().language() == QLocale::Japanese; }

using Form1InJapanese = TShownForm1;

TEST_F(Form1InJapanese, ContextMenuOfFieldReadsJapanese)
{
    if (!QFileInfo::exists(QLibraryInfo::path(QLibraryInfo::TranslationsPath) + "/qtbase_ja.qm"))
        GTEST_SKIP() << "Qt's Japanese translations (qt6-translations-l10n) are not installed";
    auto* edit = Form.findChild<QLineEdit*>("Edit1");
    ASSERT_NE(edit, nullptr);
    const std::unique_ptr<QMenu> menu(edit->createStandardContextMenu());
    QStringList texts;
    for (const QAction* action : menu->actions())
        if (!action->isSeparator())
            texts.append(action->text());
    ASSERT_TRUE(JapaneseLocale()) << QLocale::system().name().toStdString();
    EXPECT_EQ(
        "元に戻す(&U)\tCtrl+Z|やり直す(&R)\tCtrl+Y|切り取り(&T)\tCtrl+X|コピー(&C)\tCtrl+C|貼り付け(&P)\tCtrl+V|削除|"
        "すべてを選択\tCtrl+A",
        texts.join('|').toStdString());
}

// Whether `text` has a kanji, which a Japanese voice that reads kana alone cannot say.
bool HasKanji(const QString& text)
{
    return std::any_of(text.begin(), text.end(),
                       [](QChar c) { return c.unicode() >= 0x4E00 && c.unicode() <= 0x9FFF; });
}

// The names that assistive technology speaks are Japanese; what the window shows is unchanged.
TEST_F(Form1InJapanese, AccessibleNamesReadJapanese)
{
    struct Row {
        const char* control;
        const char* caption;
        const char* name;
    };
    const Row rows[] = {
        // clang-format off
        {"Button1", "＋", "たす"},
        {"Button2", "－", "ひく"},
        {"Button3", "×", "かける"},
        {"Button4", "÷", "わる"},
        {"Button5", "＝", "イコール"},
        {"Button6", "C", "クリア"},
        {"Edit1", "", "にゅうりょくらん"},
        // clang-format on
    };
    ASSERT_TRUE(JapaneseLocale()) << QLocale::system().name().toStdString();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.control);
        const auto* control = Form.findChild<QWidget*>(QString::fromLatin1(row.control));
        ASSERT_NE(control, nullptr);
        EXPECT_EQ(row.name, control->accessibleName().toStdString());
        EXPECT_FALSE(HasKanji(control->accessibleName()));
        EXPECT_EQ(row.caption, control->property("text").toString().toStdString());
    }
    EXPECT_EQ("Form1", Form.windowTitle().toStdString());
}

// What a screen reader says of the division-by-zero text and of each error is Japanese, in kana.
TEST_F(Form1InJapanese, SpokenTextsReadAsKana)
{
    ASSERT_TRUE(JapaneseLocale()) << QLocale::system().name().toStdString();
    const EConvertError convert(ConvertErrorMessage("x"), "x");
    const EOverflow overflow(OverflowMessage);
    const EUnderflow underflow(UnderflowMessage);
    const EZeroDivide zeroDivide(ZeroDivideMessage);
    const EInvalidOp invalidOp(InvalidOpMessage);
    QStringList spoken = {SpokenFieldText(QString::fromUtf8(DivisionByZeroText))};
    for (const Exception* error :
         std::initializer_list<const Exception*>{&convert, &overflow, &underflow, &zeroDivide, &invalidOp})
        spoken.append(ErrorMessageOf(*error, QString::fromStdString(error->Message())).Spoken);
    EXPECT_EQ("'x' は ふどうしょうすうてんすう では ありません。", spoken[1].toStdString());
    for (const QString& text : spoken) {
        SCOPED_TRACE(text.toStdString());
        EXPECT_FALSE(HasKanji(text));
        EXPECT_TRUE(std::any_of(text.begin(), text.end(), [](QChar c) {
            return c.unicode() >= 0x3040 && c.unicode() <= 0x30FF;
        })) << "no kana";
    }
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

TEST_F(Form1InJapanese, ErrorBoxButtonShowsNoIcon)
{
    QApplication::setStyle(new TButtonIconStyle);
    const TSeenBox seen = SeeErrorBox([] { TestApp().HandleException(EConvertError(ConvertErrorMessage("x"), "x")); });
    ASSERT_TRUE(seen.Shown);
    EXPECT_EQ("OK", seen.ButtonText.toStdString());  // Japanese too
    EXPECT_FALSE(seen.ButtonHasIcon);
}

}  // namespace
