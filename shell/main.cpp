#include "shell/Application.h"
#include "shell/Unit1.h"

// Start-up: the application object, then Form1, shown, the event loop run. An error at start-up
// is shown in the error box and ends the program; the exit code is 0 either way.
int main(int, char* argv[])
{
    TApplication application(argv[0]);
    try {
        TForm1 Form1;
        Form1.show();
        application.exec();
    } catch (const std::exception& error) {
        application.HandleException(error);
    }
    return 0;
}
