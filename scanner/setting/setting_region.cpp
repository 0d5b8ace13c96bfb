// The test region on the sample picture and the crop region on the preview.
#include "setting.h"

void setting::on_btnGetRoi_clicked() {}

void setting::on_btnCancelRoi_clicked() {}

void setting::on_btnGetTestPicRoi_clicked() {}
