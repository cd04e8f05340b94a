#include "shell/Application.h"

#include "calculator/DecimalSeparator.h"
#include "calculator/FloatEnv.h"
#include "shell/Accessibility.h"
#include "shell/ErrorBox.h"
#include "shell/icons/Calculator.xpm"

#include <QAccessible>
#include <QEvent>
#include <QFile>
#include <QIcon>
#include <QLibraryInfo>
#include <QLocale>
#include <QPixmap>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QTranslator>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace {

// Messages that Qt writes while the application object starts, held back until its platform has
// started: when none can, one line takes their place.
struct THeldMessage {
    QtMsgType Type;
    std::string Category;
    QString Text;
};
std::vector<THeldMessage> HeldMessages;
QtMessageHandler StartHandlerBefore = nullptr;
std::string ProgramName;

// The display that each platform Qt tried was to open, as the environment names it.
std::string RequestedDisplays()
{
    QByteArray platforms = qgetenv("QT_QPA_PLATFORM");
    if (platforms.isEmpty())
        platforms = qgetenv("XDG_SESSION_TYPE") == "wayland" ? "wayland" : "xcb";
    std::string displays;
    for (const QByteArray& platform : platforms.split(';')) {
        std::string display;
        if (platform.startsWith("wayland")) {
            const QByteArray name = qgetenv("WAYLAND_DISPLAY");
            display = "the Wayland display \"" + (name.isEmpty() ? std::string("wayland-0") : name.toStdString()) + '"';
        } else if (platform.startsWith("xcb")) {
            const QByteArray name = qgetenv("DISPLAY");
            display =
                name.isEmpty() ? "an X display: DISPLAY is not set" : "the X display \"" + name.toStdString() + '"';
        } else {
            display = "a display through the platform \"" + platform.toStdString() + '"';
        }
        displays += (displays.empty() ? "" : " or ") + display;
    }
    return displays;
}

// Qt's notice that the locale's character encoding is not UTF-8 (as in C or POSIX) and that it has
// switched the character type to UTF-8: the program needs nothing else, and its decimal separator
// comes from LC_NUMERIC, which the switch leaves as it was. Nothing the user must act on.
bool IsUtf8SwitchNotice(QtMsgType type, const QString& text)
{
    return type == QtWarningMsg && text.startsWith(QLatin1String("Detected locale \"")) &&
           text.contains(QLatin1String("which is not UTF-8"));
}

void HoldStartMessage(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    // Qt's only fatal message while it starts is that no platform could start; it would abort.
    if (type == QtFatalMsg) {
        const std::string line = ProgramName + ": cannot open " + RequestedDisplays() + "\n";
        std::fputs(line.c_str(), stderr);
        std::fflush(stderr);
        std::_Exit(1);
    }
    if (!IsUtf8SwitchNotice(type, text))
        HeldMessages.push_back({type, context.category != nullptr ? context.category : "", text});
}

void ReleaseStartMessages()
{
    qInstallMessageHandler(StartHandlerBefore);
    for (const THeldMessage& message : HeldMessages)
        StartHandlerBefore(message.Type, QMessageLogContext(nullptr, 0, nullptr, message.Category.c_str()),
                           message.Text);
    HeldMessages.clear();
}

// What the application object is given: the program name, the only argument, for as long as it
// lives. Its start's messages are held from here on.
int StartArgumentCount = 1;
char* StartArgumentValues[2] = {};

int& StartArguments(char* programName)
{
    StartArgumentValues[0] = programName;
    const std::string path = programName != nullptr ? programName : "";
    ProgramName = path.substr(path.rfind('/') + 1);
    StartHandlerBefore = qInstallMessageHandler(HoldStartMessage);
    return StartArgumentCount;
}

// The executable's path as the system reports it, in the file system's bytes.
QByteArray ExecutablePath()
{
    std::error_code error;
    const std::filesystem::path path = std::filesystem::read_symlink("/proc/self/exe", error);
    if (!error)
        return QByteArray::fromStdString(path.native());
    return QFile::encodeName(QCoreApplication::applicationFilePath());
}

constexpr int MaxTitleBytes = 255;

// Sets the C library's numeric locale from the environment, the user's regional settings, and
// reads the decimal separator from it.
void LoadDecimalSeparator()
{
    std::setlocale(LC_NUMERIC, "");
    ReadDecimalSeparator();
}

}  // namespace

