/*
 * Parameter rows for message round-trip tests: each names a protocol message class, builds it from
 * JSON text and serialises it back. Three helpers cover the three ways the classes serialise.
 * Parameter classes use their own ToJson, KivMfpTaskParam uses GetJson, and reply classes call
 * ToJson through a KivMfpBaseResult pointer. The table is an inline variable, so every file that
 * includes the header shares one definition. Each row pairs its helper with the exact text
 * expected when the input is "{}", so class defaults are pinned down too.
 */
#ifndef MESSAGE_CASES_H
#define MESSAGE_CASES_H

// One row per message class with a JSON constructor: how to build it from
// text and write it back, and what it writes when built from "{}" (written
// out from the protocol's key tables, not from the code).

#include "kivmfpprotocol.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <ostream>

// A row is a name for test output, a rewrite function and the expected text for an empty input
// object.
struct MessageCase {
    const char *name;
    std::function<QString(const QString &)> rewrite; // construct from text, then serialise
    // Compact text with keys in a fixed order, so a comparison as text checks key order as well as
    // values.
    const char *emptyObjectJson;
};

// Lets the test framework print a row by its name instead of dumping its bytes.
inline void PrintTo(const MessageCase &c, std::ostream *os) { *os << c.name; }

template <typename T>
QString RewriteWithToJson(const QString &json)
{
    // Built on the stack from the text; any key it does not read falls back to the class default.
    T message(json);
    return message.ToJson();
}

// KivMfpTaskParam serialises with GetJson rather than ToJson, so it needs its own helper.
inline QString RewriteTaskParam(const QString &json)
{
    KivMfpTaskParam message(json);
    return message.GetJson();
}

// Reply objects are returned to callers as base pointers; serialise through it.
template <typename T>
QString RewriteThroughBase(const QString &json)
{
    // Created on the heap and deleted once the text has been taken, so each call leaves nothing
    // behind.
    KivMfpBaseResult *reply = new T(json);
    const QString text = reply->ToJson();
    delete reply;
    return text;
}

// Thirteen rows. Every reply row starts with ErrorCode, Description and ErrorDetails. Defaults are
// not all empty: ScanStartParam writes Resolution 200, and GetConfigResult writes TraySelect 1.
inline const MessageCase kMessageCases[] = {
    {"ScanStartParam", RewriteWithToJson<KivMfpScanStartParam>,
     R"({"ClientVersion":"","ColorMode":"auto","OriginalSource":"auto","OriginalSize":"a4",)"
     R"("Resolution":200,"ExposureMode":"text","ExposureLevel":0,"DuplexMode":"simplex",)"
     R"("DuplexDir":"book","Compression":"jpeg","CompressionRatio":"low","Rotation":"rot_off",)"
     R"("FileFormat":"pdf","SpecialMode":"none","PdfPassword":"","FileName":"",)"
     R"("Impermeability":false,"NextScanDialog":false,"PagesPerFile":0,"OriginalMedium":""})"},
    {"ScanStartResult", RewriteThroughBase<KivMfpScanStartResult>,
     R"({"ErrorCode":0,"Description":"","ErrorDetails":"","TaskType":0,"TaskId":"","FileName":"",)"
     R"("PagesPerFile":0})"},
    {"TaskParam", RewriteTaskParam, R"({"TaskId":"","FileName":""})"},
    {"ScanQueryStateResult", RewriteThroughBase<KivMfpScanQueryStateResult>,
     R"({"ErrorCode":0,"Description":"","ErrorDetails":"","State":"","TaskId":"","PageCount":0,)"
     R"("OriginalSource":"","FileCreationStatus":""})"},
    {"GetFileParam", RewriteWithToJson<KivMfpGetFileParam>, R"({"FileName":""})"},
    {"GetFileResult", RewriteThroughBase<KivMfpGetFileResult>,
     R"({"ErrorCode":0,"Description":"","ErrorDetails":"","FileName":"","FileCount":0,"FileSize":0,)"
     R"("PartId":0})"},
    {"GetConfigParam", RewriteWithToJson<KivMfpGetConfigParam>, R"({"Keywords":"","ClientVersion":""})"},
    {"GetConfigResult", RewriteThroughBase<KivMfpGetConfigResult>,
     R"({"ErrorCode":0,"Description":"","ErrorDetails":"","DeviceName":"","ServerVersion":"",)"
     R"("MfpModelType":"","SystemDt":"","OsaVersion":"","SeialNumber":"","LocalIp":"","ModuleIp":"",)"
     R"("ServicePhone":"","ServiceAddr":"","ServiceUrl":"","TraySelect":1})"},
    {"GetStateParam", RewriteWithToJson<KivMfpGetStateParam>, R"({"Keywords":"","CheckMachineState":true})"},
    {"GetDeviceStateResult", RewriteThroughBase<KivMfpGetDeviceStateResult>,
     R"({"ErrorCode":0,"Description":"","ErrorDetails":"","FeederSource":"","PlatenSource":"unknown",)"
     R"("DetectableMinWidth":0,"DetectableMinHeight":0,"CurrentMode":"unknown","SpecialMode":"none",)"
     R"("ActionType":0,"ActionUser":"","DeviceState":"","PrintState":"","LastJobError":"",)"
     R"("LastPcPrintId":"","CurrentPcPrintPaperSize":"","DeviceError":0,"DeviceErrorEx":"",)"
     R"("ServiceErr":"","PrintPages":0,"ScanPages":0,"CopyPages":0,"BwTonerVolumn":0,)"
     R"("CTonerVolumn":0,"MTonerVolumn":0,"YTonerVolumn":0,"TrayManualSize":"","Tray1PaperSize":"",)"
     R"("Tray2PaperSize":"","Tray3PaperSize":"","Tray4PaperSize":"","Tray5PaperSize":"",)"
     R"("TraySelect":0,"TrayManuaPages":0,"Tray1CurPages":0,"Tray2CurPages":0,"Tray3CurPages":0,)"
     R"("Tray4CurPages":0,"Tray5CurPages":0,"HasUpdateTar":false,"IsEth0Ok":false,"IsFtpDirOk":true,)"
     R"("IsLock":false,"EnableZFAudit":false,"CanDoTask":false,"MaxLogRows":0,"CurLogRows":0})"},
    {"PrintStartParam", RewriteWithToJson<KivMfpPrintStartParam>,
     R"({"Copies":1,"ColorMode":"auto","PaperSize":"auto","SpecialMode":"none",)"
     R"("Orientation":"portrait","OffSet":false,"FitToPage":false,"InputTray":"auto",)"
     R"("OutputTray":"auto","DuplexMode":"simple","DuplexDir":"book","Collate":"sort","Gloss":false,)"
     R"("FileName":"","FileFormate":"pdf","HttpUrl":"","XlsPrintTaget":"xls","Nup":"","NupOrder":""})"},
    {"PrintStartResult", RewriteThroughBase<KivMfpPrintStartResult>,
     R"({"ErrorCode":0,"Description":"","ErrorDetails":"","TaskId":""})"},
    {"CopyStartResult", RewriteThroughBase<KivMfpCopyStartResult>,
     R"({"ErrorCode":0,"Description":"","ErrorDetails":"","TaskType":0,"TaskId":""})"},
};

#endif // MESSAGE_CASES_H
