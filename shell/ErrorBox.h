#pragma once

#include "calculator/Errors.h"

class QAccessibleInterface;
class QObject;
class QScreen;
class QString;
class QWidget;

#include <exception>

// Shows the modal error box with `caption`: the error icon, `drawn` and OK, telling assistive
// technology `text`. It is transient for `owner` when there is one and centred on `screen`'s
// available area. Returns when it is closed.
void ExecErrorBox(const QString& caption, const QString& text, const QString& drawn, QWidget* owner, QScreen* screen);

// The box's text `text` for `error` as it is drawn: the field text that a conversion error quotes
// is isolated, line by line, from the sentence around it, which the user's right-to-left text or
// direction marks would otherwise reorder. Other errors' text is drawn as it is.
QString DrawnErrorText(const std::exception& error, const QString& text);

// The error box's text: `message`, with a "." appended when its last character sorts after ".".
AnsiString ErrorBoxText(const AnsiString& message);

// Presents the error box to assistive technology as an alert; an accessibility factory, which
// the application installs. Null for every other object.
QAccessibleInterface* ErrorBoxAccessible(const QString& className, QObject* object);
