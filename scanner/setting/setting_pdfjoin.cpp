// Joining the last scanned JPEG pictures into one PDF.
#include "setting.h"

void setting::slotShowScanCounts(QString strSubFix, bool bAdd)
{
    Q_UNUSED(strSubFix);
    Q_UNUSED(bAdd);
}

void setting::on_btnCovertToPdf_clicked() {}

void setting::on_btnClearAllPics_clicked() {}
