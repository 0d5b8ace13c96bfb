// listDevice: the list of devices, the choice, adding an address by hand and
// clearing the list or the remembered devices.
#include "listDevice.h"
#include "ui_listDevice.h"

#include "common/kivConfigKeys.h"
#include "common/kivLog.h"
#include "common/poolWait.h"
#include "common/programClosing.h"
#include "common/wekcommon.h"
#include "customControl/IPAddress.h"
#include "protocol/appconfig.h"
#include "searchDevice/deviceInfoText.h"
#include "searchDevice/ipv4Text.h"

#include <QMessageBox>
#include <QStandardItemModel>

// Removes exact repeats from the caller's vector itself, clears the table, then puts each record's
// text at the row of its index. A malformed record stops the loop with false: the rows already set
// stay, and vecShowDevices, cleared first, stays empty, so Choose does nothing. On success
// vecShowDevices holds the records after the repeats were removed, so row i matches record i.
bool listDevice::getDevicesToShow(QVector<QString> &records, QMap<QString, QString> map)
{
    if (records.isEmpty())
        KIV_LOG_INFO("not find device to show");
    vecShowDevices.clear();
    KIV_LOG_INFO("init size is {}", records.size());
    deviceInfoText::dropRepeats(records);
    clearDevicesShow();
    KIV_LOG_INFO("end find and devices size is {}", records.size());

    for (int i = 0; i < records.size(); ++i) {
        const QString &record = records.at(i);
        const QString name = deviceInfoText::field(record, 1);
        // The name is logged without its last dot part. A name with no dot is logged whole, since
        // left(-1) gives the whole string.
        KIV_LOG_INFO("device info is {}",
                     name.left(name.lastIndexOf(QLatin1Char('.'))) + QLatin1Char(' ') + deviceInfoText::field(record, 2));
        deviceInfoText::shownAs how = deviceInfoText::shownAs::Text;
        const QString shown = deviceInfoText::displayText(record, map, &how);
        if (how == deviceInfoText::shownAs::Malformed) {
            KIV_LOG_INFO("get device info split fail");
            return false;
        }
        if (how == deviceInfoText::shownAs::UnknownKind) {
            KIV_LOG_INFO("unkown connect type skip");
            continue; // its row stays without item
        }
        KIV_LOG_INFO("get device info is {}", shown);
        // setItem grows the model up to row i, so a row skipped before it stays an empty row.
        modelShowDevices->setItem(i, 0, new QStandardItem(shown));
    }
    ui->tableView->setColumnWidth(0, ui->tableView->width());
    // Row 0 becomes current, so Choose pressed without a click takes the first record.
    ui->tableView->setCurrentIndex(modelShowDevices->index(0, 0));
    ui->btnChoose->setDefault(true);
    vecShowDevices = records;
    return true;
}

// Only the model's rows are removed. vecShowDevices keeps its records until the next
// getDevicesToShow.
void listDevice::clearDevicesShow()
{
    const int rows = modelShowDevices->rowCount();
    KIV_LOG_INFO("device num is {}", rows);
    if (rows > 0)
        modelShowDevices->removeRows(0, rows);
}

bool listDevice::commandsBlocked() const
{
    if (pinging)
        KIV_LOG_INFO("ping running, command ignored");
    return pinging;
}

void listDevice::on_tableView_clicked(const QModelIndex &index)
{
    if (commandsBlocked())
        return;
    // Choose reads the text again from the current row, so this stored text is replaced there.
    strChooseDeviceShow = index.data().toString();
    KIV_LOG_INFO("choose device is  {}", strChooseDeviceShow);
    isTableClicked = true;
}

void listDevice::on_btnChoose_clicked()
{
    if (commandsBlocked())
        return;
    // A model with no columns shows the manual-add tip and chooses nothing.
    if (modelShowDevices->columnCount() == 0) {
        QMessageBox::warning(nullptr, QStringLiteral("warn"), listUiLanShow.strManualAddTip, QMessageBox::Ok);
        return;
    }
    if (modelShowDevices->rowCount() == 0 || vecShowDevices.isEmpty())
        return;
    // Record and text of one row: the current one, else the first.
    const QModelIndex current = ui->tableView->currentIndex();
    int row = current.isValid() ? current.row() : 0;
    // A current row with no record falls back to the first. For example, row 4 with three records
    // gives record 0.
    if (row >= vecShowDevices.size())
        row = 0;
    strChooseDeviceShow = modelShowDevices->index(row, 0).data().toString();
    // Emits the record with its row text, then only hides the window.
    emit sendSelectDevice(vecShowDevices.at(row), strChooseDeviceShow);
    hide();
}

void listDevice::showAddBox(const QString &text)
{
    QMessageBox::information(this, QStringLiteral("warn"), text, QMessageBox::Ok);
}

void listDevice::on_btnNewIp_clicked()
{
    if (commandsBlocked())
        return;
    // The typed text is normalised before the check, and that same form is used for the repeat
    // test and for the new record.
    const QString address = ipv4Text::normalised(ipAddressEdit->getIP());
    if (!ipv4Text::isTypedAddress(address)) {
        showAddBox(listUiLanShow.strIpIllegal);
        return;
    }
    const QString record = deviceInfoText::manualRecord(address);
    // Rows that were cleared still hold their records.
    for (const QString &shown : qAsConst(vecShowDevices)) {
        // Compares field 2 of each kept record with the typed address.
        if (deviceInfoText::field(shown, 2) == address) {
            showAddBox(address + QLatin1Char(' ') + listUiLanShow.strDeviceExists);
            return;
        }
    }

    // The close count is taken before the ping, so a close that arrives during the wait can be
    // told apart afterwards.
    const int closesBefore = closeRequests;
    // While the ping waits, pinging makes every other command return at once, and waitDepth keeps
    // isWaiting true.
    pinging = true;
    ++waitDepth;
    const bool answered = poolWait::isPingOk(address);
    --waitDepth;
    pinging = false;
    KIV_LOG_INFO("ip {} ping ret {}", address, answered);
    if (closeRequests != closesBefore || programClosing::underway())
        return; // the user quit meanwhile, or the program ends
    if (!answered) {
        showAddBox(address + QLatin1Char(' ') + listUiLanShow.strNetNotWork);
        return;
    }
    const int count = vecShowDevices.size();
    // Refused only above the limit. With 30 records the new one is added as the 31st; with 31 it
    // is refused.
    if (count > kMaxRecordsBeforeAdd) {
        showAddBox(listUiLanShow.strDeviceTooMuch);
        return;
    }
    // The new record goes at row count. After Clear emptied the rows, setItem recreates empty rows
    // above it, so row i still matches record i.
    modelShowDevices->setItem(count, 0, new QStandardItem(record));
    vecShowDevices.append(record);
    ui->tableView->setColumnWidth(0, ui->tableView->width());
    // Emits every record, with the new one last.
    emit sendShowDevices(vecShowDevices);
}

void listDevice::on_btnClearDevice_clicked()
{
    if (commandsBlocked())
        return;
    clearDevicesShow();
}

void listDevice::on_btnClearLastDevice_clicked()
{
    if (commandsBlocked())
        return;
    KIV_LOG_INFO("clear LastDevice");
    {
        // The config object lives only in this block. An unreadable file returns before the manual
        // device is cleared, and the shown rows are never touched.
        AppConfig config(wekCommon::getCfgFilePath());
        if (!config.iniConfInit(true, false))
            return;
        for (const kivConfigKey &key : {kivcfg::Device1, kivcfg::Device2, kivcfg::Device3})
            kivcfg::write(config, key, QString());
    }
    wekCommon::clearManualDevice();
}
