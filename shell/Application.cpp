#include "shell/Application.h"

#include "calculator/FloatEnv.h"
#include "calculator/DecimalSeparator.h"
#include "calculator/Texts.h"
#include "shell/icons/Calculator.xpm"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QDialog>
#include <QDialogButtonBox>
#include <QEvent>
#include <QFile>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLibraryInfo>
#include <QLocale>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QTextEdit>
#include <QTextOption>
#include <QTranslator>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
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
            display = name.isEmpty() ? "an X display: DISPLAY is not set" : "the X display \"" + name.toStdString() + '"';
        } else {
            display = "a display through the platform \"" + platform.toStdString() + '"';
        }
        displays += (displays.empty() ? "" : " or ") + display;
    }
    return displays;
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
    HeldMessages.push_back({type, context.category != nullptr ? context.category : "", text});
}

void ReleaseStartMessages()
{
    qInstallMessageHandler(StartHandlerBefore);
    for (const THeldMessage& message : HeldMessages)
        StartHandlerBefore(message.Type, QMessageLogContext(nullptr, 0, nullptr, message.Category.c_str()), message.Text);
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

constexpr char ErrorBoxName[] = "ErrorBox";
constexpr char ErrorBoxTextName[] = "ErrorBoxText";

// How assistive technology sees the error box: as an alert, as a message box is, with the message
// as its description and as the name of a label inside it, so that a screen reader speaks it.
QAccessibleInterface* ErrorBoxAccessible(const QString& /*className*/, QObject* object)
{
    auto* widget = qobject_cast<QWidget*>(object);
    if (widget == nullptr)
        return nullptr;
    if (widget->objectName() == QLatin1String(ErrorBoxName))
        return new QAccessibleWidget(widget, QAccessible::AlertMessage);
    if (widget->objectName() == QLatin1String(ErrorBoxTextName))
        return new QAccessibleWidget(widget, QAccessible::StaticText);
    return nullptr;
}

constexpr char16_t FirstStrongIsolate = u'\u2068';
constexpr char16_t PopDirectionalIsolate = u'\u2069';

bool IsIsolateInitiator(QChar c) { return c.unicode() >= u'\u2066' && c.unicode() <= FirstStrongIsolate; }

// `text` isolated from what surrounds it, line by line, as bidirectional text: each line is put
// between isolate marks, with as many more as its own isolate marks need to stay inside them, so
// that nothing in it (an override or an embedding left open, a stray end of isolate) reaches out.
QString Isolated(QStringView text)
{
    QString isolated;
    qsizetype start = 0;
    while (start <= text.size()) {
        qsizetype end = start;
        while (end < text.size() && text[end] != u'\n' && text[end] != u'\r' && text[end] != QChar::ParagraphSeparator)
            ++end;
        const QStringView line = text.sliced(start, end - start);
        int open = 0;
        int stray = 0;
        for (const QChar c : line) {
            if (IsIsolateInitiator(c))
                ++open;
            else if (c == PopDirectionalIsolate && open > 0)
                --open;
            else if (c == PopDirectionalIsolate)
                ++stray;
        }
        isolated.append(QString(1 + stray, FirstStrongIsolate));
        isolated.append(line);
        isolated.append(QString(1 + open, PopDirectionalIsolate));
        // A line break, "\r\n" as one.
        const qsizetype breakLength = text.sliced(end).startsWith(u"\r\n") ? 2 : 1;
        if (end < text.size())
            isolated.append(text.sliced(end, breakLength));
        start = end + breakLength;
    }
    return isolated;
}

// The box's text as it is drawn: the field text that a conversion error quotes is isolated from
// the sentence around it, which the user's right-to-left text or direction marks would otherwise
// reorder. What the text says, to a screen reader too, is the message unchanged.
QString DrawnText(const QString& text)
{
    const QString suffix = QString::fromUtf8(ConvertErrorSuffix);
    const qsizetype suffixAt = text.lastIndexOf(suffix);
    const QStringView end = QStringView(text).sliced(std::max<qsizetype>(suffixAt, 0) + suffix.size());
    if (!text.startsWith(u'\'') || suffixAt < 1 || !(end.isEmpty() || end == u"."))
        return text;
    QString drawn = u'\'' + Isolated(QStringView(text).sliced(1, suffixAt - 1));
    return drawn.append(QStringView(text).sliced(suffixAt));
}

// The error box: the error icon, the text and a single OK button. The text wraps anywhere and
// scrolls beyond half the screen, so a message of any length keeps its whole text on the screen.
class TErrorBox : public QDialog {
public:
    // The box is transient for `owner` when there is one, so that the window manager or
    // compositor keeps it above that window; it is modal to the whole application all the same.
    TErrorBox(const QString& caption, const QString& text, QWidget* owner, QScreen* screen) : QDialog(owner)
    {
        setObjectName(QLatin1String(ErrorBoxName));
        setAccessibleDescription(text);
        // A title and a close button, as a message box has; no minimise or maximise.
        setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
        setWindowTitle(caption);
        setWindowModality(Qt::ApplicationModal);

        auto* icon = new QLabel;
        const int iconSize = style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this);
        icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxCritical, nullptr, this).pixmap(iconSize));
        icon->setAlignment(Qt::AlignTop);

        auto* body = new QTextEdit;
        body->setObjectName(QLatin1String(ErrorBoxTextName));
        body->setAccessibleName(text);
        body->setReadOnly(true);
        // The program's sentences read left to right, whatever the field's text holds.
        QTextOption direction = body->document()->defaultTextOption();
        direction.setTextDirection(Qt::LeftToRight);
        body->document()->setDefaultTextOption(direction);
        const QString drawn = DrawnText(text);
        body->setPlainText(drawn);
        body->setFrameShape(QFrame::NoFrame);
        body->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        body->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        body->setFocusPolicy(Qt::ClickFocus);
        body->viewport()->setAutoFillBackground(false);
        FitText(*body, drawn, screen->availableGeometry().size() / 2);

        auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok);
        // No icon on the button, whatever the style says, as a desktop's message box has none.
        buttons->button(QDialogButtonBox::Ok)->setIcon(QIcon());
        buttons->setCenterButtons(true);
        connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);

        auto* row = new QHBoxLayout;
        row->addWidget(icon);
        row->addWidget(body);
        auto* column = new QVBoxLayout(this);
        column->setSizeConstraint(QLayout::SetFixedSize);
        column->addLayout(row);
        column->addWidget(buttons);
        buttons->button(QDialogButtonBox::Ok)->setFocus();

        adjustSize();
        move(screen->availableGeometry().center() - rect().center());
    }

