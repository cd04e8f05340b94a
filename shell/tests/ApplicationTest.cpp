#include "shell/Application.h"

#include "calculator/FloatEnv.h"
#include "calculator/TextToNumber.h"
#include "calculator/Texts.h"
#include "shell/tests/TestApplication.h"

#include <QEvent>

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace {

TEST(TitleFromExecutablePath, CutsAtFirstDotAndLowersAfterFirstCharacter)
{
    struct Row {
        const char* path;
        const char* title;
    };
    const Row rows[] = {
        {"/opt/bin/SAMPLE.EXE", "Sample"},
        {"/opt/bin/calc.old.exe", "calc"},
        {"/opt/bin/Calc.EXE", "Calc"},
        {"/usr/bin/calculator", "calculator"},
        {"/home/a.b/CALC", "Calc"},
        {"/opt/.hidden", ""},
        {"/opt/ÉCRAN.bin", "Écran"},
        {"/opt/ÄÖÜ", "Äöü"},
        {"/opt/電卓ＡＢ.exe", "電卓ａｂ"},
        // U+10400 and its lower case U+10428 each take two UTF-16 units.
        {"/opt/\U00010400\U00010400", "\U00010400\U00010428"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.path);
        EXPECT_EQ(TitleFromExecutablePath(QString::fromUtf8(row.path)).toStdString(), row.title);
    }
}

TEST(TApplication, TitleComesFromExecutableNotArgv)
{
    // The test main passes argv[0] = "/nowhere/OTHER.NAME"; this executable is ApplicationTest.
    EXPECT_EQ(TestApp().Title().toStdString(), "Applicationtest");
}

TEST(ErrorBoxText, AppendsFullStopAfterCharactersAboveIt)
{
    struct Row {
        const char* message;
        const char* text;
    };
    const Row rows[] = {
        {"", ""},
        {"Done.", "Done."},
        {"Stop!", "Stop!"},
        {"f(x)", "f(x)"},
        {"a-", "a-"},
        {"trailing ", "trailing "},
        {"a/", "a/."},  // "/" is 0x2F, just above "."
        {"abc", "abc."},
        {"12", "12."},
        {"浮動小数点数のオーバーフロー", "浮動小数点数のオーバーフロー."},
        {"café", "café."},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.message);
        EXPECT_EQ(ErrorBoxText(row.message), row.text);
    }
}

class HandleException : public testing::Test {
protected:
    void SetUp() override
    {
        TestApp().Boxes.clear();
        FloatFlags flags;
        flags.Raise(FloatCondition::Overflow);
        SetFloatEnvironment(ScanControlWord, flags);
    }

    void ExpectEnvironmentReset()
    {
        EXPECT_EQ(ControlWord(), StandardControlWord);
        EXPECT_EQ(StatusFlags(), FloatFlags{});
    }
};

TEST_F(HandleException, ShowsMessageWithFullStopAndResetsEnvironment)
{
    TestApp().HandleException(EOverflow(OverflowMessage, static_cast<std::uint32_t>(FloatFault::Overflow)));
    ExpectEnvironmentReset();
    EXPECT_EQ(TestApp().Boxes, QStringList{QString::fromUtf8(OverflowMessage) + '.'});
}

TEST_F(HandleException, DropsAbortSilently)
{
    TestApp().HandleException(EAbort("ignored"));
    ExpectEnvironmentReset();
    EXPECT_TRUE(TestApp().Boxes.isEmpty());
}

TEST_F(HandleException, ShowsOtherStandardErrors)
{
    TestApp().HandleException(std::runtime_error("out of memory"));
    EXPECT_EQ(TestApp().Boxes, QStringList{"out of memory."});
}

TEST(TApplication, ReReadsDecimalSeparatorOnLocaleChange)
{
    qputenv("LC_ALL", "C.UTF-8");
    SetDecimalSeparator(',');
    QEvent change(QEvent::LocaleChange);
    QCoreApplication::sendEvent(&TestApp(), &change);
    EXPECT_EQ(DecimalSeparator(), '.');
}

TEST(ErrorBox, KeepsWholeLongTextOnScreen)
{
    // The conversion error for a field filled to its 32,767-character limit.
    const AnsiString field(32767, '7');
    const AnsiString message = "'" + field + ConvertErrorSuffix;
    TestApp().ShowRealBox = true;
    TSeenBox seen;
    CloseNextBox(seen);
    TestApp().HandleException(EConvertError(message));

    ASSERT_TRUE(seen.Shown);
    EXPECT_EQ(seen.Text.toStdString(), message + '.');
    EXPECT_EQ(seen.Caption, TestApp().Title());
    EXPECT_EQ(seen.Modality, Qt::ApplicationModal);
    EXPECT_EQ(seen.Buttons, 1);
    EXPECT_TRUE(seen.HasIcon);
    EXPECT_TRUE(seen.Screen.contains(seen.Frame)) << "box " << seen.Frame.width() << "x" << seen.Frame.height();
}

}  // namespace
