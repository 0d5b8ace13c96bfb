#ifndef LOGCONFIG_H
#define LOGCONFIG_H

#include <QString>
#include <QtGlobal>

// Optional Qt message handler that appends every message to a text file.
// The program does not install it; the toolkit's own output stays in force.
class logConfig
{
public:
    static QString logName;

    // Makes logName absolute in the application folder, deletes that file and,
    // with install set, installs the handler.
    static bool start(bool install);
    static void myMessageOutput(QtMsgType type, const QMessageLogContext &context,
                                const QString &msg);
};

#endif // LOGCONFIG_H