TApplication::TApplication(char* programName) : QApplication(StartArguments(programName), StartArgumentValues)
{
    ReleaseStartMessages();
    // An empty title stays an empty caption: Qt shows the program's name in its place unless the
    // display name is set, and an empty, not null, one adds nothing to any caption.
    setApplicationDisplayName(QStringLiteral(""));
    // The desktop entry's name, which Wayland takes as the window's application ID, and the same
    // as the X11 window class, which the entry names as its StartupWMClass.
    setDesktopFileName(QStringLiteral(CALCULATOR_APP_ID));
    setApplicationName(QStringLiteral(CALCULATOR_APP_ID));

    QAccessible::installFactory(ErrorBoxAccessible);
    QAccessible::installFactory(AnnouncerAndEntryFieldAccessible);

    // Qt's own texts, in the field's context menu and on the box's button, in the user's language;
    // and beside them the program's texts that only assistive technology sees. The program's
    // other texts are not translated.
    auto* translator = new QTranslator(this);
    if (translator->load(QLocale(), QStringLiteral("qtbase"), QStringLiteral("_"),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        installTranslator(translator);
    auto* ownTranslator = new QTranslator(this);
    if (ownTranslator->load(QLocale(), QStringLiteral("calculator"), QStringLiteral("_"),
                            QStringLiteral(":/translations")))
        installTranslator(ownTranslator);

    // 1. The floating-point environment, 2. the decimal separator from the user's regional
    // settings, 3. the title, 4. the icon that every window of the program shows.
    ResetFloatingPoint();
    LoadDecimalSeparator();
    AppTitle = TitleFromExecutablePath(ExecutablePath());
    // Read from the compiled-in XPM: a file would make Qt load every image-format plugin first.
    setWindowIcon(QIcon(QPixmap(Calculator)));
}

TApplication* TApplication::Instance() { return qobject_cast<TApplication*>(QCoreApplication::instance()); }

void TApplication::HandleException(const std::exception& error, QWidget* origin)
{
    ResetFloatingPoint();
    // A control that holds the mouse (a key pressed with it, say) would keep it while the box is
    // open, and the box could not be clicked.
    if (QWidget* grabber = QWidget::mouseGrabber())
        grabber->releaseMouse();
    if (dynamic_cast<const EAbort*>(&error) != nullptr)
        return;
    const auto* exception = dynamic_cast<const Exception*>(&error);
    const AnsiString message = exception != nullptr ? exception->Message() : AnsiString(error.what());
    const QString text = QString::fromStdString(ErrorBoxText(message));
    ShowErrorBox(ErrorMessageOf(error, text), origin != nullptr ? origin->window() : activeWindow());
}

bool TApplication::event(QEvent* event)
{
    if (event->type() == QEvent::LocaleChange)
        LoadDecimalSeparator();
    return QApplication::event(event);
}

void TApplication::ShowErrorBox(const TErrorMessage& message, QWidget* owner)
{
    // The box stays above its owner, with none at start-up; it blocks every window while shown
    // and hands the focus back to the owner and its control that had it. A key pressed through
    // assistive technology may raise the error while another program is active.
    const QPointer<QWidget> window = owner;
    const QPointer<QWidget> focus = window != nullptr ? window->focusWidget() : nullptr;
    QScreen* screen = window != nullptr ? window->screen() : primaryScreen();

    ExecErrorBox(AppTitle, message, window, screen);

    if (window != nullptr) {
        window->activateWindow();
        if (platformName() == QLatin1String("xcb"))
            KeepActiveAfterBox(window, focus);
        if (focus != nullptr)
            focus->setFocus(Qt::ActiveWindowFocusReason);
    }
}

void TApplication::KeepActiveAfterBox(QWidget* window, QWidget* focus)
{
    // An X11 window manager that moved the focus to the window while the box was open (KWin, on
    // a click on it) counts it active already when the box goes. Qt then sees the window gain the
    // focus and lose it again, with no focus event after, and counts no window active: no key
    // shows the focus, and Tab moves it unseen. A loss of the focus to nothing right after the
    // box is that: Qt is told that the window is active again.
    constexpr int SettleMilliseconds = 1000;
    auto* watch = new QObject(window);
    QTimer::singleShot(SettleMilliseconds, watch, &QObject::deleteLater);
    connect(this, &QGuiApplication::focusWindowChanged, watch,
            [watch, window = QPointer<QWidget>(window), focus = QPointer<QWidget>(focus)](QWindow* now) {
                if (now != nullptr || window == nullptr || !window->isVisible())
                    return;
                watch->deleteLater();
                QT_WARNING_PUSH
                QT_WARNING_DISABLE_DEPRECATED
                QApplication::setActiveWindow(window);
                QT_WARNING_POP
                if (focus != nullptr)
                    focus->setFocus(Qt::ActiveWindowFocusReason);
            });
}

QString TitleFromExecutablePath(const QByteArray& path)
{
    // 1. The name without its directory, decoded as the platform decodes file names: bytes that
    // are not UTF-8 become replacement characters.
    QString name = QFile::decodeName(path.mid(path.lastIndexOf('/') + 1));
    // 2. Cut at the first ".".
    const qsizetype dot = name.indexOf(QLatin1Char('.'));
    if (dot >= 0)
        name.truncate(dot);
    // 3. Lower case after the first character, which may take two UTF-16 units.
    qsizetype first = std::min<qsizetype>(1, name.size());
    if (name.size() >= 2 && name[0].isHighSurrogate() && name[1].isLowSurrogate())
        first = 2;
    name = name.left(first) + name.mid(first).toLower();
    // 4. At most 255 bytes of UTF-8, cut before the first character that would not fit: back
    // from the first byte past the limit to the lead byte of its character.
    const QByteArray utf8 = name.toUtf8();
    if (utf8.size() <= MaxTitleBytes)
        return name;
    qsizetype end = MaxTitleBytes;
    while ((static_cast<unsigned char>(utf8[end]) & 0xC0) == 0x80)
        --end;
    return QString::fromUtf8(utf8.first(end));
}
