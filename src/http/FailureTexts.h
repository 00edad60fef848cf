// The numbered texts a request writes into statusText when it fails.
#pragma once

#include <string_view>

namespace http {

inline constexpr std::string_view kFailPlatform = "700 当前系统不支持WinHttp服务!";
inline constexpr std::string_view kFailCrackUrl = "701 解析URL地址失败!";
inline constexpr std::string_view kFailSession = "702 创建WinHttp会话失败!";
inline constexpr std::string_view kFailConnect = "703 创建WinHttp连接失败!";
inline constexpr std::string_view kFailOpenRequest = "704 创建WinHttp请求失败!";
inline constexpr std::string_view kFailTimeouts = "705 设置超时时间失败!";
// Server credentials fail with this text too; there is no 706.
inline constexpr std::string_view kFailCredentials = "707 设置代理凭证失败!";
inline constexpr std::string_view kFailCookieOption = "708 禁止自动设置Cookies失败!";
inline constexpr std::string_view kFailRedirectOption = "709 重定向设置失败!";
inline constexpr std::string_view kFailAddHeaders = "710 设置协议头失败!";
inline constexpr std::string_view kFailSend = "711 发送请求失败!";
inline constexpr std::string_view kFailNoResponse = "712 服务器未响应!";
inline constexpr std::string_view kFailRead = "713 读取数据失败!";

}  // namespace http
