/*
 * Starts the framework, resets the credit lines, registers ReleaseGlobals as the exit routine
 * ShutDownFramework will run, then creates MainWindow and runs the loop until it quits.
 */
#include "app/StartProgram_win.h"

#include "app/base/ExitRoutine.h"
#include "app/base/Fatal.h"
#include "app/framework/Framework_win.h"
#include "app/MainWindow_win.h"
#include "app/state/ProgramState.h"

int32_t StartProgram() {
    StartFramework();
    CreditLines = TextArray();
    RegisterExitRoutine(ReleaseGlobals);
    const WindowLayout& mainWindow = MainWindowLayout();
    if (!CreateFromLayout(mainWindow)) {
        FatalMessage message;
        message.Append(mainWindow.name).Append(" cannot be created.");
        FatalError(message.Chars());
    }
    RunMessageLoop();
    return 0;
}
