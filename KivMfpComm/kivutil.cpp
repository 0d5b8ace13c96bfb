/*
 * Implements KivUtil's static helpers. The byte readers assemble little-endian values, treating
 * indices outside the array as zero bytes. The typed JSON getters share findMember, which takes
 * the first member of the right type. ParseJsonValue walks a key path through nested objects.
 * SleepMs and HttpGet block by running a local event loop, so the calling thread's events keep
 * being delivered.
 */
#include "kivutil.h"

#include "kivjsonreader.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDebug>
#include <QEventLoop>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkInterface>
#include <QNetworkReply>
#include <QTextStream>
#include <QTimer>
#include <QUrl>
#include <QUuid>

namespace {

quint32 byteAt(const QByteArray &bytes, int index)
{
    // Example: bytes 34 12 at index 0 give GetUint16 0x1234, and GetUint32 the same value, since
    // bytes 2 and 3 count as 0.
    if (index < 0 || index >= bytes.size())
        return 0;
    return static_cast<quint8>(bytes.at(index));
}

// Walks the members in document order and returns the first one named `key`
// whose value passes `accept`, or null.
template <typename Accept>
const rapidjson::Value *findMember(const rapidjson::Document &doc, const QString &key, Accept accept)
{
    if (!doc.IsObject())
        return nullptr;
    const QByteArray name = key.toUtf8();
    for (auto it = doc.MemberBegin(); it != doc.MemberEnd(); ++it) {
        // Names match only on exact length and bytes, so case differs. With duplicate keys, a
        // first member of the wrong type is passed over for a later one of the right type.
        const auto &n = it->name;
        if (n.GetStringLength() == static_cast<rapidjson::SizeType>(name.size())
            && memcmp(n.GetString(), name.constData(), name.size()) == 0 && accept(it->value))
            return &it->value;
    }
    return nullptr;
}

} // namespace

quint8 KivUtil::GetUint8(QByteArray &bytes, int index)
{
    return static_cast<quint8>(byteAt(bytes, index));
}

quint16 KivUtil::GetUint16(QByteArray &bytes, int index)
{
    return static_cast<quint16>(byteAt(bytes, index) | (byteAt(bytes, index + 1) << 8));
}

quint32 KivUtil::GetUint32(QByteArray &bytes, int index)
{
    return byteAt(bytes, index) | (byteAt(bytes, index + 1) << 8) | (byteAt(bytes, index + 2) << 16)
           | (byteAt(bytes, index + 3) << 24);
}

int KivUtil::GetIntValue(const rapidjson::Document &doc, const QString &key, int def)
{
    // Only a plain integer within the signed 32-bit range counts; 5.0 or 1e3 do not.
    const rapidjson::Value *v = findMember(doc, key, [](const rapidjson::Value &value) { return value.IsInt(); });
    return v ? v->GetInt() : def;
}

bool KivUtil::GetBoolValue(const rapidjson::Document &doc, const QString &key, bool def)
{
    const rapidjson::Value *v = findMember(doc, key, [](const rapidjson::Value &value) { return value.IsBool(); });
    return v ? v->GetBool() : def;
}

QString KivUtil::GetStringValue(const rapidjson::Document &doc, const QString &key, QString def)
{
    const rapidjson::Value *v = findMember(doc, key, [](const rapidjson::Value &value) { return value.IsString(); });
    if (!v)
        return def;
    // Text ends at the first NUL, as a C string would.
    const QString text = QString::fromUtf8(v->GetString());
    // An empty string, or one starting with NUL, falls back to def.
    return text.isEmpty() ? def : text;
}

QString KivUtil::ParseJsonValue(const QString &json, const QString &path)
{
    // The same reading rule as the message classes, so a key read here is the
    // key a result object reads.
    rapidjson::Document doc;
    if (!KivJsonReader::ParseDocument(json.toUtf8(), doc))
        return QString();
    // Empty segments drop out: "/a//b/" reads the same as "a/b", and a path of only slashes yields
    // empty text.
    const QStringList parts = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (parts.isEmpty())
        return QString();
    const rapidjson::Value *current = &doc;
    for (const QString &part : parts) {
        if (!current->IsObject())
            return QString();
        const QByteArray name = part.toUtf8();
        // FindMember takes the first member with this name, unlike findMember's type-filtered
        // search.
        const auto it = current->FindMember(rapidjson::Value(rapidjson::StringRef(name.constData(), rapidjson::SizeType(name.size()))));
        if (it == current->MemberEnd())
            return QString();
        current = &it->value;
    }
    if (current->IsString())
        return QString::fromUtf8(current->GetString()); // up to a NUL, as the result objects read it
    if (current->IsBool())
        return current->GetBool() ? QStringLiteral("true") : QStringLiteral("false");
    // Every number, integers too, goes through double and 'g' formatting, so 5 gives "5" and large
    // values may come out in exponent form.
    if (current->IsNumber())
        return QString("%1").arg(current->GetDouble(), 0, 'g');
    // Null, objects and arrays give empty text, as does a missing key.
    return QString();
}

