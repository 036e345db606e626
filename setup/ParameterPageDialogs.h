// The dialogs of the Wi-Fi, WEP, IP and NetBIOS pages: their control identifiers
// and their templates, which the pages' sources register as the program's dialog
// resources.
#pragma once

#include <windows.h>

#include <vector>

#include "win32/resource_script.h"

namespace parameter_pages {

// Dialogs.
constexpr UINT kWifiParameterDialog = 161;
constexpr UINT kWepParameterDialog = 160;
constexpr UINT kSimpleWepParameterDialog = 168;
constexpr UINT kSimpleWifiParameterDialog = 170;
constexpr UINT kRetrieveParameterDialog = 157;
constexpr UINT kIpParameterDialog = 159;
constexpr UINT kNetbiosNameDialog = 162;

// Controls every page shares.
constexpr int kTitle = 1004;
constexpr int kText = 1087;
constexpr int kFrame = 1089;
// Wi-Fi.
constexpr int kSsidLabel = 1098;
constexpr int kSsidEdit = 1097;
constexpr int kNetworkTypeLabel = 1099;
constexpr int kNetworkTypeList = 1086;
constexpr int kChannelLabel = 1100;
constexpr int kChannelList = 1079;
// WEP.
constexpr int kEncryptionLabel = 1101;
constexpr int kEncryptionList = 1080;
constexpr int kAuthenticationLabel = 1102;
constexpr int kAuthenticationList = 1081;
constexpr int kActiveKeyLabel = 1103;
constexpr int kActiveKeyList = 1082;
constexpr int kKeyLabel = 1104;
constexpr int kKeyEdit = 1084;
constexpr int kKeyFormatHint = 1105;
// IP and NetBIOS.
constexpr int kAutoIpCheck = 1120;
constexpr int kAddressLabel = 1106;
constexpr int kAddressField = 1109;
constexpr int kMaskLabel = 1107;
constexpr int kMaskField = 1110;
constexpr int kGatewayLabel = 1108;
constexpr int kGatewayField = 1111;
constexpr int kNetbios1Label = 1115;
constexpr int kNetbios1Edit = 1071;
constexpr int kNetbios2Label = 1116;
constexpr int kNetbios2Edit = 1114;

// The key field takes at most the longest key form, 26 hex digits.
constexpr int kKeyMaxChars = 26;

std::vector<BYTE> WifiParameterTemplate();
std::vector<BYTE> WepParameterTemplate();
std::vector<BYTE> SimpleWepParameterTemplate();
// The standard SSID page and the page of the existing network's SSID look alike.
std::vector<BYTE> SsidPageTemplate(const char16_t* title);
std::vector<BYTE> IpParameterTemplate();
std::vector<BYTE> NetbiosNameTemplate();

// A template as the dialog resource of its identifier; the bytes must outlive it.
plat::ResourceData DialogResource(UINT dialogId, const std::vector<BYTE>& bytes);

}  // namespace parameter_pages
