#include "shell/Accessibility.h"

#include "calculator/Texts.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QCoreApplication>
#include <QLineEdit>
#include <QRect>
#include <QTimer>
#include <QVariant>

#include <algorithm>

namespace {

// A read-only text as assistive technology sees it, through the text interface as well as by
// name: a screen reader reads a text's characters there, and Qt's bridge tells of caret moves
// only from an object that has one.
class TReadOnlyTextAccessible : public QAccessibleWidget, public QAccessibleTextInterface {
public:
    // `selected`: the whole text is the selection.
    TReadOnlyTextAccessible(QWidget* widget, QAccessible::Role role, bool selected)
        : QAccessibleWidget(widget, role),
          Selected(selected)
    {
    }

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    void selection(int selectionIndex, int* startOffset, int* endOffset) const override
    {
        *startOffset = 0;
        *endOffset = selectionIndex == 0 && Selected ? characterCount() : 0;
    }
    int selectionCount() const override { return Selected && !Text().isEmpty() ? 1 : 0; }
    void addSelection(int, int) override {}
    void removeSelection(int) override {}
    void setSelection(int, int, int) override {}
    int cursorPosition() const override { return Selected ? characterCount() : 0; }
    void setCursorPosition(int) override {}
    QString text(int startOffset, int endOffset) const override
    {
        // An end of -1 is the end of the text.
        const int end = endOffset < 0 ? characterCount() : endOffset;
        const int start = std::clamp(startOffset, 0, characterCount());
        return Text().mid(start, std::clamp(end, start, characterCount()) - start);
    }
    int characterCount() const override { return static_cast<int>(Text().size()); }
    QRect characterRect(int) const override { return {}; }
    int offsetAtPoint(const QPoint&) const override { return -1; }
    void scrollToSubstring(int, int) override {}
    QString attributes(int, int* startOffset, int* endOffset) const override
    {
        *startOffset = 0;
        *endOffset = characterCount();
        return {};
    }

protected:
    virtual QString Text() const = 0;

private:
    bool Selected;
};

// An announcer as assistive technology sees it: a status text that holds the last text
// announced, selected as a whole. A screen reader speaks a text inserted into a child of the
// focused control when it is the selection, and speaks it as it is, with no role or name.
class TAnnouncerAccessible : public TReadOnlyTextAccessible {
public:
    explicit TAnnouncerAccessible(TAnnouncer* announcer)
        : TReadOnlyTextAccessible(announcer, QAccessible::StatusBar, true)
    {
    }

    QString text(QAccessible::Text kind) const override { return kind == QAccessible::Value ? Text() : QString(); }
    using TReadOnlyTextAccessible::text;

protected:
    QString Text() const override { return static_cast<const TAnnouncer*>(widget())->Text(); }
};

// A text told as its accessible name says it. Not focusable to assistive technology, though the
// widget takes the focus by click for selecting and copying: Tab never reaches it, and a screen
// reader may leave out a focusable text when it reads an alert's message (Orca 51 does).
class TNamedTextAccessible : public TReadOnlyTextAccessible {
public:
    explicit TNamedTextAccessible(QWidget* widget) : TReadOnlyTextAccessible(widget, QAccessible::StaticText, false) {}

    QAccessible::State state() const override
    {
        QAccessible::State state = TReadOnlyTextAccessible::state();
        state.focusable = false;
        return state;
    }

protected:
    QString Text() const override { return widget()->accessibleName(); }
};

// Set on the line edit presented as the entry field.
constexpr char EntryField[] = "CalculatorEntryField";
// Set while the field takes the focus, until assistive technology has been told of that.
constexpr char TakingFocus[] = "CalculatorTakingFocus";

// The entry field as assistive technology sees it: an editable text with its name, its text as
// the value, and one attribute run, with no attributes, over the whole text.
class TEntryFieldAccessible : public QAccessibleWidget,
                              public QAccessibleTextInterface,
                              public QAccessibleEditableTextInterface {
public:
    explicit TEntryFieldAccessible(QLineEdit* field) : QAccessibleWidget(field, QAccessible::EditableText) {}

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        // No text while the field takes the focus: Qt's bridge drops a caret or selection event
        // from an object without text, so that those come only after the focus.
        if (type == QAccessible::TextInterface && !Field()->property(TakingFocus).toBool())
            return static_cast<QAccessibleTextInterface*>(this);
        if (type == QAccessible::EditableTextInterface)
            return static_cast<QAccessibleEditableTextInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.editable = !Field()->isReadOnly();
        state.readOnly = Field()->isReadOnly();
        state.selectableText = true;
        return state;
    }

    QString text(QAccessible::Text kind) const override
    {
        return kind == QAccessible::Value ? Field()->text() : QAccessibleWidget::text(kind);
    }

    void selection(int selectionIndex, int* startOffset, int* endOffset) const override
    {
        const bool selected = selectionIndex == 0 && Field()->hasSelectedText();
        *startOffset = selected ? Field()->selectionStart() : 0;
        *endOffset = selected ? Field()->selectionEnd() : 0;
    }
    int selectionCount() const override { return Field()->hasSelectedText() ? 1 : 0; }
    void addSelection(int startOffset, int endOffset) override { setSelection(0, startOffset, endOffset); }
    void removeSelection(int) override { Field()->deselect(); }
    void setSelection(int, int startOffset, int endOffset) override
    {
        Field()->setSelection(startOffset, endOffset - startOffset);
    }
    int cursorPosition() const override { return Field()->cursorPosition(); }
    void setCursorPosition(int position) override { Field()->setCursorPosition(position); }
    QString text(int startOffset, int endOffset) const override
    {
        const int end = endOffset < 0 ? characterCount() : endOffset;
        const int start = std::clamp(startOffset, 0, characterCount());
        return Field()->text().mid(start, std::clamp(end, start, characterCount()) - start);
    }
    int characterCount() const override { return static_cast<int>(Field()->text().size()); }
    QRect characterRect(int offset) const override;
    int offsetAtPoint(const QPoint& point) const override
    {
        return Field()->cursorPositionAt(Field()->mapFromGlobal(point));
    }
    void scrollToSubstring(int startIndex, int) override { Field()->setCursorPosition(startIndex); }
    QString attributes(int, int* startOffset, int* endOffset) const override
    {
        *startOffset = 0;
        *endOffset = characterCount();
        return {};
    }

