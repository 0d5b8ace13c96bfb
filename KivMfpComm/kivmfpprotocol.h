/*
 * Defines one record per device message body, each turning JSON text into public members and back.
 * A request record reads its keys through a KivJsonReader built from the text, passing a default
 * for each key it can do without, and writes them out again with a KivJsonWriter whose Finish
 * returns the text. Reply records derive from KivMfpBaseResult: each constructor calls ReadBase
 * before its own keys, and each ToJson override calls WriteBase first, so the error code and its
 * two texts always lead the object. A result-code enum and a lookup class turn codes into fixed
 * display texts, with a numbered text for any code the table lacks.
 */
#ifndef KIVMFPPROTOCOL_H
#define KIVMFPPROTOCOL_H

// JSON bodies of the device messages and the result-code texts.
//
// The library and the application both compile this header, so every member
// function is defined here inline and both sides run the same code. Public
// members carry the device's JSON key names exactly, misspellings included
// ("SeialNumber", "TrayManuaPages", "FileFormate", "XlsPrintTaget", ...).
//
// Construction from JSON text: the text must parse as one strict JSON
// document, otherwise no key is read (texts stay empty, numbers and flags
// keep their initial values, which are the absent-key defaults). A key that is
// absent, of another JSON type, or an empty string gives the default.
// ToJson writes every key, always, in the device's order, in compact form.

#include "kivjsonreader.h"
#include "kivjsonwriter.h"
#include "kivmfpcomm_global.h"

#include <QString>
#include <QtGlobal>

// ---------------------------------------------------------------------------
// Common reply base

class KIVMFPCOMM_EXPORT KivMfpBaseResult
{
public:
    // Reply constructors run this empty constructor, then fill the common members through
    // ReadBase, so a base built on its own keeps ErrorCode 0 and empty texts.
    KivMfpBaseResult() = default;
    // Virtual, so deleting a reply through a KivMfpBaseResult pointer also runs the derived
    // destructor and frees the derived record's strings.
    virtual ~KivMfpBaseResult() = default;

    // The base version writes only the three common keys. Every reply overrides it, so a call
    // through a base pointer or reference yields the whole reply object, not just its error part.
    virtual QString ToJson()
    {
        KivJsonWriter w;
        WriteBase(w);
        return w.Finish();
    }

    // Holds KivMfpErrCode values as a plain int. 0 (KIV_ERR_OK) is both the initial value and the
    // reader default, so a reply without the key reads as success.
    int ErrorCode = 0;
    QString Description;
    QString ErrorDetails;

protected:
    // Protected and shared by every reply constructor. It is called before the reply's own keys,
    // and each reply reads from the same reader object, so the text is parsed only where the
    // derived constructor builds it.
    void ReadBase(const KivJsonReader &r)
    {
        r.Int("ErrorCode", ErrorCode, 0);
        r.Text("Description", Description);
        r.Text("ErrorDetails", ErrorDetails);
    }

    // Called first by every override, which fixes the output order as ErrorCode, Description,
    // ErrorDetails, then the reply's own keys. Moving the call later would change the wire text
    // the device receives.
    void WriteBase(KivJsonWriter &w)
    {
        w.Int("ErrorCode", ErrorCode);
        w.Text("Description", Description);
        w.Text("ErrorDetails", ErrorDetails);
    }
};

// ---------------------------------------------------------------------------
// Scan, task and file messages

// Scan-start request (0x0300).
class KIVMFPCOMM_EXPORT KivMfpScanStartParam
{
public:
    // The text members start empty, so text defaults such as "auto" or "pdf" come only from the
    // reader's third argument. Resolution, ExposureLevel, PagesPerFile and the flags start at the
    // same values the reader is given, so for them the initializer and the reader default agree.
    explicit KivMfpScanStartParam(const QString &json)
    {
        const KivJsonReader r(json);
        r.Text("ClientVersion", ClientVersion);
        r.Text("ColorMode", ColorMode, QStringLiteral("auto"));
        r.Text("OriginalSource", OriginalSource, QStringLiteral("auto"));
        r.Text("OriginalSize", OriginalSize, QStringLiteral("a4"));
        r.Int("Resolution", Resolution, 200);
        r.Text("ExposureMode", ExposureMode, QStringLiteral("text"));
        r.Int("ExposureLevel", ExposureLevel, 0);
        r.Text("DuplexMode", DuplexMode, QStringLiteral("simplex"));
        r.Text("DuplexDir", DuplexDir, QStringLiteral("book"));
        r.Text("Compression", Compression, QStringLiteral("jpeg"));
        r.Text("CompressionRatio", CompressionRatio, QStringLiteral("low"));
        r.Text("Rotation", Rotation, QStringLiteral("rot_off"));
        r.Text("FileFormat", FileFormat, QStringLiteral("pdf"));
        r.Text("SpecialMode", SpecialMode, QStringLiteral("none"));
        r.Text("PdfPassword", PdfPassword);
        r.Text("FileName", FileName);
        // Impermeability is a real device key, read and written, although it is declared among the
        // reserved members below.
        r.Bool("Impermeability", Impermeability, false);
        r.Bool("NextScanDialog", NextScanDialog, false);
        r.Int("PagesPerFile", PagesPerFile, 0);
        r.Text("OriginalMedium", OriginalMedium);
    }

