// kiv-simdevice --reply TYPE:{JSON}: reply fields chosen on the command line.
#include "simcli.h"

#include <QJsonDocument>
#include <QJsonParseError>

namespace kivsim {

namespace {
const char *const kReplyOption = "reply";
} // namespace

// Splits at the first ':', so the JSON may contain colons: "0x0004:{"DeviceName":"M1X"}" gives
// type 4 and one field.
bool SimCli::parseReply(const QString &text, quint16 *type, QJsonObject *fields)
{
    const int colon = text.indexOf(QLatin1Char(':'));
    // colon < 1 refuses both a missing ':' (-1) and an empty TYPE (0). "any" is refused because
    // reply fields belong to one request type.
    if (colon < 1 || !parseType(text.left(colon), type) || *type == simtype::kAnyType)
        return false;
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(text.mid(colon + 1).toUtf8(), &error);
    // Valid JSON that is not an object, such as an array, is refused.
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return false;
    *fields = doc.object();
    return true;
}

void SimCli::addReplyOption(QCommandLineParser &parser)
{
    parser.addOption(QCommandLineOption(
        QString::fromLatin1(kReplyOption),
        QStringLiteral("TYPE:{JSON}: fields merged over the reply to requests of TYPE, e.g. "
                       "0x0004:{\"DeviceName\":\"M1X\"}; repeatable."),
        QStringLiteral("rule")));
}

void SimCli::readReplyOptions(const QCommandLineParser &parser, SimCliOptions *options)
{
    // A bad rule sets error and is skipped, and the remaining rules are still merged.
    for (const QString &rule : parser.values(QString::fromLatin1(kReplyOption))) {
        quint16 type = 0;
        QJsonObject fields;
        if (!parseReply(rule, &type, &fields)) {
            options->error = QStringLiteral("bad reply rule ") + rule;
            continue;
        }
        // Several rules for one type add up; a later key wins.
        QJsonObject &merged = options->replyFields[type];
        for (auto it = fields.constBegin(); it != fields.constEnd(); ++it)
            merged.insert(it.key(), it.value());
    }
}

} // namespace kivsim
