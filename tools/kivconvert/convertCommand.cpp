/*
 * Turns the kiv-convert argument list into a ConvertCommand and runs it on a tiffCovert converter,
 * reporting the outcome as one JSON object. parseConvertCommand has to succeed before
 * runConvertCommand gets the command. The run hands the stop callback to the converter, picks one
 * converter call by the operation word, and gathers the success flag, the produced paths and the
 * destination path. Options may appear anywhere among the file names.
 */
#include "convertCommand.h"

#include "picConvert/tiffCovert.h"

#include <QJsonArray>

namespace {
// The first argument must be one of these words. runConvertCommand has one branch for each of
// them.
const QStringList kOperations = {QStringLiteral("tiff2jpg"), QStringLiteral("tiffscale"),
                                 QStringLiteral("jpegscale"), QStringLiteral("page"),
                                 QStringLiteral("pdf"), QStringLiteral("pdfscale")};

// On success, i is left on the number that was consumed. If no word follows, i stays on the flag
// and the error names the flag. If the following word is not a number, i has already moved, so the
// error quotes that word: "--factor x" gives "x needs a number".
bool takeInt(const QStringList &args, int &i, int &value, QString &error)
{
    bool ok = false;
    if (i + 1 < args.size())
        value = args.at(++i).toInt(&ok);
    if (!ok)
        error = QStringLiteral("%1 needs a number").arg(args.at(i));
    return ok;
}

QJsonArray toJson(const QVector<QString> &paths)
{
    QJsonArray array;
    for (const QString &path : paths)
        array.append(path);
    return array;
}
} // namespace

QString convertUsage()
{
    return QStringLiteral("usage: kiv-convert tiff2jpg|tiffscale|jpegscale|page|pdf|pdfscale "
                          "[--size NAME] [--factor N] [--index N --save PNG] FILE...");
}

bool parseConvertCommand(const QStringList &args, ConvertCommand &command, QString &error)
{
    // An empty list or an unknown first word gives the usage text as the error.
    if (args.isEmpty() || !kOperations.contains(args.first())) {
        error = convertUsage();
        return false;
    }
    command.operation = args.first();
    for (int i = 1; i < args.size(); ++i) {
        const QString &arg = args.at(i);
        if (arg == QLatin1String("--size")) {
            if (i + 1 >= args.size()) {
                error = QStringLiteral("--size needs a name");
                return false;
            }
            command.size = args.at(++i);
        } else if (arg == QLatin1String("--factor")) {
            if (!takeInt(args, i, command.factor, error))
                return false;
        } else if (arg == QLatin1String("--index")) {
            if (!takeInt(args, i, command.index, error))
                return false;
        } else if (arg == QLatin1String("--save")) {
            if (i + 1 >= args.size()) {
                error = QStringLiteral("--save needs a file");
                return false;
            }
            command.savePng = args.at(++i);
        } else {
            // Every other word, including an unknown word starting with "--", is taken as a file.
            command.files.append(arg);
        }
    }
    return true;
}

QJsonObject runConvertCommand(const ConvertCommand &command, std::function<bool()> stopped)
{
    tiffCovert converter(nullptr);
    converter.setStopRequest(std::move(stopped));
    bool result = false;
    // out is filled only by tiff2jpg and by page with --save. dst is set only by tiffscale, pdf
    // and pdfscale, and stays an empty string otherwise.
    QVector<QString> out;
    QString dst;
    const QString &op = command.operation;
    if (op == QLatin1String("tiff2jpg")) {
        result = converter.covertTiffToJpg(command.files, out);
    } else if (op == QLatin1String("tiffscale")) {
        result = converter.tiffScale(command.files, dst, command.factor);
    } else if (op == QLatin1String("jpegscale")) {
        result = converter.jpegScale(command.files, command.factor);
    } else if (op == QLatin1String("page")) {
        // Uses only the first file. With no files, value(0) passes an empty path.
        const QImage page = converter.getTiffSinglePic(command.files.value(0), command.index, false);
        result = !page.isNull();
        // Without --save, the result only says whether the page could be read.
        if (result && !command.savePng.isEmpty()) {
            result = page.save(command.savePng, "png");
            if (result)
                out.append(command.savePng);
        }
    } else if (op == QLatin1String("pdf")) {
        result = converter.picToPdf(command.files, dst, command.size);
    } else if (op == QLatin1String("pdfscale")) {
        result = converter.picToPdfScale(command.files, dst, command.factor, command.size);
    }
    QJsonObject json;
    json.insert(QStringLiteral("result"), result);
    json.insert(QStringLiteral("out"), toJson(out));
    json.insert(QStringLiteral("dst"), dst);
    return json;
}