    void deleteText(int startOffset, int endOffset) override { replaceText(startOffset, endOffset, {}); }
    void insertText(int offset, const QString& text) override { replaceText(offset, offset, text); }
    void replaceText(int startOffset, int endOffset, const QString& text) override
    {
        const int start = std::clamp(startOffset, 0, characterCount());
        Field()->setText(Field()->text().replace(start, std::clamp(endOffset, start, characterCount()) - start, text));
    }

private:
    QLineEdit* Field() const { return static_cast<QLineEdit*>(widget()); }
};

// Where the character at `offset` is drawn, in screen coordinates: measured from the caret.
QRect TEntryFieldAccessible::characterRect(int offset) const
{
    const QString text = Field()->text();
    if (offset < 0 || offset >= text.size())
        return {};
    const QFontMetrics metrics = Field()->fontMetrics();
    const QRect caret = Field()->inputMethodQuery(Qt::ImCursorRectangle).toRect();
    const int caretAt = Field()->cursorPosition();
    const int x =
        caret.x() + metrics.horizontalAdvance(text.left(offset)) - metrics.horizontalAdvance(text.left(caretAt));
    const QRect character(x, caret.y(), metrics.horizontalAdvance(text.at(offset)), caret.height());
    return QRect(Field()->mapToGlobal(character.topLeft()), character.size());
}

// Tells of the field's caret and selection once its focus has been told.
class TFocusOrder : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* field = qobject_cast<QLineEdit*>(watched);
        if (field == nullptr || event->type() != QEvent::FocusIn)
            return false;
        // Qt tells of the focus once the field has handled its focus-in, before the event
        // loop runs again.
        field->setProperty(TakingFocus, true);
        QTimer::singleShot(0, field, [field] {
            field->setProperty(TakingFocus, false);
            QAccessibleTextCursorEvent caret(field, field->cursorPosition());
            QAccessible::updateAccessibility(&caret);
            if (field->hasSelectedText()) {
                QAccessibleTextSelectionEvent selection(field, field->selectionStart(), field->selectionEnd());
                QAccessible::updateAccessibility(&selection);
            }
        });
        return false;
    }
};

}  // namespace

void PresentAsEntryField(QLineEdit& field)
{
    field.setProperty(EntryField, true);
    // Qt keeps the first interface it makes for a widget, and makes one for each change it tells
    // of as the window is built (Qt 6.4 even with no assistive technology active): one made before
    // the mark is Qt's own line edit's, and goes.
    QAccessibleInterface* made = QAccessible::queryAccessibleInterface(&field);
    if (made != nullptr && dynamic_cast<TEntryFieldAccessible*>(made) == nullptr)
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(made));
}

void TellFocusBeforeCaret(QLineEdit& field)
{
    field.installEventFilter(new TFocusOrder(&field));
    // A new line edit has told of no caret yet and tells of it at its first focus, while it takes
    // the focus; told of here, the caret has not moved then.
    field.setCursorPosition(field.cursorPosition());
}

QString SpokenFieldText(const QString& text)
{
    // The division-by-zero texts' marks and Japanese a synthesiser in another language spells out
    // character by character.
    if (text == QString::fromUtf8(DivisionByZeroText) || text == QString::fromUtf8(DivisionByZeroTextPlus))
        return QCoreApplication::translate("TForm1", "Error: division by zero.");
    return text;
}

void MakeAnnouncingKey([[maybe_unused]] QWidget& key)
{
#if QT_VERSION < QT_VERSION_CHECK(6, 8, 0)
    new TAnnouncer(&key);
#endif
}

void AnnounceFromKey(QWidget& key, const QString& text)
{
    const QString spoken = SpokenFieldText(text);
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
    QAccessibleAnnouncementEvent event(&key, spoken);
    QAccessible::updateAccessibility(&event);
#else
    if (auto* announcer = key.findChild<TAnnouncer*>(QString(), Qt::FindDirectChildrenOnly))
        announcer->Announce(spoken);
#endif
}

TAnnouncer::TAnnouncer(QWidget* key) : QWidget(key)
{
    setObjectName(QStringLiteral("Announcer"));
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFixedSize(0, 0);
}

void TAnnouncer::Announce(const QString& text)
{
    // The text appears as a whole, inserted where there was none: a screen reader that sees the
    // previous one removed would say that the selection was deleted.
    Announced = text;
    QAccessibleTextInsertEvent event(this, 0, text);
    QAccessible::updateAccessibility(&event);
}

QAccessibleInterface* NamedTextAccessible(QWidget* widget) { return new TNamedTextAccessible(widget); }

QAccessibleInterface* AnnouncerAndEntryFieldAccessible(const QString& /*className*/, QObject* object)
{
    if (auto* announcer = qobject_cast<TAnnouncer*>(object))
        return new TAnnouncerAccessible(announcer);
    auto* field = qobject_cast<QLineEdit*>(object);
    if (field != nullptr && field->property(EntryField).toBool())
        return new TEntryFieldAccessible(field);
    return nullptr;
}
