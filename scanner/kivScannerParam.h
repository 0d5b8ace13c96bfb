#ifndef KIVSCANNERPARAM_H
#define KIVSCANNERPARAM_H

#include <QString>

// One scan request as the application keeps it: the client identity, the
// scan settings as protocol words (or, in the display copy, as the words the
// settings panel shows) and a few numbers and switches.
//
// Field order and widths follow the library's scan-start request
// (KivMfpScanStartParam), which the controller fills from this record field
// by field before every scan. A new record has every text empty, every
// number 0 and every flag false.
struct KivScannerParam
{
    QString ClientVersion;
    QString ColorMode;
    QString OriginalSource;
    QString OriginalSize;
    int Resolution = 0;
    QString ExposureMode;
    int ExposureLevel = 0;
    QString DuplexMode;
    QString DuplexDir;
    QString Compression;
    QString CompressionRatio;
    QString Rotation;
    QString FileFormat;
    QString PdfPassword;
    QString SpecialMode;
    int PagesPerFile = 0;
    bool NextScanDialog = false;
    QString FileName;
    bool bReserved1 = false;
    bool Impermeability = false;
    QString OriginalMedium;
    QString strReserved1;
    QString strReserved2;
    QString strReserved3;
    QString strReserved4;
    int iReserved = 0;
};

// The pointer type that travels between the main window, the settings panel
// and the controller; the main window owns the records.
typedef KivScannerParam *pScannerParam;

#endif // KIVSCANNERPARAM_H