    // Writes the keys in a fixed device order that ignores the declaration order; for example
    // SpecialMode is declared after PdfPassword but written before it. bReserved1, the strReserved
    // members and iReserved are never written.
    QString ToJson()
    {
        KivJsonWriter w;
        w.Text("ClientVersion", ClientVersion);
        w.Text("ColorMode", ColorMode);
        w.Text("OriginalSource", OriginalSource);
        w.Text("OriginalSize", OriginalSize);
        w.Int("Resolution", Resolution);
        w.Text("ExposureMode", ExposureMode);
        w.Int("ExposureLevel", ExposureLevel);
        w.Text("DuplexMode", DuplexMode);
        w.Text("DuplexDir", DuplexDir);
        w.Text("Compression", Compression);
        w.Text("CompressionRatio", CompressionRatio);
        w.Text("Rotation", Rotation);
        w.Text("FileFormat", FileFormat);
        w.Text("SpecialMode", SpecialMode);
        w.Text("PdfPassword", PdfPassword);
        w.Text("FileName", FileName);
        w.Bool("Impermeability", Impermeability);
        w.Bool("NextScanDialog", NextScanDialog);
        w.Int("PagesPerFile", PagesPerFile);
        w.Text("OriginalMedium", OriginalMedium);
        return w.Finish();
    }

    QString ClientVersion;
    QString ColorMode;
    QString OriginalSource;
    QString OriginalSize;
    // Same value as the reader default on the Resolution read, so a record built from text with no
    // Resolution key and one built with the key set to 200 compare equal.
    int Resolution = 200;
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
    // Mirror the reserved fields of the application's KivScannerParam so the
    // two records keep the same shape; never sent to the device.
    bool bReserved1 = false;
    // Declared among the reserved members yet handled like the other device keys: the constructor
    // reads it and ToJson writes it, as it does OriginalMedium just below.
    bool Impermeability = false;
    QString OriginalMedium;
    // The strReserved members, bReserved1 and iReserved are neither read by the constructor nor
    // written by ToJson; they hold only what the application assigns.
    QString strReserved1;
    QString strReserved2;
    QString strReserved3;
    QString strReserved4;
    int iReserved = 0;
};

// Reply to scan start.
class KIVMFPCOMM_EXPORT KivMfpScanStartResult : public KivMfpBaseResult
{
public:
    // ReadBase runs first on the same reader, then the task keys. An absent TaskId leaves an empty
    // string, which is then written back as an empty value by ToJson.
    explicit KivMfpScanStartResult(const QString &json)
    {
        const KivJsonReader r(json);
        ReadBase(r);
        r.Int("TaskType", TaskType, 0);
        r.Text("TaskId", TaskId);
        r.Text("FileName", FileName);
        r.Int("PagesPerFile", PagesPerFile, 0);
    }
    ~KivMfpScanStartResult() override = default;

    // WriteBase first, then the reply's own four keys, so a round trip through text keeps the
    // common keys in front.
    QString ToJson() override
    {
        KivJsonWriter w;
        WriteBase(w);
        w.Int("TaskType", TaskType);
        w.Text("TaskId", TaskId);
        w.Text("FileName", FileName);
        w.Int("PagesPerFile", PagesPerFile);
        return w.Finish();
    }

    int TaskType = 0;
    QString TaskId;
    QString FileName;
    int PagesPerFile = 0;
};

// Body naming a task: scan query/end/continue/cancel, print query, copy
// end/continue/cancel.
class KIVMFPCOMM_EXPORT KivMfpTaskParam
{
public:
    // One body shared by several task messages. A message that names no file still gets FileName,
    // read as empty when the key is absent.
    explicit KivMfpTaskParam(const QString &json)
    {
        const KivJsonReader r(json);
        r.Text("TaskId", TaskId);
        r.Text("FileName", FileName);
    }

    // Named GetJson rather than ToJson, and not virtual; it writes TaskId and FileName
    // unconditionally, so FileName goes out even when empty.
    QString GetJson()
    {
        KivJsonWriter w;
        w.Text("TaskId", TaskId);
        w.Text("FileName", FileName);
        return w.Finish();
    }

    QString TaskId;
    QString FileName;
};

// Reply to the task query of a scan or a print task.
class KIVMFPCOMM_EXPORT KivMfpScanQueryStateResult : public KivMfpBaseResult
{
public:
    // The same record serves scan and print queries; each key falls back to empty text or 0
    // independently, so a partial reply still yields a usable record.
    explicit KivMfpScanQueryStateResult(const QString &json)
    {
        const KivJsonReader r(json);
        ReadBase(r);
        r.Text("State", State);
        r.Text("TaskId", TaskId);
        r.Int("PageCount", PageCount, 0);
        r.Text("OriginalSource", OriginalSource);
        r.Text("FileCreationStatus", FileCreationStatus);
    }
    ~KivMfpScanQueryStateResult() override = default;

    QString ToJson() override
    {
        KivJsonWriter w;
        WriteBase(w);
        w.Text("State", State);
        w.Text("TaskId", TaskId);
        w.Int("PageCount", PageCount);
        w.Text("OriginalSource", OriginalSource);
        w.Text("FileCreationStatus", FileCreationStatus);
        return w.Finish();
    }

    QString State;
    QString TaskId;
    int PageCount = 0;
    QString OriginalSource;
    QString FileCreationStatus;
};

