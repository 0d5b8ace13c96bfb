#ifndef PORTTESTSUPPORT_H
#define PORTTESTSUPPORT_H

// A connection-choice window against a configuration file of its own, a fake
// USB backend, and a recorder of the choices it sends.
#include "portChooseTestAccess.h"
#include "searchTestSupport.h"

#include <QList>
#include <QStringList>
#include <memory>

// The Devices group and the discovery names of the test's configuration.
extern const QByteArray kPortConfig;

// Every sigSendPortUiResult, its four texts; the slot answers false.
struct ChoiceRecorder
{
    explicit ChoiceRecorder(formPortChoose &window);
    QList<QStringList> sent;
};

class PortWindowSetup
{
public:
    // language: the UI language tag; the window is made by make().
    explicit PortWindowSetup(const QString &language = QStringLiteral("english"));
    ~PortWindowSetup();
    std::unique_ptr<formPortChoose> make();

    QString cfgPath() const { return folders.app() + QStringLiteral("/kivScanConfig.ini"); }
    // Devices/<key> as the file holds it now.
    QString devicesEntry(const char *key) const;

    TestFolders folders;
    FakeUsb usb;
};

#endif // PORTTESTSUPPORT_H
