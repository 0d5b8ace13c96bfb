#ifndef WORKINGFOLDER_H
#define WORKINGFOLDER_H

// A working folder of its own, in the system's temporary folder, for as long
// as the object lives: a relative path that a test or the code under test
// writes lands there, never in the build tree CTest starts the tests in, and
// what one test leaves there cannot reach another.
#include <QDir>
#include <QTemporaryDir>

class ScopedWorkingFolder
{
public:
    ScopedWorkingFolder() : previous(QDir::currentPath())
    {
        entered = folder.isValid() && QDir::setCurrent(folder.path());
    }
    ~ScopedWorkingFolder()
    {
        if (entered)
            QDir::setCurrent(previous);
    }
    ScopedWorkingFolder(const ScopedWorkingFolder &) = delete;
    ScopedWorkingFolder &operator=(const ScopedWorkingFolder &) = delete;

    bool isValid() const { return entered; }
    QString path() const { return folder.path(); }
    // Everything written into it so far, hidden entries too.
    QStringList entries() const
    {
        return QDir(folder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    }

private:
    QTemporaryDir folder{QDir::tempPath() + QStringLiteral("/kivtest-XXXXXX")};
    QString previous;
    bool entered = false;
};

#endif // WORKINGFOLDER_H