// Get-file request (0x0305).
class KIVMFPCOMM_EXPORT KivMfpGetFileParam
{
public:
    // Reads only FileName; a request built from text without that key carries an empty name to the
    // device.
    explicit KivMfpGetFileParam(const QString &json)
    {
        const KivJsonReader r(json);
        r.Text("FileName", FileName);
    }

    QString ToJson()
    {
        KivJsonWriter w;
        w.Text("FileName", FileName);
        return w.Finish();
    }

    QString FileName;
};

// Reply to get file, and the result of every scan operation. The counters
// arrive as 32-bit integers meant unsigned and go back out as signed ones.
class KIVMFPCOMM_EXPORT KivMfpGetFileResult : public KivMfpBaseResult
{
public:
    // UInt32 stores into the 64-bit members below, which start at 0, so a counter the reply omits
    // stays 0.
    explicit KivMfpGetFileResult(const QString &json)
    {
        const KivJsonReader r(json);
        ReadBase(r);
        r.Text("FileName", FileName);
        r.UInt32("FileCount", FileCount);
        // Read as well, so the scan flows' end test on it sees a defined value.
        r.UInt32("FileSize", FileSize);
        r.UInt32("PartId", PartId);
    }
    ~KivMfpGetFileResult() override = default;

    // Each counter goes through AsWireInt before writing, so values that fit 31 bits come out
    // unchanged and larger ones come out negative.
    QString ToJson() override
    {
        KivJsonWriter w;
        WriteBase(w);
        w.Text("FileName", FileName);
        w.Int("FileCount", AsWireInt(FileCount));
        w.Int("FileSize", AsWireInt(FileSize));
        w.Int("PartId", AsWireInt(PartId));
        return w.Finish();
    }

    QString FileName;
    // 64 bits wide although read with UInt32 and written back as a 32-bit int; only the low 32
    // bits ever reach the wire.
    quint64 FileSize = 0;
    quint64 FileCount = 0;
    quint64 PartId = 0;

private:
    // Keeps the low 32 bits, then reinterprets them as signed. Example: 3000000000 stays
    // 3000000000 as quint32 and becomes -1294967296 as qint32; 0x100000005 keeps only the low
    // word, giving 5.
    static int AsWireInt(quint64 value) { return static_cast<qint32>(static_cast<quint32>(value)); }
};

// ---------------------------------------------------------------------------
// Configuration and state messages

// Configuration request (0x0004).
class KIVMFPCOMM_EXPORT KivMfpGetConfigParam
{
public:
    // Reads Keywords before ClientVersion, the order the device uses, while the members are
    // declared the other way round; the member order has no effect on the text.
    explicit KivMfpGetConfigParam(const QString &json)
    {
        const KivJsonReader r(json);
        r.Text("Keywords", Keywords);
        r.Text("ClientVersion", ClientVersion);
    }

    QString ToJson()
    {
        KivJsonWriter w;
        w.Text("Keywords", Keywords);
        w.Text("ClientVersion", ClientVersion);
        return w.Finish();
    }

    QString ClientVersion;
    QString Keywords;
};

// Reply to the configuration request.
class KIVMFPCOMM_EXPORT KivMfpGetConfigResult : public KivMfpBaseResult
{
public:
    // All text keys default to empty; only TraySelect has a non-zero default.
    explicit KivMfpGetConfigResult(const QString &json)
    {
        const KivJsonReader r(json);
        ReadBase(r);
        r.Text("DeviceName", DeviceName);
        r.Text("ServerVersion", ServerVersion);
        r.Text("MfpModelType", MfpModelType);
        r.Text("SystemDt", SystemDt);
        r.Text("OsaVersion", OsaVersion);
        r.Text("SeialNumber", SeialNumber);
        r.Text("LocalIp", LocalIp);
        r.Text("ModuleIp", ModuleIp);
        r.Text("ServicePhone", ServicePhone);
        r.Text("ServiceAddr", ServiceAddr);
        r.Text("ServiceUrl", ServiceUrl);
        // Defaults to 1 here, in the initializer and the reader alike, while the state reply's
        // TraySelect defaults to 0; a missing key therefore means different trays in the two
        // records.
        r.Int("TraySelect", TraySelect, 1);
    }
    ~KivMfpGetConfigResult() override = default;

    QString ToJson() override
    {
        KivJsonWriter w;
        WriteBase(w);
        w.Text("DeviceName", DeviceName);
        w.Text("ServerVersion", ServerVersion);
        w.Text("MfpModelType", MfpModelType);
        w.Text("SystemDt", SystemDt);
        w.Text("OsaVersion", OsaVersion);
        w.Text("SeialNumber", SeialNumber);
        w.Text("LocalIp", LocalIp);
        w.Text("ModuleIp", ModuleIp);
        w.Text("ServicePhone", ServicePhone);
        w.Text("ServiceAddr", ServiceAddr);
        w.Text("ServiceUrl", ServiceUrl);
        w.Int("TraySelect", TraySelect);
        return w.Finish();
    }

    QString DeviceName;
    QString ServerVersion;
    QString OsaVersion;
    QString SeialNumber;
    QString MfpModelType;
    QString SystemDt;
    QString LocalIp;
    QString ModuleIp;
    QString ServicePhone;
    QString ServiceAddr;
    QString ServiceUrl;
    int TraySelect = 1;
};

