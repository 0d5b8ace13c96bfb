#ifndef LISTDEVICETESTACCESS_H
#define LISTDEVICETESTACCESS_H

#include "listDevice.h"

#include <QAbstractItemModel>
#include <QPushButton>
#include <QTableView>

// The tests' view of a device list window.
class listDeviceTestAccess
{
public:
    static QVector<QString> &records(listDevice &w) { return w.vecShowDevices; }
    static const stListUiLanguageShow &texts(listDevice &w) { return w.listUiLanShow; }
    static QTableView *table(listDevice &w) { return w.findChild<QTableView *>(QStringLiteral("tableView")); }
    static QPushButton *button(listDevice &w, const char *name)
    {
        return w.findChild<QPushButton *>(QString::fromLatin1(name));
    }
    // The text of every row, "" for a row without item.
    static QStringList rows(listDevice &w)
    {
        QStringList texts;
        const QAbstractItemModel *model = table(w)->model();
        for (int row = 0; row < model->rowCount(); ++row)
            texts << model->index(row, 0).data().toString();
        return texts;
    }
};

#endif // LISTDEVICETESTACCESS_H
