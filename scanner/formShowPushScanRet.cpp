#include "formShowPushScanRet.h"

formShowPushScanRet::formShowPushScanRet(QWidget *parent) : QWidget(parent) {}
