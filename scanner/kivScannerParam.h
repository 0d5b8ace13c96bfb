#ifndef KIVSCANNERPARAM_H
#define KIVSCANNERPARAM_H

#include <QString>

// One scan request as the application keeps it: the client identity and the
// scan settings as protocol (or display) words. Same fields, order and widths
// as the device library's scan-start request, which the controller fills from
// it field by field.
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

typedef KivScannerParam *pScannerParam;

#endif // KIVSCANNERPARAM_H
