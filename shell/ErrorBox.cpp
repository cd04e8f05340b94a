#include "shell/ErrorBox.h"

#include "calculator/Errors.h"
#include "shell/Accessibility.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QCoreApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextOption>
#include <QVBoxLayout>
#include <QWindow>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

constexpr char ErrorBoxName[] = "ErrorBox";
constexpr char ErrorBoxTextName[] = "ErrorBoxText";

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

// For each position in `drawn`, a document's plain text, the position in `text` it stands for:
// `drawn` is `text` with marks added and each line break as one "\n". A mark that `text` lacks
// stands for the position of the character after it.
std::vector<qsizetype> TextPositions(QStringView drawn, QStringView text)
{
    std::vector<qsizetype> positions;
    positions.reserve(static_cast<std::size_t>(drawn.size()) + 1);
    qsizetype at = 0;
    for (const QChar c : drawn) {
        positions.push_back(at);
        if (at < text.size() && c == text[at])
            ++at;
        else if (at < text.size() && c == u'\n' && (text[at] == u'\r' || text[at] == QChar::ParagraphSeparator))
            at += text.sliced(at).startsWith(u"\r\n") ? 2 : 1;
    }
    positions.push_back(at);
    return positions;
}

// The box's text view: what is copied from it, to the clipboard or the selection, is the part of
// the message that the selection covers, never the marks added to draw it.
class TErrorText : public QTextEdit {
public:
    void SetMessage(const QString& message) { Message = message; }

protected:
    QMimeData* createMimeDataFromSelection() const override
    {
        const QTextCursor selection = textCursor();
        const std::vector<qsizetype> positions = TextPositions(document()->toPlainText(), Message);
        const auto at = [&positions](int position) {
            return positions[std::min(static_cast<std::size_t>(position), positions.size() - 1)];
        };
        const qsizetype start = at(selection.selectionStart());
        auto* copied = new QMimeData;
        copied->setText(Message.mid(start, at(selection.selectionEnd()) - start));
        return copied;
    }

private:
    QString Message;
};

// The error box: the error icon, the text and a single OK button. The text wraps anywhere and
// scrolls beyond half the screen, so a message of any length keeps its whole text on the screen.
// A window's box is made once and shown again for each error: a screen reader keeps asking after
// a box that is gone (Qt tells it of no window's end), and Qt warns of every such question.
class TErrorBox : public QDialog {
public:
    // The box is transient for `owner` when there is one, so that the window manager or
    // compositor keeps it above that window; it is modal to the whole application all the same.
    explicit TErrorBox(QWidget* owner) : QDialog(owner)
    {
        setObjectName(QLatin1String(ErrorBoxName));
        // A title and a close button, as a message box has; no minimise or maximise.
        setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
        setWindowModality(Qt::ApplicationModal);

        auto* row = new QHBoxLayout;
        row->addWidget(MakeIcon());
        row->addWidget(MakeBody());
        QDialogButtonBox* buttons = MakeButtons();
        auto* column = new QVBoxLayout(this);
        column->setSizeConstraint(QLayout::SetFixedSize);
        column->addLayout(row);
        column->addWidget(buttons);
        Ok = buttons->button(QDialogButtonBox::Ok);
    }

    // Shows `message` with `caption`, centred on `screen`'s available area; returns when the box
    // is closed.
    void Exec(const QString& caption, const TErrorMessage& message, QScreen* screen)
    {
        setWindowTitle(caption);
        // Drawn as the message is drawn, copied as it is, told as it is spoken.
        Body->SetMessage(message.Text);
        Body->setAccessibleName(message.Spoken);
        Body->setPlainText(message.Drawn);
        FitText(*Body, message.Drawn, screen->availableGeometry().size() / 2);
        Ok->setFocus();
        adjustSize();
        move(screen->availableGeometry().center() - rect().center());
        // A compositor that is not told that the box is modal (Qt before 6.8 tells none on
        // Wayland) lets the user activate the window it blocks, or minimise the box alone: the
        // window would then ignore every key and click, with no box in sight. The activation goes
        // back to the box, shown again, once the window system has finished with it.
        const QMetaObject::Connection guard = connect(
            qGuiApp, &QGuiApplication::focusWindowChanged, this, [this] { KeepActivation(); }, Qt::QueuedConnection);
        exec();
        disconnect(guard);
        // Its window goes, as a closed message box's does, so that the window system activates
        // another; the box and what assistive technology knows of it stay.
        destroy();
    }

private:
    // Activates the box again when the focus has gone to a window of the program that it blocks.
    // Another program's activation, or a menu or other popup of the box's own, is left alone.
    void KeepActivation()
    {
        const QWindow* focus = QGuiApplication::focusWindow();
        const QWindow* own = windowHandle();
        if (!isVisible() || focus == nullptr || own == nullptr || focus == own || focus->transientParent() == own ||
            QGuiApplication::modalWindow() != own)
            return;
        if (focus->type() != Qt::Window && focus->type() != Qt::Dialog)
            return;
        if (isMinimized())
            showNormal();
        raise();
        activateWindow();
    }