// State request (0x0006).
class KIVMFPCOMM_EXPORT KivMfpGetStateParam
{
public:
    explicit KivMfpGetStateParam(const QString &json)
    {
        const KivJsonReader r(json);
        r.Text("Keywords", Keywords);
        // A missing CheckMachineState reads as true, matching the initializer, so a request body
        // without the key asks for the machine check.
        r.Bool("CheckMachineState", CheckMachineState, true);
    }

    QString ToJson()
    {
        KivJsonWriter w;
        w.Text("Keywords", Keywords);
        w.Bool("CheckMachineState", CheckMachineState);
        return w.Finish();
    }

    QString Keywords;
    bool CheckMachineState = true;
};

// Reply to the state request; travels by pointer to the main window.
class KIVMFPCOMM_EXPORT KivMfpGetDeviceStateResult : public KivMfpBaseResult
{
public:
    // PlatenSource and CurrentMode get the reader default "unknown" and SpecialMode gets "none",
    // while the other texts, FeederSource included, stay empty when absent. A reply without
    // FeederSource and PlatenSource thus reads as "" and "unknown".
    explicit KivMfpGetDeviceStateResult(const QString &json)
    {
        const KivJsonReader r(json);
        ReadBase(r);
        r.Text("FeederSource", FeederSource);
        r.Text("PlatenSource", PlatenSource, QStringLiteral("unknown"));
        r.Int("DetectableMinWidth", DetectableMinWidth, 0);
        r.Int("DetectableMinHeight", DetectableMinHeight, 0);
        r.Text("CurrentMode", CurrentMode, QStringLiteral("unknown"));
        r.Text("SpecialMode", SpecialMode, QStringLiteral("none"));
        r.Int("ActionType", ActionType, 0);
        r.Text("ActionUser", ActionUser);
        r.Text("DeviceState", DeviceState);
        r.Text("PrintState", PrintState);
        r.Text("LastJobError", LastJobError);
        r.Text("LastPcPrintId", LastPcPrintId);
        r.Text("CurrentPcPrintPaperSize", CurrentPcPrintPaperSize);
        r.Int("DeviceError", DeviceError, 0);
        r.Text("DeviceErrorEx", DeviceErrorEx);
        r.Text("ServiceErr", ServiceErr);
        r.Int("PrintPages", PrintPages, 0);
        r.Int("ScanPages", ScanPages, 0);
        r.Int("CopyPages", CopyPages, 0);
        r.Int("BwTonerVolumn", BwTonerVolumn, 0);
        r.Int("CTonerVolumn", CTonerVolumn, 0);
        r.Int("MTonerVolumn", MTonerVolumn, 0);
        r.Int("YTonerVolumn", YTonerVolumn, 0);
        r.Text("TrayManualSize", TrayManualSize);
        r.Text("Tray1PaperSize", Tray1PaperSize);
        r.Text("Tray2PaperSize", Tray2PaperSize);
        r.Text("Tray3PaperSize", Tray3PaperSize);
        r.Text("Tray4PaperSize", Tray4PaperSize);
        r.Text("Tray5PaperSize", Tray5PaperSize);
        r.Int("TraySelect", TraySelect, 0);
        r.Int("TrayManuaPages", TrayManuaPages, 0);
        r.Int("Tray1CurPages", Tray1CurPages, 0);
        r.Int("Tray2CurPages", Tray2CurPages, 0);
        r.Int("Tray3CurPages", Tray3CurPages, 0);
        r.Int("Tray4CurPages", Tray4CurPages, 0);
        r.Int("Tray5CurPages", Tray5CurPages, 0);
        r.Bool("HasUpdateTar", HasUpdateTar, false);
        r.Bool("IsEth0Ok", IsEth0Ok, false);
        // The one flag here whose default is true: a reply that omits IsFtpDirOk reads as a
        // working folder, while every other absent flag reads as false.
        r.Bool("IsFtpDirOk", IsFtpDirOk, true);
        r.Bool("IsLock", IsLock, false);
        r.Bool("EnableZFAudit", EnableZFAudit, false);
        r.Bool("CanDoTask", CanDoTask, false);
        r.Int("MaxLogRows", MaxLogRows, 0);
        r.Int("CurLogRows", CurLogRows, 0);
    }
    ~KivMfpGetDeviceStateResult() override = default;

