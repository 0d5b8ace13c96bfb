#ifndef FUZZCLIENT_H
#define FUZZCLIENT_H

// A client whose link replays the fuzzer's input: as a byte stream, or as
// libusb transfers (each prefixed by a 16-bit length). Everything the link
// sends is accepted; once the input is used up the link is silent.
#include "kivmfpclientbase.h"
#include "kivmfpclinet.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <spdlog/spdlog.h>

class FuzzLink : public KivMfpClientBase
{
public:
    FuzzLink(QByteArray input, bool transfers) : input_(std::move(input)), transfers_(transfers) {}
    QString getDevicePath() override { return QStringLiteral("fuzz"); }
    bool setClientExit(bool) override { return true; }
    qint64 WriteData(const char *, qint64 length) override { return length; }
    QByteArray ReadData(qint64 length) override
    {
        if (length < 1 || pos_ >= input_.size())
            return QByteArray();
        qint64 n = length;
        if (transfers_) {
            if (pos_ + 2 > input_.size()) {
                pos_ = input_.size();
                return QByteArray();
            }
            n = qMin<qint64>(length, quint8(input_[pos_]) | (quint8(input_[pos_ + 1]) << 8));
            pos_ += 2;
        }
        const QByteArray out = input_.mid(pos_, int(qMin<qint64>(n, input_.size() - pos_)));
        pos_ += out.size();
        return out;
    }
    bool ConnectDevice() override { return true; }
    bool Disconect() override { return true; }
    bool waitForReadyRead() override { return transfers_ || pos_ < input_.size(); }
    void setTimeOut(int, int, int) override {}

private:
    QByteArray input_;
    int pos_ = 0;
    bool transfers_;
};

class KivMfpClinetTestAccess
{
public:
    static void setUp(KivMfpClinet &c, FuzzLink *link, const QString &saveDir, bool libUsb, bool wz)
    {
        delete c.transport;
        c.transport = link;
        link->connected = true;
        c.saveDir = saveDir;
        c.isLibUsb = libUsb;
        c.isWzDevice = wz;
        c.replyDeadlineMs = 1000;
        c.r7700SettleMs = 0;
    }
    static quint16 marker(const KivMfpClinet &c) { return c.lastEndMarkerType; }
    static QByteArray pending(const KivMfpClinet &c) { return c.pendingBytes; }
};

// One application object for the run; the library's log is made once and then silenced.
extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    static QCoreApplication app(*argc, *argv);
    QString usb, ip = QStringLiteral("127.0.0.1");
    { KivMfpClinet first(usb, ip, 1, 0, 0); }
    spdlog::set_level(spdlog::level::off);
    return 0;
}

// One save folder for the whole run, emptied after each input.
inline const QString &fuzzSaveDir()
{
    static QTemporaryDir dir;
    static const QString path = dir.path();
    return path;
}

// A client of `family` whose link replays `size` bytes of `data`.
inline std::unique_ptr<KivMfpClinet> fuzzClient(int family, const uint8_t *data, size_t size, bool libUsb, bool wz)
{
    QString usb, ip = QStringLiteral("127.0.0.1");
    auto client = std::make_unique<KivMfpClinet>(usb, ip, 1, 0, family);
    auto *link = new FuzzLink(QByteArray(reinterpret_cast<const char *>(data), int(size)), libUsb);
    KivMfpClinetTestAccess::setUp(*client, link, fuzzSaveDir(), libUsb, wz);
    return client;
}

// Aborts when a temporary file outlived its transfer, then empties the folder.
inline void checkAndEmptySaveDir()
{
    QDir dir(fuzzSaveDir());
    for (const QString &name : dir.entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot)) {
        if (name.startsWith(QLatin1String(".kivrecv-")))
            abort();
        // Not dir.remove(name): a name that starts with ':' is a Qt resource to QDir.
        QFile::remove(fuzzSaveDir() + QLatin1Char('/') + name);
    }
}


#endif // FUZZCLIENT_H