    QLabel* MakeIcon()
    {
        auto* icon = new QLabel;
        const int iconSize = style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this);
        icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxCritical, nullptr, this).pixmap(iconSize));
        icon->setAlignment(Qt::AlignTop);
        return icon;
    }

    // The text, read-only.
    TErrorText* MakeBody()
    {
        Body = new TErrorText;
        Body->setObjectName(QLatin1String(ErrorBoxTextName));
        Body->setReadOnly(true);
        // The program's sentences read left to right, whatever the field's text holds.
        QTextOption direction = Body->document()->defaultTextOption();
        direction.setTextDirection(Qt::LeftToRight);
        Body->document()->setDefaultTextOption(direction);
        Body->setFrameShape(QFrame::NoFrame);
        Body->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        Body->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        Body->setFocusPolicy(Qt::ClickFocus);
        Body->viewport()->setAutoFillBackground(false);
        return Body;
    }

    QDialogButtonBox* MakeButtons()
    {
        auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok);
        // No icon on the button, whatever the style says, as a desktop's message box has none.
        buttons->button(QDialogButtonBox::Ok)->setIcon(QIcon());
        buttons->setCenterButtons(true);
        connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
        return buttons;
    }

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

    TErrorText* Body = nullptr;
    QPushButton* Ok = nullptr;
};

}  // namespace

void ExecErrorBox(const QString& caption, const TErrorMessage& message, QWidget* owner, QScreen* screen)
{
    if (owner == nullptr) {
        TErrorBox box(nullptr);
        box.Exec(caption, message, screen);
        return;
    }
    // The one dialog of the window that has the box's name is its box.
    auto* box =
        static_cast<TErrorBox*>(owner->findChild<QDialog*>(QLatin1String(ErrorBoxName), Qt::FindDirectChildrenOnly));
    if (box == nullptr)
        box = new TErrorBox(owner);
    box->Exec(caption, message, screen);
}

TErrorMessage ErrorMessageOf(const std::exception& error, const QString& text)
{
    // Each spoken form has three words or more: a screen reader speaks a text of an alert's only
    // from three words on.
    const auto spoken = [](const char* words) { return QCoreApplication::translate("ErrorBox", words); };
    if (const auto* convert = dynamic_cast<const EConvertError*>(&error)) {
        const QString field = QString::fromStdString(convert->Field());
        const QString drawn = QString::fromStdString(ErrorBoxText(ConvertErrorMessage(Isolated(field).toStdString())));
        return {text, drawn, spoken("'%1' is not a floating-point number.").arg(SpokenFieldText(field))};
    }
    QString words = text;
    if (dynamic_cast<const EOverflow*>(&error) != nullptr)
        words = spoken("Floating-point overflow: the number is too large.");
    else if (dynamic_cast<const EUnderflow*>(&error) != nullptr)
        words = spoken("Floating-point underflow: the number is too small.");
    else if (dynamic_cast<const EZeroDivide*>(&error) != nullptr)
        words = spoken("Floating-point division by zero.");
    else if (dynamic_cast<const EInvalidOp*>(&error) != nullptr)
        words = spoken("Invalid floating-point operation.");
    return {text, text, words};
}

AnsiString ErrorBoxText(const AnsiString& message)
{
    // A UTF-8 character of more than one byte ends in a byte of at least 0x80, so it sorts
    // after "." as a whole; a one-byte character sorts after it when its byte is above 0x2E.
    if (!message.empty() && static_cast<unsigned char>(message.back()) > static_cast<unsigned char>('.'))
        return message + '.';
    return message;
}

// How assistive technology sees the error box: as an alert, as a message box is, with the message
// as the name and text of a label inside it, which a screen reader speaks with the alert. The box
// has no description: a screen reader would speak the message a second time.
QAccessibleInterface* ErrorBoxAccessible(const QString& /*className*/, QObject* object)
{
    auto* widget = qobject_cast<QWidget*>(object);
    if (widget == nullptr)
        return nullptr;
    if (widget->objectName() == QLatin1String(ErrorBoxName))
        return new QAccessibleWidget(widget, QAccessible::AlertMessage);
    if (widget->objectName() == QLatin1String(ErrorBoxTextName))
        return NamedTextAccessible(widget);
    return nullptr;
}