void KivUtil::SleepMs(int ms)
{
    // A negative wait becomes 0; the loop still runs once, so pending events get delivered.
    if (ms < 0)
        ms = 0;
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

QString KivUtil::GetApplicationDir()
{
    return QCoreApplication::applicationDirPath();
}

QString KivUtil::GetGuid()
{
    return QUuid::createUuid().toString(QUuid::WithBraces);
}

QString KivUtil::GetCurDate()
{
    return QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
}

QString KivUtil::GetCurTime()
{
    return QTime::currentTime().toString(QStringLiteral("HH:mm:ss"));
}

QString KivUtil::BoolToStr(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

QString KivUtil::GetLocalAddress()
{
    const QList<QHostAddress> all = QNetworkInterface::allAddresses();
    for (const QHostAddress &addr : all) {
        if (addr.protocol() == QAbstractSocket::IPv4Protocol && addr != QHostAddress(QHostAddress::LocalHost)
            && addr != QHostAddress(QHostAddress::AnyIPv4))
            return addr.toString();
    }
    return QHostAddress(QHostAddress::LocalHost).toString();
}

QByteArray KivUtil::HttpGet(const QString &address)
{
    // The manager lives only for this call and is deleted before returning.
    auto *manager = new QNetworkAccessManager();
    QNetworkRequest request(QUrl::fromUserInput(address));
    // Redirects are reported, never followed.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    QNetworkReply *reply = manager->get(request);

    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // After 3000 ms the wait ends whether or not the reply has finished, and the reply is read as
    // it stands.
    timer.start(3000);
    if (!reply->isFinished())
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    timer.stop();

    QByteArray data = reply->readAll();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QVariant redirect = reply->attribute(QNetworkRequest::RedirectionTargetAttribute);
    QString errText;
    // Any network error, a 300 status or any redirect target counts as an error; on error the body
    // is dropped and empty bytes are returned.
    if (reply->error() != QNetworkReply::NoError)
        errText = reply->errorString();
    else if (status == 300 || !redirect.isNull())
        errText = QString::fromUtf8("发生重定向(%1)，不允许此情况").arg(status);
    if (!errText.isEmpty()) {
        qDebug() << "HttpGet err " << errText;
        data.clear();
    }
    reply->deleteLater();
    delete manager;
    return data;
}

void KivUtil::LogInfo(QString text)
{
    // Each call appends one line, "date time#text", to err.log beside the executable; a file that
    // won't open drops the line.
    QFile file(GetApplicationDir() + QStringLiteral("/err.log"));
    if (!file.open(QIODevice::Append | QIODevice::Text))
        return;
    QTextStream out(&file);
    out << QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) << "#" << text << "\n";
}

QString KivUtil::ParseHtml(QString &page, QString tag, QString startMark, QString endMark, QString skipChars)
{
    // Finds the first tag, then startMark after it, and returns the text up to the next endMark
    // with every character in skipChars removed. Example: page "<b>x: 1 2;</b>", tag "<b>", start
    // ":", end ";", skip " " gives "12".
    const int tagPos = page.indexOf(tag);
    if (tagPos < 0)
        return QString();
    const int startPos = page.indexOf(startMark, tagPos + tag.size());
    if (startPos < 0)
        return QString();
    const int begin = startPos + startMark.size();
    const int endPos = page.indexOf(endMark, begin);
    // An endMark right at begin yields empty text, the same as a missing one.
    if (endPos <= begin)
        return QString();
    QString out;
    for (int i = begin; i < endPos; ++i) {
        if (!skipChars.contains(page.at(i)))
            out.append(page.at(i));
    }
    return out;
}
