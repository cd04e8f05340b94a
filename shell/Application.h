#pragma once

#include "calculator/Errors.h"
#include "shell/ErrorBox.h"

#include <QApplication>
#include <QString>

#include <exception>

// The one application object: loads the floating-point environment and the decimal separator,
// derives the title from the executable's name, and shows every error in the error box.
class TApplication : public QApplication {
    Q_OBJECT

public:
    // Qt is given the program name as its only argument, so that no option of its own comes from
    // the command line. Where no display can be opened, the program writes one line on standard
    // error and exits with status 1.
    explicit TApplication(char* programName);

    // The running application object; null when there is none or it is no TApplication.
    static TApplication* Instance();

    // The executable's file name, cut and lower-cased: the error box's caption.
    const QString& Title() const { return AppTitle; }

    // The one error handler: resets the floating-point environment, drops EAbort silently and
    // shows any other error in the error box, which belongs to `origin`'s window, the one whose
    // control raised the error, active or not; with no origin, to the active window if any.
    void HandleException(const std::exception& error, QWidget* origin = nullptr);

protected:
    bool event(QEvent* event) override;

    // Shows `message` in the modal error box with the title as caption, transient for `owner`
    // when there is one; returns when it is closed. Tests record the message here instead of
    // waiting on a dialog.
    virtual void ShowErrorBox(const TErrorMessage& message, QWidget* owner);

private:
    // After the box: keeps `window`, which the window system has active, active to Qt as well,
    // with the focus on `focus`.
    void KeepActiveAfterBox(QWidget* window, QWidget* focus);

    QString AppTitle;
};

// The title for an executable at `path`, in the file system's bytes: the file name without its
// directory, decoded as file names are, cut at its first ".", lower case from its second
// character on, and at most 255 bytes of UTF-8 ending on a whole character.
QString TitleFromExecutablePath(const QByteArray& path);
