#pragma once

#include "calculator/Errors.h"

class QAccessibleInterface;
class QObject;
class QScreen;
class QString;
class QWidget;

// Shows the modal error box with `caption`: the error icon, `text` and OK. It is transient for
// `owner` when there is one and centred on `screen`'s available area. Returns when it is closed.
void ExecErrorBox(const QString& caption, const QString& text, QWidget* owner, QScreen* screen);

// The error box's text: `message`, with a "." appended when its last character sorts after ".".
AnsiString ErrorBoxText(const AnsiString& message);

// Presents the error box to assistive technology as an alert; an accessibility factory, which
// the application installs. Null for every other object.
QAccessibleInterface* ErrorBoxAccessible(const QString& className, QObject* object);