    // Writes the keys in device order, which differs from the declaration order below; for example
    // PrintPages, ScanPages and CopyPages come right after ServiceErr on the wire but are declared
    // near the end.
    QString ToJson() override
    {
        KivJsonWriter w;
        WriteBase(w);
        w.Text("FeederSource", FeederSource);
        w.Text("PlatenSource", PlatenSource);
        w.Int("DetectableMinWidth", DetectableMinWidth);
        w.Int("DetectableMinHeight", DetectableMinHeight);
        w.Text("CurrentMode", CurrentMode);
        w.Text("SpecialMode", SpecialMode);
        w.Int("ActionType", ActionType);
        w.Text("ActionUser", ActionUser);
        w.Text("DeviceState", DeviceState);
        w.Text("PrintState", PrintState);
        w.Text("LastJobError", LastJobError);
        w.Text("LastPcPrintId", LastPcPrintId);
        w.Text("CurrentPcPrintPaperSize", CurrentPcPrintPaperSize);
        w.Int("DeviceError", DeviceError);
        w.Text("DeviceErrorEx", DeviceErrorEx);
        w.Text("ServiceErr", ServiceErr);
        w.Int("PrintPages", PrintPages);
        w.Int("ScanPages", ScanPages);
        w.Int("CopyPages", CopyPages);
        w.Int("BwTonerVolumn", BwTonerVolumn);
        w.Int("CTonerVolumn", CTonerVolumn);
        w.Int("MTonerVolumn", MTonerVolumn);
        w.Int("YTonerVolumn", YTonerVolumn);
        w.Text("TrayManualSize", TrayManualSize);
        w.Text("Tray1PaperSize", Tray1PaperSize);
        w.Text("Tray2PaperSize", Tray2PaperSize);
        w.Text("Tray3PaperSize", Tray3PaperSize);
        w.Text("Tray4PaperSize", Tray4PaperSize);
        w.Text("Tray5PaperSize", Tray5PaperSize);
        w.Int("TraySelect", TraySelect);
        w.Int("TrayManuaPages", TrayManuaPages);
        w.Int("Tray1CurPages", Tray1CurPages);
        w.Int("Tray2CurPages", Tray2CurPages);
        w.Int("Tray3CurPages", Tray3CurPages);
        w.Int("Tray4CurPages", Tray4CurPages);
        w.Int("Tray5CurPages", Tray5CurPages);
        w.Bool("HasUpdateTar", HasUpdateTar);
        w.Bool("IsEth0Ok", IsEth0Ok);
        w.Bool("IsFtpDirOk", IsFtpDirOk);
        w.Bool("IsLock", IsLock);
        w.Bool("EnableZFAudit", EnableZFAudit);
        w.Bool("CanDoTask", CanDoTask);
        w.Int("MaxLogRows", MaxLogRows);
        w.Int("CurLogRows", CurLogRows);
        return w.Finish();
    }

    QString FeederSource;
    QString PlatenSource;
    int DetectableMinWidth = 0;
    int DetectableMinHeight = 0;
    QString CurrentMode;
    QString DeviceState;
    QString PrintState;
    QString LastPcPrintId;
    QString LastJobError;
    QString SpecialMode;
    int ActionType = 0;
    QString ActionUser;
    QString CurrentPcPrintPaperSize;
    int DeviceError = 0;
    QString DeviceErrorEx;
    QString ServiceErr;
    int BwTonerVolumn = 0;
    int CTonerVolumn = 0;
    int MTonerVolumn = 0;
    int YTonerVolumn = 0;
    QString TrayManualSize;
    QString Tray1PaperSize;
    QString Tray2PaperSize;
    QString Tray3PaperSize;
    QString Tray4PaperSize;
    QString Tray5PaperSize;
    int TraySelect = 0;
    int TrayManuaPages = 0;
    int Tray1CurPages = 0;
    int Tray2CurPages = 0;
    int Tray3CurPages = 0;
    int Tray4CurPages = 0;
    int Tray5CurPages = 0;
    bool HasUpdateTar = false;
    bool IsEth0Ok = false;
    bool IsFtpDirOk = true;
    bool IsLock = false;
    bool EnableZFAudit = false;
    bool CanDoTask = false;
    int PrintPages = 0;
    int ScanPages = 0;
    int CopyPages = 0;
    int MaxLogRows = 0;
    int CurLogRows = 0;
};

// ---------------------------------------------------------------------------
// Print and copy messages

// Print-start request (0x0200); the file travels behind the JSON.
class KIVMFPCOMM_EXPORT KivMfpPrintStartParam
{
public:
    // Text defaults come only from the reader's third argument; FileName, HttpUrl, Nup and
    // NupOrder have none and stay empty when absent.
    explicit KivMfpPrintStartParam(const QString &json)
    {
        const KivJsonReader r(json);
        // A missing Copies reads as 1, the same as the initializer, so a print body without it
        // prints one copy rather than none.
        r.Int("Copies", Copies, 1);
        r.Text("ColorMode", ColorMode, QStringLiteral("auto"));
        r.Text("PaperSize", PaperSize, QStringLiteral("auto"));
        r.Text("SpecialMode", SpecialMode, QStringLiteral("none"));
        r.Text("Orientation", Orientation, QStringLiteral("portrait"));
        r.Bool("OffSet", OffSet, false);
        r.Bool("FitToPage", FitToPage, false);
        r.Text("InputTray", InputTray, QStringLiteral("auto"));
        r.Text("OutputTray", OutputTray, QStringLiteral("auto"));
        r.Text("DuplexMode", DuplexMode, QStringLiteral("simple"));
        r.Text("DuplexDir", DuplexDir, QStringLiteral("book"));
        r.Text("Collate", Collate, QStringLiteral("sort"));
        r.Bool("Gloss", Gloss, false);
        r.Text("FileName", FileName);
        r.Text("FileFormate", FileFormate, QStringLiteral("pdf"));
        r.Text("HttpUrl", HttpUrl);
        r.Text("XlsPrintTaget", XlsPrintTaget, QStringLiteral("xls"));
        r.Text("Nup", Nup);
        r.Text("NupOrder", NupOrder);
    }

