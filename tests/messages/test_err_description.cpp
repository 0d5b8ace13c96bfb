// Result codes and their fixed texts, and the general form for every other code.

#include "json_test_util.h"
#include "kivmfpprotocol.h"

#include <gtest/gtest.h>

namespace {

TEST(ErrDescription, EveryCodeWithATextGivesIt)
{
    const struct {
        int code;
        const char *text;
    } table[] = {
        {0, "OK,正确"},
        {1, "消息格式错误"},
        {2, "消息类型错误\uFF0C不支持"},
        {3, "设备忙"},
        {4, "管理员密码错误"},
        {5, "模块接口未就绪"},
        {6, "文件不存在"},
        {7, "删除文件失败"},
        {8, "设备连接失败"},
        {9, "取消"},
        {11, "模块关闭"},
        {12, "任务没有找到"},
        {13, "任务没有更改"},
        {14, "参数错误"},
        {254, "扫描参数错误"},
        {256, "消息请求参数不合法"},
        {257, "没有权限执行此操作"},
        {258, "此操作不支持"},
        {259, "超过了最大的任务队列\uFF0C最大8个"},
        {260, "资源不够"},
        {261, "用户没有动态目录授权"},
        {262, "操作失败"},
        {263, "没有检测到原稿"},
        {264, "Vkey不合法"},
        {265, "指定资源不存在"},
        {266, "物理错误"},
        {267, "系统错误"},
        {268, "扫描开启错误"},
        {269, "错误未知"},
        {270, "扫描获取文件失败"},
        {0x500, "纸盒空"},
        {0x501, "纸盒数量少"},
        {0x503, "服务生成文件失败"},
    };
    // The cast lets any integer be passed, and streaming the code names the failing row.
    for (const auto &row : table) {
        EXPECT_EQ(KivMfpProtoCol::GetErrDescription(static_cast<KivMfpErrCode>(row.code)),
                  QString::fromUtf8(row.text))
            << row.code;
    }
}

// Gaps between the fixed codes, plus -1, give "错误码:" followed by the decimal value. For example,
// 0x502 gives "错误码:1282", not a hexadecimal form.
TEST(ErrDescription, CodesWithoutATextGiveTheGeneralForm)
{
    const struct {
        int code;
        const char *text;
    } table[] = {
        {10, "错误码:10"},     {15, "错误码:15"},     {255, "错误码:255"},
        {1282, "错误码:1282"}, {1284, "错误码:1284"}, {-1, "错误码:-1"},
    };
    // Each row goes through the same cast as above, so codes outside the enum's named values are
    // accepted.
    for (const auto &row : table) {
        EXPECT_EQ(KivMfpProtoCol::GetErrDescription(static_cast<KivMfpErrCode>(row.code)),
                  QString::fromUtf8(row.text))
            << row.code;
    }
}

} // namespace
