#ifndef SCANTASKRUNNER_H
#define SCANTASKRUNNER_H

#include "kivScannerParam.h"

#include <QString>
#include <QStringList>

class protocolClient;

// Runs the controller's tasks the way the main window does: status polling
// stopped first, the scan task on the global pool while this thread waits in
// an event loop, the next batch of a continuous scan after each pause with
// the next answer, and the cancel task on the pool when asked. Every signal
// of the controller is printed as it is emitted ("SIGNAL name(args)"), each
// returned list as "LIST <path>" lines after "RESULT <count>", each cancel
// result as "CANCEL <attempt> true|false". A task whose pages could not all
// be stored prints "FAILED <code> <ms>" instead of its result and ends the
// run; runScanTasks then returns 1, otherwise 0.
struct scanTaskOptions
{
    QString deviceInfo;
    QString outDir;
    KivScannerParam record;
    // "continue" or "end" for each pause of a continuous scan, in order.
    QStringList answers;
    // Milliseconds after the start of each batch at which the cancel task
    // runs; -1: never.
    int cancelAfterMs = -1;
    // Only the cancel task runs, no scan.
    bool cancelOnly = false;
    // Scans of the same request in a row (for timing).
    int repeat = 1;
    // Print the list lines (off for long timing runs).
    bool printList = true;
};

void printControllerSignals(protocolClient *controller);
int runScanTasks(protocolClient *controller, scanTaskOptions options);

#endif // SCANTASKRUNNER_H