    // Every key is written, including empty HttpUrl, Nup and NupOrder, in the order the
    // constructor reads them.
    QString ToJson()
    {
        KivJsonWriter w;
        w.Int("Copies", Copies);
        w.Text("ColorMode", ColorMode);
        w.Text("PaperSize", PaperSize);
        w.Text("SpecialMode", SpecialMode);
        w.Text("Orientation", Orientation);
        w.Bool("OffSet", OffSet);
        w.Bool("FitToPage", FitToPage);
        w.Text("InputTray", InputTray);
        w.Text("OutputTray", OutputTray);
        w.Text("DuplexMode", DuplexMode);
        w.Text("DuplexDir", DuplexDir);
        w.Text("Collate", Collate);
        w.Bool("Gloss", Gloss);
        w.Text("FileName", FileName);
        w.Text("FileFormate", FileFormate);
        w.Text("HttpUrl", HttpUrl);
        w.Text("XlsPrintTaget", XlsPrintTaget);
        w.Text("Nup", Nup);
        w.Text("NupOrder", NupOrder);
        return w.Finish();
    }

    // 1 here, while the copy-start Copies starts at 0; the two records do not share defaults.
    int Copies = 1;
    QString ColorMode;
    QString PaperSize;
    QString SpecialMode;
    QString Orientation;
    bool OffSet = false;
    bool FitToPage = false;
    QString InputTray;
    QString OutputTray;
    QString DuplexMode;
    QString DuplexDir;
    QString Collate;
    bool Gloss = false;
    QString FileName;
    QString FileFormate;
    QString HttpUrl;
    QString XlsPrintTaget;
    QString Nup;
    QString NupOrder;
};

// Reply to print start.
class KIVMFPCOMM_EXPORT KivMfpPrintStartResult : public KivMfpBaseResult
{
public:
    explicit KivMfpPrintStartResult(const QString &json)
    {
        const KivJsonReader r(json);
        ReadBase(r);
        r.Text("TaskId", TaskId);
    }
    ~KivMfpPrintStartResult() override = default;

    QString ToJson() override
    {
        KivJsonWriter w;
        WriteBase(w);
        w.Text("TaskId", TaskId);
        return w.Finish();
    }

    QString TaskId;
};

// Copy-start request (0x0100). The sender sets every member; there is no
// constructor from JSON text.
class KIVMFPCOMM_EXPORT KivMfpCopyStartParam
{
public:
    // Every int member starts at 0, every flag at false and every text empty. Because ToJson
    // writes all keys, a member the sender leaves unset still goes to the device as 0, false or an
    // empty string.
    KivMfpCopyStartParam() = default;

    // Writes the six stamp slots as Type, TargetPage, Text triples in slot order; an unused slot
    // still appears with three empty texts.
    QString ToJson()
    {
        KivJsonWriter w;
        w.Int("Copies", Copies);
        w.Text("ColorMode", ColorMode);
        w.Int("CopyRatio", CopyRatio);
        w.Text("OriginalSource", OriginalSource);
        w.Text("OriginalSize", OriginalSize);
        w.Int("ManualSizeX", ManualSizeX);
        w.Int("ManualSizeY", ManualSizeY);
        w.Text("InputTray", InputTray);
        w.Text("ExposureMode", ExposureMode);
        w.Text("ExposureAccent", ExposureAccent);
        w.Int("ExposureLevel", ExposureLevel);
        w.Text("FeederResolution", FeederResolution);
        w.Text("PlatenResolution", PlatenResolution);
        w.Text("DuplexMode", DuplexMode);
        w.Text("DuplexOriginalDir", DuplexOriginalDir);
        w.Text("DuplexPaperDir", DuplexPaperDir);
        w.Text("Collate", Collate);
        w.Bool("Offset", Offset);
        w.Text("OutputTray", OutputTray);
        w.Text("SpecialMode", SpecialMode);
        w.Text("MultiShotMode", MultiShotMode);
        w.Text("MultiShotOrder", MultiShotOrder);
        w.Text("MultiShotBorder", MultiShotBorder);
        w.Text("EraseMode", EraseMode);
        w.Bool("EraseSideTop", EraseSideTop);
        w.Bool("EraseSideLeft", EraseSideLeft);
        w.Bool("EraseSideBottom", EraseSideBottom);
        w.Bool("EraseSideRight", EraseSideRight);
        w.Int("EraseEdge", EraseEdge);
        w.Int("EraseCenter", EraseCenter);
        w.Int("EraseSide", EraseSide);
        w.Text("EraseDuplexMode", EraseDuplexMode);
        w.Text("EnlargementMode", EnlargementMode);
        w.Bool("EnlargementBorder", EnlargementBorder);
        w.Text("PhotoRepeatType", PhotoRepeatType);
        w.Int("CardShotX", CardShotX);
        w.Int("CardShotY", CardShotY);
        w.Bool("CardShotFitPage", CardShotFitPage);
        w.Text("MixedSizeOriginal", MixedSizeOriginal);
        w.Int("StampOriginalOrientation", StampOriginalOrientation);
        w.Text("StampDuplexDir", StampDuplexDir);
        w.Int("StampStartNumber", StampStartNumber);
        w.Int("StampDigitNumber", StampDigitNumber);
        w.Text("StampPrefix", StampPrefix);
        w.Text("StampSuffix", StampSuffix);
        w.Text("Stamp1Type", Stamp1Type);
        w.Text("Stamp1TargetPage", Stamp1TargetPage);
        w.Text("Stamp1Text", Stamp1Text);
        w.Text("Stamp2Type", Stamp2Type);
        w.Text("Stamp2TargetPage", Stamp2TargetPage);
        w.Text("Stamp2Text", Stamp2Text);
        w.Text("Stamp3Type", Stamp3Type);
        w.Text("Stamp3TargetPage", Stamp3TargetPage);
        w.Text("Stamp3Text", Stamp3Text);
        w.Text("Stamp4Type", Stamp4Type);
        w.Text("Stamp4TargetPage", Stamp4TargetPage);
        w.Text("Stamp4Text", Stamp4Text);
        w.Text("Stamp5Type", Stamp5Type);
        w.Text("Stamp5TargetPage", Stamp5TargetPage);
        w.Text("Stamp5Text", Stamp5Text);
        w.Text("Stamp6Type", Stamp6Type);
        w.Text("Stamp6TargetPage", Stamp6TargetPage);
        w.Text("Stamp6Text", Stamp6Text);
        w.Text("TonerSave", TonerSave);
        return w.Finish();
    }

