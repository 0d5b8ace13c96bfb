#ifndef CONVERTCOMMAND_H
#define CONVERTCOMMAND_H

// One converter operation as given on the command line, and its run.

#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <QVector>
#include <functional>

struct ConvertCommand
{
    QString operation;     // tiff2jpg tiffscale jpegscale page pdf pdfscale
    QString size;          // page-size word of the PDF writers
    int factor = 2;
    int index = 0;
    QString savePng;       // page: where the page is written
    QVector<QString> files;
};

// Parses the arguments after the program name; an error text when they do
// not form a command.
bool parseConvertCommand(const QStringList &args, ConvertCommand &command, QString &error);

// Runs the operation; {"result": bool, "out": [paths], "dst": path}.
// `stopped`, asked before each page, ends it early as failed.
QJsonObject runConvertCommand(const ConvertCommand &command, std::function<bool()> stopped = {});

QString convertUsage();

#endif // CONVERTCOMMAND_H
