#pragma once

#include "calculator/Errors.h"

#include <QString>

#include <exception>

class QAccessibleInterface;
class QObject;
class QScreen;
class QWidget;

// An error's message in the box: as the error gives it, as the box draws it, and as assistive
// technology is told it.
struct TErrorMessage {
    QString Text;
    QString Drawn;
    QString Spoken;
};

// The box's message for `error`, whose text is `text`.
//  - Drawn: the field text that a conversion error quotes is isolated, line by line, from the
//    sentence around it, which the user's right-to-left text or direction marks would otherwise
//    reorder. Other errors' text is drawn as it is.
//  - Spoken: the message in the user's language, in words that a speech synthesiser reads (the
//    program's translation, English where it has none); `text` for an error it does not know.
TErrorMessage ErrorMessageOf(const std::exception& error, const QString& text);

// Shows the modal error box with `caption`: the error icon, the message drawn and OK, telling
// assistive technology the message spoken. It is transient for `owner` when there is one and
// centred on `screen`'s available area. Returns when it is closed.
void ExecErrorBox(const QString& caption, const TErrorMessage& message, QWidget* owner, QScreen* screen);

// The error box's text: `message`, with a "." appended when its last character sorts after ".".
AnsiString ErrorBoxText(const AnsiString& message);

// Presents the error box to assistive technology as an alert; an accessibility factory, which
// the application installs. Null for every other object.
QAccessibleInterface* ErrorBoxAccessible(const QString& className, QObject* object);