    // Starts at 0, so a sender that forgets to set Copies sends a copy count of 0.
    int Copies = 0;
    QString ColorMode;
    int CopyRatio = 0;
    QString OriginalSource;
    QString OriginalSize;
    int ManualSizeX = 0;
    int ManualSizeY = 0;
    QString InputTray;
    QString ExposureMode;
    QString ExposureAccent;
    int ExposureLevel = 0;
    QString FeederResolution;
    QString PlatenResolution;
    QString DuplexMode;
    QString DuplexOriginalDir;
    QString DuplexPaperDir;
    QString Collate;
    bool Offset = false;
    QString OutputTray;
    QString SpecialMode;
    QString MultiShotMode;
    QString MultiShotOrder;
    QString MultiShotBorder;
    QString EraseMode;
    bool EraseSideTop = false;
    bool EraseSideLeft = false;
    bool EraseSideBottom = false;
    bool EraseSideRight = false;
    int EraseEdge = 0;
    int EraseCenter = 0;
    int EraseSide = 0;
    QString EraseDuplexMode;
    QString EnlargementMode;
    bool EnlargementBorder = false;
    QString PhotoRepeatType;
    int CardShotX = 0;
    int CardShotY = 0;
    bool CardShotFitPage = false;
    QString MixedSizeOriginal;
    int StampOriginalOrientation = 0;
    QString StampDuplexDir;
    int StampStartNumber = 0;
    int StampDigitNumber = 0;
    QString StampPrefix;
    QString StampSuffix;
    QString Stamp1Type;
    QString Stamp1TargetPage;
    QString Stamp1Text;
    QString Stamp2Type;
    QString Stamp2TargetPage;
    QString Stamp2Text;
    QString Stamp3Type;
    QString Stamp3TargetPage;
    QString Stamp3Text;
    QString Stamp4Type;
    QString Stamp4TargetPage;
    QString Stamp4Text;
    QString Stamp5Type;
    QString Stamp5TargetPage;
    QString Stamp5Text;
    QString Stamp6Type;
    QString Stamp6TargetPage;
    QString Stamp6Text;
    QString TonerSave;
};

// Reply to copy start.
class KIVMFPCOMM_EXPORT KivMfpCopyStartResult : public KivMfpBaseResult
{
public:
    // Reads TaskType and TaskId after the common keys; unlike the scan reply it has no FileName or
    // PagesPerFile.
    explicit KivMfpCopyStartResult(const QString &json)
    {
        const KivJsonReader r(json);
        ReadBase(r);
        r.Int("TaskType", TaskType, 0);
        r.Text("TaskId", TaskId);
    }
    ~KivMfpCopyStartResult() override = default;

    QString ToJson() override
    {
        KivJsonWriter w;
        WriteBase(w);
        w.Int("TaskType", TaskType);
        w.Text("TaskId", TaskId);
        return w.Finish();
    }

    int TaskType = 0;
    QString TaskId;
};

// ---------------------------------------------------------------------------
// Result codes and their texts

// Result codes of the device, plus the few the library sets itself
// (KIV_ERR_SCAN_BATCH_DONE, KIV_ERR_SERVICE_FILE_FAILED). ErrorCode members
// hold them as int; any int converts to this type without loss.
enum KivMfpErrCode : int {
    // Matches the initial ErrorCode of every reply, so a default-built result reads as OK.
    KIV_ERR_OK = 0,
    KIV_ERR_MSG_FORMAT = 1,
    KIV_ERR_MSG_TYPE = 2,
    KIV_ERR_DEVICE_BUSY = 3,
    KIV_ERR_ADMIN_PASSWORD = 4,
    KIV_ERR_MODULE_NOT_READY = 5,
    KIV_ERR_FILE_NOT_EXIST = 6,
    KIV_ERR_DELETE_FILE = 7,
    KIV_ERR_CONNECT_DEVICE = 8,
    KIV_ERR_CANCELED = 9,
    // No enumerator has the value 10; a reply carrying it still converts, and GetErrDescription
    // gives it the numbered fallback text.
    KIV_ERR_MODULE_CLOSED = 11,
    KIV_ERR_TASK_NOT_FOUND = 12,
    KIV_ERR_TASK_NOT_CHANGED = 13,
    KIV_ERR_PARAM = 14,
    KIV_ERR_SCAN_PARAM = 254,
    KIV_ERR_REQUEST_PARAM = 256,
    KIV_ERR_NO_PERMISSION = 257,
    KIV_ERR_NOT_SUPPORTED = 258,
    KIV_ERR_TASK_QUEUE_FULL = 259,
    KIV_ERR_NO_RESOURCE = 260,
    KIV_ERR_NO_DYNAMIC_DIR_AUTH = 261,
    KIV_ERR_OPERATION_FAILED = 262,
    KIV_ERR_NO_ORIGINAL = 263,
    KIV_ERR_VKEY_INVALID = 264,
    KIV_ERR_RESOURCE_NOT_EXIST = 265,
    KIV_ERR_PHYSICAL = 266,
    KIV_ERR_SYSTEM = 267,
    KIV_ERR_SCAN_START = 268,
    KIV_ERR_UNKNOWN = 269,
    KIV_ERR_SCAN_GET_FILE = 270,
    KIV_ERR_TRAY_EMPTY = 0x500,
    KIV_ERR_TRAY_LOW = 0x501,
    // Has no entry in the lookup table, so its text comes from the numbered fallback: 0x502 is
    // 1282, giving "错误码:1282".
    KIV_ERR_SCAN_BATCH_DONE = 0x502,
    KIV_ERR_SERVICE_FILE_FAILED = 0x503,
    // Made by this library, never sent by a device: a received file could
    // not be stored on this computer. The result's Description is the
    // system's text of the cause, its ErrorDetails the save folder.
    KIV_ERR_LOCAL_WRITE = 0x1000,
};

