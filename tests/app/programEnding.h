#ifndef PROGRAMENDING_H
#define PROGRAMENDING_H

// Follows a KivScanner process to its end after its main window was asked to
// close: the time from the last close request the window logged to the end
// of the process, its exit code and what it wrote.
#include <QProcess>
#include <QString>

struct ProgramEnding
{
    bool closed = false;
    bool ended = false;
    qint64 closeToEndMs = -1;
    int code = -1; // -1: killed or crashed
    qint64 stderrBytes = 0;
    QString output; // standard output and error, as they came
};

// From the close to the end of the process.
inline constexpr int kCloseToEndMs = 5000;

// Reads the program's output until it ends. Before the window logs a close
// request it may run for startUpMs; after each request it has kCloseToEndMs
// to end (counted from the last one). A program still running then is killed.
ProgramEnding followToTheEnd(QProcess &program, int startUpMs);

// The end a close asks for: a close logged, the process ended by itself
// within kCloseToEndMs with exit code 0, and the main window destroyed.
void expectPromptEnd(const ProgramEnding &ending);

#endif // PROGRAMENDING_H
