// The preview tab: a preview scan and its canvas.
#include "setting.h"

void setting::initPreViewerUi() {}

void setting::on_btnGetPreview_clicked() {}

void setting::on_btnClearPreview_clicked() {}