// Only static members, so callers use the class name directly and never need an instance.
class KIVMFPCOMM_EXPORT KivMfpProtoCol
{
public:
    // Fixed Chinese text of a result code; "错误码:<code>" for any code
    // without one of its own.
    static QString GetErrDescription(KivMfpErrCode code)
    {
        // Pairs a code with a UTF-8 literal. The code is kept as int so the comparison below needs
        // no enum conversion.
        struct Entry {
            int code;
            const char *text;
        };
        // A function-local static: built the first time the function runs and reused on later
        // calls. The literals are UTF-8 bytes that fromUtf8 decodes when returned, so the source
        // must stay saved as UTF-8.
        static const Entry table[] = {
            {KIV_ERR_OK, "OK,正确"},
            {KIV_ERR_MSG_FORMAT, "消息格式错误"},
            {KIV_ERR_MSG_TYPE, "消息类型错误，不支持"},
            {KIV_ERR_DEVICE_BUSY, "设备忙"},
            {KIV_ERR_ADMIN_PASSWORD, "管理员密码错误"},
            {KIV_ERR_MODULE_NOT_READY, "模块接口未就绪"},
            {KIV_ERR_FILE_NOT_EXIST, "文件不存在"},
            {KIV_ERR_DELETE_FILE, "删除文件失败"},
            {KIV_ERR_CONNECT_DEVICE, "设备连接失败"},
            {KIV_ERR_CANCELED, "取消"},
            {KIV_ERR_MODULE_CLOSED, "模块关闭"},
            {KIV_ERR_TASK_NOT_FOUND, "任务没有找到"},
            {KIV_ERR_TASK_NOT_CHANGED, "任务没有更改"},
            {KIV_ERR_PARAM, "参数错误"},
            {KIV_ERR_SCAN_PARAM, "扫描参数错误"},
            {KIV_ERR_REQUEST_PARAM, "消息请求参数不合法"},
            {KIV_ERR_NO_PERMISSION, "没有权限执行此操作"},
            {KIV_ERR_NOT_SUPPORTED, "此操作不支持"},
            {KIV_ERR_TASK_QUEUE_FULL, "超过了最大的任务队列，最大8个"},
            {KIV_ERR_NO_RESOURCE, "资源不够"},
            {KIV_ERR_NO_DYNAMIC_DIR_AUTH, "用户没有动态目录授权"},
            {KIV_ERR_OPERATION_FAILED, "操作失败"},
            {KIV_ERR_NO_ORIGINAL, "没有检测到原稿"},
            {KIV_ERR_VKEY_INVALID, "Vkey不合法"},
            {KIV_ERR_RESOURCE_NOT_EXIST, "指定资源不存在"},
            {KIV_ERR_PHYSICAL, "物理错误"},
            {KIV_ERR_SYSTEM, "系统错误"},
            {KIV_ERR_SCAN_START, "扫描开启错误"},
            {KIV_ERR_UNKNOWN, "错误未知"},
            {KIV_ERR_SCAN_GET_FILE, "扫描获取文件失败"},
            {KIV_ERR_TRAY_EMPTY, "纸盒空"},
            {KIV_ERR_TRAY_LOW, "纸盒数量少"},
            {KIV_ERR_SERVICE_FILE_FAILED, "服务生成文件失败"},
            {KIV_ERR_LOCAL_WRITE, "本机保存文件失败"},
        };
        // Linear scan in table order; the first entry with a matching code wins, and each code
        // appears once, so order affects only speed.
        for (const Entry &entry : table) {
            // Compares as int, so a value the enum does not name, such as 10 or 0x502, matches no
            // entry and falls through to the numbered text.
            if (entry.code == static_cast<int>(code))
                return QString::fromUtf8(entry.text);
        }
        // Fallback for codes without their own text: code 10 gives "错误码:10", and a negative code
        // keeps its minus sign.
        return QStringLiteral("错误码:%1").arg(static_cast<int>(code));
    }
};

#endif // KIVMFPPROTOCOL_H
