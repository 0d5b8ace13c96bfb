#ifndef WRITEFAILNOTICE_H
#define WRITEFAILNOTICE_H

// Tells the user that a converted document could not be written to its
// target, and why. The notice is a window, so it is always shown on the UI thread:
// called there it is modal and returns once closed; called from any other
// thread it is queued to the UI thread and the caller goes on at once.
// How the notice is shown is replaceable (tests, command-line tools).

#include <QString>
#include <functional>

class writeFailNotice
{
public:
    // Shows title and text; runs on the UI thread.
    using Presenter = std::function<void(const QString &title, const QString &text)>;

    // What could not be done with the target: take its place (open), or
    // write the document out.
    enum class Step { Open, Write };

    // The target's path and, when errorCode is not 0, the system's words for
    // it, in the display language (wekCommon).
    static void show(const QString &targetPath, int errorCode = 0, Step step = Step::Open);

    // Installs a presenter in place of the message box; returns the previous
    // one. An empty presenter restores the message box.
    static Presenter setPresenter(Presenter presenter);
};

#endif // WRITEFAILNOTICE_H
