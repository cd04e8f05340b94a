#pragma once

#include <QString>
#include <QWidget>

class QAccessibleInterface;
class QLineEdit;
class QObject;

// Tells assistive technology that `key` wrote `text` into the field, so that a screen reader
// speaks it once without moving the focus: through Qt's own announcement where Qt has one (from
// 6.8 on), else through the key's announcer. A division-by-zero text is told in the user's
// language, in words that a speech synthesiser reads.
void AnnounceFromKey(QWidget& key, const QString& text);

// What a screen reader says for a text written into the field: a division-by-zero text in words,
// in the user's language (the program's translation, English where it has none); a number as it
// is.
QString SpokenFieldText(const QString& text);

// Gives `key` what AnnounceFromKey needs: an announcer where Qt has no announcement of its own.
void MakeAnnouncingKey(QWidget& key);

// An invisible child of a key through which a screen reader hears what the key wrote into the
// field, for a Qt without announcements. Screen readers speak a text inserted into the object
// that has the focus or into one of its children, as a message, without moving the focus.
class TAnnouncer : public QWidget {
    Q_OBJECT

public:
    explicit TAnnouncer(QWidget* key);

    // Tells assistive technology that `text` has been written, so that a screen reader speaks
    // it once; the text stays readable here until the next one.
    void Announce(const QString& text);

    const QString& Text() const { return Announced; }

private:
    QString Announced;
};

// Has assistive technology see `field` as the calculator's entry field, through the factory below;
// an interface Qt made for it before is dropped.
void PresentAsEntryField(QLineEdit& field);

// Tells assistive technology of the entry field's caret and selection only after its focus, in
// the order a screen reader expects: Qt tells of them first when the field takes the focus.
void TellFocusBeforeCaret(QLineEdit& field);

// `widget` as a static text whose text, to assistive technology, is its accessible name.
QAccessibleInterface* NamedTextAccessible(QWidget* widget);

// Presents the calculator's own accessible objects: the announcers as status texts whose whole
// text is selected, and the entry field (the line edit given to PresentAsEntryField) as an
// editable text whose attributes, none, run over its whole text (Qt's own gives runs of no length,
// and a screen reader then reads the field short). An accessibility factory, which the
// application installs; null for every other object.
QAccessibleInterface* AnnouncerAndEntryFieldAccessible(const QString& className, QObject* object);
