#ifndef REMEMBEREDDEVICES_H
#define REMEMBEREDDEVICES_H

// The check of the remembered network devices (Devices/device1..3 of the
// main configuration file), shared by the searches: every entry that the
// broadcast did not find is pinged, and each that answers is added to the
// found list as "net;Quelmar.<model>.xxx;<address>". It runs on the global
// thread pool while the UI thread waits in short event-loop steps.

#include <QString>
#include <QVector>
#include <atomic>

namespace rememberedDevices {

// How the owners' copies differ.
struct ownerProfile
{
    bool clearsFlagAtStart; // the check itself clears the done flag first
    bool logsFinish;        // "checkLastDevices finish {}" at the end
};
inline constexpr ownerProfile kStartupSearch{false, false};
inline constexpr ownerProfile kDeviceList{true, true};
inline constexpr ownerProfile kPortChoose{true, true};

// Reads the three entries and checks each non-empty one in order. done is
// set (release) when the check ends, on every path.
void checkAll(const ownerProfile &owner, QVector<QString> &found, QVector<QString> *netList,
              std::atomic<bool> &done);

// One entry "model&address": nothing when the found list already holds a
// "net" record with that address or the address does not answer the ping.
void checkEntry(const QString &entry, QVector<QString> &found, QVector<QString> *netList);

} // namespace rememberedDevices

#endif // REMEMBEREDDEVICES_H