private:
    // Sizes the text to its longest line and its wrapped height, each at most `limit`. The text
    // is wrapped at a fixed width, measured at the width it is shown at, so that no later
    // resize wraps it anew; it scrolls only when that height exceeds the limit.
    static void FitText(QTextEdit& body, const QString& text, QSize limit)
    {
        const QFontMetrics metrics(body.font());
        const int margins = 2 * static_cast<int>(std::ceil(body.document()->documentMargin())) + 2;
        int widest = 0;
        for (const QString& line : text.split(QLatin1Char('\n')))
            widest = std::max(widest, metrics.horizontalAdvance(line));
        body.setLineWrapMode(QTextEdit::FixedPixelWidth);
        const auto wrapAt = [&body](int width) {
            body.setLineWrapColumnOrWidth(width);
            return static_cast<int>(std::ceil(body.document()->size().height()));
        };
        int width = std::min(widest + margins, limit.width());
        const int height = wrapAt(width);
        if (height <= limit.height()) {
            body.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
            body.setFixedSize(width, height);
            return;
        }
        const int scrollBar = body.verticalScrollBar()->sizeHint().width();
        width = std::min(widest + margins, limit.width() - scrollBar);
        wrapAt(width);
        body.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        body.setFixedSize(width + scrollBar, limit.height());
    }
};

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

    // Qt's own texts, in the field's context menu and on the box's button, in the user's language.
    auto* translator = new QTranslator(this);
    if (translator->load(QLocale(), QStringLiteral("qtbase"), QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        installTranslator(translator);

    // 1. The floating-point environment, 2. the decimal separator from the user's regional
    // settings, 3. the title, 4. the icon that every window of the program shows.
    ResetFloatingPoint();
    LoadDecimalSeparator();
    AppTitle = TitleFromExecutablePath(ExecutablePath());
    // Read from the compiled-in XPM: a file would make Qt load every image-format plugin first.
    setWindowIcon(QIcon(QPixmap(Calculator)));
}

TApplication* TApplication::Instance()
{
    return qobject_cast<TApplication*>(QCoreApplication::instance());
}

void TApplication::HandleException(const std::exception& error)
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
    ShowErrorBox(QString::fromStdString(ErrorBoxText(message)));
}

bool TApplication::event(QEvent* event)
{
    if (event->type() == QEvent::LocaleChange)
        LoadDecimalSeparator();
    return QApplication::event(event);
}

void TApplication::ShowErrorBox(const QString& text)
{
    // The box stays above the window that was active, with no owner at start-up; it blocks every
    // window while shown and hands the focus back to the window and control that had it.
    const QPointer<QWidget> active = activeWindow();
    const QPointer<QWidget> focus = active != nullptr ? active->focusWidget() : nullptr;
    QScreen* screen = active != nullptr ? active->screen() : primaryScreen();

    TErrorBox box(AppTitle, text, active, screen);
    box.exec();

    if (active != nullptr) {
        active->activateWindow();
        if (focus != nullptr)
            focus->setFocus(Qt::ActiveWindowFocusReason);
    }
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

AnsiString ErrorBoxText(const AnsiString& message)
{
    // A UTF-8 character of more than one byte ends in a byte of at least 0x80, so it sorts
    // after "." as a whole; a one-byte character sorts after it when its byte is above 0x2E.
    if (!message.empty() && static_cast<unsigned char>(message.back()) > static_cast<unsigned char>('.'))
        return message + '.';
    return message;
}
